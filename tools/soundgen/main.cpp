// Makes the game's sound effects as short 16-bit mono WAV clips and its music as seamless loops: small synthesis
// recipes (tones, sweeps, filtered noise, envelopes), deterministic so the committed files only change when a
// recipe does.
//
//   soundgen OUTPUT_FOLDER           writes every effect
//   soundgen --music OUTPUT_FOLDER   writes every music loop
//   soundgen --list                  prints the effect and music names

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

/// Level over time for a voice: a smooth rise over `attack`, a hold, then a smooth fall over the last `release`.
double Swell(double t, double seconds, double attack, double release)
{
    auto smooth = [](double x) { return x <= 0.0 ? 0.0 : x >= 1.0 ? 1.0 : x * x * (3.0 - 2.0 * x); };
    return smooth(t / attack) * smooth((seconds - t) / release);
}

/// One resonance of a throat: centre, width (Hz) and relative strength.
struct Formant {
    double freq, width, gain;
};

/// How strongly a throat passes frequency `f`: a sum of peaks, with a small floor so no harmonic vanishes.
double FormantWeight(double f, const std::vector<Formant>& fs)
{
    double w = 0.02;
    for (const Formant& p : fs) {
        const double d = (f - p.freq) / p.width;
        w += p.gain / (1.0 + d * d);
    }
    return w;
}

/// A voiced cry: harmonics of a moving pitch, each weighted by formants that glide from `from` to `to` with time
/// constant `open` (a mouth opening), so the vowel stays a vowel while the pitch bends. `growl` flutters the level
/// at an uneven `growlRate` Hz, which is what makes a throat sound rough rather than sung.
Samples Voice(double seconds, const std::function<double(double)>& pitch, const std::vector<Formant>& from,
              const std::vector<Formant>& to, double open, const std::function<double(double)>& level, double growl,
              double growlRate, uint32_t seed)
{
    Samples out = Silence(seconds);
    Noise noise(seed);
    std::vector<Formant> now = to;
    double phase = 0.0, growlPhase = 0.0, wobble = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double shut = std::exp(-t / open);
        for (size_t k = 0; k < now.size(); ++k)
            now[k].freq = to[k].freq + (from[k].freq - to[k].freq) * shut;
        wobble += 0.002 * (noise.Next() - wobble);
        const double f = pitch(t) * (1.0 + 0.6 * growl * wobble);
        phase = std::fmod(phase + TWO_PI * f / RATE, TWO_PI * 64.0);
        growlPhase += TWO_PI * growlRate * (1.0 + 8.0 * wobble) / RATE;
        double v = 0.0;
        for (int h = 1; h * f < 5000.0; ++h) {
            const double top = 1.0 - h * f / 5000.0; // fade out towards the last harmonic instead of a hard edge
            v += FormantWeight(h * f, now) * top / std::sqrt(static_cast<double>(h)) * std::sin(h * phase);
        }
        const double rough = 1.0 - growl * (0.5 + 0.5 * std::sin(growlPhase));
        out[i] = v * rough * level(t);
    }
    return out;
}

/// Noise through a resonant band-pass whose centre follows `centre(t)`: breath, snorts and the hiss inside a roar.
Samples BandNoise(double seconds, const std::function<double(double)>& centre, double q,
                  const std::function<double(double)>& level, uint32_t seed)
{
    Samples out = Silence(seconds);
    Noise noise(seed);
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double w0 = TWO_PI * centre(t) / RATE;
        const double alpha = std::sin(w0) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        const double x0 = noise.Next();
        const double y0 = (alpha * x0 - alpha * x2 + 2.0 * std::cos(w0) * y1 - (1.0 - alpha) * y2) / a0;
        x2 = x1;
        x1 = x0;
        y2 = y1;
        y1 = y0;
        out[i] = y0 * level(t);
    }
    return out;
}

/// The same sound scaled to a peak of 1, so a recipe's mix gains say how loud each part is.
Samples Normal(Samples s)
{
    double max = 1e-9;
    for (double v : s)
        max = std::max(max, std::fabs(v));
    for (double& v : s)
        v /= max;
    return s;
}

