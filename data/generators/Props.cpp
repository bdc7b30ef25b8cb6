/*
 * Draws the game's props with cairo. Each painter traces one object in a box of about 100 units
 * centred on the origin, with y growing downwards, and takes a variant number that some painters
 * use to pick colours or a form. Painters build a path, paint it and only then start the next
 * part, so later parts cover earlier ones and each Paint, Fill or Stroke call consumes the path
 * before the next one begins. A name-keyed registry links kinds to painters. DrawProp looks a kind
 * up, sets the placement transform and calls the painter, while HasProp and FindableKinds answer
 * from the same registry.
 */
#include "Props.h"

#include <cmath>
#include <map>
#include <stdexcept>

namespace art {

// Strokes the current path as a shaded tube: first a wider pass in the colour's ink forms the
// outline, then the body of the given width (in user units, so it scales with the prop) is stroked
// with a gradient lit from the screen's top left, like Paint. The path is consumed and all cairo
// state is restored afterwards.
void PaintStroke(cairo_t* cr, const Col& c, double width) {
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The ink pass is 2 * Px(1.2) wider, so 1.2 screen pixels of outline show on each side at any
    // scale. For example, at a prop scale of 0.5, Px(1.2) is 2.4 units, so width 7 gives an ink
    // pass of 11.8 units (5.9 px) around a 3.5 px body.
    cairo_set_line_width(cr, width + 2 * Px(cr, 1.2));
    SetCol(cr, Ink(c));
    // Preserve keeps the path for the body pass and for the extent query below.
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, width);
    double x0, y0, x1, y1;
    // The extents of the narrower body stroke, in user space, bound the gradient so its stops span
    // exactly the visible body.
    cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
    // lit body: same light direction as Paint, built from the stroke's extents
    cairo_path_t* path = cairo_copy_path(cr);
    // The path is swapped for the bounding rectangle only to measure it; the saved copy is put
    // back before the body stroke.
    cairo_new_path(cr);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_pattern_t* g = nullptr;
    {
        double ux0, uy0, ux1, uy1;
        // Each corner is mapped to device space and projected onto (0.55, 0.835), an almost unit
        // vector pointing down and right. The smallest projection is the corner nearest the
        // top-left light, whatever the rotation or mirror.
        cairo_fill_extents(cr, &ux0, &uy0, &ux1, &uy1);
        double xs[4] = {ux0, ux1, ux0, ux1}, ys[4] = {uy0, uy0, uy1, uy1};
        double lo = 1e30, hi = -1e30;
        for (int i = 0; i < 4; ++i) {
            cairo_user_to_device(cr, &xs[i], &ys[i]);
            double p = xs[i] * 0.55 + ys[i] * 0.835;
            lo = std::min(lo, p);
            hi = std::max(hi, p);
        }
        // Both ends lie on the light axis through the device origin. Because the axis is almost
        // unit length, a pixel's place along the gradient equals its projection, so stop 0 falls
        // on the lit corner and stop 1 on the shaded one.
        g = cairo_pattern_create_linear(lo * 0.55, lo * 0.835, hi * 0.55, hi * 0.835);
        // Three stops: lightened by 0.3 at the lit end, the plain colour at 0.45 and darkened to
        // 0.6 at the far end, all at the colour's own alpha.
        Col a = Light(c, 0.3), b = Dark(c, 0.6);
        cairo_pattern_add_color_stop_rgba(g, 0, a.r, a.g, a.b, c.a);
        cairo_pattern_add_color_stop_rgba(g, 0.45, c.r, c.g, c.b, c.a);
        cairo_pattern_add_color_stop_rgba(g, 1, b.r, b.g, b.b, c.a);
    }
    cairo_new_path(cr);
    // Restores the original stroke path, which was copied before the rectangle replaced it.
    cairo_append_path(cr, path);
    cairo_path_destroy(path);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // cairo fixes a pattern's space from the matrix in force when it is set as source. Setting it
    // under the identity matrix makes the gradient coordinates device pixels. The user matrix is
    // then restored so the line width is still measured in user units.
    cairo_identity_matrix(cr);
    cairo_set_source(cr, g);
    cairo_set_matrix(cr, &m);
    cairo_stroke(cr);
    cairo_pattern_destroy(g);
    // Undoes the round caps and joins, the line width and the source set above.
    cairo_restore(cr);
}

namespace {

using namespace pal;

// Finds the Bezier point of a quadratic-like curve quickly.
void Curve(cairo_t* cr, double x1, double y1, double x2, double y2, double x3, double y3) {
    // Appends a cubic Bezier from the current point, with (x1,y1) and (x2,y2) as control points
    // and (x3,y3) as the end; a current point must exist.
    cairo_curve_to(cr, x1, y1, x2, y2, x3, y3);
}

// Adds a circle as its own sub-path, so no line joins it to the previous point. It is traced with
// cairo_arc_negative, the reverse of cairo_arc, so under non-zero winding it cuts an opening out
// of a circle drawn with cairo_arc.
void Hole(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, cx, cy, r, 2 * kPi, 0);
}

// A key: ring bow with a hole, a shaft, two bit teeth of different lengths and a collar. Variant 1
// is grey, any other value is brass.
void Key(cairo_t* cr, int v) {
    Col c = v == 1 ? Hex(0x9FA6AD) : brass;
    cairo_new_path(cr);
    // Bow, hole, shaft, teeth and collar are all sub-paths of one path, so a single Paint shades
    // and outlines their union.
    cairo_arc(cr, -30, 0, 17, 0, 2 * kPi);
    Hole(cr, -30, 0, 8);
    cairo_rectangle(cr, -15, -4.5, 60, 9);
    cairo_rectangle(cr, 28, 4, 6, 12);
    cairo_rectangle(cr, 38, 4, 7, 16);
    cairo_rectangle(cr, -14, -7, 5, 14);
    Paint(cr, c, 1.3);
    // The highlight runs from 1.05 pi to 1.5 pi, the upper-left quarter of the bow, facing the
    // light.
    Gloss(cr, -30, 0, 13, 13, kPi * 1.05, kPi * 1.5, 1.4);
    // A thin pale line along the top of the shaft, drawn after Paint has consumed the body path.
    cairo_move_to(cr, -8, -2.5);
    cairo_line_to(cr, 40, -2.5);
    Stroke(cr, WithA(Light(c, 0.6), 0.6), 1.0);
}

// A brass pocket compass with a hanging loop, a pale face, 16 ticks, a two-coloured needle and a
// centre pin; the variant is ignored.
void Compass(cairo_t* cr, int) {
    cairo_new_path(cr);
    cairo_arc(cr, 0, -43, 7, 0, 2 * kPi);
    Hole(cr, 0, -43, 3.5);
    Paint(cr, brass, 1.2);
    cairo_arc(cr, 0, 4, 42, 0, 2 * kPi);
    Paint(cr, brass, 1.4);
    cairo_arc(cr, 0, 4, 33, 0, 2 * kPi);
    // The face uses contrast 0.6 so its gradient is gentler than the brass case around it.
    Paint(cr, Hex(0xF1E6C8), 1.0, 0.6);
    // Ticks are 22.5 degrees apart, and every fourth (the cardinal points) starts further in. For
    // example, i = 4 gives a = pi/2, r0 = 24, a tick from (0,28) to (0,35), while i = 1 starts at
    // radius 28.
    for (int i = 0; i < 16; ++i) {
        double a = i * kPi / 8, r0 = i % 4 == 0 ? 24 : 28;
        cairo_move_to(cr, std::cos(a) * r0, 4 + std::sin(a) * r0);
        cairo_line_to(cr, std::cos(a) * 31, 4 + std::sin(a) * 31);
    }
    // All 16 ticks were added as separate sub-paths and are stroked in one call.
    Stroke(cr, Hex(0x4A3420), 1.0);
    // The red half points up to y = -24 and the pale half down to y = 32; both share the base
    // corners at (+-6, 4), so they meet at the pivot.
    Poly(cr, {0, -24, 6, 4, -6, 4});
    Paint(cr, red, 0.8);
    Poly(cr, {0, 32, 6, 4, -6, 4});
    Paint(cr, Hex(0xD8DEE4), 0.8);
    cairo_arc(cr, 0, 4, 3.5, 0, 2 * kPi);
    Paint(cr, brass, 0.8);
    Gloss(cr, 0, 4, 27, 27, kPi * 1.1, kPi * 1.45, 2.0, 0.5);
}

// A hanging iron lantern: wire handle, cap, glowing glass with a flame, window bars and a base;
// the variant is ignored.
void Lantern(cairo_t* cr, int) {
    cairo_new_path(cr);
    // The handle arc runs from pi to 2 pi, the upper half in cairo's downward y. It is stroked
    // twice, 3.2 wide in ink then 1.8 wide in iron, to give an outlined wire.
    cairo_arc(cr, 0, -44, 8, kPi, 2 * kPi);
    Stroke(cr, Ink(iron), 3.2);
    cairo_arc(cr, 0, -44, 8, kPi, 2 * kPi);
    Stroke(cr, iron, 1.8);
    Poly(cr, {-12, -38, 12, -38, 22, -26, -22, -26});
    Paint(cr, iron, 1.2);
    // The glass is filled with a radial glow centred at (0,8), going from near white at radius 2
    // through amber to a deep orange at radius 30.
    RoundRect(cr, -19, -27, 38, 55, 5);
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 8, 2, 0, 8, 30);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.97, 0.75);
    cairo_pattern_add_color_stop_rgb(g, 0.5, 1.0, 0.78, 0.32);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.78, 0.42, 0.12);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // The flame is two mirrored curves from the tip at (0,-6) down to (0,18), filled in
    // translucent white over the glow.
    cairo_move_to(cr, 0, -6);
    Curve(cr, 7, 4, 7, 16, 0, 18);
    Curve(cr, -7, 16, -7, 4, 0, -6);
    Fill(cr, Hex(0xFFFFFF, 0.85));
    // Four uprights plus one horizontal crossbar, all stroked together in the iron's ink.
    for (double x : {-19.0, -6.5, 6.5, 19.0}) {
        cairo_move_to(cr, x, -27);
        cairo_line_to(cr, x, 28);
    }
    cairo_move_to(cr, -19, 0);
    cairo_line_to(cr, 19, 0);
    Stroke(cr, Ink(iron), 2.4);
    Poly(cr, {-24, 27, 24, 27, 20, 38, -20, 38});
    Paint(cr, iron, 1.2);
}

