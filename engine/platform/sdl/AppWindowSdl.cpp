// The main window on SDL2: window creation and styles, input translation, the message step.
#include "engine/core/Clock.h"
#include "engine/core/EngineParts.h"
#include "engine/core/Log.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/platform/AppWindow.h"
#include "engine/platform/InputRecorder.h"
#include "engine/platform/sdl/KeyMap.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace LLF {

// Holds the SDL side of the window: the SDL window, whether it has OpenGL, the cursor states, and
// the bookkeeping that pairs SDL's separate key and text events.
struct AppWindow::Impl {
    SDL_Window* window = nullptr;
    bool openGL = false;
    bool videoInitialised = false;
    bool cursorShown = true;  // what SDL shows over the window now
    bool cursorWanted = true; // what the game asked for; restored when the pointer comes back
    // While true, leaving the window does not hide the cursor.
    bool cursorForced = false;
    // Index in the queue of the KeyDown posted by the last key event of this drain, so that the
    // text event that follows it can attach its characters (-1 when there is none).
    long pendingKeyDown = -1;
    std::map<int, WString> lastKeyText; // scancode -> text of its last KeyDown, repeated on KeyUp
    // Scancode of the latest KeyDown, under which the following text event stores its characters.
    int lastScancode = 0;

    // Applies a cursor state without changing the one the game asked for.
    bool ShowCursor(bool visible) {
        // Returns whether anything changed, and calls SDL only on a change.
        if (visible == cursorShown)
            return false;
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
        cursorShown = visible;
        return true;
    }
};

namespace {
bool InitVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    // The window's close button asks the application; it does not quit SDL by itself.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Hints take effect because they are set before SDL_InitSubSystem reads them. The screensaver
    // stays off, and the click that focuses the window is also delivered to it.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // With no display SDL falls back to its invisible drivers. Only a run that asks for one by
    // name (tests, the headless driver) gets it; anyone else would get a game nobody can see.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* wanted = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(wanted && *wanted)) {
        // Shuts the subsystem down again and leaves the reason in SDL_GetError for Create to log.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetError("no graphical display was found (only SDL's invisible '%s' video driver is available)",
                     driver);
        return false;
    }
    return true;
}

// The queue entry of a posted focus change (no input message has this code).
constexpr int kFocusEntry = -1;

// Other buttons give INPUT_NONE, which HandleEvent drops.
int ButtonFromSdl(uint8_t b) {
    switch (b) {
    case SDL_BUTTON_LEFT:
        return INPUT_MOUSE_LEFT;
    case SDL_BUTTON_RIGHT:
        return INPUT_MOUSE_RIGHT;
    case SDL_BUTTON_MIDDLE:
        return INPUT_MOUSE_MIDDLE;
    default:
        return INPUT_NONE;
    }
}

// Characters a key produces on its own that SDL reports through no text event.
WString ControlKeyText(int code) {
    // These strings go on the KeyDown directly. Every other key gets its text from the
    // SDL_TEXTINPUT event that follows.
    switch (code) {
    case KEY_ENTER:
        return u"\r";
    case KEY_TAB:
        return u"\t";
    case KEY_BACKSPACE:
        return u"\b";
    case KEY_ESCAPE:
        return u"\x1b";
    default:
        return {};
    }
}
} // namespace

AppWindow::AppWindow() : impl_(std::make_unique<Impl>()) {}

AppWindow::~AppWindow() {
    Destroy();
}

WString AppWindow::Dump() const {
    if (!data_.hasWindow)
        return u"Window: Handle - Invalid.";
    // Prints the SDL window ID in the handle slot.
    return WFormat("Window: Handle - 0x%08X. Size: %dx%d Style:%08X", SDL_GetWindowID(impl_->window),
                   data_.settings.width, data_.settings.height, unsigned(data_.settings.style));
}

// Needs only the video subsystem, not a window. A query that fails leaves the record's earlier
// values in place.
bool AppWindow::QueryDisplay() {
    if (!InitVideo())
        return false;
    DisplayInfo& info = OS_DisplayInfo();
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        info.desktopWidth = mode.w;
        info.desktopHeight = mode.h;
    }
    float ddpi = 0, hdpi = 0, vdpi = 0;
    if (SDL_GetDisplayDPI(0, &ddpi, &hdpi, &vdpi) == 0 && hdpi > 0 && vdpi > 0) {
        // Rounded millimetres from pixels and dots per inch: 1920 px at 96 dpi is 1920 / 96 * 25.4
        // = 508 mm.
        info.physicalWidthMm = int(info.desktopWidth / hdpi * 25.4f + 0.5f);
        info.physicalHeightMm = int(info.desktopHeight / vdpi * 25.4f + 0.5f);
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    info.videoCard = std::string("SDL video driver ") + (driver ? driver : "unknown");
    return true;
}

