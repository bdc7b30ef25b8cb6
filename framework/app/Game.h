#pragma once
// The high-level application every game derives from. It owns the control tree (a root with the
// layers "GAME" and "EDITOR"), the top-level script, the configuration and content documents, the
// player profiles, the custom cursor and the asset loader; it routes the window's input into the
// tree (hover, drag, popup), runs the frame update and draw, saves configuration and profiles and
// takes screenshots.
//
// Documents (paths relative to the data folder, which ParseCommandLine makes the working
// directory; "user" and "global" are the application's data folders):
//   images, sounds, musics, fonts  "scripts/<name>.xml"   game -> assets -> groups
//   styles                         "scripts/styles.xml"   game -> styles
//   splash                         "scripts/splash.xml"   splash
//   configuration                  user "game.xml", else "scripts/game.xml"   config -> ...
//   profiles                       global "profiles.xml"  profiles -> profile*
//   strings                        "scripts/strings.xml"  game -> vars -> var*
//                                  and "scripts/strings_<language>.xml" (see SetLanguage)
// A missing document is replaced by a default that is written to disk. A file that exists but
// does not parse is never overwritten: it is renamed "<name>.corrupt-<YYYYMMDD-HHMMSS>" with an
// error line first, so a player's profiles survive a crash in the middle of a save. The player's
// own documents (configuration and profiles) that are damaged or missing are restored from the
// last good copy "<name>.bak" that every save keeps (see LoadPlayerDoc).
#include "engine/core/Application.h"
#include "engine/core/Message.h"
#include "engine/core/Timer.h"
#include "framework/assets/AssetsLoader.h"
#include "framework/console/ConsoleHost.h"
#include "framework/core/AssetRef.h"
#include "framework/core/Control.h"
#include "framework/core/ErrorPolicy.h"
#include "framework/core/GameServices.h"
#include "framework/core/XmlDocEx.h"

#include <memory>
#include <vector>

namespace LLF {
class Image;
class IRenderSystem;
} // namespace LLF

namespace HLF {

class StateMachine;

class Game : public LLF::Application, public LLF::MessageSender, public IGameServices, public IConsoleHost {
    LLF_OBJECT2(Game, LLF::Application, LLF::MessageSender)
public:
    // Hover time after which the control under a resting mouse gets OnMouseHover.
    static constexpr uint32_t kHoverDelayMs = 2500;

    Game();
    ~Game() override;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    LLF::WString Dump() const override { return u"Game: " + GetName(); }

    // Application
    bool ReceiveMsg(const LLF::Message& msg) override;
    LLF::WString GetName() const override { return u"HLF Game"; }
    LLF::WString GetVersion() const override { return u"v1.000"; }
    LLF::WString GetDescription() const override { return u"Game based on HLF library."; }
    LLF::WString GetVendor() const override { return u"HLF"; }
    LLF::WindowSettings GetWindowSettings() const override { return windowSettings_; }
    LLF::RenderSettings GetRenderSettings() const override { return renderSettings_; }
    bool ParseCommandLine(const LLF::WString& cmdLine) override;
    void PreInit(const LLF::WString& cmdLine) override;
    bool OnInit(const LLF::WString& cmdLine) override;
    void Update() override;
    void OnShutdown() override;
    void OnActivate() override;
    void OnDeactivate(bool& waitForMessages) override;
    bool Init(const LLF::WString& cmdLine) override;

