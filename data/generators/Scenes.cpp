// The layered scene pictures: three hidden-object scenes and two spot-the-difference scenes,
// one folder each under scenes_raw/, in the form the scene importer reads. Layer files are
// numbered from the top of the picture down ("01_" is nearest the viewer); the "LevelBase" is the
// background. Findable objects are "NN_Name--Weight.png", hidden coins "NN_Coins--gold.png",
// scenery "NN_Name.png". Every scene also gets its map preview.
#include "Jobs.h"
#include "Props.h"
#include "Scenery.h"

#include <cmath>
#include <cstdio>

namespace art {

namespace {

struct Obj {
    std::string name;
    int weight;
    Place p;
    std::string kind = {}; // defaults to name
};
struct CoinSpot {
    int value;
    double x, y, size;
};
struct Layer {
    std::string name;
    DrawFn draw;
};
struct HoScene {
    std::string id;
    std::function<void(Img&, Rng&)> base;
    std::vector<Layer> front; // topmost first
    std::vector<Obj> objs;
    std::vector<CoinSpot> coins;
    LightFn light;
    Col shadow;
    double shadowDx = 2.5, shadowDy = 3.0;
};

std::string Num(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

void WritePreview(Out& o, const std::string& id, const Img& full) {
    // 128 x 96 window on the playing area, in a gilded frame: 136 x 104 in all.
    Img p(136, 104);
    Ctx cr(p);
    RoundRect(cr, 0.5, 0.5, 135, 103, 7);
    Paint(cr, Hex(0xC89A3A), 1.0);
    RoundRect(cr, 4, 4, 128, 96, 4);
    cairo_save(cr);
    cairo_clip(cr);
    cairo_translate(cr, 4, 4);
    cairo_scale(cr, 128.0 / 600, 96.0 / 450);
    cairo_set_source_surface(cr, full.Surf(), -4, -80);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    RoundRect(cr, 4, 4, 128, 96, 4);
    Stroke(cr, Hex(0x4A2E10), 1.2);
    cairo_move_to(cr, 8, 8);
    cairo_line_to(cr, 128, 8);
    Stroke(cr, Hex(0xFFFFFF, 0.25), 1.0);
    o.Png("images/map/map_preview_" + id + ".png", p, 1, 1, false, "map marker picture of scene " + id);
}

void WriteHoScene(Out& o, const HoScene& s) {
    std::string dir = "scenes_raw/" + s.id + "/";
    int n = 1;
    std::vector<Img> layers; // topmost first
    uint32_t seed = static_cast<uint32_t>(Rng(s.id).Next());
    for (auto& l : s.front) {
        Img img(800, 600);
        WithShadow(img, l.draw, s.shadowDx + 1, s.shadowDy + 1, 3, s.shadow);
        Grade(img, s.light);
        Grain(img, seed + n, 0.05);
        o.Png(dir + Num(n) + "_" + l.name + ".png", img, 1, 1, false, "scenery in front");
        ++n;
        layers.push_back(std::move(img));
    }
    for (auto& ob : s.objs) {
        Img img(800, 600);
        std::string kind = ob.kind.empty() ? ob.name : ob.kind;
        WithShadow(
            img, [&](cairo_t* cr) { DrawProp(cr, kind, ob.p); }, s.shadowDx, s.shadowDy, 2, s.shadow);
        Grade(img, s.light);
        Grain(img, seed + n, 0.04);
        o.Png(dir + Num(n) + "_" + ob.name + "--" + std::to_string(ob.weight) + ".png", img, 1, 1, false,
              "findable, weight " + std::to_string(ob.weight));
        ++n;
        layers.push_back(std::move(img));
    }
    for (auto& c : s.coins) {
        Img img(800, 600);
        WithShadow(
            img,
            [&](cairo_t* cr) {
                DrawProp(cr, "coin", Place{c.x, c.y, c.size, 0, 0});
            },
            1.5, 2, 1, s.shadow);
        Grade(img, s.light);
        o.Png(dir + Num(n) + "_" + std::to_string(c.value) + "--gold.png", img, 1, 1, false,
              "hidden gold worth " + std::to_string(c.value));
        ++n;
        layers.push_back(std::move(img));
    }
    Img base(800, 600);
    Rng rng(s.id + ":base");
    s.base(base, rng);
    Grade(base, s.light);
    Grain(base, seed, 0.06);
    o.Png(dir + Num(n) + "_LevelBase.png", base, 1, 1, true, "background");

    Img full(800, 600);
    {
        Ctx cr(full);
        Put(cr, base, 0, 0);
        for (auto it = layers.rbegin(); it != layers.rend(); ++it)
            Put(cr, *it, 0, 0);
    }
    WritePreview(o, s.id, full);
}

// Shared light shapes.
double Falloff(double x, double y, double cx, double cy, double r) {
    double d = std::hypot(x - cx, y - cy) / r;
    return std::exp(-d * d);
}

// ================================================================ harbour at dusk
void Debris(cairo_t* cr, Rng& rng, double x0, double y0, double x1, double y1, int n, const Col& tint);

void HarbourBase(Img& img, Rng& rng) {
    Ctx cr(img);
    VGradient(cr, 0, 0, 800, 264,
              {{0, Hex(0x2A2352)}, {0.35, Hex(0x6A3A6C)}, {0.72, Hex(0xD8744A)}, {1, Hex(0xFFC878)}});
    Glow(cr, 470, 255, 260, Hex(0xFFD890, 0.55));
    cairo_arc(cr, 470, 262, 36, kPi, 2 * kPi);
    Fill(cr, Hex(0xFFF2C4));
    Glow(cr, 470, 255, 70, Hex(0xFFFFFF, 0.6));
    for (int i = 0; i < 7; ++i) {
        double y = rng.Range(40, 200), w = rng.Range(120, 260);
        Cloud(cr, rng, rng.Range(60, 760), y, w, rng.Range(14, 26), Hex(0xF8A878, 0.85 - y / 600),
              Hex(0x5A3466, 0.9 - y / 600));
    }
    for (int i = 0; i < 5; ++i)
        Gull(cr, rng.Range(220, 580), rng.Range(60, 170), rng.Range(0.7, 1.3), Hex(0x2A1E36));
    // far coast
    cairo_move_to(cr, 180, 264);
    cairo_curve_to(cr, 220, 236, 280, 228, 320, 244);
    cairo_curve_to(cr, 350, 236, 390, 240, 420, 264);
    cairo_close_path(cr);
    Fill(cr, Hex(0x5A3C68));
    cairo_move_to(cr, 600, 264);
    cairo_curve_to(cr, 650, 226, 740, 214, 800, 230);
    cairo_line_to(cr, 800, 264);
    cairo_close_path(cr);
    Fill(cr, Hex(0x4E3460));
    ShipStyle far;
    far.hull = Hex(0x3C2A50);
    far.silhouette = true;
    Ship(cr, 610, 262, 0.22, far);
    Sea(cr, rng, 264, 600, 800, Hex(0xD88C62), Hex(0x1C2848), 470, Hex(0xFFE2A0, 0.9));

    // rowing boat, right of the pier
    cairo_save(cr);
    cairo_move_to(cr, 470, 438);
    cairo_line_to(cr, 640, 430);
    cairo_curve_to(cr, 628, 470, 600, 486, 560, 488);
    cairo_line_to(cr, 500, 488);
    cairo_curve_to(cr, 484, 474, 474, 456, 470, 438);
    cairo_close_path(cr);
    Paint(cr, Hex(0x3E6E8A), 1.5);
    cairo_move_to(cr, 474, 444);
    cairo_line_to(cr, 636, 436);
    Stroke(cr, Hex(0xE8DCC0), 3);
    Ellipse(cr, 556, 436, 82, 8);
    Paint(cr, Hex(0x5A3A22), 1.2);
    cairo_rectangle(cr, 520, 430, 60, 6);
    Paint(cr, Hex(0x8A6034), 1.0);
    cairo_move_to(cr, 600, 420);
    cairo_line_to(cr, 700, 480);
    PaintStroke(cr, Hex(0x9A6A3A), 5);
    Ellipse(cr, 556, 492, 90, 6);
    Fill(cr, Hex(0x101830, 0.35));
    cairo_restore(cr);

    // pilings in the water
    for (double x : {492.0, 575.0}) {
        cairo_rectangle(cr, x - 9, 360, 18, 130);
        Paint(cr, Hex(0x5E4028), 1.3);
        Ellipse(cr, x, 360, 9, 3.5);
        Paint(cr, Hex(0x8A6A48), 1.0);
        Ellipse(cr, x, 490, 16, 4);
        Fill(cr, Hex(0xFFE0A0, 0.25));
    }

    // the pier deck
    cairo_move_to(cr, 0, 396);
    cairo_line_to(cr, 470, 396);
    cairo_line_to(cr, 470, 600);
    cairo_line_to(cr, 0, 600);
    cairo_close_path(cr);
    Fill(cr, Hex(0x5A3A22));
    {
        double y = 396;
        int i = 0;
        while (y < 600) {
            double h = 9 + (y - 396) * 0.13;
            Col bc = Mix(Hex(0x9A6A3C), i % 2 ? Hex(0x8A5C32) : Hex(0xA8784A), 0.5);
            cairo_rectangle(cr, -2, y, 474, h - 1.5);
            Paint(cr, bc, 1.0, 0.4);
            for (int k = 0; k < 3; ++k) {
                double gy = y + rng.Range(2, h - 3);
                cairo_move_to(cr, 0, gy);
                for (double x = 0; x < 470; x += 30)
                    cairo_line_to(cr, x + 30, gy + rng.Range(-0.8, 0.8));
                Stroke(cr, WithA(Dark(bc, 0.6), 0.25), 0.8);
            }
            double seam = rng.Range(60, 400);
            cairo_move_to(cr, seam, y);
            cairo_line_to(cr, seam, y + h - 1.5);
            Stroke(cr, Hex(0x3A2414, 0.7), 1.2);
            y += h;
            ++i;
        }
    }
    cairo_rectangle(cr, 470, 396, 14, 204);
    Paint(cr, Hex(0x4A3020), 1.2);
    // warehouse
    Planks(cr, rng, 0, 40, 190, 358, 24, true, Hex(0x7A4A2C));
    for (int i = 0; i < 9; ++i) {
        Poly(cr, {-10.0 + i * 24, 26, 18.0 + i * 24, 26, 22.0 + i * 24, 58, -6.0 + i * 24, 58});
        Paint(cr, Hex(0x8A3A2A), 1.2);
    }
    cairo_rectangle(cr, 0, 20, 210, 10);
    Paint(cr, Hex(0x5A3420), 1.2);
    // door
    cairo_rectangle(cr, 30, 240, 84, 156);
    Paint(cr, Hex(0x4A2C1A), 1.6);
    Planks(cr, rng, 36, 246, 72, 150, 18, true, Hex(0x5E3A22));
    cairo_arc(cr, 96, 322, 4, 0, 2 * kPi);
    Paint(cr, Hex(0xC8A040), 0.8);
    // lit window
    cairo_rectangle(cr, 112, 110, 58, 70);
    Paint(cr, Hex(0x4A2C1A), 1.6);
    cairo_rectangle(cr, 118, 116, 46, 58);
    cairo_pattern_t* g = cairo_pattern_create_radial(141, 150, 4, 141, 150, 40);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 0.9, 0.55);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.85, 0.48, 0.18);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_move_to(cr, 141, 116);
    cairo_line_to(cr, 141, 174);
    cairo_move_to(cr, 118, 145);
    cairo_line_to(cr, 164, 145);
    Stroke(cr, Hex(0x4A2C1A), 3);
    // fishing net hanging from the eaves
    cairo_save(cr);
    cairo_move_to(cr, 150, 60);
    cairo_curve_to(cr, 170, 120, 200, 170, 196, 240);
    cairo_line_to(cr, 160, 250);
    cairo_curve_to(cr, 150, 180, 130, 110, 126, 60);
    cairo_close_path(cr);
    cairo_clip(cr);
    for (int i = -20; i < 40; ++i) {
        cairo_move_to(cr, 100 + i * 8, 50);
        cairo_line_to(cr, 100 + i * 8 + 200, 260);
        cairo_move_to(cr, 100 + i * 8, 50);
        cairo_line_to(cr, 100 + i * 8 - 200, 260);
    }
    Stroke(cr, Hex(0xC8B088, 0.85), 1.1);
    cairo_restore(cr);
    for (double y : {120.0, 190.0}) {
        cairo_arc(cr, 160 + (y - 120) * 0.3, y, 6, 0, 2 * kPi);
        Paint(cr, Hex(0xD8502A), 1.0);
    }

