#pragma once
// A file of the operating system, named by its native (UTF-8) path, and the atomic replacement of
// one. The core's File and its saves are written on these; the platform layer implements them.
#include <cstddef>
#include <cstdint>
#include <string>

namespace LLF {

// What a file is opened for.
enum class FileOperations { Read, ReadWrite };
// Where a seek counts from.
enum class SeekOrigin { Start, Current, End };

class NativeFile {
public:
    NativeFile() = default;
    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;
    ~NativeFile() { Close(); }

    // Opens an existing file, or with `create` makes it (emptying one that exists, mode 0644).
    // A folder is refused. On failure the object stays closed.
    [[nodiscard]] bool Open(const std::string& path, FileOperations operations, bool create);
    void Close();
    bool IsOpen() const { return handle_ >= 0; }

    // 0 when closed or unknown.
    int64_t Tell() const;
    int64_t Size() const;
    bool Seek(SeekOrigin origin, int64_t offset);
    // Reads until `count` bytes or the end of the file; 0 on an error.
    size_t Read(void* buffer, size_t count);
    // The bytes written; fewer than `count` on an error.
    size_t Write(const void* buffer, size_t count);
    // Flushes the written bytes to the disk.
    bool Sync();

private:
    int handle_ = -1;
};

// Replaces the file at `path` atomically: the bytes go to a temporary file in the same folder,
// which is synced and renamed over the target; an existing target is kept as "<path>.bak" and
// lends its permission bits to the new file. On failure the old file is untouched.
[[nodiscard]] bool ReplaceFileAtomic(const std::string& path, const void* data, size_t size);

} // namespace LLF
