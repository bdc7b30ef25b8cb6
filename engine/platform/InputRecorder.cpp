/*
 * Writes a session's input to a text file, one frame at a time, and provides the key-name and
 * text-escape helpers that this format uses. Start installs the recorder as the process clock
 * source. Within a frame, ReadClock latches a single time, and EndFrame unlatches it and writes
 * the frame. Frame durations are run-length encoded on "frames" lines, and each frame's messages,
 * focus changes, load counts and screenshots follow as their own lines. A LoadGate hooked into the
 * log holds loader workers at their finishing line until the frame loop releases them, which ties
 * load completion to frame boundaries.
 */
#include "engine/platform/InputRecorder.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "engine/platform/AppWindow.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

namespace LLF {

namespace {

// The recorder that RecordingClock reads; Start sets it and Stop clears it.
std::atomic<InputRecorder*> g_current{nullptr};

// Reads 0 when no recorder is current.
uint32_t RecordingClock() {
    InputRecorder* r = g_current.load(std::memory_order_acquire);
    return r ? r->ReadClock() : 0;
}

uint32_t SystemTick() {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

struct NamedKey {
    int code;
    const char* name;
};
const NamedKey kNamedKeys[] = {
    {KEY_ESCAPE, "Escape"},
    {KEY_BACKSPACE, "Backspace"},
    {KEY_TAB, "Tab"},
    {KEY_ENTER, "Enter"},
    {KEY_SPACE, "Space"},
    {KEY_SHIFT, "Shift"},
    {KEY_CONTROL, "Control"},
    {KEY_ALT, "Alt"},
    {KEY_PAUSE, "Pause"},
    {KEY_CAPSLOCK, "CapsLock"},
    {KEY_NUMLOCK, "NumLock"},
    {KEY_SCROLLLOCK, "ScrollLock"},
    {KEY_PAGEUP, "PageUp"},
    {KEY_PAGEDOWN, "PageDown"},
    {KEY_HOME, "Home"},
    {KEY_END, "End"},
    {KEY_INSERT, "Insert"},
    {KEY_DELETE, "Delete"},
    {KEY_LEFT, "Left"},
    {KEY_UP, "Up"},
    {KEY_RIGHT, "Right"},
    {KEY_DOWN, "Down"},
    {KEY_GRAVE, "Grave"},
    {KEY_MINUS, "Minus"},
    {KEY_EQUALS, "Equals"},
    {KEY_BACKSLASH, "Backslash"},
    {KEY_LEFTBRACKET, "LeftBracket"},
    {KEY_RIGHTBRACKET, "RightBracket"},
    {KEY_SEMICOLON, "Semicolon"},
    {KEY_APOSTROPHE, "Apostrophe"},
    {KEY_COMMA, "Comma"},
    {KEY_PERIOD, "Period"},
    {KEY_SLASH, "Slash"},
    {KEY_MULTIPLY, "Multiply"},
    {KEY_DIVIDE, "Divide"},
    {KEY_ADD, "Add"},
    {KEY_SUBTRACT, "Subtract"},
    {KEY_DECIMAL, "Decimal"},
    {KEY_PRINTSCREEN, "PrintScreen"},
};

std::string Upper(std::string s) {
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

const char* ButtonSuffix(int button) {
    switch (button) {
    case INPUT_MOUSE_RIGHT:
        return " right";
    case INPUT_MOUSE_MIDDLE:
        return " middle";
    default:
        return "";
    }
}

// Masks to 16 bits, so the output is always four hex digits and fits in buf.
std::string Hex4(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFFu);
    return buf;
}

} // namespace

std::shared_ptr<LoadGate> LoadGate::Install() {
    auto gate = std::make_shared<LoadGate>();
    Log& log = Log::GetInstance();
    Log::Hook previous = log.GetHook();
    // The previous hook is chained before the gate, so earlier log hooks keep receiving every
    // line.
    log.SetHook([gate, previous](const WString& line) {
        if (previous)
            previous(line);
        gate->OnLine(line);
    });
    return gate;
}

void LoadGate::OnLine(const WString& line) {
    // Done lines are only counted; they never wait, so a worker is not held after its work ends.
    if (line.find(InputRecorder::kWorkDoneLine) != WString::npos) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++done_;
        }
        changed_.notify_all();
        return;
    }
    if (line.find(InputRecorder::kWorkFinishingLine) == WString::npos)
        return;
    std::unique_lock<std::mutex> lock(mutex_);
    // Each finishing line gets a sequence number. Run n goes ahead once the gate is open, before
    // any frame has ended, or once Release has allowed at least n.
    const int run = ++finishing_;
    auto free = [&] { return open_ || frames_ == 0 || run <= allowed_; };
    if (free())
        return;
    // The log is locked while its hooks run: other threads may write while this worker waits.
    Mutex& logLock = Log::GetInstance().GetMutex();
    // The log mutex is released while waiting; otherwise other threads would block on logging and
    // frames could stop ending.
    logLock.Unlock();
    for (uint64_t seen = frames_; !free();) {
        // Each wait lasts at most kStallMs, and the worker is let go if no frame ends in that
        // time.
        if (!changed_.wait_for(lock, std::chrono::milliseconds(kStallMs),
                               [&] { return free() || frames_ != seen; }))
            break; // no frame ended meanwhile
        seen = frames_;
    }
    lock.unlock();
    logLock.Lock();
}

