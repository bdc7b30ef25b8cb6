#pragma once
// The spot-the-difference scene: one picture shown twice, as two 400 x 600 halves side by side
// (the left half x 0..399, the right half x 400..799), differing in a handful of small objects.
// The script makes one for every game-flow entry of type "mirror".
//
// Objects (the scene's resources): the one whose text is exactly "Left" or "Right" is the picture
// of that half; every object whose text contains "-" ("Left-Crab", "Right-Flag") is a difference
// lying on the half its text names. Anything else (the background) is scenery.
//
// Modes: the game-flow entry's "mode" is searched for "flip_horizontal_left",
// "flip_horizontal_right", "flip_vertical_left", "flip_vertical_right", "make_grey_left" and
// "make_grey_right" (combinable). A flip mirrors that half's pictures about the half's centre
// line; grey turns them grey. MirrorPoint maps a screen point into its half's unmirrored
// picture, and the twin of a point is the spot of the other half that shows the same place of
// the picture: with "flip_horizontal_left" the twin of (100, 300) is (700, 300), and back.
//
// Input. A mouse move places a half-transparent second cursor ("SecondCursor") on the twin
// point (hidden below y 557). A click (mouse up of any button, in the ready state, while neither
// the penalty overlay nor a mini-game is shown) looks at the controls under the point and under
// its twin, on their visible pixels: the first unfound difference is found on both halves at
// once, pays 5 gold and stays ringed by a red circle on both halves (also after a restore).
// Clicks at y >= 560 on the bottom panel and clicks on its round map, menu and hint buttons are
// not game clicks. A click that finds nothing is wrong (a red cross at the pointer); the fourth
// wrong click in a row, each within a second of the previous one, blacks the screen out for
// three seconds, counting them down. The hint button recharges over 50 s (its ring fills) and
// points out one unfound difference with a ring closing in on it. After the last find the
// "Scene cleared" banner shows while the mini-game state follows 1.5 s later (level complete when
// the entry names none or it cannot be made); a menu or tutorial opened in between delays it,
// never cancels it. The map button leaves for the map as the menu's map button does.
//
// Layout: "scripts/game/scenemirror_ui.xml", section "game", control "SceneMirror_UIHolder"
// (the names the scene looks up are listed there). A missing control only loses its feature.
//
// Saved under GetSavePath(): each object's non-empty status by id, "stats_diffsFound",
// "stats_fastestSearch" (-1 when untouched), "stats_slowestSearch", "stats_goldEarned",
// "stats_levelTime" and "scene_progress" (percent of the differences, plus the mini-game when the
// entry names one). Leaving for the map or the menu, level complete and closing the game save;
// coming back shows the found differences gone at once, without effects, and restores the
// counters.
#include "game/scenes/Scene.h"

#include <cstdint>
#include <memory>

namespace HLF {
class Modifier;
class Emitter;
} // namespace HLF

namespace RR {

enum SceneMirrorState {
    SCENEMIRROR_STATE_SHOWMAP = 2,
    SCENEMIRROR_STATE_SHOWMAINMENU = 3,
    SCENEMIRROR_STATE_INGAMEMENU = 4,
    SCENEMIRROR_STATE_TUTORIAL = 5,
    SCENEMIRROR_STATE_SETREADY = 6,
    SCENEMIRROR_STATE_STARTMINIGAME = 7,
    SCENEMIRROR_STATE_PAUSED = 8,
    SCENEMIRROR_STATE_LEVELCOMPLETE = 9,
    SCENEMIRROR_STATE_LEVELCOMPLETE2 = 10,
};

class SceneMirror : public Scene {
    LLF_OBJECT(SceneMirror, Scene)
public:
    static constexpr int32_t kGoldPerDifference = 5;
    static constexpr uint32_t kCompletionDelayMs = 1500;
    // Width of one half; the screen is two halves wide and kHalfHeight high.
    static constexpr float kHalfWidth = 400;
    static constexpr float kHalfHeight = 600;

    SceneMirror() = default;
    ~SceneMirror() override;

