/*
 * Runs the game's main menu as a state machine driven by DoState. At start it shows a logo and
 * progress bar while the loader loads asset groups, then builds the map background with ship,
 * clouds and two sliding panels holding the base menu's buttons. Play starts the current episode's
 * story scene or opens the map of scene markers, from which the travel store or a scene zoom
 * starts. awaitedFader_ and awaitedEffect_ hold the one fader or effect whose finish message moves
 * the flow on. ReceiveMsg hands each message to the map, story, ending, menu and loading handlers
 * in turn; each one checks the sender it waits for.
 */
#include "game/shell/RRMainMenu.h"

#include "engine/core/Log.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImagesManager.h"
#include "engine/graphics/fonts/Font.h"
#include "engine/sound/SoundDriver.h"
#include "engine/sound/SoundSystem.h"
#include "framework/animation/Effect.h"
#include "framework/animation/Modifiers.h"
#include "framework/animation/TimeWarp.h"
#include "framework/app/Game.h"
#include "framework/core/ControlFactory.h"
#include "framework/dialogs/Dialog.h"
#include "framework/widgets/Button.h"
#include "framework/widgets/Label.h"
#include "framework/widgets/Progress.h"
#include "framework/widgets/StaticImage.h"
#include "game/scenes/Scene.h"
#include "game/shell/GameStore.h"
#include "game/shell/GameStoreDialog.h"
#include "game/shell/ReefRunnerScript.h"

#include <cmath>
#include <cstdio>

