// One game frame of the control tree: update and draw of 2,000 controls with 500 running
// modifiers, drawn by the software back-end with no output. Reports the time per frame and the
// heap allocations per frame in steady state (counted by bench/AllocationCounter.cpp).
#include "engine/graphics/render/RenderSystemSoftware.h"
#include "framework/animation/Effect.h"
#include "framework/animation/Modifiers.h"
#include "framework/core/Control.h"
#include "framework/core/GameServices.h"

#include "bench/AllocationCounter.h"

#include <benchmark/benchmark.h>

using namespace HLF;
using LLF::PointF;

namespace {

constexpr int kGroups = 50;
constexpr int kPerGroup = 39; // 50 groups + 50 x 39 children = 2,000 controls
// Duration of the directly attached modifiers: at 16 per Update, 1,000,000,000 lasts 62.5 million
// frames, far beyond any run.
constexpr uint32_t kForever = 1000000000;

// The tree: 50 panels of 39 small controls each, spread over the 800 x 600 screen.
// Modifiers: 400 attached directly (rotators, movers, faders, scalers with very long durations)
// and 50 looping effects of two short modifiers each, which restart every 300 ms.
struct Scene {
    Scene() {
        root.SetRenderable(false);
        root.SetSize(800, 600);
        int modifiers = 0;
        for (int g = 0; g < kGroups; ++g) {
            auto* panel = root.Add<Control>();
            // Panels tile a 10 x 5 grid of 80 x 120 cells; panel 23 sits at (240, 240).
            panel->SetPos(float(g % 10) * 80, float(g / 10) * 120);
            panel->SetSize(76, 116);
            panel->SetDefCtrlColor(LLF::Color(40, 60, uint8_t(80 + g), 255));
            for (int i = 0; i < kPerGroup; ++i) {
                auto* c = panel->Add<Control>();
                // Children form 6 columns and up to 7 rows: child 38 sits at (26, 98), and its 10
                // x 10 box ends at y 108, inside the 116-high panel.
                c->SetPos(float(i % 6) * 12 + 2, float(i / 6) * 16 + 2);
                c->SetSize(10, 10);
                c->SetTransformCenterRelative(PointF(0.5f, 0.5f));
                c->SetDefCtrlColor(LLF::Color(uint8_t(i * 6), 200, 90, 255));
                // Every fifth child (i = 0, 5, ..., 35, so 8 per panel) takes two modifiers, 16
                // per panel, until 400 are placed: panels 0 to 24 get them and panels 25 to 49 get
                // none. modifiers stays even, so the check stops at exactly 400.
                if (modifiers < 400 && i % 5 == 0) {
                    AddModifierTo(c, modifiers++);
                    AddModifierTo(c, modifiers++);
                }
            }
            auto effect = std::make_unique<Effect>();
            auto fader = std::make_unique<Fader>();
            fader->SetFadeType(HLF::FadeType::FADETO);
            fader->SetFadeFromTo(255, 160);
            fader->SetDuration(300);
            auto mover = std::make_unique<Mover>();
            mover->SetPositions(panel->GetPos(), PointF(panel->GetPos().x + 2, panel->GetPos().y));
            mover->SetDuration(200);
            effect->AddModifier(std::move(fader));
            effect->AddModifier(std::move(mover));
            effect->SetInfiniteLoop(true);
            panel->AddAndStartEffect(std::move(effect));
        }
        // 400 with these constants; it is reported in running_modifiers.
        directModifiers = modifiers;
    }

    static void AddModifierTo(Control* c, int n) {
        std::unique_ptr<Modifier> m;
        // The two calls per child use consecutive n, so a child gets either a rotator and a scaler
        // (n = 0, 1) or a fader and a mover (n = 2, 3), alternating from one modifier-bearing
        // child to the next.
        switch (n % 4) {
        case 0: {
            auto r = std::make_unique<Rotator>();
            r->SetRotationType(HLF::RotationType::DELTA);
            r->SetSpeed(90);
            m = std::move(r);
            break;
        }
        case 1: {
            auto s = std::make_unique<Scaler>();
            s->SetScales(PointF(1, 1), PointF(2, 2));
            m = std::move(s);
            break;
        }
        case 2: {
            auto f = std::make_unique<Fader>();
            f->SetFadeType(HLF::FadeType::FADETO);
            f->SetFadeFromTo(255, 0);
            m = std::move(f);
            break;
        }
        default: {
            auto mv = std::make_unique<Mover>();
            // The mover goes 100 pixels down from where the child stands when the modifier is
            // attached.
            mv->SetPositions(c->GetPos(), PointF(c->GetPos().x, c->GetPos().y + 100));
            m = std::move(mv);
            break;
        }
        }
        m->SetDuration(kForever);
        c->AddAndStartModifier(std::move(m));
    }

