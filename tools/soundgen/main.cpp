// Makes the game's sound effects as short 16-bit mono WAV clips: small synthesis recipes (tones, sweeps, filtered
// noise, envelopes), deterministic so the committed files only change when a recipe does.
//
//   soundgen OUTPUT_FOLDER        writes every effect
//   soundgen --list               prints the effect names

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Each effect is built as a buffer of doubles at RATE samples per second and becomes 16-bit only
// while it is written. Sweep, FilteredNoise and Arpeggio generate layers, MixInto adds them at a
// gain and a start time, and Finish sets the level last, because summed layers can pass 1. Recipes
// keeps these steps as functions under the effect names; main prints the names or runs each
// function and hands its result to WriteWav. Recipes share no state, since every noise layer has
// its own seed, so changing one leaves the others' samples alone.
constexpr int RATE = 22050;
constexpr double TWO_PI = 6.283185307179586;

using Samples = std::vector<double>;

/// Deterministic noise source.
struct Noise {
    uint32_t state;
    // Zero would stay zero through every shift and xor in Next, so seed 0 is replaced by 1.
    explicit Noise(uint32_t seed) : state(seed ? seed : 1) {}
    double Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (state / 4294967295.0) * 2.0 - 1.0;
    }
};

// The length is rounded down to whole samples: 0.09 s * 22050 = 1984.5 gives 1984.
Samples Silence(double seconds) { return Samples(static_cast<size_t>(seconds * RATE), 0.0); }

/// Attack-decay envelope: rises in `attack` seconds, then falls exponentially with time constant `decay`.
double Envelope(double t, double attack, double decay)
{
    // With an attack of 0 this branch is never taken for t >= 0, so nothing divides by zero.
    if (t < attack)
        return t / attack;
    return std::exp(-(t - attack) / decay);
}

/// A tone sweeping from f0 to f1 (exponentially), mixing sine and a touch of triangle for warmth.
Samples Sweep(double seconds, double f0, double f1, double attack, double decay, double warmth = 0.2)
{
    Samples out = Silence(seconds);
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / RATE;
        // Equal times give equal pitch ratios: 140 to 60 Hz passes about 92 Hz halfway, not 100.
        // Both frequencies must be above zero.
        const double f = f0 * std::pow(f1 / f0, t / seconds);
        // The phase is summed sample by sample because the frequency keeps changing; sin(TWO_PI *
        // f * t) would give the wrong pitch during a sweep.
        phase += TWO_PI * f / RATE;
        // asin(sin) folds the phase into a triangle between -pi/2 and pi/2, and 2/pi scales it to
        // -1..1.
        const double tri = 2.0 / 3.14159265 * std::asin(std::sin(phase));
        out[i] = ((1.0 - warmth) * std::sin(phase) + warmth * tri) * Envelope(t, attack, decay);
    }
    return out;
}

/// Noise through a one-pole low-pass whose cut-off glides from c0 to c1 (0..1 of the sample rate's range).
Samples FilteredNoise(double seconds, double c0, double c1, double attack, double decay, uint32_t seed)
{
    Samples out = Silence(seconds);
    Noise noise(seed);
    double y = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double c = c0 + (c1 - c0) * (t / seconds);
        // c is the share of the way y moves toward the new noise value: 1 passes the noise
        // unchanged, small values smooth it into a rumble. Within 0..1, y stays inside -1..1.
        y += c * (noise.Next() - y);
        out[i] = y * Envelope(t, attack, decay);
    }
    return out;
}

// Adds without clipping and lengthens the target when the source ends later, so layers may overlap
// or start past its end.
void MixInto(Samples& target, const Samples& source, double gain, double atSeconds = 0.0)
{
    const size_t offset = static_cast<size_t>(atSeconds * RATE);
    if (target.size() < offset + source.size())
        target.resize(offset + source.size(), 0.0);
    for (size_t i = 0; i < source.size(); ++i)
        target[offset + i] += source[i] * gain;
}

