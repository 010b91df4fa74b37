#pragma once
// A small, coherent design data set built in code, and helpers that make
// player records the way the user-data reader does. Tests of the state store
// and of the game rules share it.
//
// Contents (design indexes):
// - heroes 1 Knight (type 0, class 0, attack type 0, grade 1, skill 1),
//   2 Archer (type 0, class 1, attack type 1, grade 2, skill 2),
//   3 Slime (type 1, class 2, attack type 0, grade 1, no skill);
// - masteries 101 (Knight, kind 1, order 2), 102 (Knight, kind 0, order 1),
//   103 (Knight, kind 5, order 3), 201 (Archer, kind 0, order 1),
//   202 (Archer, kind 9, order 2), 301 (Slime, kind 0, order 1): the Knight's
//   key order differs from its order;
// - active skills 1 (kind 3) and 2 (kind 9); passives 1 (kind 0), 2 (kind 13),
//   3 (kind 5);
// - weapons 1 Sword (passive 1, special passive 2 for the Knight),
//   2 Bow (passive 3, special hero the Archer without a special passive),
//   3 Club (no passive, grade 2);
// - monsters 1 normal, 2 goblin, 3 treasure box, 4 boss, 5 any-stage monster;
//   stages 1 to 12 (every fifth a boss stage) in packs 1 and 2;
// - world areas 1 and 2 with world stages 11, 12 and 21, each with clear
//   conditions 1, 2, 3, boss monster 4 and background 3; world monsters 1 to 3;
// - daily quests of types 1 to 6, achievements 1 and 2, raid achievement 1,
//   mines 1 and 2, world rewards of areas 1 and 2, statues 1 (kind 0),
//   2 (kind 8) and 3 (kind 11), raid rewards of grades 0 to 7, raid mastery
//   grades of kinds 0 to 12, raid boss 1;
// - balance values for every rule (tap milestones from 0 every 25 levels
//   doubling, five battle slot unlocks, evolution stones for grades 1 to 5).
#include "core/game_data.h"

namespace fixture {

constexpr int kKnight = 1;
constexpr int kArcher = 2;
constexpr int kSlime = 3;
constexpr int kSword = 1;
constexpr int kBow = 2;
constexpr int kClub = 3;
constexpr int kStageCount = 12;

// Fills the design tables, the monster pools and the balance values of an
// empty game state, as the local tables and the share data would.
void BuildDesignData(GameData& gd);

// The account with the fields a fresh player's user data carries.
Resource::Account& MakeAccount(GameData& gd, long long uuid = 1001);

// Owned player records, stored under their key and replacing an earlier one.
Resource::Character* AddHero(GameData& gd, int shareIndex, long long id, int grade,
                             int place = Resource::CHARACTER_PLACE_RESERVE, int pos = 0);
Resource::Mastery* AddMastery(GameData& gd, int shareIndex, long long id, int lv);
Resource::Weapon* AddWeapon(GameData& gd, int shareIndex, long long id, int grade,
                            int equipCharacter = 0);
Resource::Statue* AddStatue(GameData& gd, int shareIndex, long long id, int lv);
Resource::CharacterStone* AddCharacterStone(GameData& gd, int shareIndex, int num);
Resource::WeaponStone* AddWeaponStone(GameData& gd, int shareIndex, int num);
Resource::Daily_Quest* AddDailyQuest(GameData& gd, int type, int data, bool isReward);
Resource::WorldStage* AddWorldStage(GameData& gd, int area, int stage, int num);

}  // namespace fixture
