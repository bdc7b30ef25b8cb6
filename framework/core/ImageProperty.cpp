/*
 * Keeps an image reference, its draw parameters, a fixed offset and four placeholder colours for
 * an owning control. DrawImage draws the image frame through the renderer or, when no image is
 * set, a rectangle of the owner's size with an outline. Loading, saving and the editor go through
 * the single static table that Properties builds. Setting an image resizes the owner, and every
 * use of owner_ checks it for null first.
 */
#include "framework/core/ImageProperty.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/xml/XmlDoc.h"
#include "framework/core/Control.h"
#include "framework/core/PropertyTable.h"

namespace HLF {

using LLF::Color;
using LLF::PointF;

ImageProperty::ImageProperty() {
    // SetEditorProperty passes this title to the table, so only rows of the kGroup group can match
    // an editor entry.
    group_.title = kGroup;
}
ImageProperty::~ImageProperty() = default;

void ImageProperty::GetImageColors(Color& back, Color& line, Color& over, Color& pressed) const {
    back = backColor_;
    line = lineColor_;
    over = overColor_;
    pressed = pressedColor_;
}

void ImageProperty::SetImageColors(Color back, Color line, Color over, Color pressed) {
    backColor_ = back;
    lineColor_ = line;
    overColor_ = over;
    pressedColor_ = pressed;
}

bool ImageProperty::SetImageByName(const LLF::WString& name) {
    if (LLF::Image* image = LLF::ImagesManager::GetInstance().Find(name))
        return SetImage(image);
    // A missing name also clears any image set earlier, so a failed lookup never leaves a stale
    // frame.
    SetImage(nullptr);
    LLF::Log::GetInstance().Print("Error: Can't set image %s", LLF::ToUtf8(name).c_str());
    return false;
}

// Always returns true. Clearing with null leaves the owner's size as it was.
bool ImageProperty::SetImage(LLF::Image* image) {
    image_ = image;
    if (image_ && owner_)
        owner_->SetSize(int(image_->GetCellWidth()), int(image_->GetCellHeight()));
    return true;
}

void ImageProperty::DrawImage(LLF::IRenderSystem* renderer, const DrawState& state) {
    if (!renderer)
        return;
    if (image_) {
        // params_ persists between draws: position and alpha are overwritten on each call, while
        // cell and loop keep what their setters stored.
        params_.position = offset_;
        params_.alpha = state.alpha;
        if (params_.alpha != 0)
            renderer->DrawImage(*image_, params_);
        return;
    }
    // A placeholder, as the editor shows an image-less widget.
    const LLF::Point size = owner_ ? owner_->GetSize() : LLF::Point();
    Color fill = backColor_;
    if (owner_ && owner_->IsMouseOver())
        fill = overColor_;
    // Pressed is tested after mouse-over, so it wins when both hold.
    if (owner_ && owner_->IsPressed())
        fill = pressedColor_;
    // The colour's alpha is scaled by the draw alpha; for example, fill.a 255 with state.alpha 128
    // gives 255*128/255 = 128.
    fill.a = uint8_t(unsigned(fill.a) * state.alpha / 255);
    if (fill.a != 0)
        renderer->FillRect(LLF::RectF(offset_.x, offset_.y, float(size.x), float(size.y)), fill);
    Color line = lineColor_;
    line.a = uint8_t(unsigned(line.a) * state.alpha / 255);
    if (line.a != 0) {
        // The fifth point repeats the first, which closes the outline.
        const float x0 = offset_.x, y0 = offset_.y, x1 = x0 + float(size.x), y1 = y0 + float(size.y);
        renderer->DrawPolyline(
            {PointF(x0, y0), PointF(x1, y0), PointF(x1, y1), PointF(x0, y1), PointF(x0, y0)}, line);
    }
}

// A null element fails without reading anything.
bool ImageProperty::LoadImageProperty(LLF::XmlElement* element) {
    // An unknown image name is reported by SetImageByName; the widget's load then fails.
    return element && Properties().Load(*this, *element);
}

void ImageProperty::SaveImageProperty(LLF::XmlElement* element, const ImageProperty* def) const {
    if (!element)
        return;
    // With no default given, the comparison is against a freshly constructed instance, so only
    // values that differ from the constructor's colours, no image and default params are written.
    const ImageProperty fallback;
    Properties().Save(*this, def ? *def : fallback, *element);
}

void ImageProperty::FillEditorProperties() {
    // The table lists only kGroup, so the first group Show returns is always this one.
    group_.properties = Properties().Show(*this).front().properties;
}

bool ImageProperty::SetEditorProperty(const LLF::WString& property, const LLF::WString& value) {
    return Properties().Set(*this, group_.title, property, value);
}

const PropertyTable<ImageProperty>& ImageProperty::Properties() {
    using Self = ImageProperty;
    const LLF::WString group = kGroup;
    // The editor shows the image manager's id of the current image and takes an id back; an empty
    // id clears the image.
    auto name = ValueRow<Self, LLF::WString>(
        u"imageName", group, u"Image",
        [](const Self& p) { return LLF::ImagesManager::GetInstance().GetId(p.image_); },
        [](Self& p, const LLF::WString& id) {
            return id.empty() ? p.SetImage(nullptr) : p.SetImageByName(id);
        });
    // This replaces the generic load: an absent attribute succeeds, but an unknown name fails the
    // load and clears the image.
    name.load = [](Self& p, LLF::XmlElement& e) {
        const LLF::XmlAttribute* a = e.FindAttribute(u"imageName");
        return !a || p.SetImageByName(LLF::WString(a->GetValue()));
    };
    // Images are compared by pointer with the default instance; with no default the name is always
    // written.
    name.save = [](const Self& p, const Self* def, LLF::XmlElement& e) {
        if (!def || p.image_ != def->image_)
            e.AddAttribute(u"imageName", LLF::ImagesManager::GetInstance().GetId(p.image_));
    };
    auto loop = ValueRow<Self, int>(u"imageLoop", group, u"Loop", &Self::GetImageLoop, &Self::SetImageLoop);
    auto cell = ValueRow<Self, int>(u"imageCell", group, u"Cell", &Self::GetImageCell, &Self::SetImageCell);
    // The frame is written only for an image.
    loop.saveIf = cell.saveIf = [](const Self& p) { return p.image_ != nullptr; };
    // Builds a colour row whose getter is the member pointer and whose setter assigns through it.
    auto colour = [&group](const char16_t* xml, const char16_t* label, LLF::Color Self::*field) {
        return ValueRow<Self, LLF::Color>(xml, group, label, field,
                                          [field](Self& p, LLF::Color c) { p.*field = c; });
    };
    // Built once on the first call; the rows above are rebuilt on every call, but only the first
    // call's rows are stored.
    static const PropertyTable<Self> table(
        {
            name,
            loop,
            cell,
            ValueRow<Self, PointF>(u"imagePermanentOffset", group, u"Permanent offset", &Self::offset_,
                                   &Self::SetImagePermanentOffset),
            colour(u"imageBackColor", u"Back color", &Self::backColor_),
            colour(u"imageLineColor", u"Line color", &Self::lineColor_),
            colour(u"imageMouseOverColor", u"Mouse over color", &Self::overColor_),
            colour(u"imageMousePressedColor", u"Mouse pressed color", &Self::pressedColor_),
        },
        {group});
    return table;
}

} // namespace HLF
