// The travel store and the tip window inside a game without a window, with the game's own
// layouts, pictures, fonts and sounds: the tile grid, locked and unaffordable items, purchases
// with the gold counter and the save, the tip layout rules, the show-tips setting, and both
// shipped dialogs drawn on the software renderer.
#include "game/shell/ShellDialogs.h"
#include "engine/core/EngineParts.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/render/RenderSystemSoftware.h"
#include "engine/platform/AppWindow.h"
#include "engine/xml/XmlDoc.h"
#include "framework/animation/ModifierFactory.h"
#include "framework/core/ControlFactory.h"
#include "framework/dialogs/Dialogs.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/Label.h"
#include "framework/widgets/StaticImage.h"
#include "framework/widgets/Widgets.h"
#include "game/shell/GamePlayer.h"
#include "game/shell/ReefRunnerGame.h"
#include "tests/framework/core/FwTestSupport.h"
#include "tests/framework/core/GameDataFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using HLF::Control;
using HLF::Label;
using LLF::WString;
using RR::GameStoreDialog;
using RR::GameTutorialDialog;
namespace fs = std::filesystem;

std::string U8(const WString& s) {
    return LLF::ToUtf8(s);
}

// A Reef Runner game (so the store sells to the script's player) on its generated data folder,
// with the "GUI" pictures, fonts and sounds loaded, a silent sound driver and a current profile.
// The game layer holds a "menu" whose "panel" carries the map's gold label, as on the map.
class ShellDialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        FwTest::RegisterFrameworkAndEngineParts();
        RR::RegisterShellDialogPrototypes();
    }
    void SetUp() override {
        oldDir_ = LLF::OS_GetCurrentDir();
        ASSERT_TRUE(LLF::OS_SetCurrentDir(LLF::FromUtf8(GAME_DATA_DIR)));
        game = std::make_unique<RR::ReefRunnerGame>();
        FwTest::ResetUserFolder(*game);
        fs::create_directories(LLF::ToUtf8(game->GetGlobalDataFolder()));
        ASSERT_TRUE(game->LoadConfigDocs());
        game->SetCurrentProfile(u"ANNA");
        LLF::SoundSettings silent;
        silent.preferAudible = false;
        ASSERT_TRUE(LLF::EngineParts::ChooseSoundDriver(silent));
        HLF::AssetsLoader& loader = game->GetAssetsLoader();
        ASSERT_TRUE(loader.SetGroupFromFile(u"scripts/images.xml", u"GUI"));
        ASSERT_TRUE(loader.AddGroupFromFile(u"scripts/fonts.xml", u"GUI"));
        ASSERT_TRUE(loader.AddGroupFromFile(u"scripts/sounds.xml", u"GUI"));
        ASSERT_TRUE(loader.LoadNow());
        menu = game->GetGameLayer()->AddChild(FwTest::MakeControl(u"menu", 0, 0, 800, 600));
        Control* panel = menu->AddChild(FwTest::MakeControl(u"panel", 0, 520, 800, 80));
        goldLabel = panel->Add<Label>(u"label_goldcoins_value", u"");
        log.Clear();
    }
    void TearDown() override {
        game->GetGameLayer()->RemoveChild(menu);
        game->FlushDeleteLater();
        game->GetAssetsLoader().UnloadGroups();
        LLF::EngineParts::ReleaseSoundDriver();
        game.reset();
        LLF::OS_SetCurrentDir(oldDir_);
    }

    RR::GamePlayer& Player() { return game->GetScript().GetPlayer(); }
    // Frames of 50 ms over the whole tree.
    void Run(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 50)
            FwTest::Frame(game->GetRootControl(), 50);
    }
    WString Write(const std::string& name, const std::string& text) {
        LLFTest::WriteFileBytes(dir.File(name), text);
        return dir.WFile(name);
    }
    // The shipped store on the menu, heard by the recorder, with the catalogue of `items`.
    GameStoreDialog* OpenStore(const std::string& items) {
        std::unique_ptr<Control> made = HLF::ControlFactory::GetInstance().CreateFromFile(
            GameStoreDialog::kLayoutFile, u"game", u"TravelStoreDlg");
        if (!made || !made->Is<GameStoreDialog>())
            return nullptr;
        auto* d = static_cast<GameStoreDialog*>(menu->AddChild(std::move(made)));
        d->AddReceiver(&heard);
        EXPECT_TRUE(d->LoadCatalogue(Write("store.xml", "<game><store>" + items + "</store></game>")));
        return d;
    }
    // The log's error and warning lines (the image manager's notes on references are not).
    std::vector<std::string> Problems() const {
        std::vector<std::string> lines;
        for (const std::string& line : log.Lines())
            if (line.rfind("Error", 0) == 0 || line.rfind("Warning", 0) == 0)
                lines.push_back(line);
        return lines;
    }
    template <typename T> static T* PartOf(const Control* tile, const char16_t* name) {
        return tile ? dynamic_cast<T*>(tile->FindChild(name)) : nullptr;
    }
    static bool IsRed(const Label* label) {
        LLF::Color normal, over, pressed, disabled;
        label->GetTextColors(normal, over, pressed, disabled);
        return normal == LLF::Color(255, 0, 0, 255) && disabled == LLF::Color(255, 0, 0, 255);
    }
    // The profile as saved on disk: an attribute of an element below ANNA's profile.
    std::string Saved(const char16_t* path, const char16_t* name) const {
        LLF::XmlDoc doc;
        if (!doc.Load(game->GetGlobalDataFolder() + u"profiles.xml"))
            return "(no file)";
        for (const LLF::XmlElement* p : doc.GetRoot()->FindChild(u"profiles")->Children())
            if (const LLF::XmlAttribute* n = p->FindAttribute(u"name"); n && n->GetValue() == u"ANNA")
                return U8(WString(p->GetAttributeByPath(path, name, u"(missing)").GetValue()));
        return "(no profile)";
    }

    LLFTest::TempDir dir;
    LLFTest::LogCapture log;
    std::unique_ptr<RR::ReefRunnerGame> game;
    FwTest::Recorder heard;
    Control* menu = nullptr;
    Label* goldLabel = nullptr;

