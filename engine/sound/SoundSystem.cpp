/*
 * Keeps the registered sound drivers, the current driver and a registry of loaded sounds and
 * musics keyed by ID. A managed load first looks up the key and shares an existing object by
 * raising its reference count. Otherwise each codec that claims the path is tried in order, and
 * the first object produced gets its settings and is registered under the key. Free lowers the
 * count and deletes the object once Release hands it back; CleanupEverything and the destructor
 * delete whatever remains.
 */
#include "engine/sound/SoundSystem.h"

#include "engine/core/File.h"
#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/sound/SoundCodec.h"

#include <algorithm>
#include <atomic>

namespace LLF {

namespace {

// Readable without the sound system: sounds ask for it in their destructors, which may run while
// the program exits and the singletons go away.
std::atomic<ISoundDriver*> g_currentDriver{nullptr};

// Per-type names and the codec call, so that one Load, Free and FindAs template serves both Sound
// and Music. The name field is what IsKindOf checks; the other fields only fill log messages.
template <typename T> struct Kind;
template <> struct Kind<Sound> {
    static constexpr const char* name = "Sound";
    static constexpr const char16_t* load = u"LoadSound";
    static constexpr const char16_t* label = u"Sound";
    static constexpr const char16_t* lower = u"sound";
    static constexpr const char16_t* otherLower = u"music";
    static Sound* Call(SoundCodec& codec, File& file) { return codec.LoadSound(file); }
};
template <> struct Kind<Music> {
    static constexpr const char* name = "Music";
    static constexpr const char16_t* load = u"LoadMusic";
    static constexpr const char16_t* label = u"Music";
    static constexpr const char16_t* lower = u"music";
    static constexpr const char16_t* otherLower = u"sound";
    static Music* Call(SoundCodec& codec, File& file) { return codec.LoadMusic(file); }
};

void PrintLine(const WString& line) {
    Log::GetInstance().PrintLine(line);
}

} // namespace

ISoundDriver* SoundSystem::CurrentDriver() {
    return g_currentDriver.load();
}

void SoundSystem::ForgetDriver(ISoundDriver* driver) {
    ISoundDriver* expected = driver;
    // Clears the current driver only if it is this one, in a single atomic step, so a dying driver
    // cannot wipe out a different driver selected meanwhile.
    g_currentDriver.compare_exchange_strong(expected, nullptr);
}

SoundSystem::~SoundSystem() {
    // The drivers may already be gone: destroy what is left without calling one.
    g_currentDriver.store(nullptr);
    for (auto& [id, entry] : TakeAll())
        delete entry.resource;
}

WString SoundSystem::Dump() const {
    MutexLock guard(mutex_);
    return u"SoundSystem class. Info:\r\nAudio files loaded: " + W(std::to_string(registry_.size())) +
           u"\r\nCodecs registered: " + W(std::to_string(codecs_.size())) +
           u"\r\nAudio files list(only ID's): \r\n" + ListEntries() + u"--- End of list.\r\n";
}

size_t SoundSystem::GetDriverCount() const {
    MutexLock guard(mutex_);
    return drivers_.size();
}

bool SoundSystem::RegisterDriver(ISoundDriver* driver) {
    if (!driver)
        return false;
    MutexLock guard(mutex_);
    // A duplicate is refused with a warning, so each driver appears once in the list that the
    // driver choice walks.
    if (std::find(drivers_.begin(), drivers_.end(), driver) != drivers_.end()) {
        PrintLine(u"Warning: trying to register the same sound driver twice.\r\n" + driver->Dump());
        return false;
    }
    drivers_.push_back(driver);
    return true;
}

bool SoundSystem::UnregisterDriver(ISoundDriver* driver) {
    MutexLock guard(mutex_);
    auto it = std::find(drivers_.begin(), drivers_.end(), driver);
    if (it == drivers_.end()) {
        PrintLine(u"Warning: trying to unregister not registered sound driver.\r\n" +
                  (driver ? driver->Dump() : WString()));
        return false;
    }
    drivers_.erase(it);
    // Unregistering the current driver also clears it, so CurrentDriver never returns a driver
    // that has left the list.
    ForgetDriver(driver);
    return true;
}

ISoundDriver* SoundSystem::GetDriverAt(size_t index) const {
    MutexLock guard(mutex_);
    return index < drivers_.size() ? drivers_[index] : nullptr;
}

bool SoundSystem::SelectDriver(size_t index) {
    MutexLock guard(mutex_);
    if (index >= drivers_.size())
        return false;
    // Selecting does not call Init; ChooseSoundDriver initialises a driver before selecting it.
    g_currentDriver.store(drivers_[index]);
    return true;
}

void SoundSystem::ReleaseDriver() {
    MutexLock guard(mutex_);
    // The driver's Release runs under the lock, and then the pointer is cleared, so objects freed
    // afterwards call no driver.
    if (ISoundDriver* driver = g_currentDriver.load())
        driver->Release();
    g_currentDriver.store(nullptr);
}

template <typename T>
T* SoundSystem::Load(File& file, const WString& path, bool looped, float volume, float volumeKoeff,
                     const WString& id, bool unmanaged) {
    using K = Kind<T>;
    // An empty ID uses the path as the key, so loading one file twice without IDs shares a single
    // object.
    const WString key = id.empty() ? path : id;
    auto kindClash = [&]() {
        PrintLine(WString(u"Error: ") + K::load + u" failed. The ID is already used by a " + K::otherLower +
                  u".\r\nFilename: " + path + u"\r\n" + K::label + u" ID: " + key);
        return nullptr;
    };

    // Unmanaged loads skip the registry in both directions: they always return a fresh object that
    // is not reference-counted.
    if (!unmanaged) {
        MutexLock guard(mutex_);
        auto it = registry_.find(key);
        if (it != registry_.end()) {
            // A key already held by the other kind is refused rather than returned as the wrong
            // type.
            if (!it->second.resource->IsKindOf(K::name))
                return kindClash();
            ++it->second.refCount;
            return static_cast<T*>(it->second.resource);
        }
    }

    T* object = nullptr;
    WString reason;
    for (ICodec* codec : GetCodecs()) {
        if (!codec->IsKindOf("SoundCodec")) {
            PrintLine(u"Warning: Not SoundCodec is registered in SoundSystem codecs list.\r\n" +
                      codec->Dump());
            continue;
        }
        if (!codec->CanHandle(path))
            continue;
        // Each codec reads from the start of the file, because an earlier codec's failed attempt
        // may have moved the position.
        file.Seek(SeekOrigin::Start, 0);
        object = K::Call(static_cast<SoundCodec&>(*codec), file);
        if (object)
            break;
        // Only the first non-empty reason is kept; codecs that merely do not apply leave it empty.
        if (reason.empty())
            reason = codec->GetLastError();
    }
    if (!object) {
        PrintLine(WString(u"Error: ") + K::load +
                  u" failed. Corresponding codec was not found for this file format.\r\nFilename: " + path +
                  u"\r\n" + K::label + u" ID: " + key +
                  (reason.empty() ? WString() : u"\r\nReason: " + reason));
        return nullptr;
    }

    // SetLooped and SetVolume each push to the current driver, while the factor is only stored.
    object->SetLooped(looped);
    object->SetVolume(volume);
    object->SetVolumeKoeff(volumeKoeff);
    if (!unmanaged) {
        MutexLock guard(mutex_);
        // The lock is not held while decoding, so two threads can load the same key at once;
        // emplace decides whose object stays.
        auto [it, inserted] = registry_.emplace(key, Entry{object, 1});
        if (!inserted) {
            // Another thread loaded the same key meanwhile: its object wins.
            delete object;
            if (!it->second.resource->IsKindOf(K::name))
                return kindClash();
            ++it->second.refCount;
            return static_cast<T*>(it->second.resource);
        }
    }
    PrintLine(WString(K::label) + u" loaded \"" + path + u"\"");
    return object;
}

template <typename T>
T* SoundSystem::LoadPath(const WString& path, bool looped, float volume, float volumeKoeff, const WString& id,
                         bool unmanaged) {
    using K = Kind<T>;
    File file;
    if (!file.OpenExisting(path, FileOperations::Read)) {
        PrintLine(WString(u"Error: ") + K::load + u" failed. Can't open " + K::lower + u" file. Filename: " +
                  path + u" " + K::label + u" ID: " + id);
        return nullptr;
    }
    return Load<T>(file, path, looped, volume, volumeKoeff, id, unmanaged);
}

Sound* SoundSystem::LoadSound(File& file, const WString& path, bool looped, float volume, float volumeKoeff,
                              const WString& id, bool unmanaged) {
    return Load<Sound>(file, path, looped, volume, volumeKoeff, id, unmanaged);
}
Sound* SoundSystem::LoadSound(const WString& path, bool looped, float volume, float volumeKoeff,
                              const WString& id, bool unmanaged) {
    return LoadPath<Sound>(path, looped, volume, volumeKoeff, id, unmanaged);
}
Music* SoundSystem::LoadMusic(File& file, const WString& path, bool looped, float volume, float volumeKoeff,
                              const WString& id, bool unmanaged) {
    return Load<Music>(file, path, looped, volume, volumeKoeff, id, unmanaged);
}
Music* SoundSystem::LoadMusic(const WString& path, bool looped, float volume, float volumeKoeff,
                              const WString& id, bool unmanaged) {
    return LoadPath<Music>(path, looped, volume, volumeKoeff, id, unmanaged);
}

template <typename T> bool SoundSystem::Free(T* object) {
    using K = Kind<T>;
    // Null, an empty registry and any object not in the registry, such as an unmanaged one, all
    // return false.
    if (!object || GetCount() == 0)
        return false;
    WString id;
    bool found = false;
    int remaining = 0;
    // Release reports the object's ID and whether it was found, and hands the object back only
    // when its last reference is gone.
    Object* dead = Release(object, id, found, remaining);
    if (!found)
        return false;
    if (!dead) {
        PrintLine(WString(K::label) + u" \"" + id + u"\" reference removed.");
        return true;
    }
    PrintLine(WString(K::label) + u" \"" + id + u"\" deleted.");
    delete dead; // the destructor frees the driver's handle
    return true;
}

bool SoundSystem::FreeSound(Sound* sound) {
    return Free(sound);
}
bool SoundSystem::FreeMusic(Music* music) {
    return Free(music);
}

template <typename T> T* SoundSystem::FindAs(const WString& id) const {
    Object* object = Find(id);
    // An ID held by the other kind yields null rather than a wrongly typed pointer.
    return object && object->IsKindOf(Kind<T>::name) ? static_cast<T*>(object) : nullptr;
}

Sound* SoundSystem::FindSound(const WString& id) const {
    return FindAs<Sound>(id);
}
Music* SoundSystem::FindMusic(const WString& id) const {
    return FindAs<Music>(id);
}

void SoundSystem::CleanupEverything(bool quiet) {
    // The quiet flag suppresses only the leak report; the objects are deleted either way.
    // ReleaseSoundDriver calls this before ReleaseDriver, so the objects still free their handles
    // through the current driver.
    if (GetCount() > 0 && !quiet) {
        PrintLine(u"WARNING: Some audio files are not freed. Leaked files list follows:");
        PrintLine(Dump());
    }
    for (auto& [id, entry] : TakeAll()) {
        // Entries that are neither Sound nor Music are reported but not deleted.
        if (entry.resource->IsKindOf("Sound") || entry.resource->IsKindOf("Music"))
            delete entry.resource;
        else
            PrintLine(
                u"WARNING: Unknown object class was found in SoundSystem resources list.\r\nAudio ID: " + id);
    }
}

} // namespace LLF
