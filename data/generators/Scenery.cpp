/*
 * Paints the background scenery of a scene onto a cairo context: sky and sea gradients, clouds, a
 * three-masted ship, islands with palms, leaves, plank and stone walls, and gulls. Every function
 * wraps its drawing in cairo_save/cairo_restore, so translations, scales, clips and sources set
 * inside do not reach the caller. The functions that take an Rng draw from it as they go, so the
 * order and arguments of the calls set how many values each consumes and therefore what every
 * later piece looks like. Sea builds on VGradient and Island places its trees with Palm.
 */
#include "Scenery.h"

#include <cmath>

namespace art {

// The gradient runs along y from the rectangle's top to its bottom, so each stop's offset is a
// fraction of h. The save/restore keeps the gradient from staying as the caller's source, and the
// pattern is released once the fill is done.
void VGradient(cairo_t* cr, double x, double y, double w, double h, const std::vector<Stop>& stops) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
    for (auto& s : stops)
        cairo_pattern_add_color_stop_rgba(g, s.at, s.c.r, s.c.g, s.c.b, s.c.a);
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(g);
}

void Cloud(cairo_t* cr, Rng& rng, double cx, double cy, double w, double h, const Col& lit,
           const Col& shade) {
    // Wider clouds get more puffs, e.g. w = 200 gives 7 + 5 = 12.
    int n = 7 + static_cast<int>(w / 40);
    struct Puff {
        double x, y, r;
    };
    std::vector<Puff> puffs;
    for (int i = 0; i < n; ++i) {
        // Puff centres are evenly spaced across the width, at the middle of n equal slots, then
        // jittered sideways.
        double t = (i + 0.5) / n;
        double x = cx - w / 2 + t * w + rng.Range(-8, 8);
        // sin(t·π) is 0 at the ends and 1 in the middle, so the radius grows from about 0.35h at
        // the edges to 0.8h at the centre before the random 0.8–1.15 factor.
        double bulge = std::sin(t * kPi);
        double r = h * (0.35 + 0.45 * bulge) * rng.Range(0.8, 1.15);
        // Lifting each centre by 0.6r sets every puff's bottom at cy + 0.3h + 0.4r, so larger
        // puffs tower higher while all bottoms stay close together.
        puffs.push_back({x, cy + h * 0.3 - r * 0.6, r});
    }
    cairo_save(cr);
    cairo_new_path(cr);
    for (auto& p : puffs) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, p.x, p.y, p.r, 0, 2 * kPi);
    }
    // This strip, inset 0.2h at each side, fills the gaps between the puff bottoms so the cloud
    // has a solid base.
    cairo_rectangle(cr, cx - w / 2 + h * 0.2, cy, w - h * 0.4, h * 0.3);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, cy - h, 0, cy + h * 0.3);
    cairo_pattern_add_color_stop_rgba(g, 0, lit.r, lit.g, lit.b, lit.a);
    cairo_pattern_add_color_stop_rgba(g, 1, shade.r, shade.g, shade.b, shade.a);
    cairo_set_source(cr, g);
    // All circles and the strip form one path filled once with the winding rule, so overlaps merge
    // into a single shape. The lit-to-shade gradient then spans the whole cloud instead of
    // darkening where puffs overlap.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // soft highlights on the top puffs
    for (auto& p : puffs) {
        cairo_new_path(cr);
        // Each highlight is a smaller circle (0.55r) shifted up and left inside its puff, faded by
        // the lit colour's alpha.
        cairo_arc(cr, p.x - p.r * 0.25, p.y - p.r * 0.3, p.r * 0.55, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.10 * lit.a);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void Sea(cairo_t* cr, Rng& rng, double y0, double y1, double w, const Col& top, const Col& bottom,
         double glintX, const Col& glint) {
    VGradient(cr, 0, y0, w, y1 - y0, {{0, top}, {1, bottom}});
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The stroke count scales with the band's area, e.g. a band 200 tall and 900 wide gives 200
    // wave marks.
    int n = static_cast<int>((y1 - y0) * w / 900);
    for (int i = 0; i < n; ++i) {
        double t = rng.Uni();
        // Squaring t packs the marks toward y0. Half of them land in the top quarter of the band.
        double y = y0 + (y1 - y0) * t * t;
        // persp runs from 0.2 at y0 to 1.2 at y1. It scales length, arch height and line width, so
        // marks near y0 are short and thin.
        double persp = 0.2 + (y - y0) / (y1 - y0);
        // The x range runs 20 px past both edges, so marks can be cut off at the sides instead of
        // stopping short of them.
        double x = rng.Range(-20, w + 20);
        double len = rng.Range(6, 22) * persp * 1.6;
        cairo_new_path(cr);
        cairo_move_to(cr, x - len / 2, y);
        cairo_curve_to(cr, x - len / 4, y - 1.5 * persp, x + len / 4, y - 1.5 * persp, x + len / 2, y);
        cairo_set_line_width(cr, 0.8 + persp * 1.4);
        bool light = rng.Chance(0.5);
        Col c = light ? Light(Mix(top, bottom, t), 0.25) : Dark(Mix(top, bottom, t), 0.75);
        cairo_set_source_rgba(cr, c.r, c.g, c.b, 0.5);
        cairo_stroke(cr);
    }
    // A negative glintX turns the glint off. Otherwise 90 streaks are scattered around that x over
    // the top three quarters of the band.
    if (glintX >= 0) {
        for (int i = 0; i < 90; ++i) {
            double t = rng.Uni();
            double y = y0 + 2 + (y1 - y0) * 0.75 * t;
            // As t grows, the streaks widen their spread from ±12 to ±82 px, get shorter and fade
            // to zero alpha at t = 1, forming a column that broadens away from y0.
            double spread = 12 + 70 * t;
            double x = glintX + rng.Range(-spread, spread);
            double len = rng.Range(8, 30) * (1 - 0.5 * t);
            cairo_new_path(cr);
            cairo_move_to(cr, x - len / 2, y);
            cairo_line_to(cr, x + len / 2, y);
            cairo_set_line_width(cr, 1 + 2 * t);
            cairo_set_source_rgba(cr, glint.r, glint.g, glint.b, glint.a * (1 - t) * rng.Range(0.4, 1));
            cairo_stroke(cr);
        }
    }
    cairo_restore(cr);
}

// The ship is drawn in local units with the waterline near y = 0, masts reaching up to -215 and
// the bowsprit toward +x. s scales it and flip mirrors it through a negative x scale. Parts are
// painted back to front, ending with the hull so it covers the mast feet and sail bottoms.
void Ship(cairo_t* cr, double x, double y, double s, const ShipStyle& st, bool flip) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, flip ? -s : s, s);
    // In silhouette mode every part is filled flat with the hull colour, ignoring c and ol.
    // Otherwise ol is passed on to Paint.
    auto paint = [&](const Col& c, double ol = 1.3) {
        if (st.silhouette)
            Fill(cr, st.hull);
        else
            Paint(cr, c, ol);
    };
    // masts
    const double mx[3] = {-70, 10, 80};
    const double mh[3] = {170, 215, 160};
    for (int i = 0; i < 3; ++i) {
        cairo_rectangle(cr, mx[i] - 3, -mh[i], 6, mh[i]);
        paint(Hex(0x5A3A20), 1.0);
    }
    // bowsprit
    Poly(cr, {120, -40, 185, -78, 187, -73, 124, -32});
    paint(Hex(0x5A3A20), 1.0);
    // sails: three per mast, bellied
    for (int i = 0; i < 3; ++i) {
        // Each mast carries three sails, each 0.24h tall, starting 0.27h apart from 12 units below
        // the masthead, which leaves thin gaps between them.
        double h = mh[i];
        for (int k = 0; k < 3; ++k) {
            double top = -h + 12 + k * h * 0.27, bot = top + h * 0.24;
            // The expression works out to 38 + 6k, plus 6 on the middle mast, so lower sails are
            // wider. For example, the middle mast's bottom sail has half = 38 + 12 + 6 = 56.
            double half = 38 - k * -6 - (i == 1 ? -6 : 0);
            cairo_new_path(cr);
            cairo_move_to(cr, mx[i] - half, top);
            cairo_line_to(cr, mx[i] + half, top);
            cairo_curve_to(cr, mx[i] + half + 8, top + (bot - top) * 0.5, mx[i] + half + 6, bot,
                           mx[i] + half + 2, bot);
            cairo_line_to(cr, mx[i] - half - 2, bot);
            cairo_curve_to(cr, mx[i] - half + 4, bot, mx[i] - half + 8, top + (bot - top) * 0.5, mx[i] - half,
                           top);
            cairo_close_path(cr);
            paint(st.sail, 1.1);
        }
    }
    // jib
    Poly(cr, {14, -200, 180, -74, 20, -70});
    paint(Dark(st.sail, 0.95), 1.0);
    // flags
    for (int i = 0; i < 3; ++i) {
        Poly(cr, {mx[i], -mh[i] - 2, mx[i] - 26, -mh[i] + 4, mx[i], -mh[i] + 12});
        paint(st.flag, 0.8);
    }
    // hull
    cairo_new_path(cr);
    // The hull outline starts at the raised stern on the left, runs along the deck at -40 up to
    // the bow at +150, then curves down to a flat keel at y = 6.
    cairo_move_to(cr, -150, -62);
    cairo_line_to(cr, -108, -58);
    cairo_line_to(cr, -100, -40);
    cairo_line_to(cr, 130, -40);
    cairo_line_to(cr, 150, -54);
    cairo_curve_to(cr, 140, -10, 110, 0, 80, 6);
    cairo_line_to(cr, -110, 6);
    cairo_curve_to(cr, -130, 0, -145, -30, -150, -62);
    cairo_close_path(cr);
    paint(st.hull, 1.6);
    // Trim wales, gunports and the stern cabin are skipped in silhouette mode, so the silhouette
    // stays a single flat tone.
    if (!st.silhouette) {
        for (double yy : {-34.0, -14.0}) {
            cairo_move_to(cr, -140, yy - 8);
            cairo_curve_to(cr, -60, yy, 60, yy, 140, yy - 12);
            Stroke(cr, st.trim, 2.2 * s + 0.8);
        }
        // Seven gunports sit 30 units apart, from x = -92 to x = 88.
        for (int i = 0; i < 7; ++i) {
            RoundRect(cr, -92 + i * 30, -28, 10, 9, 2);
            Fill(cr, Hex(0x1C120C));
        }
        // A raised block at the stern end, opposite the bowsprit, is capped by a trim-coloured
        // strip along its top.
        Poly(cr, {-150, -62, -146, -84, -106, -80, -108, -58});
        Paint(cr, st.hull, 1.2);
        cairo_rectangle(cr, -146, -84, 40, 5);
        Fill(cr, st.trim);
    }
    cairo_restore(cr);
}