private:
    WString oldDir_;
};

std::string Item(const std::string& id, int price, const std::string& specials = "") {
    return "<item id=\"" + id + "\" type=\"compass\" mode=\"1\" image=\"store_icon_compass\" name=\"" + id +
           " name\" price=\"" + std::to_string(price) + "\">" + specials + "</item>";
}

// ------------------------------------------------------------------------------- the store

// Tiles go three to a row from the template's place, one tile size and 5 pixels apart, each with
// its name, picture and price.
TEST_F(ShellDialogsTest, StoreTilesFillRowsOfThree) {
    std::string items;
    for (int i = 0; i < 7; ++i)
        items += Item("item" + std::to_string(i), 10 * (i + 1));
    GameStoreDialog* d = OpenStore(items);
    ASSERT_NE(d, nullptr);
    const Control* first = d->GetTile(u"item0");
    ASSERT_NE(first, nullptr);
    const LLF::PointF origin = first->GetPos();
    const LLF::Point size = first->GetSize();
    struct Case {
        int index, column, row;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{2, 2, 0}, Case{3, 0, 1}, Case{5, 2, 1}, Case{6, 0, 2}}) {
        SCOPED_TRACE(c.index);
        const Control* tile = d->GetTile(u"item" + LLF::FromUtf8(std::to_string(c.index)));
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->GetPos().x, origin.x + float((size.x + 5) * c.column));
        EXPECT_EQ(tile->GetPos().y, origin.y + float((size.y + 5) * c.row));
        EXPECT_EQ(U8(PartOf<Label>(tile, u"NameLabel")->GetText()),
                  "item" + std::to_string(c.index) + " name");
        EXPECT_EQ(U8(PartOf<Label>(tile, u"ItemPrice")->GetText()), std::to_string(10 * (c.index + 1)));
        EXPECT_EQ(PartOf<HLF::Button>(tile, u"ItemButton")->GetImage(),
                  LLF::ImagesManager::GetInstance().Find(u"store_icon_compass"));
        EXPECT_FALSE(PartOf<Label>(tile, u"BoughtLabel")->IsVisible());
    }
    EXPECT_EQ(Problems(), std::vector<std::string>{});
}

// A locked item is shown half-transparent without price or coin and cannot be clicked; one the
// player cannot afford has a red price and a disabled button until the gold is there.
TEST_F(ShellDialogsTest, StoreShowsLockedAndUnaffordableItems) {
    const std::string items = Item("open", 100) + Item("cheap", 50) +
                              Item("locked", 10, "<specials enableOnComplete=\"ep1|a\"/>") +
                              Item("hidden", 10, "<specials showOnComplete=\"ep1|a\"/>");
    Player().SetGold(90);
    GameStoreDialog* d = OpenStore(items);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetTile(u"hidden"), nullptr);
    Run(600);
    struct Case {
        const char16_t* id;
        bool enabled, priceShown, red;
        uint8_t alpha;
    };
    for (const Case& c : {Case{u"open", false, true, true, 255}, Case{u"cheap", true, true, false, 255},
                          Case{u"locked", false, false, false, 164}}) {
        SCOPED_TRACE(U8(c.id));
        const Control* tile = d->GetTile(c.id);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(PartOf<HLF::Button>(tile, u"ItemButton")->IsEnabled(), c.enabled);
        EXPECT_EQ(PartOf<Label>(tile, u"ItemPrice")->IsVisible(), c.priceShown);
        EXPECT_EQ(tile->FindChild(u"gold")->IsVisible(), c.priceShown);
        EXPECT_EQ(IsRed(PartOf<Label>(tile, u"ItemPrice")), c.red);
        EXPECT_EQ(tile->GetAlpha(), c.alpha);
    }

    // Ten more gold, and the reopened store sells it.
    d->GetOkButton()->Click();
    Player().SetGold(100);
    d = OpenStore(items);
    const Control* open = d->GetTile(u"open");
    EXPECT_TRUE(PartOf<HLF::Button>(open, u"ItemButton")->IsEnabled());
    EXPECT_FALSE(IsRed(PartOf<Label>(open, u"ItemPrice")));
}

