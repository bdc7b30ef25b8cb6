/*
 * Hands the control factory one default-constructed prototype of each of the ten widget types. The
 * factory takes each one by unique_ptr, so it owns them from then on.
 */
#include "framework/widgets/Widgets.h"

#include "framework/core/ControlFactory.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/Edit.h"
#include "framework/widgets/Listbox.h"
#include "framework/widgets/Progress.h"
#include "framework/widgets/Scroll.h"
#include "framework/widgets/Slider.h"

namespace HLF {

// Each std::make_unique builds a fresh instance here, so a prototype shares nothing with objects
// made earlier.
void RegisterWidgetPrototypes() {
    ControlFactory& factory = ControlFactory::GetInstance();
    factory.Register(std::make_unique<StaticImage>());
    factory.Register(std::make_unique<Label>());
    factory.Register(std::make_unique<HyperLabel>());
    factory.Register(std::make_unique<Button>());
    factory.Register(std::make_unique<Checkbox>());
    factory.Register(std::make_unique<Progress>());
    factory.Register(std::make_unique<Slider>());
    factory.Register(std::make_unique<Scroll>());
    factory.Register(std::make_unique<Listbox>());
    factory.Register(std::make_unique<Edit>());
}

} // namespace HLF
