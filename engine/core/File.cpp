/*
 * Provides one file interface over either an operating-system file or a caller's memory block,
 * plus byte-order-mark detection, text decoding and encoding, atomic saves and a text file built
 * on them. Memory mode only tracks a base pointer, position and size; Close forgets the block
 * without freeing it. Native mode forwards each call to native_. TextFile, when opening an
 * existing file or memory block, reads the mark, positions just after it and decodes the rest in
 * the detected encoding; when creating a file it writes the chosen encoding's mark first.
 */
#include "engine/core/File.h"

#include "engine/core/Log.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"

#include <algorithm>
#include <cstring>

namespace LLF {

namespace {
// Creates the missing folders on the way to a file.
void CreateFoldersOf(const WString& path) {
    WString norm = NormalizePath(path);
    // Everything up to and including the last '/' is the folder part; a bare name with no slash
    // creates nothing.
    size_t slash = norm.rfind(u'/');
    if (slash != WString::npos)
        OS_CreateDirTree(norm.substr(0, slash + 1));
}
} // namespace

File::~File() {
    // Releases the native handle or forgets the memory block.
    File::Close();
}

bool File::IsOpen() const {
    // A memory file counts as open only with a non-null base and a non-zero size, which OpenMemory
    // enforces.
    if (isMemory_)
        return memoryBase_ != nullptr && memorySize_ != 0;
    return native_.IsOpen();
}

bool File::OpenMemory(const void* block, size_t size, FileOperations operations) {
    // Any previous file or block is dropped first, so a refused block leaves the object closed.
    Close();
    if (!block || size == 0)
        return false;
    isMemory_ = true;
    // The const is cast away so that Write can change the block, which it does only when the block
    // was opened ReadWrite.
    memoryBase_ = static_cast<uint8_t*>(const_cast<void*>(block));
    memoryPos_ = 0;
    memorySize_ = size;
    filename_ = u"MemoryFile";
    fileOpenType_ = FileOpenType::OpenExisting;
    fileOperations_ = operations;
    return true;
}

bool File::Open(const WString& path, FileOperations operations, FileOpenType openType) {
    Close();
    const bool create = openType == FileOpenType::New;
    const bool write = operations == FileOperations::ReadWrite;
    // Folders are created only for read-write opens, so a read-only open of a missing path simply
    // fails.
    if (write)
        CreateFoldersOf(path);
    if (!native_.Open(ToNativePath(path, !create), operations, create))
        return false;
    // State is recorded only after the native open succeeds; on failure the object stays closed
    // from the Close above.
    isMemory_ = false;
    filename_ = path;
    fileOpenType_ = openType;
    fileOperations_ = operations;
    return true;
}

void File::Close() {
    if (isMemory_) {
        memoryBase_ = nullptr;
        memoryPos_ = 0;
        memorySize_ = 0;
        isMemory_ = false;
        filename_.clear();
        return;
    }
    // filename_ is cleared only when a native file was actually open.
    if (native_.IsOpen()) {
        native_.Close();
        filename_.clear();
    }
}

bool File::IsEOF() const {
    // Memory reads stop at the size, so the position can reach but never pass it.
    return Tell() == GetSize();
}

int64_t File::Tell() const {
    if (isMemory_)
        return int64_t(memoryPos_);
    return native_.Tell();
}

int64_t File::GetSize() const {
    if (isMemory_)
        return int64_t(memorySize_);
    return native_.Size();
}

bool File::Seek(SeekOrigin origin, int64_t offset) {
    if (origin != SeekOrigin::Start && origin != SeekOrigin::Current && origin != SeekOrigin::End)
        return false;
    if (isMemory_) {
        int64_t size = int64_t(memorySize_);
        int64_t target;
        if (origin == SeekOrigin::Start)
            target = offset;
        else if (origin == SeekOrigin::Current)
            target = int64_t(memoryPos_) + offset;
        else
            target = size - offset;
        // Targets outside 0..size are refused and leave the position unchanged; seeking exactly to
        // size is allowed and makes IsEOF true.
        if (target < 0 || target > size)
            return false;
        memoryPos_ = size_t(target);
        return true;
    }
    return native_.Seek(origin, offset);
}

size_t File::Read(void* buffer, size_t count) {
    if (!buffer || count == 0)
        return 0;
    if (isMemory_) {
        if (!memoryBase_)
            return 0;
        // Reads are clamped to what remains: size 10, position 8 and count 5 copy 2 bytes and
        // return 2.
        size_t n = std::min(count, memorySize_ - memoryPos_);
        std::memcpy(buffer, memoryBase_ + memoryPos_, n);
        memoryPos_ += n;
        return n;
    }
    return native_.Read(buffer, count);
}

size_t File::ReadAll(std::vector<uint8_t>& out) {
    out.clear();
    int64_t size = GetSize();
    // An empty or unsizable file, or a failed rewind, yields an empty vector; otherwise reading
    // always starts from the beginning, whatever the current position.
    if (size <= 0 || !Seek(SeekOrigin::Start, 0))
        return 0;
    out.resize(size_t(size));
    size_t n = Read(out.data(), out.size());
    // Shrinks to the bytes actually read in case the read came up short.
    out.resize(n);
    return n;
}

size_t File::Write(const void* buffer, size_t count) {
    if (!buffer || count == 0)
        return 0;
    if (isMemory_) {
        // Memory writes need ReadWrite and never grow the block: like reads, they are clamped to
        // the remaining space.
        if (!memoryBase_ || fileOperations_ != FileOperations::ReadWrite)
            return 0;
        size_t n = std::min(count, memorySize_ - memoryPos_);
        std::memcpy(memoryBase_ + memoryPos_, buffer, n);
        memoryPos_ += n;
        return n;
    }
    return native_.Write(buffer, count);
}

void File::Flush() {
    if (!isMemory_)
        native_.Sync();
}

WString File::Describe() const {
    return u"File: _filename=" + filename_ +
           (fileOpenType_ == FileOpenType::New ? u" _fileOpenType=FILEOPEN_NEW"
                                               : u" _fileOpenType=FILEOPEN_OPENEXISTING") +
           (fileOperations_ == FileOperations::Read ? u" _fileOperations=FILEOPS_READ"
                                                    : u" _fileOperations=FILEOPS_READ_WRITE");
}

// ---------------------------------------------------------------------------------------------
// Encodings

TextEncoding DetectEncoding(const uint8_t* d, size_t n, size_t* markLength) {
    // Reports the mark length alongside the encoding when the caller asked for it.
    auto result = [&](TextEncoding e, size_t len) {
        if (markLength)
            *markLength = len;
        return e;
    };
    if (n >= 4 && d[0] == 0x2B && d[1] == 0x2F && d[2] == 0x76 &&
        (d[3] == 0x38 || d[3] == 0x39 || d[3] == 0x2B || d[3] == 0x2F))
        return result(TextEncoding::UTF7, 4);
    // Four-byte marks are tested before two-byte ones because the UTF-32LE mark FF FE 00 00 begins
    // with the UTF-16LE mark FF FE.
    if (n >= 5) {
        if (d[0] == 0x00 && d[1] == 0x00 && d[2] == 0xFE && d[3] == 0xFF)
            return result(TextEncoding::UTF32BE, 4);
        if (d[0] == 0xFF && d[1] == 0xFE && d[2] == 0x00 && d[3] == 0x00)
            return result(TextEncoding::UTF32LE, 4);
        if (d[0] == 0xDD && d[1] == 0x73 && d[2] == 0x66 && d[3] == 0x73)
            return result(TextEncoding::UTFEBCDIC, 4);
    }
    if (n >= 4) {
        if (d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF)
            return result(TextEncoding::UTF8, 3);
        if (d[0] == 0x0E && d[1] == 0xFE && d[2] == 0xFF)
            return result(TextEncoding::SCSU, 3);
        if (d[0] == 0xFB && d[1] == 0xEE && d[2] == 0x28)
            return result(TextEncoding::BOCU1, 3);
    }
    if (n >= 3) {
        if (d[0] == 0xFE && d[1] == 0xFF)
            return result(TextEncoding::UTF16BE, 2);
        if (d[0] == 0xFF && d[1] == 0xFE)
            return result(TextEncoding::UTF16LE, 2);
    }
    // No recognised mark: the text is treated as ANSI and nothing is skipped.
    return result(TextEncoding::ANSI, 0);
}

// Only ANSI, UTF-8 and the two UTF-16 orders are decoded; the other detectable encodings fall to
// the default and return false.
bool DecodeText(const uint8_t* data, size_t size, TextEncoding encoding, WString& out, size_t* malformed) {
    if (malformed)
        *malformed = 0;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    switch (encoding) {
    case TextEncoding::ANSI:
        out = FromCp1252(bytes);
        return true;
    case TextEncoding::UTF8:
        out = FromUtf8(bytes, malformed);
        return true;
    case TextEncoding::UTF16BE:
    case TextEncoding::UTF16LE: {
        WString s;
        // An odd trailing byte is dropped: 5 bytes give 2 units. Surrogate pairs pass through as
        // two units.
        s.resize(size / 2);
        for (size_t i = 0; i < s.size(); ++i) {
            uint8_t a = data[2 * i], b = data[2 * i + 1];
            // Little-endian puts the low byte first: bytes 41 00 give 0x0041.
            s[i] = encoding == TextEncoding::UTF16LE ? char16_t(a | (b << 8)) : char16_t((a << 8) | b);
        }
        out = std::move(s);
        return true;
    }
    default:
        return false;
    }
}

namespace {
void WarnMalformed(size_t count, std::string_view source) {
    if (count)
        Log::GetInstance().Print("Warning: %zu malformed UTF-8 sequence(s) replaced while reading %.*s",
                                 count, int(source.size()), source.data());
}
} // namespace

bool DecodeTextFile(const uint8_t* bytes, size_t size, std::string_view source, WString& text,
                    TextEncoding* encoding) {
    size_t mark = 0;
    const TextEncoding found = DetectEncoding(bytes, size, &mark);
    // The detected encoding is reported even when decoding then fails.
    if (encoding)
        *encoding = found;
    size_t bad = 0;
    // Decoding starts after the mark, so the mark never appears in the text.
    if (!DecodeText(bytes + mark, size - mark, found, text, &bad)) {
        Log::GetInstance().Print("Error: %.*s is in a text encoding that cannot be read (%d).",
                                 int(source.size()), source.data(), int(found));
        return false;
    }
    WarnMalformed(bad, source);
    return true;
}

bool EncodeText(const WString& text, TextEncoding encoding, std::vector<uint8_t>& out) {
    out.clear();
    switch (encoding) {
    case TextEncoding::ANSI: {
        std::string s = ToCp1252(text);
        out.assign(s.begin(), s.end());
        return true;
    }
    case TextEncoding::UTF8: {
        std::string s = ToUtf8(text);
        out.assign(s.begin(), s.end());
        return true;
    }
    case TextEncoding::UTF16BE:
    case TextEncoding::UTF16LE:
        out.reserve(text.size() * 2);
        for (char16_t c : text) {
            // Each unit splits into a high and a low byte; little-endian writes the low byte
            // first, so u'A' becomes 41 00.
            uint8_t hi = uint8_t(c >> 8), lo = uint8_t(c & 0xFF);
            if (encoding == TextEncoding::UTF16LE) {
                out.push_back(lo);
                out.push_back(hi);
            } else {
                out.push_back(hi);
                out.push_back(lo);
            }
        }
        return true;
    default:
        return false;
    }
}

std::vector<uint8_t> EncodingMark(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::UTF8:
        return {0xEF, 0xBB, 0xBF};
    case TextEncoding::UTF16BE:
        return {0xFE, 0xFF};
    case TextEncoding::UTF16LE:
        return {0xFF, 0xFE};
    // Encodings without a written mark, ANSI included, get an empty prefix.
    default:
        return {};
    }
}