    // cargo on the deck, with soft contact shadows
    auto prop = [&](const std::string& k, Place p) {
        ShadowOnly(
            img,
            [&](cairo_t* c) {
                Place q = p;
                q.y += p.size * 0.08;
                DrawProp(c, k, q);
            },
            6, 5, 5, Hex(0x140C1C, 0.55));
        DrawProp(cr, k, p);
    };
    prop("crate", {250, 352, 92, 0, 0});
    prop("crate", {330, 362, 78, 0, 1});
    prop("crate", {268, 272, 70, 4, 1});
    prop("barrel", {390, 358, 70});
    prop("barrel", {438, 372, 58});
    prop("sack", {200, 396, 60});
    prop("ropecoil", {80, 445, 78});
    prop("sack", {30, 420, 54, -10});
    // bollard
    cairo_rectangle(cr, 442, 404, 26, 40);
    Paint(cr, Hex(0x3E444C), 1.4);
    Ellipse(cr, 455, 404, 17, 6);
    Paint(cr, Hex(0x5A626C), 1.2);
    cairo_move_to(cr, 442, 424);
    cairo_curve_to(cr, 420, 440, 380, 470, 300, 470);
    PaintStroke(cr, pal::rope, 4.5);
    // crate stencils
    Debris(cr, rng, 20, 450, 460, 590, 26, Hex(0x3A2414));
    prop("barrel", {300, 470, 44, 0});
    prop("sack", {380, 540, 50, 12});
    UseFace(cr, Face::SansBold, 13);
    cairo_move_to(cr, 226, 360);
    SetCol(cr, Hex(0x3A2414, 0.55));
    cairo_show_text(cr, "RUM");
}

HoScene Harbour() {
    HoScene s;
    s.id = "harbour";
    s.base = HarbourBase;
    s.shadow = Hex(0x140C1C, 0.5);
    s.light = [](double x, double y) {
        Lit l;
        double sun = Falloff(x, y, 470, 250, 330);
        double low = std::clamp((y - 300) / 300, 0.0, 1.0);
        double vig =
            std::clamp(1 - 0.45 * std::pow(std::hypot((x - 320) / 520, (y - 330) / 420), 2.2), 0.45, 1.0);
        l.mr = (0.98 - 0.08 * low) * vig;
        l.mg = (0.88 - 0.1 * low) * vig;
        l.mb = (0.86 + 0.04 * low) * vig;
        l.ar = 0.16 * sun;
        l.ag = 0.08 * sun;
        l.ab = 0.01 * sun;
        return l;
    };
    s.front = {
        {"Net",
         [](cairo_t* cr) {
             cairo_save(cr);
             cairo_move_to(cr, 12, 500);
             cairo_curve_to(cr, 60, 486, 140, 500, 196, 540);
             cairo_curve_to(cr, 210, 560, 200, 588, 190, 600);
             cairo_line_to(cr, 0, 600);
             cairo_line_to(cr, 0, 505);
             cairo_close_path(cr);
             cairo_clip(cr);
             for (int i = -40; i < 40; ++i) {
                 cairo_move_to(cr, i * 9, 470);
                 cairo_curve_to(cr, i * 9 + 40, 520, i * 9 + 80, 560, i * 9 + 130, 610);
                 cairo_move_to(cr, i * 9 + 130, 470);
                 cairo_curve_to(cr, i * 9 + 90, 520, i * 9 + 50, 560, i * 9, 610);
             }
             Stroke(cr, Hex(0x2A2016, 0.9), 3.0);
             for (int i = -40; i < 40; ++i) {
                 cairo_move_to(cr, i * 9, 470);
                 cairo_curve_to(cr, i * 9 + 40, 520, i * 9 + 80, 560, i * 9 + 130, 610);
                 cairo_move_to(cr, i * 9 + 130, 470);
                 cairo_curve_to(cr, i * 9 + 90, 520, i * 9 + 50, 560, i * 9, 610);
             }
             Stroke(cr, Hex(0xD8C498), 1.4);
             cairo_restore(cr);
             cairo_move_to(cr, 12, 502);
             cairo_curve_to(cr, 60, 488, 140, 502, 196, 542);
             PaintStroke(cr, pal::rope, 4);
             for (double x : {50.0, 120.0, 176.0}) {
                 double y = 496 + (x - 12) * 0.18 + (x > 150 ? 18 : 0);
                 Ellipse(cr, x, y, 9, 7);
                 Paint(cr, Hex(0xE0A040), 1.2);
             }
         }},
        {"Rope",
         [](cairo_t* cr) {
             cairo_move_to(cr, 290, 600);
             cairo_curve_to(cr, 330, 560, 400, 590, 450, 568);
             cairo_curve_to(cr, 500, 548, 540, 580, 604, 548);
             PaintStroke(cr, pal::rope, 10);
             for (int i = 0; i < 26; ++i) {
                 double t = i / 26.0;
                 double x = 300 + t * 300, y = 590 - 40 * t + 10 * std::sin(t * 9);
                 cairo_move_to(cr, x - 3, y - 4);
                 cairo_line_to(cr, x + 3, y + 4);
             }
             Stroke(cr, Hex(0x7A5A30, 0.7), 1.2);
         }},
        {"Post",
         [](cairo_t* cr) {
             cairo_rectangle(cr, 526, 318, 30, 282);
             Paint(cr, Hex(0x6A4428), 1.6);
             Ellipse(cr, 541, 318, 15, 5);
             Paint(cr, Hex(0x9A7A52), 1.2);
             for (int i = 0; i < 4; ++i) {
                 Ellipse(cr, 541, 380 + i * 9, 18, 5);
                 PaintStroke(cr, pal::rope, 4);
             }
             cairo_move_to(cr, 527, 420);
             cairo_curve_to(cr, 510, 470, 506, 520, 520, 600);
             PaintStroke(cr, pal::rope, 4);
         }},
    };
    s.objs = {
        {"Anchor", 1, {150, 352, 62, -10}},     {"Key", 3, {250, 236, 30, 18}},
        {"Lantern", 1, {124, 222, 42}},         {"Bottle", 2, {598 - 30, 322, 34, 64}},
        {"Compass", 2, {388, 318, 28}},         {"Spyglass", 2, {318, 318, 58, -4}},
        {"Skull", 2, {40, 472, 30, 8}},         {"Feather", 3, {186, 142, 34, 24, 0}},
        {"Feather", 3, {330, 522, 30, 100, 1}}, {"Feather", 3, {64, 48, 30, -58, 2}},
        {"Hook", 2, {30, 200, 36, 10}},         {"Shell", 3, {446, 548, 24, -12}},
        {"Starfish", 2, {575, 372, 28, 12}},    {"Crab", 2, {226, 558, 36, -6}},
        {"Boot", 1, {520, 420, 42, 16}},        {"Hat", 1, {456, 386, 44, -6}},
        {"Pipe", 3, {440, 336, 26, -14}},       {"Bell", 2, {198, 74, 32}},
        {"Fish", 2, {118, 532, 44, 14, 1}},     {"Cutlass", 1, {296, 420, 66, -32}},
    };
    s.coins = {{5, 66, 398, 20}, {5, 398, 474, 18}, {10, 214, 446, 20}};
    return s;
}

// Loose debris for floors: wood chips, rope ends, straw, pebbles. Breaks up empty areas so that
// objects do not stand alone.
void Debris(cairo_t* cr, Rng& rng, double x0, double y0, double x1, double y1, int n, const Col& tint) {
    for (int i = 0; i < n; ++i) {
        double x = rng.Range(x0, x1), y = rng.Range(y0, y1);
        double s = 0.6 + (y - y0) / (y1 - y0 + 1) * 0.8;
        switch (rng.Int(0, 3)) {
        case 0:
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_rotate(cr, rng.Range(-0.5, 0.5));
            cairo_rectangle(cr, -10 * s, -2 * s, 20 * s, 4 * s);
            cairo_restore(cr);
            Paint(cr, Mix(Hex(0x8A6038), tint, 0.2), 0.9, 0.5);
            break;
        case 1:
            cairo_move_to(cr, x, y);
            cairo_curve_to(cr, x + 8 * s, y - 6 * s, x + 14 * s, y + 4 * s, x + 22 * s, y - 2 * s);
            PaintStroke(cr, pal::rope, 2.5 * s);
            break;
        case 2:
            for (int k = 0; k < 6; ++k) {
                cairo_move_to(cr, x + k * 2 * s, y);
                cairo_line_to(cr, x + k * 2 * s + rng.Range(-6, 6) * s, y - rng.Range(3, 8) * s);
            }
            Stroke(cr, Mix(Hex(0xC8A858), tint, 0.2), 1.0);
            break;
        default:
            Ellipse(cr, x, y, rng.Range(2, 5) * s, rng.Range(1.5, 3) * s);
            Paint(cr, Mix(Hex(0x7A7268), tint, 0.3), 0.8, 0.6);
        }
    }
}

// ================================================================ captain's cabin
void Books(cairo_t* cr, Rng& rng, double x, double y, double w, double maxH) {
    static const uint32_t cols[] = {0x8A2A24, 0x2A4E8A, 0x2E6A3A, 0x7A5A2A, 0x5A2A5A, 0x9A6A2A};
    double xx = x;
    while (xx < x + w - 8) {
        double bw = rng.Range(7, 14), bh = maxH * rng.Range(0.7, 1.0);
        Col c = Hex(cols[rng.Int(0, 5)]);
        if (rng.Chance(0.12) && xx + bh < x + w) {
            cairo_rectangle(cr, xx, y - bw, bh, bw);
            Paint(cr, c, 1.0, 0.6);
            xx += bh + 1;
            continue;
        }
        cairo_save(cr);
        double lean = rng.Chance(0.15) ? rng.Range(-0.15, 0.15) : 0;
        cairo_translate(cr, xx, y);
        cairo_rotate(cr, lean);
        cairo_rectangle(cr, 0, -bh, bw, bh);
        Paint(cr, c, 1.0, 0.6);
        cairo_move_to(cr, 1, -bh + 5);
        cairo_line_to(cr, bw - 1, -bh + 5);
        cairo_move_to(cr, 1, -6);
        cairo_line_to(cr, bw - 1, -6);
        Stroke(cr, Hex(0xD8B050, 0.8), 1.0);
        cairo_restore(cr);
        xx += bw + 0.5;
    }
}

void CabinBase(Img& img, Rng& rng) {
    Ctx cr(img);
    Planks(cr, rng, 0, 0, 800, 440, 30, true, Hex(0x6A3A24));
    // beams
    cairo_rectangle(cr, 0, 0, 800, 34);
    Paint(cr, Hex(0x4A2816), 1.5);
    for (double x : {0.0, 250.0, 590.0}) {
        cairo_rectangle(cr, x, 30, 26, 410);
        Paint(cr, Hex(0x4E2C18), 1.5);
    }
    // stern window: night sea outside
    double wx = 300, wy = 64, ww = 250, wh = 230;
    cairo_move_to(cr, wx, wy + wh);
    cairo_line_to(cr, wx, wy + 50);
    cairo_curve_to(cr, wx, wy - 10, wx + ww, wy - 10, wx + ww, wy + 50);
    cairo_line_to(cr, wx + ww, wy + wh);
    cairo_close_path(cr);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_new_path(cr);
    VGradient(cr, wx, wy - 20, ww, 170, {{0, Hex(0x0E1838)}, {1, Hex(0x2E4A7A)}});
    cairo_arc(cr, wx + 180, wy + 60, 20, 0, 2 * kPi);
    Fill(cr, Hex(0xF4F0DC));
    Glow(cr, wx + 180, wy + 60, 70, Hex(0xC8D8FF, 0.35));
    for (int i = 0; i < 30; ++i) {
        cairo_arc(cr, rng.Range(wx, wx + ww), rng.Range(wy - 10, wy + 120), rng.Range(0.6, 1.4), 0, 2 * kPi);
        Fill(cr, Hex(0xFFFFF0, rng.Range(0.4, 0.9)));
    }
    Sea(cr, rng, wy + 150, wy + wh, 800, Hex(0x2A3E66), Hex(0x0E1A36), wx + 180, Hex(0xE0E8FF, 0.7));
    cairo_restore(cr);
    cairo_set_line_width(cr, 12);
    cairo_move_to(cr, wx, wy + wh);
    cairo_line_to(cr, wx, wy + 50);
    cairo_curve_to(cr, wx, wy - 10, wx + ww, wy - 10, wx + ww, wy + 50);
    cairo_line_to(cr, wx + ww, wy + wh);
    PaintStroke(cr, Hex(0x5A321C), 12);
    for (int i = 1; i < 4; ++i) {
        cairo_move_to(cr, wx + ww * i / 4, wy + 14);
        cairo_line_to(cr, wx + ww * i / 4, wy + wh);
    }
    for (int i = 1; i < 3; ++i) {
        cairo_move_to(cr, wx, wy + 30 + i * 66);
        cairo_line_to(cr, wx + ww, wy + 30 + i * 66);
    }
    PaintStroke(cr, Hex(0x5A321C), 5);
    cairo_rectangle(cr, wx - 16, wy + wh, ww + 32, 16);
    Paint(cr, Hex(0x7A4A2A), 1.4);
    // floor
    cairo_rectangle(cr, 0, 440, 800, 160);
    Fill(cr, Hex(0x4A2C18));
    for (int i = 0; i < 22; ++i) {
        double xb = -400 + i * 75;
        cairo_move_to(cr, 400 + (xb - 400) * 0.35, 440);
        cairo_line_to(cr, xb, 600);
    }
    Stroke(cr, Hex(0x2A160C, 0.8), 1.4);
    for (double y : {470.0, 510.0, 560.0}) {
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, 800, y);
    }
    Stroke(cr, Hex(0x2A160C, 0.5), 1.0);
    // rug
    cairo_move_to(cr, 130, 590);
    cairo_line_to(cr, 200, 470);
    cairo_line_to(cr, 560, 470);
    cairo_line_to(cr, 640, 590);
    cairo_close_path(cr);
    Paint(cr, Hex(0x8A2424), 1.4, 0.5);
    cairo_move_to(cr, 160, 578);
    cairo_line_to(cr, 214, 482);
    cairo_line_to(cr, 546, 482);
    cairo_line_to(cr, 610, 578);
    cairo_close_path(cr);
    Stroke(cr, Hex(0xD8A848, 0.8), 3);
    // bookshelf
    cairo_rectangle(cr, 30, 70, 190, 380);
    Paint(cr, Hex(0x5A321C), 1.6);
    cairo_rectangle(cr, 42, 82, 166, 358);
    Fill(cr, Hex(0x2E1A0E));
    for (int i = 0; i < 4; ++i) {
        double sy = 170 + i * 90;
        Books(cr, rng, 44, sy, i == 2 ? 90 : 162, 70);
        cairo_rectangle(cr, 36, sy, 178, 10);
        Paint(cr, Hex(0x7A4A28), 1.2);
    }
    // sea chart on the wall
    cairo_save(cr);
    cairo_translate(cr, 560, 320);
    cairo_rotate(cr, 0.04);
    cairo_rectangle(cr, 0, 0, 80, 60);
    Paint(cr, pal::parchment, 1.2, 0.5);
    cairo_restore(cr);
    // ship's wheel on the wall (mostly behind the interface panel)
    for (int i = 0; i < 8; ++i) {
        double a = i * kPi / 4;
        cairo_move_to(cr, 690 + std::cos(a) * 20, 170 + std::sin(a) * 20);
        cairo_line_to(cr, 690 + std::cos(a) * 74, 170 + std::sin(a) * 74);
    }
    PaintStroke(cr, Hex(0x8A5A2E), 7);
    cairo_arc(cr, 690, 170, 56, 0, 2 * kPi);
    PaintStroke(cr, Hex(0x8A5A2E), 10);
    // desk
    Poly(cr, {150, 400, 560, 400, 580, 436, 130, 436});
    Paint(cr, Hex(0x8A5230), 1.6, 0.5);
    cairo_rectangle(cr, 130, 436, 450, 26);
    Paint(cr, Hex(0x6A3A20), 1.5);
    for (double x : {140.0, 548.0}) {
        cairo_rectangle(cr, x, 462, 24, 100);
        Paint(cr, Hex(0x5E341C), 1.4);
    }
    cairo_rectangle(cr, 240, 462, 210, 40);
    Paint(cr, Hex(0x5E341C), 1.4);
    RoundRect(cr, 330, 476, 30, 10, 3);
    Paint(cr, pal::brass, 1.0);
    // chart on the desk
    Poly(cr, {250, 404, 430, 402, 446, 430, 240, 432});
    Paint(cr, pal::parchment, 1.2, 0.5);
    cairo_move_to(cr, 300, 418);
    cairo_curve_to(cr, 320, 408, 350, 426, 370, 414);
    Stroke(cr, Hex(0x8A5A30, 0.8), 1.2);
    cairo_move_to(cr, 380, 416);
    cairo_line_to(cr, 392, 424);
    cairo_move_to(cr, 392, 416);
    cairo_line_to(cr, 380, 424);
    Stroke(cr, Hex(0xA02020), 1.6);
    // books and bottles on the desk
    Books(cr, rng, 470, 412, 60, 26);
    DrawProp(cr, "Bottle", {180, 388, 36, 0, 1});
    // hanging lamp (lit)
    cairo_move_to(cr, 250, 34);
    cairo_line_to(cr, 250, 70);
    Stroke(cr, Hex(0x2A2420), 1.5);
    DrawProp(cr, "Lantern", {250, 100, 64});
    Glow(cr, 250, 106, 90, Hex(0xFFC060, 0.45));
    // sea chest, right
    auto prop = [&](const std::string& k, Place p) {
        ShadowOnly(
            img, [&](cairo_t* c) { DrawProp(c, k, p); }, 6, 5, 6, Hex(0x0A0604, 0.6));
        DrawProp(cr, k, p);
    };
    prop("chest", {560, 520, 110});
    prop("barrel", {80, 500, 76});
    prop("sack", {30, 560, 56});
    Debris(cr, rng, 180, 500, 560, 590, 14, Hex(0x5A2A1A));
}

