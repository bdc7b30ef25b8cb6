/*
 * Keeps the player's game state in members and mirrors it to the player's profile through
 * HLF::Player: current episode and scene, play time, gold, hints, store items, shown stories and
 * per-scene progress values. Load resets every field, reads the profile and, when a GameFlow is
 * set, repairs the current episode against it. Save writes everything back, rebuilding the
 * progress subtree from progress_. SetProgress and SetStoryShown save at once; the other setters
 * change memory only until the next Save. Scene access and episode advancing are derived from the
 * progress values and the flow's unlock lists.
 */
#include "game/shell/GamePlayer.h"

#include "engine/core/Log.h"
#include "engine/core/Strings.h"
#include "engine/xml/XmlDoc.h"
#include "framework/app/Game.h"
#include "framework/core/Player.h"
#include "game/shell/GameFlow.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace RR {

using LLF::WString;

namespace {

// Upper bound at which the counters stop growing instead of overflowing.
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

std::string U8(const WString& s) {
    return LLF::ToUtf8(s);
}

// Gives an empty text when the profile has no such variable.
WString ReadText(const HLF::Player& p, const WString& path, const char16_t* name) {
    WString v;
    return p.GetVar(path, name, v) ? v : WString();
}

// Whole items of a ",a,b" list.
bool ListHas(const WString& list, const WString& id) {
    // Compares whole items only. For ",intro,end" the items are "", "intro" and "end", so "end" is
    // found and "en" is not. The empty first item, which comes from the leading comma, is never
    // matched because IsStoryShown refuses an empty id.
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(u',', start);
        if (comma == WString::npos)
            comma = list.size();
        if (LLF::WStringView(list).substr(start, comma - start) == id)
            return true;
        start = comma + 1;
    }
    return false;
}

} // namespace

// For episode "episode_1" and scene "harbour", this gives kScenesSavePath +
// "/Scene__episode_1__harbour".
WString GetSceneSavePath(const WString& episode, const WString& scene) {
    return WString(kScenesSavePath) + u"/Scene__" + episode + u"__" + scene;
}

// For "episode_1.harbour.button", the episode is "episode_1" and the scene is "harbour". Without a
// second dot, the scene is everything after the first dot. Without any dot, the result is empty.
WString GetSceneSavePathFromControlName(const WString& controlName) {
    const size_t first = controlName.find(u'.');
    if (first == WString::npos)
        return WString();
    const size_t second = controlName.find(u'.', first + 1);
    const WString scene =
        controlName.substr(first + 1, second == WString::npos ? WString::npos : second - first - 1);
    return GetSceneSavePath(controlName.substr(0, first), scene);
}

WString FormatPlayTime(int64_t ms, const StringLookup& lookup) {
    // A quick find is not "0 seconds".
    if (ms > 0 && ms < 1000)
        return lookup(u"dialog_levelcomplete_stats_time_undersec");
    // Whole seconds in integers: a float loses seconds once a game passes a few hours.
    const int64_t total = std::max<int64_t>(ms, 0) / 1000;
    // For 3,725,400 ms, total is 3725 s, giving hours 1, minutes 62 - 60 = 2 and seconds 5. Zero
    // and negative times give "0" with the seconds text.
    const int64_t hours = total / 3600;
    const int64_t minutes = total / 60 - 60 * hours;
    const int64_t seconds = total % 60;
    WString text;
    if (hours != 0)
        text += LLF::ToString(static_cast<long long>(hours)) + u" " +
                lookup(hours == 1 ? u"dialog_levelcomplete_stats_time_hour"
                                  : u"dialog_levelcomplete_stats_time_hours") +
                u" ";
    // Minutes are shown whenever hours are, even when they are 0, as in "1 hour 0 mins 5 secs".
    if (minutes != 0 || hours != 0)
        text += LLF::ToString(static_cast<long long>(minutes)) + u" " +
                lookup(minutes == 1 ? u"dialog_levelcomplete_stats_time_min"
                                    : u"dialog_levelcomplete_stats_time_mins") +
                u" ";
    text += LLF::ToString(static_cast<long long>(seconds)) + u" " +
            lookup(seconds == 1 ? u"dialog_levelcomplete_stats_time_sec"
                                : u"dialog_levelcomplete_stats_time_secs");
    return text;
}

