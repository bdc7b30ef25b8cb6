// Static image, label, hyper-label and button: XML, input behaviour, messages, sounds, drawing.
#include "framework/widgets/Widgets.h"
#include "engine/core/EngineParts.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/fonts/Font.h"
#include "engine/graphics/render/RenderSystemSoftware.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundDriver.h"
#include "engine/sound/SoundSystem.h"
#include "engine/xml/XmlDoc.h"
#include "framework/core/ControlFactory.h"
#include "framework/core/XmlDocEx.h"
#include "tests/framework/widgets/WidgetTestSupport.h"
#include "tests/support/NullSoundDriver.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace HLF;
using LLF::Color;
using LLF::PointF;
using LLF::WString;

namespace {

// A driver that only records which sounds it was asked to play.
class RecordingDriver : public LLFTest::NullSoundDriver {
public:
    // Keeps only the pointer, in call order with repeats, and reports success so the sound system
    // goes on as if the sound had played; the tests compare these pointers with the sounds they
    // bound.
    bool PlaySound(LLF::Sound* sound) override {
        played.push_back(sound);
        return true;
    }
    std::vector<LLF::Sound*> played;
};

// Puts the recording driver in place for one test: it registers and selects the driver on
// construction, and releases and unregisters it on destruction. The `driver` member is built
// before the constructor body and destroyed after the destructor body, so its address stays valid
// for as long as the sound system holds it.
class DriverScope {
public:
    DriverScope() {
        LLF::SoundSystem& s = LLF::SoundSystem::GetInstance();
        s.RegisterDriver(&driver);
        // Selects the last driver in the list, the one just registered.
        s.SelectDriver(s.GetDriverCount() - 1);
    }
    ~DriverScope() {
        // The selected driver is released before it is taken off the list.
        LLF::SoundSystem::GetInstance().ReleaseDriver();
        LLF::SoundSystem::GetInstance().UnregisterDriver(&driver);
    }
    RecordingDriver driver;
};

// The base fixture registers the widget prototypes once per suite and frees every image made
// through LoadImage in TearDown.
class WidgetsTest : public WidgetTest::Fixture {};

} // namespace

// Each widget comes from its element, answers for its classes, and saves back what differs from
// a fresh instance of its class.
TEST_F(WidgetsTest, XmlRoundTrip) {
    // LoadImage makes 20 x 10 cells, so "wt_four" is 80 x 10 and "wt_two" is 40 x 10; a widget
    // sized by its image saves size="20,10", the size of one cell.
    ASSERT_NE(LoadImage(u"wt_four", 4), nullptr);
    ASSERT_NE(LoadImage(u"wt_two", 2), nullptr);
    // `kind` is a class name IsKindOf must accept; it may be a base or property class rather than
    // the element's own class. `saved` is the exact expected text, with the CRLF that ToXml ends
    // an element with.
    struct Case {
        const char16_t* xml;
        const char* kind;
        const char16_t* saved;
    } cases[] = {
        {u"<staticimage name=\"pic\" imageName=\"wt_two\" doAlphaPixelCheck=\"true\"/>", "StaticImage",
         u"<staticimage name=\"pic\" size=\"20,10\" pos=\"0,0\" "
         u"imageName=\"wt_two\" doAlphaPixelCheck=\"true\" />\r\n"},
        {u"<staticimage name=\"plain\" size=\"5,6\"/>", "ImageProperty",
         u"<staticimage name=\"plain\" size=\"5,6\" pos=\"0,0\" />\r\n"},
        {u"<label name=\"l\" size=\"50,20\" text=\"HELLO\" alignment=\"2\" multiline=\"true\" "
         u"interval=\"5\"/>",
         "TextProperty",
         u"<label name=\"l\" size=\"50,20\" pos=\"0,0\" alignment=\"2\" "
         u"text=\"HELLO\" multiline=\"true\" interval=\"5\" />\r\n"},
        {u"<label name=\"d\" interval=\"2\" multiline=\"false\"/>", "SoundProperty",
         u"<label name=\"d\" size=\"100,100\" pos=\"0,0\" />\r\n"},
        {u"<hyperlabel name=\"h\" text=\"SITE\" url=\"https://example.org/a\"/>", "Label",
         u"<hyperlabel name=\"h\" size=\"100,100\" pos=\"0,0\" text=\"SITE\" "
         u"url=\"https://example.org/a\" />\r\n"},
        {u"<hyperlabel name=\"c\" textColor=\"1,2,3\"/>", "HyperLabel",
         u"<hyperlabel name=\"c\" size=\"100,100\" pos=\"0,0\" textColor=\"1,2,3,255\" "
         u"/>\r\n"},
        // A four-cell button image: the button drives the cell, so it is not saved.
        {u"<button name=\"b\" imageName=\"wt_four\" imageCell=\"2\" text=\"OK\" interval=\"3\"/>", "Button",
         u"<button name=\"b\" size=\"20,10\" pos=\"0,0\" imageName=\"wt_four\" text=\"OK\" interval=\"3\" "
         u"/>\r\n"},
        {u"<button name=\"b2\" imageName=\"wt_two\" imageCell=\"1\" alignment=\"1\"/>", "ImageProperty",
         u"<button name=\"b2\" size=\"20,10\" pos=\"0,0\" imageName=\"wt_two\" imageCell=\"1\" "
         u"alignment=\"1\" "
         u"/>\r\n"},
        {u"<button name=\"b3\"/>", "Button", u"<button name=\"b3\" size=\"100,30\" pos=\"0,0\" />\r\n"},
    };
    // Each case goes XML, then widget, then XML, then widget, then XML. The second save must equal
    // the first, so saved output is a fixed point of loading.
    for (const auto& c : cases) {
        SCOPED_TRACE(LLF::ToUtf8(c.xml));
        std::unique_ptr<Control> w = Create(c.xml);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->IsKindOf(c.kind));
        EXPECT_TRUE(w->IsKindOf("Control"));
        const WString saved = Save(*w);
        // Compared as UTF-8 so that gtest prints a failing text readably.
        EXPECT_EQ(LLF::ToUtf8(saved), LLF::ToUtf8(c.saved));
        // What was saved loads into an equal widget.
        std::unique_ptr<Control> again = Create(saved);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(LLF::ToUtf8(Save(*again)), LLF::ToUtf8(saved));
    }
}