HoScene Cabin() {
    HoScene s;
    s.id = "cabin";
    s.base = CabinBase;
    s.shadow = Hex(0x0A0604, 0.55);
    s.light = [](double x, double y) {
        Lit l;
        double lamp = Falloff(x, y, 260, 250, 330);
        double vig =
            std::clamp(1 - 0.55 * std::pow(std::hypot((x - 320) / 480, (y - 300) / 380), 2), 0.35, 1.0);
        l.mr = (0.72 + 0.3 * lamp) * vig;
        l.mg = (0.66 + 0.24 * lamp) * vig;
        l.mb = (0.66 + 0.1 * lamp) * vig;
        l.ar = 0.08 * lamp;
        l.ag = 0.04 * lamp;
        return l;
    };
    s.front = {
        {"Chair",
         [](cairo_t* cr) {
             for (double x : {44.0, 150.0}) {
                 cairo_rectangle(cr, x, 420, 14, 180);
                 Paint(cr, Hex(0x6A3A20), 1.4);
             }
             RoundRect(cr, 36, 420, 136, 22, 8);
             Paint(cr, Hex(0x7A4426), 1.5);
             for (double x : {72.0, 100.0, 128.0}) {
                 cairo_rectangle(cr, x, 440, 8, 100);
                 Paint(cr, Hex(0x6A3A20), 1.2);
             }
             cairo_rectangle(cr, 40, 536, 130, 14);
             Paint(cr, Hex(0x7A4426), 1.3);
         }},
        {"Curtain",
         [](cairo_t* cr) {
             for (int side = 0; side < 2; ++side) {
                 double x = side ? 528 : 270, dir = side ? 1 : -1;
                 cairo_move_to(cr, x, 40);
                 cairo_line_to(cr, x + 56, 40);
                 cairo_curve_to(cr, x + 50 + dir * 10, 160, x + 44 - dir * 12, 220, x + 50 + dir * 14, 330);
                 cairo_line_to(cr, x + 8, 330);
                 cairo_curve_to(cr, x + 4 - dir * 10, 230, x + 12 + dir * 8, 140, x, 40);
                 cairo_close_path(cr);
                 Paint(cr, Hex(0x9A2A2E), 1.5);
                 for (int k = 1; k < 4; ++k) {
                     cairo_move_to(cr, x + k * 14, 44);
                     cairo_curve_to(cr, x + k * 14 + dir * 4, 160, x + k * 12 - dir * 6, 240, x + 8 + k * 12,
                                    326);
                 }
                 Stroke(cr, Hex(0x4A0E12, 0.55), 2);
                 RoundRect(cr, x + 2, 200, 52, 12, 5);
                 Paint(cr, Hex(0xD8A848), 1.2);
             }
             cairo_rectangle(cr, 262, 32, 330, 10);
             Paint(cr, pal::brass, 1.2);
         }},
        {"Globe",
         [](cairo_t* cr) {
             Poly(cr, {474, 586, 530, 586, 514, 560, 490, 560});
             Paint(cr, Hex(0x6A3A20), 1.3);
             cairo_rectangle(cr, 498, 500, 8, 60);
             Paint(cr, pal::brass, 1.0);
             cairo_arc(cr, 502, 470, 40, 0, 2 * kPi);
             Paint(cr, Hex(0x3E7AAA), 1.5);
             cairo_move_to(cr, 480, 446);
             cairo_curve_to(cr, 500, 440, 510, 462, 496, 476);
             cairo_curve_to(cr, 486, 486, 476, 470, 480, 446);
             cairo_move_to(cr, 512, 470);
             cairo_curve_to(cr, 530, 466, 534, 490, 516, 500);
             cairo_close_path(cr);
             Paint(cr, Hex(0xC8B070), 1.0);
             cairo_arc(cr, 502, 470, 46, kPi * 0.6, kPi * 2.4);
             PaintStroke(cr, pal::brass, 4);
         }},
    };
    s.objs = {
        {"Hourglass", 2, {150, 136, 40}},
        {"Dagger", 2, {210, 398, 46, 200}},
        {"Compass", 3, {330, 418, 26, 10}},
        {"Key", 3, {238, 300, 28, 70, 1}},
        {"Candle", 1, {420, 374, 44}},
        {"Candle", 2, {186, 240, 36}},
        {"Candle", 2, {318, 282, 36}},
        {"Ring", 3, {448, 548, 26, -10}},
        {"Goblet", 1, {514, 380, 40}},
        {"Dice", 3, {262, 560, 22, 12}},
        {"Scroll", 2, {120, 326, 46, -4}},
        {"Pistol", 1, {120, 54, 54, -8}},
        {"Crown", 1, {564, 452, 46, 6}},
        {"Book", 1, {360, 552, 44, 72, 1}},
        {"Spectacles", 3, {492, 400, 30, -6}},
        {"Mug", 2, {94, 452, 34}},
        {"Quill", 2, {394, 392, 36, 30}},
        {"Horseshoe", 2, {198, 48, 30}},
        {"Bell", 2, {60, 52, 30}},
    };
    s.coins = {{5, 168, 420, 18}, {10, 574, 566, 20}, {5, 212, 290, 18}, {5, 462, 300, 16}};
    return s;
}
// ================================================================ jungle temple
void Foliage(cairo_t* cr, Rng& rng, double x, double y, double w, double h, const Col& c, int n) {
    for (int i = 0; i < n; ++i) {
        double px = rng.Range(x, x + w), py = rng.Range(y, y + h);
        Leaf(cr, px, py, rng.Range(-180, 0), rng.Range(30, 70), rng.Range(8, 16),
             Mix(c, rng.Chance(0.5) ? Light(c, 0.3) : Dark(c, 0.7), rng.Range(0, 0.6)));
    }
}

