/*
 * Implements the editor singleton. Init loads the console font, registers the editor dialog
 * prototypes with the control factory and puts the main editor dialog on the game's editor layer.
 * Open and Close swap visibility between the editor and game layers. The Set methods find or add
 * an element in the game's strings, images or sounds XML document, set its attributes in memory
 * and then write the whole document through SaveText. SaveText logs the outcome and reports a
 * failure in a box made by ShowMessage. ToXmlName is the shared step that turns typed ids into
 * names the documents can hold.
 */
#include "framework/editor/Editor.h"

#include "engine/core/File.h"
#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/xml/XmlDoc.h"
#include "framework/app/Game.h"
#include "framework/console/ConsoleFont.h"
#include "framework/core/CharSets.h"
#include "framework/core/ControlFactory.h"
#include "framework/dialogs/MessageDialogs.h"
#include "framework/editor/EditorDialogs.h"
#include "framework/editor/EditorFileDialog.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/Label.h"

namespace HLF {

using LLF::WString;

namespace {

LLF::Log& TheLog() {
    return LLF::Log::GetInstance();
}

WString Quoted(const WString& text) {
    return u"\"" + text + u"\"";
}

// The first child named `tag` whose "name" is `name`.
LLF::XmlElement* FindNamed(LLF::XmlElement* parent, const WString& tag, const WString& name) {
    // Comments are skipped and only the first match is returned, so a later element with the same
    // name is never edited.
    for (LLF::XmlElement* child : parent->Children())
        if (!child->IsComment() && child->GetName() == tag) {
            const LLF::XmlAttribute* a = child->FindAttribute(u"name");
            if (a && a->GetValue() == name)
                return child;
        }
    return nullptr;
}

void SetAttribute(LLF::XmlElement* e, const WString& name, const WString& value) {
    // An existing attribute is overwritten rather than added a second time; only a missing one is
    // appended.
    if (LLF::XmlAttribute* a = e->FindAttribute(name))
        a->SetValue(value);
    else
        e->AddAttribute(name, value);
}

} // namespace

Editor::~Editor() {
    // Release sets font_ to null after freeing it, so after a Release the destructor is handed
    // null.
    FreeConsoleFont(font_);
}

bool Editor::Init() {
    if (initialised_)
        return true;
    font_ = LoadConsoleFont(GetCharset(u"english_rich_charset"));
    if (!font_) {
        TheLog().PrintLine(u"Error: Editor: no font could be loaded; the editor stays closed.");
        return false;
    }
    // initialised_ is set before the layer check. A missing editor layer therefore still leaves
    // the editor initialised with Init returning true, and a later Init returns at once without
    // trying to create the main dialog again. Only a missing font fails Init.
    initialised_ = true;
    RegisterPrototypes();
    Game* game = GetGame();
    Control* layer = game ? game->GetEditorLayer() : nullptr;
    if (!layer) {
        TheLog().PrintLine(u"Error: Editor: there is no \"EDITOR\" layer for the editor's dialogs.");
        return true;
    }
    std::unique_ptr<Control> made = CreateLayout(u"MainEditorDlg.xml");
    // A layout whose root is not an EditorMainDialog is destroyed with `made`, leaving mainDialog_
    // null.
    if (made && made->Is<EditorMainDialog>())
        mainDialog_ = static_cast<EditorMainDialog*>(layer->AddChild(std::move(made)));
    return true;
}

void Editor::RegisterPrototypes() {
    // Registering happens before CreateLayout below, so the main layout and later editor layouts
    // can use these types. The three file dialog prototypes differ only by the type name given to
    // their constructor.
    ControlFactory& factory = ControlFactory::GetInstance();
    factory.Register(std::make_unique<EditorGameStringsDialog>());
    factory.Register(std::make_unique<EditorGameImagesDialog>());
    factory.Register(std::make_unique<EditorGameSoundsDialog>());
    factory.Register(std::make_unique<EditorMainDialog>());
    factory.Register(std::make_unique<EditorGUIEditDialog>());
    factory.Register(std::make_unique<EditorGameFontsDialog>());
    factory.Register(std::make_unique<EditorFileDialog>(u"filedlg"));
    factory.Register(std::make_unique<EditorFileDialog>(u"audiofiledlg"));
    factory.Register(std::make_unique<EditorFileDialog>(u"imagefiledlg"));
}

void Editor::Release() {
    // Closing first restores the game layer's visibility before the font and state are dropped.
    Close();
    if (initialised_) {
        FreeConsoleFont(font_);
        font_ = nullptr;
        initialised_ = false;
    }
    mainDialog_ = nullptr;
}

void Editor::Open() {
    if (open_)
        return;
    // The first Open initialises. A failed Init, with no font, leaves open_ false.
    if (!initialised_ && !Init())
        return;
    TheLog().PrintLine(u"Opening editor...");
    // Without a game the editor still counts as open, though no layer changes.
    if (Game* game = GetGame()) {
        if (Control* editor = game->GetEditorLayer())
            editor->SetVisible(true);
        if (Control* layer = game->GetGameLayer())
            layer->SetVisible(false);
    }
    open_ = true;
}

void Editor::Close() {
    if (!open_)
        return;
    TheLog().PrintLine(u"Closing editor...");
    if (Game* game = GetGame()) {
        if (Control* editor = game->GetEditorLayer())
            editor->SetVisible(false);
        if (Control* layer = game->GetGameLayer())
            layer->SetVisible(true);
    }
    open_ = false;
}

// ---------------------------------------------------------------------------------------------
// Documents

bool Editor::SetString(const WString& name, const WString& value, const WString& newName) {
    Game* game = GetGame();
    LLF::XmlElement* vars = game ? game->GetGameStrings().GetRoot()->FindElement(u"game/vars") : nullptr;
    if (!vars) {
        TheLog().PrintLine(u"Error: Can't find appropriate path to vars in strings.xml file.");
        return false;
    }
    // An existing var is renamed when newName is given and always gets the new value. A missing
    // var is appended under `name` with the value, and newName is ignored in that case.
    if (LLF::XmlElement* var = FindNamed(vars, u"var", name)) {
        if (!newName.empty())
            SetAttribute(var, u"name", newName);
        SetAttribute(var, u"value", value);
        return SaveStrings();
    }
    TheLog().PrintLine(u"No var with name " + Quoted(name) +
                       u" in strings list. Adding a new one with value " + Quoted(value));
    LLF::XmlElement* var = vars->AddChild(u"var");
    var->AddAttribute(u"name", name);
    var->AddAttribute(u"value", value);
    return SaveStrings();
}

bool Editor::SaveStrings() {
    Game* game = GetGame();
    if (!game)
        return false;
    // The whole document is serialised as UTF-8 every time, so any earlier change still held only
    // in memory is written along with this one.
    return SaveText(u"scripts/strings.xml", game->GetGameStrings().ToXml(u"UTF-8"), u"the game strings");
}

namespace {

// The asset group "game/assets/<group>" of a list document, or null with the error line.
LLF::XmlElement* FindAssetGroup(XmlDocEx* doc, const WString& getter, const WString& file,
                                const WString& group) {
    if (!doc) {
        // The getter and file names only shape this log line, e.g. GetImagesConfig and images.xml
        // for the images document.
        TheLog().PrintLine(u"Error: Game::GetInstance()->" + getter + u"() returned NULL. No " + file +
                           u" file defined.");
        return nullptr;
    }
    // For example, group "ui" gives the path "game/assets/ui".
    const WString path = u"game/assets/" + group;
    LLF::XmlElement* found = doc->GetRoot()->FindElement(path);
    if (!found)
        TheLog().PrintLine(u"Error: Can't find path " + Quoted(path) + u" in " + file + u" file.");
    return found;
}

} // namespace

bool Editor::SetImage(const WString& group, const WString& id, const WString& newId, const WString& file,
                      const WString& cells, const WString& loops) {
    Game* game = GetGame();
    LLF::XmlElement* assets =
        FindAssetGroup(game ? &game->GetImagesConfig() : nullptr, u"GetImagesConfig", u"images.xml", group);
    if (!assets)
        return false;
    // The new id is mapped before anything is looked up, so a refused rename returns false without
    // touching the document.
    const WString renamed = newId.empty() ? WString() : ToXmlName(newId, u"image");
    if (!newId.empty() && renamed.empty())
        return false;
    if (LLF::XmlElement* image = FindNamed(assets, u"image", id)) {
        if (!renamed.empty())
            SetAttribute(image, u"name", renamed);
        SetAttribute(image, u"src", file);
        SetAttribute(image, u"cells", cells);
        SetAttribute(image, u"loops", loops);
        return SaveImages();
    }
    // A new image is stored under ToXmlName(id), which can differ from the raw id searched for
    // above.
    const WString name = ToXmlName(id, u"image");
    if (name.empty())
        return false;
    TheLog().PrintLine(u"No image with name " + Quoted(name) + u" in images list in asset " + Quoted(group) +
                       u". Adding a new one.");
    LLF::XmlElement* image = assets->AddChild(u"image");
    image->AddAttribute(u"name", name);
    image->AddAttribute(u"src", file);
    image->AddAttribute(u"cells", cells);
    image->AddAttribute(u"loops", loops);
    return SaveImages();
}

bool Editor::SaveImages() {
    Game* game = GetGame();
    return game &&
           SaveText(u"scripts/images.xml", game->GetImagesConfig().ToXml(u"UTF-8"), u"the image lists");
}

bool Editor::SetSound(const WString& group, const WString& id, const WString& newId, const WString& file,
                      float volume, bool looped) {
    Game* game = GetGame();
    LLF::XmlElement* assets =
        FindAssetGroup(game ? &game->GetSoundsConfig() : nullptr, u"GetSoundsConfig", u"sounds.xml", group);
    if (!assets)
        return false;
    // Same rule as SetImage: a refused new id returns false before the document is searched.
    const WString renamed = newId.empty() ? WString() : ToXmlName(newId, u"sound");
    if (!newId.empty() && renamed.empty())
        return false;
    LLF::XmlElement* sound = FindNamed(assets, u"sound", id);
    if (sound) {
        if (!renamed.empty())
            SetAttribute(sound, u"name", renamed);
    } else {
        const WString name = ToXmlName(id, u"sound");
        if (name.empty())
            return false;
        TheLog().PrintLine(u"No sound with name " + Quoted(name) + u" in sounds list in asset " +
                           Quoted(group) + u". Adding a new one.");
        sound = assets->AddChild(u"sound");
        sound->AddAttribute(u"name", name);
    }
    // Both paths end here, so a new sound and an edited one get the same three attributes; volume
    // and looped are written in LLF::ToString's text form.
    SetAttribute(sound, u"src", file);
    SetAttribute(sound, u"volume", LLF::ToString(volume));
    SetAttribute(sound, u"looped", LLF::ToString(looped));
    return SaveSounds();
}

bool Editor::SaveSounds() {
    Game* game = GetGame();
    return game &&
           SaveText(u"scripts/sounds.xml", game->GetSoundsConfig().ToXml(u"UTF-8"), u"the sound lists");
}

// ---------------------------------------------------------------------------------------------
// Helpers

std::unique_ptr<Control> Editor::CreateLayout(const WString& file) {
    // Layouts are always taken from "editor/", e.g. "MainEditorDlg.xml" becomes
    // "editor/MainEditorDlg.xml".
    const WString path = u"editor/" + file;
    std::unique_ptr<Control> made = ControlFactory::GetInstance().CreateFromFile(path, u"");
    if (!made)
        TheLog().PrintLine(u"Error: Editor: can't create the editor dialog of " + path + u".");
    return made;
}

bool Editor::SaveText(const WString& path, const WString& text, const WString& what) {
    LLF::TextFile file;
    if (file.SaveText(path, text, LLF::TextEncoding::UTF8)) {
        TheLog().PrintLine(u"Editor: saved " + what + u" to " + path + u".");
        return true;
    }
    // The same line goes to the log and into the message box, so the designer sees exactly what
    // was logged.
    const WString line = u"Error: Editor: can't save " + what + u" to " + path + u".";
    TheLog().PrintLine(line);
    // ShowMessage returns silently without a game or editor layer, and then the failure is only
    // logged.
    ShowMessage(line);
    return false;
}

void Editor::ShowMessage(const WString& text) {
    Game* game = GetGame();
    Control* layer = game ? game->GetEditorLayer() : nullptr;
    if (!layer)
        return;
    std::unique_ptr<Control> made = CreateLayout(u"MessageDlg.xml");
    if (!made || !made->Is<MessageDialog>())
        return;
    auto* box = static_cast<MessageDialog*>(layer->AddChild(std::move(made)));
    if (!box)
        return;
    box->SetName(u"EditorMessageDlg");
    box->GetTextLabel()->SetText(text);
    // Hiding Cancel leaves a single button, so the box is a notice rather than a question.
    if (Button* cancel = box->GetCancelButton())
        cancel->SetVisible(false);
    box->CenterOnScreen();
}

WString Editor::ToXmlName(const WString& id, const WString& what) {
    // A valid id comes back unchanged and nothing is logged.
    if (LLF::IsValidXmlName(id))
        return id;
    WString mapped;
    for (char16_t c : id) {
        const WString one(1, c);
        // The first kept character is tested alone because it must be able to start a name; later
        // ones are tested after a placeholder "a", since some characters may follow the start but
        // not begin a name.
        const bool ok = mapped.empty() ? LLF::IsValidXmlName(one) : LLF::IsValidXmlName(u"a" + one);
        // Characters refused before anything is kept are dropped, and later refused ones become
        // "_": if '1' and ' ' are refused, "1a b" maps to "a_b".
        if (ok)
            mapped += c;
        else if (!mapped.empty())
            mapped += u'_';
    }
    // Trailing underscores are trimmed only while the name is still refused, so an accepted "a_"
    // keeps its underscore.
    while (!mapped.empty() && mapped.back() == u'_' && !LLF::IsValidXmlName(mapped))
        mapped.pop_back();
    // An id whose characters were all dropped, or a result still refused, is rejected, and the
    // caller gets an empty string.
    if (mapped.empty() || !LLF::IsValidXmlName(mapped)) {
        TheLog().PrintLine(u"Error: Editor: the " + what + u" id " + Quoted(id) +
                           u" is not a valid XML name; it is refused.");
        return WString();
    }
    TheLog().PrintLine(u"Warning: Editor: the " + what + u" id " + Quoted(id) +
                       u" is not a valid XML name; it is stored as " + Quoted(mapped) + u".");
    return mapped;
}

} // namespace HLF