/// A bright arpeggio of notes (semitones above `base`), each a short bell tone.
Samples Arpeggio(double base, const std::vector<int>& semitones, double step, double noteLength, double decay)
{
    Samples out;
    for (size_t n = 0; n < semitones.size(); ++n) {
        // Twelve semitones double the frequency: from a base of 880 Hz, 7 gives about 1319 Hz and
        // 12 gives 1760 Hz.
        const double f = base * std::pow(2.0, semitones[n] / 12.0);
        Samples note = Sweep(noteLength, f, f * 1.002, 0.004, decay, 0.1);
        MixInto(out, note, 0.8, step * static_cast<double>(n));
        // The octave above decays in 0.4 of the time, so a note starts bright and ends on its
        // fundamental.
        MixInto(out, Sweep(noteLength, f * 2.0, f * 2.0, 0.002, decay * 0.4, 0.0), 0.25, step * static_cast<double>(n));
    }
    return out;
}

/// Scales to a peak of `peak`, with a short fade at both ends so clips never click.
void Finish(Samples& s, double peak)
{
    // The tiny floor keeps a silent clip from dividing by zero. The peak is measured before the
    // fades, so `peak` is an upper bound for the result.
    double max = 1e-9;
    for (double v : s)
        max = std::max(max, std::fabs(v));
    // At most 110 samples, about 5 ms, and never over a quarter of the clip, so the two fades
    // cannot overlap. Under four samples the fade is 0 and both branches below are skipped.
    const size_t fade = std::min<size_t>(s.size() / 4, RATE / 200);
    for (size_t i = 0; i < s.size(); ++i) {
        double g = peak / max;
        if (i < fade)
            g *= static_cast<double>(i) / static_cast<double>(fade);
        if (i + fade > s.size())
            g *= static_cast<double>(s.size() - i) / static_cast<double>(fade);
        s[i] *= g;
    }
}

bool WriteWav(const std::string& path, const Samples& samples)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36. A clip of 1102 samples has 2204 data bytes, so 2240 is stored
    // here.
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(1);
    u32(RATE);
    u32(RATE * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    for (double v : samples) {
        // The clamp comes before the cast because a value beyond full scale would not fit in 16
        // bits.
        const auto s = static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
        std::fwrite(&s, 2, 1, f);
    }
    // Closing flushes what is still buffered, so a failure at that point also returns false.
    return std::fclose(f) == 0;
}

