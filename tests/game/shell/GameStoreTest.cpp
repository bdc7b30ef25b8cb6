// The travel store's catalogue: condition lists, which items are offered and which can be bought
// for a given progress, the purchase rule, refused ids, and the shipped catalogue.
#include "game/shell/GameStore.h"

#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "framework/core/GameServices.h"
#include "framework/core/XmlDocEx.h"
#include "game/shell/GamePlayer.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using LLF::WString;
using RR::BuyResult;
using RR::GameStore;

using Pairs = std::vector<std::pair<WString, WString>>;

// Each text is split on commas and each item at its first bar only, so "a|b|c" gives the pair a
// and "b|c". Reading stops at the first item with no bar: "ep1|s3,s5,ep2|s1" keeps only ep1|s3 and
// drops ep2|s1, and "s5,ep1|s3" gives nothing at all.
TEST(StoreConditionsTest, PairsAreSplitAtTheFirstBarAndReadingStopsAtAnItemWithout) {
    struct Case {
        const char16_t* text;
        Pairs expected;
    } cases[] = {
        {u"", {}},
        {u"ep1|s3", {{u"ep1", u"s3"}}},
        {u"ep1|s3,ep1|s5", {{u"ep1", u"s3"}, {u"ep1", u"s5"}}},
        {u"ep1|s3,s5,ep2|s1", {{u"ep1", u"s3"}}},
        {u"s5,ep1|s3", {}},
        {u"a|b|c", {{u"a", u"b|c"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RR::ParseStoreConditions(c.text), c.expected) << LLF::ToUtf8(c.text);
}

// SetUp installs the fixture's services globally, parses a single profile Ann, selects it and
// points the profiles path into the temporary folder. TearDown unregisters the services so that no
// later test sees this fixture's instance.
class GameStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        HLF::SetGameServices(&services);
        ASSERT_TRUE(services.GetProfiles().Parse(u"<profiles><profile name=\"Ann\"/></profiles>"));
        services.SetCurrentProfile(u"Ann");
        services.SetProfilesPath(dir.WFile("profiles.xml"));
    }
    void TearDown() override { HLF::SetGameServices(nullptr); }

    // Writes the text to a file in the temporary folder and returns its wide path, ready to pass
    // to Load.
    WString Write(const std::string& name, const std::string& text) {
        std::ofstream(dir.File(name)) << text;
        return dir.WFile(name);
    }
    static std::vector<WString> Ids(const std::vector<RR::StoreItem>& items) {
        std::vector<WString> ids;
        for (const auto& i : items)
            ids.push_back(i.id);
        return ids;
    }
    // Four items. The XML comment must not count as an item. "later" is enabled only once both
    // ep1|a and ep1|b are complete. "hidden" is shown after ep1|a but enabled only after ep2|d.
    WString Catalogue() {
        return Write("store.xml", R"(<game><store>
            <item id="free" price="0" type="beeper"/>
            <item id="cheap" price="100" type="compass" name="Compass" image="icon" mode="1"/>
            <!-- a comment is not an item -->
            <item id="later" price="50"><specials enableOnComplete="ep1|a,ep1|b"/></item>
            <item id="hidden" price="50"><specials showOnComplete="ep1|a" enableOnComplete="ep2|d"/></item>
        </store></game>)");
    }

    LLFTest::TempDir dir;
    HLF::BasicGameServices services;
    RR::GamePlayer player;
};

// The catalogue is reloaded after each SetProgress before the lists are checked. With no progress,
// "hidden" is not visible and "later" is locked. After ep1|a, "hidden" becomes visible, but both
// "hidden" and "later" stay locked. After ep1|b as well, "later" unlocks, while "hidden" still
// waits for ep2|d.
TEST_F(GameStoreTest, ProgressDecidesWhatIsOfferedAndWhatCanBeBought) {
    GameStore store(&player);
    ASSERT_TRUE(store.Load(Catalogue()));
    EXPECT_EQ(Ids(store.GetItems()), (std::vector<WString>{u"free", u"cheap", u"later", u"hidden"}));
    EXPECT_EQ(Ids(store.GetVisibleItems()), (std::vector<WString>{u"free", u"cheap", u"later"}));
    EXPECT_EQ(Ids(store.GetUnlockedItems()), (std::vector<WString>{u"free", u"cheap"}));
    const RR::StoreItem* cheap = store.FindItem(u"cheap");
    ASSERT_NE(cheap, nullptr);
    EXPECT_EQ(cheap->name, u"Compass");
    EXPECT_EQ(cheap->price, 100);

    ASSERT_TRUE(player.SetProgress(u"ep1", u"a", u"complete"));
    ASSERT_TRUE(store.Load(Catalogue()));
    EXPECT_EQ(Ids(store.GetVisibleItems()), (std::vector<WString>{u"free", u"cheap", u"later", u"hidden"}));
    EXPECT_EQ(Ids(store.GetUnlockedItems()), (std::vector<WString>{u"free", u"cheap"}));

    ASSERT_TRUE(player.SetProgress(u"ep1", u"b", u"complete"));
    ASSERT_TRUE(store.Load(Catalogue()));
    EXPECT_EQ(Ids(store.GetUnlockedItems()), (std::vector<WString>{u"free", u"cheap", u"later"}));

    // A store built without a player shows the same items as a player with no progress.
    GameStore noPlayer;
    ASSERT_TRUE(noPlayer.Load(Catalogue()));
    EXPECT_EQ(Ids(noPlayer.GetVisibleItems()), (std::vector<WString>{u"free", u"cheap", u"later"}));
}

// With 90 gold, the 100-gold item is TooExpensive. The 50-gold items are Locked even though 90
// would cover them, so the lock is reported for them rather than the price. A refused purchase
// leaves no count entry and no change to the gold. Then exactly 100 gold buys the item down to 0,
// and the free item can be bought repeatedly, counting 2 without touching the gold.
TEST_F(GameStoreTest, APurchaseNeedsAnUnlockedAffordableItem) {
    GameStore store(&player);
    ASSERT_TRUE(store.Load(Catalogue()));
    player.SetGold(90);
    EXPECT_EQ(store.Buy(player, u"cheap"), BuyResult::TooExpensive);
    EXPECT_EQ(store.Buy(player, u"later"), BuyResult::Locked);
    EXPECT_EQ(store.Buy(player, u"hidden"), BuyResult::Locked);
    EXPECT_EQ(store.Buy(player, u"nothing"), BuyResult::UnknownItem);
    int32_t count = -1;
    EXPECT_FALSE(player.GetStoreItemCount(u"cheap", count));
    EXPECT_EQ(player.GetGold(), 90);

    player.SetGold(100);
    EXPECT_EQ(store.Buy(player, u"cheap"), BuyResult::Bought);
    EXPECT_EQ(player.GetGold(), 0);
    ASSERT_TRUE(player.GetStoreItemCount(u"cheap", count));
    EXPECT_EQ(count, 1);

    EXPECT_EQ(store.Buy(player, u"free"), BuyResult::Bought);
    EXPECT_EQ(store.Buy(player, u"free"), BuyResult::Bought);
    ASSERT_TRUE(player.GetStoreItemCount(u"free", count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(player.GetGold(), 0);
}

// The root element must be "game" and must contain "store". A truncated file and a missing file
// also fail, and after these failed loads the item list is empty.
TEST_F(GameStoreTest, BrokenFilesAndBadIdsAreRefusedWithOneLine) {
    LLFTest::LogCapture log;
    GameStore store(&player);
    EXPECT_FALSE(store.Load(Write("noroot.xml", "<shop><store/></shop>")));
    EXPECT_TRUE(log.Contains("must have game root section."));
    EXPECT_FALSE(store.Load(Write("nostore.xml", "<game><shop/></game>")));
    EXPECT_TRUE(log.Contains("must have game/store section."));
    EXPECT_FALSE(store.Load(Write("cut.xml", "<game><store><item id=\"a\"")));
    EXPECT_FALSE(store.Load(dir.WFile("missing.xml")));
    EXPECT_TRUE(store.GetItems().empty());

    // Of these five elements only two survive: ids with a space and empty ids are refused, the
    // second "ok" is dropped so the first price of 5 stays, and the price of -20 is raised to 0.
    ASSERT_TRUE(store.Load(Write("ids.xml", R"(<game><store>
        <item id="ok" price="5"/><item id="two words" price="5"/><item id="" price="5"/>
        <item id="ok" price="7"/><item id="neg" price="-20"/></store></game>)")));
    EXPECT_EQ(Ids(store.GetItems()), (std::vector<WString>{u"ok", u"neg"}));
    EXPECT_EQ(store.FindItem(u"ok")->price, 5);
    EXPECT_EQ(store.FindItem(u"neg")->price, 0);
    EXPECT_TRUE(log.Contains("Store item id \"two words\""));
    EXPECT_TRUE(log.Contains("is used twice"));
}

// The shipped data must have at least seven items, at least one locked and at least one unlocked
// with no progress, each with a positive price, an image and one of the six known types.
TEST_F(GameStoreTest, TheShippedCatalogueOffersSevenPowerUpsSomeLockedAtFirst) {
    GameStore store(&player);
    LLFTest::LogCapture log;
    // From the data folder, as the game reads it: the names and descriptions come from its strings.
    const WString oldDir = LLF::OS_GetCurrentDir();
    ASSERT_TRUE(LLF::OS_SetCurrentDir(LLF::FromUtf8(RR_SOURCE_DIR "/data")));
    const bool loaded = store.Load(u"scripts/game/gamestore.xml");
    // The working directory is restored before the assertion, because a failing ASSERT returns at
    // once and would otherwise leave later tests running in the data folder.
    LLF::OS_SetCurrentDir(oldDir);
    ASSERT_TRUE(loaded);
    EXPECT_GE(store.GetItems().size(), 7u);
    EXPECT_EQ(store.FindItem(u"beeper")->name, u"Beeper");
    EXPECT_LT(store.GetUnlockedItems().size(), store.GetItems().size());
    EXPECT_FALSE(store.GetUnlockedItems().empty());
    for (const RR::StoreItem& item : store.GetItems()) {
        EXPECT_GT(item.price, 0) << LLF::ToUtf8(item.id);
        EXPECT_FALSE(item.image.empty()) << LLF::ToUtf8(item.id);
        const std::vector<WString> types{u"beeper",    u"compass",  u"magnet",
                                         u"hintquake", u"lightray", u"darkhelp"};
        EXPECT_NE(std::find(types.begin(), types.end(), item.type), types.end()) << LLF::ToUtf8(item.id);
    }
    EXPECT_FALSE(log.Contains("Error"));
}

} // namespace
