/*
 * Describes a mutex by the low 32 bits of its own address.
 */
#include "engine/core/Mutex.h"

#include "engine/core/Strings.h"

namespace LLF {

WString Mutex::Dump() const {
    return WFormat("Mutex: Handle - 0x%08X", unsigned(reinterpret_cast<uintptr_t>(this) & 0xFFFFFFFFu));
}

} // namespace LLF
