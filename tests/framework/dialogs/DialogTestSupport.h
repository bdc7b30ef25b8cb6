#pragma once
// Shared by the dialog tests: the widget and dialog prototypes registered, test services, and
// creating a dialog from XML text.
#include "engine/core/Strings.h"
#include "framework/core/ControlFactory.h"
#include "framework/dialogs/Dialogs.h"
#include "framework/widgets/Widgets.h"
#include "tests/framework/core/FwTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace DialogTest {

inline void RegisterPrototypes() {
    HLF::ControlFactory& factory = HLF::ControlFactory::GetInstance();
    factory.Clear();
    HLF::RegisterControlPrototypes();
    HLF::RegisterWidgetPrototypes();
    HLF::RegisterDialogPrototypes();
}

// What the factory makes of the text, when it is a T (null when it refuses it).
template <typename T = HLF::Control> std::unique_ptr<T> Make(const LLF::WString& xml) {
    std::unique_ptr<HLF::Control> made = HLF::ControlFactory::GetInstance().CreateFromText(xml);
    if (!made || !made->Is<T>())
        return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(made.release()));
}

} // namespace DialogTest