// A click buys: the gold counter runs from the old gold to the new, the button and the owned
// count pop, what the player owns shows, and the purchase is saved at once.
TEST_F(ShellDialogsTest, StorePurchaseRunsTheCounterAndSaves) {
    Player().SetGold(12500);
    GameStoreDialog* d = OpenStore(Item("cannon", 2000) + Item("spyglass", 2000));
    ASSERT_NE(d, nullptr);
    const Control* tile = d->GetTile(u"cannon");
    auto* button = PartOf<HLF::Button>(tile, u"ItemButton");
    auto* bought = PartOf<Label>(tile, u"BoughtLabel");
    button->Click();
    EXPECT_EQ(Player().GetGold(), 10500);
    EXPECT_EQ(U8(goldLabel->GetText()), "12,500");
    EXPECT_NE(d->GetCounter(), nullptr);
    EXPECT_EQ(button->GetModifiersCount(), 2u);
    EXPECT_EQ(bought->GetModifiersCount(), 2u);
    EXPECT_TRUE(bought->IsVisible());
    EXPECT_EQ(U8(bought->GetText()), "Owned: 1");
    EXPECT_EQ(Saved(u"save/player/stats/storeitems", u"cannon"), "1");
    EXPECT_EQ(Saved(u"save/player/stats", u"goldEarned"), "10500");

    Run(100);
    EXPECT_GT(button->GetScale().x, 1.0f);
    EXPECT_GT(bought->GetScale().x, 1.0f);
    // Half way on the accelerating curve: 12500 - 2000 * (1 - cos 45 degrees) = 11914.
    Run(400);
    EXPECT_EQ(U8(goldLabel->GetText()), "11,914");
    Run(550);
    EXPECT_EQ(U8(goldLabel->GetText()), "10,500");
    EXPECT_EQ(d->GetCounter(), nullptr);
    EXPECT_EQ(button->GetScale().x, 1.0f);

    // A second one.
    button->Click();
    Run(1050);
    EXPECT_EQ(U8(goldLabel->GetText()), "8,500");
    EXPECT_EQ(U8(bought->GetText()), "Owned: 2");
    EXPECT_EQ(Saved(u"save/player/stats/storeitems", u"cannon"), "2");
}

// Undo takes the last purchase back, gold, count and save; the store's own gold line follows; the
// info line says what an item does and why it cannot be bought.
TEST_F(ShellDialogsTest, StoreUndoesThePurchaseAndExplainsEachItem) {
    Player().SetGold(2500);
    GameStoreDialog* d =
        OpenStore(Item("cannon", 2000) + Item("spyglass", 4000) +
                  Item("anchor", 10, "<specials enableOnComplete=\"episode_harbour|harbour\"/>"));
    ASSERT_NE(d, nullptr);
    auto* undo = PartOf<HLF::Button>(d, u"UndoButton");
    auto* gold = PartOf<Label>(d, u"GoldLabel");
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(gold, nullptr);
    EXPECT_FALSE(undo->IsVisible());
    EXPECT_EQ(U8(gold->GetText()), "Your gold: 2,500");
    EXPECT_FALSE(d->UndoPurchase()); // nothing bought yet

    PartOf<HLF::Button>(d->GetTile(u"cannon"), u"ItemButton")->Click();
    EXPECT_TRUE(undo->IsVisible());
    auto* cannon = PartOf<HLF::Button>(d->GetTile(u"cannon"), u"ItemButton");
    EXPECT_FALSE(cannon->IsEnabled()); // 500 left
    undo->Click();
    EXPECT_FALSE(undo->IsVisible());
    EXPECT_EQ(Player().GetGold(), 2500);
    EXPECT_EQ(U8(gold->GetText()), "Your gold: 2,500");
    EXPECT_EQ(U8(goldLabel->GetText()), "2,500");
    EXPECT_TRUE(cannon->IsEnabled());
    EXPECT_EQ(Saved(u"save/player/stats/storeitems", u"cannon"), "0");
    EXPECT_EQ(Saved(u"save/player/stats", u"goldEarned"), "2500");
    EXPECT_FALSE(d->UndoPurchase()); // once

    EXPECT_EQ(U8(d->InfoFor(u"")), U8(game->GetStringVar(u"travelstore_info")));
    EXPECT_EQ(U8(d->InfoFor(u"cannon")), "cannon name:");
    EXPECT_EQ(U8(d->InfoFor(u"spyglass")), "spyglass name: You need more gold: 1,500.");
    EXPECT_EQ(U8(d->InfoFor(u"anchor")), "anchor name: On sale once you finish: The Harbour.");
}

