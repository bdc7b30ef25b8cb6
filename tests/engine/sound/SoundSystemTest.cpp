// The registry, the volume arithmetic, the silent driver and the driver choice, on the silent
// driver and on hand-made fakes.
#include "engine/sound/SoundSystem.h"
#include "engine/core/EngineParts.h"
#include "engine/core/File.h"
#include "engine/core/Strings.h"
#include "engine/platform/openal/SoundDriverOpenAL.h"
#include "engine/sound/SoundDriverSilent.h"
#include "tests/engine/sound/AudioTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace LLF;
using SoundTest::SoundScope;

namespace {

// Gives FakeCodec's objects a non-null handle; only objects with a handle made the fake driver's
// freedHandles counter move when deleted in DestroyedWithoutACurrentDriverCallsNoDriver.
struct FakeHandle : SoundHandle {};

// A driver that records what it is asked; its kind and whether Init succeeds are chosen by the test.
class FakeDriver : public ISoundDriver {
public:
    // The name is kept as a pointer, not copied, so it must outlive the driver; every caller here
    // passes a string literal.
    FakeDriver(const char* name, bool audible, bool initResult)
        : name_(name), audible_(audible), initResult_(initResult) {}
    WString Dump() const override { return W(name_); }
    bool IsAudible() const override { return audible_; }
    // Every attempt is counted, even when it returns false; ChooseSoundDriverTest reads inits to
    // see which drivers were tried and how often.
    bool Init(const SoundSettings&) override {
        ++inits;
        return initResult_;
    }
    void Release() override { ++releases; }
    void Update() override {}
    bool ResumeAll() override { return true; }
    bool PauseAll() override { return true; }
    bool StopAll() override { return true; }
    bool PlaySound(Sound*) override { return true; }
    bool PlayMusic(Music*) override { return true; }
    // Sound and music handles share one counter, as do the two update callbacks below.
    void FreeSoundHandle(Sound*) override { ++freedHandles; }
    void FreeMusicHandle(Music*) override { ++freedHandles; }
    bool PauseSound(Sound*) override { return true; }
    bool ResumeSound(Sound*) override { return true; }
    bool StopSound(Sound*) override { return true; }
    bool PauseMusic(Music*) override { return true; }
    bool ResumeMusic(Music*) override { return true; }
    bool StopMusic(Music*) override { return true; }
    void UpdateMusic(Music*) override { ++updates; }
    void UpdateSound(Sound*) override { ++updates; }

    // Public counters that tests read directly; each new instance starts at zero.
    int inits = 0, releases = 0, freedHandles = 0, updates = 0;

private:
    const char* name_;
    bool audible_, initResult_;
};

// Makes sounds and musics with a handle for files ending in ".fake".
class FakeCodec : public SoundCodec {
public:
    // The single extension fake matches the x.fake file that SoundObjectTest writes.
    FakeCodec() { extensions_ = u"fake"; }
    using SoundCodec::LoadMusic;
    using SoundCodec::LoadSound;
    // The using declarations keep the base class's other LoadSound and LoadMusic overloads
    // visible, because overriding the File& versions would hide them. The new object belongs to
    // whoever gets it back; the tests that load it unmanaged delete it themselves.
    Sound* LoadSound(File&) override {
        auto* s = new Sound;
        s->SetHandle(new FakeHandle);
        return s;
    }
    Music* LoadMusic(File&) override {
        auto* m = new Music;
        m->SetHandle(new FakeHandle);
        return m;
    }
};

// SoundScope receives the codec list (audible first, then silent) and the driver list. SetUp
// writes the three sample files, initialises the silent driver and makes it current through the
// scope, so every test body runs on the silent driver.
class SilentSoundSystemTest : public ::testing::Test {
protected:
    // The file contents are never parsed; the silent codec needs the files only to exist, as the
    // missing-file case shows.
    void SetUp() override {
        files_["a.wav"] = dir_.WFile("a.wav");
        files_["b.ogg"] = dir_.WFile("b.ogg");
        files_["c.xyz"] = dir_.WFile("c.xyz");
        for (const auto& [name, path] : files_)
            LLFTest::WriteFileBytes(dir_.File(name), "not read by the silent codec");
        // A fatal failure here stops SetUp, and gtest then skips the test body.
        ASSERT_TRUE(SoundDriverSilent::GetInstance().Init({}));
        ASSERT_TRUE(scope_.Select(&SoundDriverSilent::GetInstance()));
    }

