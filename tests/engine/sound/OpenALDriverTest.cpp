// The OpenAL driver heard through OpenAL Soft's file-writing back-end: what is played is written to
// a WAV file, read back and measured.
#include "engine/core/EngineParts.h"
#include "engine/core/Strings.h"
#include "engine/platform/openal/SoundDecoder.h"
#include "engine/platform/openal/SoundDriverOpenAL.h"
#include "engine/sound/SoundDriverSilent.h"
#include "engine/sound/SoundSystem.h"
#include "tests/engine/sound/AudioTestSupport.h"
#include "tests/support/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace LLF;
using namespace SoundTest;

namespace {

using Clock = std::chrono::steady_clock;

// Members are built in order, so the scope has registered both codecs and both drivers before
// SetUp initialises the OpenAL driver and makes it current.
class OpenALTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Removing the old file makes the recording read in Finish hold only this test's output.
        // The folder is recreated because a test may delete it to make opening a device fail.
        std::filesystem::remove(Wave().file);
        std::filesystem::create_directories(Wave().fileFolder);
        ASSERT_TRUE(driver_.Init({}));
        ASSERT_TRUE(scope_.Select(&driver_));
    }
    // The driver is a singleton that outlives the fixture, so the volumes a test changed are put
    // back.
    void TearDown() override {
        driver_.SetSoundVolume(100);
        driver_.SetMusicVolume(100);
    }

    // Lets `ms` of audio play, updating the driver like a main loop at the given frame period.
    void Run(int ms, int framePeriodMs = 5) {
        // Mixing runs in real time, so each pass updates the driver and then sleeps one frame
        // period.
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < end) {
            driver_.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(framePeriodMs));
        }
    }
    // Closes the device and reads back everything it wrote.
    Recording Finish() {
        // Releasing the driver closes the device, which completes the WAV file so it can be read
        // back.
        SoundSystem::GetInstance().ReleaseDriver();
        Recording rec;
        EXPECT_TRUE(ReadRecording(Wave().file, rec));
        return rec;
    }
    Sound* LoadSound(const std::string& name, const Tone& tone, bool looped, float volume = 100,
                     float koeff = 100) {
        // Sounds are written as WAV, and music below as Ogg Vorbis, so music goes through the
        // Vorbis path.
        WriteTone(dir_.File(name), tone, FileKind::Wav);
        return system_.LoadSound(dir_.WFile(name), looped, volume, koeff, W(name));
    }
    Music* LoadMusic(const std::string& name, const Tone& tone, bool looped, float volume = 100) {
        WriteTone(dir_.File(name), tone, FileKind::OggVorbis);
        return system_.LoadMusic(dir_.WFile(name), looped, volume, 100, W(name));
    }
    static Tone MakeTone(double frequency, double seconds, double amplitude = 0.5) {
        Tone t;
        t.frequencies = {frequency};
        t.seconds = seconds;
        t.amplitude = amplitude;
        return t;
    }

    LLFTest::TempDir dir_;
    // Both the OpenAL and the silent codecs and drivers are registered, so a test can switch to
    // the silent driver and back.
    SoundScope scope_{{&SoundCodecOpenAL::GetInstance(), &SoundCodecSilent::GetInstance()},
                      {&SoundDriverOpenAL::GetInstance(), &SoundDriverSilent::GetInstance()}};
    SoundDriverOpenAL& driver_ = SoundDriverOpenAL::GetInstance();
    SoundSystem& system_ = SoundSystem::GetInstance();
};

// Whole periods in each window keep AmplitudeAt free of leakage between bins: 88 periods of 440 Hz
// and 132 of 660 Hz.
constexpr size_t kWindow = 8820; // 0.2 s at 44100 Hz: every test frequency is a multiple of 5 Hz

} // namespace

