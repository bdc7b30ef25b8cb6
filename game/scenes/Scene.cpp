/*
 * Loads a scene from its folder's scene.xml, then hosts the play shared by every kind of scene:
 * level statistics, the hint's recharge, feedback on screen, the gold counter, the wrong-click
 * penalty, a mini-game, tips and the dialogs. Load starts the assets loader. It either waits for
 * it, or keeps a SceneLoaderPump in the game layer that delivers the loader's messages until
 * ASSETSLOADER_LOADED. BuildObjectsTree then reads the objects, creates the view's controls,
 * attaches animations and asks for the ready state. Whether tutorial_, menu_ or levelDialog_ is
 * set decides HasOpenDialog, and that gates tips, enabling the UI and completion steps. A
 * completion step waits in completionDue_ until CanCompleteNow, which Update checks every frame.
 */
#include "game/scenes/Scene.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <type_traits>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/AppWindow.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundSystem.h"
#include "engine/xml/Conversions.h"
#include "framework/animation/Effect.h"
#include "framework/animation/Modifiers.h"
#include "framework/animation/TimeWarp.h"
#include "framework/app/Game.h"
#include "framework/core/ControlFactory.h"
#include "framework/core/Player.h"
#include "framework/core/TextProperty.h"
#include "framework/dialogs/Dialog.h"
#include "framework/particles/Emitter.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/StaticImage.h"
#include "game/minigames/MiniGame.h"
#include "game/scenes/SceneFeedback.h"
#include "game/shell/GamePlayer.h"
#include "game/shell/GameStore.h"
#include "game/shell/ReefRunnerScript.h"

namespace RR {

using LLF::WString;

namespace {

// Every effect that MakeEffect builds is looked up by name in this file.
constexpr const char16_t* kEffectsFile = u"scripts/effects.xml";
// Each tutorial dialog is renamed to this after it is created, whatever the layout calls it.
constexpr const char16_t* kTutorialDialogName = u"GameTutorialDialog";

// A function-local static, so there is one loader for all scenes, set by SetTutorialLoader. While
// it is empty, ShowTutorial logs an error and shows nothing.
Scene::TutorialLoader& TutorialLoaderSlot() {
    static Scene::TutorialLoader loader;
    return loader;
}

void Log(const WString& line) {
    LLF::Log::GetInstance().PrintLine(line);
}

WString Quoted(const WString& text) {
    return u"\"" + text + u"\"";
}

// Builds the named effect from kEffectsFile, starting delay milliseconds after it is added to a
// control.
std::unique_ptr<HLF::Effect> MakeEffect(const WString& name, uint32_t delay) {
    return std::make_unique<HLF::Effect>(kEffectsFile, name, nullptr, delay);
}

// The current player's profile; none (and no log line) when no player is selected.
std::unique_ptr<HLF::Player> CurrentProfile() {
    // A Player is made only when the game has a current profile element. Each call builds a new
    // object, and the caller owns it.
    HLF::Game* game = HLF::GetGame();
    if (!game || !game->GetCurrentProfileElement())
        return nullptr;
    return std::make_unique<HLF::Player>(u"");
}

// Does nothing for a null control or one without a TextProperty, because dynamic_cast yields null
// in both cases.
void SetControlText(HLF::Control* control, const WString& text) {
    if (auto* property = dynamic_cast<HLF::TextProperty*>(control))
        property->SetText(text);
}

// The tip was shown to the current player already.
bool TipSeen(const HLF::Player* player, const WString& id) {
    // A stored "true" or "1" both count as seen; ShowTutorial stores "true". A null player has
    // seen nothing.
    WString seen;
    return player && player->GetVar(kTutorialsSavePath, id, seen) && (seen == u"true" || seen == u"1");
}

// Tips that show over a running mini-game: the power-up news and the mini-games' own.
bool ShowsOverMiniGame(const WString& id) {
    // Any id that starts with kMiniGameTipPrefix counts, so every mini-game's own tip qualifies
    // without being listed.
    return id == u"NewPowerup" || id == u"FirstPowerup" || id.starts_with(kMiniGameTipPrefix);
}

} // namespace

// The reward of the level-complete dialog, played by time as the dialog is updated: the rating
// stars land one after the other (a won one with its chime), then the gold found here counts up
// beside the coin. An invisible child of the dialog, gone with it.
class LevelCompleteReward : public HLF::Control {
public:
    // Star i lands at 900 + i * 350 ms, so at 900, 1250 and 1600. The gold count starts at 900 + 3
    // * 350 = 1950 and reaches the full sum 1200 ms later, at 3150.
    static constexpr uint32_t kFirstStarMs = 900;
    static constexpr uint32_t kStarStepMs = 350;
    static constexpr uint32_t kCountMs = 1200;