    // Only the three names from SetUp give a real path; operator[] would add an empty entry for
    // any other name.
    WString Path(const char* name) { return files_[name]; }

    LLFTest::TempDir dir_;
    std::map<std::string, WString> files_;
    SoundScope scope_{{&SoundCodecOpenAL::GetInstance(), &SoundCodecSilent::GetInstance()},
                      {&SoundDriverOpenAL::GetInstance(), &SoundDriverSilent::GetInstance()}};
    SoundSystem& system_ = SoundSystem::GetInstance();
};

} // namespace

TEST_F(SilentSoundSystemTest, SameIdTwiceSharesTheFirstObjectUntilTheLastReferenceGoes) {
    LLFTest::LogCapture log;
    // The arguments are path, looped, volume 50, volume factor 80 and ID.
    Sound* first = system_.LoadSound(Path("a.wav"), true, 50, 80, u"click");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetHandle(), nullptr); // the silent codec made it
    EXPECT_TRUE(log.Contains("Sound loaded \"" + ToUtf8(Path("a.wav")) + "\""));

    // Path, loop flag and volumes differ from the first call, yet the registry returns the first
    // object unchanged and only raises its reference count to 2.
    Sound* second = system_.LoadSound(Path("b.ogg"), false, 10, 10, u"click");
    EXPECT_EQ(second, first);
    EXPECT_TRUE(first->IsLooped());
    EXPECT_EQ(first->GetVolume(), 50);
    EXPECT_EQ(first->GetVolumeKoeff(), 80);
    EXPECT_EQ(system_.GetRefCount(u"click"), 2);
    EXPECT_EQ(system_.FindSound(u"click"), first);

    // The first free only drops the count from 2 to 1; the second deletes the object and removes
    // the ID.
    EXPECT_TRUE(system_.FreeSound(first));
    EXPECT_TRUE(log.Contains("Sound \"click\" reference removed."));
    EXPECT_TRUE(system_.FreeSound(first));
    EXPECT_TRUE(log.Contains("Sound \"click\" deleted."));
    EXPECT_EQ(system_.FindSound(u"click"), nullptr);
    EXPECT_FALSE(system_.FreeSound(first)); // gone: refused, not freed twice
    EXPECT_FALSE(system_.FreeSound(nullptr));

    // An empty identifier keys by path.
    Music* m = system_.LoadMusic(Path("b.ogg"), true, 100, 100, u"");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(system_.FindMusic(Path("b.ogg")), m);
    EXPECT_TRUE(log.Contains("Music loaded \"" + ToUtf8(Path("b.ogg")) + "\""));
    // There is one reference, so a single FreeMusic deletes the music.
    EXPECT_TRUE(system_.FreeMusic(m));
    EXPECT_TRUE(log.Contains("Music \"" + ToUtf8(Path("b.ogg")) + "\" deleted."));
}

// Sounds and musics share one ID namespace: reusing an ID across kinds fails the load with exactly
// one error line.
TEST_F(SilentSoundSystemTest, AnIdOfTheOtherKindIsRefusedWithOneErrorLine) {
    Sound* sound = system_.LoadSound(Path("a.wav"), false, 100, 100, u"theme");
    Music* music = system_.LoadMusic(Path("b.ogg"), false, 100, 100, u"menu");
    ASSERT_TRUE(sound && music);

    // The capture starts after the successful loads, so it holds only the two refusals.
    LLFTest::LogCapture log;
    EXPECT_EQ(system_.LoadMusic(Path("b.ogg"), false, 100, 100, u"theme"), nullptr);
    EXPECT_EQ(system_.LoadSound(Path("a.wav"), false, 100, 100, u"menu"), nullptr);
    ASSERT_EQ(log.Lines().size(), 2u);
    // rfind with position 0 is a starts-with check; the rest of the line is not pinned down.
    EXPECT_EQ(log.Lines()[0].rfind("Error: LoadMusic failed. The ID is already used by a sound.", 0), 0u);
    EXPECT_EQ(log.Lines()[1].rfind("Error: LoadSound failed. The ID is already used by a music.", 0), 0u);

    EXPECT_EQ(system_.FindMusic(u"theme"), nullptr);
    EXPECT_EQ(system_.FindSound(u"theme"), sound);
    EXPECT_EQ(system_.FindSound(u"menu"), nullptr);
    EXPECT_EQ(system_.GetRefCount(u"theme"), 1); // the refused load took no reference
    EXPECT_EQ(system_.GetRefCount(u"menu"), 1);
}

