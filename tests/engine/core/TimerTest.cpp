/*
 * Tests Timer against a manual clock set just below the 32-bit wrap: elapsed time and frame deltas
 * stay right across the wrap, a stopped timer stops reading the clock, and Start(true) resumes
 * from the kept start time. It also checks how physical monitor sizes are classified and named.
 */
#include "engine/core/Timer.h"
#include "engine/core/Application.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace LLF;

TEST(Timer, ElapsedAndFrameDeltaAcrossTheWrap) {
    LLFTest::ManualClock clock(0xFFFFFF00u);
    Timer t;
    t.Start();
    clock.Advance(0x150); // past 2^32
    // The clock goes from 0xFFFFFF00 to 0x50 after the wrap; 0x50 minus 0xFFFFFF00 modulo 2^32 is
    // 0x150.
    EXPECT_EQ(t.GetElapsed(), 0x150u);
    EXPECT_EQ(t.GetFrameDelta(), 0x150u);
    clock.Advance(16);
    // The frame delta counts from the previous GetFrameDelta call, not from Start.
    EXPECT_EQ(t.GetFrameDelta(), 16u);
    EXPECT_EQ(t.GetElapsed(), 0x160u);
    t.Stop();
    clock.Advance(1000);
    EXPECT_EQ(t.GetElapsed(), 0x160u); // stopped: the clock is not read
    t.Start(true);                     // keeps the start time
    EXPECT_EQ(t.GetElapsed(), 0x160u + 1000u);
    EXPECT_EQ(t.Dump().substr(0, 18), u"Timer: Start Time:");
}

TEST(MonitorFormat, PhysicalSizesClassify) {
    struct Case {
        int w, h;
        MonitorFormat f;
    } cases[] = {
        {340, 270, MONITOR_FORMAT_NORMAL_4_3}, {470, 300, MONITOR_FORMAT_WIDE_16_10},
        {480, 270, MONITOR_FORMAT_WIDE_16_9},  {400, 300, MONITOR_FORMAT_NORMAL_4_3},
        {520, 325, MONITOR_FORMAT_WIDE_16_10}, {0, 0, MONITOR_FORMAT_UNKNOWN},
    };
    // The ratios are 340/270 ≈ 1.26, 470/300 ≈ 1.57 and 480/270 ≈ 1.78; 400x300 and 520x325 give
    // exactly 4:3 and 16:10. 0x0 gives MONITOR_FORMAT_UNKNOWN.
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyMonitorFormat(c.w, c.h), c.f) << c.w << "x" << c.h;
    EXPECT_STREQ(MonitorFormatName(MONITOR_FORMAT_WIDE_16_9), "MONITOR_FORMAT_WIDE_16_9");
}
