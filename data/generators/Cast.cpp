// The story cast: one painted person with a look (colours, hat, hair, beard, eyepatch) in four
// poses and four moods, and the parrot.
#include "Cast.h"

#include "Props.h"

#include <cmath>

namespace art {

namespace {

// Paints the two story characters and the parrot with cairo at a given position, scale and
// optional mirror. Captain and Rival differ only in the Look they fill in, which Person draws in
// local units from back to front: ponytail, legs and boots, back arm, coat, shirt, trim and belt,
// head, beard or fringe, the face from Face according to the Mood, the hat with plume or skull
// badge, then front arm and hands. Person returns where the hand is in device space so callers can
// place something there. Parrot uses the same save, translate and scale pattern.
struct Look {
    Col coat, trim, shirt, trousers, boots, skin, hair, hat;
    bool feather = false;  // a white plume on the hat
    bool ponytail = false; // long hair tied behind
    bool beard = false;
    bool eyepatch = false;
    // Multiplies horizontal offsets of legs, boots, arms, coat and belt; head, face, hat, shirt
    // strip and trim lines keep their size.
    double width = 1.0; // the body's breadth
};

// Curves from (x0, y0) to (x2, y2) with both control points at (x1, y1), so the limb bends toward
// that point without passing through it.
void Limb(cairo_t* cr, double x0, double y0, double x1, double y1, double x2, double y2, const Col& c,
          double w) {
    cairo_move_to(cr, x0, y0);
    cairo_curve_to(cr, x1, y1, x1, y1, x2, y2);
    PaintStroke(cr, c, w);
}

void Face(cairo_t* cr, const Look& look, Mood mood) {
    const Col ink = Hex(0x2A1408);
    // eyes
    for (int side = -1; side <= 1; side += 2) {
        // Eyes sit at x = ±9; the patched eye is the −x one, and continue also skips its brow.
        const double ex = side * 9, ey = -214;
        if (look.eyepatch && side < 0)
            continue;
        if (mood == Mood::Surprised) {
            Ellipse(cr, ex, ey, 5, 6);
            Fill(cr, Hex(0xFFFFFF));
            Ellipse(cr, ex, ey + 1, 2.6, 3);
            Fill(cr, ink);
        } else if (mood == Mood::Sly) {
            cairo_move_to(cr, ex - 5, ey + 1);
            cairo_curve_to(cr, ex - 2, ey - 2, ex + 2, ey - 2, ex + 5, ey + 1);
            Stroke(cr, ink, 2.4);
        } else {
            Ellipse(cr, ex, ey, 3, 3.6);
            Fill(cr, ink);
            Ellipse(cr, ex + 1, ey - 1.2, 1, 1);
            Fill(cr, Hex(0xFFFFFF));
        }
        // brows: raised when surprised, down to the nose when angry, one up when sly
        double inner = -222, outer = -222;
        // Smaller y is higher: −227 lifts the brow, and Angry drops the inner end at x = ±4 to
        // −217 while the outer end rises to −225.
        if (mood == Mood::Surprised)
            inner = outer = -227;
        else if (mood == Mood::Angry)
            inner = -217, outer = -225;
        else if (mood == Mood::Sly && side > 0)
            inner = outer = -228;
        cairo_move_to(cr, side * 4, inner);
        cairo_line_to(cr, side * 14, outer);
        // Bearded looks get near-black brows; others use the hair colour darkened.
        Stroke(cr, look.beard ? Hex(0x1A1010) : Dark(look.hair, 0.7), 2.6);
    }
    if (look.eyepatch) {
        // The patch strap runs across the head and the patch covers the skipped eye at (−9, −214).
        cairo_move_to(cr, -22, -226);
        cairo_line_to(cr, 20, -206);
        Stroke(cr, Hex(0x151515), 1.6);
        Ellipse(cr, -9, -214, 7, 6.5);
        Fill(cr, Hex(0x151515));
    }
    // nose
    cairo_move_to(cr, 0, -210);
    cairo_curve_to(cr, 3, -204, 3, -202, -1, -201);
    Stroke(cr, Dark(look.skin, 0.7), 1.6);
    // cheeks
    for (int side = -1; side <= 1; side += 2) {
        Ellipse(cr, side * 14, -202, 4.5, 3);
        Fill(cr, Hex(0xE87A6A, 0.35));
    }
    // mouth
    switch (mood) {
    case Mood::Happy:
        cairo_move_to(cr, -8, -195);
        cairo_curve_to(cr, -4, -188, 4, -188, 8, -195);
        cairo_close_path(cr);
        Fill(cr, Hex(0x7A2A1E));
        break;
    case Mood::Surprised:
        Ellipse(cr, 0, -192, 3.6, 4.6);
        Fill(cr, Hex(0x5A1E14));
        break;
    case Mood::Angry:
        cairo_move_to(cr, -7, -190);
        cairo_curve_to(cr, -3, -195, 3, -195, 7, -190);
        Stroke(cr, Hex(0x5A1E14), 2.4);
        break;
    case Mood::Sly:
        cairo_move_to(cr, -7, -194);
        cairo_curve_to(cr, -2, -193, 4, -193, 9, -199);
        Stroke(cr, Hex(0x5A1E14), 2.4);
        break;
    }
}

// The person in local units: feet at y = 0, hat top near y = -270, facing the viewer.
HandAt Person(cairo_t* cr, const Look& look, double x, double y, double s, Pose pose, Mood mood, bool flip) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // A negative x scale mirrors the figure, so with flip the front arm (+x) shows on the other
    // side of the screen.
    cairo_scale(cr, flip ? -s : s, s);
    const double w = look.width;

