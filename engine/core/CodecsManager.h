#pragma once
// The registry pattern shared by the image manager, the font manager and the sound system:
// codecs chosen by file extension in registration order, and resources keyed by identifier (or by
// path when the identifier is empty) with reference counts. The registry is locked: the asset
// loader registers resources from its worker thread while the main thread looks them up.
#include "engine/core/Codec.h"
#include "engine/core/Log.h"
#include "engine/core/Mutex.h"
#include "engine/core/Strings.h"

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace LLF {

template <typename Resource> class CodecsManager : public Object {
    LLF_OBJECT(CodecsManager, Object)
public:
    struct Entry {
        Resource* resource = nullptr; // owned
        int refCount = 0;
    };

    ~CodecsManager() override = default;

    WString Dump() const override {
        MutexLock guard(mutex_);
        return u"CodecsManager base class. Registered codecs count: " + W(std::to_string(codecs_.size())) +
               u"\r\n";
    }

    virtual bool RegisterCodec(ICodec* codec) {
        MutexLock guard(mutex_);
        if (!codec)
            return false;
        if (std::find(codecs_.begin(), codecs_.end(), codec) != codecs_.end()) {
            Log::GetInstance().PrintLine(u"Warning: trying to register the same codec twice.\r\n" +
                                         codec->Dump());
            return false;
        }
        codecs_.push_back(codec);
        return true;
    }

    virtual bool UnregisterCodec(ICodec* codec) {
        MutexLock guard(mutex_);
        auto it = std::find(codecs_.begin(), codecs_.end(), codec);
        if (it == codecs_.end()) {
            Log::GetInstance().PrintLine(u"Warning: trying to unregister unregistered codec.\r\n" +
                                         (codec ? codec->Dump() : WString()));
            return false;
        }
        codecs_.erase(it);
        return true;
    }

    virtual Resource* Find(const WString& id) const {
        if (id.empty())
            return nullptr;
        MutexLock guard(mutex_);
        auto it = registry_.find(id);
        return it == registry_.end() ? nullptr : it->second.resource;
    }

    virtual WString GetId(const Resource* resource) const {
        MutexLock guard(mutex_);
        for (const auto& [id, e] : registry_)
            if (e.resource == resource)
                return id;
        return {};
    }

    std::vector<ICodec*> GetCodecs() const {
        MutexLock guard(mutex_);
        return codecs_;
    }
    size_t GetCount() const {
        MutexLock guard(mutex_);
        return registry_.size();
    }
    int GetRefCount(const WString& id) const {
        MutexLock guard(mutex_);
        auto it = registry_.find(id);
        return it == registry_.end() ? 0 : it->second.refCount;
    }
    Mutex& GetMutex() const { return mutex_; }

protected:
    // Returns the registered resource and adds a reference, or null when the key is free.
    Resource* AddRef(const WString& key) {
        MutexLock guard(mutex_);
        auto it = registry_.find(key);
        if (it == registry_.end())
            return nullptr;
        ++it->second.refCount;
        return it->second.resource;
    }
    // Registers a new resource with one reference. When another thread registered the same key
    // meanwhile, that one wins: the caller's copy is returned in `loser` to be destroyed.
    Resource* Insert(const WString& key, Resource* resource, Resource** loser = nullptr) {
        MutexLock guard(mutex_);
        auto [it, inserted] = registry_.emplace(key, Entry{resource, 1});
        if (!inserted) {
            ++it->second.refCount;
            if (loser)
                *loser = resource;
            return it->second.resource;
        }
        if (loser)
            *loser = nullptr;
        return resource;
    }
    // Drops one reference. Returns the resource to destroy when the count reached zero (already
    // unregistered), else null. `id` receives the identifier, `found` whether it was registered.
    Resource* Release(const Resource* resource, WString& id, bool& found, int& remaining) {
        MutexLock guard(mutex_);
        found = false;
        remaining = 0;
        for (auto it = registry_.begin(); it != registry_.end(); ++it) {
            if (it->second.resource != resource)
                continue;
            found = true;
            id = it->first;
            remaining = --it->second.refCount;
            if (remaining > 0)
                return nullptr;
            Resource* r = it->second.resource;
            registry_.erase(it);
            return r;
        }
        return nullptr;
    }
    // Takes every entry out of the registry (for cleanup at shutdown).
    std::map<WString, Entry> TakeAll() {
        MutexLock guard(mutex_);
        std::map<WString, Entry> all;
        all.swap(registry_);
        return all;
    }
    // Lines "<id>. References count: <n>\r\n" for every entry.
    WString ListEntries() const {
        MutexLock guard(mutex_);
        WString out;
        for (const auto& [id, e] : registry_)
            out += id + u". References count: " + W(std::to_string(e.refCount)) + u"\r\n";
        return out;
    }

    mutable Mutex mutex_;
    std::vector<ICodec*> codecs_;
    std::map<WString, Entry> registry_;
};

} // namespace LLF
