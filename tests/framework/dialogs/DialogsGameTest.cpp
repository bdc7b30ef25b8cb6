// The dialogs that work on the game: the new-profile and profiles dialogs against the game's
// profiles, the options dialog against its configuration, and the layouts the game ships, loaded
// with the game's pictures, fonts and styles.
#include "engine/core/EngineParts.h"
#include "engine/core/OSUtils.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/render/RenderSystemSoftware.h"
#include "engine/xml/XmlDoc.h"
#include "framework/app/Game.h"
#include "framework/core/ControlFactory.h"
#include "framework/core/Player.h"
#include "framework/core/TextProperty.h"
#include "framework/dialogs/OptionsDialog.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/Edit.h"
#include "framework/widgets/Label.h"
#include "framework/widgets/Listbox.h"
#include "framework/widgets/Slider.h"
#include "tests/framework/dialogs/DialogTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace HLF;
using LLF::Message;
using LLF::WString;
using LLFTest::ReadFileBytes;
using LLFTest::WriteFileBytes;
namespace fs = std::filesystem;

namespace {

class GameDialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { DialogTest::RegisterPrototypes(); }
    void SetUp() override {
        // The current folder is kept so TearDown can return to it; the tests then work inside
        // DataFolder(), where relative names such as "new.xml" or "scripts/strings.xml" written by
        // a test are found.
        oldDir_ = LLF::OS_GetCurrentDir();
        ASSERT_TRUE(LLF::OS_SetCurrentDir(DataFolder()));
        // The game is made only after the folder change, and its user folder is wiped and made
        // again before the configuration is loaded, so files written there by an earlier test do
        // not carry over.
        game = std::make_unique<Game>();
        std::error_code ec;
        // The error_code form of remove_all reports a missing folder through `ec` instead of
        // throwing, so a first run with no user folder is not a failure.
        fs::remove_all(UserFolder(), ec);
        fs::create_directories(UserFolder());
        game->LoadConfigDocs();
    }
    // The game goes before the old folder comes back, so whatever it does while being destroyed
    // still runs with the data folder as the current one.
    void TearDown() override {
        game.reset();
        LLF::OS_SetCurrentDir(oldDir_);
    }
    // The folder the tests run in: a fresh temporary folder here, overridden by ShippedDialogsTest
    // to point at the game's own data.
    virtual WString DataFolder() const { return data.WPath(); }
    std::string UserFolder() const { return LLF::ToUtf8(game->GetUserDataFolder()); }
    // The dialog made from `xml`, on the game layer and heard by the recorder.
    template <typename T> T* Open(const WString& xml) {
        // Make yields null when the factory refuses the text or makes a different type; the check
        // keeps the recorder off a null dialog, and the caller's ASSERT reports it.
        T* d = game->GetGameLayer()->AddChild(DialogTest::Make<T>(xml));
        if (d)
            d->AddReceiver(&heard);
        return d;
    }
    // Only direct children of the game layer count; a closed dialog leaves the layer at once,
    // before the delete-later queue is flushed, so this tells whether a dialog has closed.
    bool OnLayer(const Control* c) const {
        const Control* layer = game->GetGameLayer();
        for (size_t i = 0; i < layer->GetChildsCount(); ++i)
            if (layer->GetChild(i) == c)
                return true;
        return false;
    }
    // The items in list order, read by int index as the listbox counts them.
    std::vector<WString> Items(const Listbox& list) const {
        std::vector<WString> items;
        for (int i = 0; i < list.GetItemsCount(); ++i)
            items.push_back(list.GetItem(i));
        return items;
    }
    // What is on disk, not in memory: the name of each element under "profiles" in the global
    // profiles.xml, in file order; a missing file or a file without a "profiles" element gives an
    // empty list.
    std::vector<WString> SavedProfiles() const {
        LLF::XmlDoc doc;
        std::vector<WString> names;
        if (!doc.Load(game->GetGlobalDataFolder() + u"profiles.xml"))
            return names;
        if (const LLF::XmlElement* profiles = doc.GetRoot()->FindChild(u"profiles"))
            for (const LLF::XmlElement* p : profiles->Children())
                if (const LLF::XmlAttribute* n = p->FindAttribute(u"name"))
                    names.push_back(WString(n->GetValue()));
        return names;
    }

    // The temporary data folder, used as the current folder by the base fixture.
    LLFTest::TempDir data;
    // Captures log lines so tests can check for errors and warnings; cleared where a test wants
    // only the lines of one step.
    LLFTest::LogCapture log;
    std::unique_ptr<Game> game;
    // Hears every dialog opened through Open, so closings can be counted per dialog.
    FwTest::Recorder heard;

private:
    // The folder that was current before SetUp, restored in TearDown.
    WString oldDir_;
};

