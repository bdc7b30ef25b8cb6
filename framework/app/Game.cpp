/*
 * Runs the game application: it owns the root control with its GAME and EDITOR layers, loads and
 * saves the XML documents (assets, splash, config, strings, profiles), picks the language, applies
 * the video, audio and cursor settings, and each frame updates the state machine and the control
 * tree before drawing them. Start-up goes ParseCommandLine (data folder, prototypes), then Init
 * (receivers, documents), then OnInit (title, sizes, cursor, config); OnShutdown saves and tears
 * down. Window messages reach ReceiveMsg, which routes the mouse itself, keeping hover, drag and
 * popup state in mouseOver_, dragTarget_ and popup_ before the controls see the message. Those
 * pointers are cleared through ForgetControl when a control goes away.
 */
#include "framework/app/Game.h"

#include "engine/core/Log.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/platform/AppWindow.h"
#include "engine/sound/SoundDriver.h"
#include "engine/sound/SoundSystem.h"
#include "engine/xml/Conversions.h"
#include "framework/animation/Effect.h"
#include "framework/animation/ModifierFactory.h"
#include "framework/animation/TimeWarp.h"
#include "framework/console/Console.h"
#include "framework/core/ControlFactory.h"
#include "framework/core/ErrorPolicy.h"
#include "framework/core/StateMachine.h"
#include "framework/dialogs/Dialogs.h"
#include "framework/editor/Editor.h"
#include "framework/menus/Menus.h"
#include "framework/particles/Emitter.h"
#include "framework/widgets/Widgets.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <set>

