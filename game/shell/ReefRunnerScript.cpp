#include "game/shell/ReefRunnerScript.h"

#include "framework/app/Game.h"
#include "framework/menus/SplashScreen.h"
#include "game/scenes/Scene.h"
#include "game/shell/ReefRunnerGame.h"

namespace RR {

ReefRunnerScript::ReefRunnerScript() = default;

ReefRunnerScript::~ReefRunnerScript() = default;

bool ReefRunnerScript::Start(const LLF::WString& /*cmdLine*/) {
    return true;
}

void ReefRunnerScript::Stop() {
    splash_.reset();
}

bool ReefRunnerScript::OnClose() {
    return true;
}

void ReefRunnerScript::ShowScene() {}

void ReefRunnerScript::Update(uint32_t dt) {
    StateMachine::Update(dt);
}

void ReefRunnerScript::DoState() {
    StateMachine::DoState();
}

bool ReefRunnerScript::ReceiveMsg(const LLF::Message& msg) {
    return StateMachine::ReceiveMsg(msg);
}

void ReefRunnerScript::RegisterSceneKind(const LLF::WString& type, SceneMaker maker) {
    sceneKinds_[type] = std::move(maker);
}

void ReefRunnerScript::WinLevelCommand(const LLF::WString& /*line*/) {}

void ReefRunnerScript::EnableMapButtonsDragCommand(const LLF::WString& /*line*/) {}

ReefRunnerScript* GetScript() {
    auto* game = dynamic_cast<ReefRunnerGame*>(HLF::GetGame());
    return game ? &game->GetScript() : nullptr;
}

} // namespace RR
