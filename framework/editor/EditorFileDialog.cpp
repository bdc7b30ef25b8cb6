/*
 * Lets the editor pick a file below the working directory, here called the data folder. ShowFolder
 * fills the listbox with one folder's subfolders and matching files. ReceiveMsg turns list clicks
 * into a path in the name edit or into a change of folder. OnOk accepts the edit's text only when
 * CheckDataPath keeps it inside the data folder. The dialog's type name picks the extension set
 * that Accepts checks, and HoldsAccepted hides folders holding no such file at any depth. IsValid
 * must run first: it binds the three children and lists the top folder, and the shown folder lives
 * in folder_ and the accepted path in chosen_.
 */
#include "framework/editor/EditorFileDialog.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/xml/Conversions.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/Edit.h"
#include "framework/widgets/Label.h"
#include "framework/widgets/Listbox.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace HLF {

using LLF::Message;
using LLF::WString;
namespace fs = std::filesystem;

namespace {

// Entry for the parent folder. ReceiveMsg compares a double-clicked item with it before the
// bracket test, which it would also pass.
constexpr char16_t kUp[] = u"[ .. ]";

fs::path ToPath(const WString& text) {
    return fs::path(LLF::ToUtf8(text));
}

// True when `path` (canonical) is `root` or below it.
bool IsInside(const fs::path& path, const fs::path& root) {
    // Walks both paths element by element in step, and any root element that `path` lacks or
    // differs in gives false. Root "/data" against "/data/img/a.png" ends after root's elements
    // with true, while "/dat/x" fails at the second element.
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p)
        if (p == path.end() || *p != *r)
            return false;
    return true;
}

// Takes the text by value, so the caller's string is unchanged; each UTF-16 unit is lowered on its
// own.
WString Lower(WString text) {
    for (char16_t& c : text)
        c = LLF::ToLowerChar(c);
    return text;
}

} // namespace

EditorFileDialog::EditorFileDialog(const WString& typeName) {
    SetTypeName(typeName);
}

EditorFileDialog::~EditorFileDialog() = default;

// Each refusal writes its reason through `why` when given and returns an empty string, so callers
// test the result for emptiness. The textual checks come first and need no disk access; only a
// path passing them is resolved.
WString EditorFileDialog::CheckDataPath(const WString& path, WString* why) {
    auto refuse = [why](const WString& reason) {
        if (why)
            *why = reason;
        return WString();
    };
    if (path.empty())
        return refuse(u"no file is chosen");
    const fs::path p = ToPath(path);
    // On POSIX systems a backslash is an ordinary name character, so a leading one is refused
    // explicitly rather than left to fs::path.
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory() || path[0] == u'\\')
        return refuse(u"the path is absolute");
    // Any ".." part is refused, even one that would stay inside, such as "a/../b.png", so the
    // result never depends on how ".." resolves.
    for (const fs::path& part : p)
        if (part == "..")
            return refuse(u"the path leaves the data folder");
    // weakly_canonical follows symbolic links through the existing part of the path and keeps the
    // rest as written. A save name that does not exist yet, such as "levels/new.xml", still
    // passes, while a link inside the folder that points elsewhere resolves outside root and is
    // refused.
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(fs::current_path(ec), ec);
    const fs::path full = fs::weakly_canonical(root / p, ec);
    if (ec || !IsInside(full, root))
        return refuse(u"the path leads out of the data folder");
    // Returns the normalised form with "/" separators: "img//a.png" or "img/./a.png" becomes
    // "img/a.png".
    return LLF::FromUtf8(p.lexically_normal().generic_string());
}

bool EditorFileDialog::IsValid() {
    const char* self = "EditorFileDialog";
    // The children are bound in order, and the first missing one ends validation with false before
    // anything is listed.
    if (!(caption_ = Require<Label>(self, u"CaptionLabel", "Label")) ||
        !(list_ = Require<Listbox>(self, u"FilesListbox", "Listbox")) ||
        !(nameEdit_ = Require<Edit>(self, u"NameEdit", "Edit")))
        return false;
    // List messages now reach ReceiveMsg, and an empty folder lists the data folder itself.
    ListenTo({list_});
    ShowFolder(WString());
    return Dialog::IsValid();
}

// "imagefiledlg" picks the image set and "audiofiledlg" the sound set; any other type name gets
// layouts. The name is lowered first, so "Hero.PNG" matches ".png". The strict size test rejects a
// name that is only the extension, such as ".png".
bool EditorFileDialog::Accepts(const WString& file) const {
    static const std::vector<WString> images{u".png", u".jpg", u".jpeg", u".bmp", u".gif", u".mng"};
    static const std::vector<WString> sounds{u".ogg", u".wav", u".mp3", u".flac"};
    static const std::vector<WString> layouts{u".xml"};
    const std::vector<WString>& kinds = GetTypeName() == u"imagefiledlg"   ? images
                                        : GetTypeName() == u"audiofiledlg" ? sounds
                                                                           : layouts;
    const WString name = Lower(file);
    return std::any_of(kinds.begin(), kinds.end(), [&](const WString& ext) {
        return name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
    });
}

