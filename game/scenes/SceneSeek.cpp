/*
 * Runs a hidden-object scene: a search list groups the findable objects that share a text, shown
 * as text entries or as silhouettes, and clicks on the picture find listed objects or pick up gold
 * coins. BuildObjectsTree builds the UI and applies the modes, then restores the saved list and
 * statuses or draws a fresh list. A find goes through MarkFound, which appends the found mark to
 * the object's status, to UpdateListEntry, which relabels or dims the entry and requests the
 * mini-game state once every listed object is found. DoState drives the states from there to level
 * complete, and SaveProgress writes the list, the statuses and a progress percentage back to the
 * profile.
 */
#include "game/scenes/SceneSeek.h"

#include "engine/core/Log.h"
#include "engine/graphics/Image.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundSystem.h"
#include "engine/xml/Conversions.h"
#include "framework/animation/Effect.h"
#include "framework/animation/Modifier.h"
#include "framework/animation/Modifiers.h"
#include "framework/animation/TimeWarp.h"
#include "framework/app/Game.h"
#include "framework/core/ControlFactory.h"
#include "framework/core/GameServices.h"
#include "framework/core/ImageProperty.h"
#include "framework/core/Player.h"
#include "framework/core/TextProperty.h"
#include "framework/dialogs/Dialog.h"
#include "framework/particles/EmitRegion.h"
#include "framework/particles/Emitter.h"
#include "framework/widgets/Button.h"
#include "game/shell/GamePlayer.h"
#include "game/shell/ReefRunnerScript.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <sstream>
#include <type_traits>
#include <utility>

