// Runs the game with no display from a script of steps, for end-to-end tests and for designers
// who want to check content without clicking through it.
//
//   gamedriver [--data DIR] [--realtime] [--frame-ms N] [--record FILE] [--output WxH] SCRIPT
//                                                  ("-" reads the script from stdin)
//
// The game runs with the software renderer on SDL's dummy video driver. Time is a manual clock
// that only moves during "wait" steps (each frame of a wait advances it by --frame-ms, default
// 16), so runs are repeatable; --realtime uses the real clock and paces frames instead.
// --output WxH gives the window that size, as a player resizing it would: the game keeps its
// 800 x 600 layout and is drawn letterboxed at the output's scale, and screenshots are of the
// whole output (coordinates in steps stay game pixels).
//
// Steps, one per line ('#' starts a comment; coordinates are game pixels):
//   wait MS                   run frames for MS milliseconds
//   waitfor TEXT              run frames until a log line contains TEXT (at most 60 s of game
//                             time and 60 s of real time, else the run fails: work on other
//                             threads, like loading, takes real time however fast frames go);
//                             prints when it was seen
//   idle MS                   like wait, then print the CPU time used meanwhile ("--realtime")
//   move X Y                  mouse move
//   press X Y [BUTTON]        button down (left, right or middle; default left)
//   release X Y [BUTTON]      button up
//   click X Y [BUTTON]        press then release
//   doubleclick X Y [BUTTON]  two clicks, the second one a double click
//   wheel X Y NOTCHES         mouse wheel
//   key NAME                  key down then up (F1..F12, PrintScreen, Escape, Enter, Space, Tab,
//   keydown NAME [TEXT]       Backspace, Left, Right, Up, Down, Grave, A..Z, 0..9, Numpad0..9,
//   keyup NAME [TEXT]          ...; TEXT, the characters the key typed, escaped: \s is a space)
//   dblclick X Y [BUTTON]     the double click the window reports before the second button up
//   type TEXT                 one key press per character
//   console LINE              runs a console command
//   screenshot PATH           saves the next frame as PNG
//   dumptree [PATH]           writes the control tree (to stdout without a path)
//   focus lost|gained         the window loses or regains the focus
//   log TEXT                  writes a line to the game's log
//   memory [LABEL]            prints the process's resident memory and what its heap holds, in
//                             use and freed but kept for reuse ("Memory LABEL: N KiB (heap in
//                             use N KiB, free in the heap N KiB)"; the heap figures are 0 in a
//                             sanitizer build, whose allocator is not the C library's)
//   findall [left|right] [N]  plays the scene on screen as a player would: every 800 ms of game
//                             time clicks a visible pixel of a listed object (a difference, on
//                             the half asked for) until nothing is left, or N are found; a tip
//                             or dialog that stops play is answered with Enter. Fails after 60 s
//                             with no scene or 200 clicks
//   solve [MS]                solves the mini-game on screen as a player would: reads its board,
//                             works out the moves and plays them, one every MS ms of game time
//                             (default 700), printing each as a driver line ("solve: click X Y");
//                             a tip over it is answered with Enter.
//                             Ends when the game reports it solved; fails when no mini-game shows
//                             within 60 s, it takes no move for 60 s (paused), nothing solves
//                             the board, or twice the moves first planned did not solve it
//   bot [SEED] [SCENES] [PLAYS]  plays the game from where it stands to the ending as a player
//                             would (tools/gamedriver/PlayerBot.h), or until SCENES (0: no
//                             limit) more scenes are complete, PLAYS times over for new players;
//                             then the script goes on. A report follows the run
//   quit                      closes the window as its close button does, so the game saves
//                             first (the end of the script does too)
//   frames MS...              one frame per entry, each first advancing the clock by exactly MS
//                             ("16x5": five frames of 16 ms); the input, focus, screenshot,
//                             console, loaded and seed steps written right after it are done in
//                             its last frame, before that frame is drawn
//   loaded N                  the asset loader's Nth run (since the start) ends here: its worker
//                             waits before its last message until this step, which then waits
//                             for the run to end (fails after 60 s); in a script with loaded
//                             steps, every run waits for its step (see LLF::LoadGate)
//   seed N                    the game's random numbers start from N (taken before the game
//                             starts, wherever the step is)
// --record FILE writes the session's real input as a script of these steps that replays to the
// same screens with the plain driver (see engine/platform/InputRecorder.h).
// Every step but wait and idle takes one frame. Relative paths are taken from the folder the
// driver was started in. The driver prints its results on stdout and exits with 1 when the
// script has an error or the game could not start.
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/platform/AppWindow.h"
#include "engine/platform/InputRecorder.h"
#include "framework/console/Console.h"
#include "game/minigames/MiniGame.h"
#include "game/scenes/Scene.h"
#include "game/shell/ReefRunnerGame.h"
#include "game/shell/ReefRunnerScript.h"
#include "tools/gamedriver/MiniGameSolver.h"
#include "tools/gamedriver/PlayerBot.h"
#include "tools/gamedriver/SceneTargets.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What the C library's heap holds, over all its arenas (the asset loader's threads allocate in
// arenas of their own, which mallinfo2 leaves out): in use (including large blocks mapped on their
// own) and freed but kept. Zero in a sanitizer build, whose allocator is not the C library's.
struct HeapFigures {
    size_t inUse = 0;
    size_t free = 0;
};

