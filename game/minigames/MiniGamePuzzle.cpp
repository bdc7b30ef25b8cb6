/*
 * Runs a jigsaw cut from two loaded images: a mask whose colours mark the pieces, and a picture of
 * the same size. Cut scans the mask and makes one shaded, draggable image control for each
 * distinct RGB colour. It scatters them over the board where they overlap least, and lays a faint
 * outline of the picture at the board centre. When a drag ends, ReceiveMsg snaps the piece into
 * the outline if it lies close to its place there. It then repeats TryConnect, which merges two
 * pieces lying near their offset in the picture into one image, until nothing more joins. A single
 * remaining piece is the win: DoState ends its drag, glides it to the centre and moves to won,
 * while restart throws every piece away and cuts again.
 */
#include "game/minigames/MiniGamePuzzle.h"

#include "engine/core/Log.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/xml/Conversions.h"
#include "framework/animation/Effect.h"
#include "framework/animation/Modifiers.h"
#include "framework/core/GameServices.h"
#include "framework/widgets/StaticImage.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace RR {

using HLF::Control;
using LLF::WString;

namespace {

constexpr const char16_t* kPieceName = u"broken_image_piece";
// Delay before each check of the piece count.
constexpr uint32_t kCheckMs = 500;
// The won piece glides to the centre over 500 ms, and the won state follows 1000 ms after the
// check, once the glide has ended.
constexpr uint32_t kCentreMs = 500;
constexpr uint32_t kWonDelayMs = 1000;

void Log(const WString& line) {
    LLF::Log::GetInstance().PrintLine(line);
}

uint32_t Key(const uint8_t* p) {
    // Packs red, green and blue into 24 bits and ignores alpha, so mask pixels that differ only in
    // alpha belong to one piece: (0x12, 0x34, 0x56) gives 0x563412.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

// Spaces around a name are allowed ("mask, picture").
WString Trimmed(WString text) {
    // Only spaces are trimmed; "mask , picture" yields "mask" and "picture".
    while (!text.empty() && text.front() == u' ')
        text.erase(text.begin());
    while (!text.empty() && text.back() == u' ')
        text.pop_back();
    return text;
}

WString SizeText(const LLF::Image& image) {
    return LLF::ToString(image.GetWidth()) + u" x " + LLF::ToString(image.GetHeight());
}

// What the player sees of a cut: the same pixels with the rim of its shape shaded, one pixel
// dark and the next half as much, so that pieces lying over each other stay apart. Uploaded.
std::unique_ptr<LLF::Image> Shaded(const LLF::Image& cut) {
    const int w = int(cut.GetWidth()), h = int(cut.GetHeight());
    // The copy below assumes the cut is also 4 bytes per pixel, as every piece image made in this
    // file is.
    auto shown = std::make_unique<LLF::Image>(unsigned(w), unsigned(h), LLF::IMGFORMAT_R8G8B8A8);
    {
        LLF::CanvasLock cutLock(cut.GetMutex());
        LLF::CanvasLock lock(shown->GetMutex());
        std::memcpy(shown->GetPixels(), cut.GetPixels(), cut.GetByteSize());
        // 0 outside the shape, then the distance to its rim (1, 2; 3 for the inside).
        std::vector<uint8_t> ring(size_t(w) * size_t(h), 3);
        const auto at = [&](int x, int y) -> uint8_t {
            return x < 0 || y < 0 || x >= w || y >= h ? 0 : ring[size_t(y) * size_t(w) + size_t(x)];
        };
        // Transparent pixels seed distance 0; at() also returns 0 past the edges, so the image
        // border is shaded like a rim.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (cut.GetRow(unsigned(y))[4 * x + 3] == 0)
                    ring[size_t(y) * size_t(w) + size_t(x)] = 0;
        // Two passes, one per distance: pass 1 marks inner pixels with a 0 among their 8
        // neighbours, and pass 2 marks those with a 1. Changing ring in place is harmless, since a
        // pass looks only for r - 1, a value it never writes.
        for (uint8_t r = 1; r <= 2; ++r)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    uint8_t& here = ring[size_t(y) * size_t(w) + size_t(x)];
                    if (here != 3)
                        continue;
                    // Testing here in the outer loop stops the search once the pixel is marked;
                    // the break leaves only the inner loop.
                    for (int dy = -1; dy <= 1 && here == 3; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            if (at(x + dx, y + dy) == r - 1) {
                                here = r;
                                break;
                            }
                }
        for (int y = 0; y < h; ++y) {
            uint8_t* p = shown->GetRow(unsigned(y));
            for (int x = 0; x < w; ++x, p += 4) {
                const uint8_t r = ring[size_t(y) * size_t(w) + size_t(x)];
                // Distance 1 keeps 45 percent of each colour and distance 2 keeps 75, so a red of
                // 200 becomes 90 or 150; alpha stays as copied.
                if (r == 1 || r == 2)
                    for (int c = 0; c < 3; ++c)
                        p[c] = uint8_t(p[c] * (r == 1 ? 45 : 75) / 100);
            }
        }
    }
    // Runs after the block has released both locks, once the pixels are final.
    shown->Update();
    return shown;
}

// The outline to build into: the picture greyed and faint, in a gilt rim of kOutlineRim pixels.
// Uploaded.
std::unique_ptr<LLF::Image> Outline(const LLF::Image& picture) {
    const int rim = MiniGamePuzzle::kOutlineRim;
    const int w = int(picture.GetWidth()), h = int(picture.GetHeight());
    auto outline =
        std::make_unique<LLF::Image>(unsigned(w + 2 * rim), unsigned(h + 2 * rim), LLF::IMGFORMAT_R8G8B8A8);
    {
        LLF::CanvasLock lock(outline->GetMutex());
        for (int y = 0; y < h + 2 * rim; ++y) {
            uint8_t* p = outline->GetRow(unsigned(y));
            for (int x = 0; x < w + 2 * rim; ++x, p += 4) {
                const int px = x - rim, py = y - rim;
                // Rim band: the outer half, within rim / 2 of the edge, takes the light gilt and
                // the inner half the dark one, both nearly opaque.
                if (px < 0 || py < 0 || px >= w || py >= h) {
                    const bool outer =
                        x < rim / 2 || y < rim / 2 || x >= w + rim + rim / 2 || y >= h + rim + rim / 2;
                    p[0] = outer ? 214 : 90;
                    p[1] = outer ? 176 : 70;
                    p[2] = outer ? 84 : 30;
                    p[3] = 230;
                    continue;
                }
                const uint8_t* src = picture.GetRow(unsigned(py)) + 4 * px;
                // Weighted grey of red, green and blue: (200, 100, 50) gives (6000 + 5900 + 550) /
                // 100 = 124.
                const uint8_t grey = uint8_t((src[0] * 30 + src[1] * 59 + src[2] * 11) / 100);
                p[0] = p[1] = p[2] = grey;
                p[3] = 70;
            }
        }
    }
    outline->Update();
    return outline;
}

// A random whole number in [0, span] (0 for a negative span).
int Scatter(int span) {
    // Random() is divided by 32767, so 16384 with span 100 gives 50; the cast truncates.
    return int(double(HLF::GameServices().Random()) / 32767.0 * double(std::max(span, 0)));
}

} // namespace

MiniGamePuzzle::MiniGamePuzzle() = default;

MiniGamePuzzle::~MiniGamePuzzle() {
    // Qualified so that the destructor runs this class's unload, which detaches the images from
    // the controls before pieces_ is cleared.
    MiniGamePuzzle::Unload();
}

void MiniGamePuzzle::Unload() {
    // A control waiting to be deleted must not keep pointing at a picture that is gone.
    for (PuzzlePiece& piece : pieces_)
        if (piece.control)
            piece.control->SetImage(nullptr);
    if (outline_)
        static_cast<HLF::StaticImage*>(outline_)->SetImage(nullptr);
    outline_ = nullptr;
    MiniGame::Unload();
    // The pieces, which hold the images, are cleared only after the base unload has run.
    pieces_.clear();
}

bool MiniGamePuzzle::Load(const WString& params) {
    if (!MiniGame::Load(params))
        return false;
    Log(u"Mini game puzzle is loading...");
    SetTexts(u"puzzle", true);
    ShowRestartButton();
    const std::optional<WString> data = BoardData(u"puzzle", params);
    if (!data)
        return false;
    // Data is "mask, picture"; with no comma the whole text becomes the mask name and no picture
    // name is given.
    const size_t comma = data->find(u',');
    maskName_ = Trimmed(comma == WString::npos ? *data : data->substr(0, comma));
    pictureName_ = Trimmed(comma == WString::npos ? WString() : data->substr(comma + 1));
    // Cut gets the raw data only for its error lines.
    if (!Cut(*data))
        return false;
    // A picture that is one piece already is solved as it is shown.
    if (CheckWin())
        SetState(MINIGAME_STATE_CHECKWIN, kCheckMs);
    return true;
}

bool MiniGamePuzzle::Cut(const WString& data) {
    LLF::ImagesManager& images = LLF::ImagesManager::GetInstance();
    LLF::Image* mask = images.Find(maskName_);
    LLF::Image* picture = images.Find(pictureName_);
    const auto refuse = [&data](const WString& why) {
        Log(u"Error: Mini game puzzle data \"" + data + u"\" " + why);
        return false;
    };
    if (!mask || !picture)
        return refuse(u"names an image that is not loaded (mask, picture): " + WString(mask ? u"" : u"no ") +
                      u"mask \"" + maskName_ + u"\", " + WString(picture ? u"" : u"no ") + u"picture \"" +
                      pictureName_ + u"\".");
    if (mask->GetWidth() != picture->GetWidth() || mask->GetHeight() != picture->GetHeight())
        return refuse(u"gives a " + SizeText(*picture) + u" picture for a " + SizeText(*mask) + u" mask.");
    // A zero-sized mask, or either image without pixel data, is refused before any pixel is read.
    if (mask->GetWidth() == 0 || mask->GetHeight() == 0 || !mask->GetPixels() || !picture->GetPixels())
        return refuse(u"gives an empty mask: it cuts no piece.");

    const int w = int(mask->GetWidth()), h = int(mask->GetHeight());
    // Both locks are held to the end of Cut, including the refusals inside the scan.
    LLF::CanvasLock maskLock(mask->GetMutex());
    LLF::CanvasLock pictureLock(picture->GetMutex());

    // The pieces in the order of their first pixel, column by column from the left, each column
    // from the top. width/height hold the largest x/y until the scan is over.
    std::vector<PuzzlePiece> found;
    std::unordered_map<uint32_t, size_t> byColour;
    // Scanning column by column means the first pixel of a colour has the smallest x, so left is
    // final at once. top still needs the min below, because a later column may reach higher: a
    // piece first met at (3, 10) and later at (4, 2) ends with top 2.
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            uint8_t* p = mask->GetRow(unsigned(y)) + 4 * x;
            p[3] = 255;
            // Every distinct RGB colour becomes a piece, background colours included, so the
            // pieces together cover the whole picture.
            const auto [it, added] = byColour.try_emplace(Key(p), found.size());
            if (added) {
                // A new colour arriving when kMaxPieces are already known refuses the whole mask
                // before anything is added to the board.
                if (found.size() == kMaxPieces)
                    return refuse(u"has a mask of more than " + LLF::ToString(unsigned(kMaxPieces)) +
                                  u" colours: it is no piece mask.");
                PuzzlePiece piece;
                piece.colour = LLF::Color(p[0], p[1], p[2], 255);
                piece.left = piece.width = x;
                piece.top = piece.height = y;
                found.push_back(std::move(piece));
                continue;
            }
            PuzzlePiece& piece = found[it->second];
            piece.width = std::max(piece.width, x);
            piece.height = std::max(piece.height, y);
            piece.top = std::min(piece.top, y);
        }