// A complete new-profile layout: both error labels, a Cancel to close a refused dialog, and the
// error effect attributes that give the shown error label its one effect.
constexpr char16_t kProfileNew[] =
    u"<profilenewdlg errorEffectFile=\"fx.xml\" errorEffectName=\"Blink\">"
    u"<label name=\"CaptionLabel\"/><edit name=\"NameEdit\"/>"
    u"<label name=\"ErrorLabelEmpty\"/><label name=\"ErrorLabelExists\"/>"
    u"<button name=\"OkButton\"/><button name=\"CancelButton\"/></profilenewdlg>";

} // namespace

// An empty or taken name shows only its error label (with the error effect) and keeps the
// dialog open; a new name becomes the current profile, saved, and closes the dialog.
TEST_F(GameDialogsTest, TheNewProfileDialogRefusesEmptyAndTakenNames) {
    // ANNA exists before any dialog opens, so typing "ANNA" hits the taken-name case.
    game->SetCurrentProfile(u"ANNA");
    struct Case {
        const char16_t* name;
        bool emptyShown, existsShown, closed;
    };
    // Each case opens a new dialog; the second empty name comes after the taken one, so the
    // empty-name label is checked on a dialog opened after a refusal.
    for (const Case& c : {Case{u"", true, false, false}, Case{u"ANNA", false, true, false},
                          Case{u"", true, false, false}, Case{u"ZED", false, false, true}}) {
        SCOPED_TRACE(LLF::ToUtf8(c.name));
        auto* d = Open<ProfileNewDialog>(kProfileNew);
        ASSERT_NE(d, nullptr);
        // The error labels start hidden; only OK with a bad name shows one.
        EXPECT_FALSE(d->GetErrorLabelEmpty()->IsVisible());
        d->GetNameEdit()->SetText(c.name);
        d->GetOkButton()->Click();
        // A refused name leaves the dialog on the layer; only the accepted name takes it off.
        EXPECT_EQ(OnLayer(d), !c.closed);
        if (!c.closed) {
            EXPECT_EQ(d->GetErrorLabelEmpty()->IsVisible(), c.emptyShown);
            EXPECT_EQ(d->GetErrorLabelExists()->IsVisible(), c.existsShown);
            // Only the label that was shown is expected to carry the error effect.
            const Label* shown = c.emptyShown ? d->GetErrorLabelEmpty() : d->GetErrorLabelExists();
            EXPECT_EQ(shown->GetEffectsCount(), 1u);
            // A refused dialog is closed by Cancel so it does not stay on the layer under the next
            // case's dialog.
            d->GetCancelButton()->Click();
        }
        // Closed dialogs wait in the delete-later queue; flushing here deletes each one before the
        // next case, and `d` is not touched afterwards.
        game->FlushDeleteLater();
    }
    EXPECT_EQ(game->GetCurrentProfileName(), u"ZED");
    // ZED is added after ANNA, so the saved order is ANNA, ZED.
    EXPECT_EQ(SavedProfiles(), (std::vector<WString>{u"ANNA", u"ZED"}));
}

// The limit label counts what the name edit holds against its limit as the player types.
TEST_F(GameDialogsTest, TheNameLimitShowsWhileTyping) {
    auto* d = Open<ProfileNewDialog>(u"<profilenewdlg><label name=\"CaptionLabel\"/>"
                                     u"<edit name=\"NameEdit\" maxLength=\"16\"/><label name=\"LimitLabel\"/>"
                                     u"<label name=\"ErrorLabelEmpty\"/><label name=\"ErrorLabelExists\"/>"
                                     u"<button name=\"OkButton\"/></profilenewdlg>");
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->GetLimitLabel(), nullptr);
    // The label reads "count / limit": an empty edit with maxLength 16 gives "0 / 16".
    EXPECT_EQ(d->GetLimitLabel()->GetText(), u"0 / 16");
    d->GetNameEdit()->SetText(u"Anne");
    // The label follows the edit's text-changed message, delivered here by hand after SetText;
    // "Anne" is 4 characters, so the label becomes "4 / 16".
    d->ReceiveMsg(LLF::Message(d->GetNameEdit(), HLF::EditMsg::TextChanged, 0, 0, 0, u"Anne"));
    EXPECT_EQ(d->GetLimitLabel()->GetText(), u"4 / 16");
}

