// The hidden-object scene on the game's own layout, particles and sounds: the list it chooses,
// the pixel-exact click walk, what a find pays, the wrong-click penalty, the hint recharge, the
// progress it saves and restores, the feedback on clicks and hints, and the harbour played to the
// end.
#include "game/scenes/SceneSeek.h"

#include "engine/core/EngineParts.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/xml/Conversions.h"
#include "framework/animation/ModifierFactory.h"
#include "framework/app/Game.h"
#include "framework/core/ControlFactory.h"
#include "framework/core/Player.h"
#include "framework/dialogs/Dialog.h"
#include "framework/dialogs/Dialogs.h"
#include "framework/particles/Emitter.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/Label.h"
#include "framework/widgets/Widgets.h"
#include "game/minigames/MiniGame.h"
#include "game/scenes/SceneFeedback.h"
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
#include <sstream>
#include <string>

namespace {

using HLF::Control;
using LLF::WString;
using LLFTest::LogCapture;
using LLFTest::TempDir;
namespace fs = std::filesystem;

// One object of a made-up scene: a 20 x 20 picture whose right half is transparent.
struct Obj {
    std::string type, text;
    int x, y;
};

class SceneSeekTest : public SceneTest::BuiltDataGame {
protected:
    void DropScene() override { Drop(); }

