// The asset loader on the fixture lists of tests/fixtures/assets/ (run from that folder, as the
// game runs from its data folder), with the software back-end current so uploads can be seen.
#include "framework/assets/AssetsLoader.h"

#include "engine/core/EngineParts.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/graphics/ImageCodec.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/fonts/FontsManager.h"
#include "engine/graphics/render/RenderSystemSoftware.h"
#include "engine/sound/SoundDriverSilent.h"
#include "engine/sound/SoundSystem.h"
#include "framework/widgets/StaticImage.h"
#include "tests/support/TestSupport.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace LLF;
using HLF::AssetsLoader;

namespace {

struct Received {
    int code, processed, total;
    std::string text;
    std::thread::id thread;
};

// Records what it hears, and on which thread.
class Listener : public MessageReceiver {
public:
    bool ReceiveMsg(const Message& m) override {
        got.push_back({m.GetCode(), m.GetDataPrimary(), m.GetDataSecondary(), ToUtf8(m.GetText()),
                       std::this_thread::get_id()});
        return true;
    }
    std::vector<Received> got;
};

// Decodes files ending in ".block" only once the loader watched by the test is asked to stop: a
// worker caught in the middle of a load.
class BlockingCodec : public ImageCodec {
public:
    BlockingCodec() { extensions_ = u"block"; }
    std::atomic<const Thread*> watched{nullptr};
    std::atomic<bool> entered{false}, left{false};

protected:
    Image* Decode(const uint8_t*, size_t, const WString&, WString& error) override {
        entered = true;
        while (!watched.load()->StopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Still busy a little after the stop request: only a join waits for this.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        left = true;
        error = u"stopped";
        return nullptr;
    }
    const char* LibraryName() const override { return "none"; }
};

class AssetsLoaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        EngineParts::RegisterImageCodecs();
        EngineParts::RegisterFontCodecs();
    }
    void SetUp() override {
        previousDir_ = OS_GetCurrentDir();
        ASSERT_TRUE(OS_SetCurrentDir(FromUtf8(LLFTest::FixturesDir() + "assets/")));
        RenderSettings s;
        s.vsync = false;
        ASSERT_TRUE(RenderSystemSoftware::GetInstance().Init(s));
        RendersManager::GetInstance().SetCurrent(&RenderSystemSoftware::GetInstance());
    }
    void TearDown() override {
        ImagesManager::GetInstance().CleanupEverything(true);
        FontsManager::GetInstance().CleanupEverything(true);
        RendersManager::GetInstance().SetCurrent(nullptr);
        RenderSystemSoftware::GetInstance().Shutdown();
        OS_SetCurrentDir(previousDir_);
    }
    static Image* FindImage(const char16_t* name) { return ImagesManager::GetInstance().Find(name); }
    // Saves the picture as NAME.png in the folder and lists it in the group under NAME.
    static void AddPicture(XmlElement& group, const LLFTest::TempDir& dir, const std::string& name,
                           const Image& image) {
        ASSERT_TRUE(ImagesManager::GetInstance().SaveImage(&image, dir.WFile(name + ".png")));
        XmlElement* e = group.AddChild(u"image");
        e->AddAttribute(u"name", FromUtf8(name));
        e->AddAttribute(u"src", dir.WFile(name + ".png"));
    }
    // Loads both groups in one run on that many threads, the listener hearing it all.
    static bool LoadGroups(AssetsLoader& loader, Listener& listener, unsigned threads,
                           const XmlElement& first, const XmlElement& second) {
        loader.AddReceiver(&listener);
        loader.SetDecodeThreads(threads);
        return loader.SetGroup(&first) && loader.AddGroup(&second) && loader.LoadNow();
    }

    WString previousDir_;
};

} // namespace

