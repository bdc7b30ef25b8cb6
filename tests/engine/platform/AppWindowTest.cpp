// The real SDL window code under SDL's dummy video driver, fed with pushed SDL events.
#include "engine/platform/AppWindow.h"
#include "engine/core/Log.h"
#include "tests/support/TestSupport.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace LLF;

namespace {
// One delivered message: code, param, both data values and text; the defaulted == compares all
// five.
struct Recorded {
    int code, param, x, y;
    std::u16string text;
    bool operator==(const Recorded&) const = default;
};
// Lets gtest print a failing Recorded; the text is left out of the printout.
std::ostream& operator<<(std::ostream& os, const Recorded& r) {
    return os << "{" << r.code << "," << r.param << "," << r.x << "," << r.y << "}";
}

// Keeps every message it receives, in arrival order, and accepts each one.
struct Recorder : MessageReceiver {
    std::vector<Recorded> got;
    bool ReceiveMsg(const Message& m) override {
        got.push_back({m.GetCode(), m.GetParam(), m.GetDataPrimary(), m.GetDataSecondary(), m.GetText()});
        return true;
    }
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The dummy driver lets a window be created with no display; both variables are set before
        // Create runs.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("LLF_RENDER", "software", 1);
        WindowSettings s;
        s.title = u"Input test";
        ASSERT_TRUE(win().Create(s));
        win().AddReceiver(&rec);
        win().ProcessMessages(); // drop what the window system sent at creation
        rec.got.clear();
    }
    void TearDown() override {
        win().RemoveReceiver(&rec);
        win().Destroy();
    }
    static AppWindow& win() { return AppWindow::GetInstance(); }
    // The SDL id of the window; every event pushed by these helpers carries it as windowID.
    Uint32 id() const { return SDL_GetWindowID(static_cast<SDL_Window*>(win().GetNativeHandle())); }
    void Button(bool down, Uint8 button, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = id();
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    // Pushes the key event and, when text is given, an SDL_TEXTINPUT right after it; snprintf cuts
    // the text to fit SDL's fixed buffer.
    void Key(bool down, SDL_Scancode sc, const char* text = nullptr) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = id();
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
        SDL_PushEvent(&e);
        if (text) {
            SDL_Event t{};
            t.type = SDL_TEXTINPUT;
            t.text.windowID = id();
            std::snprintf(t.text.text, sizeof t.text.text, "%s", text);
            SDL_PushEvent(&t);
        }
    }
    void Window(SDL_WindowEventID what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id();
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    Recorder rec;
    // Starts at 5000 ms; the double-click test advances it by hand instead of waiting.
    LLFTest::ManualClock clock{5000};
};
} // namespace

TEST_F(WindowTest, KeyCodesArePositional) {
    struct Case {
        SDL_Scancode sc;
        int code;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, 4},     {SDL_SCANCODE_RETURN, 7},
        {SDL_SCANCODE_LSHIFT, 9},     {SDL_SCANCODE_RCTRL, 10},
        {SDL_SCANCODE_0, 26},         {SDL_SCANCODE_9, 35},
        {SDL_SCANCODE_A, 36},         {SDL_SCANCODE_Z, 61},
        {SDL_SCANCODE_GRAVE, 62},     {SDL_SCANCODE_SLASH, 72},
        {SDL_SCANCODE_KP_0, 73},      {SDL_SCANCODE_KP_9, 82},
        {SDL_SCANCODE_KP_PERIOD, 87}, {SDL_SCANCODE_F1, 88},
        {SDL_SCANCODE_F12, 99},       {SDL_SCANCODE_PRINTSCREEN, 100},
        {SDL_SCANCODE_DOWN, 25},      {SDL_SCANCODE_PAGEUP, 16},
    };
    // The table shows codes running in order by key position: digits 0 to 9 give 26 to 35, letters
    // A to Z give 36 to 61, keypad 0 to 9 gives 73 to 82.
    for (const auto& c : cases) {
        Key(true, c.sc);
        Key(false, c.sc);
        win().ProcessMessages();
        // Each down and up pair must produce exactly two messages, so nothing extra is posted for
        // a key.
        ASSERT_EQ(rec.got.size(), 2u) << SDL_GetScancodeName(c.sc);
        EXPECT_EQ(rec.got[0].code, MSG_KEY_DOWN);
        EXPECT_EQ(rec.got[0].param, c.code) << SDL_GetScancodeName(c.sc);
        EXPECT_EQ(rec.got[1].code, MSG_KEY_UP);
        rec.got.clear();
    }
    // A key without an input code posts nothing.
    Key(true, SDL_SCANCODE_AUDIOPLAY);
    win().ProcessMessages();
    EXPECT_TRUE(rec.got.empty());
}

