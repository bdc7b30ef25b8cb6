// The GUI layout editor: the workspace, its menus, the properties dialog, and loading and saving
// layout files.
//
// Saving a loaded layout. The document is kept as written (variables not substituted, comments
// kept). Each control made from it is linked to its element, with the attributes the control
// itself wrote (SaveToXml) right after the load. A save writes the control again and carries
// only the differences into the element: a changed or new attribute is set, a vanished one
// removed. An attribute nobody touched keeps its text, "#name;" references included. Elements
// of deleted controls are removed when the control is deleted; controls without an element
// (added ones) are written in full into their parent's element and linked from then on.
#include "framework/widgets/Edit.h"
#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/graphics/fonts/Font.h"
#include "engine/platform/AppWindow.h"
#include "engine/xml/XmlDoc.h"
#include "framework/app/Game.h"
#include "framework/core/CharSets.h"
#include "framework/core/ControlFactory.h"
#include "framework/core/GameServices.h"
#include "framework/core/TextProperty.h"
#include "framework/core/XmlDocEx.h"
#include "framework/dialogs/MessageDialogs.h"
#include "framework/editor/Editor.h"
#include "framework/editor/EditorDialogs.h"
#include "framework/editor/EditorFileDialog.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/Label.h"
#include "framework/widgets/Listbox.h"

#include <algorithm>
#include <functional>

namespace HLF {

using LLF::Message;
using LLF::WString;

namespace {

// Every control shown on the workspace gets this prefix in its name. IsElement looks for it
// anywhere in a name, and the properties dialog drops the first kPrefixLength (10) characters, the
// prefix's length, when it shows a value.
constexpr char16_t kPrefix[] = u"WSELEMENT_";
constexpr size_t kPrefixLength = 10;
// Edit names in the properties dialog are this prefix plus group title, "*" and property name.
// HandleProperties cuts off kEditPrefixLength (14) characters, the prefix's length, and splits the
// rest at the first "*".
constexpr char16_t kEditPrefix[] = u"PROPGROUPEDIT*";
constexpr size_t kEditPrefixLength = 14;

LLF::Log& TheLog() {
    return LLF::Log::GetInstance();
}

// A null control counts as no element.
bool IsElement(const Control* c) {
    return c && c->GetName().find(kPrefix) != WString::npos;
}

// The built-in parts of the standard widgets, which keep their names and listeners.
bool IsBuiltInPart(const Control* parent, const Control* child) {
    // MakeWorkspaceElement leaves these children alone, so they keep the names and receivers their
    // parent widget works with, and they never become elements.
    const WString& name = child->GetName();
    if (parent->IsKindOf("Listbox") && name == u"LISTSCROLL" && child->IsKindOf("Scroll"))
        return true;
    if (parent->IsKindOf("Scroll") && child->IsKindOf("Button") &&
        (name == u"THUMBBUTTON" || name == u"UPBUTTON" || name == u"DOWNBUTTON"))
        return true;
    return parent->IsKindOf("Slider") && name == u"THUMBBUTTON" && child->IsKindOf("Button");
}

// The children a layout's elements stand for: every child but comments and the elements the
// factory makes nothing of by design.
std::vector<LLF::XmlElement*> ControlElements(LLF::XmlElement* e) {
    // Order matters: LoadLayout and Link pair the i-th element here with the i-th control the
    // factory made.
    std::vector<LLF::XmlElement*> out;
    for (LLF::XmlElement* child : e->Children()) {
        const LLF::WStringView name = child->GetName();
        if (!child->IsComment() && name != u"vars" && name != u"effect" && name != u"pages")
            out.push_back(child);
    }
    return out;
}

// The attributes `control` writes now, without its children.
std::unique_ptr<LLF::XmlElement> Snapshot(const Control* control) {
    // SaveToXml writes into a throwaway holder, and only the written element's attributes are
    // copied out, so children it wrote go away with the holder. When nothing is written, the
    // result is an attribute-free "control" element, and Merge then treats every earlier attribute
    // as removed.
    LLF::XmlElement holder(u"holder");
    const LLF::XmlElement* written = control->SaveToXml(&holder);
    auto out = std::make_unique<LLF::XmlElement>(written ? written->GetName() : LLF::WStringView(u"control"));
    if (written)
        for (const LLF::XmlAttribute* a : written->Attributes())
            out->AddAttribute(*a);
    return out;
}

// Matches by identity and removes only the first match; an element not among the children leaves
// the parent unchanged.
void RemoveElement(LLF::XmlElement* parent, const LLF::XmlElement* child) {
    if (!parent || !child)
        return;
    const auto children = parent->Children();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i] == child) {
            parent->RemoveChildAt(i);
            return;
        }
}

LLF::PointF Minus(LLF::PointF a, LLF::PointF b) {
    return LLF::PointF(a.x - b.x, a.y - b.y);
}

// The editor's font has no name in the font registry: a control added in the editor writes an
// empty "font", which the game could not load. Without the attribute it takes the default.
LLF::XmlElement* DropEmptyFonts(LLF::XmlElement* element) {
    // Recurses so that every nested control written with the added one is cleaned too.
    if (!element)
        return nullptr;
    if (const LLF::XmlAttribute* font = element->FindAttribute(u"font"); font && font->GetValue().empty())
        element->RemoveAttribute(u"font");
    for (LLF::XmlElement* child : element->Children())
        DropEmptyFonts(child);
    return element;
}