// An anchor: ring with a hole, shank, curved arms ending in two flukes, and a wooden stock; the
// variant is ignored.
void Anchor(cairo_t* cr, int) {
    Col c = Hex(0x56606E);
    cairo_new_path(cr);
    cairo_arc(cr, 0, -40, 9, 0, 2 * kPi);
    Hole(cr, 0, -40, 4.5);
    cairo_rectangle(cr, -5, -32, 10, 70);
    cairo_new_sub_path(cr);
    // The arms are a band between radius 40 and radius 31, from pi/8 to 7 pi/8 (the lower half).
    // The outer arc runs forward, the inner one backward and the path is closed, forming a
    // crescent.
    cairo_arc(cr, 0, 0, 40, 0.25 * kPi / 2, kPi - 0.25 * kPi / 2);
    cairo_arc_negative(cr, 0, 0, 31, kPi - 0.25 * kPi / 2, 0.25 * kPi / 2);
    cairo_close_path(cr);
    // Both fluke triangles join the same path, so a single Paint outlines ring, shank, arms and
    // flukes as one shape.
    Poly(cr, {30, 8, 46, -2, 40, 20});
    Poly(cr, {-30, 8, -46, -2, -40, 20});
    Paint(cr, c, 1.4);
    // The stock across the top is painted separately in a wood colour, on top of the iron.
    RoundRect(cr, -24, -28, 48, 7, 3.5);
    Paint(cr, Hex(0x6E5030), 1.2);
    Gloss(cr, 0, 0, 36, 36, 0.3, 1.2, 1.6, 0.35);
}

// A glass bottle with neck, shoulders and rounded base, a cork and a highlight. Variant 1 is brown
// glass; any other value is green glass with a paper label.
void Bottle(cairo_t* cr, int v) {
    // Both glass colours are slightly translucent, with alpha 0.9 and 0.88.
    Col glass = v == 1 ? Hex(0x7A4A2A, 0.9) : Hex(0x3C8A55, 0.88);
    cairo_new_path(cr);
    cairo_move_to(cr, -6, -40);
    cairo_line_to(cr, -6, -22);
    Curve(cr, -6, -12, -17, -10, -17, 2);
    cairo_line_to(cr, -17, 42);
    Curve(cr, -17, 48, 17, 48, 17, 42);
    cairo_line_to(cr, 17, 2);
    Curve(cr, 17, -10, 6, -12, 6, -22);
    cairo_line_to(cr, 6, -40);
    cairo_close_path(cr);
    Paint(cr, glass, 1.2);
    // Only variant 0 gets the label with its red stripe; other green variants stay plain.
    if (v == 0) {
        RoundRect(cr, -9, -2, 18, 34, 4);
        Paint(cr, WithA(parchment, 0.75), 0.6, 0.5);
        cairo_move_to(cr, -9, 14);
        cairo_line_to(cr, 9, 14);
        Stroke(cr, WithA(red, 0.6), 2.0);
    }
    RoundRect(cr, -7.5, -50, 15, 12, 3);
    Paint(cr, Hex(0xB98A58), 1.0);
    // A vertical white streak at 45% opacity along the left side reads as a reflection.
    cairo_move_to(cr, -11, 0);
    cairo_line_to(cr, -11, 36);
    Stroke(cr, Hex(0xFFFFFF, 0.45), 2.2);
}

// A skull: cranium and jaw as one outline, dark eye sockets and nose, tooth lines, a crack and a
// highlight; the variant is ignored.
void Skull(cairo_t* cr, int) {
    cairo_new_path(cr);
    cairo_move_to(cr, -18, 14);
    Curve(cr, -36, 6, -38, -42, 0, -42);
    Curve(cr, 38, -42, 36, 6, 18, 14);
    cairo_line_to(cr, 17, 30);
    Curve(cr, 10, 38, -10, 38, -17, 30);
    cairo_close_path(cr);
    Paint(cr, bone, 1.4);
    Ellipse(cr, -13, -4, 9, 10);
    Ellipse(cr, 13, -4, 9, 10);
    Fill(cr, Hex(0x2A1E16));
    Poly(cr, {0, 6, -5, 15, 5, 15});
    Fill(cr, Hex(0x3A2A1E));
    for (int i = -2; i <= 2; ++i) {
        cairo_move_to(cr, i * 5.5, 22);
        cairo_line_to(cr, i * 5.5, 32);
    }
    Stroke(cr, Hex(0x6A5A44), 1.0);
    cairo_move_to(cr, 10, -38);
    cairo_line_to(cr, 14, -28);
    cairo_line_to(cr, 10, -22);
    Stroke(cr, Hex(0x8A7A5E), 0.9);
    Gloss(cr, -4, -20, 22, 16, kPi * 1.05, kPi * 1.45, 2.0, 0.5);
}

// A feather with a two-colour vane, barbs and a pale shaft. The variant picks one of three base
// and tip colour pairs by v % 3.
void Feather(cairo_t* cr, int v) {
    static const uint32_t tips[] = {0x2E7BD0, 0x3AA04A, 0xE0A020};
    static const uint32_t bases[] = {0xD8342A, 0xE07A20, 0xC0302A};
    Col base = Hex(bases[v % 3]), tip = Hex(tips[v % 3]);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 34);
    Curve(cr, -22, 18, -18, -30, 4, -50);
    Curve(cr, 20, -26, 18, 18, 0, 34);
    cairo_close_path(cr);
    // Unlike Paint, this gradient is made in the prop's own coordinates, from the base (0,34) to
    // the tip (4,-50), so it turns and mirrors with the feather.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 34, 4, -50);
    cairo_pattern_add_color_stop_rgb(g, 0, base.r, base.g, base.b);
    // The middle stop at 0.55 is 40% of the way from the base colour towards the tip colour.
    cairo_pattern_add_color_stop_rgb(g, 0.55, Mix(base, tip, 0.4).r, Mix(base, tip, 0.4).g,
                                     Mix(base, tip, 0.4).b);
    cairo_pattern_add_color_stop_rgb(g, 1, tip.r, tip.g, tip.b);
    cairo_set_source(cr, g);
    // Fill_preserve keeps the vane outline so the Stroke that follows draws it in the base
    // colour's ink.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Stroke(cr, Ink(base), 1.2);
    // Seven pairs of barbs go upwards in steps of 10 units from y = 26, each pair splitting left
    // and right from a point on the shaft.
    for (int i = 0; i < 7; ++i) {
        double y = 26 - i * 10;
        cairo_move_to(cr, 1 + i * 0.4, y);
        cairo_line_to(cr, -12 + i * 0.8, y - 8);
        cairo_move_to(cr, 1 + i * 0.4, y);
        cairo_line_to(cr, 12 - i * 0.6, y - 7);
    }
    Stroke(cr, WithA(Dark(base, 0.5), 0.45), 0.8);
    // The shaft runs from below the vane (y = 50) up to near the tip, in a light cream.
    cairo_move_to(cr, 0, 50);
    Curve(cr, 0, 20, 2, -20, 4, -48);
    Stroke(cr, Hex(0xF4EBD0), 1.6);
}

// A three-draw spyglass: brass tubes at the eyepiece end, a leather-coloured main tube, gold rings
// and a lens; the variant is ignored.
void Spyglass(cairo_t* cr, int) {
    cairo_new_path(cr);
    RoundRect(cr, 14, -6, 34, 12, 2);
    Paint(cr, brass, 1.1);
    RoundRect(cr, -14, -8.5, 30, 17, 2);
    Paint(cr, brass, 1.1);
    RoundRect(cr, -48, -11, 36, 22, 2);
    Paint(cr, Hex(0x6A3A1E), 1.2);
    for (double x : {-46.0, -16.0, 12.0, 44.0}) {
        // Ring half-heights follow the tube they sit on. For example, -46 and -16 both give 12, 12
        // gives 9 and 44 gives 7; the first two branches give the same value.
        double h = x < -20 ? 12 : (x < 0 ? 12 : (x < 20 ? 9 : 7));
        RoundRect(cr, x - 2.5, -h, 5, 2 * h, 1.5);
        Paint(cr, gold, 0.9);
    }
    // The lens is a thin ellipse at x = -49, seen edge-on at the wide end.
    Ellipse(cr, -49, 0, 3, 10);
    Paint(cr, Hex(0x6FA7C8), 0.8);
    cairo_move_to(cr, -40, -6);
    cairo_line_to(cr, 46, -3.5);
    Stroke(cr, Hex(0xFFFFFF, 0.35), 1.5);
}

// An hourglass: translucent glass bulbs, sand below and above, a falling stream, two wooden end
// plates and two side posts; the variant is ignored.
void Hourglass(cairo_t* cr, int) {
    cairo_new_path(cr);
    cairo_move_to(cr, -20, -36);
    Curve(cr, -22, -10, -3, -6, -3, 0);
    Curve(cr, -3, 6, -22, 10, -20, 36);
    cairo_line_to(cr, 20, 36);
    Curve(cr, 22, 10, 3, 6, 3, 0);
    Curve(cr, 3, -6, 22, -10, 20, -36);
    cairo_close_path(cr);
    // The glass uses alpha 0.55 and contrast 0.5, so the sand and frame drawn later show clearly
    // through and over it.
    Paint(cr, Hex(0xCFE6EE, 0.55), 1.0, 0.5);
    cairo_move_to(cr, -17, 36);
    Curve(cr, -14, 20, 14, 20, 17, 36);
    cairo_close_path(cr);
    Paint(cr, Hex(0xE2B45A), 0.6);
    Poly(cr, {-10, -22, 10, -22, 2, -6, -2, -6});
    Paint(cr, Hex(0xE2B45A), 0.6);
    cairo_move_to(cr, 0, -6);
    cairo_line_to(cr, 0, 28);
    Stroke(cr, Hex(0xE2B45A), 1.0);
    // The plates span y -42 to -35 and 36 to 43, covering the ends of the glass and of the posts
    // drawn after them.
    for (double y : {-42.0, 36.0}) {
        RoundRect(cr, -27, y, 54, 7, 2);
        Paint(cr, darkwood, 1.2);
    }
    for (double x : {-23.0, 23.0}) {
        cairo_rectangle(cr, x - 2.5, -36, 5, 72);
        Paint(cr, wood, 1.0);
    }
}

