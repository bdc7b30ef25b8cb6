// The mini-games inside a bare control on the game's own frame, pictures and strings, driven by
// clicks, keys and frames of a chosen length: the names CreateMiniGame knows, the frame's buttons
// and the three messages, the 30-second skip, the cannon-ball's rolling rule, refused boards,
// deletion while the main window keeps sending, the shipped boards (each one solved by a search
// over the game's moves and then played to the win), and a picture of each game.
#include "game/minigames/MiniGame.h"
#include "game/minigames/MiniGameBarrels.h"
#include "game/minigames/MiniGameCannonBall.h"
#include "game/minigames/MiniGameHideTheTreasure.h"
#include "game/minigames/MiniGameKnots.h"

#include "engine/core/EngineParts.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/render/RenderSystemSoftware.h"
#include "engine/platform/AppWindow.h"
#include "framework/core/TextProperty.h"
#include "framework/widgets/Button.h"
#include "game/shell/GameFlow.h"
#include "game/shell/ReefRunnerGame.h"
#include "tests/framework/core/FwTestSupport.h"
#include "tests/framework/core/GameDataFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace {

using HLF::Control;
using LLF::WString;
using LLFTest::LogCapture;
using RR::MiniGame;
using RR::MiniGameCannonBall;
namespace fs = std::filesystem;

// Records the codes a mini-game sends.
struct Heard : LLF::MessageReceiver {
    std::vector<int> codes;
    bool ReceiveMsg(const LLF::Message& msg) override {
        codes.push_back(msg.GetCode());
        return true;
    }
    int Count(int code) const { return int(std::count(codes.begin(), codes.end(), code)); }
};

class MiniGameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FwTest::RegisterFrameworkAndEngineParts(); }
    void SetUp() override {
        oldDir_ = LLF::OS_GetCurrentDir();
        ASSERT_TRUE(LLF::OS_SetCurrentDir(LLF::FromUtf8(GAME_DATA_DIR)));
        game = std::make_unique<RR::ReefRunnerGame>();
        FwTest::ResetUserFolder(*game);
        ASSERT_TRUE(game->LoadConfigDocs());
        game->OnActivate();
        ASSERT_TRUE(FwTest::ChooseSilentSound());
        HLF::AssetsLoader& loader = game->GetAssetsLoader();
        ASSERT_TRUE(loader.SetGroupFromFile(u"scripts/images.xml", u"SCENES"));
        ASSERT_TRUE(loader.AddGroupFromFile(u"scripts/fonts.xml", u"GUI"));
        ASSERT_TRUE(loader.AddGroupFromFile(u"scripts/sounds.xml", u"GUI"));
        ASSERT_TRUE(loader.LoadNow());
        host = game->GetGameLayer()->AddChild(std::make_unique<Control>(u"host"));
        host->SetSize(800, 600);
        host->SetRenderable(false);
    }
    void TearDown() override {
        game->GetGameLayer()->RemoveChild(host);
        game->FlushDeleteLater();
        game->GetAssetsLoader().UnloadGroups();
        LLF::EngineParts::ReleaseSoundDriver();
        game.reset();
        LLF::OS_SetCurrentDir(oldDir_);
    }

    // Creates, loads and shows the mini-game; null when either step fails.
    template <typename T = MiniGame> T* Start(const WString& name, const WString& data) {
        std::unique_ptr<MiniGame> made = RR::CreateMiniGame(name);
        if (!made || !made->Load(data))
            return nullptr;
        made->AddReceiver(&heard);
        return dynamic_cast<T*>(host->AddChild(std::move(made)));
    }
    // Frames of 10 ms (the last one shorter) until ms have passed.
    void Run(uint32_t ms) {
        while (ms > 0) {
            const uint32_t dt = std::min<uint32_t>(10, ms);
            game->UpdateFrame(dt);
            ms -= dt;
        }
    }
    static void Window(int code, int param, int x = 0, int y = 0) {
        LLF::AppWindow& window = LLF::AppWindow::GetInstance();
        window.Send(LLF::Message(&window, code, param, x, y));
    }
    static void Key(int key) { Window(LLF::MSG_KEY_UP, key); }
    static void ClickAt(float x, float y) {
        Window(LLF::MSG_MOUSE_UP, LLF::INPUT_MOUSE_LEFT, int(x), int(y));
    }
    static WString Text(Control* control) {
        auto* text = dynamic_cast<HLF::TextProperty*>(control);
        return text ? text->GetText() : u"<none>";
    }

    std::unique_ptr<RR::ReefRunnerGame> game;
    Control* host = nullptr;
    Heard heard;
    LogCapture log;
    WString oldDir_;
};

// ------------------------------------------------------------------------------- names

