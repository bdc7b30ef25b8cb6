#pragma once
// An integer state with optionally delayed transitions. A subclass defines its states as
// constants, overrides DoState to do the work of entering one, and asks for the next with
// SetState(state, delay); the change happens on a later Update once the delay has run out.
#include "engine/core/Message.h"

#include <cstdint>

namespace HLF {

// Codes a state machine sends to its listeners.
enum class StateMachineMsg {
    Notified = 0, // NotifyState
    Entered = 1,  // the base DoState
};
// The former unscoped names of these codes, kept for code that has not moved to StateMachineMsg yet.
enum StateMachineMessage {
    STATEMACHINE_MSG_NOTIFIED = int(StateMachineMsg::Notified),
    STATEMACHINE_MSG_ENTERED = int(StateMachineMsg::Entered),
};

class StateMachine : public LLF::MessageSender, public LLF::MessageReceiver {
    LLF_OBJECT2(StateMachine, LLF::MessageSender, LLF::MessageReceiver)
public:
    StateMachine() = default;
    ~StateMachine() override = default;
    LLF::WString Dump() const override { return u"StateMachine"; }

    // The current state; -1 until the first state has been entered.
    virtual int GetState() const { return state_; }
    // The pending request's delay and the time counted since it (counting runs while non-zero).
    virtual uint32_t GetStateDelay() const { return delay_; }
    virtual uint32_t GetStateTime() const { return elapsed_; }
    // Requests `state`; it is entered by the first Update at which 1 + the time since the request
    // reaches `delay` (delay 0: the next Update). A later request replaces this one, unless this
    // one is committed.
    virtual bool SetState(int state, uint32_t delay = 0);
    // Requests `state` as a transition under way (a leave, a completion): until it has been
    // entered nothing replaces it. SetState and CommitState for another state are refused
    // (false), for the same state they change nothing (its delay keeps running); ForceState and
    // SetStateDirectly do nothing. Replaces a request that is not committed.
    virtual bool CommitState(int state, uint32_t delay = 0);
    // A committed request waits to be entered.
    bool IsStateCommitted() const { return committed_; }
    // SetState(GetState() + 1, delay).
    virtual bool NextState(uint32_t delay = 0);
    // Counts the delay and enters at most one requested state; requesting the current state
    // does nothing (ForceState re-enters it).
    virtual void Update(uint32_t dt);
    // Entering a state. Overrides switch on GetState(), log the state with LogState, do the work
    // and pass states they do not handle to their base; the base at the bottom sends code 1.
    virtual void DoState();
    // Enters `state` at once, even when it is the current one (not while a committed request
    // waits).
    virtual void ForceState(int state);
    // Sends code 0 to the listeners.
    virtual void NotifyState();

protected:
    // The line every DoState writes for a named state: "<className>::DoState() - <stateName>".
    static void LogState(const char* className, const char* stateName);
    // Makes `state` the current and the requested state without entering it (no DoState), and
    // drops a pending request (not while a committed request waits: nothing changes then).
    void SetStateDirectly(int state);

private:
    int state_ = -1;
    int nextState_ = 0;
    uint32_t delay_ = 0;
    uint32_t elapsed_ = 0;
    bool committed_ = false;
};

} // namespace HLF
