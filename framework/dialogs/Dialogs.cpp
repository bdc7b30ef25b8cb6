#include "framework/dialogs/Dialogs.h"

#include "framework/core/ControlFactory.h"

namespace HLF {

void RegisterDialogPrototypes() {
    ControlFactory& factory = ControlFactory::GetInstance();
    factory.Register(new Dialog());
    factory.Register(new MessageDialog());
    factory.Register(new EnterNameDialog());
    factory.Register(new ProfileNewDialog());
    factory.Register(new ProfilesDialog());
    factory.Register(new OptionsDialog());
    factory.Register(new TutorialDialog());
}

} // namespace HLF