    // One frame calls FlushDeleteLater on GameServices, resets the update flags, updates by 16,
    // then clears and draws the whole tree between BeginFrame and EndFrame; the warm-up and the
    // timed loop both run this same sequence.
    void Frame(LLF::IRenderSystem& renderer) {
        GameServices().FlushDeleteLater();
        root.ResetUpdateFlags();
        root.Update(16);
        renderer.BeginFrame();
        renderer.Clear(LLF::Color(0, 0, 0, 255));
        root.Draw(&renderer, nullptr);
        renderer.EndFrame();
    }

    // Counts c and all its descendants recursively; from the root it gives 2,001, and the counter
    // subtracts the root.
    size_t CountControls(const Control& c) const {
        size_t n = 1;
        for (size_t i = 0; i < c.GetChildsCount(); ++i)
            n += CountControls(*c.GetChild(i));
        return n;
    }

    Control root;
    int directModifiers = 0;
};

void BM_ControlTreeFrame(benchmark::State& state) {
    BasicGameServices services;
    SetGameServices(&services);
    LLF::RenderSystemSoftware& renderer = LLF::RenderSystemSoftware::GetInstance();
    LLF::RenderSettings settings;
    settings.vsync = false;
    settings.filtering = false;
    // If the software renderer does not start, the benchmark is skipped before any scene is built.
    if (!renderer.Init(settings)) {
        state.SkipWithError("software renderer did not start");
        return;
    }
    LLF::RendersManager::GetInstance().SetCurrent(&renderer);
    {
        // The scene lives in an inner block so that its controls are destroyed while the renderer
        // is still current and the services are still set.
        Scene scene;
        for (int i = 0; i < 200; ++i) // past the first loops of every effect
            scene.Frame(renderer);
        // The counter is read after the warm-up, so building the scene and the first 200 frames
        // stay out of allocs_per_frame.
        const uint64_t before = Bench::AllocationCount();
        for (auto _ : state)
            scene.Frame(renderer);
        const uint64_t allocations = Bench::AllocationCount() - before;
        state.counters["controls"] = double(scene.CountControls(scene.root) - 1);
        // 400 direct modifiers plus 2 for each panel's effect: 400 + 100 = 500.
        state.counters["running_modifiers"] = double(scene.directModifiers + 2 * kGroups);
        // Allocations over the timed loop divided by its iterations; for example, 1,000
        // allocations over 500 frames reports 2.
        state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
    }
    LLF::RendersManager::GetInstance().SetCurrent(nullptr);
    renderer.Shutdown();
    SetGameServices(nullptr);
}
BENCHMARK(BM_ControlTreeFrame)->Unit(benchmark::kMicrosecond);

// The same frame with a back-end that drops the triangles: what the framework and the shared
// render core cost without the rasteriser's pixel work.
class NullBackEnd : public LLF::RenderSystemBase {
public:
    bool IsHardware() const override { return false; }
    // Sizes the base's state to the 800 x 600 screen the scene is laid out on, and always
    // succeeds.
    bool Init(const LLF::RenderSettings& s) override {
        settings_ = s;
        ResetState(800, 600);
        return true;
    }
    void Shutdown() override {}
    bool SetFullscreenOutput(bool) override { return true; }
    void Resize(int, int) override {}
    bool UpdateImage(LLF::Image&, const LLF::Rect*) override { return true; }
    void ReleaseImage(LLF::Image&) override {}
    bool BeginFrame() override { return true; }
    void Clear(LLF::Color, bool, bool) override {}

protected:
    // DoNotOptimize keeps the vertex pointer and count observable, so the work that built them is
    // not optimised away.
    void SubmitTriangles(LLF::Image*, const LLF::RenderVertex* v, size_t count, const LLF::Rect*) override {
        benchmark::DoNotOptimize(v);
        benchmark::DoNotOptimize(count);
    }
    void SubmitLines(const LLF::RenderVertex*, size_t) override {}
    void ApplyClip() override {}
    LLF::Image* ReadPixels() override { return nullptr; }
    void Present() override {}
};

void BM_ControlTreeFrameWithoutRaster(benchmark::State& state) {
    BasicGameServices services;
    SetGameServices(&services);
    NullBackEnd renderer;
    // Init always returns true here, so its result is not checked.
    renderer.Init(LLF::RenderSettings());
    {
        Scene scene;
        for (int i = 0; i < 200; ++i)
            scene.Frame(renderer);
        const uint64_t before = Bench::AllocationCount();
        for (auto _ : state)
            scene.Frame(renderer);
        state.counters["allocs_per_frame"] =
            double(Bench::AllocationCount() - before) / double(state.iterations());
    }
    SetGameServices(nullptr);
}
BENCHMARK(BM_ControlTreeFrameWithoutRaster)->Unit(benchmark::kMicrosecond);

// The update pass alone.
void BM_ControlTreeUpdateOnly(benchmark::State& state) {
    BasicGameServices services;
    SetGameServices(&services);
    {
        Scene scene;
        // Times the update pass only: there is no warm-up, no FlushDeleteLater and no renderer,
        // and no allocation counter is reported.
        for (auto _ : state) {
            scene.root.ResetUpdateFlags();
            scene.root.Update(16);
        }
    }
    SetGameServices(nullptr);
}
BENCHMARK(BM_ControlTreeUpdateOnly)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