    // A scene folder with a 600 x 600 background and the objects (ids "id_2" on, in order).
    std::string WriteScene(const std::vector<Obj>& objects) {
        const std::string folder = data.Path() + "made/";
        fs::create_directories(folder);
        SceneTest::WriteLayer(folder + "bg.png", 600, 600, {0, 0, 600, 600});
        SceneTest::WriteLayer(folder + "obj.png", 20, 20, {0, 0, 10, 20});
        std::string view,
            resources = R"(<object id="id_1" type="background" text="LevelBase" dims="600,600"/>)";
        for (size_t i = 0; i < objects.size(); ++i) {
            const Obj& o = objects[i];
            const std::string id = "id_" + std::to_string(i + 2);
            view += "<staticimage name=\"" + id + "\" imageName=\"t_obj\" pos=\"" + std::to_string(o.x) +
                    "," + std::to_string(o.y) + "\" doAlphaPixelCheck=\"true\"/>";
            resources +=
                "<object id=\"" + id + "\" type=\"" + o.type + "\" text=\"" + o.text + "\" dims=\"20,20\"/>";
        }
        LLFTest::WriteFileBytes(
            folder + "scene.xml",
            "<game><scene><view><staticimage name=\"id_1\" imageName=\"t_bg\" pos=\"0,0\">" + view +
                "<control name=\"id_frontplane\" size=\"600,600\" renderable=\"false\"/>" +
                "</staticimage></view><animations/><resources>" + resources +
                "</resources></scene><assets><SceneAssets><image name=\"t_bg\" src=\"" + folder +
                "bg.png\"/><image name=\"t_obj\" src=\"" + folder +
                "obj.png\"/></SceneAssets></assets></game>");
        return folder;
    }
    // Loads the folder into a scene on the game layer and plays until it is ready.
    RR::SceneSeek* Open(const std::string& folder, const RR::GameSceneEntry& entry = {}) {
        Drop();
        scene = PlaceScene<RR::SceneSeek>(folder, entry, &heard);
        Frames(30, 10);
        EXPECT_EQ(scene->GetState(), RR::SCENE_STATE_READY);
        return scene;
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

    TempDir data;
    RR::SceneSeek* scene = nullptr;
    FwTest::Recorder heard;
};

std::vector<Obj> DistinctObjects(int count) {
    std::vector<Obj> objects;
    for (int i = 0; i < count; ++i)
        objects.push_back({"1", "Thing" + std::to_string(i), 20 + 30 * (i % 15), 20 + 30 * (i / 15)});
    return objects;
}

TEST_F(SceneSeekTest, ListTakesUpToTenTextsAndCountsSharedOnes) {
    struct Case {
        const char* what;
        std::vector<Obj> objects;
        const char16_t* mode;
        size_t groups;
    };
    std::vector<Obj> coins = {{"1", "Coin", 20, 20},
                              {"staticobj", "Post", 60, 20},
                              {"1", "Coin", 100, 20},
                              {"gold", "5", 140, 20},
                              {"1", "Coin", 180, 20}};
    const Case cases[] = {
        {"fifteen texts", DistinctObjects(15), u"", 10},
        {"three texts", DistinctObjects(3), u"", 3},
        {"three of one text", coins, u"", 1},
        {"three of one text, silhouettes", coins, u"silhouette", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RR::GameSceneEntry entry;
        entry.mode = c.mode;
        Open(WriteScene(c.objects), entry);
        ASSERT_EQ(scene->GetSearchList().size(), c.groups);
        std::vector<WString> texts;
        for (const RR::SearchGroup& group : scene->GetSearchList())
            texts.push_back(group.text);
        std::sort(texts.begin(), texts.end());
        EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end());
    }
    // The three coins: one entry counting down, then dimmed; in silhouette mode the entry holds
    // only the first coin and the others are never found.
    EXPECT_EQ(scene->GetSearchList()[0].ids, (std::vector<WString>{u"id_2"}));
    Click(185, 25);
    EXPECT_FALSE(scene->GetObject(u"id_6")->IsFound());

    Open(WriteScene(coins));
    EXPECT_EQ(scene->GetSearchList()[0].ids, (std::vector<WString>{u"id_2", u"id_4", u"id_6"}));
    Control* entry = scene->GetListEntryControl(0);
    EXPECT_EQ(Text(u"sceneseek_ui_itemname_01"), u"Coin(3)");
    Click(25, 25);
    EXPECT_EQ(Text(u"sceneseek_ui_itemname_01"), u"Coin(2)");
    Click(105, 25);
    EXPECT_EQ(Text(u"sceneseek_ui_itemname_01"), u"Coin");
    Click(185, 25);
    EXPECT_EQ(Text(u"sceneseek_ui_itemname_01"), u"Coin");
    Frames(110, 10);
    EXPECT_EQ(entry->GetAlpha(), 24);
}

TEST_F(SceneSeekTest, ClicksWalkTheVisiblePixelsAndFindsPay) {
    const std::vector<Obj> objects = {
        {"1", "Rope", 20, 20},     {"2", "Bell", 60, 20},         {"3", "Key", 100, 20},
        {"2.5", "Shell", 140, 20}, {"abc", "Stone", 180, 20},     {"gold", "10", 220, 20},
        {"2", "Hook", 260, 20},    {"staticobj", "Net", 260, 20}, {"1", "Boot", 594, 20},
    };
    Open(WriteScene(objects));
    ASSERT_EQ(scene->GetSearchList().size(), 7u);
    EXPECT_EQ(Text(u"sceneseek_ui_bottom_goldcoins"), u"0");

    // The transparent half of a listed object is a miss.
    Click(35, 25);
    EXPECT_FALSE(scene->GetObject(u"id_2")->IsFound());
    EXPECT_EQ(Gold(), 0);

    struct Case {
        float x;
        const char16_t* id;
        int32_t pays;
    };
    const Case cases[] = {
        {25, u"id_2", 7},   {65, u"id_3", 15}, {105, u"id_4", 22},
        {145, u"id_5", 18}, {185, u"id_6", 0}, {225, u"id_7", 10}, // the coin pays its worth
        {265, u"id_8", 15},                                        // under the scenery picture lying over it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(LLF::ToUtf8(c.id));
        const int32_t before = Gold();
        Play(100);
        Click(c.x, 25);
        EXPECT_TRUE(scene->GetObject(c.id)->IsFound());
        EXPECT_EQ(Gold() - before, c.pays);
    }
    EXPECT_EQ(scene->GetGoldEarned(), 87);
    // Finding again at a found spot goes on to what lies beneath: here the background, a miss.
    Click(25, 25);
    EXPECT_EQ(scene->GetGoldEarned(), 87);
    EXPECT_GE(scene->GetFastestSearch(), 100u);
    EXPECT_LT(scene->GetFastestSearch(), RR::SceneSeek::kUntouchedFastest);

    // The playing area ends at x = 603.
    Click(603.5f, 25);
    EXPECT_FALSE(scene->GetObject(u"id_10")->IsFound());
    Click(603, 25);
    EXPECT_TRUE(scene->GetObject(u"id_10")->IsFound());

    // The gold label counts up with separators, then shows the plain number.
    RR::GetScript()->GetPlayer().SetGold(1000);
    Frames(1, 10);
    scene->AddCoins(250, false, {0, 0});
    Frames(1, 500);
    const std::string counting = LLF::ToUtf8(Text(u"sceneseek_ui_bottom_goldcoins"));
    EXPECT_EQ(counting.rfind("1,", 0), 0u) << counting;
    Frames(60, 10);
    EXPECT_EQ(Text(u"sceneseek_ui_bottom_goldcoins"), u"1250");
    // Losing more than there is leaves none.
    scene->AddCoins(-5000, false, {0, 0});
    EXPECT_EQ(Gold(), 0);
    EXPECT_EQ(scene->GetGoldEarned(), 0);
}

TEST_F(SceneSeekTest, FourQuickWrongClicksBlackTheScreenOut) {
    struct Case {
        uint32_t apart;
        bool blackout;
    };
    for (const Case c : {Case{900, true}, Case{1100, false}}) {
        SCOPED_TRACE(c.apart);
        Open(WriteScene(DistinctObjects(2)));
        Control* black = scene->FindChild(u"black_control");
        ASSERT_NE(black, nullptr);
        Play(1100); // the load counts as the last wrong click
        for (int i = 0; i < 4; ++i) {
            EXPECT_FALSE(black->IsVisible()) << i;
            Play(c.apart);
            Click(300, 300);
        }
        EXPECT_EQ(black->IsVisible(), c.blackout);
    }
    // While the overlay shows, clicks do nothing; it is gone after three seconds.
    Open(WriteScene(DistinctObjects(2)));
    Play(1100);
    for (int i = 0; i < 4; ++i) {
        Play(100);
        Click(300, 300);
    }
    // A red cross shows at the pointer for a moment; the seconds of the penalty count down.
    Control* cross = scene->FindChild(u"WrongClickCross");
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(LLF::PointF(cross->GetPos().x + float(cross->GetSize().x) / 2,
                          cross->GetPos().y + float(cross->GetSize().y) / 2),
              LLF::PointF(300, 300));
    auto secondsShown = [&] {
        Control* countdown = scene->FindChild(u"PenaltyCountdown");
        auto* number = countdown
                           ? dynamic_cast<HLF::Label*>(countdown->FindControl(u"PenaltyCountdownNumber"))
                           : nullptr;
        return number ? LLF::ToUtf8(number->GetText()) : std::string("none");
    };
    EXPECT_EQ(secondsShown(), "3");
    Click(25, 25);
    EXPECT_FALSE(scene->GetObject(u"id_2")->IsFound());
    Frames(120, 10);
    EXPECT_EQ(scene->FindChild(u"WrongClickCross"), nullptr);
    EXPECT_EQ(secondsShown(), "2");
    Frames(100, 10);
    EXPECT_EQ(secondsShown(), "1");
    Frames(100, 10);
    EXPECT_EQ(secondsShown(), "none");
    EXPECT_FALSE(scene->FindChild(u"black_control")->IsVisible());
    Click(25, 25);
    EXPECT_TRUE(scene->GetObject(u"id_2")->IsFound());
}

TEST_F(SceneSeekTest, HintRechargesForFiftySecondsAndPointsOutAnUnfoundObject) {
    Open(WriteScene(DistinctObjects(3)));
    Control* hint = scene->GetUiControl(u"sceneseek_ui_button_hint");
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->IsEnabled());
    // The button stays in sight while its ring fills with the recharge.
    auto* ring = dynamic_cast<RR::HintChargeRing*>(scene->GetHintChargeRing());
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->IsVisible());
    EXPECT_LT(ring->GetCharge(), 0.01f);
    Play(25000);
    EXPECT_NEAR(ring->GetCharge(), 0.5f, 0.02f);
    EXPECT_EQ(ring->GetImageCell(), 12); // of 24
    EXPECT_EQ(hint->GetAlpha(), 255);
    Play(24000);
    EXPECT_TRUE(scene->IsHintRecharging());
    EXPECT_GT(ring->GetCharge(), 0.97f);
    Play(1500);
    EXPECT_FALSE(scene->IsHintRecharging());
    EXPECT_TRUE(hint->IsEnabled());
    EXPECT_FALSE(ring->IsVisible());

