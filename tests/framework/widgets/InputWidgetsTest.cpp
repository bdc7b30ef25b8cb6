// Checkbox, slider, scroll bar, list and text entry: XML, values and ranges, thumb drags through
// the drag hooks the game calls, list selection and scrolling, typed input, messages.
#include "engine/core/EngineParts.h"
#include "engine/core/OSUtils.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/fonts/Font.h"
#include "engine/platform/AppWindow.h"
#include "engine/xml/XmlDoc.h"
#include "framework/app/Game.h"
#include "framework/core/ControlFactory.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/Edit.h"
#include "framework/widgets/Listbox.h"
#include "framework/widgets/Scroll.h"
#include "framework/widgets/Slider.h"
#include "framework/widgets/Widgets.h"
#include "tests/framework/widgets/WidgetTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace HLF;
using LLF::Color;
using LLF::Point;
using LLF::PointF;
using LLF::WString;

namespace {

class InputWidgetsTest : public WidgetTest::Fixture {
protected:
    LLF::Message Key(int key, const WString& text = {}) {
        return LLF::Message(&env.input, LLF::MSG_KEY_DOWN, key, 0, 0, text);
    }
    LLF::Message Wheel(int notches, int x = 0, int y = 0) {
        return LLF::Message(&env.input, LLF::MSG_MOUSE_WHEEL, notches, x, y);
    }
    // Drags a thumb the way the game does: begin, moves to each x (or y), end.
    static void DragThumb(Button* thumb, std::initializer_list<PointF> to) {
        const PointF a = thumb->GetAbsolutePos();
        Point mouse(int(a.x) + 1, int(a.y) + 1);
        thumb->OnDragBegin(mouse);
        for (PointF p : to) {
            const Point next(mouse.x + int(p.x), mouse.y + int(p.y));
            thumb->OnDrag(next, PointF(p.x, p.y));
            mouse = next;
        }
    }
};

} // namespace

// Each widget comes from its element by type name, saves what differs from a new instance
// without its own buttons, and loads back to the same widget (no second set of buttons).
TEST_F(InputWidgetsTest, XmlRoundTrip) {
    ASSERT_NE(LoadImage(u"iw_box", 4, 2, 20, 20), nullptr);
    ASSERT_NE(LoadImage(u"iw_bar", 1, 2, 200, 20), nullptr);
    ASSERT_NE(LoadImage(u"iw_knob", 4, 1, 25, 20), nullptr);
    ASSERT_NE(LoadImage(u"iw_arrow", 4, 1, 20, 20), nullptr);
    ASSERT_NE(LoadImage(u"iw_track", 1, 1, 20, 150), nullptr);
    struct Case {
        const char16_t* xml;
        const char* kind;
        size_t children;
        const char16_t* saved;
    } cases[] = {
        {u"<checkbox name=\"c\" imageName=\"iw_box\" boxAlignment=\"4\" text=\"MUSIC\"/>", "Checkbox", 0,
         u"<checkbox name=\"c\" size=\"100,20\" pos=\"0,0\" imageName=\"iw_box\" text=\"MUSIC\" "
         u"boxAlignment=\"4\" />\r\n"},
        {u"<checkbox name=\"d\"/>", "Button", 0, u"<checkbox name=\"d\" size=\"100,20\" pos=\"0,0\" />\r\n"},
        {u"<slider name=\"s\" minValue=\"10\" maxValue=\"50\" curValue=\"20\" imageName=\"iw_bar\" "
         u"thumbImage=\"iw_knob\"/>",
         "Progress", 1,
         u"<slider name=\"s\" size=\"200,20\" pos=\"0,0\" minValue=\"10\" maxValue=\"50\" curValue=\"20\" "
         u"imageName=\"iw_bar\" thumbImage=\"iw_knob\" />\r\n"},
        {u"<slider name=\"t\" size=\"200,20\"/>", "Slider", 1,
         u"<slider name=\"t\" size=\"200,20\" pos=\"0,0\" />\r\n"},
        {u"<scroll name=\"b\" scrollBackground=\"iw_track\" scrollUpButton=\"iw_arrow\" "
         u"scrollDownButton=\"iw_arrow\" scrollThumbButton=\"iw_knob\"/>",
         "Scroll", 3,
         u"<scroll name=\"b\" size=\"20,150\" pos=\"0,0\" scrollBackground=\"iw_track\" "
         u"scrollUpButton=\"iw_arrow\" scrollDownButton=\"iw_arrow\" scrollThumbButton=\"iw_knob\" />\r\n"},
        // Three of the four images: none is used.
        {u"<scroll name=\"e\" scrollUpButton=\"iw_arrow\" scrollDownButton=\"iw_arrow\" "
         u"scrollThumbButton=\"iw_knob\"/>",
         "ImageProperty", 3, u"<scroll name=\"e\" size=\"25,200\" pos=\"0,0\" />\r\n"},
        {u"<listbox name=\"l\" interval=\"4\" itemSelectedColor=\"1,2,3\" scrollBackground=\"iw_track\" "
         u"scrollUpButton=\"iw_arrow\" scrollDownButton=\"iw_arrow\" scrollThumbButton=\"iw_knob\" "
         u"alignment=\"2\"><label name=\"extra\"/></listbox>",
         "Listbox", 2,
         u"<listbox name=\"l\" size=\"400,200\" pos=\"0,0\">\r\n"
         u"  <control name=\"extra\" size=\"100,100\" pos=\"0,0\" />\r\n"
         u"</listbox>\r\n"},
        {u"<edit name=\"n\" allowedChars=\"english_charset\" maxLength=\"12\" activeAlways=\"true\" "
         u"text=\"BOB\"/>",
         "Edit", 0,
         u"<edit name=\"n\" size=\"100,30\" pos=\"0,0\" allowedChars=\"english_charset\" maxLength=\"12\" "
         u"activeAlways=\"true\" text=\"BOB\" />\r\n"},
        {u"<edit name=\"m\" allowedChars=\"XYZ\"/>", "TextProperty", 0,
         u"<edit name=\"m\" size=\"100,30\" pos=\"0,0\" allowedChars=\"XYZ\" />\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(LLF::ToUtf8(c.xml));
        std::unique_ptr<Control> w = Create(c.xml);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->IsKindOf(c.kind));
        EXPECT_EQ(w->GetChildsCount(), c.children);
        const WString saved = Save(*w);
        if (w->GetTypeName() != u"listbox") {
            EXPECT_EQ(LLF::ToUtf8(saved), LLF::ToUtf8(c.saved));
        }
        std::unique_ptr<Control> again = Create(saved);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->GetChildsCount(), c.children);
        EXPECT_EQ(LLF::ToUtf8(Save(*again)), LLF::ToUtf8(saved));
    }
}

