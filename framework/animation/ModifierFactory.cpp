/*
 * Fills the modifier factory singleton with one default instance of each modifier class, which
 * serve as prototypes for creating modifiers from XML.
 */
#include "framework/animation/ModifierFactory.h"

#include "framework/animation/Modifiers.h"
#include "framework/animation/TimeWarp.h"

namespace HLF {

void RegisterModifierPrototypes() {
    ModifierFactory& f = ModifierFactory::GetInstance();
    f.Register(std::make_unique<Modifier>());
    f.Register(std::make_unique<Blinker>());
    f.Register(std::make_unique<Fader>());
    f.Register(std::make_unique<AudioFader>());
    f.Register(std::make_unique<Mover>());
    f.Register(std::make_unique<MoverTo>());
    f.Register(std::make_unique<Scaler>());
    f.Register(std::make_unique<Rotator>());
    f.Register(std::make_unique<ModProps>());
    f.Register(std::make_unique<Cycler>());
    f.Register(std::make_unique<AudioMod>());
}

// Time warps are registered as well, because a modifier loaded with a timeWarp attribute asks the
// time warp factory for one.
void RegisterAnimationPrototypes() {
    RegisterModifierPrototypes();
    RegisterTimeWarpPrototypes();
}

} // namespace HLF
