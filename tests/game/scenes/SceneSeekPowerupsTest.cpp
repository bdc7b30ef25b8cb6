// The hidden-object scene's power-ups and modes on the game's own layout, catalogue and pictures:
// the dialog's layout, spending and giving back, what each kind finds and when, and how the
// spotlight, black-and-white and silhouette modes look on the software renderer.
#include "game/scenes/SceneSeek.h"

#include "engine/core/EngineParts.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/graphics/render/RenderSystemSoftware.h"
#include "engine/xml/Conversions.h"
#include "framework/animation/Modifier.h"
#include "framework/app/Game.h"
#include "framework/core/ControlFactory.h"
#include "framework/core/ImageProperty.h"
#include "framework/dialogs/Dialog.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/Label.h"
#include "game/shell/GameFlow.h"
#include "game/shell/GamePlayer.h"
#include "game/shell/GameStore.h"
#include "game/shell/ReefRunnerGame.h"
#include "game/shell/ReefRunnerScript.h"
#include "game/shell/ShellDialogs.h"
#include "tests/framework/core/FwTestSupport.h"
#include "tests/framework/core/GameDataFixture.h"
#include "tests/game/scenes/SceneTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

using HLF::Control;
using LLF::PointF;
using LLF::WString;
using LLFTest::LogCapture;
using LLFTest::TempDir;
namespace fs = std::filesystem;

// One 20 x 20 object of a made-up scene (its right half transparent), at (x, y).
struct Obj {
    // Both strings go straight into the object's resource entry as its type and text attributes.
    // Things uses type "1"; the coins of the magnet test use "gold" with the amount as text, which
    // is why a find there adds 5 gold.
    std::string type, text;
    int x, y;
};

// Each test builds a scene from files it writes itself, opens it through PlaceScene, and drives it
// frame by frame. Open always drops the previous scene first, so a test can open several scenes in
// a row.
class SceneSeekPowerupsTest : public SceneTest::BuiltDataGame {
protected:
    // Lets the base fixture remove the current scene through the same Drop the tests use.
    void DropScene() override { Drop(); }

    static RR::GamePlayer& Player() { return RR::GetScript()->GetPlayer(); }
    // The count is preset to 0, so the result is 0 whenever the getter leaves it unset.
    static int32_t Owned(const WString& id) {
        int32_t count = 0;
        Player().GetStoreItemCount(id, count);
        return count;
    }