TEST_F(AssetsLoaderTest, ProgressAndCompletionArriveOnTheMainThreadAfterUpload) {
    AssetsLoader loader;
    Listener listener;
    loader.AddReceiver(&listener);
    ASSERT_TRUE(loader.SetGroupFromFile(u"scripts/images.xml", u"MAIN"));
    ASSERT_TRUE(loader.Start());
    loader.Wait();

    // Decoded and registered on the worker, but neither uploaded nor announced yet.
    ASSERT_NE(FindImage(u"red"), nullptr);
    EXPECT_EQ(FindImage(u"red")->GetRenderData(), nullptr);
    EXPECT_TRUE(listener.got.empty());

    EXPECT_EQ(loader.DeliverPending(), 7u);
    ASSERT_EQ(listener.got.size(), 7u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(listener.got[i].code, HLF::ASSETSLOADER_PROGRESS);
        EXPECT_EQ(listener.got[i].processed, i + 1);
        EXPECT_EQ(listener.got[i].total, 6);
        EXPECT_EQ(listener.got[i].text, "0"); // the index of the group
    }
    EXPECT_EQ(listener.got[6].code, HLF::ASSETSLOADER_LOADED);
    EXPECT_EQ(listener.got[6].processed, 6);
    EXPECT_EQ(listener.got[6].total, 6);
    EXPECT_EQ(listener.got[6].text, "1"); // the number of groups
    for (const Received& r : listener.got)
        EXPECT_EQ(r.thread, std::this_thread::get_id());

    for (const char16_t* name : {u"red", u"green", u"blue", u"white", u"strip"}) {
        ASSERT_NE(FindImage(name), nullptr);
        EXPECT_NE(FindImage(name)->GetRenderData(), nullptr) << ToUtf8(name);
    }
    EXPECT_EQ(FindImage(u"ignored"), nullptr);
    EXPECT_EQ(FindImage(u"strip")->GetCells(), 3u);
    EXPECT_EQ(FindImage(u"strip")->GetLoops(), 2u);
    EXPECT_EQ(FindImage(u"strip")->GetCellWidth(), 4u);
    EXPECT_FALSE(loader.HasFailed());
}

TEST_F(AssetsLoaderTest, ManyPicturesDecodeOnSeveralThreadsAndAllArrive) {
    // Two groups of pictures of different sizes, one of them listed twice under the same name:
    // threads may race to register it, and the loader must hold both references.
    LLFTest::TempDir dir;
    XmlElement first(u"FIRST"), second(u"SECOND");
    const int count = 24;
    for (int i = 0; i < count; ++i)
        AddPicture(i % 2 ? second : first, dir, "p" + std::to_string(i),
                   Image(unsigned(8 + i), unsigned(3 + i % 5), IMGFORMAT_R8G8B8A8));
    XmlElement* twice = second.AddChild(u"image");
    twice->AddAttribute(u"name", u"p0");
    twice->AddAttribute(u"src", dir.WFile("p0.png"));

    AssetsLoader loader;
    Listener listener;
    EXPECT_TRUE(LoadGroups(loader, listener, 4, first, second));

    const int total = count + 1;
    ASSERT_EQ(listener.got.size(), size_t(total + 1));
    int fromSecond = 0;
    for (int i = 0; i < total; ++i) {
        EXPECT_EQ(listener.got[i].code, HLF::ASSETSLOADER_PROGRESS);
        EXPECT_EQ(listener.got[i].processed, i + 1); // counts up by one whatever finished first
        fromSecond += listener.got[i].text == "1";
    }
    EXPECT_EQ(fromSecond, count / 2 + 1);
    EXPECT_EQ(listener.got[total].code, HLF::ASSETSLOADER_LOADED);
    for (int i = 0; i < count; ++i) {
        Image* image = FindImage(FromUtf8("p" + std::to_string(i)).c_str());
        ASSERT_NE(image, nullptr) << i;
        EXPECT_EQ(image->GetWidth(), unsigned(8 + i));
        EXPECT_NE(image->GetRenderData(), nullptr);
    }
    EXPECT_EQ(ImagesManager::GetInstance().GetRefCount(u"p0"), 2);
    loader.UnloadGroups();
    EXPECT_EQ(ImagesManager::GetInstance().GetCount(), 0u);
}

