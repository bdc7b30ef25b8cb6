/*
 * Tests the image manager singleton: codec order and duplicate refusal, images shared by id with
 * reference counts, unmanaged loads owned by the caller, the leak report, logged load and save
 * failures, foreign codecs in the list, and loads from several threads. Every access goes through
 * Images(), which registers the engine codecs first, and the fixture empties the registry before
 * and after each test because the singleton outlives them. Log output is checked through
 * LogCapture, so exact message text is part of what these tests pin down.
 */
#include "engine/graphics/ImagesManager.h"
#include "engine/core/File.h"
#include "engine/graphics/codecs/CodecBmp.h"
#include "engine/graphics/codecs/CodecGif.h"
#include "engine/graphics/codecs/CodecJpg.h"
#include "engine/graphics/codecs/CodecMng.h"
#include "engine/graphics/codecs/CodecPng.h"
#include "tests/engine/graphics/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

using namespace LLF;
using namespace GfxTest;

namespace {

// Registering codecs on first use keeps each test independent of which test runs first.
ImagesManager& Images() {
    EnsureCodecs();
    return ImagesManager::GetInstance();
}

// Each test starts and ends with an empty registry.
class ImagesManagerTest : public ::testing::Test {
protected:
    // With true the registry is emptied without a leak report, as the end of LeakReportAndCleanup
    // shows.
    void SetUp() override { Images().CleanupEverything(true); }
    void TearDown() override { Images().CleanupEverything(true); }
    WString Png() const { return W(Fixture("png_rgb.png")); }
};

} // namespace

TEST_F(ImagesManagerTest, CodecsAreRegisteredInOrderOnce) {
    // The expected list is the order in which EnsureCodecs registers them: BMP, JPEG, PNG, GIF,
    // MNG.
    std::vector<ICodec*> want = {&CodecBmp::GetInstance(), &CodecJpg::GetInstance(), &CodecPng::GetInstance(),
                                 &CodecGif::GetInstance(), &CodecMng::GetInstance()};
    EXPECT_EQ(Images().GetCodecs(), want);
    LLFTest::LogCapture log;
    // A codec already in the list is refused; the log check stops at the author field because the
    // rest comes from the codec's own info.
    EXPECT_FALSE(Images().RegisterCodec(&CodecPng::GetInstance()));
    EXPECT_TRUE(
        log.Contains("Warning: trying to register the same codec twice.\r\nICodec info: \r\nAuthor: "));
    EXPECT_TRUE(Images().IsKindOf("ImagesManager") && Images().IsKindOf("CodecsManager"));
}

TEST_F(ImagesManagerTest, SameIdIsSharedAndFreedByCount) {
    LLFTest::LogCapture log;
    // Third argument false registers the image under the id; the first load logs the path it read.
    Image* a = Images().LoadImage(Png(), u"pic", false, true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Image loaded \"" + Fixture("png_rgb.png") + "\""});
    // The second load of the id reads nothing, logs nothing, whatever the path.
    Image* b = Images().LoadImage(W(Fixture("no such file.png")), u"pic", false, true);
    EXPECT_EQ(b, a);
    EXPECT_EQ(log.Lines().size(), 1u);
    // Two loads of the id, two references.
    EXPECT_EQ(Images().GetRefCount(u"pic"), 2);
    EXPECT_EQ(Images().Find(u"pic"), a);
    EXPECT_EQ(Images().GetId(a), u"pic");
    EXPECT_EQ(Images().Find(u""), nullptr);

    // The first free only drops the count from 2 to 1; the second drops it to 0 and deletes the
    // image.
    EXPECT_TRUE(Images().FreeImage(a));
    EXPECT_TRUE(log.Contains("Image \"pic\" reference removed."));
    EXPECT_TRUE(Images().FreeImage(a));
    EXPECT_TRUE(log.Contains("Image \"pic\" deleted."));
    EXPECT_EQ(Images().Find(u"pic"), nullptr);
    EXPECT_FALSE(Images().FreeImage(a)); // freed twice: refused, nothing touched
    EXPECT_FALSE(Images().FreeImage(nullptr));

    // Without an id the path is the key.
    Image* byPath = Images().LoadImage(Png(), u"", false, true);
    // An empty id falls back to the path as the key, so Find by path returns the image.
    EXPECT_EQ(Images().Find(Png()), byPath);
    EXPECT_TRUE(Images().FreeImage(byPath));
}

