/*
 * Implements a drop-down console with one name table for commands (callbacks) and variables (typed
 * pointers to storage), a separate alias table, a scrollback of lines and a history of typed
 * commands. Lines are split on blanks by GetWordsCount and GetWord. ExecuteAt expands aliases
 * recursively up to kMaxAliasDepth, then runs a command's procedure or shows or sets a variable by
 * its type. ReceiveMsg takes only the app window's messages: the grave key opens the console, then
 * keys edit the current line, walk the history and scroll. AddLine and Draw share lines_ and
 * bottomLine_ under mutex_, and Draw copies the visible lines out before rendering.
 */
#include "framework/console/Console.h"

#include "engine/core/Log.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/graphics/fonts/FontsManager.h"
#include "engine/platform/AppWindow.h"
#include "engine/xml/XmlDoc.h"
#include "framework/console/ConsoleFont.h"
#include "framework/core/CharSets.h"

#include <algorithm>
#include <exception>

namespace HLF {

using LLF::Log;
using LLF::WString;

namespace {

// The input-logging switch: the game logs the mouse events it routes while it is on.
bool g_inputLogging = false;

// The start and end of word n (from 1); false when the line has fewer words.
bool WordSpan(const WString& line, int n, size_t& start, size_t& end) {
    // Only spaces separate words; a tab is part of a word. Example: in "  set  x", word 2 has
    // start 7 and end 8. On false, start and end are left as they were.
    size_t i = 0;
    int index = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == u' ')
            ++i;
        if (i >= line.size())
            break;
        start = i;
        while (i < line.size() && line[i] != u' ')
            ++i;
        end = i;
        if (++index == n)
            return true;
    }
    return false;
}

std::string U8(const WString& s) {
    return LLF::ToUtf8(s);
}

// The order must match the enum below, since colors_[i] is registered under kColorNames[i].
const char16_t* const kColorNames[6] = {
    u"con_ColorBackground", u"con_ColorPrintLine",   u"con_ColorHistoryText",
    u"con_ColorErrorText",  u"con_ColorWarningText", u"con_ColorCurrentCommand",
};
enum { COLOR_BACKGROUND, COLOR_PRINTLINE, COLOR_HISTORY, COLOR_ERROR, COLOR_WARNING, COLOR_CURRENT };

bool IsTypedKey(int key) {
    // Covers digits, the 26 codes from KEY_A, the range from KEY_MINUS to KEY_SLASH, space,
    // multiply and divide. These keys insert the event's text, while the others edit or navigate.
    return (key >= LLF::KEY_0 && key <= LLF::KEY_A + 25) ||
           (key >= LLF::KEY_MINUS && key <= LLF::KEY_SLASH) || key == LLF::KEY_SPACE ||
           key == LLF::KEY_MULTIPLY || key == LLF::KEY_DIVIDE;
}

} // namespace

// Counts runs of non-space characters. "" and "   " give 0, and " a  b " gives 2.
int GetWordsCount(const WString& line) {
    int n = 0;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == u' ')
            ++i;
        if (i >= line.size())
            break;
        ++n;
        while (i < line.size() && line[i] != u' ')
            ++i;
    }
    return n;
}

WString GetWord(const WString& line, int n) {
    size_t start = 0, end = 0;
    // n counts from 1. Below 1 or past the last word gives an empty string; GetWord("help me", 2)
    // is "me".
    if (n < 1 || !WordSpan(line, n, start, end))
        return {};
    return line.substr(start, end - start);
}