    Control* holder = GetUiHolder();
    pictureSize_ = LLF::Point(w, h);
    // outlinePos_ is where the picture's top-left corner sits on the board; PlaceOf and the snap
    // tests measure from it.
    outlinePos_ = BoardCentre(w, h);
    outlineImage_ = Outline(*picture);
    if (holder) {
        auto outline = std::make_unique<HLF::StaticImage>();
        outline->SetName(u"puzzle_outline");
        outline->SetImage(outlineImage_.get());
        // The outline image is larger by the rim on every side, so its control starts kOutlineRim
        // pixels up and to the left of outlinePos_.
        outline->SetPos(outlinePos_.x - kOutlineRim, outlinePos_.y - kOutlineRim);
        outline->SetActionsInvisible(true);
        outline_ = holder->AddChild(std::move(outline));
    }
    for (PuzzlePiece& piece : found) {
        // Turns the largest x and y into sizes: left 3 with a largest x of 7 gives width 5.
        piece.width = piece.width - piece.left + 1;
        piece.height = piece.height - piece.top + 1;
        // The key is rebuilt from the stored colour to test the mask pixels inside the piece's
        // box.
        const uint32_t key = Key(&piece.colour.r);
        piece.image = std::make_unique<LLF::Image>(unsigned(piece.width), unsigned(piece.height),
                                                   LLF::IMGFORMAT_R8G8B8A8);
        {
            LLF::CanvasLock lock(piece.image->GetMutex());
            for (int y = 0; y < piece.height; ++y) {
                const uint8_t* m = mask->GetRow(unsigned(piece.top + y)) + 4 * piece.left;
                const uint8_t* src = picture->GetRow(unsigned(piece.top + y)) + 4 * piece.left;
                uint8_t* dst = piece.image->GetRow(unsigned(y));
                for (int x = 0; x < piece.width; ++x, m += 4, src += 4, dst += 4)
                    if (Key(m) == key) {
                        std::memcpy(dst, src, 3);
                        dst[3] = 255;
                    } else {
                        std::memset(dst, 0, 4);
                    }
            }
        }
        piece.shown = Shaded(*piece.image);

        auto control = std::make_unique<HLF::StaticImage>();
        control->SetName(kPieceName);
        control->SetImage(piece.shown.get());
        control->SetAlphaPixelCheck(true);
        control->SetDraggable(true);
        control->SetPassDragToParent(false);
        control->SetBringToFrontOnClick(true);
        // Pieces can be dragged only within the board rectangle.
        control->SetDragBounds(
            LLF::RectF(float(kBoardLeft), float(kBoardTop), float(kBoardWidth), float(kBoardHeight)));
        control->AddReceiver(this);
        // PlaceFor sees the pieces made earlier in this loop, since each is pushed to pieces_
        // before the next one is placed.
        control->SetPos(PlaceFor(piece.width, piece.height));
        // Without a holder the control is dropped and the piece keeps no control; scatter,
        // settling and joining then skip it.
        piece.control = holder ? holder->AddChild(std::move(control)) : nullptr;
        pieces_.push_back(std::move(piece));
    }
    return true;
}

