/*
 * Tests message delivery between MessageSender and MessageReceiver. Send calls each registered
 * receiver in registration order, and a second AddReceiver for the same receiver keeps one entry.
 * The tests fix what happens when the list changes during a Send: a receiver added is reached in
 * the same pass, removing the current one makes the next one miss the message, and a receiver
 * destroyed inside its own ReceiveMsg is unregistered without harm. Recorder logs its id into a
 * shared vector and runs an optional callback to make those changes. Message copying and Dump, and
 * Object::IsKindOf, are checked as well.
 */
#include "engine/core/Message.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace LLF;

namespace {
struct Recorder : MessageReceiver {
    std::vector<int>* order;
    int id;
    // Runs after the id is recorded, so any change it makes to the sender happens in the middle of
    // a delivery.
    std::function<void()> onReceive;
    Recorder(std::vector<int>* o, int i) : order(o), id(i) {}
    bool ReceiveMsg(const Message&) override {
        order->push_back(id);
        if (onReceive)
            onReceive();
        return true;
    }
};
} // namespace

TEST(Messages, DeliveredInRegistrationOrderWithoutDuplicates) {
    std::vector<int> order;
    MessageSender s;
    Recorder a(&order, 1), b(&order, 2);
    s.AddReceiver(&b);
    s.AddReceiver(&a);
    EXPECT_TRUE(s.AddReceiver(&b)); // twice: still one entry
    s.Send(Message(&s, 0));
    // The order follows the AddReceiver calls, b before a, not the order the objects were made.
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    s.RemoveReceiver(&b);
    s.RemoveReceiver(&b); // not registered: nothing happens
    order.clear();
    s.Send(Message(&s, 0));
    EXPECT_EQ(order, (std::vector<int>{1}));
}

TEST(Messages, ReceiverAddedDuringDeliveryGetsTheSameMessage) {
    std::vector<int> order;
    MessageSender s;
    Recorder a(&order, 1), b(&order, 2), late(&order, 3);
    a.onReceive = [&] { s.AddReceiver(&late); };
    s.AddReceiver(&a);
    s.AddReceiver(&b);
    s.Send(Message(&s, 0));
    // late lands behind b and the loop still reaches it, so it gets the message that was being
    // sent when it joined.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(Messages, RemovingDuringDeliveryShiftsLaterReceivers) {
    std::vector<int> order;
    MessageSender s;
    Recorder a(&order, 1), b(&order, 2), c(&order, 3);
    a.onReceive = [&] { s.RemoveReceiver(&a); };
    s.AddReceiver(&a);
    s.AddReceiver(&b);
    s.AddReceiver(&c);
    s.Send(Message(&s, 0));
    // a removed itself at index 0, so b moved into its slot and misses this message.
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    order.clear();
    s.Send(Message(&s, 0));
    // By the next Send the list is just b and c, so both receive it.
    EXPECT_EQ(order, (std::vector<int>{2, 3}));
}

TEST(Messages, ReceiverDestroyedDuringDeliveryIsSafeAndUnregistered) {
    std::vector<int> order;
    MessageSender s;
    auto doomed = std::make_unique<Recorder>(&order, 1);
    Recorder b(&order, 2);
    // The receiver is destroyed from inside its own ReceiveMsg; the sender must carry on and drop
    // it, leaving one receiver.
    doomed->onReceive = [&] { doomed.reset(); };
    s.AddReceiver(doomed.get());
    s.AddReceiver(&b);
    s.Send(Message(&s, 0));
    EXPECT_EQ(s.GetReceiverCount(), 1u);
    s.Send(Message(&s, 0));
    // b, still registered, gets the second message.
    EXPECT_EQ(order.back(), 2);
}

TEST(Messages, DestroyedReceiverLeavesEverySender) {
    MessageSender s1, s2;
    {
        std::vector<int> order;
        Recorder r(&order, 1);
        s1.AddReceiver(&r);
        s2.AddReceiver(&r);
    }
    // r went out of scope, and its destruction removed it from both senders.
    EXPECT_EQ(s1.GetReceiverCount(), 0u);
    EXPECT_EQ(s2.GetReceiverCount(), 0u);
    // And the other way round: a sender that goes first leaves nothing dangling in the receiver.
    std::vector<int> order;
    Recorder r(&order, 1);
    {
        MessageSender temp;
        // temp is destroyed first; r is destroyed later at the end of the test, and the test
        // expects that to be harmless.
        temp.AddReceiver(&r);
    }
}

TEST(Messages, DumpAndCopy) {
    MessageSender s;
    Message m(&s, 4, 36, 65, 1, u"a");
    // Dump prints code 4, primary 65, secondary 1 and the text; the param 36 is not printed but is
    // kept by the copy below.
    EXPECT_EQ(m.Dump(), u"Message - code: 4, data primary: 65, data secondary: 1, text data: a");
    Message copy = m;
    EXPECT_EQ(copy.GetSender(), &s);
    EXPECT_EQ(copy.GetParam(), 36);
}

TEST(Objects, IsKindOfWalksTheWholeChain) {
    MessageSender s;
    EXPECT_TRUE(s.IsKindOf("MessageSender"));
    EXPECT_TRUE(s.IsKindOf("Object"));
    // MessageSender is not a MessageReceiver, so the name lookup only goes up its own base chain.
    EXPECT_FALSE(s.IsKindOf("MessageReceiver"));
    Message m;
    EXPECT_TRUE(m.IsKindOf("Message"));
    EXPECT_EQ(Object().Dump(), u"Object dump!");
}
