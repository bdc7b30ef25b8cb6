#pragma once
// Shared by the framework tests: installed test services with a stand-in input sender, a
// message recorder, input message builders, and a renderer that records what it is asked to draw.
#include "engine/core/Message.h"
#include "engine/core/Strings.h"
#include "engine/graphics/RenderSystem.h"
#include "framework/core/Control.h"
#include "framework/core/ErrorPolicy.h"
#include "framework/core/GameServices.h"

#include <memory>
#include <string>
#include <vector>

namespace FwTest {

// Installs BasicGameServices for the test's lifetime; the window's input comes from `input`.
// Exceptions caught at a frame boundary are rethrown meanwhile, so a broken control fails the test.
class Services {
public:
    Services() {
        services.SetInputSender(&input);
        HLF::SetGameServices(&services);
        HLF::SetRethrowExceptions(true);
    }
    ~Services() {
        HLF::SetRethrowExceptions(false);
        services.FlushDeleteLater();
        HLF::SetGameServices(nullptr);
    }
    LLF::Message Mouse(int code, int x, int y, int button = 1) {
        return LLF::Message(&input, code, button, x, y);
    }
    LLF::Message Key(int code, int key) { return LLF::Message(&input, code, key); }

    LLF::MessageSender input;
    HLF::BasicGameServices services;
};

// Records (sender, code) of every message it hears.
class Recorder : public LLF::MessageReceiver {
public:
    struct Entry {
        const LLF::MessageSender* sender;
        int code;
        LLF::Message msg;
    };
    bool ReceiveMsg(const LLF::Message& msg) override {
        entries.push_back({msg.GetSender(), msg.GetCode(), msg});
        return true;
    }
    std::vector<int> Codes(const LLF::MessageSender* from) const {
        std::vector<int> out;
        for (const auto& e : entries)
            if (e.sender == from)
                out.push_back(e.code);
        return out;
    }
    size_t Count(const LLF::MessageSender* from, int code) const {
        size_t n = 0;
        for (const auto& e : entries)
            n += e.sender == from && e.code == code;
        return n;
    }
    std::vector<Entry> entries;
};

// A renderer that draws nothing and records fills and texts with the transform they were drawn
// in. The transform stack composes like the real back-ends.
class RecordingRenderer : public LLF::IRenderSystem {
public:
    struct Fill {
        LLF::RectF rect;
        LLF::Color colour;
        LLF::Matrix4 transform;
    };
    struct Text {
        LLF::WString text;
        LLF::PointF position;
        LLF::Color colour;
    };
    bool IsHardware() const override { return false; }
    LLF::RenderSettings& GetSettings() override { return settings_; }
    void SetBlendMode(LLF::BlendMode) override {}
    LLF::BlendMode GetBlendMode() const override { return LLF::BlendMode::Normal; }
    void PushTransform(const LLF::Matrix4& m) override {
        stack.push_back(stack.empty() ? m : m * stack.back());
    }
    bool GetTransform(LLF::Matrix4& out) const override {
        if (stack.empty())
            return false;
        out = stack.back();
        return true;
    }
    void PopTransform() override {
        if (!stack.empty())
            stack.pop_back();
    }
    bool Init(const LLF::RenderSettings&) override { return true; }
    void Shutdown() override {}
    bool SwitchMode(bool) override { return true; }
    bool IsWindowed() const override { return true; }
    void Resize(int, int) override {}
    LLF::Image* GrabScreen() override { return nullptr; }
    bool RequestScreenshot(const LLF::WString&) override { return false; }
    bool UpdateImage(LLF::Image&, const LLF::Rect*) override { return true; }
    void ReleaseImage(LLF::Image&) override {}
    bool BeginFrame() override { return true; }
    void EndFrame() override {}
    void Clear(LLF::Color, bool, bool) override {}
    void SetClipRect(const LLF::Rect* r) override { clips.push_back(r ? *r : LLF::Rect(-1, -1, -1, -1)); }
    void FillRect(const LLF::RectF& r, LLF::Color c) override { fills.push_back({r, c, Top()}); }
    void FillQuad(const LLF::PointF[4], LLF::Color) override {}
    void DrawLine(LLF::PointF, LLF::PointF, LLF::Color) override {}
    void DrawPolyline(const std::vector<LLF::PointF>&, LLF::Color) override {}
    void DrawImage(LLF::Image&, const LLF::DrawParams& p) override { images.push_back(p); }
    void DrawImageTiled(LLF::Image&, const LLF::DrawParams&) override {}
    void DrawImageCropped(LLF::Image&, const LLF::DrawParams&) override {}
    void DrawImageMesh(LLF::Image&, const LLF::DrawParams&, const LLF::MeshVertex*, int) override {}
    void DrawText(LLF::Font&, const LLF::TextParams& p) override {
        texts.push_back({p.text, p.position, p.colour});
    }
    void SetOverlayColor(LLF::Color c) override { overlay = c; }
    LLF::Color GetOverlayColor() const override { return overlay; }

    LLF::Matrix4 Top() const { return stack.empty() ? LLF::Matrix4() : stack.back(); }

    std::vector<LLF::Matrix4> stack;
    std::vector<Fill> fills;
    std::vector<Text> texts;
    std::vector<LLF::DrawParams> images;
    std::vector<LLF::Rect> clips;
    LLF::Color overlay{0, 0, 0, 0};

private:
    LLF::RenderSettings settings_;
};

// One frame the way the game runs it.
inline void Frame(HLF::Control& root, uint32_t dt) {
    root.ResetUpdateFlags();
    root.Update(dt);
}

inline std::unique_ptr<HLF::Control> MakeControl(const char16_t* name, float x, float y, int w, int h) {
    auto c = std::make_unique<HLF::Control>(name);
    c->SetPos(x, y);
    c->SetSize(w, h);
    return c;
}

} // namespace FwTest