void MiniGamePuzzle::RemovePieces() {
    Control* holder = GetUiHolder();
    for (PuzzlePiece& piece : pieces_)
        if (piece.control) {
            piece.control->SetImage(nullptr);
            piece.control->RemoveReceiver(this);
            if (holder)
                holder->RemoveChild(piece.control);
        }
    pieces_.clear();
    if (outline_) {
        static_cast<HLF::StaticImage*>(outline_)->SetImage(nullptr);
        if (holder)
            holder->RemoveChild(outline_);
        outline_ = nullptr;
    }
}

void MiniGamePuzzle::OnRestartButton() {
    // Both the current and the requested state must be ready, so a restart waits out a check that
    // is already scheduled.
    if (GetState() != MINIGAME_STATE_READY || GetRequestedState() != MINIGAME_STATE_READY)
        return;
    RemovePieces();
    // Rebuilds from the stored names with a fresh random scatter; the data text is rebuilt only
    // for error lines, and a failed cut leaves the board empty.
    Cut(maskName_ + u"," + pictureName_);
}

LLF::PointF MiniGamePuzzle::PlaceOf(const PuzzlePiece& piece) const {
    // The board position of a piece whose box lines up with its spot in the outline.
    return {outlinePos_.x + float(piece.left), outlinePos_.y + float(piece.top)};
}