    // arms by pose: shoulder, elbow, hand on each side (front arm = +x)
    struct Arm {
        // ex, ey is the bend point passed to Limb and hx, hy the hand centre; shoulders are at x =
        // ±26·w, y = −160.
        double ex, ey, hx, hy;
    } back{-52 * w, -130, -40 * w, -104}, front{50 * w, -128, 44 * w, -92};
    switch (pose) {
    case Pose::Stand:
        break;
    case Pose::Point:
        // Pointing raises the front hand just above shoulder height and well out to the side.
        front = {70 * w, -166, 108 * w, -176};
        break;
    case Pose::Cheer:
        back = {-58 * w, -196, -52 * w, -240};
        front = {58 * w, -196, 52 * w, -240};
        break;
    case Pose::Hold:
        // Hold brings both hands to x = ±12 at y = −132, not scaled by width, so they meet in
        // front of the chest for any breadth.
        back = {-40 * w, -122, -12, -132};
        front = {40 * w, -122, 12, -132};
        break;
    }
    const double shoulderY = -160;

    // hair behind the head
    if (look.ponytail) {
        cairo_move_to(cr, -18, -232);
        cairo_curve_to(cr, -40, -220, -40, -176, -24, -158);
        cairo_curve_to(cr, -20, -176, -16, -196, -10, -214);
        cairo_close_path(cr);
        Paint(cr, look.hair, 1.2);
    }
    // legs and boots
    for (int side = -1; side <= 1; side += 2) {
        // Each pass mirrors by side; legs come before the coat so its tails overlap the thighs.
        Poly(cr, {side * 4.0, -86, side * 24.0 * w, -86, side * 20.0 * w, -30, side * 6.0, -30});
        Paint(cr, look.trousers, 1.2);
        RoundRect(cr, side > 0 ? 4 : -22 * w - 6, -40, 18 * w + 6, 40, 5);
        Paint(cr, look.boots, 1.2);
        Ellipse(cr, side * (13 * w + 4), -2, 14 * w, 5);
        Paint(cr, look.boots, 1.0);
    }
    // back arm (behind the coat)
    Limb(cr, -26 * w, shoulderY, back.ex, back.ey, back.hx, back.hy, look.coat, 17);
    // coat: long tails, open front over the shirt
    cairo_move_to(cr, -28 * w, -170);
    cairo_curve_to(cr, -40 * w, -120, -44 * w, -80, -46 * w, -46);
    cairo_line_to(cr, -6, -56);
    cairo_line_to(cr, 6, -56);
    cairo_line_to(cr, 46 * w, -46);
    cairo_curve_to(cr, 44 * w, -80, 40 * w, -120, 28 * w, -170);
    cairo_close_path(cr);
    Paint(cr, look.coat, 1.4);
    // The shirt strip is painted over the coat so it shows through the open front.
    Poly(cr, {-12, -170, 12, -170, 8, -96, -8, -96});
    Paint(cr, look.shirt, 1.0);
    // trim down both front edges and a belt with a buckle
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, side * 13, -168);
        cairo_line_to(cr, side * 9, -58);
        Stroke(cr, look.trim, 3);
    }
    // The belt scales with width, but the buckle stays 14 units wide and centred.
    RoundRect(cr, -30 * w, -104, 60 * w, 10, 2);
    Paint(cr, Hex(0x3A2414), 1.0);
    RoundRect(cr, -7, -106, 14, 14, 2);
    Paint(cr, pal::gold, 1.0);
    // neck and head
    RoundRect(cr, -7, -188, 14, 20, 4);
    Paint(cr, look.skin, 1.0);
    Ellipse(cr, 0, -210, 22, 26);
    Paint(cr, look.skin, 1.3);
    for (int side = -1; side <= 1; side += 2) {
        Ellipse(cr, side * 22, -208, 4, 6);
        Paint(cr, look.skin, 1.0);
    }
    // A beard replaces the fringe, covering the jaw below y = −190, with the moustache stroked
    // over it.
    if (look.beard) {
        cairo_move_to(cr, -22, -210);
        cairo_curve_to(cr, -22, -176, -10, -164, 0, -162);
        cairo_curve_to(cr, 10, -164, 22, -176, 22, -210);
        cairo_curve_to(cr, 16, -196, 10, -190, 0, -190);
        cairo_curve_to(cr, -10, -190, -16, -196, -22, -210);
        cairo_close_path(cr);
        Paint(cr, look.hair, 1.0);
        // a moustache above the mouth
        cairo_move_to(cr, -12, -196);
        cairo_curve_to(cr, -6, -202, 6, -202, 12, -196);
        Stroke(cr, look.hair, 4);
    } else {
        // fringe under the hat
        cairo_move_to(cr, -22, -222);
        cairo_curve_to(cr, -14, -234, 8, -236, 22, -224);
        cairo_curve_to(cr, 10, -228, -8, -226, -22, -214);
        cairo_close_path(cr);
        Paint(cr, look.hair, 1.0);
    }
    // The face comes after the hair and before the hat, whose brim at y = −230 covers the top of
    // the head.
    Face(cr, look, mood);
    // tricorn hat
    cairo_move_to(cr, -44, -230);
    cairo_curve_to(cr, -30, -226, 30, -226, 44, -230);
    cairo_curve_to(cr, 36, -250, 22, -270, 0, -270);
    cairo_curve_to(cr, -22, -270, -36, -250, -44, -230);
    cairo_close_path(cr);
    Paint(cr, look.hat, 1.4);
    cairo_move_to(cr, -44, -230);
    cairo_curve_to(cr, -30, -226, 30, -226, 44, -230);
    Stroke(cr, look.trim, 3);
    // Looks without a plume carry the Skull prop on the hat instead.
    if (look.feather) {
        cairo_move_to(cr, 18, -254);
        cairo_curve_to(cr, 40, -290, 70, -290, 80, -272);
        cairo_curve_to(cr, 60, -276, 40, -268, 18, -254);
        cairo_close_path(cr);
        Paint(cr, Hex(0xF8F2E6), 1.0);
    } else {
        // a small skull badge
        DrawProp(cr, "Skull", {0, -248, 18});
    }
    // front arm over the coat, hands last
    Limb(cr, 26 * w, shoulderY, front.ex, front.ey, front.hx, front.hy, look.coat, 17);
    // Hands are painted after both arms so no sleeve covers them.
    for (const Arm* arm : {&back, &front}) {
        cairo_arc(cr, arm->hx, arm->hy, 8, 0, 2 * kPi);
        Paint(cr, look.skin, 1.0);
    }
    if (pose == Pose::Point) {
        cairo_move_to(cr, front.hx + 6, front.hy);
        cairo_line_to(cr, front.hx + 18, front.hy - 2);
        PaintStroke(cr, look.skin, 5);
    }

    HandAt hand;
    // The point is the fingertip for Point and (0, −132) otherwise, the spot between the hands in
    // Hold. cairo_user_to_device maps it through the translate, scale and mirror, so it must run
    // before cairo_restore.
    double hx = pose == Pose::Point ? front.hx + 18 : 0, hy = pose == Pose::Point ? front.hy : -132;
    cairo_user_to_device(cr, &hx, &hy);
    hand.x = hx;
    hand.y = hy;
    cairo_restore(cr);
    return hand;
}

} // namespace

