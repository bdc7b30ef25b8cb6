/*
 * Implements the progress bar: it stores min, max, value and margins, and each setter goes through
 * the virtual Clamp, so a derived class can change clamping, while ClampValue holds the plain
 * rule. GetFillShare and GetFillWidth turn the value into pixels, and Draw uses them to crop the
 * fill loop of the picture after drawing the background loop, then draws the text and the
 * children.
 */
#include "framework/widgets/Progress.h"

#include "engine/graphics/Image.h"
#include "engine/graphics/RenderSystem.h"
#include "framework/core/PropertyTable.h"

#include <algorithm>
#include <cmath>

namespace HLF {

using LLF::WString;

Progress::Progress() {
    SetTypeName(u"progress");
    TextProperty::SetOwner(this);
    ImageProperty::SetOwner(this);
    ResetDefaults();
}

WString Progress::Dump() const {
    return u"Progress: Name: " + GetName();
}

void Progress::ResetDefaults() {
    SetAlignment(ALIGN_HCENTER | ALIGN_VCENTER);
    SetPassDragToParent(true);
    max_ = 100;
    min_ = 0;
    value_ = 0;
    leftMargin_ = rightMargin_ = 0;
}

void Progress::GetMargins(int& left, int& right) const {
    left = leftMargin_;
    right = rightMargin_;
}

void Progress::SetMargins(int left, int right) {
    leftMargin_ = left;
    rightMargin_ = right;
}

void Progress::SetMax(float max) {
    max_ = max;
    // Only the value is clamped, and min and max are never reordered: with min 20 and max 10, a
    // value of 0 becomes 20, and GetFillShare returns 0 because max is not above min.
    Clamp();
}

void Progress::SetMin(float min) {
    min_ = min;
    Clamp();
}

void Progress::SetValue(float value) {
    value_ = value;
    Clamp();
}

void Progress::ClampValue() {
    if (value_ > max_)
        value_ = max_;
    else if (value_ < min_)
        value_ = min_;
}

void Progress::Clamp() {
    ClampValue();
}

float Progress::GetFillShare() const {
    // The negated test also returns 0 when either bound is NaN.
    if (!(max_ > min_))
        return 0;
    // For example, min 0, max 100 and value 25 give 0.25.
    return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

int Progress::GetFillWidth(int cellWidth) const {
    if (!(max_ > min_))
        return 0;
    // For example, a cell 200 wide with margins 10 and 10 and a share of 0.25 gives scale 180,
    // then 45 + 10 = 55; a share of 0 still gives 10 and a share of 1 gives 190.
    const int scale = std::max(0, cellWidth - leftMargin_ - rightMargin_);
    return int(std::trunc(GetFillShare() * float(scale))) + leftMargin_;
}

void Progress::Draw(LLF::IRenderSystem* renderer, const DrawState* parentState) {
    if (!renderer || !IsDrawable())
        return;
    const DrawState state = MakeDrawState(parentState);
    if (IsRenderable()) {
        TransformScope scope(renderer, *this);
        if (LLF::Image* image = GetImage()) {
            // This is a reference to the control's own parameters, so every field written here
            // changes them.
            LLF::DrawParams& params = GetDrawParams();
            const int loop = params.loop, cell = params.cell;
            params.position = GetImagePermanentOffset();
            params.alpha = state.alpha;
            params.cell = 0;
            params.transformed = false;
            int fillLoop = 0;
            // With exactly two loops, loop 0 is drawn whole as the background; with any other
            // count, the fill comes from loop 0 and there is no background.
            if (image->GetLoops() == 2) {
                params.loop = 0;
                if (params.alpha != 0)
                    renderer->DrawImage(*image, params);
                fillLoop = 1;
            }
            params.loop = fillLoop;
            params.width = GetFillWidth(int(image->GetCellWidth()));
            params.height = int(image->GetCellHeight());
            // The width is 0 only with no left margin and an empty share, or when max <= min.
            if (params.alpha != 0 && params.width > 0)
                renderer->DrawImageCropped(*image, params);
            // The control's own frame is kept for whoever reads it after the draw.
            params.loop = loop;
            params.cell = cell;
        } else {
            DrawImage(renderer, state);
        }
        // The text is drawn after the bar, so it lies on top.
        DrawText(renderer, state);
    }
    DrawChilds(renderer, state);
}

const PropertyTable<Control>& Progress::Properties() {
    const WString progress = u"Progress properties";
    // Min, max and value load in this order, so each setter clamps against bounds already read:
    // min 10, max 50 and value 30 first move the value from 0 to 10, then keep 30.
    static const PropertyTable<Control> table =
        PropertyTable<Control>(Control::Properties())
            .Rows<Progress>({
                ValueRow<Progress, float>(u"minValue", progress, u"Min value", &Progress::GetMin,
                                          &Progress::SetMin),
                ValueRow<Progress, float>(u"maxValue", progress, u"Max value", &Progress::GetMax,
                                          &Progress::SetMax),
                ValueRow<Progress, float>(u"curValue", progress, u"Current value", &Progress::GetValue,
                                          &Progress::SetValue),
            })
            .Part<Progress>(TextProperty::Properties())
            .Part<Progress>(ImageProperty::Properties())
            .EditorGroups({progress, TextProperty::kGroup, ImageProperty::kGroup});
    return table;
}

} // namespace HLF
