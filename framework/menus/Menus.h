#pragma once
// The framework's menus that the control factory makes: "popupmenu".
#include "framework/menus/PopupMenu.h"

namespace HLF {

// Registers the menu prototypes with the control factory (the game calls this at start-up).
void RegisterMenuPrototypes();

} // namespace HLF
