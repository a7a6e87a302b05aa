/*
 * Simulates particle effects: particles are born by a steady rate, by timed bursts or by hand,
 * move under gravity, change size and alpha with age and go when their lifetime is up. While
 * anything is left to do, OnUpdate calls Simulate, which moves and ages the live particles, then
 * emits new ones through Emit and EmitOne, and last checks whether the effect has ended. _playing
 * and _emitting follow Play and Stop, while _stopActionDue outlives Stop so that Finish can run
 * the stop action once the last particle is gone.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

namespace Engine {

QV_REGISTER_COMPONENT(ParticleSystem)

namespace {

// Shorter cycles would make a looping system's burst bookkeeping spin; artists never need less.
constexpr float MIN_DURATION = 0.05f;
// A frame longer than this many cycles only plays out the last ones (a stalled frame must not emit forever).
constexpr int MAX_CYCLES_PER_STEP = 100;

} // namespace

void ParticleBurst::Describe(RecordDescription<ParticleBurst>& d)
{
    d.Field("time", &ParticleBurst::time).Field("count", &ParticleBurst::count);
}

void ParticleEmission::Describe(RecordDescription<ParticleEmission>& d)
{
    d.Field("rateOverTime", &ParticleEmission::rateOverTime).Field("bursts", &ParticleEmission::bursts);
}

void ParticleShape::Describe(RecordDescription<ParticleShape>& d)
{
    d.Field("type", &ParticleShape::type)
        .Field("radius", &ParticleShape::radius)
        .Field("angle", &ParticleShape::angle)
        .Field("boxSize", &ParticleShape::boxSize);
}

void ParticleSystem::Describe(TypeDescription<ParticleSystem>& d)
{
    d.Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("emission", &ParticleSystem::emission)
        .Field("shape", &ParticleSystem::shape)
        .Field("simulationSpace", &ParticleSystem::simulationSpace)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("stopAction", &ParticleSystem::stopAction)
        .Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
        .Field("alphaOverLifetime", &ParticleSystem::alphaOverLifetime)
        .Field("blendMode", &ParticleSystem::blendMode)
        .Field("look", &ParticleSystem::look);
}

void ParticleSystem::Play(bool withChildren)
{
    PlaySelf();
    if (withChildren)
        for (ParticleSystem* child : GetGameObject().GetComponentsInChildren<ParticleSystem>())
            if (child != this)
                child->PlaySelf();
}

void ParticleSystem::Stop(bool withChildren, bool clear)
{
    StopSelf(clear);
    if (withChildren)
        for (ParticleSystem* child : GetGameObject().GetComponentsInChildren<ParticleSystem>())
            if (child != this)
                child->StopSelf(clear);
}

void ParticleSystem::Clear(bool withChildren)
{
    _particles.clear();
    if (withChildren)
        for (ParticleSystem* child : GetGameObject().GetComponentsInChildren<ParticleSystem>())
            child->_particles.clear();
}

void ParticleSystem::PlaySelf()
{
    if (_playing)
        return;
    _playing = true;
    _emitting = true;
    _stopActionDue = true;
    // Live particles from an earlier run stay; the clock and the rate's leftover fraction start
    // again.
    _time = 0.0f;
    _rateRemainder = 0.0f;
}

void ParticleSystem::StopSelf(bool clear)
{
    // _stopActionDue is left as it is, so OnUpdate goes on simulating and Finish runs the stop
    // action after the last particle. With `clear` set that happens at the next step.
    _playing = false;
    _emitting = false;
    if (clear)
        _particles.clear();
}

bool ParticleSystem::IsEffectAlive(bool withChildren) const
{
    if (_playing || _emitting || !_particles.empty())
        return true;
    if (withChildren)
        for (ParticleSystem* child : GetGameObject().GetComponentsInChildren<ParticleSystem>())
            if (child != this && child->IsEffectAlive(false))
                return true;
    return false;
}

void ParticleSystem::Emit(int count)
{
    for (int i = 0; i < count; ++i)
        EmitOne();
}

Vector3 ParticleSystem::WorldPosition(const Particle& particle) const
{
    return simulationSpace == ParticleSimulationSpace::Local ? GetTransform().TransformPoint(particle.position)
                                                             : particle.position;
}

void ParticleSystem::EmitOne()
{
    // At the limit a new particle is dropped, not queued: a burst of 50 with 980 of 1000 alive
    // adds 20.
    if (static_cast<int>(_particles.size()) >= maxParticles)
        return;
    Vector3 position(0.0f);
    Vector3 direction(0.0f, 0.0f, 1.0f);
    switch (shape.type) {
    case ParticleShapeType::Sphere: {
        position = _random.InsideUnitSphere() * shape.radius;
        // Right at the centre there is no outward direction to normalise, so a random one is
        // taken.
        const float length = glm::length(position);
        direction = length > 1e-6f ? position / length : _random.OnUnitSphere();
        break;
    }
    case ParticleShapeType::Cone: {
        // Uniform over the disc; the farther out a particle is born, the more it leans toward the cone's rim.
        const float around = _random.Value() * 2.0f * Math::PI;
        // Area grows with the square of the radius, so the root spreads births evenly: a quarter
        // of them fall inside half the radius, where the plain value would put half.
        const float out = std::sqrt(_random.Value());
        const Vector2 radial(std::cos(around), std::sin(around));
        position = Vector3(radial * (out * shape.radius), 0.0f);
        // With an angle of 25, a particle born half way out leans 12.5 degrees from +z and one at
        // the rim the full 25.
        const float tilt = Math::Clamp(shape.angle, 0.0f, 90.0f) * out * Math::DEG2RAD;
        direction = Vector3(radial * std::sin(tilt), std::cos(tilt));
        break;
    }
    case ParticleShapeType::Box:
        position = Vector3(_random.Range(-0.5f, 0.5f) * shape.boxSize.x, _random.Range(-0.5f, 0.5f) * shape.boxSize.y,
                           _random.Range(-0.5f, 0.5f) * shape.boxSize.z);
        break;
    }
    Particle particle;
    // In world space the particle keeps the place and velocity it was born with and does not
    // follow the object. In local space WorldPosition applies the object's current transform when
    // asked.
    if (simulationSpace == ParticleSimulationSpace::World) {
        const Transform& transform = GetTransform();
        particle.position = transform.TransformPoint(position);
        particle.velocity = transform.TransformDirection(direction) * startSpeed;
    } else {
        particle.position = position;
        particle.velocity = direction * startSpeed;
    }
    particle.startSize = startSize;
    particle.size = startSize * sizeOverLifetime.Evaluate(0.0f);
    particle.startColor = startColor;
    particle.color = startColor.WithAlpha(startColor.a * Math::Clamp01(alphaOverLifetime.Evaluate(0.0f)));
    particle.age = 0.0f;
    particle.lifetime = std::max(startLifetime, 0.0f);
    // Spread evenly by the golden ratio: neighbours never look alike, and emission stays repeatable.
    ++_born;
    // The first three seeds are about 0.618, 0.236 and 0.854.
    particle.seed = std::fmod(static_cast<float>(_born) * 0.6180339887f, 1.0f);
    particle.spin = particle.seed * 2.0f * Math::PI;
    _particles.push_back(particle);
}

void ParticleSystem::EmitBursts(float from, float to)
{
    // Bursts in [from, to): a burst at 0 fires at the first step of a cycle.
    for (const ParticleBurst& burst : emission.bursts)
        if (burst.time >= from && burst.time < to)
            Emit(burst.count);
}

void ParticleSystem::Simulate(float deltaTime)
{
    const float dt = std::max(deltaTime, 0.0f);

    // Particles already alive move first, so those born in this step start at age 0.
    if (!_particles.empty()) {
        Vector3 gravity(0.0f, -GRAVITY * gravityModifier, 0.0f);
        // Gravity points down in the world, so it is turned into the object's space here;
        // otherwise the particles of a tilted object would fall askew.
        if (simulationSpace == ParticleSimulationSpace::Local)
            gravity = GetTransform().InverseTransformDirection(gravity);
        for (Particle& particle : _particles) {
            particle.age += dt;
            // The position below uses the velocity already updated for this step (semi-implicit
            // Euler).
            particle.velocity += gravity * dt;
            particle.position += particle.velocity * dt;
        }
        // Expiry comes before size and colour, so the curves are evaluated for survivors alone.
        std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
        for (Particle& particle : _particles) {
            const float u = particle.lifetime > 0.0f ? particle.age / particle.lifetime : 1.0f;
            particle.size = particle.startSize * sizeOverLifetime.Evaluate(u);
            particle.color =
                particle.startColor.WithAlpha(particle.startColor.a * Math::Clamp01(alphaOverLifetime.Evaluate(u)));
        }
    }

    if (_emitting) {
        const float cycle = std::max(duration, MIN_DURATION);
        float from = _time;
        float to = _time + dt;
        // The steady rate covers the part of the step inside the emitting time.
        const float emittingSpan = looping ? dt : std::max(0.0f, std::min(to, cycle) - from);
        // Whole particles are emitted and the fraction is kept. At 10 a second, steps of 0.0625 s
        // add 0.625 each: the first emits none, the second reaches 1.25, emits one and leaves
        // 0.25.
        _rateRemainder += std::max(emission.rateOverTime, 0.0f) * emittingSpan;
        const int born = static_cast<int>(std::floor(_rateRemainder));
        _rateRemainder -= static_cast<float>(born);
        Emit(born);

        if (looping && to - from > cycle * MAX_CYCLES_PER_STEP)
            from = to - cycle * MAX_CYCLES_PER_STEP;
        // With a looping cycle of 1 s, a step of 0.3 s from 0.9 fires the bursts in [0.9, 1),
        // wraps, fires those in [0, 0.2) and leaves _time at 0.2.
        for (;;) {
            if (to < cycle) {
                EmitBursts(from, to);
                _time = to;
                break;
            }
            if (!looping) {
                // The cycle's end closes the emission; a burst placed exactly there still fires.
                EmitBursts(from, std::nextafter(cycle, INFINITY));
                _time = cycle;
                _emitting = false;
                break;
            }
            EmitBursts(from, cycle);
            from = 0.0f;
            to -= cycle;
        }
    }

    // Also reached after Stop, when _playing is already false: the pending stop action alone is
    // then the reason to finish.
    if (!_emitting && _particles.empty() && (_playing || _stopActionDue))
        Finish();
}

void ParticleSystem::Finish()
{
    _playing = false;
    if (!_stopActionDue)
        return;
    // Cleared before the action runs, so one ended effect runs it just once.
    _stopActionDue = false;
    switch (stopAction) {
    case ParticleStopAction::None: break;
    case ParticleStopAction::Destroy: Object::Destroy(&GetGameObject()); break;
    case ParticleStopAction::Disable: GetGameObject().SetActive(false); break;
    }
}

ParticleSystem::~ParticleSystem() { RenderSystem::Instance().Unregister(*this); }

void ParticleSystem::OnEnable()
{
    RenderSystem::Instance().Register(*this);
    if (playOnAwake)
        PlaySelf();
}

void ParticleSystem::OnDisable()
{
    RenderSystem::Instance().Unregister(*this);
    // An effect switched off starts over when it comes back.
    _playing = false;
    _emitting = false;
    // Switching the object off does not count as the effect's end, so a pending stop action is
    // dropped, not run.
    _stopActionDue = false;
    _particles.clear();
    _time = 0.0f;
    _rateRemainder = 0.0f;
}

void ParticleSystem::OnUpdate(float dt)
{
    // Particles emitted by hand still move and expire when the system has never played; an idle
    // system costs just this test.
    if (_playing || _emitting || _stopActionDue || !_particles.empty())
        Simulate(dt);
}

} // namespace Engine
