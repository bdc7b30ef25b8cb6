// The splash screen inside a game without a window: the pictures' sequence frame by frame, the
// skip rules for key and mouse releases, and configurations that show nothing.
#include "framework/menus/SplashScreen.h"

#include "engine/core/EngineParts.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/platform/AppWindow.h"
#include "engine/xml/XmlDoc.h"
#include "framework/app/Game.h"
#include "framework/widgets/StaticImage.h"
#include "tests/framework/core/FwTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using HLF::SplashScreen;
using LLF::WString;
using LLFTest::LogCapture;

namespace {

constexpr uint32_t kFrame = 10;

class SplashScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LLF::EngineParts::RegisterImageCodecs(); }
    void SetUp() override {
        oldDir_ = LLF::OS_GetCurrentDir();
        ASSERT_TRUE(LLF::OS_SetCurrentDir(data.WPath()));
        game = std::make_unique<HLF::Game>();
        game->OnActivate();
        game->SetClearColor(false, LLF::Color(1, 2, 3, 4));
        // Two pictures of different sizes, so the one shown can be told apart.
        for (auto [name, w, h] : {std::tuple{"a.png", 40, 30}, std::tuple{"b.png", 50, 20}}) {
            LLF::Image picture(w, h, LLF::IMGFORMAT_R8G8B8A8);
            ASSERT_TRUE(LLF::ImagesManager::GetInstance().SaveImage(&picture, data.WFile(name)));
        }
    }
    void TearDown() override {
        splash.reset();
        game.reset();
        LLF::OS_SetCurrentDir(oldDir_);
    }
    // A splash screen on the configuration of `xml`, forced into state 0 at t = 0.
    void Start(const WString& xml) {
        LLF::XmlDoc doc;
        ASSERT_TRUE(doc.Parse(xml));
        splash = std::make_unique<SplashScreen>(&listener, doc.GetRoot()->FirstChild());
        StartMade();
    }
    void StartMade() {
        game->SetCurrentStateMachine(splash.get());
        now = 0;
        timeline.clear();
        splash->ForceState(0);
        Record();
    }
    // Frames of 10 ms until t = `until`, or until the end.
    void RunTo(uint32_t until) {
        while (now < until && !Ended()) {
            now += kFrame;
            game->UpdateFrame(kFrame);
            Record();
        }
    }
    void Release(int code, const WString& text = u"SPACE") {
        LLF::AppWindow::GetInstance().Send(
            LLF::Message(&LLF::AppWindow::GetInstance(), code, 32, 0, 0, text));
    }
    bool Ended() const { return listener.Count(splash.get(), HLF::STATEMACHINE_MSG_NOTIFIED) > 0; }
    // "t: S<state> i<index>" whenever state or index changed after a frame, "t: end" at the end
    // message. The index moves on when a fade-out ends, the frame before the next picture's state 0.
    void Record() {
        std::string entry = Ended() ? "end"
                                    : "S" + std::to_string(splash->GetState()) + " i" +
                                          std::to_string(splash->GetVendorIndex());
        if (last_ != entry)
            timeline.push_back(std::to_string(now) + ": " + entry);
        last_ = entry;
    }
    HLF::StaticImage* Shown() const { return splash->GetVendorImage(); }

    LLFTest::TempDir data;
    std::unique_ptr<HLF::Game> game;
    FwTest::Recorder listener;
    std::unique_ptr<SplashScreen> splash;
    uint32_t now = 0;
    std::vector<std::string> timeline;

private:
    WString oldDir_;
    std::string last_;
};

// Picture a: appears over 200 ms, shown 500 ms; b: appears, shown 300 ms; each disappears over
// 100 ms. A comment among the pictures is not one.
WString TwoPictures(bool aSkippable = true, bool noLastFadeIn = false) {
    return WString(u"<splash fadeOutTime=\"0.2\" fadeInTime=\"0.1\" fadeColor=\"10,20,30\" noLastFadeIn=\"") +
           (noLastFadeIn ? u"true" : u"false") +
           u"\">"
           u"<vendor id=\"one\" image=\"a.png\" showTime=\"0.5\" canBeSkipped=\"" +
           (aSkippable ? u"true" : u"false") +
           u"\"/><!-- a note -->"
           u"<vendor id=\"two\" image=\"b.png\" showTime=\"0.3\"/></splash>";
}

// The timeline of TwoPictures() left alone.
const std::vector<std::string> kFullRun = {"0: S0 i0",    "700: S1 i0",  "790: S1 i1", "800: S0 i1",
                                           "1290: S1 i1", "1380: S1 i2", "1390: end"};

} // namespace