TEST_F(ImagesManagerTest, UnmanagedLoadsBelongToTheCaller) {
    Image* shared = Images().LoadImage(Png(), u"pic", false, true);
    // With true the manager returns a new image that it does not register, so the shared one keeps
    // its single reference and the unique_ptr deletes this one.
    std::unique_ptr<Image> own(Images().LoadImage(Png(), u"pic", true, true));
    ASSERT_TRUE(own);
    EXPECT_NE(own.get(), shared); // a private copy, even though the id is registered
    EXPECT_EQ(Images().GetRefCount(u"pic"), 1);
    // The manager refuses to free an image it never registered, and its count stays 1.
    EXPECT_FALSE(Images().FreeImage(own.get()));
    EXPECT_EQ(Images().GetCount(), 1u);
    Images().FreeImage(shared);
}

TEST_F(ImagesManagerTest, LeakReportAndCleanup) {
    Images().LoadImage(Png(), u"b_pic", false, true);
    Images().LoadImage(Png(), u"a_pic", false, true);
    // a_pic is loaded twice: the dump counts distinct ids (2) and lists them sorted, a_pic before
    // b_pic even though it was loaded later.
    Images().LoadImage(Png(), u"a_pic", false, true);
    const std::string dump =
        "ImagesManager class. Info:\r\nImages loaded: 2\r\nCodecs registered: 5\r\n"
        "Images list(only ID's): \r\na_pic. References count: 2\r\nb_pic. References count: 1\r\n"
        "--- End of list.\r\n";
    EXPECT_EQ(ToUtf8(Images().Dump()), dump);
    {
        LLFTest::LogCapture log;
        // CleanupImages(false) logs the warning and the dump, then empties the registry.
        EngineParts::CleanupImages(false);
        // The log line loses the final CR LF: every line gets its own.
        EXPECT_EQ(log.Lines(),
                  (std::vector<std::string>{"WARNING: Some images are not freed. Leaked images list follows:",
                                            dump.substr(0, dump.size() - 2)}));
        EXPECT_EQ(Images().GetCount(), 0u);
    }
    Images().LoadImage(Png(), u"c_pic", false, true);
    LLFTest::LogCapture log;
    Images().CleanupEverything(true);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(Images().GetCount(), 0u);
}

TEST_F(ImagesManagerTest, LoadAndSaveFailuresAreLogged) {
    LLFTest::TempDir dir;
    // PNG bytes under a name with no extension: the codec is picked by extension, so none matches,
    // and the empty id is reported as the path.
    LLFTest::WriteFileBytes(dir.File("noext"), LLFTest::ReadFileBytes(Fixture("png_rgb.png")));
    LLFTest::WriteFileBytes(dir.File("PHOTO.JPG"), LLFTest::ReadFileBytes(Fixture("jpg_baseline.jpg")));
    LLFTest::LogCapture log;
    EXPECT_EQ(Images().LoadImage(dir.WFile("missing.png"), u"m"), nullptr);
    EXPECT_EQ(log.Lines().back(), "Error: LoadImage failed. Can't open image file. Filename: " +
                                      dir.File("missing.png") + " Image ID: m");
    EXPECT_EQ(Images().LoadImage(dir.WFile("noext"), u""), nullptr);
    EXPECT_EQ(log.Lines().back(), "Error: LoadImage failed. Corresponding codec was not found for this file "
                                  "format.\r\nFilename: " +
                                      dir.File("noext") + "\r\nImage ID: " + dir.File("noext"));
    // Copied under an upper-case name to show that .JPG still finds the JPEG codec.
    std::unique_ptr<Image> jpg(Images().LoadImage(dir.WFile("PHOTO.JPG"), u"", true, false));
    EXPECT_TRUE(jpg); // extensions compare in lower case; no render system: the upload waits

    Image img(3, 2, IMGFORMAT_R8G8B8A8);
    log.Clear();
    for (const char* name : {"x.mng", "x.gif"}) {
        // Both codecs refuse to save, and the check also asserts that no file was created.
        EXPECT_FALSE(Images().SaveImage(&img, dir.WFile(name)));
        EXPECT_FALSE(std::filesystem::exists(dir.File(name))) << name; // no empty file pretending success
    }
    EXPECT_EQ(log.Count("Warning: SaveImage failed. Codec was not able to save. \r\nFilename: "), 2u);
    EXPECT_TRUE(log.Contains("Saving MNG files is not supported."));
    // No codec handles .tga; the error message carries the image's own dump.
    EXPECT_FALSE(Images().SaveImage(&img, dir.WFile("x.tga")));
    EXPECT_EQ(log.Lines().back(), "Error: SaveImage failed. Corresponding codec was not found for this file "
                                  "format.\r\nFilename: " +
                                      dir.File("x.tga") + "\r\n" + ToUtf8(img.Dump()));
    // A folder that cannot exist makes the write itself fail after a codec was found.
    EXPECT_FALSE(Images().SaveImage(&img, u"/proc/no/such/folder/x.png"));
    EXPECT_TRUE(log.Contains("Can't write data to file /proc/no/such/folder/x.png"));
}