namespace HLF {

using LLF::Color;
using LLF::Log;
using LLF::Message;
using LLF::Point;
using LLF::PointF;
using LLF::WString;
using LLF::XmlElement;

namespace {

// The one live game, returned by GetGame. The constructor sets it, and the destructor clears it
// only while it still points to that instance.
Game* g_game = nullptr;

// Relative paths, resolved against the data folder that ParseCommandLine makes the current
// directory.
const WString kImagesPath = u"scripts/images.xml";
const WString kSoundsPath = u"scripts/sounds.xml";
const WString kMusicsPath = u"scripts/musics.xml";
const WString kFontsPath = u"scripts/fonts.xml";
const WString kStylesPath = u"scripts/styles.xml";
const WString kSplashPath = u"scripts/splash.xml";
const WString kConfigPath = u"scripts/game.xml";
const WString kStringsPath = u"scripts/strings.xml";

Log& TheLog() {
    return Log::GetInstance();
}

// Gives null for any code other than these five mouse messages, so ReceiveMsg also uses it as the
// test for a mouse message.
const char* MouseEventName(int code) {
    switch (code) {
    case LLF::MSG_MOUSE_DOWN:
        return "MouseDown";
    case LLF::MSG_MOUSE_MOVE:
        return "MouseMove";
    case LLF::MSG_MOUSE_UP:
        return "MouseUp";
    case LLF::MSG_MOUSE_WHEEL:
        return "MouseWheel";
    case LLF::MSG_MOUSE_DBLCLICK:
        return "MouseDblClick";
    default:
        return nullptr;
    }
}

// Goes down one child per name, adding each child that is missing, and returns the deepest one.
// For example, {"config", "game"} on an empty root creates both elements and returns "game".
XmlElement* EnsurePath(XmlElement* from, std::initializer_list<const char16_t*> names) {
    for (const char16_t* name : names) {
        XmlElement* next = from->FindChild(name);
        from = next ? next : from->AddChild(name);
    }
    return from;
}

// Overwrites an existing attribute, so repeated calls keep a single attribute of that name.
void SetAttribute(XmlElement* element, const char16_t* name, const WString& value) {
    if (LLF::XmlAttribute* a = element->FindAttribute(name))
        a->SetValue(value);
    else
        element->AddAttribute(name, value);
}

// Builds the console's snapshot of a control and, recursively, of its whole subtree. Null entries
// among its modifiers, effects or children are skipped.
ConsoleTreeNode TreeNode(const Control& control) {
    ConsoleTreeNode node;
    node.name = control.GetName();
    node.visible = control.IsVisible();
    node.position = control.GetPos();
    for (size_t i = 0; i < control.GetModifiersCount(); ++i)
        if (Modifier* m = control.GetModifier(i))
            node.modifiers.push_back(m->GetTypeName());
    for (size_t i = 0; i < control.GetEffectsCount(); ++i)
        if (Effect* e = control.GetEffect(i))
            node.effects.push_back(e->GetName());
    for (size_t i = 0; i < control.GetChildsCount(); ++i)
        if (Control* c = control.GetChild(i))
            node.children.push_back(TreeNode(*c));
    return node;
}

// The data folder: the executable's own folder when it holds "scripts/", else "data/" beside
// it (the build tree), else the installed "share/<name>/" under the install prefix.
WString FindDataFolder(const WString& installName) {
    WString exe = LLF::OS_GetExecutablePath();
    const size_t slash = exe.find_last_of(u'/');
    // An executable path without a slash falls back to the current directory.
    const WString dir = slash == WString::npos ? WString(u"./") : exe.substr(0, slash + 1);
    const WString candidates[] = {dir, dir + u"data/", dir + u"../share/" + installName + u"/"};
    for (const WString& c : candidates)
        if (LLF::OS_DirExists(c + u"scripts"))
            return c;
    // When no candidate holds "scripts", the first existing candidate other than the executable's
    // own folder is taken. When there is none, the executable's folder is used.
    for (const WString& c : candidates)
        if (LLF::OS_DirExists(c) && c != dir)
            return c;
    return dir;
}

} // namespace

Game* GetGame() {
    return g_game;
}

Game::Game() {
    g_game = this;
    SetGameServices(this);
    // Seeds Random from the wall clock, so each run gives a different sequence.
    seed_ = uint32_t(std::time(nullptr));
    // Taken from the clock that file write times use, so RemoveInterruptedSaves can compare the
    // two values directly.
    startedNs_ = std::chrono::duration_cast<std::chrono::nanoseconds>(
                     std::filesystem::file_time_type::clock::now().time_since_epoch())
                     .count();
    monitorFormat_ = LLF::GetMonitorFormat();
    windowSettings_ = Application::GetWindowSettings();
    renderSettings_ = Application::GetRenderSettings();
    // The root itself draws nothing. GAME holds the play and EDITOR the hidden editor; OnInit
    // sizes both to the client area.
    rootControl_.SetName(u"ROOT");
    rootControl_.SetRenderable(false);
    auto* gameLayer = rootControl_.Add<Control>(u"GAME");
    gameLayer->SetRenderable(false);
    auto* editorLayer = rootControl_.Add<Control>(u"EDITOR");
    editorLayer->SetRenderable(false);
    editorLayer->SetVisible(false);
}

Game::~Game() {
    // Teardown order: the asset loader first, then the state machine, deferred deletions, the
    // control tree, the editor and finally the global registrations.
    assetsLoader_.Terminate();
    SetCurrentStateMachine(nullptr);
    deleteLater_.Flush();
    // Removes children from the front, one at a time, until none is left.
    while (rootControl_.GetChildsCount() > 0)
        rootControl_.RemoveChild(0);
    Editor::GetInstance().Release();
    mouseOver_ = dragTarget_ = popup_ = nullptr;
    XmlDocEx::RedirectInclude(kStringsPath, {}); // the language goes with the game
    // Each global registration is undone only while it still points to this game, so registrations
    // made by a newer game survive.
    if (Console::GetInstance().GetHost() == this)
        Console::GetInstance().SetHost(nullptr);
    if (&GameServices() == this)
        SetGameServices(nullptr);
    if (g_game == this)
        g_game = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Start-up and shutdown

bool Game::ParseCommandLine(const WString&) {
    // Every finished log line also goes to the console panel (and on to a hook already there).
    Log::Hook previous = TheLog().GetHook();
    // The hook captures the previous hook by value, so a later hook installed the same way wraps
    // this one in turn.
    TheLog().SetHook([previous](const WString& line) {
        Console::GetInstance().AddLine(line);
        if (previous)
            previous(line);
    });
    // An empty dataFolder_ means the folder is searched for. The install name is the game's name
    // lower-cased with spaces removed, so "My Game" gives "mygame".
    WString folder = dataFolder_;
    if (folder.empty()) {
        WString install;
        for (char16_t c : GetName())
            if (c != u' ')
                install += LLF::ToLowerChar(c);
        folder = FindDataFolder(install);
    }
    // A failed change is only logged. Start-up then continues in the current directory, and every
    // relative script path is looked up there.
    if (!LLF::OS_SetCurrentDir(folder))
        TheLog().PrintLine(u"Error: can't use the data folder " + folder);
    // Every factory is filled here, ahead of Init and OnInit, so later lookups by type name find
    // their prototypes.
    RegisterControlPrototypes();
    RegisterWidgetPrototypes();
    RegisterDialogPrototypes();
    RegisterMenuPrototypes();
    RegisterParticlePrototypes();
    RegisterModifierPrototypes();
    RegisterTimeWarpPrototypes();
    return true;
}

bool Game::Init(const WString& cmdLine) {
    if (LLF::MessageSender* window = &LLF::AppWindow::GetInstance()) {
        // The game is added first, then the console. OnShutdown removes both, and only when
        // receiversRegistered_ records that they were added.
        window->AddReceiver(this);
        window->AddReceiver(&Console::GetInstance());
        receiversRegistered_ = true;
    }
    Console::GetInstance().SetHost(this);
    // The documents are read before Application::Init runs, so the icon and title that this step
    // puts into windowSettings_ are already set by then.
    if (!LoadConfigDocs())
        TheLog().PrintLine(u"Error: the game's documents could not be prepared; built-in defaults are used.");
    return Application::Init(cmdLine);
}

void Game::PreInit(const WString& cmdLine) {
    Application::PreInit(cmdLine);
    TheLog().Print("HLF library. v%02.1f build %s date %s", 1.0, "2.137", "Wed Jun 23 06:26:59 2010");
}

bool Game::OnInit(const WString& cmdLine) {
    // The display was first asked for during Init: read the monitor shape again.
    monitorFormat_ = LLF::GetMonitorFormat();
    // The "gamename" string takes precedence, and the game's own name is the fallback. A missing
    // var also logs an error line through GetStringVar.
    const WString title = GetStringVar(u"gamename");
    LLF::AppWindow::GetInstance().SetTitle(title.empty() ? GetName() : title);
    // This is the configured client size from windowSettings_. The root and both layers are given
    // this size.
    const Point size = GetClientSize();
    rootControl_.SetSize(size);
    for (size_t i = 0; i < rootControl_.GetChildsCount(); ++i)
        rootControl_.GetChild(i)->SetSize(size);
    if (!Application::OnInit(cmdLine))
        return false;
    // SetupCursor loads the cursor group before ApplyConfig runs, so the later SetUseCustomCursor
    // call can find the image by name.
    SetupCursor();
    frameTimer_.Start();
    return ApplyConfig();
}

void Game::OnShutdown() {
    // The state machine is dropped first, so no state runs against the tree being torn down.
    SetCurrentStateMachine(nullptr);
    [[maybe_unused]] const bool saved = SaveConfig(); // a failure has logged its line; shutdown goes on
    frameTimer_.Stop();
    // The leave and drag-end callbacks run here, while the controls still exist.
    EndDragAndHover();
    popup_ = nullptr;
    deleteLater_.Flush();
    rootControl_.RemoveChild(u"GAME");
    rootControl_.RemoveChild(u"EDITOR");
    Editor::GetInstance().Release();
    // The factory is cleared only after the layers built from it are gone.
    ControlFactory::GetInstance().Clear();
    if (receiversRegistered_) {
        LLF::AppWindow::GetInstance().RemoveReceiver(&Console::GetInstance());
        LLF::AppWindow::GetInstance().RemoveReceiver(this);
        receiversRegistered_ = false;
    }
    Console::GetInstance().SetHost(nullptr);
    Console::GetInstance().ReleaseFont();
    SetUseCustomCursor(false);
    assetsLoader_.Terminate();
    assetsLoader_.DeliverPending(); // uploads still queued belong to images about to be freed
    assetsLoader_.UnloadGroups();
}

void Game::OnActivate() {
    Application::OnActivate();
    // Sounds paused by OnDeactivate resume here. Without a current driver nothing happens.
    if (LLF::ISoundDriver* driver = LLF::SoundSystem::GetInstance().GetCurrentDriver())
        driver->ResumeAll();
    TheLog().PrintLine(u"Game window has been activated.");
}

void Game::OnDeactivate(bool& waitForMessages) {
    // A drag or hover in progress ends here: the button may be released outside the window.
    EndDragAndHover();
    Application::OnDeactivate(waitForMessages);
    if (LLF::ISoundDriver* driver = LLF::SoundSystem::GetInstance().GetCurrentDriver())
        driver->PauseAll();
    TheLog().PrintLine(u"Game window has been deactivated.");
}

void Game::EndDragAndHover() {
    // Each pointer is cleared before its callback runs, so a callback that reaches ForgetControl
    // or throws leaves no stale pointer. OnDragEnd runs only when the target had really begun
    // dragging; a target that was pressed but never moved is simply dropped.
    Control* drag = dragTarget_;
    dragTarget_ = nullptr;
    if (drag && drag->IsDragging()) {
        try {
            drag->OnDragEnd();
        } catch (...) {
            ReportException(u"Error: Exception in drag end when the window lost focus.", drag);
        }
    }
    Control* over = mouseOver_;
    mouseOver_ = nullptr;
    hoverTimer_.Stop();
    if (over) {
        try {
            over->OnMouseLeave();
        } catch (...) {
            ReportException(u"Error: Exception in mouse leave when the window lost focus.", over);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Documents

WString Game::MoveAside(const WString& path) {
    // Renames path to path.corrupt-<local time stamp>, adding -1, -2 and so on while that name
    // already exists. Returns the new name, or an empty string when the rename fails.
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    WString target = path + u".corrupt-" + LLF::FromUtf8(stamp);
    for (int n = 1; LLF::OS_FileExists(target); ++n)
        target = path + u".corrupt-" + LLF::FromUtf8(stamp) + u"-" + LLF::W(std::to_string(n));
    const std::string from = LLF::ToNativePath(path), to = LLF::ToNativePath(target);
    return std::rename(from.c_str(), to.c_str()) == 0 ? target : WString();
}

void Game::MoveAsideCorrupt(const WString& path) {
    const WString target = MoveAside(path);
    if (!target.empty())
        TheLog().PrintLine(u"Error: " + path + u" is damaged and can't be read. It was moved to " + target +
                           u" and a new one is created.");
    else
        TheLog().PrintLine(u"Error: " + path +
                           u" is damaged and can't be read, and it could not be moved aside.");
}

namespace {

enum class FileState { Good, Damaged, Missing };

// Gives Missing when there is no file. Gives Damaged when the file exists but fails to parse or
// fails the valid check; doc is then cleared, so no half-read content remains.
FileState LoadChecked(XmlDocEx& doc, const WString& path, bool (*valid)(const XmlDocEx&)) {
    if (!LLF::OS_FileExists(path))
        return FileState::Missing;
    if (doc.Load(path) && valid(doc))
        return FileState::Good;
    doc.Clear();
    return FileState::Damaged;
}

} // namespace

// Outcomes: a good main file gives Loaded. Both files missing gives Fresh, with an empty doc and
// no message. A good .bak gives Restored with a warning. Anything else gives Fresh with an error
// line. A damaged main file or .bak is renamed aside first, so the caller's later save cannot
// overwrite it.
Game::DocSource Game::LoadPlayerDoc(XmlDocEx& doc, const WString& path, bool (*valid)(const XmlDocEx&)) {
    const FileState main = LoadChecked(doc, path, valid);
    if (main == FileState::Good)
        return DocSource::Loaded;
    const WString bak = path + u".bak";
    // The backup is tried only after the main file failed. LoadChecked has already cleared doc, so
    // a good backup fills it from scratch.
    const FileState copy = LoadChecked(doc, bak, valid);
    if (main == FileState::Missing && copy == FileState::Missing)
        return DocSource::Fresh; // a first start
    WString line;
    if (main == FileState::Damaged) {
        const WString moved = MoveAside(path);
        line = path + u" is damaged and can't be read. " +
               (moved.empty() ? WString(u"It could not be moved aside") : u"It was moved to " + moved);
    } else {
        line = path + u" is missing";
    }
    if (copy == FileState::Good) {
        TheLog().PrintLine(u"Warning: " + line + u" and the last good copy " + bak + u" is used instead.");
        return DocSource::Restored;
    }
    if (copy == FileState::Damaged) {
        // Kept aside as well: a save must not put an empty document in the place of a copy that a
        // person might still mend.
        const WString moved = MoveAside(bak);
        line += u"; its last copy " + bak +
                (main == FileState::Damaged ? u" is damaged as well" : u" is damaged") +
                (moved.empty() ? WString(u" and could not be moved aside") : u" and was moved to " + moved);
    }
    TheLog().PrintLine(u"Error: " + line + u" and a new one is created.");
    return DocSource::Fresh;
}

// Unlike LoadPlayerDoc there is no backup here. A failed load clears doc, and an existing
// unreadable file is moved aside so that the caller's default can be written in its place. A
// missing file just gives false.
bool Game::LoadDoc(XmlDocEx& doc, const WString& path) {
    if (doc.Load(path))
        return true;
    doc.Clear();
    if (LLF::OS_FileExists(path))
        MoveAsideCorrupt(path);
    return false;
}

void Game::CreateDefaultDoc(XmlDocEx& doc, const WString& path, const WString& comment,
                            const WString& rootName) {
    // Builds <game><rootName/></game>, for example <game><assets/></game>, with an optional
    // COMMENT child as a hint, and writes it at once. A failed write is logged, and the in-memory
    // default is still used.
    doc.Clear();
    XmlElement* root = doc.GetRoot()->AddChild(u"game")->AddChild(rootName);
    if (!comment.empty())
        root->AddChild(u"COMMENT")->SetComment(comment);
    if (!doc.Save(path))
        TheLog().PrintLine(u"Error: can't write " + path);
}

void Game::CreateDefaultSplash(const WString& path) {
    // The default splash has timings and a fade colour but no screens; its comment shows how to
    // add one.
    splash_.Clear();
    XmlElement* splash = splash_.GetRoot()->AddChild(u"splash");
    splash->AddAttribute(u"fadeInTime", u"1.0");
    splash->AddAttribute(u"fadeOutTime", u"1.0");
    splash->AddAttribute(u"fadeColor", u"0,0,0");
    splash->AddAttribute(u"noLastFadeIn", false);
    splash->AddChild(u"COMMENT")
        ->SetComment(u"How to add a splash screen: <vendor id=\"vendor\" image=\"splash/vendor.png\" "
                     u"sound=\"splash_sound\" showTime=\"2.0\" bgColor=\"255,255,255\"/>");
    if (!splash_.Save(path))
        TheLog().PrintLine(u"Error: can't write " + path);
}

void Game::CreateDefaultConfig(const WString& path) {
    // Holds the paths the rest of this file reads: config/video for windowed mode and sizes,
    // config/audio for volumes and config/game/cursor for the cursor. It is written to the shipped
    // scripts path; SaveConfig later writes the user copy.
    config_.Clear();
    XmlElement* config = config_.GetRoot()->AddChild(u"config");
    config->AddChild(u"info")->AddAttribute(u"icon", u"images/game.ico");
    XmlElement* video = config->AddChild(u"video");
    video->AddAttribute(u"preferHardware", u"true");
    video->AddAttribute(u"windowed", u"true");
    video->AddAttribute(u"enableWidescreen", u"true");
    video->AddAttribute(u"vsync", u"true");
    XmlElement* normal = video->AddChild(u"normal");
    normal->AddAttribute(u"width", u"800");
    normal->AddAttribute(u"height", u"600");
    XmlElement* wide = video->AddChild(u"wide");
    wide->AddAttribute(u"width", u"960");
    wide->AddAttribute(u"height", u"600");
    XmlElement* audio = config->AddChild(u"audio");
    audio->AddAttribute(u"preferHardware", u"true");
    audio->AddChild(u"music")->AddAttribute(u"volume", u"100");
    audio->AddChild(u"sound")->AddAttribute(u"volume", u"100");
    XmlElement* game = config->AddChild(u"game");
    game->AddChild(u"help")->AddAttribute(u"showTips", u"true");
    game->AddChild(u"gameplay")->AddAttribute(u"difficulty", u"0");
    XmlElement* cursor = game->AddChild(u"cursor");
    cursor->AddAttribute(u"useCustom", false);
    cursor->AddAttribute(u"assetFile", u"images.xml");
    cursor->AddAttribute(u"assetName", u"CURSORS");
    if (!config_.Save(path))
        TheLog().PrintLine(u"Error: can't write " + path);
}

void Game::CreateDefaultStrings(const WString& path) {
    // Only the base "language" var is set, so BaseLanguage gives "english" and GetLanguages offers
    // just that one language.
    strings_.Clear();
    XmlElement* vars = strings_.GetRoot()->AddChild(u"game")->AddChild(u"vars");
    XmlElement* language = vars->AddChild(u"var");
    language->AddAttribute(u"name", u"language");
    language->AddAttribute(u"value", u"english");
    vars->AddChild(u"COMMENT")->SetComment(u"Example string: <var name=\"gamename\" value=\"My game\"/>");
    if (!strings_.Save(path))
        TheLog().PrintLine(u"Error: can't write " + path);
}

namespace {

// "<name>.tmp-XXXXXX": the temporary file an atomic save writes and then renames over <name>.
bool IsTemporaryOfSave(const std::string& name) {
    // Example: "game.xml.tmp-a1B2c3" has ".tmp-" at index 8 and a size of 19 = 8 + 5 + 6, so it
    // matches. A name starting with ".tmp-" (index 0), or any other suffix length, does not match.
    const size_t at = name.rfind(".tmp-");
    if (at == std::string::npos || at == 0 || name.size() != at + 5 + 6)
        return false;
    for (size_t i = at + 5; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

} // namespace

size_t Game::RemoveInterruptedSaves() {
    namespace fs = std::filesystem;
    // The set merges the user and global folders when they are the same, so that folder is scanned
    // once. Folder and entry errors go through error codes and skip the entry instead of throwing.
    // Only regular, non-link files with the temporary name and an old enough write time are
    // removed.
    const std::set<WString> folders = {GetUserDataFolder(), GetGlobalDataFolder()};
    size_t total = 0;
    for (const WString& folder : folders) {
        if (folder.empty())
            continue;
        size_t removed = 0;
        std::error_code ec;
        for (fs::directory_iterator it(LLF::ToNativePath(folder), ec), end; !ec && it != end;
             it.increment(ec)) {
            std::error_code fileError;
            if (!IsTemporaryOfSave(it->path().filename().string()) || !it->is_regular_file(fileError) ||
                it->is_symlink(fileError))
                continue;
            const fs::file_time_type written = fs::last_write_time(it->path(), fileError);
            // A save that is writing it now (another copy of the game on the same folder, which
            // the single-instance lock does not always stop) made it moments ago: only files
            // that were last written a minute before this start count as stale.
            constexpr int64_t kStaleNs = 60'000'000'000;
            if (fileError ||
                std::chrono::duration_cast<std::chrono::nanoseconds>(written.time_since_epoch()).count() >=
                    startedNs_ - kStaleNs)
                continue;
            if (fs::remove(it->path(), fileError))
                ++removed;
        }
        if (removed > 0)
            TheLog().PrintLine(
                LLF::WFormat("Removed %zu temporary file(s) left by interrupted saves from ", removed) +
                folder);
        total += removed;
    }
    return total;
}

bool Game::LoadConfigDocs() {
    // Order: stale temporary files go first, then the five asset documents and the splash, then
    // the config, strings and language, and last the profiles and the current profile. It always
    // returns true; each failure is handled with a default and a log line.
    RemoveInterruptedSaves();
    struct AssetDoc {
        XmlDocEx& doc;
        const WString& path;
        const char16_t* comment;
        const char16_t* root;
    };
    const AssetDoc docs[] = {
        {images_, kImagesPath,
         u"How to add an image: <GROUP><image name=\"button_ok\" src=\"images/gui/button_ok.png\" "
         u"cells=\"4\" "
         u"loops=\"1\"/></GROUP>",
         u"assets"},
        {sounds_, kSoundsPath,
         u"How to add a sound: <GROUP><sound name=\"click\" src=\"sounds/click.wav\" volume=\"100\" "
         u"looped=\"false\"/></GROUP>",
         u"assets"},
        {musics_, kMusicsPath,
         u"How to add a music: <GROUP><music name=\"menu\" src=\"music/menu.ogg\" volume=\"100\" "
         u"looped=\"true\"/></GROUP>",
         u"assets"},
        {fonts_, kFontsPath,
         u"How to add a font: <GROUP><font name=\"main\" src=\"fonts/main.xml\" charset=\"ANSI\"/></GROUP>",
         u"assets"},
        {styles_, kStylesPath,
         u"How to add a style: <style styleName=\"title\" font=\"main\" color=\"255,255,255\"/>", u"styles"},
    };
    // Each missing or unreadable asset document is replaced by an almost empty default, so later
    // lookups always meet a valid root.
    for (const AssetDoc& d : docs)
        if (!LoadDoc(d.doc, d.path))
            CreateDefaultDoc(d.doc, d.path, d.comment, d.root);
    if (!LoadDoc(splash_, kSplashPath))
        CreateDefaultSplash(kSplashPath);

    // The player's own documents: the last good copy stands in for a lost one (see LoadPlayerDoc).
    const WString userConfig = GetUserDataFolder() + u"game.xml";
    const auto isConfig = [](const XmlDocEx& d) { return d.GetRoot()->FindChild(u"config") != nullptr; };
    // Three levels of fallback: the user's game.xml (or its .bak), else the shipped
    // scripts/game.xml, else a fresh default written there.
    if (LoadPlayerDoc(config_, userConfig, isConfig) == DocSource::Fresh && !LoadDoc(config_, kConfigPath))
        CreateDefaultConfig(kConfigPath);

    // The texts before the profiles: selecting a player reads content in the player's language.
    const bool stringsLoaded = LoadDoc(strings_, kStringsPath);
    if (!stringsLoaded)
        CreateDefaultStrings(kStringsPath);
    // Any earlier language is reset first, so the choice below starts from the base strings and an
    // include that is not redirected.
    languageStrings_.reset();
    XmlDocEx::RedirectInclude(kStringsPath, {});
    language_ = BaseLanguage();
    thousandsSeparator_ = SeparatorOf(language_);
    // The player's choice, else on a first start the system's language.
    const WString chosen(
        config_.GetRoot()->GetAttributeByPath(u"config/game", u"language", WString()).GetValue());
    // A chosen language that is unknown or fails to load falls back to the system's language,
    // which is at worst the base one.
    if (chosen.empty() || !SetLanguage(chosen))
        SetLanguage(LanguageOfSystem());

    const WString profilesPath = GetGlobalDataFolder() + u"profiles.xml";
    const auto isProfiles = [](const XmlDocEx& d) { return d.GetRoot()->FindChild(u"profiles") != nullptr; };
    const DocSource profilesFrom = LoadPlayerDoc(profiles_, profilesPath, isProfiles);
    if (profilesFrom == DocSource::Fresh)
        profiles_.GetRoot()->AddChild(u"profiles");
    // A restored or fresh profiles document is written out at once, so the file on disk matches
    // what is in memory.
    if (profilesFrom != DocSource::Loaded && !profiles_.Save(profilesPath))
        TheLog().PrintLine(u"Error: can't write " + profilesPath);
    // Reselecting the stored profile also writes both documents, through SetCurrentProfile.
    if (const XmlElement* game = config_.GetRoot()->FindElement(u"config/game"))
        if (const LLF::XmlAttribute* current = game->FindAttribute(u"currentProfile"))
            SetCurrentProfile(WString(current->GetValue()));

    windowSettings_.iconFile =
        WString(config_.GetRoot()->GetAttributeByPath(u"config/info", u"icon", WString()).GetValue());
    windowSettings_.title = GetName();
    return true;
}

WString Game::GetStringVar(const WString& name) const {
    // Looks in the chosen language's strings first, then in the base strings. An error is logged,
    // and an empty string returned, when the base has no game/vars or when the name is in neither
    // document.
    if (const XmlElement* translated = languageStrings_ ? FindStringVar(*languageStrings_, name) : nullptr)
        return WString(translated->GetAttribute(u"value", u"").GetValue());
    if (!strings_.GetRoot()->FindElement(u"game/vars")) {
        TheLog().PrintLine(u"Error: Can't find appropriate path to vars in strings.xml file.");
        return {};
    }
    if (const XmlElement* var = FindStringVar(strings_, name))
        return WString(var->GetAttribute(u"value", u"").GetValue());
    TheLog().PrintLine(u"Error: Can't find string var with name \"" + name + u"\"");
    return {};
}

WString Game::GetStringVarOr(const WString& name, const WString& fallback) const {
    // The same search, but without logging: a missing name gives fallback, and a null language
    // document is skipped.
    for (const XmlDocEx* doc : {static_cast<const XmlDocEx*>(languageStrings_.get()), &strings_})
        if (const XmlElement* var = doc ? FindStringVar(*doc, name) : nullptr)
            return WString(var->GetAttribute(u"value", u"").GetValue());
    return fallback;
}

std::vector<WString> Game::GetLanguages() const {
    // The base language comes first, then each space-separated name of the "languages" var in
    // order, skipping empty names and repeats. For example, "french german  french" with base
    // "english" gives english, french, german.
    std::vector<WString> languages = {BaseLanguage()};
    const XmlElement* list = FindStringVar(strings_, u"languages");
    const WString names = list ? WString(list->GetAttribute(u"value", u"").GetValue()) : WString();
    for (size_t from = 0; from < names.size();) {
        // find gives npos for the last name, and min turns that into the end of the string. from
        // then moves past the end, which stops the loop.
        const size_t end = std::min(names.find(u' ', from), names.size());
        const WString name = names.substr(from, end - from);
        if (!name.empty() && std::find(languages.begin(), languages.end(), name) == languages.end())
            languages.push_back(name);
        from = end + 1;
    }
    return languages;
}

bool Game::SetLanguage(const WString& language) {
    const std::vector<WString> offered = GetLanguages();
    // The language must be offered by GetLanguages, and a non-base language must have
    // scripts/strings_<language>.xml containing game/vars. Otherwise nothing changes and false is
    // returned.
    if (std::find(offered.begin(), offered.end(), language) == offered.end()) {
        TheLog().PrintLine(u"Error: The language \"" + language + u"\" is not offered.");
        return false;
    }
    if (language == BaseLanguage()) {
        languageStrings_.reset();
        XmlDocEx::RedirectInclude(kStringsPath, {});
    } else {
        const WString path = LanguageDocPath(language);
        auto doc = std::make_unique<XmlDocEx>();
        if (!doc->Load(path) || !doc->GetRoot()->FindElement(u"game/vars")) {
            TheLog().PrintLine(u"Error: Can't load the strings of the language \"" + language + u"\" from " +
                               path + u".");
            return false;
        }
        languageStrings_ = std::move(doc);
        // Includes of the base strings file are redirected to the pair of this language's file and
        // the base one.
        XmlDocEx::RedirectInclude(kStringsPath, {path, kStringsPath});
    }
    language_ = language;
    thousandsSeparator_ = SeparatorOf(language);
    // The choice is stored in config/game, creating that path when it is missing.
    SetAttribute(EnsurePath(config_.GetRoot(), {u"config", u"game"}), u"language", language);
    return true;
}

WString Game::LanguageForLocale(const WString& locale) const {
    // Keeps the code before the first '_', '.' or '@', so "fr_FR.UTF-8" gives "fr". The result is
    // the first offered language whose "locale" var equals that code.
    const WString code = locale.substr(0, std::min(locale.find_first_of(u"_.@"), locale.size()));
    if (code.empty())
        return {};
    for (const WString& language : GetLanguages()) {
        XmlDocEx doc;
        const XmlDocEx* strings = &strings_;
        if (language != BaseLanguage()) {
            // Each non-base language document is loaded from disk on every call, and one that
            // fails to load is skipped.
            if (!doc.Load(LanguageDocPath(language)))
                continue;
            strings = &doc;
        }
        const XmlElement* var = FindStringVar(*strings, u"locale");
        if (var && var->GetAttribute(u"value", u"").GetValue() == code)
            return language;
    }
    return {};
}

WString Game::LanguageOfSystem() const {
    // The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides. A locale that
    // no language matches gives the base language, without trying the later variables.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        const WString language = LanguageForLocale(LLF::FromUtf8(value));
        return language.empty() ? BaseLanguage() : language;
    }
    return BaseLanguage();
}

WString Game::BaseLanguage() const {
    const XmlElement* var = FindStringVar(strings_, u"language");
    const WString name = var ? WString(var->GetAttribute(u"value", u"").GetValue()) : WString();
    // The base strings' "language" var is used, or "english" when that var is absent or empty.
    return name.empty() ? WString(u"english") : name;
}

WString Game::LanguageDocPath(const WString& language) {
    return u"scripts/strings_" + language + u".xml";
}

const XmlElement* Game::FindStringVar(const XmlDocEx& doc, const WString& name) {
    // Scans the direct children of game/vars for the first non-comment child whose name attribute
    // equals name. The child's own tag is not checked.
    const XmlElement* vars = doc.GetRoot()->FindElement(u"game/vars");
    if (!vars)
        return nullptr;
    for (size_t i = 0; i < vars->GetChildCount(); ++i) {
        const XmlElement* var = vars->GetChildAt(i);
        if (var->IsComment())
            continue;
        const LLF::XmlAttribute* n = var->FindAttribute(u"name");
        if (n && n->GetValue() == name)
            return var;
    }
    return nullptr;
}

char16_t Game::SeparatorOf(const WString& language) {
    // French groups digits with a narrow no-break space ("1 234"), the others named here with a
    // comma.
    return language == u"french" ? u'\u202F' : u',';
}

XmlElement* Game::FindProfile(const WString& name) {
    // Only <profile> elements count here, whereas GetProfileNames and DeleteProfile accept any
    // non-comment child.
    XmlElement* profiles = profiles_.GetRoot()->FindChild(u"profiles");
    if (!profiles)
        return nullptr;
    for (size_t i = 0; i < profiles->GetChildCount(); ++i) {
        XmlElement* p = profiles->GetChildAt(i);
        const LLF::XmlAttribute* n = p->FindAttribute(u"name");
        if (!p->IsComment() && p->GetName() == u"profile" && n && n->GetValue() == name)
            return p;
    }
    return nullptr;
}

std::vector<WString> Game::GetProfileNames() const {
    std::vector<WString> names;
    if (const XmlElement* profiles = profiles_.GetRoot()->FindChild(u"profiles"))
        for (size_t i = 0; i < profiles->GetChildCount(); ++i) {
            const XmlElement* p = profiles->GetChildAt(i);
            if (p->IsComment())
                continue;
            const LLF::XmlAttribute* n = p->FindAttribute(u"name");
            // A child without a name still gives an entry, an empty one, so the list keeps one
            // name per child.
            names.push_back(n ? WString(n->GetValue()) : WString());
        }
    return names;
}

void Game::SetCurrentProfile(const WString& name) {
    // A new non-empty name gets its own profile element. An empty name is stored as no profile and
    // adds no element. Both documents are saved on every call.
    currentProfile_ = name;
    XmlElement* profiles = profiles_.GetRoot()->FindChild(u"profiles");
    if (!profiles)
        profiles = profiles_.GetRoot()->AddChild(u"profiles");
    if (!name.empty() && !FindProfile(name))
        profiles->AddChild(u"profile")->AddAttribute(u"name", name);
    XmlElement* config = config_.GetRoot()->FindChild(u"config");
    if (!config)
        config = config_.GetRoot()->AddChild(u"config");
    SetAttribute(EnsurePath(config, {u"game"}), u"currentProfile", name);
    [[maybe_unused]] const bool saved = SaveConfig(); // a failure has logged its line; play goes on
}

bool Game::DeleteProfile(const WString& name) {
    XmlElement* profiles = profiles_.GetRoot()->FindChild(u"profiles");
    if (!profiles)
        return false;
    // Only the first child with that name is removed.
    for (size_t i = 0; i < profiles->GetChildCount(); ++i) {
        const XmlElement* p = profiles->GetChildAt(i);
        const LLF::XmlAttribute* n = p->IsComment() ? nullptr : p->FindAttribute(u"name");
        if (n && n->GetValue() == name) {
            profiles->RemoveChildAt(i);
            return true;
        }
    }
    return false;
}

bool Game::SaveConfig() {
    // Both saves are attempted even when the first fails, so one unwritable file does not stop the
    // other from being written.
    const bool config = config_.Save(GetUserDataFolder() + u"game.xml");
    const bool profiles = profiles_.Save(GetGlobalDataFolder() + u"profiles.xml");
    if (!config || !profiles)
        TheLog().PrintLine(u"Error: can't save the game configuration or the player profiles.");
    return config && profiles;
}

WString Game::FormatNumber(long long value) const {
    return LLF::FormatGrouped(value, thousandsSeparator_);
}

WString Game::FormatPercent(double value) const {
    char buffer[32];
    // %g drops trailing zeros: 12.5 gives "12.5%". In French it gives "12,5" followed by a narrow
    // no-break space and "%".
    std::snprintf(buffer, sizeof buffer, "%g", value);
    WString text = LLF::FromUtf8(buffer);
    const bool french = language_ == u"french";
    if (french)
        std::replace(text.begin(), text.end(), u'.', u',');
    return text + (french ? u"\u202F%" : u"%");
}

// ---------------------------------------------------------------------------------------------
// Configuration

float Game::GetMusicVolume() const {
    // Gives 100 when the path or the attribute is missing, as does the sound volume below.
    return config_.GetRoot()->GetAttributeByPath(u"config/audio/music", u"volume", 100.0f).GetFloat();
}

float Game::GetSoundVolume() const {
    return config_.GetRoot()->GetAttributeByPath(u"config/audio/sound", u"volume", 100.0f).GetFloat();
}

bool Game::ApplyConfig() {
    const XmlElement* root = config_.GetRoot();
    bool windowed = root->GetAttributeByPath(u"config/video", u"windowed", true).GetBool();
    // Windowed mode is forced off when the platform does not allow it.
    if (!IsWindowedAllowed())
        windowed = false;
    SetWindowed(windowed);
    SetUseCustomCursor(root->GetAttributeByPath(u"config/game/cursor", u"useCustom", false).GetBool());
    if (LLF::ISoundDriver* driver = LLF::SoundSystem::GetInstance().GetCurrentDriver()) {
        driver->SetSoundVolume(GetSoundVolume());
        driver->SetMusicVolume(GetMusicVolume());
    }
    return true;
}

void Game::SetWindowed(bool windowed) {
    if (windowed && !IsWindowedAllowed())
        return;
    // On 16:10 and 16:9 monitors the client size changes with the mode: windowed uses
    // windowSettings_, and full screen uses the config's "normal" size (800 x 600 by default).
    // Other monitors keep their current size.
    if (monitorFormat_ == LLF::MONITOR_FORMAT_WIDE_16_10 || monitorFormat_ == LLF::MONITOR_FORMAT_WIDE_16_9) {
        const XmlElement* root = config_.GetRoot();
        if (windowed)
            LLF::AppWindow::GetInstance().SetClientSize(windowSettings_.width, windowSettings_.height);
        else
            LLF::AppWindow::GetInstance().SetClientSize(
                root->GetAttributeByPath(u"config/video/normal", u"width", 800).GetInt(),
                root->GetAttributeByPath(u"config/video/normal", u"height", 600).GetInt());
    }
    if (LLF::IRenderSystem* render = LLF::CurrentRenderSystem()) {
        // The setting follows what the display really shows, so a refused switch is not recorded.
        render->SwitchMode(windowed);
        renderSettings_.windowed = render->IsWindowed();
    } else {
        renderSettings_.windowed = windowed;
    }
}

void Game::SetupCursor() {
    const XmlElement* root = config_.GetRoot();
    const WString file =
        WString(root->GetAttributeByPath(u"config/game/cursor", u"assetFile", WString()).GetValue());
    const WString name =
        WString(root->GetAttributeByPath(u"config/game/cursor", u"assetName", WString()).GetValue());
    if (!file.empty() && !name.empty()) {
        // A bare file name is looked for under scripts/, so "images.xml" becomes
        // "scripts/images.xml". A path containing a slash is used as written. Without a file or a
        // name no group is loaded, but the cursor name is still set.
        const WString path = file.find(u'/') == WString::npos ? u"scripts/" + file : file;
        // A picture that does not load has logged its line; the system cursor stays then.
        if (assetsLoader_.SetGroupFromFile(path, name)) {
            [[maybe_unused]] const bool loaded = assetsLoader_.LoadNow();
        }
    }
    SetCursorName(u"cursor_default");
}

void Game::SetUseCustomCursor(bool use) {
    // Nothing happens when the flag is unchanged. Otherwise the image is looked up by cursorName_,
    // and the system cursor is shown when the custom cursor is off or no image was found.
    if (use == customCursor_)
        return;
    customCursor_ = use;
    cursorImage_ = use ? LLF::ImagesManager::GetInstance().Find(cursorName_) : nullptr;
    LLF::AppWindow::GetInstance().SetSystemCursorVisible(cursorImage_ == nullptr);
}

void Game::GetClearColor(bool& clear, Color& colour) const {
    clear = clearScreen_;
    colour = clearColor_;
}

void Game::SetClearColor(bool clear, Color colour) {
    clearScreen_ = clear;
    clearColor_ = colour;
}

void Game::SetCurrentStateMachine(StateMachine* machine) {
    if (machine == currentStateMachine_)
        return;
    currentStateMachine_ = machine;
    // Switching to any machine other than the owned one destroys the owned one, so an adopted
    // machine lives only while it is current.
    if (ownedStateMachine_.get() != machine)
        ownedStateMachine_.reset();
}

void Game::AdoptStateMachine(std::unique_ptr<StateMachine> machine) {
    StateMachine* raw = machine.get();
    // This call runs first and frees any previously owned machine. Ownership of the new machine is
    // taken afterwards, so the reset inside the call cannot touch it.
    SetCurrentStateMachine(raw);
    ownedStateMachine_ = std::move(machine);
}

Control* Game::GetGameLayer() const {
    return rootControl_.FindChild(u"GAME");
}
Control* Game::GetEditorLayer() const {
    return rootControl_.FindChild(u"EDITOR");
}
Control* Game::GetControlAt(PointF point) const {
    return rootControl_.GetControlAt(point);
}

LLF::Font* Game::GetEditorFont() const {
    return Editor::GetInstance().GetFont();
}

bool Game::IsEditorInitialised() const {
    return Editor::GetInstance().IsInitialised();
}

bool Game::InitEditor() {
    return Editor::GetInstance().Init();
}

void Game::OpenEditor() {
    Editor::GetInstance().Open();
}

void Game::CloseEditor() {
    Editor::GetInstance().Close();
}

bool Game::IsEditorOpen() const {
    const Control* editor = GetEditorLayer();
    return editor && editor->IsVisible();
}

int Game::Random() {
    // A linear congruential step on the 32-bit seed, which wraps modulo 2^32. The result is bits
    // 16 to 30 of the seed, so it always lies between 0 and 32767.
    seed_ = seed_ * 214013u + 2531011u;
    return int((seed_ >> 16) & 0x7fff);
}

bool Game::IsInputMessage(const Message& msg) const {
    // Only messages that the application window sends count as input.
    return msg.GetSender() == &LLF::AppWindow::GetInstance();
}

Point Game::GetClientSize() const {
    // Returns the configured size, not a size queried from the window.
    return Point(windowSettings_.width, windowSettings_.height);
}

std::vector<ConsoleTreeNode> Game::GetControlTree() const {
    std::vector<ConsoleTreeNode> nodes;
    for (size_t i = 0; i < rootControl_.GetChildsCount(); ++i)
        nodes.push_back(TreeNode(*rootControl_.GetChild(i)));
    return nodes;
}

void Game::SetPopup(Control* popup) {
    // Setting the popup that is already current leaves it open. A different popup closes the old
    // one first, and null only closes the current one.
    if (popup_ && popup_ != popup) {
        // Cleared first: the popup's close operation may remove it and tell the game to forget it.
        Control* old = popup_;
        popup_ = nullptr;
        old->ClosePopup();
    }
    popup_ = popup;
}

void Game::ForgetControl(Control* control) {
    // Called for a control that is going away, so no hover, drag or popup pointer is left
    // dangling. The hover timer stops together with the hover.
    if (!control)
        return;
    if (mouseOver_ == control) {
        mouseOver_ = nullptr;
        hoverTimer_.Stop();
    }
    if (dragTarget_ == control)
        dragTarget_ = nullptr;
    if (popup_ == control)
        popup_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Frame

void Game::Update() {
    HLF_MAIN_THREAD_ONLY();
    // Fires the hover once the pointer has stayed on one control for kHoverDelayMs. RouteMouse
    // restarts the timer on each move, and a handler that throws ends the hover.
    if (mouseOver_ && hoverTimer_.IsStarted() && hoverTimer_.GetElapsed() >= kHoverDelayMs) {
        hoverTimer_.Stop();
        Control* hovered = mouseOver_;
        try {
            hovered->OnMouseHover();
        } catch (...) {
            mouseOver_ = nullptr;
            ReportException(u"Error: Exception in mouse hover.", hovered);
        }
    }
    uint32_t dt = frameTimer_.GetFrameDelta();
    // skipNextFrameTime_ turns exactly one frame's delta into 0.
    if (skipNextFrameTime_) {
        dt = 0;
        skipNextFrameTime_ = false;
    }
    UpdateFrame(dt);

    LLF::IRenderSystem* render = LLF::CurrentRenderSystem();
    // Without a render system, or when no frame can be begun, only the update has run this frame.
    if (!render || !render->BeginFrame())
        return;
    // The editor always gets a cleared screen.
    if (clearScreen_ || IsEditorOpen())
        render->Clear(clearColor_);
    try {
        rootControl_.Draw(render, nullptr);
    } catch (...) {
        // EndFrame is called before the error is reported, so it still matches BeginFrame.
        render->EndFrame();
        ReportException(u"Error: Unhandled exception in _rootCOntrol.Draw()");
        return;
    }
    DrawOverlay(render);
    Console::GetInstance().Draw();
    // The custom cursor is drawn last, above the console. It is not drawn while the pointer is
    // outside the window, which RouteMouse records as (-1, -1).
    if (cursorImage_ && (mousePos_.x != -1 || mousePos_.y != -1)) {
        LLF::DrawParams params;
        params.position = mousePos_;
        render->DrawImage(*cursorImage_, params);
    }
    render->EndFrame();
}

void Game::UpdateFrame(uint32_t dt) {
    HLF_MAIN_THREAD_ONLY();
    // Deferred deletions and finished loads are handled even while the game is inactive or paused;
    // only the state machine and the tree wait.
    deleteLater_.Flush();
    assetsLoader_.DeliverPending();
    if (!IsActive() || IsPaused())
        return;
    rootControl_.ResetUpdateFlags();
    // The state machine updates before the tree. Each is guarded on its own, so an exception in
    // one does not skip the other.
    if (currentStateMachine_) {
        try {
            currentStateMachine_->Update(dt);
        } catch (...) {
            ReportException(u"Error: Unhandled exception in _currentStateMachine->Update()");
        }
    }
    try {
        rootControl_.Update(dt);
    } catch (...) {
        ReportException(u"Error: Unhandled exception in _rootCOntrol.Update()");
    }
}

void Game::DrawOverlay(LLF::IRenderSystem*) {}

bool Game::TakeScreenshot() {
    LLF::IRenderSystem* render = LLF::CurrentRenderSystem();
    if (!render)
        return false;
    const WString folder = GetGlobalDataFolder();
    WString path;
    // Takes the first unused name in the global data folder, from shot_0000.png up to
    // shot_9999.png.
    for (int i = 0; i < 10000; ++i) {
        path = folder + LLF::WFormat("shot_%04d.png", i);
        if (!LLF::OS_FileExists(path))
            break;
    }
    return render->RequestScreenshot(path);
}

// ---------------------------------------------------------------------------------------------
// Input

bool Game::ReceiveMsg(const Message& msg) {
    HLF_MAIN_THREAD_ONLY();
    // Messages from other senders are accepted and ignored.
    if (!IsInputMessage(msg))
        return true;
    const int code = msg.GetCode();
    // Mouse messages are routed before the controls get them, so hover and drag state are current
    // when the popup check below reads mouseOver_.
    if (MouseEventName(code))
        RouteMouse(msg);
    if (code == LLF::MSG_KEY_UP && msg.GetParam() == LLF::KEY_F1 + 7)
        SetWindowed(!renderSettings_.windowed);
    if (code == LLF::MSG_KEY_UP && msg.GetParam() == LLF::KEY_PRINTSCREEN)
        TakeScreenshot();
    try {
        rootControl_.ProcessMessage(msg);
    } catch (...) {
        ReportException(u"Error: Unhandled exception in _rootCOntrol.ProcessMessage()");
    }
    // A press closes the popup unless it lands on the popup or on one of its descendants, found by
    // walking up the parents from the control under the mouse.
    if (code == LLF::MSG_MOUSE_DOWN && popup_ && popup_ != mouseOver_) {
        bool inside = false;
        for (Control* p = mouseOver_; p && !inside; p = p->GetParent())
            inside = p == popup_;
        if (!inside)
            SetPopup(nullptr);
    }
    return true;
}

void Game::RouteMouse(const Message& msg) {
    // Keeps mouse state across messages: mousePos_ for drawing the cursor, lastMousePos_ for
    // restarting the hover timer and lastDragPos_ for drag deltas.
    const int code = msg.GetCode();
    const PointF pos(float(msg.GetDataPrimary()), float(msg.GetDataSecondary()));
    // The window sends (-1, -1) when the pointer leaves it: that ends hovering but is no place to
    // drag to.
    const bool left = code == LLF::MSG_MOUSE_MOVE && pos.x == -1 && pos.y == -1;
    mousePos_ = pos;
    Control* target = left ? nullptr : GetControlAt(pos);
    if (target && Console::GetInstance().IsInputLogging())
        TheLog().PrintLine(u"Event: " + LLF::FromUtf8(MouseEventName(code)) + u" Object under mouse: " +
                           target->GetName());

    if (code == LLF::MSG_MOUSE_MOVE && !left) {
        try {
            // A drag begins only on the first move to a new position after the press, and only for
            // an enabled target. Later moves report OnDrag with the step since the previous move:
            // going from (10, 10) to (13, 8) gives (3, -2).
            if (dragTarget_ && dragTarget_->IsDragging()) {
                const PointF delta(pos.x - lastDragPos_.x, pos.y - lastDragPos_.y);
                lastDragPos_ = pos;
                dragTarget_->OnDrag(Point(int(pos.x), int(pos.y)), delta);
            } else if (dragTarget_ && (lastDragPos_.x != pos.x || lastDragPos_.y != pos.y) &&
                       dragTarget_->IsEnabled()) {
                lastDragPos_ = pos;
                dragTarget_->OnDragBegin(Point(int(pos.x), int(pos.y)));
            }
        } catch (...) {
            Control* broken = dragTarget_;
            dragTarget_ = nullptr;
            ReportException(u"Error: Exception in bool Game::ReceiveMsg( const Message& msg ) Drag event.",
                            broken);
        }
    }
    if (code == LLF::MSG_MOUSE_MOVE && target != mouseOver_) {
        // mouseOver_ is cleared before OnMouseLeave runs, and culprit tracks whose handler is
        // running. An exception is therefore reported against the right control and leaves no
        // hover.
        Control* culprit = nullptr;
        try {
            if (Control* old = mouseOver_) {
                mouseOver_ = nullptr;
                culprit = old;
                old->OnMouseLeave();
            }
            mouseOver_ = target;
            if (target) {
                culprit = target;
                target->OnMouseEnter();
                hoverTimer_.Start();
            } else {
                hoverTimer_.Stop();
            }
        } catch (...) {
            mouseOver_ = nullptr;
            ReportException(
                u"Error: Exception in bool Game::ReceiveMsg( const Message& msg ) Enter\\Leave events.",
                culprit);
        }
    }
    // A press picks the drag target. Starting from the control under the mouse, a pass-drag
    // control hands the drag to its parent while that parent is draggable: a pass-drag label in a
    // draggable panel moves the panel. A control that is not draggable itself and passes to a
    // parent that is not draggable gets no target.
    if (code == LLF::MSG_MOUSE_DOWN && mouseOver_ && !dragTarget_ &&
        (mouseOver_->IsDraggable() || mouseOver_->IsPassDragToParent())) {
        Control* p = mouseOver_;
        while (p->IsPassDragToParent() && p->GetParent()) {
            if (!p->GetParent()->IsDraggable())
                break;
            p = p->GetParent();
        }
        if (mouseOver_->IsDraggable() || p != mouseOver_) {
            dragTarget_ = p;
            lastDragPos_ = pos;
        }
    } else if (code == LLF::MSG_MOUSE_UP && dragTarget_) {
        // A release ends any drag target, clearing the pointer before OnDragEnd runs. Unlike
        // EndDragAndHover, OnDragEnd is called here even when the drag never began.
        Control* drag = dragTarget_;
        dragTarget_ = nullptr;
        try {
            drag->OnDragEnd();
        } catch (...) {
            ReportException(u"Error: Exception in bool Game::ReceiveMsg( const Message& msg ) Drag event.",
                            drag);
        }
    }
    // The hover delay restarts on every message other than a move, and on moves to a new position.
    // Only a pointer that stays still lets the hover fire.
    const bool moved = lastMousePos_.x != pos.x || lastMousePos_.y != pos.y;
    if (code != LLF::MSG_MOUSE_MOVE || moved) {
        lastMousePos_ = pos;
        if (mouseOver_)
            hoverTimer_.Start();
    }
}

} // namespace HLF
