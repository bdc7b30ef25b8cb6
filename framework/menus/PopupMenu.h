#pragma once
// A small dialog that shows a list of texts and reports the one chosen: the choice menus of the
// editor and the console. Opened by adding it to a parent and handing it to the game's SetPopup;
// a click outside it closes it as if its choice were confirmed (ClosePopup).
//
// Children: the list "LISTMENU" (a Listbox the popup creates, listens to and leaves out of the
// saved XML). The list draws with the in-game editor's font when there is one, else with the font
// given to the constructor, else (once it has items) with the console's font.
//
// Size: 200 x 195 with the list 200 x 199 while the items do not fit in 198 pixels (the list
// scrolls); a shorter list makes both as tall as the items plus 4 (FitToItems).
//
// Messages (sender the popup, param 0): choosing an item (any selection change of the list) sends
// PopupMenuMsg::Chosen with the item's text (empty when the selection is none), then closes the
// popup. Closing (a choice, OnOk, OnCancel or ClosePopup) sends PopupMenuMsg::Closed with empty
// text, then the dialog's own closing message (code 10, "OK") and the parent removes and deletes
// the popup (through the game's delete-later queue while anything is sending). A popup closes
// once: later requests do nothing.
//
// XML element "popupmenu": the dialog's attributes.
//
// Threads: the main thread only.
#include "engine/core/Types.h"
#include "framework/dialogs/Dialog.h"

#include <memory>
#include <vector>

namespace LLF {
class Font;
}

namespace HLF {

class Listbox;

enum class PopupMenuMsg {
    Closed = 10, // empty text; the dialog's code 10 "OK" follows
    Chosen = 11, // text = the chosen item
};

class PopupMenu : public Dialog {
    LLF_OBJECT(PopupMenu, Dialog)
public:
    // An empty menu (Init with no items). `font` is the list's font when the game has no editor
    // font; it belongs to the caller and must outlive the popup.
    explicit PopupMenu(LLF::Font* font = nullptr);
    // Stops listening to the list and clears the game's popup pointer when it is this popup.
    ~PopupMenu() override;

    // "PopupMenu: Name - " + name.
    LLF::WString Dump() const override;
    // The list's selection messages choose (see Messages); everything else as the dialog.
    bool ReceiveMsg(const LLF::Message& msg) override;
    // The dialog's, without the list (the constructor makes it).
    LLF::XmlElement* SaveToXml(LLF::XmlElement* parent) const override;
    std::unique_ptr<Control> CreateDefault() const override { return std::make_unique<PopupMenu>(); }
    // PopupMenuMsg::Closed, then the dialog's OK close (see Messages). Cancel does the same.
    void OnOk() override;
    void OnCancel() override;
    // The game closes its open popup: OnOk.
    void ClosePopup() override;

    // The list "LISTMENU" (null after DetachList).
    virtual Listbox* GetList() const { return list_; }
    // Fits the popup and the list to the items (see Size); nothing without items or font.
    virtual void FitToItems();
    // Replaces the list by a new one holding `items` (interval 5), then FitToItems. The popup
    // takes the size 200 x 195 and is not draggable.
    virtual void Init(const std::vector<LLF::WString>& items);
    // Stops listening to the list and forgets it; the list stays a child until the popup goes.
    virtual void DetachList();

private:
    LLF::Font* ChooseFont(bool hasItems) const;

    Listbox* list_ = nullptr;
    LLF::Font* font_ = nullptr;
    bool closed_ = false;
};

} // namespace HLF
