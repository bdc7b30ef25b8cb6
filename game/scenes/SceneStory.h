#pragma once
// A story: a short scene that is only watched, played by the main menu between episodes. Its
// whole content (pictures, emitters, effects) comes from its "scene.xml"; the scene adds a timer.
// The "game"/"scene" element's "movieTime" (seconds, default 5) says how long it plays, counted
// from the moment the tree is built. Then the player's profile remembers the story as shown
// under the scene's name (the storyline id), and the listeners hear code 15.
//
// Clicks change nothing. Codes sent: 15 when the story is over; 13 and 14 when the map or
// main-menu states (2, 3) are entered.
#include "game/scenes/Scene.h"

#include <cstdint>

namespace HLF {
class Modifier;
}

namespace RR {

enum SceneStoryState {
    SCENESTORY_STATE_SHOWMAP = 2,
    SCENESTORY_STATE_SHOWMAINMENU = 3,
    SCENESTORY_STATE_COMPLETE = 5,
    SCENESTORY_STATE_COMPLETE2 = 6,
};

class SceneStory : public Scene {
    LLF_OBJECT(SceneStory, Scene)
public:
    static constexpr double kDefaultMovieSeconds = 5;

    SceneStory() = default;
    ~SceneStory() override;

    LLF::WString Dump() const override { return u"SceneStory: Name: " + GetName(); }
    void Update(uint32_t dt) override { Scene::Update(dt); }
    void DoState() override;
    bool Load(const LLF::WString& folder, bool wait) override { return Scene::Load(folder, wait); }
    void Unload() override;
    // The base tree, then the movie timer. False when the base fails.
    bool BuildObjectsTree() override;
    bool ReceiveMsg(const LLF::Message& msg) override;

    // The movie's length in ms (trunc("movieTime" x 1000)); 0 before the tree is built.
    uint32_t GetMovieTime() const { return movieMs_; }

private:
    HLF::Modifier* timer_ = nullptr;
    uint32_t movieMs_ = 0;
};

} // namespace RR
