/*
 * Turns the bundled JSON tables into design records inside GameData::shareData. ParseLocalData
 * first loads the texts into an array indexed by LocalTable, then ApplyLocalData walks that array
 * in enum order. For each table ApplyTable parses the text, finds the root array and hands its
 * elements to ApplyElement, which picks the reader for that table. A reader checks its key and
 * required texts before it calls FindOrCreate, so a rejected element neither creates a record nor
 * alters one. One rapidjson document is reused along the way, so its values are valid only until
 * the next parse.
 */
#include "core/local_data_reader.h"

#include <climits>
#include <utility>

#include "core/data_manager.h"
#include "core/data_reading.h"
#include "core/game_data.h"
#include "engine/file_utils.h"
#include "engine/log.h"

namespace {

using datafile::ElementReader;
using datafile::FindOrCreate;

// Where a table is stored and which root member holds its elements. A new table needs a row in
// kTables at its enum position, a case in ApplyElement, a place in kLocalTableReadOrder and a
// higher kLocalTableCount; a forgotten last row would leave null names here.
struct TableInfo {
    const char* file;
    const char* array;
};

// Indexed by LocalTable.
const TableInfo kTables[kLocalTableCount] = {
    {"data/data_animationObject.json", "AnimationObject"},
    {"data/data_background.json", "Background"},
    {"data/data_stage.json", "Stage"},
    {"data/data_monster.json", "Monster"},
    {"data/data_helpmonster.json", "HelpMonster"},
    {"data/data_character.json", "Character"},
    {"data/data_weapon.json", "Weapon"},
    {"data/data_mastery.json", "Mastery"},
    {"data/data_activeSkill.json", "Active_Skill"},
    {"data/data_passiveSkill.json", "Passive_Skill"},
    {"data/data_sound.json", "Sound"},
    {"data/data_achievement.json", "achievement"},
    {"data/data_achievementWorldboss.json", "achievementWorldboss"},
    {"data/data_worldArea.json", "world_area"},
    {"data/data_worldStage.json", "world_stage"},
    {"data/data_dailyQuest.json", "daily_quest"},
    {"data/data_statue.json", "Statue"},
    {"data/data_worldboss.json", "worldboss_data"},
};

const Share::Point kDefaultAnchor{0.5f, 0.5f};
constexpr float kDefaultScale = 1.0f;

// The default is set first and replaced only by a value of the right kind. "Scale": 1.5 gives 1.5,
// while "Scale": 2 is an integer, not a float, and leaves 1.0.
float OptionalScale(const ElementReader& e) {
    float scale = kDefaultScale;
    e.OptionalFloat("Scale", &scale);
    return scale;
}

// The result is assigned whether or not the element has an anchor, so a later element for the same
// record without one puts it back to the centre.
Share::Point OptionalAnchor(const ElementReader& e) {
    Share::Point anchor = kDefaultAnchor;
    e.OptionalPoint("AnchorPoint", &anchor);
    return anchor;
}

// fileType decides which further fields are read: 2 takes movement names and bones, 1 takes the
// sprite count and time, and other values take neither.
void ReadAnimationObject(const ElementReader& e, GameData& gd) {
    int index = 0;
    std::string file;
    // The tests stop at the first failure, so the file text is not looked at when the index is
    // bad. The text waits in a local until both have passed.
    if (!e.Key("index", &index) || !e.Text("file", &file)) {
        return;
    }
    Share::AnimationObject& a = FindOrCreate(gd.shareData.animationObjects, index);
    a.index = index;
    a.fileType = e.Int("fileType");
    a.file = std::move(file);
    a.endTag = e.Int("endTag");
    a.delay = e.Float("delay");
    a.AnchorPoint = OptionalAnchor(e);
    a.Scale = OptionalScale(e);
    if (a.fileType == 2) {
        // One movement name, or a list of them played in order.
        if (const rapidjson::Value* names = e.Find("animationName")) {
            if (names->IsString()) {
                a.animationName.emplace_back(names->GetString(), names->GetStringLength());
            } else if (names->IsArray()) {
                for (const rapidjson::Value& name : names->GetArray()) {
                    if (name.IsString()) {
                        // Names are added to those already in the record, so a second element with
                        // the same index lengthens the list. The explicit length spares a scan and
                        // keeps a name whole even if it contains a null character.
                        a.animationName.emplace_back(name.GetString(), name.GetStringLength());
                    } else {
                        // Only the bad entry is dropped. From "a", 5, "b" the record gets "a" and
                        // "b", so the names after the gap move up one position.
                        e.Report("TEXT", "animationName");
                    }
                }
            } else {
                e.Report("TEXT", "animationName");
            }
        }
        e.AppendBones("Bone", e.OptionalArray("Bone"), &a.Bone);
    } else if (a.fileType == 1) {
        a.spriteNum = e.Int("spriteNum");
        a.spriteTime = e.Float("spriteTime");
    }
}

void ReadBackground(const ElementReader& e, GameData& gd) {
    int index = 0;
    std::string filename;
    // Key spelling varies by table: "Index" and "Filename" here, "index" and "FileName" for
    // monsters. JSON names are case-sensitive, so copy them exactly.
    if (!e.Key("Index", &index) || !e.Text("Filename", &filename)) {
        return;
    }
    Share::BackgroundData& b = FindOrCreate(gd.shareData.backgrounds, index);
    b.Index = index;
    b.Filename = std::move(filename);
    const rapidjson::Value* effects = e.OptionalArray("Effect");
    if (effects == nullptr) {
        // The record is complete without effects, so leaving here is a normal end and not a
        // rejection.
        return;
    }
    for (const rapidjson::Value& item : effects->GetArray()) {
        if (!item.IsObject()) {
            e.Report("OBJECT", "Effect");
            // A bad effect costs only itself; the background and its other effects stay.
            continue;
        }
        const ElementReader entry = e.Entry(item, "Effect");
        std::string child;
        if (!entry.Text("child", &child)) {
            continue;
        }
        // Effects are keyed by child name, so a name that comes twice keeps the last Index.
        b.Effect[child] = entry.Int("Index");
    }
}

void ReadStagePack(const ElementReader& e, GameData& gd) {
    int index = 0;
    if (!e.Key("index", &index)) {
        return;
    }
    Share::StagePack& p = FindOrCreate(gd.shareData.stagePacks, index);
    p.index = index;
    p.BackgroundIndex = e.Int("BackgroundIndex");
}

void ReadMonster(const ElementReader& e, GameData& gd) {
    int index = 0;
    std::string fileName;
    if (!e.Key("index", &index) || !e.Text("FileName", &fileName)) {
        return;
    }
    Share::Monster& m = FindOrCreate(gd.shareData.monsters, index);
    m.index = index;
    m.FileName = std::move(fileName);
    e.OptionalText("Icon", &m.Icon);
    m.Scale = OptionalScale(e);
    // Cleared first so that an element without the value ends with 0 and not with the sound of an
    // earlier element. Icon, just above, has no such reset and keeps its old text.
    m.KillSound = 0;
    e.OptionalInt("KillSound", &m.KillSound);
    e.AppendBones("Bone", e.OptionalArray("Bone"), &m.Bone);
}

void ReadHelpMonster(const ElementReader& e, GameData& gd) {
    int index = 0;
    if (!e.Key("index", &index)) {
        return;
    }
    Share::HelpMonster& h = FindOrCreate(gd.shareData.helpMonsters, index);
    h.index = index;
    e.AppendBones("Bone", e.OptionalArray("Bone"), &h.Bone);
}

// The strictest reader: three texts and the anchor must all be present before the record is
// touched.
void ReadCharacter(const ElementReader& e, GameData& gd) {
    int index = 0;
    std::string fileName;
    std::string icon;
    std::string stoneImage;
    Share::Point anchor;
    if (!e.Key("index", &index) || !e.Text("FileName", &fileName) || !e.Text("Icon", &icon) ||
        !e.Text("StoneImage", &stoneImage)) {
        return;
    }
    // The anchor is required here although it is read with the optional call, so the failure is
    // reported by hand. There is no fallback to kDefaultAnchor as in OptionalAnchor.
    if (!e.OptionalPoint("AnchorPoint", &anchor)) {
        e.Report("POINT", "AnchorPoint");
        return;
    }
    Share::Character& c = FindOrCreate(gd.shareData.characters, index);
    c.index = index;
    c.FileName = std::move(fileName);
    c.Icon = std::move(icon);
    c.AttackEffect = e.Int("AttackEffect");
    c.StoneImage = std::move(stoneImage);
    c.SoundHit = e.Int("SoundHit");
    c.SoundSkill = e.Int("SoundSkill");
    // Only the first hundred heroes have a special hit.
    if (index <= 99) {
        c.SoundSPhit = e.Int("SoundSPhit");
    }
    c.AnchorPoint = anchor;
    // The optional reads from here on write straight into the record, so an absent value leaves
    // the present one in place.
    e.OptionalFloat("ActiveDelay", &c.ActiveDelay);
    e.OptionalInt("ActiveEffect", &c.ActiveEffect);
    e.AppendBones("Bone", e.OptionalArray("Bone"), &c.Bone);
    e.AppendBones("ActiveSkillBone", e.OptionalArray("ActiveSkillBone"), &c.ActiveSkillBone);
    e.OptionalFloat("ActiveSkillBoneDelay", &c.ActiveSkillBoneDelay);
    e.AppendEffects("spEffect", e.OptionalArray("spEffect"), &c.spEffect);
}

void ReadWeapon(const ElementReader& e, GameData& gd) {
    int index = 0;
    std::string image;
    std::string stoneImage;
    if (!e.Key("index", &index) || !e.Text("Image", &image) || !e.Text("StoneImage", &stoneImage)) {
        return;
    }
    Share::Weapon& w = FindOrCreate(gd.shareData.weapons, index);
    w.index = index;
    w.Image = std::move(image);
    w.StoneImage = std::move(stoneImage);
    // Bones come last, after the images are stored, so a bad bone list does not cost the weapon
    // its images.
    e.AppendBones("Bone", e.Array("Bone"), &w.Bone);
}

void ReadMastery(const ElementReader& e, GameData& gd) {
    int index = 0;
    if (!e.Key("index", &index)) {
        return;
    }
    // The table supplies nothing but the key. Its effect is that a record exists for each valid
    // index.
    FindOrCreate(gd.shareData.masteries, index).index = index;
}

void ReadActiveSkill(const ElementReader& e, GameData& gd) {
    int index = 0;
    std::string image;
    if (!e.Key("index", &index) || !e.Text("image", &image)) {
        return;
    }
    Share::ActiveSkill& s = FindOrCreate(gd.shareData.activeSkills, index);
    s.index = index;
    s.image = std::move(image);
    e.AppendEffects("Effect", e.OptionalArray("Effect"), &s.Effect);
    // Both forms are optional, so a skill without them is still accepted and keeps the texts it
    // had.
    e.OptionalText("ExpForm1", &s.ExpForm1);
    e.OptionalText("ExpForm2", &s.ExpForm2);
}

void ReadPassive(const ElementReader& e, GameData& gd) {
    int index = 0;
    if (!e.Key("index", &index)) {
        return;
    }
    Share::Passive& p = FindOrCreate(gd.shareData.passives, index);
    p.index = index;
    e.OptionalText("ExpForm1", &p.ExpForm1);
    e.OptionalText("ExpForm2", &p.ExpForm2);
}

void ReadSound(const ElementReader& e, GameData& gd) {
    int index = 0;
    std::string file;
    if (!e.Key("index", &index) || !e.Text("file", &file)) {
        return;
    }
    Share::Sound& s = FindOrCreate(gd.shareData.sounds, index);
    s.index = index;
    s.file = std::move(file);
}

// Takes the target map instead of the game state because two tables share this layout:
// ApplyElement passes either achievements or worldbossAchievements. The same index can therefore
// occur in both without a clash.
void ReadAchievement(const ElementReader& e, RecordMap<Share::Achievement>& table) {
    int index = 0;
    std::string image;
    if (!e.Key("index", &index) || !e.Text("Image", &image)) {
        return;
    }
    Share::Achievement& a = FindOrCreate(table, index);
    a.index = index;
    a.Image = std::move(image);
}

void ReadWorldArea(const ElementReader& e, GameData& gd) {
    int area = 0;
    if (!e.Key("areaNum", &area)) {
        return;
    }
    FindOrCreate(gd.shareData.worldAreas, area).areaNum = area;
}

// The record key is built from two numbers, area 3 stage 4 giving 34, the same formula the unlock
// check in GameData uses. Keys are distinct only while stages stay within one digit: area 1 stage
// 12 would give 22, as does area 2 stage 2.
void ReadWorldStage(const ElementReader& e, GameData& gd) {
    int area = 0;
    int stage = 0;
    if (!e.Key("area", &area) || !e.Key("stage", &stage)) {
        return;
    }
    // Worked out in 64 bits because signed int overflow is undefined. Area 214748364 with stage 8
    // gives 2147483648, one above INT_MAX, and is reported instead of wrapping to another stage's
    // key.
    const long long wide = static_cast<long long>(area) * 10 + stage;
    if (wide < INT_MIN || wide > INT_MAX) {
        e.Report("KEY", "area");
        return;
    }
    const int key = static_cast<int>(wide);
    // The area and stage fields stay as they are: the share data sets them.
    Share::WorldStage& s = FindOrCreate(gd.shareData.worldStages, key);
    s.stageKey = key;
    s.BackgroundIndex = e.Int("BackgroundIndex");
}

// Quests are keyed by type and have no index, so a second element of the same type replaces the
// image of the first.
void ReadDailyQuest(const ElementReader& e, GameData& gd) {
    int type = 0;
    std::string image;
    if (!e.Key("type", &type) || !e.Text("image", &image)) {
        return;
    }
    Share::Daily_Quest& q = FindOrCreate(gd.shareData.dailyQuests, type);
    q.type = type;
    q.image = std::move(image);
}

void ReadStatue(const ElementReader& e, GameData& gd) {
    int index = 0;
    std::string image;
    if (!e.Key("index", &index) || !e.Text("Image", &image)) {
        return;
    }
    Share::Statue& s = FindOrCreate(gd.shareData.statues, index);
    s.index = index;
    s.Image = std::move(image);
}

// All three required values are checked before the record is created; the scale and anchor fall
// back to their defaults, as for animation objects.
void ReadWorldboss(const ElementReader& e, GameData& gd) {
    int index = 0;
    std::string fileName;
    std::string icon;
    if (!e.Key("index", &index) || !e.Text("FileName", &fileName) || !e.Text("icon", &icon)) {
        return;
    }
    Share::WorldBossBoss& b = FindOrCreate(gd.shareData.worldbossBosses, index);
    b.index = index;
    b.monsterIndex = e.Int("monsterIndex");
    b.BackgroundIndex = e.Int("BackgroundIndex");
    b.FileName = std::move(fileName);
    b.icon = std::move(icon);
    b.Scale = OptionalScale(e);
    e.AppendBones("Bone", e.Array("Bone"), &b.Bone);
    b.AnchorPoint = OptionalAnchor(e);
}

// The switch has no default, so compilers that check enum switches can point out a table without a
// case. Without one, its elements would be dropped silently.
void ApplyElement(LocalTable table, const ElementReader& e, GameData& gd) {
    switch (table) {
        case LocalTable::AnimationObject:
            ReadAnimationObject(e, gd);
            break;
        case LocalTable::Background:
            ReadBackground(e, gd);
            break;
        case LocalTable::Stage:
            ReadStagePack(e, gd);
            break;
        case LocalTable::Monster:
            ReadMonster(e, gd);
            break;
        case LocalTable::HelpMonster:
            ReadHelpMonster(e, gd);
            break;
        case LocalTable::Character:
            ReadCharacter(e, gd);
            break;
        case LocalTable::Weapon:
            ReadWeapon(e, gd);
            break;
        case LocalTable::Mastery:
            ReadMastery(e, gd);
            break;
        case LocalTable::ActiveSkill:
            ReadActiveSkill(e, gd);
            break;
        case LocalTable::PassiveSkill:
            ReadPassive(e, gd);
            break;
        case LocalTable::Sound:
            ReadSound(e, gd);
            break;
        case LocalTable::Achievement:
            ReadAchievement(e, gd.shareData.achievements);
            break;
        case LocalTable::AchievementWorldboss:
            ReadAchievement(e, gd.shareData.worldbossAchievements);
            break;
        case LocalTable::WorldArea:
            ReadWorldArea(e, gd);
            break;
        case LocalTable::WorldStage:
            ReadWorldStage(e, gd);
            break;
        case LocalTable::DailyQuest:
            ReadDailyQuest(e, gd);
            break;
        case LocalTable::Statue:
            ReadStatue(e, gd);
            break;
        case LocalTable::Worldboss:
            ReadWorldboss(e, gd);
            break;
    }
}

// False means that the table as a whole could not be used. True only says that the array was
// found: it may be empty, and elements in it may have been skipped.
bool ApplyTable(LocalTable table, const char* text, size_t size, GameData& gd,
                rapidjson::Document& document) {
    const TableInfo& info = kTables[static_cast<int>(table)];
    // Parsing replaces the previous root, which ends the life of its values; whatever a record
    // keeps has to be copied out before this. An empty text counts as a parse error.
    document.Parse<datafile::kParseFlags>(text, size);
    if (document.HasParseError()) {
        eng::Log("%s: parse error %d at offset %zu", info.file,
                 static_cast<int>(document.GetParseError()), document.GetErrorOffset());
        return false;
    }
    const rapidjson::Value* array = nullptr;
    // FindMember may only be called on an object, so the root's kind is tested first.
    if (document.IsObject()) {
        auto it = document.FindMember(info.array);
        if (it != document.MemberEnd() && it->value.IsArray()) {
            array = &it->value;
        }
    }
    if (array == nullptr) {
        eng::Log("%s: no array \"%s\" in the root object", info.file, info.array);
        return false;
    }
    int position = 0;
    for (const rapidjson::Value& element : array->GetArray()) {
        // Built before the kind check because the report for a non-object element goes through it
        // as well.
        const ElementReader e(element, info.file, info.array, position);
        if (!element.IsObject()) {
            e.Report("OBJECT", info.array);
        } else {
            ApplyElement(table, e, gd);
        }
        // Counts skipped elements too, so a reported position matches the element's place in the
        // file, starting at 0.
        ++position;
    }
    return true;
}

}  // namespace

