#pragma once
// A bar that shows a float value between a minimum and a maximum. The picture has two loops (loop
// 0 the empty bar, drawn whole; loop 1 the filled bar, drawn from its left edge up to the value)
// or one (the filled bar only, no background). The left and right margins are pixels of the
// picture's edges that are always shown and not part of the scale. Without a picture the image
// property's placeholder box is drawn. The text is drawn centred over the bar.
//
// Fill width = left margin + trunc(share x (cell width - left margin - right margin)), where share
// = (value - min) / (max - min) clamped to [0, 1]; when max <= min nothing is filled.
//
// XML element "progress": the control attributes, then "minValue", "maxValue", "curValue" (each
// optional, applied in this order, each setter clamping), then the text and image attributes.
// Saved: the three values when they differ from a new progress bar. The margins are set in code.
// Defaults: min 0, max 100, value 0, text centred both ways, drags passed to the parent.
#include "framework/core/Control.h"
#include "framework/core/ImageProperty.h"
#include "framework/core/TextProperty.h"

namespace HLF {

class Progress : public Control, public TextProperty, public ImageProperty {
public:
    bool IsKindOf(std::string_view className) const override {
        return className == "Progress" || Control::IsKindOf(className) || TextProperty::IsKindOf(className) ||
               ImageProperty::IsKindOf(className);
    }

    Progress();

    // "Progress: Name: " + name.
    LLF::WString Dump() const override;
    // The bar (or the placeholder), the text over it, then the children.
    void Draw(LLF::IRenderSystem* renderer, const DrawState* parentState) override;
    // Editor: "Progress properties" (Min value, Max value, Current value), then the text, image
    // and control groups.
    const PropertyTable<Control>& GetPropertyTable() const override { return Properties(); }
    static const PropertyTable<Control>& Properties();
    using Control::GetEditorProperties;
    using Control::SetEditorProperty;
    std::unique_ptr<Control> CreateDefault() const override { return std::make_unique<Progress>(); }

    virtual float GetMax() const { return max_; }
    virtual float GetMin() const { return min_; }
    virtual float GetValue() const { return value_; }
    virtual void GetMargins(int& left, int& right) const;
    // Each setter stores, then Clamp.
    virtual void SetMax(float max);
    virtual void SetMin(float min);
    virtual void SetValue(float value);
    // Stores without clamping.
    virtual void SetMargins(int left, int right);
    // Keeps the value in [min, max]: above max it becomes max, else below min it becomes min.
    virtual void Clamp();
    // Min 0, max 100, value 0, no margins, text centred both ways, drags passed to the parent.
    virtual void ResetDefaults();

    // The filled part of the scale, in [0, 1] (0 when max <= min).
    float GetFillShare() const;
    // Pixels of the fill for a cell `cellWidth` wide (margins included).
    int GetFillWidth(int cellWidth) const;

protected:
    // Keeps the value in [min, max] without anything a derived Clamp adds.
    void ClampValue();
    // Sets the value without Clamp (a derived class clamps with ClampValue when it needs to).
    void StoreValue(float value) { value_ = value; }

private:
    float max_ = 100;
    float min_ = 0;
    float value_ = 0;
    int leftMargin_ = 0;
    int rightMargin_ = 0;
};

} // namespace HLF
