// The scene importer ("createscene") on a tiny folder of layers: the object list read from the
// file names, the pictures cut to their visible pixels, the document the scene loads, and that
// the layers folder is only ever read.
#include "game/scenes/SceneImporter.h"

#include "engine/core/EngineParts.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/xml/XmlDoc.h"
#include "framework/core/XmlDocEx.h"
#include "tests/game/scenes/SceneTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

using LLF::WString;
using LLFTest::LogCapture;
using LLFTest::TempDir;
namespace fs = std::filesystem;

// Every file of a folder with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = LLFTest::ReadFileBytes(entry.path().string());
    return files;
}

class SceneImporterTest : public ::testing::Test {
protected:
    // Image codecs are registered once for the whole suite, before any of its tests runs; the
    // tests read the saved pictures back through ImagesManager.
    static void SetUpTestSuite() { LLF::EngineParts::RegisterImageCodecs(); }
    void SetUp() override {
        // Only the layers folder is made here; out/ is left to the importer, so
        // RefusalsWriteNothing can check that a refused import never creates it.
        fs::create_directories(In());
        // Layers of an 8 x 6 picture; 01 is the nearest. "Key" and the net are cut, the fog is a
        // JPEG kept whole, the notes and an earlier document are no pictures.
        SceneTest::WriteLayer(In() + "01_Net.png", 8, 6, {3, 2, 2, 2});
        // As the expected table below shows, the four numbers are the opaque rectangle's x, y,
        // width and height: {5, 1, 1, 3} comes back as pos "5,1" and dims "1,3".
        SceneTest::WriteLayer(In() + "02_key--2.png", 8, 6, {5, 1, 1, 3});
        SceneTest::WriteLayer(In() + "03_10--gold.png", 8, 6, {0, 5, 2, 1});
        SceneTest::WriteLayer(In() + "04_Fog--Jpeg.jpg", 8, 6, {0, 0, 8, 6});
        SceneTest::WriteLayer(In() + "05_LevelBase.png", 8, 6, {0, 0, 8, 6});
        LLFTest::WriteFileBytes(In() + "notes.txt", "layers exported by hand");
        LLFTest::WriteFileBytes(In() + "scene.xml", "<game/>");
    }
    // Both folders end with a slash so file names can be appended directly, and In() + "../layers"
    // names the same folder by another spelling.
    std::string In() const { return dir.Path() + "layers/"; }
    std::string Out() const { return dir.Path() + "out/"; }
    // The load path is the scene folder written into the document; the command test shows that the
    // command itself picks "scenes/<folder>/".
    bool Import(const char16_t* load = u"scenes/tiny/") {
        return RR::CreateScene(LLF::FromUtf8(In()), LLF::FromUtf8(Out()), load);
    }
    LLF::XmlElement* Element(LLF::XmlDoc& doc, const char16_t* path) {
        return doc.GetRoot()->FindElement(path);
    }

    // Each test gets a fresh temporary folder and its own log capture, so log counts and the
    // layers snapshot start clean.
    TempDir dir;
    LogCapture log;
};

// Traced cases: "x_y_10--gold.png" keeps "10--gold", the part after the last underscore without
// its extension; "noprefix.png" has no underscore and keeps the whole name, capitalised;
// "05_Left-Crab.v2.png" loses only its last extension.
TEST(SceneLayerBaseNameTest, TakesThePartAfterTheLastUnderscoreWithoutExtensionCapitalised) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"12_key--2.png", u"Key--2"},
        {u"raw/3_fog--Jpeg.jpg", u"Fog--Jpeg"},
        {u"a_b\\07_LevelBase.png", u"LevelBase"},
        {u"x_y_10--gold.png", u"10--gold"},
        {u"noprefix.png", u"Noprefix"},
        {u"05_Left-Crab.v2.png", u"Left-Crab.v2"},
    };
    for (const auto& [file, base] : cases)
        EXPECT_EQ(LLF::ToUtf8(RR::SceneLayerBaseName(file)), LLF::ToUtf8(base)) << LLF::ToUtf8(file);
}

