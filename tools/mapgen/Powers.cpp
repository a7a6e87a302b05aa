// The powers' motion, frame by frame, as the game's power components drive the runner (game/powers): how far
// it gets, how high it is, how big, and what it may break or ignore, from the moment it touches a pickup.

#include "Mapgen.h"

#include "game/powers/BearPower.h"
#include "game/powers/DragonPower.h"
#include "game/powers/MonkeyPower.h"
#include "game/powers/GlidePower.h"
#include "game/powers/RamPower.h"
#include "game/powers/RhinoPower.h"
#include "game/powers/SharkPower.h"
#include "game/powers/SquidPower.h"
#include "game/powers/TaurusPower.h"
#include "game/powers/WolfPower.h"

#include "engine/tween/Easing.h"
#include "engine/tween/detail/JumpPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <type_traits>

namespace MapGen {

namespace {

/// What each kind does to the runner while in use, as its power component's Use sets the character's flags.
struct PowerKindInfo {
    PowerKind kind;
    const char* name; // as the game names the kind
    bool breaker;
    bool invincible;
    bool flies = false;
    bool ghost = false;
    bool swims = false;
    bool light = false;
};
constexpr PowerKindInfo KINDS[] = {
    {PowerKind::Taurus, "Taurus", true, false},   {PowerKind::TaurusGold, "TaurusGold", true, false},
    {PowerKind::Rhino, "Rhino", true, true},      {PowerKind::Bear, "Bear", true, false},
    {PowerKind::BearGold, "BearGold", true, false}, {PowerKind::Ram, "Ram", true, true},
    {PowerKind::Eagle, "Eagle", false, false, true}, {PowerKind::EagleGold, "EagleGold", false, false, true},
    {PowerKind::Beetle, "Beetle", true, false, true}, {PowerKind::BeetleGold, "BeetleGold", true, false, true},
    {PowerKind::Dragon, "Dragon", false, false, true}, {PowerKind::Bats, "Bats", false, false, false, true},
    {PowerKind::BatsGold, "BatsGold", false, false, false, true},
    {PowerKind::Leopard, "Leopard", false, false}, {PowerKind::LeopardGold, "LeopardGold", false, false},
    {PowerKind::Snake, "Snake", false, false},
    {.kind = PowerKind::Shark, .name = "Shark", .breaker = false, .invincible = false, .swims = true},
    {.kind = PowerKind::SharkGold, .name = "SharkGold", .breaker = false, .invincible = false, .swims = true},
    {.kind = PowerKind::Squid, .name = "Squid", .breaker = false, .invincible = false, .swims = true},
    {.kind = PowerKind::Penguin, .name = "Penguin", .breaker = false, .invincible = false, .light = true},
    {PowerKind::Wolf, "Wolf", false, false},      {PowerKind::WolfGold, "WolfGold", false, false},
    {PowerKind::Monkey, "Monkey", false, false},
    {PowerKind::Kangaroo, "Kangaroo", false, false},
};
static_assert(std::size(KINDS) == std::extent_v<decltype(GameFacts::powers)>, "every kind's flags");

// Every animal's size tween (the same on each power component).
constexpr float SCALE_TIME = Quorvel::TaurusPower::SCALE_TIME;
static_assert(Quorvel::RhinoPower::SCALE_TIME == SCALE_TIME && Quorvel::BearPower::SCALE_TIME == SCALE_TIME &&
                  Quorvel::SharkPower::SCALE_TIME == SCALE_TIME && Quorvel::SquidPower::SCALE_TIME == SCALE_TIME,
              "the proof follows one size tween for every animal");

/// A leap of the shark or the squid, as the jump tween moves the runner: by `change` in `duration` seconds
/// from `from`, with one arc `height` above the straight path, on the tweens' default easing.
struct Leap {
    float start = -1.0f; // seconds since the contact; below 0: none under way
    float duration = 1.0f;
    V3 change{0.0f};
    float height = 0.0f;
    V3 from{0.0f};

