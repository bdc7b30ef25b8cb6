// The interface pictures: button strips (one loop of four cells: normal, pressed, hover,
// disabled), checkbox strips (loop 0 unchecked, loop 1 checked), slider and scroll-bar parts,
// list and edit backgrounds, the nine-part dialog frame (three cells by three loops), the panels
// and ribbons of the scene screens, the progress bar (loop 0 empty, loop 1 full), the cursors,
// the power-up pictures and the particle sprites. One style throughout: carved warm wood, gold
// trim and parchment.
#include "Jobs.h"
#include "Props.h"
#include "Scenery.h"

#include <cmath>

namespace art {

namespace {

// The order of these values is the cell order of every four-cell strip, because the strip
// callbacks turn the cell index straight into a State: cell 0 normal, 1 pressed, 2 hover, 3
// disabled.
enum State { kNormal, kPressed, kHover, kDisabled };

// The grey level weights red, green and blue as 0.3, 0.59 and 0.11. The colour is then mixed with
// that grey at 0.85, and its alpha is kept.
Col Grey(const Col& c) {
    double l = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
    return Mix(c, Col{l, l, l, c.a}, 0.85);
}

// Shades one base colour for a button state. Pressed goes darker and hover lighter. Disabled is
// first greyed and then lightened a little. Normal, and any other value, returns the colour
// unchanged.
Col StateCol(const Col& c, State s) {
    switch (s) {
    case kPressed:
        return Dark(c, 0.82);
    case kHover:
        return Light(c, 0.16);
    case kDisabled:
        return Light(Grey(c), 0.1);
    default:
        return c;
    }
}

// Shared palette used by every writer below.
const Col kGoldTrim = Hex(0xE0B048);
const Col kWood = Hex(0x8A5530);
const Col kParch = Hex(0xF0E0B4);
const Col kInkBrown = Hex(0x3A2210);

// A lozenge button face in a w x h cell (w, h without the 2-pixel margin).
void ButtonFace(cairo_t* cr, double w, double h, const Col& tint, State s) {
    // When pressed, the rim, body, gloss and rivets all move down 1.5 px while the drop shadow
    // stays put, so the face seems to sink into its shadow.
    double dy = s == kPressed ? 1.5 : 0;
    // The corner radius follows the height. For the large 52 px button r is about 21.8, and the
    // inset body uses r - 3, about 18.8.
    double r = h * 0.42;
    // drop shadow
    RoundRect(cr, 3, 5, w - 6, h - 6, r);
    // The shadow is lighter when pressed, which goes with the face moving down onto it.
    Fill(cr, Hex(0x000000, s == kPressed ? 0.18 : 0.32));
    // gold rim
    RoundRect(cr, 2, 2 + dy, w - 4, h - 6, r);
    Paint(cr, StateCol(kGoldTrim, s), 1.4);
    // body
    RoundRect(cr, 5, 5 + dy, w - 10, h - 12, r - 3);
    Paint(cr, StateCol(tint, s), 1.0, 1.2);
    // gloss on the upper half
    cairo_save(cr);
    RoundRect(cr, 5, 5 + dy, w - 10, h - 12, r - 3);
    cairo_clip(cr);
    // The gradient runs over the upper 55% of the body height and fades from the gloss alpha to
    // nothing. For h = 52 the body is 40 px tall, so the gloss covers about 22 px.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 5 + dy, 0, 5 + dy + (h - 12) * 0.55);
    // Gloss strength depends on the state: 0.12 when disabled, 0.42 on hover, 0.3 otherwise.
    double ga = s == kDisabled ? 0.12 : (s == kHover ? 0.42 : 0.3);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.95, ga);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 0.95, 0.0);
    cairo_set_source(cr, g);
    RoundRect(cr, 8, 6 + dy, w - 16, (h - 12) * 0.55, r - 5);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Because of the clip, only the inner half of this 3 px dark stroke shows, which gives a
    // sunken inner shadow.
    if (s == kPressed) {
        RoundRect(cr, 5, 5 + dy, w - 10, h - 12, r - 3);
        Stroke(cr, Hex(0x000000, 0.35), 3);
    }
    cairo_restore(cr);
    // rivets
    for (double x : {10.0 + r * 0.3, w - 10 - r * 0.3}) {
        cairo_arc(cr, x, h / 2 - 3 + dy, 2.2, 0, 2 * kPi);
        Paint(cr, StateCol(kGoldTrim, s), 0.8);
    }
    // Hover adds a light outline over the rim, drawn after everything else so that it lies on top.
    if (s == kHover) {
        RoundRect(cr, 2, 2 + dy, w - 4, h - 6, r);
        Stroke(cr, Hex(0xFFF2B0, 0.8), 1.6);
    }
}

// Draws `frames` cells of w x h side by side, calling draw for each state, at `scale` times the
// pixels (ScaledImg).
Img Strip(int w, int h, int cells, int loops, const std::function<void(cairo_t*, int cell, int loop)>& draw,
          int scale = 1) {
    // The picture is `cells` cells wide and `loops` cells tall. Cell c of loop l occupies the
    // rectangle (c*w, l*h, w, h), and the scale factor is handed to ScaledImg.
    Img img = ScaledImg(w * cells, h * loops, scale);
    Ctx cr(img);
    for (int l = 0; l < loops; ++l)
        for (int c = 0; c < cells; ++c) {
            // Each cell is clipped to its own rectangle and moved to a local origin, so `draw`
            // works in 0..w x 0..h and cannot spill into a neighbour. The restore undoes both
            // before the next cell.
            cairo_save(cr);
            cairo_rectangle(cr, c * w, l * h, w, h);
            cairo_clip(cr);
            cairo_translate(cr, c * w, l * h);
            draw(cr, c, l);
            cairo_restore(cr);
        }
    return img;
}

// Round icon button with a picture drawn by `icon` in a 100-unit box.
void RoundButton(cairo_t* cr, double d, State s, const Col& tint, const std::function<void(cairo_t*)>& icon) {
    // d is the diameter and c both the radius and the centre coordinate. dy sinks the face 1.5 px
    // when pressed, as in ButtonFace.
    double dy = s == kPressed ? 1.5 : 0, c = d / 2;
    cairo_arc(cr, c + 1, c + 3, c - 3, 0, 2 * kPi);
    Fill(cr, Hex(0x000000, 0.3));
    cairo_arc(cr, c, c - 1 + dy, c - 3, 0, 2 * kPi);
    Paint(cr, StateCol(kGoldTrim, s), 1.4);
    cairo_arc(cr, c, c - 1 + dy, c - 8, 0, 2 * kPi);
    Paint(cr, StateCol(tint, s), 1.0, 1.2);
    cairo_save(cr);
    cairo_translate(cr, c, c - 1 + dy);
    // The icon's 100-unit box, centred on the origin, is scaled to d - 22 px. For d = 64 that
    // gives k = 0.42, so the box becomes 42 px across the 48 px body.
    double k = (d - 22) / 100.0;
    cairo_scale(cr, k, k);
    icon(cr);
    cairo_restore(cr);
    // The grey veil is drawn after the icon, so a disabled button dims its picture as well as its
    // body.
    if (s == kDisabled) {
        cairo_arc(cr, c, c - 1 + dy, c - 8, 0, 2 * kPi);
        Fill(cr, Hex(0x808080, 0.45));
    }
    Gloss(cr, c, c - 1 + dy, c - 12, c - 12, kPi * 1.1, kPi * 1.5, 2.2, s == kHover ? 0.7 : 0.45);
    if (s == kHover) {
        cairo_arc(cr, c, c - 1 + dy, c - 3, 0, 2 * kPi);
        Stroke(cr, Hex(0xFFF2B0, 0.85), 1.6);
    }
}

