#pragma once
// The parts of the screen that must be drawn again: a short list of rectangles. Rectangles that
// touch or lie close together are merged, and a list that grows long collapses into its bounding
// box, so a frame with many small changes is redrawn in a few passes.
#include "engine/core/Types.h"

#include <vector>

namespace LLF {

// The overlap of two rectangles (empty when they do not meet).
Rect Intersect(const Rect& a, const Rect& b);
// The smallest rectangle holding both (an empty one counts as nothing).
Rect Bound(const Rect& a, const Rect& b);

class DamageList {
public:
    // Rectangles closer than this many pixels are merged: drawing the gap costs less than a pass.
    static constexpr int kMergeGap = 16;
    // More rectangles than this collapse into their bounding box.
    static constexpr size_t kMaxRects = 12;

    void Add(const Rect& rect);
    void Clear() { rects_.clear(); }
    bool IsEmpty() const { return rects_.empty(); }
    // Disjoint after merging, but not necessarily minimal.
    const std::vector<Rect>& GetRects() const { return rects_; }

private:
    std::vector<Rect> rects_;
};

} // namespace LLF