namespace RR {

using HLF::Control;
using LLF::WString;

namespace {

// The effects file passed to every Effect this scene starts.
constexpr const char16_t* kEffectsFile = u"scripts/effects.xml";
constexpr const char16_t* kUiFile = u"scripts/game/sceneseek_ui.xml";
// Appended to an object's status when it is found; LoadProgress treats any saved status containing
// "found" as a find.
constexpr const char16_t* kFoundMark = u"_found_";
// Alpha of a list entry whose group is fully found, about a tenth of opaque (24 of 255).
constexpr uint8_t kDoneEntryAlpha = 24;

void Log(const WString& line) {
    LLF::Log::GetInstance().PrintLine(line);
}

// Does nothing for a null control or one without a text property, since the cast then yields null.
void SetText(Control* control, const WString& text) {
    if (auto* property = dynamic_cast<HLF::TextProperty*>(control))
        property->SetText(text);
}

// Objects of these types never count as finds or as wrong-click targets.
bool IsScenery(const SceneObject& object) {
    return object.type == u"staticobj" || object.type == u"background";
}

// Gold coins are excluded as well: a click picks them up, but they never join the search list.
bool IsFindable(const SceneObject& object) {
    return !IsScenery(object) && object.type != u"gold";
}

// Null when there is no game or no current profile, so callers skip all profile reads and writes.
std::unique_ptr<HLF::Player> Profile() {
    HLF::Game* game = HLF::GetGame();
    if (!game || !game->GetCurrentProfileElement())
        return nullptr;
    return std::make_unique<HLF::Player>(u"");
}

// The value weight of a findable object: its type as a decimal number, 0 when it is none.
double Weight(const WString& type) {
    // A type that does not start with a number reads as 0 ("vase" gives 0), and parsing stops at
    // the first non-numeric character, so "2.5x" gives 2.5.
    std::istringstream in(LLF::ToUtf8(type));
    double value = 0;
    if (!(in >> value) || !std::isfinite(value))
        return 0;
    return value;
}

// A fader over `ms` on its own: mode FADEOUT raises the alpha 0 -> 255, FADEIN lowers it.
} // namespace

// Unload called here runs SceneSeek's own version, because a virtual call made in a destructor
// does not reach further derived classes.
SceneSeek::~SceneSeek() {
    // The modifiers and particles of the children report to this scene: they go first.
    Unload();
}

// Builds the key from "object_" plus the name with only ASCII capitals lowered, and falls back to
// the raw name when the game or the string is missing. With name "Shell" and left 3 the key is
// "object_shell" and the text is the localized word followed by "(3)"; with left 1 or 0 there is
// no count.
WString SceneSeek::ListEntryText(const WString& name, size_t left) {
    WString key = u"object_";
    for (char16_t c : name)
        key += (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
    HLF::Game* game = HLF::GetGame();
    const WString shown = game ? game->GetStringVarOr(key, name) : name;
    return shown + (left > 1 ? u"(" + LLF::ToString(unsigned(left)) + u")" : WString());
}

// Pads single digits to two: 3 gives "sceneseek_ui_itemname_03" and 12 gives
// "sceneseek_ui_itemname_12". Callers pass the group index plus one, so group 0 is entry "_01".
WString SceneSeek::ItemControlName(size_t index) {
    return u"sceneseek_ui_itemname_" + WString(index < 10 ? u"0" : u"") + LLF::ToString(unsigned(index));
}

// Null until the UI holder has been created, and null again after Unload.
Control* SceneSeek::GetUiControl(const WString& name) const {
    if (!ui_)
        return nullptr;
    return ui_->GetName() == name ? ui_ : FindSceneControl(name, ui_);
}

bool SceneSeek::IsSilhouetteMode() const {
    return mode_.find(u"silhouette") != WString::npos;
}

// Silhouette mode keeps its entries in the image boxes, other modes in the text list; the 0-based
// group index maps to the 1-based control name.
Control* SceneSeek::FindGroupControl(size_t index) const {
    Control* list =
        GetUiControl(IsSilhouetteMode() ? u"sceneseek_ui_itemsimgboxes" : u"sceneseek_ui_itemstextlist");
    return list ? FindSceneControl(ItemControlName(index + 1), list) : nullptr;
}

Control* SceneSeek::GetListEntryControl(size_t index) const {
    return FindGroupControl(index);
}

// A linear scan over the groups; the first group naming the id wins, and -1 means the id is not
// listed.
int SceneSeek::FindGroup(const WString& id) const {
    for (size_t i = 0; i < searchList_.size(); ++i)
        if (std::find(searchList_[i].ids.begin(), searchList_[i].ids.end(), id) != searchList_[i].ids.end())
            return int(i);
    return -1;
}

// -- loading

bool SceneSeek::Load(const WString& folder, bool wait) {
    return Scene::Load(folder, wait);
}

void SceneSeek::Unload() {
    // The power-up's pictures and timers report to this scene: they go before the tree does.
    FinishPowerup(true);
    // The boxes stop showing the silhouettes before the silhouettes are freed.
    for (Control* box : silhouetteBoxes_)
        if (auto* picture = dynamic_cast<HLF::ImageProperty*>(box))
            picture->SetImage(nullptr);
    silhouetteBoxes_.clear();
    spotlight_ = nullptr;
    // The cached controls live in the tree, so they are dropped before the base unloads it.
    ui_ = black_ = mapButton_ = menuButton_ = hintButton_ = powerupsButton_ = nullptr;
    powerupsDialog_ = storeDialog_ = miniGame_ = hintParticles_ = nullptr;
    hintTimer_ = nullptr;
    Scene::Unload();
    // Released only after the base, once the boxes above have let go of them.
    silhouettes_.clear();
}

bool SceneSeek::BuildObjectsTree() {
    if (!Scene::BuildObjectsTree())
        return false;

    // The overlay is created before the UI, which is then added after it.
    AddPenaltyOverlay();

    ui_ = nullptr;
    // A missing UI file or holder is only logged: every later lookup through GetUiControl then
    // returns null, and the scene runs without those controls.
    if (std::unique_ptr<Control> ui =
            HLF::ControlFactory::GetInstance().CreateFromFile(kUiFile, u"game", u"SceneSeek_UIHolder"))
        ui_ = AddChild(std::move(ui));
    else
        Log(u"Error: Can't create SceneSeek_UIHolder from " + WString(kUiFile) + u".");
    mapButton_ = GetUiControl(u"sceneseek_ui_button_map");
    menuButton_ = GetUiControl(u"sceneseek_ui_button_menu");
    hintButton_ = GetUiControl(u"sceneseek_ui_button_hint");
    powerupsButton_ = GetUiControl(u"sceneseek_ui_bottom_powerbtn");
    // Registering as receiver routes these buttons' clicks to ReceiveMsg.
    for (Control* button : {mapButton_, menuButton_, hintButton_, powerupsButton_})
        if (button)
            button->AddReceiver(this);

    // Modes are substrings of the flow entry's mode, so several can combine, for example spotlight
    // with blackandwhite.
    mode_ = entry_.mode;
    if (mode_.find(u"spotlight") != WString::npos)
        CreateSpotlight();
    if (mode_.find(u"blackandwhite") != WString::npos)
        MakeGreyscale();

    ShowSceneRibbon();
    // The shown LoadProgress always returns true; a false result would abort the build.
    if (!LoadProgress())
        return false;
    // A restored list wins, so a fresh shuffled list is drawn only on a first visit, on a replay,
    // or when the saved list named nothing this scene has.
    if (searchList_.empty())
        BuildSearchList();
    // Silhouettes need the final list, so they come after it.
    if (IsSilhouetteMode())
        ShowSilhouettes();

    StartHintRecharge();

    HLF::Game* game = HLF::GetGame();
    const WString levelWord = game ? game->GetStringVar(u"sceneseek_label_levelnum") : WString();
    // Two lines: the map name, then the localized level word followed by the entry's number in the
    // episode, for example "<map name>\n<word>4" for number 4.
    SetText(GetUiControl(u"sceneseek_ui_ribbon_top_name"),
            GetMapName() + u"\n" + levelWord + LLF::ToString(entry_.numberInEpisode));
    RefreshPowerupsButton();
    RefreshGoldLabel();
    SkipNextFrame();
    return true;
}

// Distinct texts of findable objects are collected in first-appearance order, shuffled, capped at
// kMaxGroups, and each kept text gathers the ids carrying it. Objects a and b with text "Shell"
// and c with text "Star" give groups Shell{a, b} and Star{c}, labelled "Shell(2)" and "Star";
// silhouette mode keeps only a in Shell.
void SceneSeek::BuildSearchList() {
    const std::vector<SceneObject>& objects = GetObjects();
    std::vector<WString> candidates;
    for (const SceneObject& object : objects)
        if (IsFindable(object) &&
            std::find(candidates.begin(), candidates.end(), object.text) == candidates.end())
            candidates.push_back(object.text);
    // Fisher-Yates on the game's generator (a seeded game repeats its lists).
    for (size_t i = candidates.size(); i > 1; --i) {
        // j lies in [0, i-1]; the conversion to unsigned keeps a negative random value usable as
        // an index.
        const size_t j = size_t(unsigned(HLF::GameServices().Random())) % i;
        std::swap(candidates[i - 1], candidates[j]);
    }

    searchList_.clear();
    const bool silhouette = IsSilhouetteMode();
    for (const WString& text : candidates) {
        // Texts beyond the cap are never listed, so their objects do not count towards completion.
        if (searchList_.size() >= kMaxGroups)
            break;
        SearchGroup group{text, {}};
        for (const SceneObject& object : objects) {
            if (!IsFindable(object) || object.text != text)
                continue;
            group.ids.push_back(object.id);
            if (silhouette)
                break;
        }
        searchList_.push_back(std::move(group));
    }
    for (size_t i = 0; i < searchList_.size(); ++i) {
        const SearchGroup& group = searchList_[i];
        // The labels are always written into the text list, whatever the mode.
        Control* label = GetUiControl(u"sceneseek_ui_itemstextlist");
        label = label ? FindSceneControl(ItemControlName(i + 1), label) : nullptr;
        SetText(label, ListEntryText(group.text, group.ids.size()));
    }
}

bool SceneSeek::IsInSearchList(const WString& id) const {
    return FindGroup(id) >= 0;
}

// A listed id with no object counts as unfound, and an empty list counts as everything found.
bool SceneSeek::IsEverythingFound() const {
    for (const SearchGroup& group : searchList_)
        for (const WString& id : group.ids) {
            const SceneObject* object = const_cast<SceneSeek*>(this)->GetObject(id);
            if (!object || !object->IsFound())
                return false;
        }
    return true;
}

// -- saving

bool SceneSeek::LoadProgress() {
    // A replay starts afresh: a new list, every object and coin to find again.
    std::unique_ptr<HLF::Player> profile = IsReplay() ? nullptr : Profile();
    const WString path = GetSavePath();
    WString stored;
    // The stored list is comma-separated ids regrouped by object text: "a,b,c" with a and b
    // "Shell" and c "Star" rebuilds Shell{a, b} and Star{c}. Ids the scene lacks are logged and
    // dropped.
    if (profile && profile->GetVar(path, u"searchList", stored) && !stored.empty()) {
        searchList_.clear();
        size_t start = 0;
        // The bound "<=" lets the last piece be read even without a trailing comma; empty pieces
        // such as the middle of "a,,b" are skipped.
        while (start <= stored.size()) {
            size_t end = stored.find(u',', start);
            if (end == WString::npos)
                end = stored.size();
            const WString id = stored.substr(start, end - start);
            start = end + 1;
            if (id.empty())
                continue;
            const SceneObject* object = GetObject(id);
            if (!object) {
                Log(u"Warning: The saved search list names " + id +
                    u", which the scene does not have; dropped.");
                continue;
            }
            auto group = std::find_if(searchList_.begin(), searchList_.end(),
                                      [&](const SearchGroup& g) { return g.text == object->text; });
            if (group == searchList_.end())
                searchList_.push_back(SearchGroup{object->text, {id}});
            else
                group->ids.push_back(id);
        }
        // Every rebuilt group was created with an id, so front() exists; entries are written
        // instantly, without fades.
        for (const SearchGroup& group : searchList_)
            UpdateListEntry(group.ids.front(), true);
    }
    if (profile) {
        for (const SceneObject& object : GetObjects()) {
            WString status;
            // Every object is checked, gold included, so coins already picked up stay gone.
            if (!profile->GetVar(path, object.id, status) || status.find(u"found") == WString::npos)
                continue;
            const WString id = object.id;
            // Instant and not quiet: the object is hidden at once and its entry refreshed, which
            // may already request completion.
            MarkFound(id, true, false);
            if (SceneObject* record = GetObject(id))
                record->status = status;
        }
        ReadLevelStats(*profile, path, u"stats_hintsUsed", hintsUsed_);
    }
    // The wrong-click timing counts from the level time as it stands after the restore.
    lastWrongClickTime_ = levelTime_;
    return true;
}

// Without a profile nothing is written, not even the player's record.
void SceneSeek::SaveProgress() {
    std::unique_ptr<HLF::Player> profile = Profile();
    if (!profile)
        return;
    const WString path = GetSavePath();
    WriteLevelStats(*profile, path, u"stats_hintsUsed", hintsUsed_);
    // A replay leaves the finished scene's list, objects and completion as they were.
    if (!IsReplay()) {
        WString ids;
        for (const SearchGroup& group : searchList_)
            for (const WString& id : group.ids)
                ids += (ids.empty() ? u"" : u",") + id;
        profile->SetVar(path, u"searchList", ids);
        // found counts every non-gold found object in the scene, while items counts only the
        // listed ids.
        size_t found = 0, items = 0;
        for (const SceneObject& object : GetObjects()) {
            if (!object.status.empty())
                profile->SetVar(path, object.id, object.status);
            if (object.IsFound() && object.type != u"gold")
                ++found;
        }
        for (const SearchGroup& group : searchList_)
            items += group.ids.size();

        const bool hasMiniGame = !entry_.miniGame.empty();
        const float done = float(found + (miniGameWon_ ? 1 : 0));
        const float total = float(items + (hasMiniGame ? 1 : 0));
        // With 8 listed ids, 6 found and a mini-game named but not won, progress is 6 / 9 * 100,
        // which the stream writes as "66.6667" at its default precision; with no items and no
        // mini-game it is 0.
        const float progress = total > 0 ? 100.0f * done / total : 0.0f;
        std::ostringstream text;
        text << progress;
        profile->SetVar(path, kSceneProgressAttr, LLF::FromUtf8(text.str()));
    }

    // The player's record (gold, time) and the profiles file go to disk together.
    if (ReefRunnerScript* script = GetScript()) {
        if (!script->GetPlayer().Save())
            Log(u"Error: The player's progress could not be saved.");
    } else if (HLF::Game* game = HLF::GetGame(); game && !game->SaveConfig()) {
        Log(u"Error: The player's progress could not be saved.");
    }
}

// The power-up is ended before the save.
void SceneSeek::OnGameClose() {
    EndPowerup();
    SaveProgress();
}

bool SceneSeek::CompleteLevel() {
    EndPowerup();
    // Unfound objects are hidden instantly and quietly, so no per-object list update runs here;
    // the entries are refreshed once afterwards.
    for (const SearchGroup& group : searchList_)
        for (const WString& id : group.ids)
            if (const SceneObject* object = GetObject(id); object && !object->IsFound())
                MarkFound(id, true, true);
    // Asked for first: the mini-game the last find asks for is then passed over.
    RequestCompletion(SCENESEEK_STATE_LEVELCOMPLETE, 0);
    for (const SearchGroup& group : searchList_)
        if (!group.ids.empty())
            UpdateListEntry(group.ids.front(), true);
    return true;
}

// The item count is the number of listed ids, not the number of groups.
SceneLevelStats SceneSeek::GetLevelStats() const {
    int64_t items = 0;
    for (const SearchGroup& group : searchList_)
        items += int64_t(group.ids.size());
    return MakeLevelStats(hintsUsed_, items);
}

// -- play

void SceneSeek::Update(uint32_t dt) {
    // The level time and its label advance before the base update.
    CountLevelTime(dt, GetUiControl(u"sceneseek_ui_yellowline_time"));
    Scene::Update(dt);
    // The timed power-ups find and end on their timers (which have just moved on), whether or
    // not the mouse moves.
    if (GetState() == SCENE_STATE_READY && powerupActive_ &&
        (activeItem_.type == u"lightray" || activeItem_.type == u"hintquake" ||
         activeItem_.type == u"darkhelp")) {
        HLF::Game* game = HLF::GetGame();
        TrackPowerup(game ? game->GetMousePos() : LLF::PointF(-1, -1));
    }
}

void SceneSeek::DoState() {
    switch (GetState()) {
    case SCENE_STATE_READY:
        LogState("SceneSeek", "SCENE_STATE_READY");
        EnterReadyState(IsEverythingFound());
        // The goal tips show only once for each scene object, not on every return to the ready
        // state.
        if (!goalShown_) {
            ShowTutorial(IsSilhouetteMode() ? u"SeekSceneSilhouetteGoal" : u"SeekSceneGoal");
            // The gold tip joins the goal tip only for flow entries past the second.
            if (entry_.ordinal > 2)
                ShowTutorial(u"GoldItems");
            if (mode_.find(u"spotlight") != WString::npos)
                ShowTutorial(u"SpotlightMode");
            goalShown_ = true;
        }
        RefreshPowerupsButton();
        // A visit that left everything found (the leave came before the mini-game) ends now.
        if (IsEverythingFound())
            RequestCompletion(SCENESEEK_STATE_STARTMINIGAME, 1500);
        Scene::DoState();
        break;
    case SCENESEEK_STATE_SHOWMAP:
        LogState("SceneSeek", "SCENESEEK_STATE_SHOWMAP");
        EndPowerup();
        EnterLeaveState(true);
        break;
    case SCENESEEK_STATE_SHOWMAINMENU:
        LogState("SceneSeek", "SCENESEEK_STATE_SHOWMAINMENU");
        EndPowerup();
        EnterLeaveState(false);
        break;
    case SCENESEEK_STATE_INGAMEMENU:
        LogState("SceneSeek", "SCENESEEK_STATE_INGAMEMENU");
        ShowInGameMenu();
        break;
    case SCENESEEK_STATE_RESUME:
        // A tip over the level-complete dialog: back to the dialog, not to play.
        if (GetLevelCompleteDialog()) {
            SetUiEnabled(false);
            SetStateDirectly(SCENESEEK_STATE_LEVELCOMPLETE);
            break;
        }
        // Back to play without entering the ready state again.
        SetStateDirectly(SCENE_STATE_READY);
        RefreshPowerupsButton();
        break;
    case SCENESEEK_STATE_CLOSEPOWERUPSDLG:
        LogState("SceneSeek", "SCENESEEK_STATE_CLOSEPOWERUPSDLG");
        // When the dialog closed itself, ReceiveMsg has already cleared the pointer, so only the
        // resume and the pending tip remain.
        if (powerupsDialog_) {
            Control::Dispose(std::exchange(powerupsDialog_, nullptr));
            SetUiEnabled(true);
        }
        // The return to play comes 50 ms later through the resume state.
        SetState(SCENESEEK_STATE_RESUME, 50);
        ShowPendingTip();
        break;
    case SCENESEEK_STATE_STARTMINIGAME:
        LogState("SceneSeek", "SCENESEEK_STATE_STARTMINIGAME");
        // Without a mini-game that can start, the level completes at once.
        if (!StartMiniGame())
            RequestCompletion(SCENESEEK_STATE_LEVELCOMPLETE, 0);
        break;
    case SCENESEEK_STATE_LEVELCOMPLETE:
        LogState("SceneSeek", "SCENESEEK_STATE_LEVELCOMPLETE");
        CompleteLevelBookkeeping();
        break;
    case SCENESEEK_STATE_LEVELCOMPLETE2:
        LogState("SceneSeek", "SCENESEEK_STATE_LEVELCOMPLETE2");
        EnterLevelCompleteEnd();
        break;
    // Paused holds still: nothing runs until another state is set.
    case SCENESEEK_STATE_PAUSED:
        break;
    default:
        Scene::DoState();
    }
}

bool SceneSeek::HandleSceneInput(const std::vector<Control*>& hits, int code, LLF::PointF point) {
    if (code == LLF::MSG_MOUSE_MOVE) {
        if (GetState() == SCENE_STATE_READY) {
            // Centres the spotlight cell on the pointer: a 200 x 200 cell at scale 1.5 under point
            // (300, 300) is placed at (150, 150).
            if (auto* light = dynamic_cast<HLF::ImageProperty*>(spotlight_); light && light->GetImage()) {
                const LLF::PointF scale = spotlight_->GetScale();
                const LLF::Image* image = light->GetImage();
                spotlight_->SetPos(point.x - float(image->GetCellWidth()) * scale.x * 0.5f,
                                   point.y - float(image->GetCellHeight()) * scale.y * 0.5f);
            }
            TrackPowerup(point);
        }
        // Every input is reported as handled, whether or not it did anything.
        return true;
    }
    if (code != LLF::MSG_MOUSE_UP)
        return true;
    // Clicks are ignored outside the ready state and while the power-ups dialog, the penalty
    // overlay or a mini-game is shown.
    if (GetState() != SCENE_STATE_READY || powerupsDialog_ || (black_ && black_->IsVisible()) || miniGame_)
        return true;
    // Only points with x in 12..603 and y in 12..588 are game clicks; clicks outside are dropped
    // without counting as wrong.
    if (point.x < 12 || point.x > 603 || point.y < 12 || point.y > 588)
        return true;

    // Hits are tried in order, and the first unfound listed object or coin ends the search.
    for (Control* control : hits) {
        SceneObject* object = GetObject(control->GetName());
        if (!object || IsScenery(*object) || object->IsFound())
            continue;
        const WString id = object->id;
        if (object->type == u"gold") {
            // A coin's text holds its value. The burst point is the object's centre moved 11 left
            // at its bottom edge: at (100, 50) with dims 40 x 30 it is (109, 80).
            const int32_t coins = LLF::ToInt(object->text);
            const LLF::PointF pos = control->GetPos();
            const LLF::PointF at(pos.x + float(object->dims.x / 2) - 11, pos.y + float(object->dims.y));
            // Quiet, because coins show the coin burst from AddCoins instead of the found
            // particles and have no list entry.
            MarkFound(id, false, true);
            AddCoins(coins, true, at);
            ShowTutorial(u"GoldItems");
            return true;
        }
        // A findable object left off the list is skipped; if nothing else qualifies, the click
        // counts as wrong.
        if (!IsInSearchList(id))
            continue;
        const double weight = Weight(object->type);
        EndPowerup();
        MarkFound(id, false, false);
        // The reward is the type's weight times 7.5, truncated: type "2" pays 15, type "3" pays
        // 22, and a non-numeric type pays 0.
        AddCoins(int32_t(std::trunc(weight * 1.5 * 5)), false, {0, 0});
        PlaySoundIfAny(u"correct_object_clicked");
        NoteFind();
        return true;
    }
    // Reached when no hit was an unfound listed object or coin, scenery and found objects
    // included.
    OnWrongClick(point, levelTime_, u"SeekSceneWrongMove");
    return true;
}

void SceneSeek::MarkFound(const WString& id, bool instant, bool quiet) {
    Control* control = FindSceneControl(id);
    SceneObject* object = GetObject(id);
    // With the control or the record missing, nothing is marked and the status is left as it was.
    if (!control || !object) {
        Log(u"Warning: Can't create found effect for control with ID: " + id);
        return;
    }
    // Brought to the front so the fading object draws over its neighbours.
    control->BringToFront();
    object->status += kFoundMark;
    const LLF::PointF size(float(object->dims.x), float(object->dims.y));
    if (instant) {
        control->SetAlpha(0);
    } else {
        if (!quiet) {
            if (std::unique_ptr<HLF::Emitter> burst = MakeParticles(u"SeekSceneFound")) {
                // The ring spans from the larger dimension minus 5 out to it: dims 60 x 40 give a
                // 55..60 ring.
                const float outer = std::max(size.x, size.y);
                HLF::EmitRegion* ring = HLF::EmitRegion::Create(u"circle");
                if (ring && ring->Parse(FoundRingRegion(outer - 5, outer)))
                    burst->SetEmitRegion(ring);
                else
                    delete ring;
                const LLF::PointF pos = control->GetPos();
                burst->SetPos(LLF::PointF(pos.x + size.x * 0.5f, pos.y + size.y * 0.5f));
                burst->Start();
                burst->AddAndStartEffect(
                    std::make_unique<HLF::Effect>(kEffectsFile, u"SeekSceneFoundPSEffect", nullptr, 0));
                if (Control* parent = control->GetParent())
                    parent->AddChild(std::move(burst));
            }
        }
        // Centring the transform makes the found effect act about the object's middle.
        control->SetTransformCenter(LLF::PointF(size.x * 0.5f, size.y * 0.5f));
        control->AddAndStartEffect(
            std::make_unique<HLF::Effect>(kEffectsFile, u"SeekSceneFoundObjEffect", nullptr, 0));
        SkipNextFrame();
    }
    // Quiet finds skip the list update, so their callers refresh entries themselves when they need
    // to.
    if (!quiet)
        UpdateListEntry(id, instant);
}

void SceneSeek::UpdateListEntry(const WString& id, bool instant) {
    const int index = FindGroup(id);
    if (index >= 0) {
        const SearchGroup& group = searchList_[size_t(index)];
        size_t left = 0;
        // Missing objects count as left, matching IsEverythingFound.
        for (const WString& member : group.ids)
            if (const SceneObject* object = GetObject(member); !object || !object->IsFound())
                ++left;
        Control* entry = FindGroupControl(size_t(index));
        if (entry && !IsSilhouetteMode())
            SetText(entry, ListEntryText(group.text, left));
        // A finished group's entry dims, at once when instant or from 255 to 24 over one second.
        if (entry && left == 0) {
            if (instant) {
                entry->SetAlpha(kDoneEntryAlpha);
            } else {
                auto dim = MakeFader(HLF::FadeType::FADETO, 1000);
                dim->SetFadeFromTo(255, kDoneEntryAlpha);
                entry->AddAndStartModifier(std::move(dim));
            }
        }
    }
    // Counts non-gold found objects across the whole scene, listed or not; past four of them the
    // gold tip is shown.
    size_t found = 0;
    for (const SceneObject& object : GetObjects())
        if (object.IsFound() && object.type != u"gold")
            ++found;
    if (found > 4)
        ShowTutorial(u"GoldItems");
    // Only a live find celebrates; restores and CompleteLevel pass instant and stay silent.
    if (!instant && IsEverythingFound())
        CelebrateSceneCleared();
    // Instant updates also request the mini-game state, so a restore with everything found still
    // moves on 1.5 s later.
    if (IsEverythingFound())
        RequestCompletion(SCENESEEK_STATE_STARTMINIGAME, 1500);
}

void SceneSeek::AddCoins(int32_t amount, bool burst, LLF::PointF point) {
    if (GetScript()) {
        // Gold changes only when a script exists, and particles show only when it actually rose:
        // 10 before and 25 after scale the emitter by 15.
        const auto [before, after] = ChangeGold(amount);
        if (amount > 0 && after > before) {
            AddCoinParticles(GetUiControl(u"sceneseek_ui_panel_bottom"), after - before, nullptr);
            if (burst)
                AddCoinParticles(this, after - before, &point);
            PlaySoundIfAny(u"coins_fall");
        }
    }
    // The earned counter takes the full requested amount, even without a script or when the gold
    // did not rise.
    AddGoldEarned(amount);
}

void SceneSeek::AddCoinParticles(Control* parent, int32_t difference, const LLF::PointF* at) {
    if (!parent)
        return;
    std::unique_ptr<HLF::Emitter> coins = MakeParticles(u"SeekSceneCoinsAdded");
    if (!coins)
        return;
    // The emit rate grows with the coins added, so larger gains shower more coins.
    coins->SetEmitRate(coins->GetEmitRate() * float(difference));
    if (at)
        coins->SetPos(*at);
    coins->Start();
    parent->AddChild(std::move(coins));
}

void SceneSeek::SetGoldLabel(const WString& text) {
    SetText(GetUiControl(u"sceneseek_ui_bottom_goldcoins"), text);
}

// While a coin counter runs it owns the label, so the label is left alone; with no script the
// label shows 0.
void SceneSeek::RefreshGoldLabel() {
    if (coinCounter_)
        return;
    ReefRunnerScript* script = GetScript();
    SetGoldLabel(LLF::ToString(script ? script->GetPlayer().GetGold() : 0));
}

void SceneSeek::ApplyUiEnabled(bool enabled) {
    for (Control* button : {mapButton_, menuButton_, powerupsButton_})
        if (button)
            button->SetEnabled(enabled);
    if (hintButton_)
        hintButton_->SetEnabled(enabled && !hintTimer_);
    RefreshPowerupsButton();
}

void SceneSeek::UseHint() {
    // During a transition, or when nothing listed is unfound, the hint does nothing: no recharge
    // starts and no hint is counted.
    if (IsTransitionUnderWay())
        return;
    std::vector<WString> unfound;
    for (const SearchGroup& group : searchList_)
        for (const WString& id : group.ids)
            if (const SceneObject* object = GetObject(id); object && !object->IsFound())
                unfound.push_back(id);
    if (unfound.empty())
        return;
    // A full shuffle followed by taking the front picks any unfound id with equal chance.
    for (size_t i = unfound.size(); i > 1; --i)
        std::swap(unfound[i - 1], unfound[size_t(unsigned(HLF::GameServices().Random())) % i]);
    const WString& id = unfound.front();
    Control* control = FindSceneControl(id);
    const SceneObject* object = GetObject(id);
    if (control && object) {
        const LLF::PointF pos = control->GetPos();
        const LLF::PointF centre(pos.x + float(object->dims.x) * 0.5f, pos.y + float(object->dims.y) * 0.5f);
        // A new hint replaces the glow of the previous one.
        if (hintParticles_) {
            Control::Dispose(std::exchange(hintParticles_, nullptr));
        }
        if (std::unique_ptr<HLF::Emitter> glow = MakeParticles(u"SeekSceneHint")) {
            // The glow does not detach itself; ReceiveMsg disposes it when it reports it is done.
            glow->AddReceiver(this);
            glow->SetAutoDetach(false);
            glow->SetPos(centre);
            glow->Start();
            glow->AddAndStartEffect(
                std::make_unique<HLF::Effect>(kEffectsFile, u"SeekSceneHintEffect", nullptr, 0));
            Control* plane = FindSceneControl(u"id_frontplane");
            // The glow goes on the front plane, or on the scene itself when there is no plane.
            hintParticles_ = (plane ? plane : this)->AddChild(std::move(glow));
        }
        ShowHintPointer(*control, centre, object->dims);
    }
    // The recharge restarts even when the chosen object's control or record was missing.
    StartHintRecharge();
    PlaySoundIfAny(u"hint_effect");
    ++hintsUsed_;
    if (ReefRunnerScript* script = GetScript())
        script->GetPlayer().AddHintUsed();
    SkipNextFrame();
}

void SceneSeek::OnMiniGameWon() {
    RequestCompletion(SCENESEEK_STATE_LEVELCOMPLETE, 0);
}

// The power-ups and store dialogs count as open dialogs on top of the base's own.
bool SceneSeek::HasOpenDialog() const {
    return Scene::HasOpenDialog() || powerupsDialog_ || storeDialog_;
}

void SceneSeek::OnLeaveStarted() {
    // Nothing of a power-up outlives the scene's last moments, a shining light ray included.
    FinishPowerup(true);
}

// The base's tips win whenever it has any, such as the mini-game's while it runs.
std::vector<LLF::WString> SceneSeek::GetHelpTips() const {
    std::vector<LLF::WString> tips = Scene::GetHelpTips();
    if (!tips.empty())
        return tips;
    tips.push_back(IsSilhouetteMode() ? u"SeekSceneSilhouetteGoal" : u"SeekSceneGoal");
    if (entry_.ordinal > 2)
        tips.push_back(u"GoldItems");
    if (mode_.find(u"spotlight") != LLF::WString::npos)
        tips.push_back(u"SpotlightMode");
    return tips;
}

void SceneSeek::OpenInGameMenu() {
    SetUiEnabled(false);
    Scene::OpenInGameMenu();
}

bool SceneSeek::ReceiveMsg(const LLF::Message& msg) {
    LLF::MessageSender* sender = msg.GetSender();
    const int code = msg.GetCode();
    // Timer messages are checked first, so a timer's sender never reaches the button checks.
    if (ReceiveHintTimerMsg(msg))
        return true;
    if (OnPowerupTimerMsg(msg))
        return true;
    if (sender && powerupsDialog_ && sender == static_cast<LLF::MessageSender*>(powerupsDialog_) &&
        code == HLF::DIALOG_MSG_CLOSED) {
        // Only the pointer is dropped here; the dialog is not disposed by this scene.
        powerupsDialog_ = nullptr;
        SetUiEnabled(true);
        ShowPendingTip();
        return true;
    }
    if (sender && storeDialog_ && sender == static_cast<LLF::MessageSender*>(storeDialog_) &&
        code == HLF::DIALOG_MSG_CLOSED) {
        storeDialog_ = nullptr;
        RefreshGoldLabel();
        SetUiEnabled(true);
        ShowPendingTip();
        return true;
    }
    // Every message from the hint glow is consumed, but only its done message disposes it.
    if (sender && hintParticles_ && sender == static_cast<LLF::MessageSender*>(hintParticles_)) {
        if (code == HLF::EMITTER_MSG_DONE)
            Control::Dispose(std::exchange(hintParticles_, nullptr));
        return true;
    }
    if (code == HLF::BUTTON_MSG_CLICKED && sender) {
        if (sender == static_cast<LLF::MessageSender*>(mapButton_)) {
            LeaveToMap();
            return true;
        }
        if (sender == static_cast<LLF::MessageSender*>(menuButton_)) {
            OpenInGameMenu();
            return true;
        }
        if (sender == static_cast<LLF::MessageSender*>(hintButton_)) {
            UseHint();
            return true;
        }
        if (sender == static_cast<LLF::MessageSender*>(powerupsButton_)) {
            OpenPowerupsDialog();
            return true;
        }
        // The store button counts only as a direct child of the open power-ups dialog.
        if (auto* button = dynamic_cast<Control*>(sender); button && powerupsDialog_ &&
                                                           button->GetParent() == powerupsDialog_ &&
                                                           button->GetName() == u"StoreButton") {
            OpenStoreFromPowerups();
            return true;
        }
        if (auto* button = dynamic_cast<Control*>(sender); button && button->GetName() == u"ItemButton") {
            Control* parent = button->GetParent();
            if (parent && parent->GetName().find(u"StoreItem_") != WString::npos) {
                // The name after the first ten characters becomes the power-up id:
                // "StoreItem_lightray" gives "lightray", and a name of ten characters or fewer
                // gives an empty id.
                ActivatePowerup(parent->GetName().size() > 10 ? parent->GetName().substr(10) : WString());
                // How to use it, once the dialog has gone.
                if (GetActivePowerup())
                    ShowTutorial(u"PowerupUse");
                // The dialog closes at once through its state, which then resumes play and shows
                // any pending tip.
                SetState(SCENESEEK_STATE_CLOSEPOWERUPSDLG, 0);
                return true;
            }
        }
    }
    return Scene::ReceiveMsg(msg);
}

} // namespace RR
