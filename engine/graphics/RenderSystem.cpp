#include "engine/graphics/RenderSystem.h"

#include <algorithm>

namespace LLF {

bool RendersManager::Register(IRenderSystem* system) {
    if (!system || std::find(systems_.begin(), systems_.end(), system) != systems_.end())
        return false;
    systems_.push_back(system);
    return true;
}

void RendersManager::ReleaseCurrent() {
    if (current_) {
        current_->Release();
        current_ = nullptr;
    }
}

} // namespace LLF