// y is the waterline, where the sand ellipse is centred, and h is the height of the hills above
// it. Forest dabs and palm count scale with w.
void Island(cairo_t* cr, Rng& rng, double cx, double y, double w, double h, bool volcano) {
    cairo_save(cr);
    // sand rim
    Ellipse(cr, cx, y, w / 2, h * 0.16);
    Paint(cr, Hex(0xE8CF8E), 1.2);
    // hills
    cairo_new_path(cr);
    cairo_move_to(cr, cx - w * 0.44, y);
    // The volcano is a symmetric cone with a flat top 0.12w wide at y - h. The other shape is a
    // lopsided hump that peaks left of centre.
    if (volcano) {
        cairo_curve_to(cr, cx - w * 0.3, y - h * 0.3, cx - w * 0.12, y - h * 0.9, cx - w * 0.06, y - h);
        cairo_line_to(cr, cx + w * 0.06, y - h);
        cairo_curve_to(cr, cx + w * 0.12, y - h * 0.9, cx + w * 0.3, y - h * 0.3, cx + w * 0.44, y);
    } else {
        cairo_curve_to(cr, cx - w * 0.35, y - h * 0.7, cx - w * 0.1, y - h * 0.95, cx + w * 0.02,
                       y - h * 0.8);
        cairo_curve_to(cr, cx + w * 0.15, y - h * 0.65, cx + w * 0.3, y - h * 0.6, cx + w * 0.44, y);
    }
    cairo_close_path(cr);
    Paint(cr, volcano ? Hex(0x6E7A4A) : Hex(0x4E9A48), 1.4);
    if (volcano) {
        Ellipse(cr, cx, y - h, w * 0.06, h * 0.03);
        Fill(cr, Hex(0x3A2A22));
    }
    // forest dabs
    for (int i = 0; i < static_cast<int>(w / 10); ++i) {
        // Dabs spread over the middle 80% of the width. Their upper limit follows a sine hump, so
        // they stay near the shore at the ends and rise to at most 0.35h on a volcano or 0.6h on a
        // hill.
        double t = rng.Uni();
        double xx = cx - w * 0.4 + t * w * 0.8;
        double top = volcano ? y - h * 0.35 * std::sin(t * kPi) : y - h * 0.6 * std::sin(t * kPi);
        double yy = rng.Range(top + 4, y - 4);
        Ellipse(cr, xx, yy, rng.Range(4, 9) * w / 300, rng.Range(3, 6) * w / 300);
        Fill(cr, WithA(rng.Chance(0.5) ? Hex(0x2E7A36) : Hex(0x6AB85A), 0.6));
    }
    // One palm per 90 px plus one, e.g. w = 300 gives 4. Each stands just above the waterline and
    // is 0.45–0.65h tall.
    int palms = static_cast<int>(w / 90) + 1;
    for (int i = 0; i < palms; ++i)
        Palm(cr, rng, cx - w * 0.36 + rng.Uni() * w * 0.72, y - h * 0.06, h * rng.Range(0.45, 0.65),
             rng.Range(-0.5, 0.5));
    cairo_restore(cr);
}