// A dagger: steel blade with a highlight line, gold guard, leather grip with diagonal wraps, and a
// gold pommel set with a red stone; the variant is ignored.
void Dagger(cairo_t* cr, int) {
    cairo_new_path(cr);
    Poly(cr, {0, -50, 7, -38, 6, 6, -6, 6, -7, -38});
    Paint(cr, steel, 1.2);
    cairo_move_to(cr, 0, -46);
    cairo_line_to(cr, 0, 4);
    Stroke(cr, Hex(0xFFFFFF, 0.55), 1.1);
    RoundRect(cr, -18, 5, 36, 7, 3);
    Paint(cr, gold, 1.1);
    RoundRect(cr, -5, 12, 10, 26, 2);
    Paint(cr, leather, 1.1);
    for (int i = 0; i < 4; ++i) {
        cairo_move_to(cr, -5, 15 + i * 6);
        cairo_line_to(cr, 5, 19 + i * 6);
    }
    Stroke(cr, Dark(leather, 0.5), 1.0);
    cairo_arc(cr, 0, 43, 6.5, 0, 2 * kPi);
    Paint(cr, gold, 1.1);
    cairo_arc(cr, 0, 43, 2.8, 0, 2 * kPi);
    Paint(cr, red, 0.6);
}

// A hook on a wooden handle with a brass collar; the variant is ignored.
void Hook(cairo_t* cr, int) {
    cairo_new_path(cr);
    cairo_move_to(cr, -2, 20);
    cairo_line_to(cr, -2, -14);
    // The arc starts at angle pi, at (-2,-14), the end of the straight line, so no jump appears.
    // It runs over the top and 0.9 rad past 2 pi, ending near (23.9,-1.5), where the barb triangle
    // sits.
    cairo_arc(cr, 14, -14, 16, kPi, 2 * kPi + 0.9);
    PaintStroke(cr, steel, 7);
    Poly(cr, {26, -3, 34, -6, 28, 4});
    Paint(cr, steel, 1.0);
    RoundRect(cr, -16, 16, 28, 34, 5);
    Paint(cr, Hex(0x6A4024), 1.3);
    RoundRect(cr, -18, 14, 32, 7, 3);
    Paint(cr, brass, 1.0);
}

// A scallop shell: a fan of rounded lobes, ribs from the hinge and a hinge block. Variant 1 is
// pale peach; any other value is coral.
void Shell(cairo_t* cr, int v) {
    Col c = v == 1 ? Hex(0xF2C7A8) : Hex(0xF0A888);
    cairo_new_path(cr);
    cairo_move_to(cr, -8, 36);
    const int n = 9;
    for (int i = 0; i <= n; ++i) {
        // Ten rim points at radius 42 around (0,10) run from 1.08 pi to 1.92 pi, the upper arc.
        // For example, i = 0 gives about (-40.7,-0.4).
        double a = kPi * (1.08 + 0.84 * i / n);
        double x = std::cos(a) * 42, y = 10 + std::sin(a) * 42;
        if (i == 0)
            cairo_line_to(cr, x, y);
        else {
            // Both control points sit at radius 48 on the mid angle between two rim points, so
            // each lobe bulges outward.
            double am = kPi * (1.08 + 0.84 * (i - 0.5) / n);
            cairo_curve_to(cr, std::cos(am) * 48, 10 + std::sin(am) * 48, std::cos(am) * 48,
                           10 + std::sin(am) * 48, x, y);
        }
    }
    cairo_line_to(cr, 8, 36);
    cairo_close_path(cr);
    Paint(cr, c, 1.2);
    for (int i = 0; i <= n; ++i) {
        double a = kPi * (1.08 + 0.84 * i / n);
        cairo_move_to(cr, 0, 34);
        cairo_line_to(cr, std::cos(a) * 40, 10 + std::sin(a) * 40);
    }
    Stroke(cr, WithA(Dark(c, 0.6), 0.7), 1.0);
    Poly(cr, {-14, 30, 14, 30, 10, 44, -10, 44});
    Paint(cr, Dark(c, 0.9), 1.0);
}

// A five-armed starfish with rows of pale dots. Variant 1 is red; any other value is orange.
void Starfish(cairo_t* cr, int v) {
    Col c = v == 1 ? Hex(0xD8503C) : Hex(0xE8843A);
    cairo_new_path(cr);
    for (int i = 0; i < 5; ++i) {
        // a is an arm's tip angle, starting straight up at -pi/2, and b is the valley after it, a
        // fifth of pi further. Tips are at radius 46 and valleys at radius 16, around (0,4).
        double a = -kPi / 2 + i * 2 * kPi / 5, b = a + kPi / 5;
        double tx = std::cos(a) * 46, ty = std::sin(a) * 46 + 4;
        double ix = std::cos(b) * 16, iy = std::sin(b) * 16 + 4;
        // The path starts in the valley before the first arm, which is also the last valley the
        // loop reaches, so close_path joins cleanly.
        if (i == 0)
            cairo_move_to(cr, std::cos(a - kPi / 5) * 16, std::sin(a - kPi / 5) * 16 + 4);
        // The tip's control points are offset 5 units across the arm, one to each side, which
        // rounds the tip instead of leaving a point.
        cairo_curve_to(cr, std::cos(a - 0.2) * 30, std::sin(a - 0.2) * 30 + 4, tx - std::sin(a) * 5,
                       ty + std::cos(a) * 5, tx, ty);
        cairo_curve_to(cr, tx + std::sin(a) * 5, ty - std::cos(a) * 5, std::cos(a + 0.2) * 30,
                       std::sin(a + 0.2) * 30 + 4, ix, iy);
    }
    cairo_close_path(cr);
    Paint(cr, c, 1.3);
    for (int i = 0; i < 5; ++i) {
        double a = -kPi / 2 + i * 2 * kPi / 5;
        // Three dots per arm at radii 9, 18 and 27 along the arm's centre line.
        for (int k = 1; k <= 3; ++k) {
            cairo_arc(cr, std::cos(a) * 9 * k, std::sin(a) * 9 * k + 4, 1.8, 0, 2 * kPi);
            Fill(cr, Light(c, 0.5));
        }
    }
}

// A crab: six legs, two arms with claws, an oval body and eyes on stalks; the variant is ignored.
void Crab(cairo_t* cr, int) {
    Col c = Hex(0xD2452E);
    cairo_new_path(cr);
    // The three legs on each side are one path each, stroked together with a single PaintStroke; s
    // = -1 mirrors the right side to the left.
    for (int s = -1; s <= 1; s += 2)
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(cr, s * 18, 10 + i * 6);
            cairo_line_to(cr, s * (34 + i * 3), 14 + i * 8);
            cairo_line_to(cr, s * (40 + i * 2), 28 + i * 6);
        }
    PaintStroke(cr, c, 4);
    for (int s = -1; s <= 1; s += 2) {
        cairo_move_to(cr, s * 20, -2);
        cairo_line_to(cr, s * 32, -18);
        PaintStroke(cr, c, 5);
        // Each claw is traced in a local frame at the arm's end, turned outward by 0.4 rad. The
        // path keeps the transformed points after cairo_restore, and Paint is called before the
        // restore anyway.
        cairo_save(cr);
        cairo_translate(cr, s * 36, -26);
        cairo_rotate(cr, s * 0.4);
        cairo_move_to(cr, 0, 8);
        Curve(cr, -12, 4, -12, -14, -2, -16);
        cairo_line_to(cr, 0, -4);
        cairo_line_to(cr, 4, -16);
        Curve(cr, 14, -12, 12, 4, 0, 8);
        cairo_close_path(cr);
        Paint(cr, c, 1.2);
        cairo_restore(cr);
    }
    // The body is painted after legs and arms so it covers their inner ends.
    Ellipse(cr, 0, 10, 28, 18);
    Paint(cr, c, 1.3);
    for (int s = -1; s <= 1; s += 2) {
        cairo_move_to(cr, s * 7, -4);
        cairo_line_to(cr, s * 9, -14);
        Stroke(cr, Ink(c), 2);
        cairo_arc(cr, s * 9, -15, 3.5, 0, 2 * kPi);
        Paint(cr, Hex(0xF4F0E0), 0.8);
        cairo_arc(cr, s * 9.5, -15, 1.6, 0, 2 * kPi);
        Fill(cr, Hex(0x101010));
    }
    Gloss(cr, -4, 6, 18, 10, kPi * 1.1, kPi * 1.5, 1.6, 0.5);
}

// A leather boot with a folded cuff, dark sole, brass buckle and a faint highlight; the variant is
// ignored.
void Boot(cairo_t* cr, int) {
    cairo_new_path(cr);
    cairo_move_to(cr, -22, -44);
    cairo_line_to(cr, 10, -44);
    cairo_line_to(cr, 10, 12);
    Curve(cr, 22, 14, 42, 22, 42, 34);
    cairo_line_to(cr, 42, 42);
    cairo_line_to(cr, -24, 42);
    cairo_line_to(cr, -24, 0);
    cairo_close_path(cr);
    Paint(cr, Hex(0x5A3418), 1.4);
    RoundRect(cr, -28, -50, 42, 14, 3);
    Paint(cr, Hex(0x7A4A24), 1.2);
    RoundRect(cr, -26, 40, 70, 7, 2);
    Paint(cr, Hex(0x2E1E14), 1.0);
    RoundRect(cr, -16, -4, 22, 7, 2);
    Paint(cr, brass, 0.9);
    cairo_move_to(cr, -16, -30);
    cairo_line_to(cr, -16, 30);
    Stroke(cr, Hex(0xFFFFFF, 0.2), 2);
}

// A black tricorn hat with gold brim trim and a skull and crossbones; the variant is ignored.
void Hat(cairo_t* cr, int) {
    Col c = Hex(0x2C2A34);
    cairo_new_path(cr);
    cairo_move_to(cr, -48, 6);
    Curve(cr, -30, -36, 30, -36, 48, 6);
    Curve(cr, 30, 18, 14, 14, 0, 26);
    Curve(cr, -14, 14, -30, 18, -48, 6);
    cairo_close_path(cr);
    // Contrast 1.6 strengthens the light-to-shade gradient, so the near-black felt still shows its
    // shape.
    Paint(cr, c, 1.4, 1.6);
    // The brim's lower edge is traced again, this time without closing it, to lay the gold trim.
    cairo_move_to(cr, -48, 6);
    Curve(cr, -30, 18, -14, 14, 0, 26);
    Curve(cr, 14, 14, 30, 18, 48, 6);
    Stroke(cr, gold, 2.4);
    cairo_arc(cr, 0, -6, 7.5, 0, 2 * kPi);
    Paint(cr, bone, 0.8);
    cairo_move_to(cr, -9, 4);
    cairo_line_to(cr, 9, 12);
    cairo_move_to(cr, 9, 4);
    cairo_line_to(cr, -9, 12);
    Stroke(cr, bone, 2.2);
    cairo_arc(cr, -2.8, -7, 1.8, 0, 2 * kPi);
    cairo_arc(cr, 2.8, -7, 1.8, 0, 2 * kPi);
    Fill(cr, c);
}

