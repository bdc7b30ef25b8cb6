/*
 * Registers one PopupMenu prototype with the control factory so that "popupmenu" controls can be
 * made.
 */
#include "framework/menus/Menus.h"

#include "framework/core/ControlFactory.h"

#include <memory>

namespace HLF {

void RegisterMenuPrototypes() {
    ControlFactory::GetInstance().Register(std::make_unique<PopupMenu>());
}

} // namespace HLF
