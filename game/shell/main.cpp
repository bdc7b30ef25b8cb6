// Reef Runner's entry point. Options: --data DIR uses DIR as the data folder (default: found
// beside the executable); --seed N starts the game's random numbers from N (default: the time);
// --record FILE writes the session's input as a script the headless driver replays (see
// engine/platform/InputRecorder.h); everything else is passed to the game.
#include "engine/core/Application.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/platform/InputRecorder.h"
#include "game/shell/ReefRunnerGame.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    RR::ReefRunnerGame game;
    std::string cmdLine, record;
    uint32_t seed = uint32_t(std::time(nullptr));
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
            std::string dir = argv[++i];
            if (!dir.empty() && dir.back() != '/')
                dir += '/';
            game.SetDataFolder(LLF::FromUtf8(dir));
            continue;
        }
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
            continue;
        }
        if (std::strcmp(argv[i], "--record") == 0 && i + 1 < argc) {
            record = argv[++i];
            continue;
        }
        cmdLine += (cmdLine.empty() ? "" : " ") + std::string(argv[i]);
    }
    game.SeedRandom(seed);
    LLF::InputRecorder recorder;
    if (!record.empty()) {
        // The game makes its data folder the working directory: a relative path is taken from here.
        if (record[0] != '/') {
            const std::string here = LLF::ToUtf8(LLF::OS_GetCurrentDir());
            record = here + (here.empty() || here.back() == '/' ? "" : "/") + record;
        }
        recorder.Start(record, "reefrunner " + LLF::ToUtf8(game.GetVersion()), seed);
    }
    const int status = LLF::RunApplication(LLF::FromUtf8(cmdLine), game);
    recorder.Stop();
    if (status != 0)
        std::cerr << "Reef Runner could not start. The log is " << LLF::ToUtf8(game.GetUserDataFolder())
                  << "log.txt" << std::endl;
    return status;
}
