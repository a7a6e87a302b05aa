#pragma once

namespace Quorvel {

enum class PowerType : int;

/// What the bot knows of a power from the pickup's animal (the powers' tuned values, kept here by hand): how
/// long it lasts, the runner's size, whether it breaks walls or ignores obstacles, whether it hops, by how
/// much its arrival times are uncertain, whether it lies low, swims over gaps or is light enough for ice; with
/// the speed, the ram's height and the shark's and squid's leaps over the power's life.
struct PowerTraits {
    float seconds = 0.0f; // 0: a kind it does not know, and does not take
    float scale = 1.0f;
    bool breaker = false;
    bool invincible = false;
    bool hops = false;
    float doubt = 0.0f;
    bool flies = false; // leaps and stays up a while: no ground needed up there, nothing below high enough
    bool ghost = false; // touches nothing while in use: obstacles, walls, ice and gaps alike
    bool low = false;   // the body lies low enough to pass under bars
    bool swims = false; // no ground needed
    bool light = false; // ice holds it
    bool leaps = false; // leaps by itself the obstacles its look-ahead meets (the wolf)
    bool swings = false; // flips up and swings from rope to rope: no ground needed until it lands (the monkey)

    static PowerTraits Of(PowerType kind);
    /// The runner's speed `age` seconds into the power; `base` is its own. The bear's lunges are taken at their mean.
    static float Speed(PowerType kind, float age, float base);
    /// The ram's height `age` seconds into its power: each hop an arc, higher and longer than the one before,
    /// with a short pause on the ground between two.
    static float RamHeight(float age);
    /// Whether the ram is surely high enough for nothing below to matter.
    static bool Airborne(float age);
    /// A flyer's height `age` seconds after its pickup: the eagle's and the beetle's leap and glide down, the
    /// dragon's leap, hover and landing; 0 for the others.
    static float FlightHeight(PowerType kind, float age);
    /// Whether a flyer is surely above every standing obstacle.
    static bool HighAbove(PowerType kind, float age);
    /// Whether a flyer needs no ground under it (flying, or too high for the ground test).
    static bool Aloft(PowerType kind, float age);
    /// Whether a leap of the shark or the squid may be under way `age` seconds into its power: the leap holds
    /// the runner's place across, so steering then does nothing but shift the finger.
    static bool Leaping(PowerType kind, float age);
};

} // namespace Quorvel