    Click(25, 25);
    Click(55, 25);
    scene->UseHint();
    EXPECT_EQ(scene->GetHintsUsed(), 1);
    EXPECT_FALSE(hint->IsEnabled());
    EXPECT_TRUE(ring->IsVisible());
    EXPECT_LT(ring->GetCharge(), 0.01f);
    Control* plane = scene->FindSceneControl(u"id_frontplane");
    // The glow and a ring closing in on it, both at the last unfound object's centre, for more
    // than two seconds.
    ASSERT_EQ(plane->GetChildsCount(), 2u);
    EXPECT_EQ(plane->GetChild(0)->GetPos(), LLF::PointF(90, 30));
    Control* pointer = plane->FindChild(u"HintPointer");
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(LLF::PointF(pointer->GetPos().x + 48, pointer->GetPos().y + 48), LLF::PointF(90, 30));
    Frames(250, 10);
    EXPECT_NE(plane->FindChild(u"HintPointer"), nullptr);
    Frames(250, 10); // both go
    EXPECT_EQ(plane->GetChildsCount(), 0u);
}

// Relaxed mode, the player's own setting: four quick wrong clicks never black the screen out,
// and the hint recharges in a third of the time.
TEST_F(SceneSeekTest, RelaxedModeDropsThePenaltyAndRechargesTheHintFaster) {
    struct Case {
        const char16_t* relaxed;
        bool blackout;
        uint32_t rechargeMs;
    };
    for (const Case c : {Case{u"false", true, 50000}, Case{u"true", false, 50000 / 3}}) {
        SCOPED_TRACE(LLF::ToUtf8(c.relaxed));
        ASSERT_TRUE(HLF::Player(u"").SetVar(HLF::kPlayerSettingsPath, RR::kRelaxedModeAttr, c.relaxed));
        Open(WriteScene(DistinctObjects(2)));
        Play(1100);
        for (int i = 0; i < 4; ++i) {
            Play(100);
            Click(300, 300);
        }
        EXPECT_EQ(scene->FindChild(u"black_control")->IsVisible(), c.blackout);
        // The recharge started with the scene, about 1.5 s ago.
        Frames(int(c.rechargeMs - 2500) / 10, 10);
        EXPECT_TRUE(scene->IsHintRecharging());
        Frames(200, 10);
        EXPECT_FALSE(scene->IsHintRecharging());
    }
}

