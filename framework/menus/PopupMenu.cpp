/*
 * Implements the popup menu: a Dialog that owns one Listbox child, sizes itself to that list and
 * turns its selection into a choice. Init builds the list and FitToItems shrinks both to the
 * items. ReceiveMsg hears the list and sends Chosen, then closes through OnOk. Every close path
 * runs through OnOk, and the closed_ flag makes the first call the only one that acts.
 */
#include "framework/menus/PopupMenu.h"

#include "framework/console/Console.h"
#include "framework/core/GameServices.h"
#include "framework/widgets/Listbox.h"
#include "framework/widgets/Scroll.h"

namespace HLF {

using LLF::Message;
using LLF::WString;

namespace {

const LLF::Point kPopupSize(200, 195);
const LLF::Point kListSize(200, 199);
// Items taller than this make the list scroll instead of growing the popup.
constexpr int kMaxFitHeight = 198;

} // namespace

// Builds the empty menu, which is also the factory's prototype, so no console font is requested
// yet.
PopupMenu::PopupMenu(LLF::Font* font) : font_(font) {
    Init({});
}

PopupMenu::~PopupMenu() {
    // The list may outlive this call, so the popup stops receiving its messages first.
    DetachList();
    if (GameServices().GetPopup() == this)
        GameServices().ForgetControl(this);
}

WString PopupMenu::Dump() const {
    return u"PopupMenu: Name - " + GetName();
}

LLF::Font* PopupMenu::ChooseFont(bool hasItems) const {
    // Font priority: the editor font, then the constructor's font, then the console font only when
    // there are items to draw.
    if (LLF::Font* editor = GameServices().GetEditorFont())
        return editor;
    if (font_)
        return font_;
    // The console loads its font on first use: an empty menu (the factory's prototype) does not
    // need one.
    return hasItems ? Console::GetInstance().GetFont() : nullptr;
}

void PopupMenu::Init(const std::vector<WString>& items) {
    if (list_) {
        // The pointer is kept in `old` because DetachList clears list_ before the child is
        // removed.
        Listbox* old = list_;
        DetachList();
        RemoveChild(old);
    }
    Control::SetSize(kPopupSize);
    SetDraggable(false);
    SetTypeName(u"popupmenu");
    auto list = std::make_unique<Listbox>();
    list->SetName(u"LISTMENU");
    list->AddReceiver(this);
    list->SetSize(kListSize);
    list->SetFont(ChooseFont(!items.empty()));
    list->SetItems(items);
    list->SetInterval(5);
    list_ = AddChild(std::move(list));
    FitToItems();
}

void PopupMenu::FitToItems() {
    if (!list_ || list_->GetItemsCount() == 0 || !list_->GetFont())
        return;
    // For example, 10 items 16 pixels high need 160, which is not over 198, so the popup and list
    // become 200 x 164. Eleven items of 19 need 209 and keep the fixed sizes, so the list scrolls.
    const int needed = list_->GetItemsCount() * list_->GetItemHeight();
    if (needed > kMaxFitHeight)
        return;
    const LLF::Point size(list_->GetSize().x, needed + 4);
    SetSize(size);
    list_->SetSize(size);
}

void PopupMenu::DetachList() {
    if (list_)
        list_->RemoveReceiver(this);
    list_ = nullptr;
}

bool PopupMenu::ReceiveMsg(const Message& msg) {
    if (IsMsg(msg, list_, ListboxMsg::SelectionChanged)) {
        // A selection change after closing is swallowed, so Chosen is sent at most once.
        if (closed_)
            return true;
        Send(Message(this, PopupMenuMsg::Chosen, 0, 0, 0, list_->GetSelectedItem()));
        OnOk();
        return true;
    }
    return Dialog::ReceiveMsg(msg);
}

void PopupMenu::OnOk() {
    if (closed_)
        return;
    // The flag is set before any message goes out, so a receiver that closes the popup again
    // during Closed returns at once.
    closed_ = true;
    if (GameServices().GetPopup() == this)
        GameServices().ForgetControl(this);
    Send(Message(this, PopupMenuMsg::Closed, 0, 0, 0, WString()));
    Dialog::OnOk();
}

void PopupMenu::OnCancel() {
    OnOk();
}

void PopupMenu::ClosePopup() {
    OnOk();
}

LLF::XmlElement* PopupMenu::SaveToXml(LLF::XmlElement* parent) const {
    LLF::XmlElement* e = Dialog::SaveToXml(parent);
    // The list is left out of the saved XML because the constructor recreates it when the popup is
    // loaded.
    RemoveOwnChildrenFromSave(*this, e, {list_});
    return e;
}

} // namespace HLF