bool MiniGamePuzzle::Settle(PuzzlePiece& piece) {
    // Placed pieces, and pieces without a control, never settle again.
    if (piece.placed || !piece.control)
        return false;
    const LLF::PointF at = piece.control->GetPos(), place = PlaceOf(piece);
    // Each axis may be off by up to kOutlineSnap pixels; the piece is then moved exactly onto its
    // place.
    if (std::abs(at.x - place.x) > float(kOutlineSnap) || std::abs(at.y - place.y) > float(kOutlineSnap))
        return false;
    piece.control->SetPos(place);
    Place(piece);
    return true;
}

void MiniGamePuzzle::Place(PuzzlePiece& piece) {
    piece.placed = true;
    piece.control->SetDraggable(false);
    piece.control->SetBringToFrontOnClick(false);
    // Loose pieces stay above the built part, so that none hides under it.
    for (PuzzlePiece& other : pieces_)
        if (!other.placed && other.control)
            other.control->BringToFront();
}

LLF::PointF MiniGamePuzzle::PlaceFor(int32_t w, int32_t h) const {
    LLF::PointF best;
    // -1 means no candidate yet, so the first try is always taken; a later one must cover strictly
    // less, so ties keep the earlier.
    int64_t bestCover = -1;
    for (int k = 0; k < kScatterTries; ++k) {
        // A piece wider than the board minus both margins gets a negative span, Scatter returns 0
        // and the piece sits at the left margin.
        const int x = kBoardLeft + kScatterMargin + Scatter(kBoardWidth - 2 * kScatterMargin - w);
        const int y = kBoardTop + kScatterMargin + Scatter(kBoardHeight - 2 * kScatterMargin - h);
        // The outline counts as covered: pieces start around it where there is room.
        const int64_t outX = std::min<int64_t>(x + w, int64_t(outlinePos_.x) + pictureSize_.x) -
                             std::max<int64_t>(x, int64_t(outlinePos_.x));
        const int64_t outY = std::min<int64_t>(y + h, int64_t(outlinePos_.y) + pictureSize_.y) -
                             std::max<int64_t>(y, int64_t(outlinePos_.y));
        int64_t cover = outX > 0 && outY > 0 ? outX * outY : 0;
        for (const PuzzlePiece& other : pieces_) {
            if (!other.control)
                continue;
            const LLF::PointF o = other.control->GetPos();
            const int64_t ox =
                std::min<int64_t>(x + w, int64_t(o.x) + other.width) - std::max<int64_t>(x, int64_t(o.x));
            const int64_t oy =
                std::min<int64_t>(y + h, int64_t(o.y) + other.height) - std::max<int64_t>(y, int64_t(o.y));
            if (ox > 0 && oy > 0)
                cover += ox * oy;
        }
        if (bestCover < 0 || cover < bestCover) {
            bestCover = cover;
            best = LLF::PointF(float(x), float(y));
        }
    }
    return best;
}

