#include "framework/widgets/Widgets.h"

#include "framework/core/ControlFactory.h"

namespace HLF {

void RegisterWidgetPrototypes() {
    ControlFactory& factory = ControlFactory::GetInstance();
    factory.Register(new StaticImage());
    factory.Register(new Label());
    factory.Register(new HyperLabel());
    factory.Register(new Button());
}

} // namespace HLF
