#pragma once
// The day's progress of the daily quests the program counts itself (taps,
// critical taps, goblins, fairies, treasure boxes), shared by the counter,
// kill and monster rules.
#include "core/game_data.h"

namespace daily {

// The progress of the player's quest of that type; 0 without the record
// (the quest check reports a missing one).
int Progress(const GameData& gd, int type);

// Adds n to that quest's progress, when the player has the quest.
void AddProgress(GameData& gd, int type, int n);

}  // namespace daily