// A carved wooden panel with gold edge.
void WoodPanel(cairo_t* cr, Rng& rng, double x, double y, double w, double h, double r) {
    // The shadow is offset by (3, 4), and the rim is drawn 2 px narrower and 3 px shorter than the
    // given box so the shadow shows on the right and below.
    RoundRect(cr, x + 3, y + 4, w - 4, h - 4, r);
    Fill(cr, Hex(0x000000, 0.35));
    RoundRect(cr, x, y, w - 2, h - 3, r);
    Paint(cr, kGoldTrim, 1.5);
    cairo_save(cr);
    // The planks fill the whole box but are clipped to the inner rounded rectangle, 5 px in from
    // the rim. A dark line then covers the seam between wood and gold.
    RoundRect(cr, x + 5, y + 5, w - 12, h - 13, r - 3);
    cairo_clip(cr);
    Planks(cr, rng, x, y, w, h, 26, false, kWood);
    cairo_restore(cr);
    RoundRect(cr, x + 5, y + 5, w - 12, h - 13, r - 3);
    Stroke(cr, Hex(0x2A1608, 0.8), 1.5);
}

// Builds a ragged outline: 11 points per side, each pulled inward by a random 0..4 px, going along
// the top, down the right, back along the bottom and up the left.
void Parchment(cairo_t* cr, Rng& rng, double x, double y, double w, double h) {
    cairo_move_to(cr, x, y + 4);
    for (double t = 0; t <= 1.0; t += 0.1)
        cairo_line_to(cr, x + w * t, y + rng.Range(0, 4));
    for (double t = 0; t <= 1.0; t += 0.1)
        cairo_line_to(cr, x + w - rng.Range(0, 4), y + h * t);
    for (double t = 1.0; t >= 0; t -= 0.1)
        cairo_line_to(cr, x + w * t, y + h - rng.Range(0, 4));
    for (double t = 1.0; t >= 0; t -= 0.1)
        cairo_line_to(cr, x + rng.Range(0, 4), y + h * t);
    cairo_close_path(cr);
    // The outline is copied so that the same ragged shape can serve again as the clip for the edge
    // darkening after it has been painted.
    cairo_path_t* p = cairo_copy_path(cr);
    Paint(cr, kParch, 1.2, 0.5);
    cairo_save(cr);
    cairo_append_path(cr, p);
    cairo_clip(cr);
    // The radial gradient is transparent out to 0.3 of the shorter side and reaches alpha 0.45 at
    // 0.75 of the longer side, so the edges and corners of the sheet brown while the middle stays
    // light.
    cairo_pattern_t* g = cairo_pattern_create_radial(x + w / 2, y + h / 2, std::min(w, h) * 0.3, x + w / 2,
                                                     y + h / 2, std::max(w, h) * 0.75);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.6, 0.4, 0.15, 0);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.6, 0.4, 0.15, 0.45);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
    cairo_path_destroy(p);
}

// ---------------------------------------------------------------- icons (100-unit box)
void IconBulb(cairo_t* cr) { // hint: a glowing spyglass-eye / light bulb
    // All icons draw about the origin inside a box of roughly ±50 units; RoundButton places that
    // origin on the button centre.
    Glow(cr, 0, -6, 44, Hex(0xFFF0A0, 0.6));
    cairo_arc(cr, 0, -8, 24, 0, 2 * kPi);
    Paint(cr, Hex(0xFFE070), 1.5);
    RoundRect(cr, -12, 14, 24, 18, 3);
    Paint(cr, Hex(0xB0B4B8), 1.2);
    Gloss(cr, -6, -14, 10, 10, kPi * 1.1, kPi * 1.6, 2.5, 0.8);
}
void IconMenu(cairo_t* cr) {
    for (int i = 0; i < 3; ++i) {
        RoundRect(cr, -26, -22 + i * 17, 52, 10, 5);
        Paint(cr, kParch, 1.2);
    }
}
void IconMap(cairo_t* cr) {
    Poly(cr, {-34, -24, -12, -30, 12, -22, 34, -28, 34, 26, 12, 32, -12, 24, -34, 30});
    Paint(cr, kParch, 1.3, 0.6);
    cairo_move_to(cr, -22, 14);
    cairo_curve_to(cr, -10, -10, 8, 16, 18, -8);
    // The dash of 4 on and 3 off gives the trail. It is cleared right after the stroke because the
    // dash setting stays on the context and would otherwise dash the cross and anything drawn
    // later.
    cairo_set_dash(cr, (const double[]){4, 3}, 2, 0);
    Stroke(cr, Hex(0x8A3020), 2);
    cairo_set_dash(cr, nullptr, 0, 0);
    // Two crossing strokes near the end of the trail.
    cairo_move_to(cr, 14, -14);
    cairo_line_to(cr, 24, -4);
    cairo_move_to(cr, 24, -14);
    cairo_line_to(cr, 14, -4);
    Stroke(cr, Hex(0xC02020), 3);
}
void IconChest(cairo_t* cr) {
    DrawProp(cr, "chest", {0, 2, 74});
}
void IconRestart(cairo_t* cr) {
    // The arc leaves a gap between 1.4π and 1.8π. The triangle that follows sits at that gap as
    // the arrowhead.
    cairo_arc(cr, 0, 0, 24, -kPi * 0.2, kPi * 1.4);
    PaintStroke(cr, kParch, 9);
    Poly(cr, {14, -30, 30, -16, 10, -10});
    Paint(cr, kParch, 1.2);
}
void IconSkip(cairo_t* cr) {
    // Two play triangles side by side at x -24..0 and 0..24, then a bar at x 24..31.
    for (double x : {-24.0, 0.0}) {
        Poly(cr, {x, -24, x + 24, 0, x, 24});
        Paint(cr, kParch, 1.2);
    }
    cairo_rectangle(cr, 24, -24, 7, 48);
    Paint(cr, kParch, 1.2);
}

void WriteButtons(Out& o) {
    struct Tint {
        const char* name;
        Col c;
    };
    // Three tints times three sizes give nine strip files, named button_<tint>_<size>.png.
    const Tint tints[] = {{"gold", Hex(0xB8741E)}, {"sea", Hex(0x1E7A8A)}, {"coral", Hex(0xB03A2E)}};
    struct Size {
        const char* name;
        int w, h;
    };
    const Size sizes[] = {{"large", 200, 52}, {"medium", 150, 42}, {"small", 100, 34}};
    for (auto& t : tints)
        for (auto& sz : sizes) {
            o.PngScaled(
                std::string("images/gui/button_") + t.name + "_" + sz.name + ".png",
                [&](int scale) {
                    return Strip(
                        sz.w, sz.h, 4, 1,
                        [&](cairo_t* cr, int c, int) {
                            // The cell index doubles as the state, following the order of State.
                            ButtonFace(cr, sz.w, sz.h, t.c, static_cast<State>(c));
                        },
                        scale);
                },
                4, 1, false, "button: normal, pressed, hover, disabled");
        }
    struct Icon {
        const char* name;
        void (*f)(cairo_t*);
        Col tint;
    };
    // Six round 64 px icon buttons. Each pairs an icon drawer with the body tint under it.
    const Icon icons[] = {{"hint", IconBulb, Hex(0x1E6A7A)},       {"menu", IconMenu, Hex(0x8A4A24)},
                          {"map", IconMap, Hex(0x8A4A24)},         {"powerups", IconChest, Hex(0x1E6A7A)},
                          {"restart", IconRestart, Hex(0x8A4A24)}, {"skip", IconSkip, Hex(0x8A4A24)}};
    for (auto& ic : icons) {
        o.PngScaled(
            std::string("images/gui/button_round_") + ic.name + ".png",
            [&](int scale) {
                return Strip(
                    64, 64, 4, 1,
                    [&](cairo_t* cr, int c, int) {
                        RoundButton(cr, 64, static_cast<State>(c), ic.tint, ic.f);
                    },
                    scale);
            },
            4, 1, false, "round icon button: normal, pressed, hover, disabled");
    }
}

