/*
 * Builds test sound files with libsndfile, sends OpenAL Soft's output to a per-process WAV file
 * through a config file named in ALSOFT_CONF, and measures the recordings read back from it.
 * WriteTone synthesises and encodes a tone and returns the encoded bytes. A function-local static,
 * forced into being during static initialisation, creates the folder and config before any device
 * opens and deletes the folder at process exit. ReadRecording splits the stereo WAV into channels
 * for AmplitudeAt, ActiveRange and LongestQuietMs. SoundScope empties the SoundSystem singleton on
 * entry and exit and registers only the given codecs and drivers in between.
 */
#include "tests/engine/sound/AudioTestSupport.h"

#include <sndfile.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

// libsndfile 1.2.0 leaks libvorbis's header record when an Ogg file breaks off inside its headers
// (a few KB per refused file); the leak checker is told to let that one pass.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:vorbis_info_init\n";
}

namespace SoundTest {

// Returns an empty string when libsndfile cannot open the path with the chosen format. Otherwise
// the bytes are read back from disk after sf_close, so they are the whole encoded file.
std::string WriteTone(const std::string& path, const Tone& tone, FileKind kind) {
    SF_INFO info{};
    info.samplerate = tone.rate;
    info.channels = tone.channels;
    switch (kind) {
    case FileKind::Wav:
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        break;
    case FileKind::OggVorbis:
        info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        break;
    case FileKind::Flac:
        info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        break;
    case FileKind::Mp3:
        info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
        break;
    }
    SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!sf)
        return {};
    if (kind == FileKind::OggVorbis) {
        // Quality is set only for Ogg output, after opening and before any frames are written, on
        // libsndfile's 0..1 scale.
        double quality = 0.9;
        sf_command(sf, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
    }
    // The frame count is rounded, so 0.5 s at 22050 Hz gives 11025 frames. The buffer is
    // interleaved and holds frames × channels floats.
    const size_t frames = size_t(std::lround(tone.seconds * tone.rate));
    std::vector<float> data(frames * size_t(tone.channels));
    for (size_t i = 0; i < frames; ++i) {
        // Each frequency adds its own sine of the full amplitude, so several frequencies can sum
        // past full scale. Every channel gets the same sample.
        double v = 0;
        for (double f : tone.frequencies)
            v += tone.amplitude * std::sin(2.0 * M_PI * f * double(i) / tone.rate);
        for (int c = 0; c < tone.channels; ++c)
            data[i * size_t(tone.channels) + size_t(c)] = float(v);
    }
    sf_writef_float(sf, data.data(), sf_count_t(frames));
    sf_close(sf);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

namespace {

// The folder is named after the process id, so parallel test processes never share a recording.
// The config picks the wave back-end at 44100 Hz, 16-bit stereo, with HRTF, dither and the limiter
// off, so measured levels follow the gains.
WaveOutput MakeWave() {
    WaveOutput w;
    w.folder =
        (std::filesystem::temp_directory_path() / ("llf-sound-" + std::to_string(getpid()))).string() + "/";
    w.fileFolder = w.folder + "out/";
    w.file = w.fileFolder + "output.wav";
    std::filesystem::create_directories(w.fileFolder);
    std::ofstream conf(w.folder + "alsoft.conf");
    conf << "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=44100\nhrtf=false\n"
            "dither=false\noutput-limiter=false\n[wave]\nfile="
         << w.file << "\n";
    conf.close();
    // The last argument 1 overwrites any existing ALSOFT_CONF, so OpenAL Soft reads this file when
    // it first initialises.
    setenv("ALSOFT_CONF", (w.folder + "alsoft.conf").c_str(), 1);
    return w;
}

// The destructor removes the whole folder through the error_code overload, so a failure there
// never throws at exit.
struct WaveHolder {
    WaveOutput wave = MakeWave();
    ~WaveHolder() {
        std::error_code ec;
        std::filesystem::remove_all(wave.folder, ec);
    }
};

// Being a function-local static, the holder sets up once on the first call and tears down during
// static destruction.
WaveHolder& Holder() {
    static WaveHolder holder;
    return holder;
}

// Before main, so before anything in the process opens an OpenAL device.
const bool g_waveReady = (Holder(), true);

} // namespace

const WaveOutput& Wave() {
    return Holder().wave;
}

// Anything that is not stereo is refused, with the handle closed first, and out is left untouched
// on failure. The channels are filled only up to the frames actually read, so a short file gives
// shorter vectors.
bool ReadRecording(const std::string& path, Recording& out) {
    SF_INFO info{};
    SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
    if (!sf || info.channels != 2) {
        if (sf)
            sf_close(sf);
        return false;
    }
    std::vector<float> data(size_t(info.frames) * 2);
    const sf_count_t got = sf_readf_float(sf, data.data(), info.frames);
    sf_close(sf);
    out.rate = info.samplerate;
    out.left.resize(size_t(got));
    out.right.resize(size_t(got));
    for (sf_count_t i = 0; i < got; ++i) {
        out.left[size_t(i)] = data[size_t(i) * 2];
        out.right[size_t(i)] = data[size_t(i) * 2 + 1];
    }
    return true;
}

// Correlates the window with a complex exponential at the frequency and doubles the normalised
// magnitude, so a sine of amplitude A reads about A when the window holds whole periods. A 0.2 s
// window at 44100 Hz holds 88 periods of 440 Hz. An empty or out-of-range window returns 0.
double AmplitudeAt(const std::vector<float>& signal, double frequency, int rate, size_t from, size_t count) {
    if (from + count > signal.size() || count == 0)
        return 0.0;
    std::complex<double> sum = 0;
    const double w = 2.0 * M_PI * frequency / rate;
    for (size_t i = 0; i < count; ++i)
        sum += double(signal[from + i]) * std::polar(1.0, -w * double(i));
    return 2.0 * std::abs(sum) / double(count);
}

// first and last are written only when some sample passes the threshold. With none, they keep
// their old values and the result is false.
bool ActiveRange(const std::vector<float>& signal, float threshold, size_t& first, size_t& last) {
    bool found = false;
    for (size_t i = 0; i < signal.size(); ++i) {
        if (std::fabs(signal[i]) > threshold) {
            if (!found)
                first = i;
            last = i;
            found = true;
        }
    }
    return found;
}

// Windows are rate/1000 samples long, 44 at 44100 Hz. A partial window at the end is skipped. The
// result counts windows in a row, so 250 quiet windows give 250.0.
double LongestQuietMs(const std::vector<float>& signal, int rate, size_t from, size_t to, float threshold) {
    const size_t window = size_t(rate / 1000);
    size_t run = 0, longest = 0;
    for (size_t start = from; start + window <= std::min(to, signal.size()); start += window) {
        float peak = 0;
        for (size_t i = start; i < start + window; ++i)
            peak = std::max(peak, std::fabs(signal[i]));
        // Any window whose peak reaches the threshold resets the run to zero.
        run = peak < threshold ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return double(longest);
}

} // namespace SoundTest

#include "engine/sound/SoundSystem.h"

namespace SoundTest {

// Loaded objects are freed quietly and the driver is released before anything is unregistered.
// Drivers are removed by taking index 0 each time until none is left.
void SoundScope::Clear() {
    LLF::SoundSystem& system = LLF::SoundSystem::GetInstance();
    system.CleanupEverything(true);
    system.ReleaseDriver();
    for (LLF::ICodec* codec : system.GetCodecs())
        system.UnregisterCodec(codec);
    while (LLF::ISoundDriver* driver = system.GetDriverAt(0))
        system.UnregisterDriver(driver);
}

// Starting from an empty system means no earlier test leaves codecs or drivers behind.
// Registration follows the order of the vectors.
SoundScope::SoundScope(std::vector<LLF::ICodec*> codecs, std::vector<LLF::ISoundDriver*> drivers) {
    Clear();
    LLF::SoundSystem& system = LLF::SoundSystem::GetInstance();
    for (LLF::ICodec* codec : codecs)
        system.RegisterCodec(codec);
    for (LLF::ISoundDriver* driver : drivers)
        system.RegisterDriver(driver);
}

SoundScope::~SoundScope() {
    Clear();
}

// SelectDriver takes an index, so the driver's index is found by pointer. The result is false when
// the driver is not registered.
bool SoundScope::Select(LLF::ISoundDriver* driver) {
    LLF::SoundSystem& system = LLF::SoundSystem::GetInstance();
    for (size_t i = 0; i < system.GetDriverCount(); ++i)
        if (system.GetDriverAt(i) == driver)
            return system.SelectDriver(i);
    return false;
}

} // namespace SoundTest