HeapFigures ReadHeapFigures() {
    HeapFigures figures;
    char* text = nullptr;
    size_t size = 0;
    std::FILE* f = open_memstream(&text, &size);
    if (!f)
        return figures;
    const bool ok = malloc_info(0, f) == 0;
    std::fclose(f);
    const std::string info = ok && text ? std::string(text, size) : std::string();
    std::free(text);
    // The totals over all arenas follow the last arena's "</heap>".
    const size_t totals = info.rfind("</heap>");
    if (totals == std::string::npos)
        return figures;
    auto field = [&](const std::string& tag) -> size_t {
        const size_t at = info.find(tag, totals);
        if (at == std::string::npos)
            return 0;
        const size_t value = info.find("size=\"", at);
        return value == std::string::npos ? 0 : size_t(std::strtoull(info.c_str() + value + 6, nullptr, 10));
    };
    const size_t system = field("<system type=\"current\"");
    const size_t freed = field("<total type=\"fast\"") + field("<total type=\"rest\"");
    figures.free = freed;
    figures.inUse = (system > freed ? system - freed : 0) + field("<total type=\"mmap\"");
    return figures;
}

using Steady = std::chrono::steady_clock;
const Steady::time_point g_processStart = Steady::now();

uint32_t g_manualNow = LLF::InputRecorder::kClockStart;
uint32_t ManualClock() {
    return g_manualNow;
}

struct Step {
    int line = 0;
    std::string verb;
    std::vector<std::string> words; // after the verb
    std::string rest;               // the text after the verb, as written
};

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int KeyCode(const std::string& name) {
    return LLF::KeyCodeFromName(name);
}

// The key a typed character comes from (text entry only looks at the text).
int KeyForChar(char16_t c) {
    if (c >= u'a' && c <= u'z')
        return LLF::KEY_A + (c - u'a');
    if (c >= u'A' && c <= u'Z')
        return LLF::KEY_A + (c - u'A');
    if (c >= u'0' && c <= u'9')
        return LLF::KEY_0 + (c - u'0');
    if (c == u' ')
        return LLF::KEY_SPACE;
    return LLF::KEY_PERIOD;
}

int ButtonCode(const std::string& name) {
    if (name.empty() || name == "left")
        return LLF::INPUT_MOUSE_LEFT;
    if (name == "right")
        return LLF::INPUT_MOUSE_RIGHT;
    if (name == "middle")
        return LLF::INPUT_MOUSE_MIDDLE;
    return LLF::INPUT_NONE;
}

// In a script with "loaded" steps, the asset loader's runs wait for their steps.
std::shared_ptr<LLF::LoadGate> g_loadGate;

void OpenLoadGate() {
    if (g_loadGate)
        g_loadGate->Open();
}

// The steps that a frames step's last frame takes along (see the usage above).
bool IsFrameStep(const std::string& verb) {
    static const char* const verbs[] = {"move",  "press",      "release", "click",  "dblclick",
                                        "wheel", "key",        "keydown", "keyup",  "type",
                                        "focus", "screenshot", "console", "loaded", "seed"};
    for (const char* v : verbs)
        if (verb == v)
            return true;
    return false;
}

// "16" or "16x5" (five frames of 16 ms); false for anything else.
bool ParseFrameTimes(const std::vector<std::string>& words, std::vector<uint32_t>& times) {
    for (const std::string& word : words) {
        const size_t x = word.find('x');
        const std::string ms = word.substr(0, x), count = x == std::string::npos ? "1" : word.substr(x + 1);
        auto digits = [](const std::string& t) {
            return !t.empty() && t.size() <= 9 && t.find_first_not_of("0123456789") == std::string::npos;
        };
        if (!digits(ms) || !digits(count) || std::stoul(count) == 0 ||
            times.size() + std::stoul(count) > 10000000)
            return false;
        times.insert(times.end(), std::stoul(count), uint32_t(std::stoul(ms)));
    }
    return !times.empty();
}