    bool Active(float t) const { return start >= 0.0f && t >= start && t < start + duration; }
    V3 At(float t) const
    {
        const float u = std::clamp((t - start) / duration, 0.0f, 1.0f);
        return from + Engine::JumpPlugin::Offset(change, height, 1,
                                                 Engine::Easing::Evaluate(Engine::Easing::DEFAULT, u));
    }
};
constexpr float BEAR_CLIP_DELAY = 0.15f; // how late the clip may start: an evaluation or two and the cross-fade

} // namespace

PowerProfile Profile(PowerKind kind)
{
    const PowerKindInfo& info = KINDS[static_cast<size_t>(kind)];
    const PowerTuning& tuning = Game().powers[static_cast<size_t>(kind)];
    return {info.kind,    info.name,       tuning.speedFactor, tuning.duration, tuning.scale, tuning.height,
            info.breaker, info.invincible, info.flies,         info.ghost,   info.swims,   info.light};
}

bool CrossesChasms(PowerKind kind)
{
    const PowerProfile profile = Profile(kind);
    return kind == PowerKind::Ram || kind == PowerKind::Monkey || profile.flies || profile.ghost || profile.swims;
}

std::string PickupPrefab(PowerKind kind) { return std::string("Pickups/Power") + Profile(kind).name; }

bool IsWolf(PowerKind kind) { return kind == PowerKind::Wolf || kind == PowerKind::WolfGold; }

bool FollowsLayout(PowerKind kind) { return IsWolf(kind) || kind == PowerKind::Monkey; }

float RopeHalfWidth() { return Game().rope.half.x; }

bool AcrossTheWay(const Box& box)
{
    const float half = ProjectedRadius(box, {1, 0, 0});
    return box.center.x - half <= -STEER_LIMIT && box.center.x + half >= STEER_LIMIT;
}

std::vector<float> ClipOffsets(PowerKind kind)
{
    // The leap's trigger, set in a physics step, starts the clip at the next frame's evaluation.
    if (IsWolf(kind))
        return {0.0f, FRAME};
    if (kind != PowerKind::Bear && kind != PowerKind::BearGold)
        return {0.0f};
    std::vector<float> out;
    for (float d = 0.0f; d <= BEAR_CLIP_DELAY + 1e-4f; d += FRAME)
        out.push_back(d);
    return out;
}

namespace {

constexpr float SINK_SPEED = 0.8f; // the character's sinking while it flies, units per second

/// The height and distance of a leap `up` and `ahead` in `duration`, one arc `arc` above the straight path, on
/// the tweens' default easing, `t` seconds in.
V3 LeapAt(float up, float ahead, float arc, float duration, float t)
{
    const float u = std::clamp(t / duration, 0.0f, 1.0f);
    return Engine::JumpPlugin::Offset({0.0f, up, ahead}, arc, 1, Engine::Easing::Evaluate(Engine::Easing::DEFAULT, u));
}

/// The flyers, as their components and the character drive the runner. The eagle and the beetle leap (the jump
/// holds the runner's place across), then glide down at the sinking rate with no fall anywhere, and are cleared
/// by the landing or by their duration, whichever comes first. The dragon leaps higher, hovers, comes down at
/// its descent speed in its last second and is put on the track at its end; it needs ground only when low. The
/// bats run on at their pace touching nothing until their end.
std::vector<PowerFrame> SimulateFlyer(const PowerProfile& profile)
{
    const GameFacts& game = Game();
    const bool dragon = profile.kind == PowerKind::Dragon;
    const bool glider = profile.flies && !dragon;
    const float up = dragon ? Quorvel::DragonPower::LEAP_UP : Quorvel::GlidePower::LEAP_UP;
    const float ahead = dragon ? Quorvel::DragonPower::LEAP_AHEAD : Quorvel::GlidePower::LEAP_AHEAD;
    const float arc = dragon ? Quorvel::DragonPower::LEAP_HEIGHT : Quorvel::GlidePower::LEAP_HEIGHT;
    const float leapTime = dragon ? Quorvel::DragonPower::LEAP_TIME : Quorvel::GlidePower::LEAP_TIME;
    const float descent = 5.0f; // the dragon's moveDownSpeed on the runners
    const float useSpeed = game.runnerSpeed * profile.speedFactor;
    std::vector<PowerFrame> frames;
    frames.push_back({0.0f, 0.0f, 0.0f, useSpeed, 1.0f, 1.0f, profile.breaker, false, true, profile.ghost, profile.ghost,
                      !profile.flies});
    float z = 0.0f;
    float y = 0.0f;
    bool inUse = true;
    bool flying = false; // the character's flag
    bool glided = false; // the glide of this use has begun
    for (int n = 1;; ++n) {
        const float t = static_cast<float>(n) * FRAME;
        const bool leaping = profile.flies && t < leapTime + 1e-5f;
        if (inUse && t >= profile.duration - 1e-5f)
            inUse = false;
        if (leaping) {
            const V3 at = LeapAt(up, ahead, arc, leapTime, t);
            z = at.z;
            y = at.y;
            if (t >= leapTime - 1e-5f && glider) {
                flying = true;
                glided = true;
            }
        } else {
            z += (inUse ? useSpeed : game.runnerSpeed) * FRAME;
            if (flying) {
                if (y > 0.0f) {
                    y -= SINK_SPEED * FRAME;
                } else {
                    flying = false;
                    y = 0.0f;
                }
            }
            if (dragon) {
                if (inUse && t - 0.0f > profile.duration - Quorvel::DragonPower::LANDING_TIME)
                    y = std::max(0.0f, y - descent * FRAME);
                if (!inUse)
                    y = 0.0f;
            }
        }
        // The glide's landing ends it before its time.
        if (glider && inUse && glided && !flying)
            inUse = false;
        const float speed = leaping ? 0.0f : (inUse ? useSpeed : game.runnerSpeed);
        frames.push_back({t, z, std::max(0.0f, y), speed, 1.0f, 1.0f, inUse && profile.breaker, false, inUse,
                          flying || (inUse && profile.ghost), inUse && profile.ghost, !leaping});
        if (!inUse && !flying && y <= 0.0f && t > leapTime + 2.0f * FRAME)
            break;
    }
    return frames;
}

/// The shark and the squid: a dive 15 ahead in a second, swimming at the power's pace, a leap out 15 ahead; the
/// shark is in use until its surfacing lands, the squid jumps out a second before its end and settles onto the
/// track after it. Neither steers while it leaps.
std::vector<PowerFrame> SimulateSwimmer(const PowerProfile& profile)
{
    const GameFacts& game = Game();
    const bool shark = profile.kind != PowerKind::Squid;
    const float depth = shark ? Quorvel::SharkPower::DEPTH : Quorvel::SquidPower::DEPTH;
    const float length = shark ? Quorvel::SharkPower::LEAP_LENGTH : Quorvel::SquidPower::LEAP_LENGTH;
    const float leapTime = shark ? Quorvel::SharkPower::LEAP_TIME : Quorvel::SquidPower::LEAP_TIME;
    const float useSpeed = game.runnerSpeed * profile.speedFactor;
    std::vector<PowerFrame> frames;
    frames.push_back({0.0f, 0.0f, 0.0f, useSpeed, profile.scale, 1.0f, false, false, true, false, false, false, true});
    Leap leap{0.0f, leapTime, {0.0f, -depth, length},
              shark ? Quorvel::SharkPower::DIVE_HEIGHT : Quorvel::SquidPower::DIVE_HEIGHT, V3(0.0f)};
    V3 at(0.0f);
    bool inUse = true;
    bool swimming = true;
    bool jumpedOut = false;
    float endTime = 1e9f;
    float settleFrom = -1.0f; // the squid's drop onto the track after its end
    float settleHeight = 0.0f;
    for (int n = 1;; ++n) {
        const float t = static_cast<float>(n) * FRAME;
        if (inUse && endTime > 1e8f && t >= profile.duration - 1e-5f) {
            if (shark) {
                // The scheduled end starts the surfacing; the use ends when it lands.
                leap = {t, leapTime, {0.0f, depth, length}, Quorvel::SharkPower::SURFACE_HEIGHT, at};
                endTime = t + leapTime;
            } else {
                inUse = false;
                swimming = false;
                endTime = t;
                settleFrom = t;
                settleHeight = at.y;
            }
        }
        if (!shark && inUse && !jumpedOut && t >= profile.duration - Quorvel::SquidPower::JUMP_OUT_LEAD - 1e-5f) {
            jumpedOut = true;
            leap = {t, leapTime, {0.0f, Quorvel::SquidPower::JUMP_OUT_RISE, length},
                    Quorvel::SquidPower::JUMP_OUT_HEIGHT, at};
        }
        if (shark && inUse && t >= endTime - 1e-5f) {
            inUse = false;
            swimming = false;
        }
        const bool leaping = leap.Active(t);
        const float speed = inUse ? useSpeed : game.runnerSpeed;
        if (leaping || (leap.start >= 0.0f && t < leap.start + leap.duration + FRAME)) {
            at = leap.At(t);
        } else {
            at.z += speed * FRAME;
            if (settleFrom >= 0.0f) {
                const float u = std::min(1.0f, (t - settleFrom) / Quorvel::SquidPower::SETTLE_TIME);
                at.y = settleHeight * (1.0f - Engine::Easing::Evaluate(Engine::Easing::DEFAULT, u));
            }
        }
        const bool grown = t <= endTime + SCALE_TIME + FRAME;
        frames.push_back({t, at.z, at.y, speed, grown ? std::max(1.0f, profile.scale) : 1.0f, 1.0f, false, false,
                          inUse, false, false, !leaping, swimming});
        if (!inUse && t > endTime + SCALE_TIME + 2.0f * FRAME && std::fabs(at.y) < 1e-4f && !leap.Active(t))
            break;
    }
    return frames;
}

} // namespace

std::vector<PowerFrame> SimulatePower(PowerKind kind, float clipOffset)
{
    const PowerProfile profile = Profile(kind);
    if (profile.flies || profile.ghost)
        return SimulateFlyer(profile);
    if (profile.swims)
        return SimulateSwimmer(profile);
    const GameFacts& game = Game();
    std::vector<PowerFrame> frames;
    // Frame 0 is the contact: the power is used there, so the speed it sets moves the runner from frame 1 on.
    float speed = game.runnerSpeed * profile.speedFactor;
    const float useSpeed = speed; // the bear lunges at its factor on top of this
    float z = 0.0f;
    float y = 0.0f;
    bool inUse = true;
    float endTime = profile.duration; // the scheduled clear
    // The ram's hop under way, as RamPower keeps it.
    float hopClock = 0.0f; // game time of the current hop's start, relative to the contact
    float hopLength = 0.0f;
    float hopHeight = 0.0f;
    int hopsDone = 0;
    bool hopping = false;
    float hopT = 0.0f;
    bool falling = false;

    frames.push_back({0.0f, 0.0f, 0.0f, speed, profile.scale, profile.height, profile.breaker, profile.invincible,
                      true, false, false, true, false, profile.light});
    for (int n = 1;; ++n) {
        const float t = static_cast<float>(n) * FRAME;
        if (inUse && t >= profile.duration - 1e-5f) {
            inUse = false;
            endTime = t;
        }
        if (inUse) {
            switch (kind) {
            case PowerKind::Rhino:
                // Its ramp from the use's speed along its curve, over the use.
                speed = game.runnerSpeed * profile.speedFactor +
                        Quorvel::RhinoPower::SPEED_GAIN * game.rhinoCurve.Evaluate(std::min(1.0f, t / profile.duration));
                break;
            case PowerKind::Bear:
            case PowerKind::BearGold: {
                // The walk clip's events: forward again at the push-off, a dead stop at the heavy step.
                const float clip = t - clipOffset;
                if (clip >= 0.0f) {
                    const float phase = std::fmod(clip, game.bearClip);
                    speed = phase >= game.bearAccelerate && phase < game.bearSlowDown ? useSpeed * profile.speedFactor
                                                                                        : 0.0f;
                    if (clip < game.bearAccelerate)
                        speed = useSpeed; // before the first push-off the use's own speed holds
                }
                break;
            }
            case PowerKind::Ram: {
                speed += FRAME * game.ramAcceleration;
                // A hop under way takes its next step, then the next hop may start.
                if (hopping) {
                    if (!falling && hopT >= hopLength * 0.5f) {
                        falling = true;
                        hopT = 0.0f;
                    }
                    if (falling && hopT >= hopLength * 0.5f) {
                        hopping = false;
                        if (++hopsDone >= game.ramHops) {
                            inUse = false; // the ram clears itself after its last hop
                            endTime = t;
                        }
                    } else {
                        const float u = hopT / (hopLength * 0.5f);
                        y = (falling ? game.ramFall : game.ramRise).Evaluate(u) * hopHeight;
                        hopT += FRAME;
                    }
                }
                if (inUse && t - hopClock > hopLength + Quorvel::RamPower::HOP_PAUSE) {
                    hopClock = t;
                    hopHeight += Quorvel::RamPower::HOP_HEIGHT_STEP;
                    hopLength += Quorvel::RamPower::HOP_TIME_STEP;
                    hopping = true;
                    falling = false;
                    y = 0.0f; // the hop's first step, at once
                    hopT = FRAME;
                }
                break;
            }
            // The kangaroo's bounds brake it to a crawl and throw it on again: the proof takes it at its sprint
            // all along, the farthest it may get and the least steering per unit of track.
            case PowerKind::Kangaroo:
            default:
                break;
            }
        }
        // Back to normal once cleared. The ram stays at the height its last hop's last step left it (about
        // 0.2): nothing puts it down.
        if (!inUse)
            speed = game.runnerSpeed;
        z += speed * FRAME;
        const bool grown = t <= endTime + SCALE_TIME + FRAME;
        // The snake's body is whole again at its clear, with no tween; the frame of the clear counts whole.
        frames.push_back({t, z, y, speed, grown ? std::max(1.0f, profile.scale) : 1.0f, inUse ? profile.height : 1.0f,
                          inUse && profile.breaker, inUse && profile.invincible, inUse, false, false,
                          true, false, inUse && profile.light});
        if (!inUse && t > endTime + SCALE_TIME + 2.0f * FRAME)
            break;
    }
    return frames;
}

std::vector<PowerFrame> SimulateWolf(const Layout& layout, PowerKind kind, float contactZ, float clipOffset)
{
    const GameFacts& game = Game();
    const PowerProfile profile = Profile(kind);
    const float useSpeed = game.runnerSpeed * profile.speedFactor;
    constexpr float BLEND = 0.05f; // the animator's cross-fade into the leap, from the run's height of 0
    std::vector<Box> seen;
    for (const Obstacle& o : layout.obstacles) {
        const Box box = ObstacleBox(o);
        if (AcrossTheWay(box))
            seen.push_back(box);
    }
    std::vector<PowerFrame> frames;
    frames.push_back({0.0f, 0.0f, 0.0f, useSpeed, 1.0f, 1.0f, false, false, true});
    float z = 0.0f;
    float y = 0.0f;
    bool inUse = true;
    float endTime = profile.duration;
    bool jumping = false;
    float endJump = 0.0f;
    float leapAt = -1e9f;
    float nextPhysics = 0.0f;
    float landFrom = 0.0f; // the height the clear puts the runner down from
    for (int n = 1;; ++n) {
        const float t = static_cast<float>(n) * FRAME;
        // The physics steps since the last frame look ahead from where the runner was then.
        for (; nextPhysics <= t + 1e-5f; nextPhysics += PHYSICS_STEP) {
            if (jumping && nextPhysics >= endJump - 1e-5f)
                jumping = false;
            if (!inUse || jumping)
                continue;
            const float rayY = y + WOLF_LOOK_UP;
            const float from = contactZ + z + WOLF_LOOK_AHEAD;
            for (const Box& box : seen) {
                const float top = box.center.y + ProjectedRadius(box, {0, 1, 0});
                const float bottom = box.center.y - ProjectedRadius(box, {0, 1, 0});
                // A ray that starts inside the box does not meet its face.
                if (rayY < bottom || rayY > top || MinZ(box) < from || MinZ(box) > from + Quorvel::WolfPower::LOOK_DISTANCE)
                    continue;
                jumping = true;
                endJump = nextPhysics + Quorvel::WolfPower::JUMP_TIME;
                leapAt = nextPhysics + clipOffset;
                break;
            }
        }
        if (inUse && t >= profile.duration - 1e-5f) {
            inUse = false;
            endTime = t;
            landFrom = y;
        }
        const float u = t - leapAt;
        if (inUse) {
            y = u >= 0.0f && u <= game.wolfLeapClip ? game.wolfLeap.Evaluate(u) * std::min(1.0f, u / BLEND) : 0.0f;
        } else {
            // Ended mid-leap: put down on the track.
            const float w = std::clamp((t - endTime) / Quorvel::WolfPower::LAND_TIME, 0.0f, 1.0f);
            y = landFrom * (1.0f - Engine::Easing::Evaluate(Engine::Easing::DEFAULT, w));
        }
        const float speed = inUse ? useSpeed : game.runnerSpeed;
        z += speed * FRAME;
        frames.push_back({t, z, std::max(0.0f, y), speed, 1.0f, 1.0f, false, false, inUse});
        if (!inUse && y <= 0.0f && t > endTime + SCALE_TIME + 2.0f * FRAME)
            break;
    }
    return frames;
}

std::vector<PowerFrame> SimulateMonkey(const Layout& layout, float contactX, float contactZ)
{
    using Quorvel::MonkeyPower;
    const GameFacts& game = Game();
    const PowerProfile profile = Profile(PowerKind::Monkey);
    constexpr float JUMP_TIME = 0.5f;   // its take-off: up 2 and on 10, one arc 1 high
    constexpr float PULL_TIME = 0.25f;  // to the rope
    constexpr float DESCENT = 0.5f;     // down to the track once cleared
    constexpr float CLEAR_DELAY = 2.0f; // its longest time without a rope (the runners keep the component's own)
    const float useSpeed = game.runnerSpeed * profile.speedFactor;
    std::vector<PowerFrame> frames;
    frames.push_back({0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, false, false, true, false, false, false});
    float x = contactX;
    float z = 0.0f; // since the contact
    float y = 0.0f;
    float gravity = 0.0f;
    float boost = 0.0f;
    float boostLeft = 0.0f; // the burst's routine still running
    float powerTime = 0.0f;
    bool inUse = true;
    bool onRope = false;
    float endTime = 0.0f;
    // The tweens under way: pull to the rope, swing down then up, the descent after the clear.
    float pullStart = -1.0f, pullFrom = 0.0f, pullTo = 0.0f;
    float swingStart = -1.0f, swingFrom = 0.0f, swingTo = 0.0f;
    float grabTime = -1.0f;
    bool rising = false;
    float descentFrom = 0.0f;
    auto eased = [](float u) { return Engine::Easing::Evaluate(Engine::Easing::DEFAULT, std::clamp(u, 0.0f, 1.0f)); };
    for (int n = 1;; ++n) {
        const float t = static_cast<float>(n) * FRAME;
        PowerFrame f{t, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, false, false, true};
        bool grabbed = false;
        // The monkey's step: its time without a rope, the rope ahead, gravity, the landing, the move.
        if (inUse && t - powerTime >= CLEAR_DELAY - 1e-5f) {
            inUse = false;
        } else if (inUse) {
            if (!onRope)
                for (const RopeAt& rope : layout.ropes) {
                    const Box box = RopeBox(rope);
                    const float bottom = box.center.y - ProjectedRadius(box, {0, 1, 0});
                    const float top = box.center.y + ProjectedRadius(box, {0, 1, 0});
                    const float front = MinZ(box) - (contactZ + z);
                    if (std::fabs(x - rope.x) >= RopeHalfWidth() || y + 1.0f < bottom || y + 1.0f > top || front < 0.0f ||
                        front > MonkeyPower::ROPE_LOOK)
                        continue;
                    onRope = true;
                    grabbed = true;
                    f.grab = true;
                    f.ropeX = rope.x;
                    x = rope.x;
                    pullStart = t;
                    pullFrom = z;
                    pullTo = rope.z - 1.0f - contactZ;
                    swingStart = t;
                    swingFrom = y;
                    swingTo = y - 1.0f;
                    rising = false;
                    grabTime = t;
                    powerTime = t;
                    break;
                }
            gravity = onRope ? 0.0f : gravity + FRAME * MonkeyPower::GRAVITY;
            if (t > powerTime + MonkeyPower::LAND_DELAY && y <= 0.5f &&
                !OverHole(layout, x, x, contactZ + z, contactZ + z)) {
                inUse = false;
            } else {
                y -= gravity * FRAME;
                z += (boost + MonkeyPower::FORWARD_SPEED) * FRAME;
            }
        } else {
            z += game.runnerSpeed * FRAME;
        }
        if (!inUse && endTime <= 0.0f) {
            // Cleared: everything under way stops, and the runner is put down on the track.
            endTime = t;
            descentFrom = y;
            pullStart = swingStart = -1.0f;
            boostLeft = 0.0f;
        }
        // The tweens, after the components' steps.
        if (inUse && t <= JUMP_TIME + 1e-5f) {
            const V3 at = Engine::JumpPlugin::Offset({0.0f, 2.0f, 10.0f}, 1.0f, 1, eased(t / JUMP_TIME));
            y = at.y;
            z = at.z;
        }
        if (pullStart >= 0.0f) {
            const float u = (t - pullStart) / PULL_TIME;
            z = pullFrom + (pullTo - pullFrom) * eased(u);
            if (u >= 1.0f)
                pullStart = -1.0f;
        }
        if (swingStart >= 0.0f)
            y = swingFrom + (swingTo - swingFrom) * eased((t - swingStart) / (MonkeyPower::SWING_TIME * 0.5f));
        if (!inUse)
            y = descentFrom * (1.0f - eased((t - endTime) / DESCENT));
        // The swing's routine: up again half-way, let go at its end with a burst that dies down over a second.
        if (inUse && onRope && !grabbed) {
            if (!rising && t >= grabTime + MonkeyPower::SWING_TIME * 0.5f - 1e-5f) {
                rising = true;
                swingStart = t;
                swingFrom = y;
                swingTo = y + 1.0f;
            } else if (rising && t >= grabTime + MonkeyPower::SWING_TIME - 1e-5f) {
                swingStart = -1.0f;
                onRope = false;
                powerTime = t;
                boost = MonkeyPower::BOOST;
                boostLeft = 1.0f;
            }
        }
        if (boostLeft > 0.0f) {
            boost -= FRAME * MonkeyPower::BOOST;
            boostLeft -= FRAME;
            if (boostLeft <= 0.0f)
                boost = std::max(boost, 0.0f);
        }
        f.z = z;
        f.y = std::max(0.0f, y);
        f.speed = inUse ? boost + MonkeyPower::FORWARD_SPEED : useSpeed;
        f.inUse = inUse;
        f.steer = !(inUse && (t <= JUMP_TIME + 1e-5f || onRope));
        frames.push_back(f);
        if (!inUse && t > endTime + DESCENT + 2.0f * FRAME)
            break;
        if (t > 30.0f)
            break; // a monkey that never comes down: the proof finds it over nothing
    }
    return frames;
}

std::string PowerMotion(PowerKind kind)
{
    std::ostringstream out;
    for (float offset : ClipOffsets(kind)) {
        if (offset > 0.0f && offset < BEAR_CLIP_DELAY - 1e-4f)
            continue; // the first and the last are enough to show the spread
        const std::vector<PowerFrame> frames = SimulatePower(kind, offset);
        char line[160];
        std::snprintf(line, sizeof line, "%s%s\n    t      z      y  speed  scale\n", Profile(kind).name,
                      offset > 0.0f ? " (walk clip 0.15 s late)" : "");
        out << line;
        for (size_t i = 0; i < frames.size(); i += 3) {
            const PowerFrame& f = frames[i];
            std::snprintf(line, sizeof line, "%5.2f %6.2f %6.2f %6.2f %6.2f %s%s%s%s%s%s%s%s\n", static_cast<double>(f.t),
                          static_cast<double>(f.z), static_cast<double>(f.y), static_cast<double>(f.speed),
                          static_cast<double>(f.scale), f.breaker ? " breaker" : "",
                          f.invincible ? " invincible" : "", f.flying ? " flying" : "", f.ghost ? " ghost" : "",
                          f.swimming ? " swimming" : "", f.light ? " light" : "", f.steer ? "" : " leaping", f.inUse ? "" : " (over)");
            out << line;
        }
    }
    return out.str();
}

} // namespace MapGen
