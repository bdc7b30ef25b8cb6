#pragma once
#include "engine/core/File.h"
#include "engine/core/Mutex.h"
#include "engine/core/Singleton.h"

#include <functional>

namespace LLF {

// The single text log. Each line gets the local date and time ("MM.DD.YYYY / HH:MM:SS "), ends
// with CR LF, goes to the optional hook and is written through to "log.txt" at once.
class Log : public TextFile, public Singleton<Log> {
    LLF_OBJECT(Log, TextFile)
public:
    using Hook = std::function<void(const WString& line)>;

    // printf-style; %s arguments are UTF-8. Output longer than 2047 characters is cut.
    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void PrintLine(const WString& text);
    void PrintLine(const std::string& utf8) { PrintLine(FromUtf8Text(utf8)); }
    void PrintSeparator();
    void PrintStars();
    // Installs the hook that sees every finished line (null removes it).
    void SetHook(Hook hook);
    // The installed hook (empty when none), so that a new one can pass lines on to it.
    Hook GetHook() const;
    // The folder "log.txt" is written to; by default the application's user data folder. With no
    // application and no folder set, lines only go to the hook.
    void SetFolder(const WString& folder);
    // Closes the file; the next line opens (and recreates) it.
    void Reset();
    WString GetFilePath() const;

    Mutex& GetMutex() { return mutex_; }

private:
    friend class Singleton<Log>;
    Log() = default;
    static WString FromUtf8Text(const std::string& s);
    void WriteLine(const WString& text);

    Mutex mutex_;
    Hook hook_;
    WString folder_;
    bool folderSet_ = false;
};

// Shorthand for the common case.
#define LLF_LOG(...) ::LLF::Log::GetInstance().Print(__VA_ARGS__)

} // namespace LLF
