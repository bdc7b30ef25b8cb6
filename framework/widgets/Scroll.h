#pragma once
// A vertical scroll bar: an up button at the top, a down button at the bottom and a draggable
// thumb between them over a track image, for an integer value in [min, max]. The thumb shows
// only while there is something to scroll (max above min).
//
// XML element "scroll": the control attributes, then "scrollUpButton", "scrollDownButton",
// "scrollThumbButton" and "scrollBackground" (image ids, used only when all four are present).
// The buttons "UPBUTTON", "DOWNBUTTON" and "THUMBBUTTON" are the scroll's own: they are created
// with it and never saved.
//
// Messages: ScrollMsg::ValueChanged (param min, dataPrimary value, dataSecondary max, text the
// scroll's name) after an arrow click, a thumb drag step or release, and a wheel turn.
#include "framework/core/Control.h"
#include "framework/core/ImageProperty.h"

#include <initializer_list>

namespace HLF {

class Button;

enum class ScrollMsg {
    ValueChanged = 10,
};
// The former unscoped names of these codes, kept for code that has not moved to ScrollMsg yet.
enum ScrollMessage {
    SCROLL_MSG_VALUE_CHANGED = int(ScrollMsg::ValueChanged),
};

// Removes from a widget's saved element the elements of the widget's own created children (they
// are made again by the widget's constructor).
void RemoveOwnChildrenFromSave(const Control& widget, LLF::XmlElement* element,
                               std::initializer_list<const Control*> own);

// A button as the widgets create their parts: placeholder colours grey (164) and light grey (196)
// when the pointer is over it.
std::unique_ptr<Button> CreatePartButton(const LLF::WString& name, int width, int height);

class Scroll : public Control, public ImageProperty {
    LLF_OBJECT2(Scroll, Control, ImageProperty)
public:
    Scroll();
    // Stops listening to the buttons.
    ~Scroll() override;

    // "Scroll: Name: " + name.
    LLF::WString Dump() const override;
    using Control::SetSize;
    // Resizes, then Layout.
    void SetSize(LLF::Point size) override;
    // Also the three buttons.
    void SetEnabled(bool enabled) override;
    // A wheel message from the window goes straight to the wheel handling (no hit test) and is
    // handled; input is ignored (and reported handled) while the scroll is not active.
    bool ProcessMessage(const LLF::Message& msg) override;
    bool ReceiveMsg(const LLF::Message& msg) override;
    // value -= notches, clamped; the thumb follows; ScrollMsg::ValueChanged.
    void OnMouseWheel(const LLF::Message& msg) override;
    // The track (stretched to the scroll's size) or the placeholder, then the buttons.
    void Draw(LLF::IRenderSystem* renderer, const DrawState* parentState) override;
    // Leaves the buttons out of the saved children.
    LLF::XmlElement* SaveToXml(LLF::XmlElement* parent) const override;
    // The control attributes, then the four images. Editor: "Scroll properties" (Scroll
    // background, Scroll up button, Scroll down button, Scroll thumb button), then the control's.
    const PropertyTable<Control>& GetPropertyTable() const override { return Properties(); }
    static const PropertyTable<Control>& Properties();
    using Control::GetEditorProperties;
    using Control::SetEditorProperty;
    // The four image attributes alone (a list carries them on its own element).
    static const PropertyTable<Scroll>& ImageProperties();
    std::unique_ptr<Control> CreateDefault() const override { return std::make_unique<Scroll>(); }

    virtual int GetMax() const { return max_; }
    virtual int GetMin() const { return min_; }
    virtual int GetValue() const { return value_; }
    // Each setter then clamps; SetValue also moves the thumb.
    virtual void SetMax(int max);
    virtual void SetMin(int min);
    virtual void SetValue(int value);
    // The images of the image manager; a missing one is logged, the rest are still set.
    virtual bool SetImagesByName(const LLF::WString& up, const LLF::WString& down, const LLF::WString& thumb,
                                 const LLF::WString& track);
    // A missing button image clears that button's image; the track is set only when given.
    virtual bool SetImages(LLF::Image* up, LLF::Image* down, LLF::Image* thumb, LLF::Image* track);
    // Sends ScrollMsg::ValueChanged.
    virtual void NotifyValue();
    // Keeps the value in [min, max] (max wins when min > max).
    virtual void Clamp();
    // Up button at the top, down button at the bottom, the thumb's drag bounds between them.
    virtual void Layout();
    // Puts the thumb at the value's place on the track.
    virtual void UpdateThumb();
    // 25 x 200, the three buttons, min 0, max 10, value 0.
    virtual void ResetDefaults();
    virtual void DetachButtons();
    Button* GetUpButton() const { return up_; }
    Button* GetDownButton() const { return down_; }
    Button* GetThumb() const { return thumb_; }

private:
    // Track length in pixels per value step (0 when min = max or there is no room).
    float StepPixels() const;
    float TrackTop() const;
    void ValueFromThumb();

    int max_ = 10;
    int min_ = 0;
    int value_ = 0;
    Button* up_ = nullptr;
    Button* down_ = nullptr;
    Button* thumb_ = nullptr;
};

} // namespace HLF