// Parses markup text into a control through the factory; the result is null when the factory makes
// nothing of it.
std::unique_ptr<Control> Make(const WString& xml) {
    return ControlFactory::GetInstance().CreateFromText(xml);
}

// Mouse codes are hit-tested against tools and elements; any other input message goes to every
// visible tool.
bool IsMouse(int code) {
    return code == LLF::MSG_MOUSE_DOWN || code == LLF::MSG_MOUSE_MOVE || code == LLF::MSG_MOUSE_UP ||
           code == LLF::MSG_MOUSE_WHEEL || code == LLF::MSG_MOUSE_DBLCLICK;
}

// The deepest visible element under the point (absolute), topmost first; null when none.
Control* ElementAt(Control* in, LLF::PointF at) {
    // Children are searched last to first, so the one drawn on top wins, and deeper first, so a
    // nested element beats its parent. A hidden element hides its whole subtree. The test is
    // half-open: a 100x50 control at (10,20) takes x from 10 up to but not including 110.
    for (size_t i = in->GetChildsCount(); i-- > 0;) {
        Control* child = in->GetChild(i);
        if (!IsElement(child) || !child->IsVisible())
            continue;
        if (Control* deeper = ElementAt(child, at))
            return deeper;
        const LLF::PointF p = child->GetAbsolutePos();
        const LLF::Point size = child->GetSize();
        if (at.x >= p.x && at.y >= p.y && at.x < p.x + float(size.x) && at.y < p.y + float(size.y))
            return child;
    }
    return nullptr;
}

// The workspace: the edited layout's controls are pictures to select, move and edit, never
// played. Input reaches the editor's own menus and dialogs on it as usual; any other click or
// key goes to no element: a mouse button let go on one (or on the workspace) reports to the
// workspace's listeners as that control's mouse up, which selects it (and opens the menu on a
// right click).
class EditorWorkspace : public Control {
public:
    // Named "WORKSPACE"; its children are the layout's elements followed by the editor's tools.
    explicit EditorWorkspace(const WString& name) : Control(name) {}
    // The layer may delete the workspace before the dialog that made it (at shutdown): it tells.
    ~EditorWorkspace() override {
        // Lets the dialog forget its pointers; DeleteWorkspace clears onGone first, so a removal
        // it starts itself does not call back.
        if (onGone)
            onGone();
    }
    std::function<void()> onGone;
    // The editor's own overlays, known by name or by kind. Only these get raw input on the
    // workspace.
    static bool IsTool(const Control* c) {
        const WString& name = c->GetName();
        return name == u"WORKSPACEMENU" || name == u"WORKSPACEADDMENU" || name == u"PROPERTIESDIALOG" ||
               c->IsKindOf("EditorFileDialog");
    }
    // Non-input messages take the normal route. For input, tools are tried from the topmost down:
    // a key goes to each visible tool, and a mouse message to the first tool under the pointer,
    // which ends the handling. Otherwise only a mouse up is acted on, as described above. Every
    // input message is reported handled, so elements never see raw input.
    bool ProcessMessage(const Message& msg) override {
        if (!IsActive())
            return false;
        if (!GameServices().IsInputMessage(msg))
            return Control::ProcessMessage(msg);
        const bool mouse = IsMouse(msg.GetCode());
        const LLF::PointF at(float(msg.GetDataPrimary()), float(msg.GetDataSecondary()));
        for (size_t i = GetChildsCount(); i-- > 0;) {
            Control* tool = GetChild(i);
            if (!IsTool(tool) || !tool->IsVisible())
                continue;
            if (!mouse) {
                tool->ProcessMessage(msg);
                continue;
            }
            const LLF::PointF p = tool->GetAbsolutePos();
            const LLF::Point size = tool->GetSize();
            if (at.x >= p.x && at.y >= p.y && at.x < p.x + float(size.x) && at.y < p.y + float(size.y)) {
                tool->ProcessMessage(msg);
                return true;
            }
        }
        if (mouse && msg.GetCode() == LLF::MSG_MOUSE_UP) {
            Control* hit = ElementAt(this, at);
            Control* target = hit ? hit : this;
            // The message is sent with the hit control as its sender, which is how ReceiveMsg
            // tells which element was clicked. The parameter keeps the mouse button and the data
            // keeps the position.
            target->Send(Message(target, ControlMsg::MouseUp, msg.GetParam(), msg.GetDataPrimary(),
                                 msg.GetDataSecondary()));
        }
        return true;
    }
};

} // namespace

EditorGUIEditDialog::EditorGUIEditDialog() {
    SetTypeName(u"editorguieditdlg");
}

// Clears the dialog's pointers and removes the workspace from its layer, if one is still there.
EditorGUIEditDialog::~EditorGUIEditDialog() {
    // The workspace lives on the layer; it goes with the dialog that made it.
    DeleteWorkspace();
}

// Binds the three toolbar buttons and listens to them; a missing one ends validation with false.
bool EditorGUIEditDialog::IsValid() {
    const char* self = "EditorGUIEditDialog";
    if (!(newButton_ = Require<Button>(self, u"NewButton", "Button")) ||
        !(loadButton_ = Require<Button>(self, u"LoadButton", "Button")) ||
        !(closeButton_ = Require<Button>(self, u"CloseButton", "Button")))
        return false;
    ListenTo({newButton_, loadButton_, closeButton_});
    return Dialog::IsValid();
}

// ---------------------------------------------------------------------------------------------
// Workspace

