// Sound steps of the application. Filled in by the sound module.
#include "engine/core/EngineParts.h"

namespace LLF::EngineParts {

void RegisterSoundComponents() {}
bool ChooseSoundDriver(const SoundSettings&) { return true; }
void ReleaseSoundDriver() {}
void UpdateSoundDriver() {}

} // namespace LLF::EngineParts
