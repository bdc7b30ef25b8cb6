#pragma once
// Switches the process to a German locale (decimal comma) for the life of the object. When the
// system has no such locale, one is compiled into a private folder with localedef (about a
// second) and found through LOCPATH. Active() is false when neither works.
#include "tests/support/TestSupport.h"

#include <clocale>
#include <cstdlib>
#include <string>

class GermanLocale {
public:
    GermanLocale() {
        const char* old = std::setlocale(LC_ALL, nullptr);
        saved_ = old ? old : "C";
        if (TrySet())
            return;
        static LLFTest::TempDir* folder = nullptr; // compiled once per test process, kept until exit
        if (!folder) {
            folder = new LLFTest::TempDir();
            std::string cmd =
                "localedef -i de_DE -f UTF-8 '" + folder->Path() + "de_DE.UTF-8' >/dev/null 2>&1";
            if (std::system(cmd.c_str()) != 0)
                return;
        }
        setenv("LOCPATH", folder->Path().c_str(), 1);
        TrySet();
        // The locale is loaded; later newlocale calls must not see LOCPATH (glibc keeps the
        // parsed path list of such a call and never frees it).
        unsetenv("LOCPATH");
    }
    ~GermanLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;

    bool Active() const { return active_; }

private:
    bool TrySet() {
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
            return false;
        active_ = std::localeconv()->decimal_point[0] == ',';
        return active_;
    }
    std::string saved_;
    bool active_ = false;
};
