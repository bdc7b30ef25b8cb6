/*
 * Implements the part shared by every image codec. Loading reads the rest of an open file into
 * memory and passes the bytes to the codec's Decode. Saving asks EncodeImage for bytes while
 * holding the image's canvas lock, then writes them with SaveFileAtomic. The two-argument Load and
 * Encode report failures through an out-parameter and turn any std::exception into a message
 * naming LibraryName. LoadFile, Load(File&) and Save store their message as the last error,
 * guarded by errorLock_ because one codec may serve several threads.
 */
#include "engine/graphics/ImageCodec.h"

#include "engine/core/File.h"
#include "engine/core/Strings.h"

#include <algorithm>
#include <new>
#include <string>

namespace LLF {

ImageCodec::ImageCodec() {
    description_ = u"Abstract ImageCodec class";
    shortDescription_ = u"ImageCodec class";
}

WString ImageCodec::GetLastError() const {
    MutexLock guard(errorLock_);
    return lastError_;
}

void ImageCodec::SetLastError(const WString& error) {
    MutexLock guard(errorLock_);
    lastError_ = error;
}

// Reads size minus position bytes: 5 bytes for a 10-byte file at position 5. A short read shrinks
// the vector to what arrived, and a position at or past the end gives an empty vector. The result
// is always true.
bool ReadRestOfFile(File& file, std::vector<uint8_t>& out) {
    out.clear();
    int64_t left = file.GetSize() - file.Tell();
    if (left <= 0)
        return true;
    out.resize(size_t(left));
    size_t got = file.Read(out.data(), out.size());
    out.resize(got);
    return true;
}

// Reads as many bytes as the longest signature (fewer near the end of the file), then seeks back.
// A signature longer than what could be read never matches.
bool PeekSignature(File& file, std::initializer_list<std::string_view> signatures) {
    size_t longest = 0;
    for (std::string_view s : signatures)
        longest = std::max(longest, s.size());
    const int64_t pos = file.Tell();
    std::string head(longest, '\0');
    head.resize(file.Read(head.data(), head.size()));
    file.Seek(SeekOrigin::Start, pos);
    for (std::string_view s : signatures)
        if (std::string_view(head).starts_with(s))
            return true;
    return false;
}

Image* ImageCodec::LoadFile(const WString& path) {
    File file;
    if (!file.OpenExisting(path, FileOperations::Read)) {
        SetLastError(u"Can't open file " + path);
        return nullptr;
    }
    Image* image = Load(file);
    file.Close();
    return image;
}

Image* ImageCodec::Load(File& file) {
    WString error;
    Image* image = Load(file, error);
    if (!image)
        SetLastError(error);
    return image;
}

Image* ImageCodec::Load(File& file, WString& error) {
    // The name is taken before anything is read, so every message can carry it.
    const WString name = file.GetFilename();
    try {
        std::vector<uint8_t> data;
        ReadRestOfFile(file, data);
        Image* image = Decode(data.data(), data.size(), name, error);
        // A codec that fails without giving a reason gets this generic one, so callers always
        // receive a non-empty error with a null image.
        if (!image && error.empty())
            error = u"Can't decode image file. Filename: " + name;
        return image;
    } catch (const std::exception&) {
        error = u"Exception caught inside of " + W(LibraryName()) + u". Filename: " + name;
    }
    return nullptr;
}

bool ImageCodec::Encode(const Image& image, const WString& name, std::vector<uint8_t>& out, WString& error) {
    out.clear();
    try {
        // BytesPerPixel gives 0 for any value other than the two known formats, so EncodeImage
        // only ever sees those formats.
        if (!BytesPerPixel(image.GetFormat())) {
            error = u"Image format is not supported. Filename: " + name;
            return false;
        }
        // Holding the lock keeps other pixel operations, which take the same lock, from changing
        // the picture while the codec reads it.
        CanvasLock guard(image.GetMutex());
        return EncodeImage(image, name, out, error);
    } catch (const std::exception&) {
        error = u"Exception caught inside of " + W(LibraryName()) + u". Filename: " + name;
    }
    // Discards any bytes an encoder wrote before it threw.
    out.clear();
    return false;
}

// The default for codecs that only decode: saving always fails with this message.
bool ImageCodec::EncodeImage(const Image&, const WString& name, std::vector<uint8_t>&, WString& error) {
    error = u"Saving is not supported by the " + GetShortDescription() + u". Filename: " + name;
    return false;
}

// The whole file is encoded in memory before the path is touched, so an encoding failure leaves
// any existing file as it was.
bool ImageCodec::Save(const Image& image, const WString& path) {
    std::vector<uint8_t> bytes;
    WString error;
    if (!Encode(image, path, bytes, error)) {
        SetLastError(error);
        return false;
    }
    if (!SaveFileAtomic(path, bytes.data(), bytes.size())) {
        SetLastError(u"Can't write data to file " + path);
        return false;
    }
    return true;
}

} // namespace LLF