TEST_F(OpenALTest, ToneComesOutAtVolumeTimesFactorTimesMasterVolume) {
    // a: 100 × 100 × 50 → half level; b: 150 (stored as 100) × 50 × 50 → a quarter.
    Sound* a = LoadSound("a.wav", MakeTone(440, 1.0), true, 100, 100);
    Sound* b = LoadSound("b.wav", MakeTone(660, 1.0), true, 150, 50);
    ASSERT_TRUE(a && b);
    driver_.SetSoundVolume(50);
    ASSERT_TRUE(driver_.PlaySound(a));
    ASSERT_TRUE(driver_.PlaySound(b));
    Run(500);
    Recording rec = Finish();

    // The measurements start 2205 samples (0.05 s) into the active range, so that offset plus a
    // whole window must fit inside it.
    size_t first = 0, last = 0;
    ASSERT_TRUE(ActiveRange(rec.left, 0.02f, first, last));
    ASSERT_GT(last - first, kWindow + 4410);
    for (const auto* channel : {&rec.left, &rec.right}) {
        // The tone is 0.5 at full scale, so a reads 0.5 × 0.5 = 0.25 and b reads 0.5 × 0.25 =
        // 0.125. 550 Hz lies between them and must read near zero in both channels.
        EXPECT_NEAR(AmplitudeAt(*channel, 440, rec.rate, first + 2205, kWindow), 0.25, 0.005);
        EXPECT_NEAR(AmplitudeAt(*channel, 660, rec.rate, first + 2205, kWindow), 0.125, 0.005);
        EXPECT_LT(AmplitudeAt(*channel, 550, rec.rate, first + 2205, kWindow), 0.005);
    }
}

TEST_F(OpenALTest, LoopedSoundLoopsWithoutAGapAndStopMakesSilence) {
    // 0.1 s of 500 Hz: fifty whole periods, so the loop joins seamlessly.
    Sound* s = LoadSound("loop.wav", MakeTone(500, 0.1), true);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(driver_.PlaySound(s));
    Run(700);
    EXPECT_TRUE(driver_.IsSoundPlaying(s));
    ASSERT_TRUE(driver_.StopSound(s));
    EXPECT_FALSE(driver_.IsSoundPlaying(s));
    Run(300);
    Recording rec = Finish();

    size_t first = 0, last = 0;
    ASSERT_TRUE(ActiveRange(rec.left, 0.05f, first, last));
    EXPECT_GT(rec.Seconds(last - first), 0.55); // more than five rounds of the loop
    // Each 44-sample window spans almost half a 500 Hz period, so every window's peak nears 0.5. A
    // gap at the loop joint would show as a window below 0.4.
    EXPECT_EQ(LongestQuietMs(rec.left, rec.rate, first, last, 0.4f), 0.0);
    // With every volume at 100, the tone comes out at its file level of 0.5.
    EXPECT_NEAR(AmplitudeAt(rec.left, 500, rec.rate, first + 4410, kWindow), 0.5, 0.005);
    EXPECT_GT(rec.Seconds(rec.Frames() - last), 0.2); // silent after the stop
}

TEST_F(OpenALTest, PauseAllSilencesAndResumeAllBringsBackOnlyWhatWasPlaying) {
    Sound* a = LoadSound("a.wav", MakeTone(440, 0.5), true);
    Sound* b = LoadSound("b.wav", MakeTone(660, 0.5), true);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(driver_.PlaySound(a));
    ASSERT_TRUE(driver_.PlaySound(b));
    ASSERT_TRUE(driver_.PauseSound(b)); // paused by the game itself: stays paused
    Run(300);
    ASSERT_TRUE(driver_.PauseAll());
    EXPECT_FALSE(driver_.IsSoundPlaying(a));
    Run(350);
    ASSERT_TRUE(driver_.PauseAll()); // deactivated twice: the first marks are kept
    ASSERT_TRUE(driver_.ResumeAll());
    EXPECT_TRUE(driver_.IsSoundPlaying(a));
    EXPECT_FALSE(driver_.IsSoundPlaying(b));
    Run(350);
    Recording rec = Finish();

    size_t first = 0, last = 0;
    ASSERT_TRUE(ActiveRange(rec.left, 0.05f, first, last));
    // About 350 ms of silence lay between PauseAll and ResumeAll. More than 250 windows is
    // required because the timing of Run is only approximate.
    EXPECT_GT(LongestQuietMs(rec.left, rec.rate, first, last, 0.01f), 250.0);
    // The window ends 2205 samples before the last active sample, inside the resumed part, where
    // only a may be heard.
    EXPECT_NEAR(AmplitudeAt(rec.left, 440, rec.rate, last - kWindow - 2205, kWindow), 0.5, 0.005);
    EXPECT_LT(AmplitudeAt(rec.left, 660, rec.rate, last - kWindow - 2205, kWindow), 0.005);
}

