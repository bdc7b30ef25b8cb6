#pragma once
// The base of a game's front menu. It creates the welcome label and the play, options and quit
// buttons from "scripts/dialogs/mainmenu.xml" (element "mainmenu", each child by name) without
// adding them to itself: the concrete menu places them. It opens the options, profiles and
// new-profile dialogs as its own children, keeps the welcome text in step with the current
// profile and turns play into OnPlay and quit, once the player confirmed it, into OnQuitClicked,
// which the concrete menu overrides.
//
// States: the concrete menu drives them; state 0 builds the menu. The buttons and the welcome
// label are answered only in states 1 (the menu) and 2 (quitting); the closing of the menu's own
// dialogs in every state. While a dialog is open the menu's controls are disabled; asking again
// for an open options or profiles dialog makes it flicker instead of opening a second one.
//
// Messages to the listener: STATEMACHINE_MSG_NOTIFIED (0) from OnQuit.
//
// Threads: the main thread only.
#include "framework/core/AssetRef.h"
#include "framework/core/Control.h"

namespace LLF {
class Music;
}

namespace HLF {

class Button;
class Label;
class MessageDialog;
class OptionsDialog;
class ProfilesDialog;
class ProfileNewDialog;

class MainMenu : public Control {
    LLF_OBJECT(MainMenu, Control)
public:
    // The listener is registered as a receiver; the menu itself is not renderable.
    explicit MainMenu(LLF::MessageReceiver* listener = nullptr);
    ~MainMenu() override;

    LLF::WString Dump() const override { return u"MainMenu: Name: " + GetName(); }
    std::unique_ptr<Control> CreateDefault() const override { return std::make_unique<MainMenu>(); }
    // State 0 runs BuildMenu.
    void DoState() override;
    // The game's clear colour becomes enabled white, then the state machine's ForceState.
    void ForceState(int state) override;
    // OnMenuMessage, else accepted.
    bool ReceiveMsg(const LLF::Message& msg) override;

    virtual LLF::Music* GetMenuMusic() const { return menuMusic_.Get(); }
    virtual void SetMenuMusic(LLF::Music* music) { menuMusic_.Reset(music); }
    // Play clicked with a profile selected; the base does nothing and answers true.
    virtual bool OnPlay() { return true; }
    // Tells the listeners (code 0); true.
    virtual bool OnQuit();
    virtual bool ShowOptions();
    virtual bool ShowProfileNew();
    virtual bool ShowProfiles();
    // The question "quitconfirm" of dlg_message.xml: Yes runs OnQuitClicked, No gives the menu
    // back. Without the question the menu quits at once.
    virtual bool ShowQuitQuestion();
    // The dialogs closing (in any state; a new profile goes on to OnPlay only in state 1), the
    // buttons and the welcome label (false outside states 1 and 2).
    virtual bool OnMenuMessage(const LLF::Message& msg);
    // "mainmenu_label_welcome" without a profile, else "mainmenu_label_welcome_front" + the
    // profile name as the player typed it + "mainmenu_label_welcome_end".
    virtual void UpdateWelcome();
    // Follows the game's language (OnLanguageChanged once it changed), then the control's update.
    void Update(uint32_t dt) override;
    // The game's language changed since the menu was built or last followed it (in the options,
    // say): the buttons and the welcome line take the texts of the new language. The concrete
    // menu adds its own screens.
    virtual void OnLanguageChanged();
    // Quitting confirmed; the base runs OnQuit.
    virtual void OnQuitClicked() { OnQuit(); }
    // Enables or disables the three buttons and the welcome label.
    virtual void EnableMenu(bool enable);
    // Creates the four controls (menu as their listener); false, with an error line, when one
    // cannot be created.
    virtual bool BuildMenu();

    Button* GetPlayButton() const { return playButton_; }
    Button* GetOptionsButton() const { return optionsButton_; }
    Button* GetQuitButton() const { return quitButton_; }
    Label* GetWelcomeLabel() const { return welcomeLabel_; }
    OptionsDialog* GetOptionsDialog() const { return optionsDialog_; }
    ProfilesDialog* GetProfilesDialog() const { return profilesDialog_; }
    ProfileNewDialog* GetProfileNewDialog() const { return profileNewDialog_; }
    MessageDialog* GetQuitDialog() const { return quitDialog_; }

protected:
    // The four controls until the concrete menu adopts them (then null here). The menu owns them
    // until then.
    std::unique_ptr<Label> TakeWelcomeLabel();
    std::unique_ptr<Button> TakePlayButton();
    std::unique_ptr<Button> TakeOptionsButton();
    std::unique_ptr<Button> TakeQuitButton();

private:
    // Makes an open dialog flicker: 4 alpha blinks (127, 255) over 400 ms.
    static void Blink(Control* dialog);

    Button* playButton_ = nullptr;
    Button* optionsButton_ = nullptr;
    Button* quitButton_ = nullptr;
    Label* welcomeLabel_ = nullptr;
    std::unique_ptr<Control> ownedWelcome_, ownedPlay_, ownedOptions_, ownedQuit_;
    ProfileNewDialog* profileNewDialog_ = nullptr;
    OptionsDialog* optionsDialog_ = nullptr;
    ProfilesDialog* profilesDialog_ = nullptr;
    MessageDialog* quitDialog_ = nullptr;
    AssetRef<LLF::Music> menuMusic_;
    // The language the menu's texts are in.
    LLF::WString language_;
};

} // namespace HLF
