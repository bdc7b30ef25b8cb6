/*
 * Reads the store catalogue and splits it into visible and unlocked lists by asking the player
 * which scenes are complete, then applies the purchase and refund rules to a GamePlayer. Load must
 * run after the player is set, because the lists are fixed at load time. CanBuy, Buy and Refund
 * look items up in the full catalogue, and CanBuy also checks the unlocked list, so a scene
 * finished after Load unlocks nothing until Load runs again. Buy and Refund change only the
 * player's in-memory copy; saving is left to the caller.
 */
#include "game/shell/GameStore.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/xml/Conversions.h"
#include "engine/xml/XmlDoc.h"
#include "framework/core/XmlDocEx.h"
#include "game/shell/GamePlayer.h"

#include <algorithm>

namespace RR {

using LLF::WString;
using LLF::XmlElement;

namespace {

// An absent attribute reads as an empty string, so optional attributes such as image or
// description simply stay empty.
WString Attr(const XmlElement* e, const char16_t* name) {
    const LLF::XmlAttribute* a = e->FindAttribute(name);
    return a ? WString(a->GetValue()) : WString();
}

} // namespace

// Each comma-separated item is split at its first bar: "ep1|s3,ep1|s5" gives (ep1,s3) and
// (ep1,s5), while "ep1|s3,bad,ep1|s5" stops at "bad" and keeps only (ep1,s3). The loop condition
// lets the last item, which has no comma after it, be read. A trailing comma yields an empty item
// without a bar, which ends the loop.
std::vector<std::pair<WString, WString>> ParseStoreConditions(std::u16string_view text) {
    std::vector<std::pair<WString, WString>> pairs;
    if (text.empty())
        return pairs;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(u',', start);
        if (comma == std::u16string_view::npos)
            comma = text.size();
        std::u16string_view item = text.substr(start, comma - start);
        size_t bar = item.find(u'|');
        if (bar == std::u16string_view::npos)
            break;
        pairs.emplace_back(WString(item.substr(0, bar)), WString(item.substr(bar + 1)));
        start = comma + 1;
    }
    return pairs;
}

bool GameStore::Load(const WString& path) {
    auto& log = LLF::Log::GetInstance();
    // Cleared first, so every failing return below leaves all three lists empty.
    items_.clear();
    visible_.clear();
    unlocked_.clear();
    HLF::XmlDocEx doc;
    if (!doc.Load(path)) {
        log.Print("Error: Can't load store file \"%s\"", LLF::ToUtf8(path).c_str());
        return false;
    }
    const XmlElement* game = doc.GetRoot()->FindChild(u"game");
    if (!game) {
        log.Print("Error: Store file \"%s\" must have game root section.", LLF::ToUtf8(path).c_str());
        return false;
    }
    const XmlElement* store = game->FindChild(u"store");
    if (!store) {
        log.Print("Error: Store file \"%s\" must have game/store section.", LLF::ToUtf8(path).c_str());
        return false;
    }

    for (const XmlElement* e : store->Children()) {
        if (e->IsComment())
            continue;
        StoreItem item;
        item.id = Attr(e, u"id");
        if (!LLF::IsValidXmlName(item.id)) {
            log.Print("Error: Store item id \"%s\" in \"%s\" is not a valid name; item skipped.",
                      LLF::ToUtf8(item.id).c_str(), LLF::ToUtf8(path).c_str());
            continue;
        }
        // FindItem searches items_ as it has been filled so far, so the first item with a given id
        // wins.
        if (FindItem(item.id)) {
            log.Print("Error: Store item id \"%s\" in \"%s\" is used twice; the second is skipped.",
                      LLF::ToUtf8(item.id).c_str(), LLF::ToUtf8(path).c_str());
            continue;
        }
        item.type = Attr(e, u"type");
        item.mode = Attr(e, u"mode");
        item.image = Attr(e, u"image");
        item.name = Attr(e, u"name");
        item.description = Attr(e, u"description");
        // A negative price reads as 0.
        item.price = std::max(0, LLF::ToInt(Attr(e, u"price")));
        if (const XmlElement* specials = e->FindChild(u"specials")) {
            item.showConditions = ParseStoreConditions(Attr(specials, u"showOnComplete"));
            item.enableConditions = ParseStoreConditions(Attr(specials, u"enableOnComplete"));
        }
        items_.push_back(std::move(item));
    }

    // Visibility and unlocking are judged here, once, against the player's progress at this
    // moment. An empty condition list counts as met, so an item without specials is both offered
    // and buyable.
    for (const StoreItem& item : items_) {
        if (!AllComplete(item.showConditions))
            continue;
        visible_.push_back(item);
        if (AllComplete(item.enableConditions))
            unlocked_.push_back(item);
    }
    return true;
}

bool GameStore::AllComplete(const std::vector<std::pair<WString, WString>>& pairs) const {
    return std::all_of(pairs.begin(), pairs.end(), [&](const auto& pair) {
        // Without a player every pair fails, so only items whose list is empty pass.
        return player_ && player_->IsSceneComplete(pair.first, pair.second);
    });
}

const StoreItem* GameStore::FindItem(const WString& id) const {
    auto it = std::find_if(items_.begin(), items_.end(), [&](const StoreItem& i) { return i.id == id; });
    return it == items_.end() ? nullptr : &*it;
}

bool GameStore::IsUnlocked(const WString& id) const {
    return std::any_of(unlocked_.begin(), unlocked_.end(), [&](const StoreItem& i) { return i.id == id; });
}

// The checks run in this order, so an unknown id reports UnknownItem before Locked, and a locked
// item reports Locked even when the player could afford it.
BuyResult GameStore::CanBuy(const GamePlayer& player, const WString& id) const {
    const StoreItem* item = FindItem(id);
    if (!item)
        return BuyResult::UnknownItem;
    if (!IsUnlocked(id))
        return BuyResult::Locked;
    if (player.GetGold() < item->price)
        return BuyResult::TooExpensive;
    return BuyResult::Bought;
}

BuyResult GameStore::Buy(GamePlayer& player, const WString& id) const {
    BuyResult result = CanBuy(player, id);
    if (result != BuyResult::Bought)
        return result;
    // With 200 gold and a price of 150, the player ends with 50 gold and one more of the item.
    // owned starts at 0 for an item the player holds no count for.
    int32_t owned = 0;
    player.GetStoreItemCount(id, owned);
    player.SetGold(player.GetGold() - FindItem(id)->price);
    player.SetStoreItemCount(id, owned + 1);
    return BuyResult::Bought;
}

// Does not look at the unlocked list: any owned count above zero is taken back at the catalogue's
// current price.
bool GameStore::Refund(GamePlayer& player, const WString& id) const {
    const StoreItem* item = FindItem(id);
    int32_t owned = 0;
    if (!item || !player.GetStoreItemCount(id, owned) || owned <= 0)
        return false;
    player.SetGold(player.GetGold() + item->price);
    player.SetStoreItemCount(id, owned - 1);
    return true;
}

} // namespace RR
