#pragma once
// The basic widgets: "staticimage", "label", "hyperlabel" and "button".
#include "framework/widgets/Button.h"
#include "framework/widgets/HyperLabel.h"
#include "framework/widgets/Label.h"
#include "framework/widgets/StaticImage.h"

namespace HLF {

// Registers the four prototypes with the control factory (the game calls this at start-up).
void RegisterWidgetPrototypes();

} // namespace HLF