// A free item changes the count but runs no counter (nor disturbs a running one); closing while
// the counter runs leaves the counter at the new gold, not somewhere on the way.
TEST_F(ShellDialogsTest, StoreCounterRunsOnlyForAPriceAndEndsOnClose) {
    Player().SetGold(300);
    GameStoreDialog* d = OpenStore(Item("free", 0) + Item("rope", 120));
    ASSERT_NE(d, nullptr);
    goldLabel->SetText(u"300");
    PartOf<HLF::Button>(d->GetTile(u"free"), u"ItemButton")->Click();
    EXPECT_EQ(d->GetCounter(), nullptr);
    EXPECT_EQ(U8(PartOf<Label>(d->GetTile(u"free"), u"BoughtLabel")->GetText()), "Owned: 1");
    EXPECT_EQ(Player().GetGold(), 300);

    PartOf<HLF::Button>(d->GetTile(u"rope"), u"ItemButton")->Click();
    Run(300);
    const std::string onTheWay = U8(goldLabel->GetText());
    EXPECT_NE(onTheWay, "180");
    // A free one meanwhile leaves the running counter alone.
    PartOf<HLF::Button>(d->GetTile(u"free"), u"ItemButton")->Click();
    EXPECT_NE(d->GetCounter(), nullptr);
    Run(50);
    EXPECT_NE(U8(goldLabel->GetText()), "180");
    d->GetOkButton()->Click();
    EXPECT_EQ(heard.Count(d, HLF::DIALOG_MSG_CLOSED), 1u);
    EXPECT_EQ(U8(goldLabel->GetText()), "180");
    game->FlushDeleteLater();
    Run(1000);
    EXPECT_EQ(U8(goldLabel->GetText()), "180");
}

// Nothing is bought that the player cannot afford, that is locked, that does not exist, or from
// a tile that matches no item; the player and the save stay as they were.
TEST_F(ShellDialogsTest, StoreRefusesWhatCannotBeBought) {
    RR::GamePlayer other;
    other.SetGold(90);
    GameStoreDialog* d =
        OpenStore(Item("open", 100) + Item("locked", 10, "<specials enableOnComplete=\"ep1|a\"/>"));
    ASSERT_NE(d, nullptr);
    d->SetPlayer(&other);
    for (const char16_t* id : {u"open", u"locked", u"nothing"}) {
        SCOPED_TRACE(U8(id));
        EXPECT_FALSE(d->BuyItem(id));
    }
    auto* ghost = d->AddChild(FwTest::MakeControl(u"StoreItem_ghost", 0, 0, 10, 10));
    auto* stray = ghost->Add<HLF::Button>(u"ItemButton", u"");
    stray->AddReceiver(d);
    stray->Click();
    EXPECT_EQ(other.GetGold(), 90);
    EXPECT_TRUE(other.GetStoreItems().empty());
    EXPECT_EQ(d->GetCounter(), nullptr);
    EXPECT_EQ(Saved(u"save/player/stats/storeitems", u"open"), "(missing)");
    EXPECT_EQ(log.Count("Warning: GameStoreDialog can't sell"), 3u);
}

// The shipped catalogue in the shipped layout: every item on show gets a tile inside the dialog
// and above its OK button, without a line in the log.
TEST_F(ShellDialogsTest, TheShippedStoreFitsItsDialog) {
    std::unique_ptr<Control> made = HLF::ControlFactory::GetInstance().CreateFromFile(
        GameStoreDialog::kLayoutFile, u"game", u"TravelStoreDlg");
    ASSERT_NE(made, nullptr);
    auto* d = static_cast<GameStoreDialog*>(menu->AddChild(std::move(made)));
    // Every item on show: every scene of the game complete.
    RR::GameStore all;
    ASSERT_TRUE(all.Load(u"scripts/game/gamestore.xml"));
    for (const RR::StoreItem& item : all.GetItems())
        for (const auto& [episode, scene] : item.showConditions)
            Player().SetProgress(episode, scene, u"complete");
    ASSERT_TRUE(d->LoadCatalogue(u"scripts/game/gamestore.xml"));
    EXPECT_EQ(d->GetStore().GetVisibleItems().size(), all.GetItems().size());
    const float okTop = d->GetOkButton()->GetPos().y;
    for (const RR::StoreItem& item : all.GetItems()) {
        SCOPED_TRACE(U8(item.id));
        const Control* tile = d->GetTile(item.id);
        ASSERT_NE(tile, nullptr);
        EXPECT_GE(tile->GetPos().x, 0);
        EXPECT_LE(tile->GetPos().x + float(tile->GetSize().x), float(d->GetSize().x));
        EXPECT_LE(tile->GetPos().y + float(tile->GetSize().y), okTop);
    }
    EXPECT_EQ(Problems(), std::vector<std::string>{});
}