void DumpTree(const std::vector<HLF::ConsoleTreeNode>& nodes, const std::string& indent, std::ostream& out) {
    for (const HLF::ConsoleTreeNode& n : nodes) {
        out << indent << LLF::ToUtf8(n.name) << " (" << n.position.x << "," << n.position.y << ")"
            << (n.visible ? "" : " hidden") << "\n";
        DumpTree(n.children, indent + "  ", out);
    }
}

void ParseScript(std::istream& in, std::vector<Step>& steps);

class DriverGame : public RR::ReefRunnerGame {
public:
    DriverGame(std::vector<Step> steps, bool realtime, uint32_t frameMs, std::string startFolder,
               LLF::Point output)
        : steps_(std::move(steps)), realtime_(realtime), frameMs_(frameMs),
          startFolder_(std::move(startFolder)), output_(output) {}

    bool IsSingleInstance() const override { return false; }
    LLF::RenderSettings GetRenderSettings() const override {
        LLF::RenderSettings s = ReefRunnerGame::GetRenderSettings();
        s.vsync = realtime_; // a manual-clock run goes as fast as it can
        return s;
    }
    bool failed() const { return failed_; }
    void OnShutdown() override {
        OpenLoadGate(); // the loaders' workers are stopped and joined
        ReefRunnerGame::OnShutdown();
    }

    void Update() override {
        if (frames_ == 0 && output_.x > 0)
            LLF::AppWindow::GetInstance().ResizeWindow(output_.x, output_.y);
        stepShot_ = false;
        RunStep();
        if (gameShotAsked_) {
            gameShotAsked_ = false;
            if (!stepShot_)
                ReefRunnerGame::TakeScreenshot();
        }
        ReefRunnerGame::Update();
        ++frames_;
        if (g_loadGate)
            g_loadGate->FrameEnded();
        if (!firstFrameReported_) {
            firstFrameReported_ = true;
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - g_processStart);
            std::cout << "First frame presented " << ms.count() << " ms after start" << std::endl;
        }
    }

    // The game's own Print Screen picture is asked for at the start of the next frame, the one it
    // shows all the same, so that a screenshot step there (a recorded Print Screen's) takes its
    // place.
    bool TakeScreenshot() override {
        gameShotAsked_ = true;
        return true;
    }