Console::Console() {
    // The singletons the console uses at exit are created first so that they outlive it.
    Log::GetInstance();
    LLF::AppWindow::GetInstance();
    LLF::RendersManager::GetInstance();
    LLF::FontsManager::GetInstance();

    colors_[COLOR_BACKGROUND] = LLF::Color(96, 96, 96, 240);
    colors_[COLOR_PRINTLINE] = LLF::Color(32, 32, 32, 255);
    colors_[COLOR_HISTORY] = LLF::Color(255, 255, 255, 255);
    colors_[COLOR_ERROR] = LLF::Color(255, 96, 96, 255);
    colors_[COLOR_WARNING] = LLF::Color(255, 255, 0, 255);
    colors_[COLOR_CURRENT] = LLF::Color(200, 255, 200, 255);
    // Each colour is a console variable pointing into colors_, so setting con_ColorErrorText
    // changes the next Draw.
    for (int i = 0; i < 6; ++i)
        RegisterVariable(kColorNames[i], CONSOLE_COLOR, &colors_[i]);

    // Turns a member-function pointer into a callable that captures this, so each command runs on
    // this console.
    auto bind = [this](void (Console::*command)(const WString&)) {
        return [this, command](const WString& line) { (this->*command)(line); };
    };
    RegisterCommand(u"videomode", bind(&Console::CmdVideoMode));
    RegisterCommand(u"help", bind(&Console::CmdHelp));
    RegisterCommand(u"alias", bind(&Console::CmdAlias));
    RegisterCommand(u"exit", bind(&Console::CmdExit));
    RegisterCommand(u"openurl", bind(&Console::CmdOpenUrl));
    RegisterCommand(u"load", bind(&Console::CmdLoad));
    RegisterCommand(u"editor", bind(&Console::CmdEditor));
    RegisterCommand(u"create", bind(&Console::CmdCreate));
    RegisterCommand(u"dumptree", bind(&Console::CmdDumpTree));
    RegisterCommand(u"enableinputlogging", bind(&Console::CmdEnableInputLogging));
    // Runs through the alias command quietly, so it has to follow that registration, and nothing
    // is echoed.
    Execute(u"alias quit exit", true);
    RegisterCommand(u"getuniquesymbols", bind(&Console::CmdGetUniqueSymbols));
    RegisterCommand(u"imgutil", bind(&Console::CmdImgUtil));

    // The default hands the address to the OS shell; SetUrlOpener replaces it.
    urlOpener_ = [](const WString& address) { return LLF::OS_OpenWithShell(address); };
}

Console::~Console() {
    ReleaseFont();
}

bool Console::IsInputLogging() const {
    // The switch is a file-wide variable, so every Console object shares it.
    return g_inputLogging;
}

void Console::SetInputLogging(bool on) {
    g_inputLogging = on;
}

void Console::SetUrlOpener(std::function<bool(const WString&)> opener) {
    urlOpener_ = std::move(opener);
}

bool Console::RegisterCommand(const WString& name, ConsoleProc procedure) {
    // Commands and variables share entries_, so a command cannot take a variable's name.
    // Duplicates are refused and the first registration stays.
    if (entries_.count(name)) {
        Log::GetInstance().PrintLine(u"Warning: Console procedure " + name + u" already exists.");
        return false;
    }
    Entry e;
    e.type = CONSOLE_COMMAND;
    e.procedure = std::move(procedure);
    entries_.emplace(name, std::move(e));
    return true;
}

bool Console::RegisterVariable(const WString& name, int type, void* address) {
    if (entries_.count(name)) {
        Log::GetInstance().PrintLine(u"Warning: Console variable " + name + u" already exists.");
        return false;
    }
    // Only the typed kinds need storage; a null address with another type is accepted.
    if (!address && type >= CONSOLE_CHAR && type <= CONSOLE_COLOR) {
        Log::GetInstance().PrintLine(u"Warning: Console variable " + name + u" has no storage.");
        return false;
    }
    Entry e;
    e.type = type;
    e.address = address;
    entries_.emplace(name, std::move(e));
    return true;
}

bool Console::UnregisterCommand(const WString& name) {
    // Aliases are checked first. A name that is both an alias and an entry loses only the alias on
    // this call.
    if (aliases_.erase(name))
        return true;
    if (!entries_.erase(name)) {
        Log::GetInstance().PrintLine(u"Warning: Console: Can't delete command " + name +
                                     u". Does not exist in the commands list.");
        return false;
    }
    return true;
}

bool Console::UnregisterVariable(const WString& name) {
    // Erases any entry with this name, a command as well as a variable, since both live in
    // entries_.
    if (!entries_.erase(name)) {
        Log::GetInstance().PrintLine(u"Warning: Console: Can't delete variable " + name +
                                     u". Does not exist in the variables list.");
        return false;
    }
    return true;
}

