// The in-game editor against a game whose data folder is a temporary folder holding the editor's
// layouts: opening and closing, the GUI layout editor's load, edit and save, the list editors'
// documents, the file chooser's paths and the saves.
#include "framework/editor/Editor.h"
#include "engine/core/EngineParts.h"
#include "engine/core/File.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/platform/AppWindow.h"
#include "engine/xml/XmlDoc.h"
#include "framework/app/Game.h"
#include "framework/core/ControlFactory.h"
#include "framework/core/TextProperty.h"
#include "framework/dialogs/Dialogs.h"
#include "framework/dialogs/MessageDialogs.h"
#include "framework/editor/EditorDialogs.h"
#include "framework/editor/EditorFileDialog.h"
#include "framework/menus/Menus.h"
#include "framework/particles/Emitter.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/Edit.h"
#include "framework/widgets/Label.h"
#include "framework/widgets/Listbox.h"
#include "framework/widgets/StaticImage.h"
#include "framework/widgets/Widgets.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace HLF;
using LLF::WString;
using LLFTest::ReadFileBytes;
using LLFTest::WriteFileBytes;
namespace fs = std::filesystem;

namespace {

constexpr char kImages[] =
    "<game><assets><ui><image name=\"logo\" src=\"pics/logo.png\" cells=\"2\" loops=\"1\"/></ui>"
    "</assets></game>";
constexpr char kSounds[] =
    "<game><assets><sfx><sound name=\"click\" src=\"snd/click.ogg\"/></sfx></assets></game>";
constexpr char kStrings[] =
    "<game><vars><var name=\"title\" value=\"Options\"/><var name=\"ok\" value=\"OK\"/></vars></game>";

class EditorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        LLF::EngineParts::RegisterImageCodecs();
        LLF::EngineParts::RegisterFontCodecs();
    }
    void SetUp() override {
        oldDir_ = LLF::OS_GetCurrentDir();
        fs::create_directories(data.File("editor"));
        fs::create_directories(data.File("scripts"));
        for (const auto& entry : fs::directory_iterator(EDITOR_LAYOUTS_DIR))
            fs::copy_file(entry.path(), data.File("editor/" + entry.path().filename().string()));
        WriteFileBytes(data.File("scripts/images.xml"), kImages);
        WriteFileBytes(data.File("scripts/sounds.xml"), kSounds);
        WriteFileBytes(data.File("scripts/strings.xml"), kStrings);
        ASSERT_TRUE(LLF::OS_SetCurrentDir(data.WPath()));
        ControlFactory& factory = ControlFactory::GetInstance();
        factory.Clear();
        RegisterControlPrototypes();
        RegisterWidgetPrototypes();
        RegisterDialogPrototypes();
        game = std::make_unique<Game>();
        std::error_code ec;
        fs::remove_all(LLF::ToUtf8(game->GetUserDataFolder()), ec);
        fs::create_directories(LLF::ToUtf8(game->GetUserDataFolder()));
        ASSERT_TRUE(game->LoadConfigDocs());
        ASSERT_TRUE(editor().Init());
        log.Clear();
    }
    void TearDown() override {
        game.reset(); // releases the editor
        ControlFactory::GetInstance().Clear();
        LLF::OS_SetCurrentDir(oldDir_);
    }
    static Editor& editor() { return Editor::GetInstance(); }
    EditorGUIEditDialog* OpenGUIEditor() {
        editor().Open();
        EditorMainDialog* main = editor().GetMainDialog();
        static_cast<Button*>(main->FindChild(u"GUIEditorButton"))->Click();
        return static_cast<EditorGUIEditDialog*>(main->GetGUIEditDialog());
    }
    std::string Text(const std::string& file) const {
        LLF::TextFile f;
        WString text;
        if (!f.LoadText(data.WFile(file), text))
            return {};
        return LLF::ToUtf8(text);
    }
    // The file written as the XML writer writes it, so that a faithful save gives the same bytes.
    void WriteCanonical(const std::string& file, const std::string& xml) const {
        LLF::XmlDoc doc;
        ASSERT_TRUE(doc.Parse(LLF::FromUtf8(xml)));
        ASSERT_TRUE(doc.Save(data.WFile(file)));
        fs::remove(data.File(file + ".bak"));
    }
    Control* Element(Control* in, const WString& name) const {
        return in ? in->FindControl(u"WSELEMENT_" + name) : nullptr;
    }

    LLFTest::TempDir data;
    LLFTest::LogCapture log;
    std::unique_ptr<Game> game;

    // Input as the window delivers it.
    void Input(int code, int x, int y, int button = LLF::INPUT_MOUSE_LEFT) {
        game->ReceiveMsg(LLF::Message(&LLF::AppWindow::GetInstance(), code, button, x, y));
    }
    void Click(int x, int y, int button = LLF::INPUT_MOUSE_LEFT) {
        Input(LLF::MSG_MOUSE_MOVE, x, y, 0);
        Input(LLF::MSG_MOUSE_DOWN, x, y, button);
        Input(LLF::MSG_MOUSE_UP, x, y, button);
    }
    void Escape() {
        game->ReceiveMsg(
            LLF::Message(&LLF::AppWindow::GetInstance(), LLF::MSG_KEY_UP, LLF::KEY_ESCAPE, 0, 0));
        game->FlushDeleteLater();
    }

