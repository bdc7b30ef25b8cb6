/*
 * Builds and drives a game's front menu. BuildMenu runs from state 0: it creates the welcome label
 * and three buttons from the menu file and keeps each in an owning slot until the concrete menu
 * takes it, while raw pointers stay for identity checks. Clicks and dialog closings arrive through
 * ReceiveMsg into OnMenuMessage, which opens dialogs as children of the menu, disables the menu
 * controls while one is open and enables them again when it closes. Update follows the game's
 * language and refreshes the texts.
 */
#include "framework/menus/MainMenu.h"

#include "engine/core/Log.h"
#include "framework/animation/Modifiers.h"
#include "framework/app/Game.h"
#include "framework/core/ControlFactory.h"
#include "framework/dialogs/Dialog.h"
#include "framework/dialogs/MessageDialogs.h"
#include "framework/dialogs/OptionsDialog.h"
#include "framework/dialogs/ProfilesDialog.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/Label.h"

#include <utility>

namespace HLF {

using LLF::WString;

namespace {

// Shared by CreateMenuControl and OnLanguageChanged; the error lines in BuildMenu spell the same
// path out literally, so they must be changed together.
const char16_t* const kMenuFile = u"scripts/dialogs/mainmenu.xml";

void LogLine(const WString& line) {
    LLF::Log::GetInstance().PrintLine(line);
}

// Creates the control `name` of the menu file, of class T; null when it is missing or of
// another class.
template <typename T> std::unique_ptr<T> CreateMenuControl(const WString& name) {
    std::unique_ptr<Control> control =
        ControlFactory::GetInstance().CreateFromFile(kMenuFile, u"mainmenu", name);
    if (!control || !control->Is<T>())
        return nullptr;
    // The class is checked before release, so a control of another class stays in `control` and is
    // destroyed when null is returned.
    return std::unique_ptr<T>(static_cast<T*>(control.release()));
}

// Like CreateMenuControl, but for any file and element, with no child name; null when creation
// fails or the class differs.
template <typename T> std::unique_ptr<T> CreateDialog(const WString& file, const WString& element) {
    std::unique_ptr<Control> control = ControlFactory::GetInstance().CreateFromFile(file, element);
    if (!control || !control->Is<T>())
        return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(control.release()));
}

// Hands over ownership only while `owned` still holds the very object `pointer` names; a second
// call finds `owned` empty and gives null.
template <typename T> std::unique_ptr<T> Take(std::unique_ptr<Control>& owned, T*& pointer) {
    if (!owned || owned.get() != pointer)
        return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(owned.release()));
}

} // namespace

MainMenu::MainMenu(LLF::MessageReceiver* listener) {
    if (listener)
        AddReceiver(listener);
    SetRenderable(false);
}

MainMenu::~MainMenu() = default;

// Only state 0 builds; the other states are left to the concrete menu.
void MainMenu::DoState() {
    if (GetState() == 0)
        BuildMenu();
}

void MainMenu::ForceState(int state) {
    // The clear colour is set before the base ForceState runs; without a game only the state
    // changes.
    if (Game* game = GetGame())
        game->SetClearColor(true, LLF::Color(255, 255, 255, 255));
    Control::ForceState(state);
}

bool MainMenu::ReceiveMsg(const LLF::Message& msg) {
    // Answers true even when OnMenuMessage ignored the message.
    OnMenuMessage(msg);
    return true;
}

bool MainMenu::OnQuit() {
    NotifyState();
    return true;
}

void MainMenu::Blink(Control* dialog) {
    auto blinker = std::make_unique<Blinker>();
    blinker->SetDuration(400);
    blinker->SetBlinksCount(4);
    blinker->SetBlinkType(BlinkType::ALPHA);
    blinker->SetAlphas(127, 255);
    blinker->SetVisibleOnStart(true);
    blinker->SetVisibleOnFinish(false);
    dialog->AddAndStartModifier(std::move(blinker));
}

namespace {

// Creates the dialog of class T from `element` of `file`, heard by the menu and added to it; null,
// with the error line, when it cannot be created.
template <typename T>
T* OpenDialog(MainMenu* menu, const char* className, const char16_t* file, const char16_t* element) {
    std::unique_ptr<T> dialog = CreateDialog<T>(file, element);
    if (!dialog) {
        LogLine(u"Error: Can't create " + LLF::FromUtf8(className) + u" from file " + WString(file) +
                u", section " + WString(element) + u".");
        return nullptr;
    }
    // With the menu as receiver, the dialog's DIALOG_MSG_CLOSED reaches OnMenuMessage, which
    // clears the stored pointer.
    dialog->AddReceiver(menu);
    // AddChild gives the menu ownership; the returned pointer is kept only for sender comparisons
    // and later calls.
    return static_cast<T*>(menu->AddChild(std::move(dialog)));
}

} // namespace

