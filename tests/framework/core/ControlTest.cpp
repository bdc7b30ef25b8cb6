// The control tree: frame order, hit tests, routing, on-top events, drag, transform, XML.
#include "framework/core/Control.h"
#include "engine/platform/AppWindow.h"
#include "engine/xml/XmlDoc.h"
#include "framework/animation/Effect.h"
#include "framework/animation/Modifier.h"
#include "framework/core/XmlDocEx.h"
#include "tests/framework/core/FwTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace HLF;
using LLF::Point;
using LLF::PointF;
using LLF::WString;

namespace {

using Trace = std::vector<std::string>;

// Appends its name to the shared trace at the start of each Update, so the trace shows the visit
// order. The afterUpdate hook lets a test change the tree in the middle of a frame, after this
// control's own children have run.
class TraceControl : public Control {
public:
    TraceControl(const char16_t* name, Trace* trace) : Control(name), trace_(trace) {}
    void Update(uint32_t dt) override {
        trace_->push_back(LLF::ToUtf8(GetName()));
        // The throw comes after the name is recorded and before Control::Update, so this control's
        // children and its afterUpdate hook never run.
        if (throwInUpdate)
            throw std::runtime_error("broken");
        Control::Update(dt);
        if (afterUpdate)
            afterUpdate();
    }
    void DoState() override {
        if (traceState)
            trace_->push_back("state:" + LLF::ToUtf8(GetName()));
        Control::DoState();
    }
    // Records the code of every message that reaches this control's child dispatch. This is how
    // tests see which controls a message was routed to.
    bool ProcessMessageChilds(const LLF::Message& msg) override {
        heard.push_back(msg.GetCode());
        return Control::ProcessMessageChilds(msg);
    }
    void OnMouseDown(const LLF::Message& msg) override {
        ++mouseDowns;
        Control::OnMouseDown(msg);
    }
    std::function<void()> afterUpdate;
    bool traceState = false;
    bool throwInUpdate = false;
    std::vector<int> heard;
    int mouseDowns = 0;

private:
    Trace* trace_;
};

// Uses a duration of 100000 so it stays active through every frame a test runs. It records only
// when seconds > 0, so a call with no elapsed time leaves no trace entry.
class TraceModifier : public Modifier {
public:
    TraceModifier(std::string name, Trace* trace) : name_(std::move(name)), trace_(trace) {
        SetDuration(100000);
    }
    void Apply(float, float seconds) override {
        if (seconds > 0)
            trace_->push_back(name_);
    }

private:
    std::string name_;
    Trace* trace_;
};

class ControlTest : public ::testing::Test {
protected:
    // Supplies the services these tests inspect: the delete-later queue, the forgotten-control
    // record, styles, the editor flag, and builders for mouse and key messages.
    FwTest::Services env;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Frame order

TEST_F(ControlTest, UpdateOrderWithinOneFrame) {
    Trace trace;
    TraceControl root(u"root", &trace);
    root.traceState = true;
    auto* a = root.Add<TraceControl>(u"a", &trace);
    auto* b = root.Add<TraceControl>(u"b", &trace);
    root.Add<TraceControl>(u"c", &trace);
    root.AddAndStartModifier(std::make_unique<TraceModifier>("modifier", &trace));
    auto effect = std::make_unique<Effect>();
    effect->AddModifier(std::make_unique<TraceModifier>("effect", &trace));
    root.AddAndStartEffect(std::move(effect));
    // a adds a sibling that must run this frame; b removes c, which must not.
    a->afterUpdate = [&] {
        if (!root.FindChild(u"d"))
            root.Add<TraceControl>(u"d", &trace);
    };
    b->afterUpdate = [&] { root.RemoveChild(u"c"); };

    // One frame runs the root first, then its modifier, then the effect's modifier, then the
    // children in order. d, added by a during the frame, runs in the same frame. c, removed by b
    // before its turn, never runs. The state entry comes last.
    FwTest::Frame(root, 16);
    EXPECT_EQ(trace, (Trace{"root", "modifier", "effect", "a", "b", "d", "state:root"}));
    // The children left are a, b and d. d is not added twice because a's hook checks FindChild
    // first.
    EXPECT_EQ(root.GetChildsCount(), 3u);

    trace.clear();
    FwTest::Frame(root, 16);
    // The second frame has no state entry even though traceState is still set. The children run as
    // a, b, d.
    EXPECT_EQ(trace, (Trace{"root", "modifier", "effect", "a", "b", "d"}));
}

TEST_F(ControlTest, ChildUpdatedOnlyOnceAfterBeingMovedDuringTheFrame) {
    Trace trace;
    TraceControl root(u"root", &trace);
    auto* a = root.Add<TraceControl>(u"a", &trace);
    auto* b = root.Add<TraceControl>(u"b", &trace);
    // a has already run when b moves it to the front. The trace shows that a is not updated a
    // second time in the same frame.
    b->afterUpdate = [&] { a->BringToFront(); };
    FwTest::Frame(root, 16);
    EXPECT_EQ(trace, (Trace{"root", "a", "b"}));
}

TEST_F(ControlTest, ExceptionInAChildIsLoggedAndTheFrameGoesOn) {
    // Turns off rethrowing, so the exception is caught and logged with the control's name instead
    // of leaving the test.
    SetRethrowExceptions(false);
    LLFTest::LogCapture log;
    Trace trace;
    TraceControl root(u"root", &trace);
    root.Add<TraceControl>(u"bad", &trace)->throwInUpdate = true;
    root.Add<TraceControl>(u"after", &trace);
    FwTest::Frame(root, 16);
    EXPECT_TRUE(log.Contains("Warning: Exception caught in Control::UpdateChilds. broken (control bad)"));
    // The catch surrounds the whole child loop: "after" is skipped for this frame, not just "bad".
    EXPECT_EQ(trace, (Trace{"root", "bad"}));
    EXPECT_EQ(root.GetState(), 0); // the state machine still ran
}

// ---------------------------------------------------------------------------------------------
// Lifetime

TEST_F(ControlTest, ControlRemovedInsideItsOwnMessageIsDeletedAtTheNextFlush) {
    // Makes the services record every control they delete, so the test can see exactly when the
    // button goes.
    env.services.RecordForgotten(true);
    Control root(u"root");
    root.SetRenderable(false);
    Control* button = root.AddChild(FwTest::MakeControl(u"button", 10, 10, 50, 20));
    // Removes the control that sent the mouse-up while that control is still dispatching it. The
    // deletion must therefore wait in the delete-later queue until FlushDeleteLater, which the
    // following checks show.
    struct Closer : LLF::MessageReceiver {
        Control* root;
        bool ReceiveMsg(const LLF::Message& msg) override {
            if (msg.GetCode() == CONTROL_MSG_MOUSE_UP)
                root->RemoveChild(static_cast<Control*>(msg.GetSender()));
            return true;
        }
    } closer;
    closer.root = &root;
    button->AddReceiver(&closer);
    // (20,20) lies inside the button at (10,10) with size 50×20.
    root.ProcessMessage(env.Mouse(LLF::MSG_MOUSE_UP, 20, 20));
    EXPECT_EQ(root.GetChildsCount(), 0u);
    EXPECT_EQ(env.services.GetDeleteLaterCount(), 1u);
    EXPECT_TRUE(env.services.GetForgotten().empty());
    env.services.FlushDeleteLater();
    EXPECT_EQ(env.services.GetForgotten(), std::vector<Control*>{button});

    // Outside any update or message the deletion is immediate.
    root.AddChild(FwTest::MakeControl(u"other", 0, 0, 5, 5));
    EXPECT_TRUE(root.RemoveChild(u"other"));
    EXPECT_EQ(env.services.GetDeleteLaterCount(), 0u);
}

TEST_F(ControlTest, ModifierDeletedDuringItsOwnPassIsDeletedAfterThePass) {
    Control root(u"root");
    // Deletes itself from its owner inside Apply. The frame finishes the modifier pass first, and
    // the modifier count is 0 afterwards.
    struct SelfDeleting : Modifier {
        Control* owner = nullptr;
        void Apply(float, float seconds) override {
            if (seconds > 0)
                owner->DeleteModifier(this);
        }
    };
    auto m = std::make_unique<SelfDeleting>();
    m->SetDuration(1000);
    m->owner = &root;
    root.AddAndStartModifier(std::move(m));
    FwTest::Frame(root, 16);
    EXPECT_EQ(root.GetModifiersCount(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Child list and on-top events

TEST_F(ControlTest, AddingAControlThatIsOwnedElsewhereIsRefused) {
    LLFTest::LogCapture log;
    Control root(u"root");
    Control* c = root.Add<Control>(u"c");
    Control* inner = c->Add<Control>(u"inner");
    // Handing over a pointer the tree already owns must neither move nor delete it.
    std::unique_ptr<Control> alias(inner);
    EXPECT_EQ(root.AddChild(std::move(alias)), nullptr);
    // This hands root to its own grandchild, so the tree would contain itself. The call is refused
    // in the same way, and inner keeps no children.
    std::unique_ptr<Control> ancestor(&root);
    EXPECT_EQ(inner->AddChildToBack(std::move(ancestor)), nullptr);
    // An empty pointer is refused and gives null as well.
    EXPECT_EQ(c->AddChild(std::unique_ptr<Control>()), nullptr);
    EXPECT_EQ(inner->GetParent(), c);
    EXPECT_EQ(root.GetChildsCount(), 1u);
    EXPECT_EQ(inner->GetChildsCount(), 0u);
    EXPECT_TRUE(log.Contains("Error: Control inner can't be added to root: it already has an owner."));
}

TEST_F(ControlTest, DetachedChildMovesToAnotherParent) {
    Control left(u"left"), right(u"right");
    Control* c = left.Add<Control>(u"c");
    // DetachChild gives null for a control that is not its child. Detaching from left hands
    // ownership to the caller, and AddChild makes right the new parent.
    EXPECT_EQ(right.DetachChild(c), nullptr); // not right's child
    EXPECT_EQ(right.AddChild(left.DetachChild(c)), c);
    EXPECT_EQ(c->GetParent(), &right);
    EXPECT_EQ(left.GetChildsCount(), 0u);
    EXPECT_EQ(right.GetChild(0), c);
}

// The topmost child is the last one. Each addition sends TOP_LOST to the child that was topmost
// before. The newly added child hears no TOP_GAINED, as c's empty record shows.
TEST_F(ControlTest, OnTopMessages) {
    Control root(u"root");
    FwTest::Recorder rec;
    auto* a = root.Add<Control>(u"a");
    a->AddReceiver(&rec);
    auto* b = root.Add<Control>(u"b"); // a stops being topmost
    b->AddReceiver(&rec);
    auto cOwned = std::make_unique<Control>(u"c");
    Control* c = cOwned.get();
    c->AddReceiver(&rec);
    root.AddChild(std::move(cOwned)); // b stops being topmost
    EXPECT_EQ(rec.Codes(a), std::vector<int>{CONTROL_MSG_TOP_LOST});
    EXPECT_EQ(rec.Codes(b), std::vector<int>{CONTROL_MSG_TOP_LOST});
    EXPECT_TRUE(rec.Codes(c).empty());
    rec.entries.clear();
    root.RemoveChild(a); // not the top one: nobody hears anything
    EXPECT_TRUE(rec.entries.empty());
    // Only detaching or removing the last child changes which child is on top, so only b hears
    // TOP_GAINED here.
    const std::unique_ptr<Control> detached = root.DetachChild(c); // the top one: b becomes topmost
    EXPECT_EQ(rec.Codes(b), std::vector<int>{CONTROL_MSG_TOP_GAINED});
    EXPECT_TRUE(b->IsOnTop());
}

TEST_F(ControlTest, BringToFrontAndSendToBackKeepTheOnTopFlags) {
    Control root(u"root");
    auto* a = root.Add<Control>(u"a");
    auto* b = root.Add<Control>(u"b");
    // BringToFront moves a to the last index (1), and SendToBack moves it to index 0. The on-top
    // flag always follows whichever child is last.
    a->BringToFront();
    EXPECT_EQ(root.GetChild(1), a);
    EXPECT_TRUE(a->IsOnTop());
    EXPECT_FALSE(b->IsOnTop());
    a->SendToBack();
    EXPECT_EQ(root.GetChild(0), a);
    EXPECT_FALSE(a->IsOnTop());
    EXPECT_TRUE(b->IsOnTop());
}

TEST_F(ControlTest, FindChildAndFindControlPreferTheTopmostBranch) {
    Control root(u"root");
    auto* low = root.Add<Control>(u"x");
    auto* high = root.Add<Control>(u"panel");
    auto* deep = high->Add<Control>(u"x");
    // FindChild looks only at direct children and finds low. FindControl searches descendants and
    // returns the "x" under panel, the later and so topmost branch.
    EXPECT_EQ(root.FindChild(u"x"), low);
    EXPECT_EQ(root.FindControl(u"x"), deep);
    EXPECT_EQ(root.FindChild(u"none"), nullptr);
    // An index past the end gives null.
    EXPECT_EQ(root.GetChild(5), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Hit tests

TEST_F(ControlTest, GetControlAtEdges) {
    // Hit rectangles include their left and top edges and exclude their right and bottom edges.
    // child covers x from 10 up to 40 and y from 20 up to 60, so (39.9,59.9) hits it while (40,30)
    // and (20,60) miss.
    Control root(u"root");
    root.SetRenderable(false);
    root.SetSize(800, 600);
    root.AddChild(FwTest::MakeControl(u"child", 10, 20, 30, 40));
    // A container that is not renderable: only its children count, and they are not clipped to it.
    Control* group = root.AddChild(FwTest::MakeControl(u"group", 200, 200, 10, 10));
    // group is not renderable, so (205,205) inside it hits nothing. Child positions are relative
    // to the parent: outside at (50,50) sits at (250,250), so (255,255) finds it.
    group->SetRenderable(false);
    group->AddChild(FwTest::MakeControl(u"outside", 50, 50, 10, 10));
    // A renderable container clips hits on its children to its own rectangle.
    Control* panel = root.AddChild(FwTest::MakeControl(u"panel", 400, 400, 10, 10));
    // panel is renderable, so clipped at (450,450) lies outside panel's own 10×10 rectangle and
    // (455,455) finds nothing.
    panel->AddChild(FwTest::MakeControl(u"clipped", 50, 50, 10, 10));
    // Insets that swallow the whole control.
    Control* inset = root.AddChild(FwTest::MakeControl(u"inset", 600, 100, 15, 15));
    // Insets of 10 on each side of a 15×15 control leave no area. The hit rectangle collapses to
    // 0×0, so (607,107) misses.
    inset->SetSidesOffset(Sides{10, 10, 10, 10});

    struct Case {
        float x, y;
        const char16_t* expected; // null: nothing
    } cases[] = {
        {10, 20, u"child"},  {39.9f, 59.9f, u"child"}, {40, 30, nullptr},      {20, 60, nullptr},
        {9.9f, 30, nullptr}, {205, 205, nullptr},      {255, 255, u"outside"}, {405, 405, u"panel"},
        {455, 455, nullptr}, {607, 107, nullptr},
    };
    for (const auto& c : cases) {
        Control* hit = root.GetControlAt(PointF(c.x, c.y));
        if (c.expected) {
            ASSERT_NE(hit, nullptr) << c.x << "," << c.y;
            EXPECT_EQ(hit->GetName(), WString(c.expected)) << c.x << "," << c.y;
        } else {
            EXPECT_EQ(hit, nullptr) << c.x << "," << c.y;
        }
    }
    EXPECT_EQ(inset->GetHitRect().width, 0);
    EXPECT_EQ(inset->GetHitRect().height, 0);

    // Without hit clipping the panel's child is found outside the panel.
    panel->SetHitClipping(false);
    // With clipping off, the child's own rectangle decides the hit, even though it is outside
    // panel.
    ASSERT_NE(root.GetControlAt(PointF(455, 455)), nullptr);
    EXPECT_EQ(root.GetControlAt(PointF(455, 455))->GetName(), u"clipped");
}

TEST_F(ControlTest, InvisibleAndActionsInvisibleControlsAreNotHitButStillDrawn) {
    Control root(u"root");
    root.SetRenderable(false);
    // Both controls are skipped by the hit tests. Only the invisible one is also skipped when
    // drawing, so the single fill, 50 wide, belongs to the ghost.
    root.AddChild(FwTest::MakeControl(u"ghost", 0, 0, 50, 50))->SetActionsInvisible(true);
    root.AddChild(FwTest::MakeControl(u"hidden", 100, 0, 50, 50))->SetVisible(false);
    EXPECT_EQ(root.GetControlAt(PointF(10, 10)), nullptr);
    EXPECT_EQ(root.GetControlAt(PointF(110, 10)), nullptr);
    EXPECT_TRUE(root.GetControlsAt(PointF(10, 10)).empty());
    FwTest::RecordingRenderer r;
    root.Draw(&r, nullptr);
    ASSERT_EQ(r.fills.size(), 1u); // the ghost; the hidden one is not drawn
    EXPECT_EQ(r.fills[0].rect.width, 50);
}

TEST_F(ControlTest, GetControlsAtListsEveryControlUnderThePointTopmostFirst) {
    Control root(u"root");
    Control* back = root.AddChild(FwTest::MakeControl(u"back", 0, 0, 100, 100));
    Control* front = root.AddChild(FwTest::MakeControl(u"front", 10, 10, 50, 50));
    Control* inner = front->AddChild(FwTest::MakeControl(u"inner", 5, 5, 10, 10));
    const auto all = root.GetControlsAt(PointF(20, 20));
    // A parent comes before its own descendants, and later siblings come before earlier ones.
    // front (index 1) and its child inner are listed before back.
    EXPECT_EQ(all, (std::vector<Control*>{front, inner, back}));
    // front spans x from 10 up to 60, so x = 60 is outside it and only back is found.
    EXPECT_EQ(root.GetControlsAt(PointF(60, 20)), std::vector<Control*>{back}); // front's right edge
}

// ---------------------------------------------------------------------------------------------
// Message routing

TEST_F(ControlTest, MouseMessagesGoToTheDeepestTopmostControlAndEdgesCountForTheRouterItself) {
    Trace trace;
    Control root(u"root");
    root.SetRenderable(false);
    root.SetSize(800, 600);
    auto* panel = root.Add<TraceControl>(u"panel", &trace);
    panel->SetPos(100, 100);
    panel->SetSize(50, 50);
    auto* child = panel->Add<TraceControl>(u"child", &trace);
    child->SetSize(10, 10);

    // panel sits at (100,100) and child at (0,0) inside it, so child covers x and y from 100 up to
    // 110. The down at (105,105) goes only to child, which becomes pressed.
    EXPECT_TRUE(root.ProcessMessage(env.Mouse(LLF::MSG_MOUSE_DOWN, 105, 105)));
    EXPECT_EQ(child->mouseDowns, 1);
    EXPECT_EQ(panel->mouseDowns, 0);
    EXPECT_TRUE(child->IsPressed());
    // The child's right edge misses the child; the panel takes it.
    root.ProcessMessage(env.Mouse(LLF::MSG_MOUSE_DOWN, 110, 105));
    EXPECT_EQ(child->mouseDowns, 1);
    EXPECT_EQ(panel->mouseDowns, 1);
    // The panel's own right/bottom edge, routed to the panel directly, still hits it.
    EXPECT_TRUE(panel->ProcessMessage(env.Mouse(LLF::MSG_MOUSE_DOWN, 150, 150)));
    EXPECT_EQ(panel->mouseDowns, 2);
    // One pixel past panel's edge, nothing handles the message and ProcessMessage returns false.
    EXPECT_FALSE(panel->ProcessMessage(env.Mouse(LLF::MSG_MOUSE_DOWN, 151, 150)));
    // The mouse-up event carries the mouse message's numbers.
    FwTest::Recorder rec;
    child->AddReceiver(&rec);
    // The last argument becomes the event's param, and the mouse x and y become its primary and
    // secondary data, as the next checks show. The mouse-up also clears pressed.
    root.ProcessMessage(env.Mouse(LLF::MSG_MOUSE_UP, 103, 104, 2));
    ASSERT_EQ(rec.Count(child, CONTROL_MSG_MOUSE_UP), 1u);
    EXPECT_EQ(rec.entries[0].msg.GetParam(), 2);
    EXPECT_EQ(rec.entries[0].msg.GetDataPrimary(), 103);
    EXPECT_EQ(rec.entries[0].msg.GetDataSecondary(), 104);
    EXPECT_FALSE(child->IsPressed());
}

TEST_F(ControlTest, KeyMessagesReachEveryActiveControlOnly) {
    Trace trace;
    TraceControl root(u"root", &trace);
    auto* enabled = root.Add<TraceControl>(u"enabled", &trace);
    auto* disabled = root.Add<TraceControl>(u"disabled", &trace);
    auto* hidden = root.Add<TraceControl>(u"hidden", &trace);
    auto* ghost = root.Add<TraceControl>(u"ghost", &trace);
    disabled->SetEnabled(false);
    hidden->SetVisible(false);
    ghost->SetActionsInvisible(true);
    // A key message is handled by the root and reaches only children that are enabled, visible and
    // not actions-invisible.
    EXPECT_TRUE(root.ProcessMessage(env.Key(LLF::MSG_KEY_DOWN, LLF::KEY_A)));
    EXPECT_EQ(enabled->heard, std::vector<int>{LLF::MSG_KEY_DOWN});
    EXPECT_TRUE(disabled->heard.empty());
    EXPECT_TRUE(hidden->heard.empty());
    EXPECT_TRUE(ghost->heard.empty());
    // A message from another sender is not input: passed to every child, not handled.
    LLF::MessageSender other;
    EXPECT_FALSE(root.ProcessMessage(LLF::Message(&other, 42)));
    // enabled now has two entries: the key code and 42.
    EXPECT_EQ(enabled->heard.size(), 2u);
}

TEST_F(ControlTest, MouseDownRaisesTheNearestWindowOrTheControlItself) {
    struct Dialog : Control {
        // Counts as a window, so a mouse-down on any of its descendants raises the dialog, not the
        // button.
        bool IsWindow() const override { return true; }
    };
    Control root(u"root");
    root.SetRenderable(false);
    root.SetSize(800, 600);
    auto* dialog = root.Add<Dialog>();
    dialog->SetPos(0, 0);
    dialog->SetSize(100, 100);
    dialog->AddChild(FwTest::MakeControl(u"button", 10, 10, 20, 20));
    root.AddChild(FwTest::MakeControl(u"other", 500, 500, 10, 10));
    root.ProcessMessage(env.Mouse(LLF::MSG_MOUSE_DOWN, 15, 15));
    // dialog was index 0 of two children. After the click on its button it is last.
    EXPECT_EQ(root.GetChild(1), dialog);
    auto* raised = root.AddChildToBack(FwTest::MakeControl(u"raised", 300, 300, 10, 10));
    // Not a window, but it raises itself when this flag is set. It moves from index 0 to the last
    // of three.
    raised->SetBringToFrontOnClick(true);
    root.ProcessMessage(env.Mouse(LLF::MSG_MOUSE_DOWN, 305, 305));
    EXPECT_EQ(root.GetChild(2), raised);
}

// ---------------------------------------------------------------------------------------------
// Hover and drag hooks

TEST_F(ControlTest, HoverHooksSetTheFlagsAndSendEvents) {
    Control c(u"c");
    FwTest::Recorder rec;
    c.AddReceiver(&rec);
    c.OnMouseEnter();
    EXPECT_TRUE(c.IsMouseOver());
    // A mouse-down sets pressed but sends no event here; the recorded codes are only enter and
    // leave. Leaving clears both flags.
    c.OnMouseDown(env.Mouse(LLF::MSG_MOUSE_DOWN, 0, 0));
    EXPECT_TRUE(c.IsPressed());
    c.OnMouseLeave();
    EXPECT_FALSE(c.IsMouseOver());
    EXPECT_FALSE(c.IsPressed());
    EXPECT_EQ(rec.Codes(&c), (std::vector<int>{CONTROL_MSG_MOUSE_ENTER, CONTROL_MSG_MOUSE_LEAVE}));
}

TEST_F(ControlTest, DragWithoutBoundsFollowsTheDelta) {
    Control parent(u"parent");
    Control* c = parent.AddChild(FwTest::MakeControl(u"c", 10, 10, 20, 20));
    FwTest::Recorder rec;
    c->AddReceiver(&rec);
    c->OnDragBegin(Point(15, 15));
    EXPECT_TRUE(c->IsDragging());
    // With no bounds the position only adds the delta: (10,10) + (5,10) = (15,20). The mouse point
    // does not change the result.
    c->OnDrag(Point(20, 25), PointF(5, 10));
    EXPECT_EQ(c->GetPos(), PointF(15, 20));
    c->OnDragEnd();
    EXPECT_FALSE(c->IsDragging());
    EXPECT_EQ(rec.Codes(c),
              (std::vector<int>{CONTROL_MSG_DRAG_BEGIN, CONTROL_MSG_DRAG, CONTROL_MSG_DRAG_END}));
}

TEST_F(ControlTest, DragBoundsKeepTheControlInsideAndWaitForTheGrabPoint) {
    Control parent(u"parent");
    Control* c = parent.AddChild(FwTest::MakeControl(u"c", 10, 10, 20, 20));
    // The control is 20 wide inside bounds 100 wide, so x is limited to 0..80. The grab offset is
    // 15 − 10 = 5.
    c->SetDragBounds(LLF::RectF(0, 0, 100, 50));
    c->OnDragBegin(Point(15, 15)); // grabbed 5 pixels in
    struct Step {
        int mouseX;
        float deltaX;
        float expectedX;
    } steps[] = {
        {25, 10, 20},   // follows the mouse
        {200, 175, 80}, // stopped at the right bound
        {150, -50, 80}, // the mouse has not come back to the grab point: stays
        {84, -66, 79},  // past the grab point again: follows
        {-50, -134, 0}, // stopped at the left bound
    };
    for (const auto& s : steps) {
        c->OnDrag(Point(s.mouseX, 15), PointF(s.deltaX, 0));
        EXPECT_EQ(c->GetPos().x, s.expectedX) << s.mouseX;
        EXPECT_EQ(c->GetPos().y, 10);
    }
    c->OnDrag(Point(0, 500), PointF(0, 485));
    // The bottom limit is the bounds height minus the control height: 50 − 20 = 30.
    EXPECT_EQ(c->GetPos().y, 30); // bottom bound: 50 - 20
}

// ---------------------------------------------------------------------------------------------
// Geometry and drawing

TEST_F(ControlTest, TransformRotatesAboutTheRelativeCentre) {
    Control c(u"c");
    c.SetPos(100, 50);
    c.SetSize(40, 20);
    // The relative centre (0.5,0.5) of a 40×20 control is (20,10).
    c.SetTransformCenterRelative(PointF(0.5f, 0.5f));
    c.SetRotation(90);
    float x = 0, y = 0;
    c.GetLocalTransform().Apply(0, 0, x, y);
    // Local (0,0) is (−20,−10) from the centre. Rotated 90° it is (10,−20). Adding the centre
    // gives (30,−10), and adding the position gives (130,40). The same steps take (40,20) to
    // (110,80).
    EXPECT_NEAR(x, 130.0f, 1e-4f);
    EXPECT_NEAR(y, 40.0f, 1e-4f);
    c.GetLocalTransform().Apply(40, 20, x, y);
    EXPECT_NEAR(x, 110.0f, 1e-4f);
    EXPECT_NEAR(y, 80.0f, 1e-4f);
    // Scale about the centre, then the origin moves the whole control.
    Control s(u"s");
    s.SetPos(10, 10);
    s.SetSize(20, 20);
    s.SetTransformCenter(PointF(10, 10));
    s.SetScale(PointF(2, 2));
    s.SetOrigin(PointF(5, 0));
    s.GetLocalTransform().Apply(0, 0, x, y);
    // Relative to the centre (10,10), (0,0) scales to (−20,−20). Adding the centre and the
    // position (10,10) gives (0,0), and the origin (5,0) is then subtracted, giving (−5,0).
    EXPECT_NEAR(x, -5.0f, 1e-4f);
    EXPECT_NEAR(y, 0.0f, 1e-4f);
}

TEST_F(ControlTest, DrawComposesTransformsAndMultipliesAlpha) {
    Control root(u"root");
    root.SetPos(100, 50);
    root.SetSize(40, 20);
    root.SetAlpha(128);
    Control* child = root.AddChild(FwTest::MakeControl(u"child", 10, 5, 4, 4));
    root.SetTransformCenterRelative(PointF(0.5f, 0.5f));
    root.SetRotation(90);
    child->SetAlpha(128);
    FwTest::RecordingRenderer r;
    root.Draw(&r, nullptr);
    ASSERT_EQ(r.fills.size(), 2u);
    // The root's fill carries its own alpha of 128.
    EXPECT_EQ(r.fills[0].colour, LLF::Color(164, 164, 164, 128));
    float x = 0, y = 0;
    // Under the parent's rotation, (10,5) is (−10,−5) from the centre (20,10). That turns into
    // (5,−10), then (25,0), then (125,50) with the position added.
    r.fills[1].transform.Apply(0, 0, x, y); // child's (0,0) is the parent's (10,5)
    EXPECT_NEAR(x, 125.0f, 1e-4f);
    EXPECT_NEAR(y, 50.0f, 1e-4f);
    // Every transform pushed while drawing must be popped again, so the renderer's stack ends
    // empty.
    EXPECT_TRUE(r.stack.empty());
    const DrawState parentState = root.MakeDrawState(nullptr);
    // Alphas multiply: 128 × 128 / 255 = 64.25, which gives 64.
    EXPECT_EQ(child->MakeDrawState(&parentState).alpha, 64);
    // Fully transparent colours are not drawn at all.
    child->SetDefCtrlColor(LLF::Color(1, 2, 3, 0));
    r.fills.clear();
    root.Draw(&r, nullptr);
    EXPECT_EQ(r.fills.size(), 1u);
}

TEST_F(ControlTest, AbsoluteRectAndClippingUseTheAbsolutePositionOnce) {
    Control root(u"root");
    root.SetPos(100, 50);
    Control* child = root.AddChild(FwTest::MakeControl(u"child", 10, 20, 30, 40));
    child->SetUseClipping(true);
    // The absolute position is the parent's (100,50) plus the child's (10,20). The clip rectangle
    // uses it once, not (120,90).
    EXPECT_EQ(child->GetAbsolutePos(), PointF(110, 70));
    EXPECT_EQ(child->GetAbsoluteRect(), LLF::Rect(110, 70, 30, 40));
    FwTest::RecordingRenderer r;
    root.Draw(&r, nullptr);
    ASSERT_EQ(r.clips.size(), 2u);
    EXPECT_EQ(r.clips[0], LLF::Rect(110, 70, 30, 40));
    // After the child the clip is reset with the rectangle (−1,−1,−1,−1).
    EXPECT_EQ(r.clips[1], LLF::Rect(-1, -1, -1, -1)); // cleared after the child
}

TEST_F(ControlTest, CenterInParent) {
    Control parent(u"parent");
    parent.SetSize(801, 600);
    Control* c = parent.AddChild(FwTest::MakeControl(u"c", 7.5f, 3, 100, 50));
    c->CenterInParent(true, false);
    // The first call centres only vertically: (600 − 50) / 2 = 275. The x of 7.5 comes back as 7.
    EXPECT_EQ(c->GetPos(), PointF(7, 275));
    c->CenterInParent(false, true);
    // (801 − 100) / 2 = 350.5, which comes back as 350.
    EXPECT_EQ(c->GetPos(), PointF(350, 275));
    Control lone(u"lone");
    lone.SetSize(200, 100);
    lone.CenterInParent(true, true); // the window's client area
    // With no parent the numbers imply an 800×600 area: (800 − 200) / 2 = 300 and (600 − 100) / 2
    // = 250.
    EXPECT_EQ(lone.GetPos(), PointF(300, 250));
}

TEST_F(ControlTest, SetAlphaReachesEveryDescendant) {
    Control root(u"root");
    auto* a = root.Add<Control>(u"a");
    auto* b = a->Add<Control>(u"b");
    // The alpha set on root reaches the grandchild b through a.
    root.SetAlpha(40);
    EXPECT_EQ(b->GetAlpha(), 40);
}

// ---------------------------------------------------------------------------------------------
// XML

TEST_F(ControlTest, LoadAppliesAttributesAndTheRelativeCentreAfterTheSize) {
    for (const char16_t* text :
         {u"<control size=\"200,100\" transformCenterRelative=\"0.5,0.5\" transformCenter=\"1,1\"/>",
          u"<control transformCenterRelative=\"0.5,0.5\" transformCenter=\"1,1\" size=\"200,100\"/>"}) {
        Control c;
        ASSERT_TRUE(c.LoadFromText(text));
        // Both attribute orders give the same centre. The relative centre is applied after the
        // size and overrides transformCenter: 0.5 × 200 = 100 and 0.5 × 100 = 50.
        EXPECT_EQ(c.GetTransformCenter(), PointF(100, 50));
    }
    Control c;
    ASSERT_TRUE(
        c.LoadFromText(u"<control name=\"n\" pos=\"1.5,2\" scale=\"2,3\" draggable=\"true\" "
                       u"renderable=\"false\" visible=\"false\" enabled=\"false\" useClipping=\"true\" "
                       u"passDragToParent=\"true\" origin=\"4,5\" alpha=\"300\" defCtrlColor=\"1,2,3\" "
                       u"rotation=\"45\" actionsInvisible=\"true\" sidesOffset=\"1,2,3,4\"/>"));
    EXPECT_EQ(c.GetName(), u"n");
    EXPECT_EQ(c.GetPos(), PointF(1.5f, 2));
    EXPECT_EQ(c.GetScale(), PointF(2, 3));
    EXPECT_TRUE(c.IsDraggable());
    EXPECT_FALSE(c.IsRenderable());
    EXPECT_FALSE(c.IsVisible());
    EXPECT_FALSE(c.IsEnabled());
    EXPECT_TRUE(c.IsUseClipping());
    EXPECT_TRUE(c.IsPassDragToParent());
    EXPECT_EQ(c.GetOrigin(), PointF(4, 5));
    // An alpha of 300 is clamped to 255, and a colour given with three parts gets an alpha of 255.
    EXPECT_EQ(c.GetAlpha(), 255);
    EXPECT_EQ(c.GetDefCtrlColor(), LLF::Color(1, 2, 3, 255));
    EXPECT_EQ(c.GetRotation(), 45);
    EXPECT_TRUE(c.IsActionsInvisible());
    EXPECT_EQ(c.GetSidesOffset(), (Sides{1, 2, 3, 4}));
    // Text that is not well-formed XML makes loading fail.
    EXPECT_FALSE(c.LoadFromText(u"<control"));
    // Here no prototype answers to "button", so nothing is created.
    EXPECT_EQ(c.CreateFromText(u"<button/>"), nullptr);
}

TEST_F(ControlTest, StylesFillInMissingAttributesOnce) {
    ASSERT_TRUE(env.services.GetStyles().Parse(
        u"<game><styles><style styleName=\"big\" size=\"200,100\" alpha=\"50\"/></styles></game>"));
    LLFTest::LogCapture log;
    Control c;
    LLF::XmlDoc doc;
    ASSERT_TRUE(doc.Parse(u"<control style=\"big\" alpha=\"10\"/>"));
    LLF::XmlElement* e = doc.GetRoot()->GetChildAt(0);
    ASSERT_TRUE(c.LoadFromXml(e));
    // The style supplies any attribute the element lacks, such as size. The element's own alpha of
    // 10 beats the style's 50.
    EXPECT_EQ(c.GetSize(), Point(200, 100));
    EXPECT_EQ(c.GetAlpha(), 10);
    // After the style is applied, the element's style attribute is overwritten with this value, so
    // loading the same element again does not apply the style a second time.
    EXPECT_EQ(e->FindAttribute(u"style")->GetValue(), u"NoStyleNameDefined");
    EXPECT_TRUE(log.Lines().empty());

    Control d;
    ASSERT_TRUE(d.LoadFromText(u"<control style=\"nope\" size=\"5,5\"/>"));
    EXPECT_EQ(d.GetSize(), Point(5, 5));
    // An unknown style only logs a warning; loading succeeds with the element's own attributes.
    EXPECT_TRUE(log.Contains("Warning: Style \"nope\" not found."));
}

TEST_F(ControlTest, SaveWritesOnlyWhatDiffersFromTheDefaults) {
    LLF::XmlElement parent(u"parent");
    Control fresh;
    fresh.SaveToXml(&parent);
    Control named(u"WSELEMENT_panel");
    named.SetStartEffect(u"scripts/effects.xml", u"Show");
    named.SetTransformCenterRelative(PointF(0.5f, 0.5f));
    named.Add<Control>(u"inner");
    named.SaveToXml(&parent);
    // A fresh control writes only its size and position. ToXml ends each line with CR LF and
    // indents children with a tab.
    EXPECT_EQ(parent.GetChildAt(0)->ToXml(u""), u"<control size=\"100,100\" pos=\"0,0\" />\r\n");
    // The name is saved without its "WSELEMENT_" prefix. The relative centre and the start effect
    // follow the position, and children are written as nested elements.
    EXPECT_EQ(parent.GetChildAt(1)->ToXml(u""),
              u"<control name=\"panel\" size=\"100,100\" pos=\"0,0\" transformCenterRelative=\"0.5,0.5\" "
              u"startEffectFile=\"scripts/effects.xml\" startEffectName=\"Show\" >\r\n"
              u"\t<control name=\"inner\" size=\"100,100\" pos=\"0,0\" />\r\n"
              u"</control>\r\n");
}

TEST_F(ControlTest, WorkspaceElementsShowWhileTheEditorIsOpen) {
    Control c(u"WSELEMENT_box");
    c.SetVisible(false);
    c.SetActionsInvisible(true);
    EXPECT_FALSE(c.IsVisible());
    env.services.SetEditorOpen(true);
    // While the editor is open, a control whose name has the "WSELEMENT_" prefix reports visible,
    // draggable and not actions-invisible, whatever its own flags say.
    EXPECT_TRUE(c.IsVisible());
    EXPECT_TRUE(c.IsDraggable());
    EXPECT_FALSE(c.IsActionsInvisible());
    Control plain(u"box");
    plain.SetVisible(false);
    // A name without the prefix keeps its own flags.
    EXPECT_FALSE(plain.IsVisible());
}