TEST_F(SceneImporterTest, BuildsObjectsTrimmedPicturesAndTheDocumentWithoutTouchingTheLayers) {
    const auto before = Snapshot(In());
    // On failure, the last logged line is printed as the reason.
    ASSERT_TRUE(Import()) << (log.Lines().empty() ? "" : log.Lines().back());
    EXPECT_EQ(Snapshot(In()), before);
    EXPECT_TRUE(log.Contains("Scene export complete."));
    // notes.txt and the earlier scene.xml are skipped with a warning each, not treated as layers.
    EXPECT_EQ(log.Count("Warning: createscene skips"), 2u); // the notes and the old document

    HLF::XmlDocEx doc; // as the scene reads it: "#scenefolder;" replaced
    ASSERT_TRUE(doc.Load(LLF::FromUtf8(Out() + "scene.xml")));
    EXPECT_EQ(WString(Element(doc, u"game/vars/var")->GetAttribute(u"value", WString()).GetValue()),
              u"scenes/tiny/");

    // Objects: the background first, then the layers from the last file to the first.
    struct Obj {
        const char* id;
        const char* type;
        const char* text;
        const char* dims;
        const char* pos;
        const char* file;
        int width, height;
    };
    // "--" splits a base name into text and type: "Key--2" gives text "Key" and type "2", and
    // "10--gold" gives "10" and "gold". "Fog--Jpeg" is a staticobj saved as JPEG, LevelBase
    // becomes the background, and ids count up from the last file.
    const Obj expected[] = {
        {"id_1", "background", "LevelBase", "8,6", "0,0", "scene_image_1.jpg", 8, 6},
        {"id_2", "staticobj", "Fog", "8,6", "0,0", "scene_image_2.jpg", 8, 6},
        {"id_3", "gold", "10", "2,1", "0,5", "scene_image_3.png", 2, 1},
        {"id_4", "2", "Key", "1,3", "5,1", "scene_image_4.png", 1, 3},
        {"id_5", "staticobj", "Net", "2,2", "3,2", "scene_image_5.png", 2, 2},
    };
    LLF::XmlElement* resources = Element(doc, u"game/scene/resources");
    LLF::XmlElement* background = Element(doc, u"game/scene/view/staticimage");
    LLF::XmlElement* assets = Element(doc, u"game/assets/SceneAssets");
    ASSERT_TRUE(resources && background && assets);
    // All three lists hold one entry per layer in the same order, so index i names the same object
    // in resources, assets and the background's children.
    ASSERT_EQ(resources->GetChildCount(), std::size(expected));
    ASSERT_EQ(assets->GetChildCount(), std::size(expected));
    // The background holds the back plane, then the other layers in the same order.
    ASSERT_EQ(background->GetChildCount(), std::size(expected));
    EXPECT_EQ(WString(background->GetChildAt(0)->GetAttribute(u"name", WString()).GetValue()),
              u"id_backplane");
    auto attr = [](LLF::XmlElement* e, const char16_t* name) {
        return LLF::ToUtf8(e->GetAttribute(name, WString()).GetValue());
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Obj& o = expected[i];
        SCOPED_TRACE(o.id);
        LLF::XmlElement* object = resources->GetChildAt(i);
        EXPECT_EQ(attr(object, u"id"), o.id);
        EXPECT_EQ(attr(object, u"type"), o.type);
        EXPECT_EQ(attr(object, u"text"), o.text);
        EXPECT_EQ(attr(object, u"dims"), o.dims);
        EXPECT_EQ(attr(assets->GetChildAt(i), u"src"), std::string("scenes/tiny/") + o.file);
        // Index 0 is the background element itself; its own child 0 is the back plane, so child i
        // lines up with object i for the other layers.
        LLF::XmlElement* image = i == 0 ? background : background->GetChildAt(i);
        EXPECT_EQ(attr(image, u"name"), o.id);
        EXPECT_EQ(attr(image, u"imageName"), o.file);
        EXPECT_EQ(attr(image, u"pos"), o.pos);
        // Each picture is loaded back from out/ to check that it was cut to its visible pixels;
        // for example, Net's 2 x 2 rectangle is saved as a 2 x 2 picture.
        std::unique_ptr<LLF::Image> saved(
            LLF::ImagesManager::GetInstance().LoadImage(LLF::FromUtf8(Out() + o.file), {}, true, true));
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->GetWidth(), unsigned(o.width));
        EXPECT_EQ(saved->GetHeight(), unsigned(o.height));
    }
    LLF::XmlElement* front = Element(doc, u"game/scene/view/control");
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(attr(front, u"name"), "id_frontplane");
    // The front plane takes the LevelBase picture's 8 x 6 size.
    EXPECT_EQ(attr(front, u"size"), "8,6");
}

