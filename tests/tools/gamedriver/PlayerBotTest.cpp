// The driver's player bot on the shipped game: from an empty user folder to the ending, through
// real mouse and key messages, with the game quit after three scenes and started again; and the
// first scenes in French, the language a French system locale chooses on a first start.
#include "tests/tools/gamedriver/DriverRun.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using DriverTest::Count;
using DriverTest::DriverRun;
using DriverTest::RunDriver;
using LLFTest::TempDir;

} // namespace

TEST(PlayerBot, FinishesTheShippedGameFromAnEmptyFolderWithARestartInTheMiddle) {
    TempDir home;
    const DriverRun first = RunDriver(home, "bot 7 3\n", GAME_DATA_DIR, 40);
    ASSERT_EQ(first.status, 0) << first.out;
    EXPECT_NE(first.out.find("scenes finished: 3,"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("game finished: no"), std::string::npos);
    EXPECT_EQ(first.log.find("Error"), std::string::npos) << first.log;

    const DriverRun second = RunDriver(home, "bot 7\n", GAME_DATA_DIR, 40);
    ASSERT_EQ(second.status, 0) << second.out;
    EXPECT_NE(second.out.find("game finished: yes"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("error lines in the log: 0"), std::string::npos);
    EXPECT_EQ(second.log.find("Error"), std::string::npos) << second.log;
    EXPECT_EQ(second.log.find("WARNING: Some"), std::string::npos) << "leak report";
    // Between them the two runs finished the twelve scenes, each after solving its mini-game.
    const std::string both = first.out + second.out;
    EXPECT_EQ(Count(both, "solve: solved"), 12u) << both;
    EXPECT_GE(Count(second.out, " s of game time"), 2u) << second.out;
    // The scene it left half done was played again, and the power-up it bought was used.
    EXPECT_NE(both.find("power-up used: yes"), std::string::npos) << both;
}

TEST(PlayerBot, PlaysTheFirstScenesInFrenchOnAFrenchSystem) {
    TempDir home;
    const DriverRun run = RunDriver(home, "bot 11 2\n", GAME_DATA_DIR, 40, {}, "", {"LANG=fr_FR.UTF-8"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("scenes finished: 2,"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("error lines in the log: 0"), std::string::npos) << run.out;
    EXPECT_EQ(run.log.find("Error"), std::string::npos) << run.log;
    // The choice is kept in the settings for the next start.
    EXPECT_NE(LLFTest::ReadFileBytes(run.userDir + "game.xml").find("language=\"french\""),
              std::string::npos);
}
