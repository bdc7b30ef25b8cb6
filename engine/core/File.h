#pragma once
#include "engine/core/NativeFile.h"
#include "engine/core/Object.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace LLF {

// Whether Open makes the file (emptying one that exists) or opens one that exists.
enum class FileOpenType { New, OpenExisting };

// A binary file: a disk file or a read/write window over a block of memory the file does not own.
class File : public Object {
    LLF_OBJECT(File, Object)
public:
    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() override;

    virtual bool IsOpen() const;
    [[nodiscard]] virtual bool OpenMemory(const void* block, size_t size,
                                          FileOperations operations = FileOperations::Read);
    // FileOperations::ReadWrite first creates the missing folders of the path. Data paths may use '\'.
    [[nodiscard]] virtual bool Open(const WString& path, FileOperations operations, FileOpenType openType);
    [[nodiscard]] bool OpenExisting(const WString& path, FileOperations operations) {
        return Open(path, operations, FileOpenType::OpenExisting);
    }
    virtual void Close();
    virtual bool IsEOF() const;
    virtual int64_t Tell() const;
    // From the end the offset counts backwards in memory mode. A target outside [0, size] is
    // refused in memory mode and leaves the position alone; so is an origin that is none of the three.
    virtual bool Seek(SeekOrigin origin, int64_t offset);
    virtual size_t Read(void* buffer, size_t count);
    // Reads the whole file from its start.
    virtual size_t ReadAll(std::vector<uint8_t>& out);
    virtual size_t Write(const void* buffer, size_t count);
    virtual void Flush();
    virtual WString Describe() const;
    int64_t GetSize() const;

    const WString& GetFilename() const { return filename_; }
    bool IsMemory() const { return isMemory_; }

protected:
    WString filename_;
    FileOpenType fileOpenType_ = FileOpenType::OpenExisting;
    FileOperations fileOperations_ = FileOperations::ReadWrite;

private:
    bool isMemory_ = false;
    uint8_t* memoryBase_ = nullptr;
    size_t memoryPos_ = 0;
    size_t memorySize_ = 0;
    NativeFile native_;
};

enum class TextEncoding {
    ANSI = 0,
    UTF8 = 1,
    UTF16BE = 2,
    UTF16LE = 3,
    UTF32BE = 4,
    UTF32LE = 5,
    SCSU = 6,
    UTF7 = 7,
    UTFEBCDIC = 8,
    BOCU1 = 9,
};

// Looks at the first bytes (at most 5 are used) and returns the encoding and the mark length.
TextEncoding DetectEncoding(const uint8_t* data, size_t size, size_t* markLength);
// Decodes text of a readable encoding (0-3). False for the others. A malformed UTF-8 sequence
// decodes as U+FFFD; `malformed` counts them.
bool DecodeText(const uint8_t* data, size_t size, TextEncoding encoding, WString& out,
                size_t* malformed = nullptr);
// Decodes the whole of a text file: the byte-order mark gives the encoding, else Windows-1252.
// Malformed UTF-8 sequences become U+FFFD with one warning naming `source`; an encoding that cannot
// be read gives false with one error line. `encoding`, when given, receives the encoding found.
[[nodiscard]] bool DecodeTextFile(const uint8_t* bytes, size_t size, std::string_view source, WString& text,
                                  TextEncoding* encoding = nullptr);
// Encodes text in a writable encoding (0-3), without mark. False for the others.
bool EncodeText(const WString& text, TextEncoding encoding, std::vector<uint8_t>& out);
// The byte-order mark written for a writable encoding (empty for ANSI).
std::vector<uint8_t> EncodingMark(TextEncoding encoding);

// Replaces a file atomically: the bytes go to a temporary file in the same folder, which is
// flushed, synced and renamed over the target; the previous version is kept as "<name>.bak".
// On failure the old file is untouched and false is returned.
[[nodiscard]] bool SaveFileAtomic(const WString& path, const void* data, size_t size);

// A file of text with byte-order-mark detection: ANSI (Windows-1252), UTF-8, UTF-16 LE/BE.
class TextFile : public File {
    LLF_OBJECT(TextFile, File)
public:
    bool IsOpen() const override { return File::IsOpen(); }
    void Close() override { File::Close(); }

    [[nodiscard]] virtual bool LoadText(const WString& path, WString& text);
    // Atomic: a failed save leaves the old file as it was.
    [[nodiscard]] virtual bool SaveText(const WString& path, const WString& text,
                                        TextEncoding encoding = TextEncoding::UTF8);
    [[nodiscard]] virtual bool OpenMemoryText(const void* block, size_t size);
    [[nodiscard]] virtual bool OpenText(const WString& path, TextEncoding encoding, FileOperations operations,
                                        FileOpenType openType);
    virtual bool ReadText(WString& text);
    virtual bool WriteText(const WString& text);

    TextEncoding GetEncoding() const { return encoding_; }

private:
    // Reads the encoding from the byte-order mark at the start and moves past the mark.
    void ReadMark();

    TextEncoding encoding_ = TextEncoding::UTF8;
};

} // namespace LLF
