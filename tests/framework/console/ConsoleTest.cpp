// The developer console: registry and interpreter, typed input, built-in commands with a fake game,
// and the panel drawn by the software back-end.
#include "framework/console/Console.h"

#include "engine/core/EngineParts.h"
#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/fonts/FontsManager.h"
#include "engine/graphics/render/RenderSystemSoftware.h"
#include "engine/platform/AppWindow.h"
#include "engine/platform/SystemFonts.h"
#include "engine/xml/XmlDoc.h"
#include "framework/console/ConsoleFont.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

using namespace LLF;
using HLF::Console;
using HLF::ConsoleTreeNode;

namespace {

// A console of its own for every test (the game uses the single instance).
class TestConsole : public Console {};

class FakeHost : public HLF::IConsoleHost {
public:
    // The config carries enableConsole="true" only when enabled is true. The grave-key test builds
    // a host with false to check that the console then stays shut. EXPECT_TRUE on Parse makes a
    // malformed literal fail whichever test built the host.
    explicit FakeHost(bool enabled = true) {
        EXPECT_TRUE(config.Parse(enabled ? u"<config><game enableConsole=\"true\"/></config>"
                                         : u"<config><game/></config>"));
    }
    // The console reads its game settings from this root. The pointer belongs to config, so the
    // host must outlive any console it is attached to.
    const XmlElement* GetGameConfigRoot() const override { return config.GetRoot(); }
    // Each call appends, so a test reads the whole sequence of requests in order: true means
    // windowed and false means full screen.
    void SetWindowed(bool windowed) override { modes.push_back(windowed); }
    // The tree is returned by value, so a test can replace tree between dumptree calls and each
    // call sees the current one.
    std::vector<ConsoleTreeNode> GetControlTree() const override { return tree; }
    bool IsEditorInitialised() const override { return editorReady; }
    // Every attempt is counted. editorReady takes the value of editorInitWorks, so with
    // editorInitWorks false, IsEditorInitialised keeps reporting false after a failed init.
    bool InitEditor() override {
        ++editorInits;
        editorReady = editorInitWorks;
        return editorReady;
    }
    void OpenEditor() override { ++editorOpens; }
    void CloseEditor() override { ++editorCloses; }
    // This defaults to the placeholder so fixture tests need no real font. The panel test sets it
    // to nullptr so the console has to find a font by itself.
    Font* GetConsoleFont() override { return font; }

    XmlDoc config;
    std::vector<bool> modes;
    std::vector<ConsoleTreeNode> tree;
    bool editorReady = true, editorInitWorks = true;
    int editorInits = 0, editorOpens = 0, editorCloses = 0;
    // An empty Font owned by the host. Only its address is handed out.
    Font placeholder;
    Font* font = &placeholder;
};

// Builds a message with the main window as its sender. The console ignores input from any other
// sender, as the grave-key test shows, so every helper below goes through here.
Message Input(int code, int key, const WString& text = {}) {
    return Message(&AppWindow::GetInstance(), code, key, 0, 0, text);
}

// Sends a whole keystroke: key down carries the produced text and key up carries none. Some
// actions happen only on release (the grave key), so both halves are needed.
void Press(Console& c, int key, const WString& text = {}) {
    c.ReceiveMsg(Input(MSG_KEY_DOWN, key, text));
    c.ReceiveMsg(Input(MSG_KEY_UP, key));
}

// Types the text key by key as the window reports it (the key code and the character produced).
void Type(Console& c, const std::string& text) {
    // Each character maps to a key code. A blank gives KEY_SPACE, digits are offset from KEY_0,
    // and letters are lowercased and offset from KEY_A, so 'M' gives KEY_A + 12. Anything else
    // falls back to KEY_MINUS. This arithmetic assumes KEY_0..KEY_9 and KEY_A..KEY_Z are
    // consecutive. The character itself is always sent as the text, so 'M' still arrives as a
    // capital.
    for (char ch : text) {
        int key = KEY_MINUS;
        if (ch == ' ')
            key = KEY_SPACE;
        else if (std::isdigit(static_cast<unsigned char>(ch)))
            key = KEY_0 + (ch - '0');
        else if (std::isalpha(static_cast<unsigned char>(ch)))
            key = KEY_A + (std::tolower(static_cast<unsigned char>(ch)) - 'a');
        Press(c, key, WString(1, char16_t(ch)));
    }
}

// Types the line and submits it with Enter, as a user would. The line therefore goes through the
// key handler and history rather than straight to Execute.
void Enter(Console& c, const std::string& text) {
    Type(c, text);
    Press(c, KEY_ENTER);
}

// Each test gets a fresh host and console, opened before the body runs. Members are built in
// declaration order (log, host, console) and destroyed in reverse, so the console goes before the
// host it points to and the capture is live for both.
class ConsoleTest : public ::testing::Test {
protected:
    // Codecs are registered once per suite because the image and font commands load and save files
    // through them.
    static void SetUpTestSuite() {
        EngineParts::RegisterImageCodecs();
        EngineParts::RegisterFontCodecs();
    }
    // The host is attached before Open, so the console opens with a game already behind it. ASSERT
    // ends the test at once if the console stays closed, since every later step expects it to
    // accept input.
    void SetUp() override {
        console.SetHost(&host);
        console.Open();
        ASSERT_TRUE(console.IsOpen());
    }
    // Input logging is static and the close request belongs to the single window, so both outlive
    // a test. Tests switch logging on through commands and quit sets closeRequested, so both are
    // reset to keep later tests independent.
    void TearDown() override {
        Console::SetInputLogging(false);
        AppWindow::GetInstance().GetWindowData().closeRequested = false;
    }
    // Returns the current line as UTF-8 so it can be compared with narrow literals.
    std::string Current() const { return ToUtf8(console.GetCurrentLine()); }

