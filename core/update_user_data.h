#pragma once
// Play counters: what happened since the last user-data update, plus a few
// live values. The getters of the game state add the counters to the
// account's totals; the fold before an update request moves them into the
// account. All zero at start and after GameData::ReleaseAll.
#include "core/number.h"

struct UpdateUserData {
    // live values, left alone by the fold
    int goblinGauge = 0;     // taps toward the next goblin
    int combo = 0;           // current combo count
    int killStacks = 0;      // kills while the kill-stack skill runs
    int lastWorldStage = 0;  // last world stage opened on the world map

    // since the last update
    int clickCount = 0;
    int killCount = 0;
    int bossKillCount = 0;
    int boxOpenCount = 0;
    Number pendingMoney;  // since the last money sync
    int bestClickSec = 0;
    int criticalClickCount = 0;
    int bestCriticalSec = 0;
    int goblinCount = 0;
    int fairyCount = 0;
    Number bestMoney;

    // live value
    Number bestDps;  // best party DPS reached
};