namespace RR {

using HLF::Control;
using HLF::FadeType;
using LLF::WString;

namespace {

const char16_t* const kEffectsFile = u"scripts/effects.xml";
const char16_t* const kStoreFile = u"scripts/game/gamestore.xml";

// StartShadowAnimations picks from these with RandomBelow(10), so the list must keep ten names.
const char16_t* const kSilhouettes[] = {u"map_shadowanim_cannon",     u"map_shadowanim_guns",
                                        u"map_shadowanim_parrot",     u"map_shadowanim_pirateman",
                                        u"map_shadowanim_pirateman2", u"map_shadowanim_piratewoman",
                                        u"map_shadowanim_ship",       u"map_shadowanim_ship2",
                                        u"map_shadowanim_shipbig",    u"map_shadowanim_skullandbones"};

void LogLine(const WString& line) {
    LLF::Log::GetInstance().PrintLine(line);
}

HLF::Game* TheGame() {
    return HLF::GetGame();
}

// Without a game the name itself is returned as the text.
WString StringVar(const WString& name) {
    HLF::Game* game = TheGame();
    return game ? game->GetStringVar(name) : name;
}

// Without a game the fallback groups with ','; 1234567 gives "1,234,567".
WString Grouped(long long value) {
    HLF::Game* game = TheGame();
    return game ? game->FormatNumber(value) : LLF::FormatGrouped(value, u',');
}

// A share in percent as the player's language writes it ("36.3636%", "100%").
WString Percent(double value) {
    HLF::Game* game = TheGame();
    if (game)
        return game->FormatPercent(value);
    // "%g" keeps at most six significant digits, so 36.363636 gives "36.3636%".
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g%%", value);
    return LLF::FromUtf8(buffer);
}

// Scales Random() by n / 32768 and wraps with % n so the result stays below n; Random() = 16384
// with n = 10 gives 5. n of 0 or less gives 0.
int RandomBelow(int n) {
    if (n <= 0)
        return 0;
    return int(float(HLF::GameServices().Random()) / 32768.0f * float(n)) % n;
}

std::unique_ptr<HLF::Fader> MakeFader(FadeType type, uint32_t ms, uint32_t delay) {
    auto fader = std::make_unique<HLF::Fader>();
    fader->SetFadeType(type);
    fader->SetDuration(ms);
    fader->SetStartDelay(delay);
    return fader;
}

std::unique_ptr<HLF::Fader> MakeFadeTo(uint8_t from, uint8_t to, uint32_t ms, uint32_t delay) {
    auto fader = MakeFader(FadeType::FADETO, ms, delay);
    fader->SetFadeFromTo(from, to);
    return fader;
}

// Null when the parent is null, the child is missing or the child is not a T.
template <typename T> T* ChildAs(Control* parent, const WString& name) {
    if (!parent)
        return nullptr;
    Control* child = parent->FindChild(name);
    return child && child->Is<T>() ? static_cast<T*>(child) : nullptr;
}

// Stops every effect and modifier of the control. Safe inside the control's own modifier pass
// (a finishing fader's message): deletions then wait for the end of the pass.
void StopAnimations(Control* control) {
    for (size_t i = 0; i < control->GetEffectsCount(); ++i)
        if (HLF::Effect* effect = control->GetEffect(i))
            effect->Stop(true);
    std::vector<HLF::Modifier*> modifiers;
    for (size_t i = 0; i < control->GetModifiersCount(); ++i)
        if (HLF::Modifier* modifier = control->GetModifier(i))
            modifiers.push_back(modifier);
    for (HLF::Modifier* modifier : modifiers)
        control->DeleteModifier(modifier);
}

} // namespace

// script_ may be null; Script() then falls back to the base menu's GetScript().
RRMainMenu::RRMainMenu(ReefRunnerScript* script) : MainMenu(script), script_(script) {
    SetName(u"RRMainMenu");
}

RRMainMenu::~RRMainMenu() {
    // The game's asset groups go with the menu that loaded them, before the managers report leaks.
    loader_.Terminate();
    // The loader is stopped first and its pending messages handed out; only then are its groups
    // unloaded.
    loader_.DeliverPending();
    loader_.UnloadGroups();
}

ReefRunnerScript* RRMainMenu::Script() const {
    return script_ ? script_ : GetScript();
}

// Loader messages are delivered here, once per update, before the base menu updates.
void RRMainMenu::Update(uint32_t dt) {
    loader_.DeliverPending();
    MainMenu::Update(dt);
}

// With `listen` the menu is given to the effect as its receiver; otherwise the effect gets null.
void RRMainMenu::StartEffect(Control* target, const WString& name, uint32_t delay, bool listen) {
    if (target)
        target->AddAndStartEffect(
            std::make_unique<HLF::Effect>(kEffectsFile, name, listen ? this : nullptr, delay));
}

// ---------------------------------------------------------------------------------------------
// States

void RRMainMenu::DoState() {
    switch (GetState()) {
    case MM_STATE_INIT:
        LogState("RRMainMenu", "MM_STATE_INIT");
        // The menu registers with the loader before loading starts, so progress and finish
        // messages reach OnLoadingMessage.
        loader_.AddReceiver(this);
        ShowLoadingScreen();
        StartLoading();
        return;
    case MM_STATE_MENU:
        LogState("RRMainMenu", "MM_STATE_MENU"); // the menu is up and answers the player
        MainMenu::DoState();
        return;
    case RRMM_STATE_LOADINGCOMPLETE:
        LogState("RRMainMenu", "RRMM_STATE_LOADINGCOMPLETE");
        // When the screen is built, the logo gets a fader whose finish (in OnLoadingMessage) hides
        // it and shows the panels. The map gets its own fader, and the menu music starts over 500
        // ms.
        if (BuildMenuScreen()) {
            if (logo_) {
                logo_->BringToFront();
                auto fadeOut = MakeFader(FadeType::FADEIN, 1000, 500);
                fadeOut->AddReceiver(this);
                awaitedFader_ = logo_->AddAndStartModifier(std::move(fadeOut));
            }
            if (mapBackground_)
                mapBackground_->AddAndStartModifier(MakeFader(FadeType::FADEOUT, 500, 0));
            LLF::Music* music = LLF::SoundSystem::GetInstance().FindMusic(u"music_menu");
            SetMenuMusic(music);
            if (ReefRunnerScript* script = Script())
                script->GetAudioHelper().PlayMusic(u"music_menu", 500, false);
            if (!logo_) // nothing to fade: the panels come in at once
                ShowMenuPanels(0);
        }
        // Back to MM_STATE_INIT because OnLoadingMessage acts only in that state; the logo fader
        // and the panels' effect still finish there, and the effect's finish moves on to
        // MM_STATE_MENU.
        SetStateDirectly(MM_STATE_INIT);
        return;
    case RRMM_STATE_SHOWMAP:
        LogState("RRMainMenu", "RRMM_STATE_SHOWMAP");
        // The switch to RRMM_STATE_MAP is asked for 500 ms ahead; meanwhile any story is removed,
        // the markers are rebuilt, shown 200 ms apart, and the map buttons are enabled.
        SetState(RRMM_STATE_MAP, 500);
        DeleteStory();
        ShowMapPanels(true, 0);
        BuildMap();
        ShowMapScenes(true, 0);
        EnableMapButtons(true);
        return;
    case RRMM_STATE_MAP:
        LogState("RRMainMenu", "RRMM_STATE_MAP");
        return;
    case RRMM_STATE_SHOWMENU:
        LogState("RRMainMenu", "RRMM_STATE_SHOWMENU");
        ShowMapPanels(false, 0);
        ShowMapScenes(false, 0);
        ShowMenuPanels(0);
        FadeClouds(FadeType::FADEOUT, 1000, 100);
        FadeShip(FadeType::FADEOUT, 1500, 500);
        SetState(MM_STATE_MENU, 500);
        return;
    case RRMM_STATE_STARTSCENE: {
        LogState("RRMainMenu", "RRMM_STATE_STARTSCENE");
        FadeClouds(FadeType::FADEOUT, 750, 550);
        ShowMapPanels(false, 0);
        EnableMapButtons(false);
        // Every marker button is disabled first and only the chosen scene's is enabled again, so
        // no other marker can be clicked during the zoom.
        for (Control* marker : markers_)
            if (Control* button = ChildAs<HLF::Button>(marker, u"button_scene"))
                button->SetEnabled(false);
        for (Control* marker : markers_) {
            if (marker->GetName() == selectedScene_) {
                if (Control* button = ChildAs<HLF::Button>(marker, u"button_scene"))
                    button->SetEnabled(true);
                StartEffect(marker, u"MapSceneZoom", 0, false);
            } else if (marker->IsVisible()) {
                StartEffect(marker, u"MapSceneZoomHide", 0, false);
            }
        }
        // The zoom fader starts after 1300 ms, runs 1200 ms in white with a decelerating time
        // warp, and is awaited: its finish in OnMapMessage leads to RRMM_STATE_SHOWSCENE.
        auto zoom = MakeFader(FadeType::FADEOUT, 1200, 1300);
        zoom->SetTimeWarp(std::make_unique<HLF::TimeWarpDecelerate>());
        zoom->SetFadeColor(LLF::Color(255, 255, 255, 255));
        zoom->AddReceiver(this);
        awaitedFader_ = AddAndStartModifier(std::move(zoom), true);
        // The chosen scene's id travels as the message's text.
        Send(LLF::Message(this, int(MainMenuMsg::StartScene), 0, 0, 0, selectedScene_));
        if (HLF::Game* game = TheGame())
            game->SkipNextFrameTime();
        return;
    }
    case RRMM_STATE_SHOWSCENE:
        LogState("RRMainMenu", "RRMM_STATE_SHOWSCENE");
        // Reached when the zoom fader has finished; receivers get ZoomOver with the scene id.
        Send(LLF::Message(this, int(MainMenuMsg::ZoomOver), 0, 0, 0, selectedScene_));
        return;
    default:
        MainMenu::DoState();
    }
}

// ---------------------------------------------------------------------------------------------
// Loading

bool RRMainMenu::ShowLoadingScreen() {
    // Without the logo picture nothing is made and logo_ stays null; the loading-complete state
    // then shows the panels at once.
    LLF::ImagesManager& images = LLF::ImagesManager::GetInstance();
    LLF::Image* picture = images.LoadImage(u"splash/reefrunner_logo.jpg");
    if (!picture)
        return false;
    auto logo = std::make_unique<HLF::StaticImage>();
    logo->SetName(u"gamelogo");
    logo->SetImage(picture);
    images.FreeImage(picture); // the control holds its own reference
    logo->SetVisible(true);
    logo->SetAlpha(255);
    logo->SetPos(0, 0);
    logo_ = static_cast<HLF::StaticImage*>(AddChild(std::move(logo)));

    auto progress = std::make_unique<HLF::Progress>();
    progress->SetName(u"gameLoadingProgress");
    if (LLF::Image* bar = images.LoadImage(u"images/gui/progress_rich.png")) {
        bar->SetLoops(2);
        progress->SetImage(bar);
        images.FreeImage(bar);
        // The bar is centred on an 800-pixel-wide screen at y 450; a 200-pixel cell gives x 300.
        progress->SetPos(float((800 - int(bar->GetCellWidth())) / 2), 450);
    } else {
        progress->SetPos(float((800 - progress->GetSize().x) / 2), 450);
    }
    progress->AddAndStartModifier(MakeFader(FadeType::FADEOUT, 300, 0)); // the bar fades in
    // Range 0 to 1 at value 0 marks the bar as untouched; the first progress message recognises
    // this and sets the real maximum.
    progress->SetMin(0);
    progress->SetMax(1);
    progress->SetValue(0);
    // The bar is a child of the logo, so removing the logo removes the bar too.
    progress_ = static_cast<HLF::Progress*>(logo_->AddChild(std::move(progress)));
    return true;
}

void RRMainMenu::StartLoading() {
    // The first call sets the loader's list with the GUI fonts; the others add the image, sound
    // and music groups.
    loader_.SetGroupFromFile(u"scripts/fonts.xml", u"GUI");
    loader_.AddGroupFromFile(u"scripts/images.xml", u"GUI");
    loader_.AddGroupFromFile(u"scripts/images.xml", u"MAINMENU");
    loader_.AddGroupFromFile(u"scripts/images.xml", u"SCENES");
    loader_.AddGroupFromFile(u"scripts/sounds.xml", u"GUI");
    loader_.AddGroupFromFile(u"scripts/musics.xml", u"MAIN");
    // A loader that cannot start is only logged; no state changes here.
    if (!loader_.Start())
        LogLine(u"Error: RRMainMenu can't start loading the game's assets.");
}

bool RRMainMenu::OnLoadingMessage(const LLF::Message& msg) {
    // Loading messages, the logo fader and the panels' show effect are handled only during
    // MM_STATE_INIT.
    if (GetState() != MM_STATE_INIT)
        return false;
    LLF::MessageSender* sender = msg.GetSender();
    if (sender == &loader_) {
        switch (msg.GetCode()) {
        case HLF::ASSETSLOADER_FAILED:
            // Missing pictures draw as placeholders and missing sounds stay silent: better a menu
            // with gaps than no menu at all.
            LogLine(u"Error: Some of the game's assets could not be loaded; the game goes on without them.");
            [[fallthrough]];
        case HLF::ASSETSLOADER_LOADED:
            SetState(RRMM_STATE_LOADINGCOMPLETE, 0);
            return true;
        case HLF::ASSETSLOADER_PROGRESS:
            if (progress_) {
                // On the first progress message the maximum becomes the secondary datum, the
                // total; each message then shows the primary datum minus one, so step 3 of 10
                // fills to 2 of 10.
                if (progress_->GetMax() == 1 && progress_->GetMin() == 0 && progress_->GetValue() == 0) {
                    progress_->SetMax(float(msg.GetDataSecondary()));
                    progress_->SetMin(0);
                    progress_->SetValue(0);
                }
                progress_->SetValue(float(msg.GetDataPrimary() - 1));
            }
            return true;
        default:
            return false;
        }
    }
    // The logo's fader has finished: the clear colour turns black, the logo hides, and
    // ShowMenuPanels sets awaitedEffect_ to the bottom panel's show effect.
    if (awaitedFader_ && sender == awaitedFader_ && msg.GetCode() == HLF::MODIFIER_MSG_FINISHED) {
        awaitedFader_ = nullptr;
        if (HLF::Game* game = TheGame())
            game->SetClearColor(false, LLF::Color(0, 0, 0, 255));
        if (logo_)
            logo_->SetVisible(false);
        ShowMenuPanels(0);
        return true;
    }
    // The bottom panel has arrived: the logo is removed, its progress bar with it, and the menu
    // answers the player.
    if (awaitedEffect_ && sender == awaitedEffect_ && msg.GetCode() == HLF::EFFECT_MSG_FINISHED) {
        awaitedEffect_ = nullptr;
        if (logo_) {
            // progress_ is cleared together with logo_ because the bar was the logo's child.
            RemoveChild(logo_);
            logo_ = nullptr;
            progress_ = nullptr;
        }
        SetState(MM_STATE_MENU, 0);
        return true;
    }
    return false;
}

bool RRMainMenu::BuildMenuScreen() {
    HLF::ControlFactory& factory = HLF::ControlFactory::GetInstance();
    // On failure nothing is built, and DoState still returns to MM_STATE_INIT.
    std::unique_ptr<Control> map = factory.CreateFromFile(u"scripts/map/map.xml", u"game", u"map_background");
    if (!map) {
        LogLine(u"Error: Can't create the map from file scripts/map/map.xml, section game, control name "
                u"map_background");
        return false;
    }
    mapBackground_ = AddChild(std::move(map));

    auto ship = std::make_unique<HLF::StaticImage>();
    ship->SetName(u"MenuShadowShipAnim");
    ship->SetImageByName(u"mainmenu_goldship");
    ship->SetActionsInvisible(true); // scenery: clicks go through to the markers
    ship->AddAndStartEffect(
        std::make_unique<HLF::Effect>(kEffectsFile, u"MainMenuShadowShipEffect", nullptr, 0));
    ship_ = static_cast<HLF::StaticImage*>(mapBackground_->AddChild(std::move(ship)));
    FadeShip(FadeType::FADEOUT, 2500, 1000);

    auto clouds = std::make_unique<HLF::StaticImage>();
    clouds->SetName(u"menu_clouds");
    clouds->SetImageByName(u"mainmenu_clouds");
    clouds->SetActionsInvisible(true);
    clouds->AddAndStartEffect(
        std::make_unique<HLF::Effect>(kEffectsFile, u"MainMenuSkyMoveEffect", nullptr, 0));
    clouds_ = static_cast<HLF::StaticImage*>(mapBackground_->AddChild(std::move(clouds)));

    auto top = std::make_unique<HLF::StaticImage>();
    top->SetName(u"mainmenu_top");
    top->SetImageByName(u"mainmenu_top");
    // The top panel starts just above the screen and the bottom one at y 600, below it; their show
    // effects bring them in.
    top->SetPos(0, -float(top->GetSize().y));
    topPanel_ = static_cast<HLF::StaticImage*>(AddChild(std::move(top)));

    auto bottom = std::make_unique<HLF::StaticImage>();
    bottom->SetName(u"mainmenu_bottom");
    bottom->SetImageByName(u"mainmenu_bottom");
    bottom->SetPos(0, 600);
    bottomPanel_ = static_cast<HLF::StaticImage*>(AddChild(std::move(bottom)));

    if (!BuildMenu())
        return false;
    // The base menu's welcome label and buttons are moved into the bottom panel, so they travel
    // with it.
    bottomPanel_->AddChild(TakeWelcomeLabel());
    bottomPanel_->AddChild(TakePlayButton());
    bottomPanel_->AddChild(TakeOptionsButton());
    bottomPanel_->AddChild(TakeQuitButton());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Menu

void RRMainMenu::ShowMenuPanels(uint32_t delay) {
    // panelsShown_ is set before EnableMenu, which enables the menu only while it is true.
    panelsShown_ = true;
    EnableMenu(true);
    StartEffect(topPanel_, u"MainMenuTopShow", delay, false);
    // Only the bottom panel's effect reports to the menu; its finish is what OnLoadingMessage
    // waits for.
    if (bottomPanel_)
        awaitedEffect_ = bottomPanel_->AddAndStartEffect(
            std::make_unique<HLF::Effect>(kEffectsFile, u"MainMenuBottomShow", this, delay));
}

void RRMainMenu::HideMenuPanels(uint32_t delay) {
    // Once the menu is leaving, its buttons and the welcome line answer nothing more: a dialog of
    // the menu must not open over the map or a scene.
    panelsShown_ = false;
    EnableMenu(false);
    StartEffect(topPanel_, u"MainMenuTopHide", delay, false);
    StartEffect(bottomPanel_, u"MainMenuBottomHide", delay, false);
}

void RRMainMenu::EnableMenu(bool enable) {
    // The menu is enabled only when asked, its panels are shown and none of the options or profile
    // dialogs is open; enable true with the options dialog open leaves it disabled.
    const bool dialogOpen = GetOptionsDialog() || GetProfilesDialog() || GetProfileNewDialog();
    MainMenu::EnableMenu(enable && panelsShown_ && !dialogOpen);
}

void RRMainMenu::OnLanguageChanged() {
    MainMenu::OnLanguageChanged();
    HLF::ControlFactory& factory = HLF::ControlFactory::GetInstance();
    if (mapBackground_)
        factory.RefreshTexts(*mapBackground_, u"scripts/map/map.xml", u"game", u"map_background");
    // The map labels are written again after the refresh, which reloads the panel's texts from the
    // layout file.
    if (mapBottomPanel_) {
        factory.RefreshTexts(*mapBottomPanel_, u"scripts/map/map_bottompanel.xml", u"game",
                             u"map_bottompanel");
        if (ReefRunnerScript* script = Script())
            UpdateMapLabels(script->GetPlayer().GetGold(), GetGameProgress());
    }
}

void RRMainMenu::FadeClouds(FadeType type, uint32_t ms, uint32_t delay) {
    if (clouds_)
        clouds_->AddAndStartModifier(MakeFader(type, ms, delay));
}

void RRMainMenu::FadeShip(FadeType type, uint32_t ms, uint32_t delay) {
    if (ship_)
        ship_->AddAndStartModifier(MakeFader(type, ms, delay));
}

bool RRMainMenu::OnPlay() {
    ReefRunnerScript* script = Script();
    // The player is loaded before the story or map is chosen, since both read its episode and
    // progress.
    if (script)
        script->GetPlayer().Load();
    HideMenuPanels(0);
    // The ship's running effects and modifiers are stopped before its new fader, so the menu's
    // fades do not keep running alongside it.
    if (ship_)
        StopAnimations(ship_);
    FadeShip(FadeType::FADEIN, 500, 500);
    StartShadowAnimations(0);
    // First the current episode's story; when it was already shown, the player moves on one
    // episode and that story is tried.
    if (StartEpisodeStory())
        return true;
    // A player who left just after finishing an episode (or the last one) comes back to the next
    // episode's story, or to the ending, rather than to a map with nothing left to play.
    if (script && script->GetPlayer().AdvanceEpisode() && StartEpisodeStory())
        return true;
    // Once every episode is done, the player is asked whether to start a new voyage instead of
    // opening the map.
    if (script && script->GetPlayer().GetCurrentEpisode() == kGameDoneEpisode) {
        AskNewVoyage();
        return true;
    }
    OpenMapFromMenu();
    return true;
}

void RRMainMenu::OpenMapFromMenu() {
    FadeClouds(FadeType::FADEIN, 500, 500);
    // Committed like the map's other ways in: nothing asked for in the meantime replaces it.
    CommitState(RRMM_STATE_SHOWMAP, 500);
}

void RRMainMenu::OnQuitClicked() {
    // A black 800x600 curtain starts transparent and fades over 1000 ms, as long as the music's
    // fade; its finish, awaited in OnStoryMessage, ends quitting.
    auto curtain = std::make_unique<Control>();
    curtain->SetName(u"QuitCurtain");
    curtain->SetSize(800, 600);
    curtain->SetPos(0, 0);
    curtain->SetAlpha(0);
    curtain->SetDefCtrlColor(LLF::Color(0, 0, 0, 255));
    auto fade = MakeFader(FadeType::FADEOUT, 1000, 0);
    fade->AddReceiver(this);
    awaitedFader_ = curtain->AddAndStartModifier(std::move(fade));
    AddChild(std::move(curtain));
    if (ReefRunnerScript* script = Script())
        script->GetAudioHelper().StopMusic({}, 1000);
    EnableMenu(false);
    HideMenuPanels(0);
    // The state is set last, after the curtain's fader is awaited, so OnStoryMessage sees
    // MM_STATE_QUITTING when the fader finishes.
    SetState(MM_STATE_QUITTING, 0);
}

// ---------------------------------------------------------------------------------------------
// Stories

bool RRMainMenu::StartEpisodeStory() {
    // True means the flow goes on from here (a story, or GoOnAfterStory when it cannot be shown);
    // false lets OnPlay try something else.
    ReefRunnerScript* script = Script();
    if (!script)
        return false;
    const WString episode = script->GetPlayer().GetCurrentEpisode();
    // The storyline of the current episode with the "start" trigger.
    std::optional<GameStoryline> story = script->GetGameFlow().FindStoryline(episode, {}, u"start");
    // An episode without such a story, or one already shown, gives false.
    if (!story || script->GetPlayer().IsStoryShown(story->id))
        return false;
    // Without story scenes the story is marked shown, so it is skipped once and not at every Play,
    // and the flow goes on as if it had ended.
    std::unique_ptr<Scene> scene = script->MakeScene(u"story");
    if (!scene) {
        LogLine(u"Warning: Story " + story->id + u" can't be shown: story scenes are not available.");
        (void)script->GetPlayer().SetStoryShown(story->id); // skipped once, not at every Play
        GoOnAfterStory();
        return true;
    }
    // Any earlier story is removed before the new scene is added.
    DeleteStory();
    scene->SetName(story->id);
    scene->AddReceiver(this);
    Scene* shown = static_cast<Scene*>(AddChild(std::move(scene)));
    // A scene that cannot be added or loaded is removed, marked shown and skipped the same way.
    if (!shown || !shown->Load(story->folder, false)) {
        LogLine(u"Warning: Story " + story->id + u" can't be shown from folder " + story->folder + u".");
        if (shown)
            RemoveChild(shown);
        (void)script->GetPlayer().SetStoryShown(story->id);
        GoOnAfterStory();
        return true;
    }
    story_ = shown;
    return true;
}

void RRMainMenu::GoOnAfterStory() {
    // Without a script the flow stops here.
    ReefRunnerScript* script = Script();
    if (!script)
        return;
    GamePlayer& player = script->GetPlayer();
    // After a story the player moves to the next episode; the map opens and the configuration and
    // player are saved, unless the game is done.
    player.AdvanceEpisode();
    if (player.GetCurrentEpisode() != kGameDoneEpisode) {
        FadeClouds(FadeType::FADEIN, 500, 500);
        CommitState(RRMM_STATE_SHOWMAP, 500);
        if (HLF::Game* game = TheGame())
            (void)game->SaveConfig();
        (void)player.Save();
    } else {
        // The ending: everything is kept (the map stays viewable) until the player starts anew.
        (void)player.Save();
        ShowEnding();
    }
}

// ---------------------------------------------------------------------------------------------
// The end of the game

void RRMainMenu::ShowEnding() {
    // The script may be null; the stats are then left as the layout has them.
    ReefRunnerScript* script = Script();
    std::unique_ptr<Control> made = HLF::ControlFactory::GetInstance().CreateFromFile(
        u"scripts/dialogs/dlg_ending.xml", u"game", u"EndingDlg");
    if (!made || !made->Is<HLF::Dialog>()) {
        LogLine(u"Error: Can't create dialog EndingDlg from scripts/dialogs/dlg_ending.xml.");
        if (script)
            script->CommitState(RRS_STATE_SHOWMENU, 0);
        return;
    }
    if (script) {
        const GamePlayer& player = script->GetPlayer();
        // Three lines: play time, total gold earned and hints used, each after its game string.
        const WString text =
            StringVar(u"dlg_ending_stats_time") + u" " + FormatPlayTime(player.GetGameTime()) + u"\n" +
            StringVar(u"dlg_ending_stats_gold") + u" " + Grouped(player.GetGoldEarnedTotal()) + u"\n" +
            StringVar(u"dlg_ending_stats_hints") + u" " + Grouped(player.GetHintsUsed());
        if (auto* stats = ChildAs<HLF::Label>(made.get(), u"StatsLabel"))
            stats->SetText(text);
    }
    // The menu hears the dialog's DIALOG_MSG_CLOSED in OnEndingMessage.
    made->AddReceiver(this);
    endingDialog_ = AddChild(std::move(made));
}

void RRMainMenu::AskNewVoyage() {
    std::unique_ptr<Control> made = HLF::ControlFactory::GetInstance().CreateFromFile(
        u"scripts/dialogs/dlg_message.xml", u"game/newvoyage/messagedlg");
    if (!made || !made->Is<HLF::Dialog>()) {
        LogLine(u"Error: Can't create the new voyage question from scripts/dialogs/dlg_message.xml; the "
                u"finished voyage is kept.");
        // Without the question the finished voyage stays and the map opens.
        OpenMapFromMenu();
        return;
    }
    made->AddReceiver(this);
    newVoyageQuestion_ = AddChild(std::move(made));
}

bool RRMainMenu::OnEndingMessage(const LLF::Message& msg) {
    LLF::MessageSender* sender = msg.GetSender();
    // Only DIALOG_MSG_CLOSED messages are handled here.
    if (!sender || msg.GetCode() != HLF::DIALOG_MSG_CLOSED)
        return false;
    ReefRunnerScript* script = Script();
    // Closing the ending removes the story and sends the script back to its menu.
    if (endingDialog_ && sender == endingDialog_) {
        endingDialog_ = nullptr;
        DeleteStory();
        if (script)
            script->CommitState(RRS_STATE_SHOWMENU, 0);
        return true;
    }
    if (newVoyageQuestion_ && sender == newVoyageQuestion_) {
        newVoyageQuestion_ = nullptr;
        // Only an OK answer wipes the progress. The player is saved and loaded again so the first
        // episode's story can start; any other answer, or no story, opens the map.
        if (msg.GetParam() == HLF::DIALOG_CLOSED_OK && script) {
            GamePlayer& player = script->GetPlayer();
            player.ResetProgress();
            (void)player.Save();
            player.Load(); // back at the first episode
            if (StartEpisodeStory())
                return true;
        }
        OpenMapFromMenu();
        return true;
    }
    return false;
}

void RRMainMenu::DeleteStory() {
    if (!story_)
        return;
    // story_ is cleared before the scene goes, so nothing reached during the removal still sees
    // it.
    Scene* story = story_;
    story_ = nullptr;
    // The scene stops reporting to the menu before it is removed.
    story->RemoveReceiver(this);
    RemoveChild(story);
}

bool RRMainMenu::OnStoryMessage(const LLF::Message& msg) {
    LLF::MessageSender* sender = msg.GetSender();
    // Only a story's LevelComplete or Failed ends it.
    const bool over = msg.GetCode() == int(SceneMsg::LevelComplete);
    const bool failed = msg.GetCode() == int(SceneMsg::Failed);
    if (story_ && sender == story_ && (over || failed)) {
        // A completion from a story already hidden is consumed without effect, so GoOnAfterStory
        // runs once for each story.
        if (!story_->IsVisible() && !failed)
            return true;
        // A story whose pictures or objects could not be loaded is skipped like one that ended.
        if (failed) {
            // A failed story is marked shown, so Play does not try it again.
            LogLine(u"Warning: Story " + story_->GetName() + u" can't be shown; it is skipped.");
            if (ReefRunnerScript* script = Script())
                (void)script->GetPlayer().SetStoryShown(story_->GetName());
        }
        story_->SetVisible(false);
        story_->RemoveReceiver(this);
        GoOnAfterStory();
        return true;
    }
    // The quit curtain has faded: NotifyState moves the quit on.
    if (GetState() == MM_STATE_QUITTING && awaitedFader_ && sender == awaitedFader_ &&
        msg.GetCode() == HLF::MODIFIER_MSG_FINISHED) {
        awaitedFader_ = nullptr;
        NotifyState();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Map

void RRMainMenu::RefreshStoreOffer() {
    // A GameStore of its own loads the catalogue for the script's player, or for none without a
    // script.
    ReefRunnerScript* script = Script();
    GameStore store(script ? &script->GetPlayer() : nullptr);
    // True only when the catalogue loads and shows at least one item; the store button is enabled
    // only then.
    storeHasItems_ = store.Load(kStoreFile) && !store.GetVisibleItems().empty();
}

void RRMainMenu::ShowMapPanels(bool show, uint32_t delay) {
    // The bottom panel is made once, on the first call that finds the map background; its two
    // buttons are hooked to the menu then.
    if (!mapBottomPanel_ && mapBackground_) {
        std::unique_ptr<Control> panel = HLF::ControlFactory::GetInstance().CreateFromFile(
            u"scripts/map/map_bottompanel.xml", u"game", u"map_bottompanel");
        if (!panel) {
            LogLine(u"Error: Can't open map bottom panel XML file.");
        } else {
            // The store offer is read before the button is first enabled.
            travelStoreButton_ = ChildAs<HLF::Button>(panel.get(), u"button_travelstore");
            if (travelStoreButton_) {
                travelStoreButton_->AddReceiver(this);
                RefreshStoreOffer();
                travelStoreButton_->SetEnabled(storeHasItems_);
            }
            mainMenuButton_ = ChildAs<HLF::Button>(panel.get(), u"button_mainmenu");
            if (mainMenuButton_)
                mainMenuButton_->AddReceiver(this);
            // The panel is a child of the map background, and the clouds are raised above it.
            mapBottomPanel_ = mapBackground_->AddChild(std::move(panel));
            if (clouds_)
                clouds_->BringToFront();
        }
    }
    // The ribbon is looked up on every call and may be missing; StartEffect skips a null target.
    Control* ribbon = mapBackground_ ? mapBackground_->FindChild(u"map_ribbon") : nullptr;
    if (show) {
        StartEffect(ribbon, u"MapTopRibbonShow", delay, false);
        if (ribbon)
            ribbon->SetVisible(true);
        StartEffect(mapBottomPanel_, u"MapBottomPanelShow", delay, false);
    } else {
        StartEffect(ribbon, u"MapTopRibbonHide", delay, false);
        StartEffect(mapBottomPanel_, u"MapBottomPanelHide", delay, false);
    }
}

void RRMainMenu::BuildMap() {
    // The old markers go first, so each call rebuilds the map from the player's current state.
    for (Control* marker : markers_)
        if (mapBackground_)
            mapBackground_->RemoveChild(marker);
    markers_.clear();
    ReefRunnerScript* script = Script();
    if (!script || !mapBackground_)
        return;
    // The offer is read again whenever the map is rebuilt.
    RefreshStoreOffer(); // finished scenes may have put new items on sale
    GamePlayer& player = script->GetPlayer();
    const WString episodeId = player.GetMapEpisode();
    const GameEpisode* episode = script->GetGameFlow().FindEpisode(episodeId);
    const LLF::XmlElement* profile = HLF::GameServices().GetCurrentProfileElement();
    if (episode) {
        for (const GameSceneEntry& scene : episode->scenes) {
            const SceneAccess access = player.GetSceneAccess(episodeId, scene);
            // Scenes not yet visible to the player, or removed, get no marker.
            if (!access.visible || access.removed)
                continue;
            std::unique_ptr<Control> marker = HLF::ControlFactory::GetInstance().CreateFromFile(
                u"scripts/map/map_scene.xml", u"game", u"map_scene");
            if (!marker) {
                LogLine(u"Error: Can't create a scene marker from file scripts/map/map_scene.xml.");
                // A marker that cannot be made ends the loop at once, leaving the markers made so
                // far and the map labels as they were.
                return;
            }
            marker->SetName(scene.id);
            WString progressValue;
            player.GetProgress(episodeId, scene.id, progressValue);
            // "complete" progress selects the finished preview picture and the replay text.
            const bool complete = progressValue == u"complete";
            auto* name = ChildAs<HLF::Label>(marker.get(), u"label_scenename");
            auto* progress = ChildAs<HLF::Label>(marker.get(), u"label_sceneprogress");
            auto* back = ChildAs<HLF::StaticImage>(marker.get(), u"image_sceneback");
            auto* button = ChildAs<HLF::Button>(marker.get(), u"button_scene");
            if (name) {
                name->SetText(scene.mapName);
                // The colour font marks a playable scene, the grey font a locked one.
                name->SetFontByName(access.playable ? u"palacolor_bold_16" : u"palagray_bold_16");
            }
            if (progress) {
                // The text starts as "no progress" and hidden; it shows only for playable scenes
                // and for locked ones with scenes to finish.
                progress->SetText(StringVar(u"map_scene_noprogress"));
                progress->SetVisible(false);
                // A saved progress share in the current profile replaces the text with the
                // progress string and its percentage.
                const LLF::XmlElement* saved =
                    profile ? profile->FindElement(GetSceneSavePath(episodeId, scene.id)) : nullptr;
                if (const LLF::XmlAttribute* value =
                        saved ? saved->FindAttribute(kSceneProgressAttr) : nullptr)
                    progress->SetText(StringVar(u"map_scene_progress") + Percent(value->GetFloat()));
            }
            if (back)
                back->SetImageByName(complete ? WString(u"map_preview_complete") : scene.previewImage);
            if (button) {
                button->AddReceiver(this);
                // Every marker button starts disabled; only playable scenes enable theirs.
                button->SetEnabled(false);
            }
            if (access.playable) {
                // A finished scene can be played again; its marker says so.
                if (button)
                    button->SetEnabled(true);
                if (progress) {
                    progress->SetVisible(true);
                    if (complete)
                        progress->SetText(StringVar(u"map_scene_replay"));
                }
            } else if (progress) {
                // A locked marker says which scenes open it.
                WString needed;
                // Lists, by their map names and joined with ", ", the scenes of enableOnComplete
                // not yet complete, e.g. "Harbour, Lagoon"; ids not in the episode add nothing.
                for (const WString& id : scene.enableOnComplete) {
                    WString value;
                    if (player.GetProgress(episodeId, id, value) && value == u"complete")
                        continue;
                    for (const GameSceneEntry& other : episode->scenes)
                        if (other.id == id)
                            needed += (needed.empty() ? WString() : WString(u", ")) + other.mapName;
                }
                // With nothing left to finish the locked marker keeps its hidden text and shows no
                // lock.
                if (!needed.empty()) {
                    progress->SetText(StringVar(u"map_scene_locked") + needed);
                    progress->SetVisible(true);
                    ShowLock(*progress, ChildAs<HLF::StaticImage>(marker.get(), u"image_lock"));
                }
            }
            marker->SetPos(scene.mapPos);
            markers_.push_back(mapBackground_->AddChild(std::move(marker)));
        }
    }
    // Keep the panel and the clouds above the markers.
    if (mapBottomPanel_)
        mapBottomPanel_->BringToFront();
    if (clouds_)
        clouds_->BringToFront();
    // The gold and progress labels are written after every rebuild.
    UpdateMapLabels(player.GetGold(), GetGameProgress());
}

void RRMainMenu::ShowLock(HLF::Label& text, HLF::StaticImage* lock) {
    LLF::Font* font = text.GetFont();
    if (!lock || !font)
        return;
    // The padlock and the text side by side, centred together where the text alone was.
    constexpr int kGap = 4;
    LLF::TextParams params;
    params.text = text.GetText();
    const int textWidth = font->GetTextWidth(params);
    const int lockWidth = lock->GetSize().x;
    // Worked: a 200-pixel label, 100-pixel text and 20-pixel lock give a shift of 12. The text
    // then starts at x + 62 and the lock at x + 38, 4 pixels to its left.
    const float shift = float(lockWidth + kGap) / 2;
    text.SetTextPermanentOffset({shift, text.GetTextPermanentOffset().y});
    const float textLeft = text.GetPos().x + std::trunc(float(text.GetSize().x - textWidth) / 2) + shift;
    lock->SetPos(textLeft - float(kGap + lockWidth), lock->GetPos().y);
    lock->SetVisible(true);
}

void RRMainMenu::UpdateMapLabels(int32_t gold, float percentage) {
    // Without the bottom panel neither label is found and nothing changes.
    if (auto* label = ChildAs<HLF::Label>(mapBottomPanel_, u"label_goldcoins_value"))
        label->SetText(Grouped(gold));
    if (auto* label = ChildAs<HLF::Label>(mapBottomPanel_, u"label_gameprogress_value"))
        label->SetText(Percent(percentage));
}

float RRMainMenu::GetGameProgress() const {
    ReefRunnerScript* script = Script();
    return script ? script->GetPlayer().GetGameProgress() : 0.0f;
}

void RRMainMenu::ShowMapScenes(bool show, uint32_t firstDelay) {
    // Each marker's effect starts 200 ms after the previous one; three markers start at 0, 200 and
    // 400 ms.
    uint32_t delay = firstDelay;
    for (Control* marker : markers_) {
        StartEffect(marker, show ? u"MapSceneShow" : u"MapSceneHide", delay, false);
        delay += 200;
    }
}

void RRMainMenu::StartShadowAnimations(uint32_t delay) {
    const int index = RandomBelow(10);
    // One silhouette is reused: its running animations stop before the next round; it is made only
    // on the first call, behind the map's other children.
    if (silhouette_) {
        StopAnimations(silhouette_);
    } else if (mapBackground_) {
        auto silhouette = std::make_unique<HLF::StaticImage>();
        silhouette->SetName(u"map_shadow_anim");
        silhouette->SetActionsInvisible(true);
        silhouette_ = static_cast<HLF::StaticImage*>(mapBackground_->AddChild(std::move(silhouette)));
        silhouette_->SendToBack();
    }
    if (!silhouette_)
        return;
    silhouette_->SetImageByName(kSilhouettes[index]);
    const LLF::Point size = silhouette_->GetSize();
    // The position keeps the picture inside the 800x600 screen; a picture wider or taller than
    // that gets 0 on that axis.
    const float x = float(RandomBelow(800 - size.x)), y = float(RandomBelow(600 - size.y));
    silhouette_->SetPos(x, y);
    silhouette_->SetAlpha(0);
    // The silhouette fades to alpha 48 over 2 s, drifts sideways over 6 s, and fades back out from
    // 4 s after the delay.
    silhouette_->AddAndStartModifier(MakeFadeTo(0, 48, 2000, delay));
    auto mover = std::make_unique<HLF::Mover>();
    // The drift ends between 20 pixels right and 19 pixels left of the start.
    mover->SetPositions({x, y}, {x + 20 - float(RandomBelow(40)), y});
    mover->SetDuration(6000);
    mover->SetStartDelay(delay);
    silhouette_->AddAndStartModifier(std::move(mover));
    // Only the fade-out reports to the menu; its finish in OnMapMessage starts the next
    // silhouette.
    auto out = MakeFadeTo(48, 0, 2000, delay + 4000);
    out->AddReceiver(this);
    silhouette_->AddAndStartModifier(std::move(out));
}

void RRMainMenu::EnableMapButtons(bool enable) {
    // The store button also needs a catalogue with items on show.
    if (travelStoreButton_)
        travelStoreButton_->SetEnabled(enable && storeHasItems_);
    if (mainMenuButton_)
        mainMenuButton_->SetEnabled(enable);
}

bool RRMainMenu::OnMapMessage(const LLF::Message& msg) {
    LLF::MessageSender* sender = msg.GetSender();
    const int code = msg.GetCode();
    // The zoom fader's finish is handled before the state check, as it arrives during
    // RRMM_STATE_STARTSCENE.
    if (GetState() == RRMM_STATE_STARTSCENE && awaitedFader_ && sender == awaitedFader_ &&
        code == HLF::MODIFIER_MSG_FINISHED) {
        awaitedFader_ = nullptr;
        SetState(RRMM_STATE_SHOWSCENE, 0);
        return true;
    }
    // The remaining messages count only while the map is showing or shown.
    if (GetState() != RRMM_STATE_SHOWMAP && GetState() != RRMM_STATE_MAP)
        return false;
    // A finished fader of the silhouette restarts the silhouette after a random 1 to 3 s.
    if (code == HLF::MODIFIER_MSG_FINISHED && silhouette_) {
        auto* modifier = dynamic_cast<HLF::Fader*>(sender);
        if (modifier && modifier->GetTarget() == silhouette_) {
            StartShadowAnimations(1000 + uint32_t(RandomBelow(2000)));
            return true;
        }
    }
    // The closed store gives the map its buttons back.
    if (storeDialog_ && sender == storeDialog_ && code == HLF::DIALOG_MSG_CLOSED) {
        storeDialog_ = nullptr;
        EnableMapButtons(true);
        return true;
    }
    // The rest handles button clicks only.
    if (code != HLF::BUTTON_MSG_CLICKED || !sender)
        return false;
    // The zoom into a scene or the way back to the menu has begun: the map's buttons are done.
    if (IsStateCommitted())
        return true;
    if (travelStoreButton_ && sender == travelStoreButton_) {
        std::unique_ptr<Control> dialog = HLF::ControlFactory::GetInstance().CreateFromFile(
            u"scripts/dialogs/dlg_gamestore.xml", u"game", u"TravelStoreDlg");
        auto* store =
            dialog && dialog->Is<GameStoreDialog>() ? static_cast<GameStoreDialog*>(dialog.get()) : nullptr;
        if (!store) {
            LogLine(u"Error: Can't create dialog from file scripts/dialogs/dlg_gamestore.xml");
            return true;
        }
        store->AddReceiver(this);
        // The dialog is added and the map buttons disabled even when the catalogue does not load.
        store->LoadCatalogue(kStoreFile);
        storeDialog_ = AddChild(std::move(dialog));
        // The map buttons stay disabled until the store sends DIALOG_MSG_CLOSED.
        EnableMapButtons(false);
        return true;
    }
    if (mainMenuButton_ && sender == mainMenuButton_) {
        CommitState(RRMM_STATE_SHOWMENU, 0);
        return true;
    }
    auto* button = dynamic_cast<HLF::Button*>(sender);
    if (button && button->GetName() == u"button_scene") {
        if (!HLF::GameServices().GetCurrentProfileElement())
            return true; // the map belongs to a player; without one a marker starts nothing
        for (Control* marker : markers_) {
            // The clicked button's marker is found through its parent; the marker's name is the
            // scene id.
            if (button->GetParent() != marker)
                continue;
            selectedScene_ = marker->GetName();
            // The state is committed before the sound plays, so further clicks are ignored from
            // here on.
            CommitState(RRMM_STATE_STARTSCENE, 0);
            LLF::SoundSystem& sound = LLF::SoundSystem::GetInstance();
            if (LLF::Sound* click = sound.FindSound(u"map_click_animation"))
                if (LLF::ISoundDriver* driver = sound.GetCurrentDriver())
                    driver->PlaySound(click);
            return true;
        }
    }
    return false;
}

void RRMainMenu::StopSceneZoom() {
    // Acts only while a scene zoom is awaited.
    if (GetState() != RRMM_STATE_STARTSCENE || !awaitedFader_)
        return;
    // Deleting the zoom fader means its finish never comes, so RRMM_STATE_SHOWSCENE is not reached
    // through it.
    DeleteModifier(awaitedFader_);
    awaitedFader_ = nullptr;
}

bool RRMainMenu::ReceiveMsg(const LLF::Message& msg) {
    // Each handler checks its own sender and state; the first to take the message stops the chain,
    // and the base menu gets what none takes.
    if (OnMapMessage(msg) || OnStoryMessage(msg) || OnEndingMessage(msg) || OnMenuMessage(msg) ||
        OnLoadingMessage(msg))
        return true;
    return MainMenu::ReceiveMsg(msg);
}

} // namespace RR
