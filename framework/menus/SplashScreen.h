#pragma once
// The pictures shown at start-up, one after another, before the menu appears. It is a state
// machine, not a control: the top-level script creates it with itself as listener, forces state
// 0 and updates it every frame; when the last picture is done the listener gets code 0
// (StateMachineMsg::Notified).
//
// Configuration: the game's splash document ("scripts/splash.xml"), root element "splash":
// "fadeColor" (the clear colour meanwhile, default 0,0,0,255), "fadeOutTime" (seconds a picture
// takes to appear, default 1.0), "fadeInTime" (seconds it takes to disappear, default 1.0),
// "noLastFadeIn" (the last picture vanishes at once instead of fading, default false). Each
// child element is one picture, in document order (comments aside, the element name is not
// checked): "image" (path), "showTime" (seconds fully shown, default 2.0), "canBeSkipped"
// (default true). Seconds become whole milliseconds, truncated.
//
// Per picture: state 0 loads it (unmanaged, owned by the splash screen) into the static image
// "SplashScreenVendorImg" of the game layer and fades it in (a Fader FADEOUT, alpha 0 -> 255);
// when that fader finishes, state 1 follows after the show time and fades it out (FADEIN,
// 255 -> 0); when that one finishes, state 0 shows the next picture. A picture that cannot be
// loaded leaves the image empty (the placeholder box) for its times; the sequence goes on.
//
// Skipping: the splash screen listens to the main window from ForceState to its end. Every key or
// mouse release is logged ("SplashScreen - key up or mouse up message received. Key string: " +
// the message's text); when the current picture has "canBeSkipped", a release while it appears
// moves straight to the next picture on the next update (no fade-out; with "noLastFadeIn" the
// last one vanishes), while it disappears finishes the fade at once, and while it is shown starts
// the fade-out on the next update.
//
// A configuration without a "splash" root element logs "Error: Splash screen config doesn't have
// root splash item." and the splash screen ends on the next update, so the game goes on.
//
// End (also when deleted before the end, without the message): the picture is freed, the vendor
// image removed from the game layer, the game's clear flag and colour restored, and the main
// window no longer heard.
#include "engine/core/Types.h"
#include "engine/xml/XmlDoc.h"
#include "framework/core/StateMachine.h"

#include <cstdint>
#include <vector>

namespace LLF {
class Image;
}

namespace HLF {

class Fader;
class StaticImage;
enum class FadeType;

class SplashScreen : public StateMachine {
    LLF_OBJECT(SplashScreen, StateMachine)
public:
    enum State {
        SPLASHSCREEN_STATE_SHOW = 0, // the picture at the vendor index appears
        SPLASHSCREEN_STATE_HIDE = 1, // it disappears
    };

    // `listener` hears code 0 at the end. The configuration is a copy of `config`, or of the
    // game's splash document's root element when null.
    explicit SplashScreen(LLF::MessageReceiver* listener, const LLF::XmlElement* config = nullptr);
    ~SplashScreen() override;
    SplashScreen(const SplashScreen&) = delete;
    SplashScreen& operator=(const SplashScreen&) = delete;

    LLF::WString Dump() const override { return u"SplashScreen"; }
    // The script forces state 0: set-up (vendor image, clear colour, window listening), then the
    // state machine's ForceState.
    void ForceState(int state) override;
    void Update(uint32_t dt) override;
    void DoState() override;
    // The clean-up of the end, then code 0 to the listener.
    void NotifyState() override;
    // Faders finishing and the main window's key and mouse releases.
    bool ReceiveMsg(const LLF::Message& msg) override;

    // Index of the picture being shown (the count of pictures once they are all done).
    uint32_t GetVendorIndex() const { return vendorIndex_; }
    size_t GetVendorCount() const { return vendors_.size(); }
    // The static image in the game layer; null before ForceState and after the end.
    StaticImage* GetVendorImage() const { return vendorImage_; }
    bool IsFinished() const { return finished_; }

private:
    const LLF::XmlElement* Vendor(size_t index) const;
    bool IsLastVendor() const { return vendorIndex_ + 1 == vendors_.size(); }
    bool CanSkipCurrent() const;
    void ShowPicture();
    void HidePicture();
    // Starts a fader of that type on the vendor image, heard by the splash screen.
    void StartFader(FadeType type, uint32_t ms);
    void OnFaderFinished();
    void OnRelease(const LLF::Message& msg);
    // Moves on to the next picture: state 0 is entered again on the next update.
    void ShowNextOnUpdate();
    void SetPicture(LLF::Image* picture);
    void CleanUp();
    uint32_t Millis(const LLF::XmlElement& e, const char16_t* name, float def) const;

    LLF::XmlElement config_;
    bool validConfig_ = false;
    std::vector<const LLF::XmlElement*> vendors_;
    uint32_t vendorIndex_ = 0;
    bool savedClear_ = false;
    LLF::Color savedColor_;
    bool colourSaved_ = false;
    StaticImage* vendorImage_ = nullptr;
    LLF::Image* picture_ = nullptr; // unmanaged, owned
    Fader* currentFader_ = nullptr;
    bool listening_ = false;
    bool reenterShow_ = false;
    bool finished_ = false;
};

} // namespace HLF