// A finished scene played again starts afresh (a new list, every object and coin to find), and
// nothing it does lowers what was saved: left half done it keeps nothing, and finished it keeps
// the scene complete and replaces only the statistics it beat.
TEST_F(SceneSeekTest, ReplayStartsAfreshAndKeepsProgressAndBestStats) {
    std::vector<Obj> objects = DistinctObjects(3);
    objects.push_back({"gold", "5", 140, 20});
    const std::string folder = WriteScene(objects);
    const auto findAll = [&](uint32_t apart, bool withCoin) {
        for (int i = 0; i < 3; ++i) {
            Play(apart);
            Click(25.0f + 30 * float(i), 25);
        }
        if (withCoin)
            Click(145, 25);
        Frames(200, 10); // level complete 1.5 s after the last find
        ASSERT_NE(scene->GetLevelCompleteDialog(), nullptr);
    };
    Open(folder);
    EXPECT_FALSE(scene->IsReplay());
    findAll(5000, false);
    const std::vector<std::pair<WString, WString>> first = {
        {u"scene_progress", u"100"},
        {u"id_2", u"_found_"},
        {u"stats_hintsUsed", u"0"},
        {u"stats_goldEarned", u"21"},
        {u"stats_levelTime", Saved(u"stats_levelTime")},
        {u"stats_fastestSearch", Saved(u"stats_fastestSearch")},
        {u"stats_slowestSearch", Saved(u"stats_slowestSearch")},
        {u"searchList", Saved(u"searchList")}};
    for (const auto& [key, value] : first)
        EXPECT_EQ(Saved(key), value) << LLF::ToUtf8(key);
    EXPECT_GE(LLF::ToInt(Saved(u"stats_fastestSearch")), 5000);

    // Played again and left half done: fresh, and nothing of it is kept.
    Open(folder);
    EXPECT_TRUE(scene->IsReplay());
    for (const RR::SceneObject& object : scene->GetObjects())
        EXPECT_FALSE(object.IsFound()) << LLF::ToUtf8(object.id);
    EXPECT_EQ(scene->GetSearchList().size(), 3u);
    EXPECT_LT(scene->GetLevelTime(), 500u); // counted from the start again
    Play(300);
    Click(25, 25);
    scene->SaveProgress();
    for (const auto& [key, value] : first)
        EXPECT_EQ(Saved(key), value) << LLF::ToUtf8(key);

    // Played again to the end, quicker but with a hint and more gold: the better values replace
    // the saved ones, the others stay; the scene stays complete.
    Open(folder);
    const int32_t gold = Gold();
    scene->UseHint();
    findAll(1000, true);
    EXPECT_EQ(Gold(), gold + 26); // the coin pays again
    EXPECT_EQ(Saved(u"scene_progress"), u"100");
    EXPECT_EQ(Saved(u"stats_hintsUsed"), u"0");
    EXPECT_EQ(Saved(u"stats_goldEarned"), u"26");
    EXPECT_LT(LLF::ToInt(Saved(u"stats_levelTime")), LLF::ToInt(first[4].second));
    EXPECT_LT(LLF::ToInt(Saved(u"stats_fastestSearch")), 2000);
    EXPECT_EQ(Saved(u"searchList"), first.back().second);
    EXPECT_TRUE(RR::GetScript()->GetPlayer().IsSceneComplete(u"episode_harbour", u"harbour"));
}

