#pragma once
// The tip window of the scenes ("gametutorialdlg"): one tip of "scripts/dialogs/tutorials.xml"
// laid out from the top, with "OkButton" to close it (Enter presses it) and the
// "ShowTutorsCheckbox" that turns tips off. Both children are required. The scenes create the
// dialog from "scripts/dialogs/dlg_tutorial.xml", call LoadTutorial once and add it to the screen.
//
//   <game><tutorials>
//     <tutorial id="FirstPowerup" width="440" height="Auto" position="Auto" allowSkip="false">
//       <text value="..." intervalBefore="0" intervalAfter="6"/>
//       <image source="store_icon_compass" intervalAfter="6"/>
//     </tutorial>
//   </tutorials></game>
//
// Layout. "width" and "height" are pixels or "Auto" (both default to 400; an "Auto" width is
// 400). From y = 32 every "text" becomes a copy of the label "TemplateLabel" of dlg_tutorial.xml,
// (width - 64) x its text, and every "image" a StaticImage "TutorImage" of the image of that id, each
// moved down by its "intervalBefore" and followed by its height (the text's height) and its
// "intervalAfter"; everything is centred horizontally. An "Auto" height sizes the dialog to its
// content: the height is that y plus the checkbox's height + 5 when the tip has "allowSkip", plus
// the OK button's height + 32, and "width" becomes the widest the dialog gets: it is the widest
// text line or picture + 1 + 64, at least the OK button's (and the shown checkbox's) width + 64,
// so a one-line tip gets a small window. A fixed height keeps both sides as given.
// With "allowSkip" (the default) the checkbox shows, checked and centred, 30 pixels above the bottom edge and
// the OK button 5 pixels above it; without, the checkbox hides and the OK button sits 30 pixels
// above the bottom edge. "position" is "x,y" or "Auto" (centred in the window). The dialog then
// plays "DialogShow" of "scripts/effects.xml".
//
// A "text" without "value", an "image" without "source" or with an unknown image, and texts when
// "TemplateLabel" cannot be created are left out with one log line each.
//
// A click on the checkbox writes "showTips" at "config/game/help" of the game configuration (its
// checked state) and saves the configuration.
//
// Threads: the main thread only.
#include "framework/dialogs/Dialog.h"

namespace HLF {
class Checkbox;
}

namespace RR {

class GameTutorialDialog : public HLF::Dialog {
    LLF_OBJECT(GameTutorialDialog, HLF::Dialog)
public:
    // The layout file holding the dialog and "TemplateLabel".
    static constexpr const char16_t* kLayoutFile = u"scripts/dialogs/dlg_tutorial.xml";
    static constexpr const char16_t* kEffectsFile = u"scripts/effects.xml";

    GameTutorialDialog();
    std::unique_ptr<HLF::Control> CreateDefault() const override {
        return std::make_unique<GameTutorialDialog>();
    }
    // Requires "OkButton" (Button) and "ShowTutorsCheckbox" (Checkbox) and listens to both.
    bool IsValid() override;
    // Checkbox clicks write the setting; OK closes.
    bool ReceiveMsg(const LLF::Message& msg) override;

    // The show-tips checkbox (hidden for tips that cannot be turned off), or null before IsValid.
    virtual HLF::Checkbox* GetShowTipsCheckbox() const { return showTips_; }
    // Lays out the tip `id` of `file` (see Layout above). False, changing nothing, when the file
    // does not load, has no "game/tutorials" or no tip of that id.
    virtual bool LoadTutorial(const LLF::WString& file, const LLF::WString& id);

private:
    HLF::Checkbox* showTips_ = nullptr;
};

} // namespace RR
