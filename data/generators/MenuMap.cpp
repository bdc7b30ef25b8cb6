// The loading screen, the main menu (sky, sea, gold ship, clouds and panels as separate pictures
// for animation), the treasure map with its panels, ribbon, completed marker and the ten
// drifting silhouettes, and the story pictures.
#include "Cast.h"
#include "Jobs.h"
#include "Props.h"
#include "Scenery.h"

#include <cmath>
#include <iterator>

namespace art {

namespace {

// Gold edge colour used by the stroked outlines of both main-menu panels and by the strip along
// the top of the map's bottom panel, so all three trims match.
const Col kGoldTrim = Hex(0xE0B048);

// Paints the sky down to horizon across an 800-wide picture: a four-stop gradient, a glow, a half
// sun standing on the horizon at sunX, then six clouds. Cloud centres fall between y 50 and
// horizon - 60, so with horizon 330 they sit between 50 and 270. Callers pass the same rng on to
// the sea and islands, so adding a cloud here shifts every later random draw in that picture.
void SunsetSky(cairo_t* cr, Rng& rng, double horizon, double sunX) {
    VGradient(cr, 0, 0, 800, horizon,
              {{0, Hex(0x1E3A78)}, {0.45, Hex(0x6A5AA0)}, {0.8, Hex(0xF09A6A)}, {1, Hex(0xFFD890)}});
    Glow(cr, sunX, horizon, 300, Hex(0xFFE0A0, 0.5));
    // In cairo's downward y, the arc from pi to 2 pi passes through the top, so only the upper
    // half of the sun shows above the horizon line.
    cairo_arc(cr, sunX, horizon, 40, kPi, 2 * kPi);
    Fill(cr, Hex(0xFFF4D0));
    for (int i = 0; i < 6; ++i)
        Cloud(cr, rng, rng.Range(40, 760), rng.Range(50, horizon - 60), rng.Range(140, 260),
              rng.Range(16, 28), Hex(0xFFC8A0, 0.9), Hex(0x6A4A8A, 0.85));
}

// Loading-screen picture. The same x 560 goes to SunsetSky as the sun's position and to Sea as its
// eighth argument, and one rng runs through sky, sea and island in that order.
void WriteSplash(Out& o) {
    Rng rng("splash");
    Img img(800, 600);
    {
        // The context lives only inside this block, so it is closed before Grain and the JPEG
        // write work on the finished pixels.
        Ctx cr(img);
        SunsetSky(cr, rng, 330, 560);
        Sea(cr, rng, 330, 600, 800, Hex(0xE8A070), Hex(0x1A3A6A), 560, Hex(0xFFE8B0, 0.9));
        Island(cr, rng, 140, 336, 220, 70);
        ShipStyle st;
        st.hull = Hex(0xB8862A);
        st.trim = Hex(0xFFE080);
        st.sail = Hex(0xFFF0C8);
        Ship(cr, 420, 420, 0.9, st);
        TitleText(cr, "Reef Runner", Face::Display, 110, 400, 150, Hex(0xF6C84A), Hex(0x4A2208), 4);
        TitleText(cr, "a treasure hunt in the tropics", Face::SerifBold, 24, 400, 196, Hex(0xFFF2D8),
                  Hex(0x3A1A08), 2);
    }
    Grain(img, 5, 0.04);
    o.Jpg("splash/reefrunner_logo.jpg", img, 92, "loading-screen picture");
}

// The maker's card, shown first: a quill over the reeds of a fen, on deep teal.
void WriteSplashVendor(Out& o) {
    Img img(800, 600);
    {
        Ctx cr(img);
        // Radial background from a circle of radius 40 at (400, 260) out to one of radius 520 at
        // (400, 300). The stops are set as rgb fractions rather than through Hex. The pattern can
        // be destroyed right after painting because cairo_set_source holds its own reference.
        cairo_pattern_t* bg = cairo_pattern_create_radial(400, 260, 40, 400, 300, 520);
        cairo_pattern_add_color_stop_rgb(bg, 0, 0.10, 0.34, 0.36);
        cairo_pattern_add_color_stop_rgb(bg, 1, 0.02, 0.08, 0.10);
        cairo_set_source(cr, bg);
        cairo_paint(cr);
        cairo_pattern_destroy(bg);
        Glow(cr, 400, 250, 190, Hex(0x9FE0C8, 0.25));
        // reeds of the fen
        Rng rng("splash vendor");
        // 26 reeds spaced 12 apart from x 250, the last at 550, each jittered by up to 4 px. Every
        // reed rises from the water line at y 330 to a tip between y 230 and 300.
        for (int i = 0; i < 26; ++i) {
            double x = 250 + i * 12 + rng.Range(-4, 4), top = 300 - rng.Range(0, 70);
            cairo_move_to(cr, x, 330);
            cairo_curve_to(cr, x + 2, 320, x + rng.Range(-8, 8), top + 30, x + rng.Range(-12, 12), top);
            Stroke(cr, Hex(0x3E8A6E, 0.85), 2.2);
        }
        // The water line is drawn across the reed roots, from x 220 to 580, dipping and rising
        // slightly.
        cairo_move_to(cr, 220, 332);
        cairo_curve_to(cr, 330, 322, 470, 342, 580, 330);
        Stroke(cr, Hex(0x7FC8B0, 0.7), 2);
        // the quill: a long vane leaning right, its nib down at the water line
        cairo_save(cr);
        // The origin moves to the nib at (400, 318). The clockwise rotation of 0.42 rad tips the
        // vane, which is drawn along negative y, over to the right. The save/restore pair keeps
        // this transform away from the titles below.
        cairo_translate(cr, 400, 318);
        cairo_rotate(cr, 0.42);
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, -34, -60, -40, -170, -6, -250);
        cairo_curve_to(cr, 28, -170, 26, -70, 0, 0);
        cairo_close_path(cr);
        Paint(cr, Hex(0xF4EEDC), 1.6, 0.8);
        // Eleven pairs of barbs, one pair every 19 units up the shaft from y -37 to -227. Per step
        // the left barbs shorten by 0.9 and the right by 0.6, so the vane narrows toward its tip.
        // All barbs go into one path and are stroked once.
        for (int k = 1; k < 12; ++k) {
            double y = -18 - k * 19;
            cairo_move_to(cr, -1, y);
            cairo_line_to(cr, -26 + k * 0.9, y - 26);
            cairo_move_to(cr, 1, y);
            cairo_line_to(cr, 20 - k * 0.6, y - 24);
        }
        Stroke(cr, Hex(0xB8AE90, 0.8), 1.1);
        // The spine runs from just below the nib at y 6 up to the vane's tip at (-6, -250), where
        // both edge curves meet.
        cairo_move_to(cr, 0, 6);
        cairo_curve_to(cr, 2, -80, -2, -170, -6, -250);
        Stroke(cr, Hex(0x6A5A3A), 2);
        // The nib is a triangle 8 units wide at y 0, pointing down to y 22.
        Poly(cr, {-4, 0, 4, 0, 0, 22});
        Paint(cr, Hex(0xE0B048), 1.2);
        cairo_restore(cr);
        TitleText(cr, "Quillfen", Face::Display, 96, 400, 446, Hex(0xF4EEDC), Hex(0x0E3A3A), 3);
        TitleText(cr, "G A M E S", Face::SerifBold, 30, 400, 494, Hex(0x9FE0C8), Hex(0x06201F), 1.5);
    }
    Grain(img, 17, 0.03);
    o.Jpg("splash/quillfen_logo.jpg", img, 92, "splash picture: the maker's logo");
}

// The engine's card: the three letters in a bevelled hexagon, on graphite.
void WriteSplashEngine(Out& o) {
    Img img(800, 600);
    {
        Ctx cr(img);
        VGradient(cr, 0, 0, 800, 600, {{0, Hex(0x2A2E36)}, {1, Hex(0x0C0E12)}});
        Glow(cr, 400, 250, 220, Hex(0x6AA8FF, 0.18));
        // Builds a closed hexagon path of radius r around (400, 250). The vertices start at pi/6
        // and step by pi/3 (30, 90 ... 330 degrees), so one vertex sits straight above the centre
        // and one straight below, and the left and right sides are vertical.
        auto hexagon = [&](double r) {
            for (int k = 0; k < 6; ++k) {
                double a = kPi / 6 + k * kPi / 3;
                if (k == 0)
                    cairo_move_to(cr, 400 + r * std::cos(a), 250 + r * std::sin(a));
                else
                    cairo_line_to(cr, 400 + r * std::cos(a), 250 + r * std::sin(a));
            }
            cairo_close_path(cr);
        };
        // Three passes over the same shape: the outer plate at radius 150, an inner face at 128
        // painted over it, and a ring stroked at 138, inside the 22-unit bevel between them.
        hexagon(150);
        Paint(cr, Hex(0x3A5A8A), 2, 1.2);
        hexagon(128);
        Paint(cr, Hex(0x1C2A40), 1.5, 0.6);
        hexagon(138);
        Stroke(cr, Hex(0x9CC8FF, 0.7), 2.5);
        TitleText(cr, "LLF", Face::SansBold, 108, 400, 290, Hex(0xEAF2FF), Hex(0x102038), 3);
        TitleText(cr, "made with the LLF engine", Face::SansBold, 34, 400, 468, Hex(0xD6E4F8), Hex(0x0A1018),
                  2);
    }
    Grain(img, 23, 0.02);
    o.Jpg("splash/llf_engine.jpg", img, 92, "splash picture: made with the LLF engine");
}

// Writes the main menu as separate layers: a sky JPEG, then sea, ship, cloud, top-panel and
// bottom-panel PNGs. One rng runs through the sky, the top panel and the bottom panel, so the
// order of those three steps fixes their random content. The sea, ship and clouds draw nothing
// from it.
void WriteMainMenu(Out& o) {
    Rng rng("mainmenu");
    Img sky(800, 600);
    {
        Ctx cr(sky);
        SunsetSky(cr, rng, 340, 600);
        Sea(cr, rng, 340, 600, 800, Hex(0xE0A078), Hex(0x1A3A6A), 600, Hex(0xFFE8B0, 0.85));
        Island(cr, rng, 160, 346, 260, 80, true);
        Island(cr, rng, 700, 344, 160, 44);
    }
    Grain(sky, 11, 0.04);
    o.Jpg("images/mainmenu/mainmenu_sky.jpg", sky, 92, "main-menu background: sky and distant sea");
    Img sea(800, 260);
    {
        Ctx cr(sea);
        // Six wave rows 38 apart, from y 30 to 220. Each row is filled down to the picture's foot
        // at y 260, so every later row covers all but the top of the one before, leaving stacked
        // bands. The colour moves from the first Hex to the second as row/5 goes 0, 0.2 ... 1.
        for (int row = 0; row < 6; ++row) {
            double y = 30 + row * 38;
            cairo_move_to(cr, 0, 260);
            cairo_line_to(cr, 0, y);
            // Eight arches, each 100 wide, exactly span x 0 to 800. Both controls sit 14 above y,
            // so each crest rises 10.5 px, which is three quarters of 14.
            for (double x = 0; x < 800; x += 100)
                cairo_curve_to(cr, x + 30, y - 14, x + 60, y - 14, x + 100, y);
            cairo_line_to(cr, 800, 260);
            cairo_close_path(cr);
            Col c = Mix(Hex(0x3A8AB0), Hex(0x143A66), row / 5.0);
            Paint(cr, WithA(c, 0.92), 0.0, 0.6);
            // Crest highlights cover the middle 60 px of each arch. They are gathered into one
            // path per row and stroked once, after that row's fill so they lie on top of it.
            for (double x = 0; x < 800; x += 100) {
                cairo_move_to(cr, x + 20, y - 8);
                cairo_curve_to(cr, x + 40, y - 14, x + 60, y - 14, x + 80, y - 8);
            }
            Stroke(cr, Hex(0xFFFFFF, 0.35), 2);
        }
    }
    o.Png("images/mainmenu/mainmenu_sea.png", sea, 1, 1, false,
          "waves in front of the ship (800 x 260, bottom)");
    // Cut close around the ship: the menu redraws the rectangle it rocks in.
    Img ship(380, 264);
    {
        Ctx cr(ship);
        ShipStyle st;
        st.hull = Hex(0xC8922A);
        st.trim = Hex(0xFFE890);
        st.sail = Hex(0xFFEFC0);
        st.flag = Hex(0xB82A24);
        Ship(cr, 170, 242, 1.05, st);
    }
    o.Png("images/mainmenu/mainmenu_goldship.png", ship, 1, 1, false, "the gold ship of the menu");
    // Clouds drifting round the edges of the map while the menu shows: the middle of the map stays
    // clear, and every cloud lies whole inside the window between the title panel (down to y 108)
    // and the button panel (from y 464), however far the sky's drift (8 px up or down) takes it.
    Img clouds(800, 600);
    {
        Ctx cr(clouds);
        struct Bank {
            double cx, cy, w, h;
        };
        const Bank banks[] = {{160, 170, 250, 40}, {630, 160, 270, 42}, {118, 300, 170, 32},
                              {690, 318, 170, 32}, {200, 436, 280, 40}, {610, 440, 260, 38},
                              {420, 196, 140, 24}};
        // Each bank gets its own rng seeded from its index (5, 82, 159 ...), so its random shape
        // does not depend on the menu's shared sequence. Editing one entry leaves the other banks
        // as they were, but reordering the list reshapes them.
        for (size_t i = 0; i < std::size(banks); ++i) {
            const Bank& b = banks[i];
            Rng r2(static_cast<uint64_t>(i) * 77 + 5);
            Cloud(cr, r2, b.cx, b.cy, b.w, b.h, Hex(0xFFFFFF, 0.9), Hex(0xD0D8EA, 0.9));
        }
    }
    o.Png("images/mainmenu/mainmenu_clouds.png", clouds, 1, 1, false,
          "clouds round the edges of the map, inside the window between the menu panels");
    // The title panel and its 2x art from the same point of the menu's random sequence; the rest of
    // the menu goes on from where the 1x picture left it.
    const Rng atTop = rng;
    o.PngScaled(
        "images/mainmenu/mainmenu_top.png",
        [&](int scale) {
            Rng r = atTop;
            Img top = ScaledImg(800, 110, scale);
            {
                Ctx cr(top);
                // Panel outline: a straight top edge, sides down to y 70, and a lower edge that
                // sags to y 108 at the centre, the depth that the clouds comment above relies on.
                cairo_move_to(cr, 0, 0);
                cairo_line_to(cr, 800, 0);
                cairo_line_to(cr, 800, 70);
                cairo_curve_to(cr, 600, 90, 520, 108, 400, 108);
                cairo_curve_to(cr, 280, 108, 200, 90, 0, 70);
                cairo_close_path(cr);
                // The clip is preserved, so the path is still current after cairo_restore, which
                // drops only the clip. Stroke then traces the gold trim along the same edge the
                // planks were cut to.
                cairo_save(cr);
                cairo_clip_preserve(cr);
                Planks(cr, r, 0, 0, 800, 110, 22, false, Hex(0x7A4426));
                cairo_restore(cr);
                Stroke(cr, kGoldTrim, 4);
                TitleText(cr, "Reef Runner", Face::Display, 60, 400, 70, Hex(0xF6C84A), Hex(0x3A1A08), 3);
            }
            if (scale == 1)
                rng = r;
            return top;
        },
        1, 1, false, "menu top panel with the title");
    Img bottom(800, 140);
    {
        Ctx cr(bottom);
        // Bottom panel outline: the top edge rises from y 40 at the sides to y 4 in the middle.
        // Its planks take rng from where the 1x top panel left it.
        cairo_move_to(cr, 0, 140);
        cairo_line_to(cr, 0, 40);
        cairo_curve_to(cr, 200, 20, 280, 4, 400, 4);
        cairo_curve_to(cr, 520, 4, 600, 20, 800, 40);
        cairo_line_to(cr, 800, 140);
        cairo_close_path(cr);
        cairo_save(cr);
        cairo_clip_preserve(cr);
        Planks(cr, rng, 0, 0, 800, 140, 22, false, Hex(0x7A4426));
        cairo_restore(cr);
        Stroke(cr, kGoldTrim, 4);
        // Three dark button slots, 216 x 62, centred on x 190, 400 and 610 and running from y 60
        // to 122. A radius of 30 is just under half the height, so the ends are nearly round.
        for (double x : {190.0, 400.0, 610.0}) {
            RoundRect(cr, x - 108, 60, 216, 62, 30);
            Fill(cr, Hex(0x2A1608, 0.55));
        }
    }
    o.Png("images/mainmenu/mainmenu_bottom.png", bottom, 1, 1, false,
          "menu bottom panel with slots for three large buttons");
}

// Eight points every 45 degrees, starting at -pi/2, which is straight up; the odd ones are 60% as
// long. Each point is two triangles sharing the centre and the tip, with bases 0.14 r out to
// either side of the point's direction. One triangle is dark and the other light, so the rose
// looks creased.
void CompassRose(cairo_t* cr, double cx, double cy, double r) {
    for (int i = 0; i < 8; ++i) {
        double a = -kPi / 2 + i * kPi / 4, len = i % 2 ? r * 0.6 : r;
        double l = a - kPi / 2, rr = a + kPi / 2;
        Poly(cr, {cx + std::cos(a) * len, cy + std::sin(a) * len, cx + std::cos(l) * r * 0.14,
                  cy + std::sin(l) * r * 0.14, cx, cy});
        Fill(cr, Hex(0x6A3A18, 0.85));
        Poly(cr, {cx + std::cos(a) * len, cy + std::sin(a) * len, cx + std::cos(rr) * r * 0.14,
                  cy + std::sin(rr) * r * 0.14, cx, cy});
        Fill(cr, Hex(0xC89A58, 0.9));
    }
    cairo_arc(cr, cx, cy, r * 0.8, 0, 2 * kPi);
    Stroke(cr, Hex(0x6A3A18, 0.7), 1.2);
    // The N sits 4 units above the tip of the north point, which reaches r above the centre.
    TitleText(cr, "N", Face::SerifBold, r * 0.35, cx, cy - r - 4, Hex(0x6A3A18), Hex(0x000000), 0, false);
}

// Draws an island from a rough polygon. pts is taken by value, so callers can pass a brace list
// directly.
void MapIsland(cairo_t* cr, Rng& rng, std::vector<std::pair<double, double>> pts) {
    // Builds a smoothed outline with every point moved grow units along its ray from the centroid;
    // a negative grow moves it inward. The path starts at the midpoint of points 0 and 1, then
    // curves to each next midpoint with both controls on the point between, which rounds every
    // corner. With n 7, the last step uses P(7) = pts[0] and P(8) = pts[1] and ends back at the
    // start.
    auto outline = [&](double grow) {
        cairo_new_path(cr);
        size_t n = pts.size();
        double cx = 0, cy = 0;
        for (auto& p : pts)
            cx += p.first / n, cy += p.second / n;
        auto P = [&](size_t i) {
            auto [x, y] = pts[i % n];
            double dx = x - cx, dy = y - cy, d = std::hypot(dx, dy);
            return std::pair{x + dx / d * grow, y + dy / d * grow};
        };
        auto [x0, y0] = P(0);
        auto [x1, y1] = P(1);
        cairo_move_to(cr, (x0 + x1) / 2, (y0 + y1) / 2);
        for (size_t i = 1; i <= n; ++i) {
            auto [ax, ay] = P(i);
            auto [bx, by] = P(i + 1);
            cairo_curve_to(cr, ax, ay, ax, ay, (ax + bx) / 2, (ay + by) / 2);
        }
        cairo_close_path(cr);
    };
    // Three coast lines at 27, 18 and 9 units out, with alpha 0.25, 0.35 and 0.45, so the ring
    // farthest from shore is the faintest.
    for (int k = 3; k >= 1; --k) {
        outline(k * 9);
        Stroke(cr, Hex(0x5A8A9A, 0.25 + 0.1 * (3 - k)), 1.2);
    }
    // Sand is filled at the outline itself, then the green interior is filled on the outline
    // shrunk 12 units inward, leaving a 12-unit beach.
    outline(0);
    Paint(cr, Hex(0xD8C07A), 1.6, 0.5);
    outline(-12);
    Paint(cr, Hex(0x8AA85A), 0.0, 0.5);
    // Forty ink marks. t picks one of the polygon's points; with seven points, t 0.5 chooses point
    // 3, and the modulo keeps the index below the count. k then places the mark 20 to 70% of the
    // way from the centroid toward that point. The centroid is recomputed the same way outline
    // does it.
    for (int i = 0; i < 40; ++i) {
        double t = rng.Uni();
        auto [x, y] = pts[static_cast<size_t>(t * pts.size()) % pts.size()];
        double cx = 0, cy = 0;
        for (auto& p : pts)
            cx += p.first / pts.size(), cy += p.second / pts.size();
        double k = rng.Range(0.2, 0.7);
        double px = cx + (x - cx) * k, py = cy + (y - cy) * k;
        // tiny trees and hills drawn in ink
        if (rng.Chance(0.6)) {
            cairo_arc(cr, px, py, 4, kPi, 2 * kPi);
            Stroke(cr, Hex(0x3A5A2A, 0.8), 1.2);
        } else {
            Poly(cr, {px - 8, py + 4, px, py - 8, px + 8, py + 4}, false);
            Stroke(cr, Hex(0x5A3A1A, 0.8), 1.2);
        }
    }
}

// Little ink drawings of the map's four places.
void MapHouses(cairo_t* cr, Rng& rng, double x0, double y0, double x1, double y1, int n) {
    // Each house lands at a random spot in the box, with width 12 to 20 and height 60 to 90% of
    // the width. The roof overhangs 2 units on each side and rises 0.7 of the wall height.
    for (int i = 0; i < n; ++i) {
        double x = rng.Range(x0, x1), y = rng.Range(y0, y1), w = rng.Range(12, 20),
               h = w * rng.Range(0.6, 0.9);
        cairo_rectangle(cr, x, y, w, h);
        Paint(cr, Hex(0xF0E4C4), 1.0, 0.4);
        Poly(cr, {x - 2, y, x + w / 2, y - h * 0.7, x + w + 2, y});
        Paint(cr, Hex(0xB85A34), 1.0, 0.5);
    }
}

void MapPalm(cairo_t* cr, double x, double y) {
    cairo_move_to(cr, x, y);
    cairo_curve_to(cr, x + 2, y - 6, x + 1, y - 10, x + 3, y - 14);
    Stroke(cr, Hex(0x5A3A1A, 0.85), 1.6);
    for (double a : {-2.6, -2.0, -1.2, -0.5}) {
        cairo_move_to(cr, x + 3, y - 14);
        cairo_curve_to(cr, x + 3 + std::cos(a) * 5, y - 14 + std::sin(a) * 5 - 2, x + 3 + std::cos(a) * 9,
                       y - 14 + std::sin(a) * 9, x + 3 + std::cos(a) * 10, y - 14 + std::sin(a) * 10 + 3);
        Stroke(cr, Hex(0x3A6A2A, 0.9), 1.6);
    }
}

// Five tiers, each 0.12 w tall and 17% of w narrower than the one below, so the top tier is 0.32 w
// wide and the stack reaches 0.6 w above by. The shrine spans by - 0.72 w to by - 0.6 w, resting
// exactly on the top tier. The door fills the bottom 0.12 w of the first tier. With w 90 at by
// 250, as WriteMap uses, the shrine lies between y 185.2 and 196.
void MapTemple(cairo_t* cr, double cx, double by, double w) {
    for (int k = 0; k < 5; ++k) {
        double ww = w * (1 - k * 0.17), h = w * 0.12;
        cairo_rectangle(cr, cx - ww / 2, by - (k + 1) * h, ww, h);
        Paint(cr, Hex(0xB8A47A), 1.2, 0.6);
    }
    cairo_rectangle(cr, cx - w * 0.1, by - w * 0.72, w * 0.2, w * 0.12);
    Paint(cr, Hex(0x8A7A58), 1.2, 0.6);
    RoundRect(cr, cx - w * 0.06, by - w * 0.12, w * 0.12, w * 0.12, 2);
    Fill(cr, Hex(0x2A1A0A, 0.8));
}

// The map is layered back to front: parchment, sea wash, harbour island, jungle island with
// mountain and temple, compass, dashed route, ship, serpent, double frame. Every random draw comes
// from one rng, so an extra draw early on changes everything after it, including the planks of the
// bottom panel written after the map.
void WriteMap(Out& o) {
    Rng rng("map");
    Img map(800, 600);
    {
        Ctx cr(map);
        VGradient(cr, 0, 0, 800, 600, {{0, Hex(0xE8D4A0)}, {1, Hex(0xD8BE86)}});
        // A direct pass over the gradient's pixels scales each one by k. Noise centred by
        // subtracting 0.5 and weighted by 0.18 varies it. Within 60 px of any border, e falls from
        // 1 to 0 and darkens the pixel by up to 35%: at x 15, with the other edges farther away, e
        // is 0.25 and k loses 0.2625. The three colour bytes are clamped to 0-255, and the top
        // byte is forced to 0xFF.
        for (int y = 0; y < 600; ++y) {
            uint32_t* row = map.Row(y);
            for (int x = 0; x < 800; ++x) {
                double n = Fbm(x * 0.012, y * 0.012, 42, 4) - 0.5;
                double e = std::min({x, y, 799 - x, 599 - y}) / 60.0;
                double k = 1 + n * 0.18 - (e < 1 ? (1 - e) * 0.35 : 0);
                uint32_t p = row[x];
                auto ch = [&](int s) {
                    return static_cast<uint32_t>(std::clamp(((p >> s) & 255) * k, 0.0, 255.0));
                };
                row[x] = 0xFF000000u | (ch(16) << 16) | (ch(8) << 8) | ch(0);
            }
        }
        // Called after the direct writes to row memory and before the cairo drawing that follows
        // on the same picture.
        map.MarkDirty();
        // sea wash
        for (int i = 0; i < 60; ++i) {
            double x = rng.Range(20, 780), y = rng.Range(30, 570);
            cairo_move_to(cr, x, y);
            cairo_curve_to(cr, x + 6, y - 4, x + 12, y + 4, x + 18, y);
            Stroke(cr, Hex(0x5A8A9A, 0.45), 1.2);
        }
        // The four places of the game. Left: the harbour town on its coast.
        MapIsland(cr, rng,
                  {{-60, 70}, {230, 80}, {290, 200}, {250, 300}, {300, 420}, {210, 560}, {-60, 580}});
        // Two clusters of houses on the harbour island: 22 in the northern block and 6 farther
        // south.
        MapHouses(cr, rng, 30, 110, 200, 280, 22);
        MapHouses(cr, rng, 40, 360, 150, 420, 6);
        // A jetty runs from (250, 300), one of the island's own vertices, out to sea at (330,
        // 310).
        cairo_move_to(cr, 250, 300);
        cairo_line_to(cr, 330, 310);
        Stroke(cr, Hex(0x5A3A1A, 0.9), 3);
        // Right: the jungle island, its temple on the mountain in the north.
        MapIsland(cr, rng,
                  {{560, 100}, {700, 80}, {790, 130}, {790, 500}, {690, 540}, {560, 500}, {520, 330}});
        // 26 palms fill the island's southern half, below the mountain.
        for (int i = 0; i < 26; ++i)
            MapPalm(cr, rng.Range(560, 770), rng.Range(330, 500));
        // The mountain rises from its base at y 250 to a peak at (690, 120). The temple is then
        // drawn over it, standing on the same baseline at the peak's x and reaching up to about y
        // 185.
        Poly(cr, {600, 250, 690, 120, 780, 250});
        Paint(cr, Hex(0x9A8A62), 1.2, 0.5);
        MapTemple(cr, 690, 250, 90);
        CompassRose(cr, 420, 150, 42);
        // routes between the places
        cairo_move_to(cr, 200, 230);
        // The route runs from the harbour at (200, 230) past the anchored ship near (420, 430) to
        // the temple's foot at (690, 250). Dashes are 6 on and 5 off. The dash is cleared right
        // after the stroke, so the serpent and frames are solid.
        cairo_curve_to(cr, 300, 260, 320, 420, 420, 430);
        cairo_curve_to(cr, 500, 440, 520, 420, 590, 400);
        cairo_curve_to(cr, 640, 380, 660, 300, 690, 250);
        const double dash[] = {6, 5};
        cairo_set_dash(cr, dash, 2, 0);
        Stroke(cr, Hex(0x8A2A1A, 0.8), 2.2);
        cairo_set_dash(cr, nullptr, 0, 0);
        // Middle: the captain's ship at anchor.
        ShipStyle ship;
        // The ship uses ShipStyle's defaults unchanged.
        Ship(cr, 430, 470, 0.95, ship);
        // a sea serpent for the old-map look
        cairo_move_to(cr, 360, 520);
        // Four serpent humps 24 units apart from x 360, each pulled up toward y 500 and back down
        // to 520.
        for (int i = 0; i < 4; ++i)
            cairo_curve_to(cr, 372 + i * 24, 500, 380 + i * 24, 500, 384 + i * 24, 520);
        Stroke(cr, Hex(0x3A5A5A, 0.7), 3);
        // Double border: a 2-unit line inset 10 px, then a fainter 1-unit line inset 16 px.
        cairo_rectangle(cr, 10, 10, 780, 580);
        Stroke(cr, Hex(0x6A3A18, 0.7), 2);
        cairo_rectangle(cr, 16, 16, 768, 568);
        Stroke(cr, Hex(0x6A3A18, 0.5), 1);
    }
    o.Jpg("images/map/map_background.jpg", map, 92,
          "treasure map: harbour town (left), ship (middle), jungle island and temple (right)");

    // Renders the ribbon at the given scale. The two forked tails go in first, at x 0-90 and
    // 430-520, each notched 18 units in from its outer end. The band drawn after them spans x
    // 50-470 and covers their inner ends.
    const auto ribbon = [&](int scale) {
        Img img = ScaledImg(520, 76, scale);
        Ctx cr(img);
        for (int s = 0; s < 2; ++s) {
            double x = s ? 430 : 0;
            Poly(cr, {x + (s ? 0 : 90), 20, x + (s ? 90 : 0), 20, x + (s ? 72 : 18), 44, x + (s ? 90 : 0), 68,
                      x + (s ? 0 : 90), 68});
            Paint(cr, Hex(0x8A1E1E), 1.3);
        }
        cairo_move_to(cr, 50, 8);
        cairo_curve_to(cr, 200, 0, 320, 0, 470, 8);
        cairo_line_to(cr, 470, 58);
        cairo_curve_to(cr, 320, 50, 200, 50, 50, 58);
        cairo_close_path(cr);
        Paint(cr, Hex(0xC0302A), 1.6);
        return img;
    };
    o.PngScaled("images/map/map_ribbon.png", ribbon, 1, 1, false, "map top ribbon (episode name)");
    // Map bottom panel. The planks are clipped to y 6-80, and the 6 px gold strip starting at y 2
    // overlaps their top edge. The coin and two dark slots, at x 270-380 and 420-530, follow.
    Img bp(800, 80);
    {
        Ctx cr(bp);
        cairo_rectangle(cr, 0, 6, 800, 74);
        cairo_save(cr);
        cairo_clip(cr);
        Planks(cr, rng, 0, 6, 800, 74, 24, false, Hex(0x7A4426));
        cairo_restore(cr);
        cairo_rectangle(cr, 0, 2, 800, 6);
        Paint(cr, kGoldTrim, 1.0);
        DrawProp(cr, "coin", {250, 42, 30});
        RoundRect(cr, 270, 26, 110, 32, 16);
        Fill(cr, Hex(0x2A1608, 0.6));
        RoundRect(cr, 420, 26, 110, 32, 16);
        Fill(cr, Hex(0x2A1608, 0.6));
    }
    o.Png("images/map/map_bottompanel.png", bp, 1, 1, false, "map bottom panel: gold, completion, buttons");
    // Finished-scene marker: a gold frame, a parchment face inset 4, the chest, then a stamp
    // turned 0.25 rad counter-clockwise around (68, 52) with its text inside a red outline.
    // save/restore keeps the rotation to the stamp.
    const auto done = [&](int scale) {
        Img img = ScaledImg(136, 104, scale);
        Ctx cr(img);
        RoundRect(cr, 0.5, 0.5, 135, 103, 7);
        Paint(cr, Hex(0xC89A3A), 1.0);
        RoundRect(cr, 4, 4, 128, 96, 4);
        Paint(cr, Hex(0xE8D4A0), 1.0, 0.4);
        DrawProp(cr, "chest", {68, 56, 70, 0, 1});
        cairo_save(cr);
        cairo_translate(cr, 68, 52);
        cairo_rotate(cr, -0.25);
        RoundRect(cr, -52, -15, 104, 30, 6);
        Stroke(cr, Hex(0xB02020, 0.85), 3);
        TitleText(cr, "Done!", Face::Display, 24, 0, 8, Hex(0xD02A20), Hex(0xFFF0D0), 1.5, false);
        cairo_restore(cr);
        return img;
    };
    o.PngScaled("images/map/map_preview_complete.png", done, 1, 1, false,
                "marker picture of a finished scene");
    // Teardrop pin: from the tip at (24, 62) up the left side, over the top as a half circle of
    // radius 20 around (24, 22), then back down to the tip. A light dot of radius 8 sits on the
    // head.
    const auto marker = [&](int scale) {
        Img img = ScaledImg(48, 64, scale);
        Ctx cr(img);
        cairo_move_to(cr, 24, 62);
        cairo_curve_to(cr, 10, 40, 4, 30, 4, 22);
        cairo_arc(cr, 24, 22, 20, kPi, 2 * kPi);
        cairo_curve_to(cr, 44, 30, 38, 40, 24, 62);
        cairo_close_path(cr);
        Paint(cr, Hex(0xC0302A), 1.6);
        cairo_arc(cr, 24, 22, 8, 0, 2 * kPi);
        Paint(cr, Hex(0xF6E8C8), 1.0);
        return img;
    };
    o.PngScaled("images/map/map_pin.png", marker, 1, 1, false, "map pin");
    // The padlock beside a locked marker's line of what opens it: an iron shackle over a brass
    // body with a keyhole, dark-edged so it reads on the parchment.
    const auto lock = [](int scale) {
        Img img = ScaledImg(16, 20, scale);
        Ctx cr(img);
        // The shackle path is stroked twice: first 3.6 wide in the dark colour, then 1.8 wide on
        // top, leaving a dark rim about 0.9 wide on each side; the second path adds a short leg at
        // x 3.4. cairo_new_path clears any current point, so the arc does not begin with a line
        // from it.
        cairo_new_path(cr);
        cairo_arc(cr, 8, 8, 4.6, kPi, 2 * kPi);
        cairo_line_to(cr, 12.6, 10);
        Stroke(cr, Hex(0x3A2A1C), 3.6);
        cairo_new_path(cr);
        cairo_arc(cr, 8, 8, 4.6, kPi, 2 * kPi);
        cairo_line_to(cr, 12.6, 10);
        cairo_move_to(cr, 3.4, 8);
        cairo_line_to(cr, 3.4, 10);
        Stroke(cr, Hex(0x9AA0A8), 1.8);
        // The brass body covers the shackle's feet from y 9 down. The keyhole is a dot of radius
        // 1.6 joined to a tapering slot down to y 17, filled as one path.
        RoundRect(cr, 1.5, 9, 13, 10, 2);
        Paint(cr, Hex(0xD8A038), 1.2);
        cairo_arc(cr, 8, 13, 1.6, 0, 2 * kPi);
        cairo_move_to(cr, 7.3, 13.5);
        cairo_line_to(cr, 8.7, 13.5);
        cairo_line_to(cr, 9.1, 17);
        cairo_line_to(cr, 6.9, 17);
        cairo_close_path(cr);
        Fill(cr, Hex(0x3A2A1C));
        return img;
    };
    o.PngScaled("images/map/map_lock.png", lock, 1, 1, false, "padlock beside a locked marker's text");
}

// ---------------------------------------------------------------- silhouettes
void Figure(cairo_t* cr, bool woman, bool hook, bool peg) {
    // a pirate standing, 100 x 220 units, feet at y = 0
    Col k = Hex(0x000000);
    // Head, then a flat four-point shape 80 units wide across its top, spanning y -222 to -188.
    Ellipse(cr, 0, -184, 17, 20);
    Fill(cr, k);
    Poly(cr, {-40, -196, 0, -222, 40, -196, 0, -188});
    Fill(cr, k);
    // Only the woman gets hair, falling from the head to y -100.
    if (woman) {
        cairo_move_to(cr, -16, -190);
        cairo_curve_to(cr, -34, -150, -30, -120, -20, -100);
        cairo_line_to(cr, 20, -100);
        cairo_curve_to(cr, 30, -120, 34, -150, 16, -190);
        Fill(cr, k);
    }
    // Torso. For the woman it runs down to y -10 and stands in for legs, leaving only the feet
    // below. For the man it stops at y -80, where the legs begin.
    Poly(cr, {-28, -160, 28, -160, 34, -90, 30, woman ? -10.0 : -80.0, -30, woman ? -10.0 : -80.0, -34, -90});
    Fill(cr, k);
    if (!woman) {
        Poly(cr, {-26, -82, -6, -82, -10, 0, -24, 0});
        Fill(cr, k);
        // The peg is a straight bar 10 units wide in place of the right leg.
        if (peg) {
            cairo_rectangle(cr, 6, -82, 10, 82);
            Fill(cr, k);
        } else {
            Poly(cr, {6, -82, 26, -82, 24, 0, 8, 0});
            Fill(cr, k);
        }
    } else {
        Poly(cr, {-14, -12, -4, -12, -6, 0, -16, 0});
        Poly(cr, {4, -12, 14, -12, 16, 0, 6, 0});
        Fill(cr, k);
    }
    // arms: one holding a sword up
    Poly(cr, {26, -156, 60, -120, 52, -112, 22, -140});
    Fill(cr, k);
    cairo_move_to(cr, 58, -118);
    cairo_curve_to(cr, 74, -150, 80, -180, 78, -206);
    Stroke(cr, k, 5);
    Poly(cr, {-26, -156, -44, -110, -36, -106, -22, -140});
    Fill(cr, k);
    // The hook is the lower half of a circle of radius 8 at the left hand, because the arc from 0
    // to pi passes through the bottom in cairo's downward y.
    if (hook) {
        cairo_arc(cr, -46, -96, 8, 0, kPi);
        Stroke(cr, k, 3);
    }
}

// Each of the ten silhouettes passes through soft: it is drawn in black on a fresh picture, the
// context is closed, then the picture is blurred and written as map_shadowanim_<id>.png.
void WriteSilhouettes(Out& o) {
    auto soft = [&](const std::string& id, int w, int h, const std::function<void(cairo_t*)>& draw) {
        Img img(w, h);
        {
            Ctx cr(img);
            draw(cr);
        }
        Blur(img, 1, 2);
        o.Png("images/map/map_shadowanim_" + id + ".png", img, 1, 1, false, "drifting map silhouette");
    };
    // The barrel is turned -0.2 rad, so its muzzle end with the ring at x 96-110 tilts up. Wheels
    // of radius 30 sit at x 80 and 170 on y 112, joined by a block between them.
    soft("cannon", 260, 150, [](cairo_t* cr) {
        Col k = Hex(0);
        cairo_save(cr);
        cairo_translate(cr, 120, 70);
        cairo_rotate(cr, -0.2);
        RoundRect(cr, -90, -18, 190, 36, 18);
        Fill(cr, k);
        cairo_rectangle(cr, 96, -24, 14, 48);
        Fill(cr, k);
        cairo_restore(cr);
        for (double x : {80.0, 170.0}) {
            cairo_arc(cr, x, 112, 30, 0, 2 * kPi);
            Fill(cr, k);
        }
        cairo_rectangle(cr, 60, 84, 130, 26);
        Fill(cr, k);
    });
    soft("guns", 220, 200, [](cairo_t* cr) {
        // Two pistols about the same point. One is mirrored by the negative x scale and turned the
        // other way, so they cross. Each is 1.6 times size 100.
        for (int s = -1; s <= 1; s += 2) {
            cairo_save(cr);
            cairo_translate(cr, 110, 100);
            cairo_rotate(cr, s * 0.7);
            cairo_scale(cr, s * 1.6, 1.6);
            DrawProp(cr, "Pistol", {0, 0, 100});
            cairo_restore(cr);
        }
        // Repainting with the IN operator and opaque black keeps each pixel's coverage but
        // replaces its colour, so the pistols become a pure black shape whatever colours they were
        // drawn in. The operator stays set only until soft closes this context.
        cairo_set_operator(cr, CAIRO_OPERATOR_IN);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_paint(cr);
    });
    // Head, beak, body, a tail down to (70, 218) and a perch bar at y 176.
    soft("parrot", 160, 220, [](cairo_t* cr) {
        Col k = Hex(0);
        Ellipse(cr, 80, 60, 30, 34);
        Fill(cr, k);
        Poly(cr, {104, 52, 130, 66, 104, 80});
        Fill(cr, k);
        cairo_move_to(cr, 56, 70);
        cairo_curve_to(cr, 40, 120, 60, 160, 86, 170);
        cairo_curve_to(cr, 110, 150, 112, 100, 102, 80);
        cairo_close_path(cr);
        Fill(cr, k);
        Poly(cr, {74, 160, 96, 160, 70, 218, 56, 214});
        Fill(cr, k);
        cairo_rectangle(cr, 20, 176, 120, 8);
        Fill(cr, k);
    });
    soft("pirateman", 160, 240, [](cairo_t* cr) {
        // Figure draws with its feet at y 0, so y 236 stands it 4 px above the foot of the
        // 240-high picture. x 70 leaves room on the right for the sword, which reaches x 148.
        cairo_translate(cr, 70, 236);
        Figure(cr, false, false, true);
    });
    soft("pirateman2", 160, 240, [](cairo_t* cr) {
        // Mirrored about x 80 by scale(-1, 1), so the sword points left, reaching x 2, and the
        // hook hangs on the right near x 126.
        cairo_translate(cr, 80, 236);
        cairo_scale(cr, -1, 1);
        Figure(cr, false, true, false);
    });
    soft("piratewoman", 160, 240, [](cairo_t* cr) {
        cairo_translate(cr, 70, 236);
        Figure(cr, true, false, false);
    });
    // All three ship silhouettes share this style: a black hull with the silhouette flag set.
    ShipStyle sil;
    sil.hull = Hex(0x000000);
    sil.silhouette = true;
    soft("ship", 300, 250, [&](cairo_t* cr) { Ship(cr, 140, 240, 0.8, sil); });
    soft("ship2", 300, 250, [&](cairo_t* cr) { Ship(cr, 160, 240, 0.8, sil, true); });
    soft("shipbig", 420, 340, [&](cairo_t* cr) { Ship(cr, 200, 330, 1.1, sil); });
    soft("skullandbones", 200, 200, [](cairo_t* cr) {
        // Two bones cross from corner to corner, 160 across and 130 down. Each end gets a pair of
        // circles 16 apart. The skull goes over the crossing, then the same IN repaint as the
        // pistols.
        for (int s = -1; s <= 1; s += 2) {
            cairo_move_to(cr, 100 - s * 80, 40);
            cairo_line_to(cr, 100 + s * 80, 170);
            Stroke(cr, Hex(0), 16);
            for (double e : {0.0, 1.0}) {
                double x = 100 - s * 80 + e * s * 160, y = 40 + e * 130;
                cairo_arc(cr, x - 8, y, 10, 0, 2 * kPi);
                cairo_arc(cr, x + 8, y, 10, 0, 2 * kPi);
                Fill(cr, Hex(0));
            }
        }
        DrawProp(cr, "Skull", {100, 94, 110});
        cairo_set_operator(cr, CAIRO_OPERATOR_IN);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_paint(cr);
    });
}

// ---------------------------------------------------------------- stories
// Every story picture leaves a band free for its caption, at the top (y 0-110) or at the foot
// (y 490-600) as the story's scene.xml places it; the captions themselves are game strings,
// drawn over the picture on a shared soft band ("stories/caption_band.png").
void Story(Out& o, const std::string& id, int frame, const std::function<void(cairo_t*, Rng&)>& draw) {
    // Renders one story frame into a fresh 800 x 600 picture, with the vignette drawn after the
    // scene so it darkens everything.
    Img img(800, 600);
    {
        Ctx cr(img);
        // Seeded from id plus frame number, for example "opening2", so each picture's random
        // content depends on neither the other frames nor the order they are written in.
        Rng rng(id + std::to_string(frame));
        draw(cr, rng);
        // a soft vignette frames every story picture
        cairo_pattern_t* g = cairo_pattern_create_radial(400, 300, 250, 400, 300, 560);
        cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0);
        cairo_pattern_add_color_stop_rgba(g, 1, 0.05, 0.02, 0.0, 0.6);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
    }
    // The grain seed mixes frame and id length; "opening" frame 2 gives 2 * 31 + 7 = 69.
    Grain(img, static_cast<uint32_t>(frame * 31 + id.size()), 0.04);
    o.Jpg("stories/" + id + "/frame_" + std::to_string(frame) + ".jpg", img, 90, "story picture");
}