TEST_F(ImagesManagerTest, NonImageCodecsAreSkipped) {
    // A plain ICodec that claims the png extension but is not an image codec.
    struct SoundLike : ICodec {
        SoundLike() { extensions_ = u"png"; }
    } stranger;
    // Put it first so every load meets it.
    std::vector<ICodec*> before = Images().GetCodecs();
    // Unregister all, add the stranger, then re-add the rest in their old order so the stranger
    // heads the list.
    for (ICodec* c : before)
        Images().UnregisterCodec(c);
    Images().RegisterCodec(&stranger);
    for (ICodec* c : before)
        Images().RegisterCodec(c);
    LLFTest::LogCapture log;
    std::unique_ptr<Image> img(Images().LoadImage(Png(), u"", true, true));
    // The load still succeeds: the stranger is skipped with a warning and the PNG codec takes
    // over.
    EXPECT_TRUE(img);
    EXPECT_TRUE(
        log.Contains("Warning: Not ImageCodec is registered in ImagesManager codecs list.\r\nICodec info:"));
    EXPECT_TRUE(Images().UnregisterCodec(&stranger));
    // A second unregister of the same codec is refused and logged.
    EXPECT_FALSE(Images().UnregisterCodec(&stranger));
    EXPECT_TRUE(log.Contains("Warning: trying to unregister unregistered codec."));
    EXPECT_EQ(Images().GetCodecs(), before);
}

// The asset loader registers images from its thread while the main thread loads and frees the
// same ids: every load gets the one shared image and the counts add up.
TEST_F(ImagesManagerTest, ConcurrentLoadsShareOneImage) {
    LLFTest::LogCapture log;
    const WString ids[3] = {u"one", u"two", u"three"};
    // 4 threads each make 30 loads cycling through the 3 ids, so each id gets 10 loads per thread,
    // 40 in all; the paths alternate too, so one id is asked for with both a BMP and a PNG path,
    // and every load of it must get the same image.
    std::vector<std::vector<Image*>> got(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 30; ++i)
                got[size_t(t)].push_back(Images().LoadImage(
                    W(Fixture(i % 2 ? "bmp_24_v3.bmp" : "png_rgb.png")), ids[i % 3], false, true));
        });
    for (auto& th : threads)
        th.join();
    for (int k = 0; k < 3; ++k) {
        Image* shared = Images().Find(ids[k]);
        ASSERT_NE(shared, nullptr);
        // 40 references: 4 threads times 10 loads each.
        EXPECT_EQ(Images().GetRefCount(ids[k]), 40);
        for (auto& list : got)
            for (size_t i = size_t(k); i < list.size(); i += 3)
                EXPECT_EQ(list[i], shared);
    }
    for (auto& list : got)
        for (Image* img : list)
            EXPECT_TRUE(Images().FreeImage(img));
    EXPECT_EQ(Images().GetCount(), 0u);
    // Only the last free of each id deletes, giving three deletions.
    EXPECT_EQ(log.Count("deleted."), 3u);
}