    // A scene folder with a 600 x 600 background and the objects (ids "id_2" on, in order).
    std::string WriteScene(const std::vector<Obj>& objects) {
        // Every scene is written to the same folder, so each Open overwrites the files of the one
        // before.
        const std::string folder = data.Path() + "made/";
        fs::create_directories(folder);
        // The rectangles give each layer's opaque part. The background is opaque over its whole
        // 600 x 600 area, and the object only over its left 10 of 20 columns.
        SceneTest::WriteLayer(folder + "bg.png", 600, 600, {0, 0, 600, 600});
        SceneTest::WriteLayer(folder + "obj.png", 20, 20, {0, 0, 10, 20});
        // The background is always id_1, so the objects are numbered from id_2 (index + 2).
        std::string view,
            resources = R"(<object id="id_1" type="background" text="LevelBase" dims="600,600"/>)";
        for (size_t i = 0; i < objects.size(); ++i) {
            const Obj& o = objects[i];
            const std::string id = "id_" + std::to_string(i + 2);
            // The object's image is placed with its top-left at (x, y), so its centre is (x + 10,
            // y + 10). For example, the Bell at (200, 200) has its centre at (210, 210).
            view += "<staticimage name=\"" + id + "\" imageName=\"t_obj\" pos=\"" + std::to_string(o.x) +
                    "," + std::to_string(o.y) + "\" doAlphaPixelCheck=\"true\"/>";
            resources +=
                "<object id=\"" + id + "\" type=\"" + o.type + "\" text=\"" + o.text + "\" dims=\"20,20\"/>";
        }
        // The objects' images are nested inside the background's image, together with a 600 x 600
        // frontplane that is never drawn. The asset sources are absolute paths into the folder.
        LLFTest::WriteFileBytes(
            folder + "scene.xml",
            "<game><scene><view><staticimage name=\"id_1\" imageName=\"t_bg\" pos=\"0,0\">" + view +
                "<control name=\"id_frontplane\" size=\"600,600\" renderable=\"false\"/>" +
                "</staticimage></view><animations/><resources>" + resources +
                "</resources></scene><assets><SceneAssets><image name=\"t_bg\" src=\"" + folder +
                "bg.png\"/><image name=\"t_obj\" src=\"" + folder +
                "obj.png\"/></SceneAssets></assets></game>");
        return folder;
    }
    // After placing, 30 frames of 10 ms run before the scene is required to be READY. The mode
    // string is passed to the scene as written, for example "spotlight" or "silhouette
    // blackandwhite".
    RR::SceneSeek* Open(const std::vector<Obj>& objects, const char16_t* mode = u"") {
        Drop();
        RR::GameSceneEntry entry;
        entry.mode = mode;
        scene = PlaceScene<RR::SceneSeek>(WriteScene(objects), entry, nullptr);
        Frames(30, 10);
        EXPECT_EQ(scene->GetState(), RR::SCENE_STATE_READY);
        return scene;
    }
    void Drop() { RemoveScene(scene); }
    void Frames(int count, uint32_t dt) {
        for (int i = 0; i < count; ++i)
            game->UpdateFrame(dt);
    }
    // Plays until the scene's own clock moved by ms (frames after a find run with no time).
    void Play(uint32_t ms) {
        // The loop follows the scene's clock, not a count of frames, because frames after a find
        // add no time. The guard of 100000 frames stops a stalled clock from hanging the test.
        const uint32_t until = scene->GetLevelTime() + ms;
        // Each step is at most 10 ms and never more than what is left, so the clock lands exactly
        // on the target. For example, 25 ms is played as 10 + 10 + 5.
        for (int guard = 0; scene->GetLevelTime() < until && guard < 100000; ++guard)
            game->UpdateFrame(std::min<uint32_t>(10, until - scene->GetLevelTime()));
    }
    // Only ids in the search list are counted, so coins and other unlisted objects never add to
    // the result.
    size_t Found() const {
        size_t found = 0;
        for (const RR::SearchGroup& group : scene->GetSearchList())
            for (const WString& id : group.ids)
                found += scene->GetObject(id)->IsFound() ? 1 : 0;
        return found;
    }
    size_t Secondaries() const {
        // Counts every control whose name contains this part, wherever it sits in the scene.
        return scene->FindControlsByNamePart(u"powerup_animation_secondary").size();
    }
    void Activate(const WString& id, int32_t owned = 1) {
        // The count is set before activating because activation is refused for items that are not
        // owned. The ASSERT returns from this helper only, so the calling test carries on.
        Player().SetStoreItemCount(id, owned);
        scene->ActivatePowerup(id);
        ASSERT_NE(scene->GetActivePowerup(), nullptr) << LLF::ToUtf8(id);
    }

    TempDir data;
    RR::SceneSeek* scene = nullptr;
};

// Objects are laid out eight to a row, 60 px apart, starting at (40, 40). For example, index 9
// lands at (100, 100), and index 7 at (460, 40), well inside the 600 px area.
std::vector<Obj> Things(int count) {
    std::vector<Obj> objects;
    for (int i = 0; i < count; ++i)
        objects.push_back({"1", "Thing" + std::to_string(i), 40 + 60 * (i % 8), 40 + 60 * (i / 8)});
    return objects;
}

// Compares the set of kinds, not the ids, so several items can share a kind and duplicates
// collapse.
TEST_F(SceneSeekPowerupsTest, StoreSellsEveryKind) {
    RR::GameStore store;
    ASSERT_TRUE(store.Load(u"scripts/game/gamestore.xml"));
    std::set<WString> types;
    for (const RR::StoreItem& item : store.GetItems())
        types.insert(item.type);
    EXPECT_EQ(types,
              (std::set<WString>{u"beeper", u"compass", u"magnet", u"hintquake", u"lightray", u"darkhelp"}));
}

