// The player's whole state ("Get_Userdata") and the running events
// ("Get_Eventdata") as the server answers them, read into GameData.
//
// The answers come over the network and are read defensively: every member
// is type-checked, a member of the wrong type is reported and reads as
// missing (0, empty, false), and nothing asserts.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "core/data_manager.h"
#include "core/data_reading.h"
#include "core/game_data.h"
#include "core/report.h"
#include "core/user_data_hooks.h"
#include "engine/log.h"

namespace {

// Reads the members of one object of an answer: the root, or an element of
// one of its arrays (then `array` and `position` name it in reports).
class AnswerReader {
public:
    // Keeps a reference to the object and the bare array pointer, so the parsed document must
    // outlive the reader. The default null `array` marks the root, whose keys are reported without
    // a position.
    explicit AnswerReader(const rapidjson::Value& object, const char* array = nullptr,
                          int position = 0)
        : object_(object), array_(array), position_(position) {}

    // An int: a JSON integer in the 32-bit range; missing reads 0.
    int Int(const char* key) const {
        const rapidjson::Value* value = Find(key);
        if (value == nullptr) {
            return 0;
        }
        // IsInt is false for 3.0 and for 2147483648 as well as for texts, so a fraction or a
        // number above the 32-bit range is reported and reads 0 instead of being cut down.
        if (!value->IsInt()) {
            Report("INT", key, *value);
            return 0;
        }
        return value->GetInt();
    }

    // A key member of an element: it must be there as a 32-bit integer, or the
    // element cannot be stored and is skipped.
    bool Key(const char* key, int* out) const {
        // Unlike Int, a missing member is an error here: reading it as 0 would file the element
        // under key 0. On failure `out` is left untouched, so callers must return without using
        // it.
        const rapidjson::Value* value = Find(key);
        if (value == nullptr || !value->IsInt()) {
            ReportError("ERROR---GET_DATA_KEY\nkey:%s", Where(key).c_str());
            return false;
        }
        *out = value->GetInt();
        return true;
    }

    // A 64-bit id or total sent as decimal text; missing reads 0.
    long long Int64Text(const char* key) const {
        // Works in two steps: the characters are checked by hand, then strtoll converts them. The
        // check comes first because strtoll alone would accept leading spaces, a plus sign and
        // trailing letters, reading "12ab" as 12.
        const rapidjson::Value* value = Find(key);
        if (value == nullptr) {
            return 0;
        }
        if (!value->IsString()) {
            Report("INT64", key, *value);
            return 0;
        }
        const char* text = value->GetString();
        // One leading minus is allowed, and at least one digit must follow it: "-5" passes, while
        // "-", "" and "+5" are reported and read 0.
        const char* digits = text[0] == '-' ? text + 1 : text;
        bool valid = digits[0] != '\0';
        for (const char* c = digits; *c != '\0' && valid; ++c) {
            valid = *c >= '0' && *c <= '9';
        }
        // The loop stops at the first zero byte, but a JSON text may contain one written as an
        // escape. Comparing the two lengths rejects such a text, which would otherwise pass on its
        // first part alone.
        if (valid && value->GetStringLength() == std::char_traits<char>::length(text)) {
            // strtoll leaves errno alone on success, so an old ERANGE would make a good number
            // look out of range. A value beyond 64 bits sets it and falls through to the report,
            // instead of returning the clamped limit.
            errno = 0;
            const long long number = std::strtoll(text, nullptr, 10);
            if (errno != ERANGE) {
                return number;
            }
        }
        Report("INT64", key, *value);
        return 0;
    }

    // A float: any JSON number, held to the float range; missing reads 0.
    float Float(const char* key) const {
        const rapidjson::Value* value = Find(key);
        if (value == nullptr) {
            return 0.0f;
        }
        // IsNumber also accepts integers, so a member sent as 2 reads as 2.0 without a report.
        if (!value->IsNumber()) {
            Report("FLOAT", key, *value);
            return 0.0f;
        }
        return datafile::ToFloat(*value);
    }