private:
    WString oldDir_;
};

} // namespace

// Opening hides the game layer and shows the main dialog on the editor layer; closing brings the
// game layer back as it was.
TEST_F(EditorTest, OpeningSwapsTheLayersAndClosingRestoresThem) {
    Control* gameLayer = game->GetGameLayer();
    Control* mine = gameLayer->Add<Control>(u"Mine");
    mine->SetPos(12, 34);
    editor().Open();
    EXPECT_TRUE(editor().IsOpen());
    EXPECT_TRUE(game->IsEditorOpen());
    EXPECT_FALSE(gameLayer->IsVisible());
    ASSERT_NE(editor().GetMainDialog(), nullptr);
    EXPECT_EQ(editor().GetMainDialog()->GetParent(), game->GetEditorLayer());
    EXPECT_TRUE(editor().GetMainDialog()->IsVisible());
    EXPECT_TRUE(log.Contains("Opening editor..."));
    // Every editor text is drawn in the editor font.
    auto* strings = static_cast<Button*>(editor().GetMainDialog()->FindChild(u"StringsButton"));
    EXPECT_EQ(strings->GetFont(), editor().GetFont());
    EXPECT_EQ(game->GetConsoleFont(), editor().GetFont());
    editor().Close();
    EXPECT_FALSE(editor().IsOpen());
    EXPECT_TRUE(gameLayer->IsVisible());
    EXPECT_FALSE(game->GetEditorLayer()->IsVisible());
    EXPECT_EQ(gameLayer->FindChild(u"Mine"), mine);
    EXPECT_EQ(mine->GetPos().x, 12);
    EXPECT_TRUE(log.Contains("Closing editor..."));
}

// Each editor dialog names the first required child its layout lacks, and is not created.
TEST_F(EditorTest, ADialogWithoutARequiredChildIsNotCreated) {
    struct Case {
        const char16_t* xml;
        const char* line;
    } cases[] = {
        {u"<editormaindlg><button name=\"ImagesButton\"/></editormaindlg>",
         "Error: EditorMainDialog dialog must have control StringsButton of class Button."},
        {u"<editorguieditdlg><button name=\"NewButton\"/><button name=\"LoadButton\"/></editorguieditdlg>",
         "Error: EditorGUIEditDialog dialog must have control CloseButton of class Button."},
        {u"<editorgamestringsdlg><label name=\"CaptionLabel\"/><label "
         u"name=\"StringsListbox\"/></editorgamestringsdlg>",
         "Error: EditorGameStringsDialog dialog must have control StringsListbox of class Listbox."},
        {u"<filedlg><label name=\"CaptionLabel\"/></filedlg>",
         "Error: EditorFileDialog dialog must have control FilesListbox of class Listbox."},
    };
    for (const Case& c : cases) {
        log.Clear();
        EXPECT_EQ(ControlFactory::GetInstance().CreateFromText(c.xml), nullptr) << c.line;
        EXPECT_TRUE(log.Contains(c.line)) << c.line;
    }
}

// A file whose root is neither "game" nor a control, or that does not parse, leaves an empty
// workspace and says why.
TEST_F(EditorTest, AGUIFileThatIsNoLayoutLeavesAnEmptyWorkspace) {
    struct Case {
        const char* text;
        const char* line;
    } cases[] = {
        {"<profiles><profile name=\"a\"/></profiles>",
         "Error: GUI files should start with game element in the root."},
        {"<game><label name=\"a\"", "Error: Editor: can't read the layout notgui.xml."},
    };
    EditorGUIEditDialog* gui = OpenGUIEditor();
    ASSERT_NE(gui, nullptr);
    for (const Case& c : cases) {
        log.Clear();
        WriteFileBytes(data.File("notgui.xml"), c.text);
        EXPECT_FALSE(gui->LoadLayout(u"notgui.xml")) << c.text;
        EXPECT_TRUE(log.Contains(c.line)) << c.text;
        ASSERT_NE(gui->GetWorkspace(), nullptr);
        EXPECT_EQ(gui->GetWorkspace()->GetChildsCount(), 0u);
        EXPECT_TRUE(gui->IsVisible()); // the toolbar stays
        EXPECT_FALSE(editor().GetMainDialog()->IsVisible());
    }
}