bool SaveFileAtomic(const WString& path, const void* data, size_t size) {
    CreateFoldersOf(path);
    // The folders are created before the write.
    return ReplaceFileAtomic(ToNativePath(path, true), data, size);
}

// ---------------------------------------------------------------------------------------------
// TextFile

bool TextFile::LoadText(const WString& path, WString& text) {
    File in;
    if (!in.Open(path, FileOperations::Read, FileOpenType::OpenExisting))
        return false;
    std::vector<uint8_t> bytes;
    // The read's count is not checked: an empty or failed read gives no bytes, which detect as
    // ANSI.
    in.ReadAll(bytes);
    in.Close();
    WString decoded;
    TextEncoding enc = TextEncoding::ANSI;
    if (!DecodeTextFile(bytes.data(), bytes.size(), ToUtf8(path), decoded, &enc))
        return false; // an encoding we cannot read: reported, the text is left alone
    // encoding_ and the caller's text change only when decoding succeeded.
    encoding_ = enc;
    text = std::move(decoded);
    return true;
}

bool TextFile::SaveText(const WString& path, const WString& text, TextEncoding encoding) {
    // Encodings outside the enum's span from ANSI to UTF16LE are refused before anything is
    // written.
    if (encoding < TextEncoding::ANSI || encoding > TextEncoding::UTF16LE)
        return false;
    // The mark goes first, then the encoded body, and the whole buffer is saved in one call.
    std::vector<uint8_t> bytes = EncodingMark(encoding);
    std::vector<uint8_t> body;
    EncodeText(text, encoding, body);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return SaveFileAtomic(path, bytes.data(), bytes.size());
}