// Affects only the sequence of file lookups, since each text is stored under its own table number.
// Each table has to appear once; one left out would keep an empty text and fail to parse.
const std::array<LocalTable, kLocalTableCount> kLocalTableReadOrder = {
    LocalTable::AnimationObject,
    LocalTable::Background,
    LocalTable::Stage,
    LocalTable::Monster,
    LocalTable::HelpMonster,
    LocalTable::Character,
    LocalTable::Weapon,
    LocalTable::Mastery,
    LocalTable::ActiveSkill,
    LocalTable::PassiveSkill,
    LocalTable::Sound,
    LocalTable::Achievement,
    LocalTable::AchievementWorldboss,
    LocalTable::WorldArea,
    LocalTable::WorldStage,
    LocalTable::Worldboss,
    LocalTable::DailyQuest,
    LocalTable::Statue,
};

const char* LocalTableFileName(LocalTable table) {
    return kTables[static_cast<int>(table)].file;
}

const char* LocalTableArrayName(LocalTable table) {
    return kTables[static_cast<int>(table)].array;
}

// Uses a document of its own, so single tables can be applied without the full set.
bool ApplyLocalTable(LocalTable table, const char* text, size_t size, GameData& gd) {
    rapidjson::Document document;
    return ApplyTable(table, text, size, gd, document);
}

void ApplyLocalData(const LocalDataTexts& texts, GameData& gd) {
    rapidjson::Document document;
    for (int i = 0; i < kLocalTableCount; ++i) {
        const std::string& text = texts[i];
        // The result is ignored on purpose of continuing: a table that fails has been logged, and
        // the following ones are still applied.
        ApplyTable(static_cast<LocalTable>(i), text.data(), text.size(), gd, document);
    }
}

// Meant to run once for a game state. A second run would find the same records and append their
// movement names and bones again.
void DataManager::ParseLocalData() {
    eng::Log("----> local data init start");
    eng::FileUtils& files = eng::FileUtils::Instance();
    LocalDataTexts texts;
    for (LocalTable table : kLocalTableReadOrder) {
        texts[static_cast<int>(table)] = files.GetStringFromFile(LocalTableFileName(table));
    }
    // Applying starts only after the last file has been read, which is what lets the read order
    // differ from the enum order.
    ApplyLocalData(texts, *GameData::getInstance());
    eng::Log("----> local data init complete");
}
