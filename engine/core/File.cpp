#include "engine/core/File.h"

#include "engine/core/Log.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LLF {

File::~File() { File::Close(); }

bool File::IsOpen() const {
    if (isMemory_)
        return memoryBase_ != nullptr && memorySize_ != 0;
    return fd_ >= 0;
}

bool File::OpenMemory(const void* block, size_t size, int operations) {
    Close();
    if (!block || size == 0)
        return false;
    isMemory_ = true;
    memoryBase_ = static_cast<uint8_t*>(const_cast<void*>(block));
    memoryPos_ = 0;
    memorySize_ = size;
    filename_ = u"MemoryFile";
    fileOpenType_ = FILEOPEN_OPENEXISTING;
    fileOperations_ = operations == FILEOPS_READ_WRITE ? FILEOPS_READ_WRITE : FILEOPS_READ;
    return true;
}

bool File::Open(const WString& path, int operations, int openType) {
    Close();
    const bool create = openType == FILEOPEN_NEW;
    const bool write = operations == FILEOPS_READ_WRITE;
    if (write) {
        WString norm = NormalizePath(path);
        size_t slash = norm.rfind(u'/');
        if (slash != WString::npos)
            OS_CreateDirTree(norm.substr(0, slash + 1));
    }
    std::string native = ToNativePath(path, !create);
    int flags = (write ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    if (create)
        flags |= O_CREAT | O_TRUNC;
    int fd = ::open(native.c_str(), flags, 0644);
    if (fd < 0)
        return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    isMemory_ = false;
    filename_ = path;
    fileOpenType_ = create ? FILEOPEN_NEW : FILEOPEN_OPENEXISTING;
    fileOperations_ = write ? FILEOPS_READ_WRITE : FILEOPS_READ;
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
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        filename_.clear();
    }
}

bool File::IsEOF() const { return Tell() == GetSize(); }

int64_t File::Tell() const {
    if (isMemory_)
        return int64_t(memoryPos_);
    if (fd_ < 0)
        return 0;
    off_t p = ::lseek(fd_, 0, SEEK_CUR);
    return p < 0 ? 0 : int64_t(p);
}

int64_t File::GetSize() const {
    if (isMemory_)
        return int64_t(memorySize_);
    if (fd_ < 0)
        return 0;
    struct stat st {};
    if (fstat(fd_, &st) != 0)
        return 0;
    return int64_t(st.st_size);
}

bool File::Seek(int origin, int64_t offset) {
    if (origin < 0 || origin > 2)
        return false;
    if (isMemory_) {
        int64_t size = int64_t(memorySize_);
        int64_t target;
        if (origin == SEEK_FROM_START)
            target = offset;
        else if (origin == SEEK_FROM_CURRENT)
            target = int64_t(memoryPos_) + offset;
        else
            target = size - offset;
        if (target < 0 || target > size)
            return false;
        memoryPos_ = size_t(target);
        return true;
    }
    if (fd_ < 0)
        return false;
    static const int kWhence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
    return ::lseek(fd_, off_t(offset), kWhence[origin]) >= 0;
}

