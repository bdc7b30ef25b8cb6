// Every control prototype the game registers: its kind, its XML round trip and its editor
// properties, driven by the factory's list so that a new control type is checked as it is added.
#include "engine/core/Strings.h"
#include "engine/xml/XmlDoc.h"
#include "framework/core/ControlFactory.h"
#include "framework/dialogs/Dialogs.h"
#include "framework/menus/Menus.h"
#include "framework/particles/Emitter.h"
#include "framework/widgets/Widgets.h"
#include "tests/framework/core/FwTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <string>

using namespace HLF;
using LLF::WString;

namespace {

// The class each element name makes (IsKindOf answers for it).
const std::map<WString, std::string> kClassOf = {
    {u"control", "Control"},
    {u"staticimage", "StaticImage"},
    {u"label", "Label"},
    {u"hyperlabel", "HyperLabel"},
    {u"button", "Button"},
    {u"checkbox", "Checkbox"},
    {u"slider", "Slider"},
    {u"scroll", "Scroll"},
    {u"progress", "Progress"},
    {u"listbox", "Listbox"},
    {u"edit", "Edit"},
    {u"emitter", "Emitter"},
    {u"dialog", "Dialog"},
    {u"messagedlg", "MessageDialog"},
    {u"enternamedlg", "EnterNameDialog"},
    {u"profilenewdlg", "ProfileNewDialog"},
    {u"profilesdlg", "ProfilesDialog"},
    {u"optionsdlg", "OptionsDialog"},
    {u"tutorialdlg", "TutorialDialog"},
    {u"popupmenu", "PopupMenu"},
};

// Dialogs that the factory makes only with their required children: their attributes round-trip
// through the prototype alone. A tutorial loads only with pages, so it is only saved.
const std::set<WString> kNeedChildren = {u"messagedlg", u"enternamedlg", u"profilenewdlg", u"profilesdlg",
                                         u"optionsdlg"};
const WString kNeedsPages = u"tutorialdlg";

WString Save(const Control& c) {
    LLF::XmlElement parent(u"p");
    LLF::XmlElement* e = c.SaveToXml(&parent);
    return e ? e->ToXml(u"") : WString();
}

// Another value of the same kind as an editor text: a bool flipped, every number of a number list
// moved by one (down from 255, so colours and alpha stay valid), any other text lengthened.
WString Changed(const WString& value) {
    if (value == u"true")
        return u"false";
    if (value == u"false")
        return u"true";
    const std::string text = LLF::ToUtf8(value);
    std::string out;
    bool numbers = !text.empty();
    size_t i = 0;
    while (numbers && i < text.size()) {
        size_t end = text.find(',', i);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(i, end - i);
        numbers = !item.empty() && (std::isdigit(static_cast<unsigned char>(item.back())) != 0);
        if (numbers) {
            const double n = std::stod(item);
            out += std::to_string(int(n == 255 ? n - 1 : n + 1));
            if (end < text.size())
                out += ',';
        }
        i = end + 1;
    }
    return numbers ? LLF::FromUtf8(out) : value + u"x";
}

// Entries whose attribute is written only with an image set.
bool NeedsImage(const WString& group, const WString& entry) {
    return group == u"Image" && (entry == u"Loop" || entry == u"Cell");
}

class PrototypesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ControlFactory& factory = ControlFactory::GetInstance();
        factory.Clear();
        // What the game registers at start-up.
        RegisterControlPrototypes();
        RegisterWidgetPrototypes();
        RegisterDialogPrototypes();
        RegisterMenuPrototypes();
        RegisterParticlePrototypes();
    }
    void TearDown() override { ControlFactory::GetInstance().Clear(); }

    FwTest::Services env;
    LLFTest::LogCapture log;
};

} // namespace

TEST_F(PrototypesTest, EveryPrototypeKnowsItsKindAndRoundTripsItsXmlAndEditorProperties) {
    ControlFactory& factory = ControlFactory::GetInstance();
    ASSERT_EQ(factory.GetPrototypesCount(), kClassOf.size());
    for (size_t p = 0; p < factory.GetPrototypesCount(); ++p) {
        const Control* prototype = factory.GetPrototype(p);
        const WString type = prototype->GetTypeName();
        SCOPED_TRACE(LLF::ToUtf8(type));
        const auto known = kClassOf.find(type);
        ASSERT_NE(known, kClassOf.end()) << "a new control type: add its class to the table";

        std::unique_ptr<Control> def(prototype->CreateDefault());
        EXPECT_EQ(def->GetTypeName(), type);
        EXPECT_TRUE(def->IsKindOf(known->second));
        EXPECT_TRUE(def->IsKindOf("Control"));

        // Saved and loaded back through the factory, it saves the same element.
        const WString saved = Save(*def);
        LLF::XmlDoc doc;
        ASSERT_TRUE(doc.Parse(saved));
        if (type != kNeedsPages) {
            LLF::XmlElement* element = doc.GetRoot()->GetChildAt(0);
            std::unique_ptr<Control> loaded(kNeedChildren.count(type) ? prototype->CreateFromXml(element)
                                                                      : factory.Create(element));
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(Save(*loaded), saved);
        }

        const EditorProperties groups = def->GetEditorProperties();
        ASSERT_FALSE(groups.empty());
        EXPECT_EQ(groups.back().title, u"Control properties");
        for (const EditorPropertyGroup& group : groups) {
            for (const auto& [entry, value] : group.properties) {
                SCOPED_TRACE(LLF::ToUtf8(group.title + u" / " + entry + u" = " + value));
                // Setting the value shown changes nothing.
                std::unique_ptr<Control> same(prototype->CreateDefault());
                same->SetEditorProperty(group.title, entry, value);
                EXPECT_EQ(Save(*same), saved);
                // A value the setter takes is written.
                std::unique_ptr<Control> changed(prototype->CreateDefault());
                if (changed->SetEditorProperty(group.title, entry, Changed(value)) &&
                    !NeedsImage(group.title, entry)) {
                    EXPECT_NE(Save(*changed), saved);
                }
            }
            EXPECT_FALSE(def->SetEditorProperty(group.title, u"No such entry", u"1"));
        }
        EXPECT_FALSE(def->SetEditorProperty(u"No such group", u"Name", u"x"));
    }
}