// Create, choose and delete players through the dialog: the list, the current player, the
// Delete button and the saved profiles follow every step.
TEST_F(GameDialogsTest, TheProfilesDialogCreatesSelectsAndDeletesPlayers) {
    // Both child layouts are written into the current folder, so the dialog's file attributes find
    // them by relative name.
    WriteFileBytes(data.File("new.xml"), LLF::ToUtf8(kProfileNew));
    // The message dialog is nested under game/ask, so its branch attribute must give the whole
    // path "game/ask/messagedlg".
    WriteFileBytes(data.File("ask.xml"), "<game><ask><messagedlg><label name=\"TextLabel\"/>"
                                         "<button name=\"OkButton\"/><button name=\"CancelButton\"/>"
                                         "</messagedlg></ask></game>");
    // Each SetCurrentProfile adds a player and makes it current, so CARL, the last, is current and
    // selected at index 2.
    for (const char16_t* name : {u"ANNA", u"BEN", u"CARL"})
        game->SetCurrentProfile(name);
    auto* d = Open<ProfilesDialog>(
        u"<profilesdlg profileNewDlgFile=\"new.xml\" profileNewDlgBranch=\"profilenewdlg\" "
        u"profileDelDlgFile=\"ask.xml\" profileDelDlgBranch=\"game/ask/messagedlg\">"
        u"<listbox name=\"ProfilesListbox\"/><label name=\"TitleLabel\"/><button name=\"CreateButton\"/>"
        u"<button name=\"DeleteButton\"/><button name=\"OkButton\"/></profilesdlg>");
    ASSERT_NE(d, nullptr);
    Listbox* list = d->GetProfilesListbox();
    const auto current = [&] { return LLF::ToUtf8(game->GetCurrentProfileName()); };
    EXPECT_EQ(Items(*list), (std::vector<WString>{u"ANNA", u"BEN", u"CARL"}));
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    EXPECT_TRUE(d->GetDeleteButton()->IsEnabled());

    // Choosing in the list makes the player current at once.
    list->SelectItem(0);
    EXPECT_EQ(current(), "ANNA");
    // CARL is made current again so the deletions below act on the last player.
    list->SelectItem(2);

    // Delete asks first; Cancel keeps the player.
    d->GetDeleteButton()->Click();
    // Delete opens a message dialog as the profiles dialog's modal child rather than deleting at
    // once.
    auto* ask = dynamic_cast<MessageDialog*>(d->GetChildDialog());
    ASSERT_NE(ask, nullptr);
    // Cancel closes the question; the child slot empties and the list keeps all three.
    ask->GetCancelButton()->Click();
    EXPECT_EQ(d->GetChildDialog(), nullptr);
    EXPECT_EQ(Items(*list).size(), 3u);

    // Deleting the current (last) player makes the new last one current.
    d->GetDeleteButton()->Click();
    // OK in the question deletes CARL, at index 2; the selection moves to index 1, BEN, which
    // becomes current and is saved.
    static_cast<Dialog*>(d->GetChildDialog())->GetOkButton()->Click();
    EXPECT_EQ(Items(*list), (std::vector<WString>{u"ANNA", u"BEN"}));
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    EXPECT_EQ(current(), "BEN");
    EXPECT_EQ(SavedProfiles(), (std::vector<WString>{u"ANNA", u"BEN"}));
    // Deletes the closed question dialog before the next child is opened.
    game->FlushDeleteLater();

    // A new player is added, selected and current.
    d->GetCreateButton()->Click();
    // Create opens the new-profile layout from new.xml as the child dialog.
    auto* fresh = dynamic_cast<ProfileNewDialog*>(d->GetChildDialog());
    ASSERT_NE(fresh, nullptr);
    fresh->GetNameEdit()->SetText(u"DORA");
    fresh->GetOkButton()->Click();
    EXPECT_EQ(d->GetChildDialog(), nullptr);
    EXPECT_EQ(Items(*list), (std::vector<WString>{u"ANNA", u"BEN", u"DORA"}));
    EXPECT_EQ(list->GetSelectedItem(), u"DORA");
    EXPECT_EQ(current(), "DORA");
    game->FlushDeleteLater();

    // Deleting everyone leaves no current player and Delete disabled.
    for (int i = 0; i < 3; ++i) {
        d->GetDeleteButton()->Click();
        static_cast<Dialog*>(d->GetChildDialog())->GetOkButton()->Click();
        game->FlushDeleteLater();
    }
    EXPECT_EQ(list->GetItemsCount(), 0);
    EXPECT_EQ(current(), "");
    EXPECT_FALSE(d->GetDeleteButton()->IsEnabled());
    EXPECT_TRUE(SavedProfiles().empty());
    // Deleting players never closes the profiles dialog itself.
    EXPECT_TRUE(OnLayer(d));
}

