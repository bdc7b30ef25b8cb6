/*
 * Implements the profile list dialog: a listbox of the game's profile names whose selection sets
 * the current profile, plus create and delete buttons that open child dialogs built by the control
 * factory from file and branch properties. The selecting_ flag marks selections made by the code
 * itself so ReceiveMsg leaves the current profile alone. The delete question's Closed message
 * deletes the selected profile only on OK.
 */
#include "framework/dialogs/ProfilesDialog.h"

#include "engine/core/Log.h"
#include "framework/app/Game.h"
#include "framework/core/ControlFactory.h"
#include "framework/core/PropertyTable.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/Label.h"
#include "framework/widgets/Listbox.h"

#include <memory>
#include <string>

namespace HLF {

using LLF::WString;

namespace {
// Where the delete question puts the player's name.
constexpr char16_t kNameMark[] = u"%s";
} // namespace

ProfilesDialog::ProfilesDialog() {
    SetTypeName(u"profilesdlg");
}

WString ProfilesDialog::Dump() const {
    return u"Profiles Dialog: ";
}

bool ProfilesDialog::IsValid() {
    const char* cls = "ProfilesDialog";
    if (!(list_ = Require<Listbox>(cls, u"ProfilesListbox", "Listbox")) ||
        !(titleLabel_ = Require<Label>(cls, u"TitleLabel", "Label")) ||
        !(createButton_ = Require<Button>(cls, u"CreateButton", "Button")) ||
        !(deleteButton_ = Require<Button>(cls, u"DeleteButton", "Button")))
        return false;
    // Listening to the list and both buttons routes their messages to ReceiveMsg, and the list is
    // filled before the base check.
    ListenTo({list_, createButton_, deleteButton_});
    RefreshList();
    return Dialog::IsValid();
}

void ProfilesDialog::RefreshList() {
    if (!list_)
        return;
    Game* game = GetGame();
    list_->SetItems(game ? game->GetProfileNames() : std::vector<WString>());
    if (game) {
        // Any SelectionChanged message these selections raise is ignored while the flag is set, so
        // refilling never changes the current profile.
        selecting_ = true;
        for (int i = 0; i < list_->GetItemsCount(); ++i)
            if (list_->GetItem(i) == game->GetCurrentProfileName())
                list_->SelectItem(i);
        selecting_ = false;
    }
    if (deleteButton_)
        deleteButton_->SetEnabled(list_->GetItemsCount() > 0);
}

Dialog* ProfilesDialog::OpenChild(const WString& file, const WString& branch, const char16_t* error) {
    // Either property left empty logs the caller's message and opens nothing.
    if (file.empty() || branch.empty()) {
        LLF::Log::GetInstance().PrintLine(error);
        return nullptr;
    }
    std::unique_ptr<Control> made = ControlFactory::GetInstance().CreateFromFile(file, branch);
    if (!made || !made->Is<Dialog>()) {
        LLF::Log::GetInstance().PrintLine(u"Error: Profiles dialog can't create the dialog " + branch +
                                          u" of " + file + u".");
        return nullptr;
    }
    // Ownership moves to a Dialog pointer and then to ShowChildDialog; adding this dialog as
    // receiver is what brings the Closed messages back here.
    std::unique_ptr<Dialog> dialog(static_cast<Dialog*>(made.release()));
    dialog->AddReceiver(this);
    return ShowChildDialog(std::move(dialog));
}

void ProfilesDialog::DeleteSelected() {
    Game* game = GetGame();
    if (!game || !list_)
        return;
    const int index = list_->GetSelectedIndex();
    const WString name = list_->GetSelectedItem();
    if (index < 0)
        return;
    // Whether the deleted profile was current decides between picking a neighbour and just
    // refreshing.
    const bool wasCurrent = name == game->GetCurrentProfileName();
    game->DeleteProfile(name);
    if (wasCurrent) {
        list_->RemoveItem(index);
        const int count = list_->GetItemsCount();
        if (count > 0) {
            // The item after the removed one takes its place: with three items, deleting index 2
            // selects index 1, and deleting index 0 selects the new index 0.
            const int next = index < count ? index : count - 1;
            game->SetCurrentProfile(list_->GetItem(next));
            selecting_ = true;
            list_->SelectItem(next);
            selecting_ = false;
        } else {
            game->SetCurrentProfile(WString());
        }
    } else {
        // Another player went: the list follows the document, the current one stays selected.
        game->SaveConfig();
        RefreshList();
    }
    if (deleteButton_)
        deleteButton_->SetEnabled(list_->GetItemsCount() > 0);
}

bool ProfilesDialog::ReceiveMsg(const LLF::Message& msg) {
    const LLF::MessageSender* sender = msg.GetSender();
    if (!sender)
        return Dialog::ReceiveMsg(msg);
    if (IsMsg(msg, list_, ListboxMsg::SelectionChanged)) {
        // Only the player's own choice becomes the current profile, and only while an item is
        // selected.
        if (selecting_)
            return true;
        if (Game* game = GetGame(); game && list_->GetSelectedIndex() >= 0)
            game->SetCurrentProfile(list_->GetSelectedItem());
        return true;
    }
    if (IsMsg(msg, createButton_, ButtonMsg::Clicked)) {
        // The returned dialog is kept to recognise its Closed message; it is null when opening
        // failed.
        newDialog_ = OpenChild(newFile_, newBranch_,
                               u"Error: Profiles dialog should include profileNewDlgFile and "
                               u"profileNewDlgBranch attributes.");
        return true;
    }
    if (IsMsg(msg, deleteButton_, ButtonMsg::Clicked)) {
        if (!list_ || list_->GetSelectedIndex() < 0)
            return true;
        Dialog* question = OpenChild(deleteFile_, deleteBranch_,
                                     u"Error: Profiles dialog should include profileDelDlgFile and "
                                     u"_profileDelDlgBranch attributes.");
        deleteDialog_ = question;
        // The question names the player it is about.
        if (auto* text =
                question ? dynamic_cast<TextProperty*>(question->FindChild(u"TextLabel")) : nullptr) {
            // Only the first mark in the GetSourceText text is replaced with the selected name,
            // and without a mark the text stays as it is.
            WString words = text->GetSourceText();
            if (const size_t at = words.find(kNameMark); at != WString::npos) {
                words.replace(at, std::char_traits<char16_t>::length(kNameMark), list_->GetSelectedItem());
                text->SetText(words);
            }
        }
        return true;
    }
    if (IsMsg(msg, newDialog_, DialogMsg::Closed)) {
        newDialog_ = nullptr;
        // The list is refreshed however the new-profile dialog closed, so a profile it made
        // appears with the current one selected.
        RefreshList();
        return true;
    }
    if (IsMsg(msg, deleteDialog_, DialogMsg::Closed)) {
        deleteDialog_ = nullptr;
        // Only an OK close deletes, and the selection at that moment is what goes.
        if (msg.GetParam() == DIALOG_CLOSED_OK)
            DeleteSelected();
        return true;
    }
    return Dialog::ReceiveMsg(msg);
}

const PropertyTable<Control>& ProfilesDialog::Properties() {
    const WString group = u"Profiles dialog properties";
    // Each row reads and writes one string field through a member pointer; group is used only
    // while the table is built, since the inner lambdas capture just the field.
    const auto row = [&](const char16_t* xml, const char16_t* label, WString ProfilesDialog::*field) {
        return ValueRow<ProfilesDialog, WString>(
            xml, group, label, [field](const ProfilesDialog& d) { return d.*field; },
            [field](ProfilesDialog& d, const WString& v) { d.*field = v; });
    };
    static const PropertyTable<Control> table =
        PropertyTable<Control>(Dialog::Properties())
            .Rows<ProfilesDialog>({
                row(u"profileNewDlgFile", u"New profile dialog file", &ProfilesDialog::newFile_),
                row(u"profileNewDlgBranch", u"New profile dialog branch", &ProfilesDialog::newBranch_),
                row(u"profileDelDlgFile", u"Delete dialog file", &ProfilesDialog::deleteFile_),
                row(u"profileDelDlgBranch", u"Delete dialog branch", &ProfilesDialog::deleteBranch_),
            })
            .EditorGroups({group});
    return table;
}

} // namespace HLF
