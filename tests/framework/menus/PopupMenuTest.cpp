// The popup menu: fitting its size to the items, the messages of a choice and their order, closing
// from inside its own list's message, and the game closing it on a click elsewhere.
#include "framework/menus/PopupMenu.h"

#include "engine/core/OSUtils.h"
#include "engine/graphics/fonts/Font.h"
#include "engine/platform/AppWindow.h"
#include "framework/app/Game.h"
#include "framework/widgets/Listbox.h"
#include "tests/framework/core/FwTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using HLF::PopupMenu;
using LLF::Point;
using LLF::WString;

namespace {

// A font whose lines are `height` pixels: with the list's interval of 5 its rows are height + 5.
std::unique_ptr<LLF::Font> FontOfHeight(int height) {
    auto font = std::make_unique<LLF::Font>();
    font->SetFontHeight(height);
    return font;
}

std::vector<WString> Items(int count) {
    std::vector<WString> items;
    for (int i = 0; i < count; ++i)
        items.push_back(u"item" + LLF::FromUtf8(std::to_string(i)));
    return items;
}

// (code, text) of every message the popup sent.
std::vector<std::pair<int, WString>> Heard(const FwTest::Recorder& recorder, const PopupMenu* popup) {
    std::vector<std::pair<int, WString>> out;
    for (const auto& e : recorder.entries)
        if (e.sender == popup)
            out.emplace_back(e.code, e.msg.GetText());
    return out;
}

using Heard_t = std::vector<std::pair<int, WString>>;
const Heard_t kClosedOnly = {{10, u""}, {10, u"OK"}};

TEST(PopupMenuFit, ShortListsShrinkToTheirItemsLongOnesScroll) {
    FwTest::Services env;
    struct Case {
        int items;
        int rowHeight;
        Point popup, list;
    };
    for (const Case& c : {
             Case{3, 20, {200, 64}, {200, 64}},
             Case{10, 20, {200, 195}, {200, 199}},
             Case{9, 22, {200, 202}, {200, 202}}, // exactly 198: still fits
             Case{1, 199, {200, 195}, {200, 199}},
             Case{0, 20, {200, 195}, {200, 199}},
         }) {
        SCOPED_TRACE(testing::Message() << c.items << " rows of " << c.rowHeight);
        auto font = FontOfHeight(c.rowHeight - 5);
        PopupMenu popup(font.get());
        popup.Init(Items(c.items));
        ASSERT_NE(popup.GetList(), nullptr);
        EXPECT_EQ(popup.GetList()->GetItemHeight(), c.rowHeight);
        EXPECT_EQ(popup.GetSize(), c.popup);
        EXPECT_EQ(popup.GetList()->GetSize(), c.list);
        EXPECT_EQ(popup.GetList()->GetItemsCount(), c.items);
    }
}

TEST(PopupMenuFit, TheEditorFontWinsAndInitReplacesTheList) {
    FwTest::Services env;
    auto given = FontOfHeight(10);
    auto editor = FontOfHeight(15);
    env.services.SetEditorFont(editor.get());
    PopupMenu popup(given.get());
    popup.Init(Items(3));
    EXPECT_EQ(popup.GetList()->GetFont(), editor.get());
    EXPECT_EQ(popup.GetSize(), Point(200, 64));

    // A second Init leaves one list, and the old one no longer chooses.
    HLF::Listbox* old = popup.GetList();
    popup.Init(Items(2));
    EXPECT_NE(popup.GetList(), old);
    EXPECT_EQ(popup.GetChildsCount(), 1u);
    EXPECT_EQ(popup.FindChild(u"LISTMENU"), popup.GetList());
    EXPECT_EQ(popup.GetSize(), Point(200, 44));
    EXPECT_FALSE(popup.IsDraggable());
    EXPECT_EQ(popup.GetTypeName(), u"popupmenu");
}

class PopupMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        popup = root.Add<PopupMenu>(font.get());
        popup->SetPos(100, 100);
        popup->Init({u"ALPHA", u"BETA", u"GAMMA"});
        popup->AddReceiver(&recorder);
    }
    // Closing leaves the tree at once; the popup itself waits in the delete-later queue.
    void ExpectGone() {
        EXPECT_EQ(root.GetChildsCount(), 0u);
        EXPECT_EQ(env.services.GetDeleteLaterCount(), 1u);
        env.services.FlushDeleteLater();
    }

    FwTest::Services env;
    std::unique_ptr<LLF::Font> font = FontOfHeight(15); // rows of 20
    HLF::Control root;
    PopupMenu* popup = nullptr;
    FwTest::Recorder recorder;
};

TEST_F(PopupMenuTest, AChoiceSendsTheItemThenClosesWithOk) {
    popup->GetList()->SelectItem(1);
    const Heard_t expected = {{11, u"BETA"}, {10, u""}, {10, u"OK"}};
    EXPECT_EQ(Heard(recorder, popup), expected);
    // It closes once: later requests say nothing more.
    popup->ClosePopup();
    popup->OnCancel();
    EXPECT_EQ(Heard(recorder, popup), expected);
    ExpectGone();
}

TEST_F(PopupMenuTest, ClearingTheSelectionChoosesNothing) {
    popup->GetList()->SelectItem(-1);
    const Heard_t expected = {{11, u""}, {10, u""}, {10, u"OK"}};
    EXPECT_EQ(Heard(recorder, popup), expected);
    ExpectGone();
}

