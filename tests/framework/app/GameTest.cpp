// The game object without a window: its documents and profiles on disk, and the routing of the
// window's input into the control tree (hover, drag, popup). End-to-end runs through the real
// window and renderer are in tests/tools/gamedriver.
#include "framework/app/Game.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/platform/AppWindow.h"
#include "engine/xml/XmlDoc.h"
#include "framework/core/StateMachine.h"
#include "tests/support/TestSupport.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

using LLF::Message;
using LLF::PointF;
using LLF::WString;
using LLFTest::LogCapture;
using LLFTest::ManualClock;
using LLFTest::ReadFileBytes;
using LLFTest::TempDir;
using LLFTest::WriteFileBytes;
namespace fs = std::filesystem;

// A control that counts the hooks the game calls.
class Probe : public HLF::Control {
public:
    // Places a named control at a given position and size within its parent.
    explicit Probe(const char16_t* name, float x, float y, int w, int h) {
        SetName(name);
        SetPos(x, y);
        SetSize(w, h);
    }
    void OnMouseHover() override { ++hovers; }
    // Each drag hook counts itself and then runs Control's own handling, so dragging still moves
    // the control.
    void OnDragBegin(LLF::Point mouse) override {
        ++dragBegins;
        Control::OnDragBegin(mouse);
    }
    // The delta is recorded before the optional throw, so the test also sees the call that failed.
    void OnDrag(LLF::Point mouse, PointF delta) override {
        deltas.push_back(delta);
        if (throwOnDrag)
            throw std::runtime_error("broken control");
        Control::OnDrag(mouse, delta);
    }
    void OnDragEnd() override {
        ++dragEnds;
        Control::OnDragEnd();
    }
    void Update(uint32_t dt) override {
        // Throws before Control::Update, so the children of this control are not updated in that
        // frame.
        if (throwOnUpdate)
            throw std::runtime_error("update failed");
        Control::Update(dt);
    }
    int hovers = 0, dragBegins = 0, dragEnds = 0;
    bool throwOnDrag = false, throwOnUpdate = false;
    std::vector<PointF> deltas;
};

// Each test runs with the current directory in a fresh temporary folder, so the game's relative
// paths such as scripts/ land there. Exceptions are rethrown, and the user data folder starts
// empty. TearDown turns rethrowing off, destroys the game and only then restores the old
// directory.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldDir_ = LLF::OS_GetCurrentDir();
        ASSERT_TRUE(LLF::OS_SetCurrentDir(data.WPath()));
        game = std::make_unique<HLF::Game>();
        // A static setting that lasts across tests, so TearDown turns it off again.
        HLF::Game::SetRethrowExceptions(true);
        std::error_code ec;
        // The error_code overload, so a folder that is not there yet does not throw.
        fs::remove_all(UserFolder(), ec);
        fs::create_directories(UserFolder());
    }
    void TearDown() override {
        HLF::Game::SetRethrowExceptions(false);
        // The game is destroyed while the temporary folder is still the current directory.
        game.reset();
        LLF::OS_SetCurrentDir(oldDir_);
    }
    // Callers append file names directly, so the folder string ends with its separator.
    std::string UserFolder() const { return LLF::ToUtf8(game->GetUserDataFolder()); }
    // A failed load is a non-fatal failure that names the path, and the document is returned
    // either way.
    std::unique_ptr<LLF::XmlDoc> Read(const std::string& path) {
        auto doc = std::make_unique<LLF::XmlDoc>();
        EXPECT_TRUE(doc->Load(LLF::FromUtf8(path))) << path;
        return doc;
    }
    // Builds a message from the app window with the code, button and position, and routes it into
    // the game as window input would.
    void Input(int code, int x, int y, int button = LLF::INPUT_MOUSE_LEFT) {
        game->ReceiveMsg(Message(&LLF::AppWindow::GetInstance(), code, button, x, y));
    }
    // Mouse moves carry no button.
    void Move(int x, int y) { Input(LLF::MSG_MOUSE_MOVE, x, y, 0); }

    // Time is moved only by hand through Advance, which the hover tests use.
    ManualClock clock;
    TempDir data;
    LogCapture log;
    std::unique_ptr<HLF::Game> game;

private:
    WString oldDir_;
};