TEST_F(OpenALTest, PlayingASoundAgainRestartsIt) {
    Sound* s = LoadSound("once.wav", MakeTone(440, 0.5), false);
    ASSERT_NE(s, nullptr);
    const auto t0 = Clock::now();
    ASSERT_TRUE(driver_.PlaySound(s));
    Run(250);
    const auto t1 = Clock::now();
    ASSERT_TRUE(driver_.PlaySound(s));
    Run(800);
    EXPECT_FALSE(driver_.IsSoundPlaying(s)); // finished by now
    Recording rec = Finish();

    size_t first = 0, last = 0;
    ASSERT_TRUE(ActiveRange(rec.left, 0.05f, first, last));
    const double restartedAfter = std::chrono::duration<double>(t1 - t0).count();
    // A restart replaces the playing copy, so the active span is the time until the restart plus
    // one full play: about 0.25 + 0.5 = 0.75 s, within 0.1 s.
    EXPECT_NEAR(rec.Seconds(last - first), restartedAfter + 0.5, 0.1);
}

TEST_F(OpenALTest, TwoStreamedMusicsMixAtTheirVolumesWithoutStarvingAt30Fps) {
    // 0.7 s each (whole periods), looped: the 1.6 s run loops both twice through the buffer queue.
    Music* a = LoadMusic("a.ogg", MakeTone(300, 0.7), true, 80);
    Music* b = LoadMusic("b.ogg", MakeTone(700, 0.7), true, 40);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(driver_.PlayMusic(a));
    ASSERT_TRUE(driver_.PlayMusic(b));
    // Updates come every 33 ms, about 30 a second, so each refill of the stream queue must cover
    // far more audio than at the default 5 ms.
    Run(1600, 33);
    EXPECT_TRUE(driver_.IsMusicPlaying(a) && driver_.IsMusicPlaying(b));
    Recording rec = Finish();

    size_t first = 0, last = 0;
    ASSERT_TRUE(ActiveRange(rec.left, 0.05f, first, last));
    ASSERT_GT(rec.Seconds(last - first), 1.4);
    int windows = 0;
    // The loop steps whole windows from 0.05 s after the start to 0.05 s before the end. a at 80
    // reads 0.5 × 0.8 = 0.4 and b at 40 reads 0.2, with the left and right channels each checked
    // once.
    for (size_t at = first + 2205; at + kWindow + 2205 < last; at += kWindow, ++windows) {
        SCOPED_TRACE(testing::Message() << "at " << rec.Seconds(at - first) << " s");
        EXPECT_NEAR(AmplitudeAt(rec.left, 300, rec.rate, at, kWindow), 0.4, 0.02);
        EXPECT_NEAR(AmplitudeAt(rec.right, 700, rec.rate, at, kWindow), 0.2, 0.02);
    }
    // A 1.4 s span less the two 0.05 s margins and one 0.2 s window leaves 1.1 s, so there are at
    // least six window starts.
    EXPECT_GE(windows, 6);
    // A starved queue would leave silence, so no two 1 ms windows in a row may fall below 0.05.
    EXPECT_LT(LongestQuietMs(rec.left, rec.rate, first, last, 0.05f), 2.0);
}