    // A Number: the integer pair K ":n" (mantissa) and K ":u" (unit).
    Number Big(const char* key) const {
        // For "money" this reads "money:n" and "money:u". Each half goes through Int on its own,
        // so if one is missing or of the wrong type it becomes 0 and the other is still used.
        const std::string base(key);
        return Number(Int((base + ":n").c_str()), Int((base + ":u").c_str()));
    }

    // True only for the JSON value true.
    bool Bool(const char* key) const {
        const rapidjson::Value* value = Find(key);
        if (value == nullptr) {
            return false;
        }
        // The numbers 0 and 1 and the text "true" are not booleans here: they are reported and
        // read as false.
        if (!value->IsBool()) {
            Report("BOOL", key, *value);
            return false;
        }
        return value->GetBool();
    }

    // A text member must be there as a string; otherwise it reads empty.
    std::string Text(const char* key) const {
        // A missing text is reported, while a missing number, flag or array passes silently. The
        // length is given when the string is built, so a zero byte inside the text does not cut it
        // short.
        const rapidjson::Value* value = Find(key);
        if (value == nullptr) {
            ReportError("ERROR---GET_DATA_STRING\nMissing key:%s", Where(key).c_str());
            return std::string();
        }
        if (!value->IsString()) {
            Report("STRING", key, *value);
            return std::string();
        }
        return std::string(value->GetString(), value->GetStringLength());
    }

    // An array member, read only when present as an array.
    const rapidjson::Value* Array(const char* key) const {
        // The result points into the parsed document and is valid only as long as that is. Null
        // stands for both a missing and a mistyped member; only the second is reported.
        const rapidjson::Value* value = Find(key);
        if (value == nullptr) {
            return nullptr;
        }
        if (!value->IsArray()) {
            Report("ARRAY", key, *value);
            return nullptr;
        }
        return value;
    }

private:
    // A member holding JSON null counts as found, so the typed getters report it as a wrong type
    // instead of treating it as missing.
    const rapidjson::Value* Find(const char* key) const {
        auto it = object_.FindMember(key);
        return it == object_.MemberEnd() ? nullptr : &it->value;
    }

    // Builds the path used in reports: "grade" in the element at position 3 of "character" gives
    // "character[3].grade", while a root member gives just its key.
    std::string Where(const char* key) const {
        if (array_ == nullptr) {
            return key;
        }
        return std::string(array_) + "[" + std::to_string(position_) + "]." + key;
    }

    // The type is printed as RapidJSON's own number, for example 5 for a string and 6 for a
    // number. INT with Type:6 therefore means a fraction or a number outside the 32-bit range.
    void Report(const char* kind, const char* key, const rapidjson::Value& value) const {
        ReportError("ERROR---GET_DATA_%s\nType:%d, key:%s", kind, static_cast<int>(value.GetType()),
                    Where(key).c_str());
    }