WString Console::GetAlias(const WString& name) const {
    auto it = aliases_.find(name);
    // An empty string when no alias has this name.
    return it == aliases_.end() ? WString() : it->second;
}

int Console::GetEntryType(const WString& name) const {
    auto it = entries_.find(name);
    // -1 for an unknown name; otherwise CONSOLE_COMMAND or the variable's type.
    return it == entries_.end() ? -1 : it->second.type;
}

size_t Console::GetLineCount() const {
    LLF::MutexLock guard(mutex_);
    return lines_.size();
}

int Console::GetBottomLine() const {
    LLF::MutexLock guard(mutex_);
    return bottomLine_;
}

bool Console::Execute(const WString& line, bool quiet) {
    return ExecuteAt(line, quiet, 0);
}

bool Console::ExecuteAt(const WString& line, bool quiet, int depth) {
    // Empty or blank lines do nothing and return false, so they never enter the history.
    if (GetWordsCount(line) == 0)
        return false;
    const WString name = GetWord(line, 1);
    auto alias = aliases_.find(name);
    // An alias wins over an entry of the same name.
    if (alias != aliases_.end()) {
        // An alias that leads back to itself, directly or through others, would never end.
        if (depth >= kMaxAliasDepth) {
            Log::GetInstance().PrintLine(u"Error: Alias loop detected in command \"" + line +
                                         u"\" (more than " + LLF::W(std::to_string(kMaxAliasDepth)) +
                                         u" nested aliases). Command ignored.");
            return false;
        }
        const WString text = alias->second; // the alias may be replaced while it runs
        // The alias text replaces the whole line, so "quit now" runs just "exit". quiet is false,
        // so the expansion is echoed to the log.
        return ExecuteAt(text, false, depth + 1);
    }
    auto it = entries_.find(name);
    if (it == entries_.end()) {
        Log::GetInstance().PrintLine(u"Error: Unknown command \"" + line + u"\"");
        return false;
    }
    if (!quiet)
        Log::GetInstance().PrintLine(line);
    const Entry& entry = it->second;
    if (entry.type == CONSOLE_COMMAND) {
        // A copy: the procedure may unregister itself while it runs.
        ConsoleProc procedure = entry.procedure;
        try {
            // A command with an empty procedure still counts as executed.
            if (procedure)
                procedure(line);
        } catch (const std::exception& e) {
            Log::GetInstance().PrintLine(u"Error: Exception caught in console command " + name + u": " +
                                         LLF::W(e.what()));
        } catch (...) {
            Log::GetInstance().PrintLine(u"Error: Exception caught in console command " + name + u".");
        }
        // True even when the procedure threw, so the line still enters the history.
        return true;
    }
    // Types outside the variable range log a line and still return true.
    if (entry.type < CONSOLE_CHAR || entry.type > CONSOLE_COLOR) {
        Log::GetInstance().PrintLine(u"Unknown command type.");
        return true;
    }
    // A name alone shows the value; any further word sets it.
    if (GetWordsCount(line) == 1)
        ShowVariable(name, entry);
    else
        SetVariable(line, name, entry);
    return true;
}

void Console::ShowVariable(const WString& name, const Entry& entry) {
    Log& log = Log::GetInstance();
    const std::string n = U8(name);
    // Reads through the stored pointer as the registered type. Floats print with %f, so 0.5 shows
    // as 0.500000.
    switch (entry.type) {
    case CONSOLE_CHAR:
        log.Print("%s %d", n.c_str(), int(*static_cast<uint8_t*>(entry.address)));
        break;
    case CONSOLE_INT:
        log.Print("%s %d", n.c_str(), int(*static_cast<int32_t*>(entry.address)));
        break;
    case CONSOLE_FLOAT:
        log.Print("%s %f", n.c_str(), double(*static_cast<float*>(entry.address)));
        break;
    case CONSOLE_BOOL:
        log.Print("%s %s", n.c_str(), *static_cast<bool*>(entry.address) ? "true" : "false");
        break;
    case CONSOLE_STRING:
        log.PrintLine(name + u" " + *static_cast<WString*>(entry.address));
        break;
    case CONSOLE_POINTI: {
        const auto* p = static_cast<LLF::Point*>(entry.address);
        log.Print("%s %d %d", n.c_str(), p->x, p->y);
        break;
    }
    case CONSOLE_POINTF: {
        const auto* p = static_cast<LLF::PointF*>(entry.address);
        log.Print("%s %f %f", n.c_str(), double(p->x), double(p->y));
        break;
    }
    case CONSOLE_COLOR: {
        const auto* c = static_cast<LLF::Color*>(entry.address);
        log.Print("%s %d %d %d %d", n.c_str(), c->r, c->g, c->b, c->a);
        break;
    }
    default:
        break;
    }
}