// A tobacco pipe: a curved stem as a shaded tube, a bowl with a dark opening, and a mouthpiece;
// the variant is ignored.
void Pipe(cairo_t* cr, int) {
    cairo_new_path(cr);
    cairo_move_to(cr, -46, -8);
    Curve(cr, -20, -6, 0, 6, 18, 4);
    PaintStroke(cr, Hex(0x4A2E18), 5);
    cairo_move_to(cr, 14, -22);
    cairo_line_to(cr, 38, -22);
    cairo_line_to(cr, 36, 10);
    Curve(cr, 34, 22, 16, 22, 14, 10);
    cairo_close_path(cr);
    Paint(cr, Hex(0x8A4E24), 1.3);
    Ellipse(cr, 26, -22, 12, 3.5);
    Paint(cr, Hex(0x2A1A10), 1.0);
    RoundRect(cr, -48, -11, 8, 6, 2);
    Paint(cr, Hex(0x1E1A18), 0.8);
}

// A brass bell with a hanging loop, a flared gold body, a rim band, an iron clapper below and a
// highlight; the variant is ignored.
void Bell(cairo_t* cr, int) {
    cairo_new_path(cr);
    cairo_arc(cr, 0, -40, 7, kPi, 2 * kPi);
    Stroke(cr, Ink(brass), 4);
    cairo_move_to(cr, -12, -36);
    Curve(cr, -24, -36, -22, 10, -38, 28);
    cairo_line_to(cr, 38, 28);
    Curve(cr, 22, 10, 24, -36, 12, -36);
    cairo_close_path(cr);
    Paint(cr, gold, 1.4);
    RoundRect(cr, -40, 24, 80, 8, 3);
    Paint(cr, brass, 1.2);
    cairo_arc(cr, 0, 38, 7, 0, 2 * kPi);
    Paint(cr, iron, 1.0);
    cairo_move_to(cr, -10, -26);
    Curve(cr, -16, -6, -18, 8, -26, 20);
    Stroke(cr, Hex(0xFFFFF0, 0.55), 2.5);
}

// A fish with tail, dorsal fin, gill line and eye. Variant 1 is golden; any other value is
// blue-grey.
void Fish(cairo_t* cr, int v) {
    Col c = v == 1 ? Hex(0xC8A030) : Hex(0x6E9CB8);
    cairo_new_path(cr);
    // Tail and fin are painted first, slightly darker, so the body painted next covers their
    // roots.
    Poly(cr, {26, 0, 48, -18, 42, 0, 48, 18});
    Paint(cr, Dark(c, 0.85), 1.1);
    Poly(cr, {-6, -14, 10, -26, 16, -12});
    Paint(cr, Dark(c, 0.85), 1.0);
    cairo_move_to(cr, -46, 0);
    Curve(cr, -30, -22, 14, -22, 30, 0);
    Curve(cr, 14, 22, -30, 22, -46, 0);
    cairo_close_path(cr);
    Paint(cr, c, 1.3);
    cairo_move_to(cr, -26, -12);
    Curve(cr, -22, -4, -22, 4, -26, 12);
    Stroke(cr, Ink(c), 1.0);
    cairo_arc(cr, -34, -3, 3.5, 0, 2 * kPi);
    Paint(cr, Hex(0xF0F0E8), 0.6);
    cairo_arc(cr, -34, -3, 1.7, 0, 2 * kPi);
    Fill(cr, Hex(0x101010));
    Gloss(cr, -8, 0, 26, 10, kPi * 1.15, kPi * 1.7, 1.6, 0.5);
}

// A curved cutlass with a steel blade, edge highlight, gold knuckle guard, and leather grip; the
// variant is ignored.
void Cutlass(cairo_t* cr, int) {
    cairo_new_path(cr);
    cairo_move_to(cr, -40, 14);
    Curve(cr, -10, 16, 30, 4, 50, -26);
    Curve(cr, 36, -6, 8, 4, -40, 4);
    cairo_close_path(cr);
    Paint(cr, steel, 1.2);
    cairo_move_to(cr, -36, 9);
    Curve(cr, -6, 10, 28, 0, 46, -22);
    Stroke(cr, Hex(0xFFFFFF, 0.5), 1.0);
    cairo_move_to(cr, -40, -2);
    Curve(cr, -52, -2, -58, 20, -44, 24);
    PaintStroke(cr, gold, 3);
    RoundRect(cr, -44, -2, 6, 22, 2);
    Paint(cr, gold, 1.0);
    RoundRect(cr, -62, 4, 20, 8, 3);
    Paint(cr, leather, 1.0);
}

// A candle in a brass dish with a finger ring, a wax body with a drip, a wick and a flame; the
// variant is ignored.
void Candle(cairo_t* cr, int) {
    cairo_new_path(cr);
    Ellipse(cr, 0, 40, 22, 6);
    Paint(cr, brass, 1.2);
    cairo_arc(cr, 24, 36, 5, 0, 2 * kPi);
    Hole(cr, 24, 36, 2.5);
    Paint(cr, brass, 1.0);
    cairo_move_to(cr, -9, 40);
    cairo_line_to(cr, -9, -14);
    Curve(cr, -6, -18, 6, -18, 9, -14);
    cairo_line_to(cr, 9, 14);
    Curve(cr, 12, 18, 11, 24, 9, 26);
    cairo_line_to(cr, 9, 40);
    cairo_close_path(cr);
    Paint(cr, Hex(0xF0E6C8), 1.1);
    cairo_move_to(cr, 0, -17);
    cairo_line_to(cr, 0, -24);
    Stroke(cr, Hex(0x2A2018), 1.4);
    cairo_move_to(cr, 0, -48);
    Curve(cr, 8, -38, 8, -26, 0, -24);
    Curve(cr, -8, -26, -8, -38, 0, -48);
    // The flame's radial gradient is centred a little above the midpoint and fades from near white
    // to orange at radius 14.
    cairo_pattern_t* g = cairo_pattern_create_radial(0, -30, 1, 0, -32, 14);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 0.9);
    cairo_pattern_add_color_stop_rgb(g, 0.5, 1, 0.82, 0.3);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.95, 0.45, 0.1);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// A gold ring with a red gem; the variant is ignored.
void Ring(cairo_t* cr, int) {
    cairo_new_path(cr);
    Ellipse(cr, 0, 10, 36, 26);
    cairo_new_sub_path(cr);
    // The inner ellipse is a unit circle under a 26 by 17 scale, traced backwards as in Hole. Path
    // points are stored in device space, so the shape outlives cairo_restore. Centred 2 units
    // lower than the outer ellipse, the band is 11 units thick at the top and 7 at the bottom.
    cairo_save(cr);
    cairo_translate(cr, 0, 12);
    cairo_scale(cr, 26, 17);
    cairo_arc_negative(cr, 0, 0, 1, 2 * kPi, 0);
    cairo_restore(cr);
    Paint(cr, gold, 1.3);
    Gloss(cr, 0, 10, 31, 21, kPi * 1.1, kPi * 1.5, 2.0, 0.6);
    Poly(cr, {-12, -16, 0, -30, 12, -16, 0, -6});
    Paint(cr, Hex(0xD8203A), 1.0);
    // The left half of the gem gets a translucent white facet.
    Poly(cr, {-12, -16, 0, -30, 0, -16});
    Fill(cr, Hex(0xFFFFFF, 0.35));
}

// A jewelled goblet: cup, stem and foot as one outline, a dark mouth, a knop on the stem, three
// stones and a highlight; the variant is ignored.
void Goblet(cairo_t* cr, int) {
    cairo_new_path(cr);
    cairo_move_to(cr, -28, -44);
    cairo_line_to(cr, 28, -44);
    Curve(cr, 28, -14, 16, -4, 4, -2);
    cairo_line_to(cr, 4, 26);
    Curve(cr, 8, 32, 24, 34, 24, 42);
    cairo_line_to(cr, -24, 42);
    Curve(cr, -24, 34, -8, 32, -4, 26);
    cairo_line_to(cr, -4, -2);
    Curve(cr, -16, -4, -28, -14, -28, -44);
    cairo_close_path(cr);
    Paint(cr, gold, 1.4);
    Ellipse(cr, 0, -44, 28, 5);
    Paint(cr, Dark(gold, 0.55), 1.0);
    Ellipse(cr, 0, 12, 7, 5);
    Paint(cr, gold, 1.0);
    cairo_arc(cr, -12, -26, 4, 0, 2 * kPi);
    Paint(cr, Hex(0x2E9A58), 0.8);
    cairo_arc(cr, 12, -26, 4, 0, 2 * kPi);
    Paint(cr, red, 0.8);
    cairo_arc(cr, 0, -24, 4.5, 0, 2 * kPi);
    Paint(cr, blue, 0.8);
    cairo_move_to(cr, -20, -38);
    Curve(cr, -20, -20, -12, -10, -6, -8);
    Stroke(cr, Hex(0xFFFFF0, 0.6), 2.2);
}

// A die seen from a corner: three rhombus faces shaded by hand and pips pressed into them; the
// variant is ignored.
void Dice(cairo_t* cr, int) {
    Col c = Hex(0xF2EBDA);
    // Each face darkens the ivory colour by its own factor (1.0 top, 0.86 left, 0.72 right) and
    // uses contrast 0.4, giving faceted light on top of Paint's gradient.
    auto face = [&](std::initializer_list<double> p, double k) {
        Poly(cr, p);
        Paint(cr, Dark(c, k), 1.2, 0.4);
    };
    cairo_new_path(cr);
    face({0, -40, 36, -22, 0, -4, -36, -22}, 1.0);
    face({-36, -22, 0, -4, 0, 40, -36, 22}, 0.86);
    face({36, -22, 0, -4, 0, 40, 36, 22}, 0.72);
    Col pip = Hex(0x1E1A1A);
    auto dot = [&](double x, double y, double sx, double sy) {
        Ellipse(cr, x, y, sx, sy);
        Fill(cr, pip);
    };
    // The top face shows one wide flat pip, the left face three and the right face four; side pips
    // are tall ellipses to follow the faces' slant.
    dot(0, -22, 5, 3);
    dot(-26, -6, 3, 4.5);
    dot(-18, 9, 3, 4.5);
    dot(-10, 24, 3, 4.5);
    dot(10, 6, 3, 4.5);
    dot(26, 20, 3, 4.5);
    dot(10, 24, 3, 4.5);
    dot(26, 2, 3, 4.5);
}

