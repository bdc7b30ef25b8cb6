// Mini-game pieces: cannon-ball tiles, hide-the-treasure tiles, the six rope pieces of the knots
// game, the jigsaw picture with its mask of twelve flat-coloured pieces, and barrels.
#include "Jobs.h"
#include "Props.h"
#include "Scenery.h"

#include <cmath>

namespace art {

namespace {

Img Tile(int w, int h, const std::function<void(cairo_t*)>& draw, bool shadow = true) {
    Img img(w, h);
    if (shadow)
        WithShadow(img, draw, 2, 3, 2, Hex(0x000000, 0.45));
    else {
        Ctx cr(img);
        draw(cr);
    }
    return img;
}

void StoneBlock(cairo_t* cr, const Col& c, uint32_t seed) {
    Rng rng(seed);
    RoundRect(cr, 3, 3, 58, 58, 6);
    Paint(cr, c, 1.5, 0.7);
    RoundRect(cr, 9, 9, 46, 46, 4);
    Stroke(cr, WithA(Light(c, 0.4), 0.6), 1.2);
    for (int i = 0; i < 6; ++i) {
        Ellipse(cr, rng.Range(10, 54), rng.Range(10, 54), rng.Range(1.5, 3.5), rng.Range(1, 2.5));
        Fill(cr, WithA(Dark(c, 0.55), 0.5));
    }
    cairo_move_to(cr, 14, 40);
    cairo_line_to(cr, 24, 46);
    cairo_line_to(cr, 22, 54);
    Stroke(cr, WithA(Dark(c, 0.45), 0.7), 1.0);
}

void WriteCannonBall(Out& o) {
    o.Png("images/minigames/minigame_cannonball_box_01.png",
          Tile(64, 64,
               [](cairo_t* cr) {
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
                   for (double x : {22.0, 66.0}) {
                       cairo_arc(cr, x, 46, 16, 0, 2 * kPi);
                       Paint(cr, Hex(0x6A4428), 1.4);
                       cairo_arc(cr, x, 46, 4, 0, 2 * kPi);
                       Paint(cr, Hex(0xC8A040), 1.0);
                   }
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
                   cairo_move_to(cr, 4, 56);
                   cairo_line_to(cr, 84, 40);
                   cairo_line_to(cr, 90, 84);
                   cairo_line_to(cr, 8, 80);
                   cairo_close_path(cr);
                   Paint(cr, Hex(0x3A3E46), 1.6);
                   for (double x : {30.0, 62.0}) {
                       cairo_move_to(cr, x, 50 - (x - 4) * 0.2);
                       cairo_line_to(cr, x + 2, 82);
                       Stroke(cr, Hex(0xC8A040), 3);
                   }
                   Ellipse(cr, 88, 62, 8, 23);
                   Paint(cr, Hex(0x4A4E56), 1.4);
                   Gloss(cr, 46, 56, 40, 10, kPi * 1.1, kPi * 1.9, 2, 0.4);
               }),
          1, 1, false, "drawn at cell + (45, -41), over the ball");
}

void WriteHideTheTreasure(Out& o) {
    o.Png("images/minigames/minigame_hidethetreasure_box_01.png",
          Tile(64, 64, [](cairo_t* cr) { StoneBlock(cr, Hex(0x8A8470), 1); }), 1, 1, false, "64 x 64 cell");
    o.Png("images/minigames/minigame_hidethetreasure_box_02.png",
          Tile(64, 64, [](cairo_t* cr) { StoneBlock(cr, Hex(0x7A8A70), 2); }), 1, 1, false, "64 x 64 cell");
    const char* kinds[] = {"Gem", "Goblet", "Crown", "Amulet"};
    for (int i = 0; i < 4; ++i) {
        std::string k = kinds[i];
        o.Png("images/minigames/minigame_hidethetreasure_treasure_0" + std::to_string(i + 1) + ".png",
              Tile(64, 64,
                   [&](cairo_t* cr) {
                       DrawProp(cr, k, {32, 32, 48, 0, i == 0 ? 2 : 0});
                   }),
              1, 1, false, "64 x 64 cell");
    }
    o.Png("images/minigames/minigame_hidethetreasure_chest.png",
          Tile(128, 128,
               [](cairo_t* cr) {
                   Glow(cr, 64, 64, 50, Hex(0xFFE080, 0.35));
                   DrawProp(cr, "chest", {64, 70, 96, 0, 1});
               }),
          1, 1, false, "drawn at cell - (32, 32): the chest centre is the cell centre");
    o.Png("images/minigames/minigame_hidethetreasure_arrow.png",
          Tile(96, 96,
               [](cairo_t* cr) {
                   Poly(cr, {12, 36, 52, 36, 52, 16, 86, 48, 52, 80, 52, 60, 12, 60});
                   Paint(cr, Hex(0xE0B048), 1.8);
               }),
          1, 1, false, "tilt direction, points right at rotation 0");
}

// Rope pieces in a 64 x 64 cell: 01 corner, 02 cross, 03 knot, 04 T, 05 end, 06 straight.
void RopePath(cairo_t* cr, int type) {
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

void WriteKnots(Out& o) {
    for (int t = 1; t <= 6; ++t) {
        Img img = Tile(
            64, 64,
            [t](cairo_t* cr) {
                RopePath(cr, t);
                PaintStroke(cr, pal::rope, 12);
                RopePath(cr, t);
                cairo_save(cr);
                const double dash[] = {3, 5};
                cairo_set_dash(cr, dash, 2, 0);
                Stroke(cr, Hex(0x7A5A30, 0.8), 1.5);
                cairo_restore(cr);
                if (t == 5 || t == 3) {
                    cairo_arc(cr, 32, t == 5 ? 36 : 32, 9, 0, 2 * kPi);
                    Paint(cr, Dark(pal::rope, 0.9), 1.3);
                }
            },
            false);
        o.Png("images/minigames/minigame_knots_rope_0" + std::to_string(t) + ".png", img, 1, 1, false,
              t == 1   ? "rope corner"
              : t == 2 ? "rope cross"
              : t == 3 ? "rope knot"
              : t == 4 ? "rope T"
              : t == 5 ? "rope end"
                       : "rope straight");
    }
}

// The jigsaw: a painted picture and a mask of 4 x 3 pieces with round tabs, flat colours, no
// blending at the edges.
void WritePuzzle(Out& o) {
    const int W = 480, H = 360, C = 4, R = 3;
    Img pic(W, H);
    {
        Ctx cr(pic);
        Rng rng("puzzle");
        VGradient(cr, 0, 0, W, 200, {{0, Hex(0x3A8AD0)}, {1, Hex(0xC8ECF8)}});
        for (int i = 0; i < 3; ++i)
            Cloud(cr, rng, rng.Range(40, 440), rng.Range(30, 110), 120, 18, Hex(0xFFFFFF, 0.95),
                  Hex(0xB8C8E0, 0.9));
        Sea(cr, rng, 200, H, W, Hex(0x3AB8C8), Hex(0x136A8A), -1, Hex(0xFFFFFF));
        Island(cr, rng, 170, 250, 300, 120, true);
        ShipStyle st;
        Ship(cr, 380, 300, 0.5, st, true);
    }
    Grain(pic, 77, 0.04);
    o.Png("images/minigames/minigame_puzzle_picture.png", pic, 1, 1, true,
          "jigsaw picture, same size as the mask");
    // tab directions on the inner edges: +1 bulges right/down, -1 left/up
    Rng rng("puzzle:tabs");
    int hTab[C - 1][R], vTab[C][R - 1];
    for (auto& col : hTab)
        for (int& t : col)
            t = rng.Chance(0.5) ? 1 : -1;
    for (auto& col : vTab)
        for (int& t : col)
            t = rng.Chance(0.5) ? 1 : -1;
    const double cw = double(W) / C, ch = double(H) / R, tr = 15;
    Img mask(W, H);
    static const uint32_t cols[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
                                    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080};
    for (int y = 0; y < H; ++y) {
        uint32_t* row = mask.Row(y);
        for (int x = 0; x < W; ++x) {
            double px = x + 0.5, py = y + 0.5;
            int c = std::min(C - 1, int(px / cw)), r = std::min(R - 1, int(py / ch));
            // a tab of a neighbour may claim this pixel
            for (int k = 0; k < C - 1; ++k)
                for (int j = 0; j < R; ++j) {
                    double tx = (k + 1) * cw + hTab[k][j] * tr * 0.7, ty = (j + 0.5) * ch;
                    if (std::hypot(px - tx, py - ty) < tr) {
                        c = hTab[k][j] > 0 ? k : k + 1;
                        r = j;
                    }
                }
            for (int k = 0; k < C; ++k)
                for (int j = 0; j < R - 1; ++j) {
                    double tx = (k + 0.5) * cw, ty = (j + 1) * ch + vTab[k][j] * tr * 0.7;
                    if (std::hypot(px - tx, py - ty) < tr) {
                        c = k;
                        r = vTab[k][j] > 0 ? j : j + 1;
                    }
                }
            row[x] = 0xFF000000u | cols[r * C + c];
        }
    }
    mask.MarkDirty();
    o.Png("images/minigames/minigame_puzzle_mask.png", mask, 1, 1, true,
          "jigsaw mask: 12 pieces, one flat colour each, no blended edges");
}

void WriteBarrels(Out& o) {
    for (int i = 1; i <= 3; ++i) {
        Img img = Tile(96, 112, [i](cairo_t* cr) {
            DrawProp(cr, "barrel", {48, 58, 96});
            if (i == 2)
                DrawProp(cr, "Skull", {48, 64, 30});
            if (i == 3)
                DrawProp(cr, "coin", {48, 64, 28});
        });
        o.Png("images/minigames/minigame_barrel_0" + std::to_string(i) + ".png", img, 1, 1, false, "barrel");
    }
}

} // namespace

void AddMiniGameJobs(Jobs& jobs) {
    jobs.push_back({"minigame cannonball", WriteCannonBall});
    jobs.push_back({"minigame hidethetreasure", WriteHideTheTreasure});
    jobs.push_back({"minigame knots", WriteKnots});
    jobs.push_back({"minigame puzzle", WritePuzzle});
    jobs.push_back({"minigame barrels", WriteBarrels});
}

} // namespace art
