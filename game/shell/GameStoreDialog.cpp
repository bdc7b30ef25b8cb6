/*
 * Shows the store's visible items as a grid of tiles built from one layout template, keeps each
 * tile's bought count, price colour and button state in step with the player's gold, and sells an
 * item when its tile button is clicked. A sale starts a counter modifier whose steps animate the
 * gold label from the old sum to the new one, pops the tile, plays a sound and saves the player;
 * the last sale can be taken back with the optional undo button. Update writes the description of
 * the tile under the mouse into the optional info label. IsValid must run before LoadCatalogue,
 * and RefreshItems runs after every change of gold so the tiles follow it.
 */
#include "game/shell/GameStoreDialog.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/sound/SoundDriver.h"
#include "engine/sound/SoundSystem.h"
#include "engine/xml/Conversions.h"
#include "engine/xml/XmlDoc.h"
#include "framework/animation/Modifiers.h"
#include "framework/animation/TimeWarp.h"
#include "framework/app/Game.h"
#include "framework/core/ControlFactory.h"
#include "framework/core/GameServices.h"
#include "framework/core/XmlDocEx.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/Label.h"
#include "game/shell/GamePlayer.h"
#include "game/shell/ReefRunnerScript.h"

#include <bit>
#include <cmath>
#include <span>

