#pragma once

#include "engine/platform/os/PreferenceStore.h"
#include "engine/base/Random.h"
#include "game/services/AdsManager.h"
#include "game/services/QVConfig.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

/// What every benchmark of the whole game does before it loads the main scene: the game's settings and ad
/// service, a fixed random seed, and the save in a fresh temporary folder (written as in a real run), whose path
/// goes to `folder` for the benchmark to remove. `bench` names the program in the error line; false after saying
/// why.
inline bool PrepareBenchGame(const char* bench, std::string& folder)
{
    std::string error;
    std::shared_ptr<Quorvel::GameUtils::QVConfig> config =
        Quorvel::GameUtils::QVConfig::Load(Quorvel::GameUtils::QVConfig::RESOURCE_PATH, error);
    if (!config || !Quorvel::GameUtils::AdsManager::ConfigureService(*config, error)) {
        std::fprintf(stderr, "%s: %s\n", bench, error.c_str());
        return false;
    }
    Engine::Random::InitState(1);
    folder = (std::filesystem::temp_directory_path() / (std::string(bench) + "-XXXXXX")).string();
    if (!::mkdtemp(folder.data()) || !Engine::PreferenceStore::Instance().Open(folder)) {
        std::fprintf(stderr, "%s: no folder for the save data\n", bench);
        return false;
    }
    return true;
}
