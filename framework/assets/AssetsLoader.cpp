/*
 * Implements a loader thread that copies asset groups out of XML and, when run, loads every image,
 * font, sound and music element into the engine's managers. Jobs are sorted biggest file first and
 * shared among pool threads through an atomic index. Each loaded resource is recorded in held_
 * under queueLock_, and images and fonts also get an upload entry in pending_, the queue that also
 * carries progress and final messages. The main thread drains that queue with DeliverPending,
 * uploading still-registered pictures and sending messages in queue order. UnloadGroups stops the
 * worker, takes held_ and frees only resources whose registry key still maps to the same pointer.
 */
#include "framework/assets/AssetsLoader.h"

#include "engine/core/Log.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/core/WorkerPool.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/fonts/FontsManager.h"
#include "engine/sound/SoundSystem.h"
#include "framework/core/XmlDocEx.h"

#include <algorithm>
#include <thread>

namespace HLF {

using LLF::Log;
using LLF::WString;
using LLF::XmlElement;

namespace {

// More decoding threads than this only compete for memory bandwidth.
constexpr unsigned kMaxDecodeThreads = 8;

// LoadFontAsset passes this as the charset when a font element has no "charset" attribute.
const char16_t kDefaultFontCharset[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.!";

// Gives an empty string when the attribute is absent, so callers always get a value to test.
WString Text(const XmlElement& element, const char16_t* name) {
    return WString(element.GetAttribute(name, u"").GetValue());
}

// The manager's registry key: the name, or the file when the name is empty.
WString KeyOf(const WString& name, const WString& src) {
    // Example: name "logo" gives "logo"; an empty name with src "data/a.png" gives "data/a.png".
    // StillRegistered looks the resource up by this key, so it has to match the key the manager
    // registered the resource under.
    return name.empty() ? src : name;
}

// Comments inside a group are not assets.
bool IsAsset(const XmlElement* element) {
    // Null children are skipped as well.
    return element && !element->IsComment();
}

} // namespace

// Loads are short and frequent: each starts on a parked thread instead of waiting for a new one.
AssetsLoader::AssetsLoader() {
    SetPooled(true);
}

AssetsLoader::~AssetsLoader() {
    // The worker calls this object's virtual functions: it must end before the members go.
    Terminate();
}

// The running check keeps a second Start from restarting the thread while Run still walks groups_.
// LoadNow relies on this false to skip its wait.
bool AssetsLoader::Start(void* argument) {
    if (IsRunning())
        return false;
    return LLF::Thread::Start(argument);
}

void AssetsLoader::Terminate() {
    // The join comes before taking queueLock_: a worker still running could otherwise queue
    // messages after the purge. Only messages are removed, and upload entries stay.
    LLF::Thread::Terminate();
    LLF::MutexLock guard(queueLock_);
    std::erase_if(pending_, [](const Pending& p) { return p.hasMessage; });
}

// Returns true and logs a warning while the worker runs, and callers then return false. groups_
// has no lock, so this check keeps Run's reads of it stable.
bool AssetsLoader::RefuseWhileRunning(const char* operation) const {
    if (!IsRunning())
        return false;
    Log::GetInstance().Print("Warning: AssetsLoader::%s refused while the loading thread runs.", operation);
    return true;
}

bool AssetsLoader::SetGroupFromFile(const WString& file, const WString& groupName) {
    if (RefuseWhileRunning("SetGroupFromFile"))
        return false;
    // The list is cleared only after the refusal check. If the file then fails to load, the list
    // stays empty.
    groups_.clear();
    return AddGroupFromFile(file, groupName);
}

bool AssetsLoader::SetGroup(const XmlElement* element) {
    if (RefuseWhileRunning("SetGroup"))
        return false;
    groups_.clear();
    return AddGroup(element);
}

bool AssetsLoader::AddGroup(const XmlElement* element) {
    if (!element || RefuseWhileRunning("AddGroup"))
        return false;
    // groups_ owns its own copy, so the caller's element may go away before Run reads it. So may
    // the XmlDocEx of AddGroupFromFile, which ends with that function.
    groups_.push_back(std::make_unique<XmlElement>(*element));
    return true;
}

bool AssetsLoader::AddGroupFromFile(const WString& file, const WString& groupName) {
    if (RefuseWhileRunning("AddGroupFromFile"))
        return false;
    // Asset lists may use "vars" and "#name;" references.
    XmlDocEx doc;
    if (!doc.Load(file))
        return false;
    const XmlElement* game = doc.GetRoot()->FindChild(u"game");
    // A missing "game" falls through to the same error as a missing "assets".
    const XmlElement* assets = game ? game->FindChild(u"assets") : nullptr;
    if (!assets) {
        Log::GetInstance().PrintLine(u"Error: Can't find assets child in file \"" + file + u"\"");
        return false;
    }
    const XmlElement* group = assets->FindChild(groupName);
    if (!group) {
        Log::GetInstance().PrintLine(u"Error: Can't find asset \"" + groupName + u"\" in file \"" + file +
                                     u"\"");
        return false;
    }
    // AddGroup repeats the running check and copies the group before doc and its elements are
    // destroyed at return.
    return AddGroup(group);
}

void AssetsLoader::UnloadGroups() {
    // A running worker would keep adding references: stop it first.
    if (IsRunning())
        Terminate();
    std::vector<Held> held;
    {
        LLF::MutexLock guard(queueLock_);
        // held_ is swapped out under the lock so the manager calls below run without it. held_ is
        // empty afterwards, so each reference is released at most once even if UnloadGroups runs
        // again.
        held.swap(held_);
    }
    for (const Held& h : held) {
        // A resource someone already released completely is not ours to touch any more.
        if (!StillRegistered(h))
            continue;
        switch (h.kind) {
        case Kind::Image:
            LLF::ImagesManager::GetInstance().FreeImage(static_cast<LLF::Image*>(h.resource));
            break;
        case Kind::Font:
            LLF::FontsManager::GetInstance().FreeFont(static_cast<LLF::Font*>(h.resource));
            break;
        case Kind::Sound:
            LLF::SoundSystem::GetInstance().FreeSound(static_cast<LLF::Sound*>(h.resource));
            break;
        case Kind::Music:
            LLF::SoundSystem::GetInstance().FreeMusic(static_cast<LLF::Music*>(h.resource));
            break;
        }
    }
}

// A reference counts as ours only while the manager maps its key to the very same pointer. When
// another pointer is registered under that key, or none is, the entry is skipped.
bool AssetsLoader::StillRegistered(const Held& h) {
    switch (h.kind) {
    case Kind::Image:
        return LLF::ImagesManager::GetInstance().Find(h.key) == h.resource;
    case Kind::Font:
        return LLF::FontsManager::GetInstance().Find(h.key) == h.resource;
    case Kind::Sound:
        return LLF::SoundSystem::GetInstance().FindSound(h.key) == h.resource;
    case Kind::Music:
        return LLF::SoundSystem::GetInstance().FindMusic(h.key) == h.resource;
    }
    // Reached only for a Kind value outside the enum.
    return false;
}

size_t AssetsLoader::GetPendingCount() const {
    LLF::MutexLock guard(queueLock_);
    return pending_.size();
}

// Called from worker threads, where several picture decoders may hold at once. The upload entry
// copies the Held just added, key included, so DeliverPending can check registration later.
void AssetsLoader::Hold(Kind kind, const WString& key, void* resource, bool upload) {
    LLF::MutexLock guard(queueLock_);
    held_.push_back(Held{kind, key, resource});
    if (upload) {
        Pending p;
        p.upload = held_.back();
        pending_.push_back(std::move(p));
    }
}

void AssetsLoader::Queue(AssetsLoaderMsg code, int processed, int total, int index) {
    LLF::MutexLock guard(queueLock_);
    QueueLocked(code, processed, total, index);
}

void AssetsLoader::QueueLocked(AssetsLoaderMsg code, int processed, int total, int index) {
    Pending p;
    p.hasMessage = true;
    // The group index, or the group count for the final message, travels as decimal text: index 2
    // becomes "2".
    p.message = LLF::Message(static_cast<LLF::MessageSender*>(this), code, 0, processed, total,
                             LLF::W(std::to_string(index)));
    pending_.push_back(std::move(p));
}

size_t AssetsLoader::DeliverPending() {
    std::vector<Pending> batch;
    {
        LLF::MutexLock guard(queueLock_);
        // Swapping under the lock lets workers keep queueing while this batch runs. Entries queued
        // meanwhile wait for the next call.
        batch.swap(pending_);
    }
    size_t sent = 0;
    for (Pending& p : batch) {
        if (!p.hasMessage) {
            // The picture may have been released since it was decoded (UnloadGroups, or another
            // owner): only a still-registered one is uploaded.
            if (!StillRegistered(p.upload))
                continue;
            // Sounds and musics are held without an upload entry, so only Image and Font arrive
            // here.
            if (p.upload.kind == Kind::Image)
                static_cast<LLF::Image*>(p.upload.resource)->Update(0, 0, true);
            else if (p.upload.kind == Kind::Font)
                static_cast<LLF::Font*>(p.upload.resource)->GetImage().Update(0, 0, true);
            continue;
        }
        Send(p.message);
        ++sent;
    }
    return sent;
}

bool AssetsLoader::LoadNow() {
    // A refused Start returns false without waiting. Wait has to come first so the final message
    // is already queued when DeliverPending runs, and HasFailed then reflects the run just joined.
    if (!Start())
        return false;
    Wait();
    DeliverPending();
    return !HasFailed();
}

intptr_t AssetsLoader::Run(void*) {
    // With no groups nothing is logged or queued, and failed_ keeps the value of the previous run.
    if (groups_.empty())
        return 0;
    Log& log = Log::GetInstance();
    log.PrintLine(u"Entering loading assets thread ...");
    struct Job {
        const XmlElement* element;
        int group;
    };
    std::vector<Job> jobs;
    for (size_t g = 0; g < groups_.size(); ++g)
        for (const XmlElement* child : groups_[g]->Children())
            if (IsAsset(child))
                jobs.push_back(Job{child, int(g)});
    // Biggest files first, so the threads finish together instead of one decoding a large
    // picture alone at the end (list order among equals; a missing file counts as empty).
    {
        std::vector<std::pair<int64_t, Job>> sized;
        for (const Job& job : jobs)
            sized.emplace_back(LLF::OS_FileSize(Text(*job.element, u"src")), job);
        std::stable_sort(sized.begin(), sized.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (size_t i = 0; i < jobs.size(); ++i)
            jobs[i] = sized[i].second;
    }
    // total counts every non-comment child. An element with an unknown name loads nothing but
    // still sends a progress message.
    const int total = int(jobs.size());
    log.Print("Resources assets for loading: %d", int(groups_.size()));
    log.Print("Resources total count for loading: %d", total);
    failed_ = false;

    // Pictures decode on every core: this thread and helpers take the next asset in turn. Fonts,
    // sounds and musics load one at a time, as their managers expect.
    std::atomic<size_t> next{0};
    std::atomic<bool> stopped{false};
    int processed = 0; // guarded by queueLock_, so progress messages count up in order
    LLF::Mutex serialLock;
    // Every thread runs this loop. The atomic post-increment gives each claimed index to exactly
    // one thread.
    auto work = [&] {
        for (;;) {
            // Checked before each claim, so a stop lets the current asset finish but takes no new
            // one.
            if (StopRequested()) {
                stopped = true;
                return;
            }
            const size_t i = next++;
            if (i >= jobs.size())
                return;
            const XmlElement& element = *jobs[i].element;
            const LLF::WStringView name = element.GetName();
            bool loaded = true;
            if (name == u"image") {
                // Images run outside serialLock, so several decode at once.
                loaded = LoadImageAsset(element);
            } else {
                LLF::MutexLock guard(serialLock);
                if (name == u"font")
                    loaded = LoadFontAsset(element);
                else if (name == u"music")
                    loaded = LoadMusicAsset(element);
                else if (name == u"sound")
                    loaded = LoadSoundAsset(element);
            }
            // An unknown element name leaves loaded true, so it never marks the run failed.
            if (!loaded)
                failed_ = true;
            LLF::MutexLock guard(queueLock_);
            // Incrementing and queueing under one lock makes the messages carry 1, 2, 3… in queue
            // order even when assets finish out of order.
            QueueLocked(AssetsLoaderMsg::Progress, ++processed, total, jobs[i].group);
        }
    };
    const unsigned wanted = decodeThreads_ > 0 ? decodeThreads_ : std::thread::hardware_concurrency();
    // Example: decodeThreads_ 0 on a 16-core machine gives 16, clamped to 8, so ForkJoin is asked
    // for 7 helpers. With 3 jobs it is asked for 3, and with none, 0. A hardware_concurrency of 0
    // is lifted to 1 by the clamp.
    const unsigned threads = std::clamp(wanted, 1u, kMaxDecodeThreads);
    LLF::WorkerPool::Shared().ForkJoin(unsigned(std::min<size_t>(threads - 1, jobs.size())), work);
    // A stopped run queues no final message and returns 1.
    if (stopped) {
        log.PrintLine(u"Loading thread stopped.");
        return 1;
    }
    log.PrintLine(u"Resources loading complete.");
    // The final message carries total twice and the group count as its text.
    Queue(failed_ ? AssetsLoaderMsg::Failed : AssetsLoaderMsg::Loaded, total, total, int(groups_.size()));
    log.PrintLine(u"Loading thread complete.");
    return 0;
}

bool AssetsLoader::LoadImageAsset(const XmlElement& element) {
    const WString name = Text(element, u"name"), src = Text(element, u"src");
    // Decoded here, uploaded on the main thread by DeliverPending.
    LLF::Image* image = LLF::ImagesManager::GetInstance().LoadImage(src, name, false, true);
    if (!image)
        return false;
    const int cells = element.GetAttribute(u"cells", 1).GetInt();
    const int loops = element.GetAttribute(u"loops", 1).GetInt();
    // Zero or negative values become 0. cells="-3" sets 0, while an absent attribute sets 1.
    image->SetCells(unsigned(cells > 0 ? cells : 0), true);
    image->SetLoops(unsigned(loops > 0 ? loops : 0), true);
    Hold(Kind::Image, KeyOf(name, src), image, true);
    return true;
}

bool AssetsLoader::LoadFontAsset(const XmlElement& element) {
    const WString name = Text(element, u"name"), src = Text(element, u"src");
    const WString charset(element.GetAttribute(u"charset", WString(kDefaultFontCharset)).GetValue());
    // Height 14 when the attribute is absent.
    const int height = element.GetAttribute(u"height", 14).GetInt();
    LLF::Font* font =
        LLF::FontsManager::GetInstance().LoadFont(src, height, charset, name, false, true, LLF::Point(2, 2));
    if (!font)
        return false;
    Hold(Kind::Font, KeyOf(name, src), font, true);
    return true;
}

bool AssetsLoader::LoadSoundAsset(const XmlElement& element) {
    const WString name = Text(element, u"name"), src = Text(element, u"src");
    // looped defaults to false, and volume and volumeKoeff to 100, when absent.
    LLF::Sound* sound = LLF::SoundSystem::GetInstance().LoadSound(
        src, element.GetAttribute(u"looped", false).GetBool(),
        element.GetAttribute(u"volume", 100.0f).GetFloat(),
        element.GetAttribute(u"volumeKoeff", 100.0f).GetFloat(), name);
    if (!sound)
        return false;
    // Sounds and musics hold a reference but queue no upload.
    Hold(Kind::Sound, KeyOf(name, src), sound, false);
    return true;
}

bool AssetsLoader::LoadMusicAsset(const XmlElement& element) {
    const WString name = Text(element, u"name"), src = Text(element, u"src");
    LLF::Music* music = LLF::SoundSystem::GetInstance().LoadMusic(
        src, element.GetAttribute(u"looped", false).GetBool(),
        element.GetAttribute(u"volume", 100.0f).GetFloat(),
        element.GetAttribute(u"volumeKoeff", 100.0f).GetFloat(), name);
    if (!music)
        return false;
    Hold(Kind::Music, KeyOf(name, src), music, false);
    return true;
}

} // namespace HLF
