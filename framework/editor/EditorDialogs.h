#pragma once
// The editor's dialogs. Each is a Dialog registered with the control factory under its element
// name and made from its layout in "editor/" (see Editor.h):
//
//   EditorMainDialog         "editormaindlg"        "MainEditorDlg.xml"
//   EditorGUIEditDialog      "editorguieditdlg"     "GUIEditorDlg.xml"
//   EditorGameStringsDialog  "editorgamestringsdlg" "GameStringsDlg.xml"
//   EditorGameImagesDialog   "editorgameimagesdlg"  "GameImagesDlg.xml"
//   EditorGameSoundsDialog   "editorgamesoundsdlg"  "GameSoundsDlg.xml"
//   EditorGameFontsDialog    "editorgamefontsdlg"   registered, never created
//
// A dialog whose layout lacks a required child logs
//   "Error: <class> dialog must have control <name> of class <class>."
// and is not created. Messages from their buttons are handled only while the dialog is active.
//
// Main dialog: "StringsButton", "ImagesButton" and "SoundsButton" open (or bring to the front)
// their list editor as a child, centred on the screen; "GUIEditorButton" hides the main dialog
// and opens the GUI layout editor on the "EDITOR" layer, which shows the main dialog again when it
// closes. "FontsButton", "MusicButton", "SplashScreensButton" and "ParticlesEditorButton" do
// nothing.
//
// GUI layout editor: see EditorGUIEditDialog below.
//
// List editors: the strings editor lists the ids of "game/vars" of the strings document and edits
// one id and value at a time; the images and sounds editors list the asset groups
// ("[ group ]") and, inside a group ("[ .. ]" goes back), its images or sounds. Every change is
// written at once through the Editor (SetString, SetImage, SetSound and the saves).
//
// Threads: the main thread only.
#include "framework/dialogs/Dialog.h"

#include <map>
#include <memory>

namespace LLF {
class Image;
class XmlDoc;
class XmlElement;
} // namespace LLF

namespace HLF {

class Checkbox;
class Edit;
class EditorFileDialog;
class EnterNameDialog;
class Label;
class Listbox;
class MessageDialog;
class StaticImage;
class XmlDocEx;

class EditorMainDialog : public Dialog {
    LLF_OBJECT(EditorMainDialog, Dialog)
public:
    EditorMainDialog();
    std::unique_ptr<Control> CreateDefault() const override { return std::make_unique<EditorMainDialog>(); }
    bool IsValid() override;
    bool ReceiveMsg(const LLF::Message& msg) override;

    Dialog* GetStringsDialog() const { return stringsDialog_; }
    Dialog* GetImagesDialog() const { return imagesDialog_; }
    Dialog* GetSoundsDialog() const { return soundsDialog_; }
    Dialog* GetGUIEditDialog() const { return guiDialog_; }

private:
    void OpenList(Dialog*& dialog, const LLF::WString& layout);

