// Mini-game pieces: cannon-ball tiles and push target, hide-the-treasure tiles and tilt arrow, the
// six rope pieces of the knots game, the three jigsaw pictures with their masks of flat-coloured
// pieces, and the marked barrels with their plank.
#include "Jobs.h"
#include "Props.h"
#include "Scenery.h"

#include <cmath>

namespace art {

namespace {

// Draws one sprite cell. `draw` runs once, synchronously, before the image is returned, so
// callers' lambdas may capture locals by reference. With `shadow` set, the drawing goes through
// WithShadow. Otherwise it is painted straight onto a context for the image.
Img Tile(int w, int h, const std::function<void(cairo_t*)>& draw, bool shadow = true) {
    Img img(w, h);
    if (shadow)
        WithShadow(img, draw, 2, 3, 2, Hex(0x000000, 0.45));
    else {
        // The context is scoped to this branch, so it ends before the image is returned.
        Ctx cr(img);
        draw(cr);
    }
    return img;
}

// Paints a 64 x 64 stone slab: a rounded outer block, an inset lighter rim, six dark speckles and
// one fixed crack in the lower left.
void StoneBlock(cairo_t* cr, const Col& c, uint32_t seed) {
    // A fixed seed makes a given block come out the same on every run. The two callers pass 1 and
    // 2, so their speckles differ.
    Rng rng(seed);
    RoundRect(cr, 3, 3, 58, 58, 6);
    Paint(cr, c, 1.5, 0.7);
    RoundRect(cr, 9, 9, 46, 46, 4);
    Stroke(cr, WithA(Light(c, 0.4), 0.6), 1.2);
    // Speckle centres stay within 10..54, inside the inset rim that runs from 9 to 55.
    for (int i = 0; i < 6; ++i) {
        Ellipse(cr, rng.Range(10, 54), rng.Range(10, 54), rng.Range(1.5, 3.5), rng.Range(1, 2.5));
        Fill(cr, WithA(Dark(c, 0.55), 0.5));
    }
    cairo_move_to(cr, 14, 40);
    cairo_line_to(cr, 24, 46);
    cairo_line_to(cr, 22, 54);
    Stroke(cr, WithA(Dark(c, 0.45), 0.7), 1.0);
}

// Writes the cannon-ball set: two box tiles, the ball, the cannon's back and front parts, and the
// push target. Each goes to its own PNG with a placement note.
void WriteCannonBall(Out& o) {
    o.Png("images/minigames/minigame_cannonball_box_01.png",
          Tile(64, 64,
               [](cairo_t* cr) {
                   // The two box files differ only in the last field passed to DrawProp (0 and 1).
                   DrawProp(cr, "crate", {32, 32, 58, 0, 0});
               }),
          1, 1, false, "64 x 64 cell");
    o.Png("images/minigames/minigame_cannonball_box_02.png",
          Tile(64, 64,
               [](cairo_t* cr) {
                   DrawProp(cr, "crate", {32, 32, 58, 0, 1});
               }),
          1, 1, false, "64 x 64 cell");
    o.Png("images/minigames/minigame_cannonball_ball.png",
          Tile(64, 64,
               [](cairo_t* cr) {
                   cairo_arc(cr, 32, 32, 20, 0, 2 * kPi);
                   Paint(cr, Hex(0x3A3E46), 1.5);
                   Gloss(cr, 32, 32, 13, 13, kPi * 1.1, kPi * 1.5, 3, 0.6);
               }),
          1, 1, false, "64 x 64 cell, ball centred");
    // cannon seen from behind-left: the back part sits at cell + (40, 0), the front at cell + (45, -41)
    o.Png("images/minigames/minigame_cannonball_cannonback.png",
          Tile(88, 64,
               [](cairo_t* cr) {
                   // Two wheels at x 22 and 66, each with a gold hub of radius 4, painted before
                   // the carriage so the carriage body overlaps them.
                   for (double x : {22.0, 66.0}) {
                       cairo_arc(cr, x, 46, 16, 0, 2 * kPi);
                       Paint(cr, Hex(0x6A4428), 1.4);
                       cairo_arc(cr, x, 46, 4, 0, 2 * kPi);
                       Paint(cr, Hex(0xC8A040), 1.0);
                   }
                   // The carriage is a trapezoid from y 30 to 50. The dark muzzle ellipse and its
                   // black bore are then painted over its left end.
                   Poly(cr, {6, 30, 84, 30, 80, 50, 10, 50});
                   Paint(cr, Hex(0x7A4A2A), 1.4);
                   Ellipse(cr, 10, 26, 10, 18);
                   Paint(cr, Hex(0x2A2E34), 1.4);
                   Ellipse(cr, 10, 26, 6, 12);
                   Fill(cr, Hex(0x0A0A0C));
               }),
          1, 1, false, "drawn at cell + (40, 0), under the ball");
    o.Png("images/minigames/minigame_cannonball_cannonfront.png",
          Tile(96, 112,
               [](cairo_t* cr) {
                   // The barrel is a closed quad from (4, 56) up to (84, 40) and down to (90, 84)
                   // and (8, 80). The ellipse at x 88 then caps its right end.
                   cairo_move_to(cr, 4, 56);
                   cairo_line_to(cr, 84, 40);
                   cairo_line_to(cr, 90, 84);
                   cairo_line_to(cr, 8, 80);
                   cairo_close_path(cr);
                   Paint(cr, Hex(0x3A3E46), 1.6);
                   for (double x : {30.0, 62.0}) {
                       // The top of each gold band follows the barrel's upper-edge slope of -0.2
                       // (16 px over 80), offset 6 px upward. At x = 30 the band starts at y = 50
                       // - 26 * 0.2 = 44.8.
                       cairo_move_to(cr, x, 50 - (x - 4) * 0.2);
                       cairo_line_to(cr, x + 2, 82);
                       Stroke(cr, Hex(0xC8A040), 3);
                   }
                   Ellipse(cr, 88, 62, 8, 23);
                   Paint(cr, Hex(0x4A4E56), 1.4);
                   Gloss(cr, 46, 56, 40, 10, kPi * 1.1, kPi * 1.9, 2, 0.4);
               }),
          1, 1, false, "drawn at cell + (45, -41), over the ball");
    // Drawn without a shadow: a faint white disc of radius 17 under a right-pointing arrow, both
    // centred on (20, 20) in a 40 x 40 cell.
    o.Png("images/minigames/minigame_cannonball_push.png",
          Tile(
              40, 40,
              [](cairo_t* cr) {
                  cairo_arc(cr, 20, 20, 17, 0, 2 * kPi);
                  Fill(cr, Hex(0xFFFFFF, 0.22));
                  // The arrow's shaft runs from x 9 to 20 between y 15 and 25. Its head widens to
                  // y 8..32 and ends at the tip (32, 20).
                  Poly(cr, {9, 15, 20, 15, 20, 8, 32, 20, 20, 32, 20, 25, 9, 25});
                  Paint(cr, Hex(0xF0D070, 0.9), 1.2);
              },
              false),
          1, 1, false, "push target beside the ball, points right at rotation 0");
}

// Writes the hide-the-treasure set: two stone boxes, four treasures, the chest, a floor slab and
// the two-frame tilt arrow.
void WriteHideTheTreasure(Out& o) {
    o.Png("images/minigames/minigame_hidethetreasure_box_01.png",
          Tile(64, 64, [](cairo_t* cr) { StoneBlock(cr, Hex(0x8A8470), 1); }), 1, 1, false, "64 x 64 cell");
    o.Png("images/minigames/minigame_hidethetreasure_box_02.png",
          Tile(64, 64, [](cairo_t* cr) { StoneBlock(cr, Hex(0x7A8A70), 2); }), 1, 1, false, "64 x 64 cell");
    // The names are passed to DrawProp as prop kinds. Their order fixes which file number each
    // treasure gets.
    const char* kinds[] = {"Gem", "Goblet", "Crown", "Amulet"};
    for (int i = 0; i < 4; ++i) {
        std::string k = kinds[i];
        // With i from 0 to 3 this yields files treasure_01 to treasure_04. The single "0" prefix
        // only holds while there are fewer than ten kinds.
        o.Png("images/minigames/minigame_hidethetreasure_treasure_0" + std::to_string(i + 1) + ".png",
              Tile(64, 64,
                   [&](cairo_t* cr) {
                       // Capturing `k` and `i` by reference is fine because Tile runs the lambda
                       // before the loop moves on. Only the first kind, Gem, gets 2 in the last
                       // field.
                       DrawProp(cr, k, {32, 32, 48, 0, i == 0 ? 2 : 0});
                   }),
              1, 1, false, "64 x 64 cell");
    }
    o.Png("images/minigames/minigame_hidethetreasure_chest.png",
          Tile(128, 128,
               [](cairo_t* cr) {
                   // The glow is centred on the cell. The chest is placed 6 px lower, at y 70.
                   Glow(cr, 64, 64, 50, Hex(0xFFE080, 0.35));
                   DrawProp(cr, "chest", {64, 70, 96, 0, 1});
               }),
          1, 1, false, "drawn at cell - (32, 32): the chest centre is the cell centre");
    o.Png("images/minigames/minigame_hidethetreasure_floor.png",
          Tile(
              64, 64,
              [](cairo_t* cr) {
                  RoundRect(cr, 1, 1, 62, 62, 5);
                  Paint(cr, Hex(0xC8B890, 0.55), 1.0);
                  RoundRect(cr, 6, 6, 52, 52, 4);
                  Stroke(cr, Hex(0xFFF4D0, 0.25), 1.0);
              },
              false),
          1, 1, false, "a slab of the board's floor, one per cell");
    // Two 56-wide frames sit side by side in one 112 x 56 image, saved with 2 as the first count
    // argument.
    o.Png("images/minigames/minigame_hidethetreasure_arrow.png",
          Tile(112, 56,
               [](cairo_t* cr) {
                   // dim: weathered brass, half seen
                   Poly(cr, {6, 21, 30, 21, 30, 9, 50, 28, 30, 47, 30, 35, 6, 35});
                   Paint(cr, Hex(0x9A8A6A, 0.55), 1.4);
                   // lit: bright gold in a glow
                   Glow(cr, 84, 28, 28, Hex(0xFFE890, 0.6));
                   // The lit arrow is the dim arrow's polygon shifted by 56 in x, and its glow
                   // centre (84, 28) is the dim frame's (28, 28) shifted the same way. Each arrow
                   // therefore sits at the same place in its frame.
                   Poly(cr, {62, 21, 86, 21, 86, 9, 106, 28, 86, 47, 86, 35, 62, 35});
                   Paint(cr, Hex(0xF6C84A), 1.8);
               }),
          2, 1, false, "tilt arrow, points right at rotation 0: dim, lit");
}

// Rope pieces in a 64 x 64 cell: 01 corner, 02 cross, 03 knot, 04 T, 05 end, 06 straight.
void RopePath(cairo_t* cr, int type) {
    // Any type other than 1 to 5 falls to the straight piece.
    switch (type) {
    case 1: // corner: top to right
        cairo_move_to(cr, 32, 0);
        cairo_curve_to(cr, 32, 24, 40, 32, 64, 32);
        break;
    case 2: // cross
        cairo_move_to(cr, 32, 0);
        cairo_line_to(cr, 32, 64);
        cairo_move_to(cr, 0, 32);
        cairo_line_to(cr, 64, 32);
        break;
    case 3: // a loose knot in the middle, no ends
        // The knot is a closed ring of radius 12 with no ends at the cell edges. With no current
        // point, the arc starts its own subpath.
        cairo_arc(cr, 32, 32, 12, 0, 2 * kPi);
        break;
    case 4: // T: left, right and down
        cairo_move_to(cr, 0, 32);
        cairo_line_to(cr, 64, 32);
        cairo_move_to(cr, 32, 32);
        cairo_line_to(cr, 32, 64);
        break;
    case 5: // end: from the top into a knot
        cairo_move_to(cr, 32, 0);
        cairo_line_to(cr, 32, 30);
        break;
    default: // straight, top to bottom
        cairo_move_to(cr, 32, 0);
        cairo_line_to(cr, 32, 64);
    }
}

// Writes the six rope tiles. Each is drawn without a shadow: a thick rope stroke, dashed strands
// on top, and for the knot and end pieces a filled knot.
void WriteKnots(Out& o) {
    for (int t = 1; t <= 6; ++t) {
        Img img = Tile(
            64, 64,
            [t](cairo_t* cr) {
                // The first pass paints the rope body 12 wide in the palette rope colour.
                RopePath(cr, t);
                PaintStroke(cr, pal::rope, 12);
                // The path is traced again because the previous stroke consumed it. The dashes
                // need the same path.
                RopePath(cr, t);
                // Save and restore keep the 3-on, 5-off dash local to the strands, so the knot
                // disc painted next has a solid outline.
                cairo_save(cr);
                const double dash[] = {3, 5};
                cairo_set_dash(cr, dash, 2, 0);
                Stroke(cr, Hex(0x7A5A30, 0.8), 1.5);
                cairo_restore(cr);
                // The end piece's line stops at y 30, and the knot disc of radius 9 at y 36 covers
                // that stub's tip. The knot piece puts its disc at the centre of the ring.
                if (t == 5 || t == 3) {
                    cairo_arc(cr, 32, t == 5 ? 36 : 32, 9, 0, 2 * kPi);
                    Paint(cr, Dark(pal::rope, 0.9), 1.3);
                }
            },
            false);
        // The chained conditional maps t to the same order as RopePath's cases. Any edit to one
        // must be matched in the other.
        o.Png("images/minigames/minigame_knots_rope_0" + std::to_string(t) + ".png", img, 1, 1, false,
              t == 1   ? "rope corner"
              : t == 2 ? "rope cross"
              : t == 3 ? "rope knot"
              : t == 4 ? "rope T"
              : t == 5 ? "rope end"
                       : "rope straight");
    }
}

// The jigsaws: three painted pictures of 400 x 280, each with a mask of C x R pieces with round
// tabs, flat colours, no blending at the edges: board 1 a harbour at sunset in 3 x 2 pieces, board 2
// an island at sea in 4 x 3, board 3 a ship among islands in 5 x 4.
void PuzzlePicture(cairo_t* cr, int board, int W, int H) {
    // The seed depends only on the board number, so each picture repeats exactly. Reordering or
    // adding rng-consuming calls in a branch changes every random shape after that point.
    Rng rng("puzzle" + std::to_string(board));
    if (board == 1) {
        VGradient(cr, 0, 0, W, 170, {{0, Hex(0xE07A3A)}, {0.6, Hex(0xF4B860)}, {1, Hex(0xFCE2A8)}});
        cairo_arc(cr, 300, 150, 34, 0, 2 * kPi);
        Fill(cr, Hex(0xFFE8A0, 0.95));
        Sea(cr, rng, 165, H, W, Hex(0xD88A58), Hex(0x3A4A78), 300, Hex(0xFFE0A0));
        Planks(cr, rng, 0, 200, 180, 26, 13, false, Hex(0x7A5230));
        for (double x : {20.0, 90.0, 160.0}) {
            cairo_rectangle(cr, x, 200, 10, 80);
            Fill(cr, Hex(0x4A3018));
        }
        ShipStyle st;
        Ship(cr, 250, 215, 0.42, st, true);
        Gull(cr, 120, 70, 1.2, Hex(0x3A2A2A));
        Gull(cr, 170, 50, 0.9, Hex(0x3A2A2A));
    } else if (board == 2) {
        VGradient(cr, 0, 0, W, 150, {{0, Hex(0x3A8AD0)}, {1, Hex(0xC8ECF8)}});
        for (int i = 0; i < 3; ++i)
            Cloud(cr, rng, rng.Range(40, 360), rng.Range(25, 80), 100, 16, Hex(0xFFFFFF, 0.95),
                  Hex(0xB8C8E0, 0.9));
        Sea(cr, rng, 150, H, W, Hex(0x3AB8C8), Hex(0x136A8A), -1, Hex(0xFFFFFF));
        Island(cr, rng, 150, 200, 250, 100, true);
        ShipStyle st;
        Ship(cr, 320, 240, 0.4, st, true);
    } else {
        VGradient(cr, 0, 0, W, 140, {{0, Hex(0x5A6AB0)}, {1, Hex(0xE8C8D8)}});
        for (int i = 0; i < 4; ++i)
            Cloud(cr, rng, rng.Range(30, 370), rng.Range(20, 90), 80, 14, Hex(0xFFF0F0, 0.9),
                  Hex(0xA8A0C0, 0.9));
        Sea(cr, rng, 140, H, W, Hex(0x5AA0C0), Hex(0x1A4A6A), 200, Hex(0xFFFFFF));
        Island(cr, rng, 70, 170, 120, 50, false);
        Island(cr, rng, 330, 180, 140, 70, true);
        ShipStyle st;
        st.sail = Hex(0xE8D0B0);
        st.hull = Hex(0x4A2A1A);
        Ship(cr, 200, 250, 0.55, st);
        Palm(cr, rng, 20, 280, 120, 0.3);
        Gull(cr, 250, 60, 1.0, Hex(0x2A2A3A));
    }
}

// For each board, paints and grains the picture, then builds its mask. Every mask pixel is first
// assigned to the cell under it. A pixel inside any tab circle is then handed to the piece that
// owns that tab, and finally written in that piece's flat colour.
void WritePuzzle(Out& o) {
    const int W = 400, H = 280;
    // Columns by rows per board, giving 6, 12 and 20 pieces.
    const int sizes[3][2] = {{3, 2}, {4, 3}, {5, 4}};
    for (int board = 1; board <= 3; ++board) {
        const int C = sizes[board - 1][0], R = sizes[board - 1][1];
        Img pic(W, H);
        {
            // The braces end the context's lifetime before Grain and Png use the image.
            Ctx cr(pic);
            PuzzlePicture(cr, board, W, H);
        }
        // The grain seed is 78, 79 or 80 for boards 1 to 3, so each board's grain is fixed.
        Grain(pic, 77 + uint32_t(board), 0.04);
        const std::string n = std::to_string(board);
        o.Png("images/minigames/minigame_puzzle_picture_" + n + ".png", pic, 1, 1, true,
              "jigsaw " + n + " picture, same size as its mask");
        // tab directions on the inner edges: +1 bulges right/down, -1 left/up
        Rng rng("puzzle:tabs" + n);
        // hTab[k][j] is the tab on the vertical seam between columns k and k+1 in row j, giving C
        // - 1 seams of R rows each.
        std::vector<std::vector<int>> hTab(size_t(C - 1), std::vector<int>(size_t(R)));
        // vTab[k][j] is the tab on the horizontal seam between rows j and j+1 in column k. Because
        // it is filled after hTab from the same rng, the two loops must keep their order.
        std::vector<std::vector<int>> vTab(size_t(C), std::vector<int>(size_t(R - 1)));
        for (auto& col : hTab)
            for (int& t : col)
                t = rng.Chance(0.5) ? 1 : -1;
        for (auto& col : vTab)
            for (int& t : col)
                t = rng.Chance(0.5) ? 1 : -1;
        // For board 1, cw = 400 / 3 ≈ 133.3 and ch = 140, so tr = 133.3 * 0.16 ≈ 21.3. Each tab
        // circle's centre is pushed about 14.9 px past its seam.
        const double cw = double(W) / C, ch = double(H) / R, tr = std::min(cw, ch) * 0.16;
        Img mask(W, H);
        for (int y = 0; y < H; ++y) {
            uint32_t* row = mask.Row(y);
            for (int x = 0; x < W; ++x) {
                // Each pixel is tested at its centre.
                double px = x + 0.5, py = y + 0.5;
                // The min clamps an index that floating rounding could push to C or R at the right
                // or bottom edge.
                int c = std::min(C - 1, int(px / cw)), r = std::min(R - 1, int(py / ch));
                // a tab of a neighbour may claim this pixel
                for (int k = 0; k < C - 1; ++k)
                    for (int j = 0; j < R; ++j) {
                        // The tab centre sits on the seam at the row's middle, shifted by 0.7 * tr
                        // in the tab's direction. A +1 tab therefore bulges into column k+1.
                        double tx = (k + 1) * cw + hTab[size_t(k)][size_t(j)] * tr * 0.7, ty = (j + 0.5) * ch;
                        if (std::hypot(px - tx, py - ty) < tr) {
                            // A rightward (+1) tab belongs to the left piece k; a leftward tab
                            // belongs to piece k+1.
                            c = hTab[size_t(k)][size_t(j)] > 0 ? k : k + 1;
                            r = j;
                        }
                    }
                // Vertical-seam tabs are tested after horizontal ones, so they would win any pixel
                // both claim.
                for (int k = 0; k < C; ++k)
                    for (int j = 0; j < R - 1; ++j) {
                        double tx = (k + 0.5) * cw, ty = (j + 1) * ch + vTab[size_t(k)][size_t(j)] * tr * 0.7;
                        if (std::hypot(px - tx, py - ty) < tr) {
                            c = k;
                            r = vTab[size_t(k)][size_t(j)] > 0 ? j : j + 1;
                        }
                    }
                // one flat colour per piece: 40 apart on each channel
                const int k = r * C + c + 1;
                // k runs from 1 to C * R and is never 0. Green (k / 6 * 50) and blue (k % 6 * 45)
                // together recover k, so pieces never share a colour for up to 35 pieces. For
                // example, k = 1 gives (40, 0, 45) and k = 7 gives (24, 50, 45).
                row[x] = 0xFF000000u | uint32_t((k * 40) % 256) << 16 | uint32_t((k / 6) * 50) << 8 |
                         uint32_t((k % 6) * 45);
            }
        }
        // Called after writing pixels through Row directly and before the mask is saved.
        mask.MarkDirty();
        o.Png("images/minigames/minigame_puzzle_mask_" + n + ".png", mask, 1, 1, true,
              "jigsaw " + n + " mask: " + std::to_string(C * R) +
                  " pieces, one flat colour each, no blended edges");
    }
}

// The barrels game: a squat barrel of 72 x 64 for each of the five marks (a coloured band and a
// white shape: circle, square, triangle, diamond, cross, so that the marks differ without colour),
// and the plank a stack stands on.
void WriteBarrels(Out& o) {
    // The band colour for marks 1 to 5, indexed by mark - 1.
    const uint32_t colours[] = {0xC8402E, 0x2F6FD0, 0x3A9A48, 0xE0B020, 0x8A48B8};
    for (int mark = 1; mark <= 5; ++mark) {
        // `colours` is captured by reference, which holds because Tile draws before returning.
        Img img = Tile(72, 64, [mark, &colours](cairo_t* cr) {
            cairo_save(cr);
            // The barrel prop is drawn at size 100 around the origin. This transform centres it at
            // (36, 33) and shrinks it to about 62 x 58. Restoring the state keeps the band and
            // shape in plain cell coordinates.
            cairo_translate(cr, 36, 33);
            cairo_scale(cr, 0.62, 0.58);
            DrawProp(cr, "barrel", {0, 0, 100});
            cairo_restore(cr);
            // The band spans 10..62 by 22..42, centred on (36, 32), the same point the white shape
            // is drawn around.
            RoundRect(cr, 10, 22, 52, 20, 4);
            Paint(cr, Hex(colours[mark - 1]), 1.2);
            const double cx = 36, cy = 32;
            // Each case only builds a path. The single Fill after the switch paints whichever one
            // was built.
            switch (mark) {
            case 1:
                cairo_arc(cr, cx, cy, 6, 0, 2 * kPi);
                break;
            case 2:
                cairo_rectangle(cr, cx - 5.5, cy - 5.5, 11, 11);
                break;
            case 3:
                Poly(cr, {cx, cy - 7, cx + 7, cy + 6, cx - 7, cy + 6});
                break;
            case 4:
                Poly(cr, {cx, cy - 7.5, cx + 7.5, cy, cx, cy + 7.5, cx - 7.5, cy});
                break;
            default:
                Poly(cr, {cx - 2.5, cy - 7,   cx + 2.5, cy - 7,   cx + 2.5, cy - 2.5, cx + 7,   cy - 2.5,
                          cx + 7,   cy + 2.5, cx + 2.5, cy + 2.5, cx + 2.5, cy + 7,   cx - 2.5, cy + 7,
                          cx - 2.5, cy + 2.5, cx - 7,   cy + 2.5, cx - 7,   cy - 2.5, cx - 2.5, cy - 2.5});
            }
            // Mark 5, the default, is a plus sign with arms 5 wide reaching 7 from the centre.
            Fill(cr, Hex(0xFFFFFF, 0.95));
        });
        o.Png("images/minigames/minigame_barrels_barrel_" + std::to_string(mark) + ".png", img, 1, 1, false,
              "72 x 64 barrel of mark " + std::to_string(mark));
    }
    o.Png("images/minigames/minigame_barrels_plank.png",
          Tile(88, 18,
               [](cairo_t* cr) {
                   // The rng is created inside the lambda with a fixed seed, so the plank grain is
                   // the same on every run.
                   Rng rng("barrels:plank");
                   Planks(cr, rng, 2, 2, 84, 12, 12, false, Hex(0x8A5A30));
               }),
          1, 1, false, "the plank under a stack, 88 x 18");
}

} // namespace

// Registers the five mini-game writers, each under a label, in the order they are pushed.
void AddMiniGameJobs(Jobs& jobs) {
    jobs.push_back({"minigame cannonball", WriteCannonBall});
    jobs.push_back({"minigame hidethetreasure", WriteHideTheTreasure});
    jobs.push_back({"minigame knots", WriteKnots});
    jobs.push_back({"minigame puzzle", WritePuzzle});
    jobs.push_back({"minigame barrels", WriteBarrels});
}

} // namespace art
