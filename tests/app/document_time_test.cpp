// The time functions on a fixed clock, with the time zone pinned.
#include <gtest/gtest.h>

#include <string>

#include "app/document.h"
#include "app_fixture.h"

namespace {

using apptest::ScopedTimeZone;
using apptest::Utc;

constexpr int kHour = 3600;
constexpr int kDay = 24 * kHour;

class DocumentTime : public apptest::AppTest {
protected:
    void At(std::time_t utc) {
        doc().SetClock([utc] { return utc; });
    }
};

TEST_F(DocumentTime, ClientTimeIsTheServerWallTimeReadAsLocalTime) {
    At(Utc(2024, 3, 10, 12, 0));
    // Under UTC the local reading of the server's wall time is UTC + 8 h.
    EXPECT_EQ(doc().getCurrentClientTime(), Utc(2024, 3, 10, 20, 0));
}

TEST_F(DocumentTime, HalfPastFivePmUtcIsAlreadyTheNextServerDay) {
    // 17:30 UTC on 10 March is 01:30 on 11 March in the server's zone.
    At(Utc(2024, 3, 10, 17, 30));
    EXPECT_EQ(doc().getCurrentClientTime(), Utc(2024, 3, 11, 1, 30));
    // Midnight after the next UTC date.
    EXPECT_EQ(doc().getNextDayClientTime(), Utc(2024, 3, 12, 0, 0));
    // 05:00 of the server day that has begun.
    EXPECT_EQ(doc().getDailyQuestResetTime(), Utc(2024, 3, 11, 5, 0));
    // 11 March of a leap year: day 70 counted from 0.
    EXPECT_EQ(doc().getCurrentDay(), 70);
}

TEST_F(DocumentTime, DailyResetIsTheNextFiveOClockAtEveryHourOfTheDay) {
    // Every half hour of a UTC day, including 21:00 to 23:59 UTC (05:00 to
    // 08:00 in the server's zone), where reading the hour without carrying
    // it into the day would give a reset in the past.
    for (int minutes = 0; minutes < 24 * 60; minutes += 30) {
        std::time_t utc = Utc(2024, 6, 1, 0, 0) + minutes * 60;
        At(utc);
        SCOPED_TRACE("UTC minute " + std::to_string(minutes));
        int now = doc().getCurrentClientTime();
        int reset = doc().getDailyQuestResetTime();
        EXPECT_GT(reset, now);
        EXPECT_LE(reset - now, kDay);
        EXPECT_EQ((reset - Utc(2024, 1, 1, 5, 0)) % kDay, 0);  // a 05:00
        int next = doc().getNextDayClientTime();
        EXPECT_GT(next, now);
        EXPECT_LE(next - now, kDay);
        EXPECT_EQ(next % kDay, 0);  // a midnight
    }
}

TEST_F(DocumentTime, WindowBetweenFiveAndEightServerTime) {
    struct Case {
        int hour, minute;  // UTC on 1 June
        std::time_t reset;
    };
    const Case cases[] = {
        {20, 59, Utc(2024, 6, 2, 5, 0)},  // 04:59 server: today's 05:00
        {21, 0, Utc(2024, 6, 3, 5, 0)},   // 05:00 server: tomorrow's
        {22, 30, Utc(2024, 6, 3, 5, 0)}, {23, 59, Utc(2024, 6, 3, 5, 0)},
        {0, 0, Utc(2024, 6, 2, 5, 0)},  // 08:00 server
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute));
        At(Utc(2024, 6, 1, c.hour, c.minute));
        EXPECT_EQ(doc().getDailyQuestResetTime(), c.reset);
    }
}

TEST_F(DocumentTime, DayOfTheYearFollowsTheServerZoneAcrossTheYearEnd) {
    At(Utc(2023, 12, 31, 15, 59));  // 23:59 server, 31 December
    EXPECT_EQ(doc().getCurrentDay(), 364);
    At(Utc(2023, 12, 31, 16, 0));  // 00:00 server, 1 January
    EXPECT_EQ(doc().getCurrentDay(), 0);
    EXPECT_EQ(doc().getNextDayClientTime(), Utc(2024, 1, 2, 0, 0));
    At(Utc(2024, 12, 31, 12, 0));  // 20:00 server on the last day of a leap year
    EXPECT_EQ(doc().getCurrentDay(), 365);
}

TEST_F(DocumentTime, OtherLocalZonesKeepTheDistancesBetweenTheTimes) {
    At(Utc(2024, 6, 1, 22, 15));
    int now = doc().getCurrentClientTime();
    int reset = doc().getDailyQuestResetTime() - now;
    int next = doc().getNextDayClientTime() - now;
    for (const char* zone : {"UTC-2", "UTC+5", "UTC-8"}) {
        SCOPED_TRACE(zone);
        ScopedTimeZone pinned(zone);
        int local = doc().getCurrentClientTime();
        EXPECT_EQ(doc().getDailyQuestResetTime() - local, reset);
        EXPECT_EQ(doc().getNextDayClientTime() - local, next);
    }
}

}  // namespace
