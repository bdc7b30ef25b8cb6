// The dialog base and the framework dialogs that need no game: closing, keys, routing, the modal
// child, dimming, the frame, the required children and the tutorial pages.
#include "engine/graphics/Image.h"
#include "engine/graphics/render/RenderSystemSoftware.h"
#include "engine/platform/AppWindow.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/Edit.h"
#include "tests/framework/dialogs/DialogTestSupport.h"

#include <string>
#include <vector>

using namespace HLF;
using LLF::Color;
using LLF::Message;
using LLF::WString;

namespace {

// OK at (20, 150) and Cancel at (180, 150) inside a 300 x 200 dialog at (100, 100).
constexpr char16_t kDialog[] = u"<dialog name=\"D\" pos=\"100,100\" size=\"300,200\">"
                               u"<button name=\"OkButton\" pos=\"20,150\"/>"
                               u"<button name=\"CancelButton\" pos=\"180,150\"/></dialog>";

class DialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ::DialogTest::RegisterPrototypes(); }

    // A dialog from `xml` on the root, heard by the recorder.
    Dialog* Open(const WString& xml = kDialog) {
        Dialog* d = root.AddChild(::DialogTest::Make<Dialog>(xml));
        if (d)
            d->AddReceiver(&heard);
        return d;
    }
    void Click(int x, int y) {
        root.ProcessMessage(env.Mouse(LLF::MSG_MOUSE_DOWN, x, y));
        root.ProcessMessage(env.Mouse(LLF::MSG_MOUSE_UP, x, y));
    }
    void Key(int key) {
        root.ProcessMessage(env.Key(LLF::MSG_KEY_DOWN, key));
        root.ProcessMessage(env.Key(LLF::MSG_KEY_UP, key));
    }
    bool OnRoot(const Control* c) const {
        for (size_t i = 0; i < root.GetChildsCount(); ++i)
            if (root.GetChild(i) == c)
                return true;
        return false;
    }

    FwTest::Services env;
    LLFTest::LogCapture log;
    Control root{u"ROOT"};
    FwTest::Recorder heard;
};

// A listener that disposes the dialog it hears close (as a screen that forgets its dialog might).
class Disposer : public LLF::MessageReceiver {
public:
    bool ReceiveMsg(const Message& msg) override {
        if (msg.GetCode() == DIALOG_MSG_CLOSED)
            Control::Dispose(static_cast<Control*>(static_cast<StateMachine*>(msg.GetSender())));
        return true;
    }
};

} // namespace

// Each way of closing tells the listeners once, leaves the tree at once and is deleted only from
// the delete-later queue: the button that closed it is still sending when the parent removes it.
// Messages that follow reach a tree without it (ASan checks nothing touches the dialog).
TEST_F(DialogTest, ClosingTellsTheListenersAndDeletesTheDialogOnlyAfterTheSend) {
    struct Case {
        const char* how;
        int param;
        const char16_t* text;
    };
    for (const Case& c :
         {Case{"ok click", DIALOG_CLOSED_OK, u"OK"}, Case{"cancel click", DIALOG_CLOSED_CANCEL, u"CANCEL"},
          Case{"enter", DIALOG_CLOSED_OK, u"OK"}, Case{"escape", DIALOG_CLOSED_CANCEL, u"CANCEL"},
          Case{"ok click, disposed by a listener", DIALOG_CLOSED_OK, u"OK"},
          Case{"escape, disposed by a listener", DIALOG_CLOSED_CANCEL, u"CANCEL"}}) {
        SCOPED_TRACE(c.how);
        heard.entries.clear();
        Dialog* d = Open();
        ASSERT_NE(d, nullptr);
        std::string how = c.how;
        Disposer disposer; // a second deletion request from a listener is harmless
        if (const size_t at = how.find(", disposed"); at != std::string::npos) {
            d->AddReceiver(&disposer);
            how.resize(at);
        }
        if (how == "ok click")
            Click(130, 260);
        else if (how == "cancel click")
            Click(290, 260);
        else
            Key(how == "enter" ? LLF::KEY_ENTER : LLF::KEY_ESCAPE);
        ASSERT_EQ(heard.Count(d, DIALOG_MSG_CLOSED), 1u);
        const Message& closed = heard.entries.back().msg;
        EXPECT_EQ(closed.GetParam(), c.param);
        EXPECT_EQ(closed.GetText(), c.text);
        EXPECT_FALSE(OnRoot(d));
        EXPECT_EQ(env.services.GetDeleteLaterCount(), 1u);
        // More input and a frame before the queue is flushed.
        Click(130, 260);
        Key(LLF::KEY_ENTER);
        FwTest::Frame(root, 16);
        env.services.FlushDeleteLater();
        EXPECT_EQ(env.services.GetDeleteLaterCount(), 0u);
        EXPECT_EQ(heard.Count(d, DIALOG_MSG_CLOSED), 1u);
    }
}

