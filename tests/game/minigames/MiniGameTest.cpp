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
#include "game/minigames/MiniGamePuzzle.h"

#include "engine/core/EngineParts.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/render/RenderSystemSoftware.h"
#include "engine/platform/AppWindow.h"
#include "framework/core/GameServices.h"
#include "framework/core/TextProperty.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/StaticImage.h"
#include "game/shell/GameFlow.h"
#include "game/shell/ReefRunnerGame.h"
#include "tests/framework/core/FwTestSupport.h"
#include "tests/framework/core/GameDataFixture.h"
#include "tests/support/TestSupport.h"

#include "tests/game/minigames/MiniGameFixture.h"

#include <gtest/gtest.h>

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

class MiniGameTest : public MiniGameFixture {
protected:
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
    // Plays the moves (DIR_*) through the game's arrow keys, each once the last has settled, on a
    // new game; true when it then reports its win, once.
    bool WinsWith(const WString& name, const WString& data, const std::vector<int>& moves) {
        heard.codes.clear();
        MiniGame* mg = Start(name, data);
        if (!mg)
            return false;
        Run(600);
        const int keys[] = {LLF::KEY_LEFT, LLF::KEY_RIGHT, LLF::KEY_UP, LLF::KEY_DOWN};
        auto* cannon = dynamic_cast<MiniGameCannonBall*>(mg);
        const auto busy = [&] {
            return mg->GetState() != RR::MINIGAME_STATE_READY ||
                   mg->GetRequestedState() != RR::MINIGAME_STATE_READY ||
                   (cannon && cannon->GetBall()->GetModifiersCount() > 0);
        };
        for (int d : moves) {
            for (int settle = 0; settle < 100 && busy(); ++settle)
                Run(100);
            Key(keys[d]);
            Run(100);
        }
        Run(6000);
        host->RemoveChild(mg);
        game->FlushDeleteLater();
        return heard.Count(int(RR::MiniGameMsg::Won)) == 1;
    }
    static WString Text(Control* control) {
        auto* text = dynamic_cast<HLF::TextProperty*>(control);
        return text ? text->GetText() : u"<none>";
    }

