#pragma once
// The game application: a HLF::Game that runs its embedded top-level script (ReefRunnerScript)
// as the current state machine. The script starts before the game's own initialisation and
// stops before its shutdown.
#include "framework/app/Game.h"
#include "game/shell/ReefRunnerScript.h"

namespace RR {

class ReefRunnerGame : public HLF::Game {
    LLF_OBJECT(ReefRunnerGame, HLF::Game)
public:
    ReefRunnerGame();
    ~ReefRunnerGame() override;

    LLF::WString GetName() const override { return u"Reef Runner"; }
    LLF::WString GetVersion() const override { return u"1.000"; }
    LLF::WString GetDescription() const override { return u"A mysterious story about the hidden treasure."; }
    LLF::WString GetVendor() const override { return u"Quillfen Games"; }
    // The script's Start, then (only when it succeeded) the game's own initialisation.
    bool OnInit(const LLF::WString& cmdLine) override;
    // The script's Stop; the script stops being the state machine; then the game's shutdown.
    void OnShutdown() override;
    // The script saves the scene and the player first.
    bool OnClose() override;
    // Loads the game flow on first use, selects the profile, then reloads the player's progress
    // from it (saving the previous profile's progress first). Another player, or none, is told to
    // the script (ReefRunnerScript::OnPlayerChanged).
    void SetCurrentProfile(const LLF::WString& name) override;
    // Also the scenes' map names of the game flow, read again in the new language.
    bool SetLanguage(const LLF::WString& language) override;

    virtual ReefRunnerScript& GetScript() { return script_; }

private:
    ReefRunnerScript script_;
};

} // namespace RR