    // Collects log lines printed during a test. Tests Clear it just before the step whose output
    // they check.
    LLFTest::LogCapture log;
    FakeHost host;
    TestConsole console;
};

} // namespace

// Words are split on blanks only: tabs stay inside a word, and leading, trailing or repeated
// blanks make no empty words. GetWord counts from 1, so word 2 of "  alias   q  exit " is "q".
// Index 0 or an index past the last word gives an empty string.
TEST(ConsoleWords, SplitAtBlanksOnly) {
    struct Case {
        const char16_t* line;
        int count;
        const char16_t* second;
    } cases[] = {
        {u"", 0, u""},        {u"     ", 0, u""}, {u"help", 1, u""}, {u"  alias   q  exit ", 3, u"q"},
        {u"a\tb c", 2, u"c"}, // a tab is an ordinary character
    };
    // The line is streamed into each failure message so a broken case names itself.
    for (const Case& c : cases) {
        EXPECT_EQ(HLF::GetWordsCount(c.line), c.count) << ToUtf8(c.line);
        EXPECT_EQ(HLF::GetWord(c.line, 2), WString(c.second)) << ToUtf8(c.line);
    }
    EXPECT_EQ(HLF::GetWord(u"a b", 0), u"");
    EXPECT_EQ(HLF::GetWord(u"a b", 9), u"");
}

// The shared instance is made on first access, and every later call returns the same object. It
// starts closed but shown, and already has the alias quit → exit.
TEST(ConsoleInstance, IsOneReceiverCreatedOnFirstUse) {
    Console& console = Console::GetInstance();
    EXPECT_EQ(&console, &Console::GetInstance());
    EXPECT_TRUE(console.IsKindOf("Console"));
    EXPECT_TRUE(console.IsKindOf("MessageReceiver"));
    EXPECT_FALSE(console.IsOpen());
    EXPECT_TRUE(console.IsShown());
    EXPECT_EQ(console.GetAlias(u"quit"), u"exit");
}