// A parchment scroll rolled at both ends, tied with a red ribbon and closed with a wax seal; the
// variant is ignored.
void Scroll(cairo_t* cr, int) {
    Col c = parchment;
    cairo_new_path(cr);
    cairo_rectangle(cr, -36, -14, 72, 28);
    Paint(cr, c, 1.2);
    for (double x : {-38.0, 38.0}) {
        Ellipse(cr, x, 0, 8, 16);
        Paint(cr, Dark(c, 0.88), 1.2);
        Ellipse(cr, x, 0, 3, 6);
        Paint(cr, Dark(c, 0.6), 0.8);
    }
    cairo_rectangle(cr, -5, -15, 10, 30);
    Paint(cr, red, 1.0);
    // Both ribbon tails are added before one Paint, so they share a single gradient and outline.
    Poly(cr, {-4, 14, -10, 30, -2, 26});
    Poly(cr, {4, 14, 10, 30, 2, 26});
    Paint(cr, red, 1.0);
    cairo_arc(cr, 0, 4, 7, 0, 2 * kPi);
    Paint(cr, Hex(0x9A1E1E), 1.0);
}

// A flintlock pistol: iron barrel, wooden stock and grip, brass butt cap, hammer, trigger guard
// and muzzle ring; the variant is ignored.
void Pistol(cairo_t* cr, int) {
    cairo_new_path(cr);
    RoundRect(cr, -50, -16, 62, 10, 3);
    Paint(cr, iron, 1.2);
    cairo_move_to(cr, 6, -18);
    cairo_line_to(cr, 22, -18);
    Curve(cr, 32, -16, 38, 10, 48, 28);
    Curve(cr, 44, 36, 30, 38, 26, 32);
    Curve(cr, 22, 18, 14, 4, 0, -2);
    cairo_line_to(cr, -30, -2);
    cairo_line_to(cr, -30, -8);
    cairo_close_path(cr);
    Paint(cr, Hex(0x7A4524), 1.3);
    Ellipse(cr, 40, 30, 9, 7);
    Paint(cr, brass, 1.0);
    RoundRect(cr, 8, -26, 8, 10, 2);
    Paint(cr, iron, 1.0);
    cairo_arc(cr, 14, 4, 7, 0.2, kPi - 0.2);
    Stroke(cr, brass, 2);
    Poly(cr, {12, -2, 15, 8, 10, 8});
    Fill(cr, Ink(iron));
    RoundRect(cr, -54, -17, 6, 12, 2);
    Paint(cr, brass, 1.0);
}

// A gold crown with ball tips on its three points and five stones along its band; the variant is
// ignored.
void Crown(cairo_t* cr, int) {
    cairo_new_path(cr);
    cairo_move_to(cr, -38, 30);
    cairo_line_to(cr, -44, -20);
    cairo_line_to(cr, -22, 2);
    cairo_line_to(cr, 0, -30);
    cairo_line_to(cr, 22, 2);
    cairo_line_to(cr, 44, -20);
    cairo_line_to(cr, 38, 30);
    cairo_close_path(cr);
    Paint(cr, gold, 1.4);
    RoundRect(cr, -40, 22, 80, 14, 3);
    Paint(cr, gold, 1.3);
    // The ball positions sit just above the three points of the crown outline, at (-44,-20),
    // (0,-30) and (44,-20).
    for (auto [x, y] : {std::pair{-44.0, -22.0}, {0.0, -33.0}, {44.0, -22.0}}) {
        cairo_arc(cr, x, y, 5, 0, 2 * kPi);
        Paint(cr, Light(gold, 0.3), 1.0);
    }
    // The stones run red, blue, green, blue, red from left to right, 14 units apart.
    const Col gems[] = {red, blue, Hex(0x2E9A58), blue, red};
    for (int i = 0; i < 5; ++i) {
        Ellipse(cr, -28 + i * 14, 29, 4, 4.5);
        Paint(cr, gems[i], 0.8);
    }
}

// A closed book with visible page edges, a coloured cover, a darker spine, gold spine bands and a
// gold frame on the cover. The variant picks one of three cover colours by v % 3.
void Book(cairo_t* cr, int v) {
    static const uint32_t covers[] = {0x8A2A24, 0x2A4E8A, 0x2E6A3A};
    Col c = Hex(covers[v % 3]);
    cairo_new_path(cr);
    // The page block is painted first and reaches x = 34, while the cover painted over it ends at
    // x = 30, so 4 units of pages stay visible on the right.
    Poly(cr, {-30, -40, 34, -40, 34, 36, -30, 36});
    Paint(cr, Hex(0xEDE2C4), 1.0, 0.4);
    for (int i = 1; i < 5; ++i) {
        cairo_move_to(cr, 34 - i * 0.5, -38 + i * 1.0);
        cairo_line_to(cr, 34 - i * 0.5, 34);
    }
    Stroke(cr, Hex(0xB0A080), 0.6);
    RoundRect(cr, -38, -44, 68, 86, 4);
    Paint(cr, c, 1.4);
    RoundRect(cr, -38, -44, 12, 86, 4);
    Paint(cr, Dark(c, 0.8), 1.0);
    for (double y : {-30.0, 28.0}) {
        cairo_move_to(cr, -38, y);
        cairo_line_to(cr, -26, y);
    }
    Stroke(cr, gold, 2.2);
    RoundRect(cr, -16, -24, 36, 24, 3);
    Stroke(cr, gold, 1.4);
}

// A pair of gold-rimmed spectacles with tinted lenses, a bridge and two temple stubs; the variant
// is ignored.
void Spectacles(cairo_t* cr, int) {
    cairo_new_path(cr);
    for (double x : {-22.0, 22.0}) {
        cairo_arc(cr, x, 4, 18, 0, 2 * kPi);
        Fill(cr, Hex(0xD8EEF4, 0.45));
        // Fill consumed the lens circle, so the same circle is traced again for the rim.
        cairo_arc(cr, x, 4, 18, 0, 2 * kPi);
        PaintStroke(cr, gold, 3);
        Gloss(cr, x, 4, 12, 12, kPi * 1.1, kPi * 1.5, 1.6, 0.7);
    }
    cairo_move_to(cr, -5, 0);
    Curve(cr, -3, -8, 3, -8, 5, 0);
    PaintStroke(cr, gold, 2.6);
    cairo_move_to(cr, -40, 0);
    cairo_line_to(cr, -50, -10);
    cairo_move_to(cr, 40, 0);
    cairo_line_to(cr, 50, -10);
    PaintStroke(cr, gold, 2.4);
}

// A wooden tankard with a handle, stave lines, two iron hoops and foam on top; the variant is
// ignored.
void Mug(cairo_t* cr, int) {
    Col w = Hex(0x9A6436);
    cairo_new_path(cr);
    // The handle is the right half of a circle at (30,4), stroked before the body so its ends are
    // hidden behind it.
    cairo_arc(cr, 30, 4, 16, -kPi / 2, kPi / 2);
    PaintStroke(cr, w, 7);
    cairo_move_to(cr, -28, -28);
    cairo_line_to(cr, 28, -28);
    cairo_line_to(cr, 26, 40);
    cairo_line_to(cr, -26, 40);
    cairo_close_path(cr);
    Paint(cr, w, 1.3);
    for (double x : {-14.0, 0.0, 14.0}) {
        cairo_move_to(cr, x, -26);
        cairo_line_to(cr, x * 0.95, 38);
    }
    Stroke(cr, Dark(w, 0.55), 1.0);
    for (double y : {-20.0, 28.0}) {
        RoundRect(cr, -29, y, 58, 6, 2);
        Paint(cr, iron, 1.0);
    }
    cairo_move_to(cr, -30, -26);
    Curve(cr, -34, -40, -16, -44, -8, -36);
    Curve(cr, 0, -46, 18, -44, 20, -36);
    Curve(cr, 32, -40, 34, -28, 30, -26);
    cairo_close_path(cr);
    Paint(cr, Hex(0xF6F0E0), 1.0, 0.5);
}

// A white quill pen: vane, barb lines, shaft, and a dark nib at the lower end; the variant is
// ignored.
void Quill(cairo_t* cr, int) {
    Col c = Hex(0xF2EEE6);
    cairo_new_path(cr);
    cairo_move_to(cr, -8, 28);
    Curve(cr, -26, 8, -10, -30, 22, -50);
    Curve(cr, 14, -24, 8, 10, -8, 28);
    cairo_close_path(cr);
    Paint(cr, c, 1.2);
    for (int i = 0; i < 6; ++i) {
        cairo_move_to(cr, -6 + i * 4, 20 - i * 11);
        cairo_line_to(cr, -16 + i * 5, 8 - i * 10);
    }
    Stroke(cr, Hex(0xA8A090, 0.7), 0.8);
    cairo_move_to(cr, -20, 50);
    Curve(cr, -10, 20, 4, -16, 22, -48);
    Stroke(cr, Hex(0xD8CFB8), 1.6);
    Poly(cr, {-20, 50, -23, 40, -16, 42});
    Fill(cr, Hex(0x2A2A2E));
}

// An iron horseshoe with six nail holes; the variant is ignored.
void Horseshoe(cairo_t* cr, int) {
    cairo_new_path(cr);
    cairo_arc_negative(cr, 0, -6, 38, 0.85 * kPi, 0.15 * kPi);
    cairo_arc(cr, 0, -6, 24, 0.15 * kPi, 0.85 * kPi);
    cairo_close_path(cr);
    cairo_new_path(cr);
    // the open end faces down: draw as a thick arc
    cairo_arc(cr, 0, 4, 31, kPi * 0.92, kPi * 2.08);
    // A 13-unit PaintStroke along radius 31 forms the shoe; the arc goes 0.08 pi past each side of
    // the upper half.
    PaintStroke(cr, Hex(0x6E727A), 13);
    // Holes are placed every 0.2 pi from pi to 2 pi on the centre line of the band. For example, i
    // = 0 gives (-31,4) and i = 5 gives (31,4).
    for (int i = 0; i < 6; ++i) {
        double a = kPi * (1.0 + 0.2 * i);
        cairo_arc(cr, std::cos(a) * 31, 4 + std::sin(a) * 31, 2, 0, 2 * kPi);
        Fill(cr, Hex(0x2A2A2E));
    }
}

