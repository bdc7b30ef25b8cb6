// The difference scene on the game's own layout, particles and sounds: the twin point of every
// mirror mode, finds on either half, the clicks that are no game clicks, the differences-left
// label and the completion it leads to, the circles of found differences, the hint and its
// charge, the grey half on the software renderer, saving and resuming, and the beach played to
// the end.
#include "game/scenes/SceneMirror.h"
#include "framework/widgets/Button.h"
#include "game/minigames/MiniGame.h"
#include "game/scenes/SceneFeedback.h"

#include "engine/core/EngineParts.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/graphics/render/RenderSystemSoftware.h"
#include "engine/xml/Conversions.h"
#include "framework/app/Game.h"
#include "framework/core/ImageProperty.h"
#include "framework/core/Player.h"
#include "framework/dialogs/Dialog.h"
#include "framework/particles/Emitter.h"
#include "framework/widgets/Label.h"
#include "game/shell/GameFlow.h"
#include "game/shell/GamePlayer.h"
#include "game/shell/ReefRunnerGame.h"
#include "game/shell/ReefRunnerScript.h"
#include "tests/framework/core/FwTestSupport.h"
#include "tests/framework/core/GameDataFixture.h"
#include "tests/game/scenes/SceneTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using HLF::Control;
using LLF::WString;
using LLFTest::LogCapture;
using LLFTest::TempDir;
namespace fs = std::filesystem;

// One difference of a made-up scene: a 20 x 20 opaque picture at (x, y) of the screen.
struct Diff {
    std::string text; // "Left-Crab", "Right-Flag"
    int x, y;
    std::string image = {}; // the picture's name; empty: one of its own
};

class SceneMirrorTest : public SceneTest::BuiltDataGame {
protected:
    void DropScene() override { Drop(); }

