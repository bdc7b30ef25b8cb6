/*
 * Tests `InstanceLock` and the choice of the folder that holds it. A lock is named after the
 * program. While it is held, a second attempt on the same name reports `Held`, and a different
 * name is independent. Run as root, the tests give folders and files to another account, replace
 * the lock with a link or a folder, or remove the folder, and expect `Unavailable`. `ScopedEnv`
 * changes environment variables so the folder choice can be tested.
 */
#include "engine/core/Application.h"
#include "engine/core/OSUtils.h"
#include "engine/core/Strings.h"
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace LLF;
using Result = InstanceLock::Result;

namespace {
// Sets or clears an environment variable while alive.
class ScopedEnv {
public:
    // Remembers any previous value, then sets the variable, or removes it when `value` is null.
    // The destructor puts back the earlier state. `name_` keeps the caller's pointer rather than a
    // copy, so the name must outlive the object.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old, hadOld_ = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (hadOld_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool hadOld_ = false;
};

// Uses the "nobody" account, or falls back to a fixed uid when the system has no such entry.
uid_t Nobody() {
    const passwd* pw = getpwnam("nobody");
    return pw ? pw->pw_uid : 65534;
}
} // namespace

TEST(InstanceLock, IsHeldUntilTheHolderReleasesIt) {
    LLFTest::TempDir dir;
    InstanceLock first, second;
    ASSERT_EQ(first.Acquire(dir.WPath(), u"Game"), Result::Taken);
    // flock conflicts between two descriptors of one file, even in one process.
    EXPECT_EQ(second.Acquire(dir.WPath(), u"Game"), Result::Held);
    InstanceLock other;
    // A different name gives a separate lock file, so it is taken even while "Game" is held.
    EXPECT_EQ(other.Acquire(dir.WPath(), u"Other Game"), Result::Taken);
    first.Release();
    EXPECT_EQ(second.Acquire(dir.WPath(), u"Game"), Result::Taken);
    struct stat st {};
    // lstat checks the lock file itself, `Game.lock`, and requires permissions of exactly 0600.
    ASSERT_EQ(lstat(dir.File("Game.lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(InstanceLock, IsNeverTakenInAFolderOrFileOfAnotherUserNorThroughALink) {
    // Without root this assertion fails the test outright rather than skipping it.
    ASSERT_EQ(geteuid(), 0u) << "giving a folder to another user needs root";
    struct Case {
        const char* what;
        void (*prepare)(const LLFTest::TempDir& dir);
    } cases[] = {
        {"folder of another user",
         [](const LLFTest::TempDir& dir) { ASSERT_EQ(chown(dir.Path().c_str(), Nobody(), Nobody()), 0); }},
        {"lock file of another user",
         [](const LLFTest::TempDir& dir) {
             LLFTest::WriteFileBytes(dir.File("Game.lock"), "");
             ASSERT_EQ(chown(dir.File("Game.lock").c_str(), Nobody(), Nobody()), 0);
         }},
        {"lock file that is a link",
         [](const LLFTest::TempDir& dir) {
             LLFTest::WriteFileBytes(dir.File("elsewhere"), "");
             ASSERT_EQ(symlink(dir.File("elsewhere").c_str(), dir.File("Game.lock").c_str()), 0);
         }},
        {"lock name that is a folder",
         [](const LLFTest::TempDir& dir) { ASSERT_EQ(mkdir(dir.File("Game.lock").c_str(), 0700), 0); }},
        {"missing folder", [](const LLFTest::TempDir& dir) { ASSERT_EQ(rmdir(dir.Path().c_str()), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LLFTest::TempDir dir;
        c.prepare(dir);
        InstanceLock lock;
        // Every prepared case must give `Unavailable`, never `Held` or `Taken`.
        EXPECT_EQ(lock.Acquire(dir.WPath(), u"Game"), Result::Unavailable);
    }
    // Nothing is created in a folder that belongs to someone else.
    LLFTest::TempDir foreign;
    ASSERT_EQ(chown(foreign.Path().c_str(), Nobody(), Nobody()), 0);
    InstanceLock lock;
    EXPECT_EQ(lock.Acquire(foreign.WPath(), u"Game"), Result::Unavailable);
    EXPECT_FALSE(OS_FileExists(foreign.WFile("Game.lock")));
}

// The runtime folder is used only when it is set to an existing absolute path. An unset, empty,
// relative or missing value falls back to the user data folder, which is inside the data home.
TEST(InstanceLock, LivesInTheRuntimeFolderElseInTheUserDataFolder) {
    LLFTest::TempDir home, runtime;
    // Stays alive for the whole test, so every fallback below resolves inside `home`.
    ScopedEnv data("XDG_DATA_HOME", home.Path().c_str());
    Application app;
    {
        ScopedEnv run("XDG_RUNTIME_DIR", runtime.Path().c_str());
        EXPECT_EQ(app.GetLockFolder(), runtime.WPath());
    }
    for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/run", "/no/such/folder"}) {
        ScopedEnv run("XDG_RUNTIME_DIR", unusable);
        EXPECT_EQ(app.GetLockFolder(), app.GetUserDataFolder()) << (unusable ? unusable : "(unset)");
        EXPECT_EQ(app.GetLockFolder().substr(0, home.WPath().size()), home.WPath());
    }
}
