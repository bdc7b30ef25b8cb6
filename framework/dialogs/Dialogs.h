#pragma once
// The framework's dialogs: "dialog", "messagedlg", "enternamedlg", "profilenewdlg",
// "profilesdlg", "optionsdlg" and "tutorialdlg".
#include "framework/dialogs/Dialog.h"
#include "framework/dialogs/MessageDialogs.h"
#include "framework/dialogs/OptionsDialog.h"
#include "framework/dialogs/ProfilesDialog.h"
#include "framework/dialogs/TutorialDialog.h"

namespace HLF {

// Registers the seven prototypes with the control factory (the game calls this at start-up).
void RegisterDialogPrototypes();

} // namespace HLF