// A bare variable name first echoes the line and then prints the name and its value.
TEST_F(ConsoleTest, VariablesShowAndSetTheirValues) {
    EXPECT_TRUE(console.Execute(u"con_ColorBackground"));
    // ASSERT_GE guards the two index reads below.
    ASSERT_GE(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0], "con_ColorBackground");
    EXPECT_EQ(log.Lines()[1], "con_ColorBackground 96 96 96 240");

    // Each local is registered by address. The console writes through that pointer when a value is
    // set and reads it when printing, so these must live as long as the registrations are used.
    uint8_t c = 0;
    int32_t i = 0;
    float f = 0;
    bool b = false;
    WString s;
    Point p;
    PointF pf;
    Color colour;
    ASSERT_TRUE(console.RegisterVariable(u"v_char", HLF::CONSOLE_CHAR, &c));
    ASSERT_TRUE(console.RegisterVariable(u"v_int", HLF::CONSOLE_INT, &i));
    ASSERT_TRUE(console.RegisterVariable(u"v_float", HLF::CONSOLE_FLOAT, &f));
    ASSERT_TRUE(console.RegisterVariable(u"v_bool", HLF::CONSOLE_BOOL, &b));
    ASSERT_TRUE(console.RegisterVariable(u"v_string", HLF::CONSOLE_STRING, &s));
    ASSERT_TRUE(console.RegisterVariable(u"v_pointi", HLF::CONSOLE_POINTI, &p));
    ASSERT_TRUE(console.RegisterVariable(u"v_pointf", HLF::CONSOLE_POINTF, &pf));
    ASSERT_TRUE(console.RegisterVariable(u"v_color", HLF::CONSOLE_COLOR, &colour));
    // A duplicate name is refused with a warning, and so is a null address. Kind 8 is accepted at
    // registration and fails only when used, logging "Unknown command type." after the echo.
    EXPECT_FALSE(console.RegisterVariable(u"v_int", HLF::CONSOLE_INT, &i));
    EXPECT_TRUE(log.Contains("Warning: Console variable v_int already exists."));
    EXPECT_FALSE(console.RegisterVariable(u"v_none", HLF::CONSOLE_INT, nullptr));
    int unknownKind = 0;
    ASSERT_TRUE(console.RegisterVariable(u"v_other", 8, &unknownKind));
    log.Clear();
    EXPECT_TRUE(console.Execute(u"v_other 5"));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"v_other 5", "Unknown command type."}));

    // A char clamps to 0..255, so 300 gives 255 and -5 gives 0. An int reads only the first word,
    // and extra words are ignored. A float takes the leading number, so "2.5e1x" gives 25.
    console.Execute(u"v_char 300");
    EXPECT_EQ(c, 255);
    console.Execute(u"v_char -5");
    EXPECT_EQ(c, 0);
    console.Execute(u"v_char 65");
    console.Execute(u"v_int 123456789 ignored");
    console.Execute(u"v_float 2.5e1x");
    console.Execute(u"v_pointi 3");
    console.Execute(u"v_pointf -1.5 0.25");
    // Colour parts keep their low eight bits: 256 gives 0, -1 gives 255, 7 stays 7, and 511 gives
    // 255.
    console.Execute(u"v_color 256 -1 7 511");
    EXPECT_EQ(i, 123456789);
    EXPECT_FLOAT_EQ(f, 25.0f);
    EXPECT_EQ(p, Point(3, 0)); // a missing word reads as 0
    EXPECT_EQ(pf, PointF(-1.5f, 0.25f));
    EXPECT_EQ(colour, Color(0, 255, 7, 255)); // low eight bits

    // A bool is true for "true" in any case or for "1". Every other word, including "yes" and
    // "11", sets it to false.
    for (auto [word, expected] : {std::pair{u"TrUe", true},
                                  {u"1", true},
                                  {u"yes", false},
                                  {u"true", true},
                                  {u"0", false},
                                  {u"11", false}}) {
        console.Execute(u"v_bool " + WString(word));
        EXPECT_EQ(b, expected) << ToUtf8(word);
    }
    // A string takes everything after the name and one blank, also behind leading blanks.
    console.Execute(u"v_string  two  blanks ");
    // Exactly one blank after the name is dropped, so the second blank and the trailing blank stay
    // part of the value.
    EXPECT_EQ(s, u" two  blanks ");
    // Leading blanks before the name are skipped.
    console.Execute(u"   v_string x");
    EXPECT_EQ(s, u"x");

    log.Clear();
    for (const char16_t* name :
         {u"v_char", u"v_int", u"v_float", u"v_bool", u"v_string", u"v_pointi", u"v_pointf", u"v_color"})
        console.Execute(name, true);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"v_char 65", "v_int 123456789", "v_float 25.000000",
                                                     "v_bool false", "v_string x", "v_pointi 3 0",
                                                     "v_pointf -1.500000 0.250000", "v_color 0 255 7 255"}));
}

// Tab matches the fragment anywhere in a name, ignoring case, so "color" finds every con_Color
// name. With several matches it lists them under a heading and leaves the line exactly as typed.
TEST_F(ConsoleTest, TabCompletesOrListsMatchingNames) {
    Type(console, "color");
    log.Clear();
    Press(console, KEY_TAB);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "List of variables or commands that include \"color\":", "con_ColorBackground",
                               "con_ColorCurrentCommand", "con_ColorErrorText", "con_ColorHistoryText",
                               "con_ColorPrintLine", "con_ColorWarningText"}));
    EXPECT_EQ(Current(), "color");

    // An unknown command is logged as an error, is not added to history, and clears the line.
    Press(console, KEY_ENTER); // unknown: logged, not kept, line cleared
    EXPECT_TRUE(log.Contains("Error: Unknown command \"color\""));
    EXPECT_TRUE(console.GetHistory().empty());
    EXPECT_EQ(Current(), "");

    // With a single match, Tab replaces the line with the name in its registered case plus one
    // blank, so "videoM" becomes "videomode ". The Backspace that follows removes only that blank.
    Type(console, "videoM");
    Press(console, KEY_TAB);
    EXPECT_EQ(Current(), "videomode ");
    Press(console, KEY_BACKSPACE);
    EXPECT_EQ(Current(), "videomode");
    // Only the release of Enter is sent. The Tab lookup below reports "xyz" on its own, so
    // "videomode" was no longer on the line by then.
    console.ReceiveMsg(Input(MSG_KEY_UP, KEY_ENTER));
    Type(console, "xyz");
    Press(console, KEY_TAB);
    EXPECT_TRUE(log.Contains("No commands or variables found that include \"xyz\"."));
}