// The list's element carries the scroll bar's images; the bar keeps its own name and place.
TEST_F(InputWidgetsTest, ListboxLoadsItsScrollImages) {
    ASSERT_NE(LoadImage(u"iw_arrow2", 4, 1, 20, 20), nullptr);
    ASSERT_NE(LoadImage(u"iw_track2", 1, 1, 30, 150), nullptr);
    std::unique_ptr<Control> w =
        Create(u"<listbox name=\"l\" size=\"300,120\" interval=\"4\" itemSelectedColor=\"1,2,3\" "
               u"scrollBackground=\"iw_track2\" scrollUpButton=\"iw_arrow2\" scrollDownButton=\"iw_arrow2\" "
               u"scrollThumbButton=\"iw_arrow2\"/>");
    ASSERT_NE(w, nullptr);
    auto* list = static_cast<Listbox*>(w.get());
    Scroll* scroll = list->GetScroll();
    EXPECT_EQ(scroll->GetName(), u"LISTSCROLL");
    EXPECT_EQ(scroll->GetSize(), Point(30, 120));
    EXPECT_EQ(scroll->GetPos(), PointF(270, 0));
    EXPECT_EQ(list->GetInterval(), 4);
    EXPECT_EQ(list->GetSelectedColor(), Color(1, 2, 3, 255));
    const std::string saved = LLF::ToUtf8(Save(*w));
    EXPECT_NE(saved.find("interval=\"4\""), std::string::npos);
    EXPECT_NE(saved.find("scrollBackground=\"iw_track2\""), std::string::npos);
    EXPECT_EQ(saved.find("LISTSCROLL"), std::string::npos);
}

TEST_F(InputWidgetsTest, MissingImagesAreLoggedAndWidgetsGoOn) {
    LLFTest::LogCapture log;
    std::unique_ptr<Control> scroll =
        Create(u"<scroll name=\"sb\" scrollBackground=\"none1\" scrollUpButton=\"none2\" "
               u"scrollDownButton=\"none3\" scrollThumbButton=\"none4\"/>");
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(log.Contains("One if images is not loaded(none2,none3,none4,none1) for Scroll control sb"));
    EXPECT_TRUE(log.Contains("Can't find one of the images for Scroll control sb"));
    Slider s;
    s.SetName(u"vol");
    EXPECT_FALSE(s.SetImagesByName(u"none1", u"none2"));
    EXPECT_TRUE(log.Contains("Can't set one of the images(none1,none2) for Slider control vol"));
    EXPECT_FALSE(s.SetImages(nullptr, nullptr));
    EXPECT_TRUE(log.Contains("Can't set one of the images for Slider control vol"));
}

TEST_F(InputWidgetsTest, Dumps) {
    Checkbox c(u"cb", u"X");
    Slider s;
    s.SetName(u"sl");
    Scroll b;
    b.SetName(u"sc");
    Listbox l;
    l.SetName(u"lb");
    Edit e(u"ed", u"ABC");
    EXPECT_EQ(c.Dump(), u"Checkbox: Name: cb");
    EXPECT_EQ(s.Dump(), u"Slider: Name: sl");
    EXPECT_EQ(b.Dump(), u"Scroll: Name: sc");
    EXPECT_EQ(l.Dump(), u"Listbox: Name: lb");
    EXPECT_EQ(e.Dump(), u"Edit: Name: ed Text: ABC");
}

