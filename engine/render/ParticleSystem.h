#pragma once

#include "engine/base/AnimationCurve.h"
#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/Behaviour.h"
#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/base/Random.h"

#include <utility>
#include <vector>

namespace Engine {

enum class ParticleShapeType { Sphere, Cone, Box };
enum class ParticleSimulationSpace { Local, World };
/// What happens to the object once the system has stopped and its last particle has died.
enum class ParticleStopAction { None, Destroy, Disable };
enum class ParticleBlendMode { Alpha, Additive };
/// How a particle looks: a soft round disc, or a puff (dust, smoke): a lumpy cloud fading out smoothly from its
/// middle, each turned its own way and lit a little from above.
enum class ParticleLook { Disc, Puff };

template <>
struct EnumNames<ParticleShapeType> {
    static constexpr std::pair<const char*, ParticleShapeType> values[] = {
        {"Sphere", ParticleShapeType::Sphere}, {"Cone", ParticleShapeType::Cone}, {"Box", ParticleShapeType::Box}};
};
template <>
struct EnumNames<ParticleSimulationSpace> {
    static constexpr std::pair<const char*, ParticleSimulationSpace> values[] = {
        {"Local", ParticleSimulationSpace::Local}, {"World", ParticleSimulationSpace::World}};
};
template <>
struct EnumNames<ParticleStopAction> {
    static constexpr std::pair<const char*, ParticleStopAction> values[] = {{"None", ParticleStopAction::None},
                                                                             {"Destroy", ParticleStopAction::Destroy},
                                                                             {"Disable", ParticleStopAction::Disable}};
};
template <>
struct EnumNames<ParticleLook> {
    static constexpr std::pair<const char*, ParticleLook> values[] = {{"Disc", ParticleLook::Disc},
                                                                       {"Puff", ParticleLook::Puff}};
};
template <>
struct EnumNames<ParticleBlendMode> {
    static constexpr std::pair<const char*, ParticleBlendMode> values[] = {{"Alpha", ParticleBlendMode::Alpha},
                                                                            {"Additive", ParticleBlendMode::Additive}};
};

/// `count` particles at once when the system's cycle reaches `time` (every cycle of a looping system).
struct ParticleBurst {
    float time = 0.0f;
    int count = 10;

    static void Describe(RecordDescription<ParticleBurst>& d);
};

struct ParticleEmission {
    float rateOverTime = 10.0f; // particles per second while emitting
    std::vector<ParticleBurst> bursts;

    static void Describe(RecordDescription<ParticleEmission>& d);
};

/// Where particles are born, in the system's own space, and which way they fly:
/// sphere - inside the ball of `radius`, outward; cone - on the disc of `radius` facing +z, spreading up to
/// `angle` degrees from +z toward the rim; box - inside `boxSize` centred on the object, along +z.
struct ParticleShape {
    ParticleShapeType type = ParticleShapeType::Cone;
    float radius = 1.0f;
    float angle = 25.0f;
    Vector3 boxSize{1.0f};

    static void Describe(RecordDescription<ParticleShape>& d);
};

/// One live particle. Position and velocity are in the simulation space: the system's local space (scale
/// included) for Local, the world for World.
struct Particle {
    Vector3 position{0.0f};
    Vector3 velocity{0.0f};
    float startSize = 1.0f;
    float size = 1.0f;
    Color startColor;
    Color color;
    float age = 0.0f;
    float lifetime = 1.0f;
    float spin = 0.0f; // its own turn on screen (radians) and a seed of its lumps, 0..1
    float seed = 0.0f;
};

/// A particle effect's simulation: emission by rate and bursts over a cycle of `duration`, motion under
/// gravity, size and alpha over lifetime, expiry; what the renderer draws is read from Particles().
/// Simulated in its per-frame step with game time; particles from a stream seeded by the engine's random.
class ParticleSystem : public Behaviour {
    QV_COMPONENT(ParticleSystem, Behaviour)
public:
    float duration = 5.0f;   // seconds of one emission cycle
    bool looping = true;
    bool playOnAwake = true; // plays whenever the object becomes active
    float startLifetime = 5.0f;
    float startSpeed = 5.0f;
    float startSize = 1.0f;
    Color startColor = Color::White(); // colour of particles born from now on
    float gravityModifier = 0.0f;      // times the world's gravity (9.81 down)
    ParticleEmission emission;
    ParticleShape shape;
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    int maxParticles = 1000;
    ParticleStopAction stopAction = ParticleStopAction::None;
    AnimationCurve sizeOverLifetime = AnimationCurve::Constant(0.0f, 1.0f, 1.0f);  // size factor over age / lifetime
    AnimationCurve alphaOverLifetime = AnimationCurve::Constant(0.0f, 1.0f, 1.0f); // alpha factor over age / lifetime
    ParticleBlendMode blendMode = ParticleBlendMode::Alpha;
    ParticleLook look = ParticleLook::Disc;

    static constexpr float GRAVITY = 9.81f;

    static void Describe(TypeDescription<ParticleSystem>& d);

    /// Starts a cycle (nothing when already playing); with children, also every system below (active ones).
    void Play(bool withChildren = true);
    /// Stops emitting; live particles finish their lives unless `clear` removes them at once.
    void Stop(bool withChildren = true, bool clear = false);
    /// Removes every live particle.
    void Clear(bool withChildren = true);
    /// Emits `count` particles now, playing or not.
    void Emit(int count);

    /// Between Play and Stop; a system that does not loop plays until its last particle has died.
    bool IsPlaying() const { return _playing; }
    bool IsEmitting() const { return _emitting; }
    /// Playing or with live particles (with children: any system below too). Not named IsAlive: that one
    /// tells whether the component itself still exists.
    bool IsEffectAlive(bool withChildren = true) const;
    int ParticleCount() const { return static_cast<int>(_particles.size()); }
    const std::vector<Particle>& Particles() const { return _particles; }
    Vector3 WorldPosition(const Particle& particle) const;
    /// Seconds into the current cycle.
    float CycleTime() const { return _time; }

    /// One simulation step (the per-frame step runs it with the frame's game delta).
    void Simulate(float deltaTime);

    ~ParticleSystem() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate(float dt) override;

private:
    void PlaySelf();
    void StopSelf(bool clear);
    void EmitOne();
    void EmitBursts(float from, float to);
    void Finish();

    std::vector<Particle> _particles;
    RandomGenerator _random;
    uint32_t _born = 0; // particles emitted so far: their turn and lumps come from it, not from the random stream
    float _time = 0.0f;
    float _rateRemainder = 0.0f;
    bool _playing = false;
    bool _emitting = false;
    bool _stopActionDue = false; // played since the last finish: the stop action runs when it ends
};

} // namespace Engine