// Of the four submitted lines, only the two known commands reach history, oldest first. The
// unknown command and the blank line are dropped.
TEST_F(ConsoleTest, HistoryKeepsExecutedLinesAndWalksWithUpAndDown) {
    Enter(console, "help");
    Enter(console, "nosuchcommand");
    Enter(console, "   ");
    Enter(console, "enableinputlogging true");
    EXPECT_TRUE(console.IsInputLogging());
    EXPECT_EQ(console.GetHistory(), (std::vector<WString>{u"help", u"enableinputlogging true"}));

    log.Clear();
    // Up walks from the newest entry back and stops at the oldest. Down walks forward, and
    // stepping past the newest gives an empty line. Recalling entries logs nothing.
    Press(console, KEY_UP);
    EXPECT_EQ(Current(), "enableinputlogging true");
    Press(console, KEY_UP);
    Press(console, KEY_UP); // stays on the oldest
    EXPECT_EQ(Current(), "help");
    Press(console, KEY_DOWN);
    EXPECT_EQ(Current(), "enableinputlogging true");
    Press(console, KEY_DOWN);
    EXPECT_EQ(Current(), "");
    EXPECT_TRUE(log.Lines().empty());

    // A line of blanks is not executed and logs nothing.
    Enter(console, "  ");
    // Not even the echo is printed for a line of blanks.
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ConsoleTest, AliasesHideCommandsAndQuitClosesTheWindow) {
    // quit resolves through its alias to exit, which sets the window's close request. TearDown
    // clears the request again.
    EXPECT_TRUE(console.Execute(u"quit"));
    EXPECT_TRUE(AppWindow::GetInstance().GetWindowData().closeRequested);

    // help lists each command as its type followed by its name, for example "Color
    // con_ColorBackground". These lines come before "Aliases list:", and each alias then appears
    // as a name and target pair.
    console.Execute(u"help");
    const auto& lines = log.Lines();
    auto aliases = std::find(lines.begin(), lines.end(), "Aliases list:");
    ASSERT_NE(aliases, lines.end());
    EXPECT_EQ(*(aliases + 1), "quit exit");
    EXPECT_NE(std::find(lines.begin(), aliases, "Color con_ColorBackground"), aliases);

    int calls = 0;
    // An alias wins over a command of the same name, so greet runs enableinputlogging and the
    // lambda is not called. UnregisterCommand removes the alias first and returns true. The next
    // greet therefore reaches the command, which is still registered.
    ASSERT_TRUE(console.RegisterCommand(u"greet", [&](const WString&) { ++calls; }));
    console.Execute(u"alias greet enableinputlogging true");
    console.Execute(u"greet");
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(console.IsInputLogging());
    EXPECT_TRUE(console.UnregisterCommand(u"greet")); // the alias goes first
    console.Execute(u"greet");
    EXPECT_EQ(calls, 1);

    log.Clear();
    // An alias to itself is refused with an error and is not stored. An alias with only one word
    // reports that there are not enough parameters.
    console.Execute(u"alias same same");
    EXPECT_TRUE(log.Contains("Error: Infinite loop alias detected. Command \"alias same same\" ignored."));
    EXPECT_EQ(console.GetAlias(u"same"), u"");
    console.Execute(u"alias few");
    EXPECT_TRUE(log.Contains("Error: Not enough params in command \"alias few\""));
}

// ping → pong → ping is a two-step cycle, and "self" expands to a line that starts with itself.
// Both make Execute return false and log the loop error exactly once rather than once per step.
// "alias self self now" is accepted at setup, so this loop is caught only when the alias runs.
TEST_F(ConsoleTest, AliasLoopsAreCutOff) {
    for (const char16_t* setup : {u"alias ping pong", u"alias pong ping", u"alias self self now"})
        console.Execute(setup);
    for (const char16_t* line : {u"ping", u"self"}) {
        log.Clear();
        EXPECT_FALSE(console.Execute(line));
        EXPECT_EQ(log.Count("Error: Alias loop detected"), 1u) << ToUtf8(line);
    }
    // A chain that ends is followed.
    console.Execute(u"alias one two");
    // A chain that reaches a real command runs it: one → two → "enableinputlogging enable". The
    // word "enable" also switches logging on.
    console.Execute(u"alias two enableinputlogging enable");
    EXPECT_TRUE(console.Execute(u"one"));
    EXPECT_TRUE(console.IsInputLogging());
}

