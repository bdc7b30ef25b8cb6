#pragma once
// The base of every playable location: the hidden-object scene, the difference scene and the
// story scene. A scene is a control and a state machine; the top-level script creates it from a
// game-flow entry, names it "<episode>.<scene id>.<map name>", listens to it, calls SetFlowEntry
// and then Load(folder, false), and deletes it when the player has left it.
//
// Codes a scene sends to its listeners (SceneMsg): 10 ready (the background load finished and the
// control tree is built), 11 failed (the scene has been unloaded), 12 loading progress, 13 show
// the map, 14 show the main menu, 15 level complete.
//
// Threads: the main thread only; the asset loader's worker reports through messages.
#include "framework/core/Control.h"
#include "game/shell/GameFlow.h"

namespace RR {

enum class SceneMsg {
    Ready = 10,
    Failed = 11,
    Progress = 12,
    ShowMap = 13,
    ShowMenu = 14,
    LevelComplete = 15
};

class Scene : public HLF::Control {
    LLF_OBJECT(Scene, HLF::Control)
public:
    Scene();
    ~Scene() override;

    LLF::WString Dump() const override { return u"Scene: Name: " + GetName(); }

    // Copies the scene's game-flow entry; the script calls it before Load.
    virtual void SetFlowEntry(const GameSceneEntry& entry) { entry_ = entry; }
    const GameSceneEntry& GetFlowEntry() const { return entry_; }
    // Loads "scene.xml" from the folder and starts loading the scene's assets; with wait the
    // control tree is built before it returns, otherwise the scene reports code 10 (or 11) later.
    // False, with one log line, when the folder holds no usable scene.
    virtual bool Load(const LLF::WString& folder, bool wait);
    // The window is closing while the scene is shown: stop what runs and save the player's place
    // in the scene. The base saves nothing.
    virtual void OnGameClose() {}
    // Ends the level at once as if the player had won ("winlevel"); false for kinds without a
    // level to win (the base and stories).
    virtual bool CompleteLevel() { return false; }

    // Parts of the scene's name "<episode>.<scene id>.<map name>".
    LLF::WString GetEpisodeId() const;
    LLF::WString GetSceneId() const;
    LLF::WString GetMapName() const;

protected:
    GameSceneEntry entry_;
};

} // namespace RR
