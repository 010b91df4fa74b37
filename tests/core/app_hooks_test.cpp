// The clock and analytics hooks the application installs for the rules.
#include "core/app_hooks.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

TEST(AppHooks, AnInstalledClockIsReadUntilItIsRemoved) {
    // SetClientClock returns the clock it replaces, and the test keeps it so that the last line
    // can put it back; the hook would otherwise outlive the test.
    ClientClock previous = SetClientClock([] { return 1234; });
    EXPECT_EQ(GetCurrentClientTime(), 1234);
    // An empty ClientClock removes the installed one, and the removed clock comes back still
    // callable.
    ClientClock mine = SetClientClock(ClientClock());
    ASSERT_TRUE(static_cast<bool>(mine));
    EXPECT_EQ(mine(), 1234);
    // Without one, the system clock.
    const long long before = std::time(nullptr);
    const long long now = GetCurrentClientTime();
    EXPECT_GE(now, before);
    EXPECT_LE(now, before + 5);
    SetClientClock(previous);
}

TEST(AppHooks, AnalyticsEventsReachTheInstalledSinkOnly) {
    EventTracking(1, "dropped", "nowhere");  // no sink: nothing happens
    std::vector<std::string> seen;
    AnalyticsSink previous =
        SetAnalyticsSink([&seen](int type, const std::string& a, const std::string& b) {
            seen.push_back(std::to_string(type) + ":" + a + ":" + b);
        });
    EventTracking(10, "EQUIP", "Sword");
    // The sink captures the local vector by reference, so it must be taken out before the test
    // returns.
    SetAnalyticsSink(previous);
    EventTracking(9, "BATTLE_PLACE", "Knight");
    EXPECT_EQ(seen, (std::vector<std::string>{"10:EQUIP:Sword"}));
}

}  // namespace
