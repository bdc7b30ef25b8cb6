#pragma once
// The game application. Until the menus and scenes exist it opens the placeholder screen of
// "scripts/testscreen.xml" in the game layer.
#include "framework/app/Game.h"

namespace RR {

class ReefRunnerGame : public HLF::Game {
    LLF_OBJECT(ReefRunnerGame, HLF::Game)
public:
    LLF::WString GetName() const override { return u"Reef Runner"; }
    LLF::WString GetVersion() const override { return u"1.000"; }
    LLF::WString GetDescription() const override { return u"A mysterious story about the hidden treasure."; }
    LLF::WString GetVendor() const override { return u"Quillfen Games"; }
    bool ParseCommandLine(const LLF::WString& cmdLine) override;
    bool OnInit(const LLF::WString& cmdLine) override;

    // Loads the screen's assets and puts it into the game layer; false when the screen file is
    // missing or broken (the game then runs with an empty screen).
    bool ShowTestScreen();
};

} // namespace RR