void WriteInputs(Out& o) {
    // checkbox: 4 cells (states) x 2 loops (unchecked, checked)
    const auto cb = [&](int scale) {
        return Strip(
            32, 32, 4, 2,
            [](cairo_t* cr, int c, int l) {
                State s = static_cast<State>(c);
                RoundRect(cr, 3, 4, 26, 26, 6);
                Fill(cr, Hex(0x000000, 0.3));
                RoundRect(cr, 2, 2, 26, 26, 6);
                Paint(cr, StateCol(kGoldTrim, s), 1.3);
                // Only the parchment box moves down 1 px when pressed. The gold rim stays where it
                // is.
                RoundRect(cr, 6, 6 + (s == kPressed ? 1 : 0), 18, 18, 4);
                Paint(cr, StateCol(kParch, s), 1.0, 0.5);
                if (l == 1) {
                    // The tick runs from the box's left side out past its top-right corner to (27,
                    // 4), so it overflows the box as a drawn check mark. When disabled it is grey.
                    cairo_move_to(cr, 8, 15);
                    cairo_line_to(cr, 14, 22);
                    cairo_line_to(cr, 27, 4);
                    PaintStroke(cr, s == kDisabled ? Hex(0x707070) : Hex(0x2E8A3A), 4.5);
                }
                if (s == kHover) {
                    RoundRect(cr, 2, 2, 26, 26, 6);
                    Stroke(cr, Hex(0xFFF2B0, 0.9), 1.5);
                }
            },
            scale);
    };
    o.PngScaled("images/gui/checkbox.png", cb, 4, 2, false,
                "checkbox: 4 states; loop 0 unchecked, loop 1 checked");

    // slider track: loop 0 the empty groove, loop 1 the filled groove
    const auto track = [&](int scale) {
        // One cell wide and two loops tall, 220 x 20 each. Loop 0 darkens the groove, and loop 1
        // fills it with a gold bar and a gloss.
        return Strip(
            220, 20, 1, 2,
            [](cairo_t* cr, int, int l) {
                RoundRect(cr, 2, 4, 216, 13, 6.5);
                Paint(cr, Hex(0x4A2A14), 1.2);
                if (l == 1) {
                    RoundRect(cr, 4, 6, 212, 9, 4.5);
                    Paint(cr, Hex(0xE8B030), 0.8);
                    Gloss(cr, 110, 12, 100, 4, kPi * 1.05, kPi * 1.95, 1.2, 0.5);
                } else {
                    RoundRect(cr, 4, 6, 212, 9, 4.5);
                    Fill(cr, Hex(0x1E1008, 0.6));
                }
            },
            scale);
    };
    o.PngScaled("images/gui/slider_track.png", track, 1, 2, false, "slider bar: loop 0 empty, loop 1 filled");
    const auto thumb = [&](int scale) {
        return Strip(
            24, 34, 4, 1,
            [](cairo_t* cr, int c, int) {
                State s = static_cast<State>(c);
                // A pentagon pointing down, tip at (11, 30) under a flat top, with a grip line
                // down its middle. The shadow copy is offset by about (1, 3).
                Poly(cr, {3, 5, 21, 5, 21, 24, 12, 32, 3, 24});
                Fill(cr, Hex(0x000000, 0.3));
                Poly(cr, {2, 2, 20, 2, 20, 22, 11, 30, 2, 22});
                Paint(cr, StateCol(kGoldTrim, s), 1.3);
                cairo_move_to(cr, 11, 6);
                cairo_line_to(cr, 11, 20);
                Stroke(cr, Hex(0x6A4A10, 0.7), 1.5);
            },
            scale);
    };
    o.PngScaled("images/gui/slider_thumb.png", thumb, 4, 1, false, "slider thumb: 4 states");

    // scroll bar: up, down, thumb (4 states each) and the track
    for (int dir = 0; dir < 2; ++dir) {
        // dir 0 writes the up arrow and dir 1 the down arrow. The inner callback captures dir by
        // value, so each cell sees the direction of its own file.
        const auto b = [&](int scale) {
            return Strip(
                25, 25, 4, 1,
                [dir](cairo_t* cr, int c, int) {
                    State s = static_cast<State>(c);
                    RoundRect(cr, 1.5, 1.5, 22, 22, 5);
                    Paint(cr, StateCol(kWood, s), 1.2);
                    // The base row is y0 and the tip row y1. For dir 0 the base is at 16 and the
                    // tip at 9, so the triangle points up; dir 1 swaps them.
                    double y0 = dir ? 9 : 16, y1 = dir ? 16 : 9;
                    Poly(cr, {7, y0, 18, y0, 12.5, y1});
                    Paint(cr, StateCol(kGoldTrim, s), 1.0);
                },
                scale);
        };
        o.PngScaled(dir ? "images/gui/scroll_down.png" : "images/gui/scroll_up.png", b, 4, 1, false,
                    "scroll-bar arrow button: 4 states");
    }
    const auto st = [&](int scale) {
        return Strip(
            25, 50, 4, 1,
            [](cairo_t* cr, int c, int) {
                State s = static_cast<State>(c);
                RoundRect(cr, 3, 2, 19, 46, 8);
                Paint(cr, StateCol(kGoldTrim, s), 1.2);
                // Three grip lines at y 19, 25 and 31, centred on the 50 px thumb.
                for (int i = 0; i < 3; ++i) {
                    cairo_move_to(cr, 8, 19 + i * 6);
                    cairo_line_to(cr, 17, 19 + i * 6);
                }
                Stroke(cr, Hex(0x6A4A10, 0.7), 1.4);
            },
            scale);
    };
    o.PngScaled("images/gui/scroll_thumb.png", st, 4, 1, false, "scroll-bar thumb: 4 states");
    // The track is a single fixed 25 x 200 picture drawn once, unlike the scaled strips above.
    Img tr(25, 200);
    {
        Ctx cr(tr);
        RoundRect(cr, 6, 1, 13, 198, 6);
        Paint(cr, Hex(0x4A2A14), 1.2, 0.6);
        RoundRect(cr, 9, 4, 7, 192, 3.5);
        Fill(cr, Hex(0x1E1008, 0.5));
    }
    o.Png("images/gui/scroll_track.png", tr, 1, 1, false, "scroll-bar track");

    // list and edit backgrounds
    Rng rng("gui:inputs");
    Img list(300, 200);
    {
        Ctx cr(list);
        RoundRect(cr, 1, 1, 298, 198, 8);
        Paint(cr, Hex(0xE8D4A4), 1.4, 0.4);
        RoundRect(cr, 4, 4, 292, 192, 6);
        Stroke(cr, Hex(0x8A6A3A, 0.6), 1.0);
    }
    o.Png("images/gui/listbox_back.png", list, 1, 1, false, "list background");
    Img edit(260, 34);
    {
        Ctx cr(edit);
        RoundRect(cr, 1, 2, 258, 31, 8);
        Fill(cr, Hex(0x000000, 0.25));
        RoundRect(cr, 1, 1, 258, 30, 8);
        Paint(cr, kGoldTrim, 1.2);
        RoundRect(cr, 4, 4, 252, 24, 6);
        Paint(cr, Hex(0xF4E8C8), 0.8, 0.3);
    }
    o.Png("images/gui/edit_back.png", edit, 1, 1, false, "text entry background");
}

// Nine-part dialog frame: 3 x 3 cells of 48 px; the centre and edge cells stretch.
void WriteDialogFrames(Out& o) {
    // Two variants, plain and dark. Each seeds its own Rng, so the planks differ between them, and
    // only the plain one gets the parchment inset.
    for (int dark = 0; dark < 2; ++dark) {
        // 144 = 3 x 48, the three-by-three grid of nine cells.
        Img img(144, 144);
        {
            Ctx cr(img);
            Rng rng(dark ? "gui:frame:dark" : "gui:frame");
            RoundRect(cr, 2, 2, 140, 140, 22);
            Paint(cr, kGoldTrim, 1.6);
            // This rounded rectangle, 8 px in, becomes the clip for the planks and is then redrawn
            // for the dark edge line.
            RoundRect(cr, 8, 8, 128, 128, 17);
            cairo_save(cr);
            cairo_clip(cr);
            Planks(cr, rng, 0, 0, 144, 144, 24, false, dark ? Hex(0x4A2A18) : kWood);
            cairo_restore(cr);
            RoundRect(cr, 8, 8, 128, 128, 17);
            Stroke(cr, Hex(0x2A1608), 1.5);
            if (!dark) {
                // parchment inset; its edges are straight across the middle cells so they stretch
                // cleanly, and it is flat (no light gradient) so the tiled centre shows no seams
                RoundRect(cr, 20, 20, 104, 104, 10);
                Fill(cr, kParch);
                RoundRect(cr, 20, 20, 104, 104, 10);
                Stroke(cr, Hex(0x8A6A3A, 0.8), 1.4);
            }
            // One rivet per corner cell, at 14 and 130, so the rivets stay in the parts that do
            // not stretch.
            for (double x : {14.0, 130.0})
                for (double y : {14.0, 130.0}) {
                    cairo_arc(cr, x, y, 3.2, 0, 2 * kPi);
                    Paint(cr, kGoldTrim, 0.9);
                }
        }
        o.Png(dark ? "images/gui/dialog_frame_dark.png" : "images/gui/dialog_frame.png", img, 3, 3, false,
              "nine-part frame: corners fixed, edges and centre stretch");
    }
}