TEST_F(OpenALTest, PlayPauseResumeStopAndTheAllOperationsFollowThePlayState) {
    Music* m = LoadMusic("m.ogg", MakeTone(300, 0.7), true);
    Music* once = LoadMusic("once.ogg", MakeTone(400, 0.3), false);
    Sound* s = LoadSound("s.wav", MakeTone(440, 0.2), true);
    ASSERT_TRUE(m && once && s);

    // A music that was never played starts on resume; a playing one goes on.
    EXPECT_TRUE(driver_.ResumeMusic(m));
    EXPECT_TRUE(driver_.IsMusicPlaying(m));
    EXPECT_TRUE(driver_.ResumeMusic(m));
    EXPECT_TRUE(driver_.PlaySound(s));

    // StopAll marks what was playing, so ResumeAll starts both the music and the sound again.
    EXPECT_TRUE(driver_.StopAll());
    EXPECT_FALSE(driver_.IsMusicPlaying(m));
    EXPECT_FALSE(driver_.IsSoundPlaying(s));
    EXPECT_TRUE(driver_.ResumeAll());
    EXPECT_TRUE(driver_.IsMusicPlaying(m));
    EXPECT_TRUE(driver_.IsSoundPlaying(s));

    // The marks are used up: a later ResumeAll does not undo the game's own pause.
    EXPECT_TRUE(driver_.PauseMusic(m));
    EXPECT_TRUE(driver_.ResumeAll());
    EXPECT_FALSE(driver_.IsMusicPlaying(m));
    EXPECT_TRUE(driver_.ResumeMusic(m));
    EXPECT_TRUE(driver_.IsMusicPlaying(m));
    EXPECT_TRUE(driver_.StopMusic(m));
    EXPECT_FALSE(driver_.IsMusicPlaying(m));

    // A music that is not looped stops by itself at its end.
    EXPECT_TRUE(driver_.PlayMusic(once));
    // 700 ms is longer than the 0.3 s unlooped music, leaving updates time to see its end.
    Run(700);
    EXPECT_FALSE(driver_.IsMusicPlaying(once));

    // From here the capture holds the driver's exact warning lines, compared in order.
    LLFTest::LogCapture log;
    EXPECT_FALSE(driver_.PlaySound(nullptr));
    EXPECT_FALSE(driver_.PauseMusic(nullptr));
    Sound foreign; // made by no codec: no handle
    EXPECT_FALSE(driver_.PlaySound(&foreign));
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"Warning: Trying to play a NULL pointer Sound!",
                                        "Warning: Trying to pause a NULL pointer Music!",
                                        "Warning: Trying to play a Sound that doesn't have valid "
                                        "channel."}));

    // Every operation names itself when it refuses a null or foreign sound or music.
    Music foreignMusic;
    struct Case {
        const char* operation;
        const char* kind;
        std::function<bool(Sound*, Music*)> call;
    } cases[] = {
        {"play", "Sound", [&](Sound* s, Music*) { return driver_.PlaySound(s); }},
        {"pause", "Sound", [&](Sound* s, Music*) { return driver_.PauseSound(s); }},
        {"resume", "Sound", [&](Sound* s, Music*) { return driver_.ResumeSound(s); }},
        {"stop", "Sound", [&](Sound* s, Music*) { return driver_.StopSound(s); }},
        {"play", "Music", [&](Sound*, Music* m) { return driver_.PlayMusic(m); }},
        {"pause", "Music", [&](Sound*, Music* m) { return driver_.PauseMusic(m); }},
        {"resume", "Music", [&](Sound*, Music* m) { return driver_.ResumeMusic(m); }},
        {"stop", "Music", [&](Sound*, Music* m) { return driver_.StopMusic(m); }},
    };
    // Each operation is tried with nulls and then with objects no codec made. The log is cleared
    // for each case, so exactly those two warnings are compared.
    for (const auto& c : cases) {
        log.Clear();
        EXPECT_FALSE(c.call(nullptr, nullptr));
        EXPECT_FALSE(c.call(&foreign, &foreignMusic));
        const std::string what = std::string(c.operation) + " a ";
        EXPECT_EQ(log.Lines(),
                  (std::vector<std::string>{"Warning: Trying to " + what + "NULL pointer " + c.kind + "!",
                                            "Warning: Trying to " + what + c.kind +
                                                " that doesn't have valid channel."}));
    }
}

