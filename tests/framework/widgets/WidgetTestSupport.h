#pragma once
// Shared by the widget tests: a font of fixed-width glyphs, and a fixture with the widget
// prototypes registered, test services, images made on the fly, and XML create/save helpers.
#include "engine/core/EngineParts.h"
#include "engine/core/Strings.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/fonts/Font.h"
#include "engine/xml/XmlDoc.h"
#include "framework/core/ControlFactory.h"
#include "framework/widgets/Widgets.h"
#include "tests/framework/core/FwTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace WidgetTest {

// Every capital letter (and, when asked, every digit) 10 pixels wide, lines 12 high.
struct FixedFont {
    explicit FixedFont(bool withDigits = false) {
        font.SetCharBox(LLF::Point(10, 12));
        font.SetFontHeight(12);
        font.SetSpaceWidth(10);
        const auto add = [this](char16_t c) {
            font.GetGlyphs()[c] = LLF::FontGlyph{c, LLF::Point(0, 0), LLF::Point(10, 12), LLF::Point(0, 0)};
        };
        for (char16_t c = u'A'; c <= u'Z'; ++c)
            add(c);
        if (withDigits)
            for (char16_t c = u'0'; c <= u'9'; ++c)
                add(c);
    }
    LLF::Font font;
};

class Fixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        HLF::RegisterWidgetPrototypes();
        LLF::EngineParts::RegisterImageCodecs();
    }
    // An image of `cells` x `loops` frames of w x h registered under `id`.
    LLF::Image* LoadImage(const char16_t* id, unsigned cells, unsigned loops = 1, unsigned w = 20,
                          unsigned h = 10) {
        LLF::Image source(w * cells, h * loops, 1);
        const std::string file = LLF::ToUtf8(id) + ".png";
        EXPECT_TRUE(LLF::ImagesManager::GetInstance().SaveImage(&source, dir.WFile(file)));
        LLF::Image* image = LLF::ImagesManager::GetInstance().LoadImage(dir.WFile(file), id);
        if (image) {
            image->SetCells(cells, true);
            image->SetLoops(loops, true);
            images.push_back(image);
        }
        return image;
    }
    void TearDown() override {
        for (LLF::Image* image : images)
            LLF::ImagesManager::GetInstance().FreeImage(image);
    }
    std::unique_ptr<HLF::Control> Create(const LLF::WString& xml) {
        return HLF::ControlFactory::GetInstance().CreateFromText(xml);
    }
    static LLF::WString Save(const HLF::Control& c) {
        LLF::XmlElement parent(u"p");
        LLF::XmlElement* e = c.SaveToXml(&parent);
        return e ? e->ToXml(u"") : LLF::WString();
    }

    FwTest::Services env;
    LLFTest::TempDir dir;
    std::vector<LLF::Image*> images;
};

} // namespace WidgetTest
