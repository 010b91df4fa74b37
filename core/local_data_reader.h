#pragma once
// Reader of the eighteen local data tables under "data/": the art, sound and
// layout fields of the design records (armature files, icons, bone images,
// anchors, scales, effect positions, sound indexes, description forms).
//
// Each file is one JSON object whose root holds one array under a name of its
// own. Each element finds or creates its record by key and sets the fields it
// carries; lists are appended to. Optional values are read only when they
// have their kind (a float written with a fraction or exponent, an integer, a
// string); `Scale` 1.0 and `AnchorPoint` (0.5, 0.5) are written when the
// value is absent or of the wrong kind, and `KillSound` 0.
//
// Damaged data: a file that is missing, does not parse or lacks its array
// adds nothing (a log line only). An element that is not an object, whose key
// is not an integer, that lacks a required text or (a hero) a two-number
// `AnchorPoint` is reported and skipped, so an existing record keeps what it
// had. Other values of the wrong kind are reported and read as 0.
//
// DataManager::ParseLocalData reads the files through the engine's file
// lookup and applies them to the game state; ApplyLocalData is the same over
// texts in memory.
#include <array>
#include <cstddef>
#include <string>

class GameData;

// The tables in the order they are applied.
enum class LocalTable : int {
    AnimationObject = 0,
    Background,
    Stage,
    Monster,
    HelpMonster,
    Character,
    Weapon,
    Mastery,
    ActiveSkill,
    PassiveSkill,
    Sound,
    Achievement,
    AchievementWorldboss,
    WorldArea,
    WorldStage,
    DailyQuest,
    Statue,
    Worldboss,
};
constexpr int kLocalTableCount = 18;

// The order in which the files are read (the raid bosses before the daily
// quests and statues; they are still applied last).
extern const std::array<LocalTable, kLocalTableCount> kLocalTableReadOrder;

const char* LocalTableFileName(LocalTable table);   // "data/data_monster.json"
const char* LocalTableArrayName(LocalTable table);  // "Monster"

// One text per table, indexed by LocalTable.
using LocalDataTexts = std::array<std::string, kLocalTableCount>;

// Applies one table's text to `gd`. False when the text does not parse or has
// no array under the table's name; nothing is added then.
bool ApplyLocalTable(LocalTable table, const char* text, size_t size, GameData& gd);

// Applies every table in order, reusing one parsed document.
void ApplyLocalData(const LocalDataTexts& texts, GameData& gd);