// The leaf lies along +x in a frame rotated by angle degrees, clockwise in cairo's y-down space.
// It runs from the origin to len, with two curves giving a half-width of roughly 0.75·width.
void Leaf(cairo_t* cr, double x, double y, double angle, double len, double width, const Col& c) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle * kPi / 180);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, len * 0.3, -width, len * 0.75, -width * 0.8, len, 0);
    cairo_curve_to(cr, len * 0.75, width * 0.8, len * 0.3, width, 0, 0);
    cairo_close_path(cr);
    Paint(cr, c, 1.1);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, len * 0.95, 0);
    Stroke(cr, WithA(Light(c, 0.35), 0.7), 1.0);
    // Five vein pairs at t = 1/6 … 5/6 angle forward by 0.08·len. They are scaled by sin(t·π), so
    // the middle veins are longest, and all are collected into one path stroked once.
    for (int i = 1; i < 6; ++i) {
        double t = i / 6.0;
        cairo_move_to(cr, len * t, 0);
        cairo_line_to(cr, len * (t + 0.08), -width * 0.6 * std::sin(t * kPi));
        cairo_move_to(cr, len * t, 0);
        cairo_line_to(cr, len * (t + 0.08), width * 0.6 * std::sin(t * kPi));
    }
    Stroke(cr, WithA(Dark(c, 0.6), 0.5), 0.8);
    cairo_restore(cr);
}