// Owned counts are 2 + 1 + 1 + 1 + 1 = 6. Spending the compass later leaves 5.
TEST_F(SceneSeekPowerupsTest, DialogKeepsItsSizeWithRowsOfFourAndShowsCountsAboveOne) {
    Open(Things(3));
    for (const char16_t* id : {u"beeper", u"compass", u"magnet", u"lightray", u"hintquake"})
        Player().SetStoreItemCount(id, id == WString(u"beeper") ? 2 : 1);
    // Called after the counts change, so the label shows the new total.
    scene->RefreshPowerupsButton();
    auto* counter = dynamic_cast<HLF::Label*>(scene->GetUiControl(u"sceneseek_ui_bottom_powerups"));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->GetText(), u"6");
    EXPECT_TRUE(scene->GetUiControl(u"sceneseek_ui_bottom_powerbtn")->IsEnabled());

    scene->OpenPowerupsDialog();
    Control* dialog = scene->GetPowerupsDialog();
    ASSERT_NE(dialog, nullptr);
    // The layout's size and place whatever the count; four items a row, each row centred.
    std::unique_ptr<Control> layout = HLF::ControlFactory::GetInstance().CreateFromFile(
        u"scripts/dialogs/dlg_powerups.xml", u"game", u"PowerupsDlg");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(dialog->GetSize(), layout->GetSize());
    EXPECT_EQ(dialog->GetPos(), layout->GetPos());
    EXPECT_EQ(dialog->FindChild(u"OkButton")->GetPos(), layout->FindChild(u"OkButton")->GetPos());
    EXPECT_FALSE(dialog->FindChild(u"EmptyLabel")->IsVisible());
    EXPECT_FALSE(dialog->FindChild(u"StoreButton")->IsVisible());
    const float width = float(dialog->GetSize().x);
    Control* first = dialog->FindChild(u"StoreItem_beeper");
    Control* fourth = dialog->FindChild(u"StoreItem_lightray");
    Control* fifth = dialog->FindChild(u"StoreItem_hintquake");
    ASSERT_TRUE(first && fourth && fifth);
    // Four 128 px items are centred in width W. For example, with W = 640 the first item starts at
    // (640 - 512) / 2 = 64 and the fourth at 64 + 384.
    EXPECT_EQ(first->GetPos().x, (width - 4 * 128) / 2);
    EXPECT_EQ(fourth->GetPos(), PointF(first->GetPos().x + 3 * 128, first->GetPos().y));
    // The fifth item sits alone on the second row, 128 px lower, centred on its own at (W - 128) /
    // 2.
    EXPECT_EQ(fifth->GetPos(), PointF((width - 128) / 2, first->GetPos().y + 128));
    // Each row must end above the OK button.
    for (Control* item : {first, fourth, fifth})
        EXPECT_LE(item->GetPos().y + float(item->GetSize().y), dialog->FindChild(u"OkButton")->GetPos().y);

    // The beeper is owned twice, so its label shows the "bought" string followed by 2. The
    // compass, owned once, keeps its label hidden.
    auto* bought = dynamic_cast<HLF::Label*>(first->FindChild(u"BoughtLabel"));
    ASSERT_NE(bought, nullptr);
    EXPECT_TRUE(bought->IsVisible());
    EXPECT_EQ(bought->GetText(), game->GetStringVar(u"travelstore_bought") + u"2");
    EXPECT_FALSE(dialog->FindChild(u"StoreItem_compass")->FindChild(u"BoughtLabel")->IsVisible());

    // Choosing an item spends it, starts it and closes the dialog.
    Control* button = dialog->FindChild(u"StoreItem_compass")->FindChild(u"ItemButton");
    // The click goes through the button's message path. The ten frames let the dialog close before
    // the checks.
    button->Send(LLF::Message(button, HLF::BUTTON_MSG_CLICKED, 0, 0, 0, u"ItemButton"));
    Frames(10, 10);
    EXPECT_EQ(scene->GetPowerupsDialog(), nullptr);
    ASSERT_NE(scene->GetActivePowerup(), nullptr);
    EXPECT_EQ(scene->GetActivePowerup()->id, u"compass");
    EXPECT_EQ(Owned(u"compass"), 0);
    EXPECT_EQ(counter->GetText(), u"5");
    // The map button is usable again once the dialog has gone.
    EXPECT_TRUE(scene->GetUiControl(u"sceneseek_ui_button_map")->IsEnabled());
}

