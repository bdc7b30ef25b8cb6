// The jigsaw on the game's own frame and strings, with small masks and pictures made by the test
// and the shipped ones: the cut follows the mask (rows read from the top), the 5-pixel join rule
// whichever piece of a pair comes first (and the sound of each drop), the glide to the centre and
// the won ending, refused data, the shipped jigsaw put together piece by piece, and a picture of
// the board.
#include "game/minigames/MiniGamePuzzle.h"
#include "game/minigames/MiniGame.h"

#include "engine/core/EngineParts.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/render/RenderSystemSoftware.h"
#include "engine/sound/SoundSystem.h"
#include "framework/core/GameServices.h"
#include "framework/core/TextProperty.h"
#include "framework/widgets/StaticImage.h"
#include "game/shell/GameFlow.h"
#include "game/shell/ReefRunnerGame.h"
#include "tests/framework/core/FwTestSupport.h"
#include "tests/framework/core/GameDataFixture.h"
#include "tests/support/NullSoundDriver.h"
#include "tests/support/TestSupport.h"

#include "tests/game/minigames/MiniGameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

using HLF::Control;
using LLF::Color;
using LLF::WString;
using LLFTest::LogCapture;
using RR::MiniGamePuzzle;
using RR::PuzzlePiece;

LLF::PointF Offset(LLF::PointF p, float dx, float dy) {
    return {p.x + dx, p.y + dy};
}

// Records the codes a mini-game sends.
struct Heard : LLF::MessageReceiver {
    std::vector<int> codes;
    bool ReceiveMsg(const LLF::Message& msg) override {
        codes.push_back(msg.GetCode());
        return true;
    }
};

// A sound driver that only records the names of the sounds it was asked to play, current while
// it lives.
class RecordingDriver : public LLFTest::NullSoundDriver {
public:
    RecordingDriver() {
        LLF::SoundSystem& s = LLF::SoundSystem::GetInstance();
        s.RegisterDriver(this);
        s.SelectDriver(s.GetDriverCount() - 1);
    }
    ~RecordingDriver() override {
        LLF::SoundSystem::GetInstance().ReleaseDriver();
        LLF::SoundSystem::GetInstance().UnregisterDriver(this);
    }
    bool PlaySound(LLF::Sound* sound) override {
        played.push_back(LLF::ToUtf8(LLF::SoundSystem::GetInstance().GetId(sound)));
        return true;
    }
    std::vector<std::string> played;
};

// A picture whose every pixel tells where it came from.
Color PictureAt(int x, int y) {
    return Color(uint8_t(10 + 3 * x), uint8_t(20 + 5 * y), 99, 255);
}

class MiniGamePuzzleTest : public MiniGameFixture {
protected:
    void SetUp() override {
        MiniGameFixture::SetUp();
        HLF::GameServices().SeedRandom(7);
    }
    void ReleaseOwnAssets() override {
        for (LLF::Image* image : made_)
            LLF::ImagesManager::GetInstance().FreeImage(image);
    }

    // Registers a w x h picture under `id`, drawn pixel by pixel from the top-left (through a PNG
    // file, as the game's own pictures come).
    void MakeImage(const WString& id, int w, int h, const std::function<Color(int, int)>& at) {
        LLF::Image image(unsigned(w), unsigned(h), LLF::IMGFORMAT_R8G8B8A8);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.SetPixel(x, y, at(x, y));
        const WString path = dir_.WFile(LLF::ToUtf8(id) + ".png");
        LLF::ImagesManager& images = LLF::ImagesManager::GetInstance();
        ASSERT_TRUE(images.SaveImage(&image, path));
        LLF::Image* loaded = images.LoadImage(path, id);
        ASSERT_NE(loaded, nullptr);
        made_.push_back(loaded);
    }
    // A mask from rows of letters (top row first), one flat colour per letter, and the picture.
    void MakeBoard(const std::vector<std::string>& rows) {
        const int w = int(rows[0].size()), h = int(rows.size());
        MakeImage(u"test_mask", w, h, [&rows](int x, int y) {
            const int k = rows[size_t(y)][size_t(x)] - 'A';
            // The mask's alpha plays no part: some pixels are half transparent.
            return Color(uint8_t(40 * k), uint8_t(255 - 40 * k), uint8_t(17 * k), (x + y) % 3 ? 255 : 128);
        });
        MakeImage(u"test_picture", w, h, PictureAt);
    }

