#pragma once
// Design records: the game's fixed content (heroes, masteries, weapons,
// skills, monsters, stages, world stages, mines, statues, quests,
// achievements, art and sound references).
//
// Two sources fill the same records: "ShareData.json" brings names and game
// values, the local tables under data/ bring art, sound and layout. Each
// record is created on the heap and owned by the player-state store's table
// of its type; everything else keeps non-owning pointers.
//
// Field names and JSON keys. A field is filled by the JSON key of the same
// name. Where a key is not a valid C++ name, one rule maps it, here and in
// every record header:
//   - each ":" becomes "_"    ("share:active:index" -> share_active_index)
//   - a C++ keyword gets "_"  ("class" -> class_)
// A Number field named K is filled by the integer pair "K:n" (mantissa) and
// "K:u" (unit). Comments name the key only where it differs from the field.
//
// Defaults: every number 0, every text, list and map empty, every link null,
// every point (0, 0). The local-table reader writes Scale 1.0 and AnchorPoint
// (0.5, 0.5) when its table leaves them out; a record that only the share data
// names keeps 0 and (0, 0).
//
// Links are filled by the linking step after loading, never from JSON. They
// point at records of the same store and own nothing. A record owns its
// texts, lists and Bone / EffectPos entries (held by value), so a copy is
// independent of the original except for the links, which stay shared.
#include <map>
#include <string>
#include <vector>

#include "core/number.h"

namespace Share {

struct Point {
    float x = 0.0f;
    float y = 0.0f;
};

// A display image swapped onto a named armature bone.
struct Bone {
    std::string image;  // image file
    std::string name;   // bone name
};

struct EffectPos {
    int Index = 0;  // animation-object index
    int Pos_Type = 0;
    int Dir = 0;
};

struct Character;
struct Mastery;
struct Weapon;
struct ActiveSkill;
struct Passive;
struct Monster;
struct AnimationObject;
struct BackgroundData;
struct StagePack;
struct WorldArea;
struct WorldStage;
struct WorldMonster;
struct WorldStageClear;

// A hero. Key: index.
struct Character {
    // "character" in ShareData.json
    int index = 0;
    int type = 0;  // 1 = monster hero
    std::string name;
    int class_ = 0;  // key "class"; 0 to 3
    Number dps;
    float dps_grow = 0.0f;
    float dps_grow_increase = 0.0f;  // added per grade above 1
    int atk_type = 0;                // 0 or 1
    int share_active_index = 0;      // key "share:active:index"; 0 or less: none
    float active_grow = 0.0f;
    int grade = 0;  // starting grade

    // data/data_character.json
    std::string FileName;  // armature file
    std::vector<Share::Bone> Bone;
    std::vector<Share::Bone> ActiveSkillBone;
    float ActiveSkillBoneDelay = 0.0f;
    std::string Icon;
    int AttackEffect = 0;  // animation-object index
    Point AnchorPoint;
    float ActiveDelay = 0.0f;  // seconds from the skill's start to its effect
    int ActiveEffect = 0;      // animation-object index
    std::string StoneImage;
    std::vector<EffectPos> spEffect;
    int SoundHit = 0;
    int SoundSPhit = 0;  // read only for index 99 or less
    int SoundSkill = 0;

    // links
    std::vector<const Mastery*> masteryList;  // sorted by Mastery::order
    const ActiveSkill* activeSkillData = nullptr;
    const AnimationObject* attackEffectData = nullptr;
    const AnimationObject* activeEffectData = nullptr;
};

// Key: index.
struct Mastery {
    // "mastery" in ShareData.json
    int index = 0;
    std::string name;
    int type = 0;
    int data = 0;                   // value per level
    int share_character_index = 0;  // key "share:character:index"; the owning hero
    int order = 0;                  // position in the hero's mastery list
    Number upgrade_money;
    float upgrade_money_ratio = 0.0f;
    int learning_lv = 0;
    int max_lv = 0;

    // links
    const Character* characterData = nullptr;
};

// Key: index.
struct Weapon {
    // "weapon" in ShareData.json
    int index = 0;
    std::string name;
    int share_passive_index = 0;  // key "share:passive:index"
    int sp_character = 0;         // hero whose holding applies the special passive
    int sp_passive = 0;
    float passive_grow = 0.0f;  // added per weapon grade above 1
    int grade = 0;

