#pragma once
// The barrels game: no board to play, only the frame with its title and rules over a stack of
// barrels ("MiniGameBarrels_Stack" of "scripts/game/minigame_barrels.xml", a picture). The restart button
// ends it as won 600 ms after it is clicked (as does the skip button once it is usable). The mini-game data
// is not used.
#include "game/minigames/MiniGame.h"

namespace RR {

class MiniGameBarrels : public MiniGame {
    LLF_OBJECT(MiniGameBarrels, MiniGame)
public:
    MiniGameBarrels() = default;
    ~MiniGameBarrels() override = default;
    LLF::WString Dump() const override { return u"MiniGameBarrels: Name: " + GetName(); }
    // Logs states 0 and 1 before the base; state 4 checks.
    void DoState() override;
    bool Load(const LLF::WString& params) override;
    // Requests the check 600 ms later.
    void OnRestartButton() override;
    // Always true.
    virtual bool CheckWin() { return true; }
};

} // namespace RR