// ------------------------------------------------------------------------------- the tips

constexpr char16_t kTipDialog[] = u"<gametutorialdlg><checkbox name=\"ShowTutorsCheckbox\"/>"
                                  u"<button name=\"OkButton\"/></gametutorialdlg>";

std::unique_ptr<GameTutorialDialog> MakeTipDialog(const WString& xml = kTipDialog) {
    std::unique_ptr<Control> made = HLF::ControlFactory::GetInstance().CreateFromText(xml);
    if (!made || !made->Is<GameTutorialDialog>())
        return nullptr;
    return std::unique_ptr<GameTutorialDialog>(static_cast<GameTutorialDialog*>(made.release()));
}

// With a 20-high checkbox and a 30-high OK button (the defaults) and content of height c, an
// "Auto" height is 32 + c + 20 + 5 + 30 + 32: the checkbox 50 and the OK button 85 pixels above
// the bottom edge; without "allowSkip" the checkbox hides and OK sits 30 pixels above the bottom
// edge. An "Auto" height also narrows the window to its widest part + 1 + 64, but never below the
// buttons' width + 64 nor above "width"; a fixed height keeps both sides.
TEST_F(ShellDialogsTest, TipLayoutFollowsTheContent) {
    const LLF::Image* compass = LLF::ImagesManager::GetInstance().Find(u"store_icon_compass");
    const int icon = int(compass->GetCellHeight());
    const int iconWide = int(compass->GetCellWidth());
    ASSERT_LT(icon, 150);
    std::unique_ptr<GameTutorialDialog> probe = MakeTipDialog();
    ASSERT_NE(probe, nullptr);
    const int okWide = probe->GetOkButton()->GetSize().x;
    const int boxWide = probe->GetShowTipsCheckbox()->GetSize().x;
    const int fit = std::min(400, std::max(iconWide + 1, std::max(okWide, boxWide)) + 64);
    const int fitNoBox = std::min(400, std::max(iconWide + 1, okWide) + 64);
    struct Case {
        const char* name;
        std::string attributes, content;
        LLF::Point size;
        bool boxShown;
        float boxY, okY;
        float contentY; // the first content control
    };
    const std::string image = "<image source=\"store_icon_compass\"/>";
    const int example = icon + 119, tall = 32 + 10 + icon + 150;
    const std::vector<Case> cases = {
        {"example",
         "height=\"Auto\"",
         image,
         {fit, example},
         true,
         float(example - 50),
         float(example - 85),
         32},
        {"no skip",
         "height=\"Auto\" allowSkip=\"false\"",
         image,
         {fitNoBox, icon + 94},
         false,
         -1,
         float(icon + 94 - 60),
         32},
        {"auto width",
         "width=\"Auto\" height=\"Auto\"",
         image,
         {fit, example},
         true,
         float(example - 50),
         float(example - 85),
         32},
        {"narrow width",
         "width=\"100\" height=\"Auto\"",
         image,
         {100, example},
         true,
         float(example - 50),
         float(example - 85),
         32},
        {"fixed size", "width=\"300\" height=\"250\"", image, {300, 250}, true, 200, 165, 32},
        {"tall",
         "height=\"Auto\"",
         "<image source=\"store_icon_compass\" intervalBefore=\"10\" intervalAfter=\"150\"/>",
         {fit, tall + 87},
         true,
         float(tall + 87 - 50),
         float(tall + 87 - 50 - 35),
         42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WString file =
            Write("tips.xml", "<game><tutorials><other id=\"Tip\"/><tutorial id=\"Tip\" " + c.attributes +
                                  ">" + c.content + "</tutorial></tutorials></game>");
        std::unique_ptr<GameTutorialDialog> d = MakeTipDialog();
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(d->LoadTutorial(file, u"Tip"));
        EXPECT_EQ(d->GetSize(), c.size);
        const HLF::Checkbox* box = d->GetShowTipsCheckbox();
        EXPECT_EQ(box->IsVisible(), c.boxShown);
        if (c.boxShown) {
            EXPECT_TRUE(box->IsChecked());
            EXPECT_EQ(box->GetPos().y, c.boxY);
        }
        const HLF::Button* ok = d->GetOkButton();
        EXPECT_EQ(ok->GetPos().y, c.okY);
        EXPECT_EQ(ok->GetPos().x, float((c.size.x - ok->GetSize().x) / 2));
        const Control* picture = d->FindChild(u"TutorImage");
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->Is<HLF::StaticImage>());
        EXPECT_EQ(picture->GetPos().y, c.contentY);
        EXPECT_EQ(picture->GetPos().x, float((c.size.x - iconWide) / 2));
        // Centred in the 800 x 600 window.
        EXPECT_EQ(d->GetPos(), LLF::PointF(float((800 - c.size.x) / 2), float((600 - c.size.y) / 2)));
        EXPECT_EQ(d->GetEffectsCount(), 1u);
    }
    EXPECT_EQ(Problems(), std::vector<std::string>{});
}