/// A pitch that glides from `start` up to `top` at time `peakAt`, then down to `end` at `seconds`.
std::function<double(double)> Contour(double start, double top, double peakAt, double end, double seconds)
{
    return [=](double t) {
        if (t < peakAt)
            return start * std::pow(top / start, t / peakAt);
        return top * std::pow(end / top, std::min(1.0, (t - peakAt) / (seconds - peakAt)));
    };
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
        MixInto(s, Sweep(0.35, 294, 270, 0.01, 0.2, 0.4), 1.0, 0.3);
        MixInto(s, Sweep(0.8, 262, 180, 0.01, 0.35, 0.4), 1.0, 0.6);
        Finish(s, 0.7);
        return s;
    };
    r["WallBreak"] = [] {
        Samples s = FilteredNoise(0.6, 0.6, 0.05, 0.001, 0.15, 50);
        MixInto(s, Sweep(0.4, 120, 40, 0.001, 0.1, 0.5), 0.8);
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
    // Animals: voiced cries shaped by formants, with breath and growl from filtered noise.
    r["Bull"] = [] {
        // A snort through the nose, then a low "mmm-ooo" that opens and sags.
        const double len = 0.95;
        Samples s = Normal(BandNoise(0.2, [](double t) { return 1100.0 - 2500.0 * t; }, 1.8,
                                     [](double t) { return Envelope(t, 0.01, 0.05); }, 80));
        MixInto(s, Normal(FilteredNoise(0.18, 0.06, 0.02, 0.005, 0.05, 81)), 0.3);
        MixInto(s,
                Normal(Voice(len, Contour(90, 118, 0.3, 80, len),
                             {{250, 60, 1.0}, {600, 120, 0.2}, {2200, 300, 0.05}},
                             {{420, 90, 1.0}, {800, 140, 0.6}, {2400, 300, 0.08}}, 0.15,
                             [len](double t) { return Swell(t, len, 0.12, 0.35); }, 0.15, 24, 82)),
                1.0, 0.1);
        Finish(s, 0.75);
        return s;
    };
    r["Roar"] = [] {
        // Open-mouthed "aaargh": a rough voice and hissing breath in the same formant bands, rising then falling.
        const double len = 0.95;
        const auto level = [len](double t) { return Swell(t, len, 0.08, 0.45); };
        Samples s = Normal(Voice(len, Contour(120, 210, 0.3, 95, len),
                                 {{400, 100, 1.0}, {900, 150, 0.6}, {2400, 300, 0.15}},
                                 {{750, 140, 1.0}, {1200, 180, 0.7}, {2600, 300, 0.2}}, 0.06, level, 0.55, 38, 90));
        MixInto(s, Normal(BandNoise(len, [](double t) { return 950.0 - 250.0 * t; }, 2.5, level, 91)), 0.5);
        Finish(s, 0.75);
        return s;
    };
    r["Bear"] = [] {
        // Lower, shorter and rougher than the big cat: a chest growl with more breath in it.
        const double len = 0.75;
        const auto level = [len](double t) { return Swell(t, len, 0.06, 0.35); };
        Samples s = Normal(Voice(len, Contour(70, 100, 0.22, 60, len),
                                 {{300, 80, 1.0}, {650, 120, 0.5}, {1800, 250, 0.1}},
                                 {{500, 100, 1.0}, {900, 150, 0.6}, {2000, 250, 0.12}}, 0.05, level, 0.75, 27, 100));
        MixInto(s, Normal(BandNoise(len, [](double t) { return 650.0 - 200.0 * t; }, 2.0, level, 101)), 0.7);
        Finish(s, 0.75);
        return s;
    };
    r["Rhino"] = [] {
        // A hard snort, a short grunt, then the foot coming down.
        Samples s = Normal(BandNoise(0.22, [](double t) { return 1300.0 - 3000.0 * t; }, 1.5,
                                     [](double t) { return Envelope(t, 0.008, 0.06); }, 110));
        MixInto(s, Normal(FilteredNoise(0.2, 0.06, 0.02, 0.004, 0.05, 111)), 0.3);
        const double grunt = 0.32;
        MixInto(s,
                Normal(Voice(grunt, Contour(72, 80, 0.06, 55, grunt),
                             {{250, 70, 1.0}, {600, 120, 0.4}, {1600, 250, 0.1}},
                             {{380, 90, 1.0}, {750, 140, 0.5}, {1700, 250, 0.1}}, 0.04,
                             [grunt](double t) { return Swell(t, grunt, 0.03, 0.15); }, 0.7, 22, 112)),
                0.9, 0.16);
        MixInto(s, Normal(Sweep(0.32, 85, 32, 0.003, 0.08, 0.35)), 1.0, 0.56);
        MixInto(s, Normal(FilteredNoise(0.22, 0.08, 0.01, 0.002, 0.05, 113)), 0.4, 0.56);
        Finish(s, 0.8);
        return s;
    };
    r["Ram"] = [] {
        // A knock of horns, then a nasal, quavering "baa-aa" that dips between its two syllables.
        const double at = 0.09, len = 0.8;
        Samples s = Normal(Sweep(0.07, 520, 300, 0.001, 0.018, 0.4));
        MixInto(s, Normal(FilteredNoise(0.05, 0.3, 0.1, 0.001, 0.01, 120)), 0.3);
        for (double& v : s)
            v *= 0.45;
        const auto pitch = [](double t) {
            const double onset = t < 0.04 ? 0.9 + 2.5 * t : 1.0; // the "b" starts a little flat
            const double second = t < 0.3 ? 1.0 : 0.95;          // the "-aa" steps down
            return 300.0 * onset * second * (1.0 - 0.1 * t) * (1.0 + (0.02 + 0.05 * t) * std::sin(TWO_PI * 7.0 * t));
        };
        const auto level = [len](double t) {
            const double dip = 1.0 - 0.7 * std::exp(-std::pow((t - 0.3) / 0.04, 2.0));
            return Swell(t, len, 0.03, 0.3) * dip;
        };
        MixInto(s,
                Normal(Voice(len, pitch, {{350, 80, 0.6}, {1100, 150, 0.5}, {2500, 250, 0.3}},
                             {{800, 120, 1.0}, {1600, 100, 0.9}, {2700, 200, 0.35}}, 0.025, level, 0.1, 30, 121)),
                1.0, at);
        MixInto(s, Normal(BandNoise(len, [](double) { return 1700.0; }, 3.0, level, 122)), 0.08, at);
        Finish(s, 0.7);
        return s;
    };
    // Water and ice animals.
    r["Shark"] = [] {
        // Water torn open by the fin: a rushing splash over a deep, menacing swell.
        Samples s = Normal(BandNoise(0.7, [](double t) { return 2600.0 - 2200.0 * t; }, 1.2,
                                     [](double t) { return Envelope(t, 0.01, 0.22); }, 130));
        MixInto(s, Normal(FilteredNoise(0.6, 0.3, 0.04, 0.005, 0.2, 131)), 0.5);
        MixInto(s, Normal(Sweep(0.75, 70, 48, 0.08, 0.35, 0.45)), 0.8, 0.05);
        for (int k = 0; k < 6; ++k)
            MixInto(s, Normal(Sweep(0.05, 500 + 160 * k, 900 + 200 * k, 0.002, 0.015, 0.0)), 0.15, 0.12 + 0.06 * k);
        Finish(s, 0.8);
        return s;
    };
    r["Squid"] = [] {
        // A wet squelch and a string of bubbles rising away from it.
        Samples s = Normal(BandNoise(0.25, [](double t) { return 600.0 + 1800.0 * t; }, 2.0,
                                     [](double t) { return Envelope(t, 0.005, 0.08); }, 140));
        MixInto(s, Normal(Sweep(0.18, 180, 420, 0.005, 0.06, 0.3)), 0.6);
        for (int k = 0; k < 9; ++k) {
            const double f = 380.0 + 90.0 * (k % 4) + 40.0 * k;
            MixInto(s, Normal(Sweep(0.06, f, f * 2.4, 0.002, 0.018, 0.0)), 0.4 - 0.03 * k, 0.14 + 0.055 * k);
        }
        Finish(s, 0.7);
        return s;
    };
    r["Penguin"] = [] {
        // Two nasal, brassy honks, the second higher: "ah-AH".
        Samples s;
        const double len = 0.2;
        for (int k = 0; k < 2; ++k) {
            const double base = k == 0 ? 520.0 : 640.0;
            const auto level = [len](double t) { return Swell(t, len, 0.02, 0.08); };
            MixInto(s,
                    Normal(Voice(len, [base](double t) { return base * (1.0 + 0.25 * t) * (1.0 + 0.03 * std::sin(TWO_PI * 30.0 * t)); },
                                 {{700, 90, 0.7}, {1500, 120, 0.9}, {3000, 250, 0.4}},
                                 {{900, 100, 1.0}, {1800, 140, 0.8}, {3200, 250, 0.45}}, 0.02, level, 0.25, 40,
                                 150u + static_cast<uint32_t>(k))),
                    k == 0 ? 0.8 : 1.0, 0.24 * k);
        }
        Finish(s, 0.7);
        return s;
    };
    // The flyers.
    r["Eagle"] = [] {
        // A thin, high "kee-eeer": a bright voice that leaps up, then sags in a long rasping fall.
        const double len = 0.9;
        const auto level = [len](double t) { return Swell(t, len, 0.02, 0.45); };
        Samples s = Normal(Voice(len, Contour(1500, 2300, 0.08, 1150, len),
                                 {{2200, 300, 1.0}, {3400, 400, 0.5}, {4200, 300, 0.2}},
                                 {{2600, 350, 1.0}, {3800, 400, 0.6}, {4600, 300, 0.2}}, 0.1, level, 0.3, 45, 130));
        MixInto(s, Normal(BandNoise(len, [](double t) { return 3000.0 - 600.0 * t; }, 4.0, level, 131)), 0.15);
        Finish(s, 0.6);
        return s;
    };
    r["Fire"] = [] {
        // A breath of flame: a low rushing roar that swells in, with the crackle of sparks on top.
        const double len = 1.1;
        const auto level = [len](double t) { return Swell(t, len, 0.12, 0.5); };
        Samples s = Normal(BandNoise(len, [](double t) { return 300.0 + 500.0 * t; }, 0.7, level, 140));
        MixInto(s, Normal(FilteredNoise(len, 0.05, 0.12, 0.1, 0.6, 141)), 0.6);
        for (int k = 0; k < 9; ++k)
            MixInto(s, Normal(FilteredNoise(0.03, 0.9, 0.6, 0.001, 0.006, 142u + static_cast<uint32_t>(k))), 0.35,
                    0.1 + 0.1 * k + 0.03 * (k % 3));
        Finish(s, 0.75);
        return s;
    };
    r["Dragon"] = [] {
        // Deeper and longer than the big cat: a rumbling bellow with a rattle in the throat.
        const double len = 1.2;
        const auto level = [len](double t) { return Swell(t, len, 0.1, 0.55); };
        Samples s = Normal(Voice(len, Contour(60, 105, 0.35, 45, len),
                                 {{300, 90, 1.0}, {700, 140, 0.6}, {2000, 300, 0.15}},
                                 {{550, 120, 1.0}, {1000, 160, 0.7}, {2300, 300, 0.2}}, 0.12, level, 0.8, 19, 150));
        MixInto(s, Normal(BandNoise(len, [](double t) { return 700.0 - 250.0 * t; }, 1.8, level, 151)), 0.6);
        Finish(s, 0.8);
        return s;
    };
    r["Bat"] = [] {
        // A flurry of tiny wings and a few sharp squeaks over it.
        Samples s;
        for (int k = 0; k < 10; ++k)
            MixInto(s, Normal(FilteredNoise(0.04, 0.35, 0.1, 0.002, 0.012, 160u + static_cast<uint32_t>(k))), 0.45,
                    0.045 * k);
        const double squeaks[] = {0.02, 0.14, 0.22, 0.35};
        for (int k = 0; k < 4; ++k) {
            const double f = 3200.0 + 500.0 * (k % 2);
            MixInto(s, Normal(Sweep(0.06, f, f * 1.35, 0.003, 0.02, 0.1)), 0.8, squeaks[k]);
        }
        Finish(s, 0.55);
        return s;
    };
    r["SmokeBat"] = [] {
        // A soft "poof": a puff of air that opens and fades, and a low thump under it.
        Samples s = Normal(FilteredNoise(0.55, 0.25, 0.02, 0.01, 0.16, 170));
        MixInto(s, Normal(Sweep(0.25, 160, 55, 0.004, 0.07, 0.3)), 0.6);
        MixInto(s, Normal(BandNoise(0.4, [](double t) { return 1800.0 - 2500.0 * t; }, 1.2,
                                    [](double t) { return Envelope(t, 0.01, 0.08); }, 171)),
                0.35);
        Finish(s, 0.7);
        return s;
    };
    r["Beetle"] = [] {
        // A buzz of stiff wings: a reedy drone fluttering at the wing beat, rising as it lifts off.
        const double len = 0.8;
        Samples s = Silence(len);
        double phase = 0.0;
        for (size_t i = 0; i < s.size(); ++i) {
            const double t = static_cast<double>(i) / RATE;
            phase += TWO_PI * (150.0 + 60.0 * t) / RATE;
            double saw = 0.0;
            for (int h = 1; h <= 12; ++h)
                saw += std::sin(h * phase) / h;
            const double beat = 0.55 + 0.45 * std::sin(TWO_PI * 38.0 * t);
            s[i] = saw * beat * Swell(t, len, 0.06, 0.25);
        }
        MixInto(s, Normal(BandNoise(len, [](double) { return 2200.0; }, 2.0,
                                    [len](double t) { return Swell(t, len, 0.06, 0.25); }, 180)),
                0.15);
        Finish(s, 0.6);
        return s;
    };
    // Ground animals.
    r["Kangaroo"] = [] {
        // Three throaty chuffs, quick and low, each a short grunt over a puff of breath, the last one longest.
        Samples s;
        const double starts[] = {0.0, 0.17, 0.34};
        for (int k = 0; k < 3; ++k) {
            const double len = k == 2 ? 0.22 : 0.12;
            const auto level = [len](double t) { return Swell(t, len, 0.01, len * 0.6); };
            const uint32_t seed = 160u + 3u * static_cast<uint32_t>(k);
            Samples chuff = Normal(Voice(len, Contour(150, 175, 0.03, 120, len),
                                         {{350, 90, 1.0}, {800, 140, 0.5}, {2000, 250, 0.1}},
                                         {{550, 110, 1.0}, {1000, 150, 0.6}, {2200, 250, 0.12}}, 0.02, level, 0.45,
                                         26, seed));
            MixInto(chuff, Normal(BandNoise(len, [](double t) { return 1400.0 - 1500.0 * t; }, 2.0, level, seed + 1)),
                    0.5);
            MixInto(s, chuff, 1.0, starts[k]);
        }
        Finish(s, 0.7);
        return s;
    };
    r["Snake"] = [] {
        // A long hiss through the teeth: bright noise that swells, flutters a little and trails off.
        const double len = 0.9;
        const auto level = [len](double t) { return Swell(t, len, 0.12, 0.4) * (1.0 + 0.15 * std::sin(TWO_PI * 9.0 * t)); };
        Samples s = Normal(BandNoise(len, [](double t) { return 5200.0 + 900.0 * t; }, 1.6, level, 170));
        MixInto(s, Normal(BandNoise(len, [](double) { return 7800.0; }, 2.5, level, 171)), 0.4);
        Finish(s, 0.55);
        return s;
    };
    // Wolf, sheep and monkey.
    r["WolfHowl"] = [] {
        // A long "ooo-ooo": a pure, rounded voice that climbs, holds with a slow waver and sinks, little breath.
        const double len = 1.4;
        const auto pitch = [len](double t) {
            const double glide = Contour(330, 560, 0.35, 430, len)(t);
            return glide * (1.0 + 0.012 * std::sin(TWO_PI * 5.0 * t));
        };
        const auto level = [len](double t) { return Swell(t, len, 0.15, 0.5); };
        Samples s = Normal(Voice(len, pitch, {{350, 80, 1.0}, {700, 120, 0.25}, {2400, 300, 0.03}},
                                 {{450, 90, 1.0}, {850, 130, 0.35}, {2500, 300, 0.04}}, 0.2, level, 0.04, 12, 200));
        MixInto(s, Normal(BandNoise(len, [](double) { return 600.0; }, 3.0, level, 201)), 0.05);
        Finish(s, 0.7);
        return s;
    };
    r["Monkey"] = [] {
        // Quick, bright "ooh-ooh-aah-aah" chatter: four short hoots rising in pitch and opening in vowel.
        Samples s;
        for (int k = 0; k < 4; ++k) {
            const double len = 0.13;
            const double f = 420.0 * std::pow(1.18, k);
            const auto level = [len](double t) { return Swell(t, len, 0.015, 0.06); };
            const bool open = k >= 2;
            MixInto(s,
                    Normal(Voice(len, Contour(f * 0.9, f * 1.25, 0.05, f, len),
                                 {{open ? 700.0 : 380.0, 100, 1.0}, {open ? 1200.0 : 800.0, 150, 0.5}, {2800, 300, 0.15}},
                                 {{open ? 900.0 : 420.0, 110, 1.0}, {open ? 1400.0 : 850.0, 160, 0.5}, {2900, 300, 0.15}},
                                 0.02, level, 0.2, 35, 210u + static_cast<uint32_t>(k))),
                    1.0, 0.14 * k);
        }
        Finish(s, 0.7);
        return s;
    };
    r["Sheep"] = [] {
        // A thin, bleating "meh-eh-eh": a quick tremolo on a nasal vowel, higher and shorter than the ram's.
        const double len = 0.6;
        const auto pitch = [](double t) { return 480.0 * (1.0 - 0.08 * t) * (1.0 + 0.06 * std::sin(TWO_PI * 11.0 * t)); };
        const auto level = [len](double t) {
            return Swell(t, len, 0.03, 0.25) * (0.7 + 0.3 * std::sin(TWO_PI * 11.0 * t));
        };
        Samples s = Normal(Voice(len, pitch, {{450, 80, 0.6}, {1900, 150, 0.6}, {2800, 250, 0.3}},
                                 {{550, 100, 1.0}, {1800, 120, 0.8}, {2900, 200, 0.35}}, 0.03, level, 0.12, 30, 220));
        MixInto(s, Normal(BandNoise(len, [](double) { return 2000.0; }, 3.0, level, 221)), 0.06);
        Finish(s, 0.7);
        return s;
    };
    return r;
}