    LLF::WString Dump() const override { return u"SceneMirror: Name: " + GetName(); }
    // Level time, the time label and the player's game time in the ready state, then the base.
    void Update(uint32_t dt) override;
    void DoState() override;
    bool Load(const LLF::WString& folder, bool wait) override;
    // Forgets the UI, the hint and its particles, then the base.
    void Unload() override;
    bool HandleSceneInput(const std::vector<HLF::Control*>& hits, int code, LLF::PointF point) override;
    // The base tree, the penalty overlay "black_control", the UI, the mode transforms, the second
    // cursor, the saved progress and the hint recharge. False when the base fails or the
    // progress cannot be restored.
    bool BuildObjectsTree() override;
    bool ReceiveMsg(const LLF::Message& msg) override;
    void OnGameClose() override { SaveProgress(); }
    // Every difference found at once, then the level-complete state.
    bool CompleteLevel() override;
    SceneKindStates GetKindStates() const override;
    SceneLevelStats GetLevelStats() const override;

    // Writes the saved values and saves the player's profile.
    void SaveProgress() override;
    // Restores the found differences (hidden at once) and the counters; true also when nothing
    // was saved.
    virtual bool LoadProgress();
    using Scene::MarkFound;
    // Marks the difference found: at once (hidden) when instant, else with particles at point and
    // at its twin while the difference fades out over 2.5 s. Then the labels.
    virtual void MarkFound(const LLF::WString& id, bool instant, LLF::PointF point);
    // The map and menu buttons, and the hint button only when enabled and no recharge runs.
    void ApplyUiEnabled(bool enabled) override;
    // The flow entry's mini-game, with the scene's buttons off while it runs.
    bool StartMiniGame() override;
    // The level completes.
    void OnMiniGameWon() override;
    // The point in its half's unmirrored picture (see the modes above).
    virtual LLF::PointF MirrorPoint(LLF::PointF point) const;
    // The spot of the other half showing the same place of the picture.
    LLF::PointF TwinPoint(LLF::PointF point) const;
    // The bottom panel's show (or hide) effect after delay ms.
    virtual void ShowBottomPanel(bool show, uint32_t delay);
    // Changes the player's gold (never below 0) with the counting label and coin particles.
    virtual void AddCoins(int32_t amount);
    // The differences-left and gold labels; after the last find, the completion request.
    virtual void RefreshLabels();
    // Points out one unfound difference and starts the recharge again.
    virtual void UseHint();
    bool ShowTutorial(const LLF::WString& id) override { return Scene::ShowTutorial(id); }
    LLF::WString HintRechargedParticles() const override { return u"MirrorSceneHintRecharged"; }
    void OpenInGameMenu() override;
    // The scene's first tips (the mini-game's while it runs).
    std::vector<LLF::WString> GetHelpTips() const override;
    // Objects whose text contains "-", and those of them found.
    virtual int CountDifferences() const;
    virtual int CountFoundDifferences() const;
    // The mode transforms of the pictures of one side ("Left" or "Right").
    virtual void FlipSideHorizontal(const LLF::WString& side);
    virtual void FlipSideVertical(const LLF::WString& side);
    virtual void MakeSideGrey(const LLF::WString& side);

    // -- state for the tests
    const LLF::WString& GetMode() const { return mode_; }
    int32_t GetDifferencesFound() const { return diffsFound_; }
    HLF::Control* GetSecondCursor() const { return cursor_; }
    // A control of the UI by name (depth-first under the holder); null when missing.
    HLF::Control* GetUiControl(const LLF::WString& name) const;
    // "<localized prefix><left>/<total>".
    LLF::WString DifferencesLeftText() const;
    // The circles marking a found difference ("FoundMark_" + id): one on each half.
    std::vector<HLF::Control*> GetFoundMarks(const LLF::WString& id);
    // Above the bottom panel, between the halves.
    LLF::PointF GetPlayAreaCentre() const override { return {400, 270}; }

private:
    template <typename Transform> void TransformSide(const LLF::WString& side, Transform&& transform);
    void AddFoundParticles(HLF::Control* parent, LLF::PointF at, float radius);
    void SetGoldLabel(const LLF::WString& text) override;
    void OnGoldCounted() override { RefreshLabels(); }
    // After the last find: the mini-game state kCompletionDelayMs later (Scene::RequestCompletion).
    void RequestCompletionWhenDone();
    bool IsDifference(const SceneObject& object) const;
    // A circle round the difference and round its twin spot on the other half, on
    // "id_frontplane"; drawn in unless instant. They stay for the scene's life.
    void AddFoundMarks(const HLF::Control& control, const SceneObject& object, bool instant);

    int32_t diffsFound_ = 0;
    HLF::Control* hintParticles_ = nullptr;
    LLF::WString mode_;

    HLF::Control* ui_ = nullptr;
    HLF::Control* cursor_ = nullptr;
    HLF::Control* mapButton_ = nullptr;
    HLF::Control* menuButton_ = nullptr;
};

} // namespace RR