// The shipped window sized to its text: a one-line tip is a small window that holds its line
// and the buttons, a long text takes the whole width it may have and wraps, and in both the
// lines are those the text had at the full width.
TEST_F(ShellDialogsTest, TipWindowIsSizedToItsText) {
    const std::string longText =
        "A long tip that says a great deal about the voyage, the map, the store and the "
        "scenes, far more than one line of the window can hold.";
    const WString file = Write("tips.xml", "<game><tutorials>"
                                           "<tutorial id=\"Short\" width=\"420\" height=\"Auto\">"
                                           "<text value=\"Well spotted!\" intervalAfter=\"12\"/></tutorial>"
                                           "<tutorial id=\"Long\" width=\"420\" height=\"Auto\">"
                                           "<text value=\"" +
                                               longText +
                                               "\" intervalAfter=\"12\"/></tutorial>"
                                               "</tutorials></game>");
    struct Case {
        const char16_t* id;
        size_t lines;
        bool fullWidth; // about the width the tip may have
    };
    for (const Case c : {Case{u"Short", 1, false}, Case{u"Long", 3, true}}) {
        SCOPED_TRACE(U8(c.id));
        std::unique_ptr<Control> made = HLF::ControlFactory::GetInstance().CreateFromFile(
            GameTutorialDialog::kLayoutFile, u"game/gametutorialdlg");
        ASSERT_NE(made, nullptr);
        auto* d = static_cast<GameTutorialDialog*>(made.get());
        ASSERT_TRUE(d->LoadTutorial(file, c.id));
        const auto* text = dynamic_cast<const Label*>(d->FindChild(u"TemplateLabel"));
        ASSERT_NE(text, nullptr);
        EXPECT_GE(text->GetLines().size(), c.lines);
        if (c.lines == 1) {
            EXPECT_EQ(text->GetLines().size(), 1u);
        }
        if (c.fullWidth) {
            EXPECT_GT(d->GetSize().x, 380); // the widest wrapped line decides
            EXPECT_LE(d->GetSize().x, 420);
        } else {
            EXPECT_LT(d->GetSize().x, 300);
            EXPECT_LT(d->GetSize().y, 200);
        }
        // Everything inside the window, the text above the buttons.
        const HLF::Checkbox* box = d->GetShowTipsCheckbox();
        for (const Control* part : {static_cast<const Control*>(text), static_cast<const Control*>(box),
                                    static_cast<const Control*>(d->GetOkButton())}) {
            EXPECT_GE(part->GetPos().x, 0) << U8(part->GetName());
            EXPECT_LE(part->GetPos().x + float(part->GetSize().x), float(d->GetSize().x))
                << U8(part->GetName());
        }
        EXPECT_LE(text->GetPos().y + float(text->GetTextHeight()) + 10, d->GetOkButton()->GetPos().y);
    }
    EXPECT_EQ(Problems(), std::vector<std::string>{});
}

// Texts are copies of the shipped "TemplateLabel", 64 pixels narrower than the dialog, stacked
// by their text height and intervals; a position puts the dialog there; elements without their
// attribute or with an unknown picture are left out with a line each; an unknown tip or file
// changes nothing.
TEST_F(ShellDialogsTest, TipTextsStackAndBadElementsAreLeftOut) {
    const WString file =
        Write("tips.xml", "<game><tutorials><tutorial id=\"Tip\" width=\"360\" position=\"100,50\">"
                          "<text value=\"One short line.\" intervalBefore=\"4\" intervalAfter=\"6\"/>"
                          "<text/><image/><image source=\"no_such_picture\"/>"
                          "<text value=\"A second text, long enough to need more than one line in the tip "
                          "window, which wraps it to the width of the label.\"/>"
                          "</tutorial></tutorials></game>");
    std::unique_ptr<GameTutorialDialog> d = MakeTipDialog();
    ASSERT_NE(d, nullptr);
    const size_t children = d->GetChildsCount();
    EXPECT_FALSE(d->LoadTutorial(file, u"Other"));
    EXPECT_FALSE(d->LoadTutorial(dir.WFile("missing.xml"), u"Tip"));
    EXPECT_EQ(d->GetChildsCount(), children);
    EXPECT_EQ(d->GetEffectsCount(), 0u);
    log.Clear();

    ASSERT_TRUE(d->LoadTutorial(file, u"Tip"));
    std::vector<const Label*> texts;
    for (size_t i = 0; i < d->GetChildsCount(); ++i)
        if (const auto* label = dynamic_cast<const Label*>(d->GetChild(i)))
            texts.push_back(label);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(d->FindChild(u"TutorImage"), nullptr);
    for (const Label* t : texts) {
        EXPECT_EQ(U8(t->GetName()), "TemplateLabel");
        EXPECT_EQ(t->GetSize(), LLF::Point(296, t->GetTextHeight()));
        EXPECT_EQ(t->GetPos().x, 32);
        EXPECT_NE(t->GetFont(), nullptr);
    }
    EXPECT_GT(texts[1]->GetTextHeight(), texts[0]->GetTextHeight());
    EXPECT_EQ(texts[0]->GetPos().y, 36);
    EXPECT_EQ(texts[1]->GetPos().y, 36 + float(texts[0]->GetTextHeight() + 6));
    EXPECT_EQ(d->GetSize(), LLF::Point(360, 400));
    EXPECT_EQ(d->GetPos(), LLF::PointF(100, 50));
    EXPECT_EQ(log.Count("Warning: Tutorial Tip has a text without value"), 1u);
    EXPECT_EQ(log.Count("Warning: Tutorial Tip has an image without source"), 1u);
    EXPECT_EQ(Problems().size(), 3u);
}