    MiniGamePuzzle* Start(const WString& data = u"test_mask,test_picture") {
        std::unique_ptr<RR::MiniGame> made = RR::CreateMiniGame(u"puzzle");
        if (!made || !made->Load(data))
            return nullptr;
        made->AddReceiver(&heard);
        return dynamic_cast<MiniGamePuzzle*>(host->AddChild(std::move(made)));
    }
    void Run(uint32_t ms) {
        while (ms > 0) {
            const uint32_t dt = std::min<uint32_t>(10, ms);
            game->UpdateFrame(dt);
            ms -= dt;
        }
    }
    static const PuzzlePiece& Piece(const MiniGamePuzzle* mg, size_t index) {
        auto it = mg->GetPieces().begin();
        std::advance(it, index);
        return *it;
    }
    // Puts the piece at `pos` and drops it there, as the end of a drag does.
    static void Drop(const PuzzlePiece& piece, LLF::PointF pos) {
        piece.control->SetPos(pos);
        piece.control->OnDragBegin(LLF::Point(int(pos.x), int(pos.y)));
        piece.control->OnDragEnd();
    }
    int PieceControls(const MiniGamePuzzle* mg) const {
        int count = 0;
        for (size_t i = 0; i < mg->GetUiHolder()->GetChildsCount(); ++i)
            count += mg->GetUiHolder()->GetChild(i)->GetName() == u"broken_image_piece";
        return count;
    }

    Heard heard;
    LLFTest::TempDir dir_;
    std::vector<LLF::Image*> made_;
};

// ------------------------------------------------------------------------------- cutting

// The mask is not symmetric top to bottom: read from the wrong end its rows would give other
// boxes and other pixels.
TEST_F(MiniGamePuzzleTest, PiecesAreCutWhereTheMaskShowsThem) {
    MakeBoard({
        "AAABBB",
        "ABBBBB",
        "ACCCDD",
        "CCCCDD",
    });
    MiniGamePuzzle* mg = Start(u"test_mask, test_picture");
    ASSERT_NE(mg, nullptr);
    EXPECT_TRUE(log.Contains("Mini game puzzle is loading..."));
    EXPECT_EQ(dynamic_cast<HLF::TextProperty*>(mg->GetTitleLabel())->GetText(),
              game->GetStringVar(u"minigame_puzzle_title"));
    EXPECT_EQ(dynamic_cast<HLF::TextProperty*>(mg->GetRulesLabel())->GetText(),
              game->GetStringVar(u"minigame_puzzle_rules"));

    // In the order of their first pixel, column by column from the left, each from the top.
    struct Expected {
        char letter;
        int left, top, width, height;
    };
    const Expected expected[] = {{'A', 0, 0, 3, 3}, {'C', 0, 2, 4, 2}, {'B', 1, 0, 5, 2}, {'D', 4, 2, 2, 2}};
    const std::vector<std::string> rows = {"AAABBB", "ABBBBB", "ACCCDD", "CCCCDD"};
    ASSERT_EQ(mg->GetPieces().size(), std::size(expected));
    EXPECT_EQ(PieceControls(mg), 4);
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(std::string(1, e.letter));
        const PuzzlePiece& p = Piece(mg, i);
        EXPECT_EQ(p.left, e.left);
        EXPECT_EQ(p.top, e.top);
        EXPECT_EQ(p.width, e.width);
        EXPECT_EQ(p.height, e.height);
        EXPECT_EQ(p.colour.a, 255);
        ASSERT_NE(p.control, nullptr);
        EXPECT_EQ(p.control->GetImage(), p.shown.get());
        EXPECT_EQ(p.control->GetSize(), LLF::Point(e.width, e.height));
        EXPECT_TRUE(p.control->IsDraggable());
        EXPECT_TRUE(p.control->IsBringToFrontOnClick());
        const LLF::PointF pos = p.control->GetPos();
        // On the board, clear of its rim.
        EXPECT_GE(pos.x, 68);
        EXPECT_LE(pos.x + float(e.width), 732);
        EXPECT_GE(pos.y, 158);
        EXPECT_LE(pos.y + float(e.height), 502);
        for (int y = 0; y < e.height; ++y)
            for (int x = 0; x < e.width; ++x) {
                const bool mine = rows[size_t(e.top + y)][size_t(e.left + x)] == e.letter;
                const Color got = p.image->GetPixel(x, y);
                if (mine)
                    EXPECT_EQ(got, PictureAt(e.left + x, e.top + y)) << x << "," << y;
                else
                    EXPECT_EQ(got.a, 0) << x << "," << y;
                // Clicks take only the piece's own pixels.
                EXPECT_EQ(p.control->HitTest(LLF::Point(x, y)), mine) << x << "," << y;
            }
    }
}