    // data/data_weapon.json
    std::vector<Share::Bone> Bone;
    std::string Image;
    std::string StoneImage;

    // links
    const Passive* passiveData = nullptr;
    const Character* spCharacterData = nullptr;
    const Passive* spPassiveData = nullptr;
};

// Key: index.
struct ActiveSkill {
    // "active_skill" in ShareData.json
    int index = 0;
    std::string name;
    float cool_time = 0.0f;
    int type = 0;
    float data1 = 0.0f;
    float data2 = 0.0f;

    // data/data_activeSkill.json
    std::string image;
    std::vector<EffectPos> Effect;
    std::string ExpForm1;
    std::string ExpForm2;
};

// Key: index.
struct Passive {
    // "passive" in ShareData.json
    int index = 0;
    std::string name;
    int type = 0;
    float data1 = 0.0f;
    float data2 = 0.0f;
    float upgrade_data = 0.0f;

    // data/data_passiveSkill.json
    std::string ExpForm1;
    std::string ExpForm2;
};

// Key: index.
struct Monster {
    // "monster" in ShareData.json ("stage_monster" creates records too)
    int index = 0;
    std::string name;
    float drop_multi = 0.0f;
    int weak_point = 0;  // 0 none, 1 weak to attack type 0, 2 weak to attack type 1
    int type = 0;        // 0 normal, 1 goblin, 2 treasure monster

    // data/data_monster.json
    std::string FileName;
    std::string Icon;
    std::vector<Share::Bone> Bone;
    float Scale = 0.0f;
    int KillSound = 0;
};

// Messenger skin. Key: index. data/data_helpmonster.json.
struct HelpMonster {
    int index = 0;
    std::vector<Share::Bone> Bone;
};

// One stage level. Key: lv.
struct Stage {
    // "stage" in ShareData.json
    int lv = 0;
    std::string name;
    bool is_boss = false;  // true only for the JSON value true
    Number drop_money;
    Number hp;

    // filled from "stage_monster" in ShareData.json, in file order
    std::vector<const Monster*> monsterList;

    // links
    const StagePack* stagePackData = nullptr;  // pack (lv - 1) / 10 + 1
};

// Ten stage levels sharing a background. Key: index. data/data_stage.json.
struct StagePack {
    int index = 0;
    int BackgroundIndex = 0;

    // links
    const BackgroundData* backgroundData = nullptr;
};

// A visual effect. Key: index. data/data_animationObject.json.
struct AnimationObject {
    int index = 0;
    int fileType = 0;  // 1 sprite sequence, 2 armature
    std::string file;
    std::vector<std::string> animationName;  // fileType 2
    int spriteNum = 0;                       // fileType 1
    float spriteTime = 0.0f;                 // fileType 1
    int endTag = 0;
    float delay = 0.0f;
    Point AnchorPoint;
    float Scale = 0.0f;
    std::vector<Share::Bone> Bone;  // fileType 2
};

// One money level. Key: lv. "money_cap" in ShareData.json.
struct Money_Cap {
    int lv = 0;
    Number money;          // capacity at this level
    Number upgrade_money;  // price of the next level
};

// One daily quest kind. Key: type.
struct Daily_Quest {
    // "daily_quest" in ShareData.json
    std::string name;
    int type = 0;
    int complete_data = 0;  // target count
    int reward = 0;

    // data/data_dailyQuest.json
    std::string image;
};

// Normal and world-boss achievements share this type. Key: index.
struct Achievement {
    // "achievement" / "achievement_worldboss" in ShareData.json
    int index = 0;
    int type = 0;
    std::string name;
    Number complete_data;
    int reward_type = 0;
    int reward_data = 0;

    // data/data_achievement.json / data/data_achievementWorldboss.json
    std::string Image;
};

// Key: index. data/data_sound.json.
struct Sound {
    int index = 0;
    std::string file;
};

// Key: Index. data/data_background.json.
struct BackgroundData {
    int Index = 0;
    std::string Filename;
    // Each effect entry's "child" name to its animation-object "Index".
    std::map<std::string, int> Effect;
};

// Key: areaNum. data/data_worldArea.json; "world_stage" in ShareData.json
// creates missing areas.
struct WorldArea {
    int areaNum = 0;

