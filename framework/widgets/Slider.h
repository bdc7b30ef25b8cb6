#pragma once
// A horizontal value bar with a draggable thumb: a progress bar (range, value, margins and the
// drawing of the bar: an image of two loops, loop 0 the empty track, loop 1 filled up to the value)
// whose value the thumb "THUMBBUTTON" sets. The thumb is the slider's own button, created with it
// and never saved.
//
// XML element "slider": the control attributes, "minValue", "maxValue", "curValue", the text and
// image attributes, then "thumbImage" (the thumb's image id) and "soundMouseEnter" (bound to the
// thumb). Defaults: 25 x 200, min 0, max 100, value 0, text centred, drags pass to the parent.
//
// Messages (sender the slider): SliderMsg::ValueChanged (param min, dataPrimary value,
// dataSecondary max, text the slider's name) while the thumb is dragged, when it is released and
// on a wheel turn; SliderMsg::DragBegin when a thumb drag starts; SliderMsg::DragEnd when it
// ends, after the last value message. Every drag end reaches the listeners, also one the game
// forces when the window loses the focus, so a sound started at the drag's begin can be stopped.
#include "framework/widgets/Progress.h"

namespace HLF {

class Button;

enum class SliderMsg {
    ValueChanged = 10,
    DragBegin = 11,
    DragEnd = 12,
};
// The former unscoped names of these codes, kept for code that has not moved to SliderMsg yet.
enum SliderMessage {
    SLIDER_MSG_VALUE_CHANGED = int(SliderMsg::ValueChanged),
    SLIDER_MSG_DRAG_BEGIN = int(SliderMsg::DragBegin),
    SLIDER_MSG_DRAG_END = int(SliderMsg::DragEnd),
};

class Slider : public Progress {
public:
    bool IsKindOf(std::string_view className) const override {
        return className == "Slider" || Progress::IsKindOf(className);
    }

    Slider();
    // Stops listening to the thumb.
    ~Slider() override;

    // "Slider: Name: " + name.
    LLF::WString Dump() const override;
    using Control::SetSize;
    // Resizes, then UpdateThumb.
    void SetSize(LLF::Point size) override;
    // Also the thumb.
    void SetEnabled(bool enabled) override;
    // Input is ignored (and reported handled) while the slider is not active.
    bool ProcessMessage(const LLF::Message& msg) override;
    bool ReceiveMsg(const LLF::Message& msg) override;
    // value -= notches, clamped; the thumb follows; SliderMsg::ValueChanged.
    void OnMouseWheel(const LLF::Message& msg) override;
    // Leaves the thumb out of the saved children.
    LLF::XmlElement* SaveToXml(LLF::XmlElement* parent) const override;
    // Editor: "Slider properties" (Thumb image), then the progress bar's groups.
    const PropertyTable<Control>& GetPropertyTable() const override { return Properties(); }
    static const PropertyTable<Control>& Properties();
    using Control::GetEditorProperties;
    using Control::SetEditorProperty;
    std::unique_ptr<Control> CreateDefault() const override { return std::make_unique<Slider>(); }

    // Stores and clamps (which moves the thumb to the value).
    void SetValue(float value) override;
    // Keeps the value in [min, max] (max wins when min > max), then UpdateThumb.
    void Clamp() override;
    // The progress bar's defaults, 25 x 200, with the thumb (25 x 50, draggable).
    void ResetDefaults() override;
    // Both images are needed: the thumb's and the bar's (each control takes its frame size).
    virtual bool SetImagesByName(const LLF::WString& thumb, const LLF::WString& bar);
    virtual bool SetImages(LLF::Image* thumb, LLF::Image* bar);
    // Sends SliderMsg::ValueChanged.
    virtual void NotifyValue();
    // The thumb's drag bounds become the slider's rectangle (at least the thumb's height) and the
    // thumb goes to the value's place at y = 0.
    virtual void UpdateThumb();
    virtual void DetachThumb();

    Button* GetThumb() const { return thumb_; }

private:
    // Pixels per unit of value (0 when min >= max or there is no room).
    float UnitPixels() const;

    Button* thumb_ = nullptr;
};

} // namespace HLF
