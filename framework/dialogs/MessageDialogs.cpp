/*
 * Implements a message box, a name prompt and a new-profile prompt derived from the name prompt.
 * Each IsValid looks up its required children by name and keeps pointers to them before running
 * the base check. The name prompt listens to its edit to keep an optional length counter current
 * and ignores OK while the trimmed text is empty. The profile prompt checks the name against the
 * game's profiles before handing OK on to the name prompt.
 */
#include "framework/dialogs/MessageDialogs.h"

#include "engine/sound/SoundSystem.h"
#include "engine/xml/Conversions.h"
#include "framework/app/Game.h"
#include "framework/core/GameServices.h"
#include "framework/core/PropertyTable.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/Edit.h"
#include "framework/widgets/Label.h"

namespace HLF {

using LLF::WString;

// Only leading and trailing blanks go, so two spaces, Player One and a no-break space give Player
// One; a name of blanks only gives an empty string, which both OK handlers treat as no name.
WString TrimName(const WString& name) {
    // Blanks of every kind a keyboard can type: spaces, tabs, line breaks and the Unicode spaces.
    static const char16_t kBlanks[] = u" \t\r\n\v\f\u00A0\u1680\u2000\u2001\u2002\u2003\u2004\u2005"
                                      u"\u2006\u2007\u2008\u2009\u200A\u2028\u2029\u202F\u205F\u3000\uFEFF";
    return LLF::Trim(name, kBlanks);
}

MessageDialog::MessageDialog() {
    SetTypeName(u"messagedlg");
}

bool MessageDialog::IsValid() {
    // The pointer is refreshed on every call, and the base check runs only once the label is
    // found.
    textLabel_ = Require<Label>("MessageDialog", u"TextLabel", "Label");
    return textLabel_ && Dialog::IsValid();
}

EnterNameDialog::EnterNameDialog() {
    SetTypeName(u"enternamedlg");
}

// Stops at the first missing required child, so nameEdit_ keeps its earlier value when the caption
// is missing; listening routes the edit's messages to ReceiveMsg, and the counter is filled once
// here before any typing.
bool EnterNameDialog::FindNameChildren(const char* dialogClass) {
    captionLabel_ = Require<Label>(dialogClass, u"CaptionLabel", "Label");
    if (!captionLabel_)
        return false;
    nameEdit_ = Require<Edit>(dialogClass, u"NameEdit", "Edit");
    if (!nameEdit_)
        return false;
    limitLabel_ = static_cast<Label*>(OptionalChild(u"LimitLabel", "Label"));
    ListenTo({nameEdit_});
    ShowLimit();
    return true;
}

bool EnterNameDialog::IsValid() {
    return FindNameChildren("EnterNameDialog") && Dialog::IsValid();
}

bool EnterNameDialog::ReceiveMsg(const LLF::Message& msg) {
    // Every message from the name edit is consumed here, including codes other than TextChanged,
    // so none reaches Dialog::ReceiveMsg.
    if (nameEdit_ && msg.GetSender() == nameEdit_) {
        if (msg.GetCode() == int(EditMsg::TextChanged))
            ShowLimit();
        return true;
    }
    return Dialog::ReceiveMsg(msg);
}

void EnterNameDialog::ShowLimit() {
    // A negative maximum shows nothing; otherwise three characters typed against a maximum of 12
    // read 3 / 12, counting UTF-16 units of the untrimmed text.
    if (!limitLabel_ || !nameEdit_ || nameEdit_->GetMaxLength() < 0)
        return;
    limitLabel_->SetText(LLF::ToString(int(nameEdit_->GetText().size())) + u" / " +
                         LLF::ToString(nameEdit_->GetMaxLength()));
}

void EnterNameDialog::OnOk() {
    // An empty trimmed name leaves the dialog open without feedback, and the edit's own text is
    // not trimmed.
    if (nameEdit_ && !TrimName(nameEdit_->GetText()).empty())
        Dialog::OnOk();
}

ProfileNewDialog::ProfileNewDialog() {
    SetTypeName(u"profilenewdlg");
}

WString ProfileNewDialog::Dump() const {
    return u"ProfileNewDialog: " + GetName();
}

void ProfileNewDialog::SetErrorEffect(const WString& file, const WString& name) {
    errorEffectFile_ = file;
    errorEffectName_ = name;
}

bool ProfileNewDialog::IsValid() {
    errorEmpty_ = Require<Label>("ProfileNewDialog", u"ErrorLabelEmpty", "Label");
    if (!errorEmpty_)
        return false;
    errorExists_ = Require<Label>("ProfileNewDialog", u"ErrorLabelExists", "Label");
    if (!errorExists_ || !FindNameChildren("ProfileNewDialog"))
        return false;
    errorEmpty_->SetVisible(false);
    errorExists_->SetVisible(false);
    return Dialog::IsValid();
}

void ProfileNewDialog::OnOk() {
    Edit* edit = GetNameEdit();
    if (!edit || !errorEmpty_ || !errorExists_)
        return;
    // The trimmed name is what is checked and handed to the game, and at most one error label is
    // visible after either branch.
    const WString name = TrimName(edit->GetText());
    Label* error = nullptr;
    if (name.empty()) {
        errorExists_->SetVisible(false);
        errorEmpty_->SetVisible(true);
        error = errorEmpty_;
    } else if (GameServices().FindProfile(name)) {
        errorEmpty_->SetVisible(false);
        errorExists_->SetVisible(true);
        error = errorExists_;
    }
    if (error) {
        // The effect plays only when both its file and name are set, and the sound only when it is
        // loaded and a driver exists; returning keeps the dialog open.
        if (!errorEffectFile_.empty() && !errorEffectName_.empty())
            StartEffect(error, errorEffectFile_, errorEffectName_, false);
        LLF::Sound* sound = LLF::SoundSystem::GetInstance().FindSound(u"profile_error");
        if (LLF::ISoundDriver* driver = LLF::SoundSystem::CurrentDriver(); sound && driver)
            driver->PlaySound(sound);
        return;
    }
    // The name becomes the current profile first, the checkbox settings are stored after that, and
    // then the inherited OK check runs again on the same text and closes.
    if (Game* game = GetGame())
        game->SetCurrentProfile(name);
    // The new player's choices made in the dialog.
    Checkbox::StorePlayerSettings(*this);
    EnterNameDialog::OnOk();
}

const PropertyTable<Control>& ProfileNewDialog::Properties() {
    const WString group = u"ProfileNew dialog properties";
    // Both attributes or none.
    PropertyRow<ProfileNewDialog> effect;
    // This one row loads and saves both XML attributes under the errorEffectFile name; the two
    // editor rows below carry an empty XML name.
    effect.xmlName = u"errorEffectFile";
    effect.load = [](ProfileNewDialog& d, LLF::XmlElement& e) {
        const LLF::XmlAttribute* file = e.FindAttribute(u"errorEffectFile");
        const LLF::XmlAttribute* name = e.FindAttribute(u"errorEffectName");
        // A lone attribute is ignored without error, since load returns true either way, and the
        // earlier values stay.
        if (file && name)
            d.SetErrorEffect(WString(file->GetValue()), WString(name->GetValue()));
        return true;
    };
    effect.save = [](const ProfileNewDialog& d, const ProfileNewDialog*, LLF::XmlElement& e) {
        // Each as set (the editor sets them one at a time); loading takes them only together.
        if (!d.errorEffectFile_.empty())
            e.AddAttribute(u"errorEffectFile", d.errorEffectFile_);
        if (!d.errorEffectName_.empty())
            e.AddAttribute(u"errorEffectName", d.errorEffectName_);
    };
    auto file = ValueRow<ProfileNewDialog, WString>(
        u"", group, u"Error effect file", [](const ProfileNewDialog& d) { return d.errorEffectFile_; },
        [](ProfileNewDialog& d, const WString& v) { d.errorEffectFile_ = v; });
    auto name = ValueRow<ProfileNewDialog, WString>(
        u"", group, u"Error effect name", [](const ProfileNewDialog& d) { return d.errorEffectName_; },
        [](ProfileNewDialog& d, const WString& v) { d.errorEffectName_ = v; });
    static const PropertyTable<Control> table = PropertyTable<Control>(Dialog::Properties())
                                                    .Rows<ProfileNewDialog>({effect, file, name})
                                                    .EditorGroups({group});
    return table;
}

} // namespace HLF
