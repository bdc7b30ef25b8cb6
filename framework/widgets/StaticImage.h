#pragma once
// A picture. With the alpha pixel check on, only the image's non-transparent pixels take the
// mouse (every pixel of an image without an alpha channel does); clicks elsewhere fall through
// to the controls beneath.
//
// XML element "staticimage": "doAlphaPixelCheck" (bool), then the control and image attributes.
#include "framework/core/Control.h"
#include "framework/core/ImageProperty.h"

namespace HLF {

class StaticImage : public Control, public ImageProperty {
    LLF_OBJECT2(StaticImage, Control, ImageProperty)
public:
    StaticImage();

    // "StaticImage: Name: " + name.
    LLF::WString Dump() const override;
    void Draw(LLF::IRenderSystem* renderer, const DrawState* parentState) override;
    // `local` is in image pixels; the frame shown is not taken into account.
    bool HitTest(LLF::Point local) const override;
    // The control and image attributes, then "doAlphaPixelCheck"; the load fails for an unknown
    // image. Editor: "StaticImage properties" (Alpha pixel check), then the image group.
    const PropertyTable<Control>& GetPropertyTable() const override { return Properties(); }
    static const PropertyTable<Control>& Properties();
    using Control::GetEditorProperties;
    using Control::SetEditorProperty;
    std::unique_ptr<Control> CreateDefault() const override { return std::make_unique<StaticImage>(); }

    virtual bool GetAlphaPixelCheck() const { return alphaPixelCheck_; }
    virtual void SetAlphaPixelCheck(bool check) { alphaPixelCheck_ = check; }

private:
    bool alphaPixelCheck_ = false;
};

} // namespace HLF
