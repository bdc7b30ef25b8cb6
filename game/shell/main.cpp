// Reef Runner's entry point. Options: --data DIR uses DIR as the data folder (default: found
// beside the executable); everything else is passed to the game.
#include "engine/core/Application.h"
#include "engine/core/Strings.h"
#include "game/shell/ReefRunnerGame.h"

#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    RR::ReefRunnerGame game;
    std::string cmdLine;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
            std::string dir = argv[++i];
            if (!dir.empty() && dir.back() != '/')
                dir += '/';
            game.SetDataFolder(LLF::FromUtf8(dir));
            continue;
        }
        cmdLine += (cmdLine.empty() ? "" : " ") + std::string(argv[i]);
    }
    const int status = LLF::RunApplication(LLF::FromUtf8(cmdLine), game);
    if (status != 0)
        std::cerr << "Reef Runner could not start. The log is " << LLF::ToUtf8(game.GetUserDataFolder())
                  << "log.txt" << std::endl;
    return status;
}