// A golden idol with a plinth, a tapered body and a square head with dark eyes and a toothed
// mouth; the variant is ignored.
void Idol(cairo_t* cr, int) {
    cairo_new_path(cr);
    RoundRect(cr, -24, 30, 48, 14, 3);
    Paint(cr, Dark(gold, 0.8), 1.3);
    cairo_move_to(cr, -18, 30);
    cairo_line_to(cr, -14, 4);
    cairo_line_to(cr, 14, 4);
    cairo_line_to(cr, 18, 30);
    cairo_close_path(cr);
    Paint(cr, gold, 1.3);
    RoundRect(cr, -24, -46, 48, 52, 10);
    Paint(cr, gold, 1.4);
    Col ink = Hex(0x6A4010);
    RoundRect(cr, -16, -30, 12, 8, 2);
    RoundRect(cr, 4, -30, 12, 8, 2);
    Fill(cr, ink);
    RoundRect(cr, -12, -12, 24, 10, 3);
    Fill(cr, ink);
    for (int i = 0; i < 4; ++i) {
        cairo_move_to(cr, -9 + i * 6, -12);
        cairo_line_to(cr, -9 + i * 6, -2);
    }
    // The mouth is filled dark first, then four gold lines split it into teeth.
    Stroke(cr, gold, 1.4);
    cairo_arc(cr, 0, 18, 4, 0, 2 * kPi);
    Paint(cr, Hex(0x2E9A58), 0.8);
    Gloss(cr, -6, -26, 14, 18, kPi * 1.0, kPi * 1.4, 2.0, 0.5);
}

// A carved wooden mask with slanted eyes, painted stripes, a red forehead line, a nose and a
// toothed mouth; the variant is ignored.
void Mask(cairo_t* cr, int) {
    Col c = Hex(0x8A5228);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, -48);
    Curve(cr, 34, -48, 34, 10, 16, 40);
    Curve(cr, 8, 50, -8, 50, -16, 40);
    Curve(cr, -34, 10, -34, -48, 0, -48);
    cairo_close_path(cr);
    Paint(cr, c, 1.5);
    // The loop draws each eye and its pair of cheek stripes for the right side (s = 1) and
    // mirrored for the left (s = -1).
    for (int s = -1; s <= 1; s += 2) {
        Poly(cr, {s * 6.0, -16, s * 22.0, -20, s * 20.0, -8, s * 8.0, -8});
        Fill(cr, Hex(0x1A1008));
        cairo_move_to(cr, s * 10, 0);
        cairo_line_to(cr, s * 22, 10);
        cairo_move_to(cr, s * 10, 8);
        cairo_line_to(cr, s * 20, 18);
        Stroke(cr, Hex(0xE8E0D0), 2.2);
    }
    cairo_move_to(cr, 0, -44);
    cairo_line_to(cr, 0, -24);
    Stroke(cr, red, 3.5);
    Poly(cr, {-4, -6, 4, -6, 6, 12, -6, 12});
    Paint(cr, Dark(c, 0.85), 1.0);
    RoundRect(cr, -12, 22, 24, 8, 3);
    Fill(cr, Hex(0x1A1008));
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, -6 + i * 6, 22);
        cairo_line_to(cr, -6 + i * 6, 30);
    }
    Stroke(cr, Hex(0xE8E0D0), 1.6);
}

