// A GUI layout file: loaded into a control tree, drawn by the software back-end, saved back.
#include "engine/core/File.h"
#include "engine/graphics/render/RenderSystemSoftware.h"
#include "framework/core/ControlFactory.h"
#include "framework/core/XmlDocEx.h"
#include "tests/framework/core/FwTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace HLF;
using LLF::Color;

namespace {

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ControlFactory::GetInstance().Clear();
        RegisterControlPrototypes();
        LLF::RenderSettings s;
        s.filtering = false;
        s.vsync = false;
        ASSERT_TRUE(r().Init(s));
        LLF::RendersManager::GetInstance().SetCurrent(&r());
    }
    void TearDown() override {
        LLF::RendersManager::GetInstance().SetCurrent(nullptr);
        r().Shutdown();
        ControlFactory::GetInstance().Clear();
    }
    static LLF::RenderSystemSoftware& r() { return LLF::RenderSystemSoftware::GetInstance(); }
    static Color At(int x, int y) {
        const uint32_t p = r().GetFramebuffer()[size_t(y) * 800 + size_t(x)];
        return Color(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255);
    }
    static LLF::WString Path() { return LLF::FromUtf8(LLFTest::FixturesDir() + "framework/layout.xml"); }
    FwTest::Services env;
};

} // namespace

TEST_F(LayoutTest, LoadsDrawsAndSavesBackAnEquivalentFile) {
    std::unique_ptr<Control> root(ControlFactory::GetInstance().CreateFromFile(Path(), u""));
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->FindControl(u"button"), nullptr);
    EXPECT_EQ(root->FindControl(u"button")->GetAbsolutePos(), LLF::PointF(60, 50));
    EXPECT_EQ(root->FindControl(u"sized")->GetSidesOffset(), (Sides{1, 2, 3, 4}));

    ASSERT_TRUE(r().BeginFrame());
    r().Clear(Color(0, 0, 0, 255));
    root->Draw(&r(), nullptr);
    EXPECT_EQ(At(5, 5), Color(0, 0, 0));     // the root is not renderable
    EXPECT_EQ(At(55, 45), Color(0, 0, 255)); // panel
    EXPECT_EQ(At(249, 41), Color(0, 0, 255));
    EXPECT_EQ(At(70, 55), Color(255, 0, 0));     // button on the panel
    EXPECT_EQ(At(235, 125), Color(255, 255, 0)); // the part of "overflow" inside the panel...
    EXPECT_EQ(At(250, 125), Color(0, 0, 0));     // ...and the part the panel clips away
    EXPECT_EQ(At(235, 145), Color(0, 0, 0));
    const Color centre = At(310, 310); // half-transparent green, turned 45 degrees about its centre
    EXPECT_EQ(centre.r, 0);
    EXPECT_NEAR(centre.g, 128, 2);
    EXPECT_EQ(At(301, 301), Color(0, 0, 0)); // a corner the rotation moved away
    EXPECT_NE(At(310, 297), Color(0, 0, 0)); // a tip that moved out above the square
    r().EndFrame();

    LLF::XmlDoc saved;
    root->SaveToXml(saved.GetRoot());
    LLF::XmlDoc original;
    ASSERT_TRUE(original.Load(Path()));
    EXPECT_EQ(LLF::ToUtf8(saved.ToXml(u"UTF-8")), LLF::ToUtf8(original.ToXml(u"UTF-8")));

    // And the saved file loads into the same tree again.
    LLFTest::TempDir dir;
    ASSERT_TRUE(saved.Save(dir.WFile("again.xml")));
    std::unique_ptr<Control> again(ControlFactory::GetInstance().CreateFromFile(dir.WFile("again.xml"), u""));
    ASSERT_NE(again, nullptr);
    LLF::XmlDoc twice;
    again->SaveToXml(twice.GetRoot());
    EXPECT_EQ(twice.ToXml(u"UTF-8"), saved.ToXml(u"UTF-8"));
}
