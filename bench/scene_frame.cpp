// A shipped hidden-object scene on the software renderer: how long it takes to load (the scene
// file read and its pictures decoded by the loader, with one thread and on every core, uploaded
// on the main thread, until the scene reports its tree built) against decoding the same pictures
// one after the other on one thread; then the frame time of the temple in play under its spotlight, with the
// cursor moving every frame so the whole screen changes. Times are medians of several runs:
// `bench_scene_frame [runs]`, 5 by default. Runs from the build's data folder.
#include "engine/core/EngineParts.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/render/RenderSystemSoftware.h"
#include "game/scenes/SceneSeek.h"
#include "game/shell/GameFlow.h"
#include "game/shell/GamePlayer.h"
#include "game/shell/ReefRunnerGame.h"
#include "game/shell/ReefRunnerScript.h"
#include "tests/framework/core/GameDataFixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double Ms(Steady::time_point from) {
    return std::chrono::duration<double, std::milli>(Steady::now() - from).count();
}

// Hears the scene say its tree is built.
struct ReadyWatch : LLF::MessageReceiver {
    bool ready = false;
    bool ReceiveMsg(const LLF::Message& msg) override {
        ready = ready || msg.GetCode() == int(RR::SceneMsg::Ready);
        return true;
    }
};

// Every picture of the scene folder decoded in turn on this thread, not uploaded.
double DecodeMs(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".png" || entry.path().extension() == ".jpg")
            files.push_back(entry.path().string());
    const auto start = Steady::now();
    for (const std::string& file : files)
        delete LLF::ImagesManager::GetInstance().LoadImage(LLF::FromUtf8(file), {}, true, true);
    return Ms(start);
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    FwTest::RegisterFrameworkAndEngineParts();
    if (!LLF::OS_SetCurrentDir(LLF::FromUtf8(GAME_DATA_DIR)))
        return 1;
    auto game = std::make_unique<RR::ReefRunnerGame>();
    fs::create_directories(LLF::ToUtf8(game->GetUserDataFolder()));
    (void)game->LoadConfigDocs();
    game->OnActivate();
    game->SetCurrentProfile(u"BENCH");
    if (!FwTest::ChooseSilentSound())
        return 1;
    HLF::AssetsLoader& loader = game->GetAssetsLoader();
    loader.SetGroupFromFile(u"scripts/images.xml", u"GUI");
    loader.AddGroupFromFile(u"scripts/images.xml", u"SCENES");
    loader.AddGroupFromFile(u"scripts/fonts.xml", u"GUI");
    loader.AddGroupFromFile(u"scripts/sounds.xml", u"GUI");
    if (!loader.LoadNow())
        return 1;
    RR::GetScript()->GetPlayer().Load();
    LLF::RenderSystemSoftware& render = LLF::RenderSystemSoftware::GetInstance();
    LLF::RenderSettings settings;
    settings.vsync = false;
    if (!render.Init(settings))
        return 1;
    LLF::RendersManager::GetInstance().SetCurrent(&render);
    RR::GameFlow flow;
    flow.Load(u"scripts/game/gameflow.xml");
    const std::optional<RR::GameSceneEntry> entry = flow.FindScene(u"episode_island", u"temple");
    if (!entry)
        return 1;

    // Enters the temple with the given number of decoding threads (0: one per core); the main
    // thread runs a frame every 0.2 ms meanwhile, as a paced game loop would, without spinning.
    auto enter = [&](unsigned threads, double& ms) -> RR::SceneSeek* {
        RR::GetScript()->GetPlayer().ResetProgress();
        ReadyWatch watch;
        const auto start = Steady::now();
        auto made = std::make_unique<RR::SceneSeek>();
        made->SetName(u"episode_island.temple.Jungle Temple");
        made->SetFlowEntry(*entry);
        made->AddReceiver(&watch);
        auto* scene = static_cast<RR::SceneSeek*>(game->GetGameLayer()->AddChild(std::move(made)));
        scene->GetLoader().SetDecodeThreads(threads);
        if (!scene->Load(u"scenes/temple/", false))
            return nullptr;
        while (!watch.ready && Ms(start) < 60000) {
            game->UpdateFrame(0);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ms = Ms(start);
        scene->RemoveReceiver(&watch);
        return scene;
    };
    auto leave = [&](RR::SceneSeek* scene) {
        game->GetGameLayer()->RemoveChild(scene);
        game->FlushDeleteLater();
    };

    std::vector<double> decode, loadOne, load, frame;
    for (int run = 0; run < runs; ++run) {
        decode.push_back(DecodeMs("scenes/temple"));
        double ms = 0;
        RR::SceneSeek* scene = enter(1, ms);
        if (!scene)
            return 1;
        loadOne.push_back(ms);
        leave(scene);
        scene = enter(0, ms);
        if (!scene)
            return 1;
        load.push_back(ms);
        for (int i = 0; i < 30; ++i) // into play: the ready delay, the tips
            game->UpdateFrame(16);

        // Play under the spotlight, the cursor sweeping the picture.
        std::vector<double> frames;
        for (int f = 0; f < 200; ++f) {
            const auto t = Steady::now();
            scene->DispatchSceneInput(LLF::MSG_MOUSE_MOVE,
                                      {float(50 + (f * 7) % 500), float(60 + (f * 5) % 480)});
            game->UpdateFrame(16);
            render.BeginFrame();
            render.Clear(LLF::Color(0, 0, 0, 255));
            game->GetGameLayer()->Draw(&render, nullptr);
            render.EndFrame();
            frames.push_back(Ms(t));
        }
        frame.push_back(Median(frames));
        leave(scene);
    }
    std::printf("Medians of %d runs (wall time)\n", runs);
    std::printf("Temple pictures decoded one after another on one thread: %.1f ms\n", Median(decode));
    std::printf("Temple loaded through the worker, one decoding thread, until its tree is built: %.1f ms "
                "(%.2fx)\n",
                Median(loadOne), Median(loadOne) / Median(decode));
    std::printf("Temple loaded through the worker, decoding on every core (%u), until its tree is built: "
                "%.1f ms (%.2fx)\n",
                std::thread::hardware_concurrency(), Median(load), Median(load) / Median(decode));
    std::printf("Temple frame under the spotlight, cursor moving: %.2f ms\n", Median(frame));
    game->GetAssetsLoader().UnloadGroups();
    LLF::RendersManager::GetInstance().SetCurrent(nullptr);
    render.Shutdown();
    LLF::EngineParts::ReleaseSoundDriver();
    game.reset();
    return 0;
}
