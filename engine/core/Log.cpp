/*
 * Formats each log line and writes it, under the one recursive mutex, first to the hook and then
 * to a UTF-8 log file that is opened only when a line arrives. SetFolder and Reset only close the
 * file; the next WriteLine reopens it with FileOpenType::New, emptying it, at the path GetFilePath
 * gives.
 */
#include "engine/core/Log.h"

#include "engine/core/Application.h"
#include "engine/core/Strings.h"

#include <ctime>

namespace LLF {

WString Log::FromUtf8Text(const std::string& s) {
    return FromUtf8(s);
}

void Log::Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    WString wide = FromUtf8(text);
    // The cut counts UTF-16 units after widening, not bytes of the UTF-8 formatting result.
    if (wide.size() > 2047)
        wide.resize(2047);
    WriteLine(wide);
}

void Log::PrintLine(const WString& text) {
    WriteLine(text);
}

void Log::PrintSeparator() {
    WriteLine(WString(62, u'='));
}

void Log::PrintStars() {
    WriteLine(WString(62, u'*'));
}

void Log::SetHook(Hook hook) {
    MutexLock guard(mutex_);
    hook_ = std::move(hook);
}

Log::Hook Log::GetHook() const {
    MutexLock guard(const_cast<Mutex&>(mutex_));
    return hook_;
}

void Log::SetFolder(const WString& folder) {
    MutexLock guard(mutex_);
    folder_ = folder;
    folderSet_ = true;
    TextFile::Close();
}

void Log::Reset() {
    MutexLock guard(mutex_);
    TextFile::Close();
}

WString Log::GetFilePath() const {
    // A folder set explicitly wins even when empty, and then no file is written at all; the
    // application's folder is used only when SetFolder was never called.
    if (folderSet_)
        return folder_.empty() ? WString() : folder_ + u"log.txt";
    if (Application* app = GetApplication())
        return app->GetUserDataFolder() + u"log.txt";
    return {};
}

void Log::WriteLine(const WString& text) {
    MutexLock guard(mutex_);
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // std::tm counts months from 0 and years from 1900, hence the +1 and +1900.
    WString line = WFormat("%02d.%02d.%4d / %02d:%02d:%02d ", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900,
                           tm.tm_hour, tm.tm_min, tm.tm_sec) +
                   text + u"\r\n";
    // The hook gets the full stamped line with CR LF, and it gets it even when the file cannot be
    // opened.
    if (hook_)
        hook_(line);
    if (!TextFile::IsOpen()) {
        WString path = GetFilePath();
        // New empties an existing log, so each first line after start-up, SetFolder or Reset
        // starts a fresh file.
        if (path.empty() || !OpenText(path, TextEncoding::UTF8, FileOperations::ReadWrite, FileOpenType::New))
            return; // dropped; the next line tries again
    }
    WriteText(line);
}

} // namespace LLF