private:
    std::string Path(const std::string& p) const { return !p.empty() && p[0] == '/' ? p : startFolder_ + p; }

    void Fail(const Step& s, const std::string& why) {
        OpenLoadGate();
        std::cerr << "Script line " << s.line << ": " << why << std::endl;
        failed_ = true;
        LLF::AppWindow::GetInstance().RequestClose();
    }

    void Post(int code, int param, int x, int y, const LLF::WString& text = {}) {
        LLF::AppWindow& window = LLF::AppWindow::GetInstance();
        window.Post(LLF::Message(&window, code, param, x, y, text));
    }

    // Chains a hook in front of the log's own (the console's), noting lines that hold waitText_.
    void WatchLog() {
        if (watching_)
            return;
        watching_ = true;
        LLF::Log& log = LLF::Log::GetInstance();
        LLF::Log::Hook previous = log.GetHook();
        // The hook may outlive the game (it stays installed until someone replaces it): it holds
        // the watch, not the game.
        log.SetHook([watch = watch_, previous](const LLF::WString& line) {
            {
                std::lock_guard<std::mutex> lock(watch->mutex);
                if (!watch->text.empty() && line.find(watch->text) != LLF::WString::npos)
                    watch->seen = true;
            }
            if (previous)
                previous(line);
        });
    }

    // One frame of a waitfor; true while it goes on.
    bool WaitingForLog() {
        std::lock_guard<std::mutex> lock(watch_->mutex);
        LLF::WString& waitText_ = watch_->text;
        if (waitText_.empty())
            return false;
        const auto sinceStart =
            std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - g_processStart);
        if (watch_->seen) {
            std::cout << "waitfor " << LLF::ToUtf8(waitText_) << ": seen after " << waitGameMs_
                      << " ms of game time, " << sinceStart.count() << " ms after start" << std::endl;
            waitText_.clear();
            return false;
        }
        if (waitGameMs_ >= 60000 && Steady::now() - waitStart_ >= std::chrono::seconds(60)) {
            std::cerr << "Script line " << waitLine_ << ": waitfor " << LLF::ToUtf8(waitText_)
                      << ": not seen within 60 s" << std::endl;
            waitText_.clear();
            failed_ = true;
            LLF::AppWindow::GetInstance().RequestClose();
            return true;
        }
        waitGameMs_ += frameMs_;
        if (!realtime_)
            g_manualNow += frameMs_;
        return true;
    }

    // One frame of a findall; true while it goes on.
    bool Finding() {
        if (!find_.active)
            return false;
        if (!realtime_)
            g_manualNow += frameMs_;
        find_.sinceClick += frameMs_;
        if (find_.sinceClick < 800)
            return true;
        find_.sinceClick = 0;
        RR::ReefRunnerScript* script = RR::GetScript();
        RR::Scene* scene = script ? script->GetCurrentScene() : nullptr;
        auto fail = [&](const std::string& why) {
            std::cerr << "Script line " << find_.line << ": findall: " << why << std::endl;
            find_.active = false;
            failed_ = true;
            LLF::AppWindow::GetInstance().RequestClose();
            return true;
        };
        if (!scene || !scene->IsVisible()) {
            find_.waited += 800;
            return find_.waited < 60000 ? true : fail("no scene is being played");
        }
        const int remaining = Driver::RemainingTargets(*scene);
        if (find_.startRemaining < 0)
            find_.startRemaining = remaining;
        if (remaining == 0 || (find_.count > 0 && find_.startRemaining - remaining >= find_.count)) {
            std::cout << "findall: " << (find_.startRemaining - remaining) << " found, " << remaining
                      << " left after " << find_.clicks << " clicks" << std::endl;
            find_.active = false;
            return false;
        }
        if (scene->GetState() != RR::SCENE_STATE_READY) {
            // A tip, the menu or a dialog: the player answers it.
            Post(LLF::MSG_KEY_DOWN, LLF::KEY_ENTER, 0, 1);
            Post(LLF::MSG_KEY_UP, LLF::KEY_ENTER, 0, int(1u << 31));
            return true;
        }
        const std::optional<Driver::SceneTarget> target = Driver::NextSceneTarget(*scene, find_.half);
        if (!target)
            return fail("no visible pixel of a wanted object");
        if (++find_.clicks > 200)
            return fail("still " + std::to_string(remaining) + " to find after 200 clicks");
        const int x = int(target->point.x), y = int(target->point.y);
        Post(LLF::MSG_MOUSE_MOVE, 0, x, y);
        Post(LLF::MSG_MOUSE_DOWN, LLF::INPUT_MOUSE_LEFT, x, y);
        Post(LLF::MSG_MOUSE_UP, LLF::INPUT_MOUSE_LEFT, x, y);
        return true;
    }

    // One frame of a solve; true while it goes on.
    bool Solving() {
        if (!solve_.active)
            return false;
        if (!realtime_)
            g_manualNow += frameMs_;
        solve_.sinceMove += frameMs_;
        auto fail = [&](const std::string& why) {
            std::cerr << "Script line " << solve_.line << ": solve: " << why << std::endl;
            solve_.active = false;
            failed_ = true;
            LLF::AppWindow::GetInstance().RequestClose();
            return true;
        };
        RR::ReefRunnerScript* script = RR::GetScript();
        RR::Scene* scene = script ? script->GetCurrentScene() : nullptr;
        RR::MiniGame* game = scene && scene->IsVisible() ? Driver::FindMiniGame(*scene) : nullptr;
        if (!game) {
            solve_.waited += frameMs_;
            return solve_.waited < 60000 ? true : fail("no mini-game is being played");
        }
        if (Driver::IsSolved(*game)) {
            std::cout << "solve: solved after " << solve_.moves << " moves" << std::endl;
            solve_.active = false;
            return false;
        }
        if (solve_.sinceMove < solve_.ms)
            return true;
        if (!Driver::IsReadyForMove(*game)) {
            // The mini-game's tip pauses it: the player reads it first.
            if (scene->FindChild(u"GameTutorialDialog")) {
                Post(LLF::MSG_KEY_DOWN, LLF::KEY_ENTER, 0, 1);
                Post(LLF::MSG_KEY_UP, LLF::KEY_ENTER, 0, int(1u << 31));
                solve_.sinceMove = 0;
                return true;
            }
            return solve_.sinceMove < 60000 ? true : fail("the mini-game has taken no move for 60 s");
        }
        const std::optional<Driver::MiniGamePlan> plan = Driver::PlanNextMove(*game);
        if (!plan)
            return fail("no moves solve this board");
        if (solve_.planned < 0)
            solve_.planned = plan->movesLeft;
        // Room for moves made again (a jigsaw piece hidden under the picture, say).
        if (plan->movesLeft == 0 || solve_.moves >= 2 * solve_.planned)
            return fail("not solved after " + std::to_string(solve_.moves) + " moves (" +
                        std::to_string(solve_.planned) + " planned)");
        for (const Driver::MouseStep& step : plan->next) {
            std::cout << "solve: " << step.Line() << std::endl;
            if (step.verb == "move")
                Post(LLF::MSG_MOUSE_MOVE, 0, step.x, step.y);
            if (step.verb == "press" || step.verb == "click")
                Post(LLF::MSG_MOUSE_DOWN, LLF::INPUT_MOUSE_LEFT, step.x, step.y);
            if (step.verb == "release" || step.verb == "click")
                Post(LLF::MSG_MOUSE_UP, LLF::INPUT_MOUSE_LEFT, step.x, step.y);
        }
        ++solve_.moves;
        solve_.sinceMove = 0;
        return true;
    }

    // One frame of a frames step; true while it goes on. The steps that belong to the last frame
    // are done with it.
    bool RunningFrames() {
        if (frameAt_ >= frameTimes_.size())
            return false;
        if (!realtime_)
            g_manualNow += frameTimes_[frameAt_];
        if (++frameAt_ == frameTimes_.size()) {
            frameTimes_.clear();
            frameAt_ = 0;
            while (!failed_ && next_ < steps_.size() && IsFrameStep(steps_[next_].verb))
                DoStep(steps_[next_++]);
        }
        return true;
    }

    // Lets the asset loader's runs up to the nth finish and waits for them; false after 60 s.
    bool FinishLoads(int n) { return g_loadGate && g_loadGate->Release(n, 60000); }

    // One frame of the script: either a frame of a wait, or one step.
    void RunStep() {
        if (WaitingForLog() || Finding() || Solving())
            return;
        if (RunningFrames())
            return;
        if (waitLeft_ > 0) {
            const uint32_t d = std::min(waitLeft_, frameMs_);
            waitLeft_ -= d;
            if (!realtime_)
                g_manualNow += d;
            if (waitLeft_ == 0 && idleReport_)
                ReportIdle();
            return;
        }
        if (realtime_ && waitUntil_ != Steady::time_point{}) {
            if (Steady::now() < waitUntil_)
                return;
            waitUntil_ = {};
            if (idleReport_)
                ReportIdle();
        }
        if (next_ >= steps_.size()) {
            CloseLikeThePlayer();
            return;
        }
        DoStep(steps_[next_++]);
    }

    void DoStep(const Step& s) {
        const auto& w = s.words;
        auto num = [&](size_t i) { return i < w.size() ? std::atoi(w[i].c_str()) : 0; };
        if (s.verb == "wait" || s.verb == "idle") {
            if (w.size() != 1)
                return Fail(s, s.verb + " needs a time in milliseconds");
            idleReport_ = s.verb == "idle";
            idleStartCpu_ = CpuSeconds();
            idleStart_ = Steady::now();
            idleFrame_ = frames_;
            if (realtime_)
                waitUntil_ = Steady::now() + std::chrono::milliseconds(num(0));
            else
                waitLeft_ = uint32_t(num(0));
        } else if (s.verb == "waitfor") {
            if (s.rest.empty())
                return Fail(s, "waitfor needs a text");
            WatchLog();
            std::lock_guard<std::mutex> lock(watch_->mutex);
            watch_->text = LLF::FromUtf8(s.rest);
            watch_->seen = false;
            waitGameMs_ = 0;
            waitStart_ = Steady::now();
            waitLine_ = s.line;
        } else if (s.verb == "frames") {
            if (!ParseFrameTimes(w, frameTimes_))
                return Fail(s, "frames needs times in milliseconds (MS or MSxCOUNT)");
            frameAt_ = 0;
            RunningFrames();
        } else if (s.verb == "loaded") {
            if (w.size() != 1 || num(0) <= 0)
                return Fail(s, "loaded needs a count");
            if (!FinishLoads(num(0)))
                return Fail(s, "loaded: the asset loader did not finish run " + w[0] + " within 60 s");
        } else if (s.verb == "seed") {
            if (w.size() != 1 || w[0].find_first_not_of("0123456789") != std::string::npos)
                return Fail(s, "seed needs a number");
        } else if (s.verb == "dblclick") {
            const int button = ButtonCode(w.size() > 2 ? w[2] : "");
            if (w.size() < 2 || button == LLF::INPUT_NONE)
                return Fail(s, "dblclick needs X Y [BUTTON]");
            Post(LLF::MSG_MOUSE_DBLCLICK, button, num(0), num(1));
        } else if (s.verb == "move" || s.verb == "press" || s.verb == "release" || s.verb == "click" ||
                   s.verb == "doubleclick") {
            if (w.size() < 2)
                return Fail(s, s.verb + " needs X Y");
            const int button = ButtonCode(w.size() > 2 ? w[2] : "");
            if (button == LLF::INPUT_NONE)
                return Fail(s, "unknown mouse button " + w[2]);
            if (s.verb == "move")
                Post(LLF::MSG_MOUSE_MOVE, 0, num(0), num(1));
            if (s.verb == "press" || s.verb == "click")
                Post(LLF::MSG_MOUSE_DOWN, button, num(0), num(1));
            if (s.verb == "release" || s.verb == "click")
                Post(LLF::MSG_MOUSE_UP, button, num(0), num(1));
            if (s.verb == "doubleclick") {
                // What the window sends for two quick clicks: the second release is followed by
                // the double click.
                for (int i = 0; i < 2; ++i) {
                    Post(LLF::MSG_MOUSE_DOWN, button, num(0), num(1));
                    Post(LLF::MSG_MOUSE_UP, button, num(0), num(1));
                }
                Post(LLF::MSG_MOUSE_DBLCLICK, button, num(0), num(1));
            }
        } else if (s.verb == "wheel") {
            if (w.size() != 3)
                return Fail(s, "wheel needs X Y NOTCHES");
            Post(LLF::MSG_MOUSE_WHEEL, num(2), num(0), num(1));
        } else if (s.verb == "key" || s.verb == "keydown" || s.verb == "keyup") {
            const bool withText = w.size() == 2 && s.verb != "key";
            const int code = w.size() == 1 || withText ? KeyCode(w[0]) : LLF::INPUT_NONE;
            if (code == LLF::INPUT_NONE)
                return Fail(s, "unknown key " + s.rest);
            const LLF::WString text = withText ? LLF::UnescapeStepText(w[1]) : LLF::WString();
            if (s.verb != "keyup")
                Post(LLF::MSG_KEY_DOWN, code, 0, 1, text);
            if (s.verb != "keydown")
                Post(LLF::MSG_KEY_UP, code, 0, int(1u << 31), text);
        } else if (s.verb == "type") {
            for (char16_t c : LLF::FromUtf8(s.rest)) {
                Post(LLF::MSG_KEY_DOWN, KeyForChar(c), 0, 1, LLF::WString(1, c));
                Post(LLF::MSG_KEY_UP, KeyForChar(c), 0, int(1u << 31), LLF::WString(1, c));
            }
        } else if (s.verb == "console") {
            if (LLF::InputRecorder* recorder = LLF::InputRecorder::Current())
                recorder->Note("console " + s.rest);
            HLF::Console::GetInstance().Execute(LLF::FromUtf8(s.rest));
        } else if (s.verb == "screenshot") {
            LLF::IRenderSystem* render = LLF::CurrentRenderSystem();
            if (w.size() != 1 || !render || !render->RequestScreenshot(LLF::FromUtf8(Path(w[0]))))
                return Fail(s, "can't take a screenshot");
            stepShot_ = true;
            if (LLF::InputRecorder* recorder = LLF::InputRecorder::Current())
                recorder->Note("screenshot " + w[0]);
        } else if (s.verb == "dumptree") {
            std::ostringstream text;
            DumpTree(GetControlTree(), "", text);
            if (w.empty()) {
                std::cout << text.str() << std::flush;
            } else {
                std::ofstream out(Path(w[0]), std::ios::binary);
                out << text.str();
                if (!out)
                    return Fail(s, "can't write " + w[0]);
            }
        } else if (s.verb == "focus") {
            if (w.size() != 1 || (w[0] != "lost" && w[0] != "gained"))
                return Fail(s, "focus needs lost or gained");
            LLF::AppWindow::GetInstance().PostFocus(w[0] == "gained");
        } else if (s.verb == "findall") {
            find_ = FindAll{};
            for (const std::string& word : w) {
                if (word == "left" || word == "right")
                    find_.half = word == "left" ? Driver::Half::Left : Driver::Half::Right;
                else if (std::atoi(word.c_str()) > 0)
                    find_.count = std::atoi(word.c_str());
                else
                    return Fail(s, "findall takes left or right and a count");
            }
            find_.active = true;
            find_.line = s.line;
        } else if (s.verb == "solve") {
            if (w.size() > 1 || (w.size() == 1 && num(0) <= 0))
                return Fail(s, "solve takes a time in milliseconds between moves");
            solve_ = Solve{};
            solve_.active = true;
            solve_.ms = w.empty() ? 700u : uint32_t(num(0));
            solve_.line = s.line;
        } else if (s.verb == "memory") {
            long pages = 0, resident = 0;
            if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
                    resident = 0;
                std::fclose(statm);
            }
            const HeapFigures heap = ReadHeapFigures();
            std::cout << "Memory " << s.rest << ": " << resident * (sysconf(_SC_PAGESIZE) / 1024) << " KiB"
                      << " (heap in use " << heap.inUse / 1024 << " KiB, free in the heap "
                      << heap.free / 1024 << " KiB)" << std::endl;
        } else if (s.verb == "log") {
            LLF::Log::GetInstance().PrintLine(LLF::FromUtf8(s.rest));
        } else if (s.verb == "bot") {
            RunBot(Step(s));
        } else if (s.verb == "quit") {
            CloseLikeThePlayer();
        } else {
            Fail(s, "unknown step " + s.verb);
        }
    }

    // One turn of the bot: the steps it wants next run before the bot step comes round again.
    void RunBot(Step self) {
        if (!bot_) {
            const uint32_t seed =
                self.words.size() > 0 ? uint32_t(std::strtoul(self.words[0].c_str(), nullptr, 10)) : 1;
            const int budget = self.words.size() > 1 ? std::atoi(self.words[1].c_str()) : 0;
            const int plays = self.words.size() > 2 ? std::atoi(self.words[2].c_str()) : 1;
            bot_ = std::make_unique<Driver::PlayerBot>(seed, budget, plays);
            botPlays_ = uint32_t(std::max(plays, 1));
            botStartMs_ = Now();
        }
        if (Now() - botStartMs_ > 4u * 3600 * 1000 * botPlays_)
            return Fail(self, "the bot did not finish within four hours of game time a play");
        const std::vector<std::string> lines = bot_->Next(Now());
        if (lines.empty()) {
            if (bot_->Stalled())
                return Fail(self, "the bot found nothing to do for five minutes");
            return;
        }
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        // The bot's moves as script lines: a run can be replayed, or read to see what it did.
        std::cout << "bot:";
        for (const std::string& line : lines)
            std::cout << (&line == &lines.front() ? " " : "; ") << line;
        std::cout << std::endl;
        std::istringstream in(text);
        std::vector<Step> more;
        ParseScript(in, more);
        for (Step& m : more)
            m.line = self.line;
        more.push_back(std::move(self));
        steps_.insert(steps_.begin() + std::ptrdiff_t(next_), more.begin(), more.end());
    }

    uint32_t Now() const { return LLF::GetTickMs(); }