// With nothing owned the power-ups button still opens the dialog, which says so and offers the
// store: its button swaps the dialog for the travel store, and closing the store gives the scene
// back its buttons with the gold shown anew.
TEST_F(SceneSeekPowerupsTest, WithNothingOwnedTheDialogOffersTheStore) {
    Open(Things(3));
    RR::RegisterShellDialogPrototypes(); // the store's, as the game's script does
    scene->RefreshPowerupsButton();
    EXPECT_TRUE(scene->GetUiControl(u"sceneseek_ui_bottom_powerbtn")->IsEnabled());
    scene->OpenPowerupsDialog();
    Control* dialog = scene->GetPowerupsDialog();
    ASSERT_NE(dialog, nullptr);
    auto* empty = dynamic_cast<HLF::Label*>(dialog->FindChild(u"EmptyLabel"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->IsVisible());
    EXPECT_EQ(empty->GetSourceText(), game->GetStringVar(u"powerups_none"));
    // No child of the dialog may be a store item when nothing is owned.
    for (size_t i = 0; i < dialog->GetChildsCount(); ++i)
        EXPECT_EQ(dialog->GetChild(i)->GetName().find(u"StoreItem_"), WString::npos);
    auto* store = dynamic_cast<HLF::Button*>(dialog->FindChild(u"StoreButton"));
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->IsVisible());

    // The gold is set before the store opens, so the gold label read after closing is expected to
    // show 500.
    Player().SetGold(500);
    store->Click();
    // Runs the deferred deletions so the closed dialog no longer shows through the scene's
    // pointer.
    game->FlushDeleteLater();
    EXPECT_EQ(scene->GetPowerupsDialog(), nullptr);
    auto* shop = dynamic_cast<HLF::Dialog*>(scene->GetStoreDialog());
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->IsKindOf("GameStoreDialog"));
    // The scene's buttons stay disabled while the store is open.
    EXPECT_FALSE(scene->GetUiControl(u"sceneseek_ui_button_map")->IsEnabled());
    shop->OnOk();
    game->FlushDeleteLater();
    EXPECT_EQ(scene->GetStoreDialog(), nullptr);
    EXPECT_TRUE(scene->GetUiControl(u"sceneseek_ui_button_map")->IsEnabled());
    auto* gold = dynamic_cast<HLF::Label*>(scene->GetUiControl(u"sceneseek_ui_bottom_goldcoins"));
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->GetText(), u"500");
}

// "ghost" is not a store item. It is refused even though it is owned, the count is left as it was,
// and its name appears in the log.
TEST_F(SceneSeekPowerupsTest, UnknownOrUnownedItemsAreRefused) {
    Open(Things(3));
    Player().SetStoreItemCount(u"ghost", 1);
    scene->ActivatePowerup(u"ghost");
    EXPECT_EQ(scene->GetActivePowerup(), nullptr);
    EXPECT_EQ(Owned(u"ghost"), 1);
    EXPECT_TRUE(log.Contains("ghost"));

    // A known item that is not owned is refused too, and its count stays 0.
    Player().SetStoreItemCount(u"beeper", 0);
    scene->ActivatePowerup(u"beeper");
    EXPECT_EQ(scene->GetActivePowerup(), nullptr);
    EXPECT_EQ(Owned(u"beeper"), 0);
}

