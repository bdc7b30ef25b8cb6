#pragma once
// The options dialog ("optionsdlg"): music and sound volume sliders and four checkboxes (windowed
// mode, wide screen, tips, custom cursor) over the game's configuration. Required children, in
// the order checked: "OkButton" (Button), "TitleLabel", "MusicLabel", "SoundLabel" (Labels),
// "MusicSlider", "SoundSlider" (Sliders), "WinModeCheckbox", "WideScreenCheckbox",
// "HelpCheckbox", "CursorCheckbox" (Checkboxes).
//
// Every change is written to the configuration the moment it happens and takes effect at once
// (volumes on the sound driver and the menu music, the video mode, the cursor, the language). The
// file is saved on every checkbox change, at the end of a slider drag, on OK and when the dialog
// goes with changes not yet saved (a wheel turn, say). An optional "CancelButton" (and Escape)
// puts back everything changed since the dialog opened, applied and saved, before it closes.
// "testSound" names a sound played in a loop while the sound slider is dragged.
//
// Any further checkbox child with a "playerSetting" is a choice of the current player: it shows
// the profile's value when the dialog opens (disabled without a player) and writes it to the
// profile, saved, when clicked (Checkbox player settings).
//
// Optional: "LanguageButton" (Button) shows the game's language by its name (the string
// "language_name_" + language) and a click switches to the next language the game offers; the
// dialog's own texts follow at once (from its layout file, SetLayoutFile). "InfoLabel" (Label) is
// the line that says what an option does: while the pointer is over a child X (or a part of it)
// that has a label "X" + "Info", that label shows in place of "InfoLabel".
#include "framework/core/AssetRef.h"
#include "framework/dialogs/Dialog.h"

#include <utility>
#include <vector>

namespace HLF {

class Checkbox;
class Label;
class Slider;

class OptionsDialog : public Dialog {
    LLF_OBJECT(OptionsDialog, Dialog)
public:
    OptionsDialog();
    // Saves changes not saved yet.
    ~OptionsDialog() override;
    // "Options Dialog: ".
    LLF::WString Dump() const override;
    std::unique_ptr<Control> CreateDefault() const override { return std::make_unique<OptionsDialog>(); }
    // Also listens to the sliders and checkboxes, disables "WinModeCheckbox" when the application
    // does not allow windowed mode, and loads the values.
    bool IsValid() override;
    bool ReceiveMsg(const LLF::Message& msg) override;
    Button* GetOkButton() const override { return okButton_; }
    // Editor: "Options dialog properties" (Test sound), then the dialog's.
    const PropertyTable<Control>& GetPropertyTable() const override { return Properties(); }
    static const PropertyTable<Control>& Properties();

    virtual Label* GetTitleLabel() const { return titleLabel_; }
    // The music whose volume follows the music slider (held while the dialog lives; null for
    // none).
    virtual void SetMenuMusic(LLF::Music* music) { menuMusic_.Reset(music); }
    // Sets the controls from the configuration.
    virtual void LoadValues();
    // Called on OK before closing; true.
    virtual bool ApplyValues();
    // Puts back the values the dialog opened with, then closes.
    void OnCancel() override;
    // The description under the pointer, then the dialog's update.
    void Update(uint32_t dt) override;
    // The layout the dialog was made from, read again for its texts when the language changes;
    // "scripts/dialogs/dlg_options.xml", "optionsdlg" unless set.
    void SetLayoutFile(const LLF::WString& path, const LLF::WString& elementPath);
    Button* GetLanguageButton() const { return languageButton_; }

    // The sound the sound slider plays while dragged (null when "testSound" is unknown).
    LLF::Sound* GetTestSound() const { return testSound_.Get(); }
    // An unknown identifier leaves the test sound unset; false then.
    bool SetTestSound(const LLF::WString& id);

private:
    // Writes `value` as attribute `name` of the configuration element at `path`.
    void WriteConfig(const LLF::WString& path, const LLF::WString& name, const LLF::WString& value);
    void SaveIfChanged();
    // Switches the game to `language`, saves it and gives the dialog the new texts.
    void ChangeLanguage(const LLF::WString& language);
    void ShowLanguageName();
    // The values when the dialog opened, which Cancel restores.
    struct Values {
        float music = 100, sound = 100;
        bool windowed = true, wide = false, tips = true, cursor = false;
        LLF::WString language;
        std::vector<std::pair<Checkbox*, bool>> playerSettings;
    };
    Values ReadValues() const;

    Button* okButton_ = nullptr;
    Label* titleLabel_ = nullptr;
    Label* musicLabel_ = nullptr;
    Label* soundLabel_ = nullptr;
    Slider* musicSlider_ = nullptr;
    Slider* soundSlider_ = nullptr;
    Checkbox* winMode_ = nullptr;
    Checkbox* wideScreen_ = nullptr;
    Checkbox* help_ = nullptr;
    Checkbox* cursor_ = nullptr;
    AssetRef<LLF::Music> menuMusic_;
    AssetRef<LLF::Sound> testSound_;
    LLF::WString testSoundId_;
    bool unsaved_ = false;
    Button* languageButton_ = nullptr;
    Label* infoLabel_ = nullptr;
    Control* shownInfo_ = nullptr;
    Values opened_;
    LLF::WString layoutFile_ = u"scripts/dialogs/dlg_options.xml";
    LLF::WString layoutElement_ = u"optionsdlg";
};

} // namespace HLF