    // Looks up Star1 to Star3 in the dialog. An earned star (i < stars) shows cell 1 and an
    // unearned one cell 0. Both stay hidden until they land. A missing control leaves a null slot,
    // which Update passes over. The coin label starts at "+0", hidden with its icon.
    LevelCompleteReward(HLF::Dialog& dialog, int stars, int64_t gold)
        : HLF::Control(u"LevelCompleteReward"), stars_(stars), gold_(gold) {
        SetRenderable(false);
        SetSize(0, 0);
        for (int i = 0; i < 3; ++i) {
            slots_[i] = dialog.FindControl(u"Star" + LLF::ToString(i + 1));
            if (auto* star = dynamic_cast<HLF::StaticImage*>(slots_[i])) {
                star->SetImageCell(i < stars ? 1 : 0);
                star->SetVisible(false);
            }
        }
        coins_ = dialog.FindControl(u"CoinsLabel");
        icon_ = dialog.FindControl(u"CoinsIcon");
        SetControlText(coins_, u"+0");
        for (HLF::Control* c : {coins_, icon_})
            if (c)
                c->SetVisible(false);
    }
    // The time is added up from dt. landed_ lets each star land only once, and a long frame that
    // passes several thresholds lands them all in that frame. Only earned stars play the chime.
    void Update(uint32_t dt) override {
        HLF::Control::Update(dt);
        elapsed_ += dt;
        for (int i = 0; i < 3; ++i) {
            if (landed_[i] || elapsed_ < kFirstStarMs + uint32_t(i) * kStarStepMs)
                continue;
            landed_[i] = true;
            if (HLF::Control* star = slots_[i]) {
                star->SetVisible(true);
                star->AddAndStartEffect(MakeEffect(u"LevelCompleteStarLand", 0));
            }
            if (i < stars_)
                Scene::PlaySoundIfAny(u"levelcomplete_star");
        }
        const uint32_t countStart = kFirstStarMs + 3 * kStarStepMs;
        // Once counted_ is set, the count is over and later updates change nothing.
        if (elapsed_ < countStart || counted_)
            return;
        // The coin label and icon appear, and the coin sound plays, only on the first update of
        // the count.
        if (!counting_) {
            counting_ = true;
            for (HLF::Control* c : {coins_, icon_})
                if (c) {
                    c->SetVisible(true);
                    c->AddAndStartEffect(MakeEffect(u"SceneLevelCompleteDlgEffect", 0));
                }
            if (gold_ > 0)
                Scene::PlaySoundIfAny(u"coins_fall");
        }
        // t is clamped to kCountMs, so the last step shows exactly gold_. For example, gold 300 at
        // elapsed 2550 gives t = 600 and shows 300 * 600 / 1200 = 150.
        const uint32_t t = std::min(elapsed_ - countStart, kCountMs);
        // Multiplies in int64 before dividing, so large gold times up to 1200 ms keeps its
        // precision and does not overflow a 32-bit product.
        const int64_t shown = gold_ * int64_t(t) / int64_t(kCountMs);
        HLF::Game* game = HLF::GetGame();
        SetControlText(coins_, u"+" + (game ? game->FormatNumber(shown) : LLF::ToString((long long)shown)));
        counted_ = t >= kCountMs;
    }

private:
    int stars_;
    int64_t gold_;
    // Star1 to Star3 in the dialog, null where a star is missing.
    HLF::Control* slots_[3] = {};
    // Set once the star at that index has landed, so its effect and chime happen only once.
    bool landed_[3] = {};
    HLF::Control* coins_ = nullptr;
    HLF::Control* icon_ = nullptr;
    uint32_t elapsed_ = 0;
    // counting_ marks that the count has begun; counted_ marks that it has reached the full sum.
    bool counting_ = false;
    bool counted_ = false;
};

// Delivers the scene's loader messages every frame while the scene itself is not yet in the
// control tree (the script shows a scene only once it is ready).
class SceneLoaderPump : public HLF::Control {
public:
    // Draws nothing and takes no room; it exists only for its Update, which the game layer runs
    // every frame.
    explicit SceneLoaderPump(Scene* scene) : HLF::Control(u"SceneLoaderPump"), scene_(scene) {
        SetRenderable(false);
        SetSize(0, 0);
        SetPos(-1, -1);
    }
    // Clears the scene's pointer only if this is still its pump, so a later StopPump does not
    // dispose a control that is already gone.
    ~SceneLoaderPump() override {
        if (scene_ && scene_->pump_ == this)
            scene_->pump_ = nullptr;
    }
    // scene_ is null once StopPump has detached it, and then an update only runs the base.
    void Update(uint32_t dt) override {
        if (scene_)
            scene_->PumpLoader();
        HLF::Control::Update(dt);
    }
    Scene* scene_;
};

// The scene draws nothing itself and its children may be hit outside its bounds.
// listeningToWindow_ records the registration, so Unload removes it only when it was made and Load
// can make it again.
Scene::Scene() {
    SetRenderable(false);
    SetHitClipping(false);
    listeningToWindow_ = LLF::AppWindow::GetInstance().AddReceiver(this);
}

// Unload detaches the pump and the window receiver before the members go.
Scene::~Scene() {
    Unload();
}

void Scene::SetTutorialLoader(TutorialLoader loader) {
    TutorialLoaderSlot() = std::move(loader);
}

// Pending loader messages are delivered before the children update, so a tree built on
// ASSETSLOADER_LOADED takes part in the same frame.
void Scene::Update(uint32_t dt) {
    PumpLoader();
    HLF::Control::Update(dt);
    // A completion step that had to wait (a dialog, the menu) follows once play is back.
    CommitDueCompletion();
}

void Scene::DoState() {
    HLF::Control::DoState();
}

// Delivers the loader's queued messages. ReceiveMsg passes them to OnLoaderMessage only while
// background_ is set.
void Scene::PumpLoader() {
    loader_.DeliverPending();
}

// -- names

WString Scene::GetEpisodeId() const {
    // The name up to its first dot: "ep1.scene3.harbour" gives "ep1". A name with no dot is
    // returned whole.
    const WString& name = GetName();
    return name.substr(0, name.find(u'.'));
}

// The part between the first and second dot: "ep1.scene3.harbour" gives "scene3", and "ep1.scene3"
// gives "scene3" as well. A name with no dot gives an empty id.
WString Scene::GetSceneId() const {
    const WString& name = GetName();
    const size_t first = name.find(u'.');
    if (first == WString::npos)
        return {};
    const size_t second = name.find(u'.', first + 1);
    return name.substr(first + 1, second == WString::npos ? WString::npos : second - first - 1);
}

// The part after the last dot: "ep1.scene3.harbour" gives "harbour". A name with no dot is
// returned whole.
WString Scene::GetMapName() const {
    const WString& name = GetName();
    const size_t last = name.rfind(u'.');
    return last == WString::npos ? name : name.substr(last + 1);
}

WString Scene::GetSavePath() const {
    return GetSceneSavePath(GetEpisodeId(), GetSceneId());
}

// -- the document

LLF::XmlElement* Scene::GetGameElement() {
    // Returns null and logs a warning when the root has no "game" child. The other element getters
    // below do the same through FindRequired.
    LLF::XmlElement* game = document_.GetRoot()->FindChild(u"game");
    if (!game)
        Log(u"Warning: Can't find " + Quoted(u"game") + u" game element in scene XML.");
    return game;
}

// The path is resolved from the document's root. Load and BuildObjectsTree stop when this returns
// null.
LLF::XmlElement* Scene::FindRequired(const char16_t* path) {
    LLF::XmlElement* element = document_.GetRoot()->FindElement(path);
    if (!element)
        Log(u"Warning: Can't find " + Quoted(path) + u" element in scene XML.");
    return element;
}

LLF::XmlElement* Scene::GetSceneElement() {
    return FindRequired(u"game/scene");
}
LLF::XmlElement* Scene::GetViewElement() {
    return FindRequired(u"game/scene/view");
}
LLF::XmlElement* Scene::GetAnimationsElement() {
    return FindRequired(u"game/scene/animations");
}
LLF::XmlElement* Scene::GetResourcesElement() {
    return FindRequired(u"game/scene/resources");
}
LLF::XmlElement* Scene::GetAssetsElement() {
    return FindRequired(u"game/assets");
}
LLF::XmlElement* Scene::GetSceneAssetsElement() {
    return FindRequired(u"game/assets/SceneAssets");
}

// -- the level's statistics

void Scene::CountLevelTime(uint32_t dt, HLF::Control* timeLabel) {
    // Only the exact ready state counts, so time under a pause, the menu or a tip is not added.
    // The same dt also goes into the player's total game time.
    if (GetState() != SCENE_STATE_READY)
        return;
    levelTime_ += dt;
    SetControlText(timeLabel, FormatLevelTime(levelTime_));
    if (ReefRunnerScript* script = GetScript())
        script->GetPlayer().SetGameTime(script->GetPlayer().GetGameTime() + dt);
}

void Scene::NoteFind() {
    // The time since the last find, or since ReadLevelStats aligned lastFindTime_. Finds at 5000
    // and 12000 ms give 5000 and then 7000.
    const uint32_t dt = levelTime_ - lastFindTime_;
    lastFindTime_ = levelTime_;
    fastestSearch_ = std::min(fastestSearch_, dt);
    slowestSearch_ = std::max(slowestSearch_, dt);
}

void Scene::AddGoldEarned(int32_t amount) {
    // A loss larger than the gold earned clamps it to zero. With 50 earned, -80 gives 0 and -30
    // gives 20.
    if (amount < 0 && -int64_t(amount) > goldEarned_)
        goldEarned_ = 0;
    else
        goldEarned_ += amount;
}

void Scene::ReadLevelStats(const HLF::Player& profile, const WString& path, const WString& counterKey,
                           int32_t& counter) {
    // Each key is read only when it is stored; a missing key leaves its member as it is. The value
    // is converted to the type of the member being filled.
    auto read = [&](const WString& key, auto& value) {
        WString text;
        if (profile.GetVar(path, key, text))
            value = static_cast<std::remove_reference_t<decltype(value)>>(LLF::ToInt64(text));
    };
    read(counterKey, counter);
    read(u"stats_fastestSearch", fastestSearch_);
    read(u"stats_slowestSearch", slowestSearch_);
    read(u"stats_goldEarned", goldEarned_);
    read(u"stats_levelTime", levelTime_);
    // Later find times are measured from the restored level time, not from zero.
    lastFindTime_ = levelTime_;
}

void Scene::WriteLevelStats(HLF::Player& profile, const WString& path, const WString& counterKey,
                            int32_t counter, bool counterLowerIsBetter) const {
    // On a first play every value is written as it stands, and the search and level times are cut
    // to int32.
    if (!replay_) {
        profile.SetVar(path, counterKey, LLF::ToString(counter));
        profile.SetVar(path, u"stats_fastestSearch", LLF::ToString(int32_t(fastestSearch_)));
        profile.SetVar(path, u"stats_slowestSearch", LLF::ToString(int32_t(slowestSearch_)));
        profile.SetVar(path, u"stats_goldEarned", LLF::ToString(goldEarned_));
        profile.SetVar(path, u"stats_levelTime", LLF::ToString(int32_t(levelTime_)));
        return;
    }
    // A replay keeps nothing until it is over, and then only what beats the saved values.
    if (!levelCompleted_)
        return;
    // Writes when nothing is saved, or when the new value is strictly better: lower where
    // lowerIsBetter, higher otherwise. A tie keeps the saved value. With a saved level time of
    // 90000, 80000 is written and 95000 is not.
    const auto keepBetter = [&](const WString& key, int64_t value, bool lowerIsBetter) {
        WString saved;
        if (profile.GetVar(path, key, saved)) {
            const int64_t old = LLF::ToInt64(saved);
            // -1 is an untouched fastest search: anything beats it.
            const bool untouched = key == u"stats_fastestSearch" && old < 0;
            if (!untouched && (lowerIsBetter ? value >= old : value <= old))
                return;
        }
        profile.SetVar(path, key, LLF::ToString(static_cast<long long>(value)));
    };
    keepBetter(counterKey, counter, counterLowerIsBetter);
    // Skipped when this run recorded no find, so an untouched value never replaces a real one.
    if (fastestSearch_ != kUntouchedFastest)
        keepBetter(u"stats_fastestSearch", fastestSearch_, true);
    // The slowest search is also kept when it is lower, as the level time is, while gold earned is
    // kept when it is higher.
    keepBetter(u"stats_slowestSearch", slowestSearch_, true);
    keepBetter(u"stats_goldEarned", goldEarned_, false);
    keepBetter(u"stats_levelTime", levelTime_, true);
}

SceneLevelStats Scene::MakeLevelStats(int32_t counter, int64_t finds) const {
    SceneLevelStats stats;
    stats.counter = counter;
    stats.finds = finds;
    // A level with no find reports a fastest search of 0.
    stats.fastestMs = fastestSearch_ == kUntouchedFastest ? 0 : fastestSearch_;
    stats.slowestMs = slowestSearch_;
    stats.levelMs = levelTime_;
    stats.goldEarned = goldEarned_;
    return stats;
}

void Scene::SkipNextFrame() {
    if (HLF::Game* game = HLF::GetGame())
        game->SkipNextFrameTime();
}

// -- the hint's recharge

bool Scene::IsRelaxedMode() {
    // False without a current player or without a stored setting; otherwise the stored value
    // converted by ToBool.
    std::unique_ptr<HLF::Player> player = CurrentProfile();
    WString value;
    return player && player->GetVar(HLF::kPlayerSettingsPath, kRelaxedModeAttr, value) && LLF::ToBool(value);
}

uint32_t Scene::HintRechargeMs() {
    // In relaxed mode the recharge takes a third of kHintRechargeMs, by integer division.
    return IsRelaxedMode() ? kHintRechargeMs / 3 : kHintRechargeMs;
}

void Scene::StartHintRecharge() {
    if (!hintButton_)
        return;
    // A running timer is deleted first, so only one recharge runs. ReceiveHintTimerMsg ignores any
    // modifier other than hintTimer_.
    if (hintTimer_)
        hintButton_->DeleteModifier(std::exchange(hintTimer_, nullptr));
    hintButton_->SetEnabled(false);
    hintButton_->SetAlpha(255);
    // The button stays in sight, disabled; its ring shows the charge.
    auto timer = std::make_unique<HLF::Modifier>();
    timer->SetDuration(HintRechargeMs());
    timer->AddReceiver(this);
    // The scene receives the modifier's APPLIED and FINISHED messages, which ReceiveHintTimerMsg
    // turns into ring progress and OnHintRecharged.
    hintTimer_ = hintButton_->AddAndStartModifier(std::move(timer));
    ShowHintCharge(0);
}

HLF::Control* Scene::GetHintChargeRing() const {
    return hintButton_ ? hintButton_->FindChild(HintChargeRing::kName) : nullptr;
}

// The ring is made on first use as a child of the hint button. If its image is missing nothing is
// shown, and the next call tries again. It is hidden once p reaches 1.
void Scene::ShowHintCharge(float p) {
    if (!hintButton_)
        return;
    auto* ring = dynamic_cast<HintChargeRing*>(GetHintChargeRing());
    if (!ring) {
        auto made = std::make_unique<HintChargeRing>();
        if (!made->GetImage())
            return;
        ring = static_cast<HintChargeRing*>(hintButton_->AddChild(std::move(made)));
    }
    ring->SetCharge(p);
    ring->SetVisible(p < 1);
}

void Scene::OnHintRecharged() {
    // Cleared first: the modifier has finished, and a later StartHintRecharge must not delete it.
    hintTimer_ = nullptr;
    if (!hintButton_)
        return;
    ShowHintCharge(1);
    // Under a dialog or during a leave it stays off until the buttons come back.
    hintButton_->SetEnabled(uiEnabled_);
    const LLF::WString particles = HintRechargedParticles();
    // No sparkle when HintRechargedParticles is empty or the emitter cannot be made.
    if (std::unique_ptr<HLF::Emitter> sparkle = particles.empty() ? nullptr : MakeParticles(particles)) {
        // The emitter's own position is an offset from the button, and the result is in the
        // button's parent's coordinates, where the sparkle is added.
        const LLF::PointF own = sparkle->GetPos();
        const LLF::PointF at = hintButton_->GetPos();
        sparkle->SetPos(LLF::PointF(at.x + own.x, at.y + own.y));
        sparkle->Start();
        if (Control* parent = hintButton_->GetParent())
            parent->AddChild(std::move(sparkle));
    }
    PlaySoundIfAny(u"hint_recharged");
    SkipNextFrame();
    ShowTutorial(u"HintUse");
}

bool Scene::ReceiveHintTimerMsg(const LLF::Message& msg) {
    // Only messages from the current timer are taken. Every such message is consumed, including
    // codes it does not act on.
    LLF::MessageSender* sender = msg.GetSender();
    if (!sender || !hintTimer_ || sender != static_cast<LLF::MessageSender*>(hintTimer_))
        return false;
    // The APPLIED message carries the progress as a float whose bits are stored in the primary
    // data.
    if (msg.GetCode() == HLF::MODIFIER_MSG_APPLIED)
        ShowHintCharge(std::bit_cast<float>(msg.GetDataPrimary()));
    else if (msg.GetCode() == HLF::MODIFIER_MSG_FINISHED)
        OnHintRecharged();
    return true;
}

// -- feedback

void Scene::ShowHintPointer(const HLF::Control& object, LLF::PointF centre, LLF::Point dims) {
    // Added to "id_frontplane" when the scene has it, or else to the scene. An earlier pointer is
    // disposed, so only one is on screen.
    HLF::Control* parent = FindSceneControl(u"id_frontplane");
    if (!parent)
        parent = this;
    if (HLF::Control* earlier = parent->FindChild(u"HintPointer"))
        HLF::Control::Dispose(earlier);
    std::unique_ptr<HLF::StaticImage> ring = MakeFeedbackImage(u"HintPointerRing", u"hint_pointer");
    if (!ring)
        return;
    // The picture's ring has a radius of 38 of its 96 pixels: it settles well outside the
    // object, so that the object itself stays in sight.
    constexpr float kSide = 96, kRadius = 38;
    // For a 100 x 60 object the radius is 50 + 16 = 66, so the scale is 66 / 38, about 1.74. A 20
    // x 10 object gives 26 / 38 = 0.68, which is raised to 0.7.
    const float radius = float(std::max(dims.x, dims.y)) * 0.5f + 16;
    const float scale = std::clamp(radius / kRadius, 0.7f, 3.0f);
    // From the object's parent's coordinates to the pointer's parent's.
    const LLF::PointF from = object.GetParent() ? object.GetParent()->GetAbsolutePos() : GetAbsolutePos();
    const LLF::PointF to = parent->GetAbsolutePos();
    auto pointer = std::make_unique<SceneTransient>(u"HintPointer", kHintPointerMs);
    pointer->SetSize(int(kSide), int(kSide));
    // The centre is moved from the object's parent's pixels to the pointer's parent's by the
    // difference of their absolute positions, then shifted by half the 96-pixel side so the box is
    // centred on it.
    pointer->SetPos(centre.x + from.x - to.x - kSide / 2, centre.y + from.y - to.y - kSide / 2);
    // Scaling about the box's middle keeps the ring centred on the object at any scale.
    pointer->SetTransformCenter(LLF::PointF(kSide / 2, kSide / 2));
    pointer->SetScale(LLF::PointF(scale, scale));
    ring->SetTransformCenterRelative(LLF::PointF(0.5f, 0.5f));
    ring->AddAndStartEffect(MakeEffect(u"SceneHintPointerEffect", 0));
    pointer->AddChild(std::move(ring));
    parent->AddChild(std::move(pointer));
}

void Scene::CelebrateSceneCleared() {
    // celebrated_ is set before the banner is made, so the celebration happens at most once per
    // scene even if the banner cannot be created.
    if (celebrated_)
        return;
    celebrated_ = true;
    std::unique_ptr<HLF::Control> banner = HLF::ControlFactory::GetInstance().CreateFromFile(
        u"scripts/game/scenefeedback.xml", u"game", u"SceneClearedBanner");
    if (!banner) {
        Log(u"Error: Can't create SceneClearedBanner from scripts/game/scenefeedback.xml.");
        return;
    }
    const LLF::Point size = banner->GetSize();
    const LLF::PointF centre = GetPlayAreaCentre();
    auto cleared = std::make_unique<SceneTransient>(u"SceneCleared", kCelebrationMs);
    // The holder is centred on GetPlayAreaCentre using the banner's size.
    cleared->SetPos(centre.x - float(size.x) / 2, centre.y - float(size.y) / 2);
    cleared->SetSize(size);
    banner->SetTransformCenterRelative(LLF::PointF(0.5f, 0.5f));
    banner->AddAndStartEffect(MakeEffect(u"SceneClearedEffect", 0));
    cleared->AddChild(std::move(banner));
    if (std::unique_ptr<HLF::Emitter> sparkles = MakeParticles(u"SceneClearedSparkles")) {
        sparkles->Start();
        cleared->AddChild(std::move(sparkles));
    }
    AddChild(std::move(cleared));
    PlaySoundIfAny(u"scene_cleared");
}

// -- loading

bool Scene::Load(const WString& folder, bool wait) {
    folder_ = folder;
    // Ensures a trailing separator: "scenes/ep1" becomes "scenes/ep1/", and an empty folder
    // becomes "/".
    if (folder_.empty() || (folder_.back() != u'/' && folder_.back() != u'\\'))
        folder_ += u'/';
    // When not waiting, loader messages are handled by ReceiveMsg through OnLoaderMessage until
    // ASSETSLOADER_LOADED clears this.
    background_ = !wait;
    Log(u"Scene loading started: " + folder_);
    if (!document_.Load(folder_ + u"scene.xml")) {
        Log(u"Error: Scene loading failed. Scene folder: " + folder_);
        return false;
    }
    // Only the element's presence is checked here.
    if (!GetSceneAssetsElement())
        return false;
    LLF::XmlElement* assets = GetAssetsElement();
    if (!assets)
        return false;

    loader_.UnloadGroups();
    bool first = true;
    // The first child of the assets element becomes the loader's group and every later child is
    // added to it, in document order.
    for (LLF::XmlElement* list : assets->Children()) {
        if (first)
            loader_.SetGroup(list);
        else
            loader_.AddGroup(list);
        first = false;
    }
    // The scene is made the loader's only receiver.
    loader_.RemoveAllReceivers();
    loader_.AddReceiver(this);
    // Unload may have removed the window receiver; a new Load registers it again.
    if (!listeningToWindow_)
        listeningToWindow_ = LLF::AppWindow::GetInstance().AddReceiver(this);
    if (!loader_.Start()) {
        Log(u"Error: Scene loading failed. Scene folder: " + folder_);
        return false;
    }
    // The loading state is entered now: a request would only be carried out by an update, and
    // the ready state requested when the tree is built would replace it.
    if (!wait) {
        StartPump();
        ForceState(SCENE_STATE_LOADING);
        return true;
    }
    Log(u"Waiting for resources loader...");
    // With background_ false, the messages delivered by PumpLoader go to the base rather than
    // OnLoaderMessage, and the tree is built here instead.
    loader_.Wait();
    PumpLoader();
    ForceState(SCENE_STATE_LOADING);
    return BuildObjectsTree();
}

void Scene::Unload() {
    // The pump is stopped first, so no loader message is delivered while the scene is torn down.
    StopPump();
    if (listeningToWindow_) {
        LLF::AppWindow::GetInstance().RemoveReceiver(this);
        listeningToWindow_ = false;
    }
    // The dialog and control pointers are cleared because the children they point to are removed
    // below.
    menu_ = nullptr;
    menuOptions_ = nullptr;
    levelDialog_ = nullptr;
    tutorial_ = nullptr;
    miniGame_ = nullptr;
    coinCounter_ = nullptr;
    black_ = nullptr;
    leaving_ = false;
    uiEnabled_ = true;
    completionDue_.reset();
    completionRank_ = 0;
    // Removes children from the last to the first.
    while (GetChildsCount() > 0)
        RemoveChild(static_cast<int>(GetChildsCount()) - 1);
    // The loader is stopped before its groups are unloaded.
    loader_.Terminate();
    loader_.UnloadGroups();
    objects_.clear();
    background_ = false;
}

void Scene::StartPump() {
    HLF::Game* game = HLF::GetGame();
    HLF::Control* layer = game ? game->GetGameLayer() : nullptr;
    // Needs the game's layer. A second call while a pump exists adds nothing.
    if (!layer || pump_)
        return;
    // The pump lives in the game layer, so it updates even before the scene is part of the control
    // tree.
    pump_ = layer->AddChild(std::make_unique<SceneLoaderPump>(this));
}

void Scene::StopPump() {
    if (!pump_)
        return;
    auto* pump = static_cast<SceneLoaderPump*>(pump_);
    // scene_ is detached before Dispose, so the pump's destructor does not touch pump_ and any
    // last update does nothing.
    pump->scene_ = nullptr;
    pump_ = nullptr;
    HLF::Control::Dispose(pump);
}

bool Scene::BuildObjectsTree() {
    Log(u"Creating our scene objects tree...");
    // A scene the player has completed before is a replay, which changes how WriteLevelStats keeps
    // statistics.
    if (ReefRunnerScript* script = GetScript())
        replay_ = script->GetPlayer().IsSceneComplete(GetEpisodeId(), GetSceneId());
    LLF::XmlElement* resources = GetResourcesElement();
    if (!resources)
        return false;
    objects_.clear();
    // Only "object" children are read. A missing attribute gives an empty text or a 0,0 size.
    for (LLF::XmlElement* child : resources->Children()) {
        if (child->GetName() != u"object")
            continue;
        SceneObject object;
        object.id = child->GetAttribute(u"id", WString()).GetValue();
        object.type = child->GetAttribute(u"type", WString()).GetValue();
        object.text = child->GetAttribute(u"text", WString()).GetValue();
        object.dims = child->GetAttribute(u"dims", LLF::Point(0, 0)).GetPoint();
        objects_.push_back(std::move(object));
    }

    LLF::XmlElement* view = GetViewElement();
    if (!view)
        return false;
    HLF::ControlFactory& factory = HLF::ControlFactory::GetInstance();
    // The factory builds each view child; a child it cannot create is skipped without a log line.
    for (LLF::XmlElement* child : view->Children())
        if (std::unique_ptr<HLF::Control> control = factory.Create(child))
            AddChild(std::move(control));
    // An object the view has no control for could never be clicked, and a scene that lists it
    // could never be finished: it is left out. When that leaves none (a background picture that
    // is missing takes everything drawn on it along), there is nothing to show or play, which
    // ends the build once the other parts are checked.
    const size_t listed = objects_.size();
    // An object with an empty id is dropped as well, since no control can match it.
    std::erase_if(objects_, [&](const SceneObject& object) {
        if (!object.id.empty() && FindSceneControl(object.id))
            return false;
        Log(u"Warning: Object " + Quoted(object.id) + u" has no control in the scene; left out.");
        return true;
    });

    Log(u"Attaching animations...");
    LLF::XmlElement* animations = GetAnimationsElement();
    if (!animations)
        return false;
    // An animation whose target is missing is logged and skipped. Inside a target, "emitter"
    // children are loaded and started, "effect" children are loaded and started, and other
    // children are ignored.
    for (LLF::XmlElement* animation : animations->Children()) {
        const WString targetName = animation->GetAttribute(u"target", WString()).GetValue();
        HLF::Control* target = FindSceneControl(targetName);
        if (!target) {
            Log(u"Warning: Control with ID " + Quoted(targetName) + u" is not found.");
            continue;
        }
        for (LLF::XmlElement* item : animation->Children()) {
            if (item->GetName() == u"emitter") {
                auto emitter = std::make_unique<HLF::Emitter>();
                if (!emitter->LoadFromXml(item)) {
                    Log(u"Warning: Can't load emitter for control with ID " + Quoted(targetName) + u".");
                    continue;
                }
                emitter->Start();
                target->AddChild(std::move(emitter));
            } else if (item->GetName() == u"effect") {
                auto effect = std::make_unique<HLF::Effect>();
                effect->LoadFromXml(item);
                target->AddAndStartEffect(std::move(effect));
            }
        }
    }
    // A scene that lists no objects at all still loads.
    if (listed > 0 && objects_.empty()) {
        Log(u"Error: No object of the scene has a control. Scene folder: " + folder_);
        return false;
    }
    // Asks for the ready state after 250 ms.
    SetState(SCENE_STATE_READY, 250);
    Log(u"Scene load complete.");
    return true;
}

// -- messages

void Scene::SendSceneMsg(SceneMsg code, int param, int dataPrimary, int dataSecondary, const WString& text) {
    // The scene is the sender, with the enum's value as the message code.
    Send(LLF::Message(this, static_cast<int>(code), param, dataPrimary, dataSecondary, text));
}

void Scene::OnLoaderMessage(const LLF::Message& msg, bool& handled) {
    handled = false;
    switch (msg.GetCode()) {
    case HLF::ASSETSLOADER_PROGRESS:
        // The loader's progress is passed on with its primary data lowered by one.
        SendSceneMsg(SceneMsg::Progress, msg.GetParam(), msg.GetDataPrimary() - 1, msg.GetDataSecondary(),
                     msg.GetText());
        handled = true;
        break;
    case HLF::ASSETSLOADER_LOADED:
        // The pump stops and background_ is cleared before the build, so loader messages that
        // arrive later go to the base.
        StopPump();
        background_ = false;
        if (BuildObjectsTree()) {
            SendSceneMsg(SceneMsg::Ready, msg.GetParam(), msg.GetDataPrimary(), msg.GetDataSecondary(),
                         msg.GetText());
        } else {
            // A failed build unloads everything before Failed is sent, so listeners see an empty
            // scene.
            Unload();
            SendSceneMsg(SceneMsg::Failed, msg.GetParam(), msg.GetDataPrimary(), msg.GetDataSecondary(),
                         msg.GetText());
        }
        handled = true;
        break;
    case HLF::ASSETSLOADER_FAILED:
        // handled stays false here, so ReceiveMsg passes this message to the base as well, after
        // the unload.
        Log(u"Error: Scene assets failed to load. Scene folder: " + folder_);
        Unload();
        SendSceneMsg(SceneMsg::Failed, msg.GetParam(), msg.GetDataPrimary(), msg.GetDataSecondary(),
                     msg.GetText());
        break;
    default:
        break;
    }
}

bool Scene::ReceiveMsg(const LLF::Message& msg) {
    // Window messages come first and are always consumed. A mouse position is made relative to the
    // scene: a click at (400, 300) with the scene at (0, 50) becomes (400, 250).
    if (msg.GetSender() == &LLF::AppWindow::GetInstance()) {
        // A scene still loading behind the map's zoom, or left and waiting to be deleted, is
        // hidden: the player's clicks are not for it.
        if (!IsVisible())
            return true;
        const int code = msg.GetCode();
        if (code == LLF::MSG_MOUSE_DOWN || code == LLF::MSG_MOUSE_MOVE || code == LLF::MSG_MOUSE_UP) {
            const LLF::PointF abs = GetAbsolutePos();
            return DispatchSceneInput(code, LLF::PointF(float(msg.GetDataPrimary()) - abs.x,
                                                        float(msg.GetDataSecondary()) - abs.y));
        }
        return true;
    }
    // Then the mini-game and the gold counter, then loader messages while loading in the
    // background, then the shared dialogs, and anything left goes to the base.
    if (ReceiveMiniGameMsg(msg) || ReceiveGoldCounterMsg(msg))
        return true;
    if (msg.GetSender() == &loader_ && background_) {
        bool handled = false;
        OnLoaderMessage(msg, handled);
        if (handled)
            return true;
        return HLF::Control::ReceiveMsg(msg);
    }
    if (ReceiveSharedDialogMsg(msg))
        return true;
    return HLF::Control::ReceiveMsg(msg);
}

// -- lookups and input

std::vector<HLF::Control*> Scene::FindControlsByNamePart(const WString& part, HLF::Control* start) {
    // Depth-first and parent before children. The start control itself is included when its name
    // contains part, unlike in FindSceneControl.
    std::vector<HLF::Control*> found;
    HLF::Control* from = start ? start : this;
    if (from->GetName().find(part) != WString::npos)
        found.push_back(from);
    for (size_t i = 0; i < from->GetChildsCount(); ++i) {
        std::vector<HLF::Control*> inner = FindControlsByNamePart(part, from->GetChild(i));
        found.insert(found.end(), inner.begin(), inner.end());
    }
    return found;
}

// The start control itself is never matched. Each child is checked, then its whole subtree, before
// the next sibling, and the first match wins.
HLF::Control* Scene::FindSceneControl(const WString& name, HLF::Control* start) const {
    const HLF::Control* from = start ? start : this;
    for (size_t i = 0; i < from->GetChildsCount(); ++i) {
        HLF::Control* child = from->GetChild(i);
        if (child->GetName() == name)
            return child;
        if (HLF::Control* inner = FindSceneControl(name, child))
            return inner;
    }
    return nullptr;
}

std::vector<SceneObject*> Scene::GetObjectsWithText(const WString& text) {
    std::vector<SceneObject*> found;
    for (SceneObject& object : objects_)
        if (object.text == text)
            found.push_back(&object);
    return found;
}

SceneObject* Scene::GetObject(const WString& id) {
    // The non-const overload reuses the const search; the cast only restores the constness of the
    // scene it was called on.
    return const_cast<SceneObject*>(std::as_const(*this).GetObject(id));
}

const SceneObject* Scene::GetObject(const WString& id) const {
    for (const SceneObject& object : objects_)
        if (object.id == id)
            return &object;
    return nullptr;
}

// GetControlsAt gives the candidates; each is kept only if HitTest passes in its own pixels.
std::vector<HLF::Control*> Scene::GetHitControls(LLF::PointF point) const {
    // The point is in the scene's pixels; each control is tested in its own.
    const LLF::PointF origin = GetAbsolutePos();
    std::vector<HLF::Control*> hits;
    for (HLF::Control* control : GetControlsAt(point)) {
        const LLF::PointF pos = control->GetAbsolutePos();
        // For example, point (100, 80) with the scene at (0, 50) and the control at absolute (90,
        // 120) gives local (10, 10), truncated to whole pixels.
        const LLF::Point local(int(point.x + origin.x - pos.x), int(point.y + origin.y - pos.y));
        if (control->HitTest(local))
            hits.push_back(control);
    }
    return hits;
}

bool Scene::DispatchSceneInput(int code, LLF::PointF point) {
    return HandleSceneInput(GetHitControls(point), code, point);
}

// By default every input is consumed and nothing is done with it.
bool Scene::HandleSceneInput(const std::vector<HLF::Control*>&, int, LLF::PointF) {
    return true;
}

// -- shared play

std::unique_ptr<HLF::Emitter> Scene::MakeParticles(const WString& name) {
    constexpr const char16_t* kParticles = u"scripts/psystems.xml";
    std::unique_ptr<HLF::Control> made =
        HLF::ControlFactory::GetInstance().CreateFromFile(kParticles, u"particlesystems", name);
    // Anything the factory builds that is not an Emitter is logged, and it is deleted when made
    // goes out of scope.
    auto* emitter = dynamic_cast<HLF::Emitter*>(made.get());
    if (!emitter) {
        Log(u"Error: Can't create particle system " + name + u" from " + kParticles + u".");
        return nullptr;
    }
    // Ownership moves from the generic pointer to the typed one without deleting the emitter.
    made.release();
    return std::unique_ptr<HLF::Emitter>(emitter);
}

void Scene::PlaySoundIfAny(const WString& name) {
    // Silent when the sound is unknown or no driver is current.
    LLF::Sound* sound = LLF::SoundSystem::GetInstance().FindSound(name);
    if (LLF::ISoundDriver* driver = LLF::SoundSystem::CurrentDriver(); sound && driver)
        driver->PlaySound(sound);
}

std::unique_ptr<HLF::Fader> Scene::MakeFader(HLF::FadeType type, uint32_t ms, uint32_t delay) {
    auto fader = std::make_unique<HLF::Fader>();
    fader->SetFadeType(type);
    fader->SetDuration(ms);
    fader->SetStartDelay(delay);
    return fader;
}

WString Scene::FormatLevelTime(uint32_t ms) {
    // Minutes followed by two-digit seconds: 125000 ms gives "2:05". Minutes have no upper bound,
    // so 3600000 ms gives "60:00".
    const uint32_t seconds = (ms / 1000) % 60;
    return LLF::ToString(ms / 60000) + u":" + (seconds < 10 ? u"0" : u"") + LLF::ToString(seconds);
}

std::pair<int32_t, int32_t> Scene::ChangeGold(int32_t amount) {
    // Without a script nothing changes and {0, 0} is returned.
    ReefRunnerScript* script = GetScript();
    if (!script)
        return {0, 0};
    GamePlayer& player = script->GetPlayer();
    const int32_t before = player.GetGold();
    // The sum is taken in int64 and clamped to the range from 0 to the int32 maximum: 100 gold
    // with -250 gives 0.
    const int64_t wanted = int64_t(before) + amount;
    const int32_t after =
        wanted < 0 ? 0 : int32_t(std::min<int64_t>(wanted, std::numeric_limits<int32_t>::max()));
    player.SetGold(after);
    // The starting value of the counter's animation.
    goldBeforeChange_ = before;
    // Only a real change restarts the counter, and a running counter is deleted first, so the
    // label counts from the latest starting value.
    if (after != before) {
        if (coinCounter_)
            DeleteModifier(std::exchange(coinCounter_, nullptr));
        auto counter = std::make_unique<HLF::Modifier>();
        counter->SetDuration(1000);
        counter->SetTimeWarp(std::make_unique<HLF::TimeWarpAccelerate>());
        counter->AddReceiver(this);
        coinCounter_ = AddAndStartModifier(std::move(counter));
    }
    return {before, after};
}

bool Scene::ReceiveGoldCounterMsg(const LLF::Message& msg) {
    // Only messages from the current counter are taken, and every one of them is consumed.
    if (!coinCounter_ || msg.GetSender() != static_cast<LLF::MessageSender*>(coinCounter_))
        return false;
    if (msg.GetCode() == HLF::MODIFIER_MSG_APPLIED) {
        ReefRunnerScript* script = GetScript();
        const int32_t now = script ? script->GetPlayer().GetGold() : goldBeforeChange_;
        const float p = std::bit_cast<float>(msg.GetDataPrimary());
        // The label runs from the old gold to the current gold by the modifier's progress: from
        // 100 to 400 at p = 0.5 it shows 250.
        const long long shown = (long long)(goldBeforeChange_ + double(now - goldBeforeChange_) * p);
        HLF::Game* game = HLF::GetGame();
        SetGoldLabel(game ? game->FormatNumber(shown) : LLF::ToString(shown));
    } else if (msg.GetCode() == HLF::MODIFIER_MSG_FINISHED) {
        // The counter is forgotten before OnGoldCounted runs, so that call may start a new one.
        coinCounter_ = nullptr;
        OnGoldCounted();
    }
    return true;
}

void Scene::AddPenaltyOverlay() {
    // An 800 x 600 black control, hidden until the penalty in OnWrongClick shows it through
    // black_.
    auto black = std::make_unique<HLF::Control>(u"black_control");
    black->SetPos(0, 0);
    black->SetSize(800, 600);
    black->SetDefCtrlColor(LLF::Color(0, 0, 0, 255));
    black->SetVisible(false);
    black_ = AddChild(std::move(black));
}

void Scene::OnWrongClick(LLF::PointF point, uint32_t levelTime, const WString& puff) {
    constexpr uint32_t kWrongClickWindowMs = 1000;
    // A wrong click within 1000 ms of the last one grows the streak; a later one starts it again
    // at 0. Clicks at 1000, 1500, 2200 and 2900 give 0, 1, 2 and 3. A level time below the last
    // click wraps the unsigned difference and resets the streak.
    if (levelTime - lastWrongClickTime_ > kWrongClickWindowMs)
        wrongStreak_ = 0;
    else
        ++wrongStreak_;
    if (std::unique_ptr<HLF::StaticImage> cross =
            MakeFeedbackImage(u"WrongClickCrossImage", u"wrong_click_cross")) {
        const LLF::Point size = cross->GetSize();
        auto mark = std::make_unique<SceneTransient>(u"WrongClickCross", kWrongClickCrossMs);
        mark->SetPos(point.x - float(size.x) / 2, point.y - float(size.y) / 2);
        mark->SetSize(size);
        cross->AddAndStartEffect(MakeEffect(u"SceneWrongClickEffect", 0));
        mark->AddChild(std::move(cross));
        AddChild(std::move(mark));
    }
    // The puff appears only from the second quick wrong click on.
    if (wrongStreak_ > 0) {
        if (std::unique_ptr<HLF::Emitter> particles = MakeParticles(puff)) {
            particles->SetPos(point);
            particles->Start();
            AddChild(std::move(particles));
        }
    }
    PlaySoundIfAny(u"wrong_move");
    lastWrongClickTime_ = levelTime;
    // The streak is not reset here, so every further quick wrong click shows the penalty again.
    // Relaxed mode never shows it.
    if (wrongStreak_ >= 3 && black_ && !IsRelaxedMode()) {
        black_->SetVisible(true);
        black_->SetAlpha(255);
        // Two faders follow each other: a 100 ms FADEOUT, then after a 100 ms delay a 3000 ms
        // accelerating FADEIN that hides the overlay at zero alpha.
        black_->AddAndStartModifier(MakeFader(HLF::FadeType::FADEOUT, 100));
        auto fade = MakeFader(HLF::FadeType::FADEIN, 3000, 100);
        fade->SetTimeWarp(std::make_unique<HLF::TimeWarpAccelerate>());
        fade->SetHideOnZeroAlpha(true);
        black_->AddAndStartModifier(std::move(fade));
        ShowPenaltyCountdown();
        ShowTutorial(u"WrongClicks");
    }
}

void Scene::ShowPenaltyCountdown() {
    // An earlier countdown is removed, so only one is shown.
    if (HLF::Control* earlier = FindChild(PenaltyCountdown::kName))
        HLF::Control::Dispose(earlier);
    std::unique_ptr<HLF::Control> layout = HLF::ControlFactory::GetInstance().CreateFromFile(
        u"scripts/game/scenefeedback.xml", u"game", u"PenaltyCountdown");
    // A missing layout is logged, but the countdown is still added, sized 0 x 0, at the play
    // area's centre.
    if (!layout)
        Log(u"Error: Can't create PenaltyCountdown from scripts/game/scenefeedback.xml.");
    const LLF::Point size = layout ? layout->GetSize() : LLF::Point(0, 0);
    const LLF::PointF centre = GetPlayAreaCentre();
    auto countdown = std::make_unique<PenaltyCountdown>(std::move(layout), kPenaltyMs);
    countdown->SetPos(centre.x - float(size.x) / 2, centre.y - float(size.y) / 2);
    countdown->SetSize(size);
    AddChild(std::move(countdown));
}

bool Scene::StartMiniGame() {
    // False when the entry names no mini-game. True with nothing done while one is running, so
    // only one runs at a time.
    if (entry_.miniGame.empty())
        return false;
    if (miniGame_)
        return true;
    std::unique_ptr<MiniGame> game = CreateMiniGame(entry_.miniGame);
    if (!game) {
        Log(u"Error: Can't find mini game with name " + entry_.miniGame);
        return false;
    }
    // The music is stopped before Load, so it stays stopped even when Load fails.
    if (ReefRunnerScript* script = GetScript())
        script->GetAudioHelper().StopMusic({}, 500);
    if (!game->Load(entry_.miniGameData))
        return false;
    game->AddReceiver(this);
    // The tip id is read before ownership of the game moves into the tree.
    const WString tip = game->GetTipId();
    miniGame_ = AddChild(std::move(game));
    if (miniGame_ && !tip.empty())
        ShowTutorial(tip);
    return miniGame_ != nullptr;
}

void Scene::ResumeMiniGame() {
    // Turns input back on and returns the mini-game to state 0 at once.
    if (auto* game = dynamic_cast<MiniGame*>(miniGame_)) {
        game->SetUiEnabled(true);
        game->SetState(0, 0);
    }
}

bool Scene::ReceiveMiniGameMsg(const LLF::Message& msg) {
    // Every message from the running mini-game is consumed, including codes with no case.
    if (!miniGame_ || msg.GetSender() != static_cast<LLF::MessageSender*>(miniGame_))
        return false;
    switch (LLF::MsgCode<MiniGameMsg>(msg)) {
    case MiniGameMsg::Won:
        // Set before OnMiniGameWon, so the tips and resumes that follow treat the mini-game as
        // finished.
        miniGameWon_ = true;
        if (ReefRunnerScript* script = GetScript(); script && !entry_.backgroundMusic.empty())
            script->GetAudioHelper().PlayMusic(entry_.backgroundMusic, 500);
        OnMiniGameWon();
        break;
    case MiniGameMsg::LeaveToMap:
        LeaveToMap();
        break;
    case MiniGameMsg::OpenMenu:
        OpenInGameMenu();
        break;
    default: // state changes nobody handles
        break;
    }
    return true;
}

bool Scene::ShowTutorial(const WString& id) {
    // Not over a leave or a completion step: the tip keeps for a later time.
    if (IsTransitionUnderWay())
        return false;
    if (IsMiniGameRunning() && !ShowsOverMiniGame(id))
        return false;
    std::unique_ptr<HLF::Player> player = CurrentProfile();
    const auto help = std::find(helpTips_.begin(), helpTips_.end(), id);
    // Ids asked for through the menu's Help show even when seen and even when the config turns
    // tips off. Each is removed once it shows.
    const bool again = help != helpTips_.end();
    if (TipSeen(player.get(), id) && !again)
        return false;
    if (HasOpenDialog()) {
        // While a dialog is open the tip waits in pendingTips_, once per id, in the order asked.
        if (std::find(pendingTips_.begin(), pendingTips_.end(), id) == pendingTips_.end())
            pendingTips_.push_back(id);
        return false;
    }

    std::unique_ptr<HLF::Control> dialog = HLF::ControlFactory::GetInstance().CreateFromFile(
        u"scripts/dialogs/dlg_tutorial.xml", u"game/gametutorialdlg");
    const TutorialLoader& load = TutorialLoaderSlot();
    // The dialog layout and the loader must both work. Otherwise an error is logged and nothing is
    // marked as seen.
    if (!dialog || !load || !load(*dialog, u"scripts/dialogs/tutorials.xml", id)) {
        Log(u"Error: Can't show tutorial with ID = " + id);
        return false;
    }
    dialog->SetName(kTutorialDialogName);
    bool showTips = true;
    if (HLF::Game* game = HLF::GetGame())
        showTips = game->GetGameConfig()
                       .GetRoot()
                       ->GetAttributeByPath(u"config/game/help", u"showTips", true)
                       .GetBool();
    // A visible "ShowTutorsCheckbox" marks a tip that the config's showTips setting may suppress.
    HLF::Control* checkbox = dialog->FindChild(u"ShowTutorsCheckbox");
    const bool mayBeSkipped = checkbox && checkbox->IsVisible();
    if (!showTips && mayBeSkipped && !again)
        return false;
    if (again)
        helpTips_.erase(help);

    // Marked as seen before it is shown, so it does not come back even if the game ends while it
    // is open.
    if (player)
        player->SetVar(kTutorialsSavePath, id, u"true");
    dialog->AddReceiver(this);
    tutorial_ = AddChild(std::move(dialog));
    // tutorial_ is already set, so HasOpenDialog keeps the scene's UI off.
    SetUiEnabled(false);
    // A mini-game under the tip waits for it.
    if (auto* game = dynamic_cast<MiniGame*>(miniGame_); game && !miniGameWon_) {
        game->SetUiEnabled(false);
        game->SetState(MINIGAME_STATE_PAUSED, 0);
    }
    // Enters the kind's tutorial state at once, and CountLevelTime stops counting.
    SetState(GetKindStates().tutorial, 0);
    SkipNextFrame();
    return true;
}

bool Scene::HasOpenDialog() const {
    // The options dialog does not count; it only opens inside the menu.
    return tutorial_ || menu_ || levelDialog_;
}

bool Scene::ShowPendingTip() {
    // Pending tips that can no longer show, for example because they are seen, are dropped one by
    // one until one shows or the queue is empty. The loop stops as soon as a dialog is open.
    while (!pendingTips_.empty() && !HasOpenDialog()) {
        const WString id = pendingTips_.front();
        pendingTips_.erase(pendingTips_.begin());
        if (ShowTutorial(id))
            return true;
    }
    return false;
}

void Scene::OpenInGameMenu() {
    if (IsTransitionUnderWay())
        return;
    const SceneKindStates states = GetKindStates();
    // The paused state is forced at once, so the level time stops before the menu's state is set.
    ForceState(states.paused);
    SetState(states.inGameMenu, 0);
}

void Scene::ShowInGameMenu() {
    std::unique_ptr<HLF::Control> made = HLF::ControlFactory::GetInstance().CreateFromFile(
        u"scripts/dialogs/dlg_ingamemenu.xml", u"game", u"InGameMenuDlg");
    auto* dialog = dynamic_cast<HLF::Dialog*>(made.get());
    // Without the menu, the UI and play resume as they would after closing it.
    if (!dialog) {
        Log(u"Error: Can't create dialog InGameMenuDlg from scripts/dialogs/dlg_ingamemenu.xml.");
        SetUiEnabled(true);
        SetState(GetKindStates().resume, 0);
        return;
    }
    made.release();
    menu_ = AddChild(std::unique_ptr<HLF::Dialog>(dialog));
    // The scene hears the menu's closing and the clicks on its four buttons.
    menu_->AddReceiver(this);
    for (const char16_t* name : {u"MainMenuBtn", u"MapBtn", u"OptionsBtn", u"HelpBtn"})
        if (HLF::Control* button = menu_->FindControl(name))
            button->AddReceiver(this);
    SkipNextFrame();
}

std::vector<WString> Scene::GetHelpTips() const {
    // Only an unwon mini-game has a help tip; otherwise the list is empty.
    if (auto* game = dynamic_cast<const MiniGame*>(miniGame_); game && !miniGameWon_)
        return {game->GetTipId()};
    return {};
}

bool Scene::OnInGameMenuButton(const WString& name) {
    if (name == u"OptionsBtn") {
        // At most one options dialog; a second click while it is open does nothing.
        if (menuOptions_)
            return true;
        std::unique_ptr<HLF::Control> made = HLF::ControlFactory::GetInstance().CreateFromFile(
            u"scripts/dialogs/dlg_options.xml", u"optionsdlg");
        auto* options = dynamic_cast<HLF::Dialog*>(made.get());
        if (!options) {
            Log(u"Error: Can't create the options dialog from scripts/dialogs/dlg_options.xml.");
            return true;
        }
        made.release();
        // Inside the menu, which waits for it; placed where it stands on the screen.
        const LLF::PointF at = options->GetPos(), menu = menu_->GetAbsolutePos();
        options->SetPos(at.x - menu.x, at.y - menu.y);
        options->AddReceiver(this);
        // The menu's modal child: its keys and clicks go to the options until they close.
        menuOptions_ = menu_->ShowChildDialog(std::unique_ptr<HLF::Dialog>(options));
        return true;
    }
    if (name == u"HelpBtn") {
        // Empty ids are dropped. The rest go into helpTips_, so they show even if seen, and move
        // to the front of pendingTips_ in their own order, without duplicates.
        std::vector<WString> tips = GetHelpTips();
        std::erase_if(tips, [](const WString& id) { return id.empty(); });
        for (const WString& id : tips)
            if (std::find(helpTips_.begin(), helpTips_.end(), id) == helpTips_.end())
                helpTips_.push_back(id);
        // First in line, in order; the menu's closing shows them.
        std::erase_if(pendingTips_, [&](const WString& id) {
            return std::find(tips.begin(), tips.end(), id) != tips.end();
        });
        pendingTips_.insert(pendingTips_.begin(), tips.begin(), tips.end());
        // The menu closes with OK, and its closing message shows the pending tips.
        menu_->OnOk();
        return true;
    }
    // Other names, including the main menu and the map, are left to ReceiveSharedDialogMsg.
    return false;
}

void Scene::CompleteLevelBookkeeping() {
    levelCompleted_ = true;
    ReefRunnerScript* script = GetScript();
    // The scene is marked complete in the player's progress before the dialog opens.
    if (script)
        script->GetPlayer().SetProgress(GetEpisodeId(), GetSceneId(), u"complete");
    ShowLevelCompleteDialog();
    // The unlocked count is compared with the one stored last time. With 1 before and 2 now, and
    // "FirstPowerup" already seen, "NewPowerup" is asked for; with none unlocked, no tip. While
    // the dialog is open the tips are queued.
    if (std::unique_ptr<HLF::Player> profile = CurrentProfile(); script && profile) {
        WString stored;
        const int before =
            profile->GetVar(kPlayerStatsPath, kUnlockedPowerupsAttr, stored) ? LLF::ToInt(stored) : 0;
        GameStore store(&script->GetPlayer());
        store.Load(u"scripts/game/gamestore.xml");
        const int now = static_cast<int>(store.GetUnlockedItems().size());
        // The first-power-up tip until it was seen, then news of more.
        if (now >= 1) {
            if (!TipSeen(profile.get(), u"FirstPowerup"))
                ShowTutorial(u"FirstPowerup");
            else if (before < now)
                ShowTutorial(u"NewPowerup");
        }
        // The count is stored every time, so the news shows only when it rises.
        profile->SetVar(kPlayerStatsPath, kUnlockedPowerupsAttr, LLF::ToString(now));
    }
    // Progress is saved after the statistics and the power-up count have been set.
    SaveProgress();
}

void Scene::ShowLevelCompleteDialog() {
    levelCompleted_ = true;
    SetUiEnabled(false);
    std::unique_ptr<HLF::Control> made = HLF::ControlFactory::GetInstance().CreateFromFile(
        u"scripts/dialogs/dlg_levelcomplete.xml", u"game", u"LevelCompleteDlg");
    auto* dialog = dynamic_cast<HLF::Dialog*>(made.get());
    // If the dialog cannot be created, the level goes straight to its last state through
    // BeginExit.
    if (!dialog) {
        // Without the dialog the level still ends: straight on to its last state.
        Log(u"Error: Can't create dialog LevelCompleteDlg from scripts/dialogs/dlg_levelcomplete.xml.");
        BeginExit(GetKindStates().levelComplete2);
        return;
    }
    made.release();
    levelDialog_ = AddChild(std::unique_ptr<HLF::Dialog>(dialog));
    levelDialog_->AddReceiver(this);

    HLF::Game* game = HLF::GetGame();
    ReefRunnerScript* script = GetScript();
    const SceneLevelStats stats = GetLevelStats();
    // A label is the game's string for the key, or the key itself without a game.
    auto label = [game](const WString& key) { return game ? game->GetStringVar(key) : key; };
    auto number = [game](int64_t value) {
        return game ? game->FormatNumber(value) : LLF::ToString(static_cast<int>(value));
    };
    const int64_t totalTime = script ? script->GetPlayer().GetGameTime() : 0;
    const int64_t totalGold = script ? script->GetPlayer().GetGoldEarnedTotal() : 0;
    const std::pair<WString, WString> lines[] = {
        {GetKindStates().firstStatKey, LLF::ToString(static_cast<int>(stats.counter))},
        {u"dialog_levelcomplete_stats_fastestsearch", FormatPlayTime(stats.fastestMs)},
        {u"dialog_levelcomplete_stats_slowestsearch", FormatPlayTime(stats.slowestMs)},
        {u"dialog_levelcomplete_stats_leveltime", FormatPlayTime(stats.levelMs)},
        {u"dialog_levelcomplete_stats_timetotal", FormatPlayTime(totalTime)},
        {u"dialog_levelcomplete_stats_goldearned", number(stats.goldEarned)},
        {u"dialog_levelcomplete_stats_goldearnedtotal", number(totalGold)},
    };
    WString text;
    // Each line is the label, a space and the value, and lines are joined by newlines.
    for (const auto& [key, value] : lines) {
        if (!text.empty())
            text += u'\n';
        text += label(key) + u" " + value;
    }
    HLF::Control* statsLabel = levelDialog_->FindControl(u"StatsLabel");
    SetControlText(statsLabel, text);
    if (HLF::Control* wellDone = levelDialog_->FindControl(u"WellDoneLabel")) {
        wellDone->SetVisible(false);
        wellDone->AddAndStartEffect(MakeEffect(u"SceneLevelCompleteDlgEffect", 0));
    }
    if (statsLabel) {
        statsLabel->SetVisible(false);
        // The statistics appear 500 ms after the "well done" label.
        statsLabel->AddAndStartEffect(MakeEffect(u"SceneLevelCompleteDlgEffect", 500));
    }
    // The reward is a child of the dialog, so it is removed together with it.
    levelDialog_->AddChild(
        std::make_unique<LevelCompleteReward>(*levelDialog_, StarRating(stats), stats.goldEarned));
    LLF::Sound* sound = LLF::SoundSystem::GetInstance().FindSound(u"level_complete");
    if (LLF::ISoundDriver* driver = LLF::SoundSystem::CurrentDriver(); sound && driver)
        driver->PlaySound(sound);
    if (game)
        game->SkipNextFrameTime();
}

int Scene::StarRating(const SceneLevelStats& stats) {
    // The level time per find, with at least one find assumed. 240000 ms over 10 finds is 24000
    // ms, which is 2 stars; 20000 or less gives 3 and more than 45000 gives 1.
    const int64_t perFind = stats.levelMs / std::max<int64_t>(1, stats.finds);
    return perFind <= 20000 ? 3 : perFind <= 45000 ? 2 : 1;
}

void Scene::AddLeaveFade() {
    // A white, decelerating 500 ms FADEOUT on the scene.
    auto fader = std::make_unique<HLF::Fader>();
    fader->SetFadeType(HLF::FadeType::FADEOUT);
    fader->SetFadeColor(LLF::Color(255, 255, 255, 255));
    fader->SetDuration(500);
    fader->SetTimeWarp(std::make_unique<HLF::TimeWarpDecelerate>());
    AddAndStartModifier(std::move(fader), true);
}

bool Scene::StartLeave(bool toMap) {
    const SceneKindStates states = GetKindStates();
    return BeginExit(toMap ? states.map : states.mainMenu);
}

bool Scene::BeginExit(int state) {
    // Refused while a transition is under way, so only one leave can start.
    if (IsTransitionUnderWay())
        return false;
    // Set first; RequestCompletion ignores requests from now on.
    leaving_ = true;
    CommitState(state, 500);
    // A completion step still waiting is dropped; the exit replaces it.
    completionDue_.reset();
    SetUiEnabled(false);
    OnLeaveStarted();
    AddLeaveFade();
    if (ReefRunnerScript* script = GetScript())
        script->GetAudioHelper().StopMusic({}, 1000);
    return true;
}

void Scene::SetUiEnabled(bool enabled) {
    // On only when asked for and no dialog or transition is open. Closing a tip while the menu is
    // open leaves the UI off.
    uiEnabled_ = enabled && !HasOpenDialog() && !IsTransitionUnderWay();
    ApplyUiEnabled(uiEnabled_);
}

bool Scene::CanCompleteNow() const {
    const SceneKindStates states = GetKindStates();
    const int state = GetState();
    // Not before the ready state, and not during a transition, an open dialog, the pause, the menu
    // or a tip.
    return state >= SCENE_STATE_READY && !IsTransitionUnderWay() && !HasOpenDialog() &&
           state != states.paused && state != states.inGameMenu && state != states.tutorial;
}

int Scene::CompletionRank(int state) const {
    const SceneKindStates states = GetKindStates();
    // Starting a mini-game ranks 1, completing the level 2, and any other state 3.
    return state == states.startMiniGame ? 1 : state == states.levelComplete ? 2 : 3;
}

void Scene::RequestCompletion(int state, uint32_t delay) {
    const int rank = CompletionRank(state);
    // A request that does not outrank one already made is ignored; only Unload lowers the rank. A
    // level completion after a mini-game's start is taken, but a second mini-game start is not.
    if (leaving_ || rank <= completionRank_)
        return;
    completionRank_ = rank;
    completionDue_ = CompletionStep{state, delay};
    // Tried at once, and Update tries again every frame until the scene can take it.
    CommitDueCompletion();
}

void Scene::CommitDueCompletion() {
    if (!completionDue_ || !CanCompleteNow())
        return;
    // The step is taken out before it is committed, so it runs only once.
    const CompletionStep step = *completionDue_;
    completionDue_.reset();
    CommitState(step.state, step.delay);
    SetUiEnabled(false);
}

void Scene::EnterLeaveState(bool toMap) {
    // Progress is saved before listeners are told where to go.
    SaveProgress();
    SendSceneMsg(toMap ? SceneMsg::ShowMap : SceneMsg::ShowMenu);
}

void Scene::EnterLevelCompleteEnd() {
    SendSceneMsg(SceneMsg::LevelComplete);
}

void Scene::EnterReadyState(bool allFound) {
    // With everything found the music is left as it is. Otherwise it is stopped and the entry's
    // background music is started, if it has any.
    if (allFound)
        return;
    if (ReefRunnerScript* script = GetScript()) {
        script->GetAudioHelper().StopMusic({}, 250);
        if (!entry_.backgroundMusic.empty())
            script->GetAudioHelper().PlayMusic(entry_.backgroundMusic, 500);
    }
}

bool Scene::MarkFound(const WString& id, const WString& effectFile, const WString& effectName,
                      bool bringToFront) {
    // Each call appends "_found_" to the status again.
    if (SceneObject* object = GetObject(id))
        object->status += u"_found_";
    HLF::Control* control = FindSceneControl(id);
    // The effect still plays for a control that has no object entry; false only when no control
    // has the id.
    if (!control) {
        Log(u"Warning: Can't create found effect for control with ID: " + id);
        return false;
    }
    if (bringToFront)
        control->BringToFront();
    control->AddAndStartEffect(std::make_unique<HLF::Effect>(effectFile, effectName, nullptr, 0));
    return true;
}

bool Scene::ShowSceneRibbon() {
    WString progress;
    // Shown only when the player has no stored progress value for this scene.
    if (std::unique_ptr<HLF::Player> profile = CurrentProfile();
        profile && profile->GetVar(GetSavePath(), kSceneProgressAttr, progress))
        return false;
    std::unique_ptr<HLF::Control> ribbon = HLF::ControlFactory::GetInstance().CreateFromFile(
        u"scripts/game/sceneribbon.xml", u"game", u"SceneRibbon");
    if (!ribbon) {
        Log(u"Error: Can't create SceneRibbon from scripts/game/sceneribbon.xml.");
        return false;
    }
    SetControlText(ribbon->FindControl(u"SceneRibbonLabel"), GetMapName());
    // The number label is filled only for a positive number in the episode.
    if (entry_.numberInEpisode > 0) {
        HLF::Game* game = HLF::GetGame();
        const WString word = game ? game->GetStringVar(u"sceneseek_label_levelnum") : WString();
        SetControlText(ribbon->FindControl(u"SceneRibbonNumber"),
                       word + LLF::ToString(entry_.numberInEpisode));
    }
    ribbon->AddAndStartEffect(MakeEffect(u"ScenesNameRibbonEffect", 0));
    AddChild(std::move(ribbon));
    return true;
}

WString Scene::FoundRingRegion(float inner, float outer) {
    // "0,0," followed by inner and outer as LLF::ToString writes them.
    return u"0,0," + LLF::ToString(inner) + u"," + LLF::ToString(outer);
}

bool Scene::ReceiveSharedDialogMsg(const LLF::Message& msg) {
    LLF::MessageSender* sender = msg.GetSender();
    if (!sender)
        return false;
    const SceneKindStates states = GetKindStates();
    // When a tip closes, the next pending tip comes first.
    if (tutorial_ && sender == static_cast<LLF::MessageSender*>(tutorial_) &&
        msg.GetCode() == HLF::DIALOG_MSG_CLOSED) {
        tutorial_ = nullptr;
        if (ShowPendingTip())
            return true;
        // A finished level never goes back to play: it ends once its dialog and tips are read.
        if (levelCompleted_) {
            if (!levelDialog_)
                FinishLevel();
            return true;
        }
        SetUiEnabled(true);
        SetState(states.resume, 250);
        // A won mini-game stays stopped.
        if (IsMiniGameRunning() && !miniGameWon_)
            ResumeMiniGame();
        return true;
    }
    if (menuOptions_ && sender == static_cast<LLF::MessageSender*>(menuOptions_) &&
        msg.GetCode() == HLF::DIALOG_MSG_CLOSED) {
        menuOptions_ = nullptr;
        return true;
    }
    if (menu_) {
        if (msg.GetCode() == HLF::BUTTON_MSG_CLICKED) {
            auto* button = dynamic_cast<HLF::Control*>(sender);
            // Only buttons found by name in the menu and equal to the sender count; a same-named
            // control elsewhere does not.
            if (button && button->GetParent() && menu_->FindControl(button->GetName()) == button &&
                OnInGameMenuButton(button->GetName()))
                return true;
            const bool toMenu = button && button->GetName() == u"MainMenuBtn";
            const bool toMap = button && button->GetName() == u"MapBtn";
            // The menu is removed directly, without its closing message. The scene stops listening
            // first and clears its pointers, so the resume path below does not run before
            // StartLeave.
            if ((toMenu || toMap) && button->GetParent() && menu_->FindControl(button->GetName()) == button) {
                HLF::Dialog* dialog = menu_;
                menu_ = nullptr;
                menuOptions_ = nullptr;
                dialog->RemoveReceiver(this);
                RemoveChild(dialog);
                StartLeave(toMap);
                return true;
            }
        }
        // Any closing of the menu resumes play and then shows pending tips, which include those
        // the Help button queued.
        if (sender == static_cast<LLF::MessageSender*>(menu_) && msg.GetCode() == HLF::DIALOG_MSG_CLOSED) {
            // Whatever closed it (OK, Escape, Help), the game goes on.
            menu_ = nullptr;
            menuOptions_ = nullptr;
            SetUiEnabled(true);
            SetState(states.resume, 250);
            if (IsMiniGameRunning())
                ResumeMiniGame();
            ShowPendingTip();
            return true;
        }
    }
    if (levelDialog_ && sender == static_cast<LLF::MessageSender*>(levelDialog_) &&
        msg.GetCode() == HLF::DIALOG_MSG_CLOSED) {
        levelDialog_ = nullptr;
        // Tips that waited for the dialog (or one open under it) come before the way back.
        if (!ShowPendingTip() && !tutorial_)
            FinishLevel();
        return true;
    }
    return false;
}

void Scene::FinishLevel() {
    // Does nothing while another transition is under way.
    BeginExit(GetKindStates().levelComplete2);
}

} // namespace RR