void EditorGUIEditDialog::DeleteWorkspace() {
    // Every pointer into the workspace and the loaded document is cleared, including the unsaved
    // flag. The call also does this with no workspace, so it can start any new session.
    menu_ = addMenu_ = properties_ = nullptr;
    menuTarget_ = addTarget_ = nullptr;
    dirty_ = false;
    fileDialog_ = nullptr;
    current_ = edited_ = nullptr;
    origins_.clear();
    source_.reset();
    sourceRoot_ = nullptr;
    singleRoot_ = false;
    if (workspace_) {
        // workspace_ is nulled and the callback removed before removal, so the workspace's
        // destructor does not reenter this method.
        Control* ws = workspace_;
        workspace_ = nullptr;
        static_cast<EditorWorkspace*>(ws)->onGone = nullptr;
        if (ws->GetParent())
            ws->GetParent()->RemoveChild(ws);
    }
}

// Starts from a clean state and puts a draggable workspace the size of the client area on the
// game's editor layer, or on the dialog's parent when there is no game. The workspace forwards its
// messages to this dialog. With no layer, workspace_ stays null, and callers check for that.
Control* EditorGUIEditDialog::CreateWorkspace() {
    DeleteWorkspace();
    Game* game = GetGame();
    Control* layer = game ? game->GetEditorLayer() : GetParent();
    auto ws = std::make_unique<EditorWorkspace>(u"WORKSPACE");
    ws->SetVisible(true);
    ws->SetDraggable(true);
    ws->SetPos(0, 0);
    ws->SetSize(GameServices().GetClientSize());
    ws->SetDefCtrlColor(LLF::Color(40, 44, 52, 255));
    ws->AddReceiver(this);
    // Runs when the layer deletes the workspace first; workspace_ is nulled before the call, so
    // DeleteWorkspace only clears state and removes nothing twice.
    ws->onGone = [this] {
        workspace_ = nullptr;
        DeleteWorkspace();
    };
    workspace_ = layer ? layer->AddChild(std::move(ws)) : nullptr;
    dirty_ = false;
    // The toolbar stays, above the layout.
    SetVisible(true);
    BringToFront();
    return workspace_;
}

// "OkButton" becomes "WSELEMENT_OkButton". All earlier receivers are replaced by this dialog, so
// the layout's own listeners never act in the editor. The same is done to every child except
// built-in parts.
void EditorGUIEditDialog::MakeWorkspaceElement(Control* control) {
    control->SetName(kPrefix + control->GetName());
    control->RemoveAllReceivers();
    control->AddReceiver(this);
    control->SetHitClipping(false);
    for (size_t i = 0; i < control->GetChildsCount(); ++i) {
        Control* child = control->GetChild(i);
        if (!IsBuiltInPart(control, child))
            MakeWorkspaceElement(child);
    }
}

// The file is read twice: XmlDocEx builds the controls, and the raw XmlDoc keeps the text as
// written for saving. The first non-comment element of the raw document pairs with the parsed
// root. On a read failure the new, empty workspace stays.
bool EditorGUIEditDialog::LoadLayout(const WString& path) {
    CreateWorkspace();
    if (!workspace_)
        return false;
    XmlDocEx doc;
    auto raw = std::make_unique<LLF::XmlDoc>();
    if (!doc.Load(path) || !raw->Load(path)) {
        TheLog().PrintLine(u"Error: Editor: can't read the layout " + path + u".");
        return false;
    }
    LLF::XmlElement* root = doc.GetFirstRootElement();
    LLF::XmlElement* rawRoot = nullptr;
    for (LLF::XmlElement* e : raw->GetRoot()->Children())
        if (!e->IsComment()) {
            rawRoot = e;
            break;
        }
    if (!root || !rawRoot) {
        TheLog().PrintLine(u"Error: GUI files should start with game element in the root.");
        return false;
    }
    source_ = std::move(raw);
    sourceRoot_ = rawRoot;
    ControlFactory& factory = ControlFactory::GetInstance();
    // A "game" root: the i-th parsed control element pairs by index with the i-th raw one. A
    // refused element is skipped but still advances the index, so pairing holds while both lists
    // list the same elements.
    if (root->GetName() == u"game") {
        const std::vector<LLF::XmlElement*> parsed = ControlElements(root);
        const std::vector<LLF::XmlElement*> written = ControlElements(rawRoot);
        for (size_t i = 0; i < parsed.size(); ++i) {
            std::unique_ptr<Control> made = factory.Create(parsed[i]);
            if (!made)
                continue;
            MakeWorkspaceElement(made.get());
            Control* added = workspace_->AddChild(std::move(made));
            if (added && i < written.size())
                Link(added, written[i], rawRoot);
        }
        return true;
    }
    // Any other root is itself one control, as in a dialog's own file.
    std::unique_ptr<Control> made = factory.Create(root);
    if (!made) {
        source_.reset();
        sourceRoot_ = nullptr;
        TheLog().PrintLine(u"Error: GUI files should start with game element in the root.");
        return false;
    }
    // A file holding one control (a dialog file): the control is the one element.
    singleRoot_ = true;
    MakeWorkspaceElement(made.get());
    if (Control* added = workspace_->AddChild(std::move(made)))
        Link(added, rawRoot, nullptr);
    return true;
}