// A click toggles before the click message, so listeners read the new state; the loop follows.
TEST_F(InputWidgetsTest, CheckboxToggles) {
    LLF::Image* box = LoadImage(u"iw_cb", 4, 2, 20, 20);
    ASSERT_NE(box, nullptr);
    Checkbox c(u"cb", u"SOUND");
    c.SetSize(150, 30);
    c.SetImage(box);
    EXPECT_EQ(c.GetSize(), Point(150, 30)); // the image does not resize it
    struct Listener : LLF::MessageReceiver {
        Checkbox* box = nullptr;
        std::vector<bool> seen;
        bool ReceiveMsg(const LLF::Message& msg) override {
            if (msg.GetCode() == BUTTON_MSG_CLICKED)
                seen.push_back(box->IsChecked());
            return true;
        }
    } listener;
    listener.box = &c;
    c.AddReceiver(&listener);
    for (int i = 0; i < 2; ++i) {
        c.OnMouseEnter();
        c.OnMouseDown(env.Mouse(LLF::MSG_MOUSE_DOWN, 1, 1));
        c.OnMouseUp(env.Mouse(LLF::MSG_MOUSE_UP, 1, 1));
        EXPECT_EQ(c.GetImageLoop(), i == 0 ? 1 : 0);
    }
    EXPECT_EQ(listener.seen, (std::vector<bool>{true, false}));
    c.SetEnabled(false);
    c.Click();
    EXPECT_TRUE(c.ProcessMessage(env.Mouse(LLF::MSG_MOUSE_UP, 1, 1))); // taken, ignored
    EXPECT_FALSE(c.IsChecked());

    // The box at the left, text after it; bit 4 puts the box at the right edge.
    EXPECT_EQ(c.GetImagePermanentOffset(), PointF(0, 0));
    EXPECT_EQ(c.GetTextPermanentOffset(), PointF(25, 0));
    c.SetBoxAlignment(ALIGN_RIGHT);
    EXPECT_EQ(c.GetImagePermanentOffset(), PointF(130, 0));
    EXPECT_EQ(c.GetTextPermanentOffset(), PointF(0, 0));
    c.RemoveReceiver(&listener);

    // An image without the checked loop still draws its first loop.
    Checkbox plain(u"p", u"");
    LLF::Image* one = LoadImage(u"iw_cb1", 4, 1, 20, 20);
    ASSERT_NE(one, nullptr);
    plain.SetImage(one);
    plain.SetChecked(true);
    FwTest::RecordingRenderer r;
    plain.Draw(&r, nullptr);
    ASSERT_EQ(r.images.size(), 1u);
    EXPECT_EQ(r.images[0].loop, 0);
}

TEST_F(InputWidgetsTest, SliderValueClampingAndThumbPlace) {
    struct Case {
        float min, max, value;
        float expected;
        float thumbX; // slider 200 wide, thumb 25 wide
    } cases[] = {
        {0, 100, 50, 50, 87.5f}, {0, 100, 150, 100, 175}, {0, 100, -3, 0, 0}, {10, 20, 10, 10, 0},
        {10, 20, 15, 15, 87.5f}, {10, 20, 25, 20, 175},   {5, 5, 7, 5, 0},    {0, 1, 0.5f, 0.5f, 87.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max) + " " + std::to_string(c.value));
        Slider s;
        s.SetSize(200, 20);
        s.SetMin(c.min);
        s.SetMax(c.max);
        s.SetValue(c.value);
        EXPECT_FLOAT_EQ(s.GetValue(), c.expected);
        EXPECT_FLOAT_EQ(s.GetThumb()->GetPos().x, c.thumbX);
        // The thumb is taller than the bar: the bounds keep it level.
        EXPECT_EQ(s.GetThumb()->GetDragBounds(), LLF::RectF(0, 0, 200, 50));
    }
}

