// A small synthesiser for the collection's generated sounds and music.
// Deterministic; output is 16-bit PCM mono WAV.
#pragma once
#include <string>
#include <vector>

namespace snd {

constexpr int RATE = 22050;

using Wave = std::vector<float>;  // mono samples in [-1, 1]

enum class Shape { Sine, Square, Triangle, Saw, Noise };

struct Env {
    double attack = 0.005, decay = 0.05, sustain = 0.7, release = 0.05;
};

int samples(double secs);
double note_freq(const std::string& name);  // "A4" -> 440, "C#3", "Eb5"

// A tone with an ADSR envelope; duty is the square's pulse width.
Wave tone(double freq, double secs, Shape shape, double vol = 0.5, Env env = {}, double duty = 0.5);
// A tone whose pitch glides from f0 to f1 (exponentially).
Wave sweep(double f0, double f1, double secs, Shape shape, double vol = 0.5, Env env = {});
// Filtered noise; lowpass in Hz (0 = none). For thuds, hits and explosions.
Wave noise(double secs, double vol, Env env, double lowpass, unsigned seed = 1);
// A drum-like thud: a falling sine plus a noise click.
Wave thud(double freq, double secs, double vol = 0.8);

void mix(Wave& dst, const Wave& src, double at_secs, double gain = 1.0);
Wave concat(const std::vector<Wave>& parts);
void normalize(Wave& w, double peak = 0.85);
void fade(Wave& w, double in_secs, double out_secs);
void lowpass(Wave& w, double cutoff);
void echo(Wave& w, double delay_secs, double feedback);

// A melody line: space-separated tokens "NOTE:beats" or "R:beats",
// e.g. "C4:1 E4:0.5 G4:0.5 R:1".
Wave melody(const std::string& notes, double bpm, Shape shape, double vol = 0.4, Env env = {});

// A looping tune built from a chord progression: bass, arpeggio or lead
// chosen from the chord tones by a seeded walk, and a light beat.
// Its length is a whole number of bars, so it loops without a click.
struct Song {
    double bpm = 120;
    std::string root = "C3";                 // key
    bool minor = false;
    std::vector<int> chords = {0, 5, 3, 4};  // scale degrees (0-based), one per bar
    int repeats = 2;                         // times through the progression
    Shape lead = Shape::Square;
    Shape bass = Shape::Triangle;
    bool drums = true;
    bool arpeggio = true;
    double lead_vol = 0.25, bass_vol = 0.3;
    unsigned seed = 1;
};
Wave song(const Song& s);
double song_seconds(const Song& s);

void save_wav(const Wave& w, const std::string& path);

}  // namespace snd