// The band is 110 high, the size of the caption zones kept free in each story picture. It is
// transparent at the top and bottom edges, rises to alpha 0.62 over the first 27.5 px, holds that
// to y 82.5, then fades again.
void WriteCaptionBand(Out& o) {
    Img img(800, 110);
    {
        Ctx cr(img);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 110);
        cairo_pattern_add_color_stop_rgba(g, 0, 0.06, 0.03, 0.01, 0);
        cairo_pattern_add_color_stop_rgba(g, 0.25, 0.06, 0.03, 0.01, 0.62);
        cairo_pattern_add_color_stop_rgba(g, 0.75, 0.06, 0.03, 0.01, 0.62);
        cairo_pattern_add_color_stop_rgba(g, 1, 0.06, 0.03, 0.01, 0);
        cairo_rectangle(cr, 0, 0, 800, 110);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
    o.Png("stories/caption_band.png", img, 1, 1, false, "soft band under a story caption");
}

// A row of harbour houses on the skyline: plaster walls, tiled roofs, lit windows.
void Houses(cairo_t* cr, Rng& rng, double x0, double x1, double base, bool lit) {
    const Col walls[] = {Hex(0xE8D2A8), Hex(0xD89A6A), Hex(0xC8D8E0), Hex(0xE8B8A0), Hex(0xD8C070)};
    // Houses go left to right until x reaches x1. Each step advances by the house width plus a 4
    // to 14 gap, so the last house can run past x1; callers pass -20 and 820 to cover the full 800
    // width. Windows form a 2 x 2 grid at x + 14 and x + w - 28, 18 and 62 below the eaves.
    for (double x = x0; x < x1;) {
        const double w = rng.Range(70, 110), h = rng.Range(90, 150);
        cairo_rectangle(cr, x, base - h, w, h);
        Paint(cr, walls[rng.Int(0, 4)], 1.2);
        Poly(cr, {x - 8, base - h, x + w / 2, base - h - rng.Range(34, 50), x + w + 8, base - h});
        Paint(cr, Hex(0xA84A30), 1.2);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) {
                RoundRect(cr, x + 14 + c * (w - 42), base - h + 18 + r * 44, 14, 20, 3);
                // When lit is false, && short-circuits and Chance is never called, so unlit rows
                // take fewer numbers from rng and every later random choice in the picture shifts.
                Paint(cr, lit && rng.Chance(0.6) ? Hex(0xFFD878) : Hex(0x3A4A5A), 0.8);
            }
        x += w + rng.Range(4, 14);
    }
}