void Console::SetVariable(const WString& line, const WString& name, const Entry& entry) {
    auto word = [&](int n) { return GetWord(line, n); };
    auto integer = [&](int n) { return LLF::ToInt(word(n)); };
    auto real = [&](int n) { return LLF::ToFloat(word(n)); };
    switch (entry.type) {
    case CONSOLE_CHAR:
        *static_cast<uint8_t*>(entry.address) = uint8_t(std::clamp(integer(2), 0, 255));
        break;
    case CONSOLE_INT:
        *static_cast<int32_t*>(entry.address) = integer(2);
        break;
    case CONSOLE_FLOAT:
        *static_cast<float*>(entry.address) = real(2);
        break;
    case CONSOLE_BOOL: {
        const WString w = word(2);
        *static_cast<bool*>(entry.address) = LLF::ToUpper(w) == u"TRUE" || w == u"1";
        break;
    }
    case CONSOLE_STRING: {
        // Everything after the name and one blank; further blanks are kept.
        size_t start = 0, end = 0;
        WordSpan(line, 1, start, end);
        (void)name;
        *static_cast<WString*>(entry.address) = end + 1 <= line.size() ? line.substr(end + 1) : WString();
        break;
    }
    case CONSOLE_POINTI:
        *static_cast<LLF::Point*>(entry.address) = LLF::Point(integer(2), integer(3));
        break;
    case CONSOLE_POINTF:
        *static_cast<LLF::PointF*>(entry.address) = LLF::PointF(real(2), real(3));
        break;
    case CONSOLE_COLOR:
        *static_cast<LLF::Color*>(entry.address) =
            LLF::Color(uint8_t(integer(2) & 0xFF), uint8_t(integer(3) & 0xFF), uint8_t(integer(4) & 0xFF),
                       uint8_t(integer(5) & 0xFF));
        break;
    default:
        break;
    }
}

// ---- input ----------------------------------------------------------------------------------

bool Console::ReceiveMsg(const LLF::Message& msg) {
    // Messages from other senders are ignored; like every path here, it returns true.
    if (msg.GetSender() != static_cast<LLF::MessageSender*>(&LLF::AppWindow::GetInstance()))
        return true;
    if (!open_) {
        // While closed, only the grave key's release is handled, and it opens the console without
        // reaching HandleKeyUp.
        if (msg.GetCode() == LLF::MSG_KEY_UP && msg.GetParam() == LLF::KEY_GRAVE)
            Open();
        return true;
    }
    switch (msg.GetCode()) {
    case LLF::MSG_MOUSE_WHEEL: {
        LLF::MutexLock guard(mutex_);
        const int last = lines_.empty() ? 0 : int(lines_.size()) - 1;
        // The param is subtracted from bottomLine_, and the 64-bit clamp keeps a large param from
        // overflowing int. Example: bottom 10 and wheel 3 give 7; wheel -50 with 20 lines gives
        // 19.
        bottomLine_ = int(std::clamp<long long>((long long)bottomLine_ - msg.GetParam(), 0, last));
        break;
    }
    case LLF::MSG_KEY_DOWN:
        HandleKeyDown(msg.GetParam(), msg.GetText());
        break;
    case LLF::MSG_KEY_UP:
        HandleKeyUp(msg.GetParam());
        break;
    default:
        break;
    }
    return true;
}

