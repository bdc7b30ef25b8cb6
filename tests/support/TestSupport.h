#pragma once
// Helpers shared by the tests: a private temporary folder, a captured log, a hand-driven clock.
#include "engine/core/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LLFTest {

// A fresh folder under the system temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; } // ends with '/'
    LLF::WString WPath() const;
    std::string File(const std::string& name) const { return path_ + name; }
    LLF::WString WFile(const std::string& name) const;

private:
    std::string path_;
};

// Captures every log line (without the time prefix and CR LF) while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& Lines() const { return lines_; }
    bool Contains(const std::string& fragment) const;
    size_t Count(const std::string& fragment) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
};

// Replaces the engine clock while alive; time moves only through Advance/Set.
class ManualClock {
public:
    explicit ManualClock(uint32_t start = 1000);
    ~ManualClock();
    void Advance(uint32_t ms);
    void Set(uint32_t ms);
};

// True when `line` is "MM.DD.YYYY / HH:MM:SS " + body (no CR LF); the body goes to `body`.
bool SplitLogLine(const std::string& line, std::string* body = nullptr);
// True when every character of `text` matches `pattern`, where '9' stands for any digit.
bool MatchesDigits(const std::string& text, const std::string& pattern);

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// The folder of checked-in test fixtures (tests/fixtures/), ending with '/'.
std::string FixturesDir();

// Where a spawned program's output goes and where it starts; empty fields leave things as they are.
struct SpawnOptions {
    std::string out;     // a file for standard output
    std::string err;     // a file for standard error (the same path as `out`: both go there)
    std::string workDir; // the folder it starts in
};
// Starts the program args[0] with exactly the environment `env` ("NAME=value"); its pid, or -1
// when it could not be started.
int Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
          const SpawnOptions& options = {});
// Waits for a spawned program: its exit status, or 128 + the signal that ended it.
int WaitExit(int pid);

} // namespace LLFTest
