#include "framework/animation/ModifierFactory.h"

#include "framework/animation/Modifiers.h"
#include "framework/animation/TimeWarp.h"

namespace HLF {

void RegisterModifierPrototypes() {
    ModifierFactory& f = ModifierFactory::GetInstance();
    f.Register(new Modifier());
    f.Register(new Blinker());
    f.Register(new Fader());
    f.Register(new AudioFader());
    f.Register(new Mover());
    f.Register(new MoverTo());
    f.Register(new Scaler());
    f.Register(new Rotator());
    f.Register(new ModProps());
    f.Register(new Cycler());
    f.Register(new AudioMod());
}

void RegisterAnimationPrototypes() {
    RegisterModifierPrototypes();
    RegisterTimeWarpPrototypes();
}

} // namespace HLF