TEST_F(WindowTest, TypedTextRidesOnTheKeyDown) {
    Key(true, SDL_SCANCODE_LSHIFT);
    Key(true, SDL_SCANCODE_A, "A");
    Key(false, SDL_SCANCODE_A);
    Key(true, SDL_SCANCODE_APOSTROPHE); // a dead key: no text
    Key(true, SDL_SCANCODE_E, "\xC3\xA9");
    Key(true, SDL_SCANCODE_RETURN);
    win().ProcessMessages();
    // Six messages: the text events add none of their own, their text is attached to the key down
    // pushed just before them.
    ASSERT_EQ(rec.got.size(), 6u);
    EXPECT_EQ(rec.got[0].text, u"");
    EXPECT_EQ(rec.got[1].text, u"A");
    EXPECT_EQ(rec.got[2].code, MSG_KEY_UP);
    // The key up repeats the text of its key down.
    EXPECT_EQ(rec.got[2].text, u"A");
    EXPECT_EQ(rec.got[3].text, u"");
    // The two UTF-8 bytes of é arrive as the single UTF-16 unit 00E9.
    EXPECT_EQ(rec.got[4].text, u"\u00e9");
    // Return carries \r even though no text event was pushed for it.
    EXPECT_EQ(rec.got[5].text, u"\r");
}

TEST_F(WindowTest, DoubleClicksAreTimedBetweenReleases) {
    auto click = [&](Uint8 b) {
        Button(true, b, 10, 20);
        Button(false, b, 10, 20);
        win().ProcessMessages();
    };
    auto codes = [&] {
        std::vector<int> c;
        for (auto& r : rec.got)
            c.push_back(r.code * 10 + r.param);
        rec.got.clear();
        return c;
    };
    click(SDL_BUTTON_LEFT);
    // 200 ms between releases falls inside the double-click window; the double is posted after the
    // second down and before its up.
    clock.Advance(200);
    click(SDL_BUTTON_LEFT);
    EXPECT_EQ(codes(), (std::vector<int>{1, 21, 1, 61, 21})); // down, up, down, double, up
    clock.Advance(100);
    click(SDL_BUTTON_LEFT); // a third quick click starts a new pair
    EXPECT_EQ(codes(), (std::vector<int>{1, 21}));
    clock.Advance(250);
    click(SDL_BUTTON_LEFT); // 250 ms is too slow
    // Together with the 200 ms case, this puts the limit between 200 and 250 ms.
    EXPECT_EQ(codes(), (std::vector<int>{1, 21}));
    clock.Advance(100);
    click(SDL_BUTTON_RIGHT); // any button pairs with the previous release
    EXPECT_EQ(codes(), (std::vector<int>{2, 62, 22}));
}