// Enter and Escape press only buttons that exist; a dialog without a parent never closes.
TEST_F(DialogTest, KeysWithoutTheirButtonAndClosingWithoutParentDoNothing) {
    Dialog* d = Open(u"<dialog name=\"D\" pos=\"100,100\"/>");
    ASSERT_NE(d, nullptr);
    Key(LLF::KEY_ENTER);
    Key(LLF::KEY_ESCAPE);
    EXPECT_TRUE(OnRoot(d));
    EXPECT_EQ(heard.Count(d, DIALOG_MSG_CLOSED), 0u);

    Dialog* only = Open(u"<dialog name=\"D\" pos=\"100,100\"><button name=\"OkButton\"/></dialog>");
    ASSERT_NE(only, nullptr);
    Key(LLF::KEY_ESCAPE);
    EXPECT_TRUE(OnRoot(only));

    // with "okOnEscape", Escape presses OK when there is no Cancel, and Cancel when there is one
    const auto lastClose = [&] {
        for (auto it = heard.entries.rbegin(); it != heard.entries.rend(); ++it)
            if (it->code == DIALOG_MSG_CLOSED)
                return it->msg.GetParam();
        return -1;
    };
    Dialog* notice =
        Open(u"<dialog name=\"D\" pos=\"100,100\" okOnEscape=\"true\"><button name=\"OkButton\"/></dialog>");
    ASSERT_NE(notice, nullptr);
    Key(LLF::KEY_ESCAPE);
    EXPECT_FALSE(OnRoot(notice));
    EXPECT_EQ(heard.Count(notice, DIALOG_MSG_CLOSED), 1u);
    EXPECT_EQ(lastClose(), DIALOG_CLOSED_OK);
    Dialog* question =
        Open(u"<dialog name=\"D\" pos=\"100,100\" okOnEscape=\"true\"><button name=\"OkButton\"/>"
             u"<button name=\"CancelButton\"/></dialog>");
    ASSERT_NE(question, nullptr);
    Key(LLF::KEY_ESCAPE);
    EXPECT_FALSE(OnRoot(question));
    EXPECT_EQ(lastClose(), DIALOG_CLOSED_CANCEL);

    Dialog orphan;
    orphan.AddReceiver(&heard);
    orphan.OnOk();
    orphan.OnCancel();
    EXPECT_EQ(heard.Count(&orphan, DIALOG_MSG_CLOSED), 0u);
}