void LoadGate::FrameEnded() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++frames_;
    }
    changed_.notify_all();
}

bool LoadGate::Release(int n, uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    // allowed_ only grows, so a smaller later Release never holds back runs that were already let
    // through.
    allowed_ = std::max(allowed_, n);
    changed_.notify_all();
    // Returns false if fewer than n runs finished within the timeout.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done_ >= n; });
}

// Frees all current and future waiters, used when the recording stops.
void LoadGate::Open() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
    }
    changed_.notify_all();
}

int LoadGate::GetFinishing() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return finishing_;
}

int LoadGate::GetDone() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return done_;
}

std::string KeyName(int code) {
    for (const NamedKey& k : kNamedKeys)
        if (k.code == code)
            return k.name;
    // The digit, letter, numpad and function keys lie in consecutive code ranges, so names come
    // from offsets; any other code is written as Key<n>.
    if (code >= KEY_0 && code <= KEY_0 + 9)
        return std::string(1, char('0' + (code - KEY_0)));
    if (code >= KEY_A && code <= KEY_A + 25)
        return std::string(1, char('A' + (code - KEY_A)));
    if (code >= KEY_NUMPAD0 && code <= KEY_NUMPAD0 + 9)
        return "Numpad" + std::to_string(code - KEY_NUMPAD0);
    if (code >= KEY_F1 && code <= KEY_F1 + 11)
        return "F" + std::to_string(code - KEY_F1 + 1);
    return "Key" + std::to_string(code);
}

int KeyCodeFromName(const std::string& name) {
    // The match ignores case, so "escape", "f5" and "Numpad3" all parse.
    const std::string n = Upper(name);
    for (const NamedKey& k : kNamedKeys)
        if (Upper(k.name) == n)
            return k.code;
    if (n.size() == 1 && n[0] >= 'A' && n[0] <= 'Z')
        return KEY_A + (n[0] - 'A');
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9')
        return KEY_0 + (n[0] - '0');
    // Accepts one to three digits after the prefix, within low..high, and returns -1 otherwise.
    auto number = [&](size_t prefix, int low, int high) {
        if (n.size() <= prefix || n.size() > prefix + 3)
            return -1;
        for (size_t i = prefix; i < n.size(); ++i)
            if (!std::isdigit(static_cast<unsigned char>(n[i])))
                return -1;
        const int v = std::atoi(n.c_str() + prefix);
        return v >= low && v <= high ? v : -1;
    };
    if (n.rfind("NUMPAD", 0) == 0 && number(6, 0, 9) >= 0)
        return KEY_NUMPAD0 + number(6, 0, 9);
    if (n[0] == 'F' && number(1, 1, 12) >= 0)
        return KEY_F1 + number(1, 1, 12) - 1;
    // Key<n> accepts only codes above the mouse buttons, which makes it the inverse of KeyName's
    // fallback.
    if (n.rfind("KEY", 0) == 0 && number(3, 1, KEY_PRINTSCREEN) > INPUT_MOUSE_MIDDLE)
        return number(3, 1, KEY_PRINTSCREEN);
    return INPUT_NONE;
}