// LoadConfigDocs in an empty folder writes every default document. Five asset lists each hold only
// a how-to comment. game.xml gets its default settings, with no enableConsole attribute.
// splash.xml and strings.xml are written, and profiles.xml goes in the user folder.
TEST_F(GameTest, AnEmptyFolderGetsEveryDefaultDocument) {
    ASSERT_TRUE(game->LoadConfigDocs());

    struct AssetList {
        const char* file;
        const char* root;
        const char* comment;
    };
    for (const AssetList& a : {AssetList{"images.xml", "game/assets", "How to add an image: "},
                               AssetList{"sounds.xml", "game/assets", "How to add a sound: "},
                               AssetList{"musics.xml", "game/assets", "How to add a music: "},
                               AssetList{"fonts.xml", "game/assets", "How to add a font: "},
                               AssetList{"styles.xml", "game/styles", "How to add a style: "}}) {
        auto doc = Read(data.File(std::string("scripts/") + a.file));
        const LLF::XmlElement* root = doc->GetRoot()->FindElement(LLF::FromUtf8(a.root));
        ASSERT_NE(root, nullptr) << a.file;
        ASSERT_EQ(root->GetChildCount(), 1u) << a.file;
        EXPECT_TRUE(root->GetChildAt(0)->IsComment());
        // rfind(prefix, 0) == 0 checks that the comment starts with the how-to text.
        EXPECT_EQ(LLF::ToUtf8(WString(root->GetChildAt(0)->GetText())).rfind(a.comment, 0), 0u) << a.file;
    }

    auto config = Read(data.File("scripts/game.xml"));
    struct Value {
        const char16_t* path;
        const char16_t* name;
        const char16_t* value;
    };
    // The default "(missing)" makes an absent attribute show as a mismatch rather than as an empty
    // value.
    for (const Value& v :
         {Value{u"config/info", u"icon", u"images/game.ico"}, Value{u"config/video", u"windowed", u"true"},
          Value{u"config/video", u"vsync", u"true"}, Value{u"config/video/normal", u"width", u"800"},
          Value{u"config/video/wide", u"width", u"960"}, Value{u"config/audio/music", u"volume", u"100"},
          Value{u"config/audio/sound", u"volume", u"100"}, Value{u"config/game/help", u"showTips", u"true"},
          Value{u"config/game/gameplay", u"difficulty", u"0"},
          Value{u"config/game/cursor", u"useCustom", u"false"},
          Value{u"config/game/cursor", u"assetName", u"CURSORS"}})
        EXPECT_EQ(WString(config->GetRoot()->GetAttributeByPath(v.path, v.name, u"(missing)").GetValue()),
                  v.value)
            << LLF::ToUtf8(v.path) << " " << LLF::ToUtf8(v.name);
    EXPECT_EQ(config->GetRoot()->FindElement(u"config/game")->FindAttribute(u"enableConsole"), nullptr);

    auto splash = Read(data.File("scripts/splash.xml"));
    EXPECT_EQ(WString(splash->GetRoot()->GetAttributeByPath(u"splash", u"fadeColor", u"").GetValue()),
              u"0,0,0");
    auto strings = Read(data.File("scripts/strings.xml"));
    const LLF::XmlElement* var = strings->GetRoot()->FindElement(u"game/vars/var");
    ASSERT_NE(var, nullptr);
    EXPECT_EQ(WString(var->GetAttribute(u"value", u"").GetValue()), u"english");
    // The profiles go into the user folder, not into scripts/ with the shipped documents.
    auto profiles = Read(UserFolder() + "profiles.xml");
    EXPECT_NE(profiles->GetRoot()->FindChild(u"profiles"), nullptr);

    // The title falls back to the name when the strings have no "gamename".
    EXPECT_EQ(game->GetStringVar(u"gamename"), u"");
    // The missing var is also logged as an error.
    EXPECT_TRUE(log.Contains("Error: Can't find string var with name \"gamename\""));
}

// For each language a new Game loads a strings.xml naming it. French groups digits with U+202F and
// English uses commas. An unknown language formats as English.
TEST_F(GameTest, TheLanguageChoosesTheDigitSeparator) {
    struct Case {
        const char* language;
        const char16_t* expected;
    };
    for (const Case& c : {Case{"french", u"1\u202F234\u202F567"}, Case{"english", u"1,234,567"},
                          Case{"klingon", u"1,234,567"}}) {
        fs::create_directories(data.File("scripts"));
        WriteFileBytes(data.File("scripts/strings.xml"),
                       std::string("<game><vars><var name=\"language\" value=\"") + c.language +
                           "\"/></vars></game>");
        game = std::make_unique<HLF::Game>();
        game->LoadConfigDocs();
        EXPECT_EQ(game->FormatNumber(1234567), c.expected) << c.language;
    }
    // game is still the klingon one here, which formats as English.
    EXPECT_EQ(game->FormatNumber(-1000), u"-1,000");
    EXPECT_EQ(game->FormatNumber(999), u"999");
}

