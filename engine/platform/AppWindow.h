#pragma once
// The program's single main window and the source of all user input. The window system behind it
// lives in the platform layer; this header names no platform type.
#include "engine/core/Application.h"
#include "engine/core/Message.h"
#include "engine/core/Mutex.h"
#include "engine/core/Singleton.h"
#include "engine/core/ViewMapping.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace LLF {

// Key and button numbers of the input messages.
enum InputCode {
    INPUT_NONE = 0,
    INPUT_MOUSE_LEFT = 1,
    INPUT_MOUSE_RIGHT = 2,
    INPUT_MOUSE_MIDDLE = 3,
    KEY_ESCAPE = 4,
    KEY_BACKSPACE = 5,
    KEY_TAB = 6,
    KEY_ENTER = 7,
    KEY_SPACE = 8,
    KEY_SHIFT = 9,
    KEY_CONTROL = 10,
    KEY_ALT = 11,
    KEY_PAUSE = 12,
    KEY_CAPSLOCK = 13,
    KEY_NUMLOCK = 14,
    KEY_SCROLLLOCK = 15,
    KEY_PAGEUP = 16,
    KEY_PAGEDOWN = 17,
    KEY_HOME = 18,
    KEY_END = 19,
    KEY_INSERT = 20,
    KEY_DELETE = 21,
    KEY_LEFT = 22,
    KEY_UP = 23,
    KEY_RIGHT = 24,
    KEY_DOWN = 25,
    KEY_0 = 26, // .. KEY_9 = 35
    KEY_A = 36, // .. KEY_Z = 61
    KEY_GRAVE = 62,
    KEY_MINUS = 63,
    KEY_EQUALS = 64,
    KEY_BACKSLASH = 65,
    KEY_LEFTBRACKET = 66,
    KEY_RIGHTBRACKET = 67,
    KEY_SEMICOLON = 68,
    KEY_APOSTROPHE = 69,
    KEY_COMMA = 70,
    KEY_PERIOD = 71,
    KEY_SLASH = 72,
    KEY_NUMPAD0 = 73, // .. KEY_NUMPAD9 = 82
    KEY_MULTIPLY = 83,
    KEY_DIVIDE = 84,
    KEY_ADD = 85,
    KEY_SUBTRACT = 86,
    KEY_DECIMAL = 87,
    KEY_F1 = 88, // .. KEY_F12 = 99
    KEY_PRINTSCREEN = 100,
};

struct WindowData {
    bool hasWindow = false;
    bool closeRequested = false;
    bool waitForMessages = false;
    uint32_t style = 0;
    uint32_t lastButtonUpTime = 0;
    int lastMouseX = 0;
    int lastMouseY = 0;
    bool fullscreen = false;
    WindowSettings settings;
};

class AppWindow : public MessageSender, public Singleton<AppWindow> {
    LLF_OBJECT(AppWindow, MessageSender)
public:
    ~AppWindow() override;
    WString Dump() const override;

    bool SetTitle(const WString& text);
    bool Create(const WindowSettings& settings);
    void Destroy();
    void Show();
    void Hide();
    void SetClientSize(int width, int height);
    // Gives the window another size, as the player dragging its border would: the game keeps its
    // layout size (SetClientSize) and is drawn letterboxed at the new output scale. Ignored in
    // full screen.
    void ResizeWindow(int width, int height);
    void CenterOnScreen();
    // The frame loop's message step: translates every pending system event, then delivers the
    // queued input messages. False once there is no window or a close was approved or requested.
    bool ProcessMessages();
    void RequestClose();
    WindowData& GetWindowData() { return data_; }
    const WindowData& GetWindowData() const { return data_; }

    // Queues an input message; may be called from any thread.
    void Post(const Message& msg);
    // Queues a change of focus, applied in order with the queued input as the system's own is
    // (the application's OnActivate or OnDeactivate); for tools that drive the game.
    void PostFocus(bool gained);
    size_t GetQueuedCount() const;

    bool SetSystemCursorVisible(bool visible);
    void ForceSystemCursor(bool visible);

    // Desktop full screen with the game picture letterboxed, or back to the window.
    bool SetFullscreen(bool fullscreen);
    bool IsFullscreen() const { return data_.fullscreen; }
    // The size of the drawable area in pixels (may differ from the game size in full screen).
    void GetDrawableSize(int& width, int& height) const;
    const ViewMapping& GetViewMapping() const { return mapping_; }
    void SetViewMapping(const ViewMapping& m) { mapping_ = m; }
    // Computes the letterboxed placement of a game picture of the settings size in the drawable
    // area (Letterbox); input coordinates are mapped back through the view mapping.
    ViewMapping ComputeLetterbox() const;

    // For the platform layer only: the native window (an SDL_Window*), and whether it can take an
    // OpenGL context.
    void* GetNativeHandle() const;
    bool SupportsOpenGL() const;

    // Fills the desktop facts of OS_DisplayInfo from the display system; false without a display.
    static bool QueryDisplay();

private:
    friend class Singleton<AppWindow>;
    AppWindow();
    struct Impl;
    void HandleEvent(const void* event);
    void SetIcon(const WString& path);
    void PostButtonUp(int button, int x, int y, uint32_t time);
    // Tells the application (and the input recorder) that the window gained or lost the focus; a
    // system change may let the frame loop sleep while inactive.
    void ApplyFocus(bool gained, bool fromSystem);

    WindowData data_;
    ViewMapping mapping_;
    mutable Mutex queueLock_;
    std::vector<Message> queue_;
    std::unique_ptr<Impl> impl_;
};

} // namespace LLF
