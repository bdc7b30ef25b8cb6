/*
 * Plays a story scene that only runs for a set time. Once the base tree is built, a timer modifier
 * sized from the scene's movieTime starts with this scene as its receiver. When the timer
 * finishes, the scene marks the story as shown in the player's profile, then moves to a second
 * state that reports the level complete.
 */
#include "game/scenes/SceneStory.h"

#include "engine/core/Log.h"
#include "engine/xml/Conversions.h"
#include "framework/animation/Modifier.h"
#include "framework/app/Game.h"
#include "game/shell/GamePlayer.h"
#include "game/shell/ReefRunnerScript.h"

#include <cmath>

namespace RR {

using LLF::WString;

SceneStory::~SceneStory() {
    Unload();
}

void SceneStory::Unload() {
    // The pointer is dropped before the base unload, so ReceiveMsg and a later BuildObjectsTree no
    // longer match or delete this timer.
    timer_ = nullptr;
    Scene::Unload();
}

bool SceneStory::BuildObjectsTree() {
    if (!Scene::BuildObjectsTree())
        return false;
    double seconds = kDefaultMovieSeconds;
    if (LLF::XmlElement* scene = GetSceneElement())
        seconds = scene->GetAttribute(u"movieTime", WString(u"5")).GetDouble();
    // NaN, infinity, negative values and anything over an hour fall back to 5 s, with a warning;
    // for example "-1" or "7200" both give 5000 ms.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 3600) {
        LLF::Log::GetInstance().PrintLine(u"Warning: Story " + GetName() +
                                          u" has an unusable movieTime; it plays for 5 seconds.");
        seconds = kDefaultMovieSeconds;
    }
    // Fractions of a millisecond are cut off: "2.5" gives 2500 ms, and "1.0009" gives
    // trunc(1000.9) = 1000 ms.
    movieMs_ = uint32_t(std::trunc(seconds * 1000));
    // On a rebuild the old timer is deleted first, so only one timer can end the story.
    if (timer_)
        DeleteModifier(timer_);
    auto timer = std::make_unique<HLF::Modifier>();
    timer->SetDuration(movieMs_);
    timer->AddReceiver(this);
    timer_ = AddAndStartModifier(std::move(timer));
    if (HLF::Game* game = HLF::GetGame())
        game->SkipNextFrameTime();
    return true;
}

void SceneStory::DoState() {
    switch (GetState()) {
    case SCENE_STATE_READY:
        LogState("SceneStory", "SCENE_STATE_READY");
        Scene::DoState();
        break;
    case SCENESTORY_STATE_SHOWMAP:
        LogState("SceneStory", "SCENESTORY_STATE_SHOWMAP");
        SendSceneMsg(SceneMsg::ShowMap);
        break;
    case SCENESTORY_STATE_SHOWMAINMENU:
        LogState("SceneStory", "SCENESTORY_STATE_SHOWMAINMENU");
        SendSceneMsg(SceneMsg::ShowMenu);
        break;
    case SCENESTORY_STATE_COMPLETE:
        LogState("SceneStory", "SCENESTORY_STATE_COMPLETE");
        if (ReefRunnerScript* script = GetScript())
            script->GetPlayer().SetStoryShown(GetName());
        // The profile is updated before the next state sends the level-complete message, so
        // listeners already see the story as shown.
        CommitState(SCENESTORY_STATE_COMPLETE2, 0);
        break;
    case SCENESTORY_STATE_COMPLETE2:
        LogState("SceneStory", "SCENESTORY_STATE_COMPLETE2");
        SendSceneMsg(SceneMsg::LevelComplete);
        break;
    default:
        Scene::DoState();
    }
}

bool SceneStory::ReceiveMsg(const LLF::Message& msg) {
    // Every message from the timer is consumed here, finished or not, so the base never sees it.
    if (timer_ && msg.GetSender() == static_cast<LLF::MessageSender*>(timer_)) {
        if (msg.GetCode() == HLF::MODIFIER_MSG_FINISHED) {
            // Cleared before the state change, so a rebuild won't try to delete a timer that has
            // already ended.
            timer_ = nullptr;
            CommitState(SCENESTORY_STATE_COMPLETE, 0);
        }
        return true;
    }
    return Scene::ReceiveMsg(msg);
}

} // namespace RR