// The opener records each address it receives, and returns true so the console sees success.
TEST_F(ConsoleTest, OpenUrlHandsOnlyWebAndMailAddressesOn) {
    std::vector<WString> opened;
    console.SetUrlOpener([&](const WString& a) {
        opened.push_back(a);
        return true;
    });
    // Every refused argument logs the same error and never reaches the opener: other schemes,
    // plain paths, a word starting with a dash, and "http:" with nothing after it.
    for (const char16_t* refused : {u"file:///etc/passwd", u"FILE:/tmp/x", u"javascript:alert(1)",
                                    u"ftp://example.org/", u"/usr/bin/xterm", u"http:", u"-e"}) {
        log.Clear();
        console.Execute(u"openurl " + WString(refused));
        EXPECT_TRUE(log.Contains("Error: openurl opens only http, https and mailto addresses"))
            << ToUtf8(refused);
    }
    EXPECT_TRUE(opened.empty());
    // Schemes are matched without regard to case, and the address is passed on exactly as written,
    // capitals included.
    for (const char16_t* accepted :
         {u"http://example.org/a?b=c", u"HTTPS://example.org", u"mailto:crew@example.org"})
        console.Execute(u"openurl " + WString(accepted));
    EXPECT_EQ(opened, (std::vector<WString>{u"http://example.org/a?b=c", u"HTTPS://example.org",
                                            u"mailto:crew@example.org"}));
    log.Clear();
    // With no argument, openurl prints its usage.
    console.Execute(u"openurl");
    EXPECT_TRUE(log.Contains("Command openurl use: openurl url_path"));
}

// Each command given too few, too many or malformed words logs its usage or an error, yet Execute
// still returns true. Failure shows only in the log. A font size that is not a number, is negative
// or is 99999 is rejected the same way.
TEST_F(ConsoleTest, CommandsRefuseBadWordsWithTheirUsage) {
    struct Case {
        const char16_t* line;
        const char* logged;
    } cases[] = {
        {u"create", "Command create use: create object_type, where object_type can be font, etc."},
        {u"create font", "Command create use: create font src_path font_size charset dst_path"},
        {u"create font a.ttf 12", "Command create use: create font src_path font_size charset dst_path"},
        {u"create font a.ttf big english_charset out.xml", "Command create use: create font src_path"},
        {u"create font a.ttf -3 english_charset out.xml", "Command create use: create font src_path"},
        {u"create font a.ttf 99999 english_charset out.xml", "Command create use: create font src_path"},
        {u"create fontappend a.ttf", "Command create use: create fontappend src_path src_path2 dst_path"},
        {u"create fontappend missing1.ttf missing2.ttf out.xml", "Error: Can't load font \"missing1.ttf\""},
        {u"create font missing.ttf 12 english_charset out.xml", "Error: Can't load font \"missing.ttf\""},
        {u"imgutil", "bwtoalpha src dst - converts black and white image to alpha mask"},
        {u"imgutil bwtoalpha only.png", "Command imgutil use: imgutil action params. Possible actions:"},
        {u"imgutil bwtoalpha missing.png out.png", "Error: Can't load image \"missing.png\""},
        {u"load image", "Command load use: load object_type object_path object_id[optional]"},
        {u"getuniquesymbols", "Command getuniquesymbols use: getuniquesymbols folderwithtextfiles"},
        {u"getuniquesymbols a b c", "Command getuniquesymbols use: getuniquesymbols folderwithtextfiles"},
        {u"videomode", "Command videomode use: videomode mode"},
        {u"videomode sideways", "Error: Unknown mode in command \"videomode sideways\""},
        {u"editor", "Command editor use: editor action, where action can be open or close."},
        {u"enableinputlogging", "Command enableinputlogging use: enableinputlogging state"},
    };
    for (const Case& c : cases) {
        log.Clear();
        EXPECT_TRUE(console.Execute(c.line));
        EXPECT_TRUE(log.Contains(c.logged)) << ToUtf8(c.line);
    }
    // After all these failures, neither manager holds a font or an image, so failed loads leave
    // nothing registered.
    EXPECT_EQ(FontsManager::GetInstance().GetCount(), 0u);
    EXPECT_EQ(ImagesManager::GetInstance().GetCount(), 0u);
}