// The last argument true makes a load unmanaged. Each such call builds a new object, the registry
// neither counts it nor frees it, and the caller must delete it.
TEST_F(SilentSoundSystemTest, UnmanagedLoadsAreNeitherRegisteredNorShared) {
    Sound* managed = system_.LoadSound(Path("a.wav"), false, 100, 100, u"s");
    Sound* own1 = system_.LoadSound(Path("a.wav"), false, 100, 100, u"s", true);
    Sound* own2 = system_.LoadSound(Path("a.wav"), false, 100, 100, u"s", true);
    ASSERT_TRUE(managed && own1 && own2);
    EXPECT_NE(own1, managed);
    EXPECT_NE(own1, own2);
    EXPECT_EQ(system_.GetRefCount(u"s"), 1);
    EXPECT_FALSE(system_.FreeSound(own1)); // not the registry's
    delete own1;
    delete own2;
}

// The silent codec accepts any extension, and the silent driver reports success for playback
// calls. A missing file fails earlier, with its own message for sounds and for musics.
TEST_F(SilentSoundSystemTest, SilentDriverLoadsAnyExtensionButOnlyExistingFiles) {
    LLFTest::LogCapture log;
    Sound* odd = system_.LoadSound(Path("c.xyz"), false, 100, 100, u"odd");
    ASSERT_NE(odd, nullptr);
    EXPECT_TRUE(SoundDriverSilent::GetInstance().PlaySound(odd));
    EXPECT_TRUE(SoundDriverSilent::GetInstance().PauseAll());
    EXPECT_TRUE(SoundDriverSilent::GetInstance().ResumeAll());

    // Cleared so that only the two failure lines are counted.
    log.Clear();
    const WString missing = dir_.WFile("missing.wav");
    EXPECT_EQ(system_.LoadSound(missing, false, 100, 100, u"m"), nullptr);
    EXPECT_EQ(system_.LoadMusic(missing, false, 100, 100, u"m"), nullptr);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0], "Error: LoadSound failed. Can't open sound file. Filename: " + ToUtf8(missing) +
                                  " Sound ID: m");
    EXPECT_EQ(log.Lines()[1], "Error: LoadMusic failed. Can't open music file. Filename: " + ToUtf8(missing) +
                                  " Music ID: m");
}

// Note that this message uses \r\n between its parts, unlike the missing-file message.
TEST_F(SilentSoundSystemTest, WithoutAMatchingCodecTheLoadFails) {
    // Only the audible codec is left: it makes nothing while the silent driver is current.
    system_.UnregisterCodec(&SoundCodecSilent::GetInstance());
    LLFTest::LogCapture log;
    EXPECT_EQ(system_.LoadSound(Path("a.wav"), false, 100, 100, u"x"), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "Error: LoadSound failed. Corresponding codec was not found for this file "
                              "format.\r\nFilename: " +
                                  ToUtf8(Path("a.wav")) + "\r\nSound ID: x");
}