// A sheet of the old chart: parchment, a coast, a dotted way and the cross.
void Chart(cairo_t* cr, double cx, double cy, double w, double h, double rot) {
    // rot comes in degrees and is converted for cairo_rotate. save/restore confines the transform
    // to the chart.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, rot * kPi / 180);
    RoundRect(cr, -w / 2, -h / 2, w, h, 4);
    Paint(cr, pal::parchment, 1.2);
    cairo_move_to(cr, -w * 0.3, -h * 0.2);
    cairo_curve_to(cr, -w * 0.1, -h * 0.4, w * 0.2, -h * 0.1, w * 0.3, h * 0.2);
    cairo_curve_to(cr, w * 0.1, h * 0.35, -w * 0.2, h * 0.25, -w * 0.3, -h * 0.2);
    Paint(cr, Hex(0x8AB070), 0.8);
    // The dash is reset to solid right after the route, before the cross.
    const double dash[] = {4, 4};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_move_to(cr, -w * 0.42, h * 0.36);
    cairo_curve_to(cr, -w * 0.2, h * 0.1, 0, h * 0.3, w * 0.08, h * 0.02);
    Stroke(cr, Hex(0x8A2A1A), 2);
    cairo_set_dash(cr, nullptr, 0, 0);
    // The cross sits at (0.08 w, 0.02 h), where the dotted way ends, drawn as two 14-unit
    // diagonals, one for each sign of s.
    for (int s = -1; s <= 1; s += 2) {
        cairo_move_to(cr, w * 0.08 - 7, h * 0.02 - 7 * s);
        cairo_line_to(cr, w * 0.08 + 7, h * 0.02 + 7 * s);
        Stroke(cr, Hex(0xC8201A), 3);
    }
    cairo_restore(cr);
}