TEST_F(ConsoleTest, GameCommandsGoThroughTheHost) {
    // videomode ignores case. "full" asks for full screen (false), while "win" and "windowed" ask
    // for windowed (true).
    console.Execute(u"videomode FULL");
    console.Execute(u"videomode win");
    console.Execute(u"videomode Windowed");
    EXPECT_EQ(host.modes, (std::vector<bool>{false, true, true}));

    // With the editor not ready, "editor open" initialises it once and then opens it. The init
    // count staying at 1 shows that close does not initialise.
    host.editorReady = false;
    console.Execute(u"editor open");
    console.Execute(u"editor close");
    EXPECT_EQ(host.editorInits, 1);
    EXPECT_EQ(host.editorOpens, 1);
    EXPECT_EQ(host.editorCloses, 1);

    // In the dump, a node whose second field is true prints its name in quotes and one with false
    // prints it in brackets. Each level adds five blanks of indent, and the position prints as "(
    // x , y )".
    ConsoleTreeNode game{u"GAME", true, PointF(0, 0), {u"ModifierAlpha"}, {u"fade_in"}, {}};
    game.children.push_back({u"menu", true, PointF(10.5f, 20), {u"ModifierPos"}, {}, {}});
    game.children[0].children.push_back({u"button", false, PointF(1, 2), {}, {}, {}});
    host.tree = {game, {u"EDITOR", false, PointF(0, 0), {}, {}, {}}};

    log.Clear();
    console.Execute(u"dumptree", true);
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{std::string(62, '='), "Game controls tree dump:", "\"GAME\"( 0 , 0 )",
                                        "     \"menu\"( 10.5 , 20 )", "          [button]( 1 , 2 )",
                                        "[EDITOR]( 0 , 0 )", std::string(62, '=')}));
    log.Clear();
    // In the full form, each top-level node loses its position and prints its modifiers and
    // effects under headings, then its name again in brackets. Children print as in the plain
    // dump, so menu's modifier never appears.
    console.Execute(u"dumptree full", true);
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{
                  std::string(62, '='), "Game controls tree dump:", "\"GAME\"",
                  " -modifiers list:", " -ModifierAlpha", " -effects list:", " -fade_in", "[GAME]",
                  "     \"menu\"( 10.5 , 20 )", "          [button]( 1 , 2 )", "[EDITOR]",
                  " -modifiers list:", " -effects list:", "[EDITOR]", std::string(62, '=')}));
    log.Clear();
    // With three words the command falls back to the plain dump.
    console.Execute(u"dumptree full more", true); // the full form needs exactly two words
    EXPECT_TRUE(log.Contains("     \"menu\"( 10.5 , 20 )"));
    EXPECT_FALSE(log.Contains("-modifiers list:"));

    // Without a game the game's commands say so.
    console.SetHost(nullptr);
    // With the host removed, each game command logs the no-game error once.
    log.Clear();
    console.Execute(u"dumptree");
    console.Execute(u"videomode full");
    EXPECT_EQ(log.Count("Error: No game to run command"), 2u);
}

TEST_F(ConsoleTest, GraveKeyTogglesOnReleaseWhenTheGameEnablesIt) {
    console.Close();
    // Grave acts on release, not press. The "`" text carried by the key down is never inserted.
    console.ReceiveMsg(Input(MSG_KEY_DOWN, KEY_GRAVE, u"`"));
    EXPECT_FALSE(console.IsOpen());
    console.ReceiveMsg(Input(MSG_KEY_UP, KEY_GRAVE));
    EXPECT_TRUE(console.IsOpen());
    EXPECT_EQ(Current(), ""); // the key is never typed
    // Input from anything but the main window is ignored.
    MessageSender other;
    // A message from another sender is ignored, so the console stays open.
    console.ReceiveMsg(Message(&other, MSG_KEY_UP, KEY_GRAVE));
    EXPECT_TRUE(console.IsOpen());
    // A full press closes the console again.
    Press(console, KEY_GRAVE, u"`");
    EXPECT_FALSE(console.IsOpen());
    // While closed, typing goes nowhere.
    Type(console, "abc");
    // While closed, typed characters do not reach the line.
    EXPECT_EQ(Current(), "");

    // A second console whose host config lacks enableConsole stays closed on grave. With the flag
    // set but editor init failing, it still stays closed after exactly one init attempt. Opening
    // therefore needs the editor, and the console tries to initialise it when it is not ready.
    FakeHost disabled(false);
    TestConsole second;
    second.SetHost(&disabled);
    Press(second, KEY_GRAVE);
    EXPECT_FALSE(second.IsOpen());
    FakeHost noEditor;
    noEditor.editorReady = noEditor.editorInitWorks = false;
    second.SetHost(&noEditor);
    Press(second, KEY_GRAVE);
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(noEditor.editorInits, 1);
}

// GetBottomLine is the index of the line shown at the bottom, so five lines give 4. Here PageUp
// moves from 4 to 3, and while scrolled back a new line does not move the view. End returns to the
// newest line and follows again: seven lines give 6.
TEST_F(ConsoleTest, TheViewFollowsNewLinesUntilScrolledBack) {
    for (int i = 0; i < 5; ++i)
        console.AddLine(u"line");
    EXPECT_EQ(console.GetBottomLine(), 4);
    Press(console, KEY_PAGEUP);
    console.AddLine(u"line");
    EXPECT_EQ(console.GetBottomLine(), 3);
    Press(console, KEY_END);
    console.AddLine(u"line");
    EXPECT_EQ(console.GetBottomLine(), 6);
    // A wheel value of 4 scrolls back four lines, from 6 to 2. Large values clamp at 0 going back
    // and at the newest line (6) going forward.
    console.ReceiveMsg(Input(MSG_MOUSE_WHEEL, 4));
    EXPECT_EQ(console.GetBottomLine(), 2);
    console.ReceiveMsg(Input(MSG_MOUSE_WHEEL, 100));
    EXPECT_EQ(console.GetBottomLine(), 0);
    console.ReceiveMsg(Input(MSG_MOUSE_WHEEL, -100));
    EXPECT_EQ(console.GetBottomLine(), 6);
    Press(console, KEY_HOME);
    EXPECT_EQ(console.GetBottomLine(), 0);
    // PageDown from the top moves one line, from 0 to 1.
    Press(console, KEY_PAGEDOWN);
    EXPECT_EQ(console.GetBottomLine(), 1);
}