TEST_F(SceneSeekTest, LeavingSavesAndComingBackRestores) {
    const std::string folder = WriteScene(
        {{"1", "Rope", 20, 20}, {"1", "Rope", 60, 20}, {"2", "Bell", 100, 20}, {"gold", "5", 140, 20}});
    Open(folder);
    const std::vector<RR::SearchGroup> list = scene->GetSearchList();
    Play(2000);
    Click(105, 25);
    Click(145, 25);
    scene->UseHint();
    Play(700);
    scene->SaveProgress();

    WString ids;
    for (const RR::SearchGroup& group : list)
        for (const WString& id : group.ids)
            ids += (ids.empty() ? u"" : u",") + id;
    EXPECT_EQ(Saved(u"searchList"), ids);
    EXPECT_EQ(Saved(u"id_4"), u"_found_");
    EXPECT_EQ(Saved(u"id_5"), u"_found_");
    EXPECT_EQ(Saved(u"id_2"), u"");
    EXPECT_EQ(Saved(u"stats_hintsUsed"), u"1");
    EXPECT_EQ(Saved(u"stats_goldEarned"), u"20");
    EXPECT_EQ(Saved(u"stats_fastestSearch"), LLF::ToString(int(scene->GetFastestSearch())));
    EXPECT_EQ(Saved(u"stats_levelTime"), LLF::ToString(int(scene->GetLevelTime())));
    EXPECT_EQ(Saved(u"scene_progress"), u"33.3333"); // one of three listed objects
    const uint32_t levelTime = scene->GetLevelTime();

    Open(folder);
    ASSERT_EQ(scene->GetSearchList().size(), list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(scene->GetSearchList()[i].text, list[i].text);
        EXPECT_EQ(scene->GetSearchList()[i].ids, list[i].ids);
    }
    for (const char16_t* id : {u"id_4", u"id_5"}) {
        EXPECT_TRUE(scene->GetObject(id)->IsFound());
        EXPECT_EQ(scene->FindSceneControl(id)->GetAlpha(), 0);
    }
    const size_t bell = list[0].text == u"Bell" ? 0 : 1;
    EXPECT_EQ(scene->GetListEntryControl(bell)->GetAlpha(), 24);
    EXPECT_EQ(scene->GetHintsUsed(), 1);
    EXPECT_EQ(scene->GetGoldEarned(), 20);
    EXPECT_GE(scene->GetLevelTime(), levelTime);
    EXPECT_TRUE(scene->IsHintRecharging());
    // The next find is timed from the level time at the load.
    Play(300);
    Click(25, 25);
    EXPECT_EQ(scene->GetFastestSearch(), scene->GetLevelTime() - levelTime);

    // With a mini-game not yet won it counts as one more part: 100 x 4 / 11.
    RR::GameSceneEntry entry;
    entry.miniGame = u"hidethetreasure";
    RR::GetScript()->GetPlayer().ResetProgress();
    Open(WriteScene(DistinctObjects(10)), entry);
    for (int i = 0; i < 4; ++i)
        Click(25.0f + 30 * float(i), 25);
    scene->SaveProgress();
    EXPECT_EQ(Saved(u"scene_progress"), u"36.3636");
}