void StoneWall(cairo_t* cr, Rng& rng, const Col& c) {
    VGradient(cr, 0, 0, 800, 600, {{0, Hex(0x1A1410)}, {1, Hex(0x2E241A)}});
    Stones(cr, rng, 0, 0, 800, 600, 96, 58, c);
}

void Torch(cairo_t* cr, double x, double y) {
    // The glow is centred 40 above y, at the flame end of the torch drawn after it.
    Glow(cr, x, y - 40, 170, Hex(0xFFB040, 0.45));
    DrawProp(cr, "Torch", {x, y, 90});
}

// Transparent inside radius r0 and darkening to alpha a at r1. Cairo pads gradients by default, so
// everything beyond r1 keeps alpha a.
void Darken(cairo_t* cr, double cx, double cy, double r0, double r1, double a) {
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1);
    cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, a);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
}

void DaySky(cairo_t* cr, Rng& rng, double horizon, uint32_t top, uint32_t bottom) {
    VGradient(cr, 0, 0, 800, horizon, {{0, Hex(top)}, {1, Hex(bottom)}});
    // Five clouds between y 40 and horizon - 90; with the horizon at 200, as in island frame 2,
    // that is y 40 to 110.
    for (int i = 0; i < 5; ++i)
        Cloud(cr, rng, rng.Range(50, 750), rng.Range(40, horizon - 90), rng.Range(120, 220), 20,
              Hex(0xFFFFFF, 0.95), Hex(0xB8C8E0, 0.9));
}