bool MainMenu::ShowOptions() {
    if (optionsDialog_) {
        // An open dialog only flickers, but the menu is disabled again either way.
        Blink(optionsDialog_);
    } else {
        optionsDialog_ = OpenDialog<OptionsDialog>(this, "OptionsDialog", u"scripts/dialogs/dlg_options.xml",
                                                   u"optionsdlg");
        // On a creation failure the menu stays enabled and the caller gets false.
        if (!optionsDialog_)
            return false;
        if (LLF::Music* music = GetMenuMusic())
            optionsDialog_->SetMenuMusic(music);
    }
    EnableMenu(false);
    return true;
}

bool MainMenu::ShowProfiles() {
    if (profilesDialog_) {
        Blink(profilesDialog_);
    } else {
        profilesDialog_ = OpenDialog<ProfilesDialog>(this, "ProfilesDialog",
                                                     u"scripts/dialogs/dlg_profiles.xml", u"profilesdlg");
        if (!profilesDialog_)
            return false;
    }
    EnableMenu(false);
    return true;
}

bool MainMenu::ShowProfileNew() {
    // Unlike options and profiles, there is no check for an open dialog: each call opens another,
    // and the pointer names the newest.
    profileNewDialog_ = OpenDialog<ProfileNewDialog>(
        this, "ProfileNewDialog", u"scripts/dialogs/dlg_profilenewmm.xml", u"profilenewdlg");
    if (!profileNewDialog_)
        return false;
    EnableMenu(false);
    return true;
}

bool MainMenu::ShowQuitQuestion() {
    quitDialog_ = OpenDialog<MessageDialog>(this, "MessageDialog", u"scripts/dialogs/dlg_message.xml",
                                            u"game/quitconfirm/messagedlg");
    if (!quitDialog_) {
        // Without a question dialog, quitting goes ahead as if confirmed, and the call still
        // reports true.
        OnQuitClicked();
        return true;
    }
    EnableMenu(false);
    return true;
}

bool MainMenu::OnMenuMessage(const LLF::Message& msg) {
    LLF::MessageSender* sender = msg.GetSender();
    if (!sender)
        return false;
    // The menu's own dialogs are followed in every state: one that closes is forgotten at once.
    if (msg.GetCode() == DIALOG_MSG_CLOSED) {
        // Play with no profile leads here. Example: a profile is created and the dialog closes in
        // state 1, so GetCurrentProfileElement is now set and play continues into OnPlay without a
        // second click.
        if (profileNewDialog_ && sender == profileNewDialog_) {
            profileNewDialog_ = nullptr;
            EnableMenu(true);
            UpdateWelcome();
            Game* game = GetGame();
            if (GetState() == 1 && game && game->GetCurrentProfileElement())
                OnPlay();
            return true;
        }
        if (profilesDialog_ && sender == profilesDialog_) {
            profilesDialog_ = nullptr;
            // The welcome text is refreshed because the player may have switched or deleted the
            // current profile.
            UpdateWelcome();
            EnableMenu(true);
            return true;
        }
        if (optionsDialog_ && sender == optionsDialog_) {
            optionsDialog_ = nullptr;
            EnableMenu(true);
            return true;
        }
        if (quitDialog_ && sender == quitDialog_) {
            quitDialog_ = nullptr;
            // Only DIALOG_CLOSED_OK quits; any other answer gives the menu back.
            if (msg.GetParam() == DIALOG_CLOSED_OK)
                OnQuitClicked();
            else
                EnableMenu(true);
            return true;
        }
    }
    // Closings are handled above in every state; the clicks below count only in states 1 and 2.
    if (GetState() != 1 && GetState() != 2)
        return false;
    if (msg.GetCode() == LABEL_MSG_CLICKED && welcomeLabel_ && sender == welcomeLabel_)
        return ShowProfiles();
    if (msg.GetCode() != BUTTON_MSG_CLICKED)
        return false;
    if (optionsButton_ && sender == optionsButton_)
        return ShowOptions();
    if (playButton_ && sender == playButton_) {
        Game* game = GetGame();
        if (game && game->GetCurrentProfileElement())
            return OnPlay();
        // No current profile, so a new one is asked for first.
        return ShowProfileNew();
    }
    if (quitButton_ && sender == quitButton_)
        return ShowQuitQuestion();
    return false;
}

