/*
 * Tracks damaged screen areas as a short list of rectangles. Add folds a new rectangle together
 * with every stored one within kMergeGap of it. Past kMaxRects entries, the list is replaced by
 * one bounding rectangle.
 */
#include "engine/graphics/render/Damage.h"

#include <algorithm>

namespace LLF {

Rect Intersect(const Rect& a, const Rect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Edges are exclusive, so (0,0,10,10) and (10,0,5,5) only touch and the result is empty.
    if (x1 <= x0 || y1 <= y0)
        return Rect();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Bound(const Rect& a, const Rect& b) {
    // Empty inputs are skipped, so Rect() works as the start value of a fold.
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

namespace {

bool Near(const Rect& a, const Rect& b) {
    const int g = DamageList::kMergeGap;
    // Rects whose gap is smaller than kMergeGap on both axes are near, and overlapping ones always
    // are.
    return a.x < b.x + b.width + g && b.x < a.x + a.width + g && a.y < b.y + b.height + g &&
           b.y < a.y + a.height + g;
}

} // namespace

void DamageList::Add(const Rect& rect) {
    if (rect.IsEmpty())
        return;
    Rect merged = rect;
    // Merging can bring the grown rectangle near others that it was not near before.
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < rects_.size(); ++i) {
            if (Near(merged, rects_[i])) {
                merged = Bound(merged, rects_[i]);
                // Erasing restarts the scan, since the indices after i shift down.
                rects_.erase(rects_.begin() + std::ptrdiff_t(i));
                again = true;
                break;
            }
        }
    }
    rects_.push_back(merged);
    // Past kMaxRects the list collapses to one bound, trading overdraw for a short list.
    if (rects_.size() > kMaxRects) {
        Rect all;
        for (const Rect& r : rects_)
            all = Bound(all, r);
        rects_.assign(1, all);
    }
}

} // namespace LLF