// operator[] creates the entry or overwrites an old one. Children are matched to elements in
// order, and an element whose name differs from the next child's type name is skipped as refused.
// With elements button, bogus and label, and children of type button and label, button takes child
// 0, bogus is skipped, and label takes child 1.
void EditorGUIEditDialog::Link(Control* control, LLF::XmlElement* element, LLF::XmlElement* parent) {
    Origin& origin = origins_[control];
    origin.element = element;
    origin.parent = parent;
    origin.saved = element ? Snapshot(control) : nullptr;
    std::vector<Control*> children;
    for (size_t i = 0; i < control->GetChildsCount(); ++i)
        if (IsElement(control->GetChild(i)))
            children.push_back(control->GetChild(i));
    const std::vector<LLF::XmlElement*> written =
        element ? ControlElements(element) : std::vector<LLF::XmlElement*>();
    size_t next = 0;
    // The factory made the children in the order of their elements, skipping those it refused.
    for (LLF::XmlElement* e : written)
        if (next < children.size() && children[next]->GetTypeName() == e->GetName())
            Link(children[next++], e, element);
    // Children made some other way have no element of their own: the save leaves them out.
    for (; next < children.size(); ++next)
        Link(children[next], nullptr, nullptr);
}

// Writes only the differences between the snapshot taken at the last load or save and the
// attributes now. If saved had pos "10,20" and now has "15,20", the element's pos becomes "15,20",
// while an unchanged size keeps its raw text. Without a saved snapshot nothing is written; only
// the snapshot is taken.
void EditorGUIEditDialog::Merge(Control* control, LLF::XmlElement* element) {
    Origin& origin = origins_[control];
    std::unique_ptr<LLF::XmlElement> now = Snapshot(control);
    if (origin.saved) {
        for (const LLF::XmlAttribute* a : now->Attributes()) {
            const LLF::XmlAttribute* before = origin.saved->FindAttribute(a->GetName());
            if (before && before->GetValue() == a->GetValue())
                continue;
            if (LLF::XmlAttribute* mine = element->FindAttribute(a->GetName()))
                mine->SetValue(a->GetValue());
            else
                element->AddAttribute(*a);
        }
        for (const LLF::XmlAttribute* a : origin.saved->Attributes())
            if (!now->FindAttribute(a->GetName()))
                element->RemoveAttribute(a->GetName());
    }
    // The next save compares with what this save carried into the element.
    origin.saved = std::move(now);
    for (size_t i = 0; i < control->GetChildsCount(); ++i) {
        Control* child = control->GetChild(i);
        if (!IsElement(child))
            continue;
        auto found = origins_.find(child);
        // A child with no entry was added in the editor: it is written in full into this element
        // and linked. A linked child without an element, made some other way, is left out.
        if (found == origins_.end()) {
            if (LLF::XmlElement* written = DropEmptyFonts(child->SaveToXml(element)))
                Link(child, written, element);
        } else if (found->second.element) {
            Merge(child, found->second.element);
        }
    }
}

// With a loaded document, linked top-level controls are merged and new ones appended to the file's
// root element. Without one, a fresh "game" layout is written. Either way the unsaved flag is
// cleared only when the write succeeds.
bool EditorGUIEditDialog::SaveLayout(const WString& path) {
    if (!workspace_)
        return false;
    if (source_ && sourceRoot_) {
        Control* rootControl = nullptr;
        for (size_t i = 0; i < workspace_->GetChildsCount(); ++i) {
            Control* child = workspace_->GetChild(i);
            if (!IsElement(child))
                continue;
            auto found = origins_.find(child);
            if (found != origins_.end() && found->second.element) {
                Merge(child, found->second.element);
                if (singleRoot_)
                    rootControl = child;
            } else if (found == origins_.end()) {
                // In a one-control file, a control added beside it goes inside it.
                if (LLF::XmlElement* written = DropEmptyFonts(child->SaveToXml(sourceRoot_))) {
                    // In a one-control file the new control becomes a child of the root control,
                    // so its pos is rewritten relative to it. The root control is known only once
                    // it has come first in the child order.
                    if (singleRoot_ && rootControl) {
                        const LLF::PointF at = Minus(child->GetPos(), rootControl->GetPos());
                        if (LLF::XmlAttribute* pos = written->FindAttribute(u"pos"))
                            pos->SetPointF(at);
                    }
                    Link(child, written, sourceRoot_);
                }
            }
        }
        const bool saved = Editor::SaveText(path, source_->ToXml(u"UTF-8"), u"the layout");
        dirty_ = dirty_ && !saved;
        return saved;
    }
    LLF::XmlElement game(u"game");
    for (size_t i = 0; i < workspace_->GetChildsCount(); ++i) {
        Control* child = workspace_->GetChild(i);
        if (IsElement(child))
            DropEmptyFonts(child->SaveToXml(&game));
    }
    // A fresh layout always gets a "vars" element including "scripts/strings.xml" at "game/vars".
    LLF::XmlElement* include = game.AddChild(u"vars")->AddChild(u"include");
    include->AddAttribute(u"file", u"scripts/strings.xml");
    include->AddAttribute(u"path", u"game/vars");
    const bool saved = Editor::SaveText(path, game.ToXml(WString()), u"the layout");
    dirty_ = dirty_ && !saved;
    return saved;
}

// Clears every reference to the control and to all its descendants, so no later message handler
// reaches a removed control.
void EditorGUIEditDialog::Forget(Control* control) {
    origins_.erase(control);
    if (current_ == control)
        current_ = nullptr;
    if (edited_ == control)
        edited_ = nullptr;
    if (menuTarget_ == control)
        menuTarget_ = nullptr;
    if (addTarget_ == control)
        addTarget_ = nullptr;
    for (size_t i = 0; i < control->GetChildsCount(); ++i)
        Forget(control->GetChild(i));
}

