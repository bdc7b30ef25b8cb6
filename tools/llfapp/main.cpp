// The engine's own minimal application: no window; it writes its start-up report and ends.
// Options: --wait MS keeps it running for a while (used to check the single-instance lock).
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Strings.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

namespace {
class MinimalApplication : public LLF::Application {
public:
    explicit MinimalApplication(int waitMs) : waitMs_(waitMs) {}
    LLF::WindowSettings GetWindowSettings() const override {
        LLF::WindowSettings s;
        s.createWindow = false;
        return s;
    }
    bool OnInit(const LLF::WString&) override {
        LLF::Log::GetInstance().PrintLine(u"Minimal application initialised.");
        if (waitMs_ > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(waitMs_));
        return true; // the loop runs one frame: there is no window to keep it going
    }
    void OnShutdown() override { LLF::Log::GetInstance().PrintLine(u"Minimal application finished."); }

private:
    int waitMs_;
};
} // namespace

int main(int argc, char** argv) {
    int waitMs = 0;
    std::string cmdLine;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--wait") == 0 && i + 1 < argc)
            waitMs = std::atoi(argv[++i]);
        cmdLine += (cmdLine.empty() ? "" : " ") + std::string(argv[i]);
    }
    MinimalApplication app(waitMs);
    int rc = LLF::RunApplication(LLF::FromUtf8(cmdLine), app);
    std::cout << "Log written to " << LLF::ToUtf8(app.GetUserDataFolder()) << "log.txt" << std::endl;
    return rc;
}