// Unchecking the box turns tips off in the configuration at once, on disk too; checking it turns
// them on again. Enter closes the tip with OK.
TEST_F(ShellDialogsTest, TipCheckboxWritesTheSettingAndEnterCloses) {
    GameTutorialDialog* d = menu->AddChild(MakeTipDialog());
    ASSERT_NE(d, nullptr);
    d->AddReceiver(&heard);
    ASSERT_TRUE(d->LoadTutorial(Write("tips.xml", "<game><tutorials><tutorial id=\"Tip\">"
                                                  "<text value=\"Hello.\"/></tutorial></tutorials></game>"),
                                u"Tip"));
    const auto saved = [&] {
        LLF::XmlDoc doc;
        EXPECT_TRUE(doc.Load(game->GetUserDataFolder() + u"game.xml"));
        return U8(
            WString(doc.GetRoot()->GetAttributeByPath(u"config/game/help", u"showTips", u"").GetValue()));
    };
    for (const char* expected : {"false", "true"}) {
        d->GetShowTipsCheckbox()->Click();
        EXPECT_EQ(U8(WString(game->GetGameConfig()
                                 .GetRoot()
                                 ->GetAttributeByPath(u"config/game/help", u"showTips", u"")
                                 .GetValue())),
                  expected);
        EXPECT_EQ(saved(), expected);
    }
    d->ProcessMessage(LLF::Message(&LLF::AppWindow::GetInstance(), LLF::MSG_KEY_UP, 7));
    ASSERT_EQ(heard.entries.size(), 1u);
    EXPECT_EQ(heard.entries[0].code, HLF::DIALOG_MSG_CLOSED);
    EXPECT_EQ(U8(heard.entries[0].msg.GetText()), "OK");
}

// A tip window made in code, without its buttons, lays its content out and ignores Enter; the
// factory refuses a layout without them.
TEST_F(ShellDialogsTest, TipWithoutButtonsIgnoresEnter) {
    auto* d = menu->Add<GameTutorialDialog>();
    d->AddReceiver(&heard);
    ASSERT_TRUE(d->LoadTutorial(Write("tips.xml", "<game><tutorials><tutorial id=\"Tip\" height=\"Auto\">"
                                                  "<image source=\"store_icon_compass\"/>"
                                                  "</tutorial></tutorials></game>"),
                                u"Tip"));
    const LLF::Image* compass = LLF::ImagesManager::GetInstance().Find(u"store_icon_compass");
    EXPECT_EQ(d->GetSize(),
              LLF::Point(int(compass->GetCellWidth()) + 65, 32 + int(compass->GetCellHeight())));
    EXPECT_TRUE(d->ProcessMessage(LLF::Message(&LLF::AppWindow::GetInstance(), LLF::MSG_KEY_UP, 7)));
    EXPECT_TRUE(heard.entries.empty());
    EXPECT_EQ(d->GetParent(), menu);

    log.Clear();
    EXPECT_EQ(MakeTipDialog(u"<gametutorialdlg><button name=\"OkButton\"/></gametutorialdlg>"), nullptr);
    EXPECT_TRUE(log.Contains(
        "Error: GameTutorialDialog dialog must have control ShowTutorsCheckbox of class Checkbox."));
}