// The control's element leaves the raw document before the control is forgotten and removed. The
// workspace itself can never be deleted this way.
void EditorGUIEditDialog::DeleteElement(Control* element) {
    if (!element || element == workspace_)
        return;
    auto found = origins_.find(element);
    if (found != origins_.end())
        RemoveElement(found->second.parent, found->second.element);
    if (source_ && found != origins_.end() && found->second.element == sourceRoot_) {
        // The one control of the file is gone: a save writes the file again as a new layout.
        source_.reset();
        sourceRoot_ = nullptr;
        singleRoot_ = false;
    }
    Forget(element);
    if (Control* parent = element->GetParent())
        parent->RemoveChild(element);
}

// The control is built from one-element markup, so typeName must be a valid XML name. Its name is
// the prefix alone, and it has no origin, so the next save writes it in full. Text controls get
// the editor font and sample text; that font has no registry name, so DropEmptyFonts removes the
// empty "font" on save.
Control* EditorGUIEditDialog::AddElement(const WString& typeName, Control* parent, LLF::PointF at) {
    if (!parent || !LLF::IsValidXmlName(typeName))
        return nullptr;
    std::unique_ptr<Control> made = Make(u"<" + typeName + u" />");
    if (!made)
        return nullptr;
    made->SetPos(at);
    made->SetName(kPrefix);
    made->AddReceiver(this);
    made->SetHitClipping(false);
    if (auto* text = dynamic_cast<TextProperty*>(made.get())) {
        text->SetFont(Editor::GetInstance().GetFont());
        text->SetText(u"Sample text");
    }
    return parent->AddChild(std::move(made));
}

// ---------------------------------------------------------------------------------------------
// Menus

void EditorGUIEditDialog::CloseMenu(Dialog*& menu) {
    // The menu is taken by reference so the member can be nulled and its target pointer cleared to
    // match; closing a null menu does nothing.
    Dialog* closing = menu;
    menu = nullptr;
    if (&menu == &menu_)
        menuTarget_ = nullptr;
    if (&menu == &addMenu_)
        addTarget_ = nullptr;
    if (closing && closing->GetParent())
        closing->GetParent()->RemoveChild(closing);
}

Control* EditorGUIEditDialog::AddTool(std::unique_ptr<Control> tool) {
    // On the workspace after the layout's controls, so it draws above them.
    return workspace_ ? workspace_->AddChild(std::move(tool)) : nullptr;
}

// Converts a point relative to `on` into workspace coordinates: with `on` at absolute (100,50), at
// = (10,5) and the workspace at (0,0), the result is (110,55).
LLF::PointF EditorGUIEditDialog::OnWorkspace(Control* on, LLF::PointF at) const {
    if (!on || !workspace_)
        return at;
    return Minus(LLF::PointF(on->GetAbsolutePos().x + at.x, on->GetAbsolutePos().y + at.y),
                 workspace_->GetAbsolutePos());
}

// On the workspace itself the commands are Add, Save and Exit; on an element they are Add, Edit
// and Delete. Buttons 25 high start every 30 pixels from y 5, at 5, 35 and 65, inside the 95-high
// menu. Their names are the commands HandleMenu compares.
void EditorGUIEditDialog::OpenWorkspaceMenu(Control* on, LLF::PointF at) {
    CloseMenu(menu_);
    if (!on)
        return;
    menuTarget_ = on;
    menuAt_ = at;
    auto menu = std::make_unique<Dialog>();
    menu->SetName(u"WORKSPACEMENU");
    menu->SetPos(OnWorkspace(on, at));
    menu->SetSize(80, 95);
    const bool onWorkspace = on == workspace_;
    const WString items[3][2] = {{u"ADD", u"Add"},
                                 {onWorkspace ? u"SAVE" : u"EDIT", onWorkspace ? u"Save" : u"Edit"},
                                 {onWorkspace ? u"EXIT" : u"DELETE", onWorkspace ? u"Exit" : u"Delete"}};
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<Control> button = Make(
            u"<button name=\"" + items[i][0] + u"\" pos=\"5," + LLF::ToString(5 + 30 * i) +
            u"\" size=\"70,25\" text=\"" + items[i][1] + u"\" font=\"##font_editor;\" alignment=\"18\"/>");
        if (!button)
            continue;
        button->AddReceiver(this);
        menu->AddChild(std::move(button));
    }
    menu_ = static_cast<Dialog*>(AddTool(std::move(menu)));
}

