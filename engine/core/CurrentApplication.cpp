#include "engine/core/Application.h"

namespace LLF {

// The application object is known to the core (the log finds its folder through it), while the
// rest of the application lives with the modules it starts.
Application* Application::current_ = nullptr;

Application* GetApplication() {
    return Application::current_;
}

} // namespace LLF