HandAt Captain(cairo_t* cr, double x, double y, double s, Pose pose, Mood mood, bool flip) {
    Look look;
    look.coat = Hex(0xB8322A);
    look.trim = Hex(0xF0C048);
    look.shirt = Hex(0xF6EEDC);
    look.trousers = Hex(0xE4D2A8);
    look.boots = Hex(0x4A2A16);
    look.skin = Hex(0xF0C49A);
    look.hair = Hex(0x9A4A1E);
    look.hat = Hex(0x3A2A22);
    // Captain: plume and ponytail on a narrower frame; beard and eyepatch stay false.
    look.feather = true;
    look.ponytail = true;
    look.width = 0.92;
    return Person(cr, look, x, y, s, pose, mood, flip);
}

HandAt Rival(cairo_t* cr, double x, double y, double s, Pose pose, Mood mood, bool flip) {
    Look look;
    look.coat = Hex(0x3A2A4A);
    look.trim = Hex(0x9A8AB0);
    look.shirt = Hex(0xB8B0A0);
    look.trousers = Hex(0x4A4440);
    look.boots = Hex(0x1E1612);
    look.skin = Hex(0xD8A07A);
    look.hair = Hex(0x1E1614);
    look.hat = Hex(0x1A1618);
    // Rival: beard and eyepatch on a broader frame; with no plume, Person adds the skull badge.
    look.beard = true;
    look.eyepatch = true;
    look.width = 1.15;
    return Person(cr, look, x, y, s, pose, mood, flip);
}