    // A scene folder: an 800 x 600 background, the halves "Left" (id_2) and "Right" (id_3), then
    // the differences (ids "id_4" on, in order), each with a picture of its own.
    std::string WriteScene(const std::vector<Diff>& diffs) {
        const std::string folder = data.Path() + "made/";
        fs::create_directories(folder);
        SceneTest::WriteLayer(folder + "bg.png", 800, 600, {0, 0, 800, 600});
        SceneTest::WriteLayer(folder + "half.png", 400, 600, {0, 0, 400, 600});
        SceneTest::WriteLayer(folder + "diff.png", 20, 20, {0, 0, 20, 20});
        std::string view =
            R"(<staticimage name="id_2" imageName="t_left" pos="0,0" doAlphaPixelCheck="true"/>)"
            R"(<staticimage name="id_3" imageName="t_right" pos="400,0" doAlphaPixelCheck="true"/>)";
        std::string resources = R"(<object id="id_1" type="background" text="LevelBase" dims="800,600"/>)"
                                R"(<object id="id_2" type="staticobj" text="Left" dims="400,600"/>)"
                                R"(<object id="id_3" type="staticobj" text="Right" dims="400,600"/>)";
        std::string assets = "<image name=\"t_bg\" src=\"" + folder +
                             "bg.png\"/><image name=\"t_left\" src=\"" + folder +
                             "half.png\"/><image name=\"t_right\" src=\"" + folder + "half.png\"/>";
        for (size_t i = 0; i < diffs.size(); ++i) {
            const Diff& d = diffs[i];
            const std::string id = "id_" + std::to_string(i + 4);
            const std::string image = d.image.empty() ? "t_" + id : d.image;
            view += "<staticimage name=\"" + id + "\" imageName=\"" + image + "\" pos=\"" +
                    std::to_string(d.x) + "," + std::to_string(d.y) + "\" doAlphaPixelCheck=\"true\"/>";
            resources +=
                "<object id=\"" + id + "\" type=\"staticobj\" text=\"" + d.text + "\" dims=\"20,20\"/>";
            if (assets.find("\"" + image + "\"") == std::string::npos)
                assets += "<image name=\"" + image + "\" src=\"" + folder + "diff.png\"/>";
        }
        LLFTest::WriteFileBytes(
            folder + "scene.xml",
            "<game><scene><view><staticimage name=\"id_1\" imageName=\"t_bg\" pos=\"0,0\">" + view +
                "<control name=\"id_frontplane\" size=\"800,600\" renderable=\"false\" "
                "actionsInvisible=\"true\"/></staticimage></view><animations/><resources>" +
                resources + "</resources></scene><assets><SceneAssets>" + assets +
                "</SceneAssets></assets></game>");
        return folder;
    }
    RR::SceneMirror* Open(const std::string& folder, const RR::GameSceneEntry& entry = {}) {
        Drop();
        scene = PlaceScene<RR::SceneMirror>(folder, entry, &heard, u"episode_harbour.beach.Sandy Beach");
        Frames(30, 10);
        EXPECT_EQ(scene->GetState(), RR::SCENE_STATE_READY);
        return scene;
    }
    RR::SceneMirror* OpenMode(const std::vector<Diff>& diffs, const char16_t* mode) {
        RR::GameSceneEntry entry;
        entry.mode = mode;
        return Open(WriteScene(diffs), entry);
    }
    void Drop() { RemoveScene(scene); }
    void Frames(int count, uint32_t dt) {
        for (int i = 0; i < count; ++i)
            game->UpdateFrame(dt);
    }
    // Plays until the scene's own clock moved by ms (frames after a find run with no time).
    void Play(uint32_t ms) {
        const uint32_t until = scene->GetLevelTime() + ms;
        for (int guard = 0; scene->GetLevelTime() < until && guard < 100000; ++guard)
            game->UpdateFrame(std::min<uint32_t>(10, until - scene->GetLevelTime()));
    }
    void Click(float x, float y) { scene->DispatchSceneInput(LLF::MSG_MOUSE_UP, {x, y}); }
    bool Found(const char16_t* id) { return scene->GetObject(id)->IsFound(); }
    int32_t Gold() const { return RR::GetScript()->GetPlayer().GetGold(); }
    WString Text(const WString& name) const {
        auto* label = dynamic_cast<HLF::Label*>(scene->GetUiControl(name));
        return label ? label->GetText() : u"<none>";
    }
    WString Saved(const WString& key) const {
        WString value;
        HLF::Player(u"").GetVar(scene->GetSavePath(), key, value);
        return value;
    }
    // Found-particle systems anywhere in the scene.
    // The middle of a found difference's circle, in the scene's pixels.
    LLF::PointF MarkCentre(const Control* mark) const {
        const LLF::PointF at = mark->GetAbsolutePos(), origin = scene->GetAbsolutePos();
        return LLF::PointF(at.x - origin.x + float(mark->GetSize().x) / 2,
                           at.y - origin.y + float(mark->GetSize().y) / 2);
    }
    size_t FoundBursts() {
        size_t count = 0;
        for (Control* c : scene->FindControlsByNamePart(u"MirrorSceneFound"))
            count += c->Is<HLF::Emitter>();
        return count;
    }

    TempDir data;
    RR::SceneMirror* scene = nullptr;
    FwTest::Recorder heard;
};

std::vector<Diff> SevenDiffs() {
    std::vector<Diff> diffs;
    for (int i = 0; i < 7; ++i)
        diffs.push_back(
            {(i % 2 ? "Right-D" : "Left-D") + std::to_string(i), (i % 2 ? 420 : 20) + 40 * i, 40});
    return diffs;
}

