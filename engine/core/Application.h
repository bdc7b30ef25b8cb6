#pragma once
#include "engine/core/Message.h"
#include "engine/core/Timer.h"

namespace LLF {

struct WindowSettings {
    WString title = u"No title";
    WString iconFile;
    int width = 800;
    int height = 600;
    int style = 2; // 1 resizable, 2 normal captioned window, 4 borderless popup (4 wins over 2)
    bool createWindow = true;
    int doubleClickMs = 250;
};

struct RenderSettings {
    bool windowed = true;
    bool allowModeFallback = true;
    bool vsync = true;
    bool depthBuffer = false;
    bool filtering = true;
    bool preferHardware = true;
    float zNear = 0.0f;
    float zFar = 10000.0f;
};

struct SoundSettings {
    bool preferAudible = true;
    bool use16Bit = true;
    int frequency = 44100;
    int channels = 32;
};

enum MonitorFormat {
    MONITOR_FORMAT_NORMAL_4_3 = 0,
    MONITOR_FORMAT_WIDE_16_10 = 1,
    MONITOR_FORMAT_WIDE_16_9 = 2,
    MONITOR_FORMAT_UNKNOWN = 3,
};

// Classifies a physical display size in millimetres.
MonitorFormat ClassifyMonitorFormat(int widthMm, int heightMm);
MonitorFormat GetMonitorFormat();
const char* MonitorFormatName(MonitorFormat format);

// Base class of every program on the engine: start-up, frame loop and shutdown.
class Application : public MessageReceiver {
    LLF_OBJECT(Application, MessageReceiver)
public:
    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    WString Dump() const override;
    bool ReceiveMsg(const Message& msg) override;

    virtual WString GetName() const { return u"LLF Application"; }
    virtual WString GetVersion() const { return u"1.0"; }
    virtual WString GetDescription() const { return u"LowLevelFramework Application"; }
    virtual WString GetVendor() const { return u"LLF"; }
    virtual bool IsSingleInstance() const { return true; }
    virtual bool IsWindowedAllowed() const { return windowedAllowed_; }
    virtual WString GetUserDataFolder() const;
    virtual WString GetGlobalDataFolder() const { return GetUserDataFolder(); }
    virtual WString GetTempFolder() const;
    // Where the single-instance lock lives: the user's runtime folder, else the user data folder.
    virtual WString GetLockFolder() const;
    virtual float GetFps() const { return fps_; }
    virtual WindowSettings GetWindowSettings() const { return {}; }
    virtual RenderSettings GetRenderSettings() const { return {}; }
    virtual SoundSettings GetSoundSettings() const { return {}; }
    virtual bool ParseCommandLine(const WString&) { return true; }
    virtual void PreInit(const WString&) {}
    virtual bool OnInit(const WString&) { return true; }
    virtual void Update() {}
    virtual void OnShutdown() {}
    virtual bool OnClose() { return true; }
    virtual void OnResize(const WindowSettings& settings);
    virtual void OnActivate() { active_ = true; }
    virtual void OnDeactivate(bool& waitForMessages) {
        waitForMessages = true;
        active_ = false;
    }
    virtual void Pause() { paused_ = true; }
    virtual void Resume() { paused_ = false; }
    virtual bool ChooseRender();
    virtual void ReleaseRender();
    virtual bool ChooseSoundDriver();
    virtual void ReleaseSoundDriver();
    virtual bool Init(const WString& cmdLine);
    virtual void MainLoop();
    virtual void Shutdown();

    bool IsActive() const { return active_; }
    bool IsPaused() const { return paused_; }
    uint32_t GetFrameCounter() const { return frameCounter_; }

protected:
    float fps_ = 0.0f;
    uint32_t frameCounter_ = 0;
    Timer timer_;
    bool active_ = false;
    bool paused_ = false;
    bool windowedAllowed_ = false;

private:
    friend Application* GetApplication();
    static Application* current_;
};

// The one application object (null before construction and after destruction).
Application* GetApplication();

// The entry point's only call into the engine. Returns the process exit status: 0, or 1 when the
// command line was refused or start-up failed.
int RunApplication(const WString& commandLine, Application& application);

} // namespace LLF