// The hull is 180 wide and runs from the gunwale at y -30 down to the keel at +10, all scaled by
// s, followed by a lighter rail line just below the top.
void Rowboat(cairo_t* cr, double cx, double y, double s, const Col& c) {
    cairo_save(cr);
    cairo_translate(cr, cx, y);
    cairo_scale(cr, s, s);
    cairo_move_to(cr, -90, -30);
    cairo_line_to(cr, 90, -30);
    cairo_curve_to(cr, 80, 0, 50, 10, 0, 10);
    cairo_curve_to(cr, -50, 10, -80, 0, -90, -30);
    cairo_close_path(cr);
    Paint(cr, c, 1.4);
    cairo_move_to(cr, -86, -24);
    cairo_line_to(cr, 86, -24);
    Stroke(cr, Light(c, 0.3), 3);
    cairo_restore(cr);
}

void WriteOpening(Out& o) {
    // 1 (caption at the foot): the harbour town at dusk, the captain and Pip on the quay
    Story(o, "opening", 1, [](cairo_t* cr, Rng& rng) {
        // The sun at x 620 is past the right edge, so the sky and sea get its glow and reflection
        // without a visible disc.
        SunsetSky(cr, rng, 300, 620);
        Houses(cr, rng, -20, 820, 300, true);
        Sea(cr, rng, 300, 600, 800, Hex(0xC88A70), Hex(0x1A3A6A), 620, Hex(0xFFE8B0, 0.8));
        ShipStyle ship;
        // The ship is drawn before the quay planks from y 400, which hide its lower part.
        Ship(cr, 620, 380, 0.7, ship, true);
        Planks(cr, rng, 0, 400, 800, 200, 22, false, Hex(0x8A5A32));
        DrawProp(cr, "barrel", {90, 420, 90});
        DrawProp(cr, "ropecoil", {700, 450, 80});
        Captain(cr, 330, 478, 1.0, Pose::Stand, Mood::Happy);
        Parrot(cr, 300, 318, 0.65, false);
    });
    // 2 (caption on top): the old chart in grandfather's sea chest
    Story(o, "opening", 2, [](cairo_t* cr, Rng& rng) {
        Planks(cr, rng, 0, 0, 800, 600, 40, true, Hex(0x7A4E2C));
        Glow(cr, 400, 420, 320, Hex(0xFFD890, 0.35));
        DrawProp(cr, "chest", {250, 470, 230, 0, 1});
        Glow(cr, 470, 340, 120, Hex(0xFFF0B0, 0.6));
        // Captain returns where his hands are in the Hold pose. The chart is placed 10 above them
        // and drawn after him, so it lies in his hands whatever the pose's geometry.
        const HandAt hands = Captain(cr, 470, 590, 1.15, Pose::Hold, Mood::Surprised);
        Chart(cr, hands.x, hands.y - 10, 120, 84, -6);
        Parrot(cr, 650, 300, 0.9, true, true);
    });
    // 3 (caption on top): Black Barnaby watches from behind the crates
    Story(o, "opening", 3, [](cairo_t* cr, Rng& rng) {
        VGradient(cr, 0, 0, 800, 600, {{0, Hex(0x1A2248)}, {1, Hex(0x3A3A5A)}});
        Houses(cr, rng, -20, 820, 330, true);
        Planks(cr, rng, 0, 330, 800, 270, 22, false, Hex(0x5A4030));
        // Barnaby is drawn before the crates and barrel so they cover him. Darken at the end dims
        // everything outside a circle around him.
        Rival(cr, 300, 560, 1.1, Pose::Stand, Mood::Sly);
        DrawProp(cr, "crate", {200, 500, 170});
        DrawProp(cr, "crate", {420, 520, 150, 4});
        DrawProp(cr, "barrel", {560, 500, 140});
        Glow(cr, 680, 200, 140, Hex(0xFFE0A0, 0.3));
        Captain(cr, 690, 420, 0.45, Pose::Hold, Mood::Happy, true);
        Darken(cr, 320, 360, 160, 520, 0.55);
    });
    // 4 (caption at the foot): the captain asks for help
    Story(o, "opening", 4, [](cairo_t* cr, Rng& rng) {
        DaySky(cr, rng, 300, 0x5A8AD0, 0xF8E0B8);
        Houses(cr, rng, -20, 820, 300, false);
        Planks(cr, rng, 0, 300, 800, 300, 22, false, Hex(0x9A6A3C));
        DrawProp(cr, "crate", {110, 400, 110});
        Chart(cr, 640, 250, 150, 104, 8);
        Captain(cr, 390, 480, 1.0, Pose::Point, Mood::Happy);
        Parrot(cr, 560, 170, 0.9, true);
    });
}

