// Scenery painters shared by the scenes, the menu, the map and the stories.
#pragma once

#include "Paint.h"
#include "Props.h"

#include <vector>

namespace art {

struct Stop {
    double at;
    Col c;
};
// Vertical gradient over the rectangle.
void VGradient(cairo_t* cr, double x, double y, double w, double h, const std::vector<Stop>& stops);

// A soft, lit cloud made of overlapping puffs; `lit` is the colour of its sunny side.
void Cloud(cairo_t* cr, Rng& rng, double cx, double cy, double w, double h, const Col& lit, const Col& shade);

// Sea from y0 down to y1 with small wave strokes; `glint` x gives a sun reflection column.
void Sea(cairo_t* cr, Rng& rng, double y0, double y1, double w, const Col& top, const Col& bottom,
         double glintX, const Col& glint);

// A three-masted ship seen from the side, its keel line at (x, y), `s` = 1 for about 300 px long.
struct ShipStyle {
    Col hull = Hex(0x6A3E22);
    Col trim = Hex(0xD8A640);
    Col sail = Hex(0xF0E6CC);
    Col flag = Hex(0x1E1E24);
    bool silhouette = false; // flat single colour (hull colour), no detail
};
void Ship(cairo_t* cr, double x, double y, double s, const ShipStyle& st, bool flip = false);

// An island: a sandy rim, green hills, a few palms. Base line at y, centre x, width w.
void Island(cairo_t* cr, Rng& rng, double cx, double y, double w, double h, bool volcano = false);

// A palm tree rooted at (x, y), height h, leaning by `lean` (-1..1).
void Palm(cairo_t* cr, Rng& rng, double x, double y, double h, double lean, const Col& leaf = Hex(0x3E8E3A));

// A big leaf (tropical) from base (x, y) towards angle (degrees), length len.
void Leaf(cairo_t* cr, double x, double y, double angle, double len, double width, const Col& c);

// Planks: a rectangle of boards running horizontally (or vertically), with grain and knots.
void Planks(cairo_t* cr, Rng& rng, double x, double y, double w, double h, double board, bool vertical,
            const Col& c);

// Stone blocks laid in courses.
void Stones(cairo_t* cr, Rng& rng, double x, double y, double w, double h, double bw, double bh,
            const Col& c);

// Gull silhouette (a soft "M").
void Gull(cairo_t* cr, double x, double y, double s, const Col& c);

} // namespace art
