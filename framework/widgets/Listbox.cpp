/*
 * Implements the list: items_ holds the strings, selected_ and mouseOver_ are row indices or -1,
 * and the child scroll bar's value is the first row shown. Each change to the items, font,
 * interval, margins or size ends in UpdateScroll, so the bar's range stays at the item count minus
 * the rows that fit. Pointer input maps a y position to a row from the margins, the row height and
 * the first visible row, and the arrow keys step the selection. SelectItem clamps, scrolls the row
 * into view, then notifies. Draw paints the background, the selection and hover bands, the visible
 * items' text, and then the children, which include the bar.
 */
#include "framework/widgets/Listbox.h"

#include "engine/graphics/Image.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/graphics/fonts/Font.h"
#include "engine/platform/AppWindow.h"
#include "framework/core/GameServices.h"
#include "framework/core/PropertyTable.h"
#include "framework/widgets/Scroll.h"

#include <algorithm>

namespace HLF {

using LLF::Color;
using LLF::WString;

Listbox::Listbox() {
    SetTypeName(u"listbox");
    ImageProperty::SetOwner(this);
    TextProperty::SetOwner(this);
    SoundProperty::SetOwner(this);
    // The bar is created only when scroll_ is still null, so calling ResetDefaults again does not
    // add a second bar.
    ResetDefaults();
}

WString Listbox::Dump() const {
    return u"Listbox: Name: " + GetName();
}

void Listbox::ResetDefaults() {
    items_.clear();
    selected_ = -1;
    mouseOver_ = -1;
    interval_ = 1;
    margins_ = LLF::Point(2, 2);
    selectedColor_ = Color(164, 164, 164, 255);
    mouseOverColor_ = Color(134, 134, 134, 255);
    Color back, line, over, pressed;
    GetImageColors(back, line, over, pressed);
    // The over and pressed image colours become the background colour, so the list's background
    // does not change when hovered or pressed; the line colour is kept.
    SetImageColors(back, line, back, back);
    if (!scroll_) {
        scroll_ = Add<Scroll>();
        scroll_->SetName(u"LISTSCROLL");
    }
    // SetSize runs Layout, which needs the bar created just above.
    SetSize(LLF::Point(400, 200));
}

void Listbox::SetSize(LLF::Point size) {
    Control::SetSize(size);
    Layout();
}

bool Listbox::SetFont(LLF::Font* font) {
    // If the font is refused, the scroll range is left as it was.
    if (!TextProperty::SetFont(font))
        return false;
    UpdateScroll();
    return true;
}

int Listbox::ScrollWidth() const {
    return scroll_ ? scroll_->GetSize().x : 0;
}

int Listbox::FirstVisible() const {
    return scroll_ ? scroll_->GetValue() : 0;
}

void Listbox::Layout() {
    if (!scroll_)
        return;
    const LLF::Image* track = scroll_->GetImage();
    const int width = track ? int(track->GetCellWidth()) : 25;
    scroll_->SetSize(width, GetSize().y);
    // For example, a list 400 wide with a bar 25 wide puts the bar at x 375.
    scroll_->SetPos(float(GetSize().x - width), 0);
    // The number of rows shown may have changed.
    UpdateScroll();
}

int Listbox::GetItemHeight() const {
    LLF::Font* font = GetFont();
    if (!font)
        return 1;
    // Rows never overlap, whatever the interval.
    return std::max(1, font->GetHeight(LLF::TextParams()) + interval_);
}

int Listbox::GetVisibleItemsCount() const {
    if (!GetFont())
        return 1;
    // For example, height 200, margin y 2 and item height 17 give 196 / 17 = 11 rows; a list
    // shorter than its margins gives 0.
    return std::max(0, (GetSize().y - 2 * margins_.y) / GetItemHeight());
}

void Listbox::UpdateScroll() {
    if (!GetFont() || !scroll_)
        return;
    const int visible = GetVisibleItemsCount();
    const int count = GetItemsCount();
    scroll_->SetMin(0);
    // When the count equals the visible rows, the bar stays enabled with max 0. With 30 items and
    // 11 rows, max is 19, and values 0 to 19 show rows 0-10 up to 19-29.
    if (count < visible) {
        scroll_->SetEnabled(false);
        scroll_->SetMax(0);
    } else {
        scroll_->SetEnabled(true);
        scroll_->SetMax(count - visible);
    }
    scroll_->UpdateThumb();
}

WString Listbox::GetItem(int index) const {
    // A selection of -1 gives an empty string through this check.
    return index >= 0 && index < GetItemsCount() ? items_[size_t(index)] : WString();
}

WString Listbox::GetSelectedItem() const {
    return GetItem(selected_);
}

void Listbox::AddItem(const WString& text) {
    InsertItem(text, -1);
}

bool Listbox::InsertItem(const WString& text, int index) {
    // An index equal to the count also appends.
    if (index < 0 || index >= GetItemsCount())
        items_.push_back(text);
    else
        items_.insert(items_.begin() + index, text);
    ClampSelection();
    UpdateScroll();
    return true;
}

void Listbox::RemoveItem(int index) {
    if (index < 0 || index >= GetItemsCount())
        return;
    items_.erase(items_.begin() + index);
    ClampSelection();
    UpdateScroll();
}

bool Listbox::SetItem(const WString& text, int index) {
    if (index < 0 || index >= GetItemsCount())
        return false;
    // The count does not change, so neither the selection nor the scroll range needs updating.
    items_[size_t(index)] = text;
    return true;
}

bool Listbox::SetItems(const std::vector<WString>& items) {
    // The new selection is clamped but not announced.
    items_ = items;
    ClampSelection();
    UpdateScroll();
    return true;
}

void Listbox::ClearItems() {
    items_.clear();
    ClampSelection();
    UpdateScroll();
}

void Listbox::ClampSelection() {
    if (selected_ == -1)
        return;
    // For example, a selection of 7 with 5 items becomes 4; with no items it becomes -1 here and
    // stays -1 below.
    if (selected_ > GetItemsCount() - 1)
        selected_ = GetItemsCount() - 1;
    if (selected_ < 0)
        selected_ = -1;
}

void Listbox::SelectItem(int index) {
    // The message is sent even when the index does not change.
    selected_ = index;
    ClampSelection();
    ScrollToSelected();
    NotifySelection();
}

void Listbox::ScrollToSelected() {
    if (!scroll_)
        return;
    const int first = FirstVisible();
    const int visible = GetVisibleItemsCount();
    // For example, first 0, 11 rows and selection 14 give value 4, so rows 4-14 are shown and the
    // selection is the last of them.
    if (selected_ > first + visible - 1)
        scroll_->SetValue(selected_ - visible + 1);
    else if (selected_ < first)
        scroll_->SetValue(selected_);
}

void Listbox::NotifySelection() {
    Send(LLF::Message(this, ListboxMsg::SelectionChanged, 0, selected_, 0));
}

void Listbox::SetInterval(int interval) {
    interval_ = interval;
    // The interval changes the row height, so the number of rows that fit and the scroll range
    // change too; the same holds for the margins below.
    UpdateScroll();
}

void Listbox::SetMargins(LLF::Point margins) {
    margins_ = margins;
    UpdateScroll();
}

bool Listbox::ProcessMessage(const LLF::Message& msg) {
    if (!GameServices().IsInputMessage(msg))
        return Control::ProcessMessage(msg);
    if (!IsActive())
        return true;
    const int code = msg.GetCode();
    if ((code == LLF::MSG_MOUSE_MOVE || code == LLF::MSG_MOUSE_UP) && GetFont()) {
        const LLF::PointF absolute = GetAbsolutePos();
        const int first = FirstVisible();
        const int visible = GetVisibleItemsCount();
        // For example, list top 100, margin 2, item height 17, pointer y 140 and first row 3 give
        // int(38) / 17 + 3 = 5.
        const int row =
            int(float(msg.GetDataSecondary()) - absolute.y - float(margins_.y)) / GetItemHeight() + first;
        const float x = float(msg.GetDataPrimary()) - absolute.x;
        // Rows in the visible area below the last item still count when fewer items than rows are
        // shown: with 5 items and 11 rows, releasing on row 8 calls SelectItem(8), which clamps to
        // 4. The pointer must also be left of the bar.
        const bool counts = row >= first && row < first + visible && row >= 0 &&
                            row < std::max(visible, GetItemsCount()) &&
                            x < float(GetSize().x - ScrollWidth());
        if (!counts)
            mouseOver_ = -1;
        else if (code == LLF::MSG_MOUSE_MOVE)
            mouseOver_ = row;
        else
            SelectItem(row);
    } else if (code == LLF::MSG_KEY_DOWN) {
        if (msg.GetParam() == LLF::KEY_UP) {
            // Up with the selection at 0 or -1 changes nothing; Down with -1 selects row 0. Both
            // keys are reported handled without reaching the base handler.
            if (selected_ > 0)
                SelectItem(selected_ - 1);
            return true;
        }
        if (msg.GetParam() == LLF::KEY_DOWN) {
            if (selected_ < GetItemsCount() - 1)
                SelectItem(selected_ + 1);
            return true;
        }
    }
    return Control::ProcessMessage(msg);
}

void Listbox::OnMouseLeave() {
    // No row stays highlighted once the pointer has gone.
    mouseOver_ = -1;
    Control::OnMouseLeave();
}

void Listbox::OnMouseDblClick(const LLF::Message& msg) {
    if (!IsActive())
        return;
    // Sent even when nothing is selected, with -1.
    Send(LLF::Message(this, ListboxMsg::DoubleClick, 0, selected_, 0));
    Control::OnMouseDblClick(msg);
}

void Listbox::OnMouseWheel(const LLF::Message& msg) {
    // The base handler is not called.
    if (IsActive() && scroll_)
        scroll_->OnMouseWheel(msg);
}

void Listbox::Draw(LLF::IRenderSystem* renderer, const DrawState* parentState) {
    if (!renderer || !IsDrawable())
        return;
    const DrawState state = MakeDrawState(parentState);
    if (IsRenderable()) {
        TransformScope scope(renderer, *this);
        DrawImage(renderer, state);
        if (LLF::Font* font = GetFont()) {
            const int first = FirstVisible();
            const int visible = GetVisibleItemsCount();
            const int height = GetItemHeight();
            const int scrollWidth = ScrollWidth();
            const int width = GetSize().x;
            // For example, width 400, margin x 2 and bar 25 give 372.
            const float rowWidth = float(width - 2 * margins_.x - scrollWidth + 1);
            auto shown = [&](int row) { return row >= first && row < first + visible; };
            // For example, first row 3, row 5 and height 17 give 2 + 2 x 17 = 36.
            auto rowY = [&](int row) { return float(margins_.y + (row - first) * height); };
            if (shown(selected_)) {
                Color c = selectedColor_;
                // A band takes the draw state's alpha as is, while the text alpha below is scaled:
                // 200 x 128 / 255 = 100.
                c.a = state.alpha;
                renderer->FillRect(LLF::RectF(float(margins_.x), rowY(selected_), rowWidth, float(height)),
                                   c);
            }
            // No hover band is drawn over the selected row, so the selection colour stays visible.
            if (mouseOver_ != selected_ && shown(mouseOver_)) {
                Color c = mouseOverColor_;
                c.a = state.alpha;
                renderer->FillRect(LLF::RectF(float(margins_.x), rowY(mouseOver_), rowWidth, float(height)),
                                   c);
            }
            Color normal, over, pressed, disabled;
            GetTextColors(normal, over, pressed, disabled);
            normal.a = uint8_t(unsigned(normal.a) * state.alpha / 255);
            const int alignment = GetAlignment();
            const int last = std::min(first + visible, GetItemsCount());
            LLF::TextParams params;
            params.colour = normal;
            // Fully transparent text draws nothing, so the loop is skipped.
            for (int i = std::max(first, 0); i < last && normal.a != 0; ++i) {
                params.text = items_[size_t(i)];
                const int textWidth = font->GetTextWidth(params);
                float x = 0;
                // The left flag is tested first; with no horizontal flag, x is 0. For width 400,
                // bar 25, margin 2 and text 50, right alignment gives 323 and centring gives 371 /
                // 2 - 25 = 160.
                if (alignment & ALIGN_LEFT)
                    x = float(margins_.x);
                else if (alignment & ALIGN_RIGHT)
                    x = float(width - scrollWidth - textWidth - margins_.x);
                else if (alignment & ALIGN_HCENTER)
                    x = float((width - 2 * margins_.x - scrollWidth) / 2 - textWidth / 2);
                const LLF::PointF offset = GetTextPermanentOffset();
                params.position = LLF::PointF(x + offset.x, rowY(i) + offset.y);
                renderer->DrawText(*font, params);
            }
        }
    }
    DrawChilds(renderer, state);
}

LLF::XmlElement* Listbox::SaveToXml(LLF::XmlElement* parent) const {
    LLF::XmlElement* e = Control::SaveToXml(parent);
    // The bar is created by the constructor, so it is not written as a child.
    RemoveOwnChildrenFromSave(*this, e, {scroll_});
    return e;
}

const PropertyTable<Control>& Listbox::Properties() {
    const WString group = u"Listbox properties";
    PropertyRow<Listbox> layout;
    // This row has no attribute of its own: on load it only runs Layout, so the bar's place and
    // size and the scroll range follow the loaded values.
    layout.load = [](Listbox& l, LLF::XmlElement&) {
        l.Layout();
        return true;
    };
    // Built once; the group string and the layout row are used only on the first call.
    static const PropertyTable<Control> table =
        PropertyTable<Control>(Control::Properties())
            .Rows<Listbox>({
                ValueRow<Listbox, int>(u"interval", group, u"Interval", &Listbox::interval_,
                                       &Listbox::SetInterval),
                ValueRow<Listbox, Color>(u"itemSelectedColor", group, u"Selected color",
                                         &Listbox::selectedColor_, &Listbox::SetSelectedColor),
                ValueRow<Listbox, Color>(u"itemMouseOverColor", group, u"Mouse over color",
                                         &Listbox::mouseOverColor_, &Listbox::SetMouseOverColor),
            })
            // Only the bar's images: the list's name, size and place are not the bar's.
            .Part<Listbox>(
                Scroll::ImageProperties(), +[](Listbox& l) -> Scroll& { return *l.scroll_; },
                +[](Listbox& l) { l.Layout(); })
            .Part<Listbox>(TextProperty::Properties())
            .Part<Listbox>(ImageProperty::Properties())
            .Part<Listbox>(SoundProperty::Properties())
            .Rows<Listbox>({layout})
            .EditorGroups({group, Scroll::ImageProperties().GetGroups().front(), ImageProperty::kGroup,
                           TextProperty::kGroup, SoundProperty::kGroup});
    return table;
}

} // namespace HLF