public:
    const Driver::PlayerBot* GetBot() const { return bot_.get(); }

private:
    // What the window's close button does: the game saves first. (A game that refuses to close
    // is closed all the same: a script must end.)
    void CloseLikeThePlayer() {
        if (closing_)
            return;
        closing_ = true;
        OpenLoadGate();
        if (!OnClose())
            std::cout << "The game refused to close; closing anyway." << std::endl;
        LLF::AppWindow::GetInstance().RequestClose();
    }

    void ReportIdle() {
        idleReport_ = false;
        const double cpu = CpuSeconds() - idleStartCpu_;
        const double wall =
            realtime_ ? std::chrono::duration<double>(Steady::now() - idleStart_).count() : 0.0;
        std::cout << "Idle: " << (frames_ - idleFrame_) << " frames, " << int(cpu * 1000) << " ms of CPU";
        if (wall > 0)
            std::cout << " in " << int(wall * 1000) << " ms (" << (100.0 * cpu / wall) << "% of one core)";
        std::cout << std::endl;
    }

    std::vector<Step> steps_;
    std::unique_ptr<Driver::PlayerBot> bot_;
    uint32_t botStartMs_ = 0, botPlays_ = 1;
    // frames: the clock steps of the one running, and the next to take.
    std::vector<uint32_t> frameTimes_;
    size_t frameAt_ = 0;
    bool gameShotAsked_ = false; // Print Screen in the last frame
    bool stepShot_ = false;      // a screenshot step in this frame
    bool realtime_;
    uint32_t frameMs_;
    std::string startFolder_;
    LLF::Point output_; // --output, or 0 x 0 for the window's own size
    size_t next_ = 0;
    uint32_t waitLeft_ = 0;
    // waitfor: the text looked for (empty when not waiting) and whether the log hook, on any
    // thread, has seen it.
    struct LogWatch {
        std::mutex mutex;
        LLF::WString text;
        bool seen = false;
    };
    std::shared_ptr<LogWatch> watch_ = std::make_shared<LogWatch>();
    uint32_t waitGameMs_ = 0;
    Steady::time_point waitStart_{};
    // findall: playing the scene on screen.
    struct FindAll {
        bool active = false;
        Driver::Half half = Driver::Half::Any;
        uint32_t sinceClick = 0, waited = 0;
        int clicks = 0;
        int count = 0;           // finds to make; 0: all
        int startRemaining = -1; // what was left when the step began
        int line = 0;
    };
    FindAll find_;
    // solve: playing the mini-game on screen.
    struct Solve {
        bool active = false;
        uint32_t ms = 700; // between moves
        uint32_t sinceMove = 0, waited = 0;
        int moves = 0;    // played
        int planned = -1; // what the first plan needed
        int line = 0;
    };
    Solve solve_;
    int waitLine_ = 0;
    bool watching_ = false;
    bool closing_ = false;
    Steady::time_point waitUntil_{};
    bool idleReport_ = false;
    double idleStartCpu_ = 0;
    Steady::time_point idleStart_{};
    uint64_t idleFrame_ = 0;
    uint64_t frames_ = 0;
    bool firstFrameReported_ = false;
    bool failed_ = false;
};