// The music: loops of whole bars whose every note wraps around the end, so the last beat runs into the first
// without a seam or a click.

/// Adds `source` into the loop `target` at `atSeconds`, wrapping past the end to the start.
void MixLooped(Samples& target, const Samples& source, double gain, double atSeconds)
{
    const size_t offset = static_cast<size_t>(atSeconds * RATE);
    for (size_t i = 0; i < source.size(); ++i)
        target[(offset + i) % target.size()] += source[i] * gain;
}

double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

/// A plucked note: a few harmonics, bright at the start and mellowing as it decays.
Samples Pluck(double seconds, double f, double decay, double brightness)
{
    Samples out = Silence(seconds);
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / RATE;
        phase += TWO_PI * f / RATE;
        const double bright = brightness * std::exp(-t / (decay * 0.35));
        const double v = std::sin(phase) + bright * (0.5 * std::sin(2.0 * phase) + 0.25 * std::sin(3.0 * phase));
        out[i] = v * Envelope(t, 0.004, decay) * Swell(t, seconds, 0.001, 0.02);
    }
    return out;
}

/// A soft held chord: detuned sines that swell in and out over the note.
Samples Pad(double seconds, const std::vector<int>& notes)
{
    Samples out = Silence(seconds);
    for (size_t n = 0; n < notes.size(); ++n) {
        const double f = NoteHz(notes[n]);
        for (double detune : {0.997, 1.003}) {
            double phase = 0.37 * static_cast<double>(n);
            for (size_t i = 0; i < out.size(); ++i) {
                const double t = static_cast<double>(i) / RATE;
                phase += TWO_PI * f * detune / RATE;
                out[i] += std::sin(phase) * Swell(t, seconds, 0.25, 0.3);
            }
        }
    }
    return out;
}