// The biggest file is decoded first wherever it is listed, so no thread is left with it alone at
// the end; equal sizes keep the list order. One thread makes the order visible.
TEST_F(AssetsLoaderTest, TheBiggestFilesAreTakenFirst) {
    LLFTest::TempDir dir;
    XmlElement small(u"SMALL"), big(u"BIG");
    auto picture = [](unsigned size) {
        auto image = std::make_unique<Image>(size, size, IMGFORMAT_R8G8B8A8);
        for (unsigned y = 0; y < size; ++y)
            for (unsigned x = 0; x < size; ++x)
                image->SetPixel(int(x), int(y),
                                Color(uint8_t(x * 7 + y * 13), uint8_t(x * y), uint8_t(y * 3), 255));
        return image;
    };
    AddPicture(small, dir, "a", *picture(4));
    AddPicture(small, dir, "b", *picture(4));
    AddPicture(big, dir, "large", *picture(120));
    AssetsLoader loader;
    Listener listener;
    LLFTest::LogCapture log;
    ASSERT_TRUE(LoadGroups(loader, listener, 1, small, big));
    ASSERT_EQ(listener.got.size(), 4u);
    EXPECT_EQ(listener.got[0].text, "1");
    EXPECT_EQ(listener.got[1].text, "0");
    std::vector<std::string> loaded; // file names in the order they were decoded
    for (const std::string& line : log.Lines())
        for (const char* name : {"large.png", "a.png", "b.png"})
            if (line.find("Image loaded") != std::string::npos && line.find(name) != std::string::npos)
                loaded.push_back(name);
    EXPECT_EQ(loaded, (std::vector<std::string>{"large.png", "a.png", "b.png"}));
}

// A control that still shows a picture of an unloaded group keeps it alive; the picture goes with
// its last holder.
TEST_F(AssetsLoaderTest, APictureShownByAControlOutlivesItsUnloadedGroup) {
    AssetsLoader loader;
    ASSERT_TRUE(loader.SetGroupFromFile(u"scripts/images.xml", u"MAIN"));
    ASSERT_TRUE(loader.LoadNow());
    auto picture = std::make_unique<HLF::StaticImage>();
    ASSERT_TRUE(picture->SetImageByName(u"red"));
    picture->SetPos(10, 10);
    EXPECT_EQ(ImagesManager::GetInstance().GetRefCount(u"red"), 2);
    // Showing the same picture again takes no second reference.
    ASSERT_TRUE(picture->SetImage(FindImage(u"red")));
    EXPECT_EQ(ImagesManager::GetInstance().GetRefCount(u"red"), 2);

    loader.UnloadGroups();
    EXPECT_EQ(FindImage(u"green"), nullptr);
    ASSERT_NE(FindImage(u"red"), nullptr);
    EXPECT_EQ(ImagesManager::GetInstance().GetRefCount(u"red"), 1);

    RenderSystemSoftware& r = RenderSystemSoftware::GetInstance();
    ASSERT_TRUE(r.BeginFrame());
    r.Clear(Color(0, 0, 0, 255));
    picture->Draw(&r, nullptr);
    r.EndFrame();
    std::unique_ptr<Image> shot(r.GrabScreen());
    ASSERT_NE(shot, nullptr);
    const Color drawn = shot->GetPixel(11, 11);
    EXPECT_GT(drawn.r, 200);
    EXPECT_LT(drawn.g, 50);

    picture.reset();
    EXPECT_EQ(FindImage(u"red"), nullptr);
    EXPECT_EQ(ImagesManager::GetInstance().GetCount(), 0u);
}