    virtual void GetClearColor(bool& clear, LLF::Color& colour) const;
    Control& GetRootControl() { return rootControl_; }
    virtual Control* GetGameLayer() const;
    virtual Control* GetEditorLayer() const;
    virtual Control* GetControlAt(LLF::PointF point) const;
    Control* GetMouseOverControl() const override { return mouseOver_; }
    // The configured volumes, 0 to 100.
    virtual float GetMusicVolume() const;
    virtual float GetSoundVolume() const;
    LLF::PointF GetMousePos() const override { return mousePos_; }
    virtual const LLF::WString& GetCursorName() const { return cursorName_; }
    XmlDocEx& GetImagesConfig() { return images_; }
    XmlDocEx& GetSoundsConfig() { return sounds_; }
    XmlDocEx& GetMusicsConfig() { return musics_; }
    XmlDocEx& GetSplashConfig() { return splash_; }
    XmlDocEx& GetFontsConfig() { return fonts_; }
    XmlDocEx& GetGameConfig() { return config_; }
    const XmlDocEx& GetGameConfig() const { return config_; }
    XmlDocEx& GetStylesConfig() { return styles_; }
    XmlDocEx& GetGameStrings() { return strings_; }
    // The "value" of the var of that name under "game/vars" of the strings; empty (and a log line)
    // when there is none.
    virtual LLF::WString GetStringVar(const LLF::WString& name) const;
    // The same, or `fallback` without a log line when no strings document has that name (texts
    // that content may or may not translate, like the names of a scene's objects).
    LLF::WString GetStringVarOr(const LLF::WString& name, const LLF::WString& fallback) const;
    XmlDocEx& GetProfilesConfig() { return profiles_; }
    LLF::XmlElement* FindProfile(const LLF::WString& name) override;
    LLF::XmlElement* GetCurrentProfileElement() override { return FindProfile(currentProfile_); }
    const LLF::WString& GetCurrentProfileName() const override { return currentProfile_; }
    virtual std::vector<LLF::WString> GetProfileNames() const;
    // The language of the texts. The base strings document holds every text in its own language
    // (its "language"); another language has its document "scripts/strings_<language>.xml" with
    // the same keys, and a key it lacks shows the base text. GetStringVar and every layout parsed
    // after SetLanguage read the chosen language (the include of the strings is redirected, see
    // XmlDocEx::RedirectInclude); a screen built before keeps its texts until it is built again.
    const LLF::WString& GetLanguage() const { return language_; }
    // The languages on offer: the base language, then the names of the base document's
    // "languages" (separated by spaces) that are not the base.
    virtual std::vector<LLF::WString> GetLanguages() const;
    // Switches the texts and the digit-group separator and records the language as "language" of
    // "config/game" (saved with the configuration). An unknown language, or one whose document
    // does not load, gets one error line and changes nothing: false.
    virtual bool SetLanguage(const LLF::WString& language);
    // The language offered for a locale name as the environment gives it ("fr_FR.UTF-8",
    // "fr"): the one whose "locale" var is its language code; empty when none is.
    LLF::WString LanguageForLocale(const LLF::WString& locale) const;
    // The language of a first start: the locale of LC_ALL, else LC_MESSAGES, else LANG (the first
    // that is set) when a language is offered for it, else the base language.
    LLF::WString LanguageOfSystem() const;
    virtual char16_t GetThousandsSeparator() const { return thousandsSeparator_; }
    // `value` written with the digit groups separated by GetThousandsSeparator ("1,234,567").
    LLF::WString FormatNumber(long long value) const;
    // A share in percent as the language writes it: "36.5%" in English, "36,5 %" in French (a
    // decimal comma and a narrow no-break space). Up to six significant digits.
    LLF::WString FormatPercent(double value) const;

