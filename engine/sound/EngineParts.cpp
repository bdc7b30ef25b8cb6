// Sound steps of the application: registration, the driver choice, the per-frame update and the
// release at shutdown.
#include "engine/core/EngineParts.h"

#include "engine/core/Log.h"
#include "engine/platform/openal/SoundDriverOpenAL.h"
#include "engine/sound/SoundDriverSilent.h"
#include "engine/sound/SoundSystem.h"

namespace LLF::EngineParts {

void RegisterSoundComponents() {
    SoundSystem& system = SoundSystem::GetInstance();
    system.RegisterCodec(&SoundCodecOpenAL::GetInstance());
    system.RegisterCodec(&SoundCodecSilent::GetInstance());
    system.RegisterDriver(&SoundDriverOpenAL::GetInstance());
    system.RegisterDriver(&SoundDriverSilent::GetInstance());
}

// Two passes over the registered drivers: first those whose kind (audible or silent) is the
// preferred one, then the others. The first driver that initialises becomes current.
bool ChooseSoundDriver(const SoundSettings& settings) {
    SoundSystem& system = SoundSystem::GetInstance();
    Log& log = Log::GetInstance();
    for (int pass = 0; pass < 2; ++pass) {
        const bool audible = pass == 0 ? settings.preferAudible : !settings.preferAudible;
        for (size_t i = 0; i < system.GetDriverCount(); ++i) {
            ISoundDriver* driver = system.GetDriverAt(i);
            if (driver && driver->IsAudible() == audible && driver->Init(settings))
                return system.SelectDriver(i);
        }
        if (pass == 0)
            log.PrintLine(
                u"Warning: Preferred sound driver is not found. Looking for other available drivers.");
    }
    log.PrintStars();
    log.PrintLine(u"Error: Can't find appropriate sound driver, or it can't be initialized.");
    log.PrintStars();
    return false;
}

void ReleaseSoundDriver() {
    SoundSystem& system = SoundSystem::GetInstance();
    system.CleanupEverything(false);
    system.ReleaseDriver();
}

void UpdateSoundDriver() {
    if (ISoundDriver* driver = SoundSystem::CurrentDriver())
        driver->Update();
}

} // namespace LLF::EngineParts
