/*
 * Implements the single-line edit. Its text is filtered by an allowed-character set and by length
 * and width limits, and a caret index points into it. A blink timer runs only while the edit is
 * editing or active always. Key-downs go from ProcessMessage to HandleKey, which edits a copy of
 * the text and commits it through StoreText, which keeps the caret within the text; SetText
 * instead moves the caret to the end. GetTextPosition works out the text's corner from the
 * alignment flags, and DrawCaret draws after the text up to the caret. The property table saves
 * the allowed characters by set name when they came from one.
 */
#include "framework/widgets/Edit.h"

#include "engine/graphics/RenderSystem.h"
#include "engine/graphics/fonts/Font.h"
#include "engine/platform/AppWindow.h"
#include "framework/core/CharSets.h"
#include "framework/core/GameServices.h"
#include "framework/core/PropertyTable.h"

#include <algorithm>
#include <cmath>

namespace HLF {

using LLF::Color;
using LLF::PointF;
using LLF::WString;

namespace {
const WString kDefaultAllowed = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.! ";
} // namespace

Edit::Edit() : allowedChars_(kDefaultAllowed) {
    SetTypeName(u"edit");
    TextProperty::SetOwner(this);
    ImageProperty::SetOwner(this);
    Control::SetSize(LLF::Point(100, 30));
}

Edit::Edit(const WString& name, const WString& text) : Edit() {
    SetName(name);
    SetText(text);
}

WString Edit::Dump() const {
    return u"Edit: Name: " + GetName() + u" Text: " + GetText();
}

void Edit::SetText(const WString& text) {
    TextProperty::SetText(text);
    caret_ = uint32_t(GetText().size());
}

void Edit::StoreText(const WString& text) {
    TextProperty::SetText(text);
    // Clamping keeps the caret a valid index after the text gets shorter, for example after a
    // backspace or a cut in ValidateText.
    caret_ = std::min<uint32_t>(caret_, uint32_t(GetText().size()));
}

void Edit::SetAllowedChars(const WString& chars) {
    allowedChars_ = chars;
    // The name is cleared so that a set given in code is saved as characters. The named setter
    // below fills the name in after this call, and the other order would lose it.
    allowedCharsName_.clear();
    ValidateText();
}

void Edit::UpdateBlinkTimer() {
    if (editing_ || activeAlways_) {
        // The blink phase resets only when the timer starts, so turning editing on again while it
        // runs does not restart the blink.
        if (!blinkTimer_.IsStarted()) {
            blinkTimer_.Start();
            blinkElapsed_ = 0;
        }
    } else {
        blinkTimer_.Stop();
    }
}

void Edit::SetEditing(bool editing) {
    editing_ = editing;
    UpdateBlinkTimer();
}

void Edit::SetActiveAlways(bool active) {
    activeAlways_ = active;
    UpdateBlinkTimer();
}

void Edit::SetLimitToWidth(bool limit) {
    limitToWidth_ = limit;
}

void Edit::SetMaxLength(int length) {
    // Any negative length means no limit; for example -5 is stored as -1.
    maxLength_ = length < 0 ? -1 : length;
}

void Edit::SetBlinkPeriod(uint32_t ms) {
    blinkPeriod_ = ms;
}

void Edit::NotifyChanged() {
    Send(LLF::Message(this, EditMsg::TextChanged, 0, 0, 0, GetText()));
}

int Edit::TextWidth(const WString& text) const {
    LLF::Font* font = GetFont();
    if (!font)
        return 0;
    LLF::TextParams params;
    params.text = text;
    return font->GetTextWidth(params);
}

bool Edit::Fits(const WString& text) const {
    // Lengths count UTF-16 units. The width limit applies only when there is a font, since
    // TextWidth gives 0 without one.
    if (maxLength_ != -1 && text.size() > size_t(maxLength_))
        return false;
    return !(limitToWidth_ && GetFont() && TextWidth(text) > GetSize().x);
}

void Edit::ValidateText() {
    WString text = GetText();
    std::erase_if(text, [&](char16_t c) { return allowedChars_.find(c) == WString::npos; });
    if (limitToWidth_ && GetFont())
        while (!text.empty() && TextWidth(text) > GetSize().x)
            text.pop_back();
    if (maxLength_ != -1 && text.size() > size_t(maxLength_))
        text.resize(size_t(maxLength_));
    // StoreText pulls the caret back inside the shortened text.
    StoreText(text);
}

void Edit::HandleKey(const LLF::Message& msg) {
    // Resetting the elapsed time starts a visible half-period, so the caret shows after each key.
    blinkElapsed_ = 0; // the caret shows at once
    WString text = GetText();
    // The text may have been replaced without moving the caret, so the caret is clamped before it
    // is used as an index.
    caret_ = std::min<uint32_t>(caret_, uint32_t(text.size()));
    switch (msg.GetParam()) {
    case LLF::KEY_BACKSPACE:
        if (caret_ > 0) {
            text.erase(caret_ - 1, 1);
            --caret_;
            StoreText(text);
        }
        break;
    case LLF::KEY_HOME:
        caret_ = 0;
        break;
    case LLF::KEY_END:
        caret_ = uint32_t(text.size());
        break;
    case LLF::KEY_DELETE:
        if (caret_ < text.size()) {
            // Delete removes the character at the caret and leaves the caret where it is.
            text.erase(caret_, 1);
            StoreText(text);
        }
        break;
    case LLF::KEY_LEFT:
        if (caret_ > 0)
            --caret_;
        break;
    case LLF::KEY_RIGHT:
        if (caret_ < text.size())
            ++caret_;
        break;
    default: {
        WString typed = msg.GetText();
        std::erase_if(typed, [&](char16_t c) { return allowedChars_.find(c) == WString::npos; });
        if (typed.empty())
            break;
        WString candidate = text;
        // For example, typing "x" with the caret at 2 in "abcd" gives "abxcd", and the caret moves
        // to 3.
        candidate.insert(caret_, typed);
        // A full entry refuses the key rather than losing a character elsewhere.
        if (!Fits(candidate))
            break;
        caret_ += uint32_t(typed.size());
        StoreText(candidate);
        // This applies every rule to the whole text again, not only to the inserted characters.
        ValidateText();
        break;
    }
    }
}

bool Edit::ProcessMessage(const LLF::Message& msg) {
    if (GameServices().IsInputMessage(msg)) {
        if (!IsActive())
            return true;
        if (msg.GetCode() == LLF::MSG_KEY_DOWN && (editing_ || activeAlways_)) {
            HandleKey(msg);
            // TextChanged is sent after every key handled, including caret moves and refused keys.
            NotifyChanged();
        }
    }
    // Every message, handled or not, still goes on to the control.
    return Control::ProcessMessage(msg);
}

void Edit::OnMouseEnter() {
    // An inactive edit does not start editing when the pointer enters it.
    if (!IsActive())
        return;
    Control::OnMouseEnter();
    SetEditing(true);
}

void Edit::OnMouseLeave() {
    // Leaving always stops editing, even while inactive, so the caret stops blinking.
    SetEditing(false);
    Control::OnMouseLeave();
}

PointF Edit::GetTextPosition() const {
    LLF::Font* font = GetFont();
    if (!font)
        return PointF();
    const LLF::Point size = GetSize();
    const Sides sides = GetSidesOffset();
    const int alignment = GetAlignment();
    const float width = float(size.x - sides.left - sides.right);
    const float height = float(size.y - sides.top - sides.bottom);
    const float textWidth = float(TextWidth(GetText()));
    const float textHeight = float(font->GetHeight(LLF::TextParams()));
    float x = float(sides.left), y = float(sides.top);
    // The left bit wins when it is set together with right or centre. For example, centring
    // 40-pixel text in a 100-pixel width adds 30.
    if (!(alignment & ALIGN_LEFT) && (alignment & ALIGN_RIGHT))
        x += width - textWidth;
    else if (!(alignment & ALIGN_LEFT) && (alignment & ALIGN_HCENTER))
        x += std::trunc(width / 2 - textWidth / 2);
    if (!(alignment & ALIGN_TOP) && (alignment & ALIGN_BOTTOM))
        y += height - textHeight;
    else if (!(alignment & ALIGN_TOP) && (alignment & ALIGN_VCENTER))
        y += std::trunc(height / 2 - textHeight / 2);
    if (IsPressed()) {
        x += GetTextPressShift().x;
        y += GetTextPressShift().y;
    }
    return PointF(x + GetTextPermanentOffset().x, y + GetTextPermanentOffset().y);
}

void Edit::DrawCaret(LLF::IRenderSystem* renderer, PointF textPos) {
    LLF::Font* font = GetFont();
    if (!renderer || !font || !(editing_ || activeAlways_))
        return;
    // The elapsed time builds up from frame deltas and wraps at the period. With 1000 ms, 1200
    // becomes 200 and the caret shows; at 700 it is hidden. A period of 0 shows it on every frame.
    blinkElapsed_ += blinkTimer_.GetFrameDelta();
    if (blinkPeriod_ > 0)
        blinkElapsed_ %= blinkPeriod_;
    if (blinkPeriod_ > 0 && blinkElapsed_ >= blinkPeriod_ / 2)
        return;
    Color normal, over, pressed, disabled;
    GetTextColors(normal, over, pressed, disabled);
    // The caret goes one pixel after the width of the text before it.
    const float x = textPos.x + float(TextWidth(GetText().substr(0, caret_))) + 1;
    const float height = float(font->GetHeight(LLF::TextParams()));
    // The caret always uses the normal text colour, whatever the edit's state.
    renderer->DrawLine(PointF(x, textPos.y), PointF(x, textPos.y + height), normal);
}

void Edit::Draw(LLF::IRenderSystem* renderer, const DrawState* parentState) {
    if (!renderer || !IsDrawable())
        return;
    const DrawState state = MakeDrawState(parentState);
    if (IsRenderable()) {
        TransformScope scope(renderer, *this);
        DrawImage(renderer, state);
        DrawText(renderer, state);
        // The caret is drawn inside the transform scope, in the same space as the text; children
        // are drawn even when the edit is not renderable.
        DrawCaret(renderer, GetTextPosition());
    }
    DrawChilds(renderer, state);
}

const PropertyTable<Control>& Edit::Properties() {
    const WString group = u"Edit properties";
    // A character-set name; the set gets a space. The name is kept and written back; a set given
    // in code is written and shown as it is, less the space loading adds (naming the same set
    // again changes nothing).
    const auto bareSet = [](const Edit& e) {
        WString set = e.allowedChars_;
        // Only one trailing space is removed, the one that loading a set name adds.
        if (!set.empty() && set.back() == u' ')
            set.pop_back();
        return set;
    };
    auto allowed = ValueRow<Edit, WString>(
        u"allowedChars", group, u"Allowed chars",
        [bareSet](const Edit& e) { return e.allowedCharsName_.empty() ? bareSet(e) : e.allowedCharsName_; },
        [](Edit& e, const WString& name) {
            e.SetAllowedChars(GetCharset(name) + u" ");
            e.allowedCharsName_ = name;
        });
    allowed.set = [load = allowed.set](Edit& e, const WString& name) {
        // When there is no name and the named set already matches, load is skipped. The name stays
        // empty, and the set is still saved as characters.
        return (e.allowedCharsName_.empty() && GetCharset(name) + u" " == e.allowedChars_) || load(e, name);
    };
    allowed.save = [name = allowed.xmlName, bareSet](const Edit& e, const Edit* def,
                                                     LLF::XmlElement& element) {
        if (!e.allowedCharsName_.empty())
            element.AddAttribute(name, e.allowedCharsName_);
        else if (e.allowedChars_ != def->allowedChars_)
            element.AddAttribute(name, bareSet(e));
    };
    static const PropertyTable<Control> table =
        PropertyTable<Control>(Control::Properties())
            .Rows<Edit>({
                allowed,
                ValueRow<Edit, int>(u"maxLength", group, u"Max length", &Edit::maxLength_,
                                    &Edit::SetMaxLength),
                ValueRow<Edit, bool>(u"activeAlways", group, u"Active always", &Edit::activeAlways_,
                                     &Edit::SetActiveAlways),
            })
            .Part<Edit>(TextProperty::Properties())
            .Part<Edit>(ImageProperty::Properties())
            .EditorGroups({group, TextProperty::kGroup, ImageProperty::kGroup});
    return table;
}

} // namespace HLF