// The buffer grows to kMaxLines + kTrimLines. One more line drops the oldest kTrimLines at once,
// leaving kMaxLines + 1 lines.
TEST_F(ConsoleTest, AGameRunningForHoursKeepsOnlyTheNewestLines) {
    const size_t most = Console::kMaxLines + Console::kTrimLines;
    for (size_t i = 0; i < most; ++i)
        console.AddLine(u"line");
    EXPECT_EQ(console.GetLineCount(), most);
    EXPECT_EQ(console.GetBottomLine(), int(most) - 1);
    console.AddLine(u"the newest");
    EXPECT_EQ(console.GetLineCount(), Console::kMaxLines + 1);
    // A view following the newest line moves with the trim and stays on the new last index.
    EXPECT_EQ(console.GetBottomLine(), int(Console::kMaxLines)); // still on the newest
    // A view scrolled back to the oldest lines stays at the top when they go.
    Press(console, KEY_HOME);
    for (size_t i = 0; i < Console::kTrimLines; ++i)
        console.AddLine(u"line");
    EXPECT_EQ(console.GetBottomLine(), 0);
}

TEST_F(ConsoleTest, FileCommandsWriteTheirResults) {
    LLFTest::TempDir dir;
    // bwtoalpha: alpha = mean of red, green and blue; colour white; the result keeps its alpha.
    {
        // A 2×1 source: (30, 60, 91) averages 181 / 3, which gives 60 by integer division, and
        // white averages 255. The alpha channel of the source is 0, so the mask's alpha can come
        // only from the colour.
        Image grey(2, 1, IMGFORMAT_R8G8B8X8);
        grey.SetPixel(0, 0, Color(30, 60, 91, 0));
        grey.SetPixel(1, 0, Color(255, 255, 255, 0));
        ASSERT_TRUE(ImagesManager::GetInstance().SaveImage(&grey, dir.WFile("bw.png")));
    }
    console.Execute(u"imgutil bwtoalpha " + dir.WFile("bw.png") + u" " + dir.WFile("mask.png"));
    std::unique_ptr<Image> mask(
        ImagesManager::GetInstance().LoadImage(dir.WFile("mask.png"), {}, true, true));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->GetPixel(0, 0), Color(255, 255, 255, 60));
    EXPECT_EQ(mask->GetPixel(1, 0), Color(255, 255, 255, 255));

    // getuniquesymbols: first appearances over the folder's XML files, after the extra set.
    LLFTest::WriteFileBytes(dir.File("a.xml"), "\xEF\xBB\xBF<a x=\"\xC3\xA9\"/>\r\n");
    // The "ZZZ" in this .txt file must not appear in the result, which shows that only the XML
    // files are read.
    LLFTest::WriteFileBytes(dir.File("b.txt"), "ZZZ");
    // The extra set "ab" comes first. Each symbol from the XML is then added once, in first-seen
    // order, so the repeated "a" and quote are skipped. Blanks and line ends are not collected.
    // The output starts with the same three bytes that open a.xml.
    console.Execute(u"getuniquesymbols " + dir.WPath() + u" ab");
    EXPECT_EQ(LLFTest::ReadFileBytes(dir.File("UniqueSymbols.txt")), "\xEF\xBB\xBF"
                                                                     "ab<x=\"\xC3\xA9/>");

    // create font / fontappend with the system's DejaVu Sans.
    const WString dejavu = u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    log.Clear();
    // Size 16 with english_charset, written as XML. fontappend merges two sources, here the same
    // file twice, and both commands log success.
    console.Execute(u"create font " + dejavu + u" 16 english_charset " + dir.WFile("font.xml"));
    console.Execute(u"create fontappend " + dejavu + u" " + dejavu + u" " + dir.WFile("merged.xml"));
    EXPECT_EQ(log.Count("Font has been created."), 2u);
    std::unique_ptr<Font> made(
        FontsManager::GetInstance().LoadFont(dir.WFile("font.xml"), 0, {}, {}, true, true));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetGlyphs().size(), 64u); // A-Z, a-z, 0-9, ". !"
    // Making fonts from the console does not leave them registered in the manager.
    EXPECT_EQ(FontsManager::GetInstance().GetCount(), 0u);
}

TEST(ConsoleFont, SystemSansFontIsFoundThroughFontconfig) {
    // On this platform the lookup must give a non-empty path ending in ".ttf".
    const WString file = OS_FindSystemSansFont();
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.substr(file.size() - 4), u".ttf");
}