    const rapidjson::Value& object_;
    const char* array_;
    int position_;
};

// Parses an answer body that must be one JSON object.
bool ParseObject(const std::string& text, const char* what, rapidjson::Document& document) {
    // The size is passed along, so parsing does not rely on a terminating zero.
    document.Parse<datafile::kParseFlags>(text.data(), text.size());
    if (document.HasParseError()) {
        ReportError("ERROR -- %s is not JSON: %s (offset %zu)", what,
                    rapidjson::GetParseError_En(document.GetParseError()),
                    document.GetErrorOffset());
        return false;
    }
    // Texts such as [] or 5 are valid JSON and get this far. They must stop here because
    // FindMember, on which every getter rests, asserts when the value is not an object.
    if (!document.IsObject()) {
        ReportError("ERROR -- %s is not a JSON object", what);
        return false;
    }
    return true;
}

// Calls read(element reader) for every element of the array under `key`
// that is an object; other elements are reported and skipped.
template <typename Read>
void ForEachElement(const AnswerReader& root, const char* key, Read read) {
    // A missing or mistyped array ends the call before any element is read, so the table it would
    // fill keeps its records.
    const rapidjson::Value* array = root.Array(key);
    if (array == nullptr) {
        return;
    }
    int position = 0;
    for (const rapidjson::Value& element : array->GetArray()) {
        if (element.IsObject()) {
            // The reader is a temporary that lives for this one call; the callback must copy out
            // what it needs and not keep the reader.
            read(AnswerReader(element, key, position));
        } else {
            ReportError("ERROR---GET_DATA_OBJECT\nType:%d, key:%s[%d]",
                        static_cast<int>(element.GetType()), key, position);
        }
        // Skipped elements are counted too, so the position in a report is the element's real
        // index in the array.
        ++position;
    }
}

// The record under `key` (made when missing; an existing record is updated
// in place, so nothing pointing at it is left dangling), brought back to its new-record defaults.
template <typename T>
T& FreshSlot(RecordMap<T>& table, int key) {
    // Assigning T() over the record keeps its address but wipes its fields, the key included, so
    // each caller writes the key back. T must be assignable, which rules out the hero record.
    T& record = datafile::FindOrCreate(table, key);
    record = T();
    return record;
}

// Every field is assigned whether or not the answer has its key, so a partial answer sets the
// absent ones to 0 or empty instead of keeping old values.
void ReadAccount(const AnswerReader& r, Resource::Account& a, GameData& gd) {
    a.nick_name = r.Text("nick_name");
    a.grade = r.Int("grade");
    a.tutorial_progress = r.Int("tutorial_progress");
    a.last_login = r.Int("last_login");
    a.last_battle = r.Int("last_battle");
    a.fairy_shop_end_time = r.Int("fairy_shop_end_time");
    a.click = r.Int64Text("click");
    a.monster_kill = r.Int64Text("monster_kill");
    a.boss_kill = r.Int64Text("boss_kill");
    a.box_open = r.Int64Text("box_open");
    a.max_click_sec = r.Int("max_click_sec");
    a.critical_click = r.Int64Text("critical_click");
    a.max_critical_sec = r.Int("max_critical_sec");
    a.acc_money = r.Big("acc_money");
    a.purchase = r.Int("purchase");
    a.progress_stage = r.Int("progress_stage");
    a.money = r.Big("money");
    a.stamina = r.Int("stamina");
    a.ticket = r.Int("ticket");
    a.last_stamina_time = r.Int("last_stamina_time");
    a.cash = r.Int("cash");
    a.coin = r.Int("coin");
    a.stone = r.Int("stone");
    a.monthly_remain_day = r.Int("monthly_remain_day");
    a.rebirth_stone = r.Int("rebirth_stone");
    a.medal = r.Int("medal");
    a.money_lv = r.Int("money_lv");
    a.click_lv = r.Int("click_lv");
    a.stage_lv = r.Int("stage_lv");
    a.current_time = r.Int("current_time");
    a.goblin_kill = r.Int64Text("goblin_kill");
    a.fairy_kill = r.Int64Text("fairy_kill");
    a.max_money = r.Big("max_money");
    a.mastery_upgrade = r.Int("mastery_upgrade");
    a.max_dps = r.Big("max_dps");
    a.daily_money_fill = r.Int("daily_money_fill");
    a.daily_worldboss = r.Int("daily_worldboss");
    a.popup_pid = r.Text("popup_pid");
    a.rebirth_num = r.Int("rebirth_num");
    a.max_click_lv = r.Int("max_click_lv");
    a.max_stage_lv = r.Int("max_stage_lv");
    a.max_money_lv = r.Int("max_money_lv");
    // These two go to the game state itself, not to the account.
    gd.boss = r.Int("boss");
    gd.preusernumber = r.Int("preusernumber");
    a.worldboss_try = r.Int("worldboss_try");
    // Sent as one plain integer, unlike the money fields, which come as a mantissa and unit pair.
    a.damage = Number(r.Int("damage"));
    a.rank = r.Int("rank");
    a.trycount = r.Int("trycount");
    // Stored a hundred times larger than sent: 0.25 becomes 25.
    a.rankgrade = r.Float("rankgrade") * 100.0f;
    a.isreward = r.Int("isreward");
    // The installed sink runs right here, after the account fields are set but before the record
    // arrays are read, so it must not expect the new records. A missing "push_on" hands over
    // false.
    SetPushEventFlag(r.Bool("push_on"));
}

// Updates and adds records but removes none: one that the answer does not list stays as it was. If
// a key appears twice in an array, the later element overwrites the earlier.
void ReadRecords(const AnswerReader& root, GameData& gd) {
    GameData::ResourceData& res = gd.resourceData;

    ForEachElement(root, "character_stone", [&](const AnswerReader& e) {
        int key = 0;
        if (!e.Key("share:character:index", &key)) {
            return;
        }
        // No reset to defaults here, so only the fields assigned below change in an existing
        // record.
        Resource::CharacterStone& stone = datafile::FindOrCreate(res.characterStones, key);
        stone.share_character_index = key;
        stone.num = e.Int("num");
    });

    ForEachElement(root, "character", [&](const AnswerReader& e) {
        int key = 0;
        if (!e.Key("share:character:index", &key)) {
            return;
        }
        // A hero neither copies nor moves (its skill entry links back to
        // it): its fields are set one by one.
        Resource::Character& hero = datafile::FindOrCreate(res.characters, key);
        // Two different ids: "index" is a 64-bit number sent as text, while the table is keyed by
        // the 32-bit design index.
        hero.index = e.Int64Text("index");
        hero.share_character_index = key;
        hero.grade = e.Int("grade");
        hero.place = e.Int("place");
        hero.pos = e.Int("pos");
        hero.skill_end_time = e.Int("skill_end_time");
        hero.wakeup = e.Int("wakeup");
        // Being listed in the answer is what marks a hero as owned; no member says so.
        hero.owned = true;
    });

    ForEachElement(root, "mastery", [&](const AnswerReader& e) {
        int key = 0;
        if (!e.Key("share:mastery:index", &key)) {
            return;
        }
        Resource::Mastery& mastery = FreshSlot(res.masteries, key);
        mastery.index = e.Int64Text("index");
        mastery.share_mastery_index = key;
        mastery.lv = e.Int("lv");
    });

    ForEachElement(root, "weapon", [&](const AnswerReader& e) {
        int key = 0;
        if (!e.Key("share:weapon:index", &key)) {
            return;
        }
        Resource::Weapon& weapon = FreshSlot(res.weapons, key);
        weapon.index = e.Int64Text("index");
        weapon.share_weapon_index = key;
        weapon.equip_character = e.Int("equip_character");
        weapon.grade = e.Int("grade");
        weapon.owned = true;
    });

    ForEachElement(root, "weapon_stone", [&](const AnswerReader& e) {
        int key = 0;
        if (!e.Key("share:weapon:index", &key)) {
            return;
        }
        Resource::WeaponStone& stone = datafile::FindOrCreate(res.weaponStones, key);
        stone.share_weapon_index = key;
        stone.num = e.Int("num");
    });

    ForEachElement(root, "daily_quest", [&](const AnswerReader& e) {
        int type = 0;
        if (!e.Key("type", &type)) {
            return;
        }
        Resource::Daily_Quest& quest = FreshSlot(res.dailyQuests, type);
        quest.type = type;
        quest.data = e.Int("data");
        quest.is_reward = e.Bool("is_reward");
    });

    ForEachElement(root, "world_stage", [&](const AnswerReader& e) {
        int area = 0;
        int stage = 0;
        // The second check runs only if the first passed, so an element lacking both members gives
        // one report.
        if (!e.Key("area", &area) || !e.Key("stage", &stage)) {
            return;
        }
        // Keyed by area * 10 + stage: a stage outside 1 to 10 would take the
        // key of another area's stage.
        if (stage < 1 || stage > 10 || area < 0 || area > INT_MAX / 10 - 1) {
            ReportError("ERROR -- world stage(%d-%d) out of range, skipped", area, stage);
            return;
        }
        // Area 2 stage 10 gives 30 and area 3 stage 1 gives 31, so stage 11 of area 2 would
        // collide with the latter. The largest area let through, 214748363, gives at most
        // 2147483640, which still fits an int.
        const int key = area * 10 + stage;
        Resource::WorldStage& record = FreshSlot(res.worldStages, key);
        record.area = area;
        record.stage = stage;
        record.num = e.Int("num");
        record.key = key;
    });

    ForEachElement(root, "statue", [&](const AnswerReader& e) {
        int key = 0;
        if (!e.Key("share:statue:index", &key)) {
            return;
        }
        Resource::Statue& statue = FreshSlot(res.statues, key);
        statue.index = e.Int64Text("index");
        statue.share_statue_index = key;
        statue.lv = e.Int("lv");
        statue.owned = true;
    });

    ForEachElement(root, "worldboss_reward", [&](const AnswerReader& e) {
        int grade = 0;
        if (!e.Key("ranking_grade", &grade)) {
            return;
        }
        // This table belongs to the design data although the player's answer fills it. The reset
        // also clears the link `characterData`, which stays null until links are filled again from
        // the hero index read below.
        Share::WorldBossReward& reward = FreshSlot(gd.shareData.worldbossRewards, grade);
        reward.ranking_grade = grade;
        reward.cash = e.Int("cash");
        reward.reward_type = e.Int("reward_type");
        reward.share_character_index = e.Int("share:character:index");
        reward.stone_count = e.Int("stone_count");
        reward.medal_count = e.Int("medal_count");
    });
}

}  // namespace

