// A designer's session in the in-game editor, played through the headless driver on a copy of
// the data folder: the edited dialog saved to a new file, loaded by the game itself, and compared
// with the original; a string and an image added in the list editors; the game untouched after
// the editor closes.
#include "tests/tools/gamedriver/DriverRun.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using DriverTest::DriverRun;
using DriverTest::RunDriver;
using LLFTest::ReadFileBytes;
using LLFTest::TempDir;
namespace fs = std::filesystem;

// The lines of an XML file with the differences in spelling alone taken out: the editor writes a
// byte-order mark, CR LF line ends and a space before each tag's end, a person usually none.
std::vector<std::string> Lines(std::string text) {
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    std::erase(text, '\r');
    text = std::regex_replace(text, std::regex(" +(/?>)"), "$1");
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The game layer of a control tree dump as names and visibility, one per line (positions move
// with the animations).
std::string GameLayerShape(const std::string& tree) {
    const std::string game = tree.substr(0, tree.find("\nEDITOR"));
    return std::regex_replace(game, std::regex(R"( \(-?[0-9.]+,-?[0-9.]+\))"), "");
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

TEST(EditorSession, ADesignerEditsADialogAndTheListsAndTheGameReadsTheResult) {
    TempDir home, work;
    const std::string data = work.Path() + "data/";
    fs::copy(GAME_DATA_DIR, data, fs::copy_options::recursive);
    const std::string shots = SCREENS_DIR, dialogs = data + "scripts/dialogs/";
    fs::create_directories(shots);
    std::string script = ReadFileBytes(EDITOR_SESSION_SCRIPT);
    ASSERT_FALSE(script.empty());
    script = Replace(Replace(script, "@SHOTS@/", shots), "@TREES@/", work.Path());

    const DriverRun run = RunDriver(home, script, data, 16);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.log.find("Error"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("WARNING: Some"), std::string::npos) << "leak report";

    // The saved dialog differs from the original in the moved, renamed and resized label and the
    // added button only; its comment, variables and include came through.
    const std::vector<std::string> original = Lines(ReadFileBytes(dialogs + "dlg_options.xml")),
                                   edited = Lines(ReadFileBytes(dialogs + "dlg_options_edited.xml"));
    ASSERT_EQ(edited.size(), original.size() + 1);
    std::vector<std::string> changed;
    for (size_t i = 0, j = 0; i < original.size(); ++i, ++j) {
        if (edited[j] != original[i] && original[i] == "</optionsdlg>")
            changed.push_back(edited[j++]); // the added button, last of the dialog
        if (edited[j] != original[i])
            changed.push_back(edited[j]);
    }
    ASSERT_EQ(changed.size(), 2u) << ReadFileBytes(dialogs + "dlg_options_edited.xml");
    EXPECT_NE(changed[0].find(
                  R"(<label name="MusicLabel" style="caption" pos="60,99" size="150,40" text="Volume"/>)"),
              std::string::npos)
        << changed[0];
    EXPECT_NE(changed[1].find(R"(<button name="" size="100,30" pos="43,433" text="Sample text"/>)"),
              std::string::npos)
        << changed[1];
    EXPECT_TRUE(fs::exists(dialogs + "dlg_options.xml")); // the loaded file itself was not written

    // The list editors saved the documents the game reads, each keeping the last version.
    const std::string strings = ReadFileBytes(data + "scripts/strings.xml");
    EXPECT_NE(strings.find(R"(<var name="test_added" value="Added in the editor")"), std::string::npos);
    EXPECT_TRUE(fs::exists(data + "scripts/strings.xml.bak"));
    const std::string images = ReadFileBytes(data + "scripts/images.xml");
    const size_t gui = images.find("<GUI"),
                 added = images.find(R"(<image name="test_image" src="images/particles/coin.png")"),
                 guiEnd = images.find("</GUI>");
    EXPECT_TRUE(gui < added && added < guiEnd) << images;
    EXPECT_TRUE(fs::exists(data + "scripts/images.xml.bak"));

    // The game as it was before the editor opened.
    const std::string before = ReadFileBytes(work.File("before.txt"));
    ASSERT_NE(before.find("RRMainMenu"), std::string::npos) << before;
    EXPECT_EQ(GameLayerShape(ReadFileBytes(work.File("after.txt"))), GameLayerShape(before));

    // The game opens its options dialog from the edited file: the label moved, the button is there.
    fs::copy_file(dialogs + "dlg_options_edited.xml", dialogs + "dlg_options.xml",
                  fs::copy_options::overwrite_existing);
    const DriverRun again =
        RunDriver(home,
                  "wait 300\nkey Space\nwait 300\nkey Space\nwait 300\nkey Space\nwaitfor MM_STATE_MENU\n"
                  "wait 500\nmove 400 551\nclick 400 551\nwait 1500\nscreenshot " +
                      shots + "editor_16_options_in_game.png\ndumptree " + work.File("options.txt") + "\n",
                  data, 16);
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(again.log.find("Error"), std::string::npos) << again.log;
    const std::string options = ReadFileBytes(work.File("options.txt"));
    EXPECT_NE(options.find("MusicLabel (60,99)"), std::string::npos) << options;
    EXPECT_NE(options.find(" (43,433)"), std::string::npos) << options;
}