// Uses the software renderer so the test can read pixels from its framebuffer. Codecs are
// registered here because this test has no fixture, and vsync is off so frames do not wait.
TEST(ConsolePanel, DrawsLogLinesInTheirColours) {
    EngineParts::RegisterImageCodecs();
    EngineParts::RegisterFontCodecs();
    RenderSystemSoftware& r = RenderSystemSoftware::GetInstance();
    RenderSettings settings;
    settings.vsync = false;
    ASSERT_TRUE(r.Init(settings));
    // Makes this renderer current so the console draws on it. It is unset and shut down after the
    // console's block ends.
    RendersManager::GetInstance().SetCurrent(&r);
    {
        FakeHost host;
        host.font = nullptr; // the console finds its own
        TestConsole console;
        console.SetHost(&host);
        console.Open();
        ASSERT_TRUE(console.IsOpen());
        // This is the font the console found by itself, since the host offers none.
        Font* font = console.GetFont();
        ASSERT_NE(font, nullptr);

        // The hook sends each printed line to the console, which colours it by its prefix. The
        // hook is removed before the block ends because the lambda holds a reference to a console
        // that is about to be destroyed.
        Log::GetInstance().SetHook([&](const WString& line) { console.AddLine(line); });
        Log::GetInstance().PrintLine(u"Loading the harbour scene");
        Log::GetInstance().PrintLine(u"Warning: sound \"gull\" is missing");
        Log::GetInstance().PrintLine(u"Error: image \"mast\" is missing");
        Log::GetInstance().SetHook(nullptr);
        Type(console, "help");

        // The screen is cleared to black, the console is drawn, and the screen is grabbed before
        // EndFrame. The shot is saved only for inspection, and nothing checks the file.
        r.BeginFrame();
        r.Clear(Color(0, 0, 0, 255));
        console.Draw();
        std::unique_ptr<Image> shot(r.GrabScreen());
        r.EndFrame();
        ASSERT_NE(shot, nullptr);
        ImagesManager::GetInstance().SaveImage(shot.get(), W(CONSOLE_TEST_OUTPUT "/console_panel.png"));

        // Each row is 800 pixels, with red in bits 16–23, green in 8–15 and blue in 0–7. Alpha is
        // forced to 255.
        const uint32_t* fb = r.GetFramebuffer();
        auto at = [&](int x, int y) {
            uint32_t v = fb[size_t(y) * 800 + size_t(x)];
            return Color(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255);
        };
        // Allows a difference under 12 per channel, so anti-aliased or blended pixels still match.
        auto near = [](Color a, Color b) {
            return std::abs(a.r - b.r) < 12 && std::abs(a.g - b.g) < 12 && std::abs(a.b - b.b) < 12;
        };
        // Pixels of `colour` in the band of text rows starting at y.
        auto count = [&](int y, int h, Color colour) {
            // Scans rows y to y + h + 1, clamped at 0, across every column of the 800-wide frame.
            int n = 0;
            for (int yy = std::max(y, 0); yy < y + h + 2; ++yy)
                for (int x = 0; x < 800; ++x)
                    n += near(at(x, yy), colour) ? 1 : 0;
            return n;
        };
        // Row 301 stays black, so the panel ends at row 300. The input line starts h + 8 above
        // that edge, and each log line sits a further h + 4 higher.
        const int h = font->GetHeight(TextParams());
        const int inputY = 300 - h - 8;
        const Color background(90, 90, 90), white(255, 255, 255), red(255, 96, 96), yellow(255, 255, 0);
        // con_ColorBackground is 96 at alpha 240. Blended over black, 96 × 240 / 255 gives about
        // 90, hence the expected grey.
        EXPECT_TRUE(near(at(790, 5), background));
        EXPECT_TRUE(near(at(790, inputY + 1), Color(32, 32, 32)));
        EXPECT_EQ(at(400, 301), Color(0, 0, 0));
        // The typed "help" is drawn in light green on the input line.
        EXPECT_GT(count(inputY, h + 6, Color(200, 255, 200)), 10); // the typed line
        // Newest at the bottom: error, then warning, then the plain line.
        const int errorY = inputY - h - 4, warningY = errorY - h - 4, plainY = warningY - h - 4;
        // Each band must hold its own colour and none of the others: red for the error, yellow for
        // the warning, and white for the plain line.
        EXPECT_GT(count(errorY, h, red), 20);
        EXPECT_EQ(count(errorY, h, yellow), 0);
        EXPECT_GT(count(warningY, h, yellow), 20);
        EXPECT_EQ(count(warningY, h, red), 0);
        EXPECT_GT(count(plainY, h, white), 20);
        EXPECT_EQ(count(plainY, h, red) + count(plainY, h, yellow), 0);
        // No white pixels appear above the plain line, so typed text never reaches the log area
        // before Enter.
        EXPECT_EQ(count(0, plainY - 2, white), 0); // nothing above the three lines
    }
    // The current renderer is cleared before Shutdown so nothing is left holding a renderer that
    // has shut down.
    RendersManager::GetInstance().SetCurrent(nullptr);
    r.Shutdown();
}
