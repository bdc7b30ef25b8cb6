#pragma once
// A counted hold on an image, font, sound or music of the engine's registries (ImagesManager,
// FontsManager, SoundSystem). Taking one adds a reference to the registered asset; letting it go
// (reset, reassignment, destruction) drops it, so an asset stays alive while anything still shows
// or plays it, even after its asset group was unloaded: the last holder frees it.
//
//   AssetRef<LLF::Image> image_;
//   image_.Reset(ImagesManager::GetInstance().Find(u"logo"));   // +1 on "logo"
//   image_.Reset();                                              // -1 (freed if it was the last)
//
// An asset the registry does not know (an unmanaged one, or one made by the caller) is only
// pointed at: its owner keeps it alive for as long as it is shown.
//
// Main thread only, like the controls that hold them. The registries stay locked per call, so the
// asset loader's thread may register and look up meanwhile.
#include "engine/core/File.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/fonts/FontsManager.h"
#include "engine/sound/SoundSystem.h"

#include <utility>

namespace HLF {

// How each kind of asset is taken from and given back to its registry. Acquire returns true when
// it added a reference (the asset is registered), false when the asset is only pointed at.
template <typename T> struct AssetTraits;

template <> struct AssetTraits<LLF::Image> {
    static bool Acquire(LLF::Image* image) {
        LLF::ImagesManager& m = LLF::ImagesManager::GetInstance();
        const LLF::WString id = m.GetId(image);
        if (id.empty())
            return false;
        // A registered key is shared without opening anything: this only adds a reference.
        LLF::Image* same = m.LoadImage(id, id);
        if (same == image)
            return true;
        m.FreeImage(same);
        return false;
    }
    static void Release(LLF::Image* image) { LLF::ImagesManager::GetInstance().FreeImage(image); }
};

template <> struct AssetTraits<LLF::Font> {
    static bool Acquire(LLF::Font* font) {
        LLF::FontsManager& m = LLF::FontsManager::GetInstance();
        const LLF::WString id = m.GetId(font);
        if (id.empty())
            return false;
        LLF::File none; // a registered key never reads the file
        LLF::Font* same = m.LoadFont(none, id, 0, LLF::WString(), id);
        if (same == font)
            return true;
        m.FreeFont(same);
        return false;
    }
    static void Release(LLF::Font* font) { LLF::FontsManager::GetInstance().FreeFont(font); }
};

template <> struct AssetTraits<LLF::Sound> {
    static bool Acquire(LLF::Sound* sound) {
        LLF::SoundSystem& s = LLF::SoundSystem::GetInstance();
        const LLF::WString id = s.GetId(sound);
        if (id.empty())
            return false;
        LLF::File none;
        LLF::Sound* same = s.LoadSound(none, id, false, 0, 0, id);
        if (same == sound)
            return true;
        s.FreeSound(same);
        return false;
    }
    static void Release(LLF::Sound* sound) { LLF::SoundSystem::GetInstance().FreeSound(sound); }
};

template <> struct AssetTraits<LLF::Music> {
    static bool Acquire(LLF::Music* music) {
        LLF::SoundSystem& s = LLF::SoundSystem::GetInstance();
        const LLF::WString id = s.GetId(music);
        if (id.empty())
            return false;
        LLF::File none;
        LLF::Music* same = s.LoadMusic(none, id, false, 0, 0, id);
        if (same == music)
            return true;
        s.FreeMusic(same);
        return false;
    }
    static void Release(LLF::Music* music) { LLF::SoundSystem::GetInstance().FreeMusic(music); }
};

template <typename T> class AssetRef {
public:
    AssetRef() = default;
    explicit AssetRef(T* asset) { Reset(asset); }
    AssetRef(const AssetRef& other) { Reset(other.asset_); }
    AssetRef(AssetRef&& other) noexcept
        : asset_(std::exchange(other.asset_, nullptr)), counted_(std::exchange(other.counted_, false)) {}
    AssetRef& operator=(const AssetRef& other) {
        Reset(other.asset_);
        return *this;
    }
    AssetRef& operator=(AssetRef&& other) noexcept {
        if (this != &other) {
            Drop();
            asset_ = std::exchange(other.asset_, nullptr);
            counted_ = std::exchange(other.counted_, false);
        }
        return *this;
    }
    ~AssetRef() { Drop(); }

    // Holds `asset` (null: nothing) and lets the previous one go. Holding the same asset again
    // changes nothing.
    void Reset(T* asset = nullptr) {
        if (asset == asset_)
            return;
        const bool counted = asset && AssetTraits<T>::Acquire(asset);
        Drop();
        asset_ = asset;
        counted_ = counted;
    }
    AssetRef& operator=(T* asset) {
        Reset(asset);
        return *this;
    }
    T* Get() const { return asset_; }
    // Reads as the plain pointer it holds (comparisons, calls taking the asset).
    operator T*() const { return asset_; }
    T* operator->() const { return asset_; }
    // True when the hold counts as a reference in the registry.
    bool IsCounted() const { return counted_; }

private:
    void Drop() {
        if (asset_ && counted_)
            AssetTraits<T>::Release(asset_);
        asset_ = nullptr;
        counted_ = false;
    }

    T* asset_ = nullptr;
    bool counted_ = false;
};

} // namespace HLF