// The language: the system's on a first start (LC_ALL, else LC_MESSAGES, else LANG), the saved
// choice after that; its texts first and the base texts for what it does not translate, in the
// code and in every document parsed after the switch; numbers written its way.
TEST_F(GameTest, TheLanguageComesFromTheSystemThenTheSettingsAndFallsBackToTheBaseTexts) {
    fs::create_directories(data.File("scripts"));
    WriteFileBytes(data.File("scripts/strings.xml"),
                   "<game><vars><var name=\"language\" value=\"english\"/><var name=\"locale\" value=\"en\"/>"
                   "<var name=\"languages\" value=\"english french\"/><var name=\"hello\" value=\"Hello\"/>"
                   "<var name=\"bye\" value=\"Bye\"/></vars></game>");
    WriteFileBytes(data.File("scripts/strings_french.xml"),
                   "<game><vars><var name=\"language\" value=\"french\"/><var name=\"locale\" value=\"fr\"/>"
                   "<var name=\"hello\" value=\"Bonjour\"/></vars></game>");
    // The three locale variables are saved and restored after the loop, so the process environment
    // is the same after the test.
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> kept;
    for (const char* name : names)
        kept.push_back(std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
    struct Case {
        const char* values[3]; // LC_ALL, LC_MESSAGES, LANG; null unsets
        const char16_t* language;
    };
    // An empty LC_ALL counts as unset and LANG fr_CA decides. LC_MESSAGES comes before LANG. An
    // LC_ALL of C gives English even with a French LANG. German is not offered, so it falls back
    // to English, as does no variable at all.
    for (const Case& c :
         {Case{{nullptr, nullptr, "fr_FR.UTF-8"}, u"french"}, Case{{"", nullptr, "fr_CA"}, u"french"},
          Case{{nullptr, "fr_BE@euro", "en_GB.UTF-8"}, u"french"},
          Case{{"C", nullptr, "fr_FR.UTF-8"}, u"english"},
          Case{{nullptr, nullptr, "de_DE.UTF-8"}, u"english"},
          Case{{nullptr, nullptr, nullptr}, u"english"}}) {
        for (int i = 0; i < 3; ++i)
            c.values[i] ? setenv(names[i], c.values[i], 1) : unsetenv(names[i]);
        // The user folder is wiped for each case, so no saved choice overrides the system locale.
        fs::remove_all(UserFolder());
        fs::create_directories(UserFolder());
        game = std::make_unique<HLF::Game>();
        ASSERT_TRUE(game->LoadConfigDocs());
        EXPECT_EQ(game->GetLanguage(), c.language) << (c.values[2] ? c.values[2] : "(no LANG)");
    }
    for (int i = 0; i < 3; ++i)
        kept[i] ? setenv(names[i], kept[i]->c_str(), 1) : unsetenv(names[i]);

    // French now: its text, the English one where it has none, in the code and in a layout.
    EXPECT_EQ(game->GetLanguages(), (std::vector<WString>{u"english", u"french"}));
    ASSERT_TRUE(game->SetLanguage(u"french"));
    EXPECT_EQ(game->GetStringVar(u"hello"), u"Bonjour");
    EXPECT_EQ(game->GetStringVar(u"bye"), u"Bye");
    // GetStringVarOr returns the given fallback for an unknown var.
    EXPECT_EQ(game->GetStringVarOr(u"nothing", u"as written"), u"as written");
    HLF::XmlDocEx layout;
    // The layout includes the base strings, yet #hello; resolves to the French text and #bye; to
    // the base one.
    ASSERT_TRUE(layout.Parse(u"<game><vars><include file=\"scripts/strings.xml\" path=\"game/vars\"/></vars>"
                             u"<label text=\"#hello; #bye;\"/></game>"));
    EXPECT_EQ(WString(layout.GetRoot()->GetAttributeByPath(u"game/label", u"text", u"").GetValue()),
              u"Bonjour Bye");
    EXPECT_EQ(game->FormatNumber(12345), u"12\u202F345");
    // French percent: a comma for the decimal and U+202F before the sign.
    EXPECT_EQ(game->FormatPercent(12.5), u"12,5\u202F%");

    // The choice is kept in the settings and wins over the system at the next start.
    ASSERT_TRUE(game->SaveConfig());
    setenv("LC_ALL", "en_US.UTF-8", 1);
    game = std::make_unique<HLF::Game>();
    ASSERT_TRUE(game->LoadConfigDocs());
    // LC_ALL is restored right after the load that read it.
    kept[0] ? setenv("LC_ALL", kept[0]->c_str(), 1) : unsetenv("LC_ALL");
    EXPECT_EQ(game->GetLanguage(), u"french");

    // A language the game does not offer, or one whose document is gone, changes nothing.
    log.Clear();
    EXPECT_FALSE(game->SetLanguage(u"klingon"));
    EXPECT_TRUE(log.Contains("Error: The language \"klingon\" is not offered."));
    // With the French document removed, switching back to French fails and English stays, with its
    // texts and its number format.
    fs::remove(data.File("scripts/strings_french.xml"));
    ASSERT_TRUE(game->SetLanguage(u"english"));
    EXPECT_FALSE(game->SetLanguage(u"french"));
    EXPECT_EQ(game->GetLanguage(), u"english");
    EXPECT_EQ(game->GetStringVar(u"hello"), u"Hello");
    EXPECT_EQ(game->FormatPercent(12.5), u"12.5%");
}

// A truncated profiles.xml and game.xml in the user folder are both renamed to "<name>.corrupt-"
// plus digits, with their bytes kept. Each gets one "damaged" log line. The profiles start empty
// in a new file, and the music volume 40 comes from the shipped scripts/game.xml.
TEST_F(GameTest, UnreadableProfilesAndConfigurationAreMovedAsideNotOverwritten) {
    const std::string cut =
        "<?xml version=\"1.0\"?>\r\n<profiles>\r\n\t<profile name=\"Ann\">\r\n\t\t<scene id=";
    WriteFileBytes(UserFolder() + "profiles.xml", cut);
    WriteFileBytes(UserFolder() + "game.xml", "<config><video windowed=");
    fs::create_directories(data.File("scripts"));
    WriteFileBytes(data.File("scripts/game.xml"), "<config><audio><music volume=\"40\"/></audio></config>");

    game->LoadConfigDocs();

    std::vector<std::string> moved;
    for (const auto& entry : fs::directory_iterator(UserFolder()))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
            moved.push_back(entry.path().filename().string());
    // Sorted, so the game.xml entry comes before the profiles.xml one.
    std::sort(moved.begin(), moved.end());
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[0].rfind("game.xml.corrupt-", 0), 0u);
    EXPECT_EQ(moved[1].rfind("profiles.xml.corrupt-", 0), 0u);
    // substr(21) skips "profiles.xml.corrupt-" (12 + 9 characters); the rest must match the digit
    // pattern.
    EXPECT_TRUE(LLFTest::MatchesDigits(moved[1].substr(21), "99999999-999999")) << moved[1];
    EXPECT_EQ(ReadFileBytes(UserFolder() + moved[1]), cut);
    EXPECT_EQ(log.Count("is damaged and can't be read"), 2u);

    // A fresh profiles file; the configuration falls back to the shipped one.
    EXPECT_TRUE(game->GetProfileNames().empty());
    EXPECT_NE(Read(UserFolder() + "profiles.xml")->GetRoot()->FindChild(u"profiles"), nullptr);
    EXPECT_FLOAT_EQ(game->GetMusicVolume(), 40.0f);
}

