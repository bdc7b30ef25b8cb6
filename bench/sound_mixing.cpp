// CPU time the sound driver takes while 32 short looped sounds and 2 streamed musics play for ten
// seconds of audio, as a share of one core (process CPU time over wall time: OpenAL Soft's mixer
// thread plus the per-frame Update at 60 fps). The output goes to OpenAL Soft's null back-end,
// which mixes in real time like a sound card. "idle" is the same with nothing playing.
#include "engine/core/Strings.h"
#include "engine/platform/openal/SoundDriverOpenAL.h"
#include "engine/sound/SoundDriverSilent.h"
#include "engine/sound/SoundSystem.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// One folder per process, named after its id, so two runs at the same time keep separate tones and
// config; main removes it when the benchmarks end.
const std::string g_folder =
    (std::filesystem::temp_directory_path() / ("llf-bench-sound-" + std::to_string(getpid()))).string() + "/";

// Writes a sine of amplitude 0.1 at 44100 Hz, with the same sample on every channel; 0.25 s gives
// 11025 frames. If sf_open fails, the function returns without writing anything and without
// reporting it.
void WriteTone(const std::string& path, int format, double frequency, double seconds, int channels) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = channels;
    info.format = format;
    SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!sf)
        return;
    const size_t frames = size_t(seconds * 44100);
    std::vector<float> data(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            data[i * size_t(channels) + size_t(c)] =
                float(0.1 * std::sin(2 * M_PI * frequency * double(i) / 44100));
    sf_writef_float(sf, data.data(), sf_count_t(frames));
    sf_close(sf);
}

double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void BM_DriverCpuShare(benchmark::State& state) {
    // This is the benchmark's one argument: 0 measures the driver with nothing playing, 1 with all
    // sounds and musics playing.
    const bool busy = state.range(0) != 0;
    // LLF_BENCH_SOUND_SECONDS changes the measured span; a value atof can't read gives 0, which
    // skips the update loop.
    const double seconds =
        std::getenv("LLF_BENCH_SOUND_SECONDS") ? std::atof(std::getenv("LLF_BENCH_SOUND_SECONDS")) : 10.0;
    LLF::SoundSystem& system = LLF::SoundSystem::GetInstance();
    LLF::SoundDriverOpenAL& driver = LLF::SoundDriverOpenAL::GetInstance();
    for (auto _ : state) {
        // The driver is initialised inside the iteration and released at its end, so the idle case
        // and the busy case each go through their own Init and release.
        if (!driver.Init({}) || !system.SelectDriver(0)) {
            state.SkipWithError("no OpenAL device");
            return;
        }
        std::vector<LLF::Sound*> sounds;
        std::vector<LLF::Music*> musics;
        if (busy) {
            for (int i = 0; i < 32; ++i)
                sounds.push_back(system.LoadSound(LLF::FromUtf8(g_folder + "s" + std::to_string(i) + ".wav"),
                                                  true, 100, 100, LLF::FromUtf8("s" + std::to_string(i))));
            for (int i = 0; i < 2; ++i)
                musics.push_back(system.LoadMusic(LLF::FromUtf8(g_folder + "m" + std::to_string(i) + ".ogg"),
                                                  true, 100, 100, LLF::FromUtf8("m" + std::to_string(i))));
            for (LLF::Sound* s : sounds)
                driver.PlaySound(s);
            for (LLF::Music* m : musics)
                driver.PlayMusic(m);
        }
        // Both clocks start after loading and starting playback, so that setup is left out of the
        // share.
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ProcessCpuSeconds();
        const auto end = start + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            driver.Update();
            // This gives about 60 updates a second, as a frame loop would; the sleep itself costs
            // no CPU time.
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // This counts every thread of the process, the mixer thread included; for example, 0.4 s
        // of CPU over 10 s of wall time reports 4 %.
        const double cpu = ProcessCpuSeconds() - cpuStart;
        // Counts what is still playing when the time is up: at most 34 in the busy case and 0 when
        // idle.
        int playing = 0;
        for (LLF::Sound* s : sounds)
            playing += driver.IsSoundPlaying(s);
        for (LLF::Music* m : musics)
            playing += driver.IsMusicPlaying(m);
        state.counters["cpu_share_pct"] = 100.0 * cpu / wall;
        state.counters["playing"] = playing;
        system.CleanupEverything(true);
        system.ReleaseDriver();
    }
}
BENCHMARK(BM_DriverCpuShare)
    ->ArgName("busy")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    std::filesystem::create_directories(g_folder);
    {
        // OpenAL Soft finds this config through ALSOFT_CONF, so it must exist before the driver is
        // first initialised; the inner scope closes the stream so the text is on disk by then.
        std::ofstream conf(g_folder + "alsoft.conf");
        conf << "[general]\ndrivers=null\nchannels=stereo\nfrequency=44100\n";
    }
    setenv("ALSOFT_CONF", (g_folder + "alsoft.conf").c_str(), 1);
    for (int i = 0; i < 32; ++i)
        WriteTone(g_folder + "s" + std::to_string(i) + ".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 200 + 37 * i,
                  0.25, 1);
    for (int i = 0; i < 2; ++i)
        WriteTone(g_folder + "m" + std::to_string(i) + ".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS,
                  300 + 200 * i, 4.0, 2);
    LLF::SoundSystem& system = LLF::SoundSystem::GetInstance();
    // The codec and driver are registered once for both cases; the OpenAL driver is the only
    // driver registered here.
    system.RegisterCodec(&LLF::SoundCodecOpenAL::GetInstance());
    system.RegisterDriver(&LLF::SoundDriverOpenAL::GetInstance());

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing at exit.
    std::filesystem::remove_all(g_folder, ec);
    return 0;
}
