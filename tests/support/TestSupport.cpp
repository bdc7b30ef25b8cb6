/*
 * Implements the shared test helpers: a temporary folder made by mkdtemp and removed recursively
 * on destruction, a log hook that keeps each line without its time prefix and line ends, an engine
 * clock read from one atomic counter, and file, fixture and child-process helpers built on streams
 * and posix_spawn. LogCapture and ManualClock install a process-wide hook in their constructors
 * and clear it in their destructors, so their lifetimes bound what is captured or frozen.
 */
#include "tests/support/TestSupport.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Strings.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace LLFTest {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "llftest-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer itself, so tmpl then holds the created folder's
    // path.
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = tmpl + "/";
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

LLF::WString TempDir::WPath() const {
    return LLF::FromUtf8(path_);
}
LLF::WString TempDir::WFile(const std::string& name) const {
    return LLF::FromUtf8(File(name));
}

LogCapture::LogCapture() {
    LLF::Log::GetInstance().SetHook([this](const LLF::WString& line) {
        std::string s = LLF::ToUtf8(line);
        // Strip "MM.DD.YYYY / HH:MM:SS " and the CR LF.
        if (s.size() >= 22)
            s = s.substr(22);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        lines_.push_back(s);
    });
}

LogCapture::~LogCapture() {
    LLF::Log::GetInstance().SetHook(nullptr);
}

bool LogCapture::Contains(const std::string& fragment) const {
    return Count(fragment) > 0;
}

size_t LogCapture::Count(const std::string& fragment) const {
    size_t n = 0;
    for (const auto& l : lines_)
        if (l.find(fragment) != std::string::npos)
            ++n;
    return n;
}

namespace {
// The counter lives at namespace scope because the clock source is a plain function with no object
// to read from; every ManualClock shares it.
std::atomic<uint32_t> g_manualNow{0};
uint32_t ManualNow() {
    return g_manualNow.load();
}
} // namespace

ManualClock::ManualClock(uint32_t start) {
    g_manualNow = start;
    LLF::SetClockSource(&ManualNow);
}
ManualClock::~ManualClock() {
    LLF::SetClockSource(nullptr);
}
void ManualClock::Advance(uint32_t ms) {
    // Unsigned, so an advance past 2^32 - 1 wraps around to small values.
    g_manualNow += ms;
}
void ManualClock::Set(uint32_t ms) {
    g_manualNow = ms;
}

bool MatchesDigits(const std::string& text, const std::string& pattern) {
    if (text.size() != pattern.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // Example: "07.14.2023" matches "99.99.9999", while "07-14-2023" fails at the first '-'.
        if (pattern[i] == '9' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != pattern[i])
            return false;
    }
    return true;
}

bool SplitLogLine(const std::string& line, std::string* body) {
    // The length check comes first so substr(0, 22) always takes the whole prefix.
    if (line.size() < 22 || !MatchesDigits(line.substr(0, 22), "99.99.9999 / 99:99:99 "))
        return false;
    if (body)
        *body = line.substr(22);
    return true;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string FixturesDir() {
    const char* d = std::getenv("LLF_TEST_FIXTURES");
    // An unset or empty variable falls back to the default, so s is never empty and back() is
    // valid.
    std::string s = d && *d ? d : "tests/fixtures";
    if (s.back() != '/')
        s += '/';
    return s;
}

int Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
          const SpawnOptions& options) {
    std::vector<char*> argv, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    constexpr int kCreate = O_WRONLY | O_CREAT | O_TRUNC;
    if (!options.out.empty())
        posix_spawn_file_actions_addopen(&actions, 1, options.out.c_str(), kCreate, 0644);
    // With the same path for both, fd 2 duplicates fd 1 and shares its offset; two separate
    // truncating opens would overwrite each other's output.
    if (!options.err.empty() && options.err == options.out)
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else if (!options.err.empty())
        posix_spawn_file_actions_addopen(&actions, 2, options.err.c_str(), kCreate, 0644);
    if (!options.workDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workDir.c_str());
    pid_t pid = -1;
    // argv[0] is used as a path with no PATH search, and the child gets only envp.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return int(pid);
}

int WaitExit(int pid) {
    int status = 0;
    if (pid <= 0 || waitpid(pid_t(pid), &status, 0) != pid)
        return -1;
    // Example: a child ended by signal 9 gives 128 + 9 = 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace LLFTest