bool AppWindow::Create(const WindowSettings& settings) {
    // With createWindow false, nothing is created or reset and the call reports success.
    if (!settings.createWindow)
        return true;
    Destroy();
    data_ = WindowData{};
    data_.settings = settings;
    Log& log = Log::GetInstance();
    const std::string title = ToUtf8(settings.title);
    if (!InitVideo()) {
        log.PrintStars();
        log.Print("Error: Can't register window class.\r\nTitle: %s\r\nStyle: %d", title.c_str(),
                  settings.style);
        log.Print("Video system error: %s", SDL_GetError());
        log.PrintStars();
        std::fprintf(stderr,
                     "Cannot open the game window: %s\n(Is a graphical display available? DISPLAY=%s)\n",
                     SDL_GetError(), std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(not set)");
        return false;
    }
    impl_->videoInitialised = true;
    // Bit 2 or bit 4 of style must be set. Bit 4 gives a borderless window; otherwise bit 1 makes
    // it resizable.
    if (!(settings.style & 2) && !(settings.style & 4)) {
        log.PrintStars();
        log.Print("No NORMAL or POPUP style defined for the window.\r\nTitle: %s\r\nStyle: %d", title.c_str(),
                  settings.style);
        log.PrintStars();
        return false;
    }
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.style & 4)
        flags |= SDL_WINDOW_BORDERLESS;
    else if (settings.style & 1)
        flags |= SDL_WINDOW_RESIZABLE;
    const char* forced = std::getenv("LLF_RENDER");
    // LLF_RENDER=software skips OpenGL. Otherwise a double-buffered OpenGL 3.3 core window is
    // tried, with a plain window as the fallback.
    const bool wantGL = !(forced && std::strcmp(forced, "software") == 0);
    SDL_Window* w = nullptr;
    if (wantGL) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                             settings.height, flags | SDL_WINDOW_OPENGL);
        impl_->openGL = w != nullptr;
    }
    if (!w)
        w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                             settings.height, flags);
    if (!w) {
        log.PrintStars();
        log.Print("Can't create window.\r\nTitle: %s\r\nStyle: %d", title.c_str(), settings.style);
        log.Print("Video system error: %s", SDL_GetError());
        log.PrintStars();
        return false;
    }
    impl_->window = w;
    data_.hasWindow = true;
    if (!settings.iconFile.empty())
        SetIcon(settings.iconFile);
    data_.style = flags;
    mapping_ = ViewMapping{};
    // The window was created hidden, so it appears only after the icon and mapping are set.
    SDL_ShowWindow(w);
    // Enables the SDL_TEXTINPUT events that HandleEvent attaches to key presses.
    SDL_StartTextInput();
    log.PrintLine(u"Window created successfully.");
    // The new window is the active one.
    if (Application* app = GetApplication())
        app->OnActivate();
    return true;
}

void AppWindow::SetIcon(const WString& path) {
    std::unique_ptr<Image> icon(ImagesManager::GetInstance().LoadImage(path, u"", true, true));
    if (!icon || !impl_->window) {
        Log::GetInstance().PrintLine(u"Warning: Can't load the window icon " + path);
        return;
    }
    const int w = int(icon->GetWidth()), h = int(icon->GetHeight());
    // Rows are copied at 4 bytes per pixel. Unless the image reports format 1, each pixel's fourth
    // byte is set to 255 so the icon is opaque.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!s)
        return;
    const bool alpha = icon->GetFormat() == 1;
    for (int y = 0; y < h; ++y) {
        uint8_t* dst = static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
        std::memcpy(dst, icon->GetRow(unsigned(y)), size_t(w) * 4);
        if (!alpha)
            for (int x = 0; x < w; ++x)
                dst[x * 4 + 3] = 255;
    }
    SDL_SetWindowIcon(impl_->window, s);
    SDL_FreeSurface(s);
}

void AppWindow::Destroy() {
    // Returns at once without a window, so the destructor after an explicit Destroy does nothing.
    if (!impl_ || !impl_->window)
        return;
    SDL_DestroyWindow(impl_->window);
    impl_->window = nullptr;
    impl_->openGL = false;
    data_.hasWindow = false;
    data_.fullscreen = false;
    {
        // Messages still queued for the closed window are dropped, not delivered.
        MutexLock guard(queueLock_);
        queue_.clear();
    }
    Log::GetInstance().PrintLine(u"Window destroyed successfully.");
}

