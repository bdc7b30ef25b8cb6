#pragma once
// Where an emitter's particles are born: a point, a rectangle, a ring or a rectangle with a
// rectangular hole. GetPoint draws a point in the emitter's coordinates from the game's random
// generator (GameServices().Random), so a seeded generator repeats the same points.
//
// XML: the emitter's "emitRegion" child with "shape" and "data":
//   "point"      "x,y"                       default (100, 100)
//   "rectangle"  "x,y,w,h"                   default (0, 0, 100, 100)
//   "circle"     "cx,cy,r1,r2"               default (0, 0, 0, 100): radius in [r1, r2]
//   "nestedrect" "x,y,w,h;x,y,w,h"           outer, then inner relative to the outer's position;
//                                            default (0, 0, 100, 100; 10, 10, 90, 90)
#include "engine/core/Types.h"

#include <string_view>

namespace HLF {

class EmitRegion {
public:
    EmitRegion() = default;
    EmitRegion(const EmitRegion&) = default;
    EmitRegion& operator=(const EmitRegion&) = default;
    virtual ~EmitRegion() = default;

    virtual bool IsKindOf(std::string_view className) const { return className == "EmitRegion"; }
    // The base always answers (100, 100).
    virtual LLF::PointF GetPoint() const { return LLF::PointF(100, 100); }
    // Reads the "data" text; false (keeping the current values) when the text cannot be used.
    // The base accepts any text.
    virtual bool Parse(const LLF::WString&) { return true; }
    // The "shape" and "data" texts that recreate the region (for saving).
    virtual LLF::WString GetShape() const { return {}; }
    virtual LLF::WString GetData() const { return {}; }
    virtual EmitRegion* Clone() const { return new EmitRegion(*this); }

    // A region with its defaults for a "shape" value; null for an unknown shape.
    static EmitRegion* Create(const LLF::WString& shape);
};

class EmitRegionPoint : public EmitRegion {
public:
    bool IsKindOf(std::string_view n) const override {
        return n == "EmitRegionPoint" || EmitRegion::IsKindOf(n);
    }
    LLF::PointF GetPoint() const override { return point_; }
    bool Parse(const LLF::WString& data) override;
    LLF::WString GetShape() const override { return u"point"; }
    LLF::WString GetData() const override;
    EmitRegion* Clone() const override { return new EmitRegionPoint(*this); }
    void SetPoint(LLF::PointF p) { point_ = p; }

private:
    LLF::PointF point_{100, 100};
};

class EmitRegionRect : public EmitRegion {
public:
    bool IsKindOf(std::string_view n) const override {
        return n == "EmitRegionRect" || EmitRegion::IsKindOf(n);
    }
    // (random in [x, x + w], random in [y, y + h]).
    LLF::PointF GetPoint() const override;
    bool Parse(const LLF::WString& data) override;
    LLF::WString GetShape() const override { return u"rectangle"; }
    LLF::WString GetData() const override;
    EmitRegion* Clone() const override { return new EmitRegionRect(*this); }
    void SetRect(const LLF::RectF& r) { rect_ = r; }
    const LLF::RectF& GetRect() const { return rect_; }

private:
    LLF::RectF rect_{0, 0, 100, 100};
};

class EmitRegionCircle : public EmitRegion {
public:
    bool IsKindOf(std::string_view n) const override {
        return n == "EmitRegionCircle" || EmitRegion::IsKindOf(n);
    }
    // Radius random in [r1, r2], angle random in [0, 360] degrees, about the centre.
    LLF::PointF GetPoint() const override;
    bool Parse(const LLF::WString& data) override;
    LLF::WString GetShape() const override { return u"circle"; }
    LLF::WString GetData() const override;
    EmitRegion* Clone() const override { return new EmitRegionCircle(*this); }
    void SetCircle(LLF::PointF centre, float r1, float r2) {
        centre_ = centre;
        r1_ = r1;
        r2_ = r2;
    }

private:
    LLF::PointF centre_{0, 0};
    float r1_ = 0, r2_ = 100;
};

class EmitRegionNestedRect : public EmitRegion {
public:
    bool IsKindOf(std::string_view n) const override {
        return n == "EmitRegionNestedRect" || EmitRegion::IsKindOf(n);
    }
    // A uniform point of the outer rectangle outside the inner one: one of the eight rectangles
    // around the inner one is chosen by area, then a point inside it. When the inner rectangle
    // covers the outer one there is no ring, and a point of the outer rectangle is given.
    LLF::PointF GetPoint() const override;
    // Text without ";" is refused.
    bool Parse(const LLF::WString& data) override;
    LLF::WString GetShape() const override { return u"nestedrect"; }
    LLF::WString GetData() const override;
    EmitRegion* Clone() const override { return new EmitRegionNestedRect(*this); }
    void SetRects(const LLF::RectF& outer, const LLF::RectF& inner) {
        outer_ = outer;
        inner_ = inner;
    }
    const LLF::RectF& GetOuter() const { return outer_; }
    const LLF::RectF& GetInner() const { return inner_; }

private:
    LLF::RectF outer_{0, 0, 100, 100};
    LLF::RectF inner_{10, 10, 90, 90}; // relative to the outer rectangle's position
};

} // namespace HLF