// A well-formed file with no profiles child is handled like a damaged one: it is moved aside and a
// new file is made.
TEST_F(GameTest, AProfilesFileWithoutAProfilesListIsKeptAside) {
    WriteFileBytes(UserFolder() + "profiles.xml", "<players><player name=\"Ann\"/></players>");
    game->LoadConfigDocs();
    size_t moved = 0;
    for (const auto& entry : fs::directory_iterator(UserFolder()))
        moved += entry.path().filename().string().rfind("profiles.xml.corrupt-", 0) == 0;
    EXPECT_EQ(moved, 1u);
    EXPECT_NE(Read(UserFolder() + "profiles.xml")->GetRoot()->FindChild(u"profiles"), nullptr);
}

// The player's documents in every state of the main file and its last copy ("<name>.bak", kept
// by every save): what loads, what the log says, what is kept aside, and that the two saves that
// follow never put an empty document in the place of a good copy.
TEST_F(GameTest, ADamagedOrMissingPlayerDocumentIsRestoredFromItsLastGoodCopy) {
    // Both documents go through all nine combinations of main and .bak states. Each case checks
    // which source loaded, the single log line that names the document, the files moved aside, and
    // what .bak holds after two saves.
    enum class F { Good, Damaged, Missing };
    struct Doc {
        const char* file;
        std::string good, copy, damaged;
        // What the game took from the document: the profile names, or the player and the volume.
        std::function<std::string(HLF::Game&)> seen;
        // The same read from a file on disk.
        std::function<std::string(const LLF::XmlDoc&)> held;
        std::string fromMain, fromCopy, fresh;
    };
    // Joins the profile names as "name;", and gives "" for a null list.
    const auto names = [](const LLF::XmlElement* profiles) {
        std::string all;
        for (size_t i = 0; profiles && i < profiles->GetChildCount(); ++i)
            all += LLF::ToUtf8(WString(profiles->GetChildAt(i)->GetAttribute(u"name", u"").GetValue())) + ";";
        return all;
    };
    // The current player named in the settings.
    const auto player = [](const LLF::XmlElement* root) {
        return LLF::ToUtf8(
            WString(root->GetAttributeByPath(u"config/game", u"currentProfile", u"").GetValue()));
    };
    // For game.xml, "Main/30" and "Copy/60" show the player and the volume from the file that
    // loaded. "/40" is a fresh start: no player and the shipped volume.
    const Doc docs[] = {
        {"profiles.xml", "<profiles><profile name=\"Main\"/></profiles>",
         "<profiles><profile name=\"Copy\"/></profiles>", "<profiles><profile name=\"Cu",
         [&](HLF::Game& g) { return names(g.GetProfilesConfig().GetRoot()->FindChild(u"profiles")); },
         [&](const LLF::XmlDoc& d) { return names(d.GetRoot()->FindChild(u"profiles")); }, "Main;", "Copy;",
         ""},
        // The settings name the current player: a restored copy keeps the player it names.
        {"game.xml", "<config><game currentProfile=\"Main\"/><audio><music volume=\"30\"/></audio></config>",
         "<config><game currentProfile=\"Copy\"/><audio><music volume=\"60\"/></audio></config>",
         "<config><game currentProfile=\"Ma",
         [&](HLF::Game& g) {
             const std::string name = LLF::ToUtf8(g.GetCurrentProfileName());
             // "(no profile)" marks a player that is named but has no profile element. The
             // profiles written below keep that from happening for Main and Copy.
             return name + (name.empty() || g.GetCurrentProfileElement() ? "" : "(no profile)") + "/" +
                    std::to_string(int(g.GetMusicVolume()));
         },
         [&](const LLF::XmlDoc& d) { return player(d.GetRoot()); }, "Main/30", "Copy/60", "/40"},
    };
    struct Case {
        F main, copy;
        const char* source; // "main", "copy" or "fresh"
        const char* line;   // the one log line, or none
        int movedAside;
    };
    const Case cases[] = {
        {F::Good, F::Good, "main", nullptr, 0},
        {F::Good, F::Damaged, "main", nullptr, 0},
        {F::Good, F::Missing, "main", nullptr, 0},
        {F::Damaged, F::Good, "copy",
         "Warning: * is damaged and can't be read. It was moved to *.corrupt-* and "
         "the last good copy *.bak is used instead.",
         1},
        {F::Damaged, F::Damaged, "fresh",
         "Error: * is damaged and can't be read. It was moved to *; its last copy "
         "*.bak is damaged as well and was moved to * and a new one is created.",
         2},
        {F::Damaged, F::Missing, "fresh",
         "Error: * is damaged and can't be read. It was moved to * and a new "
         "one is created.",
         1},
        {F::Missing, F::Good, "copy", "Warning: * is missing and the last good copy *.bak is used instead.",
         0},
        {F::Missing, F::Damaged, "fresh",
         "Error: * is missing; its last copy *.bak is damaged and was moved to "
         "* and a new one is created.",
         1},
        {F::Missing, F::Missing, "fresh", nullptr, 0},
    };
    // Glob match in which '*' matches any text. The first literal part must start the line, and
    // the later parts must follow in order. The tail must end the line.
    const auto matches = [](const std::string& line, const std::string& pattern) {
        // '*' stands for any text.
        size_t at = 0, from = 0;
        for (size_t star; (star = pattern.find('*', from)) != std::string::npos; from = star + 1) {
            const std::string part = pattern.substr(from, star - from);
            // The from == 0 check anchors only the first part. A pattern that starts with '*' has
            // an empty first part, found at 0.
            if ((at = line.find(part, at)) == std::string::npos || (from == 0 && at != 0))
                return false;
            at += part.size();
        }
        const std::string tail = pattern.substr(from);
        // The length check keeps the tail from overlapping text that an earlier part already
        // matched.
        return line.size() >= at + tail.size() &&
               line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
    };
    fs::create_directories(data.File("scripts"));
    // The shipped settings give the fresh volume of 40.
    WriteFileBytes(data.File("scripts/game.xml"), "<config><audio><music volume=\"40\"/></audio></config>");
    for (const Doc& doc : docs)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(doc.file) + " main " + std::to_string(int(c.main)) + " copy " +
                         std::to_string(int(c.copy)));
            // Reset first, so the old game is gone before the new one is built and the folder is
            // wiped.
            game.reset();
            game = std::make_unique<HLF::Game>();
            fs::remove_all(UserFolder());
            fs::create_directories(UserFolder());
            const std::string path = UserFolder() + doc.file;
            if (std::string(doc.file) == "game.xml") // both players exist: only the settings differ
                WriteFileBytes(UserFolder() + "profiles.xml",
                               "<profiles><profile name=\"Main\"/><profile name=\"Copy\"/></profiles>");
            // A missing state writes no file.
            const auto put = [](const std::string& to, F state, const std::string& good,
                                const std::string& bad) {
                if (state != F::Missing)
                    WriteFileBytes(to, state == F::Good ? good : bad);
            };
            put(path, c.main, doc.good, doc.damaged);
            put(path + ".bak", c.copy, doc.copy, doc.damaged);
            // Cleared after the setup, so only the load's log lines are counted.
            log.Clear();

            ASSERT_TRUE(game->LoadConfigDocs());

            const std::string source = c.source;
            const std::string expected = source == "main"   ? doc.fromMain
                                         : source == "copy" ? doc.fromCopy
                                                            : doc.fresh;
            EXPECT_EQ(doc.seen(*game), expected);
            size_t documentLines = 0;
            for (const std::string& line : log.Lines())
                if (line.find(path) != std::string::npos) {
                    ++documentLines;
                    EXPECT_TRUE(c.line && matches(line, c.line)) << line;
                }
            EXPECT_EQ(documentLines, c.line ? 1u : 0u);
            // Every damaged file that was read is kept aside as it was.
            int moved = 0;
            for (const auto& entry : fs::directory_iterator(UserFolder()))
                if (entry.path().filename().string().rfind(std::string(doc.file) + ".", 0) == 0 &&
                    entry.path().string().find(".corrupt-") != std::string::npos) {
                    ++moved;
                    EXPECT_EQ(ReadFileBytes(entry.path().string()), doc.damaged);
                }
            EXPECT_EQ(moved, c.movedAside);

            // Two saves: the last copy then holds what was loaded, never an empty stand-in for a
            // good document.
            ASSERT_TRUE(game->SaveConfig());
            ASSERT_TRUE(game->SaveConfig());
            LLF::XmlDoc copy;
            ASSERT_TRUE(copy.Load(LLF::FromUtf8(path + ".bak")));
            const std::string held = doc.held(copy);
            // For profiles the copy holds the same names that were loaded. For the settings only
            // the player is compared: empty for a fresh start.
            if (std::string(doc.file) == "profiles.xml")
                EXPECT_EQ(held, expected);
            else
                EXPECT_EQ(held, source == "fresh" ? "" : source == "main" ? "Main" : "Copy");
        }
}

