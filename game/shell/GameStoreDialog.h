#pragma once
// The travel store ("gamestoredlg"): one tile per power-up on show, with its picture on a buy
// button, its name, its price with a coin and the count already owned. The map creates it from
// "TravelStoreDlg" of "scripts/dialogs/dlg_gamestore.xml", adds it to the main menu and loads the
// catalogue "scripts/game/gamestore.xml" into it; "OkButton" (required, Enter presses it) closes
// it with DIALOG_MSG_CLOSED.
//
// Tiles. Each is a copy of the control "TravelStoreItem" of the same layout file, named
// "StoreItem_" + item id, which must contain "NameLabel" (Label), "ItemButton" (Button),
// "ItemPrice" (Label), "BoughtLabel" (Label) and "gold" (the coin). Three tiles a row: the first
// at the template's position, the next ones (tile width + 5) further right, a new row
// (tile height + 5) further down after every third. A tile that cannot be bought yet (its enable
// conditions are not met) has a disabled button, no price and no coin, and fades to alpha 164.
// A price the player cannot afford turns red and disables the button. "BoughtLabel" shows the
// game string "travelstore_bought" and the owned count while the player owns the item.
//
// Optional parts of the dialog: "GoldLabel" (Label) shows "travelstore_gold" and the player's gold;
// "InfoLabel" (Label) tells about the tile under the mouse: its name and description, and why it
// cannot be bought ("travelstore_locked" and the scenes to finish, or "travelstore_needmore" and
// the gold missing), or "travelstore_info" away from the tiles; "UndoButton" (Button, shown after
// a purchase) takes the last purchase of this visit back, gold and all.
//
// Buying. A click on a tile's "ItemButton" buys that item through GameStore::Buy, which refuses
// an unknown, locked or unaffordable item (one warning line, nothing changes). A purchase plays
// "travel_store", refreshes the tiles and saves the player at once. When the price is not 0, the
// gold counter ("label_goldcoins_value", the first control of that name below the dialog's
// parent) runs from the old gold down to the new over 1000 ms, and the tile's button and owned
// count pop (scale 1 -> 1.2 -> 1 over 250 ms). Closing the store while the counter runs leaves
// the counter at the new gold. Numbers show "," between groups of three digits (the game's
// separator while a game runs).
//
// The player is the running script's (RR::GetScript()->GetPlayer()) unless SetPlayer gave
// another; without a player nothing can be bought and nothing is owned.
//
// Threads: the main thread only.
#include "framework/dialogs/Dialog.h"
#include "game/shell/GameStore.h"

namespace HLF {
class Label;
class Modifier;
} // namespace HLF

namespace RR {

class GamePlayer;

class GameStoreDialog : public HLF::Dialog {
    LLF_OBJECT(GameStoreDialog, HLF::Dialog)
public:
    // The layout file of the dialog and of the tiles.
    static constexpr const char16_t* kLayoutFile = u"scripts/dialogs/dlg_gamestore.xml";

    GameStoreDialog();
    std::unique_ptr<HLF::Control> CreateDefault() const override {
        return std::make_unique<GameStoreDialog>();
    }
    // Requires "OkButton" (Button): without it the store could not be closed.
    bool IsValid() override;
    // OK: the buttons' clicks; tile buttons buy; the gold counter's progress.
    bool ReceiveMsg(const LLF::Message& msg) override;
    // The gold counter jumps to its end before the dialog closes.
    void OnOk() override;
    void OnCancel() override;

    // Loads the catalogue and builds one tile per item on show (tiles of an earlier load go).
    // False when the catalogue does not load or the tile template cannot be created.
    virtual bool LoadCatalogue(const LLF::WString& path);
    // Owned counts, red prices and disabled buttons from the player's gold and items.
    virtual void RefreshItems();
    // Buys one of the item (see Buying above); false when nothing was bought.
    virtual bool BuyItem(const LLF::WString& id);
    // Takes the last purchase of this visit back and saves the player; false when there is none.
    virtual bool UndoPurchase();
    // The "InfoLabel" text for the item (empty id: away from the tiles).
    virtual LLF::WString InfoFor(const LLF::WString& id) const;
    // Follows the mouse over the tiles with the "InfoLabel".
    void Update(uint32_t dt) override;

    const GameStore& GetStore() const { return store_; }
    // The player the store sells to (null: the running script's).
    void SetPlayer(GamePlayer* player) { player_ = player; }
    GamePlayer* GetPlayer() const;
    // The label the gold counter writes to (null: "label_goldcoins_value" below the parent).
    void SetGoldLabel(HLF::Label* label) { goldLabel_ = label; }
    HLF::Label* GetGoldLabel() const;
    // The running gold-counter animation, or null.
    HLF::Modifier* GetCounter() const { return counter_; }
    // The tile of that item, or null.
    HLF::Control* GetTile(const LLF::WString& id) const;

private:
    void ShowGold(long long gold);
    void FinishCounter();
    void Pop(HLF::Control* target);

    GameStore store_;
    int32_t goldBeforePurchase_ = 0;
    HLF::Modifier* counter_ = nullptr;
    GamePlayer* player_ = nullptr;
    HLF::Label* goldLabel_ = nullptr;
    HLF::Label* goldText_ = nullptr;
    HLF::Label* info_ = nullptr;
    HLF::Button* undo_ = nullptr;
    LLF::WString lastBought_;
    LLF::WString infoShown_ = u"-";
    // The price colours of the layout, for prices that become affordable again.
    LLF::Color priceColors_[4];
};

} // namespace RR
