/*
 * Loads, shares, saves and frees images by key, which is the given id or, when that is empty, the
 * path. A managed load first asks the registry (AddRef) for the key and decodes only on a miss.
 * Decoding runs outside the registry lock, and when two threads load the same key, Insert keeps
 * the image registered first. Codecs are chosen by CanHandle(path) among the registered ones that
 * are image codecs. Each load also looks for an "@2x" detail file beside the picture, which
 * UseDetail loads only while the output scale reaches kDetailScale.
 */
#include "engine/graphics/ImagesManager.h"

#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/core/OSUtils.h"
#include "engine/graphics/ImageCodec.h"

namespace LLF {

namespace {

Log& TheLog() {
    return Log::GetInstance();
}

// The image codecs among the registered ones, in order; others are reported and skipped.
std::vector<ImageCodec*> ImageCodecs(const std::vector<ICodec*>& codecs) {
    std::vector<ImageCodec*> out;
    for (ICodec* codec : codecs) {
        // IsKindOf is checked before the static_cast, so only objects that report ImageCodec are
        // downcast.
        if (!codec->IsKindOf("ImageCodec")) {
            TheLog().PrintLine(u"Warning: Not ImageCodec is registered in ImagesManager codecs list.\r\n" +
                               codec->Dump());
            continue;
        }
        out.push_back(static_cast<ImageCodec*>(codec));
    }
    return out;
}

} // namespace

// Deletes whatever is still registered, with no leak report. CleanupEverything is the variant that
// reports.
ImagesManager::~ImagesManager() {
    for (auto& [id, entry] : TakeAll())
        delete entry.resource;
}

WString ImagesManager::Dump() const {
    MutexLock guard(mutex_);
    return u"ImagesManager class. Info:\r\nImages loaded: " + W(std::to_string(registry_.size())) +
           u"\r\nCodecs registered: " + W(std::to_string(codecs_.size())) +
           u"\r\nImages list(only ID's): \r\n" + ListEntries() + u"--- End of list.\r\n";
}

Image* ImagesManager::LoadImage(const WString& path, const WString& id, bool unmanaged, bool noUpload) {
    // A registered key needs no file at all.
    if (!unmanaged) {
        if (Image* shared = AddRef(id.empty() ? path : id))
            return shared;
    }
    File file;
    if (!file.OpenExisting(path, FileOperations::Read)) {
        TheLog().PrintLine(u"Error: LoadImage failed. Can't open image file. Filename: " + path +
                           u" Image ID: " + id);
        return nullptr;
    }
    Image* image = LoadImage(file, path, id, unmanaged, noUpload);
    file.Close();
    return image;
}

Image* ImagesManager::LoadImage(File& file, const WString& path, const WString& id, bool unmanaged,
                                bool noUpload) {
    const WString key = id.empty() ? path : id;
    if (!unmanaged) {
        if (Image* shared = AddRef(key))
            return shared;
    }
    // Decoding runs without the registry lock: the main thread keeps looking images up meanwhile.
    WString failure; // the last codec's reason, when one handled the extension but failed
    // Each codec starts from the position the file had on entry, so a codec that failed part-way
    // does not leave the next one mid-file.
    const int64_t start = file.Tell();
    for (ImageCodec* codec : ImageCodecs(GetCodecs())) {
        if (!codec->CanHandle(path))
            continue;
        file.Seek(SeekOrigin::Start, start);
        WString error;
        std::unique_ptr<Image> image(codec->Load(file, error));
        if (!image) {
            // Only the last failing codec's reason is kept, and Load always fills one. An empty
            // failure after the loop therefore means that no codec accepted the path.
            failure = error;
            continue;
        }
        const WString detailPath = DetailPath(path);
        if (!detailPath.empty() && OS_FileExists(detailPath)) {
            image->SetDetailPath(detailPath);
            UseDetail(*image);
        }
        if (!noUpload)
            image->Update(0, 0, true); // with its detail
        Image* result = image.get();
        if (!unmanaged) {
            Image* loser = nullptr;
            // Insert may return an image another thread registered under the same key. Ours then
            // comes back through loser and is deleted, and the caller gets the shared one.
            result = Insert(key, image.release(), &loser);
            delete loser; // another thread registered the same key first: share that one
        } else {
            // Unmanaged images stay out of the registry, and releasing the pointer leaves the
            // returned image with the caller.
            image.release();
        }
        TheLog().PrintLine(u"Image loaded \"" + path + u"\"");
        return result;
    }
    if (failure.empty())
        TheLog().PrintLine(
            u"Error: LoadImage failed. Corresponding codec was not found for this file format.\r\n"
            u"Filename: " +
            path + u"\r\nImage ID: " + key);
    else
        TheLog().PrintLine(u"Error: LoadImage failed. " + failure + u"\r\nImage ID: " + key);
    return nullptr;
}

WString ImagesManager::DetailPath(const WString& path) {
    const size_t slash = path.find_last_of(u"/\\");
    const size_t dot = path.find_last_of(u'.');
    if (dot == WString::npos || dot == 0 || (slash != WString::npos && dot < slash))
        return {};
    const WString stem = path.substr(0, dot);
    if (stem.size() >= 3 && stem.compare(stem.size() - 3, 3, u"@2x") == 0)
        return {}; // already the detail
    return stem + u"@2x" + path.substr(dot);
}

Image* ImagesManager::UseDetail(Image& image) {
    if (image.GetDetailPath().empty())
        return nullptr;
    // Below kDetailScale nothing is loaded and a loaded detail is freed. The path is kept, so a
    // later call at a higher scale can still load it.
    if (GetOutputScale() < kDetailScale) {
        if (image.GetDetail())
            image.SetDetail(nullptr); // its memory is worth more than keeping it for a later switch
        return nullptr;
    }
    if (Image* detail = image.GetDetail())
        return detail;
    // The path is cleared before loading so a failing file is tried only once. It is put back only
    // when the detail is accepted.
    const WString path = image.GetDetailPath();
    image.SetDetailPath({}); // tried once
    File file;
    std::unique_ptr<Image> detail;
    WString error = u"Can't open the file.";
    if (file.OpenExisting(path, FileOperations::Read))
        for (ImageCodec* codec : ImageCodecs(GetCodecs())) {
            if (!codec->CanHandle(path))
                continue;
            // Each codec reads the 2x file from its start.
            file.Seek(SeekOrigin::Start, 0);
            detail.reset(codec->Load(file, error));
            if (detail)
                break;
        }
    if (!detail) {
        TheLog().PrintLine(u"Warning: The 2x picture " + path + u" can't be loaded: " + error);
        return nullptr;
    }
    if (!image.SetDetail(std::move(detail))) {
        TheLog().PrintLine(u"Warning: The 2x picture " + path + u" is not twice the size of its picture.");
        return nullptr;
    }
    image.SetDetailPath(path);
    return image.GetDetail();
}

// Release reports whether the image is registered and under which key. It hands the image back
// only when its last reference is gone. A null or unregistered image gives false.
bool ImagesManager::FreeImage(Image* image) {
    if (!image)
        return false;
    WString id;
    bool found = false;
    int remaining = 0;
    Image* dead = Release(image, id, found, remaining);
    if (!found)
        return false;
    if (!dead) {
        TheLog().PrintLine(u"Image \"" + id + u"\" reference removed.");
        return true;
    }
    TheLog().PrintLine(u"Image \"" + id + u"\" deleted.");
    delete dead;
    return true;
}

bool ImagesManager::SaveImage(const Image* image, const WString& path) {
    if (!image) {
        TheLog().PrintLine(u"Error: SaveImage failed. No image given.\r\nFilename: " + path);
        return false;
    }
    // Only the first codec that accepts the path is tried. If it fails, the save ends without
    // trying later codecs.
    for (ImageCodec* codec : ImageCodecs(GetCodecs())) {
        if (!codec->CanHandle(path))
            continue;
        if (codec->SaveFile(*image, path)) {
            TheLog().PrintLine(u"Image saved \"" + path + u"\"");
            return true;
        }
        TheLog().PrintLine(u"Warning: SaveImage failed. Codec was not able to save. \r\nFilename: " + path +
                           u"\r\n" + image->Dump() + u"\r\nCodec: " + codec->Dump() + codec->GetLastError());
        return false;
    }
    TheLog().PrintLine(
        u"Error: SaveImage failed. Corresponding codec was not found for this file format.\r\nFilename: " +
        path + u"\r\n" + image->Dump());
    return false;
}

void ImagesManager::CleanupEverything(bool quiet) {
    // The report is printed before TakeAll empties the registry, so the dump still lists the ids
    // that were never freed.
    if (!quiet && GetCount() > 0) {
        TheLog().PrintLine(u"WARNING: Some images are not freed. Leaked images list follows:");
        TheLog().PrintLine(Dump());
    }
    for (auto& [id, entry] : TakeAll())
        delete entry.resource;
}

} // namespace LLF