bool TextFile::OpenMemoryText(const void* block, size_t size) {
    // Memory text is always opened read-only.
    if (!OpenMemory(block, size, FileOperations::Read))
        return false;
    ReadMark();
    return true;
}

bool TextFile::OpenText(const WString& path, TextEncoding encoding, FileOperations operations,
                        FileOpenType openType) {
    if (openType == FileOpenType::New) {
        if (encoding < TextEncoding::ANSI || encoding > TextEncoding::UTF16LE)
            return false;
        if (!Open(path, operations, openType))
            return false;
        encoding_ = encoding;
        std::vector<uint8_t> mark = EncodingMark(encoding_);
        // A short write of the mark closes the file and fails, so a new text file is never left
        // open without its mark.
        if (!mark.empty() && Write(mark.data(), mark.size()) != mark.size()) {
            Close();
            return false;
        }
        return true;
    }
    // For an existing file the encoding argument is ignored; ReadMark takes the encoding from the
    // file's own mark.
    if (!Open(path, operations, openType))
        return false;
    ReadMark();
    return true;
}

void TextFile::ReadMark() {
    // Five bytes cover every length test in DetectEncoding, the longest being the five-byte
    // minimum for the four-byte marks.
    uint8_t head[5];
    size_t n = Read(head, sizeof head);
    size_t mark = 0;
    encoding_ = DetectEncoding(head, n, &mark);
    // Rewinds to just after the mark: a UTF-8 file seeks to 3, an unmarked file back to 0, so the
    // bytes sniffed here are read again as text.
    Seek(SeekOrigin::Start, int64_t(mark));
}

bool TextFile::ReadText(WString& text) {
    if (!IsOpen())
        return false;
    // Reads from the current position to the end; right after opening, that is everything but the
    // mark.
    int64_t left = GetSize() - Tell();
    if (left < 0)
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(left));
    // A short read fails the whole call and leaves text untouched.
    if (left > 0 && Read(bytes.data(), bytes.size()) != bytes.size())
        return false;
    size_t bad = 0;
    WString decoded;
    if (!DecodeText(bytes.data(), bytes.size(), encoding_, decoded, &bad))
        return false;
    WarnMalformed(bad, ToUtf8(GetFilename()));
    text = std::move(decoded);
    return true;
}

bool TextFile::WriteText(const WString& text) {
    std::vector<uint8_t> bytes;
    if (!EncodeText(text, encoding_, bytes))
        return false;
    // Empty encoded text succeeds without writing; otherwise the call succeeds only if every byte
    // was written.
    return bytes.empty() || Write(bytes.data(), bytes.size()) == bytes.size();
}

} // namespace LLF