/// A kick: a sine dropping fast from a click to a low thump.
Samples Kick()
{
    return Sweep(0.28, 140.0, 45.0, 0.002, 0.09, 0.0);
}

/// One bar's chord: the root for the bass and the chord tones above it (MIDI notes).
struct Chord {
    int root;
    std::vector<int> tones;
};

/// A loop of `bars` bars of four beats at `bpm` over a chord progression: bass, pad and an arpeggio, with drums
/// when `drums` is set. `intensity` thickens the arpeggio (eighths, or sixteenths) for the level.
Samples Loop(double bpm, const std::vector<Chord>& progression, int bars, bool drums, bool sixteenths, uint32_t seed)
{
    const double beat = 60.0 / bpm;
    const double bar = 4.0 * beat;
    Samples loop = Silence(bar * bars);
    const int arpSteps = sixteenths ? 16 : 8;
    const double arpStep = bar / arpSteps;
    for (int b = 0; b < bars; ++b) {
        const Chord& chord = progression[static_cast<size_t>(b) % progression.size()];
        const double at = bar * b;
        MixLooped(loop, Normal(Pad(bar, chord.tones)), 0.22, at);
        for (int k = 0; k < 4; ++k) {
            // The bass walks root, root, fifth, octave.
            const int offsets[] = {0, 0, 7, 12};
            MixLooped(loop, Pluck(beat * 0.95, NoteHz(chord.root - 24 + offsets[k]), 0.22, 0.8), 0.42, at + beat * k);
        }
        for (int k = 0; k < arpSteps; ++k) {
            const int pattern[] = {0, 1, 2, 1, 2, 3, 2, 1};
            const size_t idx = static_cast<size_t>(pattern[k % 8]) % chord.tones.size();
            const int note = chord.tones[idx] + 12 + (k % 8 == 5 ? 12 : 0);
            MixLooped(loop, Pluck(arpStep * 1.8, NoteHz(note), sixteenths ? 0.08 : 0.16, 0.5), sixteenths ? 0.12 : 0.16,
                      at + arpStep * k);
        }
        if (!drums)
            continue;
        for (int k = 0; k < 4; ++k) {
            MixLooped(loop, Kick(), 0.7, at + beat * k);
            // Hats on the off-beats, a snare-like burst on two and four.
            MixLooped(loop, FilteredNoise(0.06, 0.95, 0.9, 0.001, 0.015, seed + static_cast<uint32_t>(b * 8 + k)), 0.14,
                      at + beat * k + beat * 0.5);
            if (k % 2 == 1)
                MixLooped(loop, FilteredNoise(0.2, 0.5, 0.3, 0.002, 0.06, seed + 100u + static_cast<uint32_t>(b * 4 + k)),
                          0.3, at + beat * k);
        }
    }
    // Scaled to a modest peak: music sits under the effects.
    double max = 1e-9;
    for (double v : loop)
        max = std::max(max, std::fabs(v));
    for (double& v : loop)
        v *= 0.8 / max;
    return loop;
}

