#pragma once
// Runs tools/gamedriver as a child process for end-to-end tests: a private home (so the user
// folder starts empty), the script written to a file, stdout and stderr captured, the game's log
// read back.
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace DriverTest {

struct DriverRun {
    int status = -1;
    std::string out;     // stdout and stderr
    std::string log;     // the game's log.txt
    std::string userDir; // the game's user data folder
};

// Runs the driver with `script` in a private home; `data` empty uses the build's data folder.
// `frameMs` is the game time each frame of a wait advances (longer frames, fewer of them).
// `options` go before the script; `workDir`, when given, is the folder the driver starts in.
inline DriverRun RunDriver(const LLFTest::TempDir& home, const std::string& script,
                           const std::string& data = GAME_DATA_DIR, int frameMs = 16,
                           const std::vector<std::string>& options = {}, const std::string& workDir = "") {
    const std::string scriptPath = home.File("script.txt"), outPath = home.File("out.txt");
    LLFTest::WriteFileBytes(scriptPath, script);
    std::vector<std::string> args = {GAMEDRIVER_PATH, "--data", data, "--frame-ms", std::to_string(frameMs)};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(scriptPath);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"XDG_DATA_HOME=" + home.Path(), "XDG_RUNTIME_DIR=" + home.Path(),
                                    "HOME=" + home.Path()};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("ASAN_OPTIONS=", 0) == 0 ||
            std::string(*e).rfind("UBSAN_OPTIONS=", 0) == 0 || std::string(*e).rfind("PATH=", 0) == 0)
            env.push_back(*e);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (!workDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    pid_t pid = 0;
    DriverRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = LLFTest::ReadFileBytes(outPath);
    run.userDir = home.Path() + "Quillfen Games/Reef Runner/";
    run.log = LLFTest::ReadFileBytes(run.userDir + "log.txt");
    return run;
}

inline size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

inline bool Before(const std::string& text, const std::string& first, const std::string& second) {
    const size_t a = text.find(first), b = text.find(second);
    return a != std::string::npos && b != std::string::npos && a < b;
}

} // namespace DriverTest