void WriteVoyage(Out& o) {
    // 1 (top): the chart whole again on the cabin table
    Story(o, "voyage", 1, [](cairo_t* cr, Rng& rng) {
        Planks(cr, rng, 0, 0, 800, 600, 36, true, Hex(0x6A4226));
        Glow(cr, 560, 300, 220, Hex(0xFFE0A0, 0.4));
        // The table top fills the lower right corner, and the chart and instruments are laid on
        // it.
        cairo_rectangle(cr, 380, 430, 420, 170);
        Paint(cr, Hex(0x8A5A32), 1.4);
        Chart(cr, 590, 400, 240, 150, -4);
        DrawProp(cr, "Compass", {720, 470, 60});
        DrawProp(cr, "Candle", {420, 400, 70});
        Captain(cr, 250, 590, 1.1, Pose::Point, Mood::Happy);
        Parrot(cr, 720, 420, 0.7, false, true);
    });
    // 2 (foot): the Sea Lark under full sail
    Story(o, "voyage", 2, [](cairo_t* cr, Rng& rng) {
        DaySky(cr, rng, 300, 0x3A7AC8, 0xC8E4F4);
        // Day scenes pass -1 to Sea where the sunset scenes pass the sun's x.
        Sea(cr, rng, 300, 600, 800, Hex(0x4AA0C8), Hex(0x134A7A), -1, Hex(0xFFFFFF));
        ShipStyle ship;
        Ship(cr, 400, 440, 1.15, ship);
        for (int i = 0; i < 4; ++i)
            Gull(cr, rng.Range(100, 700), rng.Range(60, 160), 1.4, Hex(0x2A2A3A));
        Parrot(cr, 620, 150, 0.7, true);
    });
    // 3 (top): a black sail on the horizon
    Story(o, "voyage", 3, [](cairo_t* cr, Rng& rng) {
        DaySky(cr, rng, 330, 0x5A8AC0, 0xE0E8F0);
        Sea(cr, rng, 330, 600, 800, Hex(0x5AA0C0), Hex(0x1A4A7A), -1, Hex(0xFFFFFF));
        ShipStyle black;
        black.hull = Hex(0x1E1A1E);
        black.sail = Hex(0x2A262A);
        black.trim = Hex(0x6A5A7A);
        // At scale 0.35 the ship sits small on the horizon, behind the deck drawn next.
        Ship(cr, 620, 350, 0.35, black, true);
        // the rail of the deck
        cairo_rectangle(cr, 0, 470, 800, 130);
        Paint(cr, Hex(0x8A5A32), 1.4);
        cairo_rectangle(cr, 0, 456, 800, 18);
        Paint(cr, Hex(0x6A4226), 1.2);
        const HandAt hands = Captain(cr, 290, 600, 1.05, Pose::Hold, Mood::Surprised);
        // The spyglass is placed from the returned hand position, so it follows the pose.
        DrawProp(cr, "Spyglass", {hands.x + 30, hands.y - 14, 110, -20});
        Parrot(cr, 130, 458, 0.8, false);
    });
    // 4 (foot): Barnaby gives chase
    Story(o, "voyage", 4, [](cairo_t* cr, Rng& rng) {
        VGradient(cr, 0, 0, 800, 600, {{0, Hex(0x2A2A48)}, {1, Hex(0x6A6A80)}});
        for (int i = 0; i < 5; ++i)
            Cloud(cr, rng, rng.Range(50, 750), rng.Range(40, 220), rng.Range(160, 260), 26,
                  Hex(0x8A8AA0, 0.9), Hex(0x3A3A50, 0.9));
        Sea(cr, rng, 360, 600, 800, Hex(0x3A5A7A), Hex(0x101A2A), -1, Hex(0xC8D8E8));
        ShipStyle ship;
        // The ship is drawn before the dark deck rectangle from y 430, which can hide its lower
        // part.
        Ship(cr, 150, 380, 0.3, ship);
        cairo_rectangle(cr, 0, 430, 800, 170);
        Paint(cr, Hex(0x2E2226), 1.4);
        Rival(cr, 470, 480, 1.0, Pose::Point, Mood::Angry, true);
        DrawProp(cr, "Cutlass", {640, 400, 120, 30});
    });
}