TEST_F(OpenALTest, BrokenFilesAreRefusedWithOneErrorLine) {
    const std::string wav = WriteTone(dir_.File("good.wav"), MakeTone(440, 0.5), FileKind::Wav);
    const std::string ogg = WriteTone(dir_.File("good.ogg"), MakeTone(440, 0.5), FileKind::OggVorbis);
    const std::string flac = WriteTone(dir_.File("good.flac"), MakeTone(440, 0.5), FileKind::Flac);
    const std::string mp3 = WriteTone(dir_.File("good.mp3"), MakeTone(440, 0.5), FileKind::Mp3);
    // The size floors make sure every cut below falls inside the encoded data.
    ASSERT_TRUE(wav.size() > 20000 && ogg.size() > 2000 && flac.size() > 100 && mp3.size() > 100);
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason; // expected in the error line; null when no codec takes the name
    };
    const Case cases[] = {
        {"empty.wav", "", "empty"},
        {"header.wav", wav.substr(0, 30), "libsndfile"},
        {"cut.wav", wav.substr(0, 20000), "cut short"},
        {"text.ogg", std::string(200, 'x'), "libsndfile"},
        {"cut.ogg", ogg.substr(0, 2000), "libsndfile"},
        {"cut.flac", flac.substr(0, 60), "libsndfile"},
        {"cut.mp3", mp3.substr(0, 40), "libsndfile"},
        {"sound.xyz", wav, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LLFTest::WriteFileBytes(dir_.File(c.name), c.bytes);
        LLFTest::LogCapture log;
        EXPECT_EQ(system_.LoadSound(dir_.WFile(c.name), false, 100, 100, u"s"), nullptr);
        EXPECT_EQ(system_.LoadMusic(dir_.WFile(c.name), false, 100, 100, u"m"), nullptr);
        // Each name gives exactly one error line from LoadSound and one from LoadMusic. rfind(x,
        // 0) == 0 tests that the line starts with x.
        ASSERT_EQ(log.Lines().size(), 2u);
        EXPECT_EQ(log.Lines()[0].rfind("Error: LoadSound failed. Corresponding codec was not found", 0), 0u);
        EXPECT_EQ(log.Lines()[1].rfind("Error: LoadMusic failed. Corresponding codec was not found", 0), 0u);
        for (const std::string& line : log.Lines()) {
            if (c.reason) {
                EXPECT_NE(line.find("\r\nReason: "), std::string::npos) << line;
                EXPECT_NE(line.find(c.reason), std::string::npos) << line;
            } else {
                EXPECT_EQ(line.find("Reason"), std::string::npos) << line;
            }
        }
    }
    // No refused load may leave an object counted by the system.
    EXPECT_EQ(system_.GetCount(), 0u);
    // The content decides, not the name: a WAV called .ogg plays.
    LLFTest::WriteFileBytes(dir_.File("really_wav.ogg"), wav);
    EXPECT_NE(system_.LoadSound(dir_.WFile("really_wav.ogg"), false, 100, 100, u"w"), nullptr);
}

TEST(SoundDecoderTest, EveryFormatDecodesToTheSameTone) {
    struct Case {
        const char* name;
        FileKind kind;
        int rate, channels;
    };
    const Case cases[] = {
        {"mono.wav", FileKind::Wav, 44100, 1},     {"stereo22k.wav", FileKind::Wav, 22050, 2},
        {"surround.wav", FileKind::Wav, 48000, 6}, {"tone.ogg", FileKind::OggVorbis, 44100, 2},
        {"tone.flac", FileKind::Flac, 44100, 1},   {"tone.mp3", FileKind::Mp3, 44100, 2},
    };
    LLFTest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tone tone;
        tone.frequencies = {500};
        tone.seconds = 0.5;
        tone.rate = c.rate;
        tone.channels = c.channels;
        const std::string bytes = WriteTone(dir.File(c.name), tone, c.kind);
        ASSERT_FALSE(bytes.empty());
        std::vector<int16_t> pcm;
        int rate = 0;
        std::string error;
        // Whatever the source's channel count, mono or six channels, the output is treated as
        // interleaved 16-bit stereo, so frames are pcm.size() / 2 and both sides are checked.
        ASSERT_TRUE(DecodeSound(std::make_shared<SoundBytes>(bytes.begin(), bytes.end()), pcm, rate, error))
            << error;
        EXPECT_EQ(rate, c.rate);
        const size_t frames = pcm.size() / 2;
        EXPECT_NEAR(double(frames) / rate, 0.5, 0.01);
        std::vector<float> left(frames), right(frames);
        for (size_t i = 0; i < frames; ++i) {
            // Dividing by 32768 maps int16 back to −1..1 for AmplitudeAt.
            left[i] = pcm[2 * i] / 32768.0f;
            right[i] = pcm[2 * i + 1] / 32768.0f;
        }
        // A fifth of the rate is 0.2 s at any rate, which is 100 periods of 500 Hz. It is taken
        // from a quarter of the way in, ending at 0.325 of 0.5 s.
        const size_t window = size_t(rate / 5); // 0.2 s
        EXPECT_NEAR(AmplitudeAt(left, 500, rate, frames / 4, window), 0.5, 0.01);
        EXPECT_NEAR(AmplitudeAt(right, 500, rate, frames / 4, window), 0.5, 0.01);
    }
}