TEST_F(WindowTest, LeavingTheWindowPostsOneMoveToMinusOne) {
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.windowID = id();
    m.motion.x = 30;
    m.motion.y = 40;
    SDL_PushEvent(&m);
    m.motion.x = 35;
    // Only x changes; the two motions merge into one move at 35, 40.
    SDL_PushEvent(&m);
    Window(SDL_WINDOWEVENT_LEAVE);
    // The second leave adds no further message.
    Window(SDL_WINDOWEVENT_LEAVE);
    win().ProcessMessages();
    ASSERT_EQ(rec.got.size(), 2u); // the two moves merged, then one leave
    EXPECT_EQ(rec.got[0], (Recorded{MSG_MOUSE_MOVE, 0, 35, 40, u""}));
    EXPECT_EQ(rec.got[1], (Recorded{MSG_MOUSE_MOVE, 0, -1, -1, u""}));
    // The stored pointer position is reset to -1 as well.
    EXPECT_EQ(win().GetWindowData().lastMouseX, -1);
}

TEST_F(WindowTest, LeavingHidesTheCursorAndComingBackRestoresTheWantedState) {
    struct Case {
        const char* name;
        bool forced, visible; // what the game asked for
        bool shownOutside;    // after the pointer left
    } cases[] = {
        {"custom cursor drawn by the game", false, false, false},
        {"system cursor wanted", false, true, false},
        {"system cursor forced visible", true, true, true},
        {"system cursor forced hidden", true, false, false},
    };
    // SDL_QUERY reads the cursor state without changing it.
    auto shown = [] { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; };
    for (const Case& c : cases) {
        // Forcing pins the cursor; otherwise the force is lifted before visibility is asked for.
        if (c.forced)
            win().ForceSystemCursor(c.visible);
        else {
            win().ForceSystemCursor(false);
            win().SetSystemCursorVisible(c.visible);
        }
        ASSERT_EQ(shown(), c.visible) << c.name;
        for (int round = 0; round < 2; ++round) { // the state holds over more than one visit
            Window(SDL_WINDOWEVENT_LEAVE);
            win().ProcessMessages();
            // Outside the window only a forced visible cursor stays shown.
            EXPECT_EQ(shown(), c.shownOutside) << c.name;
            Window(SDL_WINDOWEVENT_ENTER);
            win().ProcessMessages();
            EXPECT_EQ(shown(), c.visible) << c.name;
        }
    }
    // Leaves the SDL cursor unforced and visible for the tests that follow.
    win().ForceSystemCursor(false);
    win().SetSystemCursorVisible(true);
}

TEST_F(WindowTest, MessagesPostedDuringDeliveryArriveInTheSameStep) {
    struct Echo : MessageReceiver {
        bool ReceiveMsg(const Message& m) override {
            if (m.GetCode() == MSG_MOUSE_DOWN)
                AppWindow::GetInstance().Post(Message(nullptr, MSG_KEY_DOWN, KEY_SPACE));
            return true;
        }
    } echo;
    win().AddReceiver(&echo);
    Button(true, SDL_BUTTON_LEFT, 1, 1);
    win().ProcessMessages();
    win().RemoveReceiver(&echo);
    // The recorder gets both the mouse down and the echoed key down from one ProcessMessages call,
    // and the queue is empty afterwards.
    ASSERT_EQ(rec.got.size(), 2u);
    EXPECT_EQ(rec.got[1].code, MSG_KEY_DOWN);
    EXPECT_EQ(win().GetQueuedCount(), 0u);
}

TEST_F(WindowTest, CloseAsksTheApplicationAndEndsTheLoop) {
    Window(SDL_WINDOWEVENT_CLOSE);
    // The call that handles the close returns true; the next call returns false.
    EXPECT_TRUE(win().ProcessMessages());
    EXPECT_FALSE(win().ProcessMessages());
}

TEST(WindowStyles, NoNormalOrPopupBitIsRefused) {
    // No fixture runs here, so the dummy driver is set directly.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    LLFTest::LogCapture log;
    WindowSettings s;
    s.style = 1;
    EXPECT_FALSE(AppWindow::GetInstance().Create(s));
    EXPECT_TRUE(log.Contains("No NORMAL or POPUP style defined for the window."));
}