// ------------------------------------------------------------------------------- joining

// Two 20 x 20 pieces side by side (A left, B right) with straight edges. A pair is near when an
// edge of one box lies inside the other's, so an exact fit is found through B (the second
// record, whose box holds A's right edge), an overlap through A; either way the joined piece
// keeps A's place on screen for A's part of the picture.
TEST_F(MiniGamePuzzleTest, DroppedPiecesJoinWithinFivePixelsOfTheirTrueOffset) {
    const std::vector<std::string> rows(20, std::string(20, 'A') + std::string(20, 'B'));
    MakeBoard(rows);
    struct Case {
        int dx, dy; // B's offset from A on screen, less the true (20, 0)
        bool moveB; // which piece is dropped
        bool joins;
        bool keepsB; // the join goes through B: B's part stays where it lies
    };
    const Case cases[] = {
        {0, 0, true, true, true},      {0, 0, false, true, true},    {0, 4, true, true, true},
        {-5, 5, true, true, false},    {-5, -5, false, true, false}, {-1, 3, true, true, false},
        {-6, 0, true, false, false},   {-6, 0, false, false, false}, {-3, 6, true, false, false},
        {-3, -6, false, false, false}, {2, 0, true, false, false},   {-20, 0, true, false, false},
    };
    const LLF::PointF a(200, 250);
    RecordingDriver sounds;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy) +
                     (c.moveB ? " B dropped" : " A dropped"));
        MiniGamePuzzle* mg = Start();
        ASSERT_NE(mg, nullptr);
        ASSERT_EQ(mg->GetPieces().size(), 2u);
        const PuzzlePiece& pa = Piece(mg, 0);
        const PuzzlePiece& pb = Piece(mg, 1);
        ASSERT_EQ(pa.left, 0);
        ASSERT_EQ(pb.left, 20);
        const LLF::PointF b(a.x + 20 + float(c.dx), a.y + float(c.dy));
        sounds.played.clear();
        if (c.moveB) {
            pa.control->SetPos(a);
            Drop(pb, b);
        } else {
            pb.control->SetPos(b);
            Drop(pa, a);
        }
        EXPECT_EQ(sounds.played, std::vector<std::string>{c.joins ? "broken_connected" : "broken_drag"});
        if (!c.joins) {
            ASSERT_EQ(mg->GetPieces().size(), 2u);
            EXPECT_EQ(PieceControls(mg), 2);
            EXPECT_EQ(pa.control->GetPos(), a);
            EXPECT_EQ(pb.control->GetPos(), b);
            EXPECT_EQ(mg->GetRequestedState(), RR::MINIGAME_STATE_READY);
        } else {
            ASSERT_EQ(mg->GetPieces().size(), 1u);
            const PuzzlePiece& joined = Piece(mg, 0);
            EXPECT_EQ(joined.left, 0);
            EXPECT_EQ(joined.top, 0);
            EXPECT_EQ(joined.width, 40);
            EXPECT_EQ(joined.height, 20);
            EXPECT_EQ(joined.control->GetPos(), c.keepsB ? LLF::PointF(b.x - 20, b.y) : a);
            EXPECT_EQ(joined.control->GetSize(), LLF::Point(40, 20));
            EXPECT_EQ(joined.control->GetImage(), joined.shown.get());
            // No seam where the halves meet: the shown piece is shaded only along its outer rim.
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 40; ++x) {
                    ASSERT_EQ(joined.image->GetPixel(x, y), PictureAt(x, y)) << x << "," << y;
                    const bool rim = x < 2 || y < 2 || x >= 38 || y >= 18;
                    const Color shown = joined.shown->GetPixel(x, y);
                    ASSERT_EQ(shown.a, 255);
                    ASSERT_EQ(shown.r < PictureAt(x, y).r, rim) << x << "," << y;
                }
            // Both halves answer clicks; the other control is gone.
            EXPECT_TRUE(joined.control->HitTest(LLF::Point(5, 5)));
            EXPECT_TRUE(joined.control->HitTest(LLF::Point(35, 15)));
            EXPECT_EQ(PieceControls(mg), 1);
            EXPECT_EQ(mg->GetUiHolder()->GetChild(mg->GetUiHolder()->GetChildsCount() - 1), joined.control)
                << "the joined piece comes to the front";
            EXPECT_EQ(mg->GetRequestedState(), RR::MINIGAME_STATE_CHECKWIN);
        }
        host->RemoveChild(mg);
        game->FlushDeleteLater();
    }
}

