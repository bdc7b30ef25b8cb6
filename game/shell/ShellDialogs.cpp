#include "game/shell/ShellDialogs.h"

#include "framework/core/ControlFactory.h"

#include <memory>

namespace RR {

void RegisterShellDialogPrototypes() {
    HLF::ControlFactory& factory = HLF::ControlFactory::GetInstance();
    factory.Register(std::make_unique<GameStoreDialog>());
    factory.Register(std::make_unique<GameTutorialDialog>());
}

} // namespace RR
