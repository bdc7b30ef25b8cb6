#pragma once
// Shared by the tests that run a game on the build's generated data folder: the framework's
// prototypes and the engine's parts registered, a first-run user folder, the silent sound driver.
#include "engine/core/EngineParts.h"
#include "engine/core/Strings.h"
#include "framework/animation/ModifierFactory.h"
#include "framework/app/Game.h"
#include "framework/core/ControlFactory.h"
#include "framework/dialogs/Dialogs.h"
#include "framework/menus/Menus.h"
#include "framework/particles/Emitter.h"
#include "framework/widgets/Widgets.h"

#include <filesystem>

namespace FwTest {

// The control factory holds exactly the framework's prototypes (a test adds the game's after);
// the image and font codecs and the sound components are registered.
inline void RegisterFrameworkAndEngineParts() {
    HLF::ControlFactory& factory = HLF::ControlFactory::GetInstance();
    factory.Clear();
    HLF::RegisterControlPrototypes();
    HLF::RegisterWidgetPrototypes();
    HLF::RegisterDialogPrototypes();
    HLF::RegisterMenuPrototypes();
    HLF::RegisterParticlePrototypes();
    HLF::RegisterAnimationPrototypes();
    LLF::EngineParts::RegisterImageCodecs();
    LLF::EngineParts::RegisterFontCodecs();
    LLF::EngineParts::RegisterSoundComponents();
}

// Empties the game's user folder (configuration, profiles), so the game starts as on a first run.
inline void ResetUserFolder(const HLF::Game& game) {
    const std::string folder = LLF::ToUtf8(game.GetUserDataFolder());
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
}

// The sound driver that plays nothing; false when it cannot be chosen.
inline bool ChooseSilentSound() {
    LLF::SoundSettings silent;
    silent.preferAudible = false;
    return LLF::EngineParts::ChooseSoundDriver(silent);
}

} // namespace FwTest
