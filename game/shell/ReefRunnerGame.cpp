#include "game/shell/ReefRunnerGame.h"

#include "engine/core/Log.h"
#include "engine/sound/SoundDriver.h"
#include "engine/sound/SoundSystem.h"
#include "framework/core/ControlFactory.h"
#include "game/shell/TestScreen.h"

namespace RR {

bool ReefRunnerGame::ParseCommandLine(const LLF::WString& cmdLine) {
    if (!Game::ParseCommandLine(cmdLine))
        return false;
    RegisterTestScreenPrototypes();
    return true;
}

ReefRunnerGame::ReefRunnerGame() = default;

ReefRunnerGame::~ReefRunnerGame() = default;

bool ReefRunnerGame::OnInit(const LLF::WString& cmdLine) {
    if (!Game::OnInit(cmdLine))
        return false;
    ShowTestScreen();
    return true;
}

void ReefRunnerGame::OnShutdown() {
    script_.Stop();
    if (GetCurrentStateMachine() == &script_)
        SetCurrentStateMachine(nullptr);
    Game::OnShutdown();
}

bool ReefRunnerGame::OnClose() {
    return script_.OnClose();
}

void ReefRunnerGame::SetCurrentProfile(const LLF::WString& name) {
    Game::SetCurrentProfile(name);
}

bool ReefRunnerGame::ShowTestScreen() {
    HLF::AssetsLoader& loader = GetAssetsLoader();
    loader.SetGroupFromFile(u"scripts/images.xml", u"TESTSCREEN");
    loader.AddGroupFromFile(u"scripts/fonts.xml", u"TESTSCREEN");
    loader.AddGroupFromFile(u"scripts/sounds.xml", u"TESTSCREEN");
    loader.AddGroupFromFile(u"scripts/musics.xml", u"MENU");
    if (!loader.GetGroups().empty() && !loader.LoadNow())
        LLF::Log::GetInstance().PrintLine(u"Error: some assets of the test screen did not load.");
    std::unique_ptr<HLF::Control> screen =
        HLF::ControlFactory::GetInstance().CreateFromFile(u"scripts/testscreen.xml", u"game", u"TESTSCREEN");
    if (!screen) {
        LLF::Log::GetInstance().PrintLine(
            u"Error: can't create the test screen from scripts/testscreen.xml.");
        return false;
    }
    GetGameLayer()->AddChild(std::move(screen));
    LLF::SoundSystem& sound = LLF::SoundSystem::GetInstance();
    if (LLF::Music* music = sound.FindMusic(u"music_menu"))
        if (LLF::ISoundDriver* driver = sound.GetCurrentDriver())
            driver->PlayMusic(music);
    SkipNextFrameTime();
    return true;
}

} // namespace RR
