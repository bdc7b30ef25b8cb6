#include "framework/widgets/Widgets.h"

#include "framework/core/ControlFactory.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/Edit.h"
#include "framework/widgets/Listbox.h"
#include "framework/widgets/Progress.h"
#include "framework/widgets/Scroll.h"
#include "framework/widgets/Slider.h"

namespace HLF {

void RegisterWidgetPrototypes() {
    ControlFactory& factory = ControlFactory::GetInstance();
    factory.Register(new StaticImage());
    factory.Register(new Label());
    factory.Register(new HyperLabel());
    factory.Register(new Button());
    factory.Register(new Checkbox());
    factory.Register(new Progress());
    factory.Register(new Slider());
    factory.Register(new Scroll());
    factory.Register(new Listbox());
    factory.Register(new Edit());
}

} // namespace HLF