    Button* stringsButton_ = nullptr;
    Button* imagesButton_ = nullptr;
    Button* guiButton_ = nullptr;
    Button* soundsButton_ = nullptr;
    Dialog* stringsDialog_ = nullptr;
    Dialog* imagesDialog_ = nullptr;
    Dialog* soundsDialog_ = nullptr;
    Dialog* guiDialog_ = nullptr;
};

// The GUI layout editor. Its toolbar (this dialog) stays on top of the workspace: "NewButton"
// opens an empty workspace, "LoadButton" a layout file chosen in "WorkSpace_LoadDialog" (both
// replace the open one), "CloseButton" closes the editor's dialog. The workspace ("WORKSPACE")
// covers the window on the "EDITOR" layer below the toolbar; its elements are the layout's
// controls, renamed "WSELEMENT_" + name (the built-in parts of list boxes, scroll bars and
// sliders keep their names). They are never played: a click selects the element under it (the
// current element) and a drag moves it, but no button presses, no box ticks and no entry takes
// the keys. A right click opens the workspace menu ("WORKSPACEMENU") there:
// "Add" (the add menu "WORKSPACEADDMENU" lists the factory's control types; a double click on one,
// or its "Add" button, adds a control of that type where the menu stood, inside the element the
// menu was opened on), "Save" and "Exit" on the workspace, "Edit" and "Delete" on an element.
// "Edit" opens the properties dialog ("PROPERTIESDIALOG") beside the element, kept on the screen
// in as many columns as it needs: the element's editor property groups, each entry an edit that
// sets the property as it is typed, and a "Close" button. It keeps editing that element until it
// closes. The menus, the properties dialog and the save dialog lie on the workspace above the
// layout's controls.
//
// Escape closes an open menu or properties dialog; else it leaves the workspace (with changes not
// saved since the load, the new workspace or the last save - a move, an edit, an added or deleted
// element - it first asks, in the editor's message box); without a workspace it closes the dialog.
//
// Layout files. A layout whose first element is "game" gives one workspace element per child
// (except "vars"); a layout whose first element is itself a control (a dialog file) gives one
// element, and controls added beside it are saved inside it. A file that does not parse logs
// "Error: Editor: can't read the layout <path>."; any other file logs "Error: GUI files should start with
// game element in the root." and leaves the empty workspace. Saving a loaded layout rewrites the document it
// came from: only the attributes that changed since the load are written (an attribute set by a variable or a
// style keeps its reference), deleted elements leave it and added ones are appended; comments,
// variables and includes stay. A new workspace is saved as a "game" element with the elements and
// a "vars" that includes the game strings.
class EditorGUIEditDialog : public Dialog {
    LLF_OBJECT(EditorGUIEditDialog, Dialog)
public:
    EditorGUIEditDialog();
    ~EditorGUIEditDialog() override;
    std::unique_ptr<Control> CreateDefault() const override {
        return std::make_unique<EditorGUIEditDialog>();
    }
    bool IsValid() override;
    bool ReceiveMsg(const LLF::Message& msg) override;
    // Escape as told above; everything else as for any dialog.
    bool ProcessMessage(const LLF::Message& msg) override;

    // A new empty workspace (any previous one is deleted) below the toolbar.
    Control* CreateWorkspace();
    // A new workspace holding the layout file's controls (see above); false when the file does
    // not load or its root is neither "game" nor a control (the empty workspace stays).
    bool LoadLayout(const LLF::WString& path);
    // Writes the workspace to `path` (see above); false when the save failed (logged and shown).
    bool SaveLayout(const LLF::WString& path);
    // Makes `control` a workspace element (prefix, only receiver this dialog, no hit clipping), and
    // its children in turn.
    void MakeWorkspaceElement(Control* control);

    // The menus and dialogs a workspace shows; `at` is in the coordinates of `on`.
    void OpenWorkspaceMenu(Control* on, LLF::PointF at);
    void OpenAddMenu(Control* on, LLF::PointF at);
    void OpenPropertiesDialog(Control* on, LLF::PointF at);
    // Adds a control of the type (as the add menu does) to `parent` at `at`; null when the
    // factory makes nothing of it.
    Control* AddElement(const LLF::WString& typeName, Control* parent, LLF::PointF at);
    // Removes the element and everything the save knew of it.
    void DeleteElement(Control* element);

    Control* GetWorkspace() const { return workspace_; }
    Control* GetCurrentElement() const { return current_; }
    void SetCurrentElement(Control* element) { current_ = element; }
    Dialog* GetWorkspaceMenu() const { return menu_; }
    Dialog* GetAddMenu() const { return addMenu_; }
    Dialog* GetPropertiesDialog() const { return properties_; }
    EditorFileDialog* GetFileDialog() const { return fileDialog_; }
    // Changes since the layout was loaded, made or saved.
    bool HasUnsavedChanges() const { return dirty_; }
    // The question Escape asks before leaving a changed workspace (null when none is open).
    Dialog* GetLeaveQuestion() const { return leaveQuestion_; }

private:
    void OnEscape();
    // Adds a menu or dialog to the workspace, above the layout's controls.
    Control* AddTool(std::unique_ptr<Control> tool);
    // `at` in the coordinates of `on` as a place on the workspace.
    LLF::PointF OnWorkspace(Control* on, LLF::PointF at) const;
    bool HandleMenu(const LLF::Message& msg);
    bool HandleAddMenu(const LLF::Message& msg);
    bool HandleProperties(const LLF::Message& msg);
    void CloseMenu(Dialog*& menu);
    void DeleteWorkspace();
    void OpenFileDialog(const LLF::WString& layout, Control* parent);
    void Forget(Control* control);
    // Links the controls of a loaded layout to the elements they came from (see the .cpp).
    void Link(Control* control, LLF::XmlElement* element, LLF::XmlElement* parent);
    void Merge(Control* control, LLF::XmlElement* element);

