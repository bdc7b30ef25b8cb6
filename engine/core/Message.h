#pragma once
#include "engine/core/Object.h"

#include <type_traits>
#include <vector>

namespace LLF {

class MessageSender;

// A sender's codes: a scoped enumeration declared next to the sender's class (ButtonMsg,
// DialogMsg, ...). Messages are made from such a code and tested against one without casts:
//   Send(Message(this, ButtonMsg::Clicked, 0, 0, 0, GetName()));
//   if (IsMsg(msg, okButton_, ButtonMsg::Clicked)) ...
template <typename Code>
concept MessageCode = std::is_enum_v<Code>;

// One event travelling from a sender to its receivers. Codes are scoped by sender.
class Message : public Object {
    LLF_OBJECT(Message, Object)
public:
    Message() = default;
    Message(MessageSender* sender, int code, int param = 0, int dataPrimary = 0, int dataSecondary = 0,
            WString text = {})
        : code_(code), param_(param), dataPrimary_(dataPrimary), dataSecondary_(dataSecondary),
          text_(std::move(text)), sender_(sender) {}
    template <MessageCode Code>
    Message(MessageSender* sender, Code code, int param = 0, int dataPrimary = 0, int dataSecondary = 0,
            WString text = {})
        : Message(sender, static_cast<int>(code), param, dataPrimary, dataSecondary, std::move(text)) {}
    Message(const Message&) = default;
    Message& operator=(const Message&) = default;

    WString Dump() const override;

    int GetCode() const { return code_; }
    int GetParam() const { return param_; }
    int GetDataPrimary() const { return dataPrimary_; }
    int GetDataSecondary() const { return dataSecondary_; }
    const WString& GetText() const { return text_; }
    MessageSender* GetSender() const { return sender_; }
    void SetCode(int v) { code_ = v; }
    void SetParam(int v) { param_ = v; }
    void SetDataPrimary(int v) { dataPrimary_ = v; }
    void SetDataSecondary(int v) { dataSecondary_ = v; }
    void SetText(const WString& v) { text_ = v; }
    void SetSender(MessageSender* v) { sender_ = v; }

private:
    int code_ = 0;
    int param_ = 0;
    int dataPrimary_ = 0;
    int dataSecondary_ = 0;
    WString text_;
    MessageSender* sender_ = nullptr;
};

// Input codes sent by the main window.
enum InputMessage {
    MSG_MOUSE_DOWN = 0,
    MSG_MOUSE_MOVE = 1,
    MSG_MOUSE_UP = 2,
    MSG_MOUSE_WHEEL = 3,
    MSG_KEY_DOWN = 4,
    MSG_KEY_UP = 5,
    MSG_MOUSE_DBLCLICK = 6,
};

// True when the message carries `code` (whoever sent it).
template <MessageCode Code> constexpr bool IsMsg(const Message& msg, Code code) {
    return msg.GetCode() == static_cast<int>(code);
}
// True when the message carries `code` and comes from `sender` (never for a null sender).
template <MessageCode Code> bool IsMsg(const Message& msg, const MessageSender* sender, Code code) {
    return sender && msg.GetSender() == sender && IsMsg(msg, code);
}
// The message's code as one sender's codes, for a switch over them.
template <MessageCode Code> constexpr Code MsgCode(const Message& msg) {
    return static_cast<Code>(msg.GetCode());
}

class MessageReceiver : public Object {
    LLF_OBJECT(MessageReceiver, Object)
public:
    MessageReceiver() = default;
    // Registrations are not copied: a copy starts unregistered.
    MessageReceiver(const MessageReceiver&) : Object() {}
    MessageReceiver& operator=(const MessageReceiver&) { return *this; }
    // A receiver removes itself from every sender it is registered with.
    ~MessageReceiver() override;

    virtual bool ReceiveMsg(const Message& msg);

private:
    friend class MessageSender;
    std::vector<MessageSender*> senders_;
};

class MessageSender : public Object {
    LLF_OBJECT(MessageSender, Object)
public:
    MessageSender() = default;
    MessageSender(const MessageSender&) : Object() {}
    MessageSender& operator=(const MessageSender&) { return *this; }
    ~MessageSender() override;

    // Synchronous delivery in registration order. The receiver count is re-read after every
    // delivery: a receiver added meanwhile gets this message too; removing one shifts the rest.
    virtual void Send(const Message& msg);
    virtual bool AddReceiver(MessageReceiver* receiver);
    virtual void RemoveReceiver(MessageReceiver* receiver);
    virtual void RemoveAllReceivers();

    size_t GetReceiverCount() const { return receivers_.size(); }
    bool HasReceiver(const MessageReceiver* receiver) const;

private:
    std::vector<MessageReceiver*> receivers_;
};

} // namespace LLF