void Moss(cairo_t* cr, Rng& rng, double x, double y, double w, double h, int n) {
    for (int i = 0; i < n; ++i) {
        Ellipse(cr, rng.Range(x, x + w), rng.Range(y, y + h), rng.Range(4, 14), rng.Range(2, 6));
        Fill(cr, Hex(rng.Chance(0.5) ? 0x5A8A3A : 0x3E6E2E, rng.Range(0.35, 0.7)));
    }
}

void TempleBase(Img& img, Rng& rng) {
    Ctx cr(img);
    VGradient(cr, 0, 0, 800, 600, {{0, Hex(0xD8E8A8)}, {0.4, Hex(0x8AB878)}, {1, Hex(0x2E5A34)}});
    // distant canopy layers
    for (int layer = 0; layer < 3; ++layer) {
        Col c = Mix(Hex(0xA8C890), Hex(0x3A6A3A), layer / 2.0);
        double base = 150 + layer * 50;
        cairo_move_to(cr, 0, 600);
        cairo_line_to(cr, 0, base);
        for (double x = 0; x <= 820; x += 40)
            cairo_curve_to(cr, x + 10, base - rng.Range(20, 60), x + 30, base - rng.Range(20, 60), x + 40,
                           base + rng.Range(-10, 10));
        cairo_line_to(cr, 800, 600);
        cairo_close_path(cr);
        Fill(cr, c);
    }
    // temple facade
    Stones(cr, rng, 130, 90, 420, 330, 60, 34, Hex(0x9A9478));
    for (int step = 0; step < 3; ++step) {
        double inset = 30 + step * 34;
        Stones(cr, rng, 130 + inset, 90 - 30 * (step + 1), 420 - 2 * inset, 30, 50, 30, Hex(0x8E8A70));
    }
    // carved frieze
    cairo_rectangle(cr, 130, 150, 420, 30);
    Paint(cr, Hex(0x8A846A), 1.4, 0.6);
    for (int i = 0; i < 12; ++i) {
        double x = 145 + i * 34;
        cairo_rectangle(cr, x, 156, 20, 18);
        cairo_move_to(cr, x + 4, 160);
        cairo_line_to(cr, x + 16, 170);
        cairo_move_to(cr, x + 16, 160);
        cairo_line_to(cr, x + 10, 166);
        Stroke(cr, Hex(0x4A4636, 0.8), 1.5);
    }
    // doorway
    cairo_move_to(cr, 280, 420);
    cairo_line_to(cr, 280, 260);
    cairo_line_to(cr, 340, 216);
    cairo_line_to(cr, 400, 260);
    cairo_line_to(cr, 400, 420);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 216, 0, 420);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.06, 0.05, 0.04);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.18, 0.14, 0.09);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Stroke(cr, Hex(0x3A3628), 3);
    // columns
    for (double x : {218.0, 430.0}) {
        cairo_rectangle(cr, x, 200, 34, 220);
        Paint(cr, Hex(0xA8A286), 1.5);
        for (int k = 0; k < 6; ++k) {
            cairo_move_to(cr, x + 6 + k * 5, 204);
            cairo_line_to(cr, x + 6 + k * 5, 416);
        }
        Stroke(cr, Hex(0x6A6450, 0.4), 1.0);
        cairo_rectangle(cr, x - 6, 190, 46, 14);
        Paint(cr, Hex(0x9A9478), 1.3);
    }
    Moss(cr, rng, 130, 60, 420, 360, 90);
    // steps
    for (int i = 0; i < 4; ++i) {
        double y = 420 + i * 18;
        cairo_rectangle(cr, 150 - i * 20, y, 380 + i * 40, 18);
        Paint(cr, Hex(0x8A846A), 1.3, 0.6);
    }
    // ground
    cairo_rectangle(cr, 0, 492, 800, 108);
    Paint(cr, Hex(0x5A4A2E), 0.0, 0.6);
    for (int i = 0; i < 160; ++i) {
        double x = rng.Range(0, 800), y = rng.Range(492, 600);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + rng.Range(-4, 4), y - rng.Range(5, 14));
        Stroke(cr, Hex(rng.Chance(0.5) ? 0x6A9A3A : 0x3E7A2E, 0.8), 1.3);
    }
    Debris(cr, rng, 120, 500, 560, 590, 14, Hex(0x3A5A2A));
    // stone head on the left
    cairo_move_to(cr, 20, 470);
    cairo_line_to(cr, 26, 280);
    cairo_curve_to(cr, 40, 236, 140, 236, 154, 280);
    cairo_line_to(cr, 160, 470);
    cairo_close_path(cr);
    Paint(cr, Hex(0x8A8A72), 1.6, 0.8);
    for (double x : {58.0, 122.0}) {
        RoundRect(cr, x - 18, 314, 36, 20, 6);
        Fill(cr, Hex(0x3A3A2E));
    }
    Poly(cr, {90, 330, 76, 380, 104, 380});
    Paint(cr, Hex(0x7A7A64), 1.2);
    RoundRect(cr, 54, 400, 72, 22, 6);
    Fill(cr, Hex(0x3A3A2E));
    for (int i = 0; i < 5; ++i) {
        cairo_move_to(cr, 62 + i * 14, 400);
        cairo_line_to(cr, 62 + i * 14, 422);
    }
    Stroke(cr, Hex(0x8A8A72), 3);
    Moss(cr, rng, 20, 240, 140, 230, 30);
    // plants at the sides
    Palm(cr, rng, 600, 500, 300, -0.3);
    Foliage(cr, rng, 480, 380, 320, 130, Hex(0x3E8A3A), 26);
    Foliage(cr, rng, 0, 220, 40, 200, Hex(0x3E8A3A), 10);
    Foliage(cr, rng, 160, 440, 60, 40, Hex(0x4E9A3A), 6);
    // flowers
    for (int i = 0; i < 9; ++i) {
        double x = rng.Range(170, 590), y = rng.Range(500, 585);
        for (int k = 0; k < 5; ++k) {
            double a = k * 2 * kPi / 5;
            Ellipse(cr, x + std::cos(a) * 4, y + std::sin(a) * 4, 3.5, 3.5);
            Paint(cr, Hex(rng.Chance(0.5) ? 0xE84A6A : 0xF0A030), 0.6);
        }
        cairo_arc(cr, x, y, 2, 0, 2 * kPi);
        Fill(cr, Hex(0xFFE060));
    }
    // light shafts
    for (int i = 0; i < 4; ++i) {
        double x = 380 + i * 70;
        Poly(cr, {x, 0, x + 36, 0, x - 180, 600, x - 250, 600});
        Fill(cr, Hex(0xFFF6C0, 0.07));
    }
}