TEST_F(SceneImporterTest, WithoutLevelBaseTheObjectsGoIntoAKeeperAndThePlanesHaveNoSize) {
    fs::remove(In() + "05_LevelBase.png");
    ASSERT_TRUE(Import());
    EXPECT_TRUE(log.Contains("Warning: No LevelBase image in Scene."));
    LLF::XmlDoc doc;
    ASSERT_TRUE(doc.Load(LLF::FromUtf8(Out() + "scene.xml")));
    LLF::XmlElement* keeper = Element(doc, u"game/scene/view/control");
    ASSERT_NE(keeper, nullptr);
    EXPECT_EQ(WString(keeper->GetAttribute(u"name", WString()).GetValue()), u"ObjectsKeeper");
    // With no LevelBase, the planes get size "0,0", and numbering still starts at id_1 with the
    // first remaining object.
    EXPECT_EQ(WString(keeper->GetChildAt(0)->GetAttribute(u"size", WString()).GetValue()), u"0,0");
    EXPECT_EQ(keeper->GetChildCount(), 5u); // the back plane and four layers
    EXPECT_EQ(
        WString(Element(doc, u"game/scene/resources/object")->GetAttribute(u"id", WString()).GetValue()),
        u"id_1");
}

TEST_F(SceneImporterTest, RefusalsWriteNothing) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string output;
        const char* line;
    };
    // The cases run in order on one fixture, so the unreadable layer written by the first case
    // stays in place for the later ones; those must still be refused by the output-folder check
    // and log that line.
    const std::vector<Case> cases = {
        {"an unreadable layer", [&] { LLFTest::WriteFileBytes(In() + "02_key--2.png", "not a png"); }, Out(),
         "Error: Can't open image file"},
        {"the layers folder as output", [] {}, In(), "must not be the layers folder"},
        {"the layers folder by another name", [] {}, In() + "../layers", "must not be the layers folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        // The snapshot is taken after prepare(), so only the import itself is held to leaving the
        // layers folder unchanged.
        const auto before = Snapshot(In());
        log.Clear();
        EXPECT_FALSE(RR::CreateScene(LLF::FromUtf8(In()), LLF::FromUtf8(c.output)));
        EXPECT_TRUE(log.Contains(c.line));
        EXPECT_EQ(Snapshot(In()), before);
        // A refused import must not create the output folder; for the layers-folder cases, the
        // check stays on out/, which must still not exist.
        EXPECT_FALSE(fs::exists(Out()));
    }
}

TEST_F(SceneImporterTest, CommandPrintsItsUseAndDefaultsToTheScenesFolder) {
    // With no folder argument, the command only logs its usage line.
    RR::CreateSceneCommand(u"createscene");
    EXPECT_TRUE(log.Contains("Command createscene use: createscene raw_scene_images_folder"));

    const WString old = LLF::OS_GetCurrentDir();
    ASSERT_TRUE(LLF::OS_SetCurrentDir(dir.WPath()));
    RR::CreateSceneCommand(u"createscene layers");
    // The working directory is restored before any assertion, so a failed check cannot leave later
    // tests running inside the temporary folder.
    LLF::OS_SetCurrentDir(old);
    LLF::XmlDoc doc;
    // A relative folder "layers" is written to scenes/layers/ under the working directory, and
    // that path becomes the document's scene folder.
    ASSERT_TRUE(doc.Load(LLF::FromUtf8(dir.Path() + "scenes/layers/scene.xml")));
    EXPECT_EQ(WString(Element(doc, u"game/vars/var")->GetAttribute(u"value", WString()).GetValue()),
              u"scenes/layers/");
}

} // namespace
