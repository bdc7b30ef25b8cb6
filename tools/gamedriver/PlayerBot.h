#pragma once
// A player for the driver: plays the shipped game from wherever it stands (the splash, the menu
// with or without a profile, the map, a scene half done) to the ending, through the driver's own
// steps, so only real mouse and key messages reach the game. It reads what a player sees from the
// running game: the map's markers, the scene's objects (SceneTargets), the dialogs' buttons by
// name. Now and then, as a seeded random choice, it makes a wrong click, uses the hint, buys a
// power-up in the travel store and uses it, and it leaves one scene half done and comes back.
#include <chrono>
#include <cstdint>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace Driver {

class PlayerBot {
public:
    // `sceneBudget` > 0 stops the bot after that many scenes were completed (the caller then
    // quits, so a later run can go on from the saved profile). `plays` > 1 plays the game again
    // for a new player after each ending (a "memory" step follows every ending).
    PlayerBot(uint32_t seed, int sceneBudget, int plays = 1);

    // The next driver steps for what the game shows at game time `nowMs`, as script lines; empty
    // once the game is finished (the ending seen and the menu back) or the budget is spent.
    std::vector<std::string> Next(uint32_t nowMs);
    bool Finished() const { return finished_; }
    // True when the bot gave up: nothing but waiting for five minutes of game time and a minute
    // of real time.
    bool Stalled() const { return stalled_; }
    // True when the bot ended at the ending (not at its scene budget).
    bool GameOver() const { return gameOver_; }
    // Scenes finished with their game time, the gold at the end, the given count of error lines.
    void PrintReport(std::ostream& out, int errorLines) const;

private:
    // A click on a dialog's button, waited for until the dialog shows, then more steps.
    struct Pending {
        std::u16string dialog, control;
        std::vector<std::string> then;
    };
    struct SceneLog {
        std::string episode;
        uint32_t startMs = 0, endMs = 0;
        bool finished = false;
    };

    std::vector<std::string> Look(uint32_t nowMs);
    std::vector<std::string> OnMenu();
    std::vector<std::string> OnMap(uint32_t nowMs);
    std::vector<std::string> OnScene(uint32_t nowMs);
    void NoteFinishedScenes(uint32_t nowMs);
    void Finish(bool gameOver);
    int Roll() { return int(rng_() % 100); }

    std::mt19937 rng_;
    int sceneBudget_;
    int playsWanted_, plays_ = 0;
    std::vector<Pending> pending_;
    bool finished_ = false, gameOver_ = false, stalled_ = false;
    uint32_t lastActionMs_ = 0;
    std::chrono::steady_clock::time_point lastActionReal_{};
    int gold_ = 0;
    bool powerupUsed_ = false, leftOnce_ = false, hintTaken_ = false; // in this play-through
    int storeVisits_ = 0;
    std::string storeStep_; // the store visit under way: "" / "open" / "bought"
    std::string powerStep_;
    int dialogWaits_ = 0; // turns spent waiting for the dialog of the step under way                  // the
                          // power-ups dialog under way: "" / "open"
    std::map<std::string, SceneLog> scenes_; // by scene id, in the order first played
    std::vector<std::string> order_;
    std::map<std::string, bool> hinted_;
    std::set<std::string> miniGamesPlayed_;
    int wrongClicks_ = 0, hints_ = 0, miniGames_ = 0;
};

} // namespace Driver