WString FormatPlayTime(int64_t ms) {
    return FormatPlayTime(ms, [](const WString& key) {
        // Without a game, the keys themselves appear in the text.
        const HLF::Game* game = HLF::GetGame();
        return game ? game->GetStringVar(key) : key;
    });
}

void GamePlayer::SetGold(int32_t value) {
    // Only a rise adds to goldEarnedTotal, so spending never lowers it. For example, going from
    // 100 to 150 adds 50. Both values are non-negative here, so value - gold_ cannot overflow.
    value = std::max(value, 0);
    if (value > gold_) {
        const int32_t rise = value - gold_;
        goldEarnedTotal_ = goldEarnedTotal_ > kInt32Max - rise ? kInt32Max : goldEarnedTotal_ + rise;
    }
    gold_ = value;
}

void GamePlayer::SetGameTime(int64_t ms) {
    gameTime_ = std::max<int64_t>(ms, 0);
}

void GamePlayer::AddHintUsed() {
    if (hintsUsed_ < kInt32Max)
        ++hintsUsed_;
}

WString GamePlayer::GetMapEpisode() const {
    if (currentEpisode_ == kGameDoneEpisode)
        return flow_ && !flow_->GetEpisodes().empty() ? flow_->GetEpisodes().back().id : WString();
    return currentEpisode_;
}

bool GamePlayer::AdvanceEpisode() {
    // Advances only when every scene of the current episode is complete, and from the last episode
    // it moves to the reserved done id. An episode without scenes advances at once. It returns
    // false for an unknown current episode and does not save.
    if (currentEpisode_ == kGameDoneEpisode || !flow_)
        return false;
    const auto& episodes = flow_->GetEpisodes();
    for (size_t i = 0; i < episodes.size(); ++i) {
        if (episodes[i].id != currentEpisode_)
            continue;
        for (const GameSceneEntry& s : episodes[i].scenes)
            if (!IsSceneComplete(currentEpisode_, s.id))
                return false;
        currentEpisode_ = i + 1 < episodes.size() ? episodes[i + 1].id : WString(kGameDoneEpisode);
        return true;
    }
    return false;
}

// Gold, goldEarnedTotal and store items survive a reset. Nothing is saved here, so the stats in
// the profile stay as they were until the next Save.
void GamePlayer::ResetProgress() {
    currentEpisode_.clear();
    currentScene_.clear();
    storiesShown_.clear();
    gameTime_ = 0;
    hintsUsed_ = 0;
    HLF::Player player(u"");
    if (player.GetProfileElement())
        player.DelChildNodes(kScenesSavePath);
    progress_.clear();
}

bool GamePlayer::GetProgress(const WString& episode, const WString& scene, WString& value) const {
    for (const ProgressEntry& e : progress_)
        if (e.episode == episode && e.scene == scene) {
            value = e.value;
            return true;
        }
    return false;
}

bool GamePlayer::SetProgress(const WString& episode, const WString& scene, const WString& value) {
    // Both ids become element and attribute names of the profile when Save writes progress_.
    if (!LLF::IsValidXmlName(episode) || !LLF::IsValidXmlName(scene)) {
        LLF::Log::GetInstance().Print(
            "Error: GamePlayer::SetProgress - \"%s\" / \"%s\" can't be stored in a profile.",
            U8(episode).c_str(), U8(scene).c_str());
        return false;
    }
    auto it = std::find_if(progress_.begin(), progress_.end(),
                           [&](const ProgressEntry& e) { return e.episode == episode && e.scene == scene; });
    if (it != progress_.end())
        it->value = value;
    else
        progress_.push_back({episode, scene, value});
    Save();
    return true;
}

bool GamePlayer::IsStoryShown(const WString& id) const {
    return !id.empty() && ListHas(storiesShown_, id);
}

