#include "game/minigames/MiniGameBarrels.h"

#include "engine/core/Log.h"
#include "framework/core/ControlFactory.h"

namespace RR {

namespace {
constexpr const char16_t* kBoardFile = u"scripts/game/minigame_barrels.xml";
}

bool MiniGameBarrels::Load(const LLF::WString& params) {
    if (!MiniGame::Load(params))
        return false;
    LLF::Log::GetInstance().PrintLine(u"Mini game barrels is loading...");
    SetTexts(u"barrels", true);
    ShowRestartButton();
    // The stacked barrels are only a picture; without them the game still plays.
    std::unique_ptr<HLF::Control> stack =
        HLF::ControlFactory::GetInstance().CreateFromFile(kBoardFile, u"game", u"MiniGameBarrels_Stack");
    if (stack && GetUiHolder())
        GetUiHolder()->AddChild(std::move(stack));
    else
        LLF::Log::GetInstance().PrintLine(u"Warning: Can't create MiniGameBarrels_Stack from " +
                                          LLF::WString(kBoardFile) + u".");
    return true;
}

void MiniGameBarrels::OnRestartButton() {
    SetState(MINIGAME_STATE_CHECKWIN, 600);
}

void MiniGameBarrels::DoState() {
    switch (GetState()) {
    case MINIGAME_STATE_READY:
        LogState("MiniGameBarrels", "MINIGAME_STATE_READY");
        MiniGame::DoState();
        break;
    case MINIGAME_STATE_WON:
        LogState("MiniGameBarrels", "MINIGAME_STATE_WON");
        MiniGame::DoState();
        break;
    case MINIGAME_STATE_CHECKWIN:
        LogState("MiniGameBarrels", "MINIGAME_BARRELS_STATE_CHECKWIN");
        SetState(CheckWin() ? MINIGAME_STATE_WON : MINIGAME_STATE_READY, 0);
        break;
    default:
        MiniGame::DoState();
    }
}

} // namespace RR
