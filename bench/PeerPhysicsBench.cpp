// Our engine's side of the physics comparison with a peer engine (bench/peer/compare runs both): the scene of
// bench/peer/layout.json (static boxes, a kinematic body carrying a trigger, rays cast every physics step),
// played for the layout's frames after its warm-up, headless, one physics step a frame. Prints one line:
//   RESULT frame_us=<median frame> rays_us=<median time of one frame's rays> hits=<ray hits, last frame>
//   enters=<trigger enters over the whole run>
//
// usage: PeerPhysicsBench path/to/layout.json
#include "engine/app/Application.h"
#include "engine/assets/TypeDescription.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace Engine;

namespace {

using Clock = std::chrono::steady_clock;

// The direction is a unit vector by the time main stores it, so length is a plain distance.
struct Ray {
    Vector3 origin;
    Vector3 direction;
    float length;
};

// A missing element or a wrong type throws, and main's catch turns that into exit code 1. Elements
// past the third are ignored.
Vector3 Vec(const nlohmann::json& a) { return {a.at(0).get<float>(), a.at(1).get<float>(), a.at(2).get<float>()}; }

/// Moves the kinematic body, casts the rays and counts the trigger's enters: what the peer's script does.
class PeerDriver : public Behaviour {
    QV_COMPONENT(PeerDriver, Behaviour)
public:
    Vector3 start{0.0f};
    Vector3 velocity{0.0f};
    std::vector<Ray> rays;
    int warmup = 0;
    int frames = 0;
    std::vector<double> rayTimes;
    int hits = 0;
    int enters = 0;
    // Counted up before use, so the first physics step is number 1.
    int step = 0;
    static void Describe(TypeDescription<PeerDriver>&) {}

protected:
    void OnFixedUpdate(float dt) override
    {
        ++step;
        // Worked out from the step count instead of added up, so rounding errors do not pile up
        // over a long run. With a velocity of 3 along z and dt 0.02, step 50 stands 3 units from
        // the start.
        GetTransform().SetPosition(start + velocity * (static_cast<float>(step) * dt));
        // The clock starts after the move, which is therefore not part of the ray time.
        const auto begin = Clock::now();
        int found = 0;
        // Triggers are ignored, so the body's own trigger box cannot count as a hit.
        for (const Ray& ray : rays)
            if (Physics::Raycast(ray.origin, ray.direction, ray.length, Physics::DEFAULT_RAYCAST_LAYERS,
                                 QueryTriggerInteraction::Ignore))
                ++found;
        // With a warm-up of 60 the first time kept is step 61. That is frame index 60 in main, the
        // first frame kept there, as long as each frame runs one step.
        if (step > warmup)
            rayTimes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
        // Overwritten each step, so what main prints belongs to the last one.
        hits = found;
    }
    void OnTriggerEnter(Collider&) override { ++enters; }
};
QV_REGISTER_COMPONENT(PeerDriver)

double Median(std::vector<double> v)
{
    // A layout with no frames after the warm-up prints 0 instead of reading an empty vector.
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    // An even count takes the upper of the two middle values: {1, 2, 3, 4} gives 3.
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: PeerPhysicsBench path/to/layout.json\n");
        return 2;
    }
    Log::SetMinimumLevel(LogLevel::Warning);
    nlohmann::json layout;
    try {
        // Thrown inside the try, so a file that cannot be opened is reported in the same way as
        // one that does not parse.
        std::ifstream file(argv[1]);
        if (!file)
            throw std::runtime_error("cannot open the file");
        layout = nlohmann::json::parse(file);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "PeerPhysicsBench: %s: %s\n", argv[1], e.what());
        return 1;
    }

    Application& app = Application::Instance();
    PeerDriver* driver = nullptr;
    // Fields are read with at(), so a layout lacking one ends in the catch below and not in a
    // half-built scene that gets timed.
    try {
        for (const nlohmann::json& b : layout.at("boxes")) {
            GameObject* box = GameObject::Create("Box");
            box->GetTransform().SetPosition(Vec(b.at("position")));
            box->AddComponent<BoxCollider>()->SetSize(Vec(b.at("size")));
        }
        const nlohmann::json& body = layout.at("body");
        GameObject* mover = GameObject::Create("Body");
        mover->GetTransform().SetPosition(Vec(body.at("start")));
        auto* rigidbody = mover->AddComponent<Rigidbody>();
        // The driver sets the position itself; a dynamic body would also be moved by the
        // simulation.
        rigidbody->SetIsKinematic(true);
        rigidbody->useGravity = false;
        auto* trigger = mover->AddComponent<BoxCollider>();
        trigger->SetSize(Vec(body.at("size")));
        trigger->SetIsTrigger(true);
        // The driver sits on the body's own object: its GetTransform() is then the body's, and the
        // trigger's enters reach it.
        driver = mover->AddComponent<PeerDriver>();
        driver->start = Vec(body.at("start"));
        driver->velocity = Vec(body.at("velocity"));
        driver->warmup = layout.at("warmup").get<int>();
        driver->frames = layout.at("frames").get<int>();
        // Directions may have any length but zero in the layout: {0, 0, 2} is stored as {0, 0, 1}.
        for (const nlohmann::json& r : layout.at("rays"))
            driver->rays.push_back({Vec(r.at("origin")), glm::normalize(Vec(r.at("direction"))), r.at("length").get<float>()});
        // 50 frames a second give a step of 0.02 s.
        Time::SetFixedDeltaTime(1.0f / layout.at("fps").get<float>());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "PeerPhysicsBench: %s: %s\n", argv[1], e.what());
        return 1;
    }

    // Read back after the setter, so that the frame is as long as the step in force and each frame
    // advances physics by one step.
    const double frame = Time::FixedDeltaTime();
    std::vector<double> frameTimes;
    for (int i = 0; i < driver->warmup + driver->frames; ++i) {
        const auto begin = Clock::now();
        app.Frame(frame);
        if (i >= driver->warmup)
            frameTimes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
    }
    std::printf("RESULT frame_us=%.0f rays_us=%.0f hits=%d enters=%d\n", Median(frameTimes), Median(driver->rayTimes),
                driver->hits, driver->enters);
    app.Quit();
    return 0;
}