bool MiniGamePuzzle::ReceiveMsg(const LLF::Message& msg) {
    auto* sender = dynamic_cast<Control*>(msg.GetSender());
    if (msg.GetCode() == int(HLF::ControlMsg::DragEnd) && sender && sender->IsKindOf("StaticImage") &&
        sender->GetName() == kPieceName) {
        // A DragEnd sent while EndDrag is ending a drag is ignored, so the won piece is not
        // settled or joined again.
        if (endingDrag_)
            return true;
        bool fits = false;
        // Only the dragged piece is tested against the outline; fits records whether it snapped.
        for (PuzzlePiece& piece : pieces_)
            if (piece.control == sender)
                fits = Settle(piece);
        // Every pair that fits joins: a piece laid into the outline may meet several at once.
        while (TryConnect())
            fits = true;
        // A snap or a join schedules a check, which decides whether only one piece is left.
        if (fits)
            SetState(MINIGAME_STATE_CHECKWIN, kCheckMs);
        // The sound tells a drop that placed or joined something apart from a plain drop.
        PlaySoundIfAny(fits ? u"broken_connected" : u"broken_drag");
        return true;
    }
    return MiniGame::ReceiveMsg(msg);
}

bool MiniGamePuzzle::TryConnect() {
    for (auto i = pieces_.begin(); i != pieces_.end(); ++i)
        for (auto j = pieces_.begin(); j != pieces_.end(); ++j) {
            // Pairs are ordered, so each pair is tried with either piece as i; a piece without a
            // control is skipped.
            if (i == j || !i->control || !j->control)
                continue;
            const LLF::PointF pi = i->control->GetPos(), pj = j->control->GetPos();
            const auto inside = [](float v, float from, int32_t size) {
                return v >= from && v < from + float(size);
            };
            // Near means j's left or right edge lies within i's horizontal span, and its top or
            // bottom edge within i's vertical span.
            const bool nearX = inside(pj.x, pi.x, i->width) || inside(pj.x + float(j->width), pi.x, i->width);
            const bool nearY =
                inside(pj.y, pi.y, i->height) || inside(pj.y + float(j->height), pi.y, i->height);
            if (!nearX || !nearY)
                continue;
            // ex, ey is where j lies relative to i in the picture; the actual offset ax, ay may
            // differ from it by up to kSnapPixels on each axis.
            const int32_t ex = j->left - i->left, ey = j->top - i->top;
            const float ax = pj.x - pi.x, ay = pj.y - pi.y;
            if (ax < float(ex - kSnapPixels) || ax > float(ex + kSnapPixels) ||
                ay < float(ey - kSnapPixels) || ay > float(ey + kSnapPixels))
                continue;
            Join(*i, *j, ex, ey);
            // Erasing invalidates the loops' iterators, so TryConnect returns at once and the
            // caller's loop starts the scan again.
            pieces_.erase(j);
            SetState(MINIGAME_STATE_CHECKWIN, kCheckMs);
            return true;
        }
    return false;
}

