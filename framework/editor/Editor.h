#pragma once
// The in-game editor: the designer's tool the console's "editor" command opens. While it is open
// the root control's "GAME" layer is hidden and its "EDITOR" layer shown; on that layer live the
// main editor dialog (EditorMainDialog), the GUI layout editor and the list editors of the game
// strings, images and sounds (EditorDialogs.h). Every editor dialog is made by the control factory
// from a layout in the data folder's "editor/" folder, and every editor text is drawn with the
// editor's own font (the font value "##font_editor;"), which the console uses too.
//
// Lifecycle: not initialised -> Init (on the first Open, or when the console opens) loads the
// font, registers the editor dialogs' prototypes and puts the main dialog on the invisible
// "EDITOR" layer -> Open / Close -> Release (the game's shutdown; the layers and their dialogs are
// deleted by the game).
//
// Documents: the list editors change the game's strings, images and sounds documents in memory
// and write them at once. Every write is atomic (a temporary file renamed over the old one, which
// is kept as "<file>.bak"); a failed write logs an error line and shows it in a message box on the
// "EDITOR" layer, and the document in memory keeps the change.
//
// Threads: the main thread only.
#include "engine/core/Object.h"
#include "engine/core/Singleton.h"
#include "engine/core/Types.h"

#include <memory>

namespace LLF {
class Font;
} // namespace LLF

namespace HLF {

class Control;
class Dialog;
class EditorMainDialog;

class Editor : public LLF::Object, public LLF::Singleton<Editor> {
    LLF_OBJECT(Editor, LLF::Object)
public:
    ~Editor() override;

    virtual bool IsInitialised() const { return initialised_; }
    // The editor font (null until Init succeeded).
    virtual LLF::Font* GetFont() const { return font_; }
    virtual bool IsOpen() const { return open_; }
    // True at once when initialised. Loads the font as the console does (false when none loads),
    // registers the editor dialogs' prototypes and adds the main editor dialog to the "EDITOR"
    // layer (a missing layout is logged; the editor still opens).
    virtual bool Init();
    // Deletes the font and forgets the dialogs (the game deletes its layers).
    virtual void Release();
    // Shows the "EDITOR" layer and hides the "GAME" layer ("Opening editor..."); initialises first.
    virtual void Open();
    // The reverse ("Closing editor...").
    virtual void Close();

    // The var `name` of "game/vars" of the strings document: renamed to `newName` when that is
    // not empty, its "value" set; added when missing. Then the strings are saved. Returns what
    // the save did (false also when "game/vars" is missing).
    virtual bool SetString(const LLF::WString& name, const LLF::WString& value, const LLF::WString& newName);
    // Writes the strings document to "scripts/strings.xml", the file the game reads it from.
    virtual bool SaveStrings();
    // The "image" `id` of the asset group `group` of the images document: renamed to `newId`
    // when that is not empty, its "src", "cells" and "loops" set; added when missing. An id that
    // is not a valid XML name has its other characters mapped to "_" (with a log line); an id
    // with nothing left is refused. Then the images are saved; returns what the save did.
    virtual bool SetImage(const LLF::WString& group, const LLF::WString& id, const LLF::WString& newId,
                          const LLF::WString& file, const LLF::WString& cells, const LLF::WString& loops);
    virtual bool SaveImages();
    // As SetImage for the "sound" elements of the sounds document ("src", "volume", "looped").
    virtual bool SetSound(const LLF::WString& group, const LLF::WString& id, const LLF::WString& newId,
                          const LLF::WString& file, float volume, bool looped);
    virtual bool SaveSounds();

    // The main editor dialog on the "EDITOR" layer (null before Init or when its layout failed).
    EditorMainDialog* GetMainDialog() const { return mainDialog_; }

    // The editor layout "editor/<file>" made by the control factory; null (logged) when the file
    // is missing or the factory refuses it.
    static std::unique_ptr<Control> CreateLayout(const LLF::WString& file);
    // Writes `text` as UTF-8 to `path` atomically, keeping the old file as "<path>.bak". A failure
    // logs "Error: Editor: can't save <what> to <path>." and shows it on the "EDITOR" layer.
    static bool SaveText(const LLF::WString& path, const LLF::WString& text, const LLF::WString& what);
    // A message box with `text` and an Ok button on the "EDITOR" layer (nothing without a game).
    static void ShowMessage(const LLF::WString& text);
    // `id` as an XML name: characters that may not stand in a name become "_" (logged with
    // `what`). Empty when nothing usable is left.
    static LLF::WString ToXmlName(const LLF::WString& id, const LLF::WString& what);

private:
    friend class LLF::Singleton<Editor>;
    Editor() = default;
    void RegisterPrototypes();

    bool open_ = false;
    bool initialised_ = false;
    LLF::Font* font_ = nullptr;
    EditorMainDialog* mainDialog_ = nullptr;
};

} // namespace HLF