HoScene Temple() {
    HoScene s;
    s.id = "temple";
    s.base = TempleBase;
    s.shadow = Hex(0x0E1A0A, 0.5);
    s.light = [](double x, double y) {
        Lit l;
        double sun = Falloff(x, y, 520, 80, 380);
        double vig =
            std::clamp(1 - 0.5 * std::pow(std::hypot((x - 320) / 480, (y - 300) / 400), 2), 0.45, 1.0);
        l.mr = (0.8 + 0.12 * sun) * vig;
        l.mg = (0.9 + 0.08 * sun) * vig;
        l.mb = (0.72 + 0.05 * sun) * vig;
        l.ar = 0.06 * sun;
        l.ag = 0.06 * sun;
        return l;
    };
    s.front = {
        {"Vines",
         [](cairo_t* cr) {
             Rng rng("temple:vines");
             for (int i = 0; i < 9; ++i) {
                 double x = 20 + i * 66 + rng.Range(-10, 10), len = rng.Range(60, 170);
                 cairo_move_to(cr, x, 0);
                 cairo_curve_to(cr, x + 14, len * 0.3, x - 14, len * 0.7, x + 4, len);
                 PaintStroke(cr, Hex(0x4A6A2A), 3);
                 for (int k = 1; k < 6; ++k) {
                     double t = k / 6.0;
                     Leaf(cr, x + 4 * std::sin(t * 6), t * len, (k % 2) ? 30 : 150, 18, 6, Hex(0x4E9A3A));
                 }
             }
             cairo_move_to(cr, 0, 14);
             cairo_curve_to(cr, 200, 40, 400, 10, 604, 30);
             PaintStroke(cr, Hex(0x4A6A2A), 5);
         }},
        {"Leaves",
         [](cairo_t* cr) {
             Rng rng("temple:leaves");
             for (int i = 0; i < 14; ++i)
                 Leaf(cr, rng.Range(0, 90), rng.Range(560, 610), rng.Range(-80, -10), rng.Range(90, 150),
                      rng.Range(22, 32), Mix(Hex(0x2E7A2E), Hex(0x5AAA3A), rng.Uni()));
         }},
        {"Fern",
         [](cairo_t* cr) {
             Rng rng("temple:fern");
             for (int i = 0; i < 12; ++i)
                 Leaf(cr, 520 + rng.Range(-10, 10), 610, rng.Range(-170, -100), rng.Range(80, 130),
                      rng.Range(12, 18), Mix(Hex(0x3A8A34), Hex(0x6AB84A), rng.Uni()));
         }},
    };
    s.objs = {
        {"Idol", 1, {472, 168, 40}},
        {"Mask", 1, {184, 260, 50, -6}},
        {"Torch", 1, {266, 300, 56, -8}},
        {"Banana", 2, {470, 440, 40, 10}},
        {"Coconut", 2, {214, 520, 34}},
        {"Snake", 2, {448, 266, 46, 80}},
        {"Frog", 3, {520, 402, 26}},
        {"Butterfly", 3, {372, 120, 30, 12, 1}},
        {"Gem", 3, {90, 322, 20, 0, 0}},
        {"Gem", 3, {584, 540, 20, 10, 1}},
        {"Gem", 3, {322, 446, 20, -8, 2}},
        {"Vase", 1, {420, 396, 44}},
        {"Skull", 2, {336, 396, 30}},
        {"Amulet", 3, {86, 430, 30}},
        {"Key", 3, {150, 118, 32, -30}},
        {"Dagger", 2, {386, 548, 40, 150}},
        {"Feather", 2, {566, 290, 32, -20, 1}},
        {"Shell", 2, {262, 470, 26}},
    };
    s.coins = {{5, 300, 338, 16}, {10, 204, 562, 20}, {5, 540, 498, 18}};
    return s;
}
// @@MIRROR@@
// ================================================================ spot-the-difference scenes
// Each half is the same 400 x 600 painting ("Left" at x 0, "Right" at x 400); a difference is a
// small layer on one half only ("Left-Crab", "Right-Flag"): once found it fades and both halves
// agree again.
struct Diff {
    std::string name; // "Left-..." or "Right-..."
    DrawFn draw;      // in half-picture coordinates
};
struct MirrorScene {
    std::string id;
    std::function<void(cairo_t*, Rng&)> half;
    std::vector<Diff> diffs;
    LightFn light;
};