TEST_F(WidgetsTest, StylesApplyToWidgetAttributes) {
    // The style sets two attributes; each widget takes the one it has and still loads with the
    // other present.
    ASSERT_TRUE(
        env.services.GetStyles().Parse(u"<game><styles><style styleName=\"shaped\" "
                                       u"doAlphaPixelCheck=\"true\" multiline=\"true\"/></styles></game>"));
    std::unique_ptr<Control> image = Create(u"<staticimage style=\"shaped\"/>");
    std::unique_ptr<Control> label = Create(u"<label style=\"shaped\"/>");
    ASSERT_TRUE(image && label);
    EXPECT_TRUE(static_cast<StaticImage*>(image.get())->GetAlphaPixelCheck());
    EXPECT_TRUE(static_cast<Label*>(label.get())->GetMultiline());
}

TEST_F(WidgetsTest, LoadFailuresAndUrlWarnings) {
    // Collects the log lines written while `log` is alive.
    LLFTest::LogCapture log;
    // An unknown image fails the static image and the button.
    EXPECT_EQ(Create(u"<staticimage imageName=\"no_such\"/>"), nullptr);
    EXPECT_EQ(Create(u"<button imageName=\"no_such\"/>"), nullptr);
    // Checked once after both creations, so this shows only that the message appeared at least
    // once.
    EXPECT_TRUE(log.Contains("Error: Can't set image no_such"));
    // A label with an unknown sound fails; with an unknown font it loads.
    EXPECT_EQ(Create(u"<label soundName=\"no_sound\"/>"), nullptr);
    EXPECT_NE(Create(u"<label font=\"no_font\"/>"), nullptr);
    // A hyper-label loads without a usable url, saying why.
    log.Clear();
    std::unique_ptr<Control> missing = Create(u"<hyperlabel name=\"a\"/>");
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(log.Contains("Warning: The 'url' attribute is not set."));
    log.Clear();
    std::unique_ptr<Control> refused = Create(u"<hyperlabel name=\"b\" url=\"file:///etc/passwd\"/>");
    ASSERT_NE(refused, nullptr);
    EXPECT_TRUE(log.Contains("Warning: Can't set url attribute."));
    // A refused address leaves the label with no address at all.
    EXPECT_EQ(static_cast<HyperLabel*>(refused.get())->GetUrl(), u"");
}

TEST_F(WidgetsTest, Dumps) {
    // Dump gives the class name and the name, then the text for the text widgets; the static image
    // has no text part.
    Label l(u"lbl", u"HI");
    HyperLabel h;
    h.SetName(u"link");
    h.SetText(u"GO");
    Button b(u"btn", u"OK");
    StaticImage s;
    s.SetName(u"pic");
    EXPECT_EQ(l.Dump(), u"Label: Name: lbl Text: HI");
    EXPECT_EQ(h.Dump(), u"HyperLabel: Name: link Text: GO");
    EXPECT_EQ(b.Dump(), u"Button: Name: btn Text: OK");
    EXPECT_EQ(s.Dump(), u"StaticImage: Name: pic");
}