// True means only that the answer was a JSON object; members or elements that were reported along
// the way do not change the result. On false the game state is untouched.
bool DataManager::ParseUserData(const std::string& text) {
    eng::Log("----> user data init start");
    rapidjson::Document document;
    if (!ParseObject(text, "user data", document)) {
        return false;
    }
    GameData* gd = GameData::getInstance();
    // The account is created once and then refilled in place, so pointers to it survive a second
    // load. It must exist before ReadAccount, which takes it by reference.
    if (gd->resourceData.account == nullptr) {
        gd->resourceData.account = std::make_unique<Resource::Account>();
    }
    const AnswerReader root(document);
    ReadAccount(root, *gd->resourceData.account, *gd);
    ReadRecords(root, *gd);
    eng::Log("----> user data init complete");
    return true;
}

// Writes into the LevelData that the share data also fills. A missing number becomes 0 here
// instead of keeping the value loaded before.
bool DataManager::ParseEventData(const std::string& text) {
    eng::Log("----> level data init start");
    rapidjson::Document document;
    if (!ParseObject(text, "event data", document)) {
        return false;
    }
    LevelData& level = GameData::getInstance()->levelData;
    const AnswerReader r(document);
    level.b_rbox_init_price = r.Int("b_rbox_init_price");
    level.b_rbox_mul_price = r.Int("b_rbox_mul_price");
    level.p_rbox_price = r.Int("p_rbox_price");
    level.money_fill_mul = r.Int("money_fill_mul");
    level.money_fill_price = r.Int("money_fill_price");
    level.money_fill_price_ratio = r.Float("money_fill_price_ratio");
    level.goblin_cash = r.Int("goblin_cash");
    level.goblin_char = r.Int("goblin_char");
    level.goblin_weapon = r.Int("goblin_weapon");
    level.fairy_shop_open_per = r.Int("fairy_shop_open_per");
    ForEachElement(r, "event", [&](const AnswerReader& e) {
        // Events go into a list and need no key, so one that lacks a member is still stored, with
        // 0 in its place.
        EventTime event;
        event.start_time = e.Int("start_time");
        event.end_time = e.Int("end_time");
        event.event_type = e.Int("event_type");
        event.event_data_i = e.Int("event_data_i");
        level.event.push_back(event);
    });
    level.uud_update_time = r.Int("uud_update_time");
    level.popup_pid = r.Text("popup_pid");
    eng::Log("----> level data init complete");
    return true;
}
