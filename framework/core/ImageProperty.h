#pragma once
// An image frame from the image manager, drawn in the owner's transform. Without an image a
// placeholder rectangle of the owner's size is drawn (back, mouse-over or pressed colour, with an
// outline in the line colour).
//
// XML: "imageName", "imageLoop", "imageCell", "imagePermanentOffset", "imageBackColor",
// "imageLineColor", "imageMouseOverColor", "imageMousePressedColor". Setting an image resizes the
// owner to the image's frame, so "imageName" overrides the element's "size".
#include "engine/graphics/DrawParams.h"
#include "framework/core/AssetRef.h"
#include "framework/core/ControlProperty.h"

namespace LLF {
class Image;
class IRenderSystem;
class XmlElement;
} // namespace LLF

namespace HLF {

struct DrawState;
template <typename S> class PropertyTable;

class ImageProperty : public ControlProperty {
public:
    ImageProperty();
    ~ImageProperty() override;
    bool IsKindOf(std::string_view className) const override {
        return className == "ImageProperty" || ControlProperty::IsKindOf(className);
    }

    virtual LLF::Image* GetImage() const { return image_; }
    virtual int GetImageCell() const { return params_.cell; }
    virtual int GetImageLoop() const { return params_.loop; }
    virtual void GetImageColors(LLF::Color& back, LLF::Color& line, LLF::Color& over,
                                LLF::Color& pressed) const;
    virtual LLF::PointF GetImagePermanentOffset() const { return offset_; }
    // The image manager's image of that name; false with an error line (and no image) when there
    // is none.
    virtual bool SetImageByName(const LLF::WString& name);
    // Holds a reference to a registered image while it is set (see AssetRef). Resizes the owner
    // to the image's frame size.
    virtual bool SetImage(LLF::Image* image);
    virtual void SetImageCell(int cell) { params_.cell = cell; }
    virtual void SetImageLoop(int loop) { params_.loop = loop; }
    virtual void SetImageColors(LLF::Color back, LLF::Color line, LLF::Color over, LLF::Color pressed);
    virtual void SetImagePermanentOffset(LLF::PointF offset) { offset_ = offset; }
    // Draws in the renderer's current transform (the owner's, see Control::TransformScope).
    virtual void DrawImage(LLF::IRenderSystem* renderer, const DrawState& state);
    virtual bool LoadImageProperty(LLF::XmlElement* element);
    // The attributes that differ from `def` (the owner's default instance).
    virtual void SaveImageProperty(LLF::XmlElement* element, const ImageProperty* def) const;
    // The "Image" group: Image, Loop, Cell, Permanent offset and the four colours. An empty image
    // name clears the image.
    void FillEditorProperties() override;
    bool SetEditorProperty(const LLF::WString& property, const LLF::WString& value) override;

    static constexpr char16_t kGroup[] = u"Image";
    // The image attributes, in the order they are read and written.
    static const PropertyTable<ImageProperty>& Properties();

    // The draw record (alpha, cell, loop, ...) for widgets that draw the image their own way.
    LLF::DrawParams& GetDrawParams() { return params_; }

private:
    AssetRef<LLF::Image> image_;
    LLF::DrawParams params_;
    LLF::PointF offset_;
    LLF::Color backColor_{127, 127, 127, 255};
    LLF::Color lineColor_{255, 255, 255, 255};
    LLF::Color overColor_{164, 164, 164, 255};
    LLF::Color pressedColor_{134, 134, 134, 255};
};

} // namespace HLF
