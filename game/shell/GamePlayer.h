#pragma once
// The in-memory copy of one player profile's game progress: the place in the game line, the
// gold, the power-ups bought, the state of every scene, the stories already shown, the total
// play time and the hints taken. Load reads it from the current profile, Save writes it back and saves the
// profiles file; the other setters change only the copy until the next Save.
//
// Profile layout (paths relative to the profile element, every value text, numbers decimal):
//   save/player/stats             currentEpisode, currentScene, gameTime (ms), goldEarned (the
//                                 gold to spend), goldEarnedTotal, stats_unlockedpowerups,
//                                 hintsUsed (hints taken on this voyage; missing in older
//                                 profiles, which then read 0)
//   save/player/stats/storeitems  <power-up name>="<count>"
//   save/player/progress          storiesShown=",id1,id2"
//   save/player/progress/<episode> <scene>="<state>"   ("complete" marks a finished scene)
//   save/scenes/Scene__<episode>__<scene>   scene_progress (percent) and the scene's own state
//   save/tutorials                <tutorial id>="true"
#include "engine/core/Types.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace RR {

class GameFlow;
struct GameSceneEntry;

// Profile paths and attribute names shared with the scenes, the map and the store.
inline constexpr const char16_t* kPlayerStatsPath = u"save/player/stats";
inline constexpr const char16_t* kPlayerStoreItemsPath = u"save/player/stats/storeitems";
inline constexpr const char16_t* kPlayerProgressPath = u"save/player/progress";
inline constexpr const char16_t* kScenesSavePath = u"save/scenes";
inline constexpr const char16_t* kTutorialsSavePath = u"save/tutorials";
inline constexpr const char16_t* kUnlockedPowerupsAttr = u"stats_unlockedpowerups";
inline constexpr const char16_t* kSceneProgressAttr = u"scene_progress";
// The relaxed-mode choice among the player's settings (HLF::kPlayerSettingsPath).
inline constexpr const char16_t* kRelaxedModeAttr = u"relaxed";

// "save/scenes/Scene__<episode>__<scene>": where a scene keeps its own progress.
LLF::WString GetSceneSavePath(const LLF::WString& episode, const LLF::WString& scene);
// The same from a scene control's name "<episode>.<scene>.<map name>"; empty when the name has no
// "." (it names no scene).
LLF::WString GetSceneSavePathFromControlName(const LLF::WString& controlName);

// Looks a game string up by key (the game's GetStringVar).
using StringLookup = std::function<LLF::WString(const LLF::WString& key)>;
// A play time as the statistics show it: "1 hour 2 mins 5 secs" with the words taken from the
// game strings "dialog_levelcomplete_stats_time_hour(s)", "..._min(s)" and "..._sec(s)". Hours
// appear when not zero, minutes when they or the hours are not zero, seconds always. Negative
// times read as 0; a time above 0 and under one second is "dialog_levelcomplete_stats_time_undersec".
LLF::WString FormatPlayTime(int64_t ms, const StringLookup& lookup);
// The same with the running game's strings (the keys themselves when no game runs).
LLF::WString FormatPlayTime(int64_t ms);

// What the map does with one scene's marker, from the unlock lists of its game-flow entry.
struct SceneAccess {
    bool visible = false;  // every id in "showOnComplete" is complete
    bool playable = false; // visible, and every id in "enableOnComplete" is complete
    bool removed = false;  // "hideOnComplete" is not empty and every id in it is complete
};

class GamePlayer {
public:
    struct StoreItem {
        LLF::WString name;
        int32_t count = 0;
        bool operator==(const StoreItem&) const = default;
    };
    struct ProgressEntry {
        LLF::WString episode, scene, value;
    };

    // The game flow is needed by Load (the first episode), AdvanceEpisode and GetGameProgress; it
    // must outlive the player. Without one the game line counts as empty.
    explicit GamePlayer(const GameFlow* flow = nullptr) : flow_(flow) {}
    virtual ~GamePlayer() = default;