// Without the child dialogs' files the buttons say so and open nothing.
TEST_F(GameDialogsTest, TheProfilesDialogNeedsItsChildDialogFiles) {
    // A player exists, so Delete has someone to act on and reaches the missing-file check.
    game->SetCurrentProfile(u"ANNA");
    auto* d =
        Open<ProfilesDialog>(u"<profilesdlg><listbox name=\"ProfilesListbox\"/><label name=\"TitleLabel\"/>"
                             u"<button name=\"CreateButton\"/><button name=\"DeleteButton\"/></profilesdlg>");
    ASSERT_NE(d, nullptr);
    // Without the four file attributes neither button opens a child; each logs its own line,
    // checked word for word below.
    d->GetCreateButton()->Click();
    d->GetDeleteButton()->Click();
    EXPECT_EQ(d->GetChildDialog(), nullptr);
    EXPECT_TRUE(log.Contains(
        "Error: Profiles dialog should include profileNewDlgFile and profileNewDlgBranch attributes."));
    EXPECT_TRUE(log.Contains(
        "Error: Profiles dialog should include profileDelDlgFile and _profileDelDlgBranch attributes."));

    // A file that makes no dialog opens nothing either.
    WriteFileBytes(data.File("label.xml"), "<label/>");
    // "missing.xml" is not written and "label.xml" makes a Label, not a dialog: the two ways a
    // file can fail to give a child dialog.
    auto* broken = Open<ProfilesDialog>(
        u"<profilesdlg profileNewDlgFile=\"missing.xml\" profileNewDlgBranch=\"profilenewdlg\" "
        u"profileDelDlgFile=\"label.xml\" profileDelDlgBranch=\"label\"><listbox name=\"ProfilesListbox\"/>"
        u"<label name=\"TitleLabel\"/><button name=\"CreateButton\"/><button "
        u"name=\"DeleteButton\"/></profilesdlg>");
    ASSERT_NE(broken, nullptr);
    // Only the lines of the two clicks are checked, not those of loading.
    log.Clear();
    broken->GetCreateButton()->Click();
    broken->GetDeleteButton()->Click();
    EXPECT_EQ(broken->GetChildDialog(), nullptr);
    EXPECT_TRUE(log.Contains("Error: Profiles dialog can't create the dialog profilenewdlg of missing.xml."));
    EXPECT_TRUE(log.Contains("Error: Profiles dialog can't create the dialog label of label.xml."));
}

namespace {

// The options layout with every required child and all four checkboxes the tests use.
constexpr char16_t kOptions[] =
    u"<optionsdlg><button name=\"OkButton\"/><label name=\"TitleLabel\"/><label name=\"MusicLabel\"/>"
    u"<label name=\"SoundLabel\"/><slider name=\"MusicSlider\"/><slider name=\"SoundSlider\"/>"
    u"<checkbox name=\"WinModeCheckbox\"/><checkbox name=\"WideScreenCheckbox\"/>"
    u"<checkbox name=\"HelpCheckbox\"/><checkbox name=\"CursorCheckbox\"/></optionsdlg>";

} // namespace

// The dialog shows the configuration; every change is written to it and saved to disk (at the end
// of a slider drag, on a checkbox, and on OK for what is left).
TEST_F(GameDialogsTest, TheOptionsDialogWritesAndSavesEverySetting) {
    // The configuration is changed before the dialog opens, so the music slider shows 40 from it.
    LLF::XmlElement* root = game->GetGameConfig().GetRoot();
    root->FindElement(u"config/audio/music")->FindAttribute(u"volume")->SetValue(u"40");
    auto* d = Open<OptionsDialog>(kOptions);
    ASSERT_NE(d, nullptr);
    auto* music = static_cast<Slider*>(d->FindChild(u"MusicSlider"));
    auto* sound = static_cast<Slider*>(d->FindChild(u"SoundSlider"));
    const auto* windowed = static_cast<Checkbox*>(d->FindChild(u"WinModeCheckbox"));
    EXPECT_FLOAT_EQ(music->GetValue(), 40);
    // The sound volume is left as loaded, which the slider shows as 100.
    EXPECT_FLOAT_EQ(sound->GetValue(), 100);
    EXPECT_TRUE(windowed->IsChecked());
    EXPECT_FALSE(windowed->IsEnabled()); // the application allows no window mode before it starts

    // Reads game.xml from the user folder on disk at each call, so it shows what was saved and not
    // what is held in memory; a missing attribute reads as "".
    const auto saved = [&](const char16_t* path, const char16_t* name) {
        LLF::XmlDoc doc;
        EXPECT_TRUE(doc.Load(game->GetUserDataFolder() + u"game.xml"));
        return LLF::ToUtf8(WString(doc.GetRoot()->GetAttributeByPath(path, name, u"").GetValue()));
    };
    // SetValue and NotifyValue apply the value to the game at once; saving waits for the end of
    // the drag sent below.
    music->SetValue(25);
    music->NotifyValue();
    EXPECT_FLOAT_EQ(game->GetMusicVolume(), 25);
    // The message a slider sends when a drag ends, sent here by hand; after it the file holds 25.
    music->Send(Message(music, SLIDER_MSG_DRAG_END));
    EXPECT_EQ(saved(u"config/audio/music", u"volume"), "25");

    auto* cursor = static_cast<Checkbox*>(d->FindChild(u"CursorCheckbox"));
    // A checkbox applies and saves its setting on the click itself, with no OK needed.
    cursor->Click();
    EXPECT_TRUE(cursor->IsChecked());
    EXPECT_TRUE(game->IsUsingCustomCursor());
    EXPECT_EQ(saved(u"config/game/cursor", u"useCustom"), "true");
    // Help starts switched on, so one click saves "false".
    static_cast<Checkbox*>(d->FindChild(u"HelpCheckbox"))->Click();
    EXPECT_EQ(saved(u"config/game/help", u"showTips"), "false");

    sound->SetValue(60); // a wheel turn: no drag end
    sound->NotifyValue();
    // OK saves what was changed without a drag end: the sound volume, 60.
    d->GetOkButton()->Click();
    EXPECT_FALSE(OnLayer(d));
    EXPECT_EQ(saved(u"config/audio/sound", u"volume"), "60");
    EXPECT_EQ(heard.Count(d, DIALOG_MSG_CLOSED), 1u);
}