// Every shipped tip loads into the shipped window without a line in the log, with its content
// inside the window and at least 10 pixels above the buttons.
TEST_F(ShellDialogsTest, EveryShippedTipFitsTheShippedWindow) {
    LLF::XmlDoc tips;
    ASSERT_TRUE(tips.Load(u"scripts/dialogs/tutorials.xml"));
    std::vector<WString> ids;
    for (const LLF::XmlElement* e : tips.GetRoot()->FindElement(u"game/tutorials")->Children())
        if (!e->IsComment())
            ids.push_back(WString(e->GetAttribute(u"id", u"").GetValue()));
    ASSERT_FALSE(ids.empty());
    for (const WString& id : ids) {
        SCOPED_TRACE(U8(id));
        log.Clear();
        std::unique_ptr<Control> made = HLF::ControlFactory::GetInstance().CreateFromFile(
            GameTutorialDialog::kLayoutFile, u"game/gametutorialdlg");
        ASSERT_NE(made, nullptr);
        auto* d = static_cast<GameTutorialDialog*>(made.get());
        ASSERT_TRUE(d->LoadTutorial(u"scripts/dialogs/tutorials.xml", id));
        const HLF::Checkbox* box = d->GetShowTipsCheckbox();
        const float top = box->IsVisible() ? std::min(box->GetPos().y, d->GetOkButton()->GetPos().y)
                                           : d->GetOkButton()->GetPos().y;
        for (size_t i = 0; i < d->GetChildsCount(); ++i) {
            const Control* c = d->GetChild(i);
            if (c == box || c == d->GetOkButton())
                continue;
            const float bottom =
                c->GetPos().y +
                float(c->Is<Label>() ? static_cast<const Label*>(c)->GetTextHeight() : c->GetSize().y);
            EXPECT_LE(bottom + 10, top) << U8(c->GetName());
            EXPECT_GE(c->GetPos().x, 0);
        }
        EXPECT_GE(box->GetPos().x, 0);
        EXPECT_LE(box->GetPos().x + float(box->GetSize().x), float(d->GetSize().x));
        EXPECT_EQ(Problems(), std::vector<std::string>{});
    }
}

// ------------------------------------------------------------------------------- pictures

// The store with a few tiles and one tip, drawn on the software renderer over a plain picture
// once their show effects have run: both are framed and stand out from the dimmed screen. With
// DIALOG_SHOTS_DIR set the pictures are written there as store.png and tip.png.
TEST_F(ShellDialogsTest, ShippedStoreAndTipDraw) {
    LLF::RenderSystemSoftware& r = LLF::RenderSystemSoftware::GetInstance();
    LLF::RenderSettings settings;
    settings.filtering = false;
    settings.vsync = false;
    ASSERT_TRUE(r.Init(settings));
    LLF::RendersManager::GetInstance().SetCurrent(&r);
    menu->SetDefCtrlColor(LLF::Color(90, 140, 170, 255));
    goldLabel->SetText(u"200");
    Player().SetGold(200);
    Player().SetStoreItemCount(u"compass", 2);
    Player().SetProgress(u"episode_harbour", u"harbour", u"complete");
    Player().SetProgress(u"episode_harbour", u"beach", u"complete");
    std::unique_ptr<Control> store = HLF::ControlFactory::GetInstance().CreateFromFile(
        GameStoreDialog::kLayoutFile, u"game", u"TravelStoreDlg");
    ASSERT_NE(store, nullptr);
    auto* shop = static_cast<GameStoreDialog*>(menu->AddChild(std::move(store)));
    ASSERT_TRUE(shop->LoadCatalogue(u"scripts/game/gamestore.xml"));

    std::unique_ptr<Control> tip = HLF::ControlFactory::GetInstance().CreateFromFile(
        GameTutorialDialog::kLayoutFile, u"game/gametutorialdlg");
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(static_cast<GameTutorialDialog*>(tip.get())->LoadTutorial(u"scripts/dialogs/tutorials.xml",
                                                                          u"GoldItems"));

    struct Shot {
        Control* dialog;
        const char* file;
    };
    Control* tipOnMenu = nullptr;
    for (int pass = 0; pass < 2; ++pass) {
        const Shot shot = pass == 0 ? Shot{shop, "store.png"} : Shot{tipOnMenu, "tip.png"};
        SCOPED_TRACE(shot.file);
        Run(1000);
        ASSERT_TRUE(r.BeginFrame());
        r.Clear(LLF::Color(0, 0, 0, 255), true, true);
        game->GetRootControl().Draw(&r, nullptr);
        const auto at = [&](int x, int y) {
            return r.GetFramebuffer()[size_t(y) * 800 + size_t(x)] & 0xffffff;
        };
        const LLF::PointF pos = shot.dialog->GetPos();
        const uint32_t corner = at(2, 2), inside = at(int(pos.x) + 40, int(pos.y) + 40);
        r.EndFrame();
        std::unique_ptr<LLF::Image> picture(r.GrabScreen());
        EXPECT_NE(inside, corner);
        if (const char* out = std::getenv("DIALOG_SHOTS_DIR"); out && picture) {
            EXPECT_TRUE(LLF::ImagesManager::GetInstance().SaveImage(
                picture.get(), LLF::FromUtf8(std::string(out) + "/" + shot.file)));
        }
        if (pass == 0) {
            shop->GetOkButton()->Click();
            game->FlushDeleteLater();
            tipOnMenu = menu->AddChild(std::move(tip));
        }
    }
    LLF::RendersManager::GetInstance().SetCurrent(nullptr);
    r.Shutdown();
}

} // namespace
