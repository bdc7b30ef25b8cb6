/*
 * Implements the options dialog over the game's configuration document. IsValid finds and listens
 * to the children, hides the per-option descriptions and calls LoadValues, which fills the
 * controls and snapshots them in opened_. ReceiveMsg applies each change to the game or sound
 * driver at once and records it through WriteConfig, which only sets unsaved_ until SaveIfChanged
 * runs. OnCancel writes back every difference from opened_, and Update swaps the description under
 * the pointer each frame.
 */
#include "framework/dialogs/OptionsDialog.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundDriver.h"
#include "engine/sound/SoundSystem.h"
#include "engine/xml/XmlDoc.h"
#include "framework/app/Game.h"
#include "framework/core/ControlFactory.h"
#include "framework/core/PropertyTable.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/Label.h"
#include "framework/widgets/Slider.h"

#include <algorithm>

namespace HLF {

using LLF::WString;
using LLF::XmlElement;

namespace {

// Element paths below the configuration root, split at each slash by WriteConfig.
constexpr char16_t kMusic[] = u"config/audio/music";
constexpr char16_t kSound[] = u"config/audio/sound";
constexpr char16_t kVideo[] = u"config/video";
constexpr char16_t kHelp[] = u"config/game/help";
constexpr char16_t kCursor[] = u"config/game/cursor";

} // namespace

OptionsDialog::OptionsDialog() {
    SetTypeName(u"optionsdlg");
}

OptionsDialog::~OptionsDialog() {
    // Writes not yet saved, such as a slider change that ended no drag, reach the file here.
    SaveIfChanged();
}

WString OptionsDialog::Dump() const {
    return u"Options Dialog: ";
}

bool OptionsDialog::SetTestSound(const WString& id) {
    testSoundId_ = id;
    // The identifier is kept even when no sound is found, so the editor shows what was entered; an
    // empty identifier clears the sound without a warning.
    testSound_.Reset(id.empty() ? nullptr : LLF::SoundSystem::GetInstance().FindSound(id));
    if (!id.empty() && !testSound_)
        LLF::Log::GetInstance().PrintLine(u"Warning: OptionsDialog test sound " + id + u" is not loaded.");
    return testSound_ != nullptr;
}

bool OptionsDialog::IsValid() {
    const char* cls = "OptionsDialog";
    if (!(okButton_ = Require<Button>(cls, u"OkButton", "Button")) ||
        !(titleLabel_ = Require<Label>(cls, u"TitleLabel", "Label")) ||
        !(musicLabel_ = Require<Label>(cls, u"MusicLabel", "Label")) ||
        !(soundLabel_ = Require<Label>(cls, u"SoundLabel", "Label")) ||
        !(musicSlider_ = Require<Slider>(cls, u"MusicSlider", "Slider")) ||
        !(soundSlider_ = Require<Slider>(cls, u"SoundSlider", "Slider")) ||
        !(winMode_ = Require<Checkbox>(cls, u"WinModeCheckbox", "Checkbox")) ||
        !(wideScreen_ = Require<Checkbox>(cls, u"WideScreenCheckbox", "Checkbox")) ||
        !(help_ = Require<Checkbox>(cls, u"HelpCheckbox", "Checkbox")) ||
        !(cursor_ = Require<Checkbox>(cls, u"CursorCheckbox", "Checkbox")))
        return false;
    // The base takes the OK button and listens to it; the sliders and boxes are this dialog's.
    ListenTo({musicSlider_, soundSlider_, winMode_, wideScreen_, help_, cursor_});
    for (size_t i = 0; i < GetChildsCount(); ++i)
        if (auto* box = dynamic_cast<Checkbox*>(GetChild(i)); box && !box->GetPlayerSetting().empty())
            ListenTo({box});
    languageButton_ = dynamic_cast<Button*>(FindChild(u"LanguageButton"));
    if (languageButton_)
        ListenTo({languageButton_});
    infoLabel_ = dynamic_cast<Label*>(FindChild(u"InfoLabel"));
    // Only the general line shows until the pointer is over an option.
    for (size_t i = 0; i < GetChildsCount(); ++i) {
        Control* child = GetChild(i);
        const WString& name = child->GetName();
        // Any child whose name is longer than four characters and ends in Info, such as
        // MusicSliderInfo, starts hidden; a child named just Info stays visible.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, u"Info") == 0 && child != infoLabel_)
            child->SetVisible(false);
    }
    if (LLF::Application* app = GetGame(); app && !app->IsWindowedAllowed())
        winMode_->SetEnabled(false);
    // Loading comes after the listening and hiding and before the base check, so opened_ holds the
    // values the dialog opens with.
    LoadValues();
    return Dialog::IsValid();
}

void OptionsDialog::SetLayoutFile(const WString& path, const WString& elementPath) {
    layoutFile_ = path;
    layoutElement_ = elementPath;
}

OptionsDialog::Values OptionsDialog::ReadValues() const {
    Values v;
    v.music = musicSlider_->GetValue();
    v.sound = soundSlider_->GetValue();
    v.windowed = winMode_->IsChecked();
    v.wide = wideScreen_->IsChecked();
    v.tips = help_->IsChecked();
    v.cursor = cursor_->IsChecked();
    if (const Game* game = GetGame())
        v.language = game->GetLanguage();
    // The snapshot keeps each player-setting checkbox's pointer with its state, so OnCancel can
    // restore them box by box.
    for (size_t i = 0; i < GetChildsCount(); ++i)
        if (auto* box = dynamic_cast<Checkbox*>(GetChild(i)); box && !box->GetPlayerSetting().empty())
            v.playerSettings.push_back({box, box->IsChecked()});
    return v;
}

void OptionsDialog::ShowLanguageName() {
    // For the language de the button shows the game's string variable language_name_de.
    if (Game* game = GetGame(); game && languageButton_)
        languageButton_->SetText(game->GetStringVar(u"language_name_" + game->GetLanguage()));
}

void OptionsDialog::ChangeLanguage(const WString& language) {
    Game* game = GetGame();
    // Nothing happens for the language already in use or when the game refuses the new one.
    if (!game || language == game->GetLanguage() || !game->SetLanguage(language))
        return;
    // Saved at once; the texts are then read again from the layout, and the button's name is set
    // after that.
    unsaved_ = true;
    SaveIfChanged();
    ControlFactory::GetInstance().RefreshTexts(*this, layoutFile_, layoutElement_);
    ShowLanguageName();
}

void OptionsDialog::Update(uint32_t dt) {
    // The child of the dialog under the pointer, and its description when it has one.
    Control* described = nullptr;
    if (Game* game = GetGame()) {
        // Walks up from the control under the pointer to the dialog's direct child: over a part of
        // MusicSlider it reaches MusicSlider and looks for MusicSliderInfo.
        for (Control* c = game->GetMouseOverControl(); c && !described; c = c->GetParent())
            if (c->GetParent() == this && !c->GetName().empty())
                described = FindChild(c->GetName() + u"Info");
    }
    // Visibility changes only when the described label differs from the shown one, and never
    // without InfoLabel, which shows exactly when no description does.
    if (described != shownInfo_ && infoLabel_) {
        if (shownInfo_)
            shownInfo_->SetVisible(false);
        shownInfo_ = described;
        if (shownInfo_)
            shownInfo_->SetVisible(true);
        infoLabel_->SetVisible(shownInfo_ == nullptr);
    }
    Dialog::Update(dt);
}

void OptionsDialog::OnCancel() {
    Game* game = GetGame();
    const Values now = ReadValues();
    const Values& was = opened_;
    // Both volumes are restored together when either differs, on the sliders, in the configuration
    // and on the driver, and the menu music picks up the volume.
    if (now.music != was.music || now.sound != was.sound) {
        musicSlider_->SetValue(was.music);
        soundSlider_->SetValue(was.sound);
        WriteConfig(kMusic, u"volume", LLF::ToString(int(was.music)));
        WriteConfig(kSound, u"volume", LLF::ToString(int(was.sound)));
        if (LLF::ISoundDriver* driver = LLF::SoundSystem::CurrentDriver()) {
            driver->SetMusicVolume(was.music);
            driver->SetSoundVolume(was.sound);
            if (menuMusic_)
                driver->UpdateMusic(menuMusic_);
        }
    }
    if (now.tips != was.tips)
        WriteConfig(kHelp, u"showTips", LLF::ToString(was.tips));
    if (now.cursor != was.cursor) {
        WriteConfig(kCursor, u"useCustom", LLF::ToString(was.cursor));
        if (game)
            game->SetUseCustomCursor(was.cursor);
    }
    // Both video flags are written back when either differs; the game is told only the windowed
    // flag.
    if (now.windowed != was.windowed || now.wide != was.wide) {
        WriteConfig(kVideo, u"windowed", LLF::ToString(was.windowed));
        WriteConfig(kVideo, u"enableWidescreen", LLF::ToString(was.wide));
        if (game)
            game->SetWindowed(was.windowed);
    }
    // Only boxes whose state differs from the snapshot are reset and stored again.
    for (const auto& [box, checked] : was.playerSettings)
        if (box->IsChecked() != checked) {
            box->SetChecked(checked);
            box->StorePlayerSetting();
        }
    // A restored language marks the configuration unsaved so the SaveIfChanged below writes it.
    if (game && now.language != was.language && game->SetLanguage(was.language))
        unsaved_ = true;
    SaveIfChanged();
    Dialog::OnCancel();
}

void OptionsDialog::LoadValues() {
    Game* game = GetGame();
    // Without a game or the music slider nothing loads, and opened_ keeps its previous or default
    // values.
    if (!game || !musicSlider_)
        return;
    const XmlElement* root = game->GetGameConfig().GetRoot();
    const auto number = [root](const char16_t* path) {
        // A volume missing from the configuration reads as 100, and the flags default as in
        // Values.
        return root->GetAttributeByPath(path, u"volume", 100.0f).GetFloat();
    };
    const auto flag = [root](const char16_t* path, const char16_t* name, bool def) {
        return root->GetAttributeByPath(path, name, def).GetBool();
    };
    musicSlider_->SetValue(number(kMusic));
    soundSlider_->SetValue(number(kSound));
    winMode_->SetChecked(flag(kVideo, u"windowed", true));
    wideScreen_->SetChecked(flag(kVideo, u"enableWidescreen", false));
    help_->SetChecked(flag(kHelp, u"showTips", true));
    cursor_->SetChecked(flag(kCursor, u"useCustom", false));
    Checkbox::LoadPlayerSettings(*this);
    ShowLanguageName();
    // Taken last, after the player settings and language name are shown, as the baseline OnCancel
    // restores.
    opened_ = ReadValues();
}

bool OptionsDialog::ApplyValues() {
    return true;
}

void OptionsDialog::WriteConfig(const WString& path, const WString& name, const WString& value) {
    Game* game = GetGame();
    if (!game)
        return;
    XmlElement* at = game->GetGameConfig().GetRoot();
    size_t start = 0;
    // For config/audio/music the loop finds or adds config under the root, then audio, then music,
    // and ends once start passes the length after the last part.
    while (start <= path.size()) {
        const size_t end = std::min(path.find(u'/', start), path.size());
        const WString part = path.substr(start, end - start);
        XmlElement* next = at->FindChild(part);
        at = next ? next : at->AddChild(part);
        start = end + 1;
    }
    if (LLF::XmlAttribute* a = at->FindAttribute(name))
        a->SetValue(value);
    else
        at->AddAttribute(name, value);
    unsaved_ = true;
}

void OptionsDialog::SaveIfChanged() {
    if (!unsaved_)
        return;
    // The flag is cleared before saving, so a second call with no writes in between does nothing.
    unsaved_ = false;
    if (Game* game = GetGame())
        game->SaveConfig();
}

bool OptionsDialog::ReceiveMsg(const LLF::Message& msg) {
    const LLF::MessageSender* sender = msg.GetSender();
    Game* game = GetGame();
    LLF::ISoundDriver* driver = LLF::SoundSystem::CurrentDriver();
    if (!sender)
        return Dialog::ReceiveMsg(msg);
    // Senders first: a slider's drag end has the code of a click.
    if (const auto* setting = dynamic_cast<const Checkbox*>(sender);
        setting && !setting->GetPlayerSetting().empty() && IsMsg(msg, ButtonMsg::Clicked)) {
        // A player-setting checkbox click is stored straight away and goes no further, so it never
        // reaches the fixed-checkbox branch.
        setting->StorePlayerSetting();
        return true;
    }
    if (languageButton_ && sender == languageButton_ && IsMsg(msg, ButtonMsg::Clicked)) {
        if (game) {
            // The next language the game offers, round to the first.
            const std::vector<WString> languages = game->GetLanguages();
            // With languages a, b and c and current c the next is a; a current language missing
            // from the list also gives a.
            auto at = std::find(languages.begin(), languages.end(), game->GetLanguage());
            if (!languages.empty())
                ChangeLanguage(at == languages.end() || at + 1 == languages.end() ? languages.front()
                                                                                  : *(at + 1));
        }
        return true;
    }
    const bool box = sender == wideScreen_ || sender == help_ || sender == winMode_ || sender == cursor_;
    if ((box || sender == okButton_) && IsMsg(msg, ButtonMsg::Clicked)) {
        const auto write = [&](const char16_t* path, const char16_t* name, const Checkbox* b) {
            WriteConfig(path, name, LLF::ToString(b->IsChecked()));
        };
        if (sender == okButton_) {
            // OK saves pending writes, such as slider changes without a drag end, before closing.
            ApplyValues();
            SaveIfChanged();
            OnOk();
            return true;
        }
        if (sender == wideScreen_) {
            write(kVideo, u"enableWidescreen", wideScreen_);
            // Wide screen takes effect by setting the window mode again with the current windowed
            // flag.
            if (game)
                game->SetWindowed(winMode_->IsChecked());
        } else if (sender == help_) {
            write(kHelp, u"showTips", help_);
        } else if (sender == winMode_) {
            write(kVideo, u"windowed", winMode_);
            if (game)
                game->SetWindowed(winMode_->IsChecked());
        } else {
            write(kCursor, u"useCustom", cursor_);
            if (game)
                game->SetUseCustomCursor(cursor_->IsChecked());
        }
        SaveIfChanged();
        return true;
    }
    if (IsMsg(msg, musicSlider_, SliderMsg::ValueChanged)) {
        const float value = float(msg.GetDataPrimary());
        // The configuration gets the message's value in its own type while the driver gets a
        // float; the write reaches the file at the next SaveIfChanged.
        WriteConfig(kMusic, u"volume", LLF::ToString(msg.GetDataPrimary()));
        if (driver) {
            driver->SetMusicVolume(value);
            if (menuMusic_)
                driver->UpdateMusic(menuMusic_);
        }
        return true;
    }
    if (IsMsg(msg, soundSlider_, SliderMsg::ValueChanged)) {
        const float value = float(msg.GetDataPrimary());
        WriteConfig(kSound, u"volume", LLF::ToString(msg.GetDataPrimary()));
        if (driver) {
            driver->SetSoundVolume(value);
            if (testSound_)
                driver->UpdateSound(testSound_);
        }
        return true;
    }
    if (IsMsg(msg, soundSlider_, SliderMsg::DragBegin)) {
        // The test sound loops from the start of a sound drag so that each volume change can be
        // heard.
        if (testSound_) {
            testSound_->SetLooped(true);
            if (driver)
                driver->PlaySound(testSound_);
        }
        return true;
    }
    // A drag end of either slider saves the volumes, and only the sound slider stops the test
    // sound's loop.
    if ((sender == soundSlider_ || sender == musicSlider_) && IsMsg(msg, SliderMsg::DragEnd)) {
        // The test sound ends after its current pass.
        if (sender == soundSlider_ && testSound_) {
            testSound_->SetLooped(false);
            if (driver)
                driver->UpdateSound(testSound_);
        }
        SaveIfChanged();
        return true;
    }
    return Dialog::ReceiveMsg(msg);
}

const PropertyTable<Control>& OptionsDialog::Properties() {
    const WString group = u"Options dialog properties";
    // Built once; setting Test sound goes through SetTestSound, so the sound is looked up and
    // warned about, while reading shows the stored identifier.
    static const PropertyTable<Control> table =
        PropertyTable<Control>(Dialog::Properties())
            .Rows<OptionsDialog>({ValueRow<OptionsDialog, WString>(
                u"testSound", group, u"Test sound", [](const OptionsDialog& d) { return d.testSoundId_; },
                [](OptionsDialog& d, const WString& id) { d.SetTestSound(id); })})
            .EditorGroups({group});
    return table;
}

} // namespace HLF
