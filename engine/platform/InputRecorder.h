#pragma once
// Records the real input of a session as a script for the headless driver (tools/gamedriver) that
// replays to the same screens. The main window feeds it from the one place where input is
// dispatched, so the game and the driver record alike.
//
// What makes a run differ from its replay, and how the script carries it:
//   - time: while recording, the engine clock stands still within a frame (the first reading of a
//     frame fixes it) and starts at kClockStart, as the driver's manual clock does; every frame is
//     one entry of a "frames" step (the clock's step in milliseconds, "16x5" for five alike);
//   - input: every message the window delivers, in order, as the step that posts it again (move,
//     press, release, dblclick, wheel, keydown, keyup; a key's text follows its name, escaped),
//     and focus changes ("focus lost|gained"), written after the frame they were delivered in;
//   - the random seed the game was given ("seed N", applied before the game starts);
//   - work on other threads: the asset loader's worker is held before its last message until the
//     frame ends (LoadGate), so the next frame delivers it; "loaded N" there says that the Nth run
//     ended before it, and the replay holds and waits for the same run at the same frame;
//   - screenshots: a Print Screen becomes a "screenshot shot_NNNN.png" step at the frame it shows;
//     a tool that takes one itself tells the recorder (Note).
// The steps written after a frames step belong to its last frame. The file starts with a comment
// saying what recorded it, when, and the data folder; it is written as the session goes (each
// complete line, and each finished run of frames, is flushed), so a crash still leaves a usable
// script. A file that cannot be written costs one log line; the game goes on unrecorded.
#include "engine/core/Clock.h"
#include "engine/core/Message.h"

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace LLF {

class LoadGate;

class InputRecorder {
public:
    // The time the clock shows from the start of a recording until its first frame.
    static constexpr uint32_t kClockStart = 1000;
    // The log lines the asset loader's worker writes just before it queues its last message, and
    // when its run is done.
    static constexpr const char16_t* kWorkFinishingLine = u"Resources loading complete.";
    static constexpr const char16_t* kWorkDoneLine = u"Loading thread complete.";

    InputRecorder();
    ~InputRecorder(); // Stop
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Makes this the current recorder and takes over the engine clock. `recordedBy` names the
    // program and its version for the file's first line; `underlying` is the clock to read (null:
    // the system clock). The file is created at the end of the first frame, once the log and the
    // data folder are set up. Call before the application starts.
    void Start(const std::string& path, const std::string& recordedBy, uint32_t seed,
               ClockSource underlying = nullptr);
    // Writes what is pending, closes the file and gives the clock back.
    void Stop();
    bool IsRecording() const { return recording_; }
    const std::string& GetPath() const { return path_; }

    // The recorder the window feeds, or null.
    static InputRecorder* Current();

    // Main thread, from the window: an input message about to be delivered, a focus change
    // applied, the end of a frame (after its messages were delivered).
    void RecordMessage(const Message& msg);
    void RecordFocus(bool gained);
    void EndFrame();
    // A step the program did by itself in this frame, before the frame was drawn (a tool's
    // "screenshot PATH" or "console LINE"), written as given.
    void Note(const std::string& step);

    // The clock while recording: fixed within a frame.
    uint32_t ReadClock();

private:
    bool Open();
    void Write(const std::string& text);
    void FlushRun();
    void Fail(const std::string& why);

    std::string path_;
    std::string recordedBy_;
    uint32_t seed_ = 0;
    bool recording_ = false;
    std::FILE* file_ = nullptr;
    bool opened_ = false;

    std::mutex clockLock_;
    ClockSource underlying_ = nullptr;
    uint32_t underlyingStart_ = 0;
    bool latched_ = false;
    uint32_t now_ = kClockStart;
    uint32_t lastFrame_ = kClockStart;

    std::shared_ptr<LoadGate> gate_;
    int loadsDone_ = 0; // runs that ended before this frame
    int loadsWritten_ = 0;
    std::vector<std::string> frameSteps_; // this frame's steps after its time
    std::string frameShot_;               // the screenshot of this frame, if any
    bool shotNext_ = false;               // Print Screen in this frame's input
    bool shotPending_ = false;            // ... in the last frame's: this frame is its picture
    int shotCount_ = 0;
    uint32_t runValue_ = 0; // the run of equal frame times not yet written
    int runCount_ = 0;
    int lineTokens_ = 0; // entries on the open frames line (0: none open)
};

// Holds the asset loader's worker just before it queues its last message (at
// InputRecorder::kWorkFinishingLine in the log) until its run is let go, so that which frame
// delivers that message is known: a recording lets the runs go at the end of each frame, a replay
// at the frame the recording names. Runs are numbered in the order they reach that line. Nothing
// is held before the first frame ends (start-up loads while it waits), and a worker that waits
// while no frame ends for kStallMs (the main thread is waiting for it, or closing) goes on by
// itself. Lines come from any thread.
class LoadGate {
public:
    static constexpr uint32_t kStallMs = 500;

    // A new gate in the log's hook chain; it stays there, inert once opened.
    static std::shared_ptr<LoadGate> Install();
    // Main thread: a frame ended.
    void FrameEnded();
    // Lets the runs up to the nth finish and waits until they ended; false after `timeoutMs`.
    bool Release(int n, uint32_t timeoutMs);
    // Lets every run finish from now on.
    void Open();
    int GetFinishing() const;
    int GetDone() const;

private:
    void OnLine(const WString& line);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int finishing_ = 0; // runs that reached their last message
    int done_ = 0;      // runs that ended
    int allowed_ = 0;   // runs let go
    uint64_t frames_ = 0;
    bool open_ = false;
};

// The names the driver's key steps use ("Escape", "A", "F1", "PrintScreen", ...); the name of an
// input code without one is "Key" + its number. KeyCodeFromName ignores case and answers
// INPUT_NONE (0) for an unknown name.
std::string KeyName(int code);
int KeyCodeFromName(const std::string& name);

// A key's text as one word of a step: "\s" for a space, "\\", "\r", "\n", "\t", "\b", "\e" and
// "\uXXXX" for other control characters and lone surrogates; the rest as UTF-8. Unescape gives
// back the text (an unknown escape keeps its character).
std::string EscapeStepText(const WString& text);
WString UnescapeStepText(const std::string& word);

} // namespace LLF