void Console::HandleKeyDown(int key, const WString& text) {
    if (IsTypedKey(key)) {
        // The character comes from the text the window sent, not from the key code.
        currentLine_ += text;
        return;
    }
    switch (key) {
    case LLF::KEY_BACKSPACE:
        if (!currentLine_.empty()) {
            currentLine_.pop_back();
            // A character outside the basic plane goes as a whole.
            if (!currentLine_.empty() && currentLine_.back() >= 0xD800 && currentLine_.back() <= 0xDBFF)
                currentLine_.pop_back();
        }
        break;
    case LLF::KEY_PAGEUP: {
        LLF::MutexLock guard(mutex_);
        if (bottomLine_ > 0)
            --bottomLine_;
        break;
    }
    case LLF::KEY_PAGEDOWN: {
        LLF::MutexLock guard(mutex_);
        if (bottomLine_ < int(lines_.size()) - 1)
            ++bottomLine_;
        break;
    }
    case LLF::KEY_UP:
        if (!history_.empty()) {
            // Cursor -1 means not browsing. Up starts at the newest entry and stops at the oldest
            // (0).
            historyCursor_ =
                historyCursor_ == -1 ? int(history_.size()) - 1 : std::max(historyCursor_ - 1, 0);
            currentLine_ = history_[size_t(historyCursor_)];
        }
        break;
    case LLF::KEY_DOWN:
        if (!history_.empty() && historyCursor_ != -1) {
            // Down past the newest entry sets the cursor to history_.size() and clears the line.
            // With 3 entries, cursor 2 goes to 3 and the line empties.
            historyCursor_ = std::min(historyCursor_ + 1, int(history_.size()));
            currentLine_ =
                historyCursor_ == int(history_.size()) ? WString() : history_[size_t(historyCursor_)];
        }
        break;
    default:
        break;
    }
}

void Console::HandleKeyUp(int key) {
    switch (key) {
    case LLF::KEY_TAB:
        Complete();
        break;
    case LLF::KEY_ENTER: {
        // The line is cleared before it runs, whether or not Execute accepts it.
        const WString line = currentLine_;
        currentLine_.clear();
        // Only lines Execute accepts go into history, so unknown commands are not recorded.
        if (Execute(line, false))
            history_.push_back(line);
        break;
    }
    case LLF::KEY_HOME: {
        LLF::MutexLock guard(mutex_);
        // Home puts the oldest line at the bottom of the view.
        bottomLine_ = 0;
        break;
    }
    case LLF::KEY_END: {
        LLF::MutexLock guard(mutex_);
        if (!lines_.empty())
            bottomLine_ = int(lines_.size()) - 1;
        break;
    }
    case LLF::KEY_GRAVE:
        // Reached only while open, since ReceiveMsg handles the closed case itself, so this closes
        // the console.
        if (open_)
            Close();
        else
            Open();
        break;
    default:
        break;
    }
}

void Console::Complete() {
    if (currentLine_.empty())
        return;
    // Case-insensitive substring match over entries only, not aliases: "col" finds every con_Color
    // name.
    const WString wanted = LLF::ToUpper(currentLine_);
    std::vector<WString> found;
    for (const auto& [name, entry] : entries_)
        if (LLF::ToUpper(name).find(wanted) != WString::npos)
            found.push_back(name);
    Log& log = Log::GetInstance();
    if (found.empty()) {
        log.PrintLine(u"No commands or variables found that include \"" + currentLine_ + u"\".");
    } else if (found.size() == 1) {
        // A single match replaces the line with the name and a blank, ready for arguments.
        currentLine_ = found.front() + u" ";
    } else {
        log.PrintLine(u"List of variables or commands that include \"" + currentLine_ + u"\":");
        for (const WString& name : found)
            log.PrintLine(name);
    }
}

// ---- panel ----------------------------------------------------------------------------------