TEST_F(SceneMirrorTest, TwinPointShowsTheSameSpotOfThePictureInEveryMode) {
    struct Case {
        const char16_t* mode;
        LLF::PointF point, twin;
    };
    const Case cases[] = {
        {u"", {50, 20}, {450, 20}},
        {u"", {450, 20}, {50, 20}},
        {u"", {400, 300}, {0, 300}}, // the seam belongs to the right half
        {u"", {399.5f, 300}, {799.5f, 300}},
        {u"flip_horizontal_left", {100, 300}, {700, 300}},
        {u"flip_horizontal_left", {700, 300}, {100, 300}},
        {u"flip_horizontal_right", {100, 300}, {700, 300}},
        {u"flip_horizontal_right", {500, 300}, {300, 300}},
        {u"flip_vertical_right", {500, 100}, {100, 500}},
        {u"flip_vertical_right", {100, 500}, {500, 100}},
        {u"flip_vertical_left", {100, 100}, {500, 500}},
        {u"flip_horizontal_right flip_vertical_right", {100, 100}, {700, 500}},
        {u"flip_horizontal_right make_grey_right", {120, 40}, {680, 40}},
    };
    const std::string folder = WriteScene({});
    for (const Case& c : cases) {
        SCOPED_TRACE(LLF::ToUtf8(c.mode) + " " + std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        RR::GameSceneEntry entry;
        entry.mode = c.mode;
        if (!scene || scene->GetMode() != c.mode)
            Open(folder, entry);
        EXPECT_EQ(scene->TwinPoint(c.point), c.twin);
        EXPECT_EQ(scene->TwinPoint(c.twin), c.point);
    }
    // The second cursor follows on the twin point above the panel only.
    Control* cursor = scene->GetSecondCursor();
    ASSERT_NE(cursor, nullptr);
    scene->DispatchSceneInput(LLF::MSG_MOUSE_MOVE, {120, 557});
    EXPECT_TRUE(cursor->IsVisible());
    EXPECT_EQ(cursor->GetPos(), LLF::PointF(680, 557));
    EXPECT_EQ(cursor->GetAlpha(), 164);
    scene->DispatchSceneInput(LLF::MSG_MOUSE_MOVE, {120, 557.5f});
    EXPECT_FALSE(cursor->IsVisible());
}

// A difference is found from either half, also when its half is mirrored, and sparkles on both.
TEST_F(SceneMirrorTest, DifferencesAreFoundOnEitherHalf) {
    // Mirrored about the left half's centre line, the difference drawn at x 20..39 shows at 360..379.
    OpenMode({{"Left-Crab", 20, 40}, {"Right-Flag", 700, 300}}, u"flip_horizontal_left");
    EXPECT_EQ(scene->FindSceneControl(u"id_4")->GetPos(), LLF::PointF(360, 40));
    EXPECT_EQ(scene->FindSceneControl(u"id_5")->GetPos(), LLF::PointF(700, 300));
    struct Case {
        LLF::PointF at;
        const char16_t* id;
    };
    // The twin of (430, 50) in the right half is (370, 50) on the mirrored difference; the twin
    // of (90, 310) is the right-hand difference at (710, 310).
    for (const Case c : {Case{{430, 50}, u"id_4"}, Case{{90, 310}, u"id_5"}}) {
        SCOPED_TRACE(LLF::ToUtf8(c.id));
        const int32_t gold = Gold();
        const size_t bursts = FoundBursts();
        Play(100);
        Click(c.at.x, c.at.y);
        EXPECT_TRUE(Found(c.id));
        EXPECT_EQ(Gold() - gold, 5);
        EXPECT_EQ(FoundBursts() - bursts, 2u);
    }
    EXPECT_EQ(scene->GetDifferencesFound(), 2);
    EXPECT_EQ(scene->GetGoldEarned(), 10);
    // The found difference fades out where it was; a circle rings its spot on both halves.
    Frames(260, 10);
    EXPECT_EQ(scene->FindSceneControl(u"id_4")->GetAlpha(), 0);
    for (const Case c : {Case{{370, 50}, u"id_4"}, Case{{710, 310}, u"id_5"}}) {
        SCOPED_TRACE(LLF::ToUtf8(c.id));
        const std::vector<Control*> marks = scene->GetFoundMarks(c.id);
        ASSERT_EQ(marks.size(), 2u);
        EXPECT_EQ(MarkCentre(marks[0]), c.at);
        EXPECT_EQ(MarkCentre(marks[1]), scene->TwinPoint(c.at));
        EXPECT_EQ(marks[1]->GetAlpha(), 255);
    }

    // Two differences showing one picture: both move, the picture turns over once.
    OpenMode({{"Left-A", 20, 40, "t_shared"}, {"Left-B", 100, 40, "t_shared"}}, u"flip_horizontal_left");
    EXPECT_EQ(scene->FindSceneControl(u"id_4")->GetPos(), LLF::PointF(360, 40));
    EXPECT_EQ(scene->FindSceneControl(u"id_5")->GetPos(), LLF::PointF(280, 40));
    auto* picture = dynamic_cast<HLF::ImageProperty*>(scene->FindSceneControl(u"id_4"));
    ASSERT_NE(picture, nullptr);
    // The layer's colour changes along x: its first column now holds what was its last.
    EXPECT_EQ(picture->GetImage()->GetPixel(0, 0), LLF::Color(uint8_t(40 + 20 * 19), 120, 200, 255));
}

// Clicks that are no finds: a half alone or a found spot is a wrong click; the panel, the
// seam's blank twin and points off the screen are no game clicks at all.
TEST_F(SceneMirrorTest, ClicksOnHalvesPanelSeamAndOutsideAreNoFinds) {
    OpenMode({{"Right-Flag", 420, 100}}, u"");
    Frames(120, 10); // the panel has risen into place
    Control* black = scene->FindChild(u"black_control");
    ASSERT_NE(black, nullptr);
    struct Case {
        const char* what;
        LLF::PointF at;
        bool wrong;
    };
    const Case cases[] = {
        {"bottom panel", {300, 570}, false},
        {"off the screen", {810, 110}, false}, // its twin would be the difference
        {"above the screen", {30, -5}, false},
        {"a half alone", {200, 300}, true},
        {"the seam", {400, 300}, true},
        {"just above the panel", {300, 559}, true},
        {"the hint button above the planks", {760, 545}, false},
        {"the map button above the planks", {40, 545}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(WriteScene({{"Right-Flag", 420, 100}}));
        Frames(120, 10);
        Play(1100);
        for (int i = 0; i < 4; ++i) {
            Play(100);
            Click(c.at.x, c.at.y);
        }
        EXPECT_FALSE(Found(u"id_4"));
        EXPECT_EQ(scene->FindChild(u"black_control")->IsVisible(), c.wrong);
        // A wrong click shows its cross at the pointer.
        EXPECT_EQ(scene->FindChild(u"WrongClickCross") != nullptr, c.wrong);
    }
    // The round map button leaves for the map.
    auto* map = dynamic_cast<HLF::Button*>(scene->GetUiControl(u"scenemirror_ui_button_map"));
    ASSERT_NE(map, nullptr);
    Frames(320, 10);
    map->Click();
    EXPECT_FALSE(map->IsEnabled());
    Frames(60, 10);
    EXPECT_EQ(heard.Count(scene, int(RR::SceneMsg::ShowMap)), 1u);
}

// The hint button stays in sight while its ring fills; a hint rings the difference for more than
// two seconds.
TEST_F(SceneMirrorTest, HintChargesInSightAndPointsAtADifference) {
    OpenMode({{"Right-Flag", 620, 100}}, u"");
    Control* hint = scene->GetUiControl(u"scenemirror_ui_button_hint");
    auto* ring = dynamic_cast<RR::HintChargeRing*>(scene->GetHintChargeRing());
    ASSERT_TRUE(hint && ring);
    EXPECT_FALSE(hint->IsEnabled());
    EXPECT_TRUE(ring->IsVisible());
    Play(10000);
    EXPECT_NEAR(ring->GetCharge(), 0.2f, 0.02f);
    EXPECT_EQ(hint->GetAlpha(), 255);
    Play(40100);
    EXPECT_TRUE(hint->IsEnabled());
    EXPECT_FALSE(ring->IsVisible());

    scene->UseHint();
    EXPECT_FALSE(hint->IsEnabled());
    EXPECT_TRUE(ring->IsVisible());
    Control* plane = scene->FindSceneControl(u"id_frontplane");
    Control* pointer = plane->FindChild(u"HintPointer");
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(LLF::PointF(pointer->GetPos().x + 48, pointer->GetPos().y + 48), LLF::PointF(630, 110));
    Frames(250, 10);
    EXPECT_NE(plane->FindChild(u"HintPointer"), nullptr);
    Frames(60, 10);
    EXPECT_EQ(plane->FindChild(u"HintPointer"), nullptr);
}

// Seven differences: "4/7" after three finds, "0/7" after the last, then the mini-game state
// 1.5 s later, whatever runs meanwhile (coins counting, the in-game menu opened and closed).
TEST_F(SceneMirrorTest, LabelCountsDownAndTheLastFindCompletesTheLevel) {
    RR::GameSceneEntry entry;
    entry.miniGame = u"barrels";
    Open(WriteScene(SevenDiffs()), entry);
    const WString prefix = game->GetStringVar(u"scenemirror_diff_left");
    EXPECT_EQ(Text(u"scenemirror_ui_diffleft_label"), prefix + u"7/7");
    for (int i = 0; i < 3; ++i)
        Click(25.0f + 40 * float(i) + (i % 2 ? 400 : 0), 45);
    EXPECT_EQ(Text(u"scenemirror_ui_diffleft_label"), prefix + u"4/7");
    scene->SaveProgress();
    EXPECT_EQ(Saved(u"scene_progress"), u"37.5"); // 3 of 7 and the mini-game
    for (int i = 3; i < 7; ++i) {
        Play(200);
        Click(25.0f + 40 * float(i) + (i % 2 ? 400 : 0), 45);
    }
    EXPECT_EQ(Text(u"scenemirror_ui_diffleft_label"), prefix + u"0/7");
    // The scene-cleared banner fills the wait. The coin counter ends 1 s after the last find; it
    // does not restart the wait.
    Control* cleared = scene->FindChild(u"SceneCleared");
    ASSERT_NE(cleared, nullptr);
    auto* banner = dynamic_cast<HLF::Label*>(cleared->FindControl(u"SceneClearedLabel"));
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->GetText(), game->GetStringVar(u"scene_cleared"));
    Frames(148, 10);
    EXPECT_FALSE(log.Contains("SCENEMIRROR_STATE_STARTMINIGAME"));
    EXPECT_NE(scene->FindChild(u"SceneCleared"), nullptr);
    Frames(3, 10);
    EXPECT_TRUE(log.Contains("SceneMirror::DoState() - SCENEMIRROR_STATE_STARTMINIGAME"));
    EXPECT_EQ(scene->FindChild(u"SceneCleared"), nullptr);
    // The mini-game runs over the scene; skipping it (usable after 30 s) completes the level.
    ASSERT_TRUE(scene->IsMiniGameRunning());
    EXPECT_FALSE(log.Contains("SCENEMIRROR_STATE_LEVELCOMPLETE"));
    SceneTest::SkipMiniGame(*scene, [&](int n) { Frames(n, 10); });
    EXPECT_TRUE(scene->IsMiniGameWon());
    EXPECT_TRUE(log.Contains("SceneMirror::DoState() - SCENEMIRROR_STATE_LEVELCOMPLETE"));

    // The menu asked for right after the last find stays shut: the level ends on time, once.
    RR::GetScript()->GetPlayer().ResetProgress();
    Open(WriteScene(SevenDiffs()));
    for (int i = 0; i < 7; ++i)
        Click(25.0f + 40 * float(i) + (i % 2 ? 400 : 0), 45);
    log.Clear();
    Frames(10, 10);
    scene->OpenInGameMenu();
    Frames(10, 10);
    EXPECT_EQ(scene->GetInGameMenu(), nullptr);
    Control* menuButton = scene->GetUiControl(u"scenemirror_ui_button_menu");
    ASSERT_NE(menuButton, nullptr);
    EXPECT_FALSE(menuButton->IsEnabled());
    Frames(220, 10); // 1.5 s, then 0.8 s without a mini-game
    EXPECT_EQ(log.Count("SceneMirror::DoState() - SCENEMIRROR_STATE_LEVELCOMPLETE"), 1u);
}

// The difference scene shares the rule of the hidden-object scene: after the last find the menu
// and hint clicks already on their way change nothing, and a menu opened over the mini-game's
// ending only delays the level's end until it is closed.
TEST_F(SceneMirrorTest, TheLevelEndsOnceWhateverIsClickedAfterTheLastFind) {
    for (const bool withMiniGame : {false, true})
        for (const char16_t* button : {u"scenemirror_ui_button_menu", u"scenemirror_ui_button_hint"}) {
            SCOPED_TRACE(LLF::ToUtf8(button) + (withMiniGame ? " during the mini-game's ending" : ""));
            RR::GetScript()->GetPlayer().ResetProgress();
            RR::GameSceneEntry entry;
            if (withMiniGame)
                entry.miniGame = u"barrels";
            Open(WriteScene(SevenDiffs()), entry);
            for (int i = 0; i < 7; ++i)
                Click(25.0f + 40 * float(i) + (i % 2 ? 400 : 0), 45);
            log.Clear();
            heard.entries.clear();
            if (withMiniGame) {
                Frames(160, 10);
                RR::MiniGame* miniGame = SceneTest::FindMiniGame(*scene);
                ASSERT_NE(miniGame, nullptr);
                Frames(3100, 10);
                miniGame->GetSkipButton()->Send(
                    LLF::Message(miniGame->GetSkipButton(), HLF::ButtonMsg::Clicked));
                Frames(50, 10);
                // The mini-game's own menu button changes nothing once it is won.
                miniGame->GetMenuButton()->Send(
                    LLF::Message(miniGame->GetMenuButton(), HLF::ButtonMsg::Clicked));
            }
            Frames(10, 10);
            scene->OnHintRecharged();
            Control* control = scene->GetUiControl(button);
            ASSERT_NE(control, nullptr);
            EXPECT_FALSE(control->IsEnabled());
            control->Send(LLF::Message(control, HLF::ButtonMsg::Clicked));
            Frames(500, 10);
            if (HLF::Dialog* menu = scene->GetInGameMenu()) {
                EXPECT_FALSE(log.Contains("SCENEMIRROR_STATE_LEVELCOMPLETE"));
                menu->OnOk();
            }
            Frames(300, 10);
            EXPECT_EQ(log.Count("SceneMirror::DoState() - SCENEMIRROR_STATE_LEVELCOMPLETE"), 1u);
            ASSERT_NE(scene->GetLevelCompleteDialog(), nullptr);
            scene->GetLevelCompleteDialog()->OnOk();
            Frames(100, 10);
            EXPECT_EQ(heard.Count(scene, int(RR::SceneMsg::LevelComplete)), 1u);
            EXPECT_EQ(heard.Count(scene, int(RR::SceneMsg::ShowMap)), 0u);
        }
}

// A grey half on the software renderer: grey pixels on the right, colours on the left.
TEST_F(SceneMirrorTest, GreyHalfIsDrawnGrey) {
    LLF::RenderSystemSoftware& r = LLF::RenderSystemSoftware::GetInstance();
    LLF::RenderSettings settings;
    settings.filtering = false;
    settings.vsync = false;
    ASSERT_TRUE(r.Init(settings));
    LLF::RendersManager::GetInstance().SetCurrent(&r);
    OpenMode({}, u"make_grey_right");
    ASSERT_TRUE(r.BeginFrame());
    r.Clear(LLF::Color(0, 0, 0, 255), true, true);
    game->GetRootControl().Draw(&r, nullptr);
    auto pixel = [&](int x, int y) { return r.GetFramebuffer()[size_t(y) * 800 + size_t(x)]; };
    auto isGrey = [](uint32_t p) {
        return (p & 0xff) == ((p >> 8) & 0xff) && ((p >> 8) & 0xff) == ((p >> 16) & 0xff);
    };
    for (int y : {30, 200, 500})
        for (int x : {30, 150, 350}) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            EXPECT_FALSE(isGrey(pixel(x, y)));
            EXPECT_TRUE(isGrey(pixel(x + 400, y)));
            EXPECT_NE(pixel(x + 400, y) & 0xffffff, 0u);
        }
    r.EndFrame();
    Drop();
    LLF::RendersManager::GetInstance().SetCurrent(nullptr);
    r.Shutdown();
}