void WriteIsland(Out& o) {
    // 1 (top): the island of the chart
    Story(o, "island", 1, [](cairo_t* cr, Rng& rng) {
        DaySky(cr, rng, 330, 0x2A8AD8, 0xC8ECF8);
        Sea(cr, rng, 330, 600, 800, Hex(0x3AB8C8), Hex(0x136A8A), -1, Hex(0xFFFFFF));
        Island(cr, rng, 380, 340, 560, 190, true);
        ShipStyle ship;
        Ship(cr, 640, 520, 0.55, ship, true);
        Parrot(cr, 170, 470, 0.8, true);
    });
    // 2 (top): footprints on the beach, a rowboat already there
    Story(o, "island", 2, [](cairo_t* cr, Rng& rng) {
        DaySky(cr, rng, 200, 0x3A8AD0, 0xBEE4F4);
        Sea(cr, rng, 200, 330, 800, Hex(0x4AB0C8), Hex(0x1E7AA0), -1, Hex(0xFFFFFF));
        // The sand starts at y 320, over the last 10 px of the sea, which ends at 330.
        VGradient(cr, 0, 320, 800, 280, {{0, Hex(0xF2DDA0)}, {1, Hex(0xD8B070)}});
        Palm(cr, rng, 90, 470, 320, 0.3);
        Rowboat(cr, 630, 380, 0.9, Hex(0x3A2A3A));
        // Eight footprints stepping left from the boat, with every other one 12 lower: i 0 at
        // (560, 420), i 1 at (516, 450), i 2 at (472, 456).
        for (int i = 0; i < 8; ++i) {
            const double x = 560 - i * 44, y = 420 + i * 18 + (i % 2) * 12;
            Ellipse(cr, x, y, 11, 5);
            Fill(cr, Hex(0x9A7A4A, 0.8));
        }
        Captain(cr, 320, 560, 1.05, Pose::Stand, Mood::Surprised);
        Parrot(cr, 290, 382, 0.68, false);
    });
    // 3 (foot): Pip leads the way through the jungle
    Story(o, "island", 3, [](cairo_t* cr, Rng& rng) {
        VGradient(cr, 0, 0, 800, 600, {{0, Hex(0x2A6A3A)}, {1, Hex(0x143A1E)}});
        Glow(cr, 520, 200, 260, Hex(0xE8FFB0, 0.35));
        for (int i = 0; i < 16; ++i)
            Leaf(cr, rng.Range(0, 800), rng.Range(0, 200), rng.Range(40, 140), rng.Range(90, 180),
                 rng.Range(30, 50), Hex(i % 2 ? 0x3E8E3A : 0x2A6A2A));
        Palm(cr, rng, 60, 500, 420, 0.1);
        Palm(cr, rng, 740, 500, 400, -0.1);
        VGradient(cr, 0, 420, 800, 180, {{0, Hex(0x5A4A2A)}, {1, Hex(0x3A2A1A)}});
        Captain(cr, 300, 478, 0.95, Pose::Point, Mood::Happy);
        Parrot(cr, 560, 230, 1.0, true);
        // These leaves are drawn after the characters, rooted at the bottom edge, so they overlap
        // them from the front.
        for (int i = 0; i < 8; ++i)
            Leaf(cr, rng.Range(0, 800), 600, rng.Range(-140, -40), rng.Range(80, 130), rng.Range(26, 40),
                 Hex(0x2E7A30));
    });
    // 4 (top): the old temple
    Story(o, "island", 4, [](cairo_t* cr, Rng& rng) {
        DaySky(cr, rng, 300, 0x4A8AC8, 0xD0ECD8);
        VGradient(cr, 0, 260, 800, 340, {{0, Hex(0x3E7A3A)}, {1, Hex(0x1E4A22)}});
        // the temple: three stepped tiers and a dark door
        for (int t = 0; t < 3; ++t) {
            // Tiers: t 0 spans x 420-740 at y 350-430, t 1 spans 460-700 at 270-350, t 2 spans
            // 500-660 at 190-270.
            cairo_rectangle(cr, 420 + t * 40, 430 - (t + 1) * 80, 320 - t * 80, 80);
            Paint(cr, Hex(0x8A8A70), 1.4);
        }
        RoundRect(cr, 550, 370, 60, 60, 26);
        Fill(cr, Hex(0x1A140E));
        // The rectangle squares off the lower corners of the rounded door, leaving an arched
        // doorway standing on the tier base at y 430.
        cairo_rectangle(cr, 550, 400, 60, 30);
        Fill(cr, Hex(0x1A140E));
        Palm(cr, rng, 760, 520, 330, -0.2);
        Captain(cr, 260, 560, 1.05, Pose::Point, Mood::Happy);
        Parrot(cr, 228, 382, 0.68, false);
    });
}