void Console::Open() {
    const LLF::XmlElement* config = host_ ? host_->GetGameConfigRoot() : nullptr;
    // Opens only when a host is set and its config has config/game enableConsole true. The editor
    // is initialised on the first open.
    if (!config || !config->GetAttributeByPath(u"config/game", u"enableConsole", false).GetBool())
        return;
    if (open_)
        return;
    if (!host_->IsEditorInitialised() && !host_->InitEditor())
        return;
    if (!GetFont()) {
        Log::GetInstance().PrintLine(u"Error: Console: no font could be loaded; the console stays closed.");
        return;
    }
    open_ = true;
}

LLF::Font* Console::GetFont() {
    if (host_)
        if (LLF::Font* font = host_->GetConsoleFont())
            return font;
    if (!ownFont_)
        ownFont_ = LoadConsoleFont(GetCharset(u"english_rich_charset"));
    return ownFont_;
}

void Console::ReleaseFont() {
    // Only the console's own font is freed; a host font is not touched here.
    FreeConsoleFont(ownFont_);
    ownFont_ = nullptr;
}

void Console::AddLine(const WString& line) {
    LLF::MutexLock guard(mutex_);
    lines_.push_back(line);
    // The view follows new lines while it shows the newest one.
    if (lines_.size() == size_t(bottomLine_) + 2)
        bottomLine_ = int(lines_.size()) - 1;
    // A game that runs for hours keeps the newest lines only (the log file has them all); the
    // oldest go a thousand at a time.
    if (lines_.size() > kMaxLines + kTrimLines) {
        lines_.erase(lines_.begin(), lines_.begin() + kTrimLines);
        bottomLine_ = std::max(0, bottomLine_ - int(kTrimLines));
    }
}

void Console::Draw() {
    LLF::IRenderSystem* render = LLF::CurrentRenderSystem();
    // Draws nothing unless shown_ and open_ are both set and a render system exists.
    if (!shown_ || !open_ || !render)
        return;
    LLF::Font* font = GetFont();
    if (!font)
        return;
    const LLF::TextParams none;
    const int h = font->GetHeight(none);
    const LLF::WindowSettings& window = LLF::AppWindow::GetInstance().GetWindowData().settings;
    // The panel covers the top half of the window, and the input row sits at its bottom with
    // 2-pixel side margins.
    const LLF::Rect panel(0, 0, window.width, window.height / 2);
    const LLF::Rect input(2, panel.height - h - 8, panel.width - 4, h + 6);

    // The lines that fit, newest first, copied under the lock and drawn after it is released:
    // drawing may log, and the log's lock must never be taken while the console's is held.
    std::vector<WString> visible;
    {
        LLF::MutexLock guard(mutex_);
        int y = input.y - h - 4;
        // Starts at bottomLine_, limited to the last line, and walks to older lines until a row
        // would go above the top. With no lines the loop does not run.
        for (int index = std::min(bottomLine_, int(lines_.size()) - 1); index >= 0; --index) {
            visible.push_back(lines_[size_t(index)]);
            y -= h + 4;
            if (y < -h)
                break;
        }
    }

    render->FillRect(panel, colors_[COLOR_BACKGROUND]);
    LLF::TextParams text;
    int y = input.y - h - 4;
    for (WString& line : visible) {
        const WString upper = LLF::ToUpper(line);
        // A line containing ERROR in any case gets the error colour, and WARNING the warning
        // colour. ERROR wins when both appear.
        text.colour = upper.find(u"ERROR") != WString::npos     ? colors_[COLOR_ERROR]
                      : upper.find(u"WARNING") != WString::npos ? colors_[COLOR_WARNING]
                                                                : colors_[COLOR_HISTORY];
        text.position = LLF::PointF(4.0f, float(y));
        // Each copied line is moved into the params, since visible is not read again.
        text.text = std::move(line);
        render->DrawText(*font, text);
        y -= h + 4;
    }
    render->FillRect(input, colors_[COLOR_PRINTLINE]);
    text.text = currentLine_;
    const int width = font->GetTextWidth(text);
    // A line wider than the panel is shifted left so its end stays in view: width 900 on an
    // 800-pixel panel starts at -98.
    text.position = LLF::PointF(float(width > panel.width ? panel.width - width + 2 : 4), float(input.y + 4));
    text.colour = colors_[COLOR_CURRENT];
    render->DrawText(*font, text);
}

} // namespace HLF
