#pragma once
// What controls need from the game application: the styles document, forgetting a control that
// goes away, the delete-later queue, hover/drag/popup state, random numbers and the player
// profiles. The game installs itself with SetGameServices at start-up; until then (and in tests)
// a BasicGameServices answers.
#include "engine/core/Message.h"
#include "engine/core/Types.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace LLF {
class XmlDoc;
class XmlElement;
class Font;
} // namespace LLF

namespace HLF {

class Control;
class XmlDocEx;

// Controls that must not be deleted at once (they are sending a message or updating): they are
// unlinked by their owner and deleted when the queue is flushed, at the start of the next frame.
class DeleteLaterQueue {
public:
    DeleteLaterQueue() = default;
    DeleteLaterQueue(const DeleteLaterQueue&) = delete;
    DeleteLaterQueue& operator=(const DeleteLaterQueue&) = delete;
    ~DeleteLaterQueue();
    void Push(std::unique_ptr<Control> control);
    // Deletes everything queued (also what the deletions queue meanwhile).
    void Flush();
    size_t GetCount() const { return queue_.size(); }

private:
    std::vector<std::unique_ptr<Control>> queue_;
};

class IGameServices {
public:
    virtual ~IGameServices() = default;

    // The styles document ("game" -> "styles" -> style elements); null when there is none.
    virtual const LLF::XmlDoc* GetStylesDoc() const = 0;
    // Called by every control's destructor: drop hover, drag and popup references to it.
    virtual void ForgetControl(Control* control) = 0;
    // Takes a control that was unlinked from the tree and deletes it when the queue is flushed.
    virtual void DeleteLater(std::unique_ptr<Control> control) = 0;
    // The game calls this at the start of every frame.
    virtual void FlushDeleteLater() = 0;
    // The process-wide generator: 0 to 32767.
    virtual int Random() = 0;
    virtual void SeedRandom(uint32_t seed) = 0;
    // True for the main window's input messages (mouse and keys).
    virtual bool IsInputMessage(const LLF::Message& msg) const = 0;
    // The window's client size, for controls without a parent.
    virtual LLF::Point GetClientSize() const = 0;
    // Hover and drag state the game keeps.
    virtual Control* GetMouseOverControl() const = 0;
    virtual LLF::PointF GetMousePos() const = 0;
    // The open popup menu; a new one closes the old one.
    virtual void SetPopup(Control* popup) = 0;
    virtual Control* GetPopup() const = 0;
    // The in-game editor: whether it is open (workspace elements then show and drag whatever
    // their flags say) and its own font (null when the editor is not available).
    virtual bool IsEditorOpen() const = 0;
    virtual LLF::Font* GetEditorFont() const = 0;
    // Player profiles: the "profile" element of that name (null when none), the current one,
    // and writing configuration and profiles to disk.
    virtual LLF::XmlElement* FindProfile(const LLF::WString& name) = 0;
    virtual LLF::XmlElement* GetCurrentProfileElement() = 0;
    // The selected player's name; empty when no player is selected (a normal state).
    virtual const LLF::WString& GetCurrentProfileName() const = 0;
    [[nodiscard]] virtual bool SaveConfig() = 0;
};

// The installed services, or the built-in BasicGameServices when none is installed.
IGameServices& GameServices();
// Installs the game's services (null goes back to the built-in ones). The game removes itself
// before it is destroyed.
void SetGameServices(IGameServices* services);

// A float in [a, b] from the process-wide generator: a + r / 32767 * (b - a).
float RandomFloat(float a, float b);

// A self-contained implementation: styles and profiles held in its own documents, a delete-later
// queue, a seedable generator, no window. Used by tests and tools, and until the game installs
// itself.
class BasicGameServices : public IGameServices {
public:
    BasicGameServices();
    ~BasicGameServices() override;

    const LLF::XmlDoc* GetStylesDoc() const override;
    void ForgetControl(Control* control) override;
    void DeleteLater(std::unique_ptr<Control> control) override;
    void FlushDeleteLater() override { deleteLater_.Flush(); }
    int Random() override;
    void SeedRandom(uint32_t seed) override { seed_ = seed; }
    bool IsInputMessage(const LLF::Message& msg) const override;
    LLF::Point GetClientSize() const override { return clientSize_; }
    Control* GetMouseOverControl() const override { return mouseOver_; }
    LLF::PointF GetMousePos() const override { return mousePos_; }
    void SetPopup(Control* popup) override { popup_ = popup; }
    Control* GetPopup() const override { return popup_; }
    bool IsEditorOpen() const override { return editorOpen_; }
    LLF::Font* GetEditorFont() const override { return editorFont_; }
    LLF::XmlElement* FindProfile(const LLF::WString& name) override;
    LLF::XmlElement* GetCurrentProfileElement() override;
    const LLF::WString& GetCurrentProfileName() const override { return currentProfile_; }
    [[nodiscard]] bool SaveConfig() override;

    // Set-up for tests and tools.
    XmlDocEx& GetStyles() { return *styles_; }
    XmlDocEx& GetProfiles() { return *profiles_; }
    // The sender whose messages count as input (the main window by default).
    void SetInputSender(const LLF::MessageSender* sender) { inputSender_ = sender; }
    void SetClientSize(LLF::Point size) { clientSize_ = size; }
    void SetMouseOverControl(Control* control) { mouseOver_ = control; }
    void SetMousePos(LLF::PointF pos) { mousePos_ = pos; }
    void SetEditorOpen(bool open) { editorOpen_ = open; }
    void SetEditorFont(LLF::Font* font) { editorFont_ = font; }
    void SetCurrentProfile(const LLF::WString& name) { currentProfile_ = name; }
    // Where SaveConfig writes the profiles (nothing is written while empty).
    void SetProfilesPath(const LLF::WString& path) { profilesPath_ = path; }
    size_t GetDeleteLaterCount() const { return deleteLater_.GetCount(); }
    // While recording, the controls passed to ForgetControl are kept (tests look at them).
    void RecordForgotten(bool on) {
        recordForgotten_ = on;
        forgotten_.clear();
    }
    const std::vector<Control*>& GetForgotten() const { return forgotten_; }

private:
    std::unique_ptr<XmlDocEx> styles_;
    std::unique_ptr<XmlDocEx> profiles_;
    DeleteLaterQueue deleteLater_;
    uint32_t seed_ = 1;
    const LLF::MessageSender* inputSender_ = nullptr; // null: the main window
    LLF::Point clientSize_{800, 600};
    Control* mouseOver_ = nullptr;
    LLF::PointF mousePos_{-1, -1};
    Control* popup_ = nullptr;
    bool editorOpen_ = false;
    LLF::Font* editorFont_ = nullptr;
    LLF::WString currentProfile_;
    LLF::WString profilesPath_;
    bool recordForgotten_ = false;
    std::vector<Control*> forgotten_;
};

} // namespace HLF