// The last join: a check half a second later, the picture glides to the centre and is no longer
// draggable (a drag in progress ends), and the won ending follows a second after the glide began.
TEST_F(MiniGamePuzzleTest, LastJoinCentresThePictureAndWins) {
    MakeBoard({"AAAABBBB", "AAAABBBB", "AAAABBBB"});
    MiniGamePuzzle* mg = Start();
    ASSERT_NE(mg, nullptr);
    Run(10);
    const PuzzlePiece& pa = Piece(mg, 0);
    const PuzzlePiece& pb = Piece(mg, 1);
    pa.control->SetPos(100, 300);
    Drop(pb, {104, 302});
    ASSERT_TRUE(mg->CheckWin());
    Control* last = Piece(mg, 0).control;
    last->OnDragBegin(LLF::Point(110, 310)); // the player grabs it again at once
    Run(490);
    EXPECT_EQ(mg->GetState(), RR::MINIGAME_STATE_READY);
    EXPECT_TRUE(last->IsDragging());
    Run(10);
    EXPECT_TRUE(log.Contains("MiniGamePuzzle::DoState() - MINIGAME_PUZZLE_STATE_CHECKWIN"));
    EXPECT_FALSE(last->IsDragging());
    EXPECT_FALSE(last->IsDraggable());
    Run(500);
    EXPECT_EQ(last->GetPos(), LLF::PointF(60 + (680 - 8) / 2, 150 + (360 - 3) / 2));
    EXPECT_NE(mg->GetState(), RR::MINIGAME_STATE_WON);
    Run(500);
    EXPECT_EQ(mg->GetState(), RR::MINIGAME_STATE_WON);
    Run(3500);
    EXPECT_EQ(std::count(heard.codes.begin(), heard.codes.end(), int(RR::MiniGameMsg::Won)), 1);
}

// A picture that is one piece already is solved as soon as it is shown.
TEST_F(MiniGamePuzzleTest, OnePiecePuzzleIsWonAtOnce) {
    MakeBoard({"AAAAA", "AAAAA"});
    MiniGamePuzzle* mg = Start();
    ASSERT_NE(mg, nullptr);
    ASSERT_EQ(mg->GetPieces().size(), 1u);
    Run(1600);
    EXPECT_EQ(mg->GetState(), RR::MINIGAME_STATE_WON);
    EXPECT_EQ(Piece(mg, 0).control->GetPos(), MiniGamePuzzle::BoardCentre(5, 2));
}

// ------------------------------------------------------------------------------- refused data

