/*
 * Implements the editor's dialogs. EditorMainDialog opens the strings, images and sounds list
 * dialogs as its children and the GUI editor on the editor layer, and keeps one pointer per open
 * dialog, cleared when that dialog reports Closed. The strings dialog and the shared
 * EditorListDialog base edit the game's XML documents through Editor's Set and Save methods, then
 * refill their list boxes from the documents and reselect the entry they touched. Questions
 * (delete, new name, file choice) open as modal child dialogs. Their Closed message is matched
 * against the remembered pointer and its parameter carries the answer. The images and sounds
 * subclasses supply the document, item tag, fields and preview.
 */
#include "framework/editor/EditorDialogs.h"

#include "engine/core/Log.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/xml/Conversions.h"
#include "framework/app/Game.h"
#include "framework/dialogs/MessageDialogs.h"
#include "framework/editor/Editor.h"
#include "framework/editor/EditorFileDialog.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/Edit.h"
#include "framework/widgets/Label.h"
#include "framework/widgets/Listbox.h"
#include "framework/widgets/StaticImage.h"

#include <algorithm>

namespace HLF {

using LLF::Message;
using LLF::WString;

namespace {

LLF::Log& TheLog() {
    return LLF::Log::GetInstance();
}

WString Quoted(const WString& text) {
    return u"\"" + text + u"\"";
}

// The "go up" entry shown first in a group's item list; double-clicking it returns to the list of
// groups.
constexpr char16_t kUp[] = u"[ .. ]";

bool IsFrom(const Message& msg, const void* sender, int code) {
    // A null sender never matches, so a pointer cleared after its dialog closed stops matching any
    // message.
    return sender && msg.GetSender() == sender && msg.GetCode() == code;
}

bool ClosedOk(const Message& msg) {
    // Only DIALOG_CLOSED_OK in the Closed message's parameter counts as a yes; any other way of
    // closing is treated as a cancel.
    return msg.GetParam() == DIALOG_CLOSED_OK;
}

// The editor layout as a T, or null (logged by the editor or by the factory).
template <typename T> std::unique_ptr<T> MakeLayout(const WString& file) {
    std::unique_ptr<Control> made = Editor::CreateLayout(file);
    // A layout of the wrong type is destroyed here and the caller gets null, so the static casts
    // that follow only ever see checked types.
    if (!made || !made->Is<T>())
        return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(made.release()));
}

// Opens `layout` as the modal child dialog of `owner`, centred, heard by `owner`.
template <typename T> T* OpenChild(Dialog* owner, const WString& layout) {
    std::unique_ptr<T> made = MakeLayout<T>(layout);
    if (!made)
        return nullptr;
    // ShowChildDialog takes the dialog and returns the one it shows. The owner is then added as a
    // receiver so its ReceiveMsg hears the child's Closed message.
    T* dialog = static_cast<T*>(owner->ShowChildDialog(std::move(made)));
    if (!dialog)
        return nullptr;
    dialog->AddReceiver(owner);
    dialog->CenterOnScreen();
    return dialog;
}

EnterNameDialog* AskName(Dialog* owner, const WString& caption) {
    EnterNameDialog* dialog = OpenChild<EnterNameDialog>(owner, u"EnterNameDlg.xml");
    if (dialog)
        dialog->GetCaptionLabel()->SetText(caption);
    return dialog;
}

MessageDialog* Ask(Dialog* owner, const WString& text) {
    MessageDialog* dialog = OpenChild<MessageDialog>(owner, u"MessageDlg.xml");
    if (dialog)
        dialog->GetTextLabel()->SetText(text);
    return dialog;
}

WString Replace(WString text, char16_t from, char16_t to) {
    // Used to turn spaces in typed names into underscores before they reach ToXmlName.
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

LLF::XmlElement* FindItem(LLF::XmlElement* group, const WString& tag, const WString& name) {
    // A null group gives null, so callers can pass a FindChild result straight in.
    if (!group)
        return nullptr;
    for (LLF::XmlElement* child : group->Children()) {
        if (child->IsComment() || child->GetName() != tag)
            continue;
        const LLF::XmlAttribute* a = child->FindAttribute(u"name");
        if (a && a->GetValue() == name)
            return child;
    }
    return nullptr;
}

void RemoveElement(LLF::XmlElement* parent, const LLF::XmlElement* child) {
    // A null pointer does nothing, so RemoveElement(…, FindItem(…)) is harmless when the item was
    // not found. Only the first element matching the pointer is removed.
    if (!parent || !child)
        return;
    const auto children = parent->Children();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i] == child) {
            parent->RemoveChildAt(i);
            return;
        }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Main dialog

EditorMainDialog::EditorMainDialog() {
    SetTypeName(u"editormaindlg");
}

bool EditorMainDialog::IsValid() {
    const char* self = "EditorMainDialog";
    // The chain stops at the first missing button, so IsValid fails before any listener is set up.
    if (!(stringsButton_ = Require<Button>(self, u"StringsButton", "Button")) ||
        !(imagesButton_ = Require<Button>(self, u"ImagesButton", "Button")) ||
        !(guiButton_ = Require<Button>(self, u"GUIEditorButton", "Button")) ||
        !(soundsButton_ = Require<Button>(self, u"SoundsButton", "Button")))
        return false;
    ListenTo({stringsButton_, imagesButton_, guiButton_, soundsButton_});
    return Dialog::IsValid();
}

void EditorMainDialog::OpenList(Dialog*& dialog, const WString& layout) {
    // An already open list dialog is raised instead of opening a second one.
    if (dialog) {
        dialog->BringToFront();
        return;
    }
    std::unique_ptr<Dialog> made = MakeLayout<Dialog>(layout);
    if (!made)
        return;
    made->CenterOnScreen();
    made->AddReceiver(this);
    // The list dialog becomes a non-modal child of this dialog, and its pointer is stored through
    // the reference so ReceiveMsg clears the same field on Closed.
    dialog = AddChild(std::move(made));
}

bool EditorMainDialog::ReceiveMsg(const Message& msg) {
    const int closed = int(DialogMsg::Closed);
    // Closed messages are handled before the IsActive check, so a list dialog closing is noticed
    // even while this dialog is inactive.
    for (Dialog** list : {&stringsDialog_, &imagesDialog_, &soundsDialog_})
        if (IsFrom(msg, *list, closed)) {
            *list = nullptr;
            return true;
        }
    // The main dialog is hidden while the GUI editor is open, and that editor's Closed message
    // shows it again.
    if (IsFrom(msg, guiDialog_, closed)) {
        guiDialog_ = nullptr;
        SetVisible(true);
        return true;
    }
    // While inactive, clicks are reported as handled and not passed on.
    if (!IsActive())
        return true;
    const int clicked = int(ButtonMsg::Clicked);
    if (IsFrom(msg, stringsButton_, clicked)) {
        OpenList(stringsDialog_, u"GameStringsDlg.xml");
        return true;
    }
    if (IsFrom(msg, imagesButton_, clicked)) {
        OpenList(imagesDialog_, u"GameImagesDlg.xml");
        return true;
    }
    if (IsFrom(msg, soundsButton_, clicked)) {
        OpenList(soundsDialog_, u"GameSoundsDlg.xml");
        return true;
    }
    if (IsFrom(msg, guiButton_, clicked)) {
        if (guiDialog_) {
            guiDialog_->BringToFront();
            return true;
        }
        Game* game = GetGame();
        Control* layer = game ? game->GetEditorLayer() : nullptr;
        // Without an editor layer no layout is made. The GUI editor goes onto the layer rather
        // than into this dialog, which is hidden until the editor closes.
        std::unique_ptr<Dialog> made = layer ? MakeLayout<Dialog>(u"GUIEditorDlg.xml") : nullptr;
        if (!made)
            return true;
        made->AddReceiver(this);
        SetVisible(false);
        guiDialog_ = layer->AddChild(std::move(made));
        return true;
    }
    return Dialog::ReceiveMsg(msg);
}

// ---------------------------------------------------------------------------------------------
// Strings

EditorGameStringsDialog::EditorGameStringsDialog() {
    SetTypeName(u"editorgamestringsdlg");
}

bool EditorGameStringsDialog::IsValid() {
    const char* self = "EditorGameStringsDialog";
    // The labels only have to exist; they are not stored.
    if (!Require<Label>(self, u"CaptionLabel", "Label") ||
        !(list_ = Require<Listbox>(self, u"StringsListbox", "Listbox")) ||
        !Require<Label>(self, u"StringNameLabel", "Label") ||
        !Require<Label>(self, u"StringValueLabel", "Label") ||
        !(nameEdit_ = Require<Edit>(self, u"NameEdit", "Edit")) ||
        !(valueEdit_ = Require<Edit>(self, u"ValueEdit", "Edit")) ||
        !(okButton_ = Require<Button>(self, u"OkButton", "Button")) ||
        !(updateButton_ = Require<Button>(self, u"UpdateButton", "Button")) ||
        !(addButton_ = Require<Button>(self, u"AddButton", "Button")) ||
        !(delButton_ = Require<Button>(self, u"DelButton", "Button")))
        return false;
    ListenTo({okButton_, updateButton_, addButton_, delButton_, nameEdit_, valueEdit_, list_});
    // The list is filled before Dialog::IsValid runs.
    FillList();
    return Dialog::IsValid();
}

void EditorGameStringsDialog::FillList() {
    list_->ClearItems();
    Game* game = GetGame();
    LLF::XmlElement* vars = game ? game->GetGameStrings().GetRoot()->FindElement(u"game/vars") : nullptr;
    if (!vars)
        return;
    // Only vars with a "name" attribute are listed, in document order.
    for (LLF::XmlElement* var : vars->Children())
        if (!var->IsComment())
            if (const LLF::XmlAttribute* a = var->FindAttribute(u"name"))
                list_->AddItem(WString(a->GetValue()));
}

bool EditorGameStringsDialog::ReceiveMsg(const Message& msg) {
    const int closed = int(DialogMsg::Closed);
    Editor& editor = Editor::GetInstance();
    Game* game = GetGame();
    if (IsFrom(msg, askDialog_, closed)) {
        askDialog_ = nullptr;
        // The deleted var is the one selected when the question closes.
        const WString entry = list_->GetSelectedItem();
        LLF::XmlElement* vars = game ? game->GetGameStrings().GetRoot()->FindElement(u"game/vars") : nullptr;
        if (ClosedOk(msg) && list_->GetSelectedIndex() >= 0 && vars) {
            RemoveElement(vars, FindItem(vars, u"var", entry));
            FillList();
            editor.SaveStrings();
        }
        return true;
    }
    if (IsFrom(msg, nameDialog_, closed)) {
        // The typed name is read before the pointer is dropped; the child dialog is not touched
        // after this message.
        const WString name = nameDialog_->GetNameEdit()->GetText();
        nameDialog_ = nullptr;
        if (ClosedOk(msg)) {
            // SetString adds the var with an empty value when the name is new; a name already
            // present has its value set to empty.
            editor.SetString(name, WString(), WString());
            FillList();
            // After the refill every item equal to the name is selected in turn, so the last match
            // stays selected.
            for (int i = 0; i < list_->GetItemsCount(); ++i)
                if (list_->GetItem(i) == name)
                    list_->SelectItem(i);
        }
        return true;
    }
    if (!IsActive())
        return true;
    const int clicked = int(ButtonMsg::Clicked);
    const bool selected = list_->GetSelectedIndex() >= 0;
    if (IsFrom(msg, okButton_, clicked)) {
        OnOk();
    } else if (IsFrom(msg, addButton_, clicked)) {
        nameDialog_ = AskName(this, u"Enter new string ID:");
    } else if (IsFrom(msg, delButton_, clicked)) {
        if (selected)
            askDialog_ = Ask(this, u"Delete " + Quoted(list_->GetSelectedItem()) + u" string?");
    } else if (IsFrom(msg, updateButton_, clicked)) {
        if (selected) {
            const WString name = nameEdit_->GetText();
            // The selected var is renamed to the name edit's text and given the value edit's text,
            // then reselected by the new name after the refill.
            editor.SetString(list_->GetSelectedItem(), valueEdit_->GetText(), name);
            FillList();
            for (int i = 0; i < list_->GetItemsCount(); ++i)
                if (list_->GetItem(i) == name)
                    list_->SelectItem(i);
        }
    } else if (IsFrom(msg, list_, int(ListboxMsg::SelectionChanged))) {
        // The edits are filled from the current selection, with the value read through the game's
        // string lookup.
        if (selected && game) {
            const WString entry = list_->GetSelectedItem();
            nameEdit_->SetText(entry);
            valueEdit_->SetText(game->GetStringVar(entry));
        }
    } else {
        return Dialog::ReceiveMsg(msg);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Asset lists

WString EditorListDialog::EntryGroup(const WString& entry) {
    // Drops the first two and the last two characters: "[ ui ]" gives "ui". An entry shorter than
    // four characters gives an empty string.
    return entry.size() >= 4 ? entry.substr(2, entry.size() - 4) : WString();
}

LLF::XmlElement* EditorListDialog::Assets() const {
    XmlDocEx* doc = Document();
    if (!doc) {
        TheLog().PrintLine(u"Error: Game::GetInstance()->" + WString(Getter()) + u"() returned NULL. No " +
                           FileName() + u" file defined.");
        return nullptr;
    }
    // Every asset group lives under "game/assets", and the missing-path error names the subclass's
    // file.
    LLF::XmlElement* assets = doc->GetRoot()->FindElement(u"game/assets");
    if (!assets)
        TheLog().PrintLine(u"Error: Can't find appropriate path to assets in " + WString(FileName()) +
                           u" file.");
    return assets;
}

void EditorListDialog::ShowGroup(const WString& group) {
    list_->ClearItems();
    // The fields stay disabled until an item is selected in the new view.
    EnableFields(false);
    LLF::XmlElement* assets = Assets();
    if (!assets)
        return;
    // An empty group means the top-level view. Clearing group_ makes later messages treat
    // selections as group names.
    if (group.empty()) {
        group_.clear();
        for (LLF::XmlElement* child : assets->Children())
            if (!child->IsComment())
                list_->AddItem(GroupEntry(WString(child->GetName())));
        return;
    }
    LLF::XmlElement* found = assets->FindChild(group);
    // An unknown group falls back to the list of groups rather than an empty list.
    if (!found) {
        TheLog().PrintLine(u"Error: Can't find path " + Quoted(group) + u" to asset in " + FileName() +
                           u" file.");
        ShowGroup(WString());
        return;
    }
    group_ = group;
    // kUp is always item 0 of a group view.
    list_->AddItem(kUp);
    for (LLF::XmlElement* child : found->Children())
        if (!child->IsComment() && child->GetName() == ItemTag())
            if (const LLF::XmlAttribute* a = child->FindAttribute(u"name"))
                list_->AddItem(WString(a->GetValue()));
}

void EditorListDialog::SelectEntry(const WString& entry) {
    for (int i = 0; i < list_->GetItemsCount(); ++i)
        if (list_->GetItem(i) == entry) {
            list_->SelectItem(i);
            return;
        }
}

bool EditorListDialog::ReceiveMsg(const Message& msg) {
    const int closed = int(DialogMsg::Closed);
    if (IsFrom(msg, askDialog_, closed)) {
        askDialog_ = nullptr;
        // Assets is looked up only on OK, so a cancelled question neither logs nor saves.
        LLF::XmlElement* assets = ClosedOk(msg) ? Assets() : nullptr;
        if (assets) {
            // At top level asked_ holds a group name and the whole group element goes. Inside a
            // group it holds an item name, matched with the subclass's tag.
            if (group_.empty())
                assets->RemoveChild(asked_);
            else
                RemoveElement(assets->FindChild(group_),
                              FindItem(assets->FindChild(group_), ItemTag(), asked_));
            Save();
            // The list is shown again for the same view, so the user stays where the deletion
            // happened.
            ShowGroup(group_);
        }
        return true;
    }
    if (IsFrom(msg, nameDialog_, closed)) {
        // Spaces become underscores before any mapping, e.g. "big tree" becomes "big_tree".
        const WString typed = Replace(nameDialog_->GetNameEdit()->GetText(), u' ', u'_');
        nameDialog_ = nullptr;
        LLF::XmlElement* assets = ClosedOk(msg) ? Assets() : nullptr;
        if (!assets)
            return true;
        if (group_.empty()) {
            const WString name = Editor::ToXmlName(typed, u"asset group");
            if (name.empty())
                return true;
            // An existing group of that name is kept rather than duplicated; the save and
            // reselection still happen.
            if (!assets->FindChild(name))
                assets->AddChild(name);
            Save();
            ShowGroup(WString());
            SelectEntry(GroupEntry(name));
        } else {
            // The subclass adds the item through the Editor, which maps the id and saves. The
            // entry is then reselected under the same mapping.
            AddItem(typed);
            ShowGroup(group_);
            SelectEntry(Editor::ToXmlName(typed, u"asset"));
        }
        return true;
    }
    if (IsFrom(msg, fileDialog_, closed)) {
        // The chosen path is read before the pointer is dropped.
        const WString chosen = fileDialog_->GetChosenPath();
        fileDialog_ = nullptr;
        if (ClosedOk(msg) && fileEdit_) {
            fileEdit_->SetText(chosen);
            ShowFile(chosen);
        }
        return true;
    }
    if (!IsActive())
        return true;
    const int clicked = int(ButtonMsg::Clicked);
    // entry is empty when nothing is selected. item is true only inside a group, on a real item
    // rather than kUp.
    const WString entry = list_->GetSelectedIndex() >= 0 ? list_->GetSelectedItem() : WString();
    const bool item = !group_.empty() && !entry.empty() && entry != kUp;
    if (IsFrom(msg, list_, int(ListboxMsg::DoubleClick))) {
        // At top level a double-click opens the group, and on kUp it goes back. A double-click on
        // an item does nothing.
        if (group_.empty() && !entry.empty())
            ShowGroup(EntryGroup(entry));
        else if (entry == kUp)
            ShowGroup(WString());
    } else if (IsFrom(msg, list_, int(ListboxMsg::SelectionChanged))) {
        // Fields are enabled only for items, and ShowItem fills them from the item's element.
        EnableFields(item);
        if (item) {
            LLF::XmlElement* assets = Assets();
            if (LLF::XmlElement* found =
                    FindItem(assets ? assets->FindChild(group_) : nullptr, ItemTag(), entry))
                ShowItem(found);
        }
    } else if (IsFrom(msg, addButton_, clicked)) {
        nameDialog_ = AskName(this, group_.empty() ? WString(u"Enter new asset name:")
                                                   : u"Enter new " + WString(ItemTag()) + u" ID:");
    } else if (IsFrom(msg, delButton_, clicked)) {
        if (!entry.empty() && entry != kUp) {
            // At top level the list shows the decorated group name, so EntryGroup strips it back
            // to the element name that will be removed.
            asked_ = group_.empty() ? EntryGroup(entry) : entry;
            askDialog_ =
                Ask(this, u"Delete " + Quoted(asked_) +
                              (group_.empty() ? WString(u" asset?") : u" " + WString(ItemTag()) + u"?"));
        }
    } else if (IsFrom(msg, browseButton_, clicked)) {
        Browse();
    } else if (IsFrom(msg, updateButton_, clicked)) {
        if (item) {
            // UpdateItem writes and saves through the Editor. The refilled list then reselects the
            // new id mapped the same way, or the old entry when the id edit is empty.
            UpdateItem();
            const WString id = idEdit_->GetText();
            ShowGroup(group_);
            SelectEntry(id.empty() ? entry : Editor::ToXmlName(id, ItemTag()));
        }
    } else if (IsFrom(msg, okButton_, clicked)) {
        // Edits are already saved as they happen; OK writes the document once more before closing.
        Save();
        OnOk();
    } else {
        return Dialog::ReceiveMsg(msg);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Images

EditorGameImagesDialog::EditorGameImagesDialog() {
    SetTypeName(u"editorgameimagesdlg");
}

EditorGameImagesDialog::~EditorGameImagesDialog() {
    // previewImage_ frees the image before the base class tears down the child controls, so the
    // preview is detached from it first.
    if (preview_)
        preview_->SetImage(nullptr);
}

bool EditorGameImagesDialog::IsValid() {
    const char* self = "EditorGameImagesDialog";
    if (!Require<Label>(self, u"CaptionLabel", "Label") ||
        !(okButton_ = Require<Button>(self, u"OkButton", "Button")) ||
        !(updateButton_ = Require<Button>(self, u"UpdateButton", "Button")) ||
        !(addButton_ = Require<Button>(self, u"AddButton", "Button")) ||
        !(delButton_ = Require<Button>(self, u"DelButton", "Button")) ||
        !(list_ = Require<Listbox>(self, u"ImagesListbox", "Listbox")) ||
        !Require<Label>(self, u"ImageCellsLabel", "Label") ||
        !Require<Label>(self, u"ImageLoopsLabel", "Label") ||
        !Require<Label>(self, u"ImageIDLabel", "Label") ||
        !Require<Label>(self, u"ImageFileLabel", "Label") ||
        !(browseButton_ = Require<Button>(self, u"BrowseButton", "Button")) ||
        !(cellsEdit_ = Require<Edit>(self, u"CellsEdit", "Edit")) ||
        !(loopsEdit_ = Require<Edit>(self, u"LoopsEdit", "Edit")) ||
        !(idEdit_ = Require<Edit>(self, u"IDEdit", "Edit")) ||
        !(fileEdit_ = Require<Edit>(self, u"FileEdit", "Edit")) ||
        !(preview_ = Require<StaticImage>(self, u"PreviewImage", "StaticImage")))
        return false;
    ListenTo({okButton_, updateButton_, addButton_, delButton_, list_, browseButton_, cellsEdit_, loopsEdit_,
              idEdit_, fileEdit_});
    // previewMax_ is the layout size of the preview control, taken before it is hidden; every
    // later scale keeps the cell within it.
    previewMax_ = preview_->GetSize();
    preview_->SetVisible(false);
    // The dialog opens on the list of groups with the fields disabled.
    ShowGroup(WString());
    return Dialog::IsValid();
}

XmlDocEx* EditorGameImagesDialog::Document() const {
    Game* game = GetGame();
    return game ? &game->GetImagesConfig() : nullptr;
}

bool EditorGameImagesDialog::Save() {
    return Editor::GetInstance().SaveImages();
}

void EditorGameImagesDialog::EnableFields(bool enable) {
    for (Edit* edit : {cellsEdit_, loopsEdit_, idEdit_})
        edit->SetEnabled(enable);
    browseButton_->SetEnabled(enable);
    updateButton_->SetEnabled(enable);
}

void EditorGameImagesDialog::AddItem(const WString& id) {
    // A new image gets a placeholder src and 1 cell and 1 loop.
    Editor::GetInstance().SetImage(group_, id, WString(), u"Select image file", u"1", u"1");
}

void EditorGameImagesDialog::ShowItem(LLF::XmlElement* item) {
    // A missing src reads as empty, and missing cells or loops read as 1.
    file_ = WString(item->GetAttribute(u"src", u"").GetValue());
    cells_ = item->GetAttribute(u"cells", 1).GetInt();
    loops_ = item->GetAttribute(u"loops", 1).GetInt();
    RefreshPreview();
}

void EditorGameImagesDialog::ShowFile(const WString& file) {
    // Browsing only changes the previewed file; the element is unchanged until Update.
    file_ = file;
    RefreshPreview();
}

void EditorGameImagesDialog::UpdateItem() {
    Editor::GetInstance().SetImage(group_, list_->GetSelectedItem(), idEdit_->GetText(), fileEdit_->GetText(),
                                   cellsEdit_->GetText(), loopsEdit_->GetText());
}

void EditorGameImagesDialog::Browse() {
    fileDialog_ = OpenChild<EditorFileDialog>(this, u"ImageFileDlg.xml");
}

float EditorGameImagesDialog::PreviewScale(LLF::Point imageSize, int cells, int loops, LLF::Point maxSize) {
    // For a 512x128 image with 4 cells and 1 loop the cell is 128x128; within a 64x256 box sx is
    // 0.5 and sy is 1, so the scale is 0.5. A cell that already fits is never enlarged.
    const int cellW = imageSize.x / std::max(cells, 1);
    const int cellH = imageSize.y / std::max(loops, 1);
    const float sx = cellW > maxSize.x && cellW > 0 ? float(maxSize.x) / float(cellW) : 1.0f;
    const float sy = cellH > maxSize.y && cellH > 0 ? float(maxSize.y) / float(cellH) : 1.0f;
    return std::min(sx, sy);
}

void EditorGameImagesDialog::RefreshPreview() {
    // The preview control drops the image before the owned image is released, so it never points
    // at a freed image.
    preview_->SetImage(nullptr);
    previewImage_.reset();
    // The edits are rewritten from the cached values so they match what is previewed.
    cellsEdit_->SetText(LLF::ToString(cells_));
    loopsEdit_->SetText(LLF::ToString(loops_));
    fileEdit_->SetText(file_);
    idEdit_->SetText(list_->GetSelectedItem());
    const WString path = EditorFileDialog::CheckDataPath(file_);
    // A new entry's "Select image file" names no file yet: nothing to preview, nothing to report.
    LLF::Image* image = path.empty() || !LLF::OS_FileExists(path)
                            ? nullptr
                            : LLF::ImagesManager::GetInstance().LoadImage(
                                  path, u"EditorGameImagesDialog::PreviewImage", true);
    if (!image) {
        preview_->SetVisible(false);
        return;
    }
    previewImage_.reset(image);
    const LLF::Point size(int(image->GetWidth()), int(image->GetHeight()));
    // Cells and loops are raised to at least 1 before they reach the image.
    image->SetCells(unsigned(std::max(cells_, 1)));
    image->SetLoops(unsigned(std::max(loops_, 1)));
    preview_->SetVisible(true);
    preview_->SetImage(image);
    const float scale = PreviewScale(size, cells_, loops_, previewMax_);
    preview_->SetScale(LLF::PointF(scale, scale));
}

bool EditorGameImagesDialog::ReceiveMsg(const Message& msg) {
    const int changed = int(EditMsg::TextChanged);
    if (IsActive() && (IsFrom(msg, cellsEdit_, changed) || IsFrom(msg, loopsEdit_, changed))) {
        const WString text = static_cast<Edit*>(msg.GetSender())->GetText();
        // Empty text reads as 0, and only a positive value is taken; otherwise the preview stays
        // as it was but the message still counts as handled.
        const int value = text.empty() ? 0 : LLF::ToInt(text);
        if (value > 0) {
            (msg.GetSender() == cellsEdit_ ? cells_ : loops_) = value;
            RefreshPreview();
        }
        return true;
    }
    return EditorListDialog::ReceiveMsg(msg);
}

// ---------------------------------------------------------------------------------------------
// Sounds

EditorGameSoundsDialog::EditorGameSoundsDialog() {
    SetTypeName(u"editorgamesoundsdlg");
}

bool EditorGameSoundsDialog::IsValid() {
    const char* self = "EditorGameSoundsDialog";
    if (!Require<Label>(self, u"CaptionLabel", "Label") ||
        !(okButton_ = Require<Button>(self, u"OkButton", "Button")) ||
        !(updateButton_ = Require<Button>(self, u"UpdateButton", "Button")) ||
        !(addButton_ = Require<Button>(self, u"AddButton", "Button")) ||
        !(delButton_ = Require<Button>(self, u"DelButton", "Button")) ||
        !(list_ = Require<Listbox>(self, u"SoundsListbox", "Listbox")) ||
        !Require<Label>(self, u"SoundVolumeLabel", "Label") ||
        !Require<Label>(self, u"SoundIDLabel", "Label") ||
        !Require<Label>(self, u"SoundFileLabel", "Label") ||
        !(browseButton_ = Require<Button>(self, u"BrowseButton", "Button")) ||
        !(volumeEdit_ = Require<Edit>(self, u"VolumeEdit", "Edit")) ||
        !(loopedCheckbox_ = Require<Checkbox>(self, u"SoundLoopedCheckbox", "Checkbox")) ||
        !(idEdit_ = Require<Edit>(self, u"IDEdit", "Edit")) ||
        !(fileEdit_ = Require<Edit>(self, u"FileEdit", "Edit")))
        return false;
    ListenTo({okButton_, updateButton_, addButton_, delButton_, list_, browseButton_, volumeEdit_, idEdit_,
              fileEdit_});
    ShowGroup(WString());
    return Dialog::IsValid();
}

XmlDocEx* EditorGameSoundsDialog::Document() const {
    Game* game = GetGame();
    return game ? &game->GetSoundsConfig() : nullptr;
}

bool EditorGameSoundsDialog::Save() {
    return Editor::GetInstance().SaveSounds();
}

void EditorGameSoundsDialog::EnableFields(bool enable) {
    for (Edit* edit : {volumeEdit_, idEdit_})
        edit->SetEnabled(enable);
    loopedCheckbox_->SetEnabled(enable);
    browseButton_->SetEnabled(enable);
    updateButton_->SetEnabled(enable);
}

void EditorGameSoundsDialog::AddItem(const WString& id) {
    // A new sound gets a placeholder src, volume 100 and no looping.
    Editor::GetInstance().SetSound(group_, id, WString(), u"Select sound file", 100.0f, false);
}

void EditorGameSoundsDialog::ShowItem(LLF::XmlElement* item) {
    // A missing volume reads as 100 and a missing looped as false.
    volumeEdit_->SetText(LLF::ToString(item->GetAttribute(u"volume", 100.0f).GetFloat()));
    loopedCheckbox_->SetChecked(item->GetAttribute(u"looped", false).GetBool());
    fileEdit_->SetText(WString(item->GetAttribute(u"src", u"").GetValue()));
    idEdit_->SetText(list_->GetSelectedItem());
}

// Choosing a file only fills the file edit, which the base class does; sounds have no preview.
void EditorGameSoundsDialog::ShowFile(const WString&) {}

void EditorGameSoundsDialog::UpdateItem() {
    // The volume text is parsed when Update is pressed, and the checkbox state is written as
    // looped.
    Editor::GetInstance().SetSound(group_, list_->GetSelectedItem(), idEdit_->GetText(), fileEdit_->GetText(),
                                   LLF::ToFloat(volumeEdit_->GetText()), loopedCheckbox_->IsChecked());
}

void EditorGameSoundsDialog::Browse() {
    fileDialog_ = OpenChild<EditorFileDialog>(this, u"AudioFileDlg.xml");
}

} // namespace HLF