// The stored volume is clamped to 0..100, and the computed volume is stored × factor/100 ×
// master/100. For example, 150 is stored as 100 and then gives 100 × 0.5 × 1 = 50, and 100, 50, 50
// gives 100 × 0.5 × 0.5 = 25. The factor is not clamped, so 40 with 200 gives 80.
TEST_F(SilentSoundSystemTest, VolumesAreClampedAndScaledByFactorAndMasterVolume) {
    ISoundDriver& driver = SoundDriverSilent::GetInstance();
    struct Case {
        float volume, koeff, master, stored, computed;
    };
    const Case cases[] = {
        {100, 100, 100, 100, 100}, {150, 50, 100, 100, 50}, {50, 100, 100, 50, 50},
        {-5, 100, 100, 0, 0},      {100, 50, 50, 100, 25},  {40, 200, 100, 40, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "volume " << c.volume << " koeff " << c.koeff << " master " << c.master);
        // Empty ID and unmanaged, so each case deletes its own pair.
        Sound* s = system_.LoadSound(Path("a.wav"), false, c.volume, c.koeff, u"", true);
        Music* m = system_.LoadMusic(Path("b.ogg"), false, c.volume, c.koeff, u"", true);
        ASSERT_TRUE(s && m);
        // Master volumes are set after loading; they leave the stored value alone and only enter
        // the computed one.
        driver.SetSoundVolume(c.master);
        driver.SetMusicVolume(c.master);
        EXPECT_EQ(s->GetVolume(), c.stored);
        EXPECT_EQ(m->GetVolume(), c.stored);
        EXPECT_FLOAT_EQ(driver.ComputeSoundVolume(s->GetVolume(), s->GetVolumeKoeff()), c.computed);
        EXPECT_FLOAT_EQ(driver.ComputeMusicVolume(m->GetVolume(), m->GetVolumeKoeff()), c.computed);
        delete s;
        delete m;
    }
    driver.SetSoundVolume(250); // master volumes are clamped too
    EXPECT_EQ(driver.GetSoundVolume(), 100);
    // Restores master volume 100 on the shared silent driver, so later tests see the default.
    driver.SetMusicVolume(100);
}

// Without quiet, cleanup logs a warning and then a dump of every remaining ID with its reference
// count; the registry ends up empty either way. Audible files loaded counts IDs, not loads, so the
// two loads of left1 count once, and the two registered codecs are the ones the fixture's scope
// passed.
TEST_F(SilentSoundSystemTest, CleanupReportsLeaksUnlessQuiet) {
    system_.LoadSound(Path("a.wav"), false, 100, 100, u"left1");
    system_.LoadSound(Path("a.wav"), false, 100, 100, u"left1");
    system_.LoadMusic(Path("b.ogg"), false, 100, 100, u"left2");
    {
        LLFTest::LogCapture log;
        // After cleanup, GetCount is 0.
        system_.CleanupEverything(false);
        ASSERT_EQ(log.Lines().size(), 2u);
        EXPECT_EQ(log.Lines()[0], "WARNING: Some audio files are not freed. Leaked files list follows:");
        EXPECT_EQ(log.Lines()[1],
                  "SoundSystem class. Info:\r\nAudio files loaded: 2\r\nCodecs registered: 2\r\n"
                  "Audio files list(only ID's): \r\nleft1. References count: 2\r\n"
                  "left2. References count: 1\r\n--- End of list.");
    }
    EXPECT_EQ(system_.GetCount(), 0u);
    system_.LoadSound(Path("a.wav"), false, 100, 100, u"left3");
    LLFTest::LogCapture log;
    system_.CleanupEverything(true);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(system_.GetCount(), 0u);
}

// Objects tell the current driver about their changes and their destruction. After ReleaseDriver
// there is no current driver, so later changes and deletes reach no driver at all.
TEST(SoundObjectTest, DestroyedWithoutACurrentDriverCallsNoDriver) {
    FakeDriver driver("fake", true, true);
    FakeCodec codec;
    SoundScope scope({&codec}, {&driver});
    LLFTest::TempDir dir;
    LLFTest::WriteFileBytes(dir.File("x.fake"), "x");
    SoundSystem& system = SoundSystem::GetInstance();
    ASSERT_TRUE(scope.Select(&driver));

    Sound* withDriver = system.LoadSound(dir.WFile("x.fake"), false, 100, 100, u"", true);
    Music* orphan = system.LoadMusic(dir.WFile("x.fake"), false, 100, 100, u"", true);
    ASSERT_TRUE(withDriver && orphan);
    EXPECT_EQ(driver.updates, 4); // SetLooped and SetVolume of each reach the driver
    delete withDriver;
    // Deleting an object with a handle while the driver is current frees that handle through the
    // driver exactly once.
    EXPECT_EQ(driver.freedHandles, 1);

    // ReleaseDriver calls Release on the driver once and leaves no current driver.
    system.ReleaseDriver();
    EXPECT_EQ(driver.releases, 1);
    EXPECT_EQ(system.GetCurrentDriver(), nullptr);
    orphan->SetVolume(20); // nothing to tell
    delete orphan;
    // The counters are unchanged, so neither SetVolume nor delete reached the released driver.
    EXPECT_EQ(driver.freedHandles, 1);
    EXPECT_EQ(driver.updates, 4);
}