TEST_F(PopupMenuTest, CancelClosesLikeOk) {
    popup->OnCancel();
    EXPECT_EQ(Heard(recorder, popup), kClosedOnly);
    ExpectGone();
}

// A click on a row: the list is still sending its selection (and goes on routing the click)
// after the popup has closed and left the tree.
TEST_F(PopupMenuTest, AClickOnARowClosesThePopupWhileItsListIsStillSending) {
    HLF::Listbox* list = popup->GetList();
    // Heard after the popup: reads the list while the closed popup waits for deletion.
    struct LateReader : LLF::MessageReceiver {
        bool ReceiveMsg(const LLF::Message& msg) override {
            text = static_cast<HLF::Listbox*>(msg.GetSender())->GetSelectedItem();
            return true;
        }
        WString text;
    } late;
    list->AddReceiver(&late);
    // Rows start 2 pixels down (the margin) and are 20 apart: y = 100 + 2 + 45 is the third.
    root.ProcessMessage(env.Mouse(LLF::MSG_MOUSE_MOVE, 150, 147));
    root.ProcessMessage(env.Mouse(LLF::MSG_MOUSE_UP, 150, 147));
    const Heard_t expected = {{11, u"GAMMA"}, {10, u""}, {10, u"OK"}};
    EXPECT_EQ(Heard(recorder, popup), expected);
    EXPECT_EQ(late.text, u"GAMMA");
    ExpectGone();
}

TEST_F(PopupMenuTest, AListenerThatRemovesThePopupOnTheChoiceDoesNotDeleteItTwice) {
    struct Remover : LLF::MessageReceiver {
        bool ReceiveMsg(const LLF::Message& msg) override {
            if (msg.GetCode() == int(HLF::PopupMenuMsg::Chosen))
                root->RemoveChild(static_cast<HLF::Control*>(msg.GetSender()));
            return true;
        }
        HLF::Control* root = nullptr;
    } remover;
    remover.root = &root;
    popup->AddReceiver(&remover);
    popup->GetList()->SelectItem(0);
    // Once out of the tree the dialog's own close has no parent to leave.
    const Heard_t expected = {{11, u"ALPHA"}, {10, u""}};
    EXPECT_EQ(Heard(recorder, popup), expected);
    ExpectGone();
}

TEST_F(PopupMenuTest, SavesNoChildOfItsOwn) {
    LLF::XmlElement parent(u"p");
    const LLF::XmlElement* e = popup->SaveToXml(&parent);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(WString(e->GetName()), u"popupmenu");
    EXPECT_EQ(e->GetChildCount(), 0u);
    EXPECT_EQ(popup->Dump(), u"PopupMenu: Name - ");
}

// The game closes its open popup when the mouse goes down outside it.
class PopupMenuGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldDir_ = LLF::OS_GetCurrentDir();
        ASSERT_TRUE(LLF::OS_SetCurrentDir(data.WPath()));
        game = std::make_unique<HLF::Game>();
        game->OnActivate();
        popup = game->GetGameLayer()->Add<PopupMenu>(font.get());
        popup->SetName(u"popup");
        popup->SetPos(100, 100);
        popup->Init({u"ALPHA", u"BETA"});
        popup->AddReceiver(&recorder);
        game->SetPopup(popup);
    }
    void TearDown() override {
        game.reset();
        LLF::OS_SetCurrentDir(oldDir_);
    }
    void Input(int code, int x, int y) {
        game->ReceiveMsg(LLF::Message(&LLF::AppWindow::GetInstance(), code, LLF::INPUT_MOUSE_LEFT, x, y));
    }

    LLFTest::TempDir data;
    LLFTest::LogCapture log;
    std::unique_ptr<LLF::Font> font = FontOfHeight(15);
    std::unique_ptr<HLF::Game> game;
    PopupMenu* popup = nullptr;
    FwTest::Recorder recorder;

private:
    WString oldDir_;
};

TEST_F(PopupMenuGameTest, AClickOutsideClosesItAndAClickInsideDoesNot) {
    Input(LLF::MSG_MOUSE_MOVE, 150, 110);
    Input(LLF::MSG_MOUSE_DOWN, 150, 110);
    EXPECT_EQ(game->GetPopup(), popup);
    EXPECT_TRUE(recorder.entries.empty());

    Input(LLF::MSG_MOUSE_MOVE, 500, 500);
    Input(LLF::MSG_MOUSE_DOWN, 500, 500);
    EXPECT_EQ(Heard(recorder, popup), kClosedOnly);
    EXPECT_EQ(game->GetPopup(), nullptr);
    EXPECT_EQ(game->GetGameLayer()->FindChild(u"popup"), nullptr);
    game->Update(); // the delete-later queue frees it
}

TEST_F(PopupMenuGameTest, AChoiceForgetsThePopupBeforeItIsDeleted) {
    Input(LLF::MSG_MOUSE_MOVE, 150, 110);
    Input(LLF::MSG_MOUSE_DOWN, 150, 110);
    Input(LLF::MSG_MOUSE_UP, 150, 110);
    const Heard_t expected = {{11, u"ALPHA"}, {10, u""}, {10, u"OK"}};
    EXPECT_EQ(Heard(recorder, popup), expected);
    EXPECT_EQ(game->GetPopup(), nullptr);
    // A press elsewhere in the same frame finds no popup to close again.
    Input(LLF::MSG_MOUSE_DOWN, 500, 500);
    EXPECT_EQ(Heard(recorder, popup), expected);
    game->Update();
}

} // namespace
