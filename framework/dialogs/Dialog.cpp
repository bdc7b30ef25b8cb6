/*
 * Implements the dialog control: construction defaults, the modal child-dialog pointer, closing,
 * keyboard shortcuts, message routing, nine-part frame drawing and the XML and editor property
 * table. IsValid, called once the children exist, stores the OK and Cancel buttons and registers
 * the dialog as their listener. A click then reaches ReceiveMsg, which calls OnOk or OnCancel, and
 * Close sends DialogMsg::Closed before asking the parent to remove the dialog. ProcessMessage
 * turns Enter and Escape key-ups into button clicks and otherwise hands the message to
 * ProcessMessageChilds. While GetChildDialog finds a child dialog, ProcessMessageChilds sends
 * messages only to it.
 */
#include "framework/dialogs/Dialog.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/RenderSystem.h"
#include "framework/animation/Effect.h"
#include "framework/core/GameServices.h"
#include "framework/core/PropertyTable.h"
#include "framework/widgets/Button.h"

#include <algorithm>

namespace HLF {

using LLF::Color;
using LLF::Message;
using LLF::PointF;
using LLF::WString;

namespace {

constexpr int kKeyEscape = 4; // LLF::KEY_ESCAPE
constexpr int kKeyEnter = 7;  // LLF::KEY_ENTER

// These codes are routed by position in ProcessMessageChilds; every other input message goes to
// every enabled renderable child.
bool IsMouseCode(int code) {
    return code == LLF::MSG_MOUSE_DOWN || code == LLF::MSG_MOUSE_MOVE || code == LLF::MSG_MOUSE_UP ||
           code == LLF::MSG_MOUSE_WHEEL || code == LLF::MSG_MOUSE_DBLCLICK;
}

// Only an image of exactly 3 cells by 3 loops is drawn as a frame; any other image, or none, is
// drawn through DrawImage.
bool IsFrameImage(const LLF::Image* image) {
    return image && image->GetCells() == 3 && image->GetLoops() == 3;
}

} // namespace

Dialog::Dialog() {
    SetTypeName(u"dialog");
    SetOwner(this);
    Control::SetSize(LLF::Point(300, 200));
    SetDraggable(true);
    SetBringToFrontOnClick(true);
    SetHitClipping(false);
    // Background and pressed colours become grey and the outline white, while the hover colour
    // read back from the current settings is kept.
    const Color grey(164, 164, 164, 255);
    Color back, line, over, pressed;
    GetImageColors(back, line, over, pressed);
    SetImageColors(grey, Color(255, 255, 255, 255), over, grey);
}

Dialog::~Dialog() {
    // The buttons' listener lists drop this dialog by themselves (a receiver unregisters itself).
    if (auto* parent = dynamic_cast<Dialog*>(GetParent()); parent && parent->childDialog_ == this)
        parent->childDialog_ = nullptr;
}

WString Dialog::Dump() const {
    return u"Dialog: Name: " + GetName();
}

Dialog* Dialog::GetChildDialog() const {
    // A child dialog that was removed (closed, or taken away by other code) is no longer modal,
    // even before the delete-later queue has deleted it.
    if (!childDialog_)
        return nullptr;
    // Linear search of the direct children: a pointer that is set but no longer among them counts
    // as no child dialog.
    for (size_t i = 0; i < GetChildsCount(); ++i)
        if (GetChild(i) == childDialog_)
            return childDialog_;
    return nullptr;
}

bool Dialog::IsDraggable() const {
    return GetChildDialog() ? false : Control::IsDraggable();
}

void Dialog::GetEffects(WString& file, WString& show, WString& hide) const {
    file = effectsFile_;
    show = showEffect_;
    hide = hideEffect_;
}

void Dialog::StartEffect(Control* target, const WString& file, const WString& name, bool listen) {
    // An empty name starts nothing, so a dialog with only a show effect named starts just that
    // one.
    if (target && !name.empty())
        target->AddAndStartEffect(std::make_unique<Effect>(file, name, listen ? this : nullptr, 0));
}

void Dialog::SetEffects(const WString& file, const WString& show, const WString& hide) {
    effectsFile_ = file;
    showEffect_ = show;
    hideEffect_ = hide;
    StartEffect(this, file, show, true);
    StartEffect(this, file, hide, true);
}

Dialog* Dialog::ShowChildDialog(std::unique_ptr<Dialog> dialog) {
    Dialog* added = AddChild(std::move(dialog));
    // When AddChild refuses the dialog, the previous child-dialog pointer is kept.
    if (added)
        childDialog_ = added;
    return added;
}

void Dialog::OnOk() {
    Close(DIALOG_CLOSED_OK);
}

void Dialog::OnCancel() {
    Close(DIALOG_CLOSED_CANCEL);
}

void Dialog::Close(int reason) {
    if (!GetParent())
        return;
    // Busy while closing: a listener that deletes this dialog, and the removal below, only queue
    // the deletion, so nothing here runs on a deleted dialog.
    BusyScope busy;
    // Any reason other than DIALOG_CLOSED_OK is labelled "CANCEL".
    Send(Message(this, DialogMsg::Closed, reason, 0, 0, reason == DIALOG_CLOSED_OK ? u"OK" : u"CANCEL"));
    // The parent is read again because a listener of Closed may already have removed the dialog.
    if (Control* parent = GetParent())
        parent->RemoveChild(this);
}

void Dialog::CenterOnScreen() {
    const Control* parent = GetParent();
    const LLF::Point area =
        parent && parent->IsRenderable() ? parent->GetSize() : GameServices().GetClientSize();
    const LLF::Point size = GetSize();
    // Integer halves: an 800 x 600 area and a 301 x 200 dialog give 400 - 150 = 250 and 300 - 100
    // = 200.
    SetPos(float(area.x / 2 - size.x / 2), float(area.y / 2 - size.y / 2));
}

// ---------------------------------------------------------------------------------------------
// Children

Control* Dialog::OptionalChild(const WString& name, const char* className) const {
    Control* child = FindChild(name);
    // A child of another class counts as missing, so callers can static_cast the result to the
    // class they asked for.
    return child && child->IsKindOf(className) ? child : nullptr;
}

Control* Dialog::RequireChild(const char* dialogClass, const WString& name, const char* className) const {
    if (Control* child = OptionalChild(name, className))
        return child;
    LLF::Log::GetInstance().PrintLine(u"Error: " + LLF::FromUtf8(dialogClass) +
                                      u" dialog must have control " + name + u" of class " +
                                      LLF::FromUtf8(className) + u".");
    return nullptr;
}

void Dialog::ListenTo(std::initializer_list<Control*> controls) {
    // Null entries are skipped, so buttons that were not found can be passed as they are.
    for (Control* c : controls)
        if (c)
            c->AddReceiver(this);
}

bool Dialog::IsValid() {
    // Missing buttons leave the pointers null; the base never rejects a dialog.
    okButton_ = static_cast<Button*>(OptionalChild(u"OkButton", "Button"));
    cancelButton_ = static_cast<Button*>(OptionalChild(u"CancelButton", "Button"));
    ListenTo({okButton_, cancelButton_});
    return true;
}

// ---------------------------------------------------------------------------------------------
// Messages

bool Dialog::ReceiveMsg(const Message& msg) {
    if (IsMsg(msg, okButton_, ButtonMsg::Clicked)) {
        OnOk();
        return true;
    }
    if (IsMsg(msg, cancelButton_, ButtonMsg::Clicked)) {
        OnCancel();
        return true;
    }
    // Messages from other senders are also reported as handled.
    return true;
}

bool Dialog::ProcessMessage(const Message& msg) {
    // An inactive dialog swallows every message, so nothing reaches its children.
    if (!IsActive())
        return true;
    // The dialog may close (and leave the tree) while it routes this message.
    BusyScope busy;
    // Only key-up is taken, and only with no child dialog open, so the parent does not also act on
    // Enter or Escape meant for its modal child.
    if (GameServices().IsInputMessage(msg) && msg.GetCode() == LLF::MSG_KEY_UP && !GetChildDialog()) {
        Button* button = nullptr;
        if (msg.GetParam() == kKeyEnter)
            button = okButton_;
        else if (msg.GetParam() == kKeyEscape)
            button = cancelButton_ ? cancelButton_ : (okOnEscape_ ? okButton_ : nullptr);
        if (button) {
            // Once a button is pressed the key is consumed and the children never see it.
            button->Click();
            return true;
        }
    }
    return ProcessMessageChilds(msg);
}

bool Dialog::ProcessMessageChilds(const Message& msg) {
    BusyScope busy;
    const bool input = GameServices().IsInputMessage(msg);
    const bool mouse = input && IsMouseCode(msg.GetCode());
    // A copy: children may leave (or be added) while the message travels.
    std::vector<Control*> children;
    // With a child dialog open, only it receives messages, including non-input ones.
    if (Dialog* child = GetChildDialog())
        children.push_back(child);
    else
        for (size_t i = 0; i < GetChildsCount(); ++i)
            children.push_back(GetChild(i));
    const PointF absolute = GetAbsolutePos();
    const PointF point(float(msg.GetDataPrimary()), float(msg.GetDataSecondary()));
    // Children are visited from last to first, so the one added last gets the first chance at a
    // click.
    for (size_t i = children.size(); i-- > 0;) {
        Control* child = children[i];
        // Non-input messages, and any message for a non-renderable child, go to the child
        // regardless of position or enabled state.
        if (!input || !child->IsRenderable()) {
            child->ProcessMessage(msg);
            continue;
        }
        if (!child->IsEnabled())
            continue;
        // Keys and other non-mouse input reach every enabled renderable child, whatever each
        // returns.
        if (!mouse) {
            child->ProcessMessage(msg);
            continue;
        }
        const PointF pos = child->GetPos();
        const LLF::Point size = child->GetSize();
        // The point is made relative to the dialog, as child positions are. A dialog at absolute
        // (100, 50) and a click at (150, 60) give (50, 10), which is inside a 20 x 20 child at
        // (40, 0); edges count as inside.
        const float x = point.x - absolute.x, y = point.y - absolute.y;
        const bool inside =
            x >= pos.x && x <= pos.x + float(size.x) && y >= pos.y && y <= pos.y + float(size.y);
        // A child without hit clipping still gets clicks outside its rectangle.
        if (!inside && child->IsHitClipping())
            continue;
        const bool handled = child->ProcessMessage(msg);
        // A hit-clipping child ends routing whether or not it handled the click; any other child
        // ends it only by returning true.
        if (child->IsHitClipping() || handled)
            return true;
    }
    // Non-input messages report unhandled, while non-mouse input always reports handled, so keys
    // never pass to controls beneath the dialog.
    if (!input)
        return false;
    if (!mouse)
        return true;
    const LLF::Point size = GetSize();
    // A click outside the dialog's own rectangle returns false and reaches controls beneath; a
    // click inside goes to DispatchMouse and is consumed.
    if (point.x < absolute.x || point.x > absolute.x + float(size.x) || point.y < absolute.y ||
        point.y > absolute.y + float(size.y))
        return false;
    DispatchMouse(msg);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void DrawNinePartFrame(LLF::IRenderSystem* renderer, LLF::Image& image, LLF::Point size, uint8_t alpha) {
    if (!renderer || alpha == 0)
        return;
    // c is both the edge thickness and the corner width. The cell picks the column and the loop
    // the row of the 3 x 3 picture.
    const int c = int(image.GetCellHeight());
    const int w = size.x, h = size.y;
    LLF::DrawParams p;
    p.alpha = alpha;
    const auto corner = [&](int cell, int loop, int x, int y) {
        p.cell = cell;
        p.loop = loop;
        p.position = PointF(float(x), float(y));
        renderer->DrawImage(image, p);
    };
    const auto tile = [&](int cell, int loop, int x, int y, int width, int height) {
        // Non-positive sizes are skipped, which happens when the frame is no larger than two
        // corners.
        if (width <= 0 || height <= 0)
            return;
        p.cell = cell;
        p.loop = loop;
        p.position = PointF(float(x), float(y));
        p.width = width;
        p.height = height;
        renderer->DrawImageTiled(image, p);
    };
    // With w = 100, h = 60 and c = 16, the centre is tiled 68 x 28 at (16, 16). The top and bottom
    // edges are 68 x 16 at y 0 and 44, and the side edges 16 x 28 at x 0 and 84.
    tile(1, 1, c, c, w - 2 * c, h - 2 * c);
    tile(1, 0, c, 0, w - 2 * c, c);
    tile(1, 2, c, h - c, w - 2 * c, c);
    tile(0, 1, 0, c, c, h - 2 * c);
    tile(2, 1, w - c, c, c, h - 2 * c);
    // Corners are drawn last, over the ends of the edges.
    corner(0, 0, 0, 0);
    corner(2, 0, w - c, 0);
    corner(0, 2, 0, h - c);
    corner(2, 2, w - c, h - c);
}

void Dialog::Draw(LLF::IRenderSystem* renderer, const DrawState* parentState) {
    if (!renderer || !IsDrawable())
        return;
    const DrawState state = MakeDrawState(parentState);
    if (IsRenderable()) {
        TransformScope scope(renderer, *this);
        // Only a dialog on top of its siblings draws the dimming.
        if (fadeBackground_ && IsOnTop()) {
            Color dim = fadeColor_;
            // The fade alpha is scaled by the dialog's own alpha: alpha 128 and fade alpha 127
            // give 128 / 255 x 127 = 63.75, truncated to 63.
            dim.a = uint8_t(float(GetAlpha()) / 255.0f * float(fadeColor_.a));
            if (dim.a != 0)
                renderer->FillRect(LLF::RectF(-100000, -100000, 200000, 200000), dim);
        }
        if (LLF::Image* image = GetImage(); IsFrameImage(image))
            DrawNinePartFrame(renderer, *image, GetSize(), state.alpha);
        else
            DrawImage(renderer, state);
    }
    // Children are drawn even when the dialog itself is not renderable.
    DrawChilds(renderer, state);
}

// ---------------------------------------------------------------------------------------------
// XML

const PropertyTable<Control>& Dialog::Properties() {
    const WString group = u"Dialog properties";
    // The three effect names are read together: without "effectsFile" the names are ignored.
    PropertyRow<Dialog> effects;
    // One row handles all three attributes. Saving writes each one only when it differs from the
    // default dialog, so a dialog with just a show effect writes effectsFile and showEffect.
    effects.xmlName = u"effectsFile";
    effects.load = [](Dialog& d, LLF::XmlElement& e) {
        const LLF::XmlAttribute* file = e.FindAttribute(u"effectsFile");
        // Without effectsFile the row loads nothing and still reports success.
        if (!file)
            return true;
        const auto text = [&e](const char16_t* name) {
            const LLF::XmlAttribute* a = e.FindAttribute(name);
            return a ? WString(a->GetValue()) : WString();
        };
        d.SetEffects(WString(file->GetValue()), text(u"showEffect"), text(u"hideEffect"));
        return true;
    };
    effects.save = [](const Dialog& d, const Dialog* def, LLF::XmlElement& e) {
        const auto put = [&](const char16_t* name, const WString& value, const WString& defValue) {
            if (value != defValue)
                e.AddAttribute(name, value);
        };
        put(u"effectsFile", d.effectsFile_, def->effectsFile_);
        put(u"showEffect", d.showEffect_, def->showEffect_);
        put(u"hideEffect", d.hideEffect_, def->hideEffect_);
    };
    // These rows have an empty XML name, so they only edit the fields in the editor; XML goes
    // through the combined effects row.
    const auto editorOnly = [&](const char16_t* label, WString Dialog::*field) {
        return ValueRow<Dialog, WString>(
            u"", group, label, [field](const Dialog& d) { return d.*field; },
            [field](Dialog& d, const WString& v) { d.*field = v; });
    };
    // Image rows first, then the control's (so "size" wins over the frame picture), then the
    // dialog's; written in the order control, image, dialog.
    static const PropertyTable<Control> table =
        PropertyTable<Control>()
            .Part<Dialog, Control>(Control::Properties(), nullptr, nullptr, 1)
            .Part<Dialog>(ImageProperty::Properties())
            .Rows<Dialog>({
                [&] {
                    PropertyRow<Dialog> row = effects;
                    row.loadPhase = 2;
                    return row;
                }(),
                editorOnly(u"Effect file", &Dialog::effectsFile_),
                editorOnly(u"Show effect", &Dialog::showEffect_),
                editorOnly(u"Hide effect", &Dialog::hideEffect_),
                [&] {
                    auto row = ValueRow<Dialog, bool>(u"fadeBackground", group, u"Fade background",
                                                      &Dialog::fadeBackground_, &Dialog::SetFadeBackground);
                    row.loadPhase = 2;
                    return row;
                }(),
                [&] {
                    auto row = ValueRow<Dialog, Color>(u"fadeBackgroundColor", group, u"Fade color",
                                                       &Dialog::fadeColor_, &Dialog::SetFadeColor);
                    row.loadPhase = 2;
                    return row;
                }(),
                [&] {
                    auto row = ValueRow<Dialog, bool>(u"okOnEscape", group, u"OK on Escape",
                                                      &Dialog::okOnEscape_, &Dialog::SetOkOnEscape);
                    row.loadPhase = 2;
                    return row;
                }(),
            })
            .SaveOnlyIf<Dialog>(u"imageLoop", [](const Dialog& d) { return !IsFrameImage(d.GetImage()); })
            .SaveOnlyIf<Dialog>(u"imageCell", [](const Dialog& d) { return !IsFrameImage(d.GetImage()); })
            .EditorGroups({group, ImageProperty::kGroup});
    // The static table is built on the first call and shared by every Dialog.
    return table;
}

} // namespace HLF
