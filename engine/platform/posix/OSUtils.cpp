/*
 * Implements the engine's operating-system helpers on POSIX and Linux: paths and folders, file
 * queries and listing, opening web or mail addresses, system facts and a single-instance lock.
 * Engine paths arrive as WString with either kind of slash. NormalizePath turns backslashes into
 * slashes, and ToNativePath, when asked for an existing path, repairs letter case one component at
 * a time. Folder getters return UTF-16 with a trailing slash. OS_DisplayInfo holds one shared
 * record that the window code fills and the desktop-size and video-card getters read.
 */
#include "engine/core/OSUtils.h"

#include "engine/core/Exception.h"
#include "engine/core/Strings.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <spawn.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/types.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace LLF {

namespace {
// Appends '/' only when missing, so "" becomes "/".
WString WithSlash(std::string s) {
    if (s.empty() || s.back() != '/')
        s += '/';
    return FromUtf8(s);
}

bool IsDir(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

// Finds `name` in `folder` ignoring ASCII case; empty when there is no such entry.
std::string FindNoCase(const std::string& folder, const std::string& name) {
    // strcasecmp folds ASCII letters only. When several names differ only by case, the first in
    // directory order wins.
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d)
        return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

std::string HomeDir() {
    const char* h = std::getenv("HOME");
    return h && *h ? h : "/tmp";
}
} // namespace

WString NormalizePath(const WString& path) {
    WString p = path;
    for (auto& c : p)
        if (c == u'\\')
            c = u'/';
    return p;
}

// A path that exists as written, or any path when mustExist is false, comes back unchanged.
// Otherwise each missing component is looked up without case: "/Data/Save.DAT" with
// "/data/save.dat" on disk goes "/" then "/data" then "/data/save.dat". If a component has no
// match, the normalized input is returned. A trailing slash survives because the final empty part
// is skipped.
std::string ToNativePath(const WString& path, bool mustExist) {
    std::string p = ToUtf8(NormalizePath(path));
    if (!mustExist || p.empty() || Exists(p))
        return p;
    // One case-insensitive walk, component by component.
    std::string result = p[0] == '/' ? "/" : "";
    size_t pos = p[0] == '/' ? 1 : 0;
    while (pos <= p.size()) {
        size_t next = p.find('/', pos);
        std::string part = p.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        if (!part.empty()) {
            std::string candidate = result + part;
            if (!Exists(candidate)) {
                // An empty result means the first component of a relative path, so the current
                // folder is searched.
                std::string real = FindNoCase(result.empty() ? "." : result, part);
                if (real.empty())
                    return p;
                candidate = result + real;
            }
            result = candidate;
        }
        if (next == std::string::npos)
            break;
        result += '/';
        pos = next + 1;
    }
    return result;
}

WString OS_GetTempDir() {
    // A per-user folder with mode 0700 under the system temporary folder.
    const char* t = std::getenv("TMPDIR");
    std::string base = t && *t ? t : "/tmp";
    if (!IsDir(base))
        LLF_THROW(7, u"Can't get temp directory path.", u"Platforms/posix");
    if (base.back() != '/')
        base += '/';
    // The uid makes the name per user; uid 1000 under /tmp gives /tmp/llf-1000.
    std::string mine = base + "llf-" + std::to_string(::getuid());
    ::mkdir(mine.c_str(), 0700);
    struct stat st {};
    // lstat does not follow links, so a symlink, a non-folder or a folder owned by another user at
    // that name falls back to the base folder.
    if (::lstat(mine.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return WithSlash(base);
    ::chmod(mine.c_str(), 0700);
    return WithSlash(mine);
}

WString OS_GetCurrentDir() {
    char buf[PATH_MAX];
    if (!::getcwd(buf, sizeof buf))
        LLF_THROW(7, u"Can't get current directory path.", u"Platforms/posix");
    return WithSlash(buf);
}

bool OS_SetCurrentDir(const WString& path) {
    return ::chdir(ToNativePath(path, true).c_str()) == 0;
}

WString OS_GetWindowsDir() {
    return u"/";
}

WString OS_GetAppDataDir(bool perUser) {
    if (perUser) {
        const char* x = std::getenv("XDG_DATA_HOME");
        // XDG_DATA_HOME counts only when absolute. Otherwise, and when perUser is false,
        // ~/.local/share under HomeDir is used.
        if (x && *x == '/')
            return WithSlash(x);
        return WithSlash(HomeDir() + "/.local/share");
    }
    return WithSlash(HomeDir() + "/.local/share");
}

WString OS_GetExecutablePath() {
    char buf[PATH_MAX];
    // readlink writes no terminating zero, hence the explicit length.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    return FromUtf8(std::string(buf, size_t(n)));
}

bool OS_CreateDir(const WString& path) {
    return ::mkdir(ToNativePath(path).c_str(), 0755) == 0;
}

void OS_CreateDirTree(const WString& path) {
    std::string p = ToUtf8(NormalizePath(path));
    // Creates every prefix that ends at a slash, then the whole path. Starting at 1 skips the root
    // of an absolute path. Errors, including for existing folders, are ignored.
    for (size_t i = 1; i < p.size(); ++i)
        if (p[i] == '/')
            ::mkdir(p.substr(0, i).c_str(), 0755);
    if (!p.empty() && p.back() != '/')
        ::mkdir(p.c_str(), 0755);
}

bool OS_RemoveFile(const WString& path) {
    return ::unlink(ToNativePath(path, true).c_str()) == 0;
}

bool OS_FileExists(const WString& path) {
    struct stat st {};
    return ::stat(ToNativePath(path, true).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int64_t OS_FileSize(const WString& path) {
    struct stat st {};
    // The path as written first: the case-insensitive walk only for a miss.
    if (::stat(ToUtf8(NormalizePath(path)).c_str(), &st) != 0 &&
        ::stat(ToNativePath(path, true).c_str(), &st) != 0)
        return -1;
    // Both a missing path and a path that is not a regular file give -1.
    return S_ISREG(st.st_mode) ? int64_t(st.st_size) : -1;
}

bool OS_DirExists(const WString& path) {
    return IsDir(ToNativePath(path, true));
}

namespace {
WStringList List(const WString& pattern, bool dirs) {
    std::string p = ToUtf8(NormalizePath(pattern));
    size_t slash = p.rfind('/');
    std::string folder = slash == std::string::npos ? "." : p.substr(0, slash);
    std::string mask = slash == std::string::npos ? p : p.substr(slash + 1);
    if (folder.empty())
        folder = "/";
    folder = ToNativePath(FromUtf8(folder), true);
    WStringList out;
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return out;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == ".")
            continue;
        // FNM_CASEFOLD, a GNU extension, ignores case. Only "." is skipped, so ".." appears in a
        // folder listing whose mask matches it.
        if (::fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) != 0)
            continue;
        bool isDir = IsDir(folder + "/" + name);
        if (isDir == dirs)
            out.push_back(FromUtf8(name));
    }
    ::closedir(d);
    return out;
}
} // namespace

WStringList OS_ListFiles(const WString& pattern) {
    return List(pattern, false);
}
WStringList OS_ListDirs(const WString& pattern) {
    return List(pattern, true);
}

bool OS_OpenWithShell(const WString& address) {
    std::string a = ToUtf8(address);
    auto starts = [&](const char* prefix) {
        return ::strncasecmp(a.c_str(), prefix, std::strlen(prefix)) == 0;
    };
    // The prefix is compared without case. Any other scheme returns false without spawning.
    if (!(starts("http://") || starts("https://") || starts("mailto:")))
        return false;
    for (char c : a)
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
    // The address reaches xdg-open as a single argument and is not parsed by a shell. posix_spawnp
    // looks xdg-open up on PATH.
    char* argv[] = {const_cast<char*>("xdg-open"), a.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        return false;
    // xdg-open hands the address to the desktop and returns quickly; a detached thread waits for
    // it so that it does not stay behind as a zombie.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool OS_IsNTFamily() {
    return true;
}

void OS_GetDesktopSize(int& width, int& height) {
    width = OS_DisplayInfo().desktopWidth;
    height = OS_DisplayInfo().desktopHeight;
}

void OS_GetMemoryStatus(uint64_t& totalBytes, uint64_t& freeBytes) {
    struct sysinfo si {};
    if (::sysinfo(&si) != 0) {
        totalBytes = freeBytes = 0;
        return;
    }
    totalBytes = uint64_t(si.totalram) * si.mem_unit;
    // sysinfo counts in mem_unit bytes: 4 units at a mem_unit of 4096 are 16384 bytes. Free memory
    // includes buffer memory.
    freeBytes = (uint64_t(si.freeram) + si.bufferram) * si.mem_unit;
}

WString OS_GetMachineName() {
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0)
        return {};
    return FromUtf8(buf);
}

WString OS_GetVideoCardName() {
    return FromUtf8(OS_DisplayInfo().videoCard);
}

WString OS_GetOSName() {
    struct utsname u {};
    if (::uname(&u) != 0)
        return u"uname failed.";
    // The distribution's name when it says one, else the kernel's.
    std::string product = u.sysname;
    // The last PRETTY_NAME line wins. A trailing newline and quotes are stripped, then one leading
    // quote, so PRETTY_NAME="Example OS" gives Example OS.
    if (FILE* f = std::fopen("/etc/os-release", "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, f)) {
            if (std::strncmp(line, "PRETTY_NAME=", 12) == 0) {
                std::string v = line + 12;
                while (!v.empty() && (v.back() == '\n' || v.back() == '"'))
                    v.pop_back();
                if (!v.empty() && v.front() == '"')
                    v.erase(0, 1);
                if (!v.empty())
                    product = v;
            }
        }
        std::fclose(f);
    }
    // The result has the form name( release ), where release is the kernel's from uname.
    return FromUtf8(product + "( " + u.release + " )");
}

WString OS_GetRuntimeDir() {
    const char* r = std::getenv("XDG_RUNTIME_DIR");
    if (r && *r == '/' && IsDir(r))
        return WithSlash(r);
    return {};
}

DisplayInfo& OS_DisplayInfo() {
    // One record for the process, built on the first call; AppWindow::QueryDisplay fills it.
    static DisplayInfo info;
    return info;
}

InstanceLock::Result InstanceLock::Acquire(const WString& folder, const WString& name) {
    Release();
    std::string base = ToUtf8(name);
    // Slashes become underscores so that the lock file lands directly in folder.
    for (auto& c : base)
        if (c == '/' || c == '\\')
            c = '_';
    base += ".lock";
    const uid_t me = ::geteuid();
    auto ours = [me](int fd, bool dir) {
        struct stat st {};
        return ::fstat(fd, &st) == 0 && st.st_uid == me && (dir ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode));
    };
    const int dir = ::open(ToNativePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return Result::Unavailable;
    if (!ours(dir, true)) {
        ::close(dir);
        return Result::Unavailable;
    }
    // Opening relative to the checked folder descriptor binds the file to that folder. O_NOFOLLOW
    // makes a symlink at the name fail, and a new file is readable only by its owner.
    const int fd = ::openat(dir, base.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    ::close(dir);
    if (fd < 0)
        return Result::Unavailable;
    if (!ours(fd, false)) {
        ::close(fd);
        return Result::Unavailable;
    }
    // A non-blocking exclusive flock. EWOULDBLOCK means another open descriptor holds it, which
    // gives Held; any other error gives Unavailable. The lock lasts while fd_ stays open, and the
    // file is never deleted.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? Result::Held : Result::Unavailable;
    }
    fd_ = fd;
    return Result::Taken;
}

void InstanceLock::Release() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace LLF
