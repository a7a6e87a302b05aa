#include "apps/runner/RunnerOptions.h"

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/FileSystem.h"
#include "engine/sched/Scheduler.h"

#include <cstdio>
#include <string>

using namespace Engine;

int main(int argc, char** argv)
{
    RunnerOptions options;
    std::string error;
    if (!options.Parse(argc, argv, error)) {
        std::fprintf(stderr, "runner: %s\n%s", error.c_str(), RunnerOptions::Usage().c_str());
        return 2;
    }
    if (options.help) {
        std::printf("%s", RunnerOptions::Usage().c_str());
        return 0;
    }

    Random::InitState(options.seed);
    const std::string dataDir = options.dataDir.empty() ? FileSystem::UserDataFolder("runner") : options.dataDir;
    PreferenceStore::Instance().Open(dataDir);

    Application& app = Application::Instance();
    const int frames = options.frames > 0 ? options.frames : 600;
    app.RunFrames(frames, options.frameTime);
    std::printf("runner: ran %llu frames headless (%.2f s of game time, seed %llu), %zu objects in the scene, "
                "data in %s\n",
                static_cast<unsigned long long>(Time::FrameCount()), Time::GameTime(),
                static_cast<unsigned long long>(options.seed), Scene::Active().RootCount(), dataDir.c_str());
    app.SimulateQuit();
    return 0;
}