bool GamePlayer::SetStoryShown(const WString& id) {
    // The shown stories are stored as one comma-separated list, so a comma would split the id.
    if (id.empty() || id.find(u',') != WString::npos) {
        LLF::Log::GetInstance().Print("Error: GamePlayer::SetStoryShown - story id \"%s\" can't be stored.",
                                      U8(id).c_str());
        return false;
    }
    if (!IsStoryShown(id))
        storiesShown_ += u"," + id;
    // Saves even when the story was already marked as shown.
    Save();
    return true;
}

bool GamePlayer::GetStoreItemCount(const WString& name, int32_t& count) const {
    for (const StoreItem& item : storeItems_)
        if (item.name == name) {
            count = item.count;
            return true;
        }
    return false;
}

// Memory only, with no Save. Load passes every profile item through here, so an item with an
// invalid name is logged and dropped.
bool GamePlayer::SetStoreItemCount(const WString& name, int32_t count) {
    if (!LLF::IsValidXmlName(name)) {
        LLF::Log::GetInstance().Print(
            "Error: GamePlayer::SetStoreItemCount - \"%s\" is not a valid item name.", U8(name).c_str());
        return false;
    }
    for (StoreItem& item : storeItems_)
        if (item.name == name) {
            item.count = count;
            return true;
        }
    storeItems_.push_back({name, count});
    return true;
}

void GamePlayer::Load() {
    // Everything is reset first, so without a profile the player starts fresh.
    currentEpisode_.clear();
    currentScene_.clear();
    gameTime_ = 0;
    hintsUsed_ = 0;
    gold_ = 0;
    goldEarnedTotal_ = 0;
    storeItems_.clear();
    storiesShown_.clear();
    progress_.clear();

    HLF::Player player(u"");
    if (!player.GetProfileElement())
        return;
    const WString stats = kPlayerStatsPath;
    currentEpisode_ = ReadText(player, stats, u"currentEpisode");
    currentScene_ = ReadText(player, stats, u"currentScene");
    gameTime_ = std::max<long long>(LLF::ToInt64(ReadText(player, stats, u"gameTime")), 0);
    gold_ = std::max(LLF::ToInt(ReadText(player, stats, u"goldEarned")), 0);
    goldEarnedTotal_ = std::max(LLF::ToInt(ReadText(player, stats, u"goldEarnedTotal")), 0);
    hintsUsed_ = std::max(LLF::ToInt(ReadText(player, stats, u"hintsUsed")), 0);

    // Each attribute under the store items path is one item, and negative counts become 0.
    for (const WString& name : player.GetPathAttributes(kPlayerStoreItemsPath))
        SetStoreItemCount(name,
                          std::max(LLF::ToInt(ReadText(player, kPlayerStoreItemsPath, name.c_str())), 0));

    const WString progressPath = kPlayerProgressPath;
    if (const LLF::XmlElement* progress = player.GetProfileElement()->FindElement(progressPath)) {
        // Each child element of the progress path is an episode, and each of its attributes is one
        // scene's progress value.
        for (const LLF::XmlElement* episode : progress->Children()) {
            if (episode->IsComment())
                continue;
            for (const LLF::XmlAttribute* a : episode->Attributes()) {
                // A doubled attribute: the first one counts, as it did when it was written.
                WString ignored;
                if (!GetProgress(WString(episode->GetName()), WString(a->GetName()), ignored))
                    progress_.push_back(
                        {WString(episode->GetName()), WString(a->GetName()), WString(a->GetValue())});
            }
        }
    }
    storiesShown_ = ReadText(player, progressPath, u"storiesShown");

    // Without a flow, the saved current episode stays unchecked.
    if (!flow_ || flow_->GetEpisodes().empty())
        return;
    if (currentEpisode_.empty()) {
        currentEpisode_ = flow_->GetEpisodes().front().id;
    } else if (currentEpisode_ != kGameDoneEpisode && !flow_->FindEpisode(currentEpisode_)) {
        // The saved place names an episode the game no longer has: start again from the first
        // episode the player has not finished.
        LLF::Log::GetInstance().Print(
            "Warning: Player's current episode \"%s\" is not in the game flow; going back to the first "
            "unfinished episode.",
            U8(currentEpisode_).c_str());
        currentEpisode_ = flow_->GetEpisodes().front().id;
        // Walks forward while each episode is fully complete. For episodes e1, e2 and e3 with only
        // e1 complete, it stops at e2. It may end at the done id.
        while (AdvanceEpisode()) {
        }
    }
}