// The scope has already registered a, so registering it again is refused with a warning that
// includes the driver's Dump. Unregistering succeeds only once.
TEST(SoundSystemDriversTest, RegistrationIsCheckedAndDumpsDescribeDrivers) {
    FakeDriver a("fake A", true, true);
    SoundScope scope({}, {&a});
    SoundSystem& system = SoundSystem::GetInstance();
    LLFTest::LogCapture log;
    EXPECT_FALSE(system.RegisterDriver(&a));
    EXPECT_TRUE(log.Contains("Warning: trying to register the same sound driver twice.\r\nfake A"));
    EXPECT_TRUE(system.UnregisterDriver(&a));
    EXPECT_FALSE(system.UnregisterDriver(&a));
    EXPECT_TRUE(log.Contains("Warning: trying to unregister not registered sound driver.\r\nfake A"));
    EXPECT_FALSE(system.SelectDriver(0));
    EXPECT_EQ(SoundDriverSilent::GetInstance().Dump(), u"SoundDriverSilent. Sound API: DUMMY");
    EXPECT_TRUE(SoundDriverSilent::GetInstance().IsKindOf("ISoundDriver"));
    EXPECT_TRUE(system.IsKindOf("CodecsManager"));
    EXPECT_TRUE(SoundCodecSilent::GetInstance().IsKindOf("SoundCodec"));
    // A default Sound is not looped, has volume 100 and has a null handle.
    Sound s;
    Music m;
    EXPECT_TRUE(s.IsKindOf("Sound") && s.IsKindOf("Object") && !s.IsKindOf("Music"));
    EXPECT_TRUE(m.IsKindOf("Music") && !m.IsKindOf("Sound"));
    EXPECT_EQ(s.Dump(), u"Sound: Looped - no Volume - 100 Handle - (nil)");
}

// Each case sets whether the audible driver is preferred and whether each fake's Init succeeds. It
// then checks the result, the driver made current, the fallback warning and how many times each
// Init ran.
TEST(ChooseSoundDriverTest, TriesThePreferredKindFirstThenTheOther) {
    struct Case {
        const char* name;
        bool preferAudible;
        bool audibleInits, silentInits;
        bool ok;
        const char* chosen; // "audible", "silent" or null
        bool warned;
        int audibleTries, silentTries;
    };
    const Case cases[] = {
        {"audible works", true, true, true, true, "audible", false, 1, 0},
        {"audible fails", true, false, true, true, "silent", true, 1, 1},
        {"silent preferred", false, true, true, true, "silent", false, 0, 1},
        {"nothing works", true, false, false, false, nullptr, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New fakes and a new scope per case, so the init counts start at zero.
        FakeDriver audible("audible", true, c.audibleInits), silent("silent", false, c.silentInits);
        SoundScope scope({}, {&audible, &silent});
        LLFTest::LogCapture log;
        SoundSettings settings;
        settings.preferAudible = c.preferAudible;
        EXPECT_EQ(EngineParts::ChooseSoundDriver(settings), c.ok);
        ISoundDriver* current = SoundSystem::GetInstance().GetCurrentDriver();
        EXPECT_EQ(current, c.chosen
                               ? (std::string(c.chosen) == "audible" ? static_cast<ISoundDriver*>(&audible)
                                                                     : static_cast<ISoundDriver*>(&silent))
                               : nullptr);
        EXPECT_EQ(log.Contains(
                      "Warning: Preferred sound driver is not found. Looking for other available drivers."),
                  c.warned);
        EXPECT_EQ(audible.inits, c.audibleTries); // a preferred driver that failed is not tried again
        EXPECT_EQ(silent.inits, c.silentTries);
        if (!c.ok) {
            ASSERT_EQ(log.Lines().size(), 4u);
            EXPECT_EQ(log.Lines()[1], std::string(62, '*'));
            EXPECT_EQ(log.Lines()[2],
                      "Error: Can't find appropriate sound driver, or it can't be initialized.");
            EXPECT_EQ(log.Lines()[3], std::string(62, '*'));
        }
        EngineParts::UpdateSoundDriver(); // harmless with or without a driver
    }
}