    Button* newButton_ = nullptr;
    Button* loadButton_ = nullptr;
    Button* closeButton_ = nullptr;
    Control* workspace_ = nullptr;
    Control* current_ = nullptr;
    Control* edited_ = nullptr; // the element the properties dialog shows
    Dialog* menu_ = nullptr;
    Dialog* addMenu_ = nullptr;
    Dialog* properties_ = nullptr;
    EditorFileDialog* fileDialog_ = nullptr;
    Dialog* leaveQuestion_ = nullptr;
    // What the workspace menu and the add menu were opened on, and where (in its coordinates).
    Control* menuTarget_ = nullptr;
    LLF::PointF menuAt_;
    Control* addTarget_ = nullptr;
    LLF::PointF addAt_;
    bool dirty_ = false;
    // The document a loaded layout came from, as written (no variables substituted), and for
    // each control made from it, its element and what the control wrote when it was loaded.
    std::unique_ptr<LLF::XmlDoc> source_;
    LLF::XmlElement* sourceRoot_ = nullptr;
    bool singleRoot_ = false;
    struct Origin {
        LLF::XmlElement* element = nullptr;
        LLF::XmlElement* parent = nullptr;
        std::unique_ptr<LLF::XmlElement> saved;
    };
    std::map<Control*, Origin> origins_;
};

// The asset lists editors share the two-level list and the enter-name and message dialogs.
class EditorListDialog : public Dialog {
    LLF_OBJECT(EditorListDialog, Dialog)
public:
    bool ReceiveMsg(const LLF::Message& msg) override;
    // The current group; empty at the top level.
    const LLF::WString& GetGroup() const { return group_; }
    Listbox* GetList() const { return list_; }
    // Shows the top level (empty) or the group.
    virtual void ShowGroup(const LLF::WString& group);

protected:
    // What the subclass names: "images.xml", "image", "GetImagesConfig" and its document.
    virtual const char16_t* FileName() const = 0;
    virtual const char16_t* ItemTag() const = 0;
    virtual const char16_t* Getter() const = 0;
    virtual XmlDocEx* Document() const = 0;
    virtual bool Save() = 0;
    virtual void AddItem(const LLF::WString& id) = 0;
    virtual void ShowItem(LLF::XmlElement* item) = 0;
    virtual void UpdateItem() = 0;
    virtual void Browse() = 0;
    // The file chosen with the file dialog.
    virtual void ShowFile(const LLF::WString& file) = 0;
    virtual void EnableFields(bool enable) = 0;
    // "game/assets" of the document, or null with the error lines.
    LLF::XmlElement* Assets() const;
    void SelectEntry(const LLF::WString& entry);
    // Entries: "[ name ]" for groups, "[ .. ]" to go back.
    static LLF::WString GroupEntry(const LLF::WString& name) { return u"[ " + name + u" ]"; }
    static LLF::WString EntryGroup(const LLF::WString& entry);