void WriteScenePanels(Out& o) {
    // One seed for all the panels. Apart from the frame, each later panel continues the same
    // random sequence in the order drawn below.
    Rng rng("gui:panels");
    // hidden-object screen: a frame around the playing area (12..603 x 12..588) and the right panel
    // With its 2x art, both from the same point of the panels' random sequence; the other panels go
    // on from where the 1x picture left it.
    const Rng atFrame = rng;
    const auto frame = [&](int scale) {
        Rng r = atFrame;
        Img img = ScaledImg(800, 600, scale);
        Ctx cr(img);
        // The outer screen rectangle and the inner playing-area rectangle together, clipped under
        // the even-odd rule, leave only the 12 px surround to be filled. The inner rectangle
        // covers 12..604 x 12..589.
        cairo_rectangle(cr, 0, 0, 800, 600);
        cairo_rectangle(cr, 12, 12, 592, 577);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_clip(cr);
        // The fill rule is set back once the clip has been made, so later fills on this context
        // use the usual winding rule.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        Planks(cr, r, 0, 0, 800, 600, 30, true, Hex(0x6A3A20));
        cairo_reset_clip(cr);
        RoundRect(cr, 8, 8, 600, 584, 10);
        Stroke(cr, kGoldTrim, 4);
        RoundRect(cr, 11.5, 11.5, 593, 577, 8);
        Stroke(cr, Hex(0x2A1608), 1.5);
        for (double x : {16.0, 600.0})
            for (double y : {16.0, 584.0}) {
                cairo_arc(cr, x, y, 5, 0, 2 * kPi);
                Paint(cr, kGoldTrim, 1.0);
            }
        // Only the scale-1 drawing hands its advanced sequence back to rng. Whatever the order of
        // scales, the panels after the frame always continue from the same point.
        if (scale == 1)
            rng = r;
        return img;
    };
    o.PngScaled("images/gui/sceneseek_frame.png", frame, 1, 1, false,
                "hidden-object screen frame: transparent over the playing area 12..603 x 12..588");
    // the list scroll in the right panel
    Img scroll(180, 420);
    {
        Ctx cr(scroll);
        // The sheet spans 8..172 x 22..398. Rollers are drawn over its top and bottom edges at y
        // 14 and 402, each with a gold knob at both ends.
        Parchment(cr, rng, 8, 22, 164, 376);
        for (double y : {14.0, 402.0}) {
            RoundRect(cr, 2, y - 10, 176, 20, 10);
            Paint(cr, Hex(0x9A6A3A), 1.4);
            for (double x : {2.0, 166.0}) {
                Ellipse(cr, x + 6, y, 6, 10);
                Paint(cr, kGoldTrim, 1.0);
            }
        }
    }
    o.Png("images/gui/sceneseek_list.png", scroll, 1, 1, false,
          "parchment scroll behind the list of objects");
    // top panel with the ribbon for the scene name and level
    Img top(190, 96);
    {
        Ctx cr(top);
        WoodPanel(cr, rng, 0, 0, 190, 96, 12);
    }
    o.Png("images/gui/sceneseek_panel_top.png", top, 1, 1, false,
          "top of the right panel (map and menu buttons)");
    Img ribbon(184, 50);
    {
        Ctx cr(ribbon);
        for (int s = 0; s < 2; ++s) {
            // s = 0 gives the left tail at x 4 and s = 1 the right tail at x 150. Both are drawn
            // before the band, so the band covers their inner ends.
            double x = s ? 150 : 4, dx = s ? 30 : -0;
            Poly(cr, {x + dx * 0, 14, x + 30, 14, x + 30, 44, x + (s ? 30 : 0), 44, x + (s ? 20 : 10), 29});
            Paint(cr, Hex(0x8A1E1E), 1.2);
        }
        Poly(cr, {18, 6, 166, 6, 166, 38, 18, 38});
        Paint(cr, Hex(0xB82A24), 1.4);
        cairo_move_to(cr, 22, 10);
        cairo_line_to(cr, 162, 10);
        cairo_move_to(cr, 22, 34);
        cairo_line_to(cr, 162, 34);
        Stroke(cr, Hex(0xF0C060, 0.8), 1.2);
    }
    o.Png("images/gui/sceneseek_ribbon_top.png", ribbon, 1, 1, false, "ribbon for the scene name and level");
    Img bottom(190, 110);
    {
        Ctx cr(bottom);
        WoodPanel(cr, rng, 0, 0, 190, 110, 12);
        // A coin prop is painted into the bottom panel beside the gold count.
        DrawProp(cr, "coin", {30, 80, 22});
    }
    o.Png("images/gui/sceneseek_panel_bottom.png", bottom, 1, 1, false,
          "bottom of the right panel (hint, power-ups, gold, time)");
    Img line(150, 22);
    {
        Ctx cr(line);
        RoundRect(cr, 1, 2, 148, 18, 9);
        Paint(cr, Hex(0xE8B830), 1.2);
        RoundRect(cr, 5, 5, 140, 12, 6);
        Fill(cr, Hex(0x2A1608, 0.75));
    }
    o.Png("images/gui/sceneseek_yellowline.png", line, 1, 1, false, "bar behind the level time");
    Img box(80, 60);
    {
        Ctx cr(box);
        RoundRect(cr, 2, 2, 76, 56, 8);
        Paint(cr, kParch, 1.3, 0.4);
        RoundRect(cr, 6, 6, 68, 48, 6);
        Stroke(cr, Hex(0x9A7A4A, 0.6), 1.0);
    }
    o.Png("images/gui/sceneseek_itembox.png", box, 1, 1, false, "box of one silhouette in silhouette mode");

    // difference screen: bottom panel across the screen (planks y 556..600 on the screen), with
    // round wooden mounts rising above it for the round map, menu and hint buttons (centres at
    // x 40, 110 and 760, y 37 of the picture) and wells behind the time, differences and gold
    Img mb(800, 70);
    {
        Ctx cr(mb);
        // The planks are clipped to y 30..70 of the picture. The gold strip at 26..31 covers their
        // top edge, and the description's "from y 26" counts from that strip.
        cairo_rectangle(cr, 0, 30, 800, 40);
        cairo_clip(cr);
        Planks(cr, rng, 0, 30, 800, 40, 20, false, Hex(0x7A4426));
        cairo_reset_clip(cr);
        cairo_rectangle(cr, 0, 26, 800, 5);
        Paint(cr, kGoldTrim, 1.0);
        for (double x : {40.0, 110.0, 760.0}) {
            // Each mount is the upper half of a circle of radius 35 centred at y 37, rising to y
            // 2. It is closed into a filled half-disc and then stroked with gold along the curve.
            cairo_arc(cr, x, 37, 35, kPi, 2 * kPi);
            cairo_close_path(cr);
            Paint(cr, Hex(0x7A4426), 1.2);
            cairo_arc(cr, x, 37, 35, kPi, 2 * kPi);
            Stroke(cr, kGoldTrim, 3);
        }
        struct Well {
            double x0, x1;
        };
        // Three dark wells from x 154 to 262, 268 to 452 and 460 to 612, each 26 px tall from y
        // 38, lying between the second and third button mounts.
        for (const Well& w : {Well{154, 262}, Well{268, 452}, Well{460, 612}}) {
            RoundRect(cr, w.x0, 38, w.x1 - w.x0, 26, 13);
            Paint(cr, Hex(0x2A1608, 0.7), 1.0);
        }
    }
    o.Png("images/gui/scenemirror_bottom_panel.png", mb, 1, 1, false,
          "difference screen bottom panel: planks from y 26, mounts for three round buttons");
    // Its height of 556 matches the screen row where the bottom panel's planks begin, according to
    // the comment above.
    Img divider(12, 556);
    {
        Ctx cr(divider);
        cairo_rectangle(cr, 2, 0, 8, 556);
        Paint(cr, kGoldTrim, 1.2);
    }
    o.Png("images/gui/scenemirror_divider.png", divider, 1, 1, false, "line between the two halves");

    // scene-name ribbon shown on the first visit
    Img rib(440, 100);
    {
        Ctx cr(rib);
        for (int s = 0; s < 2; ++s) {
            // The two tails at x0 = 4 and x0 = 356, each 80 px wide. Every tail has a notch 18 px
            // deep on its outer end and its flat side facing the banner.
            double x0 = s ? 356 : 4, sign = s ? 1 : -1;
            Poly(cr, {x0 + (s ? 0 : 80), 30, x0 + (s ? 80 : 0), 30, x0 + (s ? 80 - 18 : 18), 58,
                      x0 + (s ? 80 : 0), 86, x0 + (s ? 0 : 80), 86});
            Paint(cr, Hex(0x8A1E1E), 1.3);
            (void)sign;
        }
        // The banner bows upward: the top edge curves up between x 50 and 390, and the bottom edge
        // curves the same way 60 px lower.
        cairo_move_to(cr, 50, 14);
        cairo_curve_to(cr, 160, 2, 280, 2, 390, 14);
        cairo_line_to(cr, 390, 74);
        cairo_curve_to(cr, 280, 62, 160, 62, 50, 74);
        cairo_close_path(cr);
        Paint(cr, Hex(0xC0302A), 1.6);
        cairo_move_to(cr, 56, 22);
        cairo_curve_to(cr, 160, 10, 280, 10, 384, 22);
        cairo_move_to(cr, 56, 66);
        cairo_curve_to(cr, 160, 54, 280, 54, 384, 66);
        Stroke(cr, Hex(0xF0C060, 0.85), 1.6);
    }
    o.Png("images/gui/scene_ribbon.png", rib, 1, 1, false, "scene-name ribbon");

    // mini-game frame: wooden surround, parchment title plate, board area left open
    Img mg(800, 600);
    {
        Ctx cr(mg);
        // The planks cover the whole screen first. The board panel, the title parchment and the
        // bottom strip are painted over them in that order.
        Planks(cr, rng, 0, 0, 800, 600, 34, true, Hex(0x5A3420));
        // The drawn board is 60..740 x 150..510. The board area given in the description, 80..720
        // x 170..490, lies 20 px inside it.
        RoundRect(cr, 60, 150, 680, 360, 14);
        Paint(cr, Hex(0x2E4A3A), 2.0, 0.5);
        RoundRect(cr, 60, 150, 680, 360, 14);
        Stroke(cr, kGoldTrim, 4);
        Parchment(cr, rng, 150, 14, 500, 90);
        RoundRect(cr, 8, 8, 784, 584, 12);
        Stroke(cr, kGoldTrim, 4);
        // The bottom strip is clipped to y 540..600 and gets its own planks. A gold band at
        // 538..543 covers its top edge.
        cairo_rectangle(cr, 0, 540, 800, 60);
        cairo_clip(cr);
        Planks(cr, rng, 0, 540, 800, 60, 20, false, Hex(0x7A4426));
        cairo_reset_clip(cr);
        cairo_rectangle(cr, 0, 538, 800, 5);
        Paint(cr, kGoldTrim, 1.0);
    }
    o.Png("images/gui/minigame_background.png", mg, 1, 1, true,
          "mini-game frame: board area 80..720 x 170..490");

    // progress bar (loading screen): loop 0 empty, loop 1 full
    Img prog = Strip(400, 28, 1, 2, [](cairo_t* cr, int, int l) {
        RoundRect(cr, 2, 2, 396, 24, 12);
        Paint(cr, kGoldTrim, 1.4);
        RoundRect(cr, 6, 6, 388, 16, 8);
        if (l == 0) {
            Fill(cr, Hex(0x2A1608));
        } else {
            Paint(cr, Hex(0x2AA8B8), 0.8);
            cairo_save(cr);
            RoundRect(cr, 6, 6, 388, 16, 8);
            cairo_clip(cr);
            // 30 slanted stripes spaced 16 px reach about x 482, past the 394 px bar, so the clip
            // cuts them at the bar's rounded edge with none missing at the right.
            for (int i = 0; i < 30; ++i) {
                Poly(cr, {i * 16.0, 22, i * 16.0 + 8, 22, i * 16.0 + 18, 6, i * 16.0 + 10, 6});
                Fill(cr, Hex(0xFFFFFF, 0.14));
            }
            cairo_restore(cr);
            Gloss(cr, 200, 16, 190, 7, kPi * 1.05, kPi * 1.95, 1.4, 0.55);
        }
    });
    o.Png("images/gui/progress_rich.png", prog, 1, 2, false, "progress bar: loop 0 empty, loop 1 full");
}