    Heard heard;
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
    // The ending is not taken back: the scene's menu closing meanwhile (its resume), or a click
    // on a frame button already on its way, changes nothing and the buttons stay off.
    Run(500);
    mg->SetUiEnabled(true);
    EXPECT_FALSE(mg->SetState(RR::MINIGAME_STATE_READY, 0));
    for (HLF::Button* button : {mg->GetMenuButton(), mg->GetMapButton(), mg->GetSkipButton()}) {
        EXPECT_FALSE(button->IsEnabled());
        button->Send(LLF::Message(button, HLF::ButtonMsg::Clicked));
    }
    Run(10);
    EXPECT_EQ(mg->GetState(), RR::MINIGAME_STATE_WON);
    EXPECT_EQ(heard.Count(int(RR::MiniGameMsg::OpenMenu)), 1);
    EXPECT_EQ(heard.Count(int(RR::MiniGameMsg::LeaveToMap)), 0);
    Run(2970);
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

// The ribbon of the won ending lies over the board, clear of every text of the frame.
TEST_F(MiniGameTest, SolvedRibbonCoversNoText) {
    auto* mg = Start(u"knots", u"1");
    ASSERT_NE(mg, nullptr);
    Run(30010);
    mg->GetSkipButton()->Click();
    Run(10);
    Control* ribbon = mg->FindChild(u"SceneRibbon");
    ASSERT_NE(ribbon, nullptr);
    const auto box = [](const Control* c) {
        const LLF::PointF at = c->GetAbsolutePos();
        return LLF::RectF(at.x, at.y, float(c->GetSize().x), float(c->GetSize().y));
    };
    const LLF::RectF r = box(ribbon);
    for (const Control* text : {mg->GetTitleLabel(), mg->GetRulesLabel(), mg->GetMovesLabel()}) {
        ASSERT_NE(text, nullptr);
        const LLF::RectF t = box(text);
        EXPECT_TRUE(r.x + r.width <= t.x || t.x + t.width <= r.x || r.y + r.height <= t.y ||
                    t.y + t.height <= r.y)
            << LLF::ToUtf8(text->GetName()) << " is covered";
    }
}

// ------------------------------------------------------------------------------- barrels

// Three stacks of two: "21", "12" and an empty one (bottom barrel first).
TEST_F(MiniGameTest, BarrelsMoveOnlyOntoTheirMarkOrAnEmptyStack) {
    auto* mg = Start<RR::MiniGameBarrels>(u"barrels", u"3,2,1,2,0,2,1,0");
    ASSERT_NE(mg, nullptr);
    Run(10);
    const auto stacks = [mg] { return mg->GetLayout().stacks; };
    const auto click = [&](int stack) {
        mg->GetStackButton(stack)->Click();
        Run(400);
    };
    ASSERT_EQ(stacks(), (std::vector<std::string>{"21", "12", ""}));
    EXPECT_TRUE(mg->GetMovesLabel()->IsVisible());
    EXPECT_EQ(Text(mg->GetMovesLabel()), game->GetStringVar(u"minigame_moves") + u" 0");

    click(0);
    EXPECT_EQ(mg->GetLifted(), 0);
    click(1); // full: the barrel goes back and stack 1's top is lifted instead
    EXPECT_EQ(mg->GetLifted(), 1);
    click(1); // put back
    EXPECT_EQ(mg->GetLifted(), -1);
    EXPECT_EQ(stacks(), (std::vector<std::string>{"21", "12", ""}));
    EXPECT_EQ(mg->GetMoves(), 0);

    click(0);
    click(2); // onto the empty stack
    EXPECT_EQ(stacks(), (std::vector<std::string>{"2", "12", "1"}));
    click(1);
    click(2); // a 2 onto a 1: refused, and stack 2's barrel is lifted instead
    EXPECT_EQ(mg->GetLifted(), 2);
    click(0); // a 1 onto a 2: refused too
    EXPECT_EQ(mg->GetLifted(), 0);
    click(0);
    EXPECT_EQ(mg->GetLifted(), -1);
    EXPECT_EQ(stacks(), (std::vector<std::string>{"2", "12", "1"}));
    EXPECT_EQ(mg->GetMoves(), 1);
    EXPECT_EQ(Text(mg->GetMovesLabel()), game->GetStringVar(u"minigame_moves") + u" 1");

    mg->GetRestartButton()->Click();
    Run(400);
    EXPECT_EQ(stacks(), (std::vector<std::string>{"21", "12", ""}));
    EXPECT_EQ(mg->GetMoves(), 0);
    EXPECT_EQ(mg->GetState(), RR::MINIGAME_STATE_READY);

    const std::optional<std::vector<int>> moves = RR::MiniGameBarrels::Solve(mg->GetLayout());
    ASSERT_TRUE(moves);
    EXPECT_EQ(moves->size(), 3u);
    for (int m : *moves) {
        click(m / 3);
        click(m % 3);
    }
    EXPECT_TRUE(RR::MiniGameBarrels::IsSorted(mg->GetLayout()));
    EXPECT_EQ(mg->GetMoves(), 3);
    EXPECT_TRUE(log.Contains("MiniGameBarrels::DoState() - MINIGAME_BARRELS_STATE_CHECKWIN"));
    Run(3600);
    EXPECT_EQ(heard.Count(int(RR::MiniGameMsg::Won)), 1);
}

// The sorting rule and the search on small boards; a barrel over an empty place is refused.
TEST_F(MiniGameTest, BarrelsSearchAndRefusedBoards) {
    const struct {
        const char16_t* data;
        int fewest; // -1: no solution, -2: refused
    } cases[] = {
        {u"2,1,1,0", 0},          {u"3,2,1,2,0,2,1,0", 3}, {u"2,2,1,2,2,1", -1}, // no room to move anything
        {u"3,2,1,0,0,0,2,0", -2}, // a barrel floating over an empty place
        {u"2,1,1,7", -2},         // no such mark
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(LLF::ToUtf8(c.data));
        const std::optional<RR::MiniGameBoard> board = MiniGame::ParseBoard(u"barrels", c.data, 6, 4);
        ASSERT_TRUE(board);
        const std::optional<RR::MiniGameBarrels::Layout> layout = RR::MiniGameBarrels::LayoutOf(*board);
        if (c.fewest == -2) {
            EXPECT_FALSE(layout);
            log.Clear();
            EXPECT_EQ(Start(u"barrels", c.data), nullptr);
            EXPECT_EQ(log.Count("Error: Mini game barrels data"), 1u);
            continue;
        }
        ASSERT_TRUE(layout);
        const std::optional<std::vector<int>> moves = RR::MiniGameBarrels::Solve(*layout);
        EXPECT_EQ(moves ? int(moves->size()) : -1, c.fewest);
    }
}

// A flow entry names a shipped board by its id; empty data plays board 1, an unknown id fails.
TEST_F(MiniGameTest, FlowDataNamesAShippedBoard) {
    const std::vector<MiniGame::ShippedBoard> shipped = MiniGame::ShippedBoards();
    const auto find = [&](const WString& game, const WString& id) {
        for (const MiniGame::ShippedBoard& b : shipped)
            if (b.game == game && b.id == id)
                return b.data;
        return WString(u"<none>");
    };
    EXPECT_EQ(MiniGame::BoardData(u"cannonball", u"2"), find(u"cannonball", u"2"));
    EXPECT_EQ(MiniGame::BoardData(u"treasurefall", u" 3 "), find(u"cannonball", u"3"));
    EXPECT_EQ(MiniGame::BoardData(u"barrels", u""), find(u"barrels", u"1"));
    EXPECT_EQ(MiniGame::BoardData(u"knots", u"3,1,51,61,53"), WString(u"3,1,51,61,53"));
    log.Clear();
    EXPECT_FALSE(MiniGame::BoardData(u"knots", u"99"));
    EXPECT_TRUE(log.Contains("Error: Mini game knots has no board \"99\""));
    EXPECT_EQ(Start(u"hidethetreasure", u"99"), nullptr);
}

// Every game but the jigsaw counts its moves on the frame; restart puts the board back and the
// count to 0. The knots start at random turns, and a start one click from solved would end the
// game on the first move: seeding the random numbers picks a start that is not.
TEST_F(MiniGameTest, MovesAreCountedAndRestartPutsTheBoardBack) {
    HLF::GameServices().SeedRandom(7);
    struct Case {
        const char16_t* game;
        const char16_t* data;
    };
    for (const Case& c : {Case{u"cannonball", u"4,2,2,0,0,1,0,0,0,3"}, Case{u"hidethetreasure", u"3,1,2,0,3"},
                          Case{u"knots", u"2,1,51,53"}}) {
        SCOPED_TRACE(LLF::ToUtf8(c.game));
        MiniGame* mg = Start(c.game, c.data);
        ASSERT_NE(mg, nullptr);
        Run(600);
        ASSERT_NE(mg->GetMovesLabel(), nullptr);
        EXPECT_TRUE(mg->GetMovesLabel()->IsVisible());
        EXPECT_TRUE(mg->GetRestartButton()->IsVisible());
        auto* knots = dynamic_cast<RR::MiniGameKnots*>(mg);
        const int startTurn = knots ? knots->GetQuarter(4, 2) : 0;
        const auto position = [&]() -> LLF::PointF {
            if (auto* cannon = dynamic_cast<MiniGameCannonBall*>(mg))
                return cannon->GetBall()->GetPos();
            if (auto* hide = dynamic_cast<RR::MiniGameHideTheTreasure*>(mg)) {
                for (Control* piece : hide->GetPieces())
                    if (piece && piece->GetName() == u"treasure")
                        return piece->GetPos();
            }
            return LLF::PointF(float(knots->GetQuarter(4, 2)), 0);
        };
        const LLF::PointF before = position();
        if (knots)
            static_cast<HLF::Button*>(knots->GetKnot(4, 2)->FindChild(u"knot_btn"))->Click();
        else
            Key(LLF::KEY_RIGHT);
        Run(700);
        EXPECT_EQ(mg->GetMoves(), 1);
        EXPECT_EQ(Text(mg->GetMovesLabel()), game->GetStringVar(u"minigame_moves") + u" 1");
        EXPECT_NE(position(), before);
        mg->GetRestartButton()->Click();
        Run(1500);
        EXPECT_EQ(mg->GetMoves(), 0);
        EXPECT_EQ(Text(mg->GetMovesLabel()), game->GetStringVar(u"minigame_moves") + u" 0");
        EXPECT_EQ(position(), before);
        if (knots) {
            EXPECT_EQ(knots->GetQuarter(4, 2), startTurn);
        }
        EXPECT_EQ(mg->GetState(), RR::MINIGAME_STATE_READY);
        host->RemoveChild(mg);
        game->FlushDeleteLater();
    }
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
    // A push target in each free cell beside the ball.
    const LLF::Point beside[] = {{3, 2}, {5, 2}, {4, 1}, {4, 3}};
    for (int d = 0; d < 4; ++d) {
        ASSERT_NE(mg->GetTarget(d), nullptr);
        EXPECT_TRUE(mg->GetTarget(d)->IsVisible()) << d;
        const LLF::PointF cell = MiniGameCannonBall::CellPos(beside[d].x, beside[d].y);
        const LLF::Point size = mg->GetTarget(d)->GetSize();
        EXPECT_EQ(mg->GetTarget(d)->GetPos(),
                  LLF::PointF(cell.x + float(32 - size.x / 2), cell.y + float(32 - size.y / 2)));
    }
    ClickAt(at.x + 40, at.y + 40); // from the ball's centre: down and to the right, down
    Run(10);
    ClickAt(at.x + 300, at.y); // ignored while rolling
    Key(LLF::KEY_LEFT);        // ignored too
    EXPECT_FALSE(mg->GetTarget(RR::DIR_UP)->IsVisible()) << "no targets while the ball rolls";
    Run(1000);
    EXPECT_EQ(mg->FindBall(), (LLF::Point{4, 3}));
    EXPECT_FALSE(mg->GetTarget(RR::DIR_DOWN)->IsVisible()) << "a box below: no push that way";
    EXPECT_TRUE(mg->GetTarget(RR::DIR_UP)->IsVisible());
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
        u"1,6,2,0,0,0,0,3", u"0,0",         u"x,1,2",
        u"3,1,0,0,3",       u"3,1,2,2,3",   u"3,1,2,0,0",
        u"-3,1,2,0,3",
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
        {"up to the edge of the board its data covers and no further",
         u"3,1,2,2,0",
         {LLF::KEY_RIGHT, LLF::KEY_RIGHT, LLF::KEY_RIGHT},
         {{5, 3}, {6, 3}},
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
         {{5, 3}, {6, 3}, {7, 3}},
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
    auto cell = [&](int d) { return static_cast<HLF::StaticImage*>(mg->GetArrow(d))->GetImageCell(); };
    // The frame has faded in, and no arrow is lit before the mouse moves.
    for (int d = 0; d < 4; ++d) {
        EXPECT_EQ(cell(d), MiniGameHideTheTreasure::kArrowCellDim) << d;
        EXPECT_EQ(mg->GetArrow(d)->GetAlpha(), 255) << d;
    }
    struct Case {
        int x, y;
        int lit;
        LLF::Point after;
    };
    const Case cases[] = {
        {200, 300, RR::DIR_LEFT, {4, 3}},
        {600, 310, RR::DIR_RIGHT, {5, 3}},
        {450, 350, RR::DIR_DOWN, {5, 4}},
        {300, 200, RR::DIR_UP, {5, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Window(LLF::MSG_MOUSE_MOVE, 0, c.x, c.y);
        EXPECT_EQ(mg->GetPointedDirection(), c.lit);
        for (int d = 0; d < 4; ++d)
            EXPECT_EQ(cell(d), d == c.lit ? MiniGameHideTheTreasure::kArrowCellLit
                                          : MiniGameHideTheTreasure::kArrowCellDim);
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

// ------------------------------------------------------------------------------- solving

// The shared search on small boards: a solvable board gives the fewest moves, and the game itself
// is won by them; a board that cannot be won gives none.
TEST_F(MiniGameTest, SearchFindsTheFewestMovesThatWinTheGame) {
    struct Case {
        const char* what;
        const char16_t* game;
        const char16_t* data;
        int fewest; // -1: no solution
    };
    const Case cases[] = {
        {"ball straight in", u"cannonball", u"3,1,2,0,3", 1},
        {"ball down to a box, then in", u"cannonball", u"4,3,2,0,0,1,0,0,0,3,1,0,0,0", 2},
        {"ball blocked by a box", u"cannonball", u"3,1,2,1,3", -1},
        {"treasure slides two cells", u"hidethetreasure", u"3,1,2,0,3", 2},
        {"treasures slide together", u"hidethetreasure", u"4,1,2,2,3,3", 2},
        {"treasure around a box", u"hidethetreasure", u"3,2,2,0,0,1,3,0", 2},
        {"more treasures than chests", u"hidethetreasure", u"5,1,2,2,2,3,3", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool cannon = WString(c.game) == u"cannonball";
        std::optional<RR::MiniGameBoard> board =
            MiniGame::ParseBoard(c.game, c.data, cannon ? 10 : 12, cannon ? 5 : 7);
        ASSERT_TRUE(board);
        std::optional<std::vector<int>> moves;
        if (cannon)
            moves = MiniGameCannonBall::Solve(*MiniGameCannonBall::LayoutOf(*board));
        else
            moves = MiniGameHideTheTreasure::Solve(*MiniGameHideTheTreasure::LayoutOf(*board));
        if (c.fewest < 0) {
            EXPECT_FALSE(moves);
            continue;
        }
        ASSERT_TRUE(moves);
        EXPECT_EQ(int(moves->size()), c.fewest);
        EXPECT_TRUE(WinsWith(c.game, c.data, *moves));
    }
}

// The search starts from the board being played: the ball where it stopped, its start cell kept
// for a roll off the board.
TEST_F(MiniGameTest, SearchStartsFromTheBoardInPlay) {
    auto* mg = Start<MiniGameCannonBall>(u"cannonball", u"4,3,2,0,0,1,0,0,0,3,1,0,0,0");
    ASSERT_NE(mg, nullptr);
    Run(600);
    Key(LLF::KEY_RIGHT); // to (5, 1), beside the box
    Run(1000);
    const MiniGameCannonBall::Layout layout = mg->GetLayout();
    EXPECT_EQ(layout.ball, (LLF::Point{5, 1}));
    EXPECT_EQ(layout.start, (LLF::Point{3, 1}));
    // From here: off the board (back to the start), down, right.
    EXPECT_EQ(MiniGameCannonBall::Solve(layout),
              (std::vector<int>{RR::DIR_LEFT, RR::DIR_DOWN, RR::DIR_RIGHT}));

    auto* hide = Start<MiniGameHideTheTreasure>(u"hidethetreasure", u"3,1,2,0,3");
    ASSERT_NE(hide, nullptr);
    Run(600);
    Key(LLF::KEY_RIGHT);
    Run(700);
    EXPECT_EQ(MiniGameHideTheTreasure::Solve(hide->GetLayout()), (std::vector<int>{RR::DIR_RIGHT}));
}

// ------------------------------------------------------------------------------- shipped boards

// The sides a rope picture leaves its cell by when turned q quarters clockwise: bits top, right,
// bottom, left (the pictures at rest: 1 top and right, 2 all four, 3 none, 4 all but the top, 5
// the top, 6 top and bottom).
int RopeEnds(char16_t type, int q) {
    static const std::map<char16_t, int> rest = {{u'1', 0b0011}, {u'2', 0b1111}, {u'3', 0},
                                                 {u'4', 0b1110}, {u'5', 0b0001}, {u'6', 0b0101}};
    const int ends = rest.count(type) ? rest.at(type) : 0;
    return ((ends << q) | (ends >> (4 - q))) & 0xF;
}

// A knots board is a puzzle when its pieces that matter, each in its required orientation, make
// one rope: every end meets an end of its neighbour, and all of them hang together. A cross, which
// fits any way round, may carry the rope across itself or lie loose; loose straight pieces
// (orientation 2 or more) and knots play no part.
testing::AssertionResult RopeRunsInOnePiece(const RR::MiniGameBoard& board) {
    const auto type = [&](int x, int y) -> char16_t {
        return x < 0 || y < 0 || x >= board.width || y >= board.height ? u'0' : board.At(x, y)[0];
    };
    const auto ends = [&](int x, int y) {
        const char16_t t = type(x, y);
        if (t == u'0' || board.At(x, y).size() != 2 || (t == u'6' && board.At(x, y)[1] >= u'2'))
            return 0;
        return RopeEnds(t, t == u'2' ? 0 : board.At(x, y)[1] - u'0');
    };
    const int dx[] = {0, 1, 0, -1}, dy[] = {-1, 0, 1, 0};
    std::set<std::pair<int, int>> rope, reached;
    for (int x = 0; x < board.width; ++x)
        for (int y = 0; y < board.height; ++y) {
            if (!ends(x, y) || type(x, y) == u'2')
                continue;
            rope.insert({x, y});
            for (int side = 0; side < 4; ++side)
                if ((ends(x, y) >> side & 1) && !(ends(x + dx[side], y + dy[side]) >> ((side + 2) % 4) & 1))
                    return testing::AssertionFailure()
                           << "the rope leaves " << x << "," << y << " into nothing";
        }
    if (rope.empty())
        return testing::AssertionFailure() << "no rope";
    std::vector<std::pair<int, int>> todo{*rope.begin()};
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        if (!reached.insert({x, y}).second)
            continue;
        for (int side = 0; side < 4; ++side)
            if ((ends(x, y) >> side & 1) && (ends(x + dx[side], y + dy[side]) >> ((side + 2) % 4) & 1))
                todo.push_back({x + dx[side], y + dy[side]});
    }
    for (const auto& piece : rope)
        if (!reached.count(piece))
            return testing::AssertionFailure() << "the rope is in more than one piece: " << piece.first << ","
                                               << piece.second << " is apart";
    return testing::AssertionSuccess();
}

// The rope check itself: a rope with loose pieces beside it passes; a piece turned the wrong way
// or a second rope does not.
TEST_F(MiniGameTest, RopeCheckFindsLooseEnds) {
    const struct {
        const char16_t* data;
        bool rope;
    } cases[] = {
        {u"6,3,51,61,61,12,30,20,0,30,0,60,0,0,20,0,0,10,61,53", true},
        {u"6,3,51,61,61,11,30,20,0,30,0,60,0,0,20,0,0,10,61,53", false},
        {u"3,3,51,61,53,0,30,0,51,61,53", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bool(RopeRunsInOnePiece(*MiniGame::ParseBoard(u"knots", c.data, 10, 5))), c.rope)
            << LLF::ToUtf8(c.data);
}

// Every shipped board: the sliding and sorting boards can be won, take some thought (a fewest
// number of moves, more on each board than on the one before) and are won by the game itself
// following the search; every knot that matters can be turned to its required orientation, those
// orientations make one rope, and each board has more rope than the one before. Each game has
// three boards or more, and every scene of the game flow names one of them, no two scenes the
// same one.
TEST_F(MiniGameTest, ShippedBoardsCanBeSolved) {
    const std::vector<MiniGame::ShippedBoard> shipped = MiniGame::ShippedBoards();
    std::map<WString, int> boards, hardness;
    for (const MiniGame::ShippedBoard& entry : shipped) {
        SCOPED_TRACE(LLF::ToUtf8(entry.game) + " " + LLF::ToUtf8(entry.id));
        const WString& name = entry.game;
        EXPECT_EQ(entry.id, LLF::ToString(unsigned(++boards[name]))) << "ids count from 1, in file order";
        if (name == u"knots") {
            std::optional<RR::MiniGameBoard> board = MiniGame::ParseBoard(name, entry.data, 10, 5);
            ASSERT_TRUE(board);
            int rope = 0;
            for (const WString& token : board->tokens) {
                if (token.starts_with(u"0"))
                    continue;
                EXPECT_GE(RR::MiniGameKnots::TurnsToFit(token[0], 0, token[1] - u'0'), 0)
                    << LLF::ToUtf8(token) << " never fits";
                rope += token[0] != u'3' && token[0] != u'2' && !(token[0] == u'6' && token[1] >= u'2');
            }
            EXPECT_TRUE(RopeRunsInOnePiece(*board));
            EXPECT_GT(rope, hardness[name]) << "harder than the board before";
            hardness[name] = rope;
            continue;
        }
        if (name == u"puzzle")
            continue; // the jigsaw tests put these together
        ASSERT_TRUE(name == u"cannonball" || name == u"hidethetreasure" || name == u"barrels");
        std::optional<std::vector<int>> moves;
        if (name == u"cannonball") {
            std::optional<RR::MiniGameBoard> board = MiniGame::ParseBoard(name, entry.data, 10, 5);
            ASSERT_TRUE(board);
            moves = MiniGameCannonBall::Solve(*MiniGameCannonBall::LayoutOf(*board));
        } else if (name == u"hidethetreasure") {
            std::optional<RR::MiniGameBoard> board = MiniGame::ParseBoard(name, entry.data, 8, 3);
            ASSERT_TRUE(board) << "at most 8 x 3, so that the tilt arrows fit";
            moves = MiniGameHideTheTreasure::Solve(*MiniGameHideTheTreasure::LayoutOf(*board));
        } else {
            std::optional<RR::MiniGameBoard> board = MiniGame::ParseBoard(name, entry.data, 6, 4);
            ASSERT_TRUE(board);
            ASSERT_TRUE(RR::MiniGameBarrels::LayoutOf(*board));
            moves = RR::MiniGameBarrels::Solve(*RR::MiniGameBarrels::LayoutOf(*board));
        }
        ASSERT_TRUE(moves) << "no way to win";
        EXPECT_GE(int(moves->size()), name == u"hidethetreasure" ? 8 : 6) << "too easy";
        EXPECT_GT(int(moves->size()), hardness[name]) << "harder than the board before";
        hardness[name] = int(moves->size());
        if (name != u"barrels") {
            EXPECT_TRUE(WinsWith(name, entry.data, *moves));
        }
    }
    for (const char16_t* name : {u"barrels", u"cannonball", u"hidethetreasure", u"knots", u"puzzle"})
        EXPECT_GE(boards[name], 3) << LLF::ToUtf8(name);

    RR::GameFlow flow;
    ASSERT_TRUE(flow.Load(u"scripts/game/gameflow.xml"));
    std::set<WString> used;
    for (const RR::GameEpisode& episode : flow.GetEpisodes())
        for (const RR::GameSceneEntry& entry : episode.scenes) {
            if (entry.miniGame.empty())
                continue;
            SCOPED_TRACE(LLF::ToUtf8(entry.id));
            const std::optional<WString> data = MiniGame::BoardData(entry.miniGame, entry.miniGameData);
            ASSERT_TRUE(data);
            EXPECT_TRUE(used.insert(*data).second) << "a board played in two scenes";
        }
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
    for (const char16_t* name : {u"barrels", u"cannonball", u"hidethetreasure", u"knots", u"puzzle"}) {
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