void Palm(cairo_t* cr, Rng& rng, double x, double y, double h, double lean, const Col& leaf) {
    cairo_save(cr);
    // The crown sits h above the base and is pushed sideways by 0.45·lean·h.
    double tx = x + lean * h * 0.45, ty = y - h;
    // trunk: segmented
    int segs = 9;
    // Segments are painted from the crown down, so each lower segment overlaps the end of the one
    // above. at() adds a sideways bow of lean·0.12h·sin(t·π), which is zero at both ends.
    for (int i = segs - 1; i >= 0; --i) {
        double t0 = static_cast<double>(i) / segs, t1 = static_cast<double>(i + 1) / segs;
        auto at = [&](double t, double& px, double& py) {
            px = x + (tx - x) * t + lean * h * 0.12 * std::sin(t * kPi);
            py = y + (ty - y) * t;
        };
        double ax, ay, bx, by;
        at(t0, ax, ay);
        at(t1, bx, by);
        // The half-width tapers from 0.05h at the base, and each segment's top edge is narrowed to
        // 0.85 of it, giving a stepped, ringed trunk.
        double wd = h * (0.05 - 0.02 * t0);
        Poly(cr, {ax - wd, ay, ax + wd, ay, bx + wd * 0.85, by, bx - wd * 0.85, by});
        Paint(cr, Hex(0x8A6A44), 1.0);
    }
    // fronds
    for (int i = 0; i < 7; ++i) {
        // Seven fronds fan from -170° to -8°, across the top, since -90° points straight up in
        // cairo. Each gets ±8° jitter.
        double a = -170 + i * 27 + rng.Range(-8, 8);
        double len = h * rng.Range(0.42, 0.55);
        // droop is 0 for a frond pointing straight up and near 1 for one lying flat. For example,
        // a = -170 gives 0.89, so the tip bends down by 0.35·len·droop.
        double droop = (std::abs(a + 90) / 90.0);
        cairo_save(cr);
        cairo_translate(cr, tx, ty);
        cairo_rotate(cr, a * kPi / 180);
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, len * 0.4, -len * 0.12, len * 0.8, len * 0.1 * droop, len, len * 0.35 * droop);
        cairo_curve_to(cr, len * 0.7, len * 0.25 * droop + len * 0.06, len * 0.35, len * 0.12, 0, 0);
        cairo_close_path(cr);
        Paint(cr, Mix(leaf, Hex(0x2A5A2A), rng.Range(0, 0.4)), 1.0);
        for (int k = 1; k < 8; ++k) {
            double t = k / 8.0;
            double px = len * t, py = len * 0.2 * droop * t * t - len * 0.04 * std::sin(t * kPi);
            cairo_move_to(cr, px, py);
            cairo_line_to(cr, px + len * 0.05, py + len * 0.12);
        }
        Stroke(cr, WithA(Dark(leaf, 0.5), 0.6), 1.0);
        cairo_restore(cr);
    }
    // Three small dark circles are clustered just below the crown, sized at 0.028h.
    for (int i = 0; i < 3; ++i) {
        cairo_arc(cr, tx - 5 + i * 5, ty + 5 + (i % 2) * 3, h * 0.028, 0, 2 * kPi);
        Paint(cr, Hex(0x6A4A22), 0.8);
    }
    cairo_restore(cr);
}