// Loading and saving unchanged gives the same file: comments, variables, includes, styles and
// attributes set through variables all stay. A move and a new text change just those attributes.
TEST_F(EditorTest, SavingALoadedLayoutChangesOnlyWhatWasEdited) {
    const std::string layout = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<!-- a dialog -->\n"
                               "<dialog name=\"Dlg\" pos=\"100,50\" size=\"400,300\">\n"
                               "<vars><var name=\"caption\" value=\"Hello\"/><include "
                               "file=\"scripts/strings.xml\" path=\"game/vars\"/></vars>\n"
                               "<label name=\"Title\" pos=\"10,10\" size=\"200,30\" text=\"#title;\"/>\n"
                               "<!-- the buttons -->\n"
                               "<button name=\"OkButton\" pos=\"20,200\" size=\"100,30\" text=\"#ok;\"/>\n"
                               "<label name=\"Note\" pos=\"10,60\" text=\"#caption;\"/>\n"
                               "</dialog>\n";
    WriteCanonical("scripts/dialogs_test.xml", layout);
    const std::string original = ReadFileBytes(data.File("scripts/dialogs_test.xml"));
    EditorGUIEditDialog* gui = OpenGUIEditor();
    ASSERT_TRUE(gui->LoadLayout(u"scripts/dialogs_test.xml"));
    ASSERT_EQ(gui->GetWorkspace()->GetChildsCount(), 1u);
    Control* title = Element(gui->GetWorkspace(), u"Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(static_cast<Label*>(title)->GetText(), u"Options");
    ASSERT_TRUE(gui->SaveLayout(u"same.xml"));
    EXPECT_EQ(ReadFileBytes(data.File("same.xml")), original);

    title->SetPos(30, 15);
    ASSERT_TRUE(title->SetEditorProperty(TextProperty::kGroup, u"Text", u"Settings"));
    ASSERT_TRUE(gui->SaveLayout(u"changed.xml"));
    LLF::XmlDoc expected;
    ASSERT_TRUE(expected.Load(data.WFile("scripts/dialogs_test.xml")));
    LLF::XmlElement* label = expected.GetRoot()->FindElement(u"dialog/label");
    label->FindAttribute(u"pos")->SetValue(u"30,15");
    label->FindAttribute(u"text")->SetValue(u"Settings");
    EXPECT_EQ(Text("changed.xml"), LLF::ToUtf8(expected.ToXml(u"UTF-8")));
}

// A deleted element leaves the file and an added one is written in full, with the editor's
// default button: 100 x 30, "Sample text" in the editor font, where the add menu stood, no name.
TEST_F(EditorTest, AddedAndDeletedElementsReachTheSavedFile) {
    WriteCanonical("game_layout.xml",
                   "<game><vars><include file=\"scripts/strings.xml\" path=\"game/vars\"/></vars>"
                   "<label name=\"A\" pos=\"1,2\" size=\"50,20\"/><label name=\"B\" pos=\"3,4\" "
                   "size=\"50,20\"/></game>");
    EditorGUIEditDialog* gui = OpenGUIEditor();
    ASSERT_TRUE(gui->LoadLayout(u"game_layout.xml"));
    ASSERT_EQ(gui->GetWorkspace()->GetChildsCount(), 2u);
    gui->DeleteElement(Element(gui->GetWorkspace(), u"A"));
    Control* added = gui->AddElement(u"button", gui->GetWorkspace(), LLF::PointF(70, 80));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetSize(), LLF::Point(100, 30));
    EXPECT_EQ(added->GetPos(), LLF::PointF(70, 80));
    EXPECT_EQ(static_cast<Button*>(added)->GetText(), u"Sample text");
    EXPECT_EQ(static_cast<Button*>(added)->GetFont(), editor().GetFont());
    ASSERT_TRUE(gui->SaveLayout(u"out.xml"));
    LLF::XmlDoc saved;
    ASSERT_TRUE(saved.Load(data.WFile("out.xml")));
    const LLF::XmlElement* root = saved.GetRoot()->FindChild(u"game");
    ASSERT_NE(root, nullptr);
    std::vector<std::string> names;
    for (const LLF::XmlElement* e : root->Children())
        names.push_back(LLF::ToUtf8(e->GetName()) + ":" +
                        LLF::ToUtf8(e->GetAttribute(u"name", u"").GetValue()));
    EXPECT_EQ(names, (std::vector<std::string>{"vars:", "label:B", "button:"}));
    const LLF::XmlElement* button = root->FindChild(u"button");
    EXPECT_EQ(button->GetAttribute(u"text", u"").GetValue(), u"Sample text");
    EXPECT_EQ(button->GetAttribute(u"pos", u"").GetValue(), u"70,80");
}

// A new workspace is written as a "game" element: the elements under their own names, then the
// "vars" that include the game strings, without an XML declaration.
TEST_F(EditorTest, ANewWorkspaceIsSavedAsAGameElement) {
    EditorGUIEditDialog* gui = OpenGUIEditor();
    Control* ws = gui->CreateWorkspace();
    ASSERT_NE(ws, nullptr);
    for (const char16_t* name : {u"panel", u"ok"}) {
        Control* c = gui->AddElement(u"control", ws, LLF::PointF(0, 0));
        ASSERT_NE(c, nullptr);
        c->SetName(WString(u"WSELEMENT_") + name);
    }
    ASSERT_TRUE(gui->SaveLayout(u"new.xml"));
    const std::string text = Text("new.xml");
    EXPECT_EQ(text.find("<?xml"), std::string::npos);
    LLF::XmlDoc saved;
    ASSERT_TRUE(saved.Load(data.WFile("new.xml")));
    const LLF::XmlElement* root = saved.GetRoot()->FindChild(u"game");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetChildCount(), 3u);
    EXPECT_EQ(root->GetChildAt(0)->GetAttribute(u"name", u"").GetValue(), u"panel");
    EXPECT_EQ(root->GetChildAt(1)->GetAttribute(u"name", u"").GetValue(), u"ok");
    EXPECT_EQ(root->GetAttributeByPath(u"vars/include", u"file", u"").GetValue(), u"scripts/strings.xml");
    EXPECT_EQ(root->GetAttributeByPath(u"vars/include", u"path", u"").GetValue(), u"game/vars");
}

