// The console's built-in commands.
#include "engine/core/File.h"
#include "engine/core/Log.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/fonts/FontsManager.h"
#include "engine/platform/AppWindow.h"
#include "engine/xml/Conversions.h"
#include "framework/console/Console.h"
#include "framework/console/ConsoleFont.h"
#include "framework/core/CharSets.h"

#include <memory>
#include <vector>

namespace HLF {

using LLF::Log;
using LLF::WString;

namespace {

Log& TheLog() {
    return Log::GetInstance();
}

// A TrueType size beyond this is refused: the glyph sheet would not fit the image limits.
constexpr int kMaxFontSize = 512;

const char16_t kUsageVideoMode[] = u"Command videomode use: videomode mode, where mode can be "
                                   u"fullscreen(alias full),or windowed(window, win).";
const char16_t kUsageAlias[] = u"Command alias use: alias aliasname command";
const char16_t kUsageOpenUrl[] = u"Command openurl use: openurl url_path";
const char16_t kUsageLoad[] = u"Command load use: load object_type object_path object_id[optional]";
const char16_t kUsageEditor[] = u"Command editor use: editor action, where action can be open or close.";
const char16_t kUsageCreate[] =
    u"Command create use: create object_type, where object_type can be font, etc.";
const char16_t kUsageCreateFont[] = u"Command create use: create font src_path font_size charset dst_path";
const char16_t kUsageCreateFontAppend[] =
    u"Command create use: create fontappend src_path src_path2 dst_path";
const char16_t kUsageInputLogging[] =
    u"Command enableinputlogging use: enableinputlogging state, where state can "
    u"be enabled or disable.";
const char16_t kUsageUniqueSymbols[] =
    u"Command getuniquesymbols use: getuniquesymbols folderwithtextfiles additionalcharset";
const char16_t kUsageImgUtil[] = u"Command imgutil use: imgutil action params. Possible actions:";
const char16_t kUsageBwToAlpha[] = u"bwtoalpha src dst - converts black and white image to alpha mask";

WString Quoted(const WString& s) {
    return u"\"" + s + u"\"";
}

WString NoGameLine(const WString& line) {
    return u"Error: No game to run command " + Quoted(line) + u" on.";
}

// Only web and mail addresses are handed to the desktop.
bool IsOpenableAddress(const WString& address) {
    const WString lower = LLF::ToLower(address);
    for (const char16_t* scheme : {u"http://", u"https://", u"mailto:"}) {
        const WString s(scheme);
        if (lower.size() > s.size() && lower.compare(0, s.size(), s) == 0)
            return true;
    }
    return false;
}

} // namespace

// The mode is checked before the host, so a mistyped mode is reported even when no game is
// attached. Only the second word is read, and extra words are ignored.
void Console::CmdVideoMode(const WString& line) {
    if (GetWordsCount(line) == 1) {
        TheLog().PrintLine(kUsageVideoMode);
        return;
    }
    // ToUpper makes the match case-insensitive: "Full" becomes "FULL" and selects fullscreen, and
    // "win" becomes "WIN" and selects windowed.
    const WString mode = LLF::ToUpper(GetWord(line, 2));
    const bool full = mode == u"FULLSCREEN" || mode == u"FULL";
    const bool windowed = mode == u"WINDOW" || mode == u"WINDOWED" || mode == u"WIN";
    if (!full && !windowed) {
        TheLog().PrintLine(u"Error: Unknown mode in command " + Quoted(line));
        return;
    }
    if (!host_) {
        TheLog().PrintLine(NoGameLine(line));
        return;
    }
    // Only the windowed flag is passed on, so fullscreen is expressed as SetWindowed(false).
    host_->SetWindowed(windowed);
}

void Console::CmdHelp(const WString&) {
    Log& log = TheLog();
    // The prefixes are indexed by the entry type, so their order must follow CONSOLE_CHAR (0)
    // through CONSOLE_COLOR (7). The range check below keeps CONSOLE_COMMAND (10) and any other
    // type out of this table.
    static const char16_t* const kPrefixes[] = {u"char ",   u"int ",    u"float ",  u"bool ",
                                                u"string ", u"Pointi ", u"Pointf ", u"Color "};
    log.PrintSeparator();
    log.PrintLine(u"Console help. Variables list:");
    // entries_ and aliases_ are std::maps, so each list is printed in key order rather than
    // registration order.
    for (const auto& [name, entry] : entries_)
        if (entry.type >= CONSOLE_CHAR && entry.type <= CONSOLE_COLOR)
            log.PrintLine(kPrefixes[entry.type] + name);
    log.PrintLine(u"Commands list:");
    for (const auto& [name, entry] : entries_)
        if (entry.type == CONSOLE_COMMAND)
            log.PrintLine(name);
    log.PrintLine(u"Aliases list:");
    for (const auto& [name, text] : aliases_)
        log.PrintLine(name + u" " + text);
    log.PrintSeparator();
}

// The alias text is rebuilt from words 3 onward joined by single blanks. For example, "alias  go
// load image a.png" stores go as "load image a.png", and runs of blanks collapse to one.
void Console::CmdAlias(const WString& line) {
    const int count = GetWordsCount(line);
    if (count == 1) {
        TheLog().PrintLine(kUsageAlias);
        return;
    }
    if (count == 2) {
        TheLog().PrintLine(u"Error: Not enough params in command " + Quoted(line));
        return;
    }
    const WString name = GetWord(line, 2);
    WString text = GetWord(line, 3);
    for (int i = 4; i <= count; ++i)
        text += u" " + GetWord(line, i);
    // This only refuses an alias that names itself directly. Longer cycles are left to Execute's
    // kMaxAliasDepth limit.
    if (text == name) {
        TheLog().PrintLine(u"Error: Infinite loop alias detected. Command " + Quoted(line) + u" ignored.");
        return;
    }
    // Defining an existing name again replaces its text.
    aliases_[name] = text;
}

// This only asks the main window to close. The command returns immediately.
void Console::CmdExit(const WString&) {
    LLF::AppWindow::GetInstance().RequestClose();
}

void Console::CmdOpenUrl(const WString& line) {
    if (GetWordsCount(line) == 1) {
        TheLog().PrintLine(kUsageOpenUrl);
        return;
    }
    const WString address = GetWord(line, 2);
    if (!IsOpenableAddress(address)) {
        TheLog().PrintLine(u"Error: openurl opens only http, https and mailto addresses, not " +
                           Quoted(address));
        return;
    }
    // A missing opener and an opener that returns false are reported the same way.
    if (!urlOpener_ || !urlOpener_(address))
        TheLog().PrintLine(u"Error: Can't open address " + Quoted(address));
}

void Console::CmdLoad(const WString& line) {
    const int count = GetWordsCount(line);
    if (count == 1) {
        TheLog().PrintLine(kUsageLoad);
        return;
    }
    // Any type other than "image" returns without a message, even though the usage line lists a
    // type.
    if (GetWord(line, 2) != u"image")
        return; // fonts, sounds and musics are not loaded from here
    if (count < 3) {
        TheLog().PrintLine(kUsageLoad);
        return;
    }
    // The optional fourth word is the image id. When it is absent, an empty id is passed.
    LLF::ImagesManager::GetInstance().LoadImage(GetWord(line, 3), count >= 4 ? GetWord(line, 4) : WString(),
                                                false, false);
}

void Console::CmdEditor(const WString& line) {
    if (GetWordsCount(line) == 1) {
        TheLog().PrintLine(kUsageEditor);
        return;
    }
    if (!host_) {
        TheLog().PrintLine(NoGameLine(line));
        return;
    }
    if (GetWord(line, 2) == u"close") {
        host_->CloseEditor();
        return;
    }
    // InitEditor runs only once, on the first open. If it fails, the command stops without logging
    // anything further. Any second word other than "close" opens the editor.
    if (!host_->IsEditorInitialised() && !host_->InitEditor())
        return;
    host_->OpenEditor();
}

void Console::CmdCreate(const WString& line) {
    const int count = GetWordsCount(line);
    if (count == 1) {
        TheLog().PrintLine(kUsageCreate);
        return;
    }
    const WString type = GetWord(line, 2);
    // Other object types fall through silently.
    if (type == u"font")
        CreateFont(line);
    else if (type == u"fontappend")
        AppendFonts(line);
}

void Console::CreateFont(const WString& line) {
    // The size is parsed before the word count is checked. Both conditions lead to the same usage
    // message, so the order has no effect.
    const int size = LLF::ToInt(GetWord(line, 4));
    // The full form has six words: create font src_path font_size charset dst_path. The size must
    // be between 1 and kMaxFontSize.
    if (GetWordsCount(line) < 6 || size <= 0 || size > kMaxFontSize) {
        TheLog().PrintLine(kUsageCreateFont);
        return;
    }
    const WString source = GetWord(line, 3), destination = GetWord(line, 6);
    LLF::FontsManager& fonts = LLF::FontsManager::GetInstance();
    LLF::Font* font =
        fonts.LoadFont(source, size, GetCharset(GetWord(line, 5)), {}, true, false, LLF::Point(2, 2));
    if (!font) {
        TheLog().PrintLine(u"Error: Can't load font " + Quoted(source));
        return;
    }
    if (fonts.SaveFont(font, destination))
        TheLog().PrintLine(u"Font has been created.");
    else
        TheLog().PrintLine(u"Error: Can't save font " + Quoted(destination));
    // The loaded font is released through the console font helper on both the saved and the
    // failed-save paths.
    FreeConsoleFont(font);
}

void Console::AppendFonts(const WString& line) {
    if (GetWordsCount(line) < 5) {
        TheLog().PrintLine(kUsageCreateFontAppend);
        return;
    }
    const WString first = GetWord(line, 3), second = GetWord(line, 4), destination = GetWord(line, 5);
    LLF::FontsManager& fonts = LLF::FontsManager::GetInstance();
    const WString charset = GetCharset(u"english_charset");
    // Both sources are loaded at the fixed size 14 with the English charset, so neither a size nor
    // a charset is taken from the line.
    LLF::Font* a = fonts.LoadFont(first, 14, charset, {}, false, false, LLF::Point(2, 2));
    LLF::Font* b = fonts.LoadFont(second, 14, charset, {}, false, false, LLF::Point(2, 2));
    // The message names the first font whenever it failed, including when both failed. Otherwise
    // it names the second.
    if (!a || !b) {
        TheLog().PrintLine(u"Error: Can't load font " + Quoted(a ? second : first));
    } else if (std::unique_ptr<LLF::Font> merged{fonts.AppendFont(*a, *b, LLF::Point(2, 2))}) {
        if (fonts.SaveFont(merged.get(), destination))
            TheLog().PrintLine(u"Font has been created.");
        else
            TheLog().PrintLine(u"Error: Can't save font " + Quoted(destination));
    } else {
        TheLog().PrintLine(u"Error: Can't append font " + Quoted(second) + u" to " + Quoted(first));
    }
    // Both sources are freed on every path, including the failure paths above.
    fonts.FreeFont(a);
    fonts.FreeFont(b);
}

// The function recurses through children, adding five blanks of indent per level. Visible controls
// are quoted and hidden ones are bracketed, each followed by its position, as in "name"( 10 , 20
// ).
void Console::DumpShort(const std::vector<ConsoleTreeNode>& nodes, const WString& indent) {
    for (const ConsoleTreeNode& node : nodes) {
        const WString label = node.visible ? Quoted(node.name) : u"[" + node.name + u"]";
        TheLog().PrintLine(indent + label + u"( " + LLF::ToString(node.position.x) + u" , " +
                           LLF::ToString(node.position.y) + u" )");
        if (!node.children.empty())
            DumpShort(node.children, indent + u"     ");
    }
}

void Console::CmdDumpTree(const WString& line) {
    if (!host_) {
        TheLog().PrintLine(NoGameLine(line));
        return;
    }
    const std::vector<ConsoleTreeNode> tree = host_->GetControlTree();
    // The full form applies only when there are exactly two words and the second is "full".
    // Anything else gives the short dump.
    const bool full = GetWordsCount(line) == 2 && GetWord(line, 2) == u"full";
    Log& log = TheLog();
    log.PrintSeparator();
    log.PrintLine(u"Game controls tree dump:");
    if (!full) {
        DumpShort(tree, {});
    } else {
        // In the full dump, only top-level controls list their modifiers and effects. Their
        // children are printed in the short form at one indent level.
        for (const ConsoleTreeNode& node : tree) {
            log.PrintLine(node.visible ? Quoted(node.name) : u"[" + node.name + u"]");
            log.PrintLine(u" -modifiers list:");
            for (const WString& modifier : node.modifiers)
                log.PrintLine(u" -" + modifier);
            log.PrintLine(u" -effects list:");
            for (const WString& effect : node.effects)
                log.PrintLine(u" -" + effect);
            log.PrintLine(u"[" + node.name + u"]");
            if (!node.children.empty())
                DumpShort(node.children, u"     ");
        }
    }
    log.PrintSeparator();
}

void Console::CmdEnableInputLogging(const WString& line) {
    if (GetWordsCount(line) == 1) {
        TheLog().PrintLine(kUsageInputLogging);
        return;
    }
    const WString state = GetWord(line, 2);
    // Any other state word is ignored without a message, and the switch keeps its current value.
    if (state == u"enable" || state == u"true")
        SetInputLogging(true);
    else if (state == u"disable" || state == u"false")
        SetInputLogging(false);
}

void Console::CmdGetUniqueSymbols(const WString& line) {
    const int count = GetWordsCount(line);
    if (count != 2 && count != 3) {
        TheLog().PrintLine(kUsageUniqueSymbols);
        return;
    }
    const WString folder = GetWord(line, 2);
    WString set = count == 3 ? GetCharset(GetWord(line, 3)) : WString();
    // One flag per possible char16_t value means any code unit can index the table directly. The
    // characters of the additional charset are marked as seen first, so text characters never
    // repeat them.
    std::vector<bool> seen(0x10000, false);
    for (char16_t c : set)
        seen[c] = true;
    // Only .xml files directly in the folder are scanned. An unreadable file produces a warning
    // and is skipped rather than ending the scan.
    for (const WString& name : LLF::OS_ListFiles(folder + u"/*.xml")) {
        LLF::TextFile file;
        WString text;
        if (!file.LoadText(folder + u"/" + name, text)) {
            TheLog().PrintLine(u"Warning: Can't read file " + Quoted(folder + u"/" + name));
            continue;
        }
        for (char16_t c : text) {
            // Newlines, carriage returns and blanks are never collected. Other characters are
            // appended in the order they are first met.
            if (c == u'\n' || c == u' ' || c == u'\r' || seen[c])
                continue;
            seen[c] = true;
            set += c;
        }
    }
    LLF::TextFile out;
    // The result is written into the scanned folder itself, as UTF-8.
    if (!out.SaveText(folder + u"/" + u"UniqueSymbols.txt", set, LLF::TextEncoding::UTF8))
        TheLog().PrintLine(u"Error: Can't save unique symbols to file.");
}

void Console::CmdImgUtil(const WString& line) {
    const int count = GetWordsCount(line);
    if (count == 1) {
        TheLog().PrintLine(kUsageImgUtil);
        TheLog().PrintLine(kUsageBwToAlpha);
        return;
    }
    // An unknown action returns silently. Only the usage-less form prints the action list.
    if (GetWord(line, 2) != u"bwtoalpha")
        return;
    if (count < 4) {
        TheLog().PrintLine(kUsageImgUtil);
        TheLog().PrintLine(kUsageBwToAlpha);
        return;
    }
    const WString source = GetWord(line, 3), destination = GetWord(line, 4);
    LLF::ImagesManager& images = LLF::ImagesManager::GetInstance();
    std::unique_ptr<LLF::Image> image(images.LoadImage(source, {}, true, true));
    if (!image) {
        TheLog().PrintLine(u"Error: Can't load image " + Quoted(source));
        return;
    }
    // The mask needs an alpha channel to be written with.
    image->ChangeFormat(LLF::IMGFORMAT_R8G8B8A8);
    {
        // The pixels are rewritten while the image's own mutex is held.
        LLF::CanvasLock guard(image->GetMutex());
        uint8_t* p = image->GetPixels();
        const size_t pixels = size_t(image->GetWidth()) * image->GetHeight();
        // The step of 4 bytes matches the R8G8B8A8 format set above. A null pixel pointer skips
        // the loop, and the image is still saved.
        for (size_t i = 0; p && i < pixels; ++i, p += 4) {
            // Alpha becomes the mean of the three channels, and the colour is then forced to
            // white. For example, (0,0,0) gives alpha 0, (255,255,255) gives alpha 255, and
            // (30,60,90) gives alpha 60.
            p[3] = uint8_t((unsigned(p[0]) + p[1] + p[2]) / 3);
            p[0] = p[1] = p[2] = 255;
        }
    }
    images.SaveImage(image.get(), destination);
}

} // namespace HLF
