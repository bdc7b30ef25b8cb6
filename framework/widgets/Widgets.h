#pragma once
// The widgets: "staticimage", "label", "hyperlabel" and "button", and the input widgets
// "checkbox", "slider", "scroll", "listbox" and "edit", and the progress bar "progress".
#include "framework/widgets/Button.h"
#include "framework/widgets/HyperLabel.h"
#include "framework/widgets/Label.h"
#include "framework/widgets/StaticImage.h"

namespace HLF {

// Registers the ten prototypes with the control factory (the game calls this at start-up).
void RegisterWidgetPrototypes();

} // namespace HLF
