// Factories: prototype order, skipped elements, IsValid after the children exist, files.
#include "framework/animation/ModifierFactory.h"
#include "framework/animation/Modifiers.h"
#include "framework/animation/TimeWarp.h"
#include "framework/core/ControlFactory.h"
#include "framework/core/XmlDocEx.h"
#include "tests/framework/core/FwTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace HLF;
using LLF::WString;

namespace {

// Two classes for the same element name: the one registered last wins.
class WidgetA : public Control {
    // Both widget classes use the type name "widget", so the factory holds two prototypes for that
    // element.
    LLF_OBJECT(WidgetA, Control)
public:
    WidgetA() { SetTypeName(u"widget"); }
    std::unique_ptr<Control> CreateDefault() const override { return std::make_unique<WidgetA>(); }
};
class WidgetB : public Control {
    LLF_OBJECT(WidgetB, Control)
public:
    WidgetB() { SetTypeName(u"widget"); }
    std::unique_ptr<Control> CreateDefault() const override { return std::make_unique<WidgetB>(); }
};

// Valid only with a child named "ok"; records what it saw when asked.
class Picky : public Control {
    LLF_OBJECT(Picky, Control)
public:
    Picky() { SetTypeName(u"picky"); }
    std::unique_ptr<Control> CreateDefault() const override { return std::make_unique<Picky>(); }
    // Valid only once a child named "ok" exists. The factory must therefore call IsValid after the
    // children are built.
    bool IsValid() override { return FindChild(u"ok") != nullptr; }
};

class FactoryTest : public ::testing::Test {
protected:
    // Clears the singleton factory and then registers the built-in prototypes ahead of the test
    // ones. WidgetB is registered after WidgetA, so it wins. TearDown clears the factory again so
    // later tests do not inherit these prototypes.
    void SetUp() override {
        factory().Clear();
        RegisterControlPrototypes();
        factory().Register(std::make_unique<WidgetA>());
        factory().Register(std::make_unique<WidgetB>());
        factory().Register(std::make_unique<Picky>());
    }
    void TearDown() override { factory().Clear(); }
    static ControlFactory& factory() { return ControlFactory::GetInstance(); }
    FwTest::Services env;
};

} // namespace

TEST_F(FactoryTest, LastRegisteredPrototypeWins) {
    std::unique_ptr<Control> c(factory().CreateFromText(u"<widget name=\"w\"/>"));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsKindOf("WidgetB"));
    EXPECT_EQ(c->GetName(), u"w");
    // The count is 4: one built-in prototype, the "control" at index 0, plus the three test
    // classes.
    EXPECT_EQ(factory().GetPrototypesCount(), 4u);
    EXPECT_EQ(factory().GetPrototype(0)->GetTypeName(), u"control");
}

