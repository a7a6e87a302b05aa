// The powers' motion, frame by frame, as the game's power components drive the runner (game/powers): how far
// it gets, how high it is, how big, and what it may break or ignore, from the moment it touches a pickup.

#include "Mapgen.h"

#include "game/powers/BearPower.h"
#include "game/powers/RamPower.h"
#include "game/powers/RhinoPower.h"
#include "game/powers/TaurusPower.h"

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
};
constexpr PowerKindInfo KINDS[] = {
    {PowerKind::Taurus, "Taurus", true, false},   {PowerKind::TaurusGold, "TaurusGold", true, false},
    {PowerKind::Rhino, "Rhino", true, true},      {PowerKind::Bear, "Bear", true, false},
    {PowerKind::BearGold, "BearGold", true, false}, {PowerKind::Ram, "Ram", true, true},
    {PowerKind::Leopard, "Leopard", false, false}, {PowerKind::LeopardGold, "LeopardGold", false, false},
    {PowerKind::Snake, "Snake", false, false},
};
static_assert(std::size(KINDS) == std::extent_v<decltype(GameFacts::powers)>, "every kind has its tuning");

// Every animal's size tween (the same on each power component).
constexpr float SCALE_TIME = Quorvel::TaurusPower::SCALE_TIME;
static_assert(Quorvel::RhinoPower::SCALE_TIME == SCALE_TIME && Quorvel::BearPower::SCALE_TIME == SCALE_TIME,
              "the proof follows one size tween for every animal");
constexpr float BEAR_CLIP_DELAY = 0.15f; // how late the clip may start: an evaluation or two and the cross-fade

} // namespace

PowerProfile Profile(PowerKind kind)
{
    const PowerKindInfo& info = KINDS[static_cast<size_t>(kind)];
    const PowerTuning& tuning = Game().powers[static_cast<size_t>(kind)];
    return {info.kind,    info.name,    tuning.speedFactor, tuning.duration, tuning.scale, tuning.height,
            info.breaker, info.invincible};
}

std::string PickupPrefab(PowerKind kind) { return std::string("Pickups/Power") + Profile(kind).name; }

std::vector<float> ClipOffsets(PowerKind kind)
{
    if (kind != PowerKind::Bear && kind != PowerKind::BearGold)
        return {0.0f};
    std::vector<float> out;
    for (float d = 0.0f; d <= BEAR_CLIP_DELAY + 1e-4f; d += FRAME)
        out.push_back(d);
    return out;
}

std::vector<PowerFrame> SimulatePower(PowerKind kind, float clipOffset)
{
    const PowerProfile profile = Profile(kind);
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
                      true});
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
                          inUse && profile.breaker, inUse && profile.invincible, inUse});
        if (!inUse && t > endTime + SCALE_TIME + 2.0f * FRAME)
            break;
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
            std::snprintf(line, sizeof line, "%5.2f %6.2f %6.2f %6.2f %6.2f %s%s%s\n", static_cast<double>(f.t),
                          static_cast<double>(f.z), static_cast<double>(f.y), static_cast<double>(f.speed),
                          static_cast<double>(f.scale), f.breaker ? " breaker" : "",
                          f.invincible ? " invincible" : "", f.inUse ? "" : " (over)");
            out << line;
        }
    }
    return out.str();
}

} // namespace MapGen
