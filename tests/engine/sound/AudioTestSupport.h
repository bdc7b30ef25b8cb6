#pragma once
// Test helpers for the sound module: sound files generated with libsndfile, OpenAL Soft's
// file-writing back-end set up for the process, and analysis of what it wrote.
#include "engine/core/Types.h"

#include <string>
#include <vector>

namespace SoundTest {

enum class FileKind { Wav, OggVorbis, Flac, Mp3 };

// A tone of the given frequencies (each of amplitude `amplitude`, full scale 1.0).
struct Tone {
    std::vector<double> frequencies = {440.0};
    double amplitude = 0.5;
    double seconds = 1.0;
    int rate = 44100;
    int channels = 1;
};

// Writes the tone to `path`; returns the file's bytes.
std::string WriteTone(const std::string& path, const Tone& tone, FileKind kind = FileKind::Wav);

// OpenAL Soft writes everything it plays to this WAV file while a device is open. Set up once per
// process, before the first OpenAL call (ALSOFT_CONF).
struct WaveOutput {
    std::string folder;     // holds alsoft.conf
    std::string fileFolder; // holds the written WAV; removing it makes opening a device fail
    std::string file;
};
const WaveOutput& Wave();

// Stereo output read back, as floats in -1..1.
struct Recording {
    int rate = 0;
    std::vector<float> left, right;
    size_t Frames() const { return left.size(); }
    double Seconds(size_t frames) const { return double(frames) / rate; }
};
bool ReadRecording(const std::string& path, Recording& out);

// Amplitude of the sinusoid of `frequency` in samples [from, from + count) (a single DFT bin).
double AmplitudeAt(const std::vector<float>& signal, double frequency, int rate, size_t from, size_t count);
// First and last sample whose magnitude exceeds `threshold`; false when there is none.
bool ActiveRange(const std::vector<float>& signal, float threshold, size_t& first, size_t& last);
// The longest run of consecutive 1 ms windows in [from, to) whose peak stays below `threshold`, in ms.
double LongestQuietMs(const std::vector<float>& signal, int rate, size_t from, size_t to, float threshold);

} // namespace SoundTest

namespace LLF {
class ICodec;
class ISoundDriver;
} // namespace LLF

namespace SoundTest {

// Gives a test a sound system with exactly the given codecs and drivers; on exit frees every
// sound and music quietly, releases the current driver and unregisters everything.
class SoundScope {
public:
    SoundScope(std::vector<LLF::ICodec*> codecs, std::vector<LLF::ISoundDriver*> drivers);
    ~SoundScope();
    SoundScope(const SoundScope&) = delete;
    SoundScope& operator=(const SoundScope&) = delete;
    // Makes the registered driver current (without initialising it).
    bool Select(LLF::ISoundDriver* driver);

private:
    static void Clear();
};

} // namespace SoundTest
