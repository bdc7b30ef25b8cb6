#include "tools/gamedriver/PlayerBot.h"

#include "engine/core/Strings.h"
#include "framework/app/Game.h"
#include "game/scenes/Scene.h"
#include "game/scenes/SceneMirror.h"
#include "game/scenes/SceneSeek.h"
#include "game/scenes/SceneStory.h"
#include "game/shell/RRMainMenu.h"
#include "game/shell/ReefRunnerScript.h"
#include "tools/gamedriver/MiniGameSolver.h"
#include "tools/gamedriver/SceneTargets.h"

#include <algorithm>
#include <chrono>
#include <iomanip>

namespace Driver {

namespace {

using Steps = std::vector<std::string>;

// Shown on screen: the control and every parent visible.
bool Shown(const HLF::Control* c) {
    for (; c; c = c->GetParent())
        if (!c->IsVisible())
            return false;
    return true;
}

bool OnScreen(const HLF::Control& c) {
    const LLF::Rect r = c.GetAbsoluteRect();
    return r.x >= 0 && r.y >= 0 && r.x + r.width <= 800 && r.y + r.height <= 600;
}

// The named control when a player can see and use it (not sliding in from off the screen).
HLF::Control* Usable(const HLF::Control* root, const char16_t* name) {
    HLF::Control* c = root ? root->FindControl(name) : nullptr;
    return c && Shown(c) && c->IsEnabled() && OnScreen(*c) ? c : nullptr;
}

HLF::Control* GameLayer() {
    HLF::Game* game = HLF::GetGame();
    return game ? game->GetGameLayer() : nullptr;
}

// Moves to the middle of the control and clicks there.
void ClickOn(const HLF::Control& c, Steps& steps) {
    const LLF::Rect r = c.GetAbsoluteRect();
    const int x = r.x + r.width / 2, y = r.y + r.height / 2;
    steps.push_back("move " + std::to_string(x) + " " + std::to_string(y));
    steps.push_back("click " + std::to_string(x) + " " + std::to_string(y));
}

std::string Utf8(const LLF::WString& s) {
    return LLF::ToUtf8(s);
}

// A scene control is named "<episode>.<scene>.<title>".
std::pair<std::string, std::string> SceneIdOf(const RR::Scene& scene) {
    const std::string name = Utf8(scene.GetName());
    const size_t a = name.find('.'), b = a == std::string::npos ? a : name.find('.', a + 1);
    if (b == std::string::npos)
        return {std::string(), name};
    return {name.substr(0, a), name.substr(a + 1, b - a - 1)};
}

bool OwnsAPowerup(const RR::GamePlayer& player) {
    for (const auto& item : player.GetStoreItems())
        if (item.count > 0)
            return true;
    return false;
}

} // namespace

PlayerBot::PlayerBot(uint32_t seed, int sceneBudget, int plays)
    : rng_(seed), sceneBudget_(sceneBudget), playsWanted_(std::max(plays, 1)) {}

std::vector<std::string> PlayerBot::Next(uint32_t nowMs) {
    if (finished_)
        return {};
    Steps steps = Look(nowMs);
    // Waiting only, for five minutes of game time and one of real time (loading takes real time
    // however fast the driver's clock goes): the game is stuck, or the bot is.
    const bool waiting = steps.size() == 1 && steps[0].rfind("wait ", 0) == 0;
    const auto realNow = std::chrono::steady_clock::now();
    if (!waiting || lastActionMs_ == 0) {
        lastActionMs_ = nowMs;
        lastActionReal_ = realNow;
    }
    if (waiting && nowMs - lastActionMs_ > 300000 && realNow - lastActionReal_ > std::chrono::minutes(1)) {
        stalled_ = true;
        Finish(false);
        return {};
    }
    return steps;
}

std::vector<std::string> PlayerBot::Look(uint32_t nowMs) {
    RR::ReefRunnerScript* script = RR::GetScript();
    if (!script)
        return {"wait 200"};
    if (!pending_.empty()) {
        // A click on a dialog's button once the dialog shows.
        const Pending& p = pending_.front();
        HLF::Control* dialog = Usable(GameLayer(), p.dialog.c_str());
        HLF::Control* button = dialog ? Usable(dialog, p.control.c_str()) : nullptr;
        if (!button)
            return {"wait 200"};
        Steps steps;
        ClickOn(*button, steps);
        steps.insert(steps.end(), p.then.begin(), p.then.end());
        pending_.erase(pending_.begin());
        return steps;
    }
    if (script->GetState() == RR::RRS_STATE_SPLASHSHOW)
        return {"key Space", "wait 200"};
    // The congratulations after the ending story: read, then closed for the main menu.
    if (HLF::Control* ending = Usable(GameLayer(), u"EndingDlg"))
        if (HLF::Control* ok = Usable(ending, u"OkButton")) {
            Steps steps = {"wait 2000"};
            ClickOn(*ok, steps);
            steps.push_back("wait 1500");
            return steps;
        }
    if (RR::Scene* scene = script->GetCurrentScene(); scene && Shown(scene))
        return OnScene(nowMs);
    RR::RRMainMenu* menu = script->GetMainMenu();
    if (!menu || !Shown(menu))
        return {"wait 200"};
    if (menu->GetState() == RR::MM_STATE_MENU)
        return OnMenu();
    if (menu->GetState() == RR::RRMM_STATE_MAP)
        return OnMap(nowMs);
    return {"wait 200"};
}

std::vector<std::string> PlayerBot::OnMenu() {
    RR::ReefRunnerScript& script = *RR::GetScript();
    if (!order_.empty()) {
        // The bot never goes back to the menu itself: after playing, the menu means the ending was
        // played (the game then starts over for the player).
        HLF::Control* welcome = Usable(script.GetMainMenu(), u"welcome_label");
        if (!welcome && plays_ + 1 < playsWanted_)
            return {"wait 200"}; // the menu is still sliding in
        ++plays_;
        Steps steps = {"memory after play " + std::to_string(plays_)};
        if (plays_ >= playsWanted_) {
            Finish(true);
            return steps;
        }
        // Another play-through for a new player: the players dialog behind the welcome line.
        const std::string name = "Robin" + std::to_string(plays_ + 1);
        ClickOn(*welcome, steps);
        steps.push_back("wait 1000");
        pending_ = {
            {u"ProfilesDlg", u"CreateButton", {"wait 1000", "type " + name, "key Enter", "wait 1000"}},
            {u"ProfilesDlg", u"OkButton", {"wait 1000"}}};
        scenes_.clear();
        order_.clear();
        hinted_.clear();
        miniGamesPlayed_.clear();
        powerupUsed_ = leftOnce_ = false;
        storeVisits_ = 0;
        hintTaken_ = false;
        return steps;
    }
    HLF::Control* play = Usable(script.GetMainMenu(), u"play_button");
    if (!play)
        return {"wait 200"};
    Steps steps;
    ClickOn(*play, steps);
    steps.push_back("wait 1500");
    if (HLF::GetGame()->GetCurrentProfileName().empty()) {
        // A new player is asked for a name first.
        steps.insert(steps.end(), {"type Robin", "key Enter", "wait 3000"});
    }
    return steps;
}

void PlayerBot::NoteFinishedScenes(uint32_t nowMs) {
    RR::GamePlayer& player = RR::GetScript()->GetPlayer();
    for (auto& [id, log] : scenes_)
        if (!log.finished && player.IsSceneComplete(LLF::FromUtf8(log.episode), LLF::FromUtf8(id))) {
            log.finished = true;
            log.endMs = nowMs;
        }
}

std::vector<std::string> PlayerBot::OnMap(uint32_t nowMs) {
    RR::ReefRunnerScript& script = *RR::GetScript();
    NoteFinishedScenes(nowMs);
    int finished = 0;
    for (const auto& entry : scenes_)
        finished += entry.second.finished ? 1 : 0;
    if (sceneBudget_ > 0 && finished >= sceneBudget_) {
        Finish(false);
        return {};
    }
    HLF::Control* layer = GameLayer();
    Steps steps;
    // The travel store after a finished scene, until a power-up could be bought (at most three
    // visits): the first one the gold pays for.
    if (storeStep_ == "open") {
        HLF::Control* store = Usable(layer, u"TravelStoreDlg");
        if (!store) {
            if (++dialogWaits_ > 20)
                storeStep_.clear(); // the click went astray: try again
            return {"wait 500"};
        }
        dialogWaits_ = 0;
        if (HLF::Control* item = Usable(store, u"ItemButton")) {
            ClickOn(*item, steps);
            steps.push_back("wait 1500");
        }
        if (HLF::Control* ok = Usable(store, u"OkButton")) {
            ClickOn(*ok, steps);
            steps.push_back("wait 1500");
        }
        storeStep_.clear();
        return steps;
    }
    if (!OwnsAPowerup(script.GetPlayer()) && !powerupUsed_ && storeVisits_ < 3 && finished > storeVisits_) {
        if (HLF::Control* button = Usable(layer, u"button_travelstore")) {
            ++storeVisits_;
            ClickOn(*button, steps);
            steps.push_back("wait 2000");
            storeStep_ = "open";
            return steps;
        }
    }
    // The first scene of the game line that is open and not complete yet.
    HLF::Control* map = script.GetMainMenu()->FindControl(u"map_background");
    for (const RR::GameEpisode& episode : script.GetGameFlow().GetEpisodes())
        for (const RR::GameSceneEntry& scene : episode.scenes) {
            if (script.GetPlayer().IsSceneComplete(episode.id, scene.id))
                continue;
            HLF::Control* marker = map ? map->FindChild(scene.id) : nullptr;
            HLF::Control* button = marker && Shown(marker) ? Usable(marker, u"button_scene") : nullptr;
            if (!button)
                continue;
            ClickOn(*button, steps);
            steps.push_back("wait 2000");
            return steps;
        }
    return {"wait 500"};
}

std::vector<std::string> PlayerBot::OnScene(uint32_t nowMs) {
    RR::ReefRunnerScript& script = *RR::GetScript();
    RR::Scene& scene = *script.GetCurrentScene();
    if (dynamic_cast<RR::SceneStory*>(&scene))
        return {"wait 1000"};
    const auto [episode, id] = SceneIdOf(scene);
    if (!scenes_.count(id)) {
        scenes_[id] = SceneLog{episode, nowMs, 0, false};
        order_.push_back(id);
    }
    SceneLog& log = scenes_[id];
    HLF::Control* layer = GameLayer();
    Steps steps;
    if (const RR::MiniGame* game = FindMiniGame(scene); game && !IsSolved(*game)) {
        if (miniGamesPlayed_.insert(id).second)
            ++miniGames_;
        return {"solve"};
    }
    if (powerStep_ == "open") {
        HLF::Control* dialog = Usable(layer, u"PowerupsDlg");
        if (!dialog) {
            if (++dialogWaits_ > 20)
                powerStep_.clear();
            return {"wait 300"};
        }
        dialogWaits_ = 0;
        powerStep_.clear();
        if (HLF::Control* item = Usable(dialog, u"ItemButton")) {
            ClickOn(*item, steps);
        } else if (HLF::Control* ok = Usable(dialog, u"OkButton")) {
            ClickOn(*ok, steps);
        }
        // A beeper or a compass answers the pointer: sweep it over the picture.
        steps.insert(steps.end(), {"wait 1000", "move 100 100", "wait 300", "move 300 300", "wait 300",
                                   "move 500 200", "wait 300"});
        return steps;
    }
    if (scene.IsMiniGameWon() && !log.finished) {
        log.finished = true; // its last part is done: the level-complete dialog follows
        log.endMs = nowMs;
    }
    const int remaining = RemainingTargets(scene);
    if (scene.GetState() != RR::SCENE_STATE_READY || remaining == 0)
        return {"key Enter", "wait 700"}; // a tip, a dialog, the level complete
    const bool seek = dynamic_cast<RR::SceneSeek*>(&scene) != nullptr;
    const int done =
        int(std::count_if(scenes_.begin(), scenes_.end(), [](const auto& e) { return e.second.finished; }));
    // The third scene is left half done for the map once, and played again later.
    if (!leftOnce_ && seek && done >= 2 && remaining <= 7) {
        if (HLF::Control* map = Usable(&scene, u"sceneseek_ui_button_map")) {
            leftOnce_ = true;
            ClickOn(*map, steps);
            steps.push_back("wait 4000");
            return steps;
        }
    }
    if (!powerupUsed_ && seek && OwnsAPowerup(script.GetPlayer())) {
        if (HLF::Control* power = Usable(&scene, u"sceneseek_ui_bottom_powerbtn")) {
            powerupUsed_ = true;
            powerStep_ = "open";
            ClickOn(*power, steps);
            steps.push_back("wait 1200");
            return steps;
        }
    }
    // Stuck on the last few objects of the first scene, the player waits for the hint to charge
    // (at most a minute and a half) and takes it; elsewhere the hint is taken when it happens to
    // be ready.
    const char16_t* hintName = seek ? u"sceneseek_ui_button_hint" : u"scenemirror_ui_button_hint";
    HLF::Control* hint = hinted_[id] ? nullptr : Usable(&scene, hintName);
    if (hint && (!hintTaken_ || Roll() < 30)) {
        hinted_[id] = hintTaken_ = true;
        ++hints_;
        ClickOn(*hint, steps);
        steps.push_back("wait 2000");
        return steps;
    }
    if (!hintTaken_ && !hint && seek && remaining <= 3 && nowMs - log.startMs < 90000)
        return {"wait 2000"};
    if (Roll() < 10) {
        // A miss somewhere in the picture, slowly enough not to count as frantic clicking.
        ++wrongClicks_;
        const int x = 80 + int(rng_() % 640), y = 80 + int(rng_() % 360);
        return {"move " + std::to_string(x) + " " + std::to_string(y),
                "click " + std::to_string(x) + " " + std::to_string(y), "wait 1500"};
    }
    return {"findall 1"};
}

void PlayerBot::Finish(bool gameOver) {
    finished_ = true;
    gameOver_ = gameOver;
    gold_ = RR::GetScript()->GetPlayer().GetGold();
}

void PlayerBot::PrintReport(std::ostream& out, int errorLines) const {
    int finished = 0;
    out << "Bot report:" << std::endl;
    for (const std::string& id : order_) {
        const SceneLog& log = scenes_.at(id);
        finished += log.finished ? 1 : 0;
        out << "  " << log.episode << "." << id << ": ";
        if (log.finished)
            out << "finished after " << std::fixed << std::setprecision(1)
                << (log.endMs - log.startMs) / 1000.0 << " s of game time" << std::endl;
        else
            out << "not finished" << std::endl;
    }
    out << "  play-throughs finished: " << plays_ << ", scenes finished: " << finished << ", gold: " << gold_
        << ", wrong clicks: " << wrongClicks_ << ", hints: " << hints_ << ", mini-games: " << miniGames_
        << ", store visits: " << storeVisits_ << ", power-up used: " << (powerupUsed_ ? "yes" : "no")
        << ", game finished: " << (gameOver_ ? "yes" : "no") << ", error lines in the log: " << errorLines
        << std::endl;
}

} // namespace Driver