// The button's cell and messages for sequences of events: E enter, L leave, D down, U up,
// G drag begin, X disable, N enable (the game still has the pointer over the button).
TEST_F(WidgetsTest, ButtonStateMachine) {
    // `cell` is the image cell after the last step: in ButtonCellsOnTheSoftwareRenderer 0 is
    // normal, 2 hovered, 1 pressed and 3 disabled. `codes` are the message codes the recorder saw
    // from the button, in order.
    struct Case {
        const char* steps;
        int cell;
        bool pressed;
        std::vector<int> codes;
    } cases[] = {
        {"", 0, false, {}},
        {"E", 2, false, {5}},
        {"EL", 0, false, {5, 6}},
        {"ED", 1, true, {5, 10}},
        {"EDU", 2, false, {5, 10, 7, 11, 12}},
        {"EDL", 0, false, {5, 10, 6}},         // released elsewhere: no click
        {"EDLEU", 2, false, {5, 10, 6, 5, 7}}, // came back: no longer pressed
        {"EU", 2, false, {5, 7}},              // pressed elsewhere, released here
        {"EDG", 2, false, {5, 10, 2}},         // a drag cancels the click
        {"EDGU", 2, false, {5, 10, 2, 7}},
        {"EX", 3, false, {5, 6}},
        {"EDX", 3, false, {5, 10, 6}},
        {"EXN", 2, false, {5, 6, 5}},
        {"EDN", 1, true, {5, 10}}, // enabling an enabled button keeps its press
        {"X", 3, false, {}},
        {"XN", 0, false, {}},
        {"XEDU", 3, false, {}}, // a disabled button ignores the mouse
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        Button b(u"btn", u"OK");
        FwTest::Recorder rec;
        b.AddReceiver(&rec);
        // The pointer is over the button from an E until the next L; X, N, D, U and G leave it as
        // it was. For "EDLEU", U comes while the pointer is over the button again after the second
        // E.
        bool over = false; // where the game has the pointer
        for (const char* s = c.steps; *s; ++s) {
            over = *s == 'E' || (over && *s != 'L');
            // Set before each handler runs, so the handler sees where the pointer is once that
            // step has happened.
            env.services.SetMouseOverControl(over ? &b : nullptr);
            switch (*s) {
            case 'E':
                b.OnMouseEnter();
                break;
            case 'L':
                b.OnMouseLeave();
                break;
            case 'D':
                b.OnMouseDown(env.Mouse(LLF::MSG_MOUSE_DOWN, 5, 5));
                break;
            case 'U':
                b.OnMouseUp(env.Mouse(LLF::MSG_MOUSE_UP, 5, 5));
                break;
            case 'G':
                b.OnDragBegin(LLF::Point(6, 6));
                break;
            case 'X':
                b.SetEnabled(false);
                break;
            case 'N':
                b.SetEnabled(true);
                break;
            }
        }
        // Cleared so that the services hold no pointer to `b` once it goes out of scope at the end
        // of the iteration.
        env.services.SetMouseOverControl(nullptr);
        EXPECT_EQ(b.GetImageCell(), c.cell);
        EXPECT_EQ(b.IsPressed(), c.pressed);
        EXPECT_EQ(rec.Codes(&b), c.codes);
        // `rec` is declared after `b` and is destroyed first, so it is taken off the button's
        // receivers here.
        b.RemoveReceiver(&rec);
    }
}

// A click routed through the tree the way the game delivers input: the button's codes name it,
// and the sounds play at enter and click.
TEST_F(WidgetsTest, ButtonClickThroughTheTree) {
    DriverScope sound;
    // Used only by address: the recording driver stores the pointer it is asked to play.
    LLF::Sound enter, click;
    Control root(u"root");
    root.SetSize(800, 600);
    auto* b = root.Add<Button>(u"ok_button", u"OK");
    // A default button is 100 x 30, as the round-trip case "b3" shows, so it covers x 100..199 and
    // y 100..129; (150, 110) falls inside and (10, 10) outside.
    b->SetPos(100, 100);
    b->BindSound(&enter, u"soundMouseEnter");
    b->BindSound(&click, u"soundName");
    FwTest::Recorder rec;
    b->AddReceiver(&rec);

    // Hover is not part of the mouse messages sent down the tree, so it is called directly, as the
    // game's own hover tracking would.
    b->OnMouseEnter(); // the game's hover
    root.ProcessMessage(env.Mouse(LLF::MSG_MOUSE_DOWN, 150, 110));
    // The pressed cell, reached through the root's routing of the down message.
    EXPECT_EQ(b->GetImageCell(), 1);
    root.ProcessMessage(env.Mouse(LLF::MSG_MOUSE_UP, 150, 110));
    EXPECT_EQ(rec.Codes(b), (std::vector<int>{5, 10, 7, 11, 12}));
    // Only the codes from 10 up are checked for the button's name as message text.
    for (const auto& e : rec.entries) {
        if (e.code >= 10) {
            EXPECT_EQ(e.msg.GetText(), u"ok_button") << e.code;
        }
    }
    // One sound on enter and one on the click, in that order.
    EXPECT_EQ(sound.driver.played, (std::vector<LLF::Sound*>{&enter, &click}));

    // A press outside the button and a release on it is no click.
    rec.entries.clear();
    root.ProcessMessage(env.Mouse(LLF::MSG_MOUSE_DOWN, 10, 10));
    root.ProcessMessage(env.Mouse(LLF::MSG_MOUSE_UP, 150, 110));
    // The same outcome as the "EU" case in ButtonStateMachine: the release alone sends one code
    // and no click.
    EXPECT_EQ(rec.Codes(b), (std::vector<int>{7}));

    // Code may click; an inactive button does not.
    rec.entries.clear();
    // A click from code sends only code 12, without the press and release codes; while the button
    // is hidden, Click sends nothing.
    b->Click();
    b->SetVisible(false);
    b->Click();
    EXPECT_EQ(rec.Codes(b), (std::vector<int>{12}));
    b->RemoveReceiver(&rec);
}

