#pragma once
// What the developer console needs from the running game. The game object implements it and hands
// it to Console::SetHost; without a host the console cannot be opened and the commands that need
// the game say so in the log.
#include "engine/core/Types.h"

#include <vector>

namespace LLF {
class Font;
class XmlElement;
} // namespace LLF

namespace HLF {

// One control of the tree, as "dumptree" prints it.
struct ConsoleTreeNode {
    LLF::WString name;
    bool visible = true;
    LLF::PointF position;
    std::vector<LLF::WString> modifiers; // type names of the attached modifiers
    std::vector<LLF::WString> effects;   // names of the attached effects
    std::vector<ConsoleTreeNode> children;
};

class IConsoleHost {
public:
    virtual ~IConsoleHost() = default;

    // The game configuration document's root (its "config/game" element holds "enableConsole"),
    // or null.
    virtual const LLF::XmlElement* GetGameConfigRoot() const = 0;
    // Switches between windowed and full-screen presentation.
    virtual void SetWindowed(bool windowed) = 0;
    // The children of the root control ("GAME" and "EDITOR"), with their subtrees.
    virtual std::vector<ConsoleTreeNode> GetControlTree() const = 0;

    // The in-game editor. The console initialises it before it first opens.
    virtual bool IsEditorInitialised() const { return true; }
    virtual bool InitEditor() { return true; }
    virtual void OpenEditor() {}
    virtual void CloseEditor() {}

    // The font the console should draw with, owned by the game; null lets the console find one.
    virtual LLF::Font* GetConsoleFont() { return nullptr; }
};

} // namespace HLF