    Listbox* list_ = nullptr;
    Button* okButton_ = nullptr;
    Button* updateButton_ = nullptr;
    Button* addButton_ = nullptr;
    Button* delButton_ = nullptr;
    Button* browseButton_ = nullptr;
    Edit* idEdit_ = nullptr;
    Edit* fileEdit_ = nullptr;
    EnterNameDialog* nameDialog_ = nullptr;
    MessageDialog* askDialog_ = nullptr;
    EditorFileDialog* fileDialog_ = nullptr;
    LLF::WString group_;
    LLF::WString asked_; // the name the open message dialog asks about
};

class EditorGameStringsDialog : public Dialog {
    LLF_OBJECT(EditorGameStringsDialog, Dialog)
public:
    EditorGameStringsDialog();
    std::unique_ptr<Control> CreateDefault() const override {
        return std::make_unique<EditorGameStringsDialog>();
    }
    bool IsValid() override;
    bool ReceiveMsg(const LLF::Message& msg) override;
    // Refills the list with the ids of "game/vars".
    void FillList();
    Listbox* GetList() const { return list_; }

private:
    Listbox* list_ = nullptr;
    Edit* nameEdit_ = nullptr;
    Edit* valueEdit_ = nullptr;
    Button* okButton_ = nullptr;
    Button* updateButton_ = nullptr;
    Button* addButton_ = nullptr;
    Button* delButton_ = nullptr;
    EnterNameDialog* nameDialog_ = nullptr;
    MessageDialog* askDialog_ = nullptr;
};

class EditorGameImagesDialog : public EditorListDialog {
    LLF_OBJECT(EditorGameImagesDialog, EditorListDialog)
public:
    EditorGameImagesDialog();
    ~EditorGameImagesDialog() override;
    std::unique_ptr<Control> CreateDefault() const override {
        return std::make_unique<EditorGameImagesDialog>();
    }
    bool IsValid() override;
    bool ReceiveMsg(const LLF::Message& msg) override;
    int GetCells() const { return cells_; }
    int GetLoops() const { return loops_; }
    StaticImage* GetPreview() const { return preview_; }
    // Loads the file into the preview, scaled to fit (hidden when it does not load).
    void RefreshPreview();

    // The scale a cells x loops picture of `imageSize` is shown at in a preview of `maxSize`: 1, or
    // less for a frame larger than the preview, the same on both axes.
    static float PreviewScale(LLF::Point imageSize, int cells, int loops, LLF::Point maxSize);

protected:
    const char16_t* FileName() const override { return u"images.xml"; }
    const char16_t* ItemTag() const override { return u"image"; }
    const char16_t* Getter() const override { return u"GetImagesConfig"; }
    XmlDocEx* Document() const override;
    bool Save() override;
    void AddItem(const LLF::WString& id) override;
    void ShowItem(LLF::XmlElement* item) override;
    void UpdateItem() override;
    void Browse() override;
    void ShowFile(const LLF::WString& file) override;
    void EnableFields(bool enable) override;

private:
    Edit* cellsEdit_ = nullptr;
    Edit* loopsEdit_ = nullptr;
    StaticImage* preview_ = nullptr;
    LLF::Point previewMax_;
    LLF::WString file_;
    int cells_ = 1;
    int loops_ = 1;
    std::unique_ptr<LLF::Image> previewImage_;
};

class EditorGameSoundsDialog : public EditorListDialog {
    LLF_OBJECT(EditorGameSoundsDialog, EditorListDialog)
public:
    EditorGameSoundsDialog();
    std::unique_ptr<Control> CreateDefault() const override {
        return std::make_unique<EditorGameSoundsDialog>();
    }
    bool IsValid() override;

protected:
    const char16_t* FileName() const override { return u"sounds.xml"; }
    const char16_t* ItemTag() const override { return u"sound"; }
    const char16_t* Getter() const override { return u"GetSoundsConfig"; }
    XmlDocEx* Document() const override;
    bool Save() override;
    void AddItem(const LLF::WString& id) override;
    void ShowItem(LLF::XmlElement* item) override;
    void UpdateItem() override;
    void Browse() override;
    void ShowFile(const LLF::WString& file) override;
    void EnableFields(bool enable) override;

private:
    Edit* volumeEdit_ = nullptr;
    Checkbox* loopedCheckbox_ = nullptr;
};

// Registered so that layouts naming it load; it has no dialog of its own yet.
class EditorGameFontsDialog : public Dialog {
    LLF_OBJECT(EditorGameFontsDialog, Dialog)
public:
    EditorGameFontsDialog() { SetTypeName(u"editorgamefontsdlg"); }
    std::unique_ptr<Control> CreateDefault() const override {
        return std::make_unique<EditorGameFontsDialog>();
    }
};

} // namespace HLF