// Lists the type name of every prototype the factory holds. The chosen type is later added to
// addTarget_ at addAt_, a point relative to that target, which AddElement uses directly as the new
// control's position.
void EditorGUIEditDialog::OpenAddMenu(Control* on, LLF::PointF at) {
    CloseMenu(addMenu_);
    if (!on)
        return;
    addTarget_ = on;
    addAt_ = at;
    auto menu = std::make_unique<Dialog>();
    menu->SetName(u"WORKSPACEADDMENU");
    menu->SetPos(OnWorkspace(on, at));
    menu->SetSize(200, 350);
    std::unique_ptr<Control> made = Make(u"<listbox name=\"CTRLSLIST\" pos=\"5,10\" size=\"190,300\" "
                                         u"font=\"##font_editor;\" alignment=\"1\"/>");
    if (made && made->Is<Listbox>()) {
        auto* list = static_cast<Listbox*>(made.get());
        ControlFactory& factory = ControlFactory::GetInstance();
        for (size_t i = 0; i < factory.GetPrototypesCount(); ++i)
            list->AddItem(factory.GetPrototype(i)->GetTypeName());
        list->AddReceiver(this);
        menu->AddChild(std::move(made));
    }
    // Besides the double click, this button adds the type selected.
    std::unique_ptr<Control> add =
        Make(u"<button name=\"OkButton\" pos=\"5,315\" size=\"190,30\" text=\"Add\" "
             u"font=\"##font_editor;\" alignment=\"18\"/>");
    if (add) {
        add->AddReceiver(this);
        menu->AddChild(std::move(add));
    }
    addMenu_ = static_cast<Dialog*>(AddTool(std::move(menu)));
}

// edited_ is set before the early return, so an open without a current element leaves no element
// being edited. Rows flow down columns 395 wide, and place() starts a new column when the next
// rows would pass maxY, unless the column is still empty.
void EditorGUIEditDialog::OpenPropertiesDialog(Control* on, LLF::PointF at) {
    CloseMenu(properties_);
    edited_ = current_;
    if (!on || !current_)
        return;
    auto dialog = std::make_unique<Dialog>();
    dialog->SetName(u"PROPERTIESDIALOG");
    LLF::Font* font = Editor::GetInstance().GetFont();
    // With no editor font a 14-pixel height is assumed, which gives rows 19 pixels apart.
    const int row = (font ? font->GetFontHeight() : 14) + 5;
    const LLF::Point client = GameServices().GetClientSize();
    // Columns of rows; a new column starts when the next row would leave the screen.
    constexpr int kColumn = 395;
    constexpr int kLabel = 185;
    // At least four rows per column, even in a very low window.
    const int maxY = std::max(client.y - 45, row * 4); // room for the close button
    int x = 0, y = 5, height = 5;
    auto place = [&](int rows) {
        if (y + rows * row > maxY && y > 5) {
            x += kColumn;
            y = 5;
        }
    };
    // Escapes quotes, ampersands and less-than signs, so titles, names and values can go inside
    // the attribute text given to Make.
    auto text = [](const WString& s) {
        WString out;
        for (char16_t c : s)
            out += c == u'"'   ? WString(u"&quot;")
                   : c == u'&' ? WString(u"&amp;")
                   : c == u'<' ? WString(u"&lt;")
                               : WString(1, c);
        return out;
    };
    for (const EditorPropertyGroup& group : current_->GetEditorProperties()) {
        place(2);
        std::unique_ptr<Control> title =
            Make(u"<label pos=\"" + LLF::ToString(x + 5) + u"," + LLF::ToString(y) + u"\" size=\"" +
                 LLF::ToString(kColumn - 10) + u"," + LLF::ToString(row) + u"\" text=\"" + text(group.title) +
                 u"\" font=\"##font_editor;\" alignment=\"16\" textColor=\"255,220,120\"/>");
        if (title)
            dialog->AddChild(std::move(title));
        y += row;
        for (const auto& [name, value] : group.properties) {
            place(1);
            // A value holding the prefix, such as a name, is shown without its first kPrefixLength
            // characters; HandleProperties adds the prefix back for the name property.
            const WString shown = value.find(kPrefix) != WString::npos ? value.substr(kPrefixLength) : value;
            std::unique_ptr<Control> label =
                Make(u"<label pos=\"" + LLF::ToString(x + 10) + u"," + LLF::ToString(y) + u"\" size=\"" +
                     LLF::ToString(kLabel - 10) + u"," + LLF::ToString(row) + u"\" text=\"" + text(name) +
                     u"\" font=\"##font_editor;\" alignment=\"16\"/>");
            if (label)
                dialog->AddChild(std::move(label));
            std::unique_ptr<Control> edit =
                Make(u"<edit name=\"" + text(kEditPrefix + group.title + u"*" + name) + u"\" pos=\"" +
                     LLF::ToString(x + kLabel) + u"," + LLF::ToString(y) + u"\" size=\"" +
                     LLF::ToString(kColumn - kLabel - 5) + u"," + LLF::ToString(row - 1) +
                     u"\" font=\"##font_editor;\" alignment=\"16\" allowedChars=\"english_rich_charset\"/>");
            if (edit && edit->Is<Edit>()) {
                static_cast<Edit*>(edit.get())->SetText(shown);
                edit->AddReceiver(this);
                dialog->AddChild(std::move(edit));
            }
            y += row;
            height = std::max(height, y);
        }
        y += 5;
        height = std::max(height, y);
    }
    // Width counts the columns used: two columns reach x 395, so the width is 790.
    const int width = x + kColumn;
    // The dialog covers much of the screen: it closes with its own button too.
    std::unique_ptr<Control> close = Make(
        u"<button name=\"CancelButton\" pos=\"" + LLF::ToString(width - 105) + u"," + LLF::ToString(height) +
        u"\" size=\"100,25\" text=\"Close\" font=\"##font_editor;\" alignment=\"18\"/>");
    if (close) {
        close->AddReceiver(this);
        dialog->AddChild(std::move(close));
        height += 30;
    }
    dialog->SetSize(width, height);
    // Kept on the screen: beside the element when it fits, else as far right or down as it can.
    LLF::PointF pos = at;
    if (pos.x + float(width) > float(client.x))
        pos.x = std::max(0.0f, float(client.x - width));
    if (pos.y + float(height) > float(client.y))
        pos.y = std::max(0.0f, float(client.y - height));
    dialog->SetPos(OnWorkspace(on, pos));
    properties_ = static_cast<Dialog*>(AddTool(std::move(dialog)));
}