// Leaving saves; coming back shows the found differences gone at once, without particles, and
// keeps the counters and the gold. The in-game menu's resume is entered once.
TEST_F(SceneMirrorTest, SaveAndResumeKeepFindsAndGold) {
    const std::string folder = WriteScene(SevenDiffs());
    Open(folder);
    Play(2000);
    Click(25, 45);
    Play(700);
    Click(465, 45);
    Frames(120, 10);
    scene->SaveProgress();
    EXPECT_EQ(Saved(u"id_4"), u"_found_");
    EXPECT_EQ(Saved(u"id_5"), u"_found_");
    EXPECT_EQ(Saved(u"id_6"), u"");
    EXPECT_EQ(Saved(u"stats_diffsFound"), u"2");
    EXPECT_EQ(Saved(u"stats_goldEarned"), u"10");
    EXPECT_EQ(Saved(u"stats_fastestSearch"), u"700");
    EXPECT_EQ(Saved(u"stats_levelTime"), LLF::ToString(int(scene->GetLevelTime())));
    const uint32_t levelTime = scene->GetLevelTime();
    const int32_t gold = Gold();
    EXPECT_EQ(gold, 10);

    Open(folder);
    for (const char16_t* id : {u"id_4", u"id_5"}) {
        EXPECT_TRUE(Found(id));
        EXPECT_EQ(scene->FindSceneControl(id)->GetAlpha(), 0);
    }
    EXPECT_EQ(FoundBursts(), 0u);
    // The circles are back on both halves at once; nothing else is ringed.
    for (const char16_t* id : {u"id_4", u"id_5"}) {
        const std::vector<Control*> marks = scene->GetFoundMarks(id);
        ASSERT_EQ(marks.size(), 2u);
        for (const Control* mark : marks)
            EXPECT_EQ(mark->GetAlpha(), 255);
    }
    EXPECT_TRUE(scene->GetFoundMarks(u"id_6").empty());
    EXPECT_EQ(scene->GetDifferencesFound(), 2);
    EXPECT_EQ(scene->GetGoldEarned(), 10);
    EXPECT_EQ(Gold(), gold);
    EXPECT_EQ(Text(u"scenemirror_ui_goldcoins_label"), u"10");
    EXPECT_EQ(Text(u"scenemirror_ui_diffleft_label"), game->GetStringVar(u"scenemirror_diff_left") + u"5/7");
    EXPECT_GE(scene->GetLevelTime(), levelTime);

    // Paused in the menu, then back: the resume state once, however long the scene sits still.
    log.Clear();
    scene->OpenInGameMenu();
    Frames(5, 10);
    ASSERT_NE(scene->GetInGameMenu(), nullptr);
    const uint32_t paused = scene->GetLevelTime();
    Frames(50, 10);
    EXPECT_EQ(scene->GetLevelTime(), paused);
    scene->GetInGameMenu()->OnOk();
    Frames(500, 10);
    EXPECT_EQ(log.Count("SCENEMIRROR_STATE_SETREADY"), 1u);
    EXPECT_EQ(scene->GetState(), RR::SCENE_STATE_READY);
    EXPECT_GT(scene->GetLevelTime(), paused);
}

