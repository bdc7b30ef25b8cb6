// The mini-games inside a bare control on the game's own frame, pictures and strings, driven by
// clicks, keys and frames of a chosen length: the names CreateMiniGame knows, the frame's buttons
// and the three messages, the 30-second skip, the cannon-ball's rolling rule, refused boards,
// deletion while the main window keeps sending, the shipped boards (each one solved by a search
// over the game's moves and then played to the win), and a picture of each game.
#include "game/minigames/MiniGame.h"
#include "game/minigames/MiniGameBarrels.h"
#include "game/minigames/MiniGameCannonBall.h"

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
    {
        std::unique_ptr<MiniGame> mg = RR::CreateMiniGame(u"cannonball");
        ASSERT_TRUE(mg->Load(u"3,1,2,0,3"));
        EXPECT_EQ(window.GetReceiverCount(), before + 1);
    }
    EXPECT_EQ(window.GetReceiverCount(), before);
    ClickAt(400, 300);
    Key(LLF::KEY_LEFT);

    auto* shown = Start(u"cannonball", u"3,1,2,0,3");
    ASSERT_NE(shown, nullptr);
    host->RemoveChild(shown);
    game->FlushDeleteLater();
    EXPECT_EQ(window.GetReceiverCount(), before);
    ClickAt(400, 300);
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
    for (const char16_t* name : {u"barrels", u"cannonball"}) {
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