    // links: stage number (1 to 10) to its stage
    std::map<int, const WorldStage*> stageMap;
};

// Key: stageKey = area * 10 + stage.
struct WorldStage {
    // "world_stage" in ShareData.json
    int area = 0;
    int stage = 0;  // 1 to 10
    std::string name;
    int type = 0;
    int stamina = 0;
    Number mon_hp;
    // The two drop bounds share one unit: mantissas "mon_drop_money_min" and
    // "mon_drop_money_max", unit "mon_drop_money:u" for both.
    Number mon_drop_money_min;
    Number mon_drop_money_max;
    Number boss_hp;
    int boss_share_monster_index = 0;  // key "boss_share:monster:index"
    Number boss_drop_money;
    std::vector<int> stage_clear;  // three world-stage-clear indices
    int clear_time = 0;            // seconds
    int drop_type = 0;             // 0 or 1: a hero of that type; 2: a weapon
    int drop_data = 0;             // the dropped design index
    int unlock_lv = 0;

    // data/data_worldStage.json
    int BackgroundIndex = 0;

    // set by both sources
    int stageKey = 0;

    // links
    const WorldArea* areaData = nullptr;
    const Monster* bossMonsterData = nullptr;
    std::vector<const WorldStageClear*> clearDataList;  // by stage_clear, in order
    const BackgroundData* backgroundData = nullptr;

    // filled from "world_monster" in ShareData.json, in file order
    std::vector<const WorldMonster*> monsterList;

    // One monster's drop: a mantissa drawn from the minimum's (inclusive) to
    // the maximum's (exclusive), with the minimum's unit.
    Number getMonDropMoney() const;
};

// Key: index. "world_monster" in ShareData.json.
struct WorldMonster {
    int index = 0;
    int area = 0;
    int stage = 0;
    int share_monster_index = 0;  // key "share:monster:index"

    // links
    const WorldStage* worldStageData = nullptr;
    const Monster* monsterData = nullptr;
};

// A world-stage clear condition. Key: index. "world_stage_clear" in
// ShareData.json.
struct WorldStageClear {
    int index = 0;
    int type = 0;  // condition kind
    Number data;   // condition value
};

// Key: index. "mine" in ShareData.json.
struct Mine {
    int index = 0;
    int type = 0;
    Number hp;
    float add_hp_ratio = 0.0f;
    Number price;
};

// The rewards of one world area. Key: area. "world_reward" in ShareData.json.
struct WorldReward {
    int area = 0;
    int reward_type = 0;
    int reward_data = 0;
    // keys "rewrad_num1", "rewrad_num2", "rewrad_num3", in that order
    std::vector<int> rewrad_num;
};

// An artifact. Key: index.
struct Statue {
    // "statue" in ShareData.json
    int index = 0;
    std::string name;
    int max_lv = 0;
    int upgrade_price = 0;
    float upgrade_price_ratio = 0.0f;
    int dps_up_data = 0;  // damage percent every owned statue adds
    int abil_type = 0;
    float abil_data = 0.0f;
    float abil_data_ratio = 0.0f;

    // data/data_statue.json
    std::string Image;
};

// A raid ranking reward. Key: ranking_grade. Filled from "worldboss_reward"
// in the player's data answer, not from the design files.
struct WorldBossReward {
    int ranking_grade = 0;
    int cash = 0;
    int reward_type = 0;
    int share_character_index = 0;  // key "share:character:index"
    int stone_count = 0;
    int medal_count = 0;

    // links
    const Character* characterData = nullptr;
};

// Raid multipliers of one mastery kind, one per hero grade. Key: type.
// "worldboss_mastery_grade" in ShareData.json.
struct WorldBossMasteryGrade {
    int type = 0;
    float grade1 = 0.0f;
    float grade2 = 0.0f;
    float grade3 = 0.0f;
    float grade4 = 0.0f;
    float grade5 = 0.0f;
};

// A raid boss. Key: index.
struct WorldBossBoss {
    // "worldboss_boss" in ShareData.json
    int index = 0;
    int weakpoint = 0;
    int immune = 0;
    int touchlimit = 0;
    int bossindex = 0;

    // data/data_worldboss.json
    int monsterIndex = 0;
    int BackgroundIndex = 0;
    Point AnchorPoint;
    std::string FileName;
    std::string icon;
    std::vector<Share::Bone> Bone;
    float Scale = 0.0f;

    // links
    const BackgroundData* backgroundData = nullptr;
};

}  // namespace Share
