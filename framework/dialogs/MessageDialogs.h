#pragma once
// The small dialogs: a message box, a dialog asking for a name, and the new-profile dialog.
//
//   "messagedlg"     MessageDialog: requires "TextLabel" (Label), whose text its creator sets.
//   "enternamedlg"   EnterNameDialog: requires "CaptionLabel" (Label) and "NameEdit" (Edit); OK
//                    closes only when the name is not empty once trimmed (TrimName).
//   "profilenewdlg"  ProfileNewDialog: requires "ErrorLabelEmpty" and "ErrorLabelExists"
//                    (Labels), then what EnterNameDialog requires. The typed name is trimmed; OK
//                    with an empty name (also one of blanks only) or the name of an existing
//                    profile shows the matching error label (playing "errorEffectName" of
//                    "errorEffectFile" on it and the "profile_error" sound) and keeps the dialog
//                    open; a new name creates the profile, makes it current (which saves the
//                    configuration and the profiles), stores the dialog's player-setting
//                    checkboxes in it (Checkbox.h) and closes with OK.
#include "framework/dialogs/Dialog.h"

namespace HLF {

class Edit;
class Label;

// `name` without the blanks (spaces, tabs, line breaks, Unicode spaces) before and after it.
LLF::WString TrimName(const LLF::WString& name);

class MessageDialog : public Dialog {
    LLF_OBJECT(MessageDialog, Dialog)
public:
    MessageDialog();
    std::unique_ptr<Control> CreateDefault() const override { return std::make_unique<MessageDialog>(); }
    bool IsValid() override;
    virtual Label* GetTextLabel() const { return textLabel_; }

private:
    Label* textLabel_ = nullptr;
};

class EnterNameDialog : public Dialog {
    LLF_OBJECT(EnterNameDialog, Dialog)
public:
    EnterNameDialog();
    std::unique_ptr<Control> CreateDefault() const override { return std::make_unique<EnterNameDialog>(); }
    bool IsValid() override;
    // Typing in the name edit updates the optional "LimitLabel" (Label): the name's length, " / "
    // and the edit's "maxLength", so the player sees the limit before reaching it.
    bool ReceiveMsg(const LLF::Message& msg) override;
    // Closes with OK only when the name edit holds a name.
    void OnOk() override;
    virtual Edit* GetNameEdit() const { return nameEdit_; }
    virtual Label* GetCaptionLabel() const { return captionLabel_; }
    virtual Label* GetLimitLabel() const { return limitLabel_; }

protected:
    // The lookups of this class for `dialogClass`'s error lines, without the base's.
    bool FindNameChildren(const char* dialogClass);

private:
    void ShowLimit();

    Edit* nameEdit_ = nullptr;
    Label* captionLabel_ = nullptr;
    Label* limitLabel_ = nullptr;
};

class ProfileNewDialog : public EnterNameDialog {
    LLF_OBJECT(ProfileNewDialog, EnterNameDialog)
public:
    ProfileNewDialog();
    // "ProfileNewDialog: " + name.
    LLF::WString Dump() const override;
    std::unique_ptr<Control> CreateDefault() const override { return std::make_unique<ProfileNewDialog>(); }
    // Also hides both error labels.
    bool IsValid() override;
    void OnOk() override;
    // Editor: "ProfileNew dialog properties" (Error effect file, Error effect name), then the
    // dialog's groups.
    const PropertyTable<Control>& GetPropertyTable() const override { return Properties(); }
    static const PropertyTable<Control>& Properties();

    virtual Label* GetErrorLabelEmpty() const { return errorEmpty_; }
    virtual Label* GetErrorLabelExists() const { return errorExists_; }
    // Stored only when both are given (from XML: both attributes present).
    void SetErrorEffect(const LLF::WString& file, const LLF::WString& name);

private:
    Label* errorEmpty_ = nullptr;
    Label* errorExists_ = nullptr;
    LLF::WString errorEffectFile_;
    LLF::WString errorEffectName_;
};

} // namespace HLF
