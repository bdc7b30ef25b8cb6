#pragma once
// The game shell's dialogs: the travel store ("gamestoredlg") and the tip window
// ("gametutorialdlg").
#include "game/shell/GameStoreDialog.h"
#include "game/shell/GameTutorialDialog.h"

namespace RR {

// Registers one prototype of each with the control factory (the script calls this at start).
void RegisterShellDialogPrototypes();

} // namespace RR