void ParseScript(std::istream& in, std::vector<Step>& steps) {
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        const size_t start = text.find_first_not_of(" \t");
        if (start == std::string::npos || text[start] == '#')
            continue;
        Step s;
        s.line = line;
        std::istringstream words(text.substr(start));
        words >> s.verb;
        const size_t after = text.find_first_not_of(" \t", start + s.verb.size());
        s.rest = after == std::string::npos ? std::string() : text.substr(after);
        for (std::string w; words >> w;)
            s.words.push_back(w);
        steps.push_back(std::move(s));
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string data, script, record;
    LLF::Point output;
    bool realtime = false;
    int frameMs = 16;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--data" && i + 1 < argc)
            data = argv[++i];
        else if (a == "--realtime")
            realtime = true;
        else if (a == "--frame-ms" && i + 1 < argc)
            frameMs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--record" && i + 1 < argc)
            record = argv[++i];
        else if (a == "--output" && i + 1 < argc &&
                 std::sscanf(argv[i + 1], "%dx%d", &output.x, &output.y) == 2 && output.x > 0 &&
                 output.y > 0 && output.x <= 16384 && output.y <= 16384)
            ++i;
        else if (script.empty() && (a == "-" || a[0] != '-'))
            script = a;
        else {
            std::cerr << "usage: gamedriver [--data DIR] [--realtime] [--frame-ms N] [--record FILE] "
                         "[--output WxH] SCRIPT"
                      << std::endl;
            return 2;
        }
    }
    if (script.empty()) {
        std::cerr << "usage: gamedriver [--data DIR] [--realtime] [--frame-ms N] [--record FILE] [--output "
                     "WxH] SCRIPT"
                  << std::endl;
        return 2;
    }
    std::vector<Step> steps;
    if (script == "-") {
        ParseScript(std::cin, steps);
    } else {
        std::ifstream in(script);
        if (!in) {
            std::cerr << "Can't read the script " << script << std::endl;
            return 1;
        }
        ParseScript(in, steps);
    }

    // No display, no sound device, the software renderer.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("LLF_RENDER", "software", 1);
    setenv("ALSOFT_DRIVERS", "null", 0);
    if (!realtime)
        LLF::SetClockSource(&ManualClock);

    std::string startFolder = LLF::ToUtf8(LLF::OS_GetCurrentDir());
    if (!startFolder.empty() && startFolder.back() != '/')
        startFolder += '/';
    // A control that throws fails the run instead of leaving a line in the log.
    HLF::Game::SetRethrowExceptions(true);
    // Two steps take effect before the game starts, wherever they stand: "seed" fixes the random
    // numbers, and any "loaded" step holds each asset load back until its step comes.
    std::optional<uint32_t> seed;
    bool gateLoads = false;
    for (const Step& s : steps) {
        if (s.verb == "seed" && s.words.size() == 1)
            seed = uint32_t(std::strtoul(s.words[0].c_str(), nullptr, 10));
        gateLoads = gateLoads || s.verb == "loaded";
    }
    if (gateLoads)
        g_loadGate = LLF::LoadGate::Install();
    if (!record.empty() && !seed)
        seed = uint32_t(std::time(nullptr));
    DriverGame game(std::move(steps), realtime, uint32_t(frameMs), startFolder, output);
    if (seed)
        game.SeedRandom(*seed);
    LLF::InputRecorder recorder;
    if (!record.empty())
        recorder.Start(record[0] == '/' ? record : startFolder + record,
                       "gamedriver (Reef Runner " + LLF::ToUtf8(game.GetVersion()) + ")", *seed,
                       realtime ? nullptr : &ManualClock);
    if (!data.empty()) {
        if (data[0] != '/')
            data = startFolder + data;
        if (data.back() != '/')
            data += '/';
        game.SetDataFolder(LLF::FromUtf8(data));
    }
    const int status = LLF::RunApplication(u"", game);
    recorder.Stop();
    const std::string logPath = LLF::ToUtf8(game.GetUserDataFolder()) + "log.txt";
    if (const Driver::PlayerBot* bot = game.GetBot()) {
        int errors = 0;
        std::ifstream log(logPath);
        for (std::string line; std::getline(log, line);)
            errors += line.find("Error") != std::string::npos ? 1 : 0;
        bot->PrintReport(std::cout, errors);
    }
    std::cout << "Log: " << logPath << std::endl;
    LLF::SetClockSource(nullptr);
    return status != 0 || game.failed() ? 1 : 0;
}