// Cancel puts back everything changed while the dialog was open, applied and saved; the language
// button goes round the languages the game offers, and the dialog's own texts follow at once.
TEST_F(GameDialogsTest, TheOptionsDialogCancelPutsBackWhatChangedTheLanguageToo) {
    WriteFileBytes(data.File("scripts/strings.xml"), // UTF-8 with its mark
                   "\xEF\xBB\xBF<game><vars><var name=\"language\" value=\"english\"/><var name=\"locale\" "
                   "value=\"en\"/>"
                   "<var name=\"languages\" value=\"english french\"/>"
                   "<var name=\"language_name_english\" value=\"English\"/>"
                   "<var name=\"language_name_french\" value=\"Français\"/>"
                   "<var name=\"button_cancel\" value=\"Cancel\"/></vars></game>");
    // The French strings, read when the language button moves to french.
    WriteFileBytes(data.File("scripts/strings_french.xml"),
                   "<game><vars><var name=\"language\" value=\"french\"/><var name=\"locale\" value=\"fr\"/>"
                   "<var name=\"button_cancel\" value=\"Annuler\"/></vars></game>");
    // The layout grows from kOptions: the string variables are included right after the opening
    // tag, the extra buttons and a player checkbox go before the closing tag.
    WString layout = kOptions;
    layout.insert(layout.find(u'>') + 1,
                  u"<vars><include file=\"scripts/strings.xml\" path=\"game/vars\"/></vars>");
    layout.insert(layout.rfind(u"</optionsdlg>"),
                  u"<button name=\"CancelButton\" text=\"#button_cancel;\"/><button name=\"LanguageButton\"/>"
                  u"<checkbox name=\"RelaxedCheckbox\" playerSetting=\"relaxed\"/>");
    // Written to a file so the dialog is made from it the way the game makes it; SetLayoutFile
    // below names that file to the dialog.
    WriteFileBytes(data.File("options.xml"), LLF::ToUtf8(layout));
    // The configuration is loaded again now that the string files exist in the data folder.
    ASSERT_TRUE(game->LoadConfigDocs());
    // A current player makes the player-setting checkbox usable, so its change can be put back.
    game->SetCurrentProfile(u"ANNA");
    EXPECT_EQ(game->GetLanguage(), u"english");
    // Music at 40 before opening is the value Cancel has to put back.
    game->GetGameConfig()
        .GetRoot()
        ->FindElement(u"config/audio/music")
        ->FindAttribute(u"volume")
        ->SetValue(u"40");

    // An empty path makes the file's root element the control.
    std::unique_ptr<Control> made = ControlFactory::GetInstance().CreateFromFile(u"options.xml", u"");
    ASSERT_NE(dynamic_cast<OptionsDialog*>(made.get()), nullptr);
    auto* d = static_cast<OptionsDialog*>(game->GetGameLayer()->AddChild(std::move(made)));
    d->AddReceiver(&heard);
    d->SetLayoutFile(u"options.xml", u"");
    // The text of any child that has one, buttons and labels alike.
    const auto text = [&](const char16_t* name) {
        return LLF::ToUtf8(dynamic_cast<TextProperty*>(d->FindChild(name))->GetText());
    };
    const auto saved = [&](const char16_t* path, const char16_t* name) {
        LLF::XmlDoc doc;
        EXPECT_TRUE(doc.Load(game->GetUserDataFolder() + u"game.xml"));
        return LLF::ToUtf8(WString(doc.GetRoot()->GetAttributeByPath(path, name, u"").GetValue()));
    };
    // The button shows the language's display name from language_name_english, not its key.
    EXPECT_EQ(text(u"LanguageButton"), "English");
    EXPECT_EQ(text(u"CancelButton"), "Cancel");

    auto* music = static_cast<Slider*>(d->FindChild(u"MusicSlider"));
    music->SetValue(25);
    music->NotifyValue();
    music->Send(Message(music, SLIDER_MSG_DRAG_END));
    static_cast<Checkbox*>(d->FindChild(u"CursorCheckbox"))->Click();
    static_cast<Checkbox*>(d->FindChild(u"HelpCheckbox"))->Click();
    static_cast<Checkbox*>(d->FindChild(u"RelaxedCheckbox"))->Click();
    // The button moves to the next entry of "languages": english is followed by french.
    d->GetLanguageButton()->Click();
    EXPECT_EQ(game->GetLanguage(), u"french");
    EXPECT_EQ(text(u"LanguageButton"), "Français");
    EXPECT_EQ(text(u"CancelButton"), "Annuler");
    // The new language is saved at once, so Cancel must save the old one back.
    EXPECT_EQ(saved(u"config/game", u"language"), "french");
    EXPECT_EQ(saved(u"config/audio/music", u"volume"), "25");
    // The cursor change really took effect, so seeing it off after Cancel is meaningful.
    ASSERT_TRUE(game->IsUsingCustomCursor());

    // Cancel puts back language, volume, cursor, help and the player's setting, applies and saves
    // them, then closes the dialog.
    d->GetCancelButton()->Click();
    EXPECT_FALSE(OnLayer(d));
    EXPECT_EQ(heard.Count(d, DIALOG_MSG_CLOSED), 1u);
    EXPECT_EQ(game->GetLanguage(), u"english");
    EXPECT_EQ(game->GetStringVar(u"button_cancel"), u"Cancel");
    EXPECT_FLOAT_EQ(game->GetMusicVolume(), 40);
    EXPECT_FALSE(game->IsUsingCustomCursor());
    EXPECT_EQ(saved(u"config/game", u"language"), "english");
    EXPECT_EQ(saved(u"config/audio/music", u"volume"), "40");
    EXPECT_EQ(saved(u"config/game/cursor", u"useCustom"), "false");
    EXPECT_EQ(saved(u"config/game/help", u"showTips"), "true");
    WString relaxed;
    // A Player made from the name reads the profile, where the setting stands at "false" again.
    EXPECT_TRUE(Player(u"ANNA").GetVar(kPlayerSettingsPath, u"relaxed", relaxed));
    EXPECT_EQ(relaxed, u"false");
}