std::string EscapeStepText(const WString& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        switch (c) {
        // Spaces are escaped so that the text stays a single word of the step line. Example: "a b"
        // becomes a\sb.
        case u' ':
            out += "\\s";
            continue;
        case u'\\':
            out += "\\\\";
            continue;
        case u'\r':
            out += "\\r";
            continue;
        case u'\n':
            out += "\\n";
            continue;
        case u'\t':
            out += "\\t";
            continue;
        case u'\b':
            out += "\\b";
            continue;
        case 0x1B:
            out += "\\e";
            continue;
        default:
            break;
        }
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            out += ToUtf8(text.substr(i, 2));
            ++i;
        } else if (c < 0x20 || c == 0x7F || high || low || c == 0xA0 || c == 0x85) {
            out += "\\u" + Hex4(c);
        } else {
            out += ToUtf8(std::u16string_view(&text[i], 1));
        }
    }
    return out;
}

WString UnescapeStepText(const std::string& word) {
    WString out;
    std::string plain;
    auto flush = [&] {
        out += FromUtf8(plain);
        plain.clear();
    };
    for (size_t i = 0; i < word.size(); ++i) {
        // A trailing lone backslash is kept as a literal.
        if (word[i] != '\\' || i + 1 == word.size()) {
            plain += word[i];
            continue;
        }
        const char e = word[++i];
        // Pending plain bytes are decoded first so that output order is preserved.
        flush();
        switch (e) {
        case 's':
            out += u' ';
            break;
        case 'r':
            out += u'\r';
            break;
        case 'n':
            out += u'\n';
            break;
        case 't':
            out += u'\t';
            break;
        case 'b':
            out += u'\b';
            break;
        case 'e':
            out += char16_t(0x1B);
            break;
        case 'u':
            // i points at 'u', so four hex digits need indices up to i + 4. Without them the
            // escape yields a plain 'u'.
            if (i + 4 < word.size() && std::isxdigit(static_cast<unsigned char>(word[i + 1])) &&
                std::isxdigit(static_cast<unsigned char>(word[i + 2])) &&
                std::isxdigit(static_cast<unsigned char>(word[i + 3])) &&
                std::isxdigit(static_cast<unsigned char>(word[i + 4]))) {
                out += char16_t(std::strtoul(word.substr(i + 1, 4).c_str(), nullptr, 16));
                i += 4;
            } else {
                out += u'u';
            }
            break;
        default:
            out += FromUtf8(std::string(1, e));
            break;
        }
    }
    flush();
    return out;
}

InputRecorder::InputRecorder() = default;

InputRecorder::~InputRecorder() {
    Stop();
}

InputRecorder* InputRecorder::Current() {
    return g_current.load(std::memory_order_acquire);
}

void InputRecorder::Start(const std::string& path, const std::string& recordedBy, uint32_t seed,
                          ClockSource underlying) {
    // Stopping first closes any earlier recording and restores its clock.
    Stop();
    path_ = path;
    recordedBy_ = recordedBy;
    seed_ = seed;
    underlying_ = underlying;
    underlyingStart_ = underlying ? underlying() : SystemTick();
    // Latched from the start, so start-up reads exactly kClockStart until the first EndFrame.
    latched_ = true; // start-up sees kClockStart, as a replay's does
    now_ = lastFrame_ = kClockStart;
    loadsDone_ = loadsWritten_ = 0;
    frameSteps_.clear();
    frameShot_.clear();
    shotNext_ = false;
    shotCount_ = runCount_ = lineTokens_ = 0;
    opened_ = false;
    recording_ = true;
    gate_ = LoadGate::Install();
    g_current.store(this, std::memory_order_release);
    // Installed last, once every field that ReadClock uses has been set.
    SetClockSource(&RecordingClock);
}