// Nothing is synthesised here; the functions run when called. Each key is both the listed name and
// the file name, so a new entry needs no other change.
std::map<std::string, std::function<Samples()>> Recipes()
{
    std::map<std::string, std::function<Samples()>> r;
    // Steps: a soft thump with a little grit.
    r["Footstep"] = [] {
        Samples s = Sweep(0.09, 140, 60, 0.002, 0.025, 0.3);
        MixInto(s, FilteredNoise(0.06, 0.25, 0.05, 0.001, 0.015, 11), 0.5);
        Finish(s, 0.8);
        return s;
    };
    r["BigFootstep"] = [] {
        Samples s = Sweep(0.35, 90, 35, 0.003, 0.09, 0.35);
        MixInto(s, FilteredNoise(0.25, 0.2, 0.02, 0.002, 0.06, 12), 0.7);
        Finish(s, 0.95);
        return s;
    };
    r["Landing"] = [] {
        Samples s = Sweep(0.25, 180, 55, 0.002, 0.06, 0.3);
        MixInto(s, FilteredNoise(0.2, 0.35, 0.03, 0.001, 0.05, 13), 0.6);
        Finish(s, 0.9);
        return s;
    };
    // Splashes: bubbly noise with a rising blip.
    for (int i = 1; i <= 3; ++i)
        r["Swim" + std::to_string(i)] = [i] {
            // i is captured by value because this runs after the loop has ended. It varies seed,
            // pitch and delay: 1 sweeps 380 to 820 Hz from 0.02 s, 3 sweeps 540 to 1060 Hz from
            // 0.06 s.
            Samples s = FilteredNoise(0.3, 0.5, 0.08, 0.005, 0.08, 20u + static_cast<uint32_t>(i));
            MixInto(s, Sweep(0.12, 300.0 + 80.0 * i, 700.0 + 120.0 * i, 0.004, 0.04, 0.0), 0.35, 0.02 * i);
            Finish(s, 0.75);
            return s;
        };
    r["Whoosh"] = [] {
        Samples s = FilteredNoise(0.35, 0.02, 0.35, 0.12, 0.12, 30);
        Finish(s, 0.7);
        return s;
    };
    // Rewards and results: bright arpeggios.
    r["Gems"] = [] {
        Samples s = Arpeggio(880, {0, 7, 12}, 0.045, 0.2, 0.07);
        Finish(s, 0.6);
        return s;
    };
    r["Bonus"] = [] {
        Samples s = Arpeggio(523.25, {0, 4, 7, 12, 16}, 0.05, 0.3, 0.1);
        MixInto(s, FilteredNoise(0.3, 0.05, 0.4, 0.05, 0.1, 40), 0.15);
        Finish(s, 0.7);
        return s;
    };
    r["Win"] = [] {
        Samples s = Arpeggio(392, {0, 4, 7, 12, 7, 12, 16, 19}, 0.09, 0.5, 0.18);
        Finish(s, 0.75);
        return s;
    };
    r["Lose"] = [] {
        Samples s = Sweep(0.35, 330, 300, 0.01, 0.2, 0.4);
        // Each tone enters 0.05 s before the previous one ends, and the last stretches the clip to
        // 1.4 s.
        MixInto(s, Sweep(0.35, 294, 270, 0.01, 0.2, 0.4), 1.0, 0.3);
        MixInto(s, Sweep(0.8, 262, 180, 0.01, 0.35, 0.4), 1.0, 0.6);
        Finish(s, 0.7);
        return s;
    };
    r["WallBreak"] = [] {
        Samples s = FilteredNoise(0.6, 0.6, 0.05, 0.001, 0.15, 50);
        MixInto(s, Sweep(0.4, 120, 40, 0.001, 0.1, 0.5), 0.8);
        // Five bursts start 0.07 s apart, from 0.05 to 0.33 s, each with its own seed so they do
        // not sound like one repeated sample.
        for (int k = 0; k < 5; ++k)
            MixInto(s, FilteredNoise(0.08, 0.7, 0.3, 0.001, 0.02, 60u + static_cast<uint32_t>(k)), 0.5, 0.05 + 0.07 * k);
        Finish(s, 0.95);
        return s;
    };
    r["Click"] = [] {
        Samples s = Sweep(0.05, 1200, 900, 0.001, 0.012, 0.0);
        Finish(s, 0.5);
        return s;
    };
    r["Wolf"] = [] {
        Samples s = Sweep(0.5, 380, 620, 0.05, 0.25, 0.3);
        MixInto(s, FilteredNoise(0.5, 0.08, 0.05, 0.05, 0.2, 70), 0.2);
        Finish(s, 0.7);
        return s;
    };
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen OUTPUT_FOLDER | --list\n");
        return 2;
    }
    const auto recipes = Recipes();
    if (std::string(argv[1]) == "--list") {
        for (const auto& [name, recipe] : recipes)
            std::printf("%s\n", name.c_str());
        return 0;
    }
    for (const auto& [name, recipe] : recipes) {
        const std::string path = std::string(argv[1]) + "/" + name + ".wav";
        // The folder must already exist, since opening a file does not create it. The first
        // failure stops the run, and clips already written stay.
        if (!WriteWav(path, recipe())) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("soundgen: wrote %zu effects to %s\n", recipes.size(), argv[1]);
    return 0;
}
