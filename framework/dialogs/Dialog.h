#pragma once
// A window-like panel: the options, profiles, message and name dialogs, the tutorial pages, the
// travel store and the scenes' menus are all dialogs. A dialog is a control with an image that a
// frame picture of 3 x 3 cells draws as a nine-part frame of any size, optional "OkButton" and
// "CancelButton" children that Enter and Escape also press, an optional dimming of everything
// behind it, show and hide effects, and at most one modal child dialog.
//
// XML element "dialog": the control and image attributes, then "effectsFile", "showEffect",
// "hideEffect", "fadeBackground", "fadeBackgroundColor" and "okOnEscape" (a dialog without a
// "CancelButton" has nothing to cancel: Escape presses its "OkButton"). The image is read before the control
// attributes, so the dialog's "size" wins over the frame picture's size. Defaults: 300 x 200,
// draggable, brought to the front on click, no hit clipping, a grey box with a white outline
// when there is no image.
//
// Closing. OnOk and OnCancel tell the listeners (DialogMsg::Closed, param DIALOG_CLOSED_OK with
// text "OK" or DIALOG_CLOSED_CANCEL with text "CANCEL"), then the parent removes and deletes the
// dialog through RemoveChild(dialog): inside a click or any message the deletion waits in
// the game's delete-later queue, so the sender that closed the dialog (its own button) finishes
// its send safely. A listener must not use the sender pointer after its handler returns. A dialog
// without a parent does nothing.
//
// Input. A dialog is not modal towards its siblings (screens disable their own controls while one
// is open), but a child dialog opened with ShowChildDialog is: while it is open the dialog routes
// input only to it, ignores Enter and Escape and cannot be dragged. Mouse messages are tested
// against each child's plain rectangle; a click inside the dialog but on no child is consumed by
// the dialog (and brings it to the front), a click outside reaches the controls beneath.
//
// Required children. The factory calls IsValid once the children exist. The base takes
// "OkButton" and "CancelButton" when present (class Button); subclasses look up the children
// they need and report a missing or wrong one as
//   "Error: <class> dialog must have control <name> of class <required class>."
// after which the factory deletes the dialog.
//
// Threads: the main thread only.
#include "engine/core/Types.h"
#include "framework/core/Control.h"
#include "framework/core/ImageProperty.h"

#include <initializer_list>
#include <memory>

namespace HLF {

class Button;
class Effect;

enum class DialogMsg { Closed = 10 };
// The former unscoped names of these codes, kept for code that has not moved to DialogMsg yet.
enum DialogMessage { DIALOG_MSG_CLOSED = int(DialogMsg::Closed) };
enum DialogCloseReason { DIALOG_CLOSED_OK = 0, DIALOG_CLOSED_CANCEL = 1 };

class Dialog : public Control, public ImageProperty {
    LLF_OBJECT2(Dialog, Control, ImageProperty)
public:
    Dialog();
    // Clears the parent dialog's child-dialog pointer when it is this dialog.
    ~Dialog() override;

    // "Dialog: Name: " + name.
    LLF::WString Dump() const override;
    // False while a child dialog is open, else the control's flag.
    bool IsDraggable() const override;
    bool IsWindow() const override { return true; }
    // The dimming (when on top of its siblings), the frame or image, then the children.
    void Draw(LLF::IRenderSystem* renderer, const DrawState* parentState) override;
    // Nothing (handled) while inactive; Enter and Escape press the OK and Cancel buttons when no
    // child dialog is open (Escape the OK button with "okOnEscape" and no Cancel button);
    // otherwise the children (see Input above).
    bool ProcessMessage(const LLF::Message& msg) override;
    bool ProcessMessageChilds(const LLF::Message& msg) override;
    // Clicks of the OK and Cancel buttons close the dialog; everything else is ignored.
    bool ReceiveMsg(const LLF::Message& msg) override;
    // Editor: "Dialog properties" (Effect file, Show effect, Hide effect, Fade background, Fade
    // color, OK on Escape), then the image and control groups.
    const PropertyTable<Control>& GetPropertyTable() const override { return Properties(); }
    static const PropertyTable<Control>& Properties();
    std::unique_ptr<Control> CreateDefault() const override { return std::make_unique<Dialog>(); }
    // Takes "OkButton" and "CancelButton" when present and listens to them; true.
    bool IsValid() override;

    // The open child dialog (null when none, also once it has left this dialog).
    virtual Dialog* GetChildDialog() const;
    virtual bool GetFadeBackground() const { return fadeBackground_; }
    virtual LLF::Color GetFadeColor() const { return fadeColor_; }
    virtual Button* GetOkButton() const { return okButton_; }
    virtual Button* GetCancelButton() const { return cancelButton_; }
    virtual void GetEffects(LLF::WString& file, LLF::WString& show, LLF::WString& hide) const;
    // Stores the names and starts the show and hide effects named (each with this dialog as
    // listener and no start delay).
    virtual void SetEffects(const LLF::WString& file, const LLF::WString& show, const LLF::WString& hide);
    virtual void SetFadeBackground(bool fade) { fadeBackground_ = fade; }
    virtual void SetFadeColor(LLF::Color colour) { fadeColor_ = colour; }
    virtual bool GetOkOnEscape() const { return okOnEscape_; }
    virtual void SetOkOnEscape(bool on) { okOnEscape_ = on; }
    // Takes the dialog as a child and makes it the modal child dialog; returns it, or null when it
    // cannot be added. A second call replaces the pointer (the first child stays open, no longer
    // modal).
    virtual Dialog* ShowChildDialog(std::unique_ptr<Dialog> dialog);
    // Closing with OK or Cancel (see Closing above).
    virtual void OnOk();
    virtual void OnCancel();
    // Centres in a renderable parent, else in the game's window.
    virtual void CenterOnScreen();

protected:
    // Finds the direct child `name` of class `className`; logs the required-child error for
    // `dialogClass` and returns null when it is missing or of another class.
    Control* RequireChild(const char* dialogClass, const LLF::WString& name, const char* className) const;
    template <typename T>
    T* Require(const char* dialogClass, const LLF::WString& name, const char* className) const {
        return static_cast<T*>(RequireChild(dialogClass, name, className));
    }
    // The direct child `name` when it is of class `className`, else null (no log line).
    Control* OptionalChild(const LLF::WString& name, const char* className) const;
    // Registers this dialog as listener of each control given.
    void ListenTo(std::initializer_list<Control*> controls);
    void SetOkButton(Button* button) { okButton_ = button; }
    void SetCancelButton(Button* button) { cancelButton_ = button; }
    // Starts an effect of `file` on `target` (listener this dialog when `listen`).
    void StartEffect(Control* target, const LLF::WString& file, const LLF::WString& name, bool listen);

private:
    void Close(int reason);
    bool RouteToChildren(const LLF::Message& msg);

    Button* okButton_ = nullptr;
    Button* cancelButton_ = nullptr;
    Dialog* childDialog_ = nullptr;
    bool fadeBackground_ = false;
    LLF::Color fadeColor_{0, 0, 0, 127};
    bool okOnEscape_ = false;
    LLF::WString effectsFile_;
    LLF::WString showEffect_;
    LLF::WString hideEffect_;
};

// Draws `image` (3 cells x 3 loops) as a nine-part frame over w x h in the renderer's current
// transform: the corners at their natural size, the edges and the centre tiled. The cells are
// taken as square (the cell height is the corner's width too).
void DrawNinePartFrame(LLF::IRenderSystem* renderer, LLF::Image& image, LLF::Point size, uint8_t alpha);

} // namespace HLF
