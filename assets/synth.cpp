/*
 * Synthesises mono float waves sample by sample at RATE and writes them as 16-bit PCM WAV.
 * Oscillators feed tone, sweep and noise, each scaled by an ADSR envelope. mix places one wave
 * into another at a time offset, growing the target as needed, and melody and song build longer
 * pieces out of those calls. Noise draws from a linear congruential seed held by the caller, so
 * the same arguments always give the same samples.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace snd {

static const double PI = 3.14159265358979323846;

// Rounds to the nearest sample and clamps negative durations to 0; for example, 0.5 s gives 11025
// samples.
int samples(double secs) { return std::max(0, int(std::lround(secs * RATE))); }

double note_freq(const std::string& name) {
    // Semitones above C for each letter, indexed by letter minus 'A'.
    static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.empty() || name[0] < 'A' || name[0] > 'G') throw std::runtime_error("bad note " + name);
    int semi = base[name[0] - 'A'];
    size_t i = 1;
    if (i < name.size() && name[i] == '#') semi++, i++;
    else if (i < name.size() && name[i] == 'b') semi--, i++;
    // std::stoi throws when no digits follow the letter and accidental; a leading minus is
    // accepted, so "C-1" parses.
    int octave = std::stoi(name.substr(i));
    // MIDI numbering with A4 = 69: "A4" gives 12*5+9 = 69, so 440 Hz; "C4" gives 60, so
    // 440*2^(-9/12), about 261.6 Hz.
    int midi = 12 * (octave + 1) + semi;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

static double env_at(const Env& e, double t, double len) {
    // Release is timed to end at len; a release longer than the note starts at t = 0.
    double rel_start = std::max(0.0, len - e.release);
    double v;
    // A zero attack or decay skips its branch because t >= 0, so neither division by zero is
    // reached.
    if (t < e.attack) v = t / e.attack;
    else if (t < e.attack + e.decay) v = 1 - (1 - e.sustain) * (t - e.attack) / e.decay;
    else v = e.sustain;
    // Release scales whatever stage is current, so a short note can fade out while it is still in
    // attack.
    if (t > rel_start && e.release > 0) v *= std::max(0.0, 1 - (t - rel_start) / e.release);
    return v;
}

static unsigned lcg(unsigned& s) {
    // Unsigned arithmetic wraps modulo 2^32, which keeps the sequence defined.
    s = s * 1664525u + 1013904223u;
    return s;
}

static double osc(Shape shape, double phase, double duty, unsigned& seed) {
    // Phase counts cycles; only the fraction in [0, 1) matters.
    double p = phase - std::floor(phase);
    switch (shape) {
    case Shape::Sine: return std::sin(2 * PI * p);
    case Shape::Square: return p < duty ? 1.0 : -1.0;
    // Rises from -1 at p = 0 to 1 at p = 0.5, then falls back.
    case Shape::Triangle: return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    case Shape::Saw: return 2 * p - 1;
    // Keeps the top 24 bits, 0..2^24-1; dividing by 2^23 gives [0, 2), and the subtraction shifts
    // it to [-1, 1).
    case Shape::Noise: return (lcg(seed) >> 8) / double(1 << 23) - 1.0;
    }
    return 0;
}

Wave tone(double freq, double secs, Shape shape, double vol, Env env, double duty) {
    Wave w(samples(secs));
    // Fixed seed, so noise-shaped tones repeat exactly.
    unsigned seed = 7;
    double phase = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = double(i) / RATE;
        w[i] = float(vol * env_at(env, t, secs) * osc(shape, phase, duty, seed));
        // Accumulating phase, rather than computing it from t, keeps the waveform continuous when
        // the frequency changes.
        phase += freq / RATE;
    }
    return w;
}

Wave sweep(double f0, double f1, double secs, Shape shape, double vol, Env env) {
    Wave w(samples(secs));
    unsigned seed = 7;
    double phase = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = double(i) / RATE;
        // Exponential glide. For thud(55, ...), 110 Hz falls to 33 Hz; halfway through, f =
        // 110*sqrt(0.3), about 60 Hz. The secs > 0 test avoids 0/0.
        double f = f0 * std::pow(f1 / f0, secs > 0 ? t / secs : 0);
        w[i] = float(vol * env_at(env, t, secs) * osc(shape, phase, 0.5, seed));
        phase += f / RATE;
    }
    return w;
}

void lowpass(Wave& w, double cutoff) {
    if (cutoff <= 0) return;
    // One-pole RC smoothing. With cutoff 1800: rc ≈ 8.84e-5, dt ≈ 4.54e-5, a ≈ 0.34.
    double rc = 1.0 / (2 * PI * cutoff), dt = 1.0 / RATE, a = dt / (rc + dt);
    double y = 0;
    for (auto& s : w) {
        y += a * (s - y);
        s = float(y);
    }
}

Wave noise(double secs, double vol, Env env, double cut, unsigned seed) {
    Wave w(samples(secs));
    for (size_t i = 0; i < w.size(); ++i) {
        double t = double(i) / RATE;
        w[i] = float(vol * env_at(env, t, secs) * osc(Shape::Noise, 0, 0, seed));
    }
    if (cut > 0) {
        lowpass(w, cut);
        // A second pass steepens the roll-off.
        lowpass(w, cut);
        // Filtering takes energy away; bring the level back up.
        double peak = 0;
        // The rescale below makes the peak equal vol again.
        for (float s : w) peak = std::max(peak, double(std::fabs(s)));
        if (peak > 0)
            for (auto& s : w) s = float(s * vol / peak);
    }
    return w;
}

Wave thud(double freq, double secs, double vol) {
    // The sine falls from 2x to 0.6x the given frequency.
    Wave w = sweep(freq * 2, freq * 0.6, secs, Shape::Sine, vol, Env{0.002, secs * 0.3, 0.4, secs * 0.6});
    // A short, fixed-seed noise click is laid over the start.
    mix(w, noise(0.03, vol * 0.5, Env{0.001, 0.01, 0.3, 0.015}, 1800, 3), 0);
    return w;
}

void mix(Wave& dst, const Wave& src, double at, double gain) {
    size_t off = size_t(samples(at));
    // Grows dst with silence and never shrinks it.
    if (dst.size() < off + src.size()) dst.resize(off + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i) dst[off + i] += float(src[i] * gain);
}

Wave concat(const std::vector<Wave>& parts) {
    Wave out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

void normalize(Wave& w, double peak) {
    double m = 0;
    for (float s : w) m = std::max(m, double(std::fabs(s)));
    if (m > 0)
        for (auto& s : w) s = float(s * peak / m);
}

void fade(Wave& w, double in, double out) {
    size_t a = size_t(samples(in)), b = size_t(samples(out));
    // The first sample becomes 0 and later ones ramp up; the second loop does the same from the
    // end backwards.
    for (size_t i = 0; i < a && i < w.size(); ++i) w[i] *= float(double(i) / a);
    for (size_t i = 0; i < b && i < w.size(); ++i) w[w.size() - 1 - i] *= float(double(i) / b);
}

void echo(Wave& w, double delay, double fb) {
    size_t d = size_t(samples(delay));
    // Works in place, so echoed samples echo again; a feedback of 1 or more keeps growing.
    for (size_t i = d; i < w.size(); ++i) w[i] += float(w[i - d] * fb);
}

Wave melody(const std::string& notes, double bpm, Shape shape, double vol, Env env) {
    std::istringstream in(notes);
    std::string tok;
    Wave out;
    double at = 0, beat = 60.0 / bpm;
    while (in >> tok) {
        auto colon = tok.find(':');
        std::string n = tok.substr(0, colon);
        // A token without a colon lasts one beat.
        double beats = colon == std::string::npos ? 1 : std::stod(tok.substr(colon + 1));
        double len = beats * beat;
        if (n != "R") {
            Env e = env;
            // Capping release at half the note lets it finish inside the note.
            e.release = std::min(e.release, len * 0.5);
            // Sounding 95% of the length leaves a small gap between notes.
            mix(out, tone(note_freq(n), len * 0.95, shape, vol, e, 0.5), at);
        }
        at += len;
    }
    // Pads or trims to the exact total, so trailing rests count.
    out.resize(size_t(samples(at)), 0.0f);
    return out;
}

double song_seconds(const Song& s) {
    // Four beats per bar: 120 bpm, 4 chords and 2 repeats give 0.5*4*4*2 = 16 s.
    return 4 * 60.0 / s.bpm * double(s.chords.size()) * s.repeats;
}

Wave song(const Song& s) {
    static const int major[] = {0, 2, 4, 5, 7, 9, 11};
    static const int minor[] = {0, 2, 3, 5, 7, 8, 10};
    const int* scale = s.minor ? minor : major;
    double root = note_freq(s.root);
    auto degree_freq = [&](int deg, int octave_shift) {
        // Floor division, so deg = -1 gives oct = -1 and idx = 6, the degree below the root.
        int oct = deg >= 0 ? deg / 7 : -((-deg + 6) / 7);
        int idx = deg - oct * 7;
        // Degree 7 gives oct = 1 and idx = 0, the root an octave up.
        return root * std::pow(2.0, (scale[idx] + 12 * (oct + octave_shift)) / 12.0);
    };
    double beat = 60.0 / s.bpm;
    Wave out(samples(song_seconds(s)), 0.0f);
    unsigned seed = s.seed * 2246822519u + 3266489917u;
    // One melody phrase per pass through the progression, the last pass varied.
    std::vector<int> phrase;
    // The phrase is built once for the progression and reused on every repeat.
    int pos = 2;
    for (size_t bar = 0; bar < s.chords.size(); ++bar)
        for (int step = 0; step < 8; ++step) {
            int chord = s.chords[bar];
            // r ranges over 0..9, taken from the generator's higher bits.
            int r = int(lcg(seed) >> 16) % 10;
            if (step % 2 == 0) {  // on the beat: land on a chord tone
                int tones[] = {chord, chord + 2, chord + 4, chord + 7};
                int best = tones[0];
                for (int t : tones)
                    if (std::abs(t - pos) < std::abs(best - pos) || (r < 3 && t != pos)) best = t;
                pos = best;
            } else {
                // r = 0..3 steps up, 4..7 steps down, and 8..9 stays.
                pos += r < 4 ? 1 : r < 8 ? -1 : 0;
            }
            pos = std::clamp(pos, 0, 11);
            // -100 marks a rest on an off-beat; the play loop skips it.
            phrase.push_back(r == 9 && step % 2 ? -100 : pos);  // the odd rest
        }
    double at = 0;
    for (int rep = 0; rep < s.repeats; ++rep)
        for (size_t bar = 0; bar < s.chords.size(); ++bar) {
            int chord = s.chords[bar];
            double bar_start = at;
            // bass: root on beats 1 and 3, fifth on 2 and 4
            for (int b = 0; b < 4; ++b) {
                int deg = chord + (b % 2 ? 4 : 0);
                mix(out, tone(degree_freq(deg, -1), beat * 0.9, s.bass, s.bass_vol, Env{0.005, 0.1, 0.6, 0.05}),
                    bar_start + b * beat);
            }
            if (s.arpeggio)
                for (int k = 0; k < 8; ++k) {
                    int deg = chord + (k % 4 == 3 ? 2 : (k % 4) * 2);
                    mix(out, tone(degree_freq(deg, 1), beat * 0.45, Shape::Triangle, s.lead_vol * 0.45,
                                  Env{0.003, 0.08, 0.3, 0.05}),
                        bar_start + k * beat / 2);
                }
            for (int k = 0; k < 8; ++k) {
                int deg = phrase[bar * 8 + k];
                // In the final pass, the last eighth of each bar jumps to the chord root an octave
                // up.
                if (rep == s.repeats - 1 && s.repeats > 1 && k == 7) deg = chord + 7;
                if (deg < -50) continue;
                mix(out, tone(degree_freq(deg, 1), beat * 0.48, s.lead, s.lead_vol, Env{0.005, 0.06, 0.55, 0.04}, 0.35),
                    bar_start + k * beat / 2);
            }
            if (s.drums)
                for (int b = 0; b < 4; ++b) {
                    double t = bar_start + b * beat;
                    if (b % 2 == 0) mix(out, thud(55, 0.18, 0.55), t);
                    else mix(out, noise(0.12, 0.25, Env{0.001, 0.04, 0.2, 0.06}, 4000, 11 + b), t);
                    mix(out, noise(0.04, 0.08, Env{0.001, 0.01, 0.2, 0.02}, 0, 5 + b), t + beat / 2);
                }
            at += 4 * beat;
        }
    // Bass, lead and drum tails past the end are cut, so the length stays whole bars.
    out.resize(samples(song_seconds(s)));  // tails cut so the loop is seamless
    normalize(out, 0.8);
    return out;
}

void save_wav(const Wave& w, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    // Writes in host byte order; WAV fields are little-endian.
    auto u32 = [f](uint32_t x) { std::fwrite(&x, 4, 1, f); };  // little-endian host
    auto u16 = [f](uint16_t x) { std::fwrite(&x, 2, 1, f); };
    uint32_t data = uint32_t(w.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size counts 36 header bytes after this field plus the data.
    u32(36 + data);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(RATE);
    // Byte rate is RATE times the 2-byte block.
    u32(RATE * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(data);
    for (float s : w) {
        // Clamped first, so -1 maps to -32767, not -32768.
        int v = int(std::lround(std::clamp(double(s), -1.0, 1.0) * 32767));
        u16(uint16_t(int16_t(v)));
    }
    // Buffered writes can fail at close, so that failure is reported too.
    if (std::fclose(f) != 0) throw std::runtime_error("cannot write " + path);
}

}  // namespace snd