void Planks(cairo_t* cr, Rng& rng, double x, double y, double w, double h, double board, bool vertical,
            const Col& c) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    double len = vertical ? w : h;
    // Boards lie side by side across the rectangle: along x when vertical, along y otherwise.
    // Their count is rounded up and the clip trims the last one. For example, w = 250 with board =
    // 60 gives 5 boards, the fifth cut to 10 px.
    int n = static_cast<int>(std::ceil(len / board));
    for (int i = 0; i < n; ++i) {
        Col bc = Mix(c, rng.Chance(0.5) ? Light(c, 0.2) : Dark(c, 0.8), rng.Range(0, 0.5));
        double p = (vertical ? x : y) + i * board;
        if (vertical)
            cairo_rectangle(cr, p, y, board, h);
        else
            cairo_rectangle(cr, x, p, w, board);
        Paint(cr, bc, 1.2, 0.5);
        // grain
        for (int k = 0; k < 5; ++k) {
            double off = rng.Range(0.15, 0.85) * board;
            cairo_new_path(cr);
            if (vertical) {
                double gx = p + off;
                cairo_move_to(cr, gx, y);
                // Each grain line steps 40 px at a time with ±1.2 px wobble. The last step can run
                // past the rectangle, where the clip cuts it.
                for (double t = y; t < y + h; t += 40)
                    cairo_line_to(cr, gx + rng.Range(-1.2, 1.2), t + 40);
            } else {
                double gy = p + off;
                cairo_move_to(cr, x, gy);
                for (double t = x; t < x + w; t += 40)
                    cairo_line_to(cr, t + 40, gy + rng.Range(-1.2, 1.2));
            }
            Stroke(cr, WithA(Dark(bc, 0.6), rng.Range(0.15, 0.35)), rng.Range(0.6, 1.3));
        }
        // Half the boards get a knot, an ellipse stretched along the board's length.
        if (rng.Chance(0.5)) {
            double kx = vertical ? p + board * rng.Range(0.3, 0.7) : rng.Range(x, x + w);
            double ky = vertical ? rng.Range(y, y + h) : p + board * rng.Range(0.3, 0.7);
            Ellipse(cr, kx, ky, vertical ? 2.5 : 5, vertical ? 5 : 2.5);
            Fill(cr, WithA(Dark(bc, 0.5), 0.6));
        }
        // nails at the ends
        cairo_arc(cr, vertical ? p + board / 2 : x + 8, vertical ? y + 8 : p + board / 2, 1.4, 0, 2 * kPi);
        // This draws one dark dot per board, 8 px in from its top or left edge.
        Fill(cr, Hex(0x2A2420, 0.7));
    }
    cairo_restore(cr);
}