void MainMenu::UpdateWelcome() {
    if (!welcomeLabel_)
        return;
    Game* game = GetGame();
    if (!game)
        return;
    const WString name = game->GetCurrentProfileName();
    // Example: the profile "Player1" gives front + "Player1" + end; an empty name gives the single
    // welcome string.
    if (name.empty())
        welcomeLabel_->SetText(game->GetStringVar(u"mainmenu_label_welcome"));
    else
        welcomeLabel_->SetText(game->GetStringVar(u"mainmenu_label_welcome_front") + name +
                               game->GetStringVar(u"mainmenu_label_welcome_end"));
}

void MainMenu::EnableMenu(bool enable) {
    // Null entries are skipped, so this works before BuildMenu and after a partial build.
    for (Control* control :
         std::initializer_list<Control*>{playButton_, optionsButton_, quitButton_, welcomeLabel_})
        if (control)
            control->SetEnabled(enable);
}

void MainMenu::Update(uint32_t dt) {
    // The check waits until the welcome label exists, so nothing is refreshed before BuildMenu has
    // created it.
    if (Game* game = GetGame(); game && welcomeLabel_ && game->GetLanguage() != language_) {
        language_ = game->GetLanguage();
        OnLanguageChanged();
    }
    Control::Update(dt);
}

void MainMenu::OnLanguageChanged() {
    ControlFactory& factory = ControlFactory::GetInstance();
    // Each control is refreshed by its name in the menu file, the same name that created it.
    for (auto [name, control] : {std::pair<const char16_t*, Control*>{u"welcome_label", welcomeLabel_},
                                 {u"play_button", playButton_},
                                 {u"options_button", optionsButton_},
                                 {u"quit_button", quitButton_}})
        if (control)
            factory.RefreshTexts(*control, kMenuFile, u"mainmenu", name);
    // Runs last, so the profile-aware greeting is the final text set on the label.
    UpdateWelcome();
}

bool MainMenu::BuildMenu() {
    // The language is recorded before anything is created, so the first Update sees no change and
    // does not refresh the new controls at once.
    if (Game* game = GetGame())
        language_ = game->GetLanguage();
    std::unique_ptr<Label> welcome = CreateMenuControl<Label>(u"welcome_label");
    if (!welcome) {
        LogLine(
            u"Error: Can't create Label from file scripts/dialogs/mainmenu.xml, section mainmenu, control "
            u"name welcome_label");
        // Nothing has been stored yet, so the menu is left as it was before the call.
        return false;
    }
    // The raw pointer is taken before the move; it stays valid, since only ownership moves into
    // the slot.
    welcomeLabel_ = welcome.get();
    welcomeLabel_->AddReceiver(this);
    ownedWelcome_ = std::move(welcome);
    UpdateWelcome();
    struct Slot {
        const char16_t* name;
        Button** pointer;
        std::unique_ptr<Control>* owned;
    };
    // Each slot binds a child name in the file to the pointer used for identity checks and to the
    // owning slot used by Take.
    for (const Slot& slot : {Slot{u"play_button", &playButton_, &ownedPlay_},
                             Slot{u"options_button", &optionsButton_, &ownedOptions_},
                             Slot{u"quit_button", &quitButton_, &ownedQuit_}}) {
        std::unique_ptr<Button> button = CreateMenuControl<Button>(slot.name);
        if (!button) {
            LogLine(u"Error: Can't create Button from file scripts/dialogs/mainmenu.xml, section mainmenu, "
                    u"control name " +
                    WString(slot.name));
            // Buttons created earlier in this loop stay created and owned; only the later ones are
            // missing.
            return false;
        }
        *slot.pointer = button.get();
        button->AddReceiver(this);
        *slot.owned = std::move(button);
    }
    return true;
}

std::unique_ptr<Label> MainMenu::TakeWelcomeLabel() {
    // `ownedWelcome_` holds a Control, so Take casts it back to Label after comparing it with
    // `welcomeLabel_`.
    return Take(ownedWelcome_, welcomeLabel_);
}
std::unique_ptr<Button> MainMenu::TakePlayButton() {
    return Take(ownedPlay_, playButton_);
}
std::unique_ptr<Button> MainMenu::TakeOptionsButton() {
    return Take(ownedOptions_, optionsButton_);
}
std::unique_ptr<Button> MainMenu::TakeQuitButton() {
    return Take(ownedQuit_, quitButton_);
}

} // namespace HLF