TEST_F(OpenALTest, LosingTheDeviceGoesSilentAndTheDriverReopensItLater) {
    // From here, the reopen timing tested below is driven by advancing this clock by hand rather
    // than by waiting.
    LLFTest::ManualClock clock;
    Sound* s = LoadSound("s.wav", MakeTone(440, 0.2), true);
    Music* m = LoadMusic("m.ogg", MakeTone(300, 0.7), true, 80);
    ASSERT_TRUE(s && m);
    // Reopen the device on a file that cannot be written: the back-end reports it disconnected.
    SoundSystem::GetInstance().ReleaseDriver();
    std::filesystem::remove(Wave().file);
    // Writes to /dev/full fail, which is what makes the back-end give up on the device.
    std::filesystem::create_symlink("/dev/full", Wave().file);
    ASSERT_TRUE(driver_.Init({}));
    ASSERT_TRUE(scope_.Select(&driver_));
    s = LoadSound("s2.wav", MakeTone(440, 0.2), true);
    m = LoadMusic("m2.ogg", MakeTone(300, 0.7), true, 80);
    ASSERT_TRUE(s && m);

    LLFTest::LogCapture log;
    ASSERT_TRUE(driver_.PlaySound(s));
    ASSERT_TRUE(driver_.PlayMusic(m));
    // The loss shows up only after audio has been written, so the loop polls with Run for up to 3
    // s of real time before asserting.
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while (!driver_.IsDeviceLost() && Clock::now() < deadline)
        Run(20);
    ASSERT_TRUE(driver_.IsDeviceLost());
    // The loss is logged once, not on every update that finds the device still lost.
    EXPECT_EQ(log.Count("lost its audio output device"), 1u);

    // The game goes on as if nothing happened.
    EXPECT_TRUE(driver_.PauseAll());
    EXPECT_TRUE(driver_.ResumeAll());
    EXPECT_TRUE(driver_.PlaySound(s));
    EXPECT_TRUE(driver_.IsMusicPlaying(m));
    Sound* late = LoadSound("late.wav", MakeTone(660, 0.2), false); // loads while there is no device
    ASSERT_NE(late, nullptr);

    // Not yet time to try again.
    std::filesystem::remove(Wave().file);
    // The /dev/full link is removed first so the next open can create a real file. One millisecond
    // short of kReopenIntervalMs the device stays lost, and the next millisecond reopens it.
    clock.Advance(SoundDriverOpenAL::kReopenIntervalMs - 1);
    driver_.Update();
    EXPECT_TRUE(driver_.IsDeviceLost());
    clock.Advance(1);
    driver_.Update();
    ASSERT_FALSE(driver_.IsDeviceLost());
    EXPECT_TRUE(log.Contains("SoundDriverOpenAL: audio output device opened again."));
    // The late sound, loaded while there was no device, plays once the device is back.
    EXPECT_TRUE(driver_.PlaySound(late));
    Run(500);
    Recording rec = Finish();

    // What was playing plays again on the new device, the late sound with it.
    size_t first = 0, last = 0;
    ASSERT_TRUE(ActiveRange(rec.left, 0.05f, first, last));
    // Near the end, the 440 Hz sound reads 0.5 and the music at 80 reads 0.5 × 0.8 = 0.4.
    EXPECT_NEAR(AmplitudeAt(rec.left, 440, rec.rate, last - kWindow - 2205, kWindow), 0.5, 0.01);
    EXPECT_NEAR(AmplitudeAt(rec.left, 300, rec.rate, last - kWindow - 2205, kWindow), 0.4, 0.02);
    // The late sound (0.2 s) starts with them, within a mixing period or two.
    EXPECT_NEAR(AmplitudeAt(rec.left, 660, rec.rate, first + 2205, 4410), 0.5, 0.03);
}

