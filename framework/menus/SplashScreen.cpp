/*
 * Plays the start-up pictures as a two-state machine driven by faders and the main window's
 * releases. The constructor copies the configuration and collects its non-comment children as
 * pictures. ForceState creates the shared vendor image, saves and sets the clear colour and starts
 * listening to the window. Each picture then cycles through ShowPicture, a fade-up, the show time,
 * HidePicture and a fade-down, with vendorIndex_ advancing after each. When no picture is left,
 * NotifyState runs CleanUp and tells the listener once.
 */
#include "framework/menus/SplashScreen.h"

#include "engine/core/Log.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/platform/AppWindow.h"
#include "framework/animation/Modifiers.h"
#include "framework/app/Game.h"
#include "framework/widgets/StaticImage.h"

#include <algorithm>
#include <memory>

namespace HLF {

using LLF::WString;

namespace {

// Returns the first child that is not a comment, or null when there is none.
const LLF::XmlElement* FirstElement(const LLF::XmlElement& parent) {
    for (const LLF::XmlElement* child : parent.Children())
        if (!child->IsComment())
            return child;
    return nullptr;
}

} // namespace

SplashScreen::SplashScreen(LLF::MessageReceiver* listener, const LLF::XmlElement* config) {
    if (listener)
        AddReceiver(listener);
    if (!config)
        if (Game* game = GetGame())
            config = FirstElement(*game->GetSplashConfig().GetRoot());
    if (config)
        config_ = *config;
    validConfig_ = config_.GetName() == u"splash";
    for (const LLF::XmlElement* child : config_.Children())
        if (!child->IsComment())
            vendors_.push_back(child);
}

SplashScreen::~SplashScreen() {
    CleanUp();
}

const LLF::XmlElement* SplashScreen::Vendor(size_t index) const {
    return index < vendors_.size() ? vendors_[index] : nullptr;
}

uint32_t SplashScreen::Millis(const LLF::XmlElement& e, const char16_t* name, float def) const {
    const float seconds = e.GetAttribute(name, def).GetFloat();
    // For example, 1.5 seconds gives 1500 and 0.25 gives 250, while zero or negative gives 0.
    return seconds > 0 ? uint32_t(seconds * 1000.0f) : 0;
}

void SplashScreen::ForceState(int state) {
    Game* game = GetGame();
    // Without a valid configuration or a game, the sequence ends right away through NotifyState
    // and nothing is created.
    if (!validConfig_ || !game) {
        if (!validConfig_)
            LLF::Log::GetInstance().PrintLine(u"Error: Splash screen config doesn't have root splash item.");
        NotifyState(); // nothing to show: the game goes on
        return;
    }
    // The index is reset, so forcing the state again restarts at the first picture.
    vendorIndex_ = 0;
    // The image is created only once, and a repeated ForceState reuses it.
    if (!vendorImage_) {
        vendorImage_ = game->GetGameLayer()->Add<StaticImage>();
        vendorImage_->SetName(u"SplashScreenVendorImg");
        vendorImage_->SetVisible(false);
    }
    // The game's colour is saved only once, so a second ForceState cannot save the splash colour
    // as the one to restore.
    if (!colourSaved_) {
        game->GetClearColor(savedClear_, savedColor_);
        colourSaved_ = true;
    }
    game->SetClearColor(true, config_.GetAttribute(u"fadeColor", LLF::Color(0, 0, 0, 255)).GetColor());
    // listening_ keeps AddReceiver's result, so CleanUp removes the receiver only when it was
    // added.
    if (!listening_)
        listening_ = LLF::AppWindow::GetInstance().AddReceiver(this);
    StateMachine::ForceState(state);
}

void SplashScreen::Update(uint32_t dt) {
    if (finished_)
        return;
    // A skip sets this flag from inside the window's message handler. State SHOW is re-entered
    // here on the next update, and that update does not also run the state machine's Update.
    if (reenterShow_) {
        reenterShow_ = false;
        StateMachine::ForceState(SPLASHSCREEN_STATE_SHOW);
        return;
    }
    StateMachine::Update(dt);
}

void SplashScreen::DoState() {
    switch (GetState()) {
    case SPLASHSCREEN_STATE_SHOW:
        LogState("SplashScreen", "SPLASHSCREEN_STATE_SHOW");
        ShowPicture();
        break;
    case SPLASHSCREEN_STATE_HIDE:
        LogState("SplashScreen", "SPLASHSCREEN_STATE_HIDE");
        HidePicture();
        break;
    default:
        StateMachine::DoState();
    }
}

void SplashScreen::ShowPicture() {
    const LLF::XmlElement* vendor = Vendor(vendorIndex_);
    // After the last picture the index equals the count and Vendor returns null, so this is where
    // the sequence normally ends.
    if (!vendor || !vendorImage_) {
        NotifyState();
        return;
    }
    const WString path(vendor->GetAttribute(u"image", u"").GetValue());
    // A picture that does not load leaves the placeholder box for its times (the manager logs).
    SetPicture(path.empty() ? nullptr : LLF::ImagesManager::GetInstance().LoadImage(path, {}, true));
    vendorImage_->SetVisible(true);
    // Alpha starts at 0 because the FADEOUT fader raises it while the picture appears.
    vendorImage_->SetAlpha(0);
    StartFader(FadeType::FADEOUT, Millis(config_, u"fadeOutTime", 1.0f));
}

void SplashScreen::HidePicture() {
    // With noLastFadeIn, the last picture skips its fade. The index moves past the end and state
    // SHOW then finds no vendor and ends the sequence.
    if (config_.GetAttribute(u"noLastFadeIn", false).GetBool() && IsLastVendor()) {
        ++vendorIndex_;
        SetState(SPLASHSCREEN_STATE_SHOW, 0);
        return;
    }
    StartFader(FadeType::FADEIN, Millis(config_, u"fadeInTime", 1.0f));
}

void SplashScreen::SetPicture(LLF::Image* picture) {
    // The image is switched to the new picture before the old one is deleted, so vendorImage_
    // never refers to a freed picture.
    LLF::Image* old = picture_;
    picture_ = picture;
    if (vendorImage_)
        vendorImage_->SetImage(picture);
    delete old; // unmanaged: the splash screen owns it
}

void SplashScreen::StartFader(FadeType type, uint32_t ms) {
    if (!vendorImage_)
        return;
    auto fader = std::make_unique<Fader>();
    fader->SetFadeType(type);
    // A zero time still gives a fader that runs and finishes. For example, a fadeOutTime of 0
    // becomes 1 ms.
    fader->SetDuration(std::max<uint32_t>(ms, 1));
    fader->AddReceiver(this);
    // The vendor image owns the fader, while currentFader_ only identifies its messages and is
    // cleared once it is done.
    currentFader_ = fader.get();
    vendorImage_->AddAndStartModifier(std::move(fader));
}

void SplashScreen::OnFaderFinished() {
    // The type is read before the pointer is cleared.
    const FadeType type = currentFader_->GetFadeType();
    currentFader_ = nullptr;
    if (type == FadeType::FADEOUT) {
        const LLF::XmlElement* vendor = Vendor(vendorIndex_);
        // The appearing fade is done, so the picture stays for its show time (2.0 seconds, 2000
        // ms, by default) before the next state.
        NextState(vendor ? Millis(*vendor, u"showTime", 2.0f) : 0);
    } else {
        // The disappearing fade is done, so the next picture follows.
        ++vendorIndex_;
        SetState(SPLASHSCREEN_STATE_SHOW, 0);
    }
}

bool SplashScreen::CanSkipCurrent() const {
    const LLF::XmlElement* vendor = Vendor(vendorIndex_);
    // A picture can be skipped only while it exists, the image exists and the sequence has not
    // ended. "canBeSkipped" defaults to true.
    return vendor && vendorImage_ && !finished_ && vendor->GetAttribute(u"canBeSkipped", true).GetBool();
}

void SplashScreen::ShowNextOnUpdate() {
    reenterShow_ = true;
}

void SplashScreen::OnRelease(const LLF::Message& msg) {
    LLF::Log::GetInstance().PrintLine(u"SplashScreen - key up or mouse up message received. Key string: " +
                                      msg.GetText());
    if (!CanSkipCurrent())
        return;
    if (currentFader_ && currentFader_->GetFadeType() == FadeType::FADEOUT) {
        // Appearing: straight to the next picture, without a fade-out.
        Fader* fader = currentFader_;
        // The pointer is cleared before Finish, so the fader's Finished message no longer reaches
        // OnFaderFinished.
        currentFader_ = nullptr;
        fader->Finish(true);
        // Without this, the last picture would be left fully visible, since no fade-down follows.
        if (config_.GetAttribute(u"noLastFadeIn", false).GetBool() && IsLastVendor())
            vendorImage_->SetAlpha(0);
        ++vendorIndex_;
        ShowNextOnUpdate();
    } else if (currentFader_) {
        // Disappearing: done at once; the fader's message moves on.
        currentFader_->Finish(false);
    } else if (GetState() == SPLASHSCREEN_STATE_HIDE) {
        SetState(SPLASHSCREEN_STATE_SHOW, 0);
    } else {
        NextState(0); // shown: the fade-out starts on the next update
    }
}

bool SplashScreen::ReceiveMsg(const LLF::Message& msg) {
    // Every message from the current fader is consumed, but only Finished acts.
    if (currentFader_ && msg.GetSender() == currentFader_) {
        if (IsMsg(msg, ModifierMsg::Finished))
            OnFaderFinished();
        return true;
    }
    if (msg.GetSender() == &LLF::AppWindow::GetInstance()) {
        // Releases from the window trigger skipping, and false lets other receivers see them too.
        if (msg.GetCode() == LLF::MSG_KEY_UP || msg.GetCode() == LLF::MSG_MOUSE_UP)
            OnRelease(msg);
        return false; // the window's messages go on to the others
    }
    return StateMachine::ReceiveMsg(msg);
}

void SplashScreen::NotifyState() {
    // This guard makes the listener hear the end once even if NotifyState is reached again.
    if (finished_)
        return;
    // Clean-up and the flag come before notifying, because the listener may delete this object.
    CleanUp();
    finished_ = true;
    // The listener may delete the splash screen here: nothing follows.
    StateMachine::NotifyState();
}

void SplashScreen::CleanUp() {
    // Each step is guarded and reset, so CleanUp can run again from the destructor after the end
    // without effect.
    if (listening_) {
        LLF::AppWindow::GetInstance().RemoveReceiver(this);
        listening_ = false;
    }
    if (currentFader_) {
        currentFader_->RemoveReceiver(this);
        currentFader_ = nullptr;
    }
    Game* game = GetGame();
    // The game layer owns the vendor image: once the game is gone, so is the image.
    if (vendorImage_ && game) {
        vendorImage_->SetImage(nullptr);
        if (Control* parent = vendorImage_->GetParent())
            parent->RemoveChild(vendorImage_);
    }
    vendorImage_ = nullptr;
    delete picture_;
    picture_ = nullptr;
    // The colour is restored only when it was saved and the game still exists.
    if (colourSaved_ && game)
        game->SetClearColor(savedClear_, savedColor_);
    colourSaved_ = false;
}

} // namespace HLF