// The temporary files of saves that were interrupted go at the next start; nothing else does.
TEST_F(GameTest, StaleTemporaryFilesOfInterruptedSavesAreRemovedAtStart) {
    // Files named "<name>.tmp-" plus six letters or digits and an hour old are removed at start.
    // Shorter or longer suffixes, an underscore, a bare ".tmp-" name, a recent file, a folder and
    // a symlink are kept. The link's target is not touched.
    const std::string folder = UserFolder();
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    const char* stale[] = {"profiles.xml.tmp-Ab12Cd", "game.xml.tmp-000000", "shot_0003.png.tmp-zZzZzZ"};
    for (const char* name : stale) {
        WriteFileBytes(folder + name, "<profiles>");
        fs::last_write_time(folder + name, old);
    }
    // Not ours, or not stale: other names, a folder, a link, and one written half a minute ago
    // (a save may still be writing it).
    const char* kept[] = {
        "notes.tmp",   "profiles.xml.tmp-Ab12C", "profiles.xml.tmp-Ab12Cde", "profiles.xml.tmp-Ab_2Cd",
        ".tmp-Ab12Cd", "game.xml.tmp-NewOne"};
    for (const char* name : kept) {
        WriteFileBytes(folder + name, "x");
        // Only this kept file is recent; all the others are an hour old.
        fs::last_write_time(folder + name, std::string(name) == "game.xml.tmp-NewOne"
                                               ? fs::file_time_type::clock::now() - std::chrono::seconds(30)
                                               : old);
    }
    fs::create_directories(folder + "saves.xml.tmp-Folder");
    fs::last_write_time(folder + "saves.xml.tmp-Folder", old);
    WriteFileBytes(data.File("elsewhere"), "keep me");
    // The link points outside the user folder, and its target must keep its content.
    fs::create_symlink(data.File("elsewhere"), folder + "link.xml.tmp-Linked");

    ASSERT_TRUE(game->LoadConfigDocs());

    for (const char* name : stale)
        EXPECT_FALSE(fs::exists(folder + name)) << name;
    for (const char* name : kept)
        EXPECT_TRUE(fs::exists(folder + name)) << name;
    EXPECT_TRUE(fs::is_directory(folder + "saves.xml.tmp-Folder"));
    EXPECT_TRUE(fs::is_symlink(folder + "link.xml.tmp-Linked"));
    EXPECT_EQ(ReadFileBytes(data.File("elsewhere")), "keep me");
    // One summary line with the count of the three removed files.
    EXPECT_EQ(log.Count("Removed 3 temporary file(s) left by interrupted saves from "), 1u);
    // Nothing is left to remove, so a direct call returns 0.
    EXPECT_EQ(game->RemoveInterruptedSaves(), 0u);
}

