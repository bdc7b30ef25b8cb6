#pragma once
// The editor's file chooser, a dialog inside the game (no system dialog): it lists the folders
// and files of the data folder (the working directory) and returns a path relative to it.
//
//   "filedlg"       GUI layout files (".xml")
//   "audiofiledlg"  sounds and music (".ogg", ".wav", ".mp3", ".flac")
//   "imagefiledlg"  pictures (".png", ".jpg", ".jpeg", ".bmp", ".gif", ".mng")
//
// Required children: "CaptionLabel" (Label), "FilesListbox" (Listbox), "NameEdit" (Edit); "OkButton"
// and "CancelButton" as for every dialog. The list shows "[ .. ]" (inside a folder), "[ name ]"
// for each folder that holds, at any depth, a file of the dialog's kind (so a build's own folders
// and other things that are no game data stay out of sight) and then those files, sorted by name;
// hidden entries (a name starting with ".") are left out. Selecting a file writes its path into
// "NameEdit"; a double click opens a folder or chooses a file. OK checks the path in "NameEdit"
// (a name may be typed for saving): an empty or absolute path, a ".." part, or a path that leads
// out of the data folder through a symbolic link is refused with a log line and the reason in the
// caption, and the dialog stays open.
//
// Threads: the main thread only.
#include "framework/dialogs/Dialog.h"

#include <filesystem>

namespace HLF {

class Edit;
class Label;
class Listbox;

class EditorFileDialog : public Dialog {
    LLF_OBJECT(EditorFileDialog, Dialog)
public:
    explicit EditorFileDialog(const LLF::WString& typeName = u"filedlg");
    ~EditorFileDialog() override;
    std::unique_ptr<Control> CreateDefault() const override {
        return std::make_unique<EditorFileDialog>(GetTypeName());
    }
    bool IsValid() override;
    bool ReceiveMsg(const LLF::Message& msg) override;
    void OnOk() override;

    // The path chosen with OK, relative to the data folder ("/" separated).
    const LLF::WString& GetChosenPath() const { return chosen_; }
    // The folder listed, relative to the data folder (empty: the data folder itself).
    const LLF::WString& GetFolder() const { return folder_; }
    // Lists `folder` (relative to the data folder); false (nothing changes) when it is refused.
    bool ShowFolder(const LLF::WString& folder);

    // `path` relative to the data folder when it stays inside it: not empty, not absolute, no ".."
    // part, and no symbolic link on the way that leads out. Otherwise empty, with the reason in
    // `why`.
    static LLF::WString CheckDataPath(const LLF::WString& path, LLF::WString* why = nullptr);

private:
    bool Accepts(const LLF::WString& file) const;
    // A file this dialog lists lies somewhere under `folder`.
    bool HoldsAccepted(const std::filesystem::path& folder) const;

    Label* caption_ = nullptr;
    Listbox* list_ = nullptr;
    Edit* nameEdit_ = nullptr;
    LLF::WString folder_;
    LLF::WString chosen_;
};

} // namespace HLF