void Stones(cairo_t* cr, Rng& rng, double x, double y, double w, double h, double bw, double bh,
            const Col& c) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    // Rows are rounded up so the wall covers h. Odd rows shift left by half a block to form a
    // running bond, and the clip trims overhanging blocks.
    int rows = static_cast<int>(std::ceil(h / bh));
    for (int r = 0; r < rows; ++r) {
        double off = (r % 2) ? -bw / 2 : 0;
        for (double xx = x + off; xx < x + w; xx += bw) {
            // Each block keeps a bw pitch but its width shrinks to 85–100%. Together with the 1.5
            // px inset on each side, this leaves mortar gaps of uneven width.
            double ww = bw * rng.Range(0.85, 1.0);
            Col sc = Mix(c, rng.Chance(0.5) ? Light(c, 0.18) : Dark(c, 0.82), rng.Range(0, 0.6));
            RoundRect(cr, xx + 1.5, y + r * bh + 1.5, ww - 3, bh - 3, 4);
            Paint(cr, sc, 1.3, 0.7);
            for (int k = 0; k < 3; ++k) {
                Ellipse(cr, xx + rng.Range(6, ww - 6), y + r * bh + rng.Range(5, bh - 5), rng.Range(1, 3),
                        rng.Range(1, 2.5));
                Fill(cr, WithA(Dark(sc, 0.6), 0.35));
            }
            // A quarter of the blocks get a crack that zigzags down from near the top to three
            // quarters of the block height.
            if (rng.Chance(0.25)) {
                double cx0 = xx + rng.Range(8, ww - 8), cy0 = y + r * bh + 4;
                cairo_move_to(cr, cx0, cy0);
                cairo_line_to(cr, cx0 + rng.Range(-6, 6), cy0 + bh * 0.4);
                cairo_line_to(cr, cx0 + rng.Range(-8, 8), cy0 + bh * 0.75);
                Stroke(cr, WithA(Dark(sc, 0.45), 0.7), 1.0);
            }
        }
    }
    cairo_restore(cr);
}

// The gull is an M-shaped pair of arcs 20 units wide, scaled by s about (x, y).
void Gull(cairo_t* cr, double x, double y, double s, const Col& c) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, s, s);
    cairo_new_path(cr);
    cairo_move_to(cr, -10, 0);
    cairo_curve_to(cr, -6, -5, -2, -4, 0, 0);
    cairo_curve_to(cr, 2, -4, 6, -5, 10, 0);
    // The transform is restored before stroking. The path keeps its scaled shape, but the 1.6 line
    // width is taken in the caller's units and is not multiplied by s.
    cairo_restore(cr);
    Stroke(cr, c, 1.6);
}

} // namespace art
