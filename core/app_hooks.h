#pragma once
// What the game rules need from the application controller, which lives
// above core: "now" on the game server's clock, random draws, and the
// platform's achievement unlock. The application installs its own functions
// when it starts; tests install fixed ones so that every rule is
// deterministic.
//
// Until something is installed: the clock is the system's seconds, draws come
// from a private generator, and unlocking does nothing.
//
// Main thread only.
#include <functional>

struct AppHooks {
    std::function<int()> clientTime;          // now, in the server's seconds
    std::function<int(int a, int b)> random;  // from a inclusive to b exclusive
    std::function<void(int id)> unlockAchievement;
};

// Installs the hooks and returns the previous set. An empty member falls back
// to its default.
AppHooks SetAppHooks(AppHooks hooks);

int CurrentClientTime();
// From a inclusive to b exclusive; a when b is not above a.
int RandomInt(int a, int b);
void UnlockPlatformAchievement(int id);