// The thumb dragged through the drag hooks: begin (11), each step (10 with the value), end (10,
// then 12); the thumb snaps to the value on release.
TEST_F(InputWidgetsTest, SliderDragSequences) {
    struct Case {
        const char* name;
        std::initializer_list<PointF> moves;
        std::vector<int> values; // dataPrimary of every code 10
        float end;
    } cases[] = {
        {"to the end", {PointF(88, 0), PointF(100, 0)}, {50, 100, 100}, 100},
        {"past the end", {PointF(300, 0)}, {100, 100}, 100},
        {"back to the start", {PointF(-300, 0)}, {0, 0}, 0},
        {"no move", {}, {0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Control root(u"root");
        root.SetSize(800, 600);
        auto* s = root.Add<Slider>();
        s->SetName(u"volume");
        s->SetPos(100, 100);
        s->SetSize(200, 50);
        FwTest::Recorder rec;
        s->AddReceiver(&rec);
        DragThumb(s->GetThumb(), c.moves);
        s->GetThumb()->OnDragEnd();
        std::vector<int> values;
        for (const auto& e : rec.entries)
            if (e.code == SLIDER_MSG_VALUE_CHANGED) {
                values.push_back(e.msg.GetDataPrimary());
                EXPECT_EQ(e.msg.GetParam(), 0);
                EXPECT_EQ(e.msg.GetDataSecondary(), 100);
                EXPECT_EQ(e.msg.GetText(), u"volume");
            }
        EXPECT_EQ(values, c.values);
        const std::vector<int> codes = rec.Codes(s);
        ASSERT_GE(codes.size(), 2u);
        EXPECT_EQ(codes.front(), SLIDER_MSG_DRAG_BEGIN);
        EXPECT_EQ(codes.back(), SLIDER_MSG_DRAG_END);
        EXPECT_FLOAT_EQ(s->GetValue(), c.end);
        EXPECT_FLOAT_EQ(s->GetThumb()->GetPos().x, c.end * 1.75f);
        EXPECT_EQ(s->GetThumb()->GetPos().y, 0);
        s->RemoveReceiver(&rec);
    }
}

// A listener that plays a test sound from the drag's begin to its end hears the end even when
// the slider was disabled meanwhile or the game ended the drag because the window lost focus.
TEST_F(InputWidgetsTest, SliderDragEndAlwaysReachesListeners) {
    struct Player : LLF::MessageReceiver {
        bool playing = false;
        bool ReceiveMsg(const LLF::Message& msg) override {
            if (msg.GetCode() == SLIDER_MSG_DRAG_BEGIN)
                playing = true;
            if (msg.GetCode() == SLIDER_MSG_DRAG_END)
                playing = false;
            return true;
        }
    } player;
    Slider s;
    s.SetSize(200, 20);
    s.SetValue(40);
    s.AddReceiver(&player);
    DragThumb(s.GetThumb(), {PointF(20, 0)});
    EXPECT_TRUE(player.playing);
    s.SetEnabled(false);
    s.GetThumb()->OnDrag(Point(500, 5), PointF(100, 0)); // ignored while disabled
    s.GetThumb()->OnDragEnd();
    EXPECT_FALSE(player.playing);
    EXPECT_FLOAT_EQ(s.GetValue(), 40.0f + 20 / 1.75f);
    EXPECT_FLOAT_EQ(s.GetThumb()->GetPos().x, s.GetValue() * 1.75f); // snapped back
    s.RemoveReceiver(&player);
}

TEST_F(InputWidgetsTest, SliderWheelAndInactiveInput) {
    Control root(u"root");
    root.SetSize(800, 600);
    auto* s = root.Add<Slider>();
    s->SetSize(200, 20);
    s->SetValue(50);
    FwTest::Recorder rec;
    s->AddReceiver(&rec);
    root.ProcessMessage(Wheel(3, 150, 5));
    EXPECT_FLOAT_EQ(s->GetValue(), 47);
    root.ProcessMessage(Wheel(-100, 150, 5));
    EXPECT_FLOAT_EQ(s->GetValue(), 100);
    EXPECT_FLOAT_EQ(s->GetThumb()->GetPos().x, 175);
    EXPECT_EQ(rec.Count(s, SLIDER_MSG_VALUE_CHANGED), 2u);
    s->SetVisible(false);
    EXPECT_TRUE(s->ProcessMessage(Wheel(3, 150, 5)));
    EXPECT_FLOAT_EQ(s->GetValue(), 100);
    s->RemoveReceiver(&rec);
}

TEST_F(InputWidgetsTest, SliderDrawsTrackAndFill) {
    LLF::Image* bar = LoadImage(u"iw_fill", 1, 2, 200, 20);
    ASSERT_NE(bar, nullptr);
    Slider s;
    s.SetImage(bar);
    EXPECT_EQ(s.GetSize(), Point(200, 20));
    s.SetMin(10);
    s.SetMax(20);
    s.SetValue(15);
    s.SetMargins(10, 30);
    FwTest::RecordingRenderer r;
    s.Draw(&r, nullptr);
    ASSERT_EQ(r.images.size(), 1u); // the empty track, loop 0; the fill is cropped
    EXPECT_EQ(r.images[0].loop, 0);
    // RecordingRenderer does not keep cropped draws: check the fill width through the params.
    EXPECT_EQ(s.GetDrawParams().width, 80 + 10); // half of (200 - 10 - 30), plus the left margin
    EXPECT_EQ(s.GetDrawParams().loop, 0);        // the slider's own loop is kept
}

// Ten clicks on the down arrow reach max 10; an eleventh still reports 10.
TEST_F(InputWidgetsTest, ScrollArrowsAndClamping) {
    Scroll s;
    s.SetName(u"bar");
    FwTest::Recorder rec;
    s.AddReceiver(&rec);
    for (int i = 0; i < 11; ++i)
        s.GetDownButton()->Click();
    EXPECT_EQ(s.GetValue(), 10);
    ASSERT_EQ(rec.entries.size(), 11u);
    const LLF::Message& last = rec.entries.back().msg;
    EXPECT_EQ(last.GetCode(), SCROLL_MSG_VALUE_CHANGED);
    EXPECT_EQ(last.GetParam(), 0);
    EXPECT_EQ(last.GetDataPrimary(), 10);
    EXPECT_EQ(last.GetDataSecondary(), 10);
    EXPECT_EQ(last.GetText(), u"bar");
    // The track is 200 - 25 - 25 - 50 = 100 pixels for 10 steps.
    EXPECT_FLOAT_EQ(s.GetThumb()->GetPos().y, 125);
    s.GetUpButton()->Click();
    EXPECT_EQ(s.GetValue(), 9);
    EXPECT_FLOAT_EQ(s.GetThumb()->GetPos().y, 115);

    struct Case {
        int min, max, value, expected;
        float thumbY;
    } cases[] = {
        {0, 10, -5, 0, 25}, {0, 10, 20, 10, 125}, {5, 15, 10, 10, 75}, {3, 3, 9, 3, 25}, {0, 0, 0, 0, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max) + " " + std::to_string(c.value));
        Scroll t;
        t.SetMin(c.min);
        t.SetMax(c.max);
        t.SetValue(c.value);
        EXPECT_EQ(t.GetValue(), c.expected);
        EXPECT_FLOAT_EQ(t.GetThumb()->GetPos().y, c.thumbY);
    }
    s.RemoveReceiver(&rec);
}

TEST_F(InputWidgetsTest, ScrollThumbDragAndWheel) {
    struct Case {
        int min;
        std::initializer_list<PointF> moves;
        std::vector<int> values;
    } cases[] = {
        {0, {PointF(0, 30), PointF(0, 25)}, {3, 5, 5}},
        {0, {PointF(0, 500)}, {10, 10}},
        {0, {PointF(0, 9)}, {0, 0}}, // less than a step
        {5, {PointF(0, 50)}, {10, 10}},
    };
    for (const auto& c : cases) {
        Scroll s;
        s.SetMin(c.min);
        s.SetMax(c.min + 10);
        FwTest::Recorder rec;
        s.AddReceiver(&rec);
        DragThumb(s.GetThumb(), c.moves);
        s.GetThumb()->OnDragEnd();
        std::vector<int> values;
        for (const auto& e : rec.entries)
            values.push_back(e.msg.GetDataPrimary());
        EXPECT_EQ(values, c.values);
        EXPECT_FLOAT_EQ(s.GetThumb()->GetPos().y, 25 + float(values.back() - c.min) * 10);
        s.RemoveReceiver(&rec);
    }

    // The wheel moves by notches (up is negative) without a hit test; a disabled bar ignores it.
    Scroll s;
    s.SetValue(5);
    EXPECT_TRUE(s.ProcessMessage(Wheel(2, 1000, 1000)));
    EXPECT_EQ(s.GetValue(), 3);
    s.ProcessMessage(Wheel(-20));
    EXPECT_EQ(s.GetValue(), 10);
    s.SetEnabled(false);
    EXPECT_FALSE(s.GetThumb()->IsEnabled());
    EXPECT_TRUE(s.ProcessMessage(Wheel(2)));
    EXPECT_EQ(s.GetValue(), 10);
}

namespace {
// A list of rows 12 + 1 = 13 high inside margins of 2: (height - 4) / 13 rows.
struct ListFixture {
    explicit ListFixture(int items, int height) {
        root.SetSize(800, 600);
        list = root.Add<Listbox>();
        list->SetName(u"list");
        list->SetPos(100, 50);
        list->SetSize(300, height);
        list->SetFont(&font.font);
        for (int i = 0; i < items; ++i)
            list->AddItem(u"ITEM" + LLF::FromUtf8(std::to_string(i)));
    }
    // The middle of a row (counting from the top of the list's inside), left of the scroll bar.
    Point Row(int row) const { return Point(150, 50 + 2 + row * 13 + 6); }

    WidgetTest::FixedFont font{true};
    Control root{u"root"};
    Listbox* list;
};
} // namespace

// A short list disables its bar; a release below the last item selects the last one.
TEST_F(InputWidgetsTest, ListboxShortListAndPointer) {
    ListFixture f(3, 134); // 10 rows
    Listbox* list = f.list;
    EXPECT_EQ(list->GetVisibleItemsCount(), 10);
    EXPECT_FALSE(list->GetScroll()->IsEnabled());
    EXPECT_EQ(list->GetScroll()->GetMax(), 0);
    FwTest::Recorder rec;
    list->AddReceiver(&rec);

    struct Step {
        int code;
        Point at;
        int mouseOver, selected;
    } steps[] = {
        {LLF::MSG_MOUSE_MOVE, f.Row(1), 1, -1},
        {LLF::MSG_MOUSE_MOVE, f.Row(6), 6, -1}, // below the items, inside the rows
        {LLF::MSG_MOUSE_UP, f.Row(6), 6, 2},
        {LLF::MSG_MOUSE_UP, f.Row(0), 6, 0},
        {LLF::MSG_MOUSE_MOVE, Point(390, f.Row(1).y), -1, 0}, // over the scroll bar
        {LLF::MSG_MOUSE_UP, Point(390, f.Row(1).y), -1, 0},
    };
    for (const auto& s : steps) {
        f.root.ProcessMessage(env.Mouse(s.code, s.at.x, s.at.y));
        EXPECT_EQ(list->GetMouseOverIndex(), s.mouseOver) << s.at.y;
        EXPECT_EQ(list->GetSelectedIndex(), s.selected) << s.at.y;
    }
    // The selection is sent before the control's own mouse-up.
    EXPECT_EQ(rec.Codes(list), (std::vector<int>{10, 7, 10, 7, 7}));
    EXPECT_EQ(rec.entries[0].msg.GetDataPrimary(), 2);
    EXPECT_EQ(list->GetSelectedItem(), u"ITEM0");

    rec.entries.clear();
    list->OnMouseDblClick(env.Mouse(LLF::MSG_MOUSE_DBLCLICK, 150, 60));
    ASSERT_EQ(rec.entries.size(), 1u);
    EXPECT_EQ(rec.entries[0].code, LISTBOX_MSG_DOUBLE_CLICK);
    EXPECT_EQ(rec.entries[0].msg.GetDataPrimary(), 0);
    list->OnMouseLeave();
    EXPECT_EQ(list->GetMouseOverIndex(), -1);
    list->RemoveReceiver(&rec);

    // Without a font the pointer is ignored.
    Listbox bare;
    bare.AddItem(u"A");
    bare.ProcessMessage(env.Mouse(LLF::MSG_MOUSE_UP, 10, 5));
    EXPECT_EQ(bare.GetSelectedIndex(), -1);
}

// Up and Down move the selection and scroll it into view by one row at the edges.
TEST_F(InputWidgetsTest, ListboxKeysScroll) {
    ListFixture f(20, 69); // 5 rows of 20 items
    Listbox* list = f.list;
    EXPECT_EQ(list->GetVisibleItemsCount(), 5);
    EXPECT_TRUE(list->GetScroll()->IsEnabled());
    EXPECT_EQ(list->GetScroll()->GetMax(), 15);
    struct Step {
        int key, selected, first;
    } steps[] = {
        {LLF::KEY_UP, -1, 0},  {LLF::KEY_DOWN, 0, 0}, {LLF::KEY_DOWN, 1, 0}, {LLF::KEY_DOWN, 2, 0},
        {LLF::KEY_DOWN, 3, 0}, {LLF::KEY_DOWN, 4, 0}, {LLF::KEY_DOWN, 5, 1}, {LLF::KEY_DOWN, 6, 2},
        {LLF::KEY_UP, 5, 2},   {LLF::KEY_UP, 4, 2},   {LLF::KEY_UP, 3, 2},   {LLF::KEY_UP, 2, 2},
        {LLF::KEY_UP, 1, 1},
    };
    for (const auto& s : steps) {
        EXPECT_TRUE(f.root.ProcessMessage(Key(s.key)));
        EXPECT_EQ(list->GetSelectedIndex(), s.selected);
        EXPECT_EQ(list->GetScroll()->GetValue(), s.first);
    }
    list->SelectItem(19);
    EXPECT_EQ(list->GetScroll()->GetValue(), 15);
    EXPECT_TRUE(f.root.ProcessMessage(Key(LLF::KEY_DOWN)));
    EXPECT_EQ(list->GetSelectedIndex(), 19);

    // A click counts the rows from the first one shown.
    f.root.ProcessMessage(env.Mouse(LLF::MSG_MOUSE_UP, f.Row(1).x, f.Row(1).y));
    EXPECT_EQ(list->GetSelectedIndex(), 16);
    // The wheel over the items scrolls the bar.
    f.root.ProcessMessage(Wheel(2, f.Row(1).x, f.Row(1).y));
    EXPECT_EQ(list->GetScroll()->GetValue(), 13);

    // A disabled list ignores the keys.
    list->SetEnabled(false);
    list->ProcessMessage(Key(LLF::KEY_UP));
    EXPECT_EQ(list->GetSelectedIndex(), 16);
}

TEST_F(InputWidgetsTest, ListboxItemChangesKeepSelectionInRange) {
    ListFixture f(8, 69);
    Listbox* list = f.list;
    EXPECT_EQ(list->GetItem(8), u"");
    EXPECT_EQ(list->GetItem(-1), u"");
    EXPECT_FALSE(list->SetItem(u"X", 8));
    EXPECT_TRUE(list->SetItem(u"X", 7));
    EXPECT_TRUE(list->InsertItem(u"FIRST", 0));
    EXPECT_TRUE(list->InsertItem(u"LAST", -7));
    EXPECT_EQ(list->GetItem(0), u"FIRST");
    EXPECT_EQ(list->GetItem(9), u"LAST");
    list->SelectItem(9);
    list->RemoveItem(9);
    list->RemoveItem(42);
    EXPECT_EQ(list->GetSelectedIndex(), 8);
    EXPECT_EQ(list->GetScroll()->GetMax(), 4);
    list->SelectItem(-5);
    EXPECT_EQ(list->GetSelectedIndex(), -1);
    list->SelectItem(100);
    EXPECT_EQ(list->GetSelectedIndex(), 8);
    list->SetItems({u"A", u"B"});
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    EXPECT_FALSE(list->GetScroll()->IsEnabled());
    list->ClearItems();
    EXPECT_EQ(list->GetSelectedIndex(), -1);
    EXPECT_EQ(list->GetSelectedItem(), u"");
}

TEST_F(InputWidgetsTest, ListboxDrawsVisibleRows) {
    ListFixture f(20, 69);
    Listbox* list = f.list;
    list->SetAlpha(128);
    list->SelectItem(6); // first shown: 2
    list->ProcessMessage(env.Mouse(LLF::MSG_MOUSE_MOVE, f.Row(0).x, f.Row(0).y));
    FwTest::RecordingRenderer r;
    list->Draw(&r, nullptr);
    ASSERT_EQ(r.texts.size(), 5u);
    EXPECT_EQ(r.texts[0].text, u"ITEM2");
    EXPECT_EQ(r.texts[0].position, PointF(2, 2)); // left aligned at the margins
    EXPECT_EQ(r.texts[4].position, PointF(2, 2 + 4 * 13));
    EXPECT_EQ(r.texts[0].colour.a, 128);
    // Background placeholder first, then the selected and mouse-over rows.
    ASSERT_GE(r.fills.size(), 3u);
    EXPECT_EQ(r.fills[1].rect, LLF::RectF(2, 2 + 4 * 13, 300 - 4 - 25 + 1, 13));
    EXPECT_EQ(r.fills[1].colour, Color(164, 164, 164, 128));
    EXPECT_EQ(r.fills[2].rect.y, 2);
    EXPECT_EQ(r.fills[2].colour, Color(134, 134, 134, 128));

    list->SetAlignment(ALIGN_RIGHT);
    FwTest::RecordingRenderer right;
    list->Draw(&right, nullptr);
    EXPECT_EQ(right.texts[0].position.x, 300 - 25 - 50 - 2);
}

namespace {
// Keys as the edit gets them: 'B' backspace, 'H' home, 'E' end, 'D' delete, '<' left, '>' right;
// any other character is typed.
std::vector<std::pair<int, WString>> Keys(const char16_t* keys) {
    std::vector<std::pair<int, WString>> out;
    for (const char16_t* k = keys; *k; ++k) {
        switch (*k) {
        case u'B':
            out.push_back({LLF::KEY_BACKSPACE, {}});
            break;
        case u'H':
            out.push_back({LLF::KEY_HOME, {}});
            break;
        case u'E':
            out.push_back({LLF::KEY_END, {}});
            break;
        case u'D':
            out.push_back({LLF::KEY_DELETE, {}});
            break;
        case u'<':
            out.push_back({LLF::KEY_LEFT, {}});
            break;
        case u'>':
            out.push_back({LLF::KEY_RIGHT, {}});
            break;
        default:
            out.push_back({LLF::KEY_A, WString(1, *k)});
            break;
        }
    }
    return out;
}
} // namespace

TEST_F(InputWidgetsTest, EditTyping) {
    struct Case {
        const char16_t* start;
        const char16_t* keys;
        int maxLength;
        const char16_t* text;
        uint32_t caret;
    } cases[] = {
        {u"", u"abc", -1, u"abc", 3},       {u"abc", u"B", -1, u"ab", 2},
        {u"abc", u"<B", -1, u"ac", 1},      {u"abc", u"HB", -1, u"abc", 0},
        {u"abc", u"HD", -1, u"bc", 0},      {u"abc", u"D", -1, u"abc", 3},
        {u"abc", u"<<x", -1, u"axbc", 2},   {u"abc", u"H<>>>>", -1, u"abc", 3},
        {u"abc", u"HE", -1, u"abc", 3},     {u"", u"a#b\u00e9-c", -1, u"abc", 3}, // refused characters
        {u"", u"a b", -1, u"a b", 3},       // the space is always allowed
        {u"abcde", u"f", 5, u"abcde", 5},   // full: the key is refused
        {u"abcde", u"HHf", 5, u"abcde", 0}, // also in the middle: nothing is lost
        {u"abcd", u"efg", 5, u"abcde", 5},  {u"", u"", -1, u"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(LLF::ToUtf8(c.start) + " + " + LLF::ToUtf8(c.keys));
        Edit e(u"name", c.start);
        e.SetMaxLength(c.maxLength);
        e.SetActiveAlways(true);
        FwTest::Recorder rec;
        e.AddReceiver(&rec);
        const auto keys = Keys(c.keys);
        for (const auto& [key, text] : keys)
            e.ProcessMessage(Key(key, text));
        EXPECT_EQ(LLF::ToUtf8(e.GetText()), LLF::ToUtf8(c.text));
        EXPECT_EQ(e.GetCaret(), c.caret);
        // Code 10 with the text after every key, also one that changed nothing.
        ASSERT_EQ(rec.entries.size(), keys.size());
        if (!keys.empty()) {
            EXPECT_EQ(rec.entries.back().code, EDIT_MSG_TEXT_CHANGED);
            EXPECT_EQ(rec.entries.back().msg.GetText(), e.GetText());
        }
        e.RemoveReceiver(&rec);
    }
}

// Keys count only while the pointer is over the edit or with "activeAlways", and never while
// the edit is inactive.
TEST_F(InputWidgetsTest, EditTakesKeysOnlyWhenFocused) {
    Control root(u"root");
    root.SetSize(800, 600);
    auto* e = root.Add<Edit>(u"name", u"");
    root.ProcessMessage(Key(LLF::KEY_A, u"a"));
    EXPECT_EQ(e->GetText(), u"");
    e->OnMouseEnter();
    EXPECT_TRUE(e->IsEditing());
    root.ProcessMessage(Key(LLF::KEY_A, u"a"));
    e->OnMouseLeave();
    root.ProcessMessage(Key(LLF::KEY_A, u"b"));
    EXPECT_EQ(e->GetText(), u"a");

    std::unique_ptr<Control> made = Create(u"<edit name=\"x\" activeAlways=\"true\" allowedChars=\"xyz\"/>");
    ASSERT_NE(made, nullptr);
    auto* always = static_cast<Edit*>(made.get());
    EXPECT_EQ(always->GetAllowedChars(), u"xyz ");
    always->ProcessMessage(Key(LLF::KEY_A, u"x"));
    always->ProcessMessage(Key(LLF::KEY_A, u"a"));
    EXPECT_EQ(always->GetText(), u"x");
    always->SetEnabled(false);
    EXPECT_TRUE(always->ProcessMessage(Key(LLF::KEY_A, u"y")));
    EXPECT_EQ(always->GetText(), u"x");

    // Narrowing the allowed set drops what no longer belongs; an empty set takes nothing.
    Edit narrow(u"n", u"a1b2");
    narrow.SetAllowedChars(u"ab");
    EXPECT_EQ(narrow.GetText(), u"ab");
    EXPECT_EQ(narrow.GetCaret(), 2u);
    narrow.SetAllowedChars(u"");
    EXPECT_EQ(narrow.GetText(), u"");
}

TEST_F(InputWidgetsTest, EditLimitToWidthAndCaret) {
    LLFTest::ManualClock clock;
    WidgetTest::FixedFont f{true};
    Edit e(u"name", u"");
    e.SetFont(&f.font);
    e.SetSize(45, 20); // four letters fit
    e.SetLimitToWidth(true);
    e.SetActiveAlways(true);
    for (char16_t c : WString(u"ABCDEF"))
        e.ProcessMessage(Key(LLF::KEY_A, WString(1, c)));
    EXPECT_EQ(e.GetText(), u"ABCD");
    EXPECT_EQ(e.GetCaret(), 4u);

    // The caret after the second letter, in the first half of each blink period.
    e.ProcessMessage(Key(LLF::KEY_LEFT));
    e.ProcessMessage(Key(LLF::KEY_LEFT));
    struct DrawCounter : FwTest::RecordingRenderer {
        int lines = 0;
        PointF from, to;
        void DrawLine(PointF a, PointF b, Color) override {
            ++lines;
            from = a;
            to = b;
        }
    };
    const struct {
        uint32_t advance;
        bool shown;
    } frames[] = {{0, true},   {400, true},  {200, false}, {300, false},
                  {200, true}, {1000, true}, {2600, false}};
    for (const auto& frame : frames) {
        clock.Advance(frame.advance);
        DrawCounter r;
        e.Draw(&r, nullptr);
        EXPECT_EQ(r.lines, frame.shown ? 1 : 0) << frame.advance;
        if (r.lines) {
            EXPECT_EQ(r.from, PointF(21, 0));
            EXPECT_EQ(r.to, PointF(21, 12));
        }
    }
    // A key shows the caret at once.
    e.ProcessMessage(Key(LLF::KEY_RIGHT));
    DrawCounter r;
    e.Draw(&r, nullptr);
    EXPECT_EQ(r.lines, 1);
    EXPECT_EQ(r.from.x, 31);
}

// The game's own routing drags the thumbs: press on the thumb, moves, and the window losing the
// focus in the middle of a drag still ends it for the slider's listeners.
TEST(InputWidgetsInGameTest, ThumbsDraggedByTheGame) {
    LLFTest::ManualClock clock;
    LLFTest::TempDir data;
    const WString oldDir = LLF::OS_GetCurrentDir();
    ASSERT_TRUE(LLF::OS_SetCurrentDir(data.WPath()));
    {
        HLF::Game game;
        game.OnActivate();
        auto input = [&](int code, int x, int y) {
            game.ReceiveMsg(LLF::Message(&LLF::AppWindow::GetInstance(), code, LLF::INPUT_MOUSE_LEFT, x, y));
        };
        auto* slider = game.GetGameLayer()->Add<Slider>();
        slider->SetPos(100, 100);
        slider->SetSize(200, 20);
        auto* scroll = game.GetGameLayer()->Add<Scroll>();
        scroll->SetPos(500, 100);
        FwTest::Recorder rec;
        slider->AddReceiver(&rec);
        scroll->AddReceiver(&rec);

        input(LLF::MSG_MOUSE_MOVE, 110, 110);
        ASSERT_EQ(game.GetMouseOverControl(), slider->GetThumb());
        input(LLF::MSG_MOUSE_DOWN, 110, 110);
        input(LLF::MSG_MOUSE_MOVE, 120, 110); // the drag begins
        input(LLF::MSG_MOUSE_MOVE, 155, 140); // the thumb follows along x only
        EXPECT_EQ(slider->GetThumb()->GetPos(), PointF(35, 0));
        EXPECT_FLOAT_EQ(slider->GetValue(), 20);
        bool wait = false;
        game.OnDeactivate(wait);
        EXPECT_EQ(rec.Codes(slider), (std::vector<int>{SLIDER_MSG_DRAG_BEGIN, SLIDER_MSG_VALUE_CHANGED,
                                                       SLIDER_MSG_VALUE_CHANGED, SLIDER_MSG_DRAG_END}));
        game.OnActivate();

        // The scroll thumb (at 500, 125) dragged down by three steps of 10 pixels, then released.
        input(LLF::MSG_MOUSE_MOVE, 510, 130);
        ASSERT_EQ(game.GetMouseOverControl(), scroll->GetThumb());
        input(LLF::MSG_MOUSE_DOWN, 510, 130);
        input(LLF::MSG_MOUSE_MOVE, 510, 131);
        input(LLF::MSG_MOUSE_MOVE, 510, 161);
        input(LLF::MSG_MOUSE_UP, 510, 161);
        EXPECT_EQ(scroll->GetValue(), 3);
        EXPECT_EQ(scroll->GetThumb()->GetPos(), PointF(0, 55));
        EXPECT_EQ(rec.Count(scroll, SCROLL_MSG_VALUE_CHANGED), 2u);
        slider->RemoveReceiver(&rec);
        scroll->RemoveReceiver(&rec);
    }
    LLF::OS_SetCurrentDir(oldDir);
}
