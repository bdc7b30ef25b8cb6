#pragma once
// A button that toggles between checked and unchecked. The checkbox image is a button image with
// two loops: loop 0 unchecked, loop 1 checked; the cells are the button states. The box sits at
// the left of the text, or at the right edge with box alignment bit 4 (ALIGN_RIGHT).
//
// XML element "checkbox": everything of the button, then "boxAlignment" and "playerSetting". The
// checked state is not loaded or saved. Defaults: 100 x 20, text alignment 17 (left, vertically
// centred).
//
// Player settings. A checkbox with a "playerSetting" name stands for one choice of the current
// player, kept as that attribute ("true" or "false") of kPlayerSettingsPath in the profile. The
// dialogs that show such boxes call LoadPlayerSettings when they open and StorePlayerSetting
// when one is clicked (or, for a player not created yet, once the player exists).
//
// Messages: those of the button (CheckboxMsg); CheckboxMsg::Clicked follows the toggle, so listeners read the
// new state with IsChecked.
#include "framework/widgets/Button.h"

namespace HLF {

// A checkbox sends the button's codes.
using CheckboxMsg = ButtonMsg;

class Checkbox : public Button {
public:
    bool IsKindOf(std::string_view className) const override {
        return className == "Checkbox" || Button::IsKindOf(className);
    }

    Checkbox();
    Checkbox(const LLF::WString& name, const LLF::WString& text);

    // "Checkbox: Name: " + name.
    LLF::WString Dump() const override;
    // When active: toggles, then the button's click (sound "soundName", ButtonMsg::Clicked).
    void Click() override;
    // A new image does not resize the checkbox; the box alignment is applied again.
    bool SetImage(LLF::Image* image) override;
    void Draw(LLF::IRenderSystem* renderer, const DrawState* parentState) override;
    // Input is ignored (and reported handled) while the checkbox is not active.
    bool ProcessMessage(const LLF::Message& msg) override;
    // The button's attributes, then "boxAlignment"; the image loop and the two permanent offsets
    // follow the state and the box alignment and are neither saved nor shown in the editor; the
    // cell of a four-cell image is not saved. Editor: "Checkbox properties" (Box alignment), then the
    // button's groups.
    const PropertyTable<Control>& GetPropertyTable() const override { return Properties(); }
    static const PropertyTable<Control>& Properties();
    std::unique_ptr<Control> CreateDefault() const override { return std::make_unique<Checkbox>(); }

    virtual bool IsChecked() const { return checked_; }
    const LLF::WString& GetPlayerSetting() const { return playerSetting_; }
    void SetPlayerSetting(const LLF::WString& name) { playerSetting_ = name; }
    // Writes the checked state into the current profile and saves the profiles; false (nothing
    // written) for a box without a setting, without a current profile or when saving fails.
    bool StorePlayerSetting() const;
    // Every player-setting box under root (root included) shows the current player's choice
    // (unchecked when none is saved); without a current profile the boxes are disabled.
    static void LoadPlayerSettings(Control& root);
    // Every player-setting box under root writes its state into the current profile; one save.
    static bool StorePlayerSettings(Control& root);
    virtual int GetBoxAlignment() const { return boxAlignment_; }
    // Shows loop 1 when checked, loop 0 when not.
    virtual void SetChecked(bool checked);
    // Bit 4 puts the box at the right edge with the text at the left; otherwise the box is at the
    // left and the text starts 5 pixels after it.
    virtual void SetBoxAlignment(int alignment);

private:
    bool checked_ = false;
    int boxAlignment_ = ALIGN_LEFT;
    LLF::WString playerSetting_;
};

} // namespace HLF
