/*
 * Keeps the registered render back-ends in registration order plus one current back-end. Register
 * refuses null and duplicates with a warning. Unregister forgets the current back-end when that
 * one is removed. Select picks the current back-end by index. Only pointers are stored and erased;
 * nothing here deletes a back-end, and only ReleaseCurrent shuts one down.
 */
#include "engine/graphics/RenderSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"

#include <algorithm>

namespace LLF {

WString RendersManager::Dump() const {
    return u"RendersManager: registered renders count: " + W(std::to_string(systems_.size())) + u"\r\n";
}

bool RendersManager::Register(IRenderSystem* system) {
    if (!system)
        return false;
    // The duplicate check compares pointers, so the same object can't sit in the list twice.
    if (std::find(systems_.begin(), systems_.end(), system) != systems_.end()) {
        Log::GetInstance().PrintLine(u"Warning: trying to register the same render twice.\r\n" +
                                     system->Dump());
        return false;
    }
    systems_.push_back(system);
    return true;
}

bool RendersManager::Unregister(IRenderSystem* system) {
    auto it = std::find(systems_.begin(), systems_.end(), system);
    if (it == systems_.end()) {
        Log::GetInstance().PrintLine(u"Warning: trying to unregister not registered render.\r\n" +
                                     (system ? system->Dump() : WString()));
        return false;
    }
    // Cleared first so GetCurrent never returns a back-end that is no longer registered.
    if (current_ == system)
        current_ = nullptr;
    systems_.erase(it);
    return true;
}

// An out-of-range index leaves the current back-end unchanged.
bool RendersManager::Select(size_t index) {
    if (index >= systems_.size())
        return false;
    current_ = systems_[index];
    return true;
}

void RendersManager::ReleaseCurrent() {
    if (current_) {
        current_->Shutdown();
        current_ = nullptr;
    }
}

} // namespace LLF