namespace RR {

using HLF::Button;
using HLF::Control;
using HLF::Label;
using LLF::WString;

namespace {

constexpr char16_t kTilePrefix[] = u"StoreItem_";
// Must equal the length of kTilePrefix; it is used to cut the item id out of a tile's name.
constexpr size_t kTilePrefixLength = 10;
constexpr int kTileGap = 5;
constexpr int kTilesPerRow = 3;
// Locked tiles fade from fully opaque down to this alpha over kLockedFadeMs.
constexpr uint8_t kLockedAlpha = 164;
constexpr uint32_t kLockedFadeMs = 500;
constexpr uint32_t kCounterMs = 1000;
constexpr uint32_t kPopMs = 125;
// Red, used for the price of an item the player cannot afford.
const LLF::Color kUnaffordable(255, 0, 0, 255);

LLF::Log& TheLog() {
    return LLF::Log::GetInstance();
}

WString FormatGold(long long value) {
    if (const HLF::Game* game = HLF::GetGame())
        return game->FormatNumber(value);
    return LLF::FormatGrouped(value, u',');
}

// Without a running game the key itself is shown, so the dialog still displays readable text.
WString GameString(const WString& key) {
    const HLF::Game* game = HLF::GetGame();
    return game ? game->GetStringVar(key) : key;
}

// The parts of a tile the store fills in.
struct TileParts {
    Label* name = nullptr;
    Button* button = nullptr;
    Label* price = nullptr;
    Label* bought = nullptr;
    Control* gold = nullptr;
};

// Yields null both for a missing child and for one of the wrong class, so MissingPart can report
// either case.
template <typename T> T* Part(const Control* tile, const char16_t* name, const char* className) {
    Control* c = tile->FindChild(name);
    return c && c->IsKindOf(className) ? static_cast<T*>(c) : nullptr;
}

TileParts PartsOf(const Control* tile) {
    return {Part<Label>(tile, u"NameLabel", "Label"), Part<Button>(tile, u"ItemButton", "Button"),
            Part<Label>(tile, u"ItemPrice", "Label"), Part<Label>(tile, u"BoughtLabel", "Label"),
            tile->FindChild(u"gold")};
}

// The first missing part of a tile template, with the class it must have; empty when complete.
WString MissingPart(const TileParts& p) {
    // Parts are checked in a fixed order and only the first one missing is named, so a broken
    // template may need several runs to find every fault.
    if (!p.name)
        return u"NameLabel of class Label";
    if (!p.button)
        return u"ItemButton of class Button";
    if (!p.price)
        return u"ItemPrice of class Label";
    if (!p.bought)
        return u"BoughtLabel of class Label";
    if (!p.gold)
        return u"gold of class Control";
    return {};
}

// Scales uniformly in x and y over kPopMs, starting after delay milliseconds.
std::unique_ptr<HLF::Scaler> MakeScaler(float from, float to, uint32_t delay,
                                        std::unique_ptr<HLF::TimeWarp> warp) {
    auto scaler = std::make_unique<HLF::Scaler>();
    scaler->SetScales(LLF::PointF(from, from), LLF::PointF(to, to));
    scaler->SetDuration(kPopMs);
    scaler->SetStartDelay(delay);
    scaler->SetTimeWarp(std::move(warp));
    return scaler;
}

} // namespace

GameStoreDialog::GameStoreDialog() {
    SetTypeName(u"gamestoredlg");
    SetName(u"GameStoreDialog");
}

// Only OkButton is required; the gold text, info label and undo button are optional, and each use
// checks them for null. The undo button stays hidden until something is bought, and ListenTo
// routes its clicks to ReceiveMsg.
bool GameStoreDialog::IsValid() {
    if (!RequireChild("GameStoreDialog", u"OkButton", "Button"))
        return false;
    goldText_ = static_cast<Label*>(OptionalChild(u"GoldLabel", "Label"));
    info_ = static_cast<Label*>(OptionalChild(u"InfoLabel", "Label"));
    undo_ = static_cast<Button*>(OptionalChild(u"UndoButton", "Button"));
    if (undo_) {
        undo_->SetVisible(false);
        ListenTo({undo_});
    }
    return Dialog::IsValid();
}

// An explicitly set player takes precedence; otherwise the running script's player is used, or
// null when there is no script.
GamePlayer* GameStoreDialog::GetPlayer() const {
    if (player_)
        return player_;
    ReefRunnerScript* script = GetScript();
    return script ? &script->GetPlayer() : nullptr;
}

Label* GameStoreDialog::GetGoldLabel() const {
    if (goldLabel_)
        return goldLabel_;
    // Looked up on every use: the map's label lives outside the dialog and is never kept.
    const Control* parent = GetParent();
    // The map's gold counter is found by name in the parent, so the dialog only updates it when it
    // has been added to that parent.
    Control* found = parent ? parent->FindControl(u"label_goldcoins_value") : nullptr;
    return found && found->IsKindOf("Label") ? static_cast<Label*>(found) : nullptr;
}

Control* GameStoreDialog::GetTile(const WString& id) const {
    return FindChild(kTilePrefix + id);
}

bool GameStoreDialog::LoadCatalogue(const WString& path) {
    // Old tiles are removed from the back so that removing a child does not shift the indices
    // still to be visited.
    for (size_t i = GetChildsCount(); i-- > 0;)
        if (GetChild(i)->GetName().find(kTilePrefix) != WString::npos)
            RemoveChild(int(i));
    // The store judges visibility with this player, so it must be set before Load.
    store_.SetPlayer(GetPlayer());
    if (!store_.Load(path))
        return false;

    // The template is read once and made into a tile per item.
    HLF::XmlDocEx layout;
    LLF::XmlElement* tileElement = nullptr;
    LLF::XmlElement* game = layout.Load(kLayoutFile) ? layout.GetRoot()->FindChild(u"game") : nullptr;
    for (LLF::XmlElement* e : game ? game->Children() : std::span<LLF::XmlElement* const>()) {
        const LLF::XmlAttribute* n = e->FindAttribute(u"name");
        if (!e->IsComment() && n && n->GetValue() == u"TravelStoreItem") {
            tileElement = e;
            break;
        }
    }
    if (!tileElement) {
        TheLog().PrintLine(u"Error: Can't find control TravelStoreItem in " + WString(kLayoutFile) + u".");
        return false;
    }

    HLF::ControlFactory& factory = HLF::ControlFactory::GetInstance();
    int column = 0, row = 0;
    for (const StoreItem& item : store_.GetVisibleItems()) {
        std::unique_ptr<Control> tile = factory.Create(tileElement);
        if (!tile) {
            TheLog().PrintLine(u"Error: Can't create control TravelStoreItem of " + WString(kLayoutFile) +
                               u".");
            return false;
        }
        const TileParts parts = PartsOf(tile.get());
        if (const WString missing = MissingPart(parts); !missing.empty()) {
            TheLog().PrintLine(u"Error: GameStoreDialog item must have control " + missing + u".");
            return false;
        }
        // Keeps the template's own price colours so RefreshItems can restore them after painting a
        // price red. Every tile comes from the same template, so overwriting them for each tile
        // changes nothing.
        parts.price->GetTextColors(priceColors_[0], priceColors_[1], priceColors_[2], priceColors_[3]);
        const LLF::PointF origin = tile->GetPos();
        const LLF::Point size = tile->GetSize();
        // Tiles fill rows of three. With a tile size of 100 by 80 and a gap of 5, the second item
        // sits at origin.x + 105, and the fourth wraps to column 0 at origin.y + 85.
        tile->SetPos(origin.x + float((size.x + kTileGap) * column),
                     origin.y + float((size.y + kTileGap) * row));
        if (++column >= kTilesPerRow) {
            column = 0;
            ++row;
        }
        tile->SetName(kTilePrefix + item.id);
        parts.name->SetText(item.name);
        if (!item.image.empty()) {
            parts.button->SetImageByName(item.image);
            // The pop scales about the centre the layout asked for, at the picture's size.
            parts.button->SetTransformCenterRelative(parts.button->GetTransformCenterRelative());
        }
        parts.button->AddReceiver(this);
        parts.price->SetText(LLF::ToString(item.price));
        // A locked tile cannot be bought and shows no price; RefreshItems only enables buttons of
        // unlocked items, so the button stays disabled.
        if (!store_.IsUnlocked(item.id)) {
            parts.button->SetEnabled(false);
            parts.price->SetVisible(false);
            parts.gold->SetVisible(false);
            auto fader = std::make_unique<HLF::Fader>();
            fader->SetFadeType(HLF::FadeType::FADETO);
            fader->SetFadeFromTo(255, kLockedAlpha);
            fader->SetDuration(kLockedFadeMs);
            tile->AddAndStartModifier(std::move(fader));
        }
        AddChild(std::move(tile));
    }
    // Sets the bought counts and affordability before the dialog is first shown.
    RefreshItems();
    if (const GamePlayer* player = GetPlayer(); player && goldText_)
        goldText_->SetText(GameString(u"travelstore_gold") + FormatGold(player->GetGold()));
    return true;
}

void GameStoreDialog::RefreshItems() {
    const GamePlayer* player = GetPlayer();
    for (size_t i = 0; i < GetChildsCount(); ++i) {
        Control* tile = GetChild(i);
        const size_t at = tile->GetName().find(kTilePrefix);
        if (at == WString::npos)
            continue;
        // The text after the prefix is the item id; tiles whose item or parts cannot be found are
        // skipped.
        const StoreItem* item = store_.FindItem(tile->GetName().substr(at + kTilePrefixLength));
        const TileParts parts = PartsOf(tile);
        if (!item || !MissingPart(parts).empty())
            continue;
        int32_t owned = 0;
        const bool hasOwned = player && player->GetStoreItemCount(item->id, owned);
        parts.bought->SetVisible(hasOwned && owned > 0);
        if (hasOwned)
            parts.bought->SetText(GameString(u"travelstore_bought") + LLF::ToString(owned));
        // An unaffordable item is painted red and disabled even when it is unlocked. With no
        // player, every tile is treated as unaffordable. A locked but affordable item matches
        // neither branch and keeps the state LoadCatalogue gave it.
        if (!player || player->GetGold() < item->price) {
            parts.price->SetTextColors(kUnaffordable, kUnaffordable, kUnaffordable, kUnaffordable);
            parts.button->SetEnabled(false);
        } else if (store_.IsUnlocked(item->id)) {
            parts.price->SetTextColors(priceColors_[0], priceColors_[1], priceColors_[2], priceColors_[3]);
            parts.button->SetEnabled(true);
        }
    }
}

bool GameStoreDialog::BuyItem(const WString& id) {
    GamePlayer* player = GetPlayer();
    const StoreItem* item = store_.FindItem(id);
    if (!player || !item) {
        TheLog().PrintLine(u"Warning: GameStoreDialog can't sell " + id +
                           (player ? u": no such item." : u": there is no player."));
        return false;
    }
    // The gold is read before Buy so the counter can animate from the old sum to the new one.
    const int32_t before = player->GetGold();
    if (const BuyResult result = store_.Buy(*player, id); result != BuyResult::Bought) {
        TheLog().PrintLine(
            u"Warning: GameStoreDialog can't sell " + id +
            (result == BuyResult::TooExpensive ? u": not enough gold." : u": it is not for sale yet."));
        return false;
    }
    // A free item changes no gold, so it gets no counter and no pop.
    if (item->price != 0) {
        goldBeforePurchase_ = before;
        if (counter_) {
            HLF::Modifier* old = counter_;
            // counter_ is cleared before the deletion, so any message the old counter sends while
            // it is being deleted no longer matches counter_ in ReceiveMsg.
            counter_ = nullptr;
            DeleteModifier(old);
        }
        auto counter = std::make_unique<HLF::Modifier>();
        counter->SetDuration(kCounterMs);
        // Over one second the label runs from the old gold to the new, moving slowly at first and
        // faster towards the end.
        counter->SetTimeWarp(std::make_unique<HLF::TimeWarpAccelerate>());
        counter->AddReceiver(this);
        // Known before it starts, so its first step (the old gold) reaches the label.
        counter_ = AddModifier(std::move(counter));
        counter_->Start();
        if (Control* tile = GetTile(id)) {
            const TileParts parts = PartsOf(tile);
            Pop(parts.bought);
            Pop(parts.button);
        }
    }
    LLF::SoundSystem& sounds = LLF::SoundSystem::GetInstance();
    if (LLF::Sound* sound = sounds.FindSound(u"travel_store"))
        if (LLF::ISoundDriver* driver = LLF::SoundSystem::CurrentDriver())
            driver->PlaySound(sound);
    RefreshItems();
    lastBought_ = id;
    if (undo_)
        undo_->SetVisible(true);
    // "-" cannot equal any id Update computes (empty, or a valid XML name, which cannot start with
    // "-"), so the info text is rewritten on the next Update with the new gold.
    infoShown_ = u"-";
    // A failed save is only logged; the purchase stays in the player's copy and the sale still
    // counts as made.
    if (!player->Save())
        TheLog().PrintLine(u"Error: GameStoreDialog can't save the purchase of " + id + u".");
    return true;
}

// Only the most recent purchase can be taken back, and only once, because lastBought_ is cleared
// afterwards.
bool GameStoreDialog::UndoPurchase() {
    GamePlayer* player = GetPlayer();
    if (!player || lastBought_.empty() || !store_.Refund(*player, lastBought_))
        return false;
    // The counter is stopped first so it no longer drives the label, then ShowGold writes the
    // refunded gold directly.
    FinishCounter();
    lastBought_.clear();
    if (undo_)
        undo_->SetVisible(false);
    ShowGold(player->GetGold());
    RefreshItems();
    infoShown_ = u"-";
    if (!player->Save())
        TheLog().PrintLine(u"Error: GameStoreDialog can't save the player after taking a purchase back.");
    return true;
}

// An empty or unknown id gives the general store text.
WString GameStoreDialog::InfoFor(const WString& id) const {
    const StoreItem* item = id.empty() ? nullptr : store_.FindItem(id);
    if (!item)
        return GameString(u"travelstore_info");
    WString text = item->name + GameString(u"travelstore_name_end");
    if (!item->description.empty())
        text += u" " + item->description;
    const GamePlayer* player = GetPlayer();
    if (!store_.IsUnlocked(id)) {
        // the map names of the scenes still to finish
        WString scenes;
        ReefRunnerScript* script = GetScript();
        // Lists every enable condition that is not yet complete, by its map name, or by its scene
        // id when the game flow has no matching entry. If an item needs harbour and beach and
        // harbour is done, only beach's map name is listed.
        for (const auto& [episode, scene] : item->enableConditions) {
            WString name = scene;
            const GameEpisode* e = script ? script->GetGameFlow().FindEpisode(episode) : nullptr;
            for (const GameSceneEntry& entry : e ? e->scenes : std::vector<GameSceneEntry>())
                if (entry.id == scene)
                    name = entry.mapName;
            WString progress;
            // Here a scene counts as done only when its stored value is exactly "complete".
            if (player && player->GetProgress(episode, scene, progress) && progress == u"complete")
                continue;
            scenes += (scenes.empty() ? u"" : u", ") + name;
        }
        text += u" " + GameString(u"travelstore_locked") + scenes + u".";
    } else if (player && player->GetGold() < item->price) {
        // With a price of 150 and 100 gold, the text asks for 50 more.
        text +=
            u" " + GameString(u"travelstore_needmore") + FormatGold(item->price - player->GetGold()) + u".";
    }
    return text;
}

void GameStoreDialog::Update(uint32_t dt) {
    Dialog::Update(dt);
    if (!info_)
        return;
    // the tile under the mouse, also over a button that cannot be pressed
    WString id;
    // Walks up from the hovered control to the dialog's direct child, so hovering over a disabled
    // button or a label inside a tile still finds the tile; any other child clears the id.
    for (const Control* c = HLF::GameServices().GetMouseOverControl(); c; c = c->GetParent()) {
        if (c->GetParent() == this) {
            if (c->GetName().rfind(kTilePrefix, 0) == 0)
                id = c->GetName().substr(kTilePrefixLength);
            break;
        }
    }
    // The label is rewritten only when the hovered tile changes.
    if (id == infoShown_)
        return;
    infoShown_ = id;
    info_->SetText(InfoFor(id));
}

void GameStoreDialog::Pop(Control* target) {
    if (!target)
        return;
    // The first half grows the control from 1 to 1.2 over 125 ms; the second half shrinks it back
    // to 1 starting at 125 ms, so the whole pop lasts 250 ms.
    target->AddAndStartModifier(MakeScaler(1.0f, 1.2f, 0, std::make_unique<HLF::TimeWarpAccelerate>()));
    // Waits without touching the scale while the first half grows it.
    std::unique_ptr<HLF::Scaler> back =
        MakeScaler(1.2f, 1.0f, kPopMs, std::make_unique<HLF::TimeWarpDecelerate>());
    back->SetNoInitialParamsSet(true);
    target->AddAndStartModifier(std::move(back));
}

// The map's counter shows only the number, while the dialog's own label has the "travelstore_gold"
// text in front of it.
void GameStoreDialog::ShowGold(long long gold) {
    if (Label* label = GetGoldLabel())
        label->SetText(FormatGold(gold));
    if (goldText_)
        goldText_->SetText(GameString(u"travelstore_gold") + FormatGold(gold));
}

void GameStoreDialog::FinishCounter() {
    // Finishing applies the end value (the new gold) and reports the end, which forgets it.
    if (counter_ && counter_->IsRunning())
        counter_->Finish();
    // Cleared even when the counter has already stopped, so later messages from it are not taken
    // for the counter's.
    counter_ = nullptr;
}

void GameStoreDialog::OnOk() {
    // Closing the dialog first brings the gold label to its final value.
    FinishCounter();
    Dialog::OnOk();
}

void GameStoreDialog::OnCancel() {
    FinishCounter();
    Dialog::OnCancel();
}

bool GameStoreDialog::ReceiveMsg(const LLF::Message& msg) {
    const LLF::MessageSender* sender = msg.GetSender();
    if (counter_ && sender == counter_) {
        if (msg.GetCode() == HLF::MODIFIER_MSG_APPLIED) {
            const GamePlayer* player = GetPlayer();
            const double before = goldBeforePurchase_;
            const double now = player ? player->GetGold() : goldBeforePurchase_;
            // Each step carries the counter's progress p, from 0 to 1, as float bits. With 200
            // gold before and 50 now, p = 0.3 shows 155 and p = 1 shows 50.
            const double p = double(std::bit_cast<float>(msg.GetDataPrimary()));
            ShowGold((long long)std::trunc(before + (now - before) * p));
        } else if (msg.GetCode() == HLF::MODIFIER_MSG_FINISHED) {
            counter_ = nullptr;
        }
        return true;
    }
    if (undo_ && sender == undo_ && msg.GetCode() == HLF::BUTTON_MSG_CLICKED) {
        UndoPurchase();
        return true;
    }
    // Every tile's button is named ItemButton, so the tile is found through its parent, and the
    // item by matching the tile's name against the catalogue. The OK button is excluded here and
    // left to Dialog.
    if (msg.GetCode() == HLF::BUTTON_MSG_CLICKED && sender && sender != GetOkButton()) {
        const auto* control = dynamic_cast<const Control*>(sender);
        if (control && control->IsKindOf("Button") && control->GetName() == u"ItemButton") {
            const Control* tile = control->GetParent();
            if (!tile)
                return true;
            for (const StoreItem& item : store_.GetItems())
                if (tile->GetName() == kTilePrefix + item.id) {
                    BuyItem(item.id);
                    break;
                }
            return true;
        }
    }
    return Dialog::ReceiveMsg(msg);
}

} // namespace RR
