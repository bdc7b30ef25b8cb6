#pragma once
// Base of the image codecs: loading from an open file and saving to a path.
#include "engine/core/Codec.h"
#include "engine/core/Mutex.h"
#include "engine/graphics/Image.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace LLF {

class File;

class ImageCodec : public ICodec {
    LLF_OBJECT(ImageCodec, ICodec)
public:
    ImageCodec();

    // The last failure of this codec, e.g. "Not a valid png file. Filename: a.png".
    WString GetLastError() const override;

    // Opens the path (existing file, read-only) and loads it; "Can't open file <path>" on failure.
    [[nodiscard]] virtual Image* LoadFile(const WString& path);
    // Decodes the file from its current position; a new image owned by the caller, or null with
    // the reason in GetLastError.
    [[nodiscard]] virtual Image* Load(File& file);
    [[nodiscard]] virtual bool SaveFile(const Image& image, const WString& path) { return Save(image, path); }
    // Encodes the image and writes the file atomically (the old file is kept as "<path>.bak").
    [[nodiscard]] virtual bool Save(const Image& image, const WString& path);

    // Same as Load, with the failure reason returned to this caller alone (several threads may
    // load with one codec at once). Never throws.
    [[nodiscard]] Image* Load(File& file, WString& error);
    // The encoded file in memory; false with the reason when the codec cannot write this image
    // (or cannot write at all). `name` is used in messages. Never throws.
    [[nodiscard]] bool Encode(const Image& image, const WString& name, std::vector<uint8_t>& out,
                              WString& error);

protected:
    // The codec's own work. `name` is the file name for messages; `data` is the rest of the file.
    virtual Image* Decode(const uint8_t* data, size_t size, const WString& name, WString& error) = 0;
    virtual bool EncodeImage(const Image& image, const WString& name, std::vector<uint8_t>& out,
                             WString& error);
    // The name of the library for "Exception caught inside of <name>. Filename: ".
    virtual const char* LibraryName() const = 0;

    void SetLastError(const WString& error);

private:
    mutable Mutex errorLock_;
};

// Reads everything from the file's current position to its end.
bool ReadRestOfFile(File& file, std::vector<uint8_t>& out);
// True when the bytes at the file's current position start with one of the signatures; the
// position is left where it was.
bool PeekSignature(File& file, std::initializer_list<std::string_view> signatures);

} // namespace LLF