    virtual void SetClearColor(bool clear, LLF::Color colour);
    // The top-level script, updated before the controls. SetCurrentStateMachine does not take
    // ownership (a game object usually embeds its script): the caller keeps the machine alive
    // until it sets another one or none. A machine given to AdoptStateMachine is owned, and
    // deleted when it is replaced and at shutdown.
    virtual void SetCurrentStateMachine(StateMachine* machine);
    void AdoptStateMachine(std::unique_ptr<StateMachine> machine);
    StateMachine* GetCurrentStateMachine() const { return currentStateMachine_; }
    virtual void SetCursorName(const LLF::WString& name) { cursorName_ = name; }
    virtual void SetUseCustomCursor(bool use);
    bool IsUsingCustomCursor() const { return customCursor_; }
    // Selects the profile (adding it when new), records it in the configuration and saves.
    virtual void SetCurrentProfile(const LLF::WString& name);
    virtual void SetThousandsSeparator(char16_t separator) { thousandsSeparator_ = separator; }
    // Exceptions from the script or the controls during a frame, its drawing and its input are
    // caught and logged with the control at fault; with this set (tests, the game driver) they are
    // rethrown after the log line so the run fails. Process-wide; off by default.
    static void SetRethrowExceptions(bool rethrow) { HLF::SetRethrowExceptions(rethrow); }
    // The next frame runs with dt = 0 (after a long load, for instance).
    virtual void SkipNextFrameTime() { skipNextFrameTime_ = true; }
    // Updates the script and the control tree by dt milliseconds (nothing while inactive or
    // paused); first deletes the controls queued with DeleteLater and delivers the asset loader's
    // pending messages.
    virtual void UpdateFrame(uint32_t dt);
    // Drawn after the control tree and before the console; nothing by default.
    virtual void DrawOverlay(LLF::IRenderSystem* renderer);
    // Removes the first profile of that name; false when there is none. Does not save.
    virtual bool DeleteProfile(const LLF::WString& name);
    // Saves the screen to the first free "shot_NNNN.png" of the global folder at the end of the
    // next frame.
    virtual bool TakeScreenshot();
    // Writes the configuration (user folder) and the profiles (global folder); each save is atomic.
    [[nodiscard]] bool SaveConfig() override;
    void SetWindowed(bool windowed) override;
    virtual bool ApplyConfig();
    // Closes the open popup through its Control::ClosePopup (when it is another one) and
    // remembers the new one.
    void SetPopup(Control* popup) override;
    Control* GetPopup() const override { return popup_; }
    void ForgetControl(Control* control) override;
    // First removes what interrupted saves left behind (RemoveInterruptedSaves).
    [[nodiscard]] virtual bool LoadConfigDocs();
    // Deletes the temporary files "<name>.tmp-XXXXXX" of atomic saves (File.h) in the user and
    // global folders that were last written over a minute before this game object was made: the
    // saves that made them were interrupted. Other files, folders and links are left alone. One
    // line per folder that had some; returns how many went.
    size_t RemoveInterruptedSaves();
    virtual void CreateDefaultDoc(XmlDocEx& doc, const LLF::WString& path, const LLF::WString& comment,
                                  const LLF::WString& rootName);
    virtual void SetupCursor();

    // IGameServices
    const LLF::XmlDoc* GetStylesDoc() const override { return &styles_; }
    void DeleteLater(std::unique_ptr<Control> control) override { deleteLater_.Push(std::move(control)); }
    void FlushDeleteLater() override { deleteLater_.Flush(); }
    int Random() override;
    void SeedRandom(uint32_t seed) override { seed_ = seed; }
    bool IsInputMessage(const LLF::Message& msg) const override;
    LLF::Point GetClientSize() const override;
    bool IsEditorOpen() const override;
    // The in-game editor's font once the editor is initialised (HLF::Editor), else null.
    LLF::Font* GetEditorFont() const override;

    // IConsoleHost
    const LLF::XmlElement* GetGameConfigRoot() const override { return config_.GetRoot(); }
    std::vector<ConsoleTreeNode> GetControlTree() const override;
    // The in-game editor (HLF::Editor); the console draws with the editor's font.
    bool IsEditorInitialised() const override;
    bool InitEditor() override;
    void OpenEditor() override;
    void CloseEditor() override;
    LLF::Font* GetConsoleFont() override { return GetEditorFont(); }

