#pragma once
// The players dialog ("profilesdlg"): the list of the game's player profiles with "New" and
// "Delete". Required children: "ProfilesListbox" (Listbox), "TitleLabel" (Label), "CreateButton"
// and "DeleteButton" (Buttons).
//
// Choosing a name in the list makes it the current profile at once (saved). "CreateButton" opens
// the dialog at "profileNewDlgBranch" of "profileNewDlgFile" as the modal child; when it closes the
// list is filled again. "DeleteButton" asks with the dialog at "profileDelDlgBranch" of
// "profileDelDlgFile", whose "TextLabel" (when there) has its first "%s" replaced by the selected
// name (nothing opens without a selection); its OK deletes the selected profile, and when that was the
// current one the item at the same place (or the new last one) becomes current, or none when the list is
// empty. The list and the Delete button (enabled only while the list is not empty) always follow the profiles
// document; every change is saved.
#include "framework/dialogs/Dialog.h"

namespace HLF {

class Label;
class Listbox;

class ProfilesDialog : public Dialog {
    LLF_OBJECT(ProfilesDialog, Dialog)
public:
    ProfilesDialog();
    // "Profiles Dialog: ".
    LLF::WString Dump() const override;
    std::unique_ptr<Control> CreateDefault() const override { return std::make_unique<ProfilesDialog>(); }
    // Also listens to the list and the two buttons and fills the list.
    bool IsValid() override;
    bool ReceiveMsg(const LLF::Message& msg) override;
    // Editor: "Profiles dialog properties" (the four file and branch names), then the dialog's.
    const PropertyTable<Control>& GetPropertyTable() const override { return Properties(); }
    static const PropertyTable<Control>& Properties();

    virtual Label* GetTitleLabel() const { return titleLabel_; }
    virtual Listbox* GetProfilesListbox() const { return list_; }
    virtual Button* GetCreateButton() const { return createButton_; }
    virtual Button* GetDeleteButton() const { return deleteButton_; }
    // The game's profile names, the current one selected; Delete enabled when there is one.
    virtual void RefreshList();

private:
    // Creates the child dialog of `file` at `branch` and opens it; null when it cannot be made.
    Dialog* OpenChild(const LLF::WString& file, const LLF::WString& branch, const char16_t* error);
    void DeleteSelected();

    Label* titleLabel_ = nullptr;
    Listbox* list_ = nullptr;
    Button* createButton_ = nullptr;
    Button* deleteButton_ = nullptr;
    // The open child dialogs, compared with message senders only (never dereferenced).
    const Dialog* newDialog_ = nullptr;
    const Dialog* deleteDialog_ = nullptr;
    // Set while the dialog selects an item itself (the list's message is then not a choice).
    bool selecting_ = false;
    LLF::WString newFile_, newBranch_, deleteFile_, deleteBranch_;
};

} // namespace HLF
