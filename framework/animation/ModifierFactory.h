#pragma once
// Creates modifiers from XML elements by element name ("fader", "mover", ...): prototypes are
// asked from the last registered to the first; "vars" elements create nothing.
#include "engine/core/Singleton.h"
#include "framework/animation/Modifier.h"
#include "framework/core/ObjectFactory.h"

namespace HLF {

class ModifierFactory : public ObjectFactory<Modifier>, public LLF::Singleton<ModifierFactory> {
    LLF_OBJECT(ModifierFactory, ObjectFactory<Modifier>)
private:
    friend class LLF::Singleton<ModifierFactory>;
    ModifierFactory() = default;
};

// Registers "modifier", "blinker", "fader", "audiofader", "mover", "moverto", "scaler",
// "rotator", "modprops", "cycler" and "audiomod".
void RegisterModifierPrototypes();

// Both registrations of this module: the modifiers and the time warps.
void RegisterAnimationPrototypes();

} // namespace HLF