void InputRecorder::Stop() {
    if (recording_) {
        // The pending run of frame durations is written out and the line ended, so the file ends
        // on a complete line.
        FlushRun();
        if (lineTokens_ > 0)
            Write("\n");
    }
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    recording_ = false;
    if (gate_) {
        // Opening the gate frees any worker still waiting.
        gate_->Open();
        gate_.reset();
    }
    // Only the current recorder restores the clock, so stopping a recorder that is not current
    // leaves the clock alone.
    if (g_current.load() == this) {
        SetClockSource(underlying_);
        g_current.store(nullptr, std::memory_order_release);
    }
}

uint32_t InputRecorder::ReadClock() {
    std::lock_guard<std::mutex> lock(clockLock_);
    if (!latched_) {
        latched_ = true;
        const uint32_t source = underlying_ ? underlying_() : SystemTick();
        // Unsigned subtraction keeps elapsed time correct across a wrap of the 32-bit millisecond
        // tick.
        now_ = kClockStart + (source - underlyingStart_);
    }
    return now_;
}

// Called lazily by the first EndFrame; opened_ is set even on failure, so opening is attempted
// only once.
bool InputRecorder::Open() {
    opened_ = true;
    file_ = std::fopen(path_.c_str(), "w");
    if (!file_) {
        Fail(std::strerror(errno));
        return false;
    }
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &tm);
    std::string header = "# Input recorded by " + recordedBy_ + " on " + when + ".\n";
    header += "# Data folder: " + ToUtf8(OS_GetCurrentDir()) + "\n";
    if (const Application* app = GetApplication())
        header +=
            "# It replays from the user data the session started with: " + ToUtf8(app->GetUserDataFolder()) +
            "\n";
    header += "# Replay: gamedriver --data <data folder> <this file>\n";
    header += "seed " + std::to_string(seed_) + "\n";
    Write(header);
    // recording_ is false if Write failed while writing the header.
    if (recording_)
        Log::GetInstance().PrintLine(u"Recording the input to " + FromUtf8(path_));
    return recording_;
}

void InputRecorder::Fail(const std::string& why) {
    Log::GetInstance().PrintLine(u"Error: Can't write the input record " + FromUtf8(path_) + u": " +
                                 FromUtf8(why) + u". The session goes on unrecorded.");
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    // The clock goes on standing still within frames until Stop: the session runs on its time.
    recording_ = false;
}

void InputRecorder::Write(const std::string& text) {
    if (!file_)
        return;
    // Flushing after every write keeps the file complete up to the last frame, even if the process
    // ends abruptly.
    if (std::fputs(text.c_str(), file_) < 0 || std::fflush(file_) != 0)
        Fail(std::strerror(errno));
}

void InputRecorder::FlushRun() {
    if (runCount_ == 0)
        return;
    // The first token of a line names it. Example: three frames of 16 ms and then one of 17 ms
    // give "frames 16x3 17".
    std::string token = lineTokens_ == 0 ? "frames" : "";
    token += " " + std::to_string(runValue_);
    if (runCount_ > 1)
        token += "x" + std::to_string(runCount_);
    runCount_ = 0;
    ++lineTokens_;
    // Lines are wrapped after 20 tokens.
    if (lineTokens_ >= 20) {
        token += "\n";
        lineTokens_ = 0;
    }
    Write(token);
}