// The beach the build made, played through: every difference clicked on its twin in the other
// half (the right half is mirrored and grey), then (its mini-game not made yet) level complete.
TEST_F(SceneMirrorTest, BeachPlaysToLevelComplete) {
    RR::GameFlow flow;
    ASSERT_TRUE(flow.Load(u"scripts/game/gameflow.xml"));
    const std::optional<RR::GameSceneEntry> entry = flow.FindScene(u"episode_harbour", u"beach");
    ASSERT_TRUE(entry.has_value());
    Open("scenes/beach/", *entry);
    EXPECT_EQ(scene->CountDifferences(), 7);

    const std::vector<RR::SceneObject> objects = scene->GetObjects();
    std::vector<Control*> differences;
    for (const RR::SceneObject& object : objects)
        if (object.text.find(u'-') != WString::npos)
            differences.push_back(scene->FindSceneControl(object.id));
    const auto hitsOtherDifference = [&](const std::vector<Control*>& hits, const Control* control) {
        return std::any_of(hits.begin(), hits.end(), [&](Control* hit) {
            return hit != control &&
                   std::find(differences.begin(), differences.end(), hit) != differences.end();
        });
    };
    for (const RR::SceneObject& object : objects) {
        if (object.text.find(u'-') == WString::npos)
            continue;
        Control* control = scene->FindSceneControl(object.id);
        ASSERT_NE(control, nullptr);
        const LLF::PointF pos = control->GetAbsolutePos();
        const LLF::Point size = control->GetSize();
        bool clicked = false;
        // A point of the difference whose twin lies on no other difference (the flag added on the
        // left may stand where the roof changed on the right).
        for (int y = 1; y < size.y && !clicked; y += 2)
            for (int x = 1; x < size.x && !clicked; x += 2) {
                const LLF::PointF at(pos.x + float(x) + 0.5f, pos.y + float(y) + 0.5f);
                const auto hits = scene->GetHitControls(at);
                if (std::find(hits.begin(), hits.end(), control) == hits.end() ||
                    hitsOtherDifference(hits, control) ||
                    hitsOtherDifference(scene->GetHitControls(scene->TwinPoint(at)), control))
                    continue;
                Play(200);
                Click(scene->TwinPoint(at).x, scene->TwinPoint(at).y);
                clicked = true;
            }
        ASSERT_TRUE(clicked) << LLF::ToUtf8(object.id);
        EXPECT_TRUE(scene->GetObject(object.id)->IsFound()) << LLF::ToUtf8(object.text);
    }
    EXPECT_EQ(scene->CountFoundDifferences(), 7);
    Frames(300, 10);
    ASSERT_TRUE(scene->IsMiniGameRunning());
    SceneTest::SkipMiniGame(*scene, [&](int n) { Frames(n, 10); });
    EXPECT_TRUE(log.Contains("SceneMirror::DoState() - SCENEMIRROR_STATE_LEVELCOMPLETE"));
    EXPECT_TRUE(RR::GetScript()->GetPlayer().IsSceneComplete(u"episode_harbour", u"beach"));
    EXPECT_EQ(Saved(u"scene_progress"), u"100"); // the mini-game counts as one more
    HLF::Dialog* dialog = scene->GetLevelCompleteDialog();
    ASSERT_NE(dialog, nullptr);
    // A power-up tutorial closed over the dialog goes back to the dialog, not to play.
    scene->SetState(RR::SCENEMIRROR_STATE_SETREADY, 0);
    const uint32_t levelTime = scene->GetLevelTime();
    Frames(50, 10);
    EXPECT_EQ(scene->GetState(), RR::SCENEMIRROR_STATE_LEVELCOMPLETE);
    EXPECT_EQ(scene->GetLevelTime(), levelTime);
    EXPECT_FALSE(scene->GetUiControl(u"scenemirror_ui_button_menu")->IsEnabled());
    dialog->OnOk();
    Frames(60, 10);
    EXPECT_EQ(heard.Count(scene, int(RR::SceneMsg::LevelComplete)), 1u);
    for (const std::string& line : log.Lines())
        EXPECT_TRUE(line.find("Can't create") == std::string::npos &&
                    (line.find("Error") == std::string::npos ||
                     line.find("Can't show tutorial") != std::string::npos))
            << line;
}

} // namespace
