#pragma once
// Reader of the share data file "ShareData.json": the game values of the
// design records and the balance values of LevelData.
//
// The arrays are applied in one fixed order whatever their order in the file
// ("stage_monster" before "monster" and "stage", "world_monster" after
// "world_stage"), then the root scalars. Records named by key are found or
// created and their fields overwritten; list fields are only appended to.
// The rows that store a new record under a key ("battle_unlock",
// "world_clear_chance", "world_reward", "worldboss_mastery_grade") replace
// what was there.
//
// Damaged data: text that is not a JSON object is reported with the toast
// "ERROR---PARSE  SHAREDATA" and nothing is applied. An element that is not
// an object, whose key is not an integer or that lacks a required text
// ("name", or "pid" of a cash-shop product) is reported and skipped, so an
// existing record keeps what it had. Other values of the wrong kind are
// reported and read as 0.
//
// DataManager::ParseShareData reads the file from the writable folder and
// applies it to the game state; ApplyShareData is the same over text in
// memory.
#include <cstddef>

class GameData;

extern const char* const kShareDataFileName;  // "ShareData.json"

// Parses `size` bytes of `text` and applies them to `gd`. False when the text
// is not a JSON object; nothing is applied then.
bool ApplyShareData(const char* text, size_t size, GameData& gd);