void WriteCursors(Out& o) {
    auto pointer = [](cairo_t* cr, bool pressed) {
        cairo_save(cr);
        // The pressed pointer moves 1 px right and down, so its tip lands at (4, 4) in its own
        // frame.
        if (pressed)
            cairo_translate(cr, 1, 1);
        // The arrow's tip is at (3, 3), the hot spot given in the description.
        Poly(cr, {3, 3, 3, 24, 9, 19, 13, 28, 17, 26, 13, 18, 21, 17});
        cairo_save(cr);
        cairo_translate(cr, 1.5, 1.5);
        cairo_restore(cr);
        Paint(cr, pressed ? Hex(0xD89A28) : Hex(0xF0C040), 1.5);
        Poly(cr, {6, 8, 6, 18, 10, 14});
        Fill(cr, Hex(0xFFFFFF, 0.55));
        cairo_restore(cr);
    };
    Img cur(32, 32);
    {
        Ctx cr(cur);
        pointer(cr, false);
    }
    o.Png("images/gui/cursor_default.png", cur, 1, 1, false, "mouse pointer, hot spot at (3, 3)");
    Img strip(64, 32);
    {
        Ctx cr(strip);
        pointer(cr, false);
        // The second frame is drawn 32 px to the right. The arrow reaches only x 21, so it stays
        // inside its half without a clip.
        cairo_translate(cr, 32, 0);
        pointer(cr, true);
    }
    o.Png("images/gui/cursor_strip.png", strip, 2, 1, false, "mouse pointer: normal, pressed");
}

// ---------------------------------------------------------------- power-ups
void BeeperFrame(cairo_t* cr, int level) {
    // a round brass detector with a lamp that glows stronger per level
    static const uint32_t lamp[] = {0x3A6A3A, 0x9AC83A, 0xF0C020, 0xF04020};
    // level indexes a four-entry lamp table, so it must be 0..3. The glow grows 10 px in radius
    // and 0.15 in alpha per level: at level 2 the radius is 38 and the alpha 0.55.
    Glow(cr, 48, 40, 18 + level * 10, WithA(Hex(lamp[level]), 0.25 + level * 0.15));
    RoundRect(cr, 42, 58, 12, 32, 4);
    Paint(cr, Hex(0x6A4224), 1.2);
    cairo_arc(cr, 48, 40, 26, 0, 2 * kPi);
    Paint(cr, pal::brass, 1.5);
    cairo_arc(cr, 48, 40, 18, 0, 2 * kPi);
    Paint(cr, Hex(0x1E2A22), 1.0);
    cairo_arc(cr, 48, 40, 8 + level, 0, 2 * kPi);
    Paint(cr, Hex(lamp[level]), 1.0);
    // One arc per level above the dial, at radii 30, 37 and 44. Each is fainter by 0.2 in alpha.
    for (int k = 0; k < level; ++k) {
        cairo_arc(cr, 48, 40, 30 + k * 7, -kPi * 0.8, -kPi * 0.2);
        Stroke(cr, WithA(Hex(lamp[level]), 0.9 - k * 0.2), 2.5);
    }
    Gloss(cr, 48, 40, 14, 14, kPi * 1.1, kPi * 1.5, 2, 0.6);
}