TEST_F(MiniGameTest, CreateMiniGameKnowsTheGameFlowNamesExactly) {
    struct Case {
        const char16_t* name;
        const char* kind; // nullptr: none
    };
    const Case cases[] = {
        {u"barrels", "MiniGameBarrels"},
        {u"hidethetreasure", "MiniGameHideTheTreasure"},
        {u"knots", "MiniGameKnots"},
        {u"puzzle", "MiniGamePuzzle"},
        {u"cannonball", "MiniGameCannonBall"},
        {u"treasurefall", "MiniGameCannonBall"},
        {u"Knots", nullptr},
        {u"CANNONBALL", nullptr},
        {u"barrels ", nullptr},
        {u"", nullptr},
        {u"chess", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(LLF::ToUtf8(c.name));
        std::unique_ptr<MiniGame> made = RR::CreateMiniGame(c.name);
        if (!c.kind) {
            EXPECT_EQ(made, nullptr);
            continue;
        }
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->IsKindOf(c.kind));
        EXPECT_TRUE(made->IsKindOf("MiniGame"));
    }
    EXPECT_TRUE(log.Contains("Error: Mini game name Knots is not known; names are case-sensitive."));
    EXPECT_TRUE(log.Contains("Mini game name CANNONBALL"));
    EXPECT_FALSE(log.Contains("Mini game name chess"));
}

// ------------------------------------------------------------------------------- frame

TEST_F(MiniGameTest, FrameShowsTheGamesTextsAndItsSkipButtonWakesAfterThirtySeconds) {
    auto* barrels = Start(u"barrels", u"");
    ASSERT_NE(barrels, nullptr);
    Run(10);
    EXPECT_TRUE(log.Contains("Mini game loading started. Params: "));
    EXPECT_TRUE(log.Contains("Mini game barrels is loading..."));
    EXPECT_EQ(Text(barrels->GetTitleLabel()), game->GetStringVar(u"minigame_barrels_title"));
    EXPECT_EQ(Text(barrels->GetRulesLabel()), game->GetStringVar(u"minigame_barrels_rules"));
    EXPECT_NE(Text(barrels->GetTitleLabel()), u"minigame_barrels_title");
    ASSERT_NE(barrels->GetRestartButton(), nullptr);
    EXPECT_TRUE(barrels->GetRestartButton()->IsVisible());
    EXPECT_EQ(barrels->GetState(), RR::MINIGAME_STATE_READY);

    HLF::Button* skip = barrels->GetSkipButton();
    ASSERT_NE(skip, nullptr);
    EXPECT_FALSE(skip->IsEnabled());
    Run(15000);
    barrels->SetUiEnabled(true);
    EXPECT_FALSE(skip->IsEnabled()) << "the 30 s are not over";
    EXPECT_TRUE(barrels->GetMenuButton()->IsEnabled());
    skip->Click();
    EXPECT_EQ(barrels->GetState(), RR::MINIGAME_STATE_READY) << "a disabled button does not click";
    Run(14980);
    EXPECT_FALSE(skip->IsEnabled());
    Run(20);
    EXPECT_TRUE(skip->IsEnabled());
    EXPECT_EQ(barrels->GetSkipTimer(), nullptr);
    EXPECT_EQ(skip->GetAlpha(), 255);
}

// The three messages: the menu pauses and the scene resumes it, skipping plays the full ending
// and reports a win, the map button asks to leave.
TEST_F(MiniGameTest, ButtonsSendTheThreeMessages) {
    auto* mg = Start<MiniGameCannonBall>(u"cannonball", u"3,1,2,0,3");
    ASSERT_NE(mg, nullptr);
    mg->GetMenuButton()->Click();
    Run(10);
    EXPECT_EQ(heard.Count(int(RR::MiniGameMsg::OpenMenu)), 1);
    EXPECT_EQ(mg->GetState(), RR::MINIGAME_STATE_PAUSED);
    EXPECT_FALSE(mg->GetMapButton()->IsEnabled());
    Key(LLF::KEY_RIGHT);
    Run(1000);
    EXPECT_FALSE(mg->IsWon()) << "the menu pauses play";

    // The scene's menu closes after the 30 s: everything is usable again.
    Run(30000);
    mg->SetUiEnabled(true);
    mg->SetState(RR::MINIGAME_STATE_READY, 0);
    Run(10);
    EXPECT_EQ(mg->GetState(), RR::MINIGAME_STATE_READY);
    EXPECT_TRUE(mg->GetMapButton()->IsEnabled());
    EXPECT_TRUE(mg->GetSkipButton()->IsEnabled());

    mg->GetSkipButton()->Click();
    Run(10);
    EXPECT_EQ(mg->GetState(), RR::MINIGAME_STATE_WON);
    EXPECT_TRUE(log.Contains("MiniGameCannonBall::DoState() - MINIGAME_STATE_WON"));
    EXPECT_TRUE(log.Contains("MiniGame::DoState() - MINIGAME_STATE_WON"));
    EXPECT_FALSE(mg->IsListeningToWindow());
    EXPECT_NE(mg->FindChild(u"SceneRibbon"), nullptr);
    Run(3480);
    EXPECT_EQ(heard.Count(int(RR::MiniGameMsg::Won)), 0);
    Run(30);
    EXPECT_EQ(heard.Count(int(RR::MiniGameMsg::Won)), 1);
    EXPECT_TRUE(log.Contains("MiniGame::DoState() - MINIGAME_STATE_CLOSEMINIGAME"));
    EXPECT_FALSE(mg->GetUiHolder()->IsVisible() && mg->GetUiHolder()->GetAlpha() > 0)
        << "the frame has faded away";

    auto* other = Start(u"barrels", u"");
    ASSERT_NE(other, nullptr);
    other->GetMapButton()->Click();
    Run(10);
    EXPECT_EQ(heard.Count(int(RR::MiniGameMsg::LeaveToMap)), 1);
    EXPECT_EQ(other->GetState(), RR::MINIGAME_STATE_PAUSED);
}

