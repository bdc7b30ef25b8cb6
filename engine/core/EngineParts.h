#pragma once
// The steps of the application's start-up, frame and shutdown that belong to the engine modules
// above the core. Each module provides its own functions; the application calls them in order.
#include "engine/core/Application.h"

namespace LLF::EngineParts {

// graphics
void RegisterImageCodecs();
void RegisterFontCodecs();
void RegisterRenderSystems();
bool ChooseRender(const RenderSettings& settings);
void ReleaseRender();
void SwitchRenderToWindowed();
void ResizeRender(int width, int height);
void CleanupImages(bool quiet);
void CleanupFonts(bool quiet);

// sound
void RegisterSoundComponents();
bool ChooseSoundDriver(const SoundSettings& settings);
void ReleaseSoundDriver(); // frees every sound and music (with the leak report), then the driver
void UpdateSoundDriver();

// window
// Reads the desktop facts (size, physical size, adapter) into OS_DisplayInfo when a display exists.
void QueryDisplay();
bool CreateMainWindow(const WindowSettings& settings);
void DestroyMainWindow();
MessageSender* GetMainWindowSender();
// One message step of the frame loop; false once the window is gone or asked to close.
bool ProcessWindowMessages();

} // namespace LLF::EngineParts