    AssetsLoader& GetAssetsLoader() { return assetsLoader_; }
    // The data folder ParseCommandLine makes the working directory; empty (the default) finds it
    // beside the executable. Set before the game starts.
    void SetDataFolder(const LLF::WString& folder) { dataFolder_ = folder; }
    Control* GetDragTarget() const { return dragTarget_; }

protected:
    // Loads a document; a file that exists but does not parse is moved aside first. True when the
    // document loaded.
    [[nodiscard]] bool LoadDoc(XmlDocEx& doc, const LLF::WString& path);
    // Moves an unreadable file out of the way ("<path>.corrupt-<timestamp>") with an error line.
    void MoveAsideCorrupt(const LLF::WString& path);
    // Renames the file to a free "<path>.corrupt-<timestamp>" name; that name, or empty when the
    // file could not be moved. Logs nothing.
    LLF::WString MoveAside(const LLF::WString& path);
    // Where a player's document (the configuration, the profiles) came from at start.
    enum class DocSource { Loaded, Restored, Fresh };
    // Loads the player's document at `path` that `valid` accepts. A file that does not parse or
    // that `valid` refuses is moved aside; then the last good copy "<path>.bak" (which every save
    // keeps) is used, with one warning line (Restored). With neither the document is left empty
    // (Fresh) with one error line, unless both files are simply missing (a first start); a
    // damaged copy is moved aside too, so no later save can put an empty document in its place.
    [[nodiscard]] DocSource LoadPlayerDoc(XmlDocEx& doc, const LLF::WString& path,
                                          bool (*valid)(const XmlDocEx&));
    void CreateDefaultSplash(const LLF::WString& path);
    void CreateDefaultConfig(const LLF::WString& path);
    void CreateDefaultStrings(const LLF::WString& path);
    // The base strings document's "language" ("english" when it has none).
    LLF::WString BaseLanguage() const;
    static LLF::WString LanguageDocPath(const LLF::WString& language);
    // The "var" of that name under "game/vars" of the document, or null.
    static const LLF::XmlElement* FindStringVar(const XmlDocEx& doc, const LLF::WString& name);
    static char16_t SeparatorOf(const LLF::WString& language);
    void RouteMouse(const LLF::Message& msg);
    void EndDragAndHover();

    LLF::WindowSettings windowSettings_;
    LLF::RenderSettings renderSettings_;

private:
    Control* mouseOver_ = nullptr;
    LLF::Timer hoverTimer_;
    LLF::PointF lastMousePos_{0, 0};
    Control* popup_ = nullptr;
    StateMachine* currentStateMachine_ = nullptr;
    std::unique_ptr<StateMachine> ownedStateMachine_;
    int monitorFormat_ = 0;
    LLF::Timer frameTimer_;
    bool skipNextFrameTime_ = false;
    Control* dragTarget_ = nullptr;
    LLF::PointF lastDragPos_{0, 0};
    LLF::PointF mousePos_{-1, -1};
    bool customCursor_ = false;
    LLF::WString cursorName_;
    AssetRef<LLF::Image> cursorImage_;
    AssetsLoader assetsLoader_;
    bool clearScreen_ = true;
    LLF::Color clearColor_{0, 0, 0, 255};
    Control rootControl_;
    XmlDocEx images_, sounds_, musics_, splash_, fonts_, config_, strings_, profiles_, styles_;
    // The chosen language's strings (empty for the base language) and its name.
    std::unique_ptr<XmlDocEx> languageStrings_;
    LLF::WString language_;
    LLF::WString currentProfile_;
    char16_t thousandsSeparator_ = u',';
    DeleteLaterQueue deleteLater_;
    uint32_t seed_ = 1;
    // When the game object was made, on the file system's clock (nanoseconds since its epoch).
    int64_t startedNs_ = 0;
    bool receiversRegistered_ = false;
    LLF::WString dataFolder_;
};

// The one game object (null before construction and after destruction).
Game* GetGame();

} // namespace HLF
