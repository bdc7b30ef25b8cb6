/*
 * Runs a spot-the-difference scene on a screen split into two halves, where a scene object counts
 * as a difference when its text contains '-'. BuildObjectsTree adds the UI, hooks up its buttons
 * and applies the entry's mode by flipping or greying the pictures of one half. It also adds a
 * second cursor that follows the mouse on the other half, then restores saved progress.
 * HandleSceneInput resolves a click against the controls under both the click point and its twin,
 * found by TwinPoint. MarkFound records a find, adds marks, particles and a fade, and refreshes
 * the labels, which can ask for completion through DoState's states. The raw UI pointers are owned
 * by the child tree and are cleared in Unload.
 */
#include "game/scenes/SceneMirror.h"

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
#include "framework/core/Player.h"
#include "framework/core/TextProperty.h"
#include "framework/particles/EmitRegion.h"
#include "framework/particles/Emitter.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/StaticImage.h"
#include "game/scenes/SceneFeedback.h"
#include "game/shell/GamePlayer.h"
#include "game/shell/ReefRunnerScript.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <sstream>
#include <type_traits>
#include <utility>

namespace RR {

using HLF::Control;
using LLF::WString;

namespace {

constexpr const char16_t* kEffectsFile = u"scripts/effects.xml";
constexpr const char16_t* kUiFile = u"scripts/game/scenemirror_ui.xml";
constexpr const char16_t* kBottomPanel = u"scenemirror_ui_bottom_panel";
constexpr const char16_t* kFoundMark = u"_found_";
// Length in milliseconds of the fade that hides a found difference.
constexpr uint32_t kFoundFadeMs = 2500;
// The second cursor shows over the pictures only, not over the bottom panel.
constexpr float kCursorMaxY = 557;
// Clicks from here down may fall on the bottom panel.
constexpr float kPanelTopY = 560;
// Alpha out of 255, so the second cursor is drawn partly transparent.
constexpr uint8_t kCursorAlpha = 164;

void Log(const WString& line) {
    LLF::Log::GetInstance().PrintLine(line);
}

// Does nothing when the control is null or has no text property, so callers may pass a lookup
// result unchecked.
void SetText(Control* control, const WString& text) {
    if (auto* property = dynamic_cast<HLF::TextProperty*>(control))
        property->SetText(text);
}

bool Contains(const WString& text, const char16_t* part) {
    return text.find(part) != WString::npos;
}

// Null when there is no game or no current profile element; callers then neither load nor save.
std::unique_ptr<HLF::Player> Profile() {
    HLF::Game* game = HLF::GetGame();
    if (!game || !game->GetCurrentProfileElement())
        return nullptr;
    return std::make_unique<HLF::Player>(u"");
}

// A fader over `ms` on its own: mode FADEOUT raises the alpha 0 -> 255, FADEIN lowers it.
} // namespace

SceneMirror::~SceneMirror() {
    // The modifiers and particles of the children report to this scene: they go first.
    Unload();
}

// Searches the UI holder itself and then its subtree. Returns null before the UI is created, after
// a failed creation, or after Unload.
Control* SceneMirror::GetUiControl(const WString& name) const {
    if (!ui_)
        return nullptr;
    return ui_->GetName() == name ? ui_ : FindSceneControl(name, ui_);
}

// Fills the generic state slots with this scene's own states, so code shared through Scene can
// switch to them.
SceneKindStates SceneMirror::GetKindStates() const {
    SceneKindStates states;
    states.paused = SCENEMIRROR_STATE_PAUSED;
    states.tutorial = SCENEMIRROR_STATE_TUTORIAL;
    states.resume = SCENEMIRROR_STATE_SETREADY;
    states.map = SCENEMIRROR_STATE_SHOWMAP;
    states.mainMenu = SCENEMIRROR_STATE_SHOWMAINMENU;
    states.inGameMenu = SCENEMIRROR_STATE_INGAMEMENU;
    states.startMiniGame = SCENEMIRROR_STATE_STARTMINIGAME;
    states.levelComplete = SCENEMIRROR_STATE_LEVELCOMPLETE;
    states.levelComplete2 = SCENEMIRROR_STATE_LEVELCOMPLETE2;
    states.firstStatKey = u"dialog_levelcomplete_stats_difffound";
    return states;
}

bool SceneMirror::IsDifference(const SceneObject& object) const {
    return Contains(object.text, u"-");
}

// Walks every object on each call. Both counts are recomputed at every click, label refresh and
// completion check.
int SceneMirror::CountDifferences() const {
    int count = 0;
    for (const SceneObject& object : GetObjects())
        if (IsDifference(object))
            ++count;
    return count;
}

int SceneMirror::CountFoundDifferences() const {
    int count = 0;
    for (const SceneObject& object : GetObjects())
        if (IsDifference(object) && object.IsFound())
            ++count;
    return count;
}

// -- loading

bool SceneMirror::Load(const WString& folder, bool wait) {
    return Scene::Load(folder, wait);
}

void SceneMirror::Unload() {
    // The pointers are cleared before Scene::Unload removes the children they point into, so none
    // of them is left dangling.
    ui_ = black_ = cursor_ = mapButton_ = menuButton_ = hintButton_ = miniGame_ = hintParticles_ = nullptr;
    hintTimer_ = coinCounter_ = nullptr;
    Scene::Unload();
}

bool SceneMirror::BuildObjectsTree() {
    if (!Scene::BuildObjectsTree())
        return false;

    AddPenaltyOverlay();

    // A missing UI holder is logged but not fatal. The buttons, labels and panel lookups then find
    // nothing.
    ui_ = nullptr;
    if (std::unique_ptr<Control> ui =
            HLF::ControlFactory::GetInstance().CreateFromFile(kUiFile, u"game", u"SceneMirror_UIHolder"))
        ui_ = AddChild(std::move(ui));
    else
        Log(u"Error: Can't create SceneMirror_UIHolder from " + WString(kUiFile) + u".");
    Control* panel = GetUiControl(kBottomPanel);
    mapButton_ = panel ? FindSceneControl(u"scenemirror_ui_button_map", panel) : nullptr;
    menuButton_ = panel ? FindSceneControl(u"scenemirror_ui_button_menu", panel) : nullptr;
    hintButton_ = panel ? FindSceneControl(u"scenemirror_ui_button_hint", panel) : nullptr;
    // The buttons send their clicks to ReceiveMsg.
    for (Control* button : {mapButton_, menuButton_, hintButton_})
        if (button)
            button->AddReceiver(this);

    // mode_ is kept because MirrorPoint reads it for every mouse point. The transforms run before
    // LoadProgress, so found marks are placed on the moved controls.
    mode_ = entry_.mode;
    if (Contains(mode_, u"flip_horizontal_left"))
        FlipSideHorizontal(u"Left");
    if (Contains(mode_, u"flip_horizontal_right"))
        FlipSideHorizontal(u"Right");
    if (Contains(mode_, u"flip_vertical_left"))
        FlipSideVertical(u"Left");
    if (Contains(mode_, u"flip_vertical_right"))
        FlipSideVertical(u"Right");
    if (Contains(mode_, u"make_grey_left"))
        MakeSideGrey(u"Left");
    if (Contains(mode_, u"make_grey_right"))
        MakeSideGrey(u"Right");

    // The cursor takes the size of one image cell. It waits at -100,-100 until the first mouse
    // move.
    auto cursor = std::make_unique<HLF::StaticImage>();
    cursor->SetName(u"SecondCursor");
    if (!cursor->SetImageByName(u"cursor_default"))
        Log(u"Warning: The second cursor has no picture \"cursor_default\".");
    else if (LLF::Image* image = cursor->GetImage())
        cursor->SetSize(int(image->GetCellWidth()), int(image->GetCellHeight()));
    cursor->SetPos(-100, -100);
    cursor->SetAlpha(kCursorAlpha);
    cursor->SetActionsInvisible(true);
    cursor_ = AddChild(std::move(cursor));

    ShowSceneRibbon();
    if (!LoadProgress())
        return false;

    StartHintRecharge();
    RefreshLabels();
    ShowBottomPanel(true, 500);
    SkipNextFrame();
    return true;
}

// -- mode transforms

template <typename Transform> void SceneMirror::TransformSide(const WString& side, Transform&& transform) {
    // A picture shown by several controls changes once; each control still moves.
    std::vector<LLF::Image*> done;
    // Walks the controls whose names contain "id_" and whose object text contains the side word,
    // and only those that show an image. The done list makes an image shared by several controls
    // change once, and Update runs once per image after that change.
    for (Control* control : FindControlsByNamePart(u"id_")) {
        const SceneObject* object = GetObject(control->GetName());
        if (!object || !Contains(object->text, side.c_str()))
            continue;
        auto* picture = dynamic_cast<HLF::StaticImage*>(control);
        LLF::Image* image = picture ? picture->GetImage() : nullptr;
        if (!image)
            continue;
        const bool first = std::find(done.begin(), done.end(), image) == done.end();
        transform(*picture, *image, *object, first);
        if (first) {
            image->Update();
            done.push_back(image);
        }
    }
}

void SceneMirror::FlipSideHorizontal(const WString& side) {
    // An object of 400x600 is only flipped in place. Any other object is mirrored within its half,
    // which the object's own "Left" text decides: a left-half object at x 50 with width 100 moves
    // to kHalfWidth - 150, and a right-half one to 3 * kHalfWidth - 150.
    TransformSide(side, [](Control& control, LLF::Image& image, const SceneObject& object, bool first) {
        if (first)
            image.FlipHorizontal();
        if (object.dims == LLF::Point(400, 600))
            return;
        const LLF::PointF pos = control.GetPos();
        const float width = float(image.GetWidth());
        const float x =
            Contains(object.text, u"Left") ? kHalfWidth - pos.x - width : 3 * kHalfWidth - pos.x - width;
        control.SetPos(x, pos.y);
    });
}

void SceneMirror::FlipSideVertical(const WString& side) {
    // Mirrors the top edge within the half's height: y becomes kHalfHeight - y - height. Objects
    // of 400x600 are only flipped.
    TransformSide(side, [](Control& control, LLF::Image& image, const SceneObject& object, bool first) {
        if (first)
            image.FlipVertical();
        if (object.dims == LLF::Point(400, 600))
            return;
        const LLF::PointF pos = control.GetPos();
        control.SetPos(pos.x, kHalfHeight - pos.y - float(image.GetHeight()));
    });
}

void SceneMirror::MakeSideGrey(const WString& side) {
    // Changes only the picture; no control moves.
    TransformSide(side, [](Control&, LLF::Image& image, const SceneObject&, bool first) {
        if (first)
            image.Grayscale();
    });
}

// Undoes or repeats the flips of the half the point lies in; applying it twice gives the point
// back. With the left half flipped horizontally, x 100 becomes kHalfWidth - 100. The right half
// maps x to 3 * kHalfWidth - x, so the point stays in its own half.
LLF::PointF SceneMirror::MirrorPoint(LLF::PointF point) const {
    LLF::PointF mirrored = point;
    if (point.x < kHalfWidth) {
        if (Contains(mode_, u"flip_horizontal_left"))
            mirrored.x = kHalfWidth - point.x;
        if (Contains(mode_, u"flip_vertical_left"))
            mirrored.y = kHalfHeight - point.y;
    } else {
        if (Contains(mode_, u"flip_horizontal_right"))
            mirrored.x = 3 * kHalfWidth - point.x;
        if (Contains(mode_, u"flip_vertical_right"))
            mirrored.y = kHalfHeight - point.y;
    }
    return mirrored;
}

// Removes the flip of the point's own half, shifts the result by half a width into the other half,
// then applies that half's flip. Without flips x 100 becomes kHalfWidth + 100. With only the left
// half flipped horizontally, x 100 becomes kHalfWidth - 100 and then 2 * kHalfWidth - 100.
LLF::PointF SceneMirror::TwinPoint(LLF::PointF point) const {
    LLF::PointF q = MirrorPoint(point);
    q.x += q.x < kHalfWidth ? kHalfWidth : -kHalfWidth;
    return MirrorPoint(q);
}

// -- saving

bool SceneMirror::LoadProgress() {
    // A replay starts afresh: every difference to find again.
    if (std::unique_ptr<HLF::Player> profile = IsReplay() ? nullptr : Profile()) {
        const WString path = GetSavePath();
        for (const SceneObject& object : GetObjects()) {
            WString status;
            // Only statuses containing "found" are restored. MarkFound appends kFoundMark to the
            // status, so the saved status is written back afterwards to keep the mark from
            // doubling.
            if (!profile->GetVar(path, object.id, status) || !Contains(status, u"found"))
                continue;
            const WString id = object.id;
            MarkFound(id, true, LLF::PointF(0, 0));
            if (SceneObject* record = GetObject(id))
                record->status = status;
        }
        ReadLevelStats(*profile, path, u"stats_diffsFound", diffsFound_);
    }
    // Takes the current level time as the baseline for wrong clicks.
    lastWrongClickTime_ = levelTime_;
    return true;
}

void SceneMirror::SaveProgress() {
    std::unique_ptr<HLF::Player> profile = Profile();
    if (!profile)
        return;
    const WString path = GetSavePath();
    // The difference count is written even on a replay.
    WriteLevelStats(*profile, path, u"stats_diffsFound", diffsFound_, false);
    // A replay leaves the finished scene's differences and completion as they were.
    if (!IsReplay()) {
        for (const SceneObject& object : GetObjects())
            if (!object.status.empty())
                profile->SetVar(path, object.id, object.status);
        const bool hasMiniGame = !entry_.miniGame.empty();
        // Worked example: 7 of 10 differences found with a mini-game not yet won gives 7 / 11 *
        // 100, printed with the stream's default six significant digits as 63.6364. A scene with
        // no differences and no mini-game saves 0.
        const float done = float(CountFoundDifferences() + (miniGameWon_ ? 1 : 0));
        const float total = float(CountDifferences() + (hasMiniGame ? 1 : 0));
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

bool SceneMirror::CompleteLevel() {
    // Asked for first: the mini-game the last find asks for is then passed over.
    RequestCompletion(SCENEMIRROR_STATE_LEVELCOMPLETE, 0);
    // Marks every remaining difference instantly. Instant finds never call CelebrateSceneCleared.
    for (const SceneObject& object : GetObjects())
        if (IsDifference(object) && !object.IsFound()) {
            const WString id = object.id;
            MarkFound(id, true, LLF::PointF(0, 0));
        }
    return true;
}

SceneLevelStats SceneMirror::GetLevelStats() const {
    return MakeLevelStats(diffsFound_, CountDifferences());
}

// -- play

void SceneMirror::Update(uint32_t dt) {
    // Level time is counted and shown before the base scene updates.
    CountLevelTime(dt, GetUiControl(u"scenemirror_ui_time"));
    Scene::Update(dt);
}

void SceneMirror::RequestCompletionWhenDone() {
    // True as soon as nothing is left to find, including a scene with no differences at all. It
    // then asks for the mini-game state after kCompletionDelayMs.
    if (CountDifferences() - CountFoundDifferences() < 1)
        RequestCompletion(SCENEMIRROR_STATE_STARTMINIGAME, kCompletionDelayMs);
}

void SceneMirror::DoState() {
    switch (GetState()) {
    case SCENE_STATE_READY:
        LogState("SceneMirror", "SCENE_STATE_READY");
        // The flag tells EnterReadyState whether every difference is already found.
        EnterReadyState(CountFoundDifferences() == CountDifferences());
        ShowTutorial(u"MirrorSceneGoal");
        RequestCompletionWhenDone();
        Scene::DoState();
        break;
    case SCENEMIRROR_STATE_SHOWMAP:
        LogState("SceneMirror", "SCENEMIRROR_STATE_SHOWMAP");
        EnterLeaveState(true);
        break;
    case SCENEMIRROR_STATE_SHOWMAINMENU:
        LogState("SceneMirror", "SCENEMIRROR_STATE_SHOWMAINMENU");
        EnterLeaveState(false);
        break;
    case SCENEMIRROR_STATE_INGAMEMENU:
        LogState("SceneMirror", "SCENEMIRROR_STATE_INGAMEMENU");
        ShowInGameMenu();
        break;
    case SCENEMIRROR_STATE_SETREADY:
        // Back to play without entering the ready state again; a completion that waited for the
        // menu or tip follows (see Scene::RequestCompletion).
        LogState("SceneMirror", "SCENEMIRROR_STATE_SETREADY");
        // A tutorial over the level-complete dialog: back to the dialog, not to play.
        if (GetLevelCompleteDialog()) {
            SetUiEnabled(false);
            SetStateDirectly(SCENEMIRROR_STATE_LEVELCOMPLETE);
            break;
        }
        SetStateDirectly(SCENE_STATE_READY);
        break;
    case SCENEMIRROR_STATE_STARTMINIGAME:
        LogState("SceneMirror", "SCENEMIRROR_STATE_STARTMINIGAME");
        // When no mini-game starts, the level completes 800 ms later instead.
        if (!StartMiniGame())
            RequestCompletion(SCENEMIRROR_STATE_LEVELCOMPLETE, 800);
        break;
    case SCENEMIRROR_STATE_LEVELCOMPLETE:
        LogState("SceneMirror", "SCENEMIRROR_STATE_LEVELCOMPLETE");
        CompleteLevelBookkeeping();
        break;
    case SCENEMIRROR_STATE_LEVELCOMPLETE2:
        LogState("SceneMirror", "SCENEMIRROR_STATE_LEVELCOMPLETE2");
        EnterLevelCompleteEnd();
        break;
    // The paused state does nothing here, so no base handling runs while paused.
    case SCENEMIRROR_STATE_PAUSED:
        break;
    default:
        Scene::DoState();
    }
}

bool SceneMirror::HandleSceneInput(const std::vector<Control*>& hits, int code, LLF::PointF point) {
    // Every branch of this method returns true, so scene input never goes on to other handlers.
    if (code == LLF::MSG_MOUSE_MOVE) {
        if (cursor_) {
            // The cursor is hidden below kCursorMaxY. Outside the ready state it is parked off
            // screen rather than hidden.
            cursor_->SetVisible(point.y <= kCursorMaxY);
            cursor_->SetPos(GetState() == SCENE_STATE_READY ? TwinPoint(point) : LLF::PointF(-100, -100));
        }
        return true;
    }
    // Only mouse-up clicks in the ready state are handled. A visible black_ control or a running
    // mini-game swallows them.
    if (code != LLF::MSG_MOUSE_UP || GetState() != SCENE_STATE_READY)
        return true;
    if ((black_ && black_->IsVisible()) || miniGame_)
        return true;
    // Off the screen there is no picture, though the twin point may lie on one.
    if (point.x < 0 || point.y < 0 || point.x >= 2 * kHalfWidth || point.y >= kHalfHeight)
        return true;

    // The panel's round buttons rise above its planks: a click on one is the button's alone.
    if (std::any_of(hits.begin(), hits.end(), [this](Control* c) {
            return c && (c == mapButton_ || c == menuButton_ || c == hintButton_);
        }))
        return true;
    // The twin point's controls first, then the click point's: walked from the back, the click
    // point's own come first, lowest first.
    std::vector<Control*> all = GetHitControls(TwinPoint(point));
    // The twin point's controls come first and the click point's after them. The reverse walk
    // below therefore tries the click point's hits from the end of their list before any
    // twin-point control.
    all.insert(all.end(), hits.begin(), hits.end());
    // A click low enough to reach the panel that finds the bottom panel under either point is
    // ignored.
    if (point.y >= kPanelTopY &&
        std::any_of(all.begin(), all.end(), [](Control* c) { return c->GetName() == kBottomPanel; }))
        return true;

    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        SceneObject* object = GetObject((*it)->GetName());
        // Only differences are found: the halves and the background are the picture itself.
        if (!object || !IsDifference(*object) || object->IsFound())
            continue;
        const WString id = object->id;
        MarkFound(id, false, point);
        AddCoins(kGoldPerDifference);
        PlaySoundIfAny(u"correct_object_clicked");
        NoteFind();
        ++diffsFound_;
        return true;
    }
    // Only reached when no unfound difference lay under either point.
    OnWrongClick(point, levelTime_, u"MirrorSceneWrongMove");
    return true;
}

void SceneMirror::AddFoundParticles(Control* parent, LLF::PointF at, float radius) {
    std::unique_ptr<HLF::Emitter> burst = MakeParticles(u"MirrorSceneFound");
    if (!burst || !parent)
        return;
    // The ring runs from radius to radius + 10. The emitter keeps the region only when it parses;
    // otherwise the region is deleted and the emitter keeps its own.
    HLF::EmitRegion* ring = HLF::EmitRegion::Create(u"circle");
    if (ring && ring->Parse(FoundRingRegion(radius, radius + 10)))
        burst->SetEmitRegion(ring);
    else
        delete ring;
    burst->SetPos(at);
    burst->Start();
    burst->AddAndStartEffect(
        std::make_unique<HLF::Effect>(kEffectsFile, u"MirrorSceneFoundEffect", nullptr, 0));
    parent->AddChild(std::move(burst));
}

void SceneMirror::MarkFound(const WString& id, bool instant, LLF::PointF point) {
    Control* control = FindSceneControl(id);
    SceneObject* object = GetObject(id);
    if (!control || !object) {
        Log(u"Warning: Can't create found effect for control with ID: " + id);
        return;
    }
    // The status is appended to even when a saved status will overwrite it afterwards.
    object->status += kFoundMark;
    AddFoundMarks(*control, *object, instant);
    if (instant) {
        // An instant find is hidden at once, with no particles, fade or celebration.
        control->SetAlpha(0);
    } else {
        // The particles are placed in the parent's pixels; the scene's points are the screen's.
        const float radius = float(std::max(object->dims.x, object->dims.y));
        if (Control* parent = control->GetParent()) {
            const LLF::PointF origin = parent->GetAbsolutePos();
            const LLF::PointF scene = GetAbsolutePos();
            auto local = [&](LLF::PointF p) {
                // Converts a scene point to the parent's pixels: the point plus the scene's
                // absolute position minus the parent's.
                return LLF::PointF(p.x + scene.x - origin.x, p.y + scene.y - origin.y);
            };
            AddFoundParticles(parent, local(point), radius);
            AddFoundParticles(parent, local(TwinPoint(point)), radius);
        }
        // The difference fades out where it was, so both halves end up alike.
        control->AddAndStartModifier(MakeFader(HLF::FadeType::FADEIN, kFoundFadeMs));
        SkipNextFrame();
    }
    RefreshLabels();
    // Only a live click on the last difference starts the celebration.
    if (!instant && CountFoundDifferences() == CountDifferences())
        CelebrateSceneCleared();
}

std::vector<Control*> SceneMirror::GetFoundMarks(const WString& id) {
    std::vector<Control*> marks;
    // Keeps only exact "FoundMark_<id>" names, since the search on the name part also matches ids
    // that merely start the same way.
    for (Control* c : FindControlsByNamePart(u"FoundMark_"))
        if (c->GetName() == u"FoundMark_" + id)
            marks.push_back(c);
    return marks;
}

void SceneMirror::AddFoundMarks(const Control& control, const SceneObject& object, bool instant) {
    // The circle of the picture has a diameter of 80 of its 96 pixels; it rings the difference
    // with a little room, never squashed more than 3 : 2.
    constexpr float kSide = 96, kDiameter = 80;
    // Worked example: dims 30x100 give w 44 and h 114. w rises to 114 / 1.5 = 76 while h stays at
    // 114, so the scale is 0.95 by 1.425 and the ratio is exactly 3 : 2.
    float w = float(object.dims.x) + 14, h = float(object.dims.y) + 14;
    w = std::max(w, h / 1.5f);
    h = std::max(h, w / 1.5f);
    const LLF::PointF scale(w / kDiameter, h / kDiameter);
    Control* plane = FindSceneControl(u"id_frontplane");
    Control* parent = plane ? plane : this;
    const LLF::PointF origin = parent->GetAbsolutePos();
    const LLF::PointF scene = GetAbsolutePos();
    const LLF::PointF at = control.GetAbsolutePos();
    // The centre is in scene coordinates, so TwinPoint can mirror it.
    const LLF::PointF centre(at.x - scene.x + float(object.dims.x) * 0.5f,
                             at.y - scene.y + float(object.dims.y) * 0.5f);
    for (const LLF::PointF spot : {centre, TwinPoint(centre)}) {
        std::unique_ptr<HLF::StaticImage> mark = MakeFeedbackImage(u"FoundMark_" + object.id, u"found_mark");
        // If the first mark cannot be made, neither half gets one; if only the second fails, only
        // the first half is marked.
        if (!mark)
            return;
        mark->SetTransformCenter(LLF::PointF(kSide / 2, kSide / 2));
        mark->SetScale(scale);
        // Subtracting half the side puts the mark's centre on the spot, which is also where its
        // scaling is centred.
        mark->SetPos(spot.x + scene.x - origin.x - kSide / 2, spot.y + scene.y - origin.y - kSide / 2);
        if (!instant)
            mark->AddAndStartEffect(
                std::make_unique<HLF::Effect>(kEffectsFile, u"SceneFoundMarkEffect", nullptr, 0));
        parent->AddChild(std::move(mark));
    }
}

WString SceneMirror::DifferencesLeftText() const {
    const int total = CountDifferences();
    const int left = total - CountFoundDifferences();
    HLF::Game* game = HLF::GetGame();
    const WString prefix = game ? game->GetStringVar(u"scenemirror_diff_left") : WString();
    // Reads like "<prefix>3/7": differences left, then the total. The prefix is empty without a
    // game.
    return prefix + LLF::ToString(left) + u"/" + LLF::ToString(total);
}

void SceneMirror::RefreshLabels() {
    Control* label = GetUiControl(u"scenemirror_ui_diffleft_label");
    // Without the label, the completion check and the gold label are skipped as well.
    if (!label)
        return;
    SetText(label, DifferencesLeftText());
    if (GetState() == SCENE_STATE_READY)
        RequestCompletionWhenDone();
    // The gold label is set from the player's gold only when there is no coin counter; without a
    // script it shows 0.
    if (!coinCounter_) {
        ReefRunnerScript* script = GetScript();
        SetGoldLabel(LLF::ToString(script ? script->GetPlayer().GetGold() : 0));
    }
}

void SceneMirror::ShowBottomPanel(bool show, uint32_t delay) {
    if (!ui_)
        return;
    Control* panel = GetUiControl(kBottomPanel);
    if (!panel)
        return;
    panel->AddAndStartEffect(std::make_unique<HLF::Effect>(
        kEffectsFile, show ? u"MirrorSceneBottomPanelShow" : u"MirrorSceneBottomPanelHide", nullptr, delay));
}

void SceneMirror::AddCoins(int32_t amount) {
    if (GetScript()) {
        // The coin burst scales with the gold actually gained, after - before, which may be less
        // than amount. AddGoldEarned still gets the full amount, with or without a script.
        const auto [before, after] = ChangeGold(amount);
        if (amount > 0 && after > before) {
            if (Control* panel = GetUiControl(kBottomPanel)) {
                if (std::unique_ptr<HLF::Emitter> coins = MakeParticles(u"MirrorSceneCoinsAdded")) {
                    coins->SetEmitRate(coins->GetEmitRate() * float(after - before));
                    coins->Start();
                    panel->AddChild(std::move(coins));
                }
            }
            PlaySoundIfAny(u"coins_fall");
        }
    }
    AddGoldEarned(amount);
}

void SceneMirror::SetGoldLabel(const WString& text) {
    SetText(GetUiControl(u"scenemirror_ui_goldcoins_label"), text);
}

void SceneMirror::ApplyUiEnabled(bool enabled) {
    for (Control* button : {mapButton_, menuButton_})
        if (button)
            button->SetEnabled(enabled);
    if (hintButton_)
        hintButton_->SetEnabled(enabled && !hintTimer_);
}

void SceneMirror::UseHint() {
    if (IsTransitionUnderWay())
        return;
    std::vector<WString> unfound;
    for (const SceneObject& object : GetObjects())
        if (IsDifference(object) && !object.IsFound())
            unfound.push_back(object.id);
    if (unfound.empty())
        return;
    // A Fisher-Yates shuffle of the ids, so the front entry is a random unfound difference.
    for (size_t i = unfound.size(); i > 1; --i)
        std::swap(unfound[i - 1], unfound[size_t(unsigned(HLF::GameServices().Random())) % i]);
    const WString& id = unfound.front();
    Control* control = FindSceneControl(id);
    const SceneObject* object = GetObject(id);
    if (control && object) {
        const LLF::PointF pos = control->GetPos();
        const LLF::PointF centre(pos.x + float(object->dims.x) * 0.5f, pos.y + float(object->dims.y) * 0.5f);
        // Only one hint glow exists at a time: an earlier one is disposed first.
        if (hintParticles_)
            Control::Dispose(std::exchange(hintParticles_, nullptr));
        if (std::unique_ptr<HLF::Emitter> glow = MakeParticles(u"MirrorSceneHint")) {
            glow->AddReceiver(this);
            // The glow stays attached until ReceiveMsg disposes it on EMITTER_MSG_DONE.
            glow->SetAutoDetach(false);
            glow->SetPos(centre);
            glow->Start();
            glow->AddAndStartEffect(
                std::make_unique<HLF::Effect>(kEffectsFile, u"MirrorSceneHintEffect", nullptr, 0));
            Control* plane = FindSceneControl(u"id_frontplane");
            hintParticles_ = (plane ? plane : this)->AddChild(std::move(glow));
        }
        ShowHintPointer(*control, centre, object->dims);
    }
    // The recharge, sound and hint count apply even when the chosen control or object is missing.
    StartHintRecharge();
    PlaySoundIfAny(u"hint_effect");
    if (ReefRunnerScript* script = GetScript())
        script->GetPlayer().AddHintUsed();
    SkipNextFrame();
}

bool SceneMirror::StartMiniGame() {
    if (!Scene::StartMiniGame())
        return false;
    // The UI is disabled only when a mini-game really started.
    SetUiEnabled(false);
    return true;
}

void SceneMirror::OnMiniGameWon() {
    RequestCompletion(SCENEMIRROR_STATE_LEVELCOMPLETE, 0);
}

std::vector<LLF::WString> SceneMirror::GetHelpTips() const {
    std::vector<LLF::WString> tips = Scene::GetHelpTips();
    if (tips.empty())
        tips.push_back(u"MirrorSceneGoal");
    return tips;
}

void SceneMirror::OpenInGameMenu() {
    SetUiEnabled(false);
    Scene::OpenInGameMenu();
}

bool SceneMirror::ReceiveMsg(const LLF::Message& msg) {
    LLF::MessageSender* sender = msg.GetSender();
    const int code = msg.GetCode();
    // Hint-timer messages are handled first. Every message from the current hint glow is consumed,
    // whatever its code.
    if (ReceiveHintTimerMsg(msg))
        return true;
    if (sender && hintParticles_ && sender == static_cast<LLF::MessageSender*>(hintParticles_)) {
        if (code == HLF::EMITTER_MSG_DONE)
            Control::Dispose(std::exchange(hintParticles_, nullptr));
        return true;
    }
    if (code == HLF::BUTTON_MSG_CLICKED && sender) {
        if (sender == static_cast<LLF::MessageSender*>(menuButton_)) {
            OpenInGameMenu();
            return true;
        }
        if (sender == static_cast<LLF::MessageSender*>(mapButton_)) {
            LeaveToMap();
            return true;
        }
        if (sender == static_cast<LLF::MessageSender*>(hintButton_)) {
            UseHint();
            return true;
        }
    }
    return Scene::ReceiveMsg(msg);
}

} // namespace RR
