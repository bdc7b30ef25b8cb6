/*
 * Implements the emit-region shapes: a factory picks a subclass from a "shape" text, and each
 * subclass parses its "data" text, writes it back and draws random points. The point, rectangle
 * and ring shapes read their numbers with the engine's conversions. The nested rectangle splits
 * its text at ";" and picks a cell of the surrounding ring by area before picking a point inside
 * that cell.
 */
#include "framework/particles/EmitRegion.h"

#include "engine/xml/Conversions.h"
#include "framework/core/GameServices.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace HLF {

using LLF::PointF;
using LLF::RectF;
using LLF::WString;

// Shape names are matched exactly, and the caller owns the returned object.
EmitRegion* EmitRegion::Create(const WString& shape) {
    if (shape == u"point")
        return new EmitRegionPoint();
    if (shape == u"rectangle")
        return new EmitRegionRect();
    if (shape == u"circle")
        return new EmitRegionCircle();
    if (shape == u"nestedrect")
        return new EmitRegionNestedRect();
    return nullptr;
}

// -- point

bool EmitRegionPoint::Parse(const WString& data) {
    // Never refuses: whatever the conversion yields becomes the point.
    point_ = LLF::ToPointF(data);
    return true;
}

WString EmitRegionPoint::GetData() const {
    return LLF::ToString(point_);
}

// -- rectangle

PointF EmitRegionRect::GetPoint() const {
    const float x = RandomFloat(rect_.x, rect_.x + rect_.width);
    const float y = RandomFloat(rect_.y, rect_.y + rect_.height);
    return PointF(x, y);
}

bool EmitRegionRect::Parse(const WString& data) {
    rect_ = LLF::ToRectF(data);
    return true;
}

WString EmitRegionRect::GetData() const {
    return LLF::ToString(rect_);
}

// -- ring

PointF EmitRegionCircle::GetPoint() const {
    const float r = RandomFloat(r1_, r2_);
    const float degrees = RandomFloat(0, 360);
    // Degrees become radians. For example, 90 gives pi/2 and the point (cx, cy + r).
    const double a = double(degrees) * std::numbers::pi / 180.0;
    return PointF(centre_.x + float(r * std::cos(a)), centre_.y + float(r * std::sin(a)));
}

bool EmitRegionCircle::Parse(const WString& data) {
    // The four numbers are read as a rectangle: x and y are the centre, width is r1 and height is
    // r2.
    const RectF r = LLF::ToRectF(data);
    centre_ = PointF(r.x, r.y);
    r1_ = r.width;
    r2_ = r.height;
    return true;
}

WString EmitRegionCircle::GetData() const {
    return LLF::ToString(RectF(centre_.x, centre_.y, r1_, r2_));
}

// -- rectangle with a hole

PointF EmitRegionNestedRect::GetPoint() const {
    // The outer rectangle in its own coordinates, with the inner one clipped to it: the 3 x 3 grid
    // of column and row edges.
    const float w = std::max(outer_.width, 0.0f), h = std::max(outer_.height, 0.0f);
    // Coordinates are relative to the outer rectangle. With the defaults, outer 100 x 100 and
    // inner (10, 10, 90, 90), the inner right edge 100 stays 100, so xs and ys are both {0, 10,
    // 100, 100}.
    const float ix = std::clamp(inner_.x, 0.0f, w), iy = std::clamp(inner_.y, 0.0f, h);
    const float xs[4] = {0, ix, std::clamp(inner_.x + inner_.width, ix, w), w};
    const float ys[4] = {0, iy, std::clamp(inner_.y + inner_.height, iy, h), h};
    // Top-left, top, top-right, left, right, bottom-left, bottom, bottom-right.
    static constexpr int kCells[8][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    float areas[8];
    float ring = 0;
    for (int i = 0; i < 8; ++i) {
        const int c = kCells[i][0], r = kCells[i][1];
        // With the defaults, only the top-left (100), top (900) and left (900) cells have area, so
        // ring is 1900.
        areas[i] = (xs[c + 1] - xs[c]) * (ys[r + 1] - ys[r]);
        ring += areas[i];
    }
    // Written as !(ring > 0), so a NaN total also takes this path.
    if (!(ring > 0)) // the hole covers everything: no ring to choose from
        return PointF(outer_.x + RandomFloat(0, w), outer_.y + RandomFloat(0, h));
    const float u = RandomFloat(0, 1);
    int chosen = -1;
    float sum = 0;
    // The cells are walked as cumulative shares. With the defaults, u = 0.5 passes top-left
    // (0.053) and stops at top (0.526).
    for (int i = 0; i < 8; ++i) {
        if (areas[i] <= 0)
            continue;
        sum += areas[i] / ring;
        // chosen keeps the last cell with area, so rounding that leaves sum just under 1 still
        // picks a valid cell. Since ring > 0, some cell has area, so chosen is never left at -1.
        chosen = i;
        if (u < sum)
            break;
    }
    const int c = kCells[chosen][0], r = kCells[chosen][1];
    const float x = RandomFloat(xs[c], xs[c + 1]);
    const float y = RandomFloat(ys[r], ys[r + 1]);
    return PointF(outer_.x + x, outer_.y + y);
}

bool EmitRegionNestedRect::Parse(const WString& data) {
    // Only the first ";" splits the text. Without one, false is returned and both rectangles keep
    // their values.
    const size_t split = data.find(u';');
    if (split == WString::npos)
        return false;
    outer_ = LLF::ToRectF(std::u16string_view(data).substr(0, split));
    inner_ = LLF::ToRectF(std::u16string_view(data).substr(split + 1));
    return true;
}

WString EmitRegionNestedRect::GetData() const {
    return LLF::ToString(outer_) + u";" + LLF::ToString(inner_);
}

} // namespace HLF
