#pragma once
// Operating-system services. Folder results always end with '/'.
#include "engine/core/Types.h"

#include <cstdint>
#include <string>

namespace LLF {

// Data paths may use '\' or '/': both become '/'.
WString NormalizePath(const WString& path);
// The UTF-8 file-system path for a data path. When `mustExist` and the path is not found as
// written, one case-insensitive lookup is tried (content is authored on case-insensitive systems).
std::string ToNativePath(const WString& path, bool mustExist = false);

WString OS_GetTempDir();
WString OS_GetCurrentDir();
bool OS_SetCurrentDir(const WString& path);
WString OS_GetWindowsDir();
// Per-user data folder ($XDG_DATA_HOME or ~/.local/share) when perUser, else the shared one.
WString OS_GetAppDataDir(bool perUser);
WString OS_GetExecutablePath();
bool OS_CreateDir(const WString& path);
// Creates the folder named by the text before every separator; existing folders are fine.
void OS_CreateDirTree(const WString& path);
bool OS_RemoveFile(const WString& path);
bool OS_FileExists(const WString& path);
bool OS_DirExists(const WString& path);
// Size in bytes of a regular file; -1 when there is none.
int64_t OS_FileSize(const WString& path);
// Names (without folder) of files / folders matching a wildcard pattern such as "scenes/*.xml".
WStringList OS_ListFiles(const WString& pattern);
WStringList OS_ListDirs(const WString& pattern);
// Opens an http, https or mailto address with the desktop's handler (never through a shell).
bool OS_OpenWithShell(const WString& address);
bool OS_IsNTFamily();
void OS_GetDesktopSize(int& width, int& height);
void OS_GetMemoryStatus(uint64_t& totalBytes, uint64_t& freeBytes);
WString OS_GetMachineName();
WString OS_GetVideoCardName();
WString OS_GetOSName();
// The user's folder for runtime files ($XDG_RUNTIME_DIR); empty when there is none.
WString OS_GetRuntimeDir();

// Display facts the platform layer may fill in once a display is known (defaults otherwise).
struct DisplayInfo {
    int desktopWidth = 1920; // until a display is known
    int desktopHeight = 1080;
    int physicalWidthMm = 0;
    int physicalHeightMm = 0;
    std::string videoCard = "Unknown";
};
DisplayInfo& OS_DisplayInfo();

// Single-instance lock: an exclusive flock on the file "<name>.lock" in a folder. The file is only
// made in a folder that belongs to this user, and neither a file of another user nor a symbolic
// link is taken for it, so no other user can keep this user's program from starting.
class InstanceLock {
public:
    enum class Result {
        Taken,       // held by this object until Release
        Held,        // another process (or another InstanceLock) holds it
        Unavailable, // the folder or the file is not this user's own, or cannot be opened
    };

    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock() { Release(); }
    // '/' and '\' in `name` become '_'. The folder must exist.
    [[nodiscard]] Result Acquire(const WString& folder, const WString& name);
    void Release();

private:
    int fd_ = -1;
};

} // namespace LLF