void Parrot(cairo_t* cr, double x, double y, double s, bool flying, bool flip) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // The origin is where the feet meet the perch, y = 0; flip mirrors as in Person.
    cairo_scale(cr, flip ? -s : s, s);
    const Col green = Hex(0x3AA848), red = Hex(0xD8302A), blue = Hex(0x2A6AC8), yellow = Hex(0xF0C830);
    // tail feathers
    Poly(cr, {-6, -30, -24, 12, -14, 14, 2, -26});
    Paint(cr, blue, 1.0);
    Poly(cr, {-2, -30, -12, 16, -4, 16, 6, -28});
    Paint(cr, red, 1.0);
    // Spread wings are painted before the body so it overlaps their roots; a perched bird instead
    // gets a folded wing and feet after the body.
    if (flying) {
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(cr, 0, -50);
            cairo_curve_to(cr, side * 20, -90, side * 50, -100, side * 64, -92);
            cairo_curve_to(cr, side * 50, -80, side * 40, -60, side * 10, -40);
            cairo_close_path(cr);
            Paint(cr, side < 0 ? blue : green, 1.2);
        }
    }
    // body
    Ellipse(cr, 0, -44, 15, 24);
    Paint(cr, green, 1.2);
    Ellipse(cr, 2, -36, 9, 14);
    Fill(cr, Hex(0x8ADC5A, 0.6));
    if (!flying) {
        cairo_move_to(cr, -12, -58);
        cairo_curve_to(cr, -20, -40, -16, -24, -8, -18);
        cairo_curve_to(cr, -4, -34, -4, -48, -12, -58);
        cairo_close_path(cr);
        Paint(cr, blue, 1.0);
        // feet on the perch
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(cr, side * 5, -22);
            cairo_line_to(cr, side * 6, 0);
            Stroke(cr, Hex(0x5A4A3A), 2.4);
        }
    }
    // head, eye and hooked beak
    cairo_arc(cr, 4, -72, 13, 0, 2 * kPi);
    Paint(cr, red, 1.2);
    Ellipse(cr, 8, -75, 5, 5);
    Fill(cr, Hex(0xFFFFFF));
    Ellipse(cr, 9, -75, 2.4, 2.6);
    Fill(cr, Hex(0x101010));
    cairo_move_to(cr, 14, -78);
    cairo_curve_to(cr, 28, -80, 30, -66, 22, -60);
    cairo_curve_to(cr, 22, -66, 18, -68, 14, -66);
    cairo_close_path(cr);
    Paint(cr, yellow, 1.0);
    cairo_restore(cr);
}

} // namespace art