// The layout must make an EditorFileDialog, or nothing opens. Centring uses the client size: an
// 800x600 client and a 400x300 dialog give (200,150), and the parent's absolute position is
// subtracted because the position is relative to the parent.
void EditorGUIEditDialog::OpenFileDialog(const WString& layout, Control* parent) {
    std::unique_ptr<Control> made = Editor::CreateLayout(layout);
    if (!made || !made->Is<EditorFileDialog>() || !parent)
        return;
    made->AddReceiver(this);
    fileDialog_ = static_cast<EditorFileDialog*>(parent->AddChild(std::move(made)));
    if (!fileDialog_)
        return;
    // Centred in the window, whatever the parent's size.
    const LLF::Point client = GameServices().GetClientSize();
    const LLF::Point size = fileDialog_->GetSize();
    const LLF::PointF at((float(client.x) - float(size.x)) / 2, (float(client.y) - float(size.y)) / 2);
    fileDialog_->SetPos(Minus(at, parent->GetAbsolutePos()));
}

// ---------------------------------------------------------------------------------------------
// Messages

bool EditorGUIEditDialog::HandleMenu(const Message& msg) {
    // The save dialog sits on the workspace. Of its messages only Closed matters, and an OK close
    // saves to the chosen path.
    if (fileDialog_ && msg.GetSender() == fileDialog_) {
        if (msg.GetCode() != int(DialogMsg::Closed))
            return true;
        const WString chosen = fileDialog_->GetChosenPath();
        fileDialog_ = nullptr;
        if (msg.GetParam() == DIALOG_CLOSED_OK)
            SaveLayout(chosen);
        return true;
    }
    if (!menu_ || msg.GetCode() != int(ButtonMsg::Clicked))
        return false;
    const Control* sender = nullptr;
    // Only a click on a button of the open menu is a command.
    for (size_t i = 0; i < menu_->GetChildsCount(); ++i)
        if (msg.GetSender() == menu_->GetChild(i))
            sender = menu_->GetChild(i);
    if (!sender)
        return false;
    const WString name = sender->GetName();
    if (name == u"ADD") {
        // Target and point are copied first, because closing the menu clears menuTarget_.
        Control* on = menuTarget_;
        const LLF::PointF at = menuAt_;
        CloseMenu(properties_);
        CloseMenu(menu_);
        OpenAddMenu(on, at);
    } else if (name == u"EDIT") {
        CloseMenu(menu_);
        // Properties open 5 pixels to the right of the current element.
        if (current_ && workspace_) {
            const LLF::PointF pos = Minus(current_->GetAbsolutePos(), workspace_->GetAbsolutePos());
            OpenPropertiesDialog(workspace_, LLF::PointF(pos.x + float(current_->GetSize().x) + 5, pos.y));
        }
    } else if (name == u"DELETE") {
        CloseMenu(properties_);
        CloseMenu(menu_);
        DeleteElement(current_);
        current_ = nullptr;
        dirty_ = true;
    } else if (name == u"SAVE") {
        CloseMenu(properties_);
        CloseMenu(addMenu_);
        CloseMenu(menu_);
        OpenFileDialog(u"WorkSpace_SaveDialog.xml", workspace_);
    } else if (name == u"EXIT") {
        CloseMenu(properties_);
        CloseMenu(menu_);
        DeleteWorkspace();
    } else {
        return false;
    }
    return true;
}

// Either a double click in the list or the Add button adds the selected type; with nothing
// selected the message is left to others. Target and point are copied before closing, which clears
// addTarget_.
bool EditorGUIEditDialog::HandleAddMenu(const Message& msg) {
    if (!addMenu_)
        return false;
    Control* list = addMenu_->FindChild(u"CTRLSLIST");
    Control* add = addMenu_->FindChild(u"OkButton");
    const bool chosen = (list && msg.GetSender() == list && msg.GetCode() == int(ListboxMsg::DoubleClick)) ||
                        (add && msg.GetSender() == add && msg.GetCode() == int(ButtonMsg::Clicked));
    if (!chosen || !list || static_cast<Listbox*>(list)->GetSelectedIndex() < 0)
        return false;
    const WString type = static_cast<Listbox*>(list)->GetSelectedItem();
    Control* parent = addTarget_;
    const LLF::PointF at = addAt_;
    CloseMenu(addMenu_);
    if (AddElement(type, parent, at))
        dirty_ = true;
    return true;
}

// Each text change is applied to edited_ at once. The edit name "PROPGROUPEDIT*Control
// properties*Name" splits into group "Control properties" and property "Name". A new name gets the
// prefix back, so the control stays an element.
bool EditorGUIEditDialog::HandleProperties(const Message& msg) {
    if (properties_ && msg.GetCode() == int(ButtonMsg::Clicked) &&
        msg.GetSender() == properties_->FindChild(u"CancelButton")) {
        CloseMenu(properties_);
        return true;
    }
    if (!properties_ || !edited_ || msg.GetCode() != int(EditMsg::TextChanged))
        return false;
    const auto* edit = dynamic_cast<const Edit*>(msg.GetSender());
    if (!edit || edit->GetName().find(kEditPrefix) == WString::npos)
        return false;
    const WString rest = edit->GetName().substr(edit->GetName().find(kEditPrefix) + kEditPrefixLength);
    const size_t star = rest.find(u'*');
    if (star == WString::npos)
        return true;
    const WString group = rest.substr(0, star);
    const WString property = rest.substr(star + 1);
    WString value = edit->GetText();
    if (group == u"Control properties" && property == u"Name")
        value = kPrefix + value;
    edited_->SetEditorProperty(group, property, value);
    dirty_ = true;
    return true;
}

