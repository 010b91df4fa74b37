#pragma once
// Computed combat figures of a party. They are recomputed from the records
// whenever an input changes, never stored; the play scenes and screens read
// them. Start values that come from the balance values are written by
// GameData::InitStatData / InitWorldbossStatData; the defaults here are the
// fixed ones.
#include "core/number.h"

// The stats of one battle party.
struct StatData {
    Number totalDps;  // sum of the party heroes' final DPS
    Number dpsWeak0;  // against a monster weak to attack type 0
    Number dpsWeak1;  // against a monster weak to attack type 1
    Number awayDps;   // progress while the app is away
    float criticalChance = 0.0f;
    float criticalMulti = 0.0f;
    int skillCriticalChance = 0;
    float skillCriticalMulti = 0.0f;
    int stageClearNum = 0;  // monsters per stage
    float bossClearTime = 0.0f;
    int monsterHpPercent = 0;  // lowers a boss stage's boss HP
    float allStageMonsterChance = 0.0f;
    int goldPercent = 0;
    int bossGoldPercent = 0;
    int awayDpsPercent = 0;
    int awayGoldPercent = 0;
    float tapGoldMulti = 0.0f;  // above 0: each tap also drops a coin
    int atkType1DpsPercent = 0;
    int atkType0DpsPercent = 0;
    float dpsToTapPercent = 0.0f;
    float luckyCoinChance = 0.0f;  // per cent
    int luckyCoinMulti = 5;        // multiplier of a lucky drop
    float comboPercent = 0.0f;
    float comboGoldPercent = 0.0f;
    float combo25Percent = 0.0f;
    int weakToAllPercent = 0;
    int skillAllDpsPercent = 0;
    int allDpsPercent = 0;
    float weakMulti = 0.0f;
    int goblinCashPercent = 0;
    int goblinStonePercent = 0;
    int goblinCashChance = 0;         // per mille
    int goblinHeroStoneChance = 0;    // per mille
    int goblinWeaponStoneChance = 0;  // per mille
    int goblinTouchMax = 0;
    int rebirthStonePercent = 0;
    float masteryPriceRate = 1.0f;  // multiplies mastery upgrade prices
    float minePriceRate = 1.0f;     // multiplies the mine's repair price
    Number tapDamage;
    int skillTapPercent = 0;
    int allTapPercent = 0;
    bool hasComboStat = false;  // some party hero has a combo stat
};

// The stats of the raid party.
struct WorldbossStatData {
    Number totalDps;
    Number dpsWeak0;
    Number dpsWeak1;
    // Against a raid boss weak to design class 0, 1, 2, 3, or any other class.
    Number dpsClass0;
    Number dpsClass1;
    Number dpsClass2;
    Number dpsClass3;
    Number dpsClass4;
    int skillAllDpsPercent = 0;
    int allDpsPercent = 0;
    float weakMulti = 0.0f;
    float criticalChance = 0.0f;
    float criticalMulti = 0.0f;
    int skillCriticalChance = 0;
    float skillCriticalMulti = 0.0f;
    int atkType1DpsPercent = 0;
    int atkType0DpsPercent = 0;
    float dpsToTapPercent = 0.0f;
    float comboPercent = 0.0f;
    Number tapDamage;
    Number tapDamageWeak;
    int skillTapPercent = 0;
    int allTapPercent = 0;
    bool hasComboStat = false;
};