void CompassDial(cairo_t* cr) {
    // frame 96 x 112, centre of the dial at (48, 56)
    cairo_arc(cr, 48, 14, 7, 0, 2 * kPi);
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, 48, 14, 3.5, 2 * kPi, 0);
    Paint(cr, pal::brass, 1.2);
    cairo_arc(cr, 48, 56, 42, 0, 2 * kPi);
    Paint(cr, pal::brass, 1.6);
    cairo_arc(cr, 48, 56, 34, 0, 2 * kPi);
    Paint(cr, Hex(0xF1E6C8), 1.0, 0.5);
    // 32 ticks, one every 11.25°, all ending at radius 32. Every eighth (the cardinal points)
    // starts at 24, odd ticks at 30 and the rest at 27.
    for (int i = 0; i < 32; ++i) {
        double a = i * kPi / 16, r0 = i % 8 == 0 ? 24 : (i % 2 ? 30 : 27);
        cairo_move_to(cr, 48 + std::cos(a) * r0, 56 + std::sin(a) * r0);
        cairo_line_to(cr, 48 + std::cos(a) * 32, 56 + std::sin(a) * 32);
    }
    Stroke(cr, Hex(0x4A3420), 1.0);
    UseFace(cr, Face::SerifBold, 10);
    const char* l[] = {"N", "E", "S", "W"};
    for (int i = 0; i < 4; ++i) {
        // The angles start at -π/2, straight up, and step 90° clockwise, so N, E, S and W land at
        // the top, right, bottom and left at radius 18.
        double a = -kPi / 2 + i * kPi / 2;
        cairo_text_extents_t e;
        cairo_text_extents(cr, l[i], &e);
        // The text extents centre each letter on its point: half the width and the bearing
        // horizontally, half the height vertically.
        cairo_move_to(cr, 48 + std::cos(a) * 18 - e.width / 2 - e.x_bearing,
                      56 + std::sin(a) * 18 + e.height / 2);
        SetCol(cr, i == 0 ? Hex(0xA02020) : Hex(0x3A2A1A));
        cairo_show_text(cr, l[i]);
    }
}

void CompassNeedle(cairo_t* cr) {
    // points up at rotation 0, turning about (48, 56)
    Poly(cr, {48, 22, 54, 56, 42, 56});
    Paint(cr, Hex(0xD02A20), 1.0);
    Poly(cr, {48, 90, 54, 56, 42, 56});
    Paint(cr, Hex(0xDDE2E8), 1.0);
    cairo_arc(cr, 48, 56, 4, 0, 2 * kPi);
    Paint(cr, pal::brass, 1.0);
}

void Magnet(cairo_t* cr, bool mega) {
    Col c = mega ? Hex(0x8A3AC0) : Hex(0xC8302A);
    if (mega)
        Glow(cr, 32, 34, 34, Hex(0xE0A0FF, 0.45));
    // The horseshoe is traced as one outline. The outer arc, radius 17, runs over the top; then
    // come the right leg, the inner arc, radius 7, traced backwards, and the left leg.
    cairo_arc(cr, 32, 28, 17, kPi, 2 * kPi);
    cairo_line_to(cr, 49, 52);
    cairo_line_to(cr, 39, 52);
    cairo_line_to(cr, 39, 28);
    cairo_arc_negative(cr, 32, 28, 7, 0, kPi);
    cairo_line_to(cr, 25, 52);
    cairo_line_to(cr, 15, 52);
    cairo_close_path(cr);
    Paint(cr, c, 1.5);
    // Pole tips as squares at the foot of each leg, y 46..56.
    for (double x : {15.0, 39.0}) {
        cairo_rectangle(cr, x, 46, 10, 10);
        Paint(cr, Hex(0xC8CCD0), 1.2);
    }
    // Field arcs below the poles, two for the magnet and three for the mega-magnet, widening by 6
    // and fading by 0.2 in alpha each.
    for (int k = 0; k < (mega ? 3 : 2); ++k) {
        cairo_arc(cr, 32, 58, 10 + k * 6, kPi * 0.2, kPi * 0.8);
        Stroke(cr, Hex(0xFFF0A0, 0.8 - k * 0.2), 1.8);
    }
}

