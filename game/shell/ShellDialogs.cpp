#include "game/shell/ShellDialogs.h"

#include "game/scenes/Scene.h"

#include "framework/core/ControlFactory.h"

#include <memory>

namespace RR {

void RegisterShellDialogPrototypes() {
    HLF::ControlFactory& factory = HLF::ControlFactory::GetInstance();
    factory.Register(std::make_unique<GameStoreDialog>());
    factory.Register(std::make_unique<GameTutorialDialog>());
    // Scenes make their tips through the factory and fill them through this.
    Scene::SetTutorialLoader([](HLF::Control& dialog, const LLF::WString& file, const LLF::WString& id) {
        return dialog.Is<GameTutorialDialog>() &&
               static_cast<GameTutorialDialog&>(dialog).LoadTutorial(file, id);
    });
}

} // namespace RR
