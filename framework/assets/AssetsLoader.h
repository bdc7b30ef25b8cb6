#pragma once
// Loads the images, fonts, sounds and musics of one or more asset groups on a worker thread.
//
// Asset lists ("scripts/images.xml", "scripts/fonts.xml", "scripts/sounds.xml",
// "scripts/musics.xml") hold "game" -> "assets" -> one element per group ("GUI", "MAINMENU", ...)
// -> the asset elements ("image", "font", "sound", "music"; other names are counted and skipped).
//
// Threads: the worker (a parked thread of the shared LLF::WorkerPool, so a load starts at once)
// only decodes, pictures on every core (other parked threads join it and take the next asset in
// turn, the biggest files first; fonts, sounds and musics load one at a time, so assets may finish
// in any order). Images and fonts are registered without upload; the worker queues their uploads
// and its messages, and the owner's DeliverPending, called on the main thread at the start of each
// frame, uploads the pictures and then sends the messages in order. Listeners therefore always run
// on the main thread. The group list is frozen while the worker runs.
//
// Messages (sender = this loader):
//   code 0 after each asset element: dataPrimary = processed so far (counting up by one),
//          dataSecondary = total, text = index of the asset's group;
//   code 1 at the end when every asset loaded, code 2 when some failed: dataPrimary =
//          dataSecondary = total, text = number of groups.
// A stopped run (Terminate, or the loader going away) sends nothing more.
#include "engine/core/Message.h"
#include "engine/core/Mutex.h"
#include "engine/core/Thread.h"
#include "engine/xml/XmlDoc.h"

#include <atomic>
#include <memory>
#include <vector>

namespace HLF {

enum class AssetsLoaderMsg {
    Progress = 0,
    Loaded = 1,
    Failed = 2,
};
// The former unscoped names of these codes, kept for code that has not moved to AssetsLoaderMsg yet.
enum AssetsLoaderMessage {
    ASSETSLOADER_PROGRESS = int(AssetsLoaderMsg::Progress),
    ASSETSLOADER_LOADED = int(AssetsLoaderMsg::Loaded),
    ASSETSLOADER_FAILED = int(AssetsLoaderMsg::Failed),
};

class AssetsLoader : public LLF::Thread, public LLF::MessageSender {
    LLF_OBJECT2(AssetsLoader, LLF::Thread, LLF::MessageSender)
public:
    AssetsLoader();
    // Stops and joins a running worker first.
    ~AssetsLoader() override;
    AssetsLoader(const AssetsLoader&) = delete;
    AssetsLoader& operator=(const AssetsLoader&) = delete;

    LLF::WString Dump() const override { return u"AssetsLoader"; }

    // Refuses (false) while a previous run is still going.
    bool Start(void* argument = nullptr) override;
    // Raises the stop flag, which the worker checks between assets, and joins it. Messages still
    // queued are dropped; queued uploads stay and are done by the next DeliverPending.
    void Terminate() override;

    virtual const std::vector<std::unique_ptr<LLF::XmlElement>>& GetGroups() const { return groups_; }
    // Clears the list, then AddGroupFromFile.
    virtual bool SetGroupFromFile(const LLF::WString& file, const LLF::WString& groupName);
    // Clears the list, then adds a copy of the element; false for none.
    virtual bool SetGroup(const LLF::XmlElement* element);
    // Adds a copy of the element; false for none.
    virtual bool AddGroup(const LLF::XmlElement* element);
    // Adds a copy of "game/assets/<groupName>" of the file. False without a log line when the file
    // does not load; false with one error line when the path is missing.
    virtual bool AddGroupFromFile(const LLF::WString& file, const LLF::WString& groupName);
    // Releases every asset reference the runs of this loader took (each once), waiting for a
    // running worker to stop first.
    virtual void UnloadGroups();

    // Main thread: uploads the pictures decoded since the last call, then sends the queued
    // messages in order. Returns the number of messages sent. Like every sender, the loader must
    // not be deleted by a listener inside its message (the game's delete-later queue is for that).
    size_t DeliverPending();
    // Loads the groups synchronously: start, wait, deliver. True when every asset loaded.
    [[nodiscard]] bool LoadNow();
    // Threads that decode pictures in a run, this worker included: 0 (the default) means one per
    // core, at most 8. Takes effect at the next Start.
    void SetDecodeThreads(unsigned threads) { decodeThreads_ = threads; }
    // Set when an asset of the current (or last) run could not be loaded.
    bool HasFailed() const { return failed_.load(); }
    // Messages and uploads waiting for DeliverPending.
    size_t GetPendingCount() const;

protected:
    intptr_t Run(void* argument) override;
    // Each loads one asset element into its manager; false when it could not be loaded.
    virtual bool LoadImageAsset(const LLF::XmlElement& element);
    virtual bool LoadFontAsset(const LLF::XmlElement& element);
    virtual bool LoadSoundAsset(const LLF::XmlElement& element);
    virtual bool LoadMusicAsset(const LLF::XmlElement& element);

private:
    enum class Kind { Image, Font, Sound, Music };
    // A reference this loader holds in a manager: the registry key and the resource.
    struct Held {
        Kind kind;
        LLF::WString key;
        void* resource;
    };
    // One step for the main thread: an upload (hasMessage false) or a message.
    struct Pending {
        bool hasMessage = false;
        LLF::Message message;
        Held upload{Kind::Image, {}, nullptr};
    };

    void Hold(Kind kind, const LLF::WString& key, void* resource, bool upload);
    void Queue(AssetsLoaderMsg code, int processed, int total, int index);
    void QueueLocked(AssetsLoaderMsg code, int processed, int total, int index); // queueLock_ held
    bool RefuseWhileRunning(const char* operation) const;
    static bool StillRegistered(const Held& held);

    std::vector<std::unique_ptr<LLF::XmlElement>> groups_;
    std::atomic<bool> failed_{false};
    unsigned decodeThreads_ = 0;
    mutable LLF::Mutex queueLock_; // guards pending_ and held_
    std::vector<Pending> pending_;
    std::vector<Held> held_;
};

} // namespace HLF
