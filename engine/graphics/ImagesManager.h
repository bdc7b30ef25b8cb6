#pragma once
// Loads images through the registered codecs (chosen by file extension, in registration order),
// shares them by identifier with reference counts, saves them, and reports leaks at shutdown.
// Safe to use from the asset loader's worker thread and the main thread at once.
#include "engine/core/CodecsManager.h"
#include "engine/core/Singleton.h"
#include "engine/graphics/Image.h"

#include <atomic>

namespace LLF {

class File;

class ImagesManager : public CodecsManager<Image>, public Singleton<ImagesManager> {
    LLF_OBJECT(ImagesManager, CodecsManager<Image>)
public:
    // "ImagesManager class. Info:", counts, then "<id>. References count: <n>" per image.
    WString Dump() const override;

    // Saves through the first image codec that handles the path's extension. Logs
    // "Image saved "<path>"" or the failure; never throws.
    virtual bool SaveImage(const Image* image, const WString& path);
    // Loads from an open file. The key is `id`, or `path` when id is empty: a registered key
    // gains a reference and returns the same image without reading anything. Otherwise the
    // decoded image is uploaded (unless noUpload) and registered with one reference (unless
    // unmanaged, in which case the caller owns it). Null with one error line on failure.
    virtual Image* LoadImage(File& file, const WString& path, const WString& id = {}, bool unmanaged = false,
                             bool noUpload = false);
    // Opens the path (existing file, read-only) and loads it as above; a registered key is
    // shared without opening the file.
    virtual Image* LoadImage(const WString& path, const WString& id = {}, bool unmanaged = false,
                             bool noUpload = false);
    // 2x art. A picture "name.ext" with a "name@2x.ext" beside it (DetailPath) is drawn from that
    // one while the output scale is kDetailScale or more: LoadImage then loads it at once, and
    // UseDetail loads it on first use after the scale grew and drops it when the scale falls.
    static constexpr float kDetailScale = 1.5f;
    static WString DetailPath(const WString& path);
    // Output pixels per layout unit, as the render system draws now. Any thread.
    void SetOutputScale(float scale) { outputScale_.store(scale); }
    float GetOutputScale() const { return outputScale_.load(); }
    // The picture to draw in the image's place at the current output scale: its detail, loaded
    // now when needed (one warning line when it can't be, and the image is drawn as it is), or
    // null. On the drawing thread, or on the thread that owns a new image.
    Image* UseDetail(Image& image);

    // Drops one reference of a registered image; the last one destroys it. False for null or an
    // image that is not registered.
    virtual bool FreeImage(Image* image);
    // Destroys every registered image whatever its count; unless quiet, first logs the leak
    // report (the images still registered).
    virtual void CleanupEverything(bool quiet);

private:
    friend class Singleton<ImagesManager>;
    ImagesManager() = default;
    ~ImagesManager() override;
    std::atomic<float> outputScale_{1.0f};
};

} // namespace LLF