void WriteMirrorScene(Out& o, const MirrorScene& s) {
    std::string dir = "scenes_raw/" + s.id + "/";
    int n = 1;
    std::vector<Img> layers;
    Col shadow = Hex(0x101018, 0.45);
    for (auto& d : s.diffs) {
        Img img(800, 600);
        bool right = d.name.rfind("Right", 0) == 0;
        WithShadow(
            img,
            [&](cairo_t* cr) {
                cairo_rectangle(cr, right ? 400 : 0, 0, 400, 600);
                cairo_clip(cr);
                cairo_translate(cr, right ? 400 : 0, 0);
                d.draw(cr);
            },
            2, 2.5, 2, shadow);
        Grade(img, s.light, right ? -400 : 0, 0);
        o.Png(dir + Num(n++) + "_" + d.name + ".png", img, 1, 1, false, "difference");
        layers.push_back(std::move(img));
    }
    Img half(400, 600);
    {
        Ctx cr(half);
        Rng rng(s.id + ":half");
        s.half(cr, rng);
    }
    Grade(half, s.light);
    Grain(half, static_cast<uint32_t>(Rng(s.id).Next()), 0.05);
    for (int side = 0; side < 2; ++side) {
        Img img(800, 600);
        Ctx cr(img);
        Put(cr, half, side ? 400 : 0, 0);
        o.Png(dir + Num(n++) + (side ? "_Right.png" : "_Left.png"), img, 1, 1, false, "half picture");
        layers.push_back(std::move(img));
    }
    Img base(800, 600);
    {
        Ctx cr(base);
        Rng rng(s.id + ":base");
        Planks(cr, rng, 0, 0, 800, 600, 40, false, Hex(0x5A3620));
    }
    o.Png(dir + Num(n) + "_LevelBase.png", base, 1, 1, true, "background under the halves");
    Img full(800, 600);
    {
        Ctx cr(full);
        Put(cr, base, 0, 0);
        for (auto it = layers.rbegin(); it != layers.rend(); ++it)
            Put(cr, *it, 0, 0);
    }
    // the preview shows the left half, scaled to the marker window
    Img wide(800, 600);
    {
        Ctx cr(wide);
        cairo_scale(cr, 1.5, 1.0);
        Put(cr, full, 0, 0);
    }
    WritePreview(o, s.id, wide);
}