void WriteDepths(Out& o) {
    // 1 (top): stairs down into the dark, the captain with a torch
    Story(o, "depths", 1, [](cairo_t* cr, Rng& rng) {
        StoneWall(cr, rng, Hex(0x5A4E3E));
        // Six steps, each 30 shorter from the left and 44 lower. Dark's second argument falls from
        // 1.0 to 0.4, so they fade into the dark.
        for (int i = 0; i < 6; ++i) {
            cairo_rectangle(cr, 420 + i * 30, 330 + i * 44, 380 - i * 30, 44);
            Paint(cr, Dark(Hex(0x6A5E4A), 1.0 - i * 0.12), 1.2);
        }
        Glow(cr, 300, 300, 280, Hex(0xFFB040, 0.35));
        const HandAt hands = Captain(cr, 300, 590, 1.1, Pose::Hold, Mood::Happy);
        // The torch is placed from the returned hand position, and Darken is drawn last to dim
        // everything except the lit middle.
        Torch(cr, hands.x + 8, hands.y - 30);
        Parrot(cr, 268, 402, 0.72, false);
        Darken(cr, 320, 320, 220, 600, 0.7);
    });
    // 2 (top): Barnaby blocks the way
    Story(o, "depths", 2, [](cairo_t* cr, Rng& rng) {
        StoneWall(cr, rng, Hex(0x5A4E3E));
        Torch(cr, 400, 330);
        DrawProp(cr, "Lantern", {560, 420, 80});
        Rival(cr, 560, 580, 1.1, Pose::Stand, Mood::Angry, true);
        Captain(cr, 200, 580, 1.05, Pose::Point, Mood::Angry);
        Darken(cr, 400, 400, 260, 620, 0.6);
    });
    // 3 (foot): Pip takes the rival's lantern
    Story(o, "depths", 3, [](cairo_t* cr, Rng& rng) {
        StoneWall(cr, rng, Hex(0x4A4036));
        Rival(cr, 300, 480, 1.0, Pose::Cheer, Mood::Surprised);
        Parrot(cr, 600, 230, 1.1, true, true);
        Glow(cr, 520, 300, 160, Hex(0xFFD070, 0.5));
        DrawProp(cr, "Lantern", {520, 300, 90, 12});
        Darken(cr, 520, 300, 160, 600, 0.75);
    });
    // 4 (foot): the last door
    Story(o, "depths", 4, [](cairo_t* cr, Rng& rng) {
        StoneWall(cr, rng, Hex(0x6A5A46));
        RoundRect(cr, 430, 100, 260, 380, 120);
        Paint(cr, Hex(0x4A3A2A), 1.6);
        // Rings of radius 40, 76 and 112 with alpha 0.8, 0.6 and 0.4, fading outward.
        for (int r = 0; r < 3; ++r) {
            cairo_arc(cr, 560, 260, 40 + r * 36, 0, 2 * kPi);
            Stroke(cr, Hex(0xFFD060, 0.8 - r * 0.2), 4);
        }
        Glow(cr, 560, 260, 180, Hex(0xFFD060, 0.35));
        Torch(cr, 360, 260);
        Captain(cr, 230, 480, 0.95, Pose::Point, Mood::Happy);
        Parrot(cr, 200, 320, 0.62, false);
    });
}

void WriteTreasure(Out& o) {
    // 1 (foot): the treasure found
    Story(o, "treasure", 1, [](cairo_t* cr, Rng& rng) {
        StoneWall(cr, rng, Hex(0x4A3E30));
        Darken(cr, 400, 380, 20, 420, 0.8);
        Glow(cr, 520, 340, 260, Hex(0xFFD060, 0.55));
        DrawProp(cr, "chest", {540, 360, 240, 0, 1});
        // Ten coins spread around the chest's foot, x 420-700 and y 410-450, each 18 to 28 in
        // size.
        for (int i = 0; i < 10; ++i)
            DrawProp(cr, "coin", {rng.Range(420, 700), rng.Range(410, 450), rng.Range(18, 28)});
        DrawProp(cr, "Crown", {680, 400, 70, -14});
        DrawProp(cr, "Goblet", {420, 410, 64, 10});
        Captain(cr, 230, 480, 0.95, Pose::Cheer, Mood::Happy);
        Parrot(cr, 420, 180, 0.9, true, true);
    });
    // 2 (top): Barnaby rows away with nothing
    Story(o, "treasure", 2, [](cairo_t* cr, Rng& rng) {
        DaySky(cr, rng, 300, 0x4A8AD0, 0xD8ECF4);
        Sea(cr, rng, 300, 600, 800, Hex(0x4AA0C8), Hex(0x134A7A), -1, Hex(0xFFFFFF));
        Rival(cr, 400, 500, 0.9, Pose::Stand, Mood::Angry);
        // Barnaby is drawn first, so the boat covers his lower body.
        Rowboat(cr, 400, 540, 1.5, Hex(0x3A2A3A));
    });
    // 3 (foot): home, rich and happy
    Story(o, "treasure", 3, [](cairo_t* cr, Rng& rng) {
        SunsetSky(cr, rng, 330, 400);
        Sea(cr, rng, 330, 600, 800, Hex(0xE8A070), Hex(0x1A3A6A), 400, Hex(0xFFE8B0, 0.9));
        ShipStyle gold;
        gold.hull = Hex(0xC8922A);
        gold.trim = Hex(0xFFE890);
        Ship(cr, 420, 430, 0.85, gold);
        Parrot(cr, 640, 200, 0.8, true);
    });
}

void WriteStories(Out& o) {
    // The caption band comes first, then the five chapters. Each frame seeds its own rng, so this
    // order changes no picture.
    WriteCaptionBand(o);
    WriteOpening(o);
    WriteVoyage(o);
    WriteIsland(o);
    WriteDepths(o);
    WriteTreasure(o);
}

} // namespace

// Seven jobs, one per picture group. Each writes only its own files, and every one of them seeds
// its own rng.
void AddMenuMapJobs(Jobs& jobs) {
    jobs.push_back({"menu splash", WriteSplash});
    jobs.push_back({"menu splash vendor", WriteSplashVendor});
    jobs.push_back({"menu splash engine", WriteSplashEngine});
    jobs.push_back({"menu main", WriteMainMenu});
    jobs.push_back({"menu map", WriteMap});
    jobs.push_back({"menu silhouettes", WriteSilhouettes});
    jobs.push_back({"menu stories", WriteStories});
}

} // namespace art
