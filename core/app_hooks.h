#pragma once
// The services of the application controller that the game rules need: the
// clock in the game server's time and the analytics events. The application
// installs the real ones at start; tests install fakes. Until one is
// installed the clock is the system's and analytics events go nowhere.
//
// Main thread only, like the rest of the game state.
#include <functional>
#include <string>

// "Now" in whole seconds on the game server's scale; server times in the
// records compare with it directly.
using ClientClock = std::function<int()>;
int GetCurrentClientTime();
// Installs the clock and returns the previous one; an empty clock restores
// the system's.
ClientClock SetClientClock(ClientClock clock);

// One analytics event: its type and two texts.
using AnalyticsSink = std::function<void(int type, const std::string& a, const std::string& b)>;
void EventTracking(int type, const std::string& a, const std::string& b);
// Installs the sink and returns the previous one; an empty sink drops events.
AnalyticsSink SetAnalyticsSink(AnalyticsSink sink);
