/*
 * Ties the game application to its embedded script. Initialisation starts the script before the
 * base game. Shutdown stops the script and detaches it as state machine before the base shutdown,
 * and closing is handled by the script alone. Profile and language changes keep the script's game
 * flow and player progress in step with the selected profile and language.
 */
#include "game/shell/ReefRunnerGame.h"

#include "engine/core/Log.h"
#include "engine/sound/SoundDriver.h"
#include "engine/sound/SoundSystem.h"
#include "framework/core/ControlFactory.h"

namespace RR {

ReefRunnerGame::ReefRunnerGame() = default;

ReefRunnerGame::~ReefRunnerGame() = default;

bool ReefRunnerGame::OnInit(const LLF::WString& cmdLine) {
    if (!script_.Start(cmdLine))
        return false;
    return Game::OnInit(cmdLine);
}

void ReefRunnerGame::OnShutdown() {
    script_.Stop();
    // The current state machine is cleared only while it is still the script, so a machine set
    // elsewhere is left in place.
    if (GetCurrentStateMachine() == &script_)
        SetCurrentStateMachine(nullptr);
    Game::OnShutdown();
}

bool ReefRunnerGame::OnClose() {
    return script_.OnClose();
}

bool ReefRunnerGame::SetLanguage(const LLF::WString& language) {
    if (!Game::SetLanguage(language))
        return false;
    GameFlow& flow = script_.GetGameFlow();
    // Map names are read again only once the flow holds episodes, which first happens when
    // SetCurrentProfile loads it.
    if (!flow.GetEpisodes().empty())
        flow.ReadMapNames(u"scripts/game/gameflow.xml");
    return true;
}

void ReefRunnerGame::SetCurrentProfile(const LLF::WString& name) {
    GameFlow& flow = script_.GetGameFlow();
    if (flow.GetEpisodes().empty() && !flow.Load(u"scripts/game/gameflow.xml"))
        LLF::Log::GetInstance().PrintLine(u"Error: The game flow could not be loaded; the map stays empty.");
    // What the previous profile earned is written before another profile is read.
    GamePlayer& player = script_.GetPlayer();
    if (GetCurrentProfileElement() && !player.Save())
        LLF::Log::GetInstance().PrintLine(u"Error: The player's progress could not be saved.");
    // Kept so the script is told of a change only when the base class really switched to another
    // name.
    const LLF::WString previous = GetCurrentProfileName();
    Game::SetCurrentProfile(name);
    player.Load();
    if (name != previous)
        script_.OnPlayerChanged();
}

} // namespace RR