std::map<std::string, std::function<Samples()>> Musics()
{
    std::map<std::string, std::function<Samples()>> r;
    r["Home"] = [] {
        // Unhurried and warm between levels: C, A minor, F, G at 96 beats a minute, no drums.
        return Loop(96.0, {{60, {60, 64, 67, 72}}, {57, {57, 60, 64, 69}}, {53, {53, 57, 60, 65}}, {55, {55, 59, 62, 67}}},
                    4, false, false, 500);
    };
    r["Level"] = [] {
        // Bright and driving while running: C, G, A minor, F at 128 beats a minute, with drums.
        return Loop(128.0, {{60, {60, 64, 67, 72}}, {55, {55, 59, 62, 67}}, {57, {57, 60, 64, 69}}, {53, {53, 57, 60, 65}}},
                    4, true, true, 600);
    };
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    const bool music = argc == 3 && std::string(argv[1]) == "--music";
    if (argc != 2 && !music) {
        std::fprintf(stderr, "usage: soundgen OUTPUT_FOLDER | --music OUTPUT_FOLDER | --list\n");
        return 2;
    }
    const auto recipes = music ? Musics() : Recipes();
    if (std::string(argv[1]) == "--list") {
        for (const auto& [name, recipe] : recipes)
            std::printf("%s\n", name.c_str());
        for (const auto& [name, recipe] : Musics())
            std::printf("%s (music)\n", name.c_str());
        return 0;
    }
    const char* folder = argv[music ? 2 : 1];
    for (const auto& [name, recipe] : recipes) {
        const std::string path = std::string(folder) + "/" + name + ".wav";
        if (!WriteWav(path, recipe())) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("soundgen: wrote %zu %s to %s\n", recipes.size(), music ? "music loops" : "effects", folder);
    return 0;
}