TEST_F(WidgetsTest, LabelClickAndSound) {
    DriverScope sound;
    LLF::Sound click;
    Label l(u"caption", u"HI");
    l.SetSize(50, 20);
    l.BindSound(&click, u"soundName");
    FwTest::Recorder rec;
    l.AddReceiver(&rec);
    // Order matters: the first release comes before any press.
    l.OnMouseUp(env.Mouse(LLF::MSG_MOUSE_UP, 1, 1)); // not pressed: only the control's message
    l.OnMouseDown(env.Mouse(LLF::MSG_MOUSE_DOWN, 1, 1));
    l.OnMouseUp(env.Mouse(LLF::MSG_MOUSE_UP, 1, 1));
    // 7 from the unpressed release, then 10 and 7 for the press and release; entries[1] is the 10.
    EXPECT_EQ(rec.Codes(&l), (std::vector<int>{7, 10, 7}));
    EXPECT_EQ(rec.entries[1].msg.GetText(), u"caption");
    EXPECT_FALSE(l.IsPressed());
    // Across all three events the bound sound plays exactly once.
    EXPECT_EQ(sound.driver.played, (std::vector<LLF::Sound*>{&click}));
    EXPECT_TRUE(l.IsPassDragToParent());
    l.RemoveReceiver(&rec);
}

