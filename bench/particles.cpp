// Particle emitters: update and draw of 2,000 live particles on the software back-end with no
// output. Reports the time per frame, the live particles and the heap allocations per frame in
// steady state (counted by bench/AllocationCounter.cpp).
#include "engine/graphics/Image.h"
#include "engine/graphics/render/RenderSystemSoftware.h"
#include "framework/core/GameServices.h"
#include "framework/particles/Emitter.h"

#include "bench/AllocationCounter.h"

#include <benchmark/benchmark.h>

using namespace HLF;
using LLF::Color;
using LLF::PointF;

namespace {

constexpr uint32_t kDt = 16;

// A soft round sprite, `cells` frames of 16 x 16 across (32 x 32 for one cell).
LLF::Image* MakeSprite(unsigned cells) {
    const unsigned side = cells == 1 ? 32 : 16;
    auto* image = new LLF::Image(side * cells, side, 1);
    for (unsigned y = 0; y < side; ++y)
        for (unsigned x = 0; x < side * cells; ++x) {
            const float dx = float(x % side) - float(side) / 2, dy = float(y) - float(side) / 2;
            const float d = 1.0f - (dx * dx + dy * dy) / (float(side) * float(side) / 4);
            const uint8_t a = d > 0 ? uint8_t(d * 255) : 0;
            image->SetPixel(int(x), int(y), Color(255, 240, 200, a));
        }
    image->SetCells(cells, true);
    return image;
}

// 1,000 particles a second living 2 s: 2,000 alive in steady state, spread over the screen,
// drifting, fading and growing.
void SetUpEmitter(Emitter& e, LLF::Image* image, float framesSpeed) {
    e.SetImage(image);
    e.SetSize(800, 600);
    e.SetEmitRate(1000);
    e.SetParticleLife(2000, 0);
    auto* region = new EmitRegionRect();
    region->SetRect(LLF::RectF(0, 0, 800, 600));
    e.SetEmitRegion(region);
    e.SetSpeed(PointF(0, -20), PointF(15, 15));
    e.SetAcceleration(PointF(0, 10), PointF(2.5f, 2.5f));
    e.SetColorKeys(
        {{0, Color(255, 255, 255, 0)}, {0.2f, Color(255, 230, 160, 255)}, {1, Color(255, 120, 40, 0)}});
    e.SetSizeKeys({{0, PointF(3, 3)}, {1, PointF(8, 8)}});
    e.SetFrictionKeys({{0, PointF(5, 5)}});
    e.SetImageFramesSpeed(framesSpeed);
    e.Start();
    for (int i = 0; i < 200; ++i) // past the first lives: the count is steady
        e.Update(kDt);
}

void Run(benchmark::State& state, float framesSpeed, unsigned cells, bool draw) {
    BasicGameServices services;
    SetGameServices(&services);
    LLF::RenderSystemSoftware& renderer = LLF::RenderSystemSoftware::GetInstance();
    if (draw) {
        LLF::RenderSettings settings;
        settings.vsync = false;
        settings.filtering = false;
        if (!renderer.Init(settings)) {
            state.SkipWithError("software renderer did not start");
            SetGameServices(nullptr);
            return;
        }
        LLF::RendersManager::GetInstance().SetCurrent(&renderer);
    }
    {
        std::unique_ptr<LLF::Image> image(MakeSprite(cells));
        Emitter emitter;
        SetUpEmitter(emitter, image.get(), framesSpeed);
        auto frame = [&] {
            emitter.Update(kDt);
            if (draw) {
                renderer.BeginFrame();
                renderer.Clear(Color(0, 0, 0, 255));
                emitter.Draw(&renderer, nullptr);
                renderer.EndFrame();
            }
        };
        frame(); // the first draw uploads the image
        const uint64_t before = Bench::AllocationCount();
        size_t live = 0;
        for (auto _ : state) {
            frame();
            live += emitter.GetParticlesCount();
        }
        state.counters["live_particles"] = double(live) / double(state.iterations());
        state.counters["allocs_per_frame"] =
            double(Bench::AllocationCount() - before) / double(state.iterations());
        emitter.SetImage(nullptr);
    }
    if (draw) {
        LLF::RendersManager::GetInstance().SetCurrent(nullptr);
        renderer.Shutdown();
    }
    SetGameServices(nullptr);
}

// Emission, motion, key frames and quad building alone.
void BM_ParticlesUpdate(benchmark::State& state) {
    Run(state, 0, 1, false);
}
BENCHMARK(BM_ParticlesUpdate)->Unit(benchmark::kMicrosecond);

// Update and draw: every particle in one additive mesh.
void BM_ParticlesFrameOneMesh(benchmark::State& state) {
    Run(state, 0, 1, true);
}
BENCHMARK(BM_ParticlesFrameOneMesh)->Unit(benchmark::kMicrosecond);

// Update and draw with each particle cycling through four cells: one draw per particle.
void BM_ParticlesFramePerParticleCells(benchmark::State& state) {
    Run(state, 0.05f, 4, true);
}
BENCHMARK(BM_ParticlesFramePerParticleCells)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