void BeachHalf(cairo_t* cr, Rng& rng) {
    VGradient(cr, 0, 0, 400, 270, {{0, Hex(0x3A8AD0)}, {1, Hex(0xBEE4F4)}});
    for (int i = 0; i < 4; ++i)
        Cloud(cr, rng, rng.Range(40, 360), rng.Range(40, 160), rng.Range(90, 150), rng.Range(14, 22),
              Hex(0xFFFFFF, 0.95), Hex(0xB8CCE0, 0.9));
    Sea(cr, rng, 270, 400, 400, Hex(0x4AB0C8), Hex(0x1E7AA0), -1, Hex(0xFFFFFF));
    Island(cr, rng, 110, 272, 120, 40);
    VGradient(cr, 0, 380, 400, 220, {{0, Hex(0xF2DDA0)}, {1, Hex(0xD8B070)}});
    cairo_move_to(cr, 0, 380);
    for (double x = 0; x <= 400; x += 50)
        cairo_curve_to(cr, x + 15, 392, x + 35, 372, x + 50, 384);
    cairo_line_to(cr, 400, 376);
    cairo_line_to(cr, 0, 376);
    cairo_close_path(cr);
    Fill(cr, Hex(0xFFFFFF, 0.7));
    // hut
    Planks(cr, rng, 262, 280, 112, 130, 16, true, Hex(0xB08850));
    Poly(cr, {244, 290, 318, 220, 392, 290});
    Paint(cr, Hex(0xC8A860), 1.6);
    for (int i = 0; i < 8; ++i) {
        cairo_move_to(cr, 250 + i * 18, 290);
        cairo_line_to(cr, 300 + i * 6, 236);
    }
    Stroke(cr, Hex(0x8A6A30, 0.6), 1.2);
    cairo_rectangle(cr, 300, 330, 36, 80);
    Paint(cr, Hex(0x6A4224), 1.4);
    for (double x : {270.0, 360.0}) {
        cairo_rectangle(cr, x, 410, 8, 30);
        Paint(cr, Hex(0x7A5A30), 1.0);
    }
    // rowing boat on the sand
    cairo_move_to(cr, 130, 452);
    cairo_line_to(cr, 290, 446);
    cairo_curve_to(cr, 280, 486, 250, 500, 210, 500);
    cairo_line_to(cr, 160, 500);
    cairo_curve_to(cr, 146, 488, 134, 470, 130, 452);
    cairo_close_path(cr);
    Paint(cr, Hex(0xC84A3A), 1.5);
    cairo_move_to(cr, 134, 458);
    cairo_line_to(cr, 286, 452);
    Stroke(cr, Hex(0xF4EEDC), 3);
    DrawProp(cr, "chest", {80, 520, 90});
    DrawProp(cr, "barrel", {350, 480, 56});
    for (int i = 0; i < 8; ++i) {
        Ellipse(cr, rng.Range(20, 380), rng.Range(520, 590), rng.Range(6, 14), rng.Range(3, 7));
        Paint(cr, Hex(0x9A9080), 1.0, 0.6);
    }
    Palm(cr, rng, 40, 470, 320, 0.35);
}