// SetCurrentProfile adds each new name to the list. A new game restores Bob as current, with his
// element. Deleting a name succeeds once and returns false the second time.
TEST_F(GameTest, ProfilesAreKeptAcrossRuns) {
    game->LoadConfigDocs();
    game->SetCurrentProfile(u"Ann");
    game->SetCurrentProfile(u"Bob");
    EXPECT_EQ(game->GetProfileNames(), (std::vector<WString>{u"Ann", u"Bob"}));

    game = std::make_unique<HLF::Game>();
    game->LoadConfigDocs();
    EXPECT_EQ(game->GetCurrentProfileName(), u"Bob");
    ASSERT_NE(game->GetCurrentProfileElement(), nullptr);
    EXPECT_TRUE(game->DeleteProfile(u"Ann"));
    EXPECT_FALSE(game->DeleteProfile(u"Ann"));
    EXPECT_EQ(game->GetProfileNames(), (std::vector<WString>{u"Bob"}));
}

// A window (not draggable) holding a draggable panel whose handle passes drags on, and a
// draggable box beside them.
// A state machine that records its updates and its destruction.
class CountingMachine : public HLF::StateMachine {
public:
    // destroyed is optional; when given, it is set to true by the destructor.
    explicit CountingMachine(bool* destroyed = nullptr) : destroyed_(destroyed) {}
    ~CountingMachine() override {
        if (destroyed_)
            *destroyed_ = true;
    }
    void Update(uint32_t) override { ++updates; }
    int updates = 0;

private:
    bool* destroyed_;
};

// A machine set with SetCurrentStateMachine is updated each frame but not owned. Setting null
// stops the updates. embedded lives on the stack, so destroying the game must leave it alone.
TEST_F(GameTest, TheGameUpdatesAnEmbeddedScriptWithoutOwningIt) {
    game->OnActivate();
    CountingMachine embedded;
    game->SetCurrentStateMachine(&embedded);
    game->UpdateFrame(10);
    EXPECT_EQ(embedded.updates, 1);
    game->SetCurrentStateMachine(nullptr);
    game->UpdateFrame(10);
    EXPECT_EQ(embedded.updates, 1);
    game->SetCurrentStateMachine(&embedded);
    game.reset(); // must not delete the embedded machine
    EXPECT_EQ(embedded.updates, 1);
}

// An adopted machine is owned by the game. Setting another current machine deletes it at once, and
// the game's destruction deletes the one adopted last.
TEST_F(GameTest, AnAdoptedScriptIsDeletedWhenReplacedOrAtShutdown) {
    bool firstGone = false, secondGone = false;
    game->AdoptStateMachine(std::make_unique<CountingMachine>(&firstGone));
    CountingMachine embedded;
    game->SetCurrentStateMachine(&embedded);
    EXPECT_TRUE(firstGone);
    game->AdoptStateMachine(std::make_unique<CountingMachine>(&secondGone));
    EXPECT_FALSE(secondGone);
    game.reset();
    EXPECT_TRUE(secondGone);
}