// While a child dialog is open the parent passes input only to it, ignores Enter and cannot be
// dragged; once the child closes, the parent works again.
TEST_F(DialogTest, AChildDialogIsModalUntilItCloses) {
    Dialog* parent = Open();
    ASSERT_NE(parent, nullptr);
    EXPECT_TRUE(parent->IsDraggable());
    Dialog* child = parent->ShowChildDialog(
        ::DialogTest::Make<Dialog>(u"<dialog name=\"C\" pos=\"150,0\" size=\"140,100\"><button "
                                   u"name=\"CancelButton\" pos=\"20,60\"/></dialog>"));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(parent->GetChildDialog(), child);
    EXPECT_FALSE(parent->IsDraggable());

    Click(130, 260); // the parent's OK button
    Key(LLF::KEY_ENTER);
    EXPECT_TRUE(OnRoot(parent));
    EXPECT_EQ(heard.Count(parent, DIALOG_MSG_CLOSED), 0u);

    Key(LLF::KEY_ESCAPE); // the child's Cancel
    EXPECT_EQ(parent->GetChildDialog(), nullptr);
    EXPECT_TRUE(parent->IsDraggable());
    Click(130, 260);
    EXPECT_FALSE(OnRoot(parent));
    EXPECT_EQ(heard.Count(parent, DIALOG_MSG_CLOSED), 1u);
}

// A click inside the dialog on no child is the dialog's (it comes to the front); a click outside
// goes on to the controls beneath.
TEST_F(DialogTest, ClicksInsideAreConsumedAndClicksOutsidePassThrough) {
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    root.AddChild(FwTest::MakeControl(u"other", 600, 0, 50, 50));
    EXPECT_TRUE(root.ProcessMessage(env.Mouse(LLF::MSG_MOUSE_DOWN, 110, 110)));
    EXPECT_EQ(root.GetChild(root.GetChildsCount() - 1), d);
    EXPECT_FALSE(d->ProcessMessage(env.Mouse(LLF::MSG_MOUSE_DOWN, 50, 50)));
    EXPECT_TRUE(d->ProcessMessage(env.Mouse(LLF::MSG_MOUSE_DOWN, 400, 300))); // the edge counts
}

namespace {

// Records the tiled draws too.
class FrameRecorder : public FwTest::RecordingRenderer {
public:
    void DrawImageTiled(LLF::Image&, const LLF::DrawParams& p) override { tiles.push_back(p); }
    std::vector<LLF::DrawParams> tiles;
};

} // namespace

// A 3 x 3 frame picture of 16-pixel cells on a 300 x 200 dialog: the corners once, the edges and
// the centre tiled between them; the dialog's size wins over the picture's.
TEST_F(DialogTest, AFramePictureIsDrawnAsNinePartsOfTheDialogsSize) {
    LLF::Image frame(48, 48, LLF::IMGFORMAT_R8G8B8A8);
    frame.SetCells(3, true);
    frame.SetLoops(3, true);
    Dialog d;
    d.SetImage(&frame);
    d.SetSize(300, 200);
    FrameRecorder r;
    d.Draw(&r, nullptr);
    std::vector<std::string> corners, tiles;
    for (const auto& p : r.images)
        corners.push_back(std::to_string(p.cell) + "," + std::to_string(p.loop) + " at " +
                          std::to_string(int(p.position.x)) + "," + std::to_string(int(p.position.y)));
    for (const auto& p : r.tiles)
        tiles.push_back(std::to_string(p.cell) + "," + std::to_string(p.loop) + " " +
                        std::to_string(p.width) + "x" + std::to_string(p.height) + " at " +
                        std::to_string(int(p.position.x)) + "," + std::to_string(int(p.position.y)));
    EXPECT_EQ(corners,
              (std::vector<std::string>{"0,0 at 0,0", "2,0 at 284,0", "0,2 at 0,184", "2,2 at 284,184"}));
    EXPECT_EQ(tiles,
              (std::vector<std::string>{"1,1 268x168 at 16,16", "1,0 268x16 at 16,0", "1,2 268x16 at 16,184",
                                        "0,1 16x168 at 0,16", "2,1 16x168 at 284,16"}));
}