void MiniGamePuzzle::Join(PuzzlePiece& into, PuzzlePiece& from, int32_t ex, int32_t ey) {
    // The joined box is the union of both boxes in picture coordinates: a box at left 40 with
    // width 30 and one at left 10 with width 20 give left 10 and right 70.
    const int32_t left = std::min(into.left, from.left), top = std::min(into.top, from.top);
    const int32_t right = std::max(into.left + into.width, from.left + from.width);
    const int32_t bottom = std::max(into.top + into.height, from.top + from.height);
    auto joined =
        std::make_unique<LLF::Image>(unsigned(right - left), unsigned(bottom - top), LLF::IMGFORMAT_R8G8B8A8);
    {
        LLF::CanvasLock lock(joined->GetMutex());
        // j first, then i's opaque pixels over it: i wins where both have one.
        for (const PuzzlePiece* part : {&from, &into}) {
            LLF::CanvasLock partLock(part->image->GetMutex());
            const int32_t ox = part->left - left, oy = part->top - top;
            for (int32_t y = 0; y < part->height; ++y) {
                const uint8_t* src = part->image->GetRow(unsigned(y));
                // Each part is written at its own offset inside the union box, and its transparent
                // pixels are skipped.
                uint8_t* dst = joined->GetRow(unsigned(oy + y)) + 4 * ox;
                for (int32_t x = 0; x < part->width; ++x, src += 4, dst += 4)
                    if (src[3] != 0)
                        std::memcpy(dst, src, 4);
            }
        }
    }
    std::unique_ptr<LLF::Image> shown = Shaded(*joined);

    HLF::StaticImage* control = into.control;
    // The control gets the new image before into.shown is replaced, so it never points at the
    // freed one.
    control->SetImage(shown.get());
    into.image = std::move(joined);
    into.shown = std::move(shown);
    control->BringToFront();
    control->SetTransformCenterRelative({0.5f, 0.5f});
    control->AddAndStartEffect(
        std::make_unique<HLF::Effect>(u"scripts/effects.xml", u"MiniGamePuzzlePieceAnim", nullptr, 0));
    into.width = right - left;
    into.height = bottom - top;
    LLF::PointF pos = control->GetPos();
    // The control's position is the top-left of its box, so when from lies left of or above into,
    // the box grows that way and the position moves with it. into.left 40 and from.left 10 give ex
    // = -30, moving the control 30 pixels left. The expected offset is used, so from lands exactly
    // in place even if it was dropped a few pixels off.
    if (ex < 0) {
        into.left += ex;
        pos.x += float(ex);
    }
    if (ey < 0) {
        into.top += ey;
        pos.y += float(ey);
    }
    control->SetPos(pos);

    // The absorbed piece's control is detached and removed; TryConnect erases its record after
    // Join returns.
    if (from.control) {
        from.control->SetImage(nullptr);
        from.control->RemoveReceiver(this);
        if (Control* parent = from.control->GetParent())
            parent->RemoveChild(from.control);
        from.control = nullptr;
    }
    from.image.reset();
    from.shown.reset();
    // If either part was already fixed in the outline, the merged piece is moved onto its place
    // there and fixed as well.
    if (into.placed || from.placed) {
        control->SetPos(PlaceOf(into));
        Place(into);
    }
}

