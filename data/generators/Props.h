// The library of things the generator can paint: the findable objects of the hidden-object
// scenes (capitalised kinds, "Key", "Compass", ...) and the scenery props (lower-case kinds,
// "crate", "barrel", ...). Every kind is drawn in a local box of 100 x 100 units centred on the
// origin and placed with a centre, a size in pixels (the long side of that box) and a rotation.
#pragma once

#include "Paint.h"

#include <string>
#include <vector>

namespace art {

struct Place {
    double x = 0, y = 0; // centre in pixels
    double size = 50;    // pixels covered by the 100-unit box
    double rot = 0;      // degrees, clockwise
    int variant = 0;     // colour or shape variant
    bool flip = false;   // mirrored horizontally
};

// Draws a kind at a place; throws for an unknown kind.
void DrawProp(cairo_t* cr, const std::string& kind, const Place& p);
bool HasProp(const std::string& kind);
std::vector<std::string> FindableKinds();

// Stroke of the current path painted like a shape: ink edge, lit body. Width in user units.
void PaintStroke(cairo_t* cr, const Col& c, double width);

// Shared palette.
namespace pal {
inline const Col brass = Hex(0xC99A3A);
inline const Col gold = Hex(0xF0BE38);
inline const Col iron = Hex(0x5C636C);
inline const Col steel = Hex(0xA9B4BE);
inline const Col wood = Hex(0x9A6232);
inline const Col darkwood = Hex(0x5E3A1E);
inline const Col leather = Hex(0x7E4A26);
inline const Col parchment = Hex(0xEAD6A4);
inline const Col bone = Hex(0xE9DFC4);
inline const Col red = Hex(0xC63A2C);
inline const Col blue = Hex(0x2F6FB8);
inline const Col green = Hex(0x3C9A48);
inline const Col rope = Hex(0xC8A468);
} // namespace pal

} // namespace art