// Everything behind the topmost dialog is dimmed by the fade colour at the dialog's alpha; a
// dialog under another sibling, and the lower of two dialogs, do not dim.
TEST_F(DialogTest, DimmingIsDrawnBehindTheTopmostDialogOnly) {
    LLF::RenderSystemSoftware& r = LLF::RenderSystemSoftware::GetInstance();
    LLF::RenderSettings settings;
    settings.filtering = false;
    settings.vsync = false;
    ASSERT_TRUE(r.Init(settings));
    LLF::RendersManager::GetInstance().SetCurrent(&r);
    {
        Control* background = root.AddChild(FwTest::MakeControl(u"bg", 0, 0, 800, 600));
        background->SetDefCtrlColor(Color(255, 255, 255, 255));
        root.SetRenderable(false);
        const WString xml =
            u"<dialog pos=\"100,100\" fadeBackground=\"true\" fadeBackgroundColor=\"0,0,0,127\"/>";
        Dialog* lower = Open(xml);
        ASSERT_NE(lower, nullptr);
        const auto pixel = [&](int x, int y) {
            EXPECT_TRUE(r.BeginFrame());
            r.Clear(Color(0, 0, 0, 255), true, true);
            root.Draw(&r, nullptr);
            const uint32_t p = r.GetFramebuffer()[size_t(y) * 800 + size_t(x)];
            r.EndFrame();
            return int(p & 0xff);
        };
        const int dimmed = pixel(700, 500);
        EXPECT_NEAR(dimmed, 128, 2); // 255 under black at 127 of 255
        Dialog* upper = Open(xml);
        ASSERT_NE(upper, nullptr);
        EXPECT_EQ(pixel(700, 500), dimmed); // dimmed once, not twice
        lower->SetAlpha(255);
        upper->SetAlpha(0);
        EXPECT_EQ(pixel(700, 500), 255); // the topmost dims at its own alpha
        root.RemoveChild(upper);
        EXPECT_EQ(pixel(700, 500), dimmed);
        root.AddChild(FwTest::MakeControl(u"note", 0, 0, 10, 10)); // a sibling over the dialog
        EXPECT_EQ(pixel(700, 500), 255);
    }
    LLF::RendersManager::GetInstance().SetCurrent(nullptr);
    r.Shutdown();
}

// A missing or wrong required child is named in one error line and the factory makes nothing.
TEST_F(DialogTest, AMissingRequiredChildIsReportedAndTheDialogIsNotMade) {
    struct Case {
        const char16_t* xml;
        const char* line;
    };
    const Case cases[] = {
        {u"<messagedlg/>", "Error: MessageDialog dialog must have control TextLabel of class Label."},
        {u"<messagedlg><button name=\"TextLabel\"/></messagedlg>",
         "Error: MessageDialog dialog must have control TextLabel of class Label."},
        {u"<enternamedlg><label name=\"CaptionLabel\"/></enternamedlg>",
         "Error: EnterNameDialog dialog must have control NameEdit of class Edit."},
        {u"<profilenewdlg><label name=\"ErrorLabelEmpty\"/><label name=\"CaptionLabel\"/><edit "
         u"name=\"NameEdit\"/>"
         u"</profilenewdlg>",
         "Error: ProfileNewDialog dialog must have control ErrorLabelExists of class Label."},
        {u"<profilesdlg><listbox name=\"ProfilesListbox\"/><label name=\"TitleLabel\"/><button "
         u"name=\"CreateButton\"/>"
         u"</profilesdlg>",
         "Error: ProfilesDialog dialog must have control DeleteButton of class Button."},
        {u"<optionsdlg><button name=\"OkButton\"/><label name=\"TitleLabel\"/><label name=\"MusicLabel\"/>"
         u"<label name=\"SoundLabel\"/><slider name=\"MusicSlider\"/><slider name=\"SoundSlider\"/>"
         u"<button name=\"WinModeCheckbox\"/></optionsdlg>",
         "Error: OptionsDialog dialog must have control WinModeCheckbox of class Checkbox."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        log.Clear();
        EXPECT_EQ(::DialogTest::Make(c.xml), nullptr);
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.line});
    }
}