// A checkbox with a "playerSetting" is the current player's own choice: the options dialog shows
// it (disabled without a player) and writes it into that player's profile, saved; the new-player
// dialog gives it to the player it creates; another player keeps its own.
TEST_F(GameDialogsTest, PlayerSettingBoxesBelongToThePlayer) {
    // The player checkbox goes at the end of each layout, before its closing tag.
    WString options = kOptions;
    options.insert(options.rfind(u"</optionsdlg>"),
                   u"<checkbox name=\"RelaxedCheckbox\" playerSetting=\"relaxed\"/>");
    WString profileNew = kProfileNew;
    profileNew.insert(profileNew.rfind(u"</profilenewdlg>"),
                      u"<checkbox name=\"RelaxedCheckbox\" playerSetting=\"relaxed\"/>");
    // The player's "relaxed" value read from profiles.xml on disk: "(no file)" without the file,
    // "(no player)" without that name, "-" when the player has no such value.
    const auto saved = [&](const char16_t* player) {
        LLF::XmlDoc doc;
        if (!doc.Load(game->GetGlobalDataFolder() + u"profiles.xml"))
            return std::string("(no file)");
        for (const LLF::XmlElement* p : doc.GetRoot()->FindChild(u"profiles")->Children())
            if (const LLF::XmlAttribute* n = p->FindAttribute(u"name"); n && n->GetValue() == player)
                return LLF::ToUtf8(
                    WString(p->GetAttributeByPath(kPlayerSettingsPath, u"relaxed", u"-").GetValue()));
        return std::string("(no player)");
    };
    const auto box = [](Control* d) { return static_cast<Checkbox*>(d->FindChild(u"RelaxedCheckbox")); };

    auto* d = Open<OptionsDialog>(options);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(box(d), nullptr);
    EXPECT_FALSE(box(d)->IsEnabled()); // no player yet
    d->GetOkButton()->Click();
    // ANNA becomes current, so a newly opened options dialog enables the box.
    game->SetCurrentProfile(u"ANNA");
    d = Open<OptionsDialog>(options);
    EXPECT_TRUE(box(d)->IsEnabled());
    EXPECT_FALSE(box(d)->IsChecked());
    // The click saves at once into ANNA's profile, before OK.
    box(d)->Click();
    EXPECT_EQ(saved(u"ANNA"), "true");
    d->GetOkButton()->Click();
    // A new dialog reads the saved value back, so the box opens checked.
    d = Open<OptionsDialog>(options);
    EXPECT_TRUE(box(d)->IsChecked());
    d->GetOkButton()->Click();
    game->FlushDeleteLater();

    // ZED is created with the box ticked and BEA without; each is current once created.
    for (const char16_t* name : {u"ZED", u"BEA"}) {
        auto* n = Open<ProfileNewDialog>(profileNew);
        ASSERT_NE(n, nullptr);
        // `name` is a pointer, so it is compared as a string view; == on two pointers would
        // compare addresses.
        if (name == std::u16string_view(u"ZED"))
            box(n)->Click();
        n->GetNameEdit()->SetText(name);
        n->GetOkButton()->Click();
        game->FlushDeleteLater();
    }
    EXPECT_EQ(saved(u"ZED"), "true");
    EXPECT_EQ(saved(u"BEA"), "false");
    // Creating ZED and BEA leaves ANNA's own choice untouched.
    EXPECT_EQ(saved(u"ANNA"), "true");
    d = Open<OptionsDialog>(options); // BEA's
    EXPECT_FALSE(box(d)->IsChecked());
}