// A torch: a slightly slanted wooden handle, a wrapped head and a flame; the variant is ignored.
void Torch(cairo_t* cr, int) {
    cairo_new_path(cr);
    cairo_move_to(cr, 2, 50);
    cairo_line_to(cr, -2, -10);
    PaintStroke(cr, Hex(0x7A4A26), 8);
    RoundRect(cr, -9, -22, 18, 16, 4);
    Paint(cr, Hex(0x6A5A3E), 1.2);
    cairo_move_to(cr, -9, -16);
    cairo_line_to(cr, 9, -12);
    Stroke(cr, Hex(0x3A2E1E), 1.0);
    cairo_move_to(cr, 0, -50);
    Curve(cr, 14, -40, 14, -22, 0, -20);
    Curve(cr, -14, -22, -12, -36, -2, -40);
    Curve(cr, -4, -44, -2, -48, 0, -50);
    // The flame's gradient goes from orange at the tip (y = -50) to near white at its base (y =
    // -20), so it is hottest next to the torch head.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, -50, 0, -20);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 0.55, 0.1);
    cairo_pattern_add_color_stop_rgb(g, 0.6, 1, 0.85, 0.3);
    cairo_pattern_add_color_stop_rgb(g, 1, 1, 0.98, 0.8);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// A curved banana with a ridge line, a stalk at the left and a dark tip at the right; the variant
// is ignored.
void Banana(cairo_t* cr, int) {
    Col c = Hex(0xF2D040);
    cairo_new_path(cr);
    cairo_move_to(cr, -44, -18);
    Curve(cr, -30, 26, 24, 30, 46, -8);
    Curve(cr, 24, 12, -24, 10, -38, -22);
    cairo_close_path(cr);
    Paint(cr, c, 1.3);
    cairo_move_to(cr, -38, -14);
    Curve(cr, -20, 14, 20, 18, 40, -4);
    Stroke(cr, WithA(Dark(c, 0.7), 0.6), 1.0);
    RoundRect(cr, -48, -26, 10, 8, 2);
    Paint(cr, Hex(0x6A5A2A), 1.0);
    cairo_arc(cr, 46, -8, 3, 0, 2 * kPi);
    Fill(cr, Hex(0x3A2A14));
}

// Half a coconut seen from the side, cut face up, with husk fibres, a shell rim and white flesh;
// the variant is ignored.
void Coconut(cairo_t* cr, int) {
    cairo_new_path(cr);
    // Angles 0 to pi give the lower half because y grows downwards; close_path adds the flat top
    // edge.
    cairo_arc(cr, 0, 0, 40, 0, kPi);
    cairo_close_path(cr);
    Paint(cr, Hex(0x6A4222), 1.4);
    // Nine fibre strokes lie every 0.1 pi between 0.1 pi and 0.9 pi, from radius 24 to 38.
    for (int i = 0; i < 9; ++i) {
        double a = kPi * (0.1 + 0.1 * i);
        cairo_move_to(cr, std::cos(a) * 24, std::sin(a) * 24);
        cairo_line_to(cr, std::cos(a) * 38, std::sin(a) * 38);
    }
    Stroke(cr, Hex(0x4A2C14), 1.0);
    Ellipse(cr, 0, 0, 40, 9);
    Paint(cr, Hex(0x5A3A1E), 1.2);
    Ellipse(cr, 0, 0, 34, 6.5);
    Paint(cr, Hex(0xF6F2E8), 0.8, 0.4);
}

// A snake: body as a thick shaded tube with a yellow stripe, a head, an eye and a forked red
// tongue; the variant is ignored.
void Snake(cairo_t* cr, int) {
    Col c = Hex(0x4E9A38);
    cairo_new_path(cr);
    cairo_move_to(cr, -46, 30);
    Curve(cr, -20, 46, -6, 20, -14, 6);
    Curve(cr, -22, -10, -4, -30, 14, -20);
    Curve(cr, 30, -10, 22, 10, 34, 14);
    PaintStroke(cr, c, 10);
    cairo_move_to(cr, -40, 32);
    Curve(cr, -20, 42, -8, 20, -15, 6);
    Curve(cr, -22, -8, -4, -26, 13, -17);
    Stroke(cr, WithA(Hex(0xE8D040), 0.7), 2.0);
    Ellipse(cr, 38, 14, 10, 7);
    Paint(cr, c, 1.2);
    cairo_arc(cr, 40, 11, 1.8, 0, 2 * kPi);
    Fill(cr, Hex(0x101010));
    cairo_move_to(cr, 47, 16);
    cairo_line_to(cr, 52, 16);
    cairo_line_to(cr, 55, 13);
    cairo_move_to(cr, 52, 16);
    cairo_line_to(cr, 55, 19);
    Stroke(cr, red, 1.2);
}

// A frog: folded hind legs and front legs, a round body with a pale belly, bulging eyes and a
// smile; the variant is ignored.
void Frog(cairo_t* cr, int) {
    Col c = Hex(0x5CB83C);
    cairo_new_path(cr);
    // The legs are stroked before the body, so it covers where they join.
    for (int s = -1; s <= 1; s += 2) {
        cairo_move_to(cr, s * 18, 18);
        Curve(cr, s * 44, 14, s * 44, 40, s * 20, 36);
        PaintStroke(cr, c, 9);
        cairo_move_to(cr, s * 14, 10);
        cairo_line_to(cr, s * 24, 34);
        PaintStroke(cr, c, 6);
    }
    Ellipse(cr, 0, 12, 26, 22);
    Paint(cr, c, 1.3);
    Ellipse(cr, 0, 18, 16, 12);
    // An outline width of 0 and contrast 0.4 give the belly only a soft gradient with no visible
    // ink edge.
    Paint(cr, Hex(0xD8E890), 0.0, 0.4);
    for (int s = -1; s <= 1; s += 2) {
        cairo_arc(cr, s * 14, -10, 9, 0, 2 * kPi);
        Paint(cr, c, 1.2);
        cairo_arc(cr, s * 14, -10, 5.5, 0, 2 * kPi);
        Fill(cr, Hex(0xE8C020));
        Ellipse(cr, s * 14, -10, 1.8, 4.5);
        Fill(cr, Hex(0x101010));
    }
    cairo_move_to(cr, -10, 8);
    Curve(cr, -4, 12, 4, 12, 10, 8);
    Stroke(cr, Ink(c), 1.2);
}

// A butterfly with upper and lower wings on both sides, pale spots, a body and antennae. Variant 1
// is orange; any other value is blue.
void Butterfly(cairo_t* cr, int v) {
    Col c = v == 1 ? Hex(0xE88A28) : Hex(0x2E8AD8);
    cairo_new_path(cr);
    for (int s = -1; s <= 1; s += 2) {
        cairo_move_to(cr, 0, -4);
        Curve(cr, s * 20, -44, s * 52, -40, s * 44, -10);
        Curve(cr, s * 40, 2, s * 16, 4, 0, 0);
        cairo_close_path(cr);
        Paint(cr, c, 1.4);
        cairo_move_to(cr, 0, 2);
        Curve(cr, s * 30, 0, s * 40, 30, s * 22, 34);
        Curve(cr, s * 10, 36, s * 4, 20, 0, 6);
        cairo_close_path(cr);
        // The lower wing is darkened to 85% so it reads as lying behind the upper wing.
        Paint(cr, Dark(c, 0.85), 1.3);
        cairo_arc(cr, s * 30, -22, 5, 0, 2 * kPi);
        Fill(cr, Hex(0xF8F0D8));
        cairo_arc(cr, s * 18, 20, 3.5, 0, 2 * kPi);
        Fill(cr, Hex(0xF8F0D8));
    }
    Ellipse(cr, 0, 2, 3.5, 20);
    Paint(cr, Hex(0x2A2018), 0.8);
    cairo_move_to(cr, -1, -16);
    Curve(cr, -4, -28, -10, -34, -14, -36);
    cairo_move_to(cr, 1, -16);
    Curve(cr, 4, -28, 10, -34, 14, -36);
    Stroke(cr, Hex(0x2A2018), 1.0);
}

// A cut gem: the outline is painted, then flat facets are laid over it in lighter and darker tones
// and finished with a white glint. The variant picks red, green or blue by v % 3.
void Gem(cairo_t* cr, int v) {
    static const uint32_t cols[] = {0xD8203A, 0x20A860, 0x2A6AE0};
    Col c = Hex(cols[v % 3]);
    cairo_new_path(cr);
    Poly(cr, {-40, -10, -22, -34, 22, -34, 40, -10, 0, 40});
    Paint(cr, c, 1.4);
    // Facets get lighter towards the upper left (table and top-left crown) and darker towards the
    // lower right, matching the light direction used by Paint.
    Poly(cr, {-22, -34, -10, -10, 10, -10, 22, -34});
    Fill(cr, Light(c, 0.35));
    Poly(cr, {-40, -10, -10, -10, 0, 40});
    Fill(cr, Dark(c, 0.8));
    Poly(cr, {40, -10, 10, -10, 0, 40});
    Fill(cr, Dark(c, 0.6));
    Poly(cr, {-22, -34, -40, -10, -10, -10});
    Fill(cr, Light(c, 0.15));
    Poly(cr, {-14, -28, -6, -28, -12, -16});
    Fill(cr, Hex(0xFFFFFF, 0.8));
}

// A clay vase with two handles, a dark band with a zigzag pattern, a dark mouth and a highlight;
// the variant is ignored.
void Vase(cairo_t* cr, int) {
    Col c = Hex(0xC0683A);
    cairo_new_path(cr);
    for (int s = -1; s <= 1; s += 2) {
        cairo_move_to(cr, s * 12, -36);
        Curve(cr, s * 30, -38, s * 34, -20, s * 22, -10);
        PaintStroke(cr, c, 5);
    }
    cairo_move_to(cr, -12, -44);
    cairo_line_to(cr, 12, -44);
    cairo_line_to(cr, 10, -30);
    Curve(cr, 34, -20, 36, 20, 12, 38);
    cairo_line_to(cr, 14, 46);
    cairo_line_to(cr, -14, 46);
    cairo_line_to(cr, -12, 38);
    Curve(cr, -36, 20, -34, -20, -10, -30);
    cairo_close_path(cr);
    Paint(cr, c, 1.4);
    cairo_rectangle(cr, -26, -6, 52, 10);
    Fill(cr, Hex(0x2A1A10, 0.85));
    // Five open zigzag peaks 10 units apart are built with close set to false, then stroked
    // together in one call.
    for (int i = 0; i < 5; ++i) {
        Poly(cr, {-22.0 + i * 10, 4, -17.0 + i * 10, -4, -12.0 + i * 10, 4}, false);
    }
    Stroke(cr, Hex(0xE8C890), 1.4);
    Ellipse(cr, 0, -44, 12, 3);
    Fill(cr, Hex(0x3A2014));
    Gloss(cr, -4, 6, 20, 24, kPi * 1.0, kPi * 1.35, 2.2, 0.45);
}

// A gold amulet on a chain: a round medallion with a green stone, a ring of studs and a bail with
// a hole; the variant is ignored.
void Amulet(cairo_t* cr, int) {
    cairo_new_path(cr);
    cairo_move_to(cr, -22, -46);
    Curve(cr, -18, -30, -10, -24, 0, -22);
    Curve(cr, 10, -24, 18, -30, 22, -46);
    // Clears any dash pattern the caller's context might carry, so the chain strokes solid.
    cairo_set_dash(cr, nullptr, 0, 0);
    Stroke(cr, Hex(0xB08A30), 2.2);
    cairo_arc(cr, 0, 8, 28, 0, 2 * kPi);
    Paint(cr, gold, 1.4);
    cairo_arc(cr, 0, 8, 17, 0, 2 * kPi);
    Paint(cr, Hex(0x2AA07A), 1.0);
    for (int i = 0; i < 8; ++i) {
        double a = i * kPi / 4;
        // Eight studs every 45 degrees at radius 22.5, midway between the stone's edge (17) and
        // the medallion's edge (28).
        cairo_arc(cr, std::cos(a) * 22.5, 8 + std::sin(a) * 22.5, 1.8, 0, 2 * kPi);
        Fill(cr, Dark(gold, 0.6));
    }
    Gloss(cr, 0, 8, 11, 11, kPi * 1.1, kPi * 1.5, 2, 0.7);
    cairo_arc(cr, 0, -22, 5, 0, 2 * kPi);
    Hole(cr, 0, -22, 2.5);
    Paint(cr, gold, 0.9);
}

// A wooden deck bucket: staves wider at the top, two iron hoops, a rope handle over it.
void Bucket(cairo_t* cr, int) {
    // The rope handle is stroked before the body so the body covers both of its ends.
    Col w = Hex(0xA8743E);
    cairo_new_path(cr);
    cairo_move_to(cr, -30, -22);
    Curve(cr, -26, -60, 26, -60, 30, -22);
    PaintStroke(cr, pal::rope, 5);
    cairo_move_to(cr, -34, -24);
    cairo_line_to(cr, 34, -24);
    cairo_line_to(cr, 24, 44);
    cairo_line_to(cr, -24, 44);
    cairo_close_path(cr);
    Paint(cr, w, 1.3);
    for (double x : {-18.0, -6.0, 6.0, 18.0}) {
        cairo_move_to(cr, x, -22);
        cairo_line_to(cr, x * 0.72, 42);
    }
    Stroke(cr, Dark(w, 0.55), 1.0);
    for (double y : {-12.0, 28.0}) {
        // Each hoop's half-width follows the sides, which narrow from 34 at y = -24 to 24 at y =
        // 44, and is set 1 unit inside them. For example, y = -12 gives about 31.2 and y = 28
        // about 25.4.
        double half = 33 - (y + 24) * 10 / 68;
        RoundRect(cr, -half, y, 2 * half, 6, 2);
        Paint(cr, iron, 1.0);
    }
    Ellipse(cr, 0, -24, 34, 7);
    Paint(cr, Dark(w, 0.45), 1.2);
}

// A pineapple: a scaled golden fruit under a crown of stiff leaves.
void Pineapple(cairo_t* cr, int) {
    Col leaf = Hex(0x3E8A34);
    cairo_new_path(cr);
    for (int i = -3; i <= 3; ++i) {
        // Seven leaves fan out 0.28 rad apart. The middle one is 34 long, and each step outward is
        // 4 shorter, down to 22 for the outer pair.
        double a = i * 0.28, len = 34 - std::abs(i) * 4;
        cairo_move_to(cr, -5 + i * 2, -12);
        cairo_line_to(cr, i * 3 + std::sin(a) * len, -12 - std::cos(a) * len);
        cairo_line_to(cr, 5 + i * 2, -12);
        cairo_close_path(cr);
        // Odd i, negative ones included (i % 2 is -1 there), get the plain leaf colour, and even i
        // the lighter one, so neighbouring leaves alternate.
        Paint(cr, i % 2 ? leaf : Light(leaf, 0.2), 1.0);
    }
    Ellipse(cr, 0, 20, 24, 30);
    Paint(cr, Hex(0xD8A030), 1.4);
    cairo_save(cr);
    Ellipse(cr, 0, 20, 24, 30);
    // Clipping to the fruit keeps the crossing diagonals inside it. The clip consumes the path and
    // is undone by the cairo_restore below.
    cairo_clip(cr);
    // Each k adds one line down-right and one down-left, 10 units apart; the crossings form the
    // diamond pattern of scales.
    for (int k = -5; k <= 5; ++k) {
        cairo_move_to(cr, k * 10 - 30, -14);
        cairo_line_to(cr, k * 10 + 30, 54);
        cairo_move_to(cr, k * 10 + 30, -14);
        cairo_line_to(cr, k * 10 - 30, 54);
    }
    Stroke(cr, Hex(0x8A5A1A, 0.8), 1.4);
    cairo_restore(cr);
}

// A scarab carved in green stone and gold: round back split in two, a small head, six legs.
void Scarab(cairo_t* cr, int) {
    // The legs are drawn first, each as its own PaintStroke, so the body and head painted
    // afterwards cover their inner ends.
    Col c = Hex(0x2A8A70);
    cairo_new_path(cr);
    for (int s = -1; s <= 1; s += 2)
        for (int k = 0; k < 3; ++k) {
            double y = -6 + k * 16;
            cairo_move_to(cr, s * 14, y);
            cairo_line_to(cr, s * 34, y - 8 + k * 8);
            cairo_line_to(cr, s * 40, y + 4 + k * 6);
            PaintStroke(cr, Dark(gold, 0.7), 4);
        }
    Ellipse(cr, 0, 8, 24, 30);
    Paint(cr, c, 1.4);
    cairo_move_to(cr, 0, -18);
    cairo_line_to(cr, 0, 38);
    Stroke(cr, Dark(c, 0.5), 2);
    cairo_arc(cr, 0, -28, 12, 0, 2 * kPi);
    Paint(cr, gold, 1.2);
    Gloss(cr, -8, 2, 8, 14, kPi * 1.1, kPi * 1.5, 2, 0.6);
}

// A gold coin with an inner rim ring, an embossed star and a strong highlight; the variant is
// ignored.
void Coin(cairo_t* cr, int) {
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 46, 0, 2 * kPi);
    Paint(cr, Hex(0xE8B020), 1.6);
    cairo_arc(cr, 0, 0, 36, 0, 2 * kPi);
    Stroke(cr, Dark(gold, 0.62), 1.4);
    cairo_new_path(cr);
    // Each point is 144 degrees (4 pi / 5) after the last, starting straight up, so five points
    // joined in order trace a pentagram in one sub-path.
    for (int i = 0; i < 5; ++i) {
        double a = -kPi / 2 + i * 4 * kPi / 5;
        if (i == 0)
            cairo_move_to(cr, std::cos(a) * 24, std::sin(a) * 24);
        else
            cairo_line_to(cr, std::cos(a) * 24, std::sin(a) * 24);
    }
    cairo_close_path(cr);
    Fill(cr, Dark(gold, 0.7));
    Gloss(cr, 0, 0, 38, 38, kPi * 1.1, kPi * 1.45, 2.5, 0.75);
}

