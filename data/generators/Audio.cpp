// Sounds and music, synthesised from simple instruments (marimba, steel pan, plucked bass,
// shaker, chimes, noise). Short sounds are 16-bit mono WAV at 22050 Hz; music is stereo Ogg
// Vorbis at 44100 Hz. Music is mixed into a circular buffer (every note tail and echo wraps
// around to the beginning), so each piece loops without a click.
#include "Jobs.h"

#include <cmath>

namespace art {

namespace {

// Synthesises the game's sound effects and three looping music pieces, and queues them as jobs
// that write through Out. Strike, Noise and Sweep each add one event into a float buffer at a time
// given in seconds, so several calls layer into one sound. Normalize then rescales the finished
// buffer before Out::Wav writes it. WriteMusic renders a Piece bar by bar into left, right and
// shared middle buffers with wrap enabled, adds a circular ping-pong echo, then normalizes the
// interleaved stereo result for Out::Ogg.
constexpr int kSfxRate = 22050;
constexpr int kMusicRate = 44100;

using Buf = std::vector<float>;

// Converts a MIDI note number to Hz in equal temperament with note 69 at 440 Hz; every 12 steps
// doubles the frequency, so 81 gives 880 Hz and 57 gives 220 Hz.
double Midi(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Adds a struck tone (partials with their own decay) at time t into a mono buffer.
void Strike(Buf& b, int rate, double t, double freq, double amp, double decay,
            std::initializer_list<std::pair<double, double>> partials, bool wrap = false) {
    size_t n = b.size();
    size_t start = static_cast<size_t>(t * rate);
    // The tone lasts six decay times: decay 0.35 at 44100 Hz gives 92610 samples, about 2.1 s.
    // Samples past the buffer end are dropped, or with wrap folded to the start modulo n, which is
    // how music note tails cross the loop point.
    size_t len = static_cast<size_t>(decay * 6 * rate);
    for (size_t i = 0; i < len; ++i) {
        size_t k = start + i;
        if (k >= n) {
            if (!wrap)
                break;
            k %= n;
        }
        double tt = double(i) / rate;
        // A 4 ms linear attack, 88 samples at 22050 Hz, keeps the onset from clicking.
        double att = std::min(1.0, tt / 0.004);
        double v = 0;
        // Partials are (frequency multiplier, amplitude) pairs, and each decays with time constant
        // decay / mul, so a 4x partial fades four times faster than the fundamental.
        for (auto& [mul, a] : partials)
            v += a * std::sin(2 * kPi * freq * mul * tt) * std::exp(-tt / (decay / mul));
        b[k] += static_cast<float>(amp * att * v);
    }
}

// Noise burst with a one-pole low-pass (colour 0..1, higher is darker).
void Noise(Buf& b, int rate, double t, double dur, double amp, double colour, uint32_t seed,
           bool wrap = false) {
    Rng rng(seed);
    size_t start = static_cast<size_t>(t * rate), len = static_cast<size_t>(dur * rate);
    double lp = 0;
    for (size_t i = 0; i < len; ++i) {
        size_t k = start + i;
        if (k >= b.size()) {
            if (!wrap)
                break;
            k %= b.size();
        }
        double x = rng.Range(-1, 1);
        // One-pole low-pass where colour is the feedback weight: 0.97 keeps 97% of the previous
        // output and gives a deep rumble.
        lp = lp * colour + x * (1 - colour);
        // The envelope rises as a half sine and falls exponentially; because i < len it is near
        // zero again at the last sample.
        double env = std::sin(kPi * std::min(1.0, double(i) / len)) * std::exp(-3.0 * i / len);
        // Filtering loses level, so the low-passed signal is boosted by 1 + 3·colour (4x at colour
        // 1); colour 0 skips the filter and uses the raw noise.
        b[k] += static_cast<float>(amp * env * (colour > 0 ? lp * (1 + colour * 3) : x));
    }
}

// A tone sliding from f0 to f1.
void Sweep(Buf& b, int rate, double t, double dur, double f0, double f1, double amp, double shape = 0) {
    size_t start = static_cast<size_t>(t * rate), len = static_cast<size_t>(dur * rate);
    double ph = 0;
    // Unlike Strike and Noise there is no wrap: a sweep that runs past the buffer end is cut off.
    for (size_t i = 0; i < len && start + i < b.size(); ++i) {
        double u = double(i) / len;
        double f = f0 + (f1 - f0) * u;
        // Phase is accumulated per sample instead of computed as f·t, which keeps the wave
        // continuous while the frequency glides linearly.
        ph += 2 * kPi * f / rate;
        // Full level is reached at 5% of the duration (u·20 = 1 at u = 0.05), then the level falls
        // as (1 − u)^1.5 to silence at the end.
        double env = std::min(1.0, u * 20) * std::pow(1 - u, 1.5);
        double v = std::sin(ph) + shape * std::sin(2 * ph) * 0.5;
        b[start + i] += static_cast<float>(amp * env * v);
    }
}

void Normalize(Buf& b, double peak) {
    // Starting the maximum at 1e-9 avoids a division by zero on a silent or empty buffer;
    // afterwards the largest absolute sample equals peak.
    double m = 1e-9;
    for (float v : b)
        m = std::max(m, std::abs(double(v)));
    for (float& v : b)
        v = static_cast<float>(v * peak / m);
}

Buf Sfx(double seconds) {
    return Buf(static_cast<size_t>(seconds * kSfxRate), 0.0f);
}

// Timbres for Strike as (frequency multiplier, amplitude) lists; the non-integer multipliers in
// the bell and coin lists give inharmonic, metallic tones.
const std::initializer_list<std::pair<double, double>> kMarimba = {{1, 1.0}, {4, 0.25}, {10, 0.05}};
const std::initializer_list<std::pair<double, double>> kBell = {
    {1, 1.0}, {2.76, 0.5}, {5.4, 0.25}, {8.9, 0.1}};
const std::initializer_list<std::pair<double, double>> kPan = {{1, 1.0}, {2, 0.45}, {3.01, 0.2}, {4.5, 0.05}};
const std::initializer_list<std::pair<double, double>> kCoin = {{1, 1.0}, {2.4, 0.6}, {3.9, 0.4}, {6.1, 0.2}};

void WriteSounds(Out& o) {
    // Each sound is built in its own buffer, normalized to its own peak and written under sounds/
    // with its note.
    auto put = [&](const std::string& name, Buf b, double peak, const std::string& note) {
        Normalize(b, peak);
        o.Wav("sounds/" + name + ".wav", b, kSfxRate, note);
    };
    {
        Buf b = Sfx(0.08);
        Strike(b, kSfxRate, 0, 1800, 0.6, 0.01, {{1, 1.0}, {2.3, 0.4}});
        Noise(b, kSfxRate, 0, 0.02, 0.5, 0.3, 1);
        put("button_click", b, 0.6, "button pressed");
    }
    {
        Buf b = Sfx(0.1);
        Strike(b, kSfxRate, 0, 1200, 0.4, 0.015, kMarimba);
        put("button_over", b, 0.3, "pointer over a button");
    }
    {
        Buf b = Sfx(0.9);
        double notes[] = {76, 79, 84, 88};
        for (int i = 0; i < 4; ++i)
            Strike(b, kSfxRate, i * 0.06, Midi(notes[i]), 0.5, 0.18, kBell);
        Noise(b, kSfxRate, 0.0, 0.5, 0.06, 0.0, 2);
        put("correct_object_clicked", b, 0.8, "a wanted object found");
    }
    {
        Buf b = Sfx(0.35);
        Sweep(b, kSfxRate, 0, 0.3, 220, 110, 0.8, 0.8);
        Noise(b, kSfxRate, 0, 0.12, 0.3, 0.7, 3);
        put("wrong_move", b, 0.7, "a click on nothing wanted");
    }
    {
        Buf b = Sfx(1.3);
        // Onset, pitch and level of all 14 coins come from an Rng seeded with a string; onsets sit
        // on a 60 ms grid jittered by up to 40 ms.
        Rng rng("coins");
        for (int i = 0; i < 14; ++i)
            Strike(b, kSfxRate, i * 0.06 + rng.Range(0, 0.04), rng.Range(2400, 3800), rng.Range(0.3, 0.6),
                   0.07, kCoin);
        put("coins_fall", b, 0.75, "gold added");
    }
    {
        Buf b = Sfx(1.4);
        // (i·5) % 24 steps up five semitones and wraps within two octaves above 72: i = 0..5 gives
        // 72, 77, 82, 87, 92, 73.
        for (int i = 0; i < 16; ++i)
            Strike(b, kSfxRate, i * 0.05, Midi(72 + (i * 5) % 24), 0.25 + i * 0.02, 0.2, kBell);
        Sweep(b, kSfxRate, 0, 1.0, 300, 900, 0.15);
        put("hint_effect", b, 0.75, "a hint shows an object");
    }
    {
        Buf b = Sfx(0.9);
        Strike(b, kSfxRate, 0.0, Midi(79), 0.6, 0.25, kBell);
        Strike(b, kSfxRate, 0.14, Midi(86), 0.6, 0.35, kBell);
        put("hint_recharged", b, 0.7, "the hint is ready again");
    }
    {
        Buf b = Sfx(2.6);
        double notes[] = {60, 64, 67, 72, 67, 72, 76, 79};
        double times[] = {0, 0.12, 0.24, 0.36, 0.6, 0.72, 0.84, 1.0};
        for (int i = 0; i < 8; ++i)
            Strike(b, kSfxRate, times[i], Midi(notes[i]), 0.5, 0.3, kPan);
        for (double n : {60.0, 64.0, 67.0, 72.0})
            Strike(b, kSfxRate, 1.0, Midi(n), 0.35, 0.6, kMarimba);
        put("level_complete", b, 0.85, "level complete fanfare");
    }
    {
        Buf b = Sfx(1.3);
        double notes[] = {67, 72, 76, 79, 84};
        for (int i = 0; i < 5; ++i)
            Strike(b, kSfxRate, i * 0.08, Midi(notes[i]), 0.45, 0.25, kBell);
        for (double n : {72.0, 76.0, 79.0})
            Strike(b, kSfxRate, 0.42, Midi(n), 0.3, 0.5, kMarimba);
        put("scene_cleared", b, 0.8, "the last find of a scene: a rising glitter of bells");
    }
    {
        Buf b = Sfx(0.8);
        Strike(b, kSfxRate, 0.0, Midi(84), 0.55, 0.3, kBell);
        Strike(b, kSfxRate, 0.05, Midi(91), 0.35, 0.4, kBell);
        put("levelcomplete_star", b, 0.7, "a rating star lands");
    }
    const char* levels[] = {"beeper_low", "beeper_middle", "beeper_high", "beeper_very_high"};
    for (int l = 0; l < 4; ++l) {
        Buf b = Sfx(0.6);
        // Level l plays 1 + l beeps evenly spaced over the 0.6 s buffer, so the spacing stays even
        // when it repeats; l = 2 gives beeps at 0, 0.2 and 0.4 s at 1120 Hz.
        int beeps = 1 + l;
        for (int k = 0; k < beeps; ++k)
            Strike(b, kSfxRate, k * 0.6 / beeps, 600 + l * 260, 0.5, 0.03, {{1, 1.0}, {2, 0.3}});
        put(levels[l], b, 0.55, "beeper level " + std::to_string(l) + ", loops every 0.6 s");
    }
    {
        Buf b = Sfx(0.7);
        for (int i = 0; i < 12; ++i)
            Strike(b, kSfxRate, i * 0.055, 2200 + (i % 2) * 300, 0.4, 0.008, {{1, 1.0}, {1.7, 0.5}});
        put("compass_rotation", b, 0.5, "compass needle turning");
    }
    {
        Buf b = Sfx(1.2);
        size_t n = b.size();
        // Built sample by sample: 110 Hz plus a 220.5 Hz partial that beats at 0.5 Hz against the
        // octave, and a 330 Hz tone tremoloed by a 6 Hz sine.
        for (size_t i = 0; i < n; ++i) {
            double t = double(i) / kSfxRate;
            b[i] =
                static_cast<float>(std::sin(2 * kPi * 110 * t) * 0.4 + std::sin(2 * kPi * 220.5 * t) * 0.2 +
                                   std::sin(2 * kPi * 6 * t) * 0.1 * std::sin(2 * kPi * 330 * t));
            // Linear 0.1 s fades at both ends of the 1.2 s buffer.
            b[i] *= static_cast<float>(std::min(1.0, t * 10) * std::min(1.0, (1.2 - t) * 10));
        }
        put("powerup_magnet", b, 0.5, "magnet hum");
    }
    {
        Buf b = Sfx(1.6);
        Noise(b, kSfxRate, 0, 1.5, 1.0, 0.97, 9);
        Sweep(b, kSfxRate, 0, 1.5, 60, 40, 0.6);
        put("powerup_hintquake", b, 0.8, "hint quake rumble");
    }
    {
        Buf b = Sfx(1.5);
        Sweep(b, kSfxRate, 0, 1.4, 500, 1500, 0.3);
        for (int i = 0; i < 10; ++i)
            Strike(b, kSfxRate, 0.1 + i * 0.1, Midi(84 + (i % 3) * 4), 0.25, 0.15, kBell);
        put("powerup_lightray", b, 0.7, "light ray");
    }
    {
        Buf b = Sfx(1.5);
        Sweep(b, kSfxRate, 0, 1.4, 180, 90, 0.5, 0.5);
        Noise(b, kSfxRate, 0, 1.4, 0.3, 0.9, 10);
        for (int i = 0; i < 4; ++i)
            Strike(b, kSfxRate, 0.2 + i * 0.3, Midi(67 + i * 3), 0.3, 0.2, kBell);
        put("powerup_darkhelp", b, 0.7, "dark-help");
    }
    {
        Buf b = Sfx(0.5);
        Noise(b, kSfxRate, 0, 0.45, 0.8, 0.95, 11);
        put("cannon-ball_move", b, 0.6, "ball rolling");
    }
    {
        Buf b = Sfx(0.5);
        Sweep(b, kSfxRate, 0, 0.4, 120, 50, 1.0);
        Noise(b, kSfxRate, 0, 0.2, 0.6, 0.8, 12);
        put("cannon-ball_hit", b, 0.8, "ball stops");
    }
    {
        Buf b = Sfx(0.45);
        Noise(b, kSfxRate, 0, 0.4, 0.8, 0.85, 13);
        put("hide_move", b, 0.55, "treasures slide");
    }
    {
        Buf b = Sfx(0.5);
        Strike(b, kSfxRate, 0, 2600, 0.5, 0.08, kCoin);
        Strike(b, kSfxRate, 0.08, 3300, 0.4, 0.1, kCoin);
        put("hide_placed", b, 0.7, "a treasure lands in a chest");
    }
    {
        Buf b = Sfx(0.4);
        Sweep(b, kSfxRate, 0, 0.35, 300, 380, 0.4, 1.0);
        Noise(b, kSfxRate, 0, 0.3, 0.4, 0.6, 14);
        put("ropes_rotation", b, 0.55, "rope piece turned");
    }
    {
        Buf b = Sfx(0.06);
        Strike(b, kSfxRate, 0, 900, 0.4, 0.01, kMarimba);
        put("ropes_over", b, 0.25, "pointer over a rope piece");
    }
    {
        Buf b = Sfx(0.3);
        Noise(b, kSfxRate, 0, 0.03, 1.0, 0.2, 15);
        Strike(b, kSfxRate, 0.01, 700, 0.5, 0.05, kMarimba);
        put("broken_connected", b, 0.7, "two jigsaw pieces join");
    }
    {
        Buf b = Sfx(0.25);
        Noise(b, kSfxRate, 0, 0.2, 0.5, 0.7, 16);
        put("broken_drag", b, 0.4, "a jigsaw piece put down");
    }
    {
        Buf b = Sfx(2.0);
        double notes[] = {67, 72, 76, 79, 84};
        for (int i = 0; i < 5; ++i)
            Strike(b, kSfxRate, i * 0.1, Midi(notes[i]), 0.5, 0.35, kPan);
        put("minigame_solved", b, 0.85, "mini-game solved");
    }
    {
        Buf b = Sfx(0.8);
        Noise(b, kSfxRate, 0, 0.7, 0.6, 0.5, 17);
        Sweep(b, kSfxRate, 0, 0.7, 300, 700, 0.2);
        put("map_click_animation", b, 0.6, "zoom into a scene on the map");
    }
    {
        Buf b = Sfx(1.2);
        Strike(b, kSfxRate, 0, Midi(84), 0.6, 0.4, kBell);
        Strike(b, kSfxRate, 0.15, Midi(88), 0.5, 0.4, kBell);
        put("travel_store", b, 0.7, "travel store bell");
    }
    {
        Buf b = Sfx(0.35);
        Noise(b, kSfxRate, 0, 0.3, 0.6, 0.3, 18);
        put("dialog_open", b, 0.4, "paper rustle when a dialog opens");
    }
}

// ---------------------------------------------------------------- music
struct Piece {
    std::string name;
    double bpm;
    int bars;
    int root;                     // MIDI note of the key
    std::vector<int> progression; // scale degrees of the chords, one per bar (cycled)
    // Delay of every off-beat eighth as a fraction of a beat; 0.1 at 120 bpm is 50 ms.
    double swing;
    bool drums;
    // Seeds the Rng that picks the melody's rhythm and notes.
    uint64_t seed;
};

void WriteMusic(Out& o, const Piece& p) {
    const double beat = 60.0 / p.bpm;
    const double total = p.bars * 4 * beat;
    // Length is exactly bars·4 beats in samples: music_menu at 96 bpm and 12 bars gives beat 0.625
    // s, total 30 s and n = 1,323,000 per channel.
    const size_t n = static_cast<size_t>(std::llround(total * kMusicRate));
    // L and R hold panned parts; M holds the centred bass, melody and kick, mixed into both sides
    // later.
    Buf L(n, 0), R(n, 0), M(n, 0);
    Rng rng(p.seed);
    const int major[] = {0, 2, 4, 5, 7, 9, 11};
    // Maps a scale degree to a MIDI note in the major key on root, an octave per 7 degrees: root
    // 65, degree 9 gives 65 + 12 + 4 = 81.
    auto degree = [&](int d) { return p.root + 12 * (d / 7) + major[((d % 7) + 7) % 7]; };
    for (int bar = 0; bar < p.bars; ++bar) {
        // Chords cycle through the progression, so the 11-bar scene piece ends on its third chord.
        int chord = p.progression[bar % p.progression.size()];
        double t0 = bar * 4 * beat;
        // bass on beats 1 and 3 (plus a pickup)
        for (int k : {0, 2}) {
            Buf& b = M;
            // Bass sits two octaves under the chord root; every music Strike uses wrap so late
            // notes ring on at the loop start.
            Strike(b, kMusicRate, t0 + k * beat, Midi(degree(chord) - 24), 0.55, 0.35, {{1, 1.0}, {2, 0.3}},
                   true);
        }
        Strike(M, kMusicRate, t0 + 3.5 * beat, Midi(degree(chord + 4) - 24), 0.35, 0.2, {{1, 1.0}, {2, 0.3}},
               true);
        // marimba chord arpeggio on the off-beats, left and right
        for (int k = 0; k < 8; ++k) {
            // Odd eighths are delayed by swing and go right; even eighths sound an octave lower on
            // the left. (k % 3)·2 cycles root, third and fifth.
            double t = t0 + k * beat / 2 + (k % 2 ? p.swing * beat : 0);
            int note = degree(chord + (k % 3) * 2) - (k % 2 ? 0 : 12);
            Buf& b = (k % 2) ? R : L;
            Strike(b, kMusicRate, t, Midi(note), 0.2, 0.16, kMarimba, true);
        }
        // steel-pan melody: chord tones and passing steps
        double t = t0;
        // The 1e-6 margin stops rounding error from starting an extra note on the bar line; notes
        // are not clipped, so a one-beat note at 3.5 beats rings into the next bar.
        while (t < t0 + 4 * beat - 1e-6) {
            // Half a beat with chance 0.6, otherwise a whole or quarter beat equally; about 18% of
            // slots are rests.
            double dur = beat * (rng.Chance(0.6) ? 0.5 : (rng.Chance(0.5) ? 1.0 : 0.25));
            if (rng.Chance(0.82)) {
                // Pitch starts two degrees under the octave above the chord root and climbs a
                // random number of steps, each two degrees with chance 0.7 or one degree
                // otherwise.
                int step = chord + 7 + rng.Int(0, 4) * (rng.Chance(0.7) ? 2 : 1) - 2;
                Strike(M, kMusicRate, t, Midi(degree(step)), 0.28, 0.3, kPan, true);
            }
            t += dur;
        }
        if (p.drums) {
            for (int k = 0; k < 8; ++k) {
                double tt = t0 + k * beat / 2 + (k % 2 ? p.swing * beat : 0);
                // White-noise ticks on every eighth, louder left on down-beats and right on
                // off-beats, with the right 10 ms late; seeds bar·16 + k and + 8 never repeat
                // within the piece.
                Noise(L, kMusicRate, tt, 0.05, k % 2 ? 0.05 : 0.08, 0.0, static_cast<uint32_t>(bar * 16 + k),
                      true);
                Noise(R, kMusicRate, tt + 0.01, 0.05, k % 2 ? 0.08 : 0.05, 0.0,
                      static_cast<uint32_t>(bar * 16 + k + 8), true);
            }
            for (int k : {0, 2})
                Strike(M, kMusicRate, t0 + k * beat, 60, 0.5, 0.08, {{1, 1.0}, {1.5, 0.3}}, true);
        }
    }
    // stereo mix with a circular echo (tails wrap round so the loop has no seam)
    Buf out(n * 2);
    size_t delay = static_cast<size_t>(beat * 0.75 * kMusicRate);
    Buf eL(n, 0), eR(n, 0);
    // Ping-pong feedback: each side adds 0.3 of the other side's echo from delay samples earlier,
    // read circularly. On the first pass early samples read still-empty tails from the buffer end;
    // the second pass recomputes them from the first, so echoes cross the loop seam.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < n; ++i) {
            size_t j = (i + n - delay) % n;
            // Dry echo input is 0.21 of the side part plus 0.147 of the middle.
            eL[i] = 0.6f * (L[i] + M[i] * 0.7f) * 0.35f + eR[j] * 0.3f;
            eR[i] = 0.6f * (R[i] + M[i] * 0.7f) * 0.35f + eL[j] * 0.3f;
        }
    double peak = 1e-9;
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = L[i] + M[i] * 0.75f + eL[i];
        out[2 * i + 1] = R[i] + M[i] * 0.75f + eR[i];
        peak = std::max({peak, std::abs(double(out[2 * i])), std::abs(double(out[2 * i + 1]))});
    }
    // Scales so the loudest sample in either channel is 0.8; peak starts at 1e-9 as the same zero
    // guard as Normalize.
    for (float& v : out)
        v = static_cast<float>(v * 0.8 / peak);
    char note[96];
    std::snprintf(note, sizeof note, "%.1f s loop, %d bars at %.0f bpm", total, p.bars, p.bpm);
    o.Ogg("music/" + p.name + ".ogg", out, kMusicRate, note);
}

} // namespace

void AddAudioJobs(Jobs& jobs) {
    // The music lambdas build a Piece in field order: name, bpm, bars, root, progression, swing,
    // drums, seed.
    jobs.push_back({"audio sounds", WriteSounds});
    jobs.push_back({"audio music menu", [](Out& o) {
                        WriteMusic(o, {"music_menu", 96, 12, 65, {0, 5, 3, 4}, 0.08, false, 1});
                    }});
    jobs.push_back({"audio music scene", [](Out& o) {
                        WriteMusic(o, {"music_scene", 84, 11, 62, {0, 3, 5, 4}, 0.05, false, 2});
                    }});
    jobs.push_back({"audio music minigame", [](Out& o) {
                        WriteMusic(o, {"music_minigame", 120, 12, 67, {0, 4, 5, 3}, 0.1, true, 3});
                    }});
}

} // namespace art
