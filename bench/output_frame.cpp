// The typical frame of play on the software renderer at the window's size (800 x 600 output) and
// at the full-screen size of a 1920 x 1080 display (the game at 1440 x 1080): the harbour's
// hidden-object scene in play, (1) as it stands between the player's moves (only what animates is
// drawn again), and (2) drawn whole every frame (no damage tracking: the cost of any frame whose
// whole screen changes, such as a scroll or a fade). Times are medians of 200 frames, per run;
// `bench_output_frame [runs]`, 3 by default. The pixels rasterised per frame are printed beside
// them. Runs from the build's data folder.
#include "engine/core/EngineParts.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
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

struct ReadyWatch : LLF::MessageReceiver {
    bool ready = false;
    bool ReceiveMsg(const LLF::Message& msg) override {
        ready = ready || msg.GetCode() == int(RR::SceneMsg::Ready);
        return true;
    }
};

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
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
    LLF::RenderSystemSoftware& render = LLF::RenderSystemSoftware::GetInstance();
    LLF::RenderSettings settings;
    settings.vsync = false;
    if (!render.Init(settings))
        return 1;
    LLF::RendersManager::GetInstance().SetCurrent(&render);
    HLF::AssetsLoader& loader = game->GetAssetsLoader();
    loader.SetGroupFromFile(u"scripts/images.xml", u"GUI");
    loader.AddGroupFromFile(u"scripts/images.xml", u"SCENES");
    loader.AddGroupFromFile(u"scripts/fonts.xml", u"GUI");
    loader.AddGroupFromFile(u"scripts/sounds.xml", u"GUI");
    if (!loader.LoadNow())
        return 1;
    RR::GetScript()->GetPlayer().Load();
    RR::GameFlow flow;
    flow.Load(u"scripts/game/gameflow.xml");
    const std::optional<RR::GameSceneEntry> entry = flow.FindScene(u"episode_harbour", u"harbour");
    if (!entry)
        return 1;

    struct Output {
        const char* name;
        int width, height;
    };
    const Output outputs[] = {{"800 x 600", 800, 600}, {"1440 x 1080", 1440, 1080}};
    std::printf(
        "Harbour scene frame on the software renderer, medians of %d runs of 200 frames (wall time)\n", runs);
    for (const Output& out : outputs) {
        // The scene is loaded at each output so that its pictures are the ones for that scale.
        render.Resize(out.width, out.height);
        std::vector<double> still, whole, stillArea;
        for (int run = 0; run < runs; ++run) {
            RR::GetScript()->GetPlayer().ResetProgress();
            ReadyWatch watch;
            auto made = std::make_unique<RR::SceneSeek>();
            made->SetName(u"episode_harbour.harbour.Harbour");
            made->SetFlowEntry(*entry);
            made->AddReceiver(&watch);
            auto* scene = static_cast<RR::SceneSeek*>(game->GetGameLayer()->AddChild(std::move(made)));
            if (!scene->Load(u"scenes/harbour/", false))
                return 1;
            const auto start = Steady::now();
            while (!watch.ready && Ms(start) < 60000) {
                game->UpdateFrame(0);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            scene->RemoveReceiver(&watch);
            for (int i = 0; i < 30; ++i) // into play: the ready delay, the tips
                game->UpdateFrame(16);
            auto frame = [&]() {
                const auto t = Steady::now();
                game->UpdateFrame(16);
                render.BeginFrame();
                render.Clear(LLF::Color(0, 0, 0, 255));
                game->GetGameLayer()->Draw(&render, nullptr);
                render.EndFrame();
                return Ms(t);
            };
            std::vector<double> s, w, sa;
            for (int f = 0; f < 200; ++f) {
                s.push_back(frame());
                sa.push_back(double(render.GetLastFrameArea()));
            }
            render.SetDamageTracking(false);
            for (int f = 0; f < 200; ++f)
                w.push_back(frame());
            render.SetDamageTracking(true);
            still.push_back(Median(s));
            whole.push_back(Median(w));
            stillArea.push_back(Median(sa));
            game->GetGameLayer()->RemoveChild(scene);
            game->FlushDeleteLater();
        }
        std::printf("Output %-11s in play: %6.2f ms (%7.0f pixels drawn), drawn whole: %6.2f ms\n", out.name,
                    Median(still), Median(stillArea), Median(whole));
    }
    game->GetAssetsLoader().UnloadGroups();
    LLF::RendersManager::GetInstance().SetCurrent(nullptr);
    render.Shutdown();
    LLF::EngineParts::ReleaseSoundDriver();
    game.reset();
    return 0;
}