// The harbour the build made, played through: every listed object clicked on one of its own
// visible pixels, then its mini-game, skipped, and level complete.
TEST_F(SceneSeekTest, HarbourPlaysToLevelComplete) {
    RR::GameFlow flow;
    ASSERT_TRUE(flow.Load(u"scripts/game/gameflow.xml"));
    const std::optional<RR::GameSceneEntry> entry = flow.FindScene(u"episode_harbour", u"harbour");
    ASSERT_TRUE(entry.has_value());
    Open("scenes/harbour/", *entry);
    ASSERT_EQ(scene->GetSearchList().size(), 10u);
    EXPECT_EQ(Text(u"sceneseek_ui_ribbon_top_name"), u"The Harbour\nScene 1");

    for (int guard = 0; !scene->IsEverythingFound() && guard < 40; ++guard) {
        const WString id = [&] {
            for (const RR::SearchGroup& group : scene->GetSearchList())
                for (const WString& member : group.ids)
                    if (!scene->GetObject(member)->IsFound())
                        return member;
            return WString();
        }();
        Control* control = scene->FindSceneControl(id);
        ASSERT_NE(control, nullptr);
        const LLF::PointF pos = control->GetAbsolutePos();
        const LLF::Point size = control->GetSize();
        bool clicked = false;
        for (int y = 1; y < size.y && !clicked; y += 2)
            for (int x = 1; x < size.x && !clicked; x += 2) {
                const LLF::PointF at(pos.x + float(x) + 0.5f, pos.y + float(y) + 0.5f);
                const auto hits = scene->GetHitControls(at);
                if (!hits.empty() && std::find(hits.begin(), hits.end(), control) != hits.end() &&
                    hits.front()->GetName().rfind(u"id_", 0) == 0) {
                    Play(200);
                    Click(at.x, at.y);
                    clicked = true;
                }
            }
        ASSERT_TRUE(clicked) << LLF::ToUtf8(id);
    }
    ASSERT_TRUE(scene->IsEverythingFound());
    // The scene-cleared banner fills the wait before the mini-game.
    EXPECT_NE(scene->FindChild(u"SceneCleared"), nullptr);
    Frames(140, 10);
    EXPECT_NE(scene->FindChild(u"SceneCleared"), nullptr);
    EXPECT_FALSE(log.Contains("SCENESEEK_STATE_STARTMINIGAME"));
    Frames(60, 10);
    EXPECT_EQ(scene->FindChild(u"SceneCleared"), nullptr);
    EXPECT_TRUE(log.Contains("SceneSeek::DoState() - SCENESEEK_STATE_STARTMINIGAME"));
    ASSERT_FALSE(entry->miniGame.empty());
    // The scene's mini-game runs over it; its skip button wins it once usable, after 30 s.
    ASSERT_TRUE(scene->IsMiniGameRunning());
    SceneTest::SkipMiniGame(*scene, [&](int n) { Frames(n, 10); });
    EXPECT_TRUE(scene->IsMiniGameWon());
    for (const std::string& line : log.Lines()) // tips have no dialog here
        EXPECT_TRUE(line.find("Error") == std::string::npos ||
                    line.find("Can't show tutorial") != std::string::npos)
            << line;
    EXPECT_TRUE(log.Contains("SceneSeek::DoState() - SCENESEEK_STATE_LEVELCOMPLETE"));
    EXPECT_TRUE(RR::GetScript()->GetPlayer().IsSceneComplete(u"episode_harbour", u"harbour"));
    HLF::Dialog* dialog = scene->GetLevelCompleteDialog();
    ASSERT_NE(dialog, nullptr);
    size_t items = 0;
    for (const RR::SearchGroup& group : scene->GetSearchList())
        items += group.ids.size();
    EXPECT_EQ(LLF::ToUtf8(Saved(u"scene_progress")), "100"); // the mini-game counts as one more
    // A tip closed over the dialog goes back to the dialog, not to play.
    scene->SetState(RR::SCENESEEK_STATE_RESUME, 0);
    const uint32_t levelTime = scene->GetLevelTime();
    Frames(50, 10);
    EXPECT_EQ(scene->GetState(), RR::SCENESEEK_STATE_LEVELCOMPLETE);
    EXPECT_EQ(scene->GetLevelTime(), levelTime);
    dialog->OnOk();
    Frames(60, 10);
    EXPECT_EQ(heard.Count(scene, int(RR::SceneMsg::LevelComplete)), 1u);

    // "winlevel": a fresh visit ends at once with everything found.
    RR::GetScript()->GetPlayer().ResetProgress();
    Open("scenes/harbour/", *entry);
    EXPECT_TRUE(scene->CompleteLevel());
    EXPECT_TRUE(scene->IsEverythingFound());
    Frames(2, 10);
    EXPECT_EQ(scene->GetState(), RR::SCENESEEK_STATE_LEVELCOMPLETE);
    EXPECT_NE(scene->GetLevelCompleteDialog(), nullptr);
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("Can't create"), std::string::npos) << line;
}

} // namespace