size_t File::Read(void* buffer, size_t count) {
    if (!buffer || count == 0)
        return 0;
    if (isMemory_) {
        if (!memoryBase_)
            return 0;
        size_t n = std::min(count, memorySize_ - memoryPos_);
        std::memcpy(buffer, memoryBase_ + memoryPos_, n);
        memoryPos_ += n;
        return n;
    }
    if (fd_ < 0)
        return 0;
    size_t done = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (done < count) {
        ssize_t r = ::read(fd_, out + done, count - done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return 0;
        if (r == 0)
            break;
        done += size_t(r);
    }
    return done;
}

size_t File::ReadAll(std::vector<uint8_t>& out) {
    out.clear();
    int64_t size = GetSize();
    if (size <= 0 || !Seek(SEEK_FROM_START, 0))
        return 0;
    out.resize(size_t(size));
    size_t n = Read(out.data(), out.size());
    out.resize(n);
    return n;
}

size_t File::Write(const void* buffer, size_t count) {
    if (!buffer || count == 0)
        return 0;
    if (isMemory_) {
        if (!memoryBase_ || fileOperations_ != FILEOPS_READ_WRITE)
            return 0;
        size_t n = std::min(count, memorySize_ - memoryPos_);
        std::memcpy(memoryBase_ + memoryPos_, buffer, n);
        memoryPos_ += n;
        return n;
    }
    if (fd_ < 0)
        return 0;
    size_t done = 0;
    auto* in = static_cast<const uint8_t*>(buffer);
    while (done < count) {
        ssize_t w = ::write(fd_, in + done, count - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            break;
        done += size_t(w);
    }
    return done;
}

void File::Flush() {
    if (!isMemory_ && fd_ >= 0)
        ::fsync(fd_);
}

WString File::Describe() const {
    return u"File: _filename=" + filename_ +
           (fileOpenType_ == FILEOPEN_NEW ? u" _fileOpenType=FILEOPEN_NEW" : u" _fileOpenType=FILEOPEN_OPENEXISTING") +
           (fileOperations_ == FILEOPS_READ ? u" _fileOperations=FILEOPS_READ" : u" _fileOperations=FILEOPS_READ_WRITE");
}

// ---------------------------------------------------------------------------------------------
// Encodings

TextEncoding DetectEncoding(const uint8_t* d, size_t n, size_t* markLength) {
    auto result = [&](TextEncoding e, size_t len) {
        if (markLength)
            *markLength = len;
        return e;
    };
    if (n >= 4 && d[0] == 0x2B && d[1] == 0x2F && d[2] == 0x76 &&
        (d[3] == 0x38 || d[3] == 0x39 || d[3] == 0x2B || d[3] == 0x2F))
        return result(ENCODING_UTF7, 4);
    if (n >= 5) {
        if (d[0] == 0x00 && d[1] == 0x00 && d[2] == 0xFE && d[3] == 0xFF)
            return result(ENCODING_UTF32BE, 4);
        if (d[0] == 0xFF && d[1] == 0xFE && d[2] == 0x00 && d[3] == 0x00)
            return result(ENCODING_UTF32LE, 4);
        if (d[0] == 0xDD && d[1] == 0x73 && d[2] == 0x66 && d[3] == 0x73)
            return result(ENCODING_UTFEBCDIC, 4);
    }
    if (n >= 4) {
        if (d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF)
            return result(ENCODING_UTF8, 3);
        if (d[0] == 0x0E && d[1] == 0xFE && d[2] == 0xFF)
            return result(ENCODING_SCSU, 3);
        if (d[0] == 0xFB && d[1] == 0xEE && d[2] == 0x28)
            return result(ENCODING_BOCU1, 3);
    }
    if (n >= 3) {
        if (d[0] == 0xFE && d[1] == 0xFF)
            return result(ENCODING_UTF16BE, 2);
        if (d[0] == 0xFF && d[1] == 0xFE)
            return result(ENCODING_UTF16LE, 2);
    }
    return result(ENCODING_ANSI, 0);
}

bool DecodeText(const uint8_t* data, size_t size, TextEncoding encoding, WString& out, size_t* malformed) {
    if (malformed)
        *malformed = 0;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    switch (encoding) {
    case ENCODING_ANSI:
        out = FromCp1252(bytes);
        return true;
    case ENCODING_UTF8:
        out = FromUtf8(bytes, malformed);
        return true;
    case ENCODING_UTF16BE:
    case ENCODING_UTF16LE: {
        WString s;
        s.resize(size / 2);
        for (size_t i = 0; i < s.size(); ++i) {
            uint8_t a = data[2 * i], b = data[2 * i + 1];
            s[i] = encoding == ENCODING_UTF16LE ? char16_t(a | (b << 8)) : char16_t((a << 8) | b);
        }
        out = std::move(s);
        return true;
    }
    default:
        return false;
    }
}

bool EncodeText(const WString& text, TextEncoding encoding, std::vector<uint8_t>& out) {
    out.clear();
    switch (encoding) {
    case ENCODING_ANSI: {
        std::string s = ToCp1252(text);
        out.assign(s.begin(), s.end());
        return true;
    }
    case ENCODING_UTF8: {
        std::string s = ToUtf8(text);
        out.assign(s.begin(), s.end());
        return true;
    }
    case ENCODING_UTF16BE:
    case ENCODING_UTF16LE:
        out.reserve(text.size() * 2);
        for (char16_t c : text) {
            uint8_t hi = uint8_t(c >> 8), lo = uint8_t(c & 0xFF);
            if (encoding == ENCODING_UTF16LE) {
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
    case ENCODING_UTF8:
        return {0xEF, 0xBB, 0xBF};
    case ENCODING_UTF16BE:
        return {0xFE, 0xFF};
    case ENCODING_UTF16LE:
        return {0xFF, 0xFE};
    default:
        return {};
    }
}

namespace {
bool WriteAllFd(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

void SyncFolder(const std::string& folder) {
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}
} // namespace

bool SaveFileAtomic(const WString& path, const void* data, size_t size) {
    WString norm = NormalizePath(path);
    size_t slash = norm.rfind(u'/');
    if (slash != WString::npos)
        OS_CreateDirTree(norm.substr(0, slash + 1));
    const std::string target = ToNativePath(norm, true);
    const size_t nslash = target.rfind('/');
    const std::string folder = nslash == std::string::npos ? std::string(".") : target.substr(0, nslash + 1);

    std::string tmp = target + ".tmp-XXXXXX";
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat old {};
    const bool hadOld = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    ::fchmod(fd, hadOld ? (old.st_mode & 07777) : 0644);
    bool ok = WriteAllFd(fd, static_cast<const uint8_t*>(data), size) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (hadOld) {
        // Keep the previous version: a second name for the old file, so the target never vanishes.
        const std::string bak = target + ".bak";
        ::unlink(bak.c_str());
        if (::link(target.c_str(), bak.c_str()) != 0) {
            // File systems without hard links: copy the old bytes instead.
            File in;
            std::vector<uint8_t> bytes;
            if (in.Open(FromUtf8(target), FILEOPS_READ, FILEOPEN_OPENEXISTING))
                in.ReadAll(bytes);
            int bfd = ::open(bak.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (bfd >= 0) {
                WriteAllFd(bfd, bytes.data(), bytes.size());
                ::fsync(bfd);
                ::close(bfd);
            }
        }
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}

// ---------------------------------------------------------------------------------------------
// TextFile

bool TextFile::LoadText(const WString& path, WString& text) {
    File in;
    if (!in.Open(path, FILEOPS_READ, FILEOPEN_OPENEXISTING))
        return false;
    std::vector<uint8_t> bytes;
    in.ReadAll(bytes);
    in.Close();
    size_t mark = 0;
    TextEncoding enc = DetectEncoding(bytes.data(), bytes.size(), &mark);
    WString decoded;
    size_t bad = 0;
    if (!DecodeText(bytes.data() + mark, bytes.size() - mark, enc, decoded, &bad))
        return false; // an encoding we cannot read: report it, leave the text alone
    if (bad)
        Log::GetInstance().Print("Warning: %zu malformed UTF-8 sequence(s) replaced while reading %s", bad,
                                 ToUtf8(path).c_str());
    encoding_ = enc;
    text = std::move(decoded);
    return true;
}

bool TextFile::SaveText(const WString& path, const WString& text, int encoding) {
    if (encoding < ENCODING_ANSI || encoding > ENCODING_UTF16LE)
        return false;
    std::vector<uint8_t> bytes = EncodingMark(TextEncoding(encoding));
    std::vector<uint8_t> body;
    EncodeText(text, TextEncoding(encoding), body);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return SaveFileAtomic(path, bytes.data(), bytes.size());
}

bool TextFile::OpenMemoryText(const void* block, size_t size) {
    if (!OpenMemory(block, size, FILEOPS_READ))
        return false;
    uint8_t head[5];
    size_t n = Read(head, sizeof head);
    size_t mark = 0;
    encoding_ = DetectEncoding(head, n, &mark);
    Seek(SEEK_FROM_START, int64_t(mark));
    return true;
}

bool TextFile::OpenText(const WString& path, int encoding, int operations, int openType) {
    if (openType == FILEOPEN_NEW) {
        if (encoding < ENCODING_ANSI || encoding > ENCODING_UTF16LE)
            return false;
        if (!Open(path, operations, openType))
            return false;
        encoding_ = TextEncoding(encoding);
        std::vector<uint8_t> mark = EncodingMark(encoding_);
        if (!mark.empty() && Write(mark.data(), mark.size()) != mark.size()) {
            Close();
            return false;
        }
        return true;
    }
    if (!Open(path, operations, openType))
        return false;
    uint8_t head[5];
    size_t n = Read(head, sizeof head);
    size_t mark = 0;
    encoding_ = DetectEncoding(head, n, &mark);
    Seek(SEEK_FROM_START, int64_t(mark));
    return true;
}

bool TextFile::ReadText(WString& text) {
    if (!IsOpen())
        return false;
    int64_t left = GetSize() - Tell();
    if (left < 0)
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(left));
    if (left > 0 && Read(bytes.data(), bytes.size()) != bytes.size())
        return false;
    size_t bad = 0;
    WString decoded;
    if (!DecodeText(bytes.data(), bytes.size(), encoding_, decoded, &bad))
        return false;
    if (bad)
        Log::GetInstance().Print("Warning: %zu malformed UTF-8 sequence(s) replaced while reading %s", bad,
                                 ToUtf8(GetFilename()).c_str());
    text = std::move(decoded);
    return true;
}

bool TextFile::WriteText(const WString& text) {
    std::vector<uint8_t> bytes;
    if (!EncodeText(text, encoding_, bytes))
        return false;
    return bytes.empty() || Write(bytes.data(), bytes.size()) == bytes.size();
}

} // namespace LLF
