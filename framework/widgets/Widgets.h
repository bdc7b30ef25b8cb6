#pragma once
// The widgets: "staticimage", "label", "hyperlabel" and "button", and the input widgets
// "checkbox", "slider", "scroll", "listbox" and "edit".
#include "framework/widgets/Button.h"
#include "framework/widgets/HyperLabel.h"
#include "framework/widgets/Label.h"
#include "framework/widgets/StaticImage.h"

namespace HLF {

// Registers the nine prototypes with the control factory (the game calls this at start-up).
void RegisterWidgetPrototypes();

} // namespace HLF