void MiniGamePuzzle::EndDrag(HLF::StaticImage* piece) {
    // Dragging is disabled first, so the won piece cannot be picked up again.
    piece->SetDraggable(false);
    if (piece->IsDragging()) {
        // The flag makes ReceiveMsg ignore the DragEnd that this call may send.
        endingDrag_ = true;
        piece->OnDragEnd();
        endingDrag_ = false;
    }
    // The game would start the drag again on the next move of the held button.
    HLF::GameServices().ForgetControl(piece);
}

bool MiniGamePuzzle::CheckWin() const {
    // Each join removes one record, so a single record means every piece has merged; this also
    // holds for a mask of only one colour.
    return pieces_.size() == 1;
}

void MiniGamePuzzle::DoState() {
    switch (GetState()) {
    case MINIGAME_STATE_READY:
        LogState("MiniGamePuzzle", "MINIGAME_STATE_READY");
        MiniGame::DoState();
        break;
    case MINIGAME_STATE_CHECKWIN: {
        LogState("MiniGamePuzzle", "MINIGAME_PUZZLE_STATE_CHECKWIN");
        if (!CheckWin()) {
            // Not won: back to ready with no delay.
            SetState(MINIGAME_STATE_READY, 0);
            break;
        }
        PuzzlePiece& last = pieces_.front();
        if (last.control) {
            EndDrag(last.control);
            auto centre = std::make_unique<HLF::MoverTo>();
            // Every pixel belongs to some piece, so the last piece has the picture's size and gets
            // the same centred position the outline was laid out from.
            centre->SetEndPosition(BoardCentre(last.width, last.height));
            centre->SetDuration(kCentreMs);
            last.control->AddAndStartModifier(std::move(centre));
        }
        // The won state follows 1000 ms later, after the 500 ms glide.
        SetState(MINIGAME_STATE_WON, kWonDelayMs);
        break;
    }
    default:
        MiniGame::DoState();
    }
}

} // namespace RR
