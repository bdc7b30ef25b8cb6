#pragma once
// The render system interface and the manager that holds the registered back-ends.
#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Singleton.h"

#include <vector>

namespace LLF {

class Image;

class IRenderSystem : public Object {
    LLF_OBJECT(IRenderSystem, Object)
public:
    virtual bool IsHardware() const = 0;
    virtual bool Init(const RenderSettings& settings) = 0;
    virtual void Release() = 0;
    virtual bool SwitchMode(bool /*windowed*/) { return true; }
    virtual void Resize(int /*width*/, int /*height*/) {}
    // Makes the back-end's copy of the image's pixels current: the whole image when `rect` is
    // null, else that rectangle. May be called from any thread; a back-end that can only upload
    // on the main thread queues the request. False when the upload failed.
    virtual bool UpdateImage(Image& image, const Rect* rect) = 0;
    // Frees the back-end's data of an image that is going away.
    virtual void ReleaseImage(Image& image) = 0;
};

class RendersManager : public Object, public Singleton<RendersManager> {
    LLF_OBJECT(RendersManager, Object)
public:
    bool Register(IRenderSystem* system);
    const std::vector<IRenderSystem*>& GetRenderSystems() const { return systems_; }
    IRenderSystem* GetCurrent() const { return current_; }
    void SetCurrent(IRenderSystem* system) { current_ = system; }
    // Releases the current render system, if any, and forgets it.
    void ReleaseCurrent();

private:
    friend class Singleton<RendersManager>;
    RendersManager() = default;
    std::vector<IRenderSystem*> systems_;
    IRenderSystem* current_ = nullptr;
};

} // namespace LLF
