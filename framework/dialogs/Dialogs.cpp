/*
 * Registers one default-constructed prototype of each of the seven dialog classes with the
 * ControlFactory singleton.
 */
#include "framework/dialogs/Dialogs.h"

#include "framework/core/ControlFactory.h"

#include <memory>

namespace HLF {

void RegisterDialogPrototypes() {
    ControlFactory& factory = ControlFactory::GetInstance();
    // Each prototype goes to the factory as a unique_ptr, so the factory owns it from here on.
    factory.Register(std::make_unique<Dialog>());
    factory.Register(std::make_unique<MessageDialog>());
    factory.Register(std::make_unique<EnterNameDialog>());
    factory.Register(std::make_unique<ProfileNewDialog>());
    factory.Register(std::make_unique<ProfilesDialog>());
    factory.Register(std::make_unique<OptionsDialog>());
    factory.Register(std::make_unique<TutorialDialog>());
}

} // namespace HLF