TEST_F(AssetsLoaderTest, AMissingFileEndsWithTheFailureCodeAfterLoadingTheRest) {
    AssetsLoader loader;
    Listener listener;
    loader.AddReceiver(&listener);
    ASSERT_TRUE(loader.SetGroupFromFile(u"scripts/images.xml", u"BROKEN"));
    EXPECT_FALSE(loader.LoadNow());
    ASSERT_EQ(listener.got.size(), 4u);
    EXPECT_EQ(listener.got[1].processed, 2); // the failed asset is counted too
    EXPECT_EQ(listener.got.back().code, HLF::ASSETSLOADER_FAILED);
    EXPECT_TRUE(loader.HasFailed());
    EXPECT_NE(FindImage(u"red"), nullptr);
    EXPECT_NE(FindImage(u"blue"), nullptr);
    EXPECT_EQ(FindImage(u"missing"), nullptr);
}

TEST_F(AssetsLoaderTest, GroupLookupFailures) {
    struct Case {
        const char16_t* file;
        const char16_t* group;
        const char* logged; // null: nothing logged
    } cases[] = {
        {u"scripts/images.xml", u"NOPE", "Error: Can't find asset \"NOPE\" in file \"scripts/images.xml\""},
        {u"scripts/noassets.xml", u"MAIN", "Error: Can't find assets child in file \"scripts/noassets.xml\""},
        {u"scripts/absent.xml", u"MAIN", nullptr},
    };
    for (const Case& c : cases) {
        LLFTest::LogCapture log;
        AssetsLoader loader;
        EXPECT_FALSE(loader.AddGroupFromFile(c.file, c.group));
        EXPECT_TRUE(loader.GetGroups().empty());
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
        } else {
            EXPECT_TRUE(log.Lines().empty());
        }
    }
    // With no groups a run sends nothing at all.
    AssetsLoader empty;
    Listener listener;
    empty.AddReceiver(&listener);
    EXPECT_TRUE(empty.LoadNow()); // nothing to load, nothing failed
    EXPECT_TRUE(listener.got.empty());
    EXPECT_FALSE(empty.AddGroup(nullptr));
}

TEST_F(AssetsLoaderTest, UnloadReleasesOnlyTheReferencesTheLoaderTook) {
    ImagesManager& images = ImagesManager::GetInstance();
    // Another owner holds "red" already.
    Image* red = images.LoadImage(u"images/red.png", u"red");
    ASSERT_NE(red, nullptr);
    AssetsLoader loader;
    ASSERT_TRUE(loader.SetGroupFromFile(u"scripts/images.xml", u"BROKEN"));
    EXPECT_FALSE(loader.LoadNow()); // "missing" is missing
    EXPECT_EQ(images.GetRefCount(u"red"), 2);
    loader.UnloadGroups();
    EXPECT_EQ(images.GetRefCount(u"red"), 1);
    EXPECT_EQ(FindImage(u"blue"), nullptr);
    // A second unload has nothing left to release: the other owner keeps its image.
    loader.UnloadGroups();
    EXPECT_EQ(FindImage(u"red"), red);
    images.FreeImage(red);
}

TEST_F(AssetsLoaderTest, FontsSoundsAndMusicsLoadAndUnload) {
    SoundSystem& sounds = SoundSystem::GetInstance();
    sounds.RegisterCodec(&SoundCodecSilent::GetInstance());
    sounds.RegisterDriver(&SoundDriverSilent::GetInstance());
    ASSERT_TRUE(SoundDriverSilent::GetInstance().Init(SoundSettings()));
    ASSERT_TRUE(sounds.SelectDriver(sounds.GetDriverCount() - 1));

    AssetsLoader loader;
    ASSERT_TRUE(loader.SetGroupFromFile(u"scripts/images.xml", u"MIXED"));
    EXPECT_TRUE(loader.LoadNow());
    Font* font = FontsManager::GetInstance().Find(u"font_small");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetGlyphs().size(), 2u);
    EXPECT_NE(font->GetImage().GetRenderData(), nullptr); // uploaded at delivery
    ASSERT_NE(sounds.FindSound(u"beep"), nullptr);
    EXPECT_TRUE(sounds.FindSound(u"beep")->IsLooped());
    EXPECT_FLOAT_EQ(sounds.FindSound(u"beep")->GetVolume(), 50.0f);
    EXPECT_NE(sounds.FindMusic(u"theme"), nullptr);

    loader.UnloadGroups();
    EXPECT_EQ(FontsManager::GetInstance().Find(u"font_small"), nullptr);
    EXPECT_EQ(sounds.FindSound(u"beep"), nullptr);
    EXPECT_EQ(sounds.FindMusic(u"theme"), nullptr);

    sounds.ReleaseDriver();
    sounds.UnregisterDriver(&SoundDriverSilent::GetInstance());
    sounds.UnregisterCodec(&SoundCodecSilent::GetInstance());
}