void WritePowerups(Out& o) {
    // The cell index is used as the beeper level, so the four cells show levels 0 to 3.
    o.Png("images/powerups/travelstore_beeper_animation.png",
          Strip(96, 96, 4, 1, [](cairo_t* cr, int c, int) { BeeperFrame(cr, c); }), 4, 1, false,
          "beeper: one cell per level 0..3");
    o.Png("images/powerups/travelstore_compass_animation.png",
          Strip(96, 112, 2, 1,
                [](cairo_t* cr, int c, int) {
                    if (c == 0)
                        CompassDial(cr);
                    else
                        CompassNeedle(cr);
                }),
          2, 1, false, "compass: cell 0 dial, cell 1 needle pointing up; centre (48, 56)");
    Img mag(64, 64), mega(64, 64);
    {
        Ctx a(mag), b(mega);
        Magnet(a, false);
        Magnet(b, true);
    }
    o.Png("images/powerups/travelstore_magnet_animation.png", mag, 1, 1, false, "magnet at the cursor");
    o.Png("images/powerups/travelstore_megamagnet_animation.png", mega, 1, 1, false,
          "mega-magnet at the cursor");
    Img ray(160, 160);
    {
        Ctx cr(ray);
        // 16 wedges from the centre, alternately 0.24 and 0.14 radians wide. They form one path
        // that the radial gradient fills as it fades out by radius 80.
        for (int i = 0; i < 16; ++i) {
            double a = i * kPi / 8, w = i % 2 ? 0.07 : 0.12;
            cairo_move_to(cr, 80, 80);
            cairo_arc(cr, 80, 80, 80, a - w, a + w);
            cairo_close_path(cr);
        }
        cairo_pattern_t* g = cairo_pattern_create_radial(80, 80, 0, 80, 80, 80);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.85, 1);
        cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 0.9, 0.5, 0.5);
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.8, 0.3, 0);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        Glow(cr, 80, 80, 46, Hex(0xFFF8D0, 0.9));
    }
    o.Png("images/powerups/travelstore_lightray_animation.png", ray, 1, 1, false,
          "light ray on a wanted object");
    Img dh(128, 128);
    {
        Ctx cr(dh);
        // The gradient runs from radius 30 to 64. Its peak at 0.6 falls at about 30 + 0.6·34 ≈ 50
        // px, close to the ring of eight dots at radius 46.
        cairo_pattern_t* g = cairo_pattern_create_radial(64, 64, 30, 64, 64, 64);
        cairo_pattern_add_color_stop_rgba(g, 0, 0.55, 0.3, 1, 0);
        cairo_pattern_add_color_stop_rgba(g, 0.6, 0.55, 0.3, 1, 0.85);
        cairo_pattern_add_color_stop_rgba(g, 1, 0.55, 0.3, 1, 0);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
        for (int i = 0; i < 8; ++i) {
            double a = i * kPi / 4;
            cairo_arc(cr, 64 + std::cos(a) * 46, 64 + std::sin(a) * 46, 3, 0, 2 * kPi);
            Fill(cr, Hex(0xF0E0FF, 0.9));
        }
    }
    o.Png("images/powerups/travelstore_darkhelp_animation.png", dh, 1, 1, false, "dark-help ring");

    // store icons, 80 x 80 on a round badge
    struct StoreIcon {
        const char* id;
        std::function<void(cairo_t*)> draw;
    };
    // Each drawer works in its own frame, about 96 units across and centred near (48, 52). The
    // magnets are first scaled 1.5 so that their 64 box fills that frame.
    const StoreIcon icons[] = {
        {"beeper", [](cairo_t* cr) { BeeperFrame(cr, 2); }},
        {"compass",
         [](cairo_t* cr) {
             CompassDial(cr);
             CompassNeedle(cr);
         }},
        {"magnet", [](cairo_t* cr) { cairo_scale(cr, 1.5, 1.5), Magnet(cr, false); }},
        {"megamagnet", [](cairo_t* cr) { cairo_scale(cr, 1.5, 1.5), Magnet(cr, true); }},
        {"hintquake",
         [](cairo_t* cr) {
             for (int k = 0; k < 3; ++k) {
                 cairo_move_to(cr, 14, 30 + k * 18);
                 for (int i = 0; i < 7; ++i)
                     cairo_line_to(cr, 20 + i * 10, 30 + k * 18 + (i % 2 ? -7 : 7));
                 Stroke(cr, Hex(0xF0C040), 4);
             }
         }},
        {"lightray", [](cairo_t* cr) { Glow(cr, 48, 48, 44, Hex(0xFFF0A0, 0.95)); }},
        {"darkhelp",
         [](cairo_t* cr) {
             cairo_arc(cr, 48, 48, 30, 0, 2 * kPi);
             Stroke(cr, Hex(0xB080FF), 6);
             Glow(cr, 48, 48, 20, Hex(0xD0B0FF, 0.8));
         }},
    };
    for (auto& ic : icons) {
        Img img(80, 80);
        {
            Ctx cr(img);
            // The badge has a shadow offset by (1, 2), a gold rim of radius 37 and an inner disc
            // of radius 32. The disc also clips the icon.
            cairo_arc(cr, 41, 42, 37, 0, 2 * kPi);
            Fill(cr, Hex(0x000000, 0.3));
            cairo_arc(cr, 40, 40, 37, 0, 2 * kPi);
            Paint(cr, kGoldTrim, 1.4);
            cairo_arc(cr, 40, 40, 32, 0, 2 * kPi);
            Paint(cr, Hex(0x1E5A6A), 1.0);
            cairo_save(cr);
            cairo_arc(cr, 40, 40, 32, 0, 2 * kPi);
            cairo_clip(cr);
            // After scaling by 0.62, the drawing's point (48, 52) lands on the badge centre (40,
            // 40). A 96-unit picture becomes about 60 px. For the magnet, (32, 34)·1.5 = (48, 51),
            // nearly on that point.
            cairo_translate(cr, 40 - 48 * 0.62, 40 - 52 * 0.62);
            cairo_scale(cr, 0.62, 0.62);
            ic.draw(cr);
            cairo_restore(cr);
        }
        o.Png(std::string("images/powerups/store_icon_") + ic.id + ".png", img, 1, 1, false,
              "travel-store picture");
    }

    // spotlight: a dark sheet twice the screen size once scaled by 3.125, soft hole in the middle
    Img spot(512, 384);
    {
        // Filled pixel by pixel rather than through a context. Each pixel's distance from the
        // centre (256, 192) sets its darkness.
        for (int y = 0; y < 384; ++y) {
            uint32_t* row = spot.Row(y);
            for (int x = 0; x < 512; ++x) {
                double d = std::hypot(x + 0.5 - 256, y + 0.5 - 192);
                // t is 0 within 18 px of the centre and 1 from 40 px out. The smoothstep t²(3 -
                // 2t) softens the edge of the hole, and the alpha tops out at 0.94.
                double t = std::clamp((d - 18) / 22.0, 0.0, 1.0);
                double a = t * t * (3 - 2 * t) * 0.94;
                uint32_t A = static_cast<uint32_t>(a * 255 + 0.5);
                // Each colour channel is scaled by A, as premultiplied alpha needs. At the full A
                // = 240 the channels come to 3, 5 and 13.
                row[x] = (A << 24) | ((A * 4 / 255) << 16) | ((A * 6 / 255) << 8) | (A * 14 / 255);
            }
        }
        // Called after the direct row writes, since these pixels were not drawn through cairo.
        spot.MarkDirty();
    }
    // 512 x 3.125 = 1600 and 384 x 3.125 = 1200, twice an 800 x 600 screen in each direction. The
    // dark sheet therefore still covers the screen wherever the hole sits.
    o.Png("images/powerups/sceneseek_spotlight.png", spot, 1, 1, false,
          "spotlight sheet, drawn at scale 3.125 centred on the cursor");
}

void WriteParticles(Out& o) {
    Img sparkle(32, 32);
    {
        Ctx cr(sparkle);
        Glow(cr, 16, 16, 14, Hex(0xFFF4C0, 0.9));
        for (int i = 0; i < 4; ++i) {
            double a = i * kPi / 2;
            // Each ray is a thin diamond from the centre to a tip 15 px out, widest at radius 5,
            // where its sides are 0.18 radians either side of the ray.
            Poly(cr, {16, 16, 16 + std::cos(a - 0.18) * 5, 16 + std::sin(a - 0.18) * 5, 16 + std::cos(a) * 15,
                      16 + std::sin(a) * 15, 16 + std::cos(a + 0.18) * 5, 16 + std::sin(a + 0.18) * 5});
            Fill(cr, Hex(0xFFFFFF, 0.95));
        }
    }
    o.Png("images/particles/sparkle.png", sparkle, 1, 1, false, "particle");
    Img star(32, 32);
    {
        Ctx cr(star);
        cairo_new_path(cr);
        for (int i = 0; i < 10; ++i) {
            // Ten points alternate between radius 14 and 6, starting straight up, which gives a
            // five-pointed star centred at (16, 17).
            double a = -kPi / 2 + i * kPi / 5, r = i % 2 ? 6 : 14;
            if (i == 0)
                cairo_move_to(cr, 16 + std::cos(a) * r, 17 + std::sin(a) * r);
            else
                cairo_line_to(cr, 16 + std::cos(a) * r, 17 + std::sin(a) * r);
        }
        cairo_close_path(cr);
        Paint(cr, Hex(0xFFD040), 1.2);
    }
    o.Png("images/particles/star.png", star, 1, 1, false, "particle");
    // spinning coin: 8 frames
    Img coin = Strip(24, 24, 8, 1, [](cairo_t* cr, int c, int) {
        // The coin is squeezed horizontally by |cos(cπ/8)|. Cell 0 is full width, cell 2 about
        // 0.71 and cell 4 edge-on, where the 0.12 floor keeps a sliver. Because |cos| repeats
        // every π, a ninth frame would equal the first, so the eight frames loop.
        double sx = std::max(0.12, std::abs(std::cos(c * kPi / 8)));
        cairo_save(cr);
        cairo_translate(cr, 12, 12);
        cairo_scale(cr, sx, 1);
        DrawProp(cr, "coin", {0, 0, 22});
        cairo_restore(cr);
    });
    o.Png("images/particles/coin.png", coin, 8, 1, false, "particle: spinning coin, 8 frames");
    Img smoke(64, 64);
    {
        Ctx cr(smoke);
        // A fixed seed, so the seven overlapping puffs, each offset up to 10 px and of radius 14
        // to 22, come out the same each run.
        Rng rng("particle:smoke");
        for (int i = 0; i < 7; ++i)
            Glow(cr, 32 + rng.Range(-10, 10), 32 + rng.Range(-10, 10), rng.Range(14, 22),
                 Hex(0xD8D4CC, 0.45));
    }
    o.Png("images/particles/smoke.png", smoke, 1, 1, false, "particle");
}

} // namespace