bool AppWindow::SetTitle(const WString& text) {
    data_.settings.title = text;
    if (impl_->window)
        SDL_SetWindowTitle(impl_->window, ToUtf8(text).c_str());
    return true;
}

void AppWindow::Show() {
    if (impl_->window) {
        SDL_ShowWindow(impl_->window);
        SDL_RestoreWindow(impl_->window);
    }
}

void AppWindow::Hide() {
    if (impl_->window)
        SDL_HideWindow(impl_->window);
}

void AppWindow::SetClientSize(int width, int height) {
    if (!data_.settings.createWindow || !impl_->window)
        return;
    // The size is stored even in fullscreen, where SetFullscreen(false) applies it later.
    data_.settings.width = width;
    data_.settings.height = height;
    if (!data_.fullscreen)
        SDL_SetWindowSize(impl_->window, width, height);
}

void AppWindow::ResizeWindow(int width, int height) {
    // Unlike SetClientSize, this leaves the stored game size unchanged.
    if (impl_->window && !data_.fullscreen && width > 0 && height > 0)
        SDL_SetWindowSize(impl_->window, width, height);
}

void AppWindow::CenterOnScreen() {
    if (impl_->window)
        SDL_SetWindowPosition(impl_->window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void AppWindow::RequestClose() {
    data_.closeRequested = true;
}

void* AppWindow::GetNativeHandle() const {
    return impl_->window;
}
bool AppWindow::SupportsOpenGL() const {
    return impl_->window && impl_->openGL;
}

// Without a window, the stored size is used. With OpenGL, the drawable's pixels may outnumber the
// window's points on high-DPI screens.
void AppWindow::GetDrawableSize(int& width, int& height) const {
    width = data_.settings.width;
    height = data_.settings.height;
    if (!impl_->window)
        return;
    if (impl_->openGL)
        SDL_GL_GetDrawableSize(impl_->window, &width, &height);
    else
        SDL_GetWindowSize(impl_->window, &width, &height);
}

ViewMapping AppWindow::ComputeLetterbox() const {
    int dw = 0, dh = 0;
    GetDrawableSize(dw, dh);
    return Letterbox(data_.settings.width, data_.settings.height, dw, dh);
}

bool AppWindow::SetFullscreen(bool fullscreen) {
    if (!impl_->window)
        return false;
    if (fullscreen == data_.fullscreen)
        return true;
    // Desktop fullscreen covers the screen without changing the display mode.
    if (SDL_SetWindowFullscreen(impl_->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::GetInstance().Print("Warning: Can't switch to %s mode: %s",
                                 fullscreen ? "fullscreen" : "windowed", SDL_GetError());
        return false;
    }
    data_.fullscreen = fullscreen;
    if (!fullscreen) {
        // Leaving fullscreen restores the stored size and recentres the window.
        SDL_SetWindowSize(impl_->window, data_.settings.width, data_.settings.height);
        CenterOnScreen();
    }
    return true;
}

bool AppWindow::SetSystemCursorVisible(bool visible) {
    // The wish is stored even while the pointer is outside, so that ENTER can apply it.
    impl_->cursorWanted = visible;
    return impl_->ShowCursor(visible);
}

void AppWindow::ForceSystemCursor(bool visible) {
    // Forcing true keeps the cursor shown when the pointer leaves; false lets LEAVE hide it again.
    impl_->cursorForced = visible;
    SetSystemCursorVisible(visible);
}

void AppWindow::Post(const Message& msg) {
    MutexLock guard(queueLock_);
    Message copy = msg;
    copy.SetSender(this);
    queue_.push_back(std::move(copy));
}

void AppWindow::PostFocus(bool gained) {
    MutexLock guard(queueLock_);
    // Focus changes go through the queue so that they reach the application in order with input
    // posted before them.
    queue_.push_back(Message(this, kFocusEntry, gained ? 1 : 0, 0, 0));
}

// fromSystem is true for SDL window events and false for PostFocus entries. A system gain ends the
// idle wait in ProcessMessages. A system loss passes the current wait flag to OnDeactivate, while
// a posted loss passes false.
void AppWindow::ApplyFocus(bool gained, bool fromSystem) {
    if (InputRecorder* recorder = InputRecorder::Current())
        recorder->RecordFocus(gained);
    Application* app = GetApplication();
    bool noWait = false;
    if (gained) {
        if (fromSystem)
            data_.waitForMessages = false;
        if (app)
            app->OnActivate();
    } else if (app) {
        app->OnDeactivate(fromSystem ? data_.waitForMessages : noWait);
    }
}

size_t AppWindow::GetQueuedCount() const {
    MutexLock guard(queueLock_);
    return queue_.size();
}

void AppWindow::PostButtonUp(int button, int x, int y, uint32_t time) {
    // A button-up within doubleClickMs of the previous one posts a double-click before its up,
    // then clears the time so a third click starts over. Ups at 1000 and 1300 ms with 500 ms
    // qualify. The unsigned difference survives clock wrap, and 0 means there was no previous up.
    if (data_.lastButtonUpTime != 0 &&
        uint32_t(time - data_.lastButtonUpTime) < uint32_t(data_.settings.doubleClickMs)) {
        Post(Message(this, MSG_MOUSE_DBLCLICK, button, x, y));
        data_.lastButtonUpTime = 0;
    } else {
        data_.lastButtonUpTime = time;
    }
    Post(Message(this, MSG_MOUSE_UP, button, x, y));
}

void AppWindow::HandleEvent(const void* ev) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(ev);
    Application* app = GetApplication();
    // For a window of 800x600 points, a drawable of 1600x1200, mapping x 100 and scale 2, point
    // 100 becomes pixel 200, and game x is (200 - 100) / 2 = 50. floor makes positions left of the
    // picture negative. A scale of zero or less counts as 1.
    auto toGame = [this](int wx, int wy, int& gx, int& gy) {
        // Mouse positions arrive in window points; the drawable may be larger (high DPI).
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(impl_->window, &ww, &wh);
        GetDrawableSize(dw, dh);
        float px = ww > 0 ? float(wx) * float(dw) / float(ww) : float(wx);
        float py = wh > 0 ? float(wy) * float(dh) / float(wh) : float(wy);
        float s = mapping_.scale > 0 ? mapping_.scale : 1.0f;
        gx = int(std::floor((px - float(mapping_.x)) / s));
        gy = int(std::floor((py - float(mapping_.y)) / s));
    };
    // Milliseconds on the engine clock for an event's own time stamp.
    auto eventTime = [](uint32_t stamp) { return stamp + (GetTickMs() - SDL_GetTicks()); };

    // Any other event ends the pairing, so text attaches only to the key press just before it.
    if (e.type != SDL_TEXTINPUT)
        impl_->pendingKeyDown = -1;
    switch (e.type) {
    case SDL_QUIT:
        // OnClose decides whether to close; without an application the window closes.
        data_.closeRequested = app ? app->OnClose() : true;
        break;
    case SDL_WINDOWEVENT:
        if (e.window.windowID != SDL_GetWindowID(impl_->window))
            break;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            data_.closeRequested = app ? app->OnClose() : true;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: {
            // Resizing, restoring and maximizing wake the loop and give OnResize the drawable
            // size.
            data_.waitForMessages = false;
            if (app) {
                WindowSettings s = data_.settings;
                GetDrawableSize(s.width, s.height);
                app->OnResize(s);
            }
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            ApplyFocus(false, true);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // Ignored while minimized, so a minimized window stays inactive.
            if (!(SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_MINIMIZED))
                ApplyFocus(true, true);
            break;
        case SDL_WINDOWEVENT_LEAVE:
            // Posts one move to (-1, -1) when the pointer leaves.
            if (data_.lastMouseX != -1 || data_.lastMouseY != -1) {
                data_.lastMouseX = data_.lastMouseY = -1;
                Post(Message(this, MSG_MOUSE_MOVE, 0, -1, -1));
            }
            if (!impl_->cursorForced)
                impl_->ShowCursor(false);
            break;
        case SDL_WINDOWEVENT_ENTER:
            impl_->ShowCursor(impl_->cursorWanted);
            break;
        default:
            break;
        }
        break;
    case SDL_MOUSEMOTION: {
        int x = 0, y = 0;
        toGame(e.motion.x, e.motion.y, x, y);
        data_.lastMouseX = x;
        data_.lastMouseY = y;
        // Consecutive moves within one step merge into the latest position.
        MutexLock guard(queueLock_);
        // Merges only into a move with x >= 0, so the leave message keeps its own entry.
        if (!queue_.empty() && queue_.back().GetCode() == MSG_MOUSE_MOVE &&
            queue_.back().GetDataPrimary() >= 0) {
            queue_.back().SetDataPrimary(x);
            queue_.back().SetDataSecondary(y);
        } else {
            queue_.push_back(Message(this, MSG_MOUSE_MOVE, 0, x, y));
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int button = ButtonFromSdl(e.button.button);
        if (button == INPUT_NONE)
            break;
        int x = 0, y = 0;
        toGame(e.button.x, e.button.y, x, y);
        data_.lastMouseX = x;
        data_.lastMouseY = y;
        if (e.type == SDL_MOUSEBUTTONDOWN)
            Post(Message(this, MSG_MOUSE_DOWN, button, x, y));
        else
            PostButtonUp(button, x, y, eventTime(e.button.timestamp));
        break;
    }
    case SDL_MOUSEWHEEL: {
        int notches = e.wheel.y;
        // Flipped wheels are negated so that the sign means one physical direction. The message
        // carries the last known pointer position.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        if (notches != 0)
            Post(Message(this, MSG_MOUSE_WHEEL, notches, data_.lastMouseX, data_.lastMouseY));
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int code = InputCodeFromScancode(e.key.keysym.scancode);
        if (code == INPUT_NONE)
            break;
        // Packs the scancode's low byte at bit 16, bit 30 for auto-repeat, bit 31 for a release,
        // and bit 0 always set. Scancode 40 pressed without repeat gives 0x00280001.
        int flags = (int(e.key.keysym.scancode) & 0xFF) << 16 | (e.key.repeat ? (1 << 30) : 0) |
                    (e.type == SDL_KEYUP ? (1 << 31) : 0) | 1;
        if (e.type == SDL_KEYDOWN) {
            WString text = ControlKeyText(code);
            impl_->lastKeyText[e.key.keysym.scancode] = text;
            MutexLock guard(queueLock_);
            queue_.push_back(Message(this, MSG_KEY_DOWN, code, int(e.key.keysym.sym), flags, text));
            // Only a press without control text waits for SDL_TEXTINPUT, with its queue index
            // stored here.
            impl_->pendingKeyDown = text.empty() ? long(queue_.size() - 1) : -1;
            impl_->lastScancode = e.key.keysym.scancode;
        } else {
            // A release repeats the last text of its scancode. operator[] gives empty text for a
            // key never seen pressed.
            Post(Message(this, MSG_KEY_UP, code, int(e.key.keysym.sym), flags,
                         impl_->lastKeyText[e.key.keysym.scancode]));
        }
        break;
    }
    case SDL_TEXTINPUT: {
        // The characters of the key pressed just before.
        WString text = FromUtf8(e.text.text);
        // Keeps at most four UTF-16 units.
        if (text.size() > 4)
            text.resize(4);
        MutexLock guard(queueLock_);
        // The index is checked against the queue, which Destroy may have emptied.
        if (impl_->pendingKeyDown >= 0 && size_t(impl_->pendingKeyDown) < queue_.size()) {
            queue_[size_t(impl_->pendingKeyDown)].SetText(text);
            impl_->lastKeyText[impl_->lastScancode] = text;
        }
        impl_->pendingKeyDown = -1;
        break;
    }
    default:
        break;
    }
}

bool AppWindow::ProcessMessages() {
    if (!data_.hasWindow || data_.closeRequested)
        return false;
    if (data_.waitForMessages) {
        // Inactive: sleep until something happens, but wake now and then so that streamed music
        // keeps its buffers filled.
        SDL_WaitEventTimeout(nullptr, 100);
    }
    SDL_Event e;
    // Stops early if an event destroyed the window.
    while (data_.hasWindow && SDL_PollEvent(&e))
        HandleEvent(&e);
    // The queue is emptied below, so a waiting index would point at the wrong entry in the next
    // step.
    impl_->pendingKeyDown = -1;
    MutexLock guard(queueLock_);
    InputRecorder* recorder = InputRecorder::Current();
    // The size is re-read on each pass, so messages posted by receivers go out in this same step.
    for (size_t i = 0; i < queue_.size(); ++i) {
        Message m = queue_[i]; // receivers may post, which can move the queue
        if (m.GetCode() == kFocusEntry) {
            // Focus entries are applied, not sent; ApplyFocus records them itself.
            ApplyFocus(m.GetParam() != 0, false);
            continue;
        }
        if (recorder)
            recorder->RecordMessage(m);
        Send(m);
    }
    queue_.clear();
    if (recorder)
        recorder->EndFrame();
    return true;
}

// ---------------------------------------------------------------------------------------------

namespace EngineParts {

// Thin entry points that forward to the AppWindow singleton.
void QueryDisplay() {
    AppWindow::QueryDisplay();
}
bool CreateMainWindow(const WindowSettings& settings) {
    return AppWindow::GetInstance().Create(settings);
}
void DestroyMainWindow() {
    AppWindow::GetInstance().Destroy();
}
MessageSender* GetMainWindowSender() {
    return &AppWindow::GetInstance();
}
bool ProcessWindowMessages() {
    return AppWindow::GetInstance().ProcessMessages();
}

} // namespace EngineParts

} // namespace LLF