namespace {

// The game's own data folder, with its pictures, fonts and sounds loaded.
class ShippedDialogsTest : public GameDialogsTest {
protected:
    // Pictures, fonts and sounds need their codecs and sound components, registered once for the
    // suite on top of the prototypes.
    static void SetUpTestSuite() {
        GameDialogsTest::SetUpTestSuite();
        LLF::EngineParts::RegisterImageCodecs();
        LLF::EngineParts::RegisterFontCodecs();
        LLF::EngineParts::RegisterSoundComponents();
    }
    void SetUp() override {
        GameDialogsTest::SetUp();
        LLF::SoundSettings silent;
        silent.preferAudible = false;
        // Without a sound driver the sound group cannot load, so setup stops here.
        ASSERT_TRUE(LLF::EngineParts::ChooseSoundDriver(silent));
        // Images start the GUI group and fonts and sounds join it, then LoadNow loads the whole
        // group at once.
        AssetsLoader& loader = game->GetAssetsLoader();
        ASSERT_TRUE(loader.SetGroupFromFile(u"scripts/images.xml", u"GUI"));
        ASSERT_TRUE(loader.AddGroupFromFile(u"scripts/fonts.xml", u"GUI"));
        ASSERT_TRUE(loader.AddGroupFromFile(u"scripts/sounds.xml", u"GUI"));
        const bool loaded = loader.LoadNow();
        // When loading fails every captured line is reported before the assert stops the test; on
        // success the log is cleared, so tests see only their own lines.
        for (const auto& line : log.Lines())
            if (!loaded)
                ADD_FAILURE() << line;
        ASSERT_TRUE(loaded);
        log.Clear();
    }
    void TearDown() override {
        // Teardown runs in reverse of setup: assets, then the sound driver, then the base fixture.
        game->GetAssetsLoader().UnloadGroups();
        LLF::EngineParts::ReleaseSoundDriver();
        GameDialogsTest::TearDown();
    }
    // The base SetUp changes into this folder, so the game's relative script paths resolve against
    // its data.
    WString DataFolder() const override { return LLF::FromUtf8(GAME_DATA_DIR); }
    // The shipped layout at `path` of `file`, from the source tree.
    std::unique_ptr<Dialog> Shipped(const char* file, const char16_t* path) {
        // The layout is read from the source tree's scripts folder; an empty path means the file's
        // root element.
        std::unique_ptr<Control> c = ControlFactory::GetInstance().CreateFromFile(
            LLF::FromUtf8(std::string(GAME_SCRIPTS_DIR) + file), path);
        // A file that fails to load or makes something other than a dialog gives null.
        if (!c || !c->Is<Dialog>())
            return nullptr;
        return std::unique_ptr<Dialog>(static_cast<Dialog*>(c.release()));
    }
};

} // namespace

// Every dialog layout the game ships loads through the factory, valid, with the parts the code
// looks up, and without a line in the log.
TEST_F(ShippedDialogsTest, EveryShippedDialogLoadsWithoutAnError) {
    struct Case {
        const char* file;
        const char16_t* path;
        const char* kind;
        std::vector<const char16_t*> parts;
    };
    // dlg_message.xml holds two message dialogs under different branches, one with Cancel and one
    // without.
    const std::vector<Case> cases = {
        {"dialogs/dlg_message.xml", u"game/message/messagedlg", "MessageDialog", {u"TextLabel", u"OkButton"}},
        {"dialogs/dlg_message.xml",
         u"game/profiledelete/messagedlg",
         "MessageDialog",
         {u"TextLabel", u"OkButton", u"CancelButton"}},
        {"dialogs/dlg_entername.xml", u"", "EnterNameDialog", {u"CaptionLabel", u"NameEdit", u"OkButton"}},
        {"dialogs/dlg_profilenew.xml", u"", "ProfileNewDialog", {u"ErrorLabelEmpty", u"ErrorLabelExists"}},
        {"dialogs/dlg_profilenewmm.xml", u"", "ProfileNewDialog", {u"ErrorLabelEmpty", u"ErrorLabelExists"}},
        {"dialogs/dlg_profiles.xml",
         u"",
         "ProfilesDialog",
         {u"ProfilesListbox", u"CreateButton", u"DeleteButton"}},
        {"dialogs/dlg_options.xml", u"", "OptionsDialog", {u"MusicSlider", u"CursorCheckbox", u"OkButton"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + LLF::ToUtf8(c.path));
        log.Clear();
        std::unique_ptr<Dialog> d = Shipped(c.file, c.path);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->IsKindOf(c.kind));
        EXPECT_TRUE(d->IsValid());
        for (const char16_t* part : c.parts)
            EXPECT_NE(d->FindChild(part), nullptr) << LLF::ToUtf8(part);
        // The frame is the very picture the images manager holds under "dialog_frame", compared by
        // address.
        EXPECT_EQ(d->GetImage(), LLF::ImagesManager::GetInstance().Find(u"dialog_frame"));
        // gtest evaluates the streamed message only on failure, so front() is read only when there
        // is at least one line.
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    }

    // The tip window is the game's own dialog type; its layout loads as a plain dialog here, and
    // the template of its texts as a label.
    LLF::XmlDoc doc;
    ASSERT_TRUE(doc.Load(LLF::FromUtf8(std::string(GAME_SCRIPTS_DIR) + "dialogs/dlg_tutorial.xml")));
    LLF::XmlElement* tip = doc.GetRoot()->FindElement(u"game/gametutorialdlg");
    ASSERT_NE(tip, nullptr);
    // The renamed element lives only in this loaded copy; the file on disk is not changed.
    tip->SetName(u"dialog");
    log.Clear();
    std::unique_ptr<Control> plain = ControlFactory::GetInstance().Create(tip);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain->FindChild(u"ShowTutorsCheckbox"), nullptr);
    // Made from a "dialog" element, the control is a plain Dialog and answers GetOkButton.
    EXPECT_NE(static_cast<Dialog*>(plain.get())->GetOkButton(), nullptr);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