    void SetGameFlow(const GameFlow* flow) { flow_ = flow; }

    virtual int32_t GetGold() const { return gold_; }
    virtual int32_t GetGoldEarnedTotal() const { return goldEarnedTotal_; }
    virtual int64_t GetGameTime() const { return gameTime_; }
    virtual int32_t GetHintsUsed() const { return hintsUsed_; }
    virtual LLF::WString GetCurrentEpisode() const { return currentEpisode_; }
    virtual LLF::WString GetCurrentScene() const { return currentScene_; }
    // The episode whose map the player sees: the current one, or after the ending ("GAMEDONE")
    // the last episode of the game line, every scene of it finished. Empty without one.
    virtual LLF::WString GetMapEpisode() const;
    // A rise in gold also adds to the total earned (which stops at the int32 limit). Negative
    // values count as 0.
    virtual void SetGold(int32_t value);
    // Negative values count as 0.
    virtual void SetGameTime(int64_t ms);
    // One more hint taken (stops at the int32 limit); saved with the next Save.
    virtual void AddHintUsed();
    virtual void SetCurrentEpisode(const LLF::WString& id) { currentEpisode_ = id; }
    virtual void SetCurrentScene(const LLF::WString& id) { currentScene_ = id; }
    // When every scene of the current episode is complete, moves on to the next episode, or to
    // "GAMEDONE" after the last one. True when the episode changed.
    virtual bool AdvanceEpisode();
    // Forgets the game line position, the stories, the play time, the hints taken and every
    // scene's state (also the scenes' own saved state in the profile); gold and power-ups stay.
    virtual void ResetProgress();
    virtual bool GetProgress(const LLF::WString& episode, const LLF::WString& scene,
                             LLF::WString& value) const;
    // Updates or adds the entry and saves. Ids that cannot be stored in the profile are refused
    // with an error line (false).
    virtual bool SetProgress(const LLF::WString& episode, const LLF::WString& scene,
                             const LLF::WString& value);
    // True when that exact id was marked shown.
    virtual bool IsStoryShown(const LLF::WString& id) const;
    // Marks the story shown and saves; an empty id or one holding a comma is refused.
    virtual bool SetStoryShown(const LLF::WString& id);
    virtual std::vector<StoreItem> GetStoreItems() const { return storeItems_; }
    virtual bool GetStoreItemCount(const LLF::WString& name, int32_t& count) const;
    // Sets or appends the item. A name that is not a valid XML name is refused (false).
    virtual bool SetStoreItemCount(const LLF::WString& name, int32_t count);
    // Reads the current profile; with no profile everything stays at its initial value.
    virtual void Load();
    // Writes into the current profile and saves the profiles file. False when no profile is
    // selected or the file could not be written.
    virtual bool Save();

    // A scene counts as complete when its progress value contains "complete".
    bool IsSceneComplete(const LLF::WString& episode, const LLF::WString& scene) const;
    SceneAccess GetSceneAccess(const LLF::WString& episode, const GameSceneEntry& scene) const;
    // The whole game's completion in percent: the mean of every game-flow scene's
    // "scene_progress" (missing: 0, each held within 0..100); 0 when the game line has no scene.
    float GetGameProgress() const;
    const std::vector<ProgressEntry>& GetProgressEntries() const { return progress_; }
    const LLF::WString& GetStoriesShown() const { return storiesShown_; }

private:
    bool AllComplete(const LLF::WString& episode, const LLF::WStringList& ids) const;

    const GameFlow* flow_ = nullptr;
    int32_t goldEarnedTotal_ = 0;
    int32_t gold_ = 0;
    int64_t gameTime_ = 0;
    int32_t hintsUsed_ = 0;
    LLF::WString currentEpisode_;
    LLF::WString currentScene_;
    std::vector<StoreItem> storeItems_;
    LLF::WString storiesShown_;
    std::vector<ProgressEntry> progress_;
};

} // namespace RR