// Each picture appears, stays, disappears; the next one follows; code 0 at the end, after which
// the vendor image is gone and the game's clear colour is back.
TEST_F(SplashScreenTest, PicturesFollowOneAnotherWithFades) {
    LogCapture log;
    Start(TwoPictures());
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->GetName(), u"SplashScreenVendorImg");
    EXPECT_EQ(game->GetGameLayer()->FindChild(u"SplashScreenVendorImg"), Shown());
    bool clear = false;
    LLF::Color colour;
    game->GetClearColor(clear, colour);
    EXPECT_TRUE(clear);
    EXPECT_EQ(colour, LLF::Color(10, 20, 30, 255));
    EXPECT_EQ(Shown()->GetSize(), LLF::Point(40, 30));
    EXPECT_EQ(Shown()->GetAlpha(), 0);
    RunTo(100);
    EXPECT_NEAR(Shown()->GetAlpha(), 127, 1); // half-way through the appearance
    RunTo(200);
    EXPECT_EQ(Shown()->GetAlpha(), 255);
    RunTo(740); // the fade-out started at 700 and has run 50 of its 100 ms
    EXPECT_NEAR(Shown()->GetAlpha(), 127, 1);
    RunTo(800);
    EXPECT_EQ(Shown()->GetSize(), LLF::Point(50, 20));
    EXPECT_EQ(Shown()->GetAlpha(), 12); // 10 ms of 200 into its appearance
    RunTo(5000);

    EXPECT_EQ(timeline, kFullRun);
    EXPECT_EQ(listener.Codes(splash.get()), std::vector<int>{HLF::STATEMACHINE_MSG_NOTIFIED});
    EXPECT_EQ(splash->GetVendorImage(), nullptr);
    EXPECT_EQ(game->GetGameLayer()->FindChild(u"SplashScreenVendorImg"), nullptr);
    game->GetClearColor(clear, colour);
    EXPECT_FALSE(clear);
    EXPECT_EQ(colour, LLF::Color(1, 2, 3, 4));
    EXPECT_EQ(log.Count("SplashScreen::DoState() - SPLASHSCREEN_STATE_SHOW"), 3u);
    EXPECT_EQ(log.Count("SplashScreen::DoState() - SPLASHSCREEN_STATE_HIDE"), 2u);
}

