#pragma once
// The jigsaw ("puzzle"): a picture cut into pieces by a colour mask of the same size in which
// every piece is painted in its own flat colour. The pieces lie scattered at random and the player
// drags them; a dropped piece that lies within 5 pixels of its true offset from a piece it
// overlaps is joined to it, and the game is won when one piece is left.
//
// The outline. The picture's place is shown at the centre of the board (BoardCentre): the picture
// greyed and faint in a gilt rim ("puzzle_outline", under the pieces). A piece dropped within
// kOutlineSnap pixels of its place there settles into it and stays: it is no longer draggable and
// lies below every loose piece, so none hides under the built part; a piece joined to a settled one
// settles too. Pieces are dragged only inside the board (their drag bounds), so none leaves it.
// Restart cuts the picture again and scatters every piece anew.
//
// Data "mask,picture" (spaces around the names allowed), or a shipped board's id (see MiniGame.h):
// two names of the image manager, loaded with the scene's assets. Load refuses, with one log line, an unknown
// name, a picture whose size differs from the mask's, and a mask with no pixel or with more than kMaxPieces
// colours.
//
// Cutting. The mask is scanned column by column (x from 0), each column from the top row down; a
// colour met for the first time starts a new piece, so pieces are numbered in the order of their
// first pixel in that scan. Each piece is the bounding box of its colour: the picture's pixels
// where the mask has that colour (alpha 255), transparent elsewhere. The mask's alpha is set to
// 255 as it is read (alpha plays no part in a colour). Rows are addressed from the top in both
// pictures (the canvas stores them bottom-up), so every piece is cut where the mask shows it.
//
// Each piece is a static image "broken_image_piece" in the frame's holder, scattered over the
// frame's open board (kBoard*: the felt inside the wooden surround, clear of the title, the rules
// and the buttons), kScatterMargin inside its gilt rim. Of kScatterTries random places
//   x = 68 + trunc(r / 32767 * (664 - width)),  y = 158 + trunc(r / 32767 * (344 - height))
// it takes the one its box shares least with the outline and the boxes of the pieces already laid
// out, so that the opening board shows most of every piece and of the outline
// (r from the game's random generator; a piece wider or taller than the board starts at its
// edge), hit only on its opaque pixels, draggable and raised when clicked. It shows its cut with
// the rim of the shape shaded, so that pieces lying over each other stay apart; joins are made
// from the plain cuts, so a joined piece has no seam. The piece images belong to the game; the
// controls only show them.
//
// Joining (TryConnect, run when any piece is dropped, in any state, until it joins no more): the
// first pair (i, j) in list
// order whose rectangles overlap (an edge of j's in i's, on both axes) and whose offset on screen
// is within 5 pixels of their offset in the picture on both axes. j's picture goes into i's
// (i's opaque pixels win), i keeps its place on screen for its part of the picture, j leaves the
// list and the screen; the joined piece pulses ("MiniGamePuzzlePieceAnim") and a check follows
// 500 ms later. "broken_connected" plays for a join, "broken_drag" for a drop that joins nothing.
//
// Winning: with one piece left it stops being draggable (a drag in progress ends), glides in
// 500 ms to the centre of the board (BoardCentre) and the won ending starts one second later. A
// picture that is one piece already is solved half a second after it is shown.
#include "engine/core/Types.h"
#include "game/minigames/MiniGame.h"

#include <list>
#include <memory>

namespace LLF {
class Image;
}
namespace HLF {
class StaticImage;
}

namespace RR {

// One piece on the board; a joined piece is one record.
struct PuzzlePiece {
    HLF::StaticImage* control = nullptr; // "broken_image_piece", owned by the holder
    std::unique_ptr<LLF::Image> image;   // the cut: the picture's pixels in the piece's shape
    std::unique_ptr<LLF::Image> shown;   // what the control shows: the cut with a shaded rim
    int32_t width = 0, height = 0;       // bounding box in picture pixels
    int32_t left = 0, top = 0;           // its place in the picture
    LLF::Color colour;                   // the mask colour (alpha 255)
    bool placed = false;                 // settled in the outline
};

class MiniGamePuzzle : public MiniGame {
    LLF_OBJECT(MiniGamePuzzle, MiniGame)
public:
    static constexpr int kSnapPixels = 5;
    static constexpr size_t kMaxPieces = 256;
    static constexpr int kBoardLeft = 60, kBoardTop = 150, kBoardWidth = 680, kBoardHeight = 360;
    static constexpr int kScatterMargin = 8;
    static constexpr int kScatterTries = 8;
    static constexpr int kOutlineSnap = 12;
    static constexpr int kOutlineRim = 4;
    // Where a w x h picture lies centred on the board (whole pixels).
    static LLF::PointF BoardCentre(int w, int h) {
        return {float(kBoardLeft + (kBoardWidth - w) / 2), float(kBoardTop + (kBoardHeight - h) / 2)};
    }

    MiniGamePuzzle();
    // Unload: the controls stop showing the piece images before either goes.
    ~MiniGamePuzzle() override;
    LLF::WString Dump() const override { return u"MiniGamePuzzle: Name: " + GetName(); }
    // State 0 logs; state 4 checks the board (see Winning); the others go to the base.
    void DoState() override;
    // A drag end of one of the pieces: TryConnect and its sound. Anything else goes to the base.
    bool ReceiveMsg(const LLF::Message& msg) override;
    bool Load(const LLF::WString& params) override;
    void Unload() override;
    // The picture cut again, its pieces scattered anew (in state 0 with nothing pending).
    void OnRestartButton() override;

    // Exactly one piece left.
    virtual bool CheckWin() const;
    // Joins the first pair that qualifies (see Joining); false when none does.
    virtual bool TryConnect();

    const std::list<PuzzlePiece>& GetPieces() const { return pieces_; }
    // Where the piece lies when it is in its place in the outline (the holder's pixels).
    LLF::PointF PlaceOf(const PuzzlePiece& piece) const;
    HLF::Control* GetOutline() const { return outline_; }

private:
    // Cuts the named mask and picture into the outline and scattered pieces; false, with one log
    // line naming data, when they cannot be cut.
    bool Cut(const LLF::WString& data);
    void RemovePieces();
    // Settles a dropped piece into its place when it lies near it; true when it did.
    bool Settle(PuzzlePiece& piece);
    void Place(PuzzlePiece& piece);
    // The place of a new w x h piece (see the scatter above).
    LLF::PointF PlaceFor(int32_t w, int32_t h) const;
    void Join(PuzzlePiece& into, PuzzlePiece& from, int32_t ex, int32_t ey);
    // Ends a drag of the piece without treating it as a drop.
    void EndDrag(HLF::StaticImage* piece);

    std::list<PuzzlePiece> pieces_;
    LLF::WString maskName_, pictureName_;
    LLF::Point pictureSize_{0, 0};
    LLF::PointF outlinePos_{0, 0};
    std::unique_ptr<LLF::Image> outlineImage_;
    HLF::Control* outline_ = nullptr;
    bool endingDrag_ = false;
};

} // namespace RR