// The properties dialog lists the element's groups; typing a name into "Control properties" /
// "Name" renames the element with the workspace prefix, and the dialog shows it without.
TEST_F(EditorTest, ThePropertiesDialogRenamesTheElement) {
    EditorGUIEditDialog* gui = OpenGUIEditor();
    Control* ws = gui->CreateWorkspace();
    Control* button = gui->AddElement(u"button", ws, LLF::PointF(10, 10));
    gui->SetCurrentElement(button);
    gui->OpenPropertiesDialog(ws, LLF::PointF(120, 10));
    Dialog* props = gui->GetPropertiesDialog();
    ASSERT_NE(props, nullptr);
    auto* name = static_cast<Edit*>(props->FindChild(u"PROPGROUPEDIT*Control properties*Name"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(props->FindChild(u"PROPGROUPEDIT*Button properties*Multiline"), nullptr);
    name->SetText(u"title");
    name->NotifyChanged();
    EXPECT_EQ(button->GetName(), u"WSELEMENT_title");
    auto* size = static_cast<Edit*>(props->FindChild(u"PROPGROUPEDIT*Control properties*Size"));
    size->SetText(u"160,40");
    size->NotifyChanged();
    EXPECT_EQ(button->GetSize(), LLF::Point(160, 40));
    gui->OpenPropertiesDialog(ws, LLF::PointF(120, 10));
    name =
        static_cast<Edit*>(gui->GetPropertiesDialog()->FindChild(u"PROPGROUPEDIT*Control properties*Name"));
    EXPECT_EQ(name->GetText(), u"title");
    // The dialog stays on the screen.
    const LLF::RectF r = gui->GetPropertiesDialog()->GetRect();
    EXPECT_LE(r.y + r.height, 600.0f);
    EXPECT_LE(r.x + r.width, 800.0f);
}

// Ids that are not XML names are mapped to one (or refused when nothing is left), with a line.
TEST_F(EditorTest, ImageAndSoundIdsBecomeXmlNames) {
    ASSERT_TRUE(editor().SetImage(u"ui", u"new img", WString(), u"Select image file", u"1", u"1"));
    EXPECT_TRUE(
        log.Contains("No image with name \"new_img\" in images list in asset \"ui\". Adding a new one."));
    LLF::XmlDoc saved;
    ASSERT_TRUE(saved.Load(data.WFile("scripts/images.xml")));
    const LLF::XmlElement* ui = saved.GetRoot()->FindElement(u"game/assets/ui");
    ASSERT_NE(ui, nullptr);
    ASSERT_EQ(ui->GetChildCount(), 2u);
    const LLF::XmlElement* added = ui->GetChildAt(1);
    EXPECT_EQ(added->GetAttribute(u"name", u"").GetValue(), u"new_img");
    EXPECT_EQ(added->GetAttribute(u"src", u"").GetValue(), u"Select image file");
    EXPECT_EQ(added->GetAttribute(u"cells", u"").GetValue(), u"1");
    EXPECT_EQ(added->GetAttribute(u"loops", u"").GetValue(), u"1");

    struct Case {
        const char16_t* id;
        const char16_t* stored; // empty: refused
    } cases[] = {{u"click", u"click"}, {u"9lives", u"lives"}, {u"a<b>&c", u"a_b__c"}, {u"***", u""}};
    for (const Case& c : cases) {
        log.Clear();
        EXPECT_EQ(Editor::ToXmlName(c.id, u"sound"), WString(c.stored)) << LLF::ToUtf8(c.id);
        if (WString(c.stored) != c.id) {
            EXPECT_FALSE(log.Lines().empty()) << LLF::ToUtf8(c.id);
        }
    }
    EXPECT_FALSE(editor().SetSound(u"sfx", u"***", WString(), u"x.ogg", 100, false));
    ASSERT_TRUE(editor().SetSound(u"sfx", u"click", u"tap", u"snd/tap.ogg", 50, true));
    ASSERT_TRUE(saved.Load(data.WFile("scripts/sounds.xml")));
    const LLF::XmlElement* sfx = saved.GetRoot()->FindElement(u"game/assets/sfx");
    ASSERT_EQ(sfx->GetChildCount(), 1u);
    EXPECT_EQ(sfx->GetChildAt(0)->GetAttribute(u"name", u"").GetValue(), u"tap");
    EXPECT_EQ(sfx->GetChildAt(0)->GetAttribute(u"looped", u"").GetValue(), u"true");
}

// Cells and loops typed as 0 or emptied leave the image's value alone; a number above 0 takes.
TEST_F(EditorTest, CellsAndLoopsTakeOnlyNumbersAboveZero) {
    editor().Open();
    static_cast<Button*>(editor().GetMainDialog()->FindChild(u"ImagesButton"))->Click();
    auto* images = static_cast<EditorGameImagesDialog*>(editor().GetMainDialog()->GetImagesDialog());
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->GetList()->GetItem(0), u"[ ui ]");
    images->ShowGroup(u"ui");
    images->GetList()->SelectItem(1);
    EXPECT_EQ(images->GetCells(), 2);
    auto* cells = static_cast<Edit*>(images->FindChild(u"CellsEdit"));
    for (const char16_t* typed : {u"0", u""}) {
        cells->SetText(typed);
        cells->NotifyChanged();
        EXPECT_EQ(images->GetCells(), 2) << LLF::ToUtf8(typed);
    }
    cells->SetText(u"4");
    cells->NotifyChanged();
    EXPECT_EQ(images->GetCells(), 4);
}

// The preview shrinks a frame larger than the preview to fit, the same on both axes, and never
// enlarges one.
TEST_F(EditorTest, ThePreviewScaleFitsTheFrame) {
    struct Case {
        LLF::Point image;
        int cells, loops;
        float scale;
    } cases[] = {{{740, 100}, 1, 1, 0.5f},
                 {{200, 100}, 1, 1, 1.0f},
                 {{740, 550}, 2, 1, 0.5f},
                 {{100, 1100}, 1, 2, 0.5f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(EditorGameImagesDialog::PreviewScale(c.image, c.cells, c.loops, {370, 275}), c.scale)
            << c.image.x << "x" << c.image.y;
}

// The strings go to the document the game reads whatever the configuration names; the save
// replaces the file whole and keeps the previous one as ".bak".
TEST_F(EditorTest, StringsAreSavedAtomicallyWithABackup) {
    game->GetGameConfig()
        .GetRoot()
        ->FindElement(u"config/game")
        ->AddChild(u"language")
        ->AddAttribute(u"file", u"lang/de.xml");
    const std::string before = ReadFileBytes(data.File("scripts/strings.xml"));
    ASSERT_TRUE(editor().SetString(u"title", u"Settings", WString()));
    EXPECT_EQ(ReadFileBytes(data.File("scripts/strings.xml.bak")), before);
    EXPECT_FALSE(fs::exists(data.File("lang/de.xml")));
    EXPECT_NE(Text("scripts/strings.xml").find("value=\"Settings\""), std::string::npos);
    ASSERT_TRUE(editor().SetString(u"fresh", u"New", WString()));
    EXPECT_TRUE(
        log.Contains("No var with name \"fresh\" in strings list. Adding a new one with value \"New\""));
    EXPECT_NE(Text("scripts/strings.xml").find("name=\"fresh\""), std::string::npos);
    for (const auto& entry : fs::directory_iterator(data.File("scripts")))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// A save that fails returns false, logs its line and says so on the editor layer; SetString
// reports it too.
TEST_F(EditorTest, AFailedSaveIsReportedOnScreenAndInTheLog) {
    EditorGUIEditDialog* gui = OpenGUIEditor();
    gui->CreateWorkspace();
    EXPECT_FALSE(gui->SaveLayout(u"scripts/strings.xml/out.xml"));
    EXPECT_TRUE(log.Contains("Error: Editor: can't save the layout to scripts/strings.xml/out.xml."));
    auto* box = static_cast<MessageDialog*>(game->GetEditorLayer()->FindChild(u"EditorMessageDlg"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetTextLabel()->GetText(),
              u"Error: Editor: can't save the layout to scripts/strings.xml/out.xml.");

    fs::remove(data.File("scripts/strings.xml"));
    fs::create_directories(data.File("scripts/strings.xml")); // a folder where the file should be
    log.Clear();
    EXPECT_FALSE(editor().SetString(u"title", u"X", WString()));
    EXPECT_TRUE(log.Contains("Error: Editor: can't save the game strings to scripts/strings.xml."));
}

// The file chooser keeps every path inside the data folder.
TEST_F(EditorTest, TheFileChooserRefusesPathsOutOfTheDataFolder) {
    fs::create_directories(data.File("pics"));
    WriteFileBytes(data.File("pics/a.png"), "x");
    fs::create_directories(data.File("CMakeFiles/data.dir"));
    WriteFileBytes(data.File("CMakeFiles/data.dir/progress.make"), "x");
    fs::create_directories(data.File(".cache"));
    WriteFileBytes(data.File(".cache/b.png"), "x");
    std::error_code ec;
    fs::create_directory_symlink("/tmp", data.File("out"), ec);
    fs::create_directory_symlink(data.File("pics"), data.File("inside"), ec);
    struct Case {
        const char16_t* path;
        const char16_t* accepted; // empty: refused
    } cases[] = {
        {u"pics/a.png", u"pics/a.png"},
        {u"./pics//a.png", u"pics/a.png"},
        {u"inside/a.png", u"inside/a.png"},
        {u"new.xml", u"new.xml"},
        {u"", u""},
        {u"/etc/passwd", u""},
        {u"../x.xml", u""},
        {u"pics/../../x.xml", u""},
        {u"out/x.xml", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditorFileDialog::CheckDataPath(c.path), WString(c.accepted)) << LLF::ToUtf8(c.path);

    std::unique_ptr<Control> made = Editor::CreateLayout(u"ImageFileDlg.xml");
    ASSERT_NE(made, nullptr);
    auto* chooser = static_cast<EditorFileDialog*>(made.get());
    auto* list = static_cast<Listbox*>(chooser->FindChild(u"FilesListbox"));
    std::vector<WString> items;
    for (int i = 0; i < list->GetItemsCount(); ++i)
        items.push_back(list->GetItem(i));
    // only the folders with pictures in them: not the layouts' nor a build's own
    EXPECT_EQ(items, (std::vector<WString>{u"[ inside ]", u"[ pics ]"}));
    EXPECT_FALSE(chooser->ShowFolder(u"out"));
    EXPECT_TRUE(chooser->ShowFolder(u"pics"));
    EXPECT_EQ(list->GetItem(0), u"[ .. ]");
    EXPECT_EQ(list->GetItem(1), u"a.png");
}

// The list editors ask for a new id in their name dialog and confirm deletions in their message
// dialog; every change is in the file at once. An image id with a space becomes an XML name.
TEST_F(EditorTest, TheListEditorsAddAndDeleteThroughTheirDialogs) {
    editor().Open();
    EditorMainDialog* main = editor().GetMainDialog();
    static_cast<Button*>(main->FindChild(u"StringsButton"))->Click();
    auto* strings = static_cast<EditorGameStringsDialog*>(main->GetStringsDialog());
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(strings->GetList()->GetItemsCount(), 2);
    static_cast<Button*>(strings->FindChild(u"AddButton"))->Click();
    auto* ask = dynamic_cast<EnterNameDialog*>(strings->GetChildDialog());
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->GetCaptionLabel()->GetText(), u"Enter new string ID:");
    ask->GetNameEdit()->SetText(u"fresh");
    ask->GetOkButton()->Click();
    EXPECT_EQ(strings->GetList()->GetSelectedItem(), u"fresh");
    EXPECT_NE(Text("scripts/strings.xml").find("name=\"fresh\""), std::string::npos);

    static_cast<Button*>(main->FindChild(u"ImagesButton"))->Click();
    auto* images = static_cast<EditorGameImagesDialog*>(main->GetImagesDialog());
    ASSERT_NE(images, nullptr);
    images->ShowGroup(u"ui");
    static_cast<Button*>(images->FindChild(u"AddButton"))->Click();
    ask = dynamic_cast<EnterNameDialog*>(images->GetChildDialog());
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->GetCaptionLabel()->GetText(), u"Enter new image ID:");
    ask->GetNameEdit()->SetText(u"new img");
    ask->GetOkButton()->Click();
    EXPECT_EQ(images->GetList()->GetSelectedItem(), u"new_img");
    EXPECT_TRUE(
        log.Contains("No image with name \"new_img\" in images list in asset \"ui\". Adding a new one."));
    EXPECT_NE(
        Text("scripts/images.xml").find("name=\"new_img\" src=\"Select image file\" cells=\"1\" loops=\"1\""),
        std::string::npos);

    static_cast<Button*>(images->FindChild(u"DelButton"))->Click();
    auto* confirm = dynamic_cast<MessageDialog*>(images->GetChildDialog());
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->GetTextLabel()->GetText(), u"Delete \"new_img\" image?");
    confirm->GetOkButton()->Click();
    EXPECT_EQ(Text("scripts/images.xml").find("new_img"), std::string::npos);
    EXPECT_NE(Text("scripts/images.xml").find("name=\"logo\""), std::string::npos);
}

// Every control type the factory knows lists its editor groups in the properties dialog, and
// every entry takes back the value it shows.
TEST_F(EditorTest, EveryControlTypeIsEditableThroughItsProperties) {
    RegisterMenuPrototypes();
    RegisterParticlePrototypes();
    EditorGUIEditDialog* gui = OpenGUIEditor();
    Control* ws = gui->CreateWorkspace();
    ControlFactory& factory = ControlFactory::GetInstance();
    for (size_t i = 0; i < factory.GetPrototypesCount(); ++i) {
        const WString type = factory.GetPrototype(i)->GetTypeName();
        Control* element = ws->AddChild(factory.GetPrototype(i)->CreateDefault());
        ASSERT_NE(element, nullptr) << LLF::ToUtf8(type);
        gui->MakeWorkspaceElement(element);
        gui->SetCurrentElement(element);
        gui->OpenPropertiesDialog(ws, LLF::PointF(0, 0));
        ASSERT_NE(gui->GetPropertiesDialog(), nullptr) << LLF::ToUtf8(type);
        const EditorProperties groups = element->GetEditorProperties();
        ASSERT_FALSE(groups.empty()) << LLF::ToUtf8(type);
        EXPECT_EQ(groups.back().title, u"Control properties") << LLF::ToUtf8(type);
        for (const EditorPropertyGroup& group : groups)
            for (const auto& [name, value] : group.properties) {
                EXPECT_NE(
                    gui->GetPropertiesDialog()->FindChild(u"PROPGROUPEDIT*" + group.title + u"*" + name),
                    nullptr)
                    << LLF::ToUtf8(type) << " " << LLF::ToUtf8(name);
                if (!value.empty()) {
                    EXPECT_TRUE(element->SetEditorProperty(group.title, name, value))
                        << LLF::ToUtf8(type) << " " << LLF::ToUtf8(group.title) << "/" << LLF::ToUtf8(name)
                        << " = " << LLF::ToUtf8(value);
                }
            }
        gui->DeleteElement(element);
    }
}

// Selecting an image loads its file into the preview, shrunk to fit; a file that does not load
// hides the preview.
TEST_F(EditorTest, SelectingAnImageShowsItsPreview) {
    fs::create_directories(data.File("pics"));
    LLF::Image wide(740, 100, 1);
    ASSERT_TRUE(LLF::ImagesManager::GetInstance().SaveImage(&wide, data.WFile("pics/wide.png")));
    ASSERT_TRUE(editor().SetImage(u"ui", u"logo", WString(), u"pics/wide.png", u"1", u"1"));
    editor().Open();
    static_cast<Button*>(editor().GetMainDialog()->FindChild(u"ImagesButton"))->Click();
    auto* images = static_cast<EditorGameImagesDialog*>(editor().GetMainDialog()->GetImagesDialog());
    ASSERT_NE(images, nullptr);
    images->ShowGroup(u"ui");
    images->GetList()->SelectItem(1);
    ASSERT_TRUE(images->GetPreview()->IsVisible());
    EXPECT_FLOAT_EQ(images->GetPreview()->GetScale().x, 0.5f);
    EXPECT_FLOAT_EQ(images->GetPreview()->GetScale().y, 0.5f);
    EXPECT_EQ(static_cast<Edit*>(images->FindChild(u"FileEdit"))->GetText(), u"pics/wide.png");

    ASSERT_TRUE(editor().SetImage(u"ui", u"logo", WString(), u"pics/missing.png", u"1", u"1"));
    images->ShowGroup(u"ui");
    images->GetList()->SelectItem(1);
    EXPECT_FALSE(images->GetPreview()->IsVisible());
}

// A right click opens the workspace menu on what was clicked; its buttons open the add menu and
// the properties dialog, delete the element, and leave the workspace.
TEST_F(EditorTest, TheWorkspaceMenuActsOnTheClickedElement) {
    EditorGUIEditDialog* gui = OpenGUIEditor();
    Control* ws = gui->CreateWorkspace();
    Control* label = gui->AddElement(u"label", ws, LLF::PointF(100, 50));
    auto rightClick = [](Control* on, int x, int y) {
        on->Send(LLF::Message(on, ControlMsg::MouseUp, LLF::INPUT_MOUSE_RIGHT, x, y));
    };
    auto press = [&](const char16_t* item) {
        ASSERT_NE(gui->GetWorkspaceMenu(), nullptr) << LLF::ToUtf8(item);
        auto* button = static_cast<Button*>(gui->GetWorkspaceMenu()->FindChild(item));
        ASSERT_NE(button, nullptr) << LLF::ToUtf8(item);
        button->Click();
    };
    rightClick(label, 110, 60);
    ASSERT_NE(gui->GetWorkspaceMenu(), nullptr);
    EXPECT_EQ(gui->GetWorkspaceMenu()->GetParent(), ws); // above the layout's controls
    EXPECT_EQ(gui->GetWorkspaceMenu()->GetPos(), LLF::PointF(110, 60));
    EXPECT_EQ(gui->GetCurrentElement(), label);
    press(u"EDIT");
    ASSERT_NE(gui->GetPropertiesDialog(), nullptr);
    EXPECT_EQ(gui->GetWorkspaceMenu(), nullptr);

    // Properties edit the element they were opened for, even after another menu opened.
    rightClick(ws, 400, 300);
    EXPECT_EQ(gui->GetCurrentElement(), ws);
    auto* pos = static_cast<Edit*>(
        gui->GetPropertiesDialog()->FindChild(u"PROPGROUPEDIT*Control properties*Position"));
    ASSERT_NE(pos, nullptr);
    pos->SetText(u"120,70");
    pos->NotifyChanged();
    EXPECT_EQ(label->GetPos(), LLF::PointF(120, 70));
    EXPECT_EQ(ws->GetPos(), LLF::PointF(0, 0));

    press(u"ADD");
    ASSERT_NE(gui->GetAddMenu(), nullptr);
    EXPECT_EQ(gui->GetPropertiesDialog(), nullptr);
    auto* types = static_cast<Listbox*>(gui->GetAddMenu()->FindChild(u"CTRLSLIST"));
    for (int i = 0; i < types->GetItemsCount(); ++i)
        if (types->GetItem(i) == u"button")
            types->SelectItem(i);
    static_cast<Button*>(gui->GetAddMenu()->FindChild(u"OkButton"))->Click();
    EXPECT_EQ(gui->GetAddMenu(), nullptr);
    ASSERT_EQ(ws->GetChildsCount(), 2u);
    EXPECT_EQ(ws->GetChild(1)->GetTypeName(), u"button");
    EXPECT_EQ(ws->GetChild(1)->GetPos(), LLF::PointF(400, 300));

    rightClick(label, 130, 80);
    press(u"DELETE");
    EXPECT_EQ(ws->GetChildsCount(), 1u);
    EXPECT_EQ(gui->GetCurrentElement(), nullptr);

    rightClick(ws, 10, 10);
    press(u"EXIT");
    EXPECT_EQ(gui->GetWorkspace(), nullptr);
    EXPECT_TRUE(gui->IsVisible());
}

// The edited layout is never played: a click on its box or its button only selects it (the box
// stays unticked, the button is not held down). A right click opens the menu on the control under
// it, on the workspace above every control of the layout, and the menu takes clicks as usual; the
// toolbar stays above it all.
TEST_F(EditorTest, TheLayoutsControlsAreSelectedNotPlayed) {
    WriteFileBytes(data.File("play.xml"), "<game><checkbox name=\"Box\" pos=\"100,100\" size=\"120,30\"/>"
                                          "<button name=\"Go\" pos=\"300,100\" size=\"100,30\"/>"
                                          "<label name=\"Note\" pos=\"100,300\" size=\"300,100\"/>"
                                          "<label name=\"Over\" pos=\"350,350\" size=\"300,100\"/></game>");
    EditorGUIEditDialog* gui = OpenGUIEditor();
    ASSERT_TRUE(gui->LoadLayout(u"play.xml"));
    Control* ws = gui->GetWorkspace();
    auto* box = dynamic_cast<Checkbox*>(Element(ws, u"Box"));
    auto* go = dynamic_cast<Button*>(Element(ws, u"Go"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(go, nullptr);
    Click(110, 110);
    EXPECT_FALSE(box->IsChecked());
    EXPECT_EQ(gui->GetCurrentElement(), box);
    Input(LLF::MSG_MOUSE_MOVE, 310, 110, 0);
    Input(LLF::MSG_MOUSE_DOWN, 310, 110);
    EXPECT_FALSE(go->IsPressed());
    Input(LLF::MSG_MOUSE_UP, 310, 110);
    EXPECT_EQ(gui->GetCurrentElement(), go);

    Click(340, 340, LLF::INPUT_MOUSE_RIGHT);
    Dialog* menu = gui->GetWorkspaceMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(gui->GetCurrentElement(), Element(ws, u"Note"));
    EXPECT_EQ(menu->GetParent(), ws);
    EXPECT_EQ(ws->GetChild(ws->GetChildsCount() - 1), menu);
    EXPECT_EQ(menu->GetAbsolutePos(), LLF::PointF(340, 340));
    Click(380, 385); // "Edit", over the label drawn after the one clicked
    ASSERT_NE(gui->GetPropertiesDialog(), nullptr);
    EXPECT_EQ(gui->GetPropertiesDialog()->GetParent(), ws);
    EXPECT_EQ(gui->GetWorkspaceMenu(), nullptr);
    EXPECT_TRUE(gui->IsVisible());
    EXPECT_EQ(game->GetEditorLayer()->GetChild(game->GetEditorLayer()->GetChildsCount() - 1), gui);
}

// Escape closes an open menu first; it leaves an unchanged workspace at once and asks before
// leaving changes not saved: No keeps the workspace, Yes leaves it, and a save counts as no
// change. Without a workspace Escape closes the layout editor.
TEST_F(EditorTest, EscapeAsksBeforeLeavingUnsavedChanges) {
    EditorGUIEditDialog* gui = OpenGUIEditor();
    ASSERT_NE(gui, nullptr);
    gui->CreateWorkspace();
    Escape();
    EXPECT_EQ(gui->GetWorkspace(), nullptr);

    // A label added through the menus: a change.
    const auto addLabel = [&] {
        Control* ws = gui->GetWorkspace();
        ws->Send(LLF::Message(ws, ControlMsg::MouseUp, LLF::INPUT_MOUSE_RIGHT, 400, 300));
        ASSERT_NE(gui->GetWorkspaceMenu(), nullptr);
        static_cast<Button*>(gui->GetWorkspaceMenu()->FindChild(u"ADD"))->Click();
        ASSERT_NE(gui->GetAddMenu(), nullptr);
        auto* types = static_cast<Listbox*>(gui->GetAddMenu()->FindChild(u"CTRLSLIST"));
        for (int i = 0; i < types->GetItemsCount(); ++i)
            if (types->GetItem(i) == u"label")
                types->SelectItem(i);
        static_cast<Button*>(gui->GetAddMenu()->FindChild(u"OkButton"))->Click();
    };
    gui->CreateWorkspace();
    EXPECT_FALSE(gui->HasUnsavedChanges());
    addLabel();
    EXPECT_TRUE(gui->HasUnsavedChanges());
    Control* ws = gui->GetWorkspace();
    ws->Send(LLF::Message(ws, ControlMsg::MouseUp, LLF::INPUT_MOUSE_RIGHT, 10, 10));
    ASSERT_NE(gui->GetWorkspaceMenu(), nullptr);
    Escape(); // the menu goes, nothing else
    EXPECT_EQ(gui->GetWorkspaceMenu(), nullptr);
    EXPECT_EQ(gui->GetLeaveQuestion(), nullptr);

    Escape();
    auto* question = dynamic_cast<MessageDialog*>(gui->GetLeaveQuestion());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(LLF::ToUtf8(question->GetTextLabel()->GetText()),
              "The layout has changes that are not saved. Leave it anyway?");
    question->GetCancelButton()->Click();
    game->FlushDeleteLater();
    EXPECT_EQ(gui->GetLeaveQuestion(), nullptr);
    EXPECT_EQ(gui->GetWorkspace(), ws);

    ASSERT_TRUE(gui->SaveLayout(u"saved.xml"));
    EXPECT_FALSE(gui->HasUnsavedChanges());
    addLabel();
    Escape();
    question = dynamic_cast<MessageDialog*>(gui->GetLeaveQuestion());
    ASSERT_NE(question, nullptr);
    question->GetOkButton()->Click();
    game->FlushDeleteLater();
    EXPECT_EQ(gui->GetWorkspace(), nullptr);

    Escape();
    EXPECT_EQ(editor().GetMainDialog()->GetGUIEditDialog(), nullptr);
    EXPECT_TRUE(editor().GetMainDialog()->IsVisible());
}
