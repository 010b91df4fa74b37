#pragma once
// More services of the application controller that the game rules need
// (beside the clock of core/app_hooks.h): random draws and the platform's
// achievement unlock. The application installs the real ones at start; tests
// install scripted ones so that every rule is deterministic. Until one is
// installed, draws come from a private generator and unlocking does nothing.
//
// Main thread only, like the rest of the game state.
#include <functional>

// A draw from a inclusive to b exclusive.
using RandomSource = std::function<int(int a, int b)>;
// From a inclusive to b exclusive; a when b equals a. With b below a it keeps
// the controller's arithmetic: a + value mod (b - a).
int RandomInt(int a, int b);
// Installs the source and returns the previous one; an empty source restores
// the private generator.
RandomSource SetRandomSource(RandomSource source);

// Unlocks the platform achievement of that id.
using AchievementUnlock = std::function<void(int id)>;
void UnlockPlatformAchievement(int id);
// Installs the unlock and returns the previous one; an empty one does nothing.
AchievementUnlock SetAchievementUnlock(AchievementUnlock unlock);
