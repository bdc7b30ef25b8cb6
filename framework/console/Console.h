#pragma once
// The developer console: a registry of named commands and typed variables, a one-line interpreter
// with aliases, and a panel over the top half of the window showing the log and the typed line.
//
// Wiring (done by the game): the log hook hands every finished line to AddLine; the console is a
// receiver of the main window's input (after the game); Draw runs every frame after the control
// tree; SetHost gives it the game. The grave-accent key opens and closes it when the game
// configuration has "enableConsole" set.
//
// Threads: AddLine may run on any thread and is called with the log's lock held (lock order: log,
// then console). Everything else runs on the main thread. The console never logs while it holds
// its own lock.
#include "engine/core/Message.h"
#include "engine/core/Mutex.h"
#include "engine/core/Singleton.h"
#include "framework/console/ConsoleHost.h"

#include <functional>
#include <map>
#include <vector>

namespace LLF {
class Font;
}

namespace HLF {

enum ConsoleEntryType {
    CONSOLE_CHAR = 0,    // uint8_t, set from an integer limited to 0..255
    CONSOLE_INT = 1,     // int32_t
    CONSOLE_FLOAT = 2,   // float
    CONSOLE_BOOL = 3,    // bool
    CONSOLE_STRING = 4,  // LLF::WString
    CONSOLE_POINTI = 5,  // LLF::Point
    CONSOLE_POINTF = 6,  // LLF::PointF
    CONSOLE_COLOR = 7,   // LLF::Color
    CONSOLE_COMMAND = 10 // a procedure
};

// A command procedure: it gets the whole command line and reads its words with GetWord.
using ConsoleProc = std::function<void(const LLF::WString& line)>;

// Words are separated by runs of blanks (U+0020 only); leading and trailing blanks are ignored.
int GetWordsCount(const LLF::WString& line);
// Word n counted from 1; empty when the line has fewer words.
LLF::WString GetWord(const LLF::WString& line, int n);

class Console : public LLF::MessageReceiver, public LLF::Singleton<Console> {
    LLF_OBJECT(Console, LLF::MessageReceiver)
public:
    // Aliases that expand into further aliases are followed this deep at most.
    static constexpr int kMaxAliasDepth = 16;
    // The log lines kept for the panel: at most kMaxLines + kTrimLines, the newest.
    static constexpr size_t kMaxLines = 10000, kTrimLines = 1000;

    ~Console() override;

    // Input from the main window; always true (the console never keeps input from others).
    bool ReceiveMsg(const LLF::Message& msg) override;
    virtual bool IsShown() const { return shown_; }
    virtual bool IsOpen() const { return open_; }
    virtual bool IsInputLogging() const;
    // The input-logging switch ("enableinputlogging"); off at start.
    static void SetInputLogging(bool on);
    virtual void SetShown(bool shown) { shown_ = shown; }
    virtual bool RegisterCommand(const LLF::WString& name, ConsoleProc procedure);
    // `address` points at storage of the type's kind; it belongs to the caller and must outlive
    // the registration (a variable without storage is refused).
    virtual bool RegisterVariable(const LLF::WString& name, int type, void* address);
    // Removes an alias of that name if there is one, else the entry of that name.
    virtual bool UnregisterCommand(const LLF::WString& name);
    virtual bool UnregisterVariable(const LLF::WString& name);
    // Runs one command line; false for an empty line, an unknown name or an alias loop.
    virtual bool Execute(const LLF::WString& line, bool quiet = false);
    virtual void Lock() { mutex_.Lock(); }
    virtual void Unlock() { mutex_.Unlock(); }
    // Opens when the game configuration enables the console and a font is available.
    virtual void Open();
    virtual void Close() { open_ = false; }
    virtual void Draw();
    virtual void AddLine(const LLF::WString& line);

    // The game; null detaches it.
    void SetHost(IConsoleHost* host) { host_ = host; }
    IConsoleHost* GetHost() const { return host_; }
    // How "openurl" hands an address on (by default LLF::OS_OpenWithShell); tests replace it.
    void SetUrlOpener(std::function<bool(const LLF::WString&)> opener);

    // The font the panel is drawn with: the host's, else one the console loads and owns
    // ("editor/FontSystem.xml" when the game ships it, DejaVu Sans, the system's sans font).
    // Null when none loads.
    LLF::Font* GetFont();
    // Deletes the font the console loaded itself (the game calls this at shutdown).
    void ReleaseFont();

    const LLF::WString& GetCurrentLine() const { return currentLine_; }
    const std::vector<LLF::WString>& GetHistory() const { return history_; }
    size_t GetLineCount() const;
    int GetBottomLine() const;
    // The command text of an alias, or empty.
    LLF::WString GetAlias(const LLF::WString& name) const;
    // The type of an entry, or -1.
    int GetEntryType(const LLF::WString& name) const;

protected:
    friend class LLF::Singleton<Console>;
    Console();

private:
    struct Entry {
        int type = CONSOLE_COMMAND;
        void* address = nullptr;
        ConsoleProc procedure;
    };

    bool ExecuteAt(const LLF::WString& line, bool quiet, int depth);
    void ShowVariable(const LLF::WString& name, const Entry& entry);
    void SetVariable(const LLF::WString& line, const LLF::WString& name, const Entry& entry);
    void Complete();
    void HandleKeyDown(int key, const LLF::WString& text);
    void HandleKeyUp(int key);
    LLF::Color ColorVar(int index) const { return colors_[index]; }

    // Built-in commands.
    void CmdVideoMode(const LLF::WString& line);
    void CmdHelp(const LLF::WString& line);
    void CmdAlias(const LLF::WString& line);
    void CmdExit(const LLF::WString& line);
    void CmdOpenUrl(const LLF::WString& line);
    void CmdLoad(const LLF::WString& line);
    void CmdEditor(const LLF::WString& line);
    void CmdCreate(const LLF::WString& line);
    void CmdDumpTree(const LLF::WString& line);
    void CmdEnableInputLogging(const LLF::WString& line);
    void CmdGetUniqueSymbols(const LLF::WString& line);
    void CmdImgUtil(const LLF::WString& line);
    void CreateFont(const LLF::WString& line);
    void AppendFonts(const LLF::WString& line);
    void DumpShort(const std::vector<ConsoleTreeNode>& nodes, const LLF::WString& indent);

    bool shown_ = true;
    bool open_ = false;
    std::vector<LLF::WString> history_;
    int historyCursor_ = -1;
    std::vector<LLF::WString> lines_; // guarded by mutex_
    int bottomLine_ = 0;              // guarded by mutex_
    std::map<LLF::WString, Entry> entries_;
    std::map<LLF::WString, LLF::WString> aliases_;
    LLF::WString currentLine_;
    mutable LLF::Mutex mutex_;

    // The six colour variables, in registration order.
    LLF::Color colors_[6];

    IConsoleHost* host_ = nullptr;
    LLF::Font* ownFont_ = nullptr; // loaded by the console
    std::function<bool(const LLF::WString&)> urlOpener_;
};

} // namespace HLF