void InputRecorder::RecordMessage(const Message& msg) {
    if (!recording_)
        return;
    const std::string xy =
        std::to_string(msg.GetDataPrimary()) + " " + std::to_string(msg.GetDataSecondary());
    std::string step;
    switch (msg.GetCode()) {
    case MSG_MOUSE_MOVE:
        step = "move " + xy;
        break;
    case MSG_MOUSE_DOWN:
        step = "press " + xy + ButtonSuffix(msg.GetParam());
        break;
    case MSG_MOUSE_UP:
        step = "release " + xy + ButtonSuffix(msg.GetParam());
        break;
    case MSG_MOUSE_DBLCLICK:
        step = "dblclick " + xy + ButtonSuffix(msg.GetParam());
        break;
    case MSG_MOUSE_WHEEL:
        step = "wheel " + xy + " " + std::to_string(msg.GetParam());
        break;
    case MSG_KEY_DOWN:
    case MSG_KEY_UP:
        step = (msg.GetCode() == MSG_KEY_DOWN ? "keydown " : "keyup ") + KeyName(msg.GetParam());
        if (!msg.GetText().empty())
            step += " " + EscapeStepText(msg.GetText());
        if (msg.GetCode() == MSG_KEY_UP && msg.GetParam() == KEY_PRINTSCREEN)
            shotNext_ = true; // the game saves the next frame
        break;
    default:
        // Other messages are written as comment lines.
        step = "# message " + std::to_string(msg.GetCode()) + " " + std::to_string(msg.GetParam()) + " " + xy;
        break;
    }
    frameSteps_.push_back(std::move(step));
}

void InputRecorder::RecordFocus(bool gained) {
    if (recording_)
        frameSteps_.push_back(gained ? "focus gained" : "focus lost");
}

void InputRecorder::Note(const std::string& step) {
    if (!recording_)
        return;
    // One picture a frame: a tool's own screenshot takes the place of a Print Screen's.
    if (step.rfind("screenshot ", 0) == 0)
        frameShot_ = step;
    else
        frameSteps_.push_back(step);
}

void InputRecorder::EndFrame() {
    if (g_current.load() != this)
        return;
    uint32_t now = 0;
    {
        // ReadClock latches the time first, so a frame that never read the clock still gets a
        // time; unlatching lets the next frame take a fresh reading.
        ReadClock(); // a frame that never read the clock still takes its time
        std::lock_guard<std::mutex> lock(clockLock_);
        now = now_;
        latched_ = false;
    }
    // The runs of the asset loader that reached their last message go now: the next frame
    // delivers it.
    const int loads = loadsDone_;
    if (gate_) {
        gate_->FrameEnded();
        // Lets through every run that has reached its finishing line, then waits up to 2000 ms for
        // them to be done.
        gate_->Release(gate_->GetFinishing(), 2000);
        loadsDone_ = gate_->GetDone();
    }
    if (!recording_ || (!opened_ && !Open()))
        return;
    const uint32_t step = now - lastFrame_;
    lastFrame_ = now;

    std::vector<std::string> lines;
    if (loads > loadsWritten_) {
        lines.push_back("loaded " + std::to_string(loads));
        loadsWritten_ = loads;
    }
    // A Print Screen in the previous frame names this frame's picture, unless a tool's screenshot
    // already did.
    if (frameShot_.empty() && shotPending_) {
        char name[32];
        std::snprintf(name, sizeof name, "shot_%04d.png", shotCount_++);
        frameShot_ = std::string("screenshot ") + name;
    }
    shotPending_ = false;
    if (!frameShot_.empty())
        lines.push_back(frameShot_);
    frameShot_.clear();
    for (std::string& s : frameSteps_)
        lines.push_back(std::move(s));
    frameSteps_.clear();
    // Print Screen in this frame's input: its picture is the next frame's.
    shotPending_ = shotNext_;
    shotNext_ = false;

    // A different duration ends the current run; the same duration extends it.
    if (runCount_ > 0 && runValue_ != step)
        FlushRun();
    runValue_ = step;
    ++runCount_;
    if (lines.empty())
        return;
    // A frame with steps writes its run, which includes this frame's duration, followed by its
    // steps on lines of their own.
    FlushRun();
    std::string text = lineTokens_ > 0 ? "\n" : "";
    lineTokens_ = 0;
    for (const std::string& l : lines)
        text += l + "\n";
    Write(text);
}

} // namespace LLF