bool GamePlayer::Save() {
    HLF::Player player(u"");
    if (!player.GetProfileElement())
        return false;
    const WString stats = kPlayerStatsPath;
    player.SetVar(stats, u"currentEpisode", currentEpisode_);
    player.SetVar(stats, u"currentScene", currentScene_);
    player.SetVar(stats, u"gameTime", LLF::ToString(static_cast<long long>(gameTime_)));
    player.SetVar(stats, u"goldEarned", LLF::ToString(gold_));
    player.SetVar(stats, u"goldEarnedTotal", LLF::ToString(goldEarnedTotal_));
    player.SetVar(stats, u"hintsUsed", LLF::ToString(hintsUsed_));
    for (const StoreItem& item : storeItems_)
        player.SetVar(kPlayerStoreItemsPath, item.name, LLF::ToString(item.count));
    const WString progressPath = kPlayerProgressPath;
    // The progress children are removed before rewriting, so entries no longer in progress_ also
    // disappear from the profile.
    player.DelChildNodes(progressPath);
    for (const ProgressEntry& e : progress_)
        player.SetVar(progressPath + u"/" + e.episode, e.scene, e.value);
    player.SetVar(progressPath, u"storiesShown", storiesShown_);
    // Returns false when there is no profile element, otherwise whatever the profile's own save
    // reports.
    return player.Save();
}

bool GamePlayer::IsSceneComplete(const WString& episode, const WString& scene) const {
    WString value;
    // The value counts as complete when it contains "complete" anywhere, so "minigame_complete"
    // also counts.
    return GetProgress(episode, scene, value) && value.find(u"complete") != WString::npos;
}

// An empty list gives true, so a scene with no conditions is visible and playable.
bool GamePlayer::AllComplete(const WString& episode, const LLF::WStringList& ids) const {
    return std::all_of(ids.begin(), ids.end(),
                       [&](const WString& id) { return IsSceneComplete(episode, id); });
}

SceneAccess GamePlayer::GetSceneAccess(const WString& episode, const GameSceneEntry& scene) const {
    SceneAccess access;
    access.visible = AllComplete(episode, scene.showOnComplete);
    access.playable = access.visible && AllComplete(episode, scene.enableOnComplete);
    // The emptiness check is needed because AllComplete of an empty list is true and would remove
    // every scene without a hide list.
    access.removed = !scene.hideOnComplete.empty() && AllComplete(episode, scene.hideOnComplete);
    return access;
}

// Reads the percentage stored under each scene's save path, not progress_. A missing value counts
// as 0, a non-finite value is skipped and the rest are clamped to 0..100. With four scenes holding
// 100, 50 and two missing values, the result is 1.5 / 4 * 100 = 37.5.
float GamePlayer::GetGameProgress() const {
    if (!flow_ || flow_->GetSceneCount() == 0)
        return 0.0f;
    HLF::Player player(u"");
    if (!player.GetProfileElement())
        return 0.0f;
    double sum = 0;
    for (const GameEpisode& episode : flow_->GetEpisodes())
        for (const GameSceneEntry& scene : episode.scenes) {
            WString value;
            if (!player.GetVar(GetSceneSavePath(episode.id, scene.id), kSceneProgressAttr, value))
                continue;
            const float percent = LLF::ToFloat(value);
            if (std::isfinite(percent))
                sum += std::clamp(percent, 0.0f, 100.0f) / 100.0;
        }
    return static_cast<float>(sum / static_cast<double>(flow_->GetSceneCount()) * 100.0);
}

} // namespace RR