// The name dialog closes only with a name.
TEST_F(DialogTest, TheNameDialogClosesOnlyWithAName) {
    Dialog* d = Open(u"<enternamedlg><label name=\"CaptionLabel\"/><edit name=\"NameEdit\"/>"
                     u"<button name=\"OkButton\"/></enternamedlg>");
    ASSERT_NE(d, nullptr);
    auto* named = static_cast<EnterNameDialog*>(d);
    Key(LLF::KEY_ENTER);
    EXPECT_TRUE(OnRoot(d));
    named->GetNameEdit()->SetText(u"ANNA");
    Key(LLF::KEY_ENTER);
    EXPECT_FALSE(OnRoot(d));
    EXPECT_EQ(heard.Count(d, DIALOG_MSG_CLOSED), 1u);
}

namespace {

WString Tutorial(int pages) {
    WString xml = u"<tutorialdlg size=\"300,200\"><pages>";
    for (int i = 0; i < pages; ++i)
        xml += u"<page><text text=\"PAGE\" size=\"100,20\"/><image/><note/></page>";
    return xml +
           u"</pages><button name=\"OkButton\"/><button name=\"PrevButton\"/><button name=\"NextButton\"/>"
           u"</tutorialdlg>";
}

} // namespace

// Pages turn with Prev and Next inside their bounds, a single page hides both, Enter closes the
// tutorial and Escape does not.
TEST_F(DialogTest, TutorialPagesTurnWithinTheirBounds) {
    auto* t = static_cast<TutorialDialog*>(Open(Tutorial(3)));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->GetPagesCount(), 3u);
    EXPECT_EQ(t->GetPage(0)->GetChildsCount(), 2u); // "note" is not a page element
    auto* prev = static_cast<Button*>(t->FindChild(u"PrevButton"));
    auto* next = static_cast<Button*>(t->FindChild(u"NextButton"));
    EXPECT_EQ(t->GetChild(t->GetChildsCount() - 1)->GetName(), u"OkButton"); // over the pages
    const auto state = [&] {
        std::string s = std::to_string(t->GetPageIndex());
        for (size_t i = 0; i < t->GetPagesCount(); ++i)
            s += t->GetPage(i)->IsVisible() ? "V" : "-";
        return s + (prev->IsEnabled() ? " prev" : "") + (next->IsEnabled() ? " next" : "");
    };
    EXPECT_EQ(state(), "0V-- next");
    next->Click();
    EXPECT_EQ(state(), "1-V- prev next");
    next->Click();
    EXPECT_EQ(state(), "2--V prev");
    next->Click(); // disabled: nothing
    EXPECT_EQ(state(), "2--V prev");
    prev->Click();
    EXPECT_EQ(state(), "1-V- prev next");

    Key(LLF::KEY_ESCAPE);
    EXPECT_TRUE(OnRoot(t));
    Key(LLF::KEY_ENTER);
    EXPECT_FALSE(OnRoot(t));
    EXPECT_EQ(heard.Count(t, DIALOG_MSG_CLOSED), 1u);

    auto* single = static_cast<TutorialDialog*>(Open(Tutorial(1)));
    ASSERT_NE(single, nullptr);
    EXPECT_FALSE(single->FindChild(u"PrevButton")->IsVisible());
    EXPECT_FALSE(single->FindChild(u"NextButton")->IsVisible());
}

