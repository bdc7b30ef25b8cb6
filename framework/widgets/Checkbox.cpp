/*
 * Implements the checkbox: clicking toggles it, the checked state picks the image loop, and
 * permanent offsets place the box and the text. SetChecked and SetBoxAlignment are the only places
 * that set the loop and the offsets. SetImage and the last row of the property table call them
 * again, so the derived values follow a new image or freshly loaded attributes. The
 * player-settings functions walk a control tree and collect each checkbox that has a setting name.
 * They then read or write all of them through one Player made for the current profile.
 */
#include "framework/widgets/Checkbox.h"

#include "engine/core/Log.h"
#include "engine/graphics/Image.h"
#include "engine/xml/Conversions.h"
#include "framework/core/GameServices.h"
#include "framework/core/Player.h"
#include "framework/core/PropertyTable.h"

#include <vector>

namespace HLF {

using LLF::WString;

Checkbox::Checkbox() {
    SetTypeName(u"checkbox");
    Control::SetSize(LLF::Point(100, 20));
    SetAlignment(ALIGN_LEFT | ALIGN_VCENTER);
    SetBoxAlignment(ALIGN_LEFT);
    Relayout();
}

Checkbox::Checkbox(const WString& name, const WString& text) : Checkbox() {
    SetName(name);
    SetText(text);
}

WString Checkbox::Dump() const {
    return u"Checkbox: Name: " + GetName();
}

void Checkbox::Click() {
    // The inactive check comes before the toggle, so an inactive box neither changes state nor
    // reaches the button's click.
    if (!IsActive())
        return;
    // The toggle comes first, so the Clicked message sent by Button::Click already carries the new
    // state.
    SetChecked(!checked_);
    Button::Click();
}

void Checkbox::SetChecked(bool checked) {
    checked_ = checked;
    SetImageLoop(checked ? 1 : 0);
}

void Checkbox::SetBoxAlignment(int alignment) {
    boxAlignment_ = alignment;
    const LLF::Image* image = GetImage();
    // Without an image the cell width counts as 0, which puts the text 5 pixels in. With a
    // 16-pixel cell the text offset is 21; with right alignment on a 100-wide box the image offset
    // is 84.
    const int cellWidth = image ? int(image->GetCellWidth()) : 0;
    if (alignment & ALIGN_RIGHT) {
        SetImagePermanentOffset(image ? LLF::PointF(float(GetSize().x - cellWidth), 0) : LLF::PointF());
        SetTextPermanentOffset(LLF::PointF());
    } else {
        SetImagePermanentOffset(LLF::PointF());
        SetTextPermanentOffset(LLF::PointF(float(cellWidth + 5), 0));
    }
}

bool Checkbox::SetImage(LLF::Image* image) {
    // The button's SetImage resizes to the image, so the old size is kept here and restored
    // afterwards. Alignment is applied again because the cell width may have changed.
    const LLF::Point size = GetSize();
    const bool ok = Button::SetImage(image);
    SetSize(size);
    SetBoxAlignment(boxAlignment_);
    return ok;
}

void Checkbox::Draw(LLF::IRenderSystem* renderer, const DrawState* parentState) {
    // An image without the checked loop shows its first loop rather than nothing.
    LLF::DrawParams& params = GetDrawParams();
    // The loop is clamped only while drawing and then restored, so the checked state survives. For
    // example, a checked box (loop 1) with a one-loop image draws loop 0.
    const int loop = params.loop;
    if (const LLF::Image* image = GetImage(); image && (loop < 0 || unsigned(loop) >= image->GetLoops()))
        params.loop = 0;
    Button::Draw(renderer, parentState);
    params.loop = loop;
}

bool Checkbox::ProcessMessage(const LLF::Message& msg) {
    // Returning true marks input as handled, so an inactive checkbox never passes it to the
    // button.
    if (GameServices().IsInputMessage(msg) && !IsActive())
        return true;
    return Button::ProcessMessage(msg);
}

namespace {

void CollectSettingBoxes(Control& at, std::vector<Checkbox*>& boxes) {
    // The tree is walked depth-first, and the given control is included; only boxes with a
    // non-empty setting name are collected.
    if (auto* box = dynamic_cast<Checkbox*>(&at); box && !box->GetPlayerSetting().empty())
        boxes.push_back(box);
    for (size_t i = 0; i < at.GetChildsCount(); ++i)
        if (Control* child = at.GetChild(i))
            CollectSettingBoxes(*child, boxes);
}

// The current player's profile, or null without one.
std::unique_ptr<Player> CurrentPlayer() {
    if (!GameServices().GetCurrentProfileElement())
        return nullptr;
    return std::make_unique<Player>(u"");
}

} // namespace

bool Checkbox::StorePlayerSetting() const {
    // A box without a setting name never looks up a profile and returns false.
    std::unique_ptr<Player> player = playerSetting_.empty() ? nullptr : CurrentPlayer();
    if (!player || !player->SetVar(kPlayerSettingsPath, playerSetting_, LLF::ToString(checked_)))
        return false;
    if (!player->Save()) {
        LLF::Log::GetInstance().PrintLine(u"Error: The player's setting " + playerSetting_ +
                                          u" could not be saved.");
        return false;
    }
    return true;
}

void Checkbox::LoadPlayerSettings(Control& root) {
    std::vector<Checkbox*> boxes;
    CollectSettingBoxes(root, boxes);
    std::unique_ptr<Player> player = boxes.empty() ? nullptr : CurrentPlayer();
    for (Checkbox* box : boxes) {
        WString value;
        // The box is unchecked when there is no player, no saved value, or a value that ToBool
        // reads as false.
        box->SetChecked(player && player->GetVar(kPlayerSettingsPath, box->playerSetting_, value) &&
                        LLF::ToBool(value));
        // Boxes are disabled when no current profile exists.
        box->SetEnabled(player != nullptr);
    }
}

bool Checkbox::StorePlayerSettings(Control& root) {
    std::vector<Checkbox*> boxes;
    CollectSettingBoxes(root, boxes);
    // No Player is made when no box was found, so an empty tree returns false.
    std::unique_ptr<Player> player = boxes.empty() ? nullptr : CurrentPlayer();
    if (!player)
        return false;
    // SetVar results are not checked here; only a failed Save returns false and is logged.
    for (const Checkbox* box : boxes)
        player->SetVar(kPlayerSettingsPath, box->playerSetting_, LLF::ToString(box->checked_));
    if (!player->Save()) {
        LLF::Log::GetInstance().PrintLine(u"Error: The player's settings could not be saved.");
        return false;
    }
    return true;
}

const PropertyTable<Control>& Checkbox::Properties() {
    const WString group = u"Checkbox properties";
    // After the other attributes: the offsets follow the box alignment and the loop follows the
    // checked state.
    PropertyRow<Checkbox> apply;
    apply.load = [](Checkbox& c, LLF::XmlElement&) {
        // This row runs after the rows above, so the offsets use the loaded image's cell width.
        // SetChecked picks the loop from checked_, which loading never sets.
        c.SetBoxAlignment(c.boxAlignment_);
        c.SetChecked(c.checked_);
        return true;
    };
    static const PropertyTable<Control> table =
        PropertyTable<Control>(Button::Properties())
            .Rows<Checkbox>(
                {ValueRow<Checkbox, int>(u"boxAlignment", group, u"Box alignment", &Checkbox::boxAlignment_,
                                         &Checkbox::SetBoxAlignment),
                 ValueRow<Checkbox, WString>(u"playerSetting", group, u"Player setting",
                                             &Checkbox::playerSetting_, &Checkbox::SetPlayerSetting),
                 apply})
            .Derived(u"imageLoop")
            .Derived(u"imagePermanentOffset")
            .Derived(u"textPermanentOffset")
            .SaveOnlyIf<Checkbox>(
                u"imageCell",
                [](const Checkbox& c) { return !c.GetImage() || c.GetImage()->GetCells() != 4; })
            .EditorGroups({group});
    return table;
}

} // namespace HLF
