#pragma once
// Runs tools/gamedriver as a child process for end-to-end tests: a private home (so the user
// folder starts empty), the script written to a file, stdout and stderr captured, the game's log
// read back.
#include "tests/support/TestSupport.h"

#include <string>
#include <unistd.h> // environ
#include <vector>

namespace DriverTest {

struct DriverRun {
    int status = -1;
    std::string out;     // stdout and stderr
    std::string log;     // the game's log.txt
    std::string userDir; // the game's user data folder
};

// Runs the driver with `script` in a private home; `data` empty uses the build's data folder.
// `frameMs` is the game time each frame of a wait advances (longer frames, fewer of them).
// `options` go before the script; `workDir`, when given, is the folder the driver starts in;
// `moreEnv` are further environment variables ("LANG=fr_FR.UTF-8"; the driver gets no locale
// otherwise).
inline DriverRun RunDriver(const LLFTest::TempDir& home, const std::string& script,
                           const std::string& data = GAME_DATA_DIR, int frameMs = 16,
                           const std::vector<std::string>& options = {}, const std::string& workDir = "",
                           const std::vector<std::string>& moreEnv = {}) {
    const std::string scriptPath = home.File("script.txt"), outPath = home.File("out.txt");
    LLFTest::WriteFileBytes(scriptPath, script);
    std::vector<std::string> args = {GAMEDRIVER_PATH, "--data", data, "--frame-ms", std::to_string(frameMs)};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(scriptPath);
    std::vector<std::string> env = {"XDG_DATA_HOME=" + home.Path(), "XDG_RUNTIME_DIR=" + home.Path(),
                                    "HOME=" + home.Path()};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("ASAN_OPTIONS=", 0) == 0 ||
            std::string(*e).rfind("UBSAN_OPTIONS=", 0) == 0 || std::string(*e).rfind("PATH=", 0) == 0)
            env.push_back(*e);
    env.insert(env.end(), moreEnv.begin(), moreEnv.end());
    DriverRun run;
    run.status = LLFTest::WaitExit(LLFTest::Spawn(args, env, {outPath, outPath, workDir}));
    run.out = LLFTest::ReadFileBytes(outPath);
    run.userDir = home.Path() + "Quillfen Games/Reef Runner/";
    run.log = LLFTest::ReadFileBytes(run.userDir + "log.txt");
    return run;
}

// Script steps after a new player's name is entered: the opening story plays, then the map opens
// and settles. Waits for the map itself, so a story of another length needs no new numbers.
inline const std::string kThroughOpeningStory = "waitfor RRMM_STATE_MAP\nwait 3000\n";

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