// A key or mouse release skips the current picture when it allows it: while it appears the next
// picture follows on the next frame without a fade-out, while it is shown its fade-out starts,
// while it disappears it is gone at once. With "noLastFadeIn" the last picture vanishes at once,
// skipped or not. Every release is logged.
TEST_F(SplashScreenTest, ReleasesSkipPicturesThatAllowIt) {
    struct Case {
        const char* what;
        bool aSkippable, noLastFadeIn;
        uint32_t at; // release time; 0 for none
        int code;
        int alphaAfter; // the vendor image's alpha right after the release; -1 unchecked
        std::vector<std::string> timeline;
    } cases[] = {
        {"appearing",
         true,
         false,
         100,
         LLF::MSG_KEY_UP,
         255,
         {"0: S0 i0", "110: S0 i1", "600: S1 i1", "690: S1 i2", "700: end"}},
        {"not skippable",
         false,
         false,
         100,
         LLF::MSG_MOUSE_UP,
         -1,
         {"0: S0 i0", "700: S1 i0", "790: S1 i1", "800: S0 i1", "1290: S1 i1", "1380: S1 i2", "1390: end"}},
        {"shown",
         true,
         false,
         400,
         LLF::MSG_MOUSE_UP,
         255,
         {"0: S0 i0", "410: S1 i0", "500: S1 i1", "510: S0 i1", "1000: S1 i1", "1090: S1 i2", "1100: end"}},
        {"disappearing",
         true,
         false,
         750,
         LLF::MSG_KEY_UP,
         0,
         {"0: S0 i0", "700: S1 i0", "760: S0 i1", "1250: S1 i1", "1340: S1 i2", "1350: end"}},
        {"last vanishes",
         true,
         true,
         0,
         0,
         -1,
         {"0: S0 i0", "700: S1 i0", "790: S1 i1", "800: S0 i1", "1290: S1 i2", "1300: end"}},
        {"last skipped appearing",
         true,
         true,
         900,
         LLF::MSG_KEY_UP,
         0,
         {"0: S0 i0", "700: S1 i0", "790: S1 i1", "800: S0 i1", "910: end"}},
        {"after the end",
         true,
         false,
         2000,
         LLF::MSG_KEY_UP,
         -1,
         {"0: S0 i0", "700: S1 i0", "790: S1 i1", "800: S0 i1", "1290: S1 i1", "1380: S1 i2", "1390: end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        listener.entries.clear();
        LogCapture log;
        Start(TwoPictures(c.aSkippable, c.noLastFadeIn));
        if (c.at) {
            RunTo(c.at);
            Release(c.code);
            if (c.alphaAfter >= 0) {
                ASSERT_NE(Shown(), nullptr);
                EXPECT_EQ(Shown()->GetAlpha(), c.alphaAfter);
            }
        }
        RunTo(5000);
        EXPECT_EQ(timeline, c.timeline);
        // Heard while the splash runs; after the end the window is no longer listened to.
        EXPECT_EQ(log.Count("SplashScreen - key up or mouse up message received. Key string: SPACE"),
                  c.at && c.at < 1390 ? 1u : 0u);
        EXPECT_EQ(listener.Count(splash.get(), HLF::STATEMACHINE_MSG_NOTIFIED), 1u);
    }
}

// Other window messages skip nothing.
TEST_F(SplashScreenTest, KeyDownsAndMovesSkipNothing) {
    Start(TwoPictures());
    RunTo(400);
    Release(LLF::MSG_KEY_DOWN);
    Release(LLF::MSG_MOUSE_MOVE);
    RunTo(5000);
    EXPECT_EQ(timeline, kFullRun);
}

// Whatever is wrong with the splash file, the splash screen ends at once with code 0 so that the
// game goes on: a missing or unreadable file (the game writes a default without pictures), a
// file whose root is not "splash" (one error line). A picture that does not load shows the
// placeholder for its times.
TEST_F(SplashScreenTest, BrokenOrMissingFilesEndAtOnce) {
    struct Case {
        const char* what;
        const char* file; // null: no file
        const char* errorLine;
    } cases[] = {
        {"missing", nullptr, nullptr},
        {"unreadable", "<splash fadeInTime=\"1\"><vendor", nullptr},
        {"wrong root", "<vendors><vendor image=\"a.png\"/></vendors>",
         "Error: Splash screen config doesn't have root splash item."},
        {"empty", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::create_directories(data.File("scripts"));
        std::filesystem::remove(data.File("scripts/splash.xml"));
        if (c.file)
            LLFTest::WriteFileBytes(data.File("scripts/splash.xml"), c.file);
        game = std::make_unique<HLF::Game>();
        game->OnActivate();
        game->LoadConfigDocs();
        listener.entries.clear();
        LogCapture log;
        splash = std::make_unique<SplashScreen>(&listener);
        splash->ForceState(0);
        EXPECT_EQ(listener.Codes(splash.get()), std::vector<int>{HLF::STATEMACHINE_MSG_NOTIFIED});
        EXPECT_EQ(game->GetGameLayer()->FindChild(u"SplashScreenVendorImg"), nullptr);
        EXPECT_EQ(log.Count("Error"), c.errorLine ? 1u : 0u);
        if (c.errorLine) {
            EXPECT_EQ(log.Count(c.errorLine), 1u);
        }
        splash.reset();
    }

    // A picture that cannot be loaded: the placeholder box for the same times.
    LogCapture log;
    Start(u"<splash fadeOutTime=\"0.2\" fadeInTime=\"0.1\"><vendor image=\"missing.png\" "
          u"showTime=\"0.5\"/></splash>");
    EXPECT_EQ(Shown()->GetImage(), nullptr);
    EXPECT_TRUE(Shown()->IsVisible());
    RunTo(5000);
    EXPECT_EQ(timeline, (std::vector<std::string>{"0: S0 i0", "700: S1 i0", "790: S1 i1", "800: end"}));
}

// Deleted before its end, the splash screen removes its picture and restores the clear colour,
// and sends nothing.
TEST_F(SplashScreenTest, DeletedEarlyCleansUp) {
    Start(TwoPictures());
    RunTo(300);
    splash.reset();
    EXPECT_EQ(game->GetGameLayer()->FindChild(u"SplashScreenVendorImg"), nullptr);
    bool clear = true;
    LLF::Color colour;
    game->GetClearColor(clear, colour);
    EXPECT_FALSE(clear);
    EXPECT_EQ(colour, LLF::Color(1, 2, 3, 4));
    EXPECT_TRUE(listener.entries.empty());
    game->SetCurrentStateMachine(nullptr);
    for (int i = 0; i < 20; ++i) // the game goes on without it
        game->UpdateFrame(kFrame);
    Release(LLF::MSG_KEY_UP);
}
