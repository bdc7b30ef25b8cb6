/*
 * Wraps POSIX file descriptors for the engine's file class and adds a whole-file replace on top of
 * them. NativeFile keeps one descriptor in handle_, with -1 meaning closed, and each operation
 * returns 0 or false while closed. ReplaceFileAtomic writes a temporary sibling, keeps the old
 * contents under a .bak name, renames the temporary over the target and then syncs the folder.
 */
#include "engine/core/NativeFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace LLF {

namespace {

// Loops because write may store fewer bytes than asked. EINTR retries, and any other error or a
// zero-byte write gives false.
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

// Flushes the folder's own entries so that a rename inside it survives a crash. A folder that
// can't be opened is skipped.
void SyncFolder(const std::string& folder) {
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

// A second copy of `from` at `to`, for file systems without hard links.
void CopyFile(const std::string& from, const std::string& to) {
    // If the source can't be opened, the destination is still created, empty. The second resize
    // trims the buffer to the bytes actually read.
    std::vector<uint8_t> bytes;
    NativeFile in;
    if (in.Open(from, FileOperations::Read, false)) {
        bytes.resize(size_t(in.Size()));
        bytes.resize(in.Read(bytes.data(), bytes.size()));
    }
    int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        WriteAllFd(fd, bytes.data(), bytes.size());
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

// Closes any previous descriptor first. With create, the file is truncated to zero length. A
// directory is refused even though open succeeds on it read-only.
bool NativeFile::Open(const std::string& path, FileOperations operations, bool create) {
    Close();
    int flags = (operations == FileOperations::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    if (create)
        flags |= O_CREAT | O_TRUNC;
    int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    handle_ = fd;
    return true;
}

void NativeFile::Close() {
    if (handle_ >= 0) {
        ::close(handle_);
        handle_ = -1;
    }
}

int64_t NativeFile::Tell() const {
    if (handle_ < 0)
        return 0;
    off_t p = ::lseek(handle_, 0, SEEK_CUR);
    return p < 0 ? 0 : int64_t(p);
}

int64_t NativeFile::Size() const {
    struct stat st {};
    if (handle_ < 0 || ::fstat(handle_, &st) != 0)
        return 0;
    return int64_t(st.st_size);
}

bool NativeFile::Seek(SeekOrigin origin, int64_t offset) {
    if (handle_ < 0)
        return false;
    const int whence = origin == SeekOrigin::Start     ? SEEK_SET
                       : origin == SeekOrigin::Current ? SEEK_CUR
                                                       : SEEK_END;
    return ::lseek(handle_, off_t(offset), whence) >= 0;
}

// Keeps reading until count bytes or end of file, so a short result means end of file. A read
// error returns 0.
size_t NativeFile::Read(void* buffer, size_t count) {
    if (handle_ < 0)
        return 0;
    size_t done = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (done < count) {
        ssize_t r = ::read(handle_, out + done, count - done);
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

// Unlike Read, an error stops the loop and returns the bytes written so far.
size_t NativeFile::Write(const void* buffer, size_t count) {
    if (handle_ < 0)
        return 0;
    size_t done = 0;
    auto* in = static_cast<const uint8_t*>(buffer);
    while (done < count) {
        ssize_t w = ::write(handle_, in + done, count - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            break;
        done += size_t(w);
    }
    return done;
}

bool NativeFile::Sync() {
    return handle_ >= 0 && ::fsync(handle_) == 0;
}

bool ReplaceFileAtomic(const std::string& target, const void* data, size_t size) {
    const size_t slash = target.rfind('/');
    // The folder keeps its trailing slash: "saves/a.dat" gives "saves/", and a bare "a.dat" gives
    // ".".
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);

    std::string tmp = target + ".tmp-XXXXXX";
    // mkostemp replaces the six X characters with a unique suffix and creates the file
    // exclusively, beside the target, so the rename stays on one file system.
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat old {};
    const bool hadOld = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    ::fchmod(fd, hadOld ? (old.st_mode & 07777) : 0644);
    bool ok = WriteAllFd(fd, static_cast<const uint8_t*>(data), size) && ::fsync(fd) == 0;
    // The result of close is checked too, since it can report a deferred write error.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (hadOld) {
        // Keep the previous version: a second name for the old file, so the target never vanishes.
        const std::string bak = target + ".bak";
        ::unlink(bak.c_str());
        if (::link(target.c_str(), bak.c_str()) != 0)
            CopyFile(target, bak);
    }
    // rename swaps the name in one step, so readers see either the old or the new contents.
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}

} // namespace LLF