namespace {

// A group of: red, a file that blocks until the loader is stopped, green. The loader takes the
// biggest files first, so the blocking file is sized between red.png (75 bytes) and green.png (72).
class StoppedLoad : public AssetsLoaderTest {
protected:
    void SetUp() override {
        AssetsLoaderTest::SetUp();
        ASSERT_EQ(OS_FileSize(u"images/red.png"), 75);
        ASSERT_EQ(OS_FileSize(u"images/green.png"), 72);
        LLFTest::WriteFileBytes(dir_.File("slow.block"), std::string(74, 'x'));
        ImagesManager::GetInstance().RegisterCodec(&codec_);
        XmlElement group(u"SLOW");
        auto add = [&](const char16_t* name, const WString& src) {
            XmlElement* e = group.AddChild(u"image");
            e->AddAttribute(u"name", name);
            e->AddAttribute(u"src", src);
        };
        add(u"red", u"images/red.png");
        add(u"slow", dir_.WFile("slow.block"));
        add(u"green", u"images/green.png");
        group_ = group;
    }
    void TearDown() override {
        ImagesManager::GetInstance().UnregisterCodec(&codec_);
        AssetsLoaderTest::TearDown();
    }
    void WaitUntilBlocked() {
        while (!codec_.entered)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    LLFTest::TempDir dir_;
    BlockingCodec codec_;
    XmlElement group_;
};

} // namespace

TEST_F(StoppedLoad, TerminateStopsBetweenAssetsAndSendsNothingMore) {
    AssetsLoader loader;
    Listener listener;
    loader.AddReceiver(&listener);
    codec_.watched = &loader;
    loader.SetDecodeThreads(1); // one at a time: green waits behind the blocked file
    ASSERT_TRUE(loader.SetGroup(&group_));
    ASSERT_TRUE(loader.Start());
    WaitUntilBlocked();
    // The list is frozen while the worker runs.
    EXPECT_FALSE(loader.AddGroup(&group_));
    loader.Terminate();
    EXPECT_TRUE(codec_.left);
    EXPECT_FALSE(loader.IsRunning());
    loader.DeliverPending();
    EXPECT_TRUE(listener.got.empty());
    EXPECT_NE(FindImage(u"red"), nullptr);
    EXPECT_EQ(FindImage(u"green"), nullptr); // never started
    loader.UnloadGroups();
    EXPECT_EQ(ImagesManager::GetInstance().GetCount(), 0u);
}

TEST_F(StoppedLoad, AnOwnerGoingAwayStopsAndJoinsTheWorker) {
    auto loader = std::make_unique<AssetsLoader>();
    codec_.watched = loader.get();
    loader->SetDecodeThreads(1);
    ASSERT_TRUE(loader->SetGroup(&group_));
    ASSERT_TRUE(loader->Start());
    WaitUntilBlocked();
    loader.reset();
    // The worker finished its last load before the destructor returned.
    EXPECT_TRUE(codec_.left);
    EXPECT_EQ(FindImage(u"green"), nullptr);
}
