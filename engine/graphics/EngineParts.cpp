// Graphics steps of the application. Filled in as the image, font and render modules arrive.
#include "engine/core/EngineParts.h"

namespace LLF::EngineParts {

void RegisterImageCodecs() {}
void RegisterFontCodecs() {}
void RegisterRenderSystems() {}
bool ChooseRender(const RenderSettings&) { return false; }
void ReleaseRender() {}
void SwitchRenderToWindowed() {}
void ResizeRender(int, int) {}
void CleanupImages(bool) {}
void CleanupFonts(bool) {}

} // namespace LLF::EngineParts