// A tutorial without the pages section or without pages does not load; a tutorial without an OK
// button ignores Enter.
TEST_F(DialogTest, TutorialsWithoutPagesAreRefused) {
    EXPECT_EQ(::DialogTest::Make(u"<tutorialdlg/>"), nullptr);
    EXPECT_TRUE(log.Contains("Error: Can't find <pages> section in TutorialDialog."));
    EXPECT_EQ(::DialogTest::Make(u"<tutorialdlg><pages><note/></pages></tutorialdlg>"), nullptr);
    EXPECT_TRUE(log.Contains("Warning: TutorialDialog doesn't have tutorial pages."));

    Dialog* t = Open(u"<tutorialdlg><pages><page/></pages></tutorialdlg>");
    ASSERT_NE(t, nullptr);
    Key(LLF::KEY_ENTER);
    EXPECT_TRUE(OnRoot(t));
}

// The dialog's attributes: the size over the picture's, the effects started, the dimming; a
// default dialog writes none of them, and a loaded one writes them back.
TEST_F(DialogTest, DialogAttributesLoadAndSave) {
    Dialog* d = Open(u"<dialog size=\"400,300\" effectsFile=\"none.xml\" showEffect=\"Show\" "
                     u"fadeBackground=\"true\" fadeBackgroundColor=\"1,2,3,4\"/>");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetSize(), LLF::Point(400, 300));
    EXPECT_TRUE(d->GetFadeBackground());
    EXPECT_EQ(d->GetFadeColor(), Color(1, 2, 3, 4));
    EXPECT_EQ(d->GetEffectsCount(), 1u);
    LLF::XmlElement parent(u"p");
    const WString saved = d->SaveToXml(&parent)->ToXml(u"");
    for (const char16_t* part : {u"effectsFile=\"none.xml\"", u"showEffect=\"Show\"",
                                 u"fadeBackground=\"true\"", u"fadeBackgroundColor=\"1,2,3,4\""})
        EXPECT_NE(saved.find(part), WString::npos) << LLF::ToUtf8(part);
    EXPECT_EQ(saved.find(u"hideEffect"), WString::npos);
    Dialog plain;
    const WString def = plain.SaveToXml(&parent)->ToXml(u"");
    EXPECT_EQ(def.find(u"fade"), WString::npos);
    EXPECT_EQ(def.find(u"ffect"), WString::npos);
}

// A tutorial writes its pages back as its "pages" section, so a saved layout loads the same pages.
TEST_F(DialogTest, ATutorialSavesItsPages) {
    std::unique_ptr<TutorialDialog> t = ::DialogTest::Make<TutorialDialog>(Tutorial(2));
    ASSERT_NE(t, nullptr);
    LLF::XmlElement parent(u"p");
    const WString saved = t->SaveToXml(&parent)->ToXml(u"");
    std::unique_ptr<TutorialDialog> again = ::DialogTest::Make<TutorialDialog>(saved);
    ASSERT_NE(again, nullptr) << LLF::ToUtf8(saved);
    ASSERT_EQ(again->GetPagesCount(), 2u);
    EXPECT_EQ(again->GetChildsCount(), t->GetChildsCount());
    EXPECT_TRUE(again->GetPage(1)->GetChild(0)->IsKindOf("Label"));
    EXPECT_TRUE(again->GetPage(1)->GetChild(1)->IsKindOf("StaticImage"));
    LLF::XmlElement other(u"p");
    EXPECT_EQ(again->SaveToXml(&other)->ToXml(u""), saved);
}

// A dialog centres in a renderable parent, and in the window when its parent is a layer.
TEST_F(DialogTest, CenterOnScreenUsesARenderableParentOrTheWindow) {
    Control* panel = root.AddChild(FwTest::MakeControl(u"panel", 10, 10, 400, 300));
    Dialog* inPanel = panel->AddChild(std::make_unique<Dialog>());
    inPanel->CenterOnScreen();
    EXPECT_EQ(inPanel->GetPos(), LLF::PointF(50, 50));
    root.SetRenderable(false);
    Dialog* onLayer = root.Add<Dialog>();
    onLayer->CenterOnScreen();
    EXPECT_EQ(onLayer->GetPos(), LLF::PointF(250, 200));
}