// Escape is handled in steps: an open question or file dialog handles it itself; then open menus
// close; with no workspace the toolbar closes; an unchanged workspace is dropped; only unsaved
// changes lead to the question.
void EditorGUIEditDialog::OnEscape() {
    if (leaveQuestion_ || fileDialog_)
        return; // the open dialog answers it
    if (menu_ || addMenu_ || properties_) {
        CloseMenu(menu_);
        CloseMenu(addMenu_);
        CloseMenu(properties_);
        return;
    }
    if (!workspace_) {
        OnOk();
        return;
    }
    if (!dirty_) {
        DeleteWorkspace();
        return;
    }
    std::unique_ptr<Control> made = Editor::CreateLayout(u"MessageDlg.xml");
    if (!made || !made->Is<MessageDialog>())
        return;
    auto* question = static_cast<MessageDialog*>(
        ShowChildDialog(std::unique_ptr<Dialog>(static_cast<Dialog*>(made.release()))));
    if (!question)
        return;
    question->AddReceiver(this);
    if (Label* text = question->GetTextLabel())
        text->SetText(u"The layout has changes that are not saved. Leave it anyway?");
    // Centred in the window, whatever the toolbar's place.
    const LLF::Point client = GameServices().GetClientSize();
    const LLF::Point size = question->GetSize();
    question->SetPos(
        Minus(LLF::PointF(float(client.x - size.x) / 2, float(client.y - size.y) / 2), GetAbsolutePos()));
    // Kept so ReceiveMsg can catch the question's close, and so a second escape does not ask
    // again.
    leaveQuestion_ = question;
}

bool EditorGUIEditDialog::ProcessMessage(const Message& msg) {
    // Escape is taken on key up, and only while no child dialog is open.
    if (IsActive() && !GetChildDialog() && GameServices().IsInputMessage(msg) &&
        msg.GetCode() == LLF::MSG_KEY_UP && msg.GetParam() == LLF::KEY_ESCAPE) {
        OnEscape();
        return true;
    }
    return Dialog::ProcessMessage(msg);
}

// Checks run in order: the leave question, the load dialog (a child of this toolbar, unlike the
// save dialog on the workspace), the toolbar buttons, then the workspace's menus, and last the
// elements' own messages.
bool EditorGUIEditDialog::ReceiveMsg(const Message& msg) {
    if (leaveQuestion_ && msg.GetSender() == leaveQuestion_) {
        if (msg.GetCode() == int(DialogMsg::Closed)) {
            leaveQuestion_ = nullptr;
            if (msg.GetParam() == DIALOG_CLOSED_OK)
                DeleteWorkspace();
        }
        return true;
    }
    // The toolbar: its buttons and the load dialog it opens, with or without a workspace.
    if (fileDialog_ && msg.GetSender() == fileDialog_ && fileDialog_->GetParent() == this) {
        if (msg.GetCode() == int(DialogMsg::Closed)) {
            const WString chosen = fileDialog_->GetChosenPath();
            fileDialog_ = nullptr;
            if (msg.GetParam() == DIALOG_CLOSED_OK)
                LoadLayout(chosen);
        }
        return true;
    }
    const int clicked = int(ButtonMsg::Clicked);
    if (msg.GetCode() == clicked && (msg.GetSender() == closeButton_ || msg.GetSender() == newButton_ ||
                                     msg.GetSender() == loadButton_)) {
        // An inactive toolbar swallows its button clicks.
        if (!IsActive())
            return true;
        if (msg.GetSender() == closeButton_)
            OnOk();
        else if (msg.GetSender() == newButton_)
            CreateWorkspace();
        else
            OpenFileDialog(u"WorkSpace_LoadDialog.xml", this);
        return true;
    }
    if (!workspace_)
        return Dialog::ReceiveMsg(msg);
    if (HandleMenu(msg) || HandleAddMenu(msg) || HandleProperties(msg))
        return true;
    auto* sender = dynamic_cast<Control*>(msg.GetSender());
    const bool fromLayout = sender && (sender == workspace_ || IsElement(sender));
    // Moving an element, or the workspace, marks the layout unsaved.
    if (fromLayout && msg.GetCode() == int(ControlMsg::DragEnd))
        dirty_ = true;
    if (fromLayout && msg.GetCode() == int(ControlMsg::MouseUp)) {
        // A mouse up on an element or on the workspace makes it current. A right click also opens
        // the menu at the pointer, relative to the clicked control.
        current_ = sender;
        if (msg.GetParam() == LLF::INPUT_MOUSE_RIGHT) {
            const LLF::PointF mouse(float(msg.GetDataPrimary()), float(msg.GetDataSecondary()));
            OpenWorkspaceMenu(sender, Minus(mouse, sender->GetAbsolutePos()));
        }
    }
    return true;
}

} // namespace HLF