TEST_F(MiniGameTest, BarrelsRestartWinsSixHundredMillisecondsLater) {
    auto* barrels = Start<RR::MiniGameBarrels>(u"barrels", u"ignored");
    ASSERT_NE(barrels, nullptr);
    Run(10);
    barrels->GetRestartButton()->Click();
    Run(590);
    EXPECT_EQ(barrels->GetState(), RR::MINIGAME_STATE_READY);
    Run(20);
    EXPECT_TRUE(log.Contains("MiniGameBarrels::DoState() - MINIGAME_BARRELS_STATE_CHECKWIN"));
    EXPECT_EQ(barrels->GetState(), RR::MINIGAME_STATE_WON);
    Run(3600);
    EXPECT_EQ(heard.Count(int(RR::MiniGameMsg::Won)), 1);
}

// ------------------------------------------------------------------------------- cannon-ball

// Board cells are counted on the 10 x 5 board; the data area is centred on it.
TEST_F(MiniGameTest, CannonBallRollsUntilABoxStopsIt) {
    struct Case {
        const char* what;
        const char16_t* data;
        int key;
        LLF::Point ballAfter;
        uint32_t rollMs; // 0: nothing moves
        bool won;
    };
    const Case cases[] = {
        {"into the cannon", u"3,1,2,0,3", LLF::KEY_RIGHT, {3, 2}, 750, true},
        {"box to the left", u"3,1,1,2,3", LLF::KEY_LEFT, {4, 2}, 0, false},
        {"off the top and back", u"3,1,2,0,3", LLF::KEY_UP, {3, 2}, 1000, false},
        {"off the left edge and back", u"3,1,2,0,3", LLF::KEY_LEFT, {3, 2}, 1250, false},
        {"stops before a box", u"5,1,2,0,0,1,3", LLF::KEY_RIGHT, {4, 2}, 500, false},
        {"cannon only from the left", u"3,1,3,0,2", LLF::KEY_LEFT, {4, 2}, 250, false},
        {"down to the box below", u"1,5,2,0,0,1,3", LLF::KEY_DOWN, {4, 2}, 500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heard.codes.clear();
        auto* mg = Start<MiniGameCannonBall>(u"cannonball", c.data);
        ASSERT_NE(mg, nullptr);
        Run(600); // the frame's show effect
        const LLF::Point start = mg->FindBall();
        log.Clear();
        Key(c.key);
        if (c.rollMs == 0) {
            Run(10);
            EXPECT_EQ(mg->GetBall()->GetModifiersCount(), 0u);
            EXPECT_FALSE(log.Contains("CHECKWIN"));
        } else {
            Run(c.rollMs - 10);
            EXPECT_FALSE(log.Contains("CHECKWIN")) << "the check waits for the roll";
            Run(20);
            EXPECT_TRUE(log.Contains("MiniGameCannonBall::DoState() - MINIGAME_CANNONBALL_STATE_CHECKWIN"));
        }
        Run(700);
        EXPECT_EQ(mg->IsWon(), c.won);
        EXPECT_EQ(mg->GetState(), c.won ? RR::MINIGAME_STATE_WON : RR::MINIGAME_STATE_READY);
        if (!c.won) {
            EXPECT_EQ(mg->FindBall(), c.ballAfter) << "from " << start.x << "," << start.y;
            EXPECT_EQ(mg->GetBall()->GetPos(), MiniGameCannonBall::CellPos(c.ballAfter.x, c.ballAfter.y));
            EXPECT_EQ(mg->GetBall()->GetAlpha(), 255);
            EXPECT_TRUE(mg->GetBall()->IsVisible());
        } else {
            EXPECT_EQ(mg->GetBall()->GetPos(), MiniGameCannonBall::CellPos(6, 2));
        }
        host->RemoveChild(mg);
        game->FlushDeleteLater();
    }
}

// Clicks roll the ball toward the click along the farther axis (vertical on a tie); the
// frame's rail (y > 570) and a rolling ball take no pushes.
TEST_F(MiniGameTest, CannonBallClicksPushAlongTheFartherAxis) {
    auto* mg =
        Start<MiniGameCannonBall>(u"cannonball", u"5,5,0,0,0,0,0,0,0,0,0,0,0,0,2,0,3,0,0,0,0,1,0,0,1,0,1");
    ASSERT_NE(mg, nullptr);
    Run(600);
    const LLF::PointF at = mg->GetBallPos(); // top-left of cell (4, 2)
    ASSERT_EQ(mg->FindBall(), (LLF::Point{4, 2}));
    ClickAt(at.x + 40, at.y + 40); // diagonal: vertical, down
    Run(10);
    ClickAt(at.x + 300, at.y); // ignored while rolling
    Key(LLF::KEY_LEFT);        // ignored too
    Run(1000);
    EXPECT_EQ(mg->FindBall(), (LLF::Point{4, 3}));
    ClickAt(mg->GetBallPos().x + 100, 580); // on the rail
    Run(600);
    EXPECT_EQ(mg->FindBall(), (LLF::Point{4, 3}));
    ClickAt(mg->GetBallPos().x + 100, mg->GetBallPos().y + 10); // to the right: rolls right
    Run(1000);
    EXPECT_EQ(mg->FindBall(), (LLF::Point{5, 3}));
}

TEST_F(MiniGameTest, CannonBallRestartBringsTheBallBack) {
    auto* mg = Start<MiniGameCannonBall>(u"cannonball", u"5,1,2,0,0,1,3");
    ASSERT_NE(mg, nullptr);
    Run(600);
    Key(LLF::KEY_RIGHT);
    Run(100);
    ASSERT_NE(mg->FindBall(), mg->GetStartCell());
    mg->GetRestartButton()->Click(); // mid-roll
    Run(1500);
    EXPECT_EQ(mg->FindBall(), mg->GetStartCell());
    EXPECT_EQ(mg->GetBall()->GetPos(), MiniGameCannonBall::CellPos(2, 2));
    EXPECT_EQ(mg->GetBall()->GetAlpha(), 255);
    Key(LLF::KEY_RIGHT);
    Run(600);
    EXPECT_EQ(mg->FindBall(), (LLF::Point{4, 2})) << "play goes on after a restart";
}

TEST_F(MiniGameTest, RefusesBoardsThatDoNotMatchTheirSize) {
    struct Case {
        const char16_t* game;
        const char16_t* data;
    };
    const Case others[] = {
        {u"hidethetreasure", u"13,1,0,0,0,0,0,0,0,0,0,0,0,0,2"},
        {u"hidethetreasure", u"2,2,2,3,0"},
        {u"knots", u"2,1,10"},
        {u"knots", u"1,1,7x"},
        {u"knots", u"1,1,1"},
        {u"knots", u"1,6,10,10,10,10,10,10"},
    };
    for (const Case& c : others) {
        SCOPED_TRACE(LLF::ToUtf8(c.data));
        log.Clear();
        std::unique_ptr<MiniGame> mg = RR::CreateMiniGame(c.game);
        EXPECT_FALSE(mg->Load(c.data));
        EXPECT_EQ(log.Count("Error: Mini game " + LLF::ToUtf8(c.game) + " data"), 1u);
    }
    const char16_t* bad[] = {
        u"3,1,2,0",         u"3,1,2,0,3,0", u"11,1,2,0,0,0,0,0,0,0,0,0,3",
        u"1,6,2,0,0,0,0,3", u"0,0",         u"",
        u"x,1,2",           u"3,1,0,0,3",   u"3,1,2,2,3",
        u"3,1,2,0,0",       u"-3,1,2,0,3",
    };
    for (const char16_t* data : bad) {
        SCOPED_TRACE(LLF::ToUtf8(data));
        log.Clear();
        std::unique_ptr<MiniGame> mg = RR::CreateMiniGame(u"cannonball");
        EXPECT_FALSE(mg->Load(data));
        EXPECT_EQ(log.Count("Error: Mini game cannonball data"), 1u);
    }
}

// A deleted game no longer hears the main window, whichever way it went.
TEST_F(MiniGameTest, DeletedGameHearsNoMoreInput) {
    LLF::AppWindow& window = LLF::AppWindow::GetInstance();
    const size_t before = window.GetReceiverCount();
    for (const char16_t* name : {u"cannonball", u"hidethetreasure"}) {
        SCOPED_TRACE(LLF::ToUtf8(name));
        {
            std::unique_ptr<MiniGame> mg = RR::CreateMiniGame(name);
            ASSERT_TRUE(mg->Load(u"3,1,2,0,3"));
            EXPECT_EQ(window.GetReceiverCount(), before + 1);
        }
        EXPECT_EQ(window.GetReceiverCount(), before);
        ClickAt(400, 300);
        Window(LLF::MSG_MOUSE_MOVE, 0, 10, 10);
        Key(LLF::KEY_LEFT);

        auto* shown = Start(name, u"3,1,2,0,3");
        ASSERT_NE(shown, nullptr);
        Run(600);
        Key(LLF::KEY_LEFT); // moving when it goes
        host->RemoveChild(shown);
        game->FlushDeleteLater();
        EXPECT_EQ(window.GetReceiverCount(), before);
        ClickAt(400, 300);
        Run(1000);
    }
}

// ------------------------------------------------------------------------------- hide-the-treasure

using RR::MiniGameHideTheTreasure;

// The board cells (column, row) that hold treasures, column by column.
std::vector<LLF::Point> Treasures(const MiniGameHideTheTreasure& mg) {
    std::vector<LLF::Point> out;
    for (int i = 0; i < int(mg.GetPieces().size()); ++i)
        if (const Control* piece = mg.GetPieces()[size_t(i)]; piece && piece->GetName() == u"treasure")
            out.push_back({i / MiniGameHideTheTreasure::kRows, i % MiniGameHideTheTreasure::kRows});
    return out;
}

TEST_F(MiniGameTest, HideTheTreasureTiltsEveryTreasureThatCanSlide) {
    struct Case {
        const char* what;
        const char16_t* data;
        std::vector<int> keys;
        std::vector<LLF::Point> after;
        bool won;
    };
    const Case cases[] = {
        {"a chain slides together", u"3,1,2,2,0", {LLF::KEY_RIGHT}, {{5, 3}, {6, 3}}, false},
        {"up to the edge and no further",
         u"3,1,2,2,0",
         {LLF::KEY_RIGHT, LLF::KEY_RIGHT, LLF::KEY_RIGHT, LLF::KEY_RIGHT, LLF::KEY_RIGHT, LLF::KEY_RIGHT,
          LLF::KEY_RIGHT, LLF::KEY_RIGHT},
         {{10, 3}, {11, 3}},
         false},
        {"a box below holds one treasure", u"2,2,2,2,1,0", {LLF::KEY_DOWN}, {{5, 2}, {6, 3}}, false},
        {"two treasures on two of three chests",
         u"5,1,3,2,2,3,3",
         {LLF::KEY_RIGHT, LLF::KEY_RIGHT},
         {},
         true},
        {"three treasures, two chests",
         u"5,1,2,2,2,3,3",
         {LLF::KEY_RIGHT, LLF::KEY_RIGHT, LLF::KEY_RIGHT},
         {{6, 3}, {7, 3}, {8, 3}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heard.codes.clear();
        auto* mg = Start<MiniGameHideTheTreasure>(u"hidethetreasure", c.data);
        ASSERT_NE(mg, nullptr);
        Run(600);
        for (int key : c.keys) {
            log.Clear();
            Key(key);
            Key(key); // pending check: ignored
            Run(490);
            EXPECT_FALSE(log.Contains("CHECKWIN"));
            Run(20);
            EXPECT_TRUE(
                log.Contains("MiniGameHideTheTreasure::DoState() - MINIGAME_HIDETHETREASURE_STATE_CHECKWIN"));
            Run(100);
        }
        EXPECT_EQ(mg->GetState(), c.won ? RR::MINIGAME_STATE_WON : RR::MINIGAME_STATE_READY);
        if (!c.won) {
            EXPECT_EQ(Treasures(*mg), c.after);
            for (LLF::Point p : c.after)
                EXPECT_EQ(mg->GetPieces()[size_t(MiniGameHideTheTreasure::Index(p.x, p.y))]->GetPos(),
                          MiniGameHideTheTreasure::CellPos(p.x, p.y));
        }
        host->RemoveChild(mg);
        game->FlushDeleteLater();
    }
}

// Clicks and mouse moves are read from the screen centre: the arrow turns toward the mouse and a
// click tilts that way, vertically on a tie.
TEST_F(MiniGameTest, HideTheTreasureReadsDirectionsFromTheScreenCentre) {
    auto* mg = Start<MiniGameHideTheTreasure>(u"hidethetreasure", u"3,3,0,0,0,0,2,0,0,0,0");
    ASSERT_NE(mg, nullptr);
    Run(600);
    struct Case {
        int x, y;
        float arrow;
        LLF::Point after;
    };
    const Case cases[] = {
        {200, 300, 180, {4, 3}},
        {600, 310, 0, {5, 3}},
        {450, 350, 90, {5, 4}},
        {300, 200, 270, {5, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Window(LLF::MSG_MOUSE_MOVE, 0, c.x, c.y);
        EXPECT_EQ(mg->GetArrow()->GetRotation(), c.arrow);
        ClickAt(float(c.x), float(c.y));
        Run(600);
        EXPECT_EQ(Treasures(*mg), std::vector<LLF::Point>{c.after});
    }
    Key(LLF::KEY_LEFT);
    Run(600);
    ASSERT_EQ(Treasures(*mg), (std::vector<LLF::Point>{{4, 3}}));
    mg->GetRestartButton()->Click();
    Run(1200);
    EXPECT_EQ(Treasures(*mg), (std::vector<LLF::Point>{{5, 3}}));
    EXPECT_EQ(mg->GetPieces()[size_t(MiniGameHideTheTreasure::Index(5, 3))]->GetPos(),
              MiniGameHideTheTreasure::CellPos(5, 3));
    EXPECT_EQ(mg->GetPieces()[size_t(MiniGameHideTheTreasure::Index(5, 3))]->GetAlpha(), 255);
    EXPECT_EQ(mg->GetState(), RR::MINIGAME_STATE_READY);
}

// ------------------------------------------------------------------------------- knots

TEST_F(MiniGameTest, KnotsOrientationRule) {
    struct Case {
        char16_t type;
        int q, m;
        bool fits;
    };
    const Case cases[] = {
        {u'1', 2, 2, true},  {u'1', 0, 2, false}, {u'4', 3, 3, true},  {u'5', 1, 0, false},
        {u'6', 0, 0, true},  {u'6', 2, 0, true},  {u'6', 1, 0, false}, {u'6', 3, 1, true},
        {u'6', 2, 1, false}, {u'6', 1, 7, true},  {u'2', 1, 0, true},  {u'3', 3, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RR::MiniGameKnots::Fits(c.type, c.q, c.m), c.fits)
            << char(c.type) << " q " << c.q << " m " << c.m;
}

// A click turns the piece a quarter; clicks on a turning piece are ignored; the angle stays in
// 0..359 past 270; the game is won once every piece fits.
TEST_F(MiniGameTest, KnotsTurnAQuarterPerClick) {
    auto* mg = Start<RR::MiniGameKnots>(u"knots", u"3,1,20,0,10");
    ASSERT_NE(mg, nullptr);
    Run(600);
    Control* knot = mg->GetKnot(5, 2);
    ASSERT_NE(knot, nullptr);
    EXPECT_EQ(knot->GetName(), u"10");
    ASSERT_NE(mg->GetKnot(3, 2), nullptr);
    EXPECT_EQ(mg->GetKnot(4, 2), nullptr);
    auto* button = dynamic_cast<HLF::Button*>(knot->FindChild(u"knot_btn"));
    Control* img = knot->FindChild(u"knot_img");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(img, nullptr);
    EXPECT_TRUE(img->IsActionsInvisible());

    img->SetRotation(180);
    const float expected[] = {270, 0};
    for (float angle : expected) {
        button->Click();
        Run(100);
        button->Click(); // still turning
        Run(300);
        EXPECT_TRUE(log.Contains("MiniGameKnots::DoState() - MINIGAME_KNOTS_STATE_CHECKWIN"));
        EXPECT_EQ(img->GetRotation(), angle);
    }
    Run(10);
    EXPECT_EQ(mg->GetState(), RR::MINIGAME_STATE_WON);
    Run(3600);
    EXPECT_EQ(heard.Count(int(RR::MiniGameMsg::Won)), 1);
}

TEST_F(MiniGameTest, KnotsFourTurnsBringAPieceBack) {
    auto* mg = Start<RR::MiniGameKnots>(u"knots", u"2,1,11,12");
    ASSERT_NE(mg, nullptr);
    Run(600);
    auto* button = dynamic_cast<HLF::Button*>(mg->GetKnot(4, 2)->FindChild(u"knot_btn"));
    Control* img = mg->GetKnot(4, 2)->FindChild(u"knot_img");
    img->SetRotation(0);
    mg->GetKnot(5, 2)->FindChild(u"knot_img")->SetRotation(0); // needs 2: never fits here
    for (int i = 1; i <= 4; ++i) {
        button->Click();
        Run(400);
        EXPECT_GE(img->GetRotation(), 0.0f);
        EXPECT_LT(img->GetRotation(), 360.0f);
        EXPECT_EQ(mg->GetState(), RR::MINIGAME_STATE_READY);
    }
    EXPECT_EQ(img->GetRotation(), 0.0f);
}

// ------------------------------------------------------------------------------- shipped boards

// The cannon-ball's rule on a plain grid: the cells the ball can reach and the moves to the win.
struct Solver {
    int w = MiniGameCannonBall::kColumns, h = MiniGameCannonBall::kRows;
    std::map<std::pair<int, int>, char> cells; // '1' box, '3' cannon back
    LLF::Point start{-1, -1};

    explicit Solver(const RR::MiniGameBoard& board) {
        const int left = (w - board.width) / 2, top = (h - board.height) / 2;
        for (int x = 0; x < board.width; ++x)
            for (int y = 0; y < board.height; ++y) {
                const WString& t = board.At(x, y);
                if (t == u"1" || t == u"3")
                    cells[{left + x, top + y}] = char(t[0]);
                if (t == u"2")
                    start = {left + x, top + y};
            }
    }
    // The cell after a push; (-9, -9) for the win.
    LLF::Point Push(LLF::Point p, int d) const {
        const int dc = d == 0 ? -1 : d == 1 ? 1 : 0, dr = d == 2 ? -1 : d == 3 ? 1 : 0;
        LLF::Point free{-1, -1};
        for (int c = p.x + dc, r = p.y + dr; c >= 0 && c < w && r >= 0 && r < h; c += dc, r += dr) {
            auto it = cells.find({c, r});
            if (it == cells.end()) {
                free = {c, r};
                continue;
            }
            if (d == 1 && it->second == '3')
                return {-9, -9};
            return free.x >= 0 ? free : p;
        }
        return start;
    }
    // The shortest list of pushes that wins; empty when none does.
    std::vector<int> Solve() const {
        std::map<std::pair<int, int>, std::pair<std::pair<int, int>, int>> from;
        std::deque<LLF::Point> queue{start};
        from[{start.x, start.y}] = {{-1, -1}, -1};
        while (!queue.empty()) {
            const LLF::Point p = queue.front();
            queue.pop_front();
            for (int d = 0; d < 4; ++d) {
                const LLF::Point n = Push(p, d);
                if (n.x == -9) {
                    std::vector<int> moves{d};
                    for (std::pair<int, int> at{p.x, p.y}; from[at].second >= 0; at = from[at].first)
                        moves.insert(moves.begin(), from[at].second);
                    return moves;
                }
                if (from.emplace(std::make_pair(n.x, n.y), std::make_pair(std::make_pair(p.x, p.y), d))
                        .second)
                    queue.push_back(n);
            }
        }
        return {};
    }
};

// Every cannon-ball board of the game flow can be won, takes some thought (at least six pushes),
// and the game itself follows the search's pushes to the win.
TEST_F(MiniGameTest, ShippedCannonBallBoardsAreSolvable) {
    RR::GameFlow flow;
    ASSERT_TRUE(flow.Load(u"scripts/game/gameflow.xml"));
    int boards = 0;
    for (const RR::GameEpisode& episode : flow.GetEpisodes())
        for (const RR::GameSceneEntry& entry : episode.scenes) {
            if (entry.miniGame != u"cannonball" && entry.miniGame != u"treasurefall")
                continue;
            SCOPED_TRACE(LLF::ToUtf8(entry.id));
            ++boards;
            std::optional<RR::MiniGameBoard> board =
                MiniGame::ParseBoard(u"cannonball", entry.miniGameData, 10, 5);
            ASSERT_TRUE(board);
            const std::vector<int> moves = Solver(*board).Solve();
            ASSERT_FALSE(moves.empty()) << "no way into the cannon";
            EXPECT_GE(moves.size(), 6u) << "too easy";

            auto* mg = Start<MiniGameCannonBall>(entry.miniGame, entry.miniGameData);
            ASSERT_NE(mg, nullptr);
            Run(600);
            const int keys[] = {LLF::KEY_LEFT, LLF::KEY_RIGHT, LLF::KEY_UP, LLF::KEY_DOWN};
            for (int d : moves) {
                Key(keys[d]);
                Run(4000);
            }
            Run(4000);
            EXPECT_TRUE(mg->IsWon());
            EXPECT_GE(heard.Count(int(RR::MiniGameMsg::Won)), 1);
        }
    EXPECT_GE(boards, 1);
}

// The tilt rule on a plain grid: the shortest list of tilts that puts every treasure on a chest.
struct TiltSolver {
    int w = MiniGameHideTheTreasure::kColumns, h = MiniGameHideTheTreasure::kRows;
    std::set<std::pair<int, int>> boxes, chests;
    std::set<std::pair<int, int>> start;

    explicit TiltSolver(const RR::MiniGameBoard& board) {
        const int left = (w - board.width) / 2, top = (h - board.height) / 2;
        for (int x = 0; x < board.width; ++x)
            for (int y = 0; y < board.height; ++y) {
                const WString& t = board.At(x, y);
                const std::pair<int, int> at{left + x, top + y};
                if (t == u"1")
                    boxes.insert(at);
                if (t == u"2")
                    start.insert(at);
                if (t == u"3")
                    chests.insert(at);
            }
    }
    using State = std::set<std::pair<int, int>>;
    State Tilt(const State& s, int d) const {
        const int dc = d == 0 ? -1 : d == 1 ? 1 : 0, dr = d == 2 ? -1 : d == 3 ? 1 : 0;
        const auto can = [&](std::pair<int, int> p, auto&& self) -> bool {
            const std::pair<int, int> n{p.first + dc, p.second + dr};
            if (n.first < 0 || n.first >= w || n.second < 0 || n.second >= h || boxes.count(n))
                return false;
            return !s.count(n) || self(n, self);
        };
        State out;
        for (auto p : s)
            out.insert(can(p, can) ? std::make_pair(p.first + dc, p.second + dr) : p);
        return out;
    }
    std::vector<int> Solve() const {
        std::map<State, std::pair<State, int>> from{{start, {{}, -1}}};
        std::deque<State> queue{start};
        while (!queue.empty()) {
            const State s = queue.front();
            queue.pop_front();
            if (std::all_of(s.begin(), s.end(), [&](auto p) { return chests.count(p) > 0; })) {
                std::vector<int> moves;
                for (State at = s; from[at].second >= 0; at = from[at].first)
                    moves.insert(moves.begin(), from[at].second);
                return moves;
            }
            for (int d = 0; d < 4; ++d)
                if (State n = Tilt(s, d); from.emplace(n, std::make_pair(s, d)).second)
                    queue.push_back(n);
        }
        return {};
    }
};

// Every hide-the-treasure board of the game flow can be won in no fewer than eight tilts, and the
// game follows the search's tilts to the win.
TEST_F(MiniGameTest, ShippedHideTheTreasureBoardsAreSolvable) {
    RR::GameFlow flow;
    ASSERT_TRUE(flow.Load(u"scripts/game/gameflow.xml"));
    int boards = 0;
    for (const RR::GameEpisode& episode : flow.GetEpisodes())
        for (const RR::GameSceneEntry& entry : episode.scenes) {
            if (entry.miniGame != u"hidethetreasure")
                continue;
            SCOPED_TRACE(LLF::ToUtf8(entry.id));
            ++boards;
            std::optional<RR::MiniGameBoard> board =
                MiniGame::ParseBoard(u"hidethetreasure", entry.miniGameData, 12, 7);
            ASSERT_TRUE(board);
            const std::vector<int> moves = TiltSolver(*board).Solve();
            ASSERT_FALSE(moves.empty()) << "no way to hide every treasure";
            EXPECT_GE(moves.size(), 8u) << "too easy";

            auto* mg = Start<MiniGameHideTheTreasure>(entry.miniGame, entry.miniGameData);
            ASSERT_NE(mg, nullptr);
            Run(600);
            const int keys[] = {LLF::KEY_LEFT, LLF::KEY_RIGHT, LLF::KEY_UP, LLF::KEY_DOWN};
            for (int d : moves) {
                EXPECT_EQ(mg->GetState(), RR::MINIGAME_STATE_READY);
                Key(keys[d]);
                Run(700);
            }
            Run(4000);
            EXPECT_GE(heard.Count(int(RR::MiniGameMsg::Won)), 1);
        }
    EXPECT_GE(boards, 1);
}

// ------------------------------------------------------------------------------- pictures

// Each game drawn on the software renderer once its frame has faded in; with MINIGAME_SHOTS_DIR
// set the pictures are written there as minigame_<name>.png.
TEST_F(MiniGameTest, GamesDrawTheirBoards) {
    LLF::RenderSystemSoftware& r = LLF::RenderSystemSoftware::GetInstance();
    LLF::RenderSettings settings;
    settings.filtering = false;
    settings.vsync = false;
    ASSERT_TRUE(r.Init(settings));
    LLF::RendersManager::GetInstance().SetCurrent(&r);
    RR::GameFlow flow;
    ASSERT_TRUE(flow.Load(u"scripts/game/gameflow.xml"));
    std::map<WString, WString> data;
    for (const RR::GameEpisode& episode : flow.GetEpisodes())
        for (const RR::GameSceneEntry& entry : episode.scenes)
            data[entry.miniGame] = entry.miniGameData;
    // No scene plays the knots yet: a rope from end to end with a few loose pieces.
    data[u"knots"] = u"6,3,51,61,61,12,30,20,0,30,0,60,0,0,20,0,0,10,61,53";
    for (const char16_t* name : {u"barrels", u"cannonball", u"hidethetreasure", u"knots"}) {
        SCOPED_TRACE(LLF::ToUtf8(name));
        MiniGame* mg = Start(name, data[name]);
        ASSERT_NE(mg, nullptr);
        Run(1000);
        ASSERT_TRUE(r.BeginFrame());
        r.Clear(LLF::Color(0, 0, 0, 255), true, true);
        game->GetRootControl().Draw(&r, nullptr);
        const uint32_t board = r.GetFramebuffer()[size_t(300) * 800 + 400] & 0xffffff;
        r.EndFrame();
        EXPECT_NE(board, 0u) << "the frame covers the screen";
        std::unique_ptr<LLF::Image> picture(r.GrabScreen());
        if (const char* out = std::getenv("MINIGAME_SHOTS_DIR"); out && picture) {
            EXPECT_TRUE(LLF::ImagesManager::GetInstance().SaveImage(
                picture.get(), LLF::FromUtf8(std::string(out) + "/minigame_" + LLF::ToUtf8(name) + ".png")));
        }
        host->RemoveChild(mg);
        game->FlushDeleteLater();
    }
    LLF::RendersManager::GetInstance().SetCurrent(nullptr);
    r.Shutdown();
}

} // namespace
