// Window steps of the application until the SDL window layer exists: no window can be created.
#include "engine/core/EngineParts.h"
#include "engine/core/Log.h"

namespace LLF::EngineParts {

bool CreateMainWindow(const WindowSettings&) {
    Log::GetInstance().PrintLine(u"Error: this build has no window system.");
    return false;
}
void DestroyMainWindow() {}
MessageSender* GetMainWindowSender() { return nullptr; }
bool ProcessWindowMessages() { return false; }

} // namespace LLF::EngineParts
