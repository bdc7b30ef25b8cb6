#pragma once
// The placeholder screen the game shows until its menus exist: a picture, a title, a draggable
// note and a button that counts its clicks. Its two control types are created from
// "scripts/testscreen.xml" through the control factory.
//
//   testimage   an image (ImageProperty) with a text on top (TextProperty); resting the mouse on
//               it shows its "tip" in the status line
// The screen logs hovers and drags ("Test screen: hover note"), so scripted runs can check them.
//   testbutton  the same with four cells (normal, pressed, hover, disabled); a click plays its
//               "soundClick", throws sparkles and writes "Clicked N times" into its sibling
//               named by "statusLabel"
#include "framework/core/Control.h"
#include "framework/core/ImageProperty.h"
#include "framework/core/SoundProperty.h"
#include "framework/core/TextProperty.h"

namespace RR {

class TestImage : public HLF::Control, public HLF::ImageProperty, public HLF::TextProperty {
    LLF_OBJECT2(TestImage, HLF::Control, HLF::ImageProperty)
public:
    TestImage();
    std::unique_ptr<HLF::Control> CreateDefault() const override { return std::make_unique<TestImage>(); }
    bool LoadFromXml(LLF::XmlElement* element) override;
    void Draw(LLF::IRenderSystem* renderer, const HLF::DrawState* parentState) override;
    void OnMouseHover() override;
    void OnDragBegin(LLF::Point mouse) override;
    void OnDragEnd() override;

protected:
    // The sibling named `name`, as a test image (null when there is none).
    TestImage* FindSibling(const LLF::WString& name) const;

private:
    LLF::WString tip_;
};

class TestButton : public TestImage, public HLF::SoundProperty {
    LLF_OBJECT2(TestButton, TestImage, HLF::SoundProperty)
public:
    TestButton();
    std::unique_ptr<HLF::Control> CreateDefault() const override { return std::make_unique<TestButton>(); }
    bool LoadFromXml(LLF::XmlElement* element) override;
    void Draw(LLF::IRenderSystem* renderer, const HLF::DrawState* parentState) override;
    void OnMouseEnter() override;
    void OnMouseUp(const LLF::Message& msg) override;
    int GetClicks() const { return clicks_; }

private:
    // A burst of sparkles from "scripts/psystems.xml" over the button.
    void Sparkle();

    int clicks_ = 0;
    LLF::WString statusLabel_;
};

// Registers "testimage" and "testbutton" with the control factory.
void RegisterTestScreenPrototypes();

} // namespace RR