// Words wrap before the word that makes a line reach the width; line feeds always break.
TEST_F(WidgetsTest, MultilineWrapping) {
    // Each capital is 10 pixels wide, as is the space, so a line's width is ten times its length:
    // "ONE TWO" is 7 characters, 70 pixels.
    WidgetTest::FixedFont f;
    struct Case {
        const char16_t* text;
        int width;
        std::vector<WString> lines;
    } cases[] = {
        {u"ONE TWO THREE", 80, {u"ONE TWO", u"THREE"}}, // "ONE TWO" is 70
        {u"ONE TWO THREE", 200, {u"ONE TWO THREE"}},
        {u"ONE TWO THREE", 70, {u"ONE", u"TWO", u"THREE"}},        // reaching the width is too wide
        {u"ONE TWO THREE", 5, {u"ONE", u"TWO", u"THREE"}},         // nothing fits: a word a line
        {u"ABCDEFGHIJKL AB", 50, {u"ABCDEFGHIJKL", u"AB"}},        // a long word stays whole
        {u"ONE TWO ABCDEFGHIJ", 100, {u"ONE TWO", u"ABCDEFGHIJ"}}, // the last word is measured too
        {u"ONE\n", 200, {u"ONE"}},                                 // no empty last line
        {u"ONE\n\nTWO", 200, {u"ONE", u"", u"TWO"}},
        {u"ONE\r\nTWO", 200, {u"ONE\r", u"TWO"}},
        {u"ONE   TWO", 60, {u"ONE  ", u"TWO"}},
        {u"", 100, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(LLF::ToUtf8(c.text) + " / " + std::to_string(c.width));
        EXPECT_EQ(WrapText(f.font, c.text, c.width), c.lines);
        Label l(u"l", u"");
        l.SetFont(&f.font);
        l.SetSize(c.width, 100);
        l.SetMultiline(true);
        l.SetText(c.text);
        EXPECT_EQ(l.GetLines(), c.lines);
        // The text as set is kept unwrapped next to the wrapped lines.
        EXPECT_EQ(l.GetRawText(), c.text);
    }
}

TEST_F(WidgetsTest, LayoutFollowsSizeFontAndSettings) {
    WidgetTest::FixedFont f;
    Label l(u"l", u"ONE TWO THREE");
    l.SetMultiline(true);
    // 80 pixels wide: "ONE TWO" (70) fits, and adding " THREE" would not.
    l.SetSize(80, 100);
    EXPECT_TRUE(l.GetLines().empty()); // no font: no layout
    EXPECT_EQ(l.GetTextHeight(), 0);
    l.SetFont(&f.font);
    EXPECT_EQ(l.GetLines().size(), 2u);
    // The height is lines x 12 plus the interval once between each pair of lines; the default
    // interval is 2, so two lines give 24 + 2 = 26, and 29 once the interval is 5.
    EXPECT_EQ(l.GetTextHeight(), 2 * 12 + 2);
    l.SetInterval(5);
    EXPECT_EQ(l.GetTextHeight(), 2 * 12 + 5);
    l.SetSize(200, 100);
    EXPECT_EQ(l.GetLines().size(), 1u);
    // A single-line label keeps no wrapped lines and is one font height tall.
    l.SetMultiline(false);
    EXPECT_TRUE(l.GetLines().empty());
    EXPECT_EQ(l.GetTextHeight(), 12);
    l.SetText(u"");
    l.SetMultiline(true);
    EXPECT_EQ(l.GetTextHeight(), 0); // no lines: no height

    Button b(u"b", u"ONE TWO THREE");
    b.SetFont(&f.font);
    b.SetSize(80, 30);
    b.SetMultiline(true);
    EXPECT_EQ(b.GetLines(), (std::vector<WString>{u"ONE TWO", u"THREE"}));
    // The button lays out like a label: two lines at the default interval, 2 x 12 + 2.
    EXPECT_EQ(b.GetTextHeight(), 26);
}

// A multiline label with one line draws it as single-line text; a multiline save keeps the
// unwrapped text.
TEST_F(WidgetsTest, LabelDrawingAndMultilineSave) {
    WidgetTest::FixedFont f;
    Label single(u"s", u"ONE");
    single.SetFont(&f.font);
    single.SetSize(100, 40);
    // Both labels use the same alignment so that their text positions can be compared.
    single.SetAlignment(18);
    Label multi(u"m", u"ONE\n");
    multi.SetFont(&f.font);
    multi.SetSize(100, 40);
    multi.SetAlignment(18);
    multi.SetMultiline(true);
    FwTest::RecordingRenderer r1, r2;
    single.Draw(&r1, nullptr);
    multi.Draw(&r2, nullptr);
    ASSERT_EQ(r1.texts.size(), 1u);
    ASSERT_EQ(r2.texts.size(), 1u);
    EXPECT_EQ(r2.texts[0].text, u"ONE");
    // The one wrapped line lands where the single-line label puts its text.
    EXPECT_EQ(r2.texts[0].position, r1.texts[0].position);
    LLF::XmlElement parent(u"p");
    LLF::XmlElement* e = multi.SaveToXml(&parent);
    ASSERT_NE(e, nullptr);
    // The saved text keeps the trailing line feed the layout dropped.
    EXPECT_EQ(e->GetAttribute(u"text", u"").GetValue(), u"ONE\n");

    // Several lines are drawn as a block with the interval; an invisible label draws nothing;
    // a label that is not renderable still draws its children.
    multi.SetText(u"ONE\nTWO");
    FwTest::RecordingRenderer r3;
    multi.Draw(&r3, nullptr);
    ASSERT_EQ(r3.texts.size(), 2u);
    // Line spacing is the 12-pixel font height plus the default interval of 2.
    EXPECT_EQ(r3.texts[1].position.y - r3.texts[0].position.y, 12 + 2);
    // MakeControl's child shows up as one fill, which lets the next draws tell whether the
    // children were drawn.
    multi.AddChild(FwTest::MakeControl(u"child", 0, 0, 5, 5));
    multi.SetRenderable(false);
    FwTest::RecordingRenderer r4;
    multi.Draw(&r4, nullptr);
    EXPECT_TRUE(r4.texts.empty());
    EXPECT_EQ(r4.fills.size(), 1u);
    multi.SetVisible(false);
    FwTest::RecordingRenderer r5;
    multi.Draw(&r5, nullptr);
    EXPECT_TRUE(r5.fills.empty());
}

TEST_F(WidgetsTest, ButtonDrawsItsCellAndText) {
    WidgetTest::FixedFont f;
    // Cells are 20 x 10, so the button takes that size from its image.
    LLF::Image* four = LoadImage(u"wt_btn4", 4);
    LLF::Image* one = LoadImage(u"wt_btn1", 1);
    ASSERT_TRUE(four && one);
    Button b(u"b", u"OK");
    b.SetFont(&f.font);
    b.SetImage(four);
    b.SetAlpha(128);
    b.OnMouseEnter();
    // Enter then press leaves the button pressed: cell 1.
    b.OnMouseDown(env.Mouse(LLF::MSG_MOUSE_DOWN, 1, 1));
    FwTest::RecordingRenderer r;
    b.Draw(&r, nullptr);
    ASSERT_EQ(r.images.size(), 1u);
    EXPECT_EQ(r.images[0].cell, 1);
    EXPECT_EQ(r.images[0].alpha, 128);
    // "OK" is 2 x 10 = 20 wide and 12 high in a 20 x 10 button, so centring gives ((20 - 20) / 2,
    // (10 - 12) / 2) = (0, -1), and the press shift of (1, 1) moves it to (1, 0).
    ASSERT_EQ(r.texts.size(), 1u);
    // 20 x 10 button, "OK" 20 x 12 centred, pressed: shifted by (1, 1).
    EXPECT_EQ(r.texts[0].position, PointF(1, 0));
    // Whatever the draw pushed on the renderer's stack it popped again.
    EXPECT_TRUE(r.stack.empty());

    // An image without the state's cell shows its first cell.
    b.SetImage(one);
    FwTest::RecordingRenderer r2;
    b.Draw(&r2, nullptr);
    ASSERT_EQ(r2.images.size(), 1u);
    EXPECT_EQ(r2.images[0].cell, 0);
    // The drawn cell falls back to 0 while the button's state cell stays 1.
    EXPECT_EQ(b.GetImageCell(), 1);
}

TEST_F(WidgetsTest, HyperLabelAcceptsOnlyWebAddresses) {
    struct Case {
        const char16_t* url;
        // Only http, https (any case of the scheme) and mailto addresses are taken; a malformed
        // "http:/" and an address with a line feed are refused too.
        bool accepted;
    } cases[] = {
        {u"http://example.org", true},
        {u"HTTPS://example.org/path?q=1", true},
        {u"mailto:someone@example.org", true},
        {u"", false},
        {u"file:///etc/passwd", false},
        {u"javascript:alert(1)", false},
        {u"/usr/bin/xterm", false},
        {u"--help", false},
        {u"http:/example.org", false},
        {u"https://example.org/\nx", false},
        {u"ftp://example.org", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(LLF::ToUtf8(c.url));
        HyperLabel h;
        // A known address first, so each refusal can be shown to leave the previous one in place.
        ASSERT_TRUE(h.SetUrl(u"http://before"));
        EXPECT_EQ(h.SetUrl(c.url), c.accepted);
        EXPECT_EQ(h.GetUrl(), c.accepted ? WString(c.url) : WString(u"http://before"));
    }
}

TEST_F(WidgetsTest, HyperLabelOpensItsLinkAndStaysVisited) {
    std::vector<WString> opened;
    bool openerResult = true;
    // Replaces the opening of addresses for this test; the lambda holds this test's locals by
    // reference, so the hook is cleared at the end.
    HyperLabel::SetUrlOpener([&](const WString& url) {
        opened.push_back(url);
        return openerResult;
    });
    WidgetTest::FixedFont f;
    HyperLabel h;
    h.SetName(u"link");
    h.SetFont(&f.font);
    h.SetText(u"SITE");
    h.SetSize(100, 20);
    ASSERT_TRUE(h.SetUrl(u"https://example.org/"));
    FwTest::Recorder rec;
    h.AddReceiver(&rec);
    const Color pressed(155, 0, 255, 255);
    const Color disabled(175, 175, 175, 255);

    FwTest::RecordingRenderer before;
    h.Draw(&before, nullptr);
    ASSERT_EQ(before.texts.size(), 1u);
    // Before any visit the text is blue.
    EXPECT_EQ(before.texts[0].colour, Color(0, 0, 255, 255));

    h.OnMouseUp(env.Mouse(LLF::MSG_MOUSE_UP, 1, 1)); // not pressed: nothing opens
    EXPECT_TRUE(opened.empty());
    // A visited link still opens on each click: two clicks open it twice.
    for (int i = 0; i < 2; ++i) {
        h.OnMouseDown(env.Mouse(LLF::MSG_MOUSE_DOWN, 1, 1));
        h.OnMouseUp(env.Mouse(LLF::MSG_MOUSE_UP, 1, 1));
    }
    EXPECT_EQ(opened, (std::vector<WString>{u"https://example.org/", u"https://example.org/"}));
    // The first 7 is the unpressed release; then 10 and 7 for each of the two clicks.
    EXPECT_EQ(rec.Codes(&h), (std::vector<int>{7, 10, 7, 10, 7}));
    EXPECT_EQ(rec.entries[1].msg.GetText(), u"link");

    Color n, o, p, d;
    // After a visit, the normal, hover and pressed colours are all the pressed colour; the
    // disabled colour stays grey.
    h.GetTextColors(n, o, p, d);
    EXPECT_EQ(n, pressed);
    EXPECT_EQ(o, pressed);
    EXPECT_EQ(p, pressed);
    EXPECT_EQ(d, disabled);
    FwTest::RecordingRenderer after;
    h.Draw(&after, nullptr);
    EXPECT_EQ(after.texts[0].colour, pressed);
    h.SetEnabled(false);
    FwTest::RecordingRenderer off;
    h.Draw(&off, nullptr);
    EXPECT_EQ(off.texts[0].colour, disabled);
    h.SetEnabled(true);

    // A failing opener and a label without an address are reported; the click still counts.
    LLFTest::LogCapture log;
    // Read by the lambda when it is called, through its reference.
    openerResult = false;
    h.OnMouseDown(env.Mouse(LLF::MSG_MOUSE_DOWN, 1, 1));
    h.OnMouseUp(env.Mouse(LLF::MSG_MOUSE_UP, 1, 1));
    EXPECT_TRUE(log.Contains("Error: Can't open address \"https://example.org/\""));
    HyperLabel empty;
    empty.SetName(u"nothing");
    opened.clear();
    // A label with no address never calls the opener and logs a warning instead.
    empty.OnMouseDown(env.Mouse(LLF::MSG_MOUSE_DOWN, 1, 1));
    empty.OnMouseUp(env.Mouse(LLF::MSG_MOUSE_UP, 1, 1));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(log.Contains("Warning: Hyper-label nothing has no url to open."));
    h.RemoveReceiver(&rec);
    // Cleared before `opened` and `openerResult` go out of scope.
    HyperLabel::SetUrlOpener(nullptr);
}

// With the alpha check, transparent pixels let clicks through to the control beneath; an image
// without an alpha channel takes every click. A picture drawn from 2x art is tested on the 2x
// pixels of the point's block, whatever its own pixel there says.
TEST_F(WidgetsTest, StaticImageAlphaHitTest) {
    // Only (1, 0) is made opaque; with the check on, every other pixel lets clicks through.
    LLF::Image rgba(4, 2, LLF::IMGFORMAT_R8G8B8A8);
    rgba.SetPixel(1, 0, Color(10, 10, 10, 255));
    // No alpha channel: with the check on, every pixel inside the image still hits.
    LLF::Image rgb(4, 2, LLF::IMGFORMAT_R8G8B8X8);
    LLF::Image sharp(4, 2, LLF::IMGFORMAT_R8G8B8A8);
    sharp.SetPixel(1, 0, Color(10, 10, 10, 255)); // opaque here, but its 2x block is clear
    sharp.SetPixel(2, 0, Color(10, 10, 10, 255));
    // The 2x picture of `sharp`: a point (x, y) is tested on the block (2x..2x+1, 2y..2y+1). (5,
    // 1) lies in the block of (2, 0) and (1, 3) in that of (0, 1); the block of (1, 0) (x 2..3, y
    // 0..1) stays clear, so that point misses despite its own opaque pixel.
    auto twice = std::make_unique<LLF::Image>(8, 4, LLF::IMGFORMAT_R8G8B8A8);
    twice->SetPixel(5, 1, Color(10, 10, 10, 255)); // one of the block of (2, 0)
    twice->SetPixel(1, 3, Color(10, 10, 10, 255)); // one of the block of (0, 1)
    // The detail image is handed over through the unique_ptr.
    ASSERT_TRUE(sharp.SetDetail(std::move(twice)));
    struct Case {
        LLF::Image* image;
        bool check;
        int x, y;
        bool hit;
    } cases[] = {
        {&rgba, false, 0, 0, true},  {&rgba, true, 0, 0, false},  {&rgba, true, 1, 0, true},
        {&rgba, true, 1, 1, false},  {&rgba, true, 4, 0, false},  {&rgba, true, -1, 0, false},
        {&rgb, true, 0, 0, true},    {&rgb, true, 3, 1, true},    {nullptr, true, 0, 0, false},
        {&sharp, true, 1, 0, false}, {&sharp, true, 2, 0, true},  {&sharp, true, 0, 1, true},
        {&sharp, true, 3, 1, false}, {&sharp, true, 4, 1, false}, {&sharp, false, 1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        StaticImage s;
        s.SetImage(c.image);
        s.SetAlphaPixelCheck(c.check);
        EXPECT_EQ(s.HitTest(LLF::Point(c.x, c.y)), c.hit);
    }

    Control root(u"root");
    root.SetSize(100, 100);
    Control* beneath = root.AddChild(FwTest::MakeControl(u"beneath", 0, 0, 100, 100));
    auto* pic = root.Add<StaticImage>();
    pic->SetImage(&rgba);
    pic->SetPos(10, 10);
    pic->SetAlphaPixelCheck(true);
    // The scene point (11, 10) is (1, 0) of the picture, its opaque pixel; (10, 10) is its
    // transparent (0, 0) and falls through to the control beneath.
    EXPECT_EQ(root.GetControlAt(PointF(11, 10)), pic);
    EXPECT_EQ(root.GetControlAt(PointF(10, 10)), beneath);
    pic->SetImage(nullptr); // the image is the test's
}

TEST_F(WidgetsTest, StaticImageDraws) {
    // Two 20 x 10 cells, so cell 1 exists.
    LLF::Image* image = LoadImage(u"wt_pic", 2);
    ASSERT_NE(image, nullptr);
    StaticImage s;
    s.SetImage(image);
    s.SetImageCell(1);
    s.SetPos(5, 6);
    FwTest::RecordingRenderer r;
    s.Draw(&r, nullptr);
    ASSERT_EQ(r.images.size(), 1u);
    EXPECT_EQ(r.images[0].cell, 1);
    EXPECT_TRUE(r.fills.empty()); // no background colour
    s.SetVisible(false);
    FwTest::RecordingRenderer none;
    s.Draw(&none, nullptr);
    EXPECT_TRUE(none.images.empty());
}

TEST_F(WidgetsTest, EditorProperties) {
    Label l(u"l", u"ONE TWO");
    l.SetMultiline(true);
    EditorProperties groups = l.GetEditorProperties();
    ASSERT_GE(groups.size(), 3u);
    // Groups run from the widget's own group down to the ones it inherits: the label's own group,
    // then Text, then Sound; the hyper-label's own group comes before the label's.
    EXPECT_EQ(groups[0].title, u"Label properties");
    EXPECT_EQ(groups[0].properties,
              (std::vector<std::pair<WString, WString>>{{u"Multiline", u"true"}, {u"Interval", u"2"}}));
    EXPECT_EQ(groups[1].title, u"Text");
    EXPECT_EQ(groups[2].title, u"Sound");
    EXPECT_TRUE(l.SetEditorProperty(u"Label properties", u"Interval", u"7"));
    EXPECT_TRUE(l.SetEditorProperty(u"Label properties", u"Multiline", u"false"));
    EXPECT_EQ(l.GetInterval(), 7);
    EXPECT_FALSE(l.GetMultiline());

    Button b;
    groups = b.GetEditorProperties();
    ASSERT_GE(groups.size(), 4u);
    EXPECT_EQ(groups[0].title, u"Button properties");
    EXPECT_EQ(groups[1].title, u"Image");
    EXPECT_TRUE(b.SetEditorProperty(u"Button properties", u"Multiline", u"true"));
    EXPECT_TRUE(b.GetMultiline());

    HyperLabel h;
    h.SetUrl(u"http://a.example");
    groups = h.GetEditorProperties();
    ASSERT_GE(groups.size(), 2u);
    EXPECT_EQ(groups[0].title, u"HyperLabel properties");
    EXPECT_EQ(groups[0].properties[0], (std::pair<WString, WString>{u"URL", u"http://a.example"}));
    EXPECT_EQ(groups[1].title, u"Label properties");
    EXPECT_TRUE(h.SetEditorProperty(u"HyperLabel properties", u"URL", u"mailto:x@example.org"));
    // A refused address makes the setter return false and keeps the previous one.
    EXPECT_FALSE(h.SetEditorProperty(u"HyperLabel properties", u"URL", u"file:///x"));
    EXPECT_EQ(h.GetUrl(), u"mailto:x@example.org");

    StaticImage s;
    EXPECT_TRUE(s.SetEditorProperty(u"StaticImage properties", u"Alpha pixel check", u"true"));
    EXPECT_TRUE(s.GetAlphaPixelCheck());
}

// The software back-end shows the cell of the button's state.
TEST_F(WidgetsTest, ButtonCellsOnTheSoftwareRenderer) {
    // This fixture does not set up a renderer, so the test does it itself and shuts it down at the
    // end.
    LLF::RenderSystemSoftware& r = LLF::RenderSystemSoftware::GetInstance();
    LLF::RenderSettings settings;
    settings.filtering = false;
    settings.vsync = false;
    ASSERT_TRUE(r.Init(settings));
    LLF::RendersManager::GetInstance().SetCurrent(&r);
    const Color colours[4] = {Color(255, 0, 0), Color(0, 255, 0), Color(0, 0, 255), Color(255, 255, 0)};
    {
        LLF::Image image(80, 10, LLF::IMGFORMAT_R8G8B8A8);
        for (int cell = 0; cell < 4; ++cell)
            image.FillRect(LLF::Rect(cell * 20, 0, 20, 10), colours[cell]);
        // Four cells of 20 x 10, one colour each.
        image.SetCells(4, true);
        Button b(u"b", u"");
        b.SetImage(&image);
        b.SetPos(100, 100);
        auto shown = [&] {
            EXPECT_TRUE(r.BeginFrame());
            r.Clear(Color(0, 0, 0, 255), true, true);
            b.Draw(&r, nullptr);
            // The framebuffer is read as 800 pixels a row; (110, 105) lies inside the button at
            // (100, 100), and its red, green and blue are the bytes at bits 16, 8 and 0.
            const uint32_t p = r.GetFramebuffer()[size_t(105) * 800 + 110];
            r.EndFrame();
            return Color(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255);
        };
        EXPECT_EQ(shown(), colours[0]);
        b.OnMouseEnter();
        // Hover shows cell 2, the press cell 1, and disabling cell 3.
        EXPECT_EQ(shown(), colours[2]);
        b.OnMouseDown(env.Mouse(LLF::MSG_MOUSE_DOWN, 105, 105));
        EXPECT_EQ(shown(), colours[1]);
        b.SetEnabled(false);
        EXPECT_EQ(shown(), colours[3]);
    }
    // The renderer stops being current before it is shut down.
    LLF::RendersManager::GetInstance().SetCurrent(nullptr);
    r.Shutdown();
}