bool EditorFileDialog::HoldsAccepted(const fs::path& folder) const {
    std::error_code ec;
    // Walks the whole subtree and skips unreadable folders; any other iteration error ends the
    // walk with false. A hidden file never counts, but a hidden folder's contents are still
    // searched.
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        const WString name = LLF::FromUtf8(it->path().filename().string());
        if (!name.starts_with(u".") && !it->is_directory(ec) && Accepts(name))
            return true;
    }
    return false;
}

// An empty folder stands for the data folder and skips CheckDataPath. Both lists are complete
// before list_ is touched, so on any failure folder_ and the shown list stay as they were.
bool EditorFileDialog::ShowFolder(const WString& folder) {
    WString checked;
    if (!folder.empty()) {
        WString why;
        checked = CheckDataPath(folder, &why);
        if (checked.empty()) {
            LLF::Log::GetInstance().PrintLine(u"Error: EditorFileDialog: can't open the folder " + folder +
                                              u": " + why + u".");
            return false;
        }
    }
    std::error_code ec;
    const fs::path dir = checked.empty() ? fs::current_path(ec) : fs::current_path(ec) / ToPath(checked);
    std::vector<WString> folders, files;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const WString name = LLF::FromUtf8(it->path().filename().string());
        const WString relative = checked.empty() ? name : checked + u"/" + name;
        // Each entry is checked again as a relative path, so a symbolic link inside the folder
        // that leads out of it is not shown.
        if (CheckDataPath(relative).empty())
            continue; // a link that leads out of the data folder
        if (name.starts_with(u"."))
            continue; // hidden
        // A folder is shown only when HoldsAccepted finds a matching file somewhere below it,
        // which walks its whole subtree once for each listed folder.
        if (it->is_directory(ec)) {
            if (HoldsAccepted(it->path()))
                folders.push_back(name);
        } else if (Accepts(name)) {
            files.push_back(name);
        }
    }
    // The error code is shared with is_directory, so a failed type query also ends the listing as
    // a failure.
    if (ec) {
        LLF::Log::GetInstance().PrintLine(u"Error: EditorFileDialog: can't list the folder " + folder + u".");
        return false;
    }
    // Folders are listed before files, each group sorted with WString's own ordering.
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    folder_ = checked;
    list_->ClearItems();
    // The up entry appears only below the data folder, so the list never climbs above it.
    if (!folder_.empty())
        list_->AddItem(kUp);
    for (const WString& f : folders)
        list_->AddItem(u"[ " + f + u" ]");
    for (const WString& f : files)
        list_->AddItem(f);
    return true;
}

bool EditorFileDialog::ReceiveMsg(const Message& msg) {
    // A negative index means nothing is selected, which gives an empty entry that neither branch
    // acts on.
    if (list_ && msg.GetSender() == list_) {
        const int index = list_->GetSelectedIndex();
        const WString entry = index >= 0 ? list_->GetSelectedItem() : WString();
        const bool isFolder = entry.size() >= 4 && entry.front() == u'[' && entry.back() == u']';
        if (msg.GetCode() == int(ListboxMsg::SelectionChanged) && !entry.empty() && !isFolder) {
            // A single selection of a file only fills the edit with its relative path; folder
            // entries and the up entry leave the edit alone.
            nameEdit_->SetText(folder_.empty() ? entry : folder_ + u"/" + entry);
        } else if (msg.GetCode() == int(ListboxMsg::DoubleClick) && !entry.empty()) {
            if (entry == kUp) {
                // Cuts the last "/" part: "img/ui" becomes "img", and "img" becomes empty, which
                // is the data folder.
                const size_t slash = folder_.rfind(u'/');
                ShowFolder(slash == WString::npos ? WString() : folder_.substr(0, slash));
            } else if (isFolder) {
                // Strips the "[ " and " ]" that ShowFolder added: "[ ui ]" has six characters, so
                // substr(2, 2) gives "ui".
                const WString name = entry.substr(2, entry.size() - 4);
                ShowFolder(folder_.empty() ? name : folder_ + u"/" + name);
            } else {
                // A double click on a file goes through the same check as the OK button.
                OnOk();
            }
        }
        // Every message from the list is consumed here.
        return true;
    }
    return Dialog::ReceiveMsg(msg);
}

void EditorFileDialog::OnOk() {
    WString why;
    // Without a name edit the empty text is refused as "no file is chosen".
    const WString path = CheckDataPath(nameEdit_ ? nameEdit_->GetText() : WString(), &why);
    if (path.empty()) {
        LLF::Log::GetInstance().PrintLine(u"Error: EditorFileDialog: the file \"" +
                                          (nameEdit_ ? nameEdit_->GetText() : WString()) +
                                          u"\" is refused: " + why + u".");
        if (caption_)
            caption_->SetText(u"Refused: " + why + u".");
        return;
    }
    // Only an accepted path reaches Dialog::OnOk, so a refusal leaves the dialog open and chosen_
    // unchanged.
    chosen_ = path;
    Dialog::OnOk();
}

} // namespace HLF
