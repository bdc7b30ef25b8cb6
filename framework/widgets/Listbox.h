#pragma once
// A list of text lines with a selection, a highlight under the pointer and a vertical scroll bar
// "LISTSCROLL" at the right edge (the list's own, created with it and never saved). Rows are
// the font's height plus the interval apart, inside the margins; the first row shown is the
// scroll bar's value. A list without a font shows no items and ignores the pointer.
//
// XML element "listbox": the control attributes, "interval", "itemSelectedColor",
// "itemMouseOverColor", the scroll bar's four image attributes ("scrollBackground",
// "scrollUpButton", "scrollDownButton", "scrollThumbButton"), then the text (font, alignment and
// colour of the items; "textPermanentOffset" moves every item), image (background) and sound
// attributes. Defaults: 400 x 200.
//
// Messages (sender the list, param 0, dataPrimary the selected index or -1):
// ListboxMsg::SelectionChanged on every SelectItem (click, Up and Down keys, code);
// ListboxMsg::DoubleClick on a double click.
#include "framework/core/Control.h"
#include "framework/core/ImageProperty.h"
#include "framework/core/SoundProperty.h"
#include "framework/core/TextProperty.h"

#include <vector>

namespace HLF {

class Scroll;

enum class ListboxMsg {
    SelectionChanged = 10,
    DoubleClick = 11,
};
// The former unscoped names of these codes, kept for code that has not moved to ListboxMsg yet.
enum ListboxMessage {
    LISTBOX_MSG_SELECTION_CHANGED = int(ListboxMsg::SelectionChanged),
    LISTBOX_MSG_DOUBLE_CLICK = int(ListboxMsg::DoubleClick),
};

class Listbox : public Control, public ImageProperty, public TextProperty, public SoundProperty {
public:
    bool IsKindOf(std::string_view className) const override {
        return className == "Listbox" || Control::IsKindOf(className) || ImageProperty::IsKindOf(className) ||
               TextProperty::IsKindOf(className) || SoundProperty::IsKindOf(className);
    }

    Listbox();

    // "Listbox: Name: " + name.
    LLF::WString Dump() const override;
    using Control::SetSize;
    // Resizes, then Layout.
    void SetSize(LLF::Point size) override;
    // The rows change with the font: the scroll range follows.
    bool SetFont(LLF::Font* font) override;
    void Draw(LLF::IRenderSystem* renderer, const DrawState* parentState) override;
    // Pointer rows (move: highlight, release: select), Up and Down keys; input is ignored (and
    // reported handled) while the list is not active.
    bool ProcessMessage(const LLF::Message& msg) override;
    void OnMouseLeave() override;
    void OnMouseDblClick(const LLF::Message& msg) override;
    // Passed to the scroll bar.
    void OnMouseWheel(const LLF::Message& msg) override;
    // Leaves the scroll bar out of the saved children.
    LLF::XmlElement* SaveToXml(LLF::XmlElement* parent) const override;
    // Editor: "Listbox properties" (Interval, Selected color, Mouse over color), the scroll's
    // group, then the image, text, sound and control groups.
    const PropertyTable<Control>& GetPropertyTable() const override { return Properties(); }
    static const PropertyTable<Control>& Properties();
    using Control::GetEditorProperties;
    using Control::SetEditorProperty;
    std::unique_ptr<Control> CreateDefault() const override { return std::make_unique<Listbox>(); }

    virtual int GetItemsCount() const { return int(items_.size()); }
    // Empty when out of range.
    virtual LLF::WString GetItem(int index) const;
    // Empty when nothing is selected.
    virtual LLF::WString GetSelectedItem() const;
    virtual Scroll* GetScroll() const { return scroll_; }
    virtual int GetSelectedIndex() const { return selected_; }
    virtual int GetInterval() const { return interval_; }
    virtual LLF::Point GetMargins() const { return margins_; }
    // The font's height plus the interval (1 without a font).
    virtual int GetItemHeight() const;
    virtual void AddItem(const LLF::WString& text);
    // A valid index only; the selection and the scroll range are kept within the new count.
    virtual void RemoveItem(int index);
    // Replaces the text at a valid index.
    virtual bool SetItem(const LLF::WString& text, int index);
    // A negative index or one past the end appends.
    virtual bool InsertItem(const LLF::WString& text, int index);
    virtual bool SetItems(const std::vector<LLF::WString>& items);
    // Clamps the index (past the end: the last item; negative: none), scrolls it into view and
    // sends ListboxMsg::SelectionChanged.
    virtual void SelectItem(int index);
    virtual void SetInterval(int interval);
    virtual void SetMargins(LLF::Point margins);
    virtual void NotifySelection();
    // The scroll bar at the right edge, as tall as the list, as wide as its track image (25
    // without one).
    virtual void Layout();
    virtual void ScrollToSelected();
    virtual void ClampSelection();
    // With a font: the scroll range is the rows that do not fit; a list that fits disables it.
    virtual void UpdateScroll();
    // (height - 2 x margin y) / item height (1 without a font).
    virtual int GetVisibleItemsCount() const;
    virtual void ResetDefaults();
    virtual void ClearItems();

    LLF::Color GetSelectedColor() const { return selectedColor_; }
    LLF::Color GetMouseOverColor() const { return mouseOverColor_; }
    void SetSelectedColor(LLF::Color colour) { selectedColor_ = colour; }
    void SetMouseOverColor(LLF::Color colour) { mouseOverColor_ = colour; }
    int GetMouseOverIndex() const { return mouseOver_; }

private:
    int FirstVisible() const;
    int ScrollWidth() const;

    std::vector<LLF::WString> items_;
    int selected_ = -1;
    int mouseOver_ = -1;
    int interval_ = 1;
    LLF::Point margins_{2, 2};
    LLF::Color selectedColor_{164, 164, 164, 255};
    LLF::Color mouseOverColor_{134, 134, 134, 255};
    Scroll* scroll_ = nullptr;
};

} // namespace HLF