// Positions are relative to the parent: the handle covers 60–110 on both axes in window
// coordinates, which the handle tests rely on. The box, at 500–550 by 100–150, is outside the
// window control.
class GameInputTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        game->OnActivate();
        window = game->GetGameLayer()->Add<Probe>(u"window", 0, 0, 400, 400);
        box = game->GetGameLayer()->Add<Probe>(u"box", 500, 100, 50, 50);
        panel = window->Add<Probe>(u"panel", 50, 50, 200, 200);
        handle = panel->Add<Probe>(u"handle", 10, 10, 50, 50);
        panel->SetDraggable(true);
        handle->SetPassDragToParent(true);
        box->SetDraggable(true);
    }
    Probe *window, *panel, *handle, *box;
};

// Hover fires once when the mouse has rested kHoverDelayMs, and not again while it stays. After a
// one-pixel move, 2000 ms is not enough and 2500 ms is.
TEST_F(GameInputTest, HoverFiresOnceAfterTheMouseRests) {
    Move(510, 110);
    EXPECT_EQ(game->GetMouseOverControl(), box);
    clock.Advance(HLF::Game::kHoverDelayMs - 1);
    game->Update();
    EXPECT_EQ(box->hovers, 0);
    clock.Advance(1);
    game->Update();
    clock.Advance(10000);
    game->Update();
    EXPECT_EQ(box->hovers, 1);

    // Moving restarts the wait.
    Move(520, 120);
    clock.Advance(2000);
    game->Update();
    Move(521, 120);
    clock.Advance(2000);
    game->Update();
    EXPECT_EQ(box->hovers, 1);
    clock.Advance(500);
    game->Update();
    EXPECT_EQ(box->hovers, 2);
}

// A press and release in place starts no drag. After a press, the first move only begins the drag.
// The next move drags by (525 − 515, 130 − 112) = (10, 18), so the box goes from (500, 100) to
// (510, 118). Release ends the drag and clears the drag target.
TEST_F(GameInputTest, ADragBeginsOnTheFirstMoveAfterThePress) {
    // Press and release in place: no drag.
    Move(510, 110);
    Input(LLF::MSG_MOUSE_DOWN, 510, 110);
    Input(LLF::MSG_MOUSE_UP, 510, 110);
    EXPECT_EQ(box->dragBegins, 0);
    EXPECT_EQ(box->GetPos(), PointF(500, 100));

    Input(LLF::MSG_MOUSE_DOWN, 510, 110);
    Move(515, 112); // begins, does not move
    EXPECT_EQ(box->dragBegins, 1);
    EXPECT_TRUE(box->deltas.empty());
    EXPECT_EQ(box->GetPos(), PointF(500, 100));
    Move(525, 130); // drags by the movement since the first move
    ASSERT_EQ(box->deltas.size(), 1u);
    EXPECT_EQ(box->deltas[0], PointF(10, 18));
    EXPECT_EQ(box->GetPos(), PointF(510, 118));
    Input(LLF::MSG_MOUSE_UP, 525, 130);
    EXPECT_FALSE(box->IsDragging());
    EXPECT_EQ(game->GetDragTarget(), nullptr);
}

// The handle passes the drag up to the panel, the nearest draggable control above it; the window
// is not draggable. The move from (75, 75) to (85, 95) moves the panel by (10, 20) to (60, 70).
// Only the panel gets a drag begin.
TEST_F(GameInputTest, PassDragToParentMovesTheHighestDraggableAncestor) {
    Move(70, 70); // on the handle
    ASSERT_EQ(game->GetMouseOverControl(), handle);
    Input(LLF::MSG_MOUSE_DOWN, 70, 70);
    Move(75, 75);
    Move(85, 95);
    Input(LLF::MSG_MOUSE_UP, 85, 95);
    EXPECT_EQ(panel->GetPos(), PointF(60, 70));
    EXPECT_EQ(window->GetPos(), PointF(0, 0));
    EXPECT_EQ(handle->GetPos(), PointF(10, 10));
    EXPECT_EQ(panel->dragBegins, 1);
    EXPECT_EQ(window->dragBegins + handle->dragBegins, 0);
}

// Leaving the window moves nothing, keeps the drag and clears the mouse-over. On coming back, the
// delta runs from the last point inside, (512, 110), to (522, 115), so the box goes to (510, 105).
// Deactivating ends the drag once and clears both pointers, so later moves do not drag.
TEST_F(GameInputTest, LeavingTheWindowOrLosingFocusNeverStrandsADrag) {
    Move(510, 110);
    Input(LLF::MSG_MOUSE_DOWN, 510, 110);
    Move(512, 110);
    Move(-1, -1); // the pointer left the window
    EXPECT_EQ(box->GetPos(), PointF(500, 100));
    EXPECT_TRUE(box->IsDragging());
    EXPECT_EQ(game->GetMouseOverControl(), nullptr);
    EXPECT_EQ(game->GetMousePos(), PointF(-1, -1));
    Move(522, 115); // back in: the drag goes on from where it was
    EXPECT_EQ(box->GetPos(), PointF(510, 105));

    bool wait = false;
    game->OnDeactivate(wait);
    EXPECT_FALSE(box->IsDragging());
    EXPECT_EQ(box->dragEnds, 1);
    EXPECT_EQ(game->GetDragTarget(), nullptr);
    EXPECT_EQ(game->GetMouseOverControl(), nullptr);
    EXPECT_FALSE(box->IsMouseOver());
    game->OnActivate();
    Move(540, 140);
    EXPECT_EQ(box->GetPos(), PointF(510, 105));
}

