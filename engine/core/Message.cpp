/*
 * Keeps a two-way link between senders and receivers: each sender lists its receivers and each
 * receiver lists its senders. AddReceiver and RemoveReceiver edit both lists together, so
 * whichever side is destroyed first unlinks itself from the other.
 */
#include "engine/core/Message.h"

#include "engine/core/Strings.h"

#include <algorithm>

namespace LLF {

// Only code, the two data values and the text are shown; param and sender are left out.
WString Message::Dump() const {
    return u"Message - code: " + W(std::to_string(code_)) + u", data primary: " +
           W(std::to_string(dataPrimary_)) + u", data secondary: " + W(std::to_string(dataSecondary_)) +
           u", text data: " + text_;
}

// The default handler ignores the message.
bool MessageReceiver::ReceiveMsg(const Message&) {
    return true;
}

MessageReceiver::~MessageReceiver() {
    // Copy first: RemoveReceiver edits senders_.
    auto senders = senders_;
    for (MessageSender* s : senders)
        s->RemoveReceiver(this);
}

MessageSender::~MessageSender() {
    RemoveAllReceivers();
}

void MessageSender::Send(const Message& msg) {
    // An index, not an iterator, so a receiver added during delivery cannot invalidate the loop.
    for (size_t i = 0; i < receivers_.size(); ++i)
        receivers_[i]->ReceiveMsg(msg);
}

bool MessageSender::AddReceiver(MessageReceiver* receiver) {
    // Null and duplicate receivers are ignored yet still report true, so the result never signals
    // failure.
    if (!receiver || HasReceiver(receiver))
        return true;
    receivers_.push_back(receiver);
    receiver->senders_.push_back(this);
    return true;
}

void MessageSender::RemoveReceiver(MessageReceiver* receiver) {
    auto it = std::find(receivers_.begin(), receivers_.end(), receiver);
    // An unregistered receiver is a no-op, so neither list changes.
    if (it == receivers_.end())
        return;
    receivers_.erase(it);
    auto& back = receiver->senders_;
    auto bit = std::find(back.begin(), back.end(), this);
    if (bit != back.end())
        back.erase(bit);
}

void MessageSender::RemoveAllReceivers() {
    // Removing from the back makes each erase cheap and drops every receiver's back link too.
    while (!receivers_.empty())
        RemoveReceiver(receivers_.back());
}

bool MessageSender::HasReceiver(const MessageReceiver* receiver) const {
    return std::find(receivers_.begin(), receivers_.end(), receiver) != receivers_.end();
}

} // namespace LLF
