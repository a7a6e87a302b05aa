// The powers' motion, frame by frame, as the game's power components drive the runner (game/powers): how far
// it gets, how high it is, how big, and what it may break or ignore, from the moment it touches a pickup.

#include "Mapgen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace MapGen {

namespace {

// The tuned values of each kind on the runners' templates; maps and the bot rely on them.
constexpr PowerSpec SPECS[] = {
    {PowerKind::Taurus, "Taurus", 1.5f, 4.0f, 1.5f, true, false},
    {PowerKind::TaurusGold, "TaurusGold", 1.8f, 5.0f, 1.5f, true, false},
    {PowerKind::Rhino, "Rhino", 1.2f, 3.0f, 2.0f, true, true},
    {PowerKind::Bear, "Bear", 1.3f, 5.0f, 3.0f, true, false},
    {PowerKind::BearGold, "BearGold", 1.5f, 6.0f, 3.0f, true, false},
    {PowerKind::Ram, "Ram", 1.2f, 6.0f, 1.0f, true, true},
};

constexpr float SCALE_TIME = 0.25f;      // every animal's size tween
// Rhino: its speed ramps from the base use's speed by this much over the use, along a curve with keys
// (0, 0, out 0) and (1, 0.35, in 0.7): a Hermite segment that comes to 0.35 u^2.
constexpr float RHINO_SPEED_GAIN = 40.0f;
float RhinoCurve(float u) { return 0.35f * u * u; }
// Bear: the walk clip's loop and its events, in clip time.
constexpr float BEAR_CLIP = 0.9f;
constexpr float BEAR_ACCELERATE = 0.05f;
constexpr float BEAR_SLOW_DOWN = 0.6f;
constexpr float BEAR_CLIP_DELAY = 0.15f; // how late the clip may start: an evaluation or two and the cross-fade
// Ram: 4 hops, each 1.5 higher and 0.5 s longer, 0.05 s apart; it speeds up by 1 a second while in use.
constexpr int RAM_HOPS = 4;
constexpr float RAM_HOP_HEIGHT = 1.5f;
constexpr float RAM_HOP_TIME = 0.5f;
constexpr float RAM_HOP_PAUSE = 0.05f;
constexpr float RAM_ACCELERATION = 1.0f;
// The hop's curves: rise keys (0, 0, out 2) (1, 1, in 0) come to 2u - u^2, fall keys (0, 1, out 0)
// (1, 0, in -2) to 1 - u^2.
float RamRise(float u) { return 2.0f * u - u * u; }
float RamFall(float u) { return 1.0f - u * u; }

} // namespace

const PowerSpec& Spec(PowerKind kind)
{
    for (const PowerSpec& spec : SPECS)
        if (spec.kind == kind)
            return spec;
    return SPECS[0];
}

std::string PickupPrefab(PowerKind kind) { return std::string("Pickups/Power") + Spec(kind).name; }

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
    const PowerSpec& spec = Spec(kind);
    std::vector<PowerFrame> frames;
    // Frame 0 is the contact: the power is used there, so the speed it sets moves the runner from frame 1 on.
    float speed = RUNNER_SPEED * spec.speedFactor;
    const float useSpeed = speed; // the bear lunges at its factor on top of this
    float z = 0.0f;
    float y = 0.0f;
    bool inUse = true;
    float endTime = spec.duration; // the scheduled clear
    // The ram's hop under way, as RamPower keeps it.
    float hopClock = 0.0f; // game time of the current hop's start, relative to the contact
    float hopLength = 0.0f;
    float hopHeight = 0.0f;
    int hopsDone = 0;
    bool hopping = false;
    float hopT = 0.0f;
    bool falling = false;

    frames.push_back({0.0f, 0.0f, 0.0f, speed, spec.scale, spec.breaker, spec.invincible, true});
    for (int n = 1;; ++n) {
        const float t = static_cast<float>(n) * FRAME;
        if (inUse && t >= spec.duration - 1e-5f) {
            inUse = false;
            endTime = t;
        }
        if (inUse) {
            switch (kind) {
            case PowerKind::Rhino:
                speed = RUNNER_SPEED * spec.speedFactor +
                        RHINO_SPEED_GAIN * RhinoCurve(std::min(1.0f, t / spec.duration));
                break;
            case PowerKind::Bear:
            case PowerKind::BearGold: {
                // The walk clip's events: forward again at the push-off, a dead stop at the heavy step.
                const float clip = t - clipOffset;
                if (clip >= 0.0f) {
                    const float phase = std::fmod(clip, BEAR_CLIP);
                    speed = phase >= BEAR_ACCELERATE && phase < BEAR_SLOW_DOWN ? useSpeed * spec.speedFactor : 0.0f;
                    if (clip < BEAR_ACCELERATE)
                        speed = useSpeed; // before the first push-off the use's own speed holds
                }
                break;
            }
            case PowerKind::Ram: {
                speed += FRAME * RAM_ACCELERATION;
                // A hop under way takes its next step, then the next hop may start.
                if (hopping) {
                    if (!falling && hopT >= hopLength * 0.5f) {
                        falling = true;
                        hopT = 0.0f;
                    }
                    if (falling && hopT >= hopLength * 0.5f) {
                        hopping = false;
                        if (++hopsDone >= RAM_HOPS) {
                            inUse = false; // the ram clears itself after its last hop
                            endTime = t;
                        }
                    } else {
                        y = (falling ? RamFall(hopT / (hopLength * 0.5f)) : RamRise(hopT / (hopLength * 0.5f))) *
                            hopHeight;
                        hopT += FRAME;
                    }
                }
                if (inUse && t - hopClock > hopLength + RAM_HOP_PAUSE) {
                    hopClock = t;
                    hopHeight += RAM_HOP_HEIGHT;
                    hopLength += RAM_HOP_TIME;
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
            speed = RUNNER_SPEED;
        z += speed * FRAME;
        const bool grown = t <= endTime + SCALE_TIME + FRAME;
        frames.push_back({t, z, y, speed, grown ? std::max(1.0f, spec.scale) : 1.0f, inUse && spec.breaker,
                          inUse && spec.invincible, inUse});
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
        std::snprintf(line, sizeof line, "%s%s\n    t      z      y  speed  scale\n", Spec(kind).name,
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
