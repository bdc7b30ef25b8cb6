/*
 * Holds the current state, one pending request and its delay, and enters the request during Update
 * by calling DoState. A committed request blocks every other request and every direct change until
 * Update enters it.
 */
#include "framework/core/StateMachine.h"

#include "engine/core/Log.h"

namespace HLF {

bool StateMachine::SetState(int state, uint32_t delay) {
    if (committed_)
        return state == nextState_;
    nextState_ = state;
    delay_ = delay;
    if (delay != 0)
        elapsed_ = 1;
    return true;
}

bool StateMachine::CommitState(int state, uint32_t delay) {
    if (committed_)
        return state == nextState_;
    // The qualified call skips any override of SetState.
    StateMachine::SetState(state, delay);
    // Requesting the current state enters nothing: there is nothing to hold.
    committed_ = state != state_;
    return true;
}

bool StateMachine::NextState(uint32_t delay) {
    return SetState(state_ + 1, delay);
}

void StateMachine::Update(uint32_t dt) {
    if (elapsed_ != 0)
        elapsed_ += dt;
    if (delay_ != 0 && delay_ > elapsed_)
        return;
    if (nextState_ == state_)
        return;
    // Reset before DoState, so a request made inside DoState survives.
    state_ = nextState_;
    delay_ = 0;
    elapsed_ = 0;
    committed_ = false;
    DoState();
}

void StateMachine::DoState() {
    Send(LLF::Message(this, StateMachineMsg::Entered));
}

void StateMachine::ForceState(int state) {
    if (committed_)
        return;
    state_ = nextState_ = state;
    DoState();
}

void StateMachine::SetStateDirectly(int state) {
    if (committed_)
        return;
    state_ = nextState_ = state;
    delay_ = 0;
    elapsed_ = 0;
}

void StateMachine::NotifyState() {
    Send(LLF::Message(this, StateMachineMsg::Notified));
}

void StateMachine::LogState(const char* className, const char* stateName) {
    LLF::Log::GetInstance().Print("%s::DoState() - %s", className, stateName);
}

} // namespace HLF