TEST_F(SceneSeekPowerupsTest, BeeperRisesAsTheCursorNearsItsTarget) {
    Open({{"1", "Bell", 200, 200}});
    Activate(u"beeper");
    ASSERT_EQ(scene->GetPowerupTarget(), u"id_2");
    // Distances are measured straight down from the Bell's centre, (210, 210).
    const PointF centre(210, 210);
    struct Case {
        float distance;
        const char16_t* sound;
    };
    // The cases sit on both sides of the two bounds. Up to 15 px gives very high, and up to 100 px
    // gives middle. Over 100 px gives low, so 100.5 px is low. The last case, 0 px, checks that
    // the picture climbs back to the top level.
    const Case cases[] = {{15, u"beeper_very_high"},
                          {15.5f, u"beeper_high"},
                          {100, u"beeper_middle"},
                          {100.5f, u"beeper_low"},
                          {0, u"beeper_very_high"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        const int level = RR::SceneSeek::BeeperLevel(c.distance);
        EXPECT_EQ(WString(RR::SceneSeek::BeeperSound(level)), c.sound);
        scene->TrackPowerup(PointF(centre.x, centre.y + c.distance));
        auto* picture = dynamic_cast<HLF::ImageProperty*>(scene->GetPowerupImage());
        ASSERT_NE(picture, nullptr);
        // The picture's cell number equals the level BeeperLevel returns for the same distance.
        EXPECT_EQ(picture->GetImageCell(), level);
    }
    // The picture keeps inside the play area's right and bottom edges, and hides beyond them.
    Control* image = scene->GetPowerupImage();
    scene->TrackPowerup(PointF(590, 300));
    // At x 590 the picture is pushed back so its right edge stays at 603.
    EXPECT_EQ(image->GetPos().x + float(image->GetSize().x), 603);
    scene->TrackPowerup(PointF(700, 300));
    // Past the edge the picture is moved off to x = -200 instead of being clamped.
    EXPECT_EQ(image->GetPos().x, -200);
}

TEST_F(SceneSeekPowerupsTest, ItemsThatDidNothingAreGivenBack) {
    struct Case {
        const char* what;
        const char16_t* id;
        std::vector<PointF> moves;
        int32_t left;
    };
    // Activation spends the item at once, and EndPowerup gives it back unless the moves used it.
    // The point (210, 309) is 99 px below the Bell's centre, within the beeper's 100 px. For the
    // compass and the magnet, any move inside the play area counts as use.
    const Case cases[] = {
        {"beeper ended at once", u"beeper", {}, 1},
        {"beeper never near", u"beeper", {{500, 500}}, 1},
        {"beeper passed within 100 px", u"beeper", {{500, 500}, {210, 309}, {500, 500}}, 0},
        {"compass outside the play area", u"compass", {{700, 300}}, 1},
        {"compass in the play area", u"compass", {{300, 300}}, 0},
        {"magnet never in the play area", u"magnet", {{700, 300}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open({{"1", "Bell", 200, 200}});
        Activate(c.id);
        EXPECT_EQ(Owned(c.id), 0);
        for (PointF move : c.moves)
            scene->TrackPowerup(move);
        scene->EndPowerup();
        EXPECT_EQ(scene->GetActivePowerup(), nullptr);
        EXPECT_EQ(scene->GetPowerupImage(), nullptr);
        EXPECT_EQ(Owned(c.id), c.left);
        // A second end must not refund a second time.
        scene->EndPowerup(); // at most once
        EXPECT_EQ(Owned(c.id), c.left);
    }
    // A listed find ends the beeper.
    Open({{"1", "Bell", 200, 200}});
    Activate(u"beeper");
    // The point (205, 205) is on the Bell's opaque left half (columns 200 to 209), so this click
    // is a find.
    scene->DispatchSceneInput(LLF::MSG_MOUSE_UP, {205, 205});
    EXPECT_EQ(scene->GetActivePowerup(), nullptr);
}

TEST_F(SceneSeekPowerupsTest, MegaMagnetPullsCoinsWithinAHundredPixelsForTenSeconds) {
    // The coins' centres are (110, 110) and (110, 320), and the cursor at (110, 209) is 99 px and
    // 111 px from them. So only the first coin, worth 5 gold, is pulled.
    Open({{"1", "Bell", 400, 400}, {"gold", "5", 100, 100}, {"gold", "7", 100, 310}});
    Activate(u"megamagnet");
    Control* label = scene->GetPowerupImage()->FindChild(u"timeLeft");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(dynamic_cast<HLF::Label*>(label)->GetText(), u"10");
    const int32_t gold = Player().GetGold();
    scene->TrackPowerup(PointF(110, 209)); // 99 px from the first coin's centre, 111 from the second
    EXPECT_TRUE(scene->GetObject(u"id_3")->IsFound());
    EXPECT_FALSE(scene->GetObject(u"id_4")->IsFound());
    EXPECT_EQ(Player().GetGold() - gold, 5);

    std::vector<WString> shown{u"10"};
    // Frames are capped at 2000, or 20 s, in case the power-up never ends. The cursor is kept far
    // from both coins.
    for (int guard = 0; guard < 2000 && scene->GetActivePowerup(); ++guard) {
        game->UpdateFrame(10);
        scene->TrackPowerup(PointF(500, 500));
        // Only changes of the label are recorded, so the list holds each second shown once,
        // counting down from 10 to 0.
        if (scene->GetPowerupImage() && shown.back() != dynamic_cast<HLF::Label*>(label)->GetText())
            shown.push_back(dynamic_cast<HLF::Label*>(label)->GetText());
    }
    EXPECT_EQ(scene->GetActivePowerup(), nullptr);
    EXPECT_EQ(shown,
              (std::vector<WString>{u"10", u"9", u"8", u"7", u"6", u"5", u"4", u"3", u"2", u"1", u"0"}));
    EXPECT_EQ(Owned(u"megamagnet"), 0);
}

TEST_F(SceneSeekPowerupsTest, HintQuakeFindsUpToThreeOverItsTime) {
    struct Case {
        int unfound;
        size_t atStart, atHalf, atEnd; // after 10 ms, 600 ms and 1100 ms
    };
    // At most three objects are found, and with fewer the finds move later. Five objects give one
    // find early, one halfway and one at the end. Two give finds halfway and at the end. One gives
    // a single find at the end.
    const Case cases[] = {{5, 1, 2, 3}, {2, 0, 1, 2}, {1, 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unfound);
        Open(Things(c.unfound));
        Activate(u"hintquake");
        Play(10);
        EXPECT_EQ(Found(), c.atStart);
        Play(590);
        EXPECT_EQ(Found(), c.atHalf);
        Play(500);
        EXPECT_EQ(Found(), c.atEnd);
        // At 1600 ms the power-up is over and has found nothing more. The background is back at
        // (0, 0) after the shake.
        Play(500);
        EXPECT_EQ(scene->GetActivePowerup(), nullptr);
        EXPECT_EQ(Found(), c.atEnd);
        EXPECT_EQ(scene->FindSceneControl(u"id_1")->GetPos(), PointF(0, 0)); // the shake settles
    }
}

TEST_F(SceneSeekPowerupsTest, LightRayShinesOnAsManyObjectsAsThereAre) {
    const std::string store = data.Path() + "store.xml";
    // A store of its own lets mode 1 and mode 2 of the same kind be compared. It also holds one
    // kind, teleport, that the scene does not run.
    LLFTest::WriteFileBytes(store, R"(<game><store>
        <item id="ray" type="lightray" mode="1" image="store_icon_lightray" name="Ray" price="1"/>
        <item id="ray2" type="lightray" mode="2" image="store_icon_lightray" name="Ray" price="1"/>
        <item id="odd" type="teleport" mode="1" image="store_icon_lightray" name="Odd" price="1"/>
        </store></game>)");
    struct Case {
        const char16_t* id;
        int unfound;
        size_t secondaries;
    };
    // Mode 1 adds no secondary picture. Mode 2 adds one only when there are more objects than the
    // one under the main ray: 3 objects give 1 and a single object gives 0.
    const Case cases[] = {{u"ray", 3, 0}, {u"ray2", 1, 0}, {u"ray2", 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(LLF::ToUtf8(c.id) + " " + std::to_string(c.unfound));
        Open(Things(c.unfound));
        scene->SetStoreFile(LLF::FromUtf8(store));
        Activate(c.id);
        EXPECT_NE(scene->GetPowerupImage(), nullptr);
        EXPECT_EQ(Secondaries(), c.secondaries);
        // Ending has no effect here. The ray ends by itself within 2300 ms, finding nothing.
        scene->EndPowerup(); // shines on regardless
        EXPECT_NE(scene->GetActivePowerup(), nullptr);
        Play(2300);
        EXPECT_EQ(scene->GetActivePowerup(), nullptr);
        EXPECT_EQ(Secondaries(), 0u);
        EXPECT_EQ(Found(), 0u);
    }
    // A kind the scene cannot run is refused like an unknown id.
    Player().SetStoreItemCount(u"odd", 1);
    scene->ActivatePowerup(u"odd");
    EXPECT_EQ(scene->GetActivePowerup(), nullptr);
    EXPECT_EQ(Owned(u"odd"), 1);
}

TEST_F(SceneSeekPowerupsTest, DarkHelpCollectsFourObjectsOnItsClockWithoutMouseMoves) {
    // Six objects give one main picture and three secondary ones, one for each of the four to be
    // collected.
    Open(Things(6));
    Activate(u"darkhelp");
    EXPECT_EQ(scene->GetPowerupImage()->GetName(), u"darkHelp_main");
    EXPECT_EQ(Secondaries(), 3u);
    struct Step {
        uint32_t ms;
        size_t found;
    };
    // The 3000 ms timer collects at 0, 750, 1500 and 2250 ms.
    const Step steps[] = {{10, 1}, {720, 1}, {40, 2}, {700, 2}, {40, 3}, {700, 3}, {40, 4}, {800, 4}};
    uint32_t at = 0;
    for (const Step& step : steps) {
        Play(step.ms);
        at += step.ms;
        EXPECT_EQ(Found(), step.found) << at << " ms";
    }
    EXPECT_EQ(scene->GetActivePowerup(), nullptr);
    EXPECT_EQ(Secondaries(), 0u);
}

// Leaving for the map ends the power-up at once: by the time the scene reports the leave no
// picture, timer or cursor sound of it is left, nothing more is found, and deleting the scene then
// leaves nothing for the sanitizers.
TEST_F(SceneSeekPowerupsTest, LeavingMidPowerupLeavesNothingBehind) {
    // The kinds include ones driven by timers, by the shake and by cursor moves.
    for (const char16_t* id : {u"darkhelp", u"hintquake", u"lightray", u"megamagnet", u"compass"}) {
        SCOPED_TRACE(LLF::ToUtf8(id));
        Open(Things(6));
        FwTest::Recorder heard;
        scene->AddReceiver(&heard);
        Activate(id);
        scene->TrackPowerup(PointF(300, 300));
        Play(100);
        const size_t found = Found();
        // The scene must drop the power-up inside StartLeave itself, before any further frame.
        ASSERT_TRUE(scene->StartLeave(true));
        EXPECT_EQ(scene->GetActivePowerup(), nullptr);
        // 150 frames give the 1.5 s needed for the leave to finish and report ShowMap.
        Frames(150, 10);
        ASSERT_EQ(heard.Count(scene, int(RR::SceneMsg::ShowMap)), 1u);
        EXPECT_EQ(Found(), found);
        EXPECT_EQ(scene->GetPowerupImage(), nullptr);
        EXPECT_TRUE(scene->FindControlsByNamePart(u"powerup_").empty());
        // No timer runs but the hint's own recharge.
        for (Control* control : scene->FindControlsByNamePart(u"")) {
            if (control == scene->GetUiControl(u"sceneseek_ui_button_hint"))
                continue;
            for (size_t i = 0; i < control->GetModifiersCount(); ++i)
                EXPECT_FALSE(control->GetModifier(i)->IsRunning()) << LLF::ToUtf8(control->GetName());
        }
        // The three frames after dropping let any deferred deletion run before the next kind.
        Drop();
        Frames(3, 10);
    }
}

// -- modes, drawn on the software renderer

class SceneSeekModesTest : public SceneSeekPowerupsTest {
protected:
    // The software renderer is started without vsync and made current, so the scene's Draw renders
    // into its framebuffer.
    void SetUp() override {
        SceneSeekPowerupsTest::SetUp();
        LLF::RenderSettings settings;
        settings.vsync = false;
        ASSERT_TRUE(r().Init(settings));
        LLF::RendersManager::GetInstance().SetCurrent(&r());
    }
    void TearDown() override {
        // The base teardown runs first, while the renderer is still current, and only then is the
        // renderer detached and shut down.
        SceneSeekPowerupsTest::TearDown();
        LLF::RendersManager::GetInstance().SetCurrent(nullptr);
        r().Shutdown();
    }
    static LLF::RenderSystemSoftware& r() { return LLF::RenderSystemSoftware::GetInstance(); }
    void Draw() {
        r().BeginFrame();
        // The frame is cleared to opaque black, so anything left undrawn reads as (0, 0, 0).
        r().Clear(LLF::Color(0, 0, 0, 255));
        scene->Draw(&r(), nullptr);
        r().EndFrame();
    }
    static LLF::Color Pixel(int x, int y) {
        // Reads the framebuffer as rows 800 pixels wide.
        const uint32_t p = r().GetFramebuffer()[size_t(y) * 800 + size_t(x)];
        // Each pixel is packed as 0x..RRGGBB. The top byte is ignored and alpha is forced to 255.
        // For example, 0x00FF8040 reads as (255, 128, 64).
        return LLF::Color(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255);
    }
};

TEST_F(SceneSeekModesTest, SilhouetteIsBlackWithItsAlphaLifted) {
    LLF::Image picture(4, 1, LLF::IMGFORMAT_R8G8B8A8);
    picture.SetPixel(0, 0, LLF::Color(200, 100, 50, 200));
    picture.SetPixel(1, 0, LLF::Color(10, 20, 30, 1));
    picture.SetPixel(2, 0, LLF::Color(90, 90, 90, 0));
    picture.SetPixel(3, 0, LLF::Color(255, 255, 255, 100));
    Open(Things(1));
    std::unique_ptr<LLF::Image> shadow = scene->MakeSilhouetteImage(&picture);
    ASSERT_NE(shadow, nullptr);
    // Colour is always dropped to black. Any nonzero alpha is raised by 55, capped at 255, so 200
    // gives 255, 1 gives 56 and 100 gives 155. Zero alpha stays 0.
    EXPECT_EQ(shadow->GetPixel(0, 0), LLF::Color(0, 0, 0, 255));
    EXPECT_EQ(shadow->GetPixel(1, 0), LLF::Color(0, 0, 0, 56));
    EXPECT_EQ(shadow->GetPixel(2, 0), LLF::Color(0, 0, 0, 0));
    EXPECT_EQ(shadow->GetPixel(3, 0), LLF::Color(0, 0, 0, 155));
    EXPECT_EQ(scene->MakeSilhouetteImage(nullptr), nullptr);
}

TEST_F(SceneSeekModesTest, CabinModesShowGreyPicturesAndBlackSilhouettes) {
    Open(Things(1));
    Draw();
    const LLF::Color colour = Pixel(300, 300);
    // The plain scene's background at (300, 300) is coloured, which is what makes the grey check
    // below meaningful.
    EXPECT_FALSE(colour.r == colour.g && colour.g == colour.b);

    // Two modes are given in one string, separated by a space.
    Open(Things(1), u"silhouette blackandwhite");
    Draw();
    const LLF::Color grey = Pixel(300, 300);
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
    // The grey value is the usual luma mix of the plain colour, 0.3 R + 0.59 G + 0.11 B, within 1.
    EXPECT_NEAR(grey.r, int(0.3 * colour.r + 0.59 * colour.g + 0.11 * colour.b), 1);

    Control* box = scene->GetListEntryControl(0);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(scene->GetUiControl(u"sceneseek_ui_itemstextlist")->IsVisible());
    EXPECT_TRUE(box->IsVisible());
    // The 20 x 20 object (left half opaque) fills the 80 x 60 box at scale 3, centred across.
    EXPECT_EQ(box->GetScale(), PointF(3, 3));
    const LLF::PointF at = box->GetAbsolutePos();
    // x + 10 starts the opaque left half, which spans box columns 10 to 39 and is drawn black. At
    // x + 45 the point falls in the transparent right half, so it is not black.
    EXPECT_EQ(Pixel(int(at.x) + 10, int(at.y) + 30), LLF::Color(0, 0, 0, 255));
    EXPECT_NE(Pixel(int(at.x) + 45, int(at.y) + 30), LLF::Color(0, 0, 0, 255));
}

TEST_F(SceneSeekModesTest, SpotlightIsDarkAwayFromTheCursorAndBrightAtIt) {
    Open(Things(1));
    Draw();
    const LLF::Color plain = Pixel(300, 300);
    Open(Things(1), u"spotlight");
    ASSERT_NE(scene->GetSpotlight(), nullptr);
    // The spotlight follows mouse moves sent through the scene's input.
    scene->DispatchSceneInput(LLF::MSG_MOUSE_MOVE, {300, 300});
    Draw();
    // Right under the cursor the scene looks exactly as it does without the spotlight.
    EXPECT_EQ(Pixel(300, 300), plain);
    const LLF::Color far = Pixel(40, 560);
    EXPECT_LT(int(far.r) + far.g + far.b, 90);
    scene->DispatchSceneInput(LLF::MSG_MOUSE_MOVE, {40, 560});
    Draw();
    // Moving the cursor brightens the new spot and darkens the old one.
    EXPECT_GT(int(Pixel(40, 560).r) + Pixel(40, 560).g + Pixel(40, 560).b, 150);
    EXPECT_LT(int(Pixel(300, 300).r) + Pixel(300, 300).g + Pixel(300, 300).b, 90);
}

} // namespace