// The options and players dialogs drawn over a plain picture on the software renderer once their
// show effect has run: the frame is drawn at the dialog's size, everything around it is dimmed.
// With DIALOG_SHOTS_DIR set the pictures are also written there as PNG files.
TEST_F(ShippedDialogsTest, ShippedDialogsDrawFramedOverADimmedScreen) {
    LLF::RenderSystemSoftware& r = LLF::RenderSystemSoftware::GetInstance();
    LLF::RenderSettings settings;
    settings.filtering = false;
    settings.vsync = false;
    ASSERT_TRUE(r.Init(settings));
    LLF::RendersManager::GetInstance().SetCurrent(&r);
    // Three players give the profiles dialog a filled list to draw.
    for (const char16_t* name : {u"ANNA", u"BEN", u"CARL"})
        game->SetCurrentProfile(name);
    Control& root = game->GetRootControl();
    // A full-screen 800 x 600 control of one colour, so the dimmed value at the corner is known.
    Control* background = game->GetGameLayer()->AddChild(FwTest::MakeControl(u"bg", 0, 0, 800, 600));
    background->SetDefCtrlColor(LLF::Color(90, 140, 170, 255));
    struct Case {
        const char* file;
        const char* shot;
    };
    for (const Case& c : {Case{"dialogs/dlg_options.xml", "dialog_options.png"},
                          Case{"dialogs/dlg_profiles.xml", "dialog_profiles.png"}}) {
        SCOPED_TRACE(c.file);
        Dialog* d = game->GetGameLayer()->AddChild(Shipped(c.file, u""));
        ASSERT_NE(d, nullptr);
        // Five frames of 100 each let the show effect run through before the frame is drawn.
        for (int i = 0; i < 5; ++i)
            FwTest::Frame(root, 100);
        ASSERT_TRUE(r.BeginFrame());
        r.Clear(LLF::Color(0, 0, 0, 255), true, true);
        root.Draw(&r, nullptr);
        // The framebuffer is row-major at 800 pixels a row; the mask keeps the three colour bytes.
        const auto at = [&](int x, int y) {
            return r.GetFramebuffer()[size_t(y) * 800 + size_t(x)] & 0xffffff;
        };
        // The corner is outside every dialog; `inside` lies at the dialog's horizontal centre, 40
        // below its top, on the dialog itself.
        const uint32_t corner = at(2, 2),
                       inside = at(int(d->GetPos().x) + d->GetSize().x / 2, int(d->GetPos().y) + 40);
        r.EndFrame();
        std::unique_ptr<LLF::Image> shot(r.GrabScreen());
        // The background under black at 110 of 255.
        for (const auto& [shift, value] : {std::pair{16, 90}, std::pair{8, 140}, std::pair{0, 170}})
            EXPECT_NEAR(int((corner >> shift) & 0xff), value * 145 / 255, 1);
        EXPECT_NE(inside, corner);
        // The picture is written only when the variable is set and the grab gave an image.
        if (const char* dir = std::getenv("DIALOG_SHOTS_DIR"); dir && shot) {
            EXPECT_TRUE(LLF::ImagesManager::GetInstance().SaveImage(
                shot.get(), LLF::FromUtf8(std::string(dir) + "/" + c.shot)));
        }
        // The dialog leaves the layer before the next case, so only one dialog dims the screen at
        // a time.
        game->GetGameLayer()->RemoveChild(d);
    }
    // The renderer is unset as the current one before it is shut down.
    LLF::RendersManager::GetInstance().SetCurrent(nullptr);
    r.Shutdown();
}