TEST_F(MiniGamePuzzleTest, RefusesDataItCannotCut) {
    MakeBoard({"AB", "AB"});
    MakeImage(u"test_wide_picture", 3, 2, PictureAt);
    MakeImage(u"test_noise_mask", 20, 20, [](int x, int y) { return Color(uint8_t(x), uint8_t(y), 0, 255); });
    MakeImage(u"test_noise_picture", 20, 20, PictureAt);
    struct Case {
        const char16_t* data;
        const char* why;
    };
    const Case cases[] = {
        {u"test_mask", "has no board \"test_mask\""},
        {u"test_mask,nowhere", "no picture \"nowhere\""},
        {u"nowhere,test_picture", "no mask \"nowhere\""},
        {u"test_picture,test_mask,", "no picture \"test_mask,\""},
        {u"test_mask,test_wide_picture", "gives a 3 x 2 picture for a 2 x 2 mask."},
        {u"test_noise_mask,test_noise_picture", "more than 256 colours"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(LLF::ToUtf8(c.data));
        log.Clear();
        std::unique_ptr<RR::MiniGame> made = RR::CreateMiniGame(u"puzzle");
        ASSERT_NE(made, nullptr);
        EXPECT_FALSE(made->Load(c.data));
        EXPECT_EQ(log.Count("Error: Mini game puzzle"), 1u);
        EXPECT_TRUE(log.Contains(c.why));
        EXPECT_TRUE(dynamic_cast<MiniGamePuzzle*>(made.get())->GetPieces().empty());
    }
}

// ------------------------------------------------------------------------------- shipped jigsaw

// The shipped jigsaws, each of more pieces than the one before: every piece dropped at its place
// in the outline settles there and joins its neighbours, until the picture is whole.
TEST_F(MiniGamePuzzleTest, ShippedJigsawsGoTogetherInTheirOutline) {
    size_t before = 0;
    int boards = 0;
    for (const RR::MiniGame::ShippedBoard& board : RR::MiniGame::ShippedBoards()) {
        if (board.game != u"puzzle")
            continue;
        ++boards;
        SCOPED_TRACE(LLF::ToUtf8(board.id));
        heard.codes.clear();
        MiniGamePuzzle* mg = Start(board.id);
        ASSERT_NE(mg, nullptr);
        const size_t count = mg->GetPieces().size();
        EXPECT_GT(count, before) << "more pieces than the board before";
        before = count;
        for (const PuzzlePiece& p : mg->GetPieces()) {
            EXPECT_GE(p.width * p.height, 40 * 40) << "no splinters: the mask has flat colours";
            const LLF::PointF at = p.control->GetPos();
            EXPECT_GE(at.x, float(MiniGamePuzzle::kBoardLeft));
            EXPECT_GE(at.y, float(MiniGamePuzzle::kBoardTop));
            EXPECT_LE(at.x + float(p.width), float(MiniGamePuzzle::kBoardLeft + MiniGamePuzzle::kBoardWidth));
            EXPECT_LE(at.y + float(p.height),
                      float(MiniGamePuzzle::kBoardTop + MiniGamePuzzle::kBoardHeight));
        }
        ASSERT_NE(mg->GetOutline(), nullptr);
        // Dropped a few pixels off their places, in list order: each settles and joins.
        while (mg->GetPieces().size() > 1) {
            const PuzzlePiece* loose = nullptr;
            for (const PuzzlePiece& p : mg->GetPieces())
                if (!p.placed && !loose)
                    loose = &p;
            ASSERT_NE(loose, nullptr) << "settled pieces that did not join";
            const size_t left = mg->GetPieces().size();
            Drop(*loose, Offset(mg->PlaceOf(*loose), 7, -6));
            ASSERT_TRUE(mg->GetPieces().size() < left || loose->placed);
            Run(600);
        }
        Run(2000);
        EXPECT_EQ(mg->GetState(), RR::MINIGAME_STATE_WON);
        EXPECT_EQ(Piece(mg, 0).control->GetPos(), mg->PlaceOf(Piece(mg, 0)));
        host->RemoveChild(mg);
        game->FlushDeleteLater();
    }
    EXPECT_GE(boards, 3);
}

// A piece dropped within 12 pixels of its place in the outline settles there for good, below the
// loose pieces; farther off it stays loose. Pieces are dragged only inside the board, and restart
// scatters them all again.
TEST_F(MiniGamePuzzleTest, PiecesSettleIntoTheOutlineAndStayOnTheBoard) {
    MakeBoard({"AAAABBBBCCCC", "AAAABBBBCCCC", "AAAABBBBCCCC"});
    RecordingDriver sounds;
    MiniGamePuzzle* mg = Start();
    ASSERT_NE(mg, nullptr);
    Run(10);
    const PuzzlePiece& a = Piece(mg, 0);
    const PuzzlePiece& c = Piece(mg, 2);
    EXPECT_EQ(mg->PlaceOf(a), MiniGamePuzzle::BoardCentre(12, 3));
    EXPECT_EQ(mg->GetOutline()->GetPos(), Offset(MiniGamePuzzle::BoardCentre(12, 3), -4, -4));
    EXPECT_EQ(a.control->GetDragBounds(), LLF::RectF(60, 150, 680, 360));

    Drop(c, Offset(mg->PlaceOf(c), 13, 0));
    EXPECT_FALSE(c.placed);
    EXPECT_EQ(sounds.played, std::vector<std::string>{"broken_drag"});
    Drop(a, Offset(mg->PlaceOf(a), -12, 12));
    EXPECT_TRUE(a.placed);
    EXPECT_EQ(a.control->GetPos(), mg->PlaceOf(a));
    EXPECT_FALSE(a.control->IsDraggable());
    EXPECT_EQ(sounds.played.back(), "broken_connected");
    Control* holder = mg->GetUiHolder();
    EXPECT_EQ(holder->GetChild(holder->GetChildsCount() - 1) == a.control, false) << "loose pieces above";

    Run(600);
    mg->GetRestartButton()->Click();
    Run(10);
    ASSERT_EQ(mg->GetPieces().size(), 3u);
    for (const PuzzlePiece& p : mg->GetPieces()) {
        EXPECT_FALSE(p.placed);
        EXPECT_TRUE(p.control->IsDraggable());
    }
    EXPECT_EQ(PieceControls(mg), 3);
}

// The board drawn on the software renderer once the frame has faded in, and again once it is
// solved; with MINIGAME_SHOTS_DIR set the pictures are written there as minigame_puzzle.png and
// minigame_puzzle_solved.png.
TEST_F(MiniGamePuzzleTest, BoardIsDrawn) {
    LLF::RenderSystemSoftware& r = LLF::RenderSystemSoftware::GetInstance();
    LLF::RenderSettings settings;
    settings.filtering = false;
    settings.vsync = false;
    ASSERT_TRUE(r.Init(settings));
    LLF::RendersManager::GetInstance().SetCurrent(&r);
    MiniGamePuzzle* mg = Start(u"3");
    ASSERT_NE(mg, nullptr);
    Control* holder = mg->GetUiHolder();
    // Draws the screen; the topmost piece must show its part of the picture where it lies.
    const auto shot = [&](const std::string& name) {
        ASSERT_TRUE(r.BeginFrame());
        r.Clear(LLF::Color(0, 0, 0, 255), true, true);
        game->GetRootControl().Draw(&r, nullptr);
        const PuzzlePiece* top = nullptr;
        for (const PuzzlePiece& p : mg->GetPieces())
            if (p.control == holder->GetChild(holder->GetChildsCount() - 1))
                top = &p;
        ASSERT_NE(top, nullptr);
        int checked = 0;
        const LLF::PointF pos = top->control->GetPos();
        for (int y = 0; y < top->height; y += 5)
            for (int x = 0; x < top->width; x += 5)
                if (const Color c = top->shown->GetPixel(x, y); c.a == 255) {
                    const uint32_t px =
                        r.GetFramebuffer()[size_t(pos.y + float(y)) * 800 + size_t(pos.x + float(x))];
                    EXPECT_EQ(px & 0xffffffu, uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b))
                        << x << "," << y;
                    ++checked;
                }
        EXPECT_GT(checked, 100);
        r.EndFrame();
        std::unique_ptr<LLF::Image> picture(r.GrabScreen());
        if (const char* out = std::getenv("MINIGAME_SHOTS_DIR"); out && picture) {
            EXPECT_TRUE(LLF::ImagesManager::GetInstance().SaveImage(
                picture.get(), LLF::FromUtf8(std::string(out) + "/" + name + ".png")));
        }
    };
    Run(1000);
    shot("minigame_puzzle");
    for (const PuzzlePiece& p : mg->GetPieces())
        p.control->SetPos(100.0f + float(p.left), 150.0f + float(p.top));
    while (mg->GetPieces().size() > 1)
        ASSERT_TRUE(mg->TryConnect());
    Run(1000); // the check, the glide to the centre
    shot("minigame_puzzle_solved");
    host->RemoveChild(mg);
    game->FlushDeleteLater();
    LLF::RendersManager::GetInstance().SetCurrent(nullptr);
    r.Shutdown();
}

} // namespace