void DeckHalf(cairo_t* cr, Rng& rng) {
    VGradient(cr, 0, 0, 400, 360, {{0, Hex(0x4A7AC0)}, {1, Hex(0xF0D8B0)}});
    for (int i = 0; i < 3; ++i)
        Cloud(cr, rng, rng.Range(40, 360), rng.Range(50, 200), rng.Range(100, 160), rng.Range(14, 22),
              Hex(0xFFF4E8, 0.95), Hex(0xC8B8C8, 0.9));
    Sea(cr, rng, 300, 380, 400, Hex(0x5A98C0), Hex(0x2A6A98), -1, Hex(0xFFFFFF));
    // mast and sail
    cairo_rectangle(cr, 180, 0, 22, 420);
    Paint(cr, Hex(0x7A5030), 1.5);
    cairo_move_to(cr, 60, 40);
    cairo_line_to(cr, 320, 40);
    cairo_curve_to(cr, 340, 120, 336, 200, 324, 250);
    cairo_line_to(cr, 56, 250);
    cairo_curve_to(cr, 44, 200, 40, 120, 60, 40);
    cairo_close_path(cr);
    Paint(cr, Hex(0xF2E8D0), 1.6);
    for (int i = 1; i < 5; ++i) {
        cairo_move_to(cr, 60 + i * 52, 42);
        cairo_curve_to(cr, 58 + i * 52, 120, 56 + i * 52, 200, 56 + i * 53, 248);
    }
    Stroke(cr, Hex(0xC8B890, 0.7), 1.2);
    cairo_rectangle(cr, 44, 32, 292, 10);
    Paint(cr, Hex(0x7A5030), 1.2);
    // rigging
    for (int i = 0; i < 6; ++i) {
        cairo_move_to(cr, 190, 20 + i * 4);
        cairo_line_to(cr, i < 3 ? 10 + i * 20 : 330 + i * 10, 380);
    }
    Stroke(cr, Hex(0x3A2A1A, 0.8), 1.4);
    // railing
    cairo_rectangle(cr, 0, 340, 400, 16);
    Paint(cr, Hex(0x8A5A32), 1.4);
    for (int i = 0; i < 14; ++i) {
        cairo_rectangle(cr, 6 + i * 30, 356, 10, 44);
        Paint(cr, Hex(0x7A4A28), 1.0);
    }
    cairo_rectangle(cr, 0, 396, 400, 10);
    Paint(cr, Hex(0x8A5A32), 1.2);
    // deck
    Planks(cr, rng, 0, 406, 400, 194, 22, false, Hex(0xA87A48));
    DrawProp(cr, "barrel", {60, 450, 80});
    DrawProp(cr, "barrel", {120, 470, 66});
    DrawProp(cr, "crate", {330, 470, 84});
    DrawProp(cr, "ropecoil", {220, 540, 90});
    // cannon
    RoundRect(cr, 250, 520, 120, 26, 12);
    Paint(cr, Hex(0x3A3E44), 1.6);
    for (double x : {272.0, 340.0}) {
        cairo_arc(cr, x, 552, 16, 0, 2 * kPi);
        Paint(cr, Hex(0x6A4428), 1.3);
    }
}

MirrorScene Beach() {
    MirrorScene s;
    s.id = "beach";
    s.half = BeachHalf;
    s.light = [](double x, double y) {
        Lit l;
        double v = std::clamp(1 - 0.3 * std::pow(std::hypot((x - 200) / 300, (y - 300) / 400), 2), 0.6, 1.0);
        l.mr = v;
        l.mg = 0.97 * v;
        l.mb = 0.92 * v;
        return l;
    };
    s.diffs = {
        {"Right-Crab",
         [](cairo_t* cr) {
             DrawProp(cr, "Crab", {230, 522, 40, -8});
         }},
        {"Left-Starfish",
         [](cairo_t* cr) {
             DrawProp(cr, "Starfish", {330, 520, 34, 14});
         }},
        {"Right-Flag",
         [](cairo_t* cr) {
             cairo_move_to(cr, 318, 222);
             cairo_line_to(cr, 318, 170);
             Stroke(cr, Hex(0x3A2A1A), 2.5);
             Poly(cr, {318, 170, 352, 180, 318, 192});
             Paint(cr, Hex(0x1E1E24), 1.0);
             cairo_arc(cr, 330, 181, 3.5, 0, 2 * kPi);
             Fill(cr, Hex(0xF0F0E0));
         }},
        {"Left-Coconut",
         [](cairo_t* cr) {
             DrawProp(cr, "Coconut", {150, 526, 32});
         }},
        {"Right-Shell",
         [](cairo_t* cr) {
             DrawProp(cr, "Shell", {300, 500, 26, 10});
         }},
        {"Left-Bottle",
         [](cairo_t* cr) {
             DrawProp(cr, "Bottle", {226, 334, 30, 70});
         }},
        {"Right-Door",
         [](cairo_t* cr) {
             cairo_rectangle(cr, 300, 330, 36, 80);
             Paint(cr, Hex(0x2E6A9A), 1.4);
             cairo_arc(cr, 328, 372, 3, 0, 2 * kPi);
             Paint(cr, pal::brass, 0.8);
         }},
    };
    return s;
}

MirrorScene Deck() {
    MirrorScene s;
    s.id = "deck";
    s.half = DeckHalf;
    s.light = [](double x, double y) {
        Lit l;
        double v =
            std::clamp(1 - 0.35 * std::pow(std::hypot((x - 200) / 300, (y - 300) / 400), 2), 0.55, 1.0);
        l.mr = v;
        l.mg = 0.94 * v;
        l.mb = 0.88 * v;
        l.ar = 0.03;
        l.ag = 0.015;
        return l;
    };
    s.diffs = {
        {"Left-Lantern",
         [](cairo_t* cr) {
             DrawProp(cr, "Lantern", {214, 300, 40});
         }},
        {"Right-Hat",
         [](cairo_t* cr) {
             DrawProp(cr, "Hat", {62, 402, 46, -10});
         }},
        {"Left-Mug",
         [](cairo_t* cr) {
             DrawProp(cr, "Mug", {330, 414, 30});
         }},
        {"Right-Bell",
         [](cairo_t* cr) {
             DrawProp(cr, "Bell", {100, 280, 30});
         }},
        {"Left-Skull",
         [](cairo_t* cr) {
             DrawProp(cr, "Skull", {150, 522, 28, 10});
         }},
        {"Right-Anchor",
         [](cairo_t* cr) {
             DrawProp(cr, "Anchor", {360, 300, 40, 10});
         }},
        {"Left-Patch",
         [](cairo_t* cr) {
             RoundRect(cr, 120, 120, 44, 40, 3);
             Paint(cr, Hex(0xC89868), 1.2, 0.5);
             for (int i = 0; i < 6; ++i) {
                 cairo_move_to(cr, 122 + i * 8, 118);
                 cairo_line_to(cr, 122 + i * 8, 124);
             }
             Stroke(cr, Hex(0x5A3A1A), 1.0);
         }},
    };
    return s;
}

} // namespace

void AddSceneJobs(Jobs& jobs) {
    jobs.push_back({"scene harbour", [](Out& o) { WriteHoScene(o, Harbour()); }});
    jobs.push_back({"scene cabin", [](Out& o) { WriteHoScene(o, Cabin()); }});
    jobs.push_back({"scene temple", [](Out& o) { WriteHoScene(o, Temple()); }});
    jobs.push_back({"scene beach", [](Out& o) { WriteMirrorScene(o, Beach()); }});
    jobs.push_back({"scene deck", [](Out& o) { WriteMirrorScene(o, Deck()); }});
    // @@JOBS@@
}

} // namespace art