// ---------------------------------------------------------------- scenery props
void Crate(cairo_t* cr, int v) {
    // A wooden crate of horizontal planks with side battens, a diagonal brace and corner nails.
    // Variant 1 uses darker wood.
    Col c = v == 1 ? Hex(0x8C6A40) : Hex(0xA2763E);
    cairo_new_path(cr);
    cairo_rectangle(cr, -48, -48, 96, 96);
    Paint(cr, c, 1.6, 0.6);
    for (int i = 1; i < 4; ++i) {
        cairo_move_to(cr, -48, -48 + i * 24);
        cairo_line_to(cr, 48, -48 + i * 24);
    }
    Stroke(cr, Dark(c, 0.55), 1.2);
    // The battens sit at the left and right edges, 10 units wide, and are painted over the plank
    // lines.
    for (double x : {-48.0, 38.0}) {
        cairo_rectangle(cr, x, -48, 10, 96);
        Paint(cr, Dark(c, 0.85), 1.2);
    }
    cairo_move_to(cr, -38, -44);
    cairo_line_to(cr, 38, 44);
    // The brace goes corner to corner between the battens as an 8-unit shaded tube.
    PaintStroke(cr, Dark(c, 0.85), 8);
    for (auto [x, y] : {std::pair{-43.0, -43.0}, {43.0, -43.0}, {-43.0, 43.0}, {43.0, 43.0}}) {
        cairo_arc(cr, x, y, 1.8, 0, 2 * kPi);
        Fill(cr, Hex(0x2A2420));
    }
}

// A barrel with bulging sides, curved stave lines, four iron hoops and a lighter top; the variant
// is ignored.
void Barrel(cairo_t* cr, int) {
    Col c = Hex(0x8E5A2C);
    cairo_new_path(cr);
    cairo_move_to(cr, -34, -46);
    Curve(cr, -46, -20, -46, 20, -34, 46);
    cairo_line_to(cr, 34, 46);
    Curve(cr, 46, 20, 46, -20, 34, -46);
    cairo_close_path(cr);
    Paint(cr, c, 1.6);
    for (double x : {-22.0, -8.0, 6.0, 20.0}) {
        cairo_move_to(cr, x * 0.86, -46);
        Curve(cr, x * 1.15, -16, x * 1.15, 16, x * 0.86, 46);
    }
    Stroke(cr, Dark(c, 0.55), 1.0);
    for (double y : {-34.0, -22.0, 22.0, 34.0}) {
        // Hoops are wider nearer the middle to follow the bulge. For example, y = +-34 gives about
        // 37.8 and y = +-22 about 39.7, against 34 at the ends.
        double w = 36 + 7 * (1 - std::abs(y) / 46);
        RoundRect(cr, -w, y - 3.5, 2 * w, 7, 2);
        Paint(cr, Hex(0x4E4A46), 1.0);
    }
    Ellipse(cr, 0, -46, 34, 7);
    Paint(cr, Light(c, 0.1), 1.3);
}

// A burlap sack with a gathered top, a rope tie and two fold lines; the variant is ignored.
void Sack(cairo_t* cr, int) {
    Col c = Hex(0xBFA070);
    cairo_new_path(cr);
    cairo_move_to(cr, -10, -36);
    Curve(cr, -40, -24, -50, 30, -30, 44);
    cairo_line_to(cr, 34, 44);
    Curve(cr, 50, 30, 40, -24, 10, -36);
    cairo_close_path(cr);
    Paint(cr, c, 1.5);
    Poly(cr, {-10, -36, -18, -50, 0, -42, 18, -50, 10, -36});
    Paint(cr, c, 1.2);
    cairo_move_to(cr, -12, -34);
    cairo_line_to(cr, 12, -34);
    PaintStroke(cr, rope, 4);
    cairo_move_to(cr, -20, -10);
    Curve(cr, -10, 0, -16, 20, -24, 30);
    cairo_move_to(cr, 14, -14);
    Curve(cr, 20, 10, 26, 20, 22, 36);
    Stroke(cr, WithA(Dark(c, 0.6), 0.6), 1.2);
}

// A coiled rope of four stacked loops with a loose end; the variant is ignored.
void RopeCoil(cairo_t* cr, int) {
    cairo_new_path(cr);
    // Each loop is 7 units higher, 5 units narrower and 2 units flatter than the one below. Each
    // is stroked on its own, so upper loops overlap lower ones.
    for (int i = 0; i < 4; ++i) {
        Ellipse(cr, 0, 10 - i * 7, 44 - i * 5, 18 - i * 2);
        PaintStroke(cr, rope, 8);
    }
    cairo_move_to(cr, 20, -14);
    Curve(cr, 36, -30, 46, -20, 50, -40);
    PaintStroke(cr, rope, 7);
}

// A treasure chest with a box, gold bands, a lock plate and keyhole. Variant 1 is open, with the
// lid raised behind a heap of gold; any other value is closed with a domed lid.
void Chest(cairo_t* cr, int v) {
    Col c = Hex(0x8A4E26);
    cairo_new_path(cr);
    // In the open variant the raised lid and the gold are drawn first, so the box painted next
    // covers their lower edges.
    if (v == 1) { // open with gold
        cairo_move_to(cr, -46, -6);
        cairo_line_to(cr, -40, -46);
        Curve(cr, -20, -58, 20, -58, 40, -46);
        cairo_line_to(cr, 46, -6);
        cairo_close_path(cr);
        Paint(cr, Dark(c, 0.8), 1.5);
        cairo_move_to(cr, -44, -4);
        Curve(cr, -30, -30, 30, -30, 44, -4);
        cairo_close_path(cr);
        Paint(cr, gold, 1.2);
        for (int i = 0; i < 9; ++i) {
            // Nine coins sit 7.5 units apart. Each is raised 5 units per step of i % 3, and the
            // middle four are raised 6 more. For example, i = 4 gives y = -10 - 5 - 6 = -21.
            cairo_arc(cr, -30 + i * 7.5, -10 - (i % 3) * 5 - (i > 2 && i < 7 ? 6 : 0), 5, 0, 2 * kPi);
            Paint(cr, gold, 0.9);
        }
    }
    cairo_rectangle(cr, -46, -4, 92, 48);
    Paint(cr, c, 1.6);
    // The closed lid is painted after the box so it sits on top of it.
    if (v != 1) {
        cairo_move_to(cr, -46, -4);
        Curve(cr, -40, -40, 40, -40, 46, -4);
        cairo_close_path(cr);
        Paint(cr, Light(c, 0.08), 1.6);
    }
    for (double x : {-34.0, 30.0}) {
        // When open, the two bands cover only the box, 48 units from y = -4. When closed, they
        // start at y = -30 and run 74 units, over the lid too.
        cairo_rectangle(cr, x, v == 1 ? -4 : -30, 6, v == 1 ? 48 : 74);
        Paint(cr, Hex(0xC8A040), 1.0);
    }
    cairo_rectangle(cr, -46, -6, 92, 7);
    Paint(cr, Hex(0xC8A040), 1.0);
    RoundRect(cr, -7, 2, 14, 16, 3);
    Paint(cr, gold, 1.0);
    cairo_arc(cr, 0, 8, 2, 0, 2 * kPi);
    Fill(cr, Hex(0x1A1208));
}

} // namespace

using Fn = void (*)(cairo_t*, int);
// Maps each prop kind to its painter. It is built once, on first use, as a function-local static,
// and returned by reference. Being a std::map, it iterates in sorted key order.
static const std::map<std::string, Fn>& Registry() {
    static const std::map<std::string, Fn> r = {
        {"Key", Key},
        {"Compass", Compass},
        {"Lantern", Lantern},
        {"Anchor", Anchor},
        {"Bottle", Bottle},
        {"Skull", Skull},
        {"Feather", Feather},
        {"Spyglass", Spyglass},
        {"Hourglass", Hourglass},
        {"Dagger", Dagger},
        {"Hook", Hook},
        {"Shell", Shell},
        {"Starfish", Starfish},
        {"Crab", Crab},
        {"Boot", Boot},
        {"Hat", Hat},
        {"Pipe", Pipe},
        {"Bell", Bell},
        {"Fish", Fish},
        {"Cutlass", Cutlass},
        {"Candle", Candle},
        {"Ring", Ring},
        {"Goblet", Goblet},
        {"Dice", Dice},
        {"Scroll", Scroll},
        {"Pistol", Pistol},
        {"Crown", Crown},
        {"Book", Book},
        {"Spectacles", Spectacles},
        {"Mug", Mug},
        {"Quill", Quill},
        {"Horseshoe", Horseshoe},
        {"Idol", Idol},
        {"Mask", Mask},
        {"Torch", Torch},
        {"Banana", Banana},
        {"Coconut", Coconut},
        {"Snake", Snake},
        {"Frog", Frog},
        {"Butterfly", Butterfly},
        {"Gem", Gem},
        {"Vase", Vase},
        {"Amulet", Amulet},
        {"Bucket", Bucket},
        {"Pineapple", Pineapple},
        {"Scarab", Scarab},
        {"coin", Coin},
        {"crate", Crate},
        {"barrel", Barrel},
        {"sack", Sack},
        {"ropecoil", RopeCoil},
        {"chest", Chest},
    };
    return r;
}

bool HasProp(const std::string& kind) {
    // Reports whether a painter is registered for the kind, matching the exact, case-sensitive
    // name.
    return Registry().count(kind) != 0;
}

// Lists the kinds whose names start with an upper-case ASCII letter, in sorted order. Lower-case
// entries such as the coin and the scenery props are left out.
std::vector<std::string> FindableKinds() {
    std::vector<std::string> v;
    for (auto& [k, f] : Registry())
        if (!k.empty() && k[0] >= 'A' && k[0] <= 'Z')
            v.push_back(k);
    return v;
}

// Draws one prop of the given kind at a placement and leaves the context's state as it found it.
// It throws std::runtime_error for a kind that is not registered.
void DrawProp(cairo_t* cr, const std::string& kind, const Place& p) {
    auto it = Registry().find(kind);
    if (it == Registry().end())
        throw std::runtime_error("unknown prop " + kind);
    // The placement transform is applied in this order: move to (p.x, p.y), rotate p.rot degrees,
    // then scale. With flip set, the mirror applies in the already rotated frame.
    cairo_save(cr);
    cairo_translate(cr, p.x, p.y);
    cairo_rotate(cr, p.rot * kPi / 180);
    // Painters draw in a 100-unit box, so size is the on-screen width of that box. For example,
    // p.size = 60 gives s = 0.6, and the coin's radius of 46 becomes 27.6 px.
    double s = p.size / 100.0;
    cairo_scale(cr, p.flip ? -s : s, s);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Any path left in the caller's context is dropped, so a painter's first shape does not join
    // or fill with it.
    cairo_new_path(cr);
    // The painter gets p.variant unchanged; painters that use it pick colours or a form from it.
    it->second(cr, p.variant);
    // Undoes the transform and line join, so the next prop starts from the caller's own state.
    cairo_restore(cr);
}

} // namespace art
