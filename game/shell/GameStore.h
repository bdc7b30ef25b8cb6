#pragma once
// The travel store's catalogue of power-ups, read from "scripts/game/gamestore.xml", and the rule
// for buying one. A GameStore is short-lived: whoever needs the catalogue loads its own copy, and
// which items are offered and which can be bought is decided once, by Load, from the player's
// progress at that moment.
//
//   <game>
//     <store>
//       <item id="compass" type="compass" mode="1" image="store_icon_compass"
//             name="#store_compass;" price="150">
//         <specials showOnComplete="episode_harbour|harbour"
//                   enableOnComplete="episode_harbour|harbour,episode_harbour|beach"/>
//       </item>
//     </store>
//   </game>
//
// The element name of an item is not checked. A condition list is made of "episode|scene" pairs
// separated by commas; reading stops at the first item without a "|" (the pairs before it are
// kept). An item is visible (offered) when every scene of its show list is complete, and unlocked
// (can be bought) when it is visible and every scene of its enable list is complete too.
//
// Item ids become attribute names of the player's profile (the count owned), so an id that is not
// a valid XML name, or a second item with the same id, is refused with one log line when the file
// loads; the other items still load.
#include "engine/core/Types.h"

#include <string_view>

#include <cstdint>
#include <utility>
#include <vector>

namespace RR {

class GamePlayer;

struct StoreItem {
    LLF::WString id;
    // The power-up: "beeper", "compass", "magnet", "hintquake", "lightray" or "darkhelp".
    LLF::WString type;
    // The power-up's level, as text (a magnet of level 2 is the mega-magnet).
    LLF::WString mode;
    // Image id shown on the buy button.
    LLF::WString image;
    LLF::WString name;
    // What the power-up does, in a sentence or two (the store shows it under the tiles).
    LLF::WString description;
    int32_t price = 0;
    // (episode id, scene id) pairs.
    std::vector<std::pair<LLF::WString, LLF::WString>> showConditions;
    std::vector<std::pair<LLF::WString, LLF::WString>> enableConditions;
};

// Why a purchase was refused.
enum class BuyResult {
    Bought,
    UnknownItem, // no item of that id in the catalogue
    Locked,      // not visible, or its enable conditions are not met
    TooExpensive // the player's gold is less than the price
};

class GameStore {
public:
    // The player whose progress decides visibility; none makes every item with a condition hidden.
    // It must outlive Load.
    explicit GameStore(const GamePlayer* player = nullptr) : player_(player) {}
    virtual ~GameStore() = default;

    void SetPlayer(const GamePlayer* player) { player_ = player; }
    // Reads the catalogue and computes the visible and unlocked lists. A file that does not load
    // or lacks the "game" root or the "game/store" section gives false (with an error line for
    // the missing section) and empty lists.
    virtual bool Load(const LLF::WString& path);

    const std::vector<StoreItem>& GetItems() const { return items_; }
    const std::vector<StoreItem>& GetVisibleItems() const { return visible_; }
    const std::vector<StoreItem>& GetUnlockedItems() const { return unlocked_; }
    // The item of that id in the whole catalogue, or null.
    const StoreItem* FindItem(const LLF::WString& id) const;
    bool IsUnlocked(const LLF::WString& id) const;
    // Whether `player` may buy the item now: it must exist, be unlocked and be affordable.
    BuyResult CanBuy(const GamePlayer& player, const LLF::WString& id) const;
    // Buys one: the price leaves the player's gold and the owned count grows by one. Changes
    // nothing unless CanBuy says Bought; does not save.
    BuyResult Buy(GamePlayer& player, const LLF::WString& id) const;
    // Takes one back: the price returns to the player's gold and the owned count drops by one.
    // False, changing nothing, for an unknown item or one the player does not own.
    bool Refund(GamePlayer& player, const LLF::WString& id) const;

private:
    bool AllComplete(const std::vector<std::pair<LLF::WString, LLF::WString>>& pairs) const;

    const GamePlayer* player_ = nullptr;
    std::vector<StoreItem> items_;
    std::vector<StoreItem> visible_;
    std::vector<StoreItem> unlocked_;
};

// "ep1|s3,ep1|s5" as pairs, split at each item's first "|"; stops at the first item without one.
std::vector<std::pair<LLF::WString, LLF::WString>> ParseStoreConditions(std::u16string_view text);

} // namespace RR