TEST_F(FactoryTest, ChildrenAreCreatedInOrderAndOthersSkippedSilently) {
    LLFTest::LogCapture log;
    std::unique_ptr<Control> c(factory().CreateFromText(
        u"<control name=\"root\"><vars/><!-- note --><control name=\"a\"/><effect name=\"e\"/>"
        u"<pages/><unknownthing/><widget name=\"b\"><control name=\"b1\"/></widget></control>"));
    ASSERT_NE(c, nullptr);
    // The vars, comment, effect, pages and unknown elements produce no child and no log line. Only
    // a and b are created, and b's own child b1 is built recursively.
    ASSERT_EQ(c->GetChildsCount(), 2u);
    EXPECT_EQ(c->GetChild(0)->GetName(), u"a");
    EXPECT_EQ(c->GetChild(1)->GetName(), u"b");
    EXPECT_EQ(c->GetChild(1)->GetChildsCount(), 1u);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(FactoryTest, InvalidControlsAreDeletedAfterTheirChildrenExist) {
    env.services.RecordForgotten(true);
    std::unique_ptr<Control> good(factory().CreateFromText(u"<picky><control name=\"ok\"/></picky>"));
    EXPECT_NE(good, nullptr);
    // An invalid control gives null and is deleted, as the single forgotten entry shows.
    EXPECT_EQ(factory().CreateFromText(u"<picky/>"), nullptr);
    EXPECT_EQ(env.services.GetForgotten().size(), 1u); // deleted, not leaked
    std::unique_ptr<Control> parent(
        factory().CreateFromText(u"<control><picky/><control name=\"x\"/></control>"));
    ASSERT_NE(parent, nullptr);
    // An invalid child is dropped from its parent, which keeps x.
    ASSERT_EQ(parent->GetChildsCount(), 1u);
    EXPECT_EQ(parent->GetChild(0)->GetName(), u"x");
}

TEST_F(FactoryTest, CreateFromFileByPathAndByName) {
    LLFTest::TempDir dir;
    LLFTest::WriteFileBytes(dir.File("ui.xml"),
                            "<ui><vars><var name=\"w\" value=\"64\"/></vars><screens>"
                            "<control name=\"one\" size=\"#w;,10\"/><control name=\"two\" size=\"20,#w;\"/>"
                            "</screens></ui>");
    std::unique_ptr<Control> one(factory().CreateFromFile(dir.WFile("ui.xml"), u"ui/screens/control"));
    ASSERT_NE(one, nullptr);
    // The vars section defines w as 64, and "#w;" inside an attribute is replaced by it. A path
    // alone picks the first matching element, here "one".
    EXPECT_EQ(one->GetSize(), LLF::Point(64, 10));
    // A path plus a name picks the child element with that name.
    std::unique_ptr<Control> two(factory().CreateFromFile(dir.WFile("ui.xml"), u"ui/screens", u"two"));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->GetSize(), LLF::Point(20, 64));
    // A missing name, a missing path or a missing file each give null.
    EXPECT_EQ(factory().CreateFromFile(dir.WFile("ui.xml"), u"ui/screens", u"three"), nullptr);
    EXPECT_EQ(factory().CreateFromFile(dir.WFile("ui.xml"), u"ui/nothing"), nullptr);
    EXPECT_EQ(factory().CreateFromFile(dir.WFile("missing.xml"), u"ui"), nullptr);
}

TEST(ModifierFactory, PrototypesAskedFromLastToFirstAndWarpsByName) {
    ModifierFactory& f = ModifierFactory::GetInstance();
    f.Clear();
    TimeWarpFactory::GetInstance().Clear();
    RegisterAnimationPrototypes();
    // Registers 11 modifier prototypes and 5 time warps into the two singleton factories, which
    // are cleared first.
    EXPECT_EQ(f.GetPrototypesCount(), 11u);
    EXPECT_EQ(TimeWarpFactory::GetInstance().GetPrototypesCount(), 5u);

    struct OtherFader : Fader {
        LLF_OBJECT(OtherFader, Fader)
        Modifier* CreateDefault() const override { return new OtherFader(); }
    };
    XmlDocEx doc;
    ASSERT_TRUE(
        doc.Parse(u"<m><fader duration=\"0.7\" timeWarp=\"decelerate\"/><vars/><mover timeWarp=\"wobbly\"/>"
                  u"<bogus/></m>"));
    LLF::XmlElement* root = doc.GetFirstRootElement();
    std::unique_ptr<Modifier> fader(f.Create(root->GetChildAt(0)));
    ASSERT_NE(fader, nullptr);
    EXPECT_TRUE(fader->IsKindOf("Fader"));
    // The duration is given in seconds and stored in milliseconds: 0.7 gives 700.
    EXPECT_EQ(fader->GetDuration(), 700u); // seconds to whole milliseconds
    ASSERT_NE(fader->GetTimeWarp(), nullptr);
    EXPECT_EQ(fader->GetTimeWarp()->GetName(), u"decelerate");
    // vars and bogus have no modifier prototype, so both give null.
    EXPECT_EQ(f.Create(root->GetChildAt(1)), nullptr);
    std::unique_ptr<Modifier> mover(f.Create(root->GetChildAt(2)));
    ASSERT_NE(mover, nullptr);
    // An unknown warp name leaves the modifier without a warp instead of failing.
    EXPECT_EQ(mover->GetTimeWarp(), nullptr); // an unknown warp: linear
    EXPECT_EQ(f.Create(root->GetChildAt(3)), nullptr);

    // Prototypes are asked from last to first, so the newly registered OtherFader now takes the
    // fader element.
    f.Register(std::make_unique<OtherFader>());
    std::unique_ptr<Modifier> other(f.Create(root->GetChildAt(0)));
    EXPECT_TRUE(other->IsKindOf("OtherFader"));
    // Rebuilds the modifier factory so OtherFader does not stay registered for later tests.
    f.Clear();
    RegisterModifierPrototypes();
}
