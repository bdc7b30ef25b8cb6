/*
 * Runs a program's life from start to exit and works out the folders and display facts it needs.
 * RunApplication drives it: it parses the command line, may take a single-instance lock, and logs
 * the machine and folders. It then creates the folders and calls Init, which registers codecs and
 * runs PreInit before reading the window settings. MainLoop runs only if Init succeeded, and
 * Shutdown runs in every case after that. The one Application whose constructor ran most recently
 * is kept in current_. The folder getters add "Vendor/Name/" to the OS directories, and the
 * monitor helpers classify the screen's physical aspect ratio.
 */
#include "engine/core/Application.h"

#include "engine/core/CPU.h"
#include "engine/core/EngineParts.h"
#include "engine/core/Log.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"

#include <cmath>
#include <cstdio>

namespace LLF {

namespace {
// Gives "Vendor/Name/", or just "Name/" when there is no vendor. The trailing slash lets callers
// append it straight to an OS directory.
WString VendorAndName(const Application& app) {
    WString v = app.GetVendor();
    return (v.empty() ? WString() : v + u"/") + app.GetName() + u"/";
}
} // namespace

Application::Application() {
    current_ = this;
}

// current_ is cleared only if it still points here, so destroying an older Application leaves a
// newer one registered.
Application::~Application() {
    if (current_ == this)
        current_ = nullptr;
}

WString Application::Dump() const {
    return u"Application: " + GetName() + u" Vendor: " + GetVendor();
}

// Every message is accepted.
bool Application::ReceiveMsg(const Message&) {
    return true;
}

WString Application::GetUserDataFolder() const {
    return OS_GetAppDataDir(true) + VendorAndName(*this);
}

WString Application::GetTempFolder() const {
    return OS_GetTempDir() + VendorAndName(*this);
}

// Uses the OS runtime directory when there is one, else the user data folder.
WString Application::GetLockFolder() const {
    const WString runtime = OS_GetRuntimeDir();
    return runtime.empty() ? GetUserDataFolder() : runtime;
}

void Application::OnResize(const WindowSettings& settings) {
    EngineParts::ResizeRender(settings.width, settings.height);
}

// windowedAllowed_ is false when Init found the requested size filling the desktop; fullscreen is
// then forced.
bool Application::ChooseRender() {
    RenderSettings settings = GetRenderSettings();
    if (!windowedAllowed_)
        settings.windowed = false;
    return EngineParts::ChooseRender(settings);
}

void Application::ReleaseRender() {
    EngineParts::ReleaseRender();
}

bool Application::ChooseSoundDriver() {
    return EngineParts::ChooseSoundDriver(GetSoundSettings());
}

void Application::ReleaseSoundDriver() {
    EngineParts::ReleaseSoundDriver();
}

bool Application::Init(const WString& cmdLine) {
    EngineParts::RegisterImageCodecs();
    EngineParts::RegisterFontCodecs();
    EngineParts::RegisterSoundComponents();
    EngineParts::RegisterRenderSystems();
    PreInit(cmdLine);
    // Reset on each Init before the size test below may clear it.
    windowedAllowed_ = true;

    WindowSettings ws = GetWindowSettings();
    // Only a program with a window asks the display system; one without must run with no display.
    if (ws.createWindow)
        EngineParts::QueryDisplay();
    int desktopW = 0, desktopH = 0;
    OS_GetDesktopSize(desktopW, desktopH);
    // With a 1920x1080 desktop, a 1920x1080 request becomes 800x600 and windowed mode is barred,
    // while 1920x1000 is kept.
    if (ws.width >= desktopW && ws.height >= desktopH) {
        ws.width = 800;
        ws.height = 600;
        windowedAllowed_ = false;
    }
    // Without a window, sound and rendering are never set up.
    if (!ws.createWindow)
        return OnInit(cmdLine);
    if (!EngineParts::CreateMainWindow(ws))
        return false;
    // The application receives the window's messages until Shutdown detaches it.
    if (MessageSender* window = EngineParts::GetMainWindowSender())
        window->AddReceiver(this);
    // Sound comes before rendering. On either failure Init returns false, and RunApplication still
    // calls Shutdown.
    if (!ChooseSoundDriver())
        return false;
    if (!ChooseRender())
        return false;
    Log& log = Log::GetInstance();
    log.Print("Monitor format: %s", MonitorFormatName(GetMonitorFormat()));
    log.Print("Desktop resolution: %dx%d", desktopW, desktopH);
    return OnInit(cmdLine);
}

void Application::MainLoop() {
    Log& log = Log::GetInstance();
    log.PrintSeparator();
    log.PrintLine(u"Main application loop started...");
    timer_.Start(false);
    frameCounter_ = 0;
    do {
        EngineParts::UpdateSoundDriver();
        Update();
        ++frameCounter_;
        // Every time more than 1000 ms have passed, fps is recomputed and counting restarts: 63
        // frames in 1050 ms gives 60.0.
        uint32_t elapsed = timer_.GetElapsed();
        if (elapsed > 1000) {
            fps_ = float(double(frameCounter_) * 1000.0 / double(elapsed));
            timer_.Start(false);
            frameCounter_ = 0;
        }
    } while (EngineParts::ProcessWindowMessages());
    timer_.Stop();
    log.PrintLine(u"... main application loop finished.");
    log.PrintSeparator();
}

void Application::Shutdown() {
    OnShutdown();
    EngineParts::CleanupImages(false);
    EngineParts::CleanupFonts(false);
    // With a window, rendering switches back to windowed before it is released, and the window is
    // destroyed last.
    if (GetWindowSettings().createWindow) {
        EngineParts::SwitchRenderToWindowed();
        ReleaseRender();
        ReleaseSoundDriver();
        if (MessageSender* window = EngineParts::GetMainWindowSender())
            window->RemoveReceiver(this);
        EngineParts::DestroyMainWindow();
    }
}

int RunApplication(const WString& commandLine, Application& app) {
    if (!app.ParseCommandLine(commandLine))
        return 1;
    InstanceLock lock;
    // Starts as Taken, so a program that is not single-instance never shows the lock warning. Held
    // means another copy runs: exit with 0. Unavailable continues without the lock and is noted in
    // the log.
    InstanceLock::Result locked = InstanceLock::Result::Taken;
    if (app.IsSingleInstance()) {
        // The lock folder is created before the lock is taken in it.
        OS_CreateDirTree(app.GetLockFolder());
        locked = lock.Acquire(app.GetLockFolder(), u"LLFAppLock_" + app.GetName());
        if (locked == InstanceLock::Result::Held) {
            // The log belongs to the running instance: the user hears of it on the terminal alone.
            std::fprintf(stderr, "%s is already running.\n", ToUtf8(app.GetName()).c_str());
            return 0;
        }
    }

    Log& log = Log::GetInstance();
    log.PrintSeparator();
    log.Print("LLF library. v%02.1f build %s date %s", 1.0, "1.628", "Fri Dec 14 18:46:03 2007");
    log.PrintLine(app.GetName() + u" v" + app.GetVersion());
    log.PrintLine(app.GetDescription());
    log.PrintSeparator();
    log.PrintLine(CPU::GetInstance().Dump());
    log.PrintLine(u"OS: " + OS_GetOSName());
    log.PrintLine(u"Computer name: " + OS_GetMachineName());
    uint64_t total = 0, avail = 0;
    OS_GetMemoryStatus(total, avail);
    // Shifting by 20 turns bytes into megabytes.
    log.Print("Memory state: Size: %u MB Free: %u MB", unsigned(total >> 20), unsigned(avail >> 20));
    log.PrintLine(u"Video card: " + OS_GetVideoCardName());
    log.PrintLine(u"Folder: user application data: " + app.GetUserDataFolder());
    log.PrintLine(u"Folder: global application data: " + app.GetGlobalDataFolder());
    log.PrintLine(u"Folder: temporary: " + app.GetTempFolder());
    if (locked == InstanceLock::Result::Unavailable)
        log.PrintLine(u"Warning: the single-instance lock can't be taken in " + app.GetLockFolder() +
                      u" (not the user's own folder or file); starting without it.");
    log.PrintSeparator();

    OS_CreateDirTree(app.GetUserDataFolder());
    OS_CreateDirTree(app.GetGlobalDataFolder());
    OS_CreateDirTree(app.GetTempFolder());

    // Returns 0 after a normal run and 1 when Init fails; a bad command line returned 1 earlier.
    const bool started = app.Init(commandLine);
    if (started)
        app.MainLoop();
    app.Shutdown();
    return started ? 0 : 1;
}

// Picks the nearest of 4:3 (about 1.333), 16:10 (1.6) and 16:9 (about 1.778). A 520x320 mm screen
// has ratio 1.625, with distances 0.29, 0.025 and 0.15, so it is 16:10. Ties and sizes of zero or
// less give UNKNOWN.
MonitorFormat ClassifyMonitorFormat(int widthMm, int heightMm) {
    if (widthMm <= 0 || heightMm <= 0)
        return MONITOR_FORMAT_UNKNOWN;
    float r = float(widthMm) / float(heightMm);
    float d43 = std::fabs(r - 4.0f / 3.0f);
    float d1610 = std::fabs(r - 1.6f);
    float d169 = std::fabs(r - 16.0f / 9.0f);
    if (d43 > d169 && d1610 > d169)
        return MONITOR_FORMAT_WIDE_16_9;
    if (d43 > d1610 && d169 > d1610)
        return MONITOR_FORMAT_WIDE_16_10;
    if (d1610 > d43 && d169 > d43)
        return MONITOR_FORMAT_NORMAL_4_3;
    return MONITOR_FORMAT_UNKNOWN;
}

MonitorFormat GetMonitorFormat() {
    const DisplayInfo& d = OS_DisplayInfo();
    return ClassifyMonitorFormat(d.physicalWidthMm, d.physicalHeightMm);
}

// Gives the enum name as text. Any unlisted value gives "MONITOR_FORMAT_UNKNOWN".
const char* MonitorFormatName(MonitorFormat format) {
    switch (format) {
    case MONITOR_FORMAT_NORMAL_4_3:
        return "MONITOR_FORMAT_NORMAL_4_3";
    case MONITOR_FORMAT_WIDE_16_10:
        return "MONITOR_FORMAT_WIDE_16_10";
    case MONITOR_FORMAT_WIDE_16_9:
        return "MONITOR_FORMAT_WIDE_16_9";
    default:
        return "MONITOR_FORMAT_UNKNOWN";
    }
}

} // namespace LLF