// With rethrowing off, an exception in OnDrag is logged with the control's name and the drag
// target is cleared. Later moves do not call OnDrag again, so deltas keeps only the failing call.
TEST_F(GameInputTest, ABrokenOrDeletedControlIsNotCalledAgain) {
    HLF::Game::SetRethrowExceptions(false);
    box->throwOnDrag = true;
    Move(510, 110);
    Input(LLF::MSG_MOUSE_DOWN, 510, 110);
    Move(512, 110);
    Move(520, 110);
    EXPECT_TRUE(log.Contains("Error: Exception in bool Game::ReceiveMsg( const Message& msg ) Drag event. "
                             "broken control (control box)"));
    EXPECT_EQ(game->GetDragTarget(), nullptr);
    Move(530, 110);
    EXPECT_EQ(box->deltas.size(), 1u);

    ASSERT_EQ(game->GetMouseOverControl(), box);
    // Removing the control clears the game's mouse-over pointer, so the hover wait below cannot
    // reach it.
    game->GetGameLayer()->RemoveChild(box);
    EXPECT_EQ(game->GetMouseOverControl(), nullptr);
    clock.Advance(5000);
    game->Update(); // no hover on a deleted control
}

// With rethrowing on, one error line is logged at the frame boundary and the exception leaves
// UpdateFrame. With it off, the control tree logs a warning where it updates its children and the
// frame goes on.
TEST_F(GameInputTest, AnExceptionInAControlsUpdateIsReportedOnceWithTheControl) {
    handle->throwOnUpdate = true;
    // Rethrowing, as the tests and the game driver run: one line at the frame boundary, then the
    // frame fails.
    EXPECT_THROW(game->UpdateFrame(16), std::runtime_error);
    EXPECT_EQ(
        log.Count("Error: Unhandled exception in _rootCOntrol.Update(): update failed (control handle)"), 1u);
    EXPECT_FALSE(log.Contains("Exception caught in Control"));
    // The game itself logs at the nearest boundary and goes on with the frame.
    HLF::Game::SetRethrowExceptions(false);
    log.Clear();
    game->UpdateFrame(16);
    EXPECT_EQ(log.Count("Warning: Exception caught in Control::UpdateChilds. update failed (control handle)"),
              1u);
    EXPECT_FALSE(log.Contains("Unhandled exception"));
}

// A press inside the popup, on the handle, keeps it open. A press outside closes it, and a plain
// control is hidden by the close.
TEST_F(GameInputTest, AClickOutsideThePopupClosesIt) {
    game->SetPopup(panel);
    Move(70, 70); // the handle, inside the popup
    Input(LLF::MSG_MOUSE_DOWN, 70, 70);
    EXPECT_EQ(game->GetPopup(), panel);
    Move(510, 110);
    Input(LLF::MSG_MOUSE_DOWN, 510, 110);
    EXPECT_EQ(game->GetPopup(), nullptr);
    EXPECT_FALSE(panel->IsVisible());
}

// A popup that closes itself by leaving the tree, as a popup menu does.
class ClosingPopup : public Probe {
public:
    using Probe::Probe;
    // Counts the close and disposes of itself, so it leaves the tree.
    void ClosePopup() override {
        ++closes;
        HLF::Control::Dispose(this);
    }
    // Shared by every test, so each test that uses it sets it to 0 first.
    static inline int closes = 0;
};

// A press outside calls the popup's own ClosePopup, clears the game's popup and removes it from
// the layer. Setting a new popup while one is open closes the old one first.
TEST_F(GameInputTest, ClosingAPopupCallsItsOwnCloseOperation) {
    ClosingPopup::closes = 0;
    auto* popup = game->GetGameLayer()->Add<ClosingPopup>(u"popup", 600, 300, 100, 100);
    game->SetPopup(popup);
    Move(510, 110);
    Input(LLF::MSG_MOUSE_DOWN, 510, 110);
    EXPECT_EQ(ClosingPopup::closes, 1);
    EXPECT_EQ(game->GetPopup(), nullptr);
    EXPECT_EQ(game->GetGameLayer()->FindChild(u"popup"), nullptr);
    game->Update(); // the delete-later queue frees it

    auto* second = game->GetGameLayer()->Add<ClosingPopup>(u"second", 600, 300, 100, 100);
    game->SetPopup(second);
    game->SetPopup(panel); // replacing a popup closes the old one
    EXPECT_EQ(ClosingPopup::closes, 2);
    EXPECT_EQ(game->GetPopup(), panel);
}

} // namespace