TEST(OpenALDriverChoiceTest, FallsBackToTheSilentDriverWhenNoDeviceOpens) {
    SoundScope scope({&SoundCodecOpenAL::GetInstance(), &SoundCodecSilent::GetInstance()},
                     {&SoundDriverOpenAL::GetInstance(), &SoundDriverSilent::GetInstance()});
    std::filesystem::remove_all(Wave().fileFolder); // the back-end cannot create its file
    {
        LLFTest::LogCapture log;
        // With the folder gone, the OpenAL device cannot open, so the choice falls back to the
        // silent driver. The four lines below record that order.
        ASSERT_TRUE(EngineParts::ChooseSoundDriver({}));
        EXPECT_EQ(SoundSystem::GetInstance().GetCurrentDriver(), &SoundDriverSilent::GetInstance());
        ASSERT_EQ(log.Lines().size(), 4u);
        EXPECT_EQ(log.Lines()[0],
                  "Initializing SoundDriverOpenAL( frequency: 44100, 16bit: yes, channels: 32 )...");
        EXPECT_EQ(log.Lines()[1].rfind("Warning: Can't initialize SoundDriverOpenAL.", 0), 0u);
        EXPECT_EQ(log.Lines()[2],
                  "Warning: Preferred sound driver is not found. Looking for other available drivers.");
        EXPECT_EQ(log.Lines()[3],
                  "SoundDriverSilent initialized successfully. Application sound output is disabled.");
        // The capture lives only inside this block, so the second half below starts with a fresh
        // log.
        EngineParts::ReleaseSoundDriver();
        EXPECT_TRUE(log.Contains("SoundDriverSilent destroyed successfully."));
    }
    // With the folder back, the same choice picks OpenAL and logs no warning.
    std::filesystem::create_directories(Wave().fileFolder);
    LLFTest::LogCapture log;
    ASSERT_TRUE(EngineParts::ChooseSoundDriver({}));
    EXPECT_EQ(SoundSystem::GetInstance().GetCurrentDriver(), &SoundDriverOpenAL::GetInstance());
    EXPECT_FALSE(log.Contains("Warning"));
    EngineParts::UpdateSoundDriver();
    EngineParts::ReleaseSoundDriver();
    EXPECT_TRUE(log.Contains("SoundDriverOpenAL destroyed successfully."));
}

TEST_F(OpenALTest, ObjectsMayOutliveTheirDriver) {
    Tone tone = MakeTone(440, 0.2);
    WriteTone(dir_.File("t.wav"), tone, FileKind::Wav);
    WriteTone(dir_.File("t.ogg"), tone, FileKind::OggVorbis);
    // The objects loaded with the trailing true are deleted directly by the test below. managed,
    // loaded without it, is freed through FreeSound.
    Sound* s1 = system_.LoadSound(dir_.WFile("t.wav"), true, 100, 100, u"", true);
    Sound* s2 = system_.LoadSound(dir_.WFile("t.wav"), true, 100, 100, u"", true);
    Music* m = system_.LoadMusic(dir_.WFile("t.ogg"), true, 100, 100, u"", true);
    Sound* managed = system_.LoadSound(dir_.WFile("t.wav"), true, 100, 100, u"kept");
    ASSERT_TRUE(s1 && s2 && m && managed);
    ASSERT_TRUE(driver_.PlaySound(s1) && driver_.PlayMusic(m) && driver_.PlaySound(managed));

    // Another driver made current: the sound's record still lets go of its OpenAL objects.
    ASSERT_TRUE(scope_.Select(&SoundDriverSilent::GetInstance()));
    delete s1;
    ASSERT_TRUE(scope_.Select(&driver_));

    // The driver released first: what is left no longer plays, and goes without a driver.
    SoundSystem::GetInstance().ReleaseDriver();
    // This capture collects the warnings from the refused play below, so they do not reach the
    // test output.
    LLFTest::LogCapture log;
    ASSERT_TRUE(driver_.Init({}));
    ASSERT_TRUE(scope_.Select(&driver_));
    EXPECT_FALSE(driver_.PlaySound(s2));
    SoundSystem::GetInstance().ReleaseDriver();
    delete s2;
    delete m;
    EXPECT_TRUE(system_.FreeSound(managed));
}