// What the scenes show in answer to the player: the hint's charge, the hint pointing at an
// object, the mark of a found difference and the cross of a wrong click.
void WriteSceneFeedback(Out& o) {
    // A ring along the rim of a 64 x 64 round button that fills clockwise from the top: cell k of
    // 24 shows k / 23 of it (cell 0 the empty track, cell 23 the full ring).
    constexpr int kChargeCells = 24;
    Img ring = Strip(64, 64, kChargeCells, 1, [&](cairo_t* cr, int c, int) {
        // The centre is at y 31 rather than 32, matching the round buttons, which also centre
        // their face 1 px up.
        const double cx = 32, cy = 31, r = 27.5;
        cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
        Stroke(cr, Hex(0x10242A, 0.75), 6);
        const double part = double(c) / (kChargeCells - 1);
        // Cell 0 stops after the empty track and draws no arc.
        if (part <= 0)
            return;
        // The arc starts at the top, -π/2, and grows clockwise in cairo's y-down angles. Cell 6
        // fills 6/23 ≈ 0.26 of the ring, ending about 94° round, near the right side.
        const double a0 = -kPi / 2, a1 = a0 + part * 2 * kPi;
        // Clearing the path first stops cairo_arc from joining the arc with a line to any point
        // left from earlier drawing.
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, r, a0, a1);
        Stroke(cr, Hex(0x38C8F0), 4.5);
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, r, a0, a1);
        Stroke(cr, Hex(0xD8F8FF, 0.8), 1.5);
        // A small glow marks the leading end of the fill.
        Glow(cr, cx + std::cos(a1) * r, cy + std::sin(a1) * r, 6, Hex(0xE8FCFF, 0.9));
    });
    o.Png("images/gui/hint_charge_ring.png", ring, kChargeCells, 1, false,
          "hint charge over a round button: cell k fills k/23 of the ring, clockwise from the top");

    // A glowing gold ring with four ticks pointing inwards; the scene shrinks it onto the object.
    Img pointer(96, 96);
    {
        Ctx cr(pointer);
        // Four strokes on the same circle, widest first: a soft halo of 14, a dark edge of 6.5,
        // the gold band of 4 and a thin highlight of 1.2. Each lies on top of the one before.
        cairo_arc(cr, 48, 48, 38, 0, 2 * kPi);
        Stroke(cr, Hex(0xFFE890, 0.35), 14);
        cairo_arc(cr, 48, 48, 38, 0, 2 * kPi);
        Stroke(cr, Hex(0x4A2A08, 0.8), 6.5);
        cairo_arc(cr, 48, 48, 38, 0, 2 * kPi);
        Stroke(cr, Hex(0xFFD040), 4);
        cairo_arc(cr, 48, 48, 38, 0, 2 * kPi);
        Stroke(cr, Hex(0xFFF8D8), 1.2);
        for (int i = 0; i < 4; ++i) {
            // The ticks sit on the diagonals. Each tip is at radius 46 and its base at 36, spread
            // ±0.12 radians, so every tick points in toward the centre.
            const double a = i * kPi / 2 + kPi / 4;
            Poly(cr,
                 {48 + std::cos(a) * 46, 48 + std::sin(a) * 46, 48 + std::cos(a + 0.12) * 36,
                  48 + std::sin(a + 0.12) * 36, 48 + std::cos(a - 0.12) * 36, 48 + std::sin(a - 0.12) * 36});
            Paint(cr, Hex(0xFFD040), 1.2);
        }
    }
    o.Png("images/gui/hint_pointer.png", pointer, 1, 1, false, "hint: gold ring closing in on an object");

    // A hand-drawn red circle, a little open where the stroke started, with a thin dark edge.
    Img mark(96, 96);
    {
        Ctx cr(mark);
        auto loop = [&](double w, const Col& c) {
            cairo_new_path(cr);
            for (int i = 0; i <= 64; ++i) {
                // The sweep is 2.12π starting at -0.62π, so the end overshoots the start by 0.12π.
                // The radius shrinks 3 px over the sweep, so the overlapping end lies inside the
                // start and the loop does not close on itself.
                const double t = i / 64.0, a = -kPi * 0.62 + t * 2.12 * kPi;
                const double r = 38 + 2.5 * std::sin(t * 5.1) - 3 * t;
                // The circle is stretched 4% horizontally and squeezed 4% vertically to look hand
                // drawn.
                const double x = 48 + std::cos(a) * r * 1.04, y = 48 + std::sin(a) * r * 0.96;
                if (i == 0)
                    cairo_move_to(cr, x, y);
                else
                    cairo_line_to(cr, x, y);
            }
            // Round caps soften both ends of the stroke. The setting stays on the context for the
            // later passes.
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            Stroke(cr, c, w);
        };
        // Widest and darkest first, then the red line, then a thin light line over it.
        loop(7.5, Hex(0x3A0A06, 0.6));
        loop(5, Hex(0xE03424));
        loop(1.5, Hex(0xFF9A80, 0.8));
    }
    o.Png("images/gui/found_mark.png", mark, 1, 1, false,
          "found difference: red circle, scaled to the difference");

    // A red cross with a light edge, where a click found nothing.
    Img cross(40, 40);
    {
        Ctx cr(cross);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // The path is rebuilt for each of three passes: a wide light edge, then the red cross,
        // then a thin highlight on top.
        for (int pass = 0; pass < 3; ++pass) {
            cairo_new_path(cr);
            cairo_move_to(cr, 9, 9);
            cairo_line_to(cr, 31, 31);
            cairo_move_to(cr, 31, 9);
            cairo_line_to(cr, 9, 31);
            const Col c[] = {Hex(0xFFF4E8, 0.9), Hex(0xC8201A), Hex(0xFF7060, 0.7)};
            const double w[] = {10, 6.5, 2};
            Stroke(cr, c[pass], w[pass]);
        }
    }
    o.Png("images/gui/wrong_click_cross.png", cross, 1, 1, false, "wrong click: red cross at the pointer");
}

// The level-complete rating star: an empty slot (cell 0) and a won gold star (cell 1).
void WriteRewards(Out& o) {
    Img star = Strip(48, 48, 2, 1, [](cairo_t* cr, int c, int) {
        // Ten points alternating between the outer radius r1 and the inner radius r2, starting at
        // the top and centred at (24, 25).
        const auto starPath = [cr](double r1, double r2) {
            cairo_new_path(cr);
            for (int i = 0; i < 10; ++i) {
                double a = -kPi / 2 + i * kPi / 5, r = i % 2 ? r2 : r1;
                if (i == 0)
                    cairo_move_to(cr, 24 + std::cos(a) * r, 25 + std::sin(a) * r);
                else
                    cairo_line_to(cr, 24 + std::cos(a) * r, 25 + std::sin(a) * r);
            }
            cairo_close_path(cr);
        };
        // Cell 0 is the empty slot: a faint fill and an outline, with no glow.
        if (c == 0) {
            starPath(20, 9);
            Fill(cr, Hex(0x5A3A1C, 0.25));
            starPath(20, 9);
            Stroke(cr, Hex(0x8A6A3C, 0.8), 2);
            return;
        }
        Glow(cr, 24, 25, 23, Hex(0xFFF0A0, 0.55));
        starPath(21, 9.5);
        Fill(cr, Hex(0xF2B21C));
        // A smaller, lighter star inside the main one gives the gold its depth. The outline is
        // drawn last so it covers both edges.
        starPath(15, 6.5);
        Fill(cr, Hex(0xFFD85A));
        starPath(21, 9.5);
        Stroke(cr, Hex(0x8A5A10), 1.6);
        // A small glow at the upper left acts as a highlight.
        Glow(cr, 18, 17, 5, Hex(0xFFFFFF, 0.8));
    });
    o.Png("images/gui/levelcomplete_star.png", star, 2, 1, false,
          "level-complete rating: empty slot, won star");
}

// Adds nine named jobs. Each writer that uses randomness seeds its own Rng from a fixed string,
// and the rest share only the constant palette, so no job depends on the random state of another.
void AddInterfaceJobs(Jobs& jobs) {
    jobs.push_back({"gui scene feedback", WriteSceneFeedback});
    jobs.push_back({"gui buttons", WriteButtons});
    jobs.push_back({"gui inputs", WriteInputs});
    jobs.push_back({"gui frames", WriteDialogFrames});
    jobs.push_back({"gui panels", WriteScenePanels});
    jobs.push_back({"gui cursors", WriteCursors});
    jobs.push_back({"gui powerups", WritePowerups});
    jobs.push_back({"gui particles", WriteParticles});
    jobs.push_back({"gui rewards", WriteRewards});
}

} // namespace art
