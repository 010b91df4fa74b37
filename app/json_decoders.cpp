// Answer decoders: which decoder runs for which action and when, and every
// member each one reads into the game state. Every member is type-checked:
// an answer is outside input, and a wrong type must never stop the game.
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>

#include "app/document.h"
#include "core/data_reading.h"
#include "app/json_helper.h"
#include "app/json_links.h"
#include "core/game_data.h"

namespace {

using Value = rapidjson::Value;

// Gives a null pointer both for a missing member and for a value that is not an object, because
// FindMember may only be asked of an object. The pointer leads into the parsed document and is
// good only as long as that document is unchanged.
const Value* Find(const Value& object, const char* key) {
    if (!object.IsObject()) {
        return nullptr;
    }
    Value::ConstMemberIterator it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// "if int": used only when present as a 32-bit integer.
bool IfInt(const Value& object, const char* key, int& out) {
    const Value* v = Find(object, key);
    // IsInt refuses text, fractions and integers outside 32 bits, such as 3000000000. In these
    // cases the caller's variable keeps its old value, so it may be used only after a true result
    // or with a default set beforehand.
    if (v == nullptr || !v->IsInt()) {
        return false;
    }
    out = v->GetInt();
    return true;
}

// A plain read: 0 when missing or not a 32-bit integer.
int ReadInt(const Value& object, const char* key) {
    int value = 0;
    // The result can be ignored here, since a failed read leaves the 0 in place.
    IfInt(object, key, value);
    return value;
}

bool IfText(const Value& object, const char* key, std::string& out) {
    const Value* v = Find(object, key);
    if (v == nullptr || !v->IsString()) {
        return false;
    }
    // Copied with its length, so a zero character inside the text does not cut it short.
    out.assign(v->GetString(), v->GetStringLength());
    return true;
}

// Missing or non-text members give an empty string, so a caller that must tell the two apart from
// empty text needs IfText.
std::string ReadText(const Value& object, const char* key) {
    std::string text;
    IfText(object, key, text);
    return text;
}

long long TextToInt64(const std::string& text) {
    // Reads the leading decimal digits: "12ab" gives 12 and "abc" gives 0. Text beyond 64 bits is
    // held at the nearest limit.
    return std::strtoll(text.c_str(), nullptr, 10);
}

// A 64-bit id or counter sent as decimal text.
bool IfInt64Text(const Value& object, const char* key, long long& out) {
    std::string text;
    // The member must be text: "5" in quotes is accepted, a bare 5 is refused. Text without digits
    // still counts as present and yields 0.
    if (!IfText(object, key, text)) {
        return false;
    }
    out = TextToInt64(text);
    return true;
}

long long ReadInt64Text(const Value& object, const char* key) {
    long long value = 0;
    IfInt64Text(object, key, value);
    return value;
}

// True only for the JSON literal true; 1, the text "true" and a missing member all read as false.
bool IsTrue(const Value& object, const char* key) {
    const Value* v = Find(object, key);
    return v != nullptr && v->IsTrue();
}

// Any JSON number; one beyond the float range is held at its limit, since
// converting it is undefined.
bool IfFloat(const Value& object, const char* key, float& out) {
    const Value* v = Find(object, key);
    if (v == nullptr || !v->IsNumber()) {
        return false;
    }
    out = datafile::ToFloat(*v);
    return true;
}

// An empty array is still returned as an array. Callers rely on the difference: a missing list
// usually leaves the state alone, while an empty one can clear it, as in DecodeShopList.
const Value* IfArray(const Value& object, const char* key) {
    const Value* v = Find(object, key);
    return v != nullptr && v->IsArray() ? v : nullptr;
}

// A raid damage packed in one integer: mantissa v mod 10,000,000 and unit
// v div 10,000,000.
Number UnpackDamage(long long packed) {
    // For example, 31234567 gives unit 3 and mantissa 1234567. The remainder stays below
    // 10,000,000 in size and so fits an int, but the quotient of a large 64-bit value may not,
    // hence the limits on the unit. For a negative value both parts are negative or zero, since
    // division truncates toward zero.
    constexpr long long kUnitStep = 10000000;
    long long unit = packed / kUnitStep;
    if (unit > INT32_MAX) {
        unit = INT32_MAX;
    } else if (unit < INT32_MIN) {
        unit = INT32_MIN;
    }
    return Number(static_cast<int>(packed % kUnitStep), static_cast<int>(unit));
}

Number Int64ToNumber(long long value) {
    Number n;
    // The value is assigned whole and not split by kUnitStep, so this is for plain counts such as
    // medals, not for packed damages.
    n = value;
    return n;
}

// The Number under "<key>:n" and "<key>:u", read plainly.
Number ReadNumber(const Value& object, const char* keyN, const char* keyU) {
    // Each half falls back to 0 by itself, unlike DecodeMoney, which wants both halves before it
    // stores anything.
    return Number(ReadInt(object, keyN), ReadInt(object, keyU));
}

GameData& Game() {
    // Dereferenced without a test, so the game data must exist before an answer is decoded.
    return *GameData::getInstance();
}

Resource::Account* Account() {
    // The account stays owned by the resource data and may be null, so callers test the pointer
    // before they write through it.
    return GameData::getInstance()->resourceData.account.get();
}

// The pointer to member lets one null test serve all the int fields of the account that are set
// this way. Without an account the value is dropped.
void SetAccountInt(int Resource::Account::*field, int value) {
    if (Resource::Account* account = Account()) {
        account->*field = value;
    }
}

}  // namespace

bool JSONHelper::ConditionHolds(DecodeWhen when, const HttpResultData& result) {
    // The two facts are independent: a result can be successful and still be marked as a
    // duplicate, and the reverse. The conditions below combine them.
    const bool zero = result.resultCode == ResultCode::Success;
    const bool fresh = !result.isDuplicateQueued;
    switch (when) {
        case JSONHelper::DecodeWhen::Always:
            return true;
        case JSONHelper::DecodeWhen::ResultZero:
            return zero;
        case JSONHelper::DecodeWhen::NotDuplicate:
            return fresh;
        case JSONHelper::DecodeWhen::ResultZeroNotDuplicate:
            return zero && fresh;
        case JSONHelper::DecodeWhen::None:
            // None leaves the switch and returns false, so an action without a rule decodes
            // nothing.
            break;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Dispatch

JSONHelper::DecodeWhen JSONHelper::DecodeCondition(int action) {
    using W = DecodeWhen;
    // An action has to be listed both here and in the switch of Decode. Missing here, it gets None
    // and Decode returns before reaching its own switch; missing there, it passes the condition
    // and then ends in the default case.
    switch (action) {
        case ServerAction::Update_User:
        case ServerAction::Upgrade_Money_Lv:
        case ServerAction::Upgrade_Touch_Lv:
        case ServerAction::Upgrade_Mastery_Lv:
        case ServerAction::Change_Character_Place:
        case ServerAction::Skill_Use:
        case ServerAction::Change_Weapon:
            return W::ResultZeroNotDuplicate;
        // These are decoded even when the result code reports a failure, provided the result is
        // not marked as a duplicate.
        case ServerAction::Stage_Clear:
        case ServerAction::Add_Cash:
        case ServerAction::Add_Character_Stone:
        case ServerAction::Add_Weapon_Stone:
        case ServerAction::Mine_Data_Update:
        case ServerAction::Mine_Place:
            return W::NotDuplicate;
        // Neither the result code nor the duplicate mark matters for these, so their decoders also
        // run on failure answers and must cope with absent members. The two codes that Decode
        // refuses at its start still stop them.
        case ServerAction::Get_Postdata:
        case ServerAction::Get_MineData:
        case ServerAction::World_StageFail:
        case ServerAction::Get_Shop_Data:
        case ServerAction::Tutorial_Progress:
        case ServerAction::Get_World_Data:
        case ServerAction::Get_InappOtpKey:
        case ServerAction::Reward_InappBuy:  // sorts 0 and 26 itself
        case ServerAction::Restore_InappBuy:
        case ServerAction::Change_Native_Login:
            return W::Always;
        // The duplicate mark is not looked at for this group; the success code alone decides.
        case ServerAction::Login:
        case ServerAction::Daily_Quest_Reward:
        case ServerAction::Random_Box_Open:
        case ServerAction::Post_Reward:
        case ServerAction::Upgrade_Character:
        case ServerAction::Upgrade_Weapon:
        case ServerAction::Money_Fill:
        case ServerAction::Exchange_Coin:
        case ServerAction::Start_World:
        case ServerAction::World_Clear:
        case ServerAction::Mine_Open:
        case ServerAction::Mine_Reward:
        case ServerAction::Wakeup_Character:
        case ServerAction::Reset_Shop_List:
        case ServerAction::Purchase_Shop_List:
        case ServerAction::World_Ticket_Use:
        case ServerAction::Buy_Stamina:
        case ServerAction::Reward_World:
        case ServerAction::Rebirth:
        case ServerAction::Random_Statue_Open:
        case ServerAction::Statue_Remove:
        case ServerAction::Statue_Upgrade:
        case ServerAction::Worldboss_Result:
        case ServerAction::Get_Ranking:
        case ServerAction::Start_Worldboss:
        case ServerAction::Get_Ranker:
        case ServerAction::Get_Worldboss_Reward:
        case ServerAction::Get_Ranker_Medal:
        case ServerAction::Get_Ranking_Medal:
        case ServerAction::Get_Ranker_Yesterday:
            return W::ResultZero;
        default:
            return W::None;
    }
}

int JSONHelper::DecodeResultCode() const {
    // An absent code reads as 0. So do the answers of Restore_InappBuy, where "result" is an
    // array, and of Change_Native_Login, where it is a boolean; their decoders read the member
    // again with its real type.
    return ReadInt(document, "result");
}

void JSONHelper::Decode(HttpResultData& result) {
    // Tested before the condition, because actions with the condition Always would otherwise be
    // applied under these codes too.
    if (result.resultCode == ResultCode::NoApply24 || result.resultCode == ResultCode::NoApply25) {
        return;
    }
    if (!ConditionHolds(DecodeCondition(result.action), result)) {
        return;
    }
    // An answer that is JSON but not an object has no members: every member
    // reads as missing.
    static const Value kEmptyObject(rapidjson::kObjectType);
    // Both choices are references to const values, so root refers to the parsed document itself
    // and nothing is copied.
    const Value& root = document.IsObject() ? static_cast<const Value&>(document) : kEmptyObject;

    switch (result.action) {
        case ServerAction::Login:
            DecodeUUID(root);
            break;
        case ServerAction::Update_User:
            DecodeUpdateUser(root);
            break;
        case ServerAction::Upgrade_Money_Lv:
            DecodeUpgradeMoneyLV(root);
            break;
        case ServerAction::Upgrade_Touch_Lv:
            DecodeUpgradeClickLV(root);
            break;
        case ServerAction::Stage_Clear:
            DecodeBattleStageClear(root);
            break;
        case ServerAction::Upgrade_Mastery_Lv:
            DecodeUpgradeMastery(root);
            break;
        case ServerAction::Change_Character_Place:
            DecodeChangeCharacterPlace(root);
            break;
        case ServerAction::Skill_Use:
            DecodeSkillUse(root);
            break;
        case ServerAction::Change_Weapon:
            DecodeChangeWeapon(root);
            // DecodeWeapon runs only the weapon part, CalStatWeapon; a change of equipment also
            // needs the full calculation.
            Game().CalStat();
            break;
        case ServerAction::Daily_Quest_Reward:
            DecodeDailyReward(root);
            break;
        case ServerAction::Random_Box_Open:
            DecodeRandomBoxOpen(root);
            break;
        case ServerAction::Get_Postdata:
            DecodePost(root);
            break;
        case ServerAction::Post_Reward:
            // The reward goes in first, then the mail entries of the same answer, read exactly as
            // for Get_Postdata.
            DecodePostReward(root);
            DecodePost(root);
            break;
        case ServerAction::Add_Cash:
            DecodeCashAdd(root);
            break;
        case ServerAction::Add_Character_Stone:
            DecodeCharacterStone(root);
            break;
        case ServerAction::Add_Weapon_Stone:
            DecodeWeaponStone(root);
            break;
        case ServerAction::Upgrade_Character:
            DecodeUpgradeCharacter(root);
            break;
        case ServerAction::Upgrade_Weapon:
            DecodeUpgradeWeapon(root);
            break;
        case ServerAction::Money_Fill:
            DecodeMoneyFill(root);
            break;
        case ServerAction::Exchange_Coin:
            DecodeExchangeCoin(root);
            break;
        case ServerAction::Start_World:
            DecodeStartWorld(root);
            break;
        case ServerAction::World_Clear:
            DecodeStageClear(root);
            break;
        // One decoder serves both, but under different conditions: Get_MineData is always applied,
        // Mine_Data_Update only when it is not a duplicate.
        case ServerAction::Get_MineData:
        case ServerAction::Mine_Data_Update:
            DecodeMine(root);
            break;
        case ServerAction::World_StageFail:
            DecodeStageFail(root);
            break;
        case ServerAction::Mine_Open:
            DecodeMineOpen(root);
            break;
        case ServerAction::Mine_Reward:
            DecodeMineReward(root);
            break;
        case ServerAction::Mine_Place:
            DecodeMinePlace(root);
            break;
        case ServerAction::Wakeup_Character:
            DecodeWakeup(root);
            break;
        case ServerAction::Get_Shop_Data:
            DecodeGetShopData(root);
            break;
        case ServerAction::Reset_Shop_List:
            DecodeResetShop(root);
            break;
        case ServerAction::Purchase_Shop_List:
            DecodePurchaseShopList(root);
            break;
        case ServerAction::Tutorial_Progress:
            DecodeTutoProc(root);
            break;
        case ServerAction::World_Ticket_Use:
            DecodeWorldTicketUse(root);
            break;
        case ServerAction::Buy_Stamina:
            DecodeBuyStamina(root);
            break;
        case ServerAction::Get_World_Data:
            DecodeGetWorldData(root);
            break;
        case ServerAction::Reward_World:
            DecodeRewardWorld(root);
            break;
        case ServerAction::Get_InappOtpKey:
            DecodeInappOtpKey(root);
            break;
        case ServerAction::Reward_InappBuy:
            // The condition for this action is Always, so the codes are separated here. Success
            // stores the granted values. AlreadyGranted reads no member and only has the purchase
            // consumed. With any other code nothing changes, and the purchase stays unconsumed.
            if (result.resultCode == ResultCode::Success) {
                DecodeRewardInapp(root);
            } else if (result.resultCode == ResultCode::AlreadyGranted) {
                codec_links::ConsumePurchase();
            }
            break;
        case ServerAction::Restore_InappBuy:
            DecodeRestoreInapp(root);
            break;
        case ServerAction::Change_Native_Login:
            DecodeChangeNativeLogin(root);
            break;
        case ServerAction::Rebirth:
            DecodeRebirth(root);
            break;
        case ServerAction::Random_Statue_Open:
            DecodeRandomStatueOpen(root);
            break;
        case ServerAction::Statue_Remove:
            DecodeStatueRemove(root);
            break;
        case ServerAction::Statue_Upgrade:
            DecodeStatueUpgrade(root);
            break;
        case ServerAction::Worldboss_Result:
            DecodeWorldbossResult(root);
            break;
        case ServerAction::Get_Ranking:
            DecodeGetRanking(root);
            break;
        case ServerAction::Start_Worldboss:
            DecodeStartWorldboss(root);
            break;
        case ServerAction::Get_Ranker:
            DecodeGetRanker(root);
            break;
        case ServerAction::Get_Worldboss_Reward:
            DecodeGetWorldbossReward(root);
            break;
        case ServerAction::Get_Ranker_Medal:
            DecodeGetRankerMedal(root);
            break;
        case ServerAction::Get_Ranking_Medal:
            DecodeGetRankingMedal(root);
            break;
        case ServerAction::Get_Ranker_Yesterday:
            DecodeGetRankerYester(root);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// Account values

void JSONHelper::DecodeUUID(const Value& root) {
    long long uuid = 0;
    // Without a readable id the current one stays; a plain read would replace it with 0.
    if (IfInt64Text(root, "uuid", uuid)) {
        Game().SetUserUUID(uuid);
    }
}

// The pattern of the small single-value decoders: the setter runs only when the member is present
// and of the right type. An answer can therefore carry just the values that changed, and larger
// decoders can call these one after another without wiping the rest.
void JSONHelper::DecodeMoneyLV(const Value& root) {
    int v = 0;
    if (IfInt(root, "money_lv", v)) {
        Game().SetMoneyLvData(v);
    }
}

void JSONHelper::DecodeUpgradeMoneyLV(const Value& root) {
    DecodeMoneyLV(root);
    int v = 0;
    if (IfInt(root, "max_money_lv", v)) {
        Game().SetMaxMoneyLVData(v);
    }
}

void JSONHelper::DecodeClickLV(const Value& root) {
    int v = 0;
    if (IfInt(root, "click_lv", v)) {
        Game().SetClickLvData(v);
    }
}

// The maximum is stored before the current level, the reverse of DecodeUpgradeMoneyLV. Rebirth
// uses DecodeClickLV alone and so leaves the maximum as it is.
void JSONHelper::DecodeUpgradeClickLV(const Value& root) {
    int v = 0;
    if (IfInt(root, "max_click_lv", v)) {
        Game().SetMaxClickLVData(v);
    }
    DecodeClickLV(root);
}

void JSONHelper::DecodeStageLV(const Value& root) {
    // A plain read, unlike the money and click levels: an answer without stage_lv passes 0 to the
    // setter.
    Game().SetStageLvData(ReadInt(root, "stage_lv"));
}

void JSONHelper::DecodeBattleStageClear(const Value& root) {
    DecodeStageLV(root);
    const int dailyStageClear = ReadInt(root, "daily_stage_clear");
    int v = 0;
    if (IfInt(root, "max_stage_lv", v)) {
        Game().SetMaxStageLVData(v);
    }
    // The first argument selects the daily entry. The decoders here use 7 for skill use, 8 for
    // world stages, 9 for stage clears and 10 for cash; DecodeUpdateUser looks up 1, 2, 4, 5 and 6
    // itself.
    Game().SetDailyData(9, dailyStageClear);
}

void JSONHelper::DecodeSkillUse(const Value& root) {
    Game().SetDailyData(7, ReadInt(root, "daily_skill_use"));
}

void JSONHelper::DecodeStamina(const Value& root) {
    // Amount and time belong together and are both read plainly, so an action that ends here needs
    // both members in its answer. DecodePostReward, which may get the amount alone, does not use
    // this decoder.
    Game().SetStaminaData(ReadInt(root, "stamina"), ReadInt(root, "last_stamina_time"));
}

void JSONHelper::DecodeStartWorld(const Value& root) {
    DecodeStamina(root);
}

void JSONHelper::DecodeStageFail(const Value& root) {
    // A failed world stage changes nothing but the clock; balances and stage records are not read.
    Game().SetCurrentTime(ReadInt(root, "current_time"));
}

void JSONHelper::DecodeCash(const Value& root) {
    int v = 0;
    if (IfInt(root, "cash", v)) {
        Game().SetCashData(v);
    }
}

void JSONHelper::DecodeCoin(const Value& root) {
    int v = 0;
    if (IfInt(root, "coin", v)) {
        Game().SetCoinData(v);
    }
}

void JSONHelper::DecodeStone(const Value& root) {
    int v = 0;
    if (IfInt(root, "stone", v)) {
        Game().SetStoneData(v);
    }
}

void JSONHelper::DecodeTicket(const Value& root) {
    int v = 0;
    if (IfInt(root, "ticket", v)) {
        Game().SetTicketData(v);
    }
}

void JSONHelper::DecodeMoney(const Value& root) {
    int n = 0;
    int u = 0;
    // Both halves must be present. A mantissa stored with a missing unit taken as 0 would turn a
    // large balance into a tiny one, so with half a pair the old balance stays.
    if (IfInt(root, "money:n", n) && IfInt(root, "money:u", u)) {
        Game().SetMoneyData(Number(n, u));
    }
}

void JSONHelper::DecodeRebirthStone(const Value& root) {
    int v = 0;
    if (IfInt(root, "rebirth_stone", v)) {
        Game().SetRebirthStoneData(v);
    }
}

void JSONHelper::DecodeCurrentStageLv(const Value& root) {
    int v = 0;
    // This is a different member from stage_lv, which DecodeStageLV reads. Rebirth decodes both,
    // and each goes to its own setter.
    if (IfInt(root, "progress_stage", v)) {
        Game().SetCurrentStageData(v);
    }
}

void JSONHelper::DecodeRebirthNum(const Value& root) {
    int v = 0;
    if (IfInt(root, "rebirth_num", v)) {
        Game().SetRebirthNumData(v);
    }
}

void JSONHelper::DecodeDailyCash(const Value& root) {
    int v = 0;
    if (IfInt(root, "daily_get_cash", v)) {
        Game().SetDailyData(10, v);
    }
}

void JSONHelper::DecodeCashAdd(const Value& root) {
    DecodeCash(root);
    DecodeDailyCash(root);
}

void JSONHelper::DecodeMoneyFill(const Value& root) {
    DecodeCash(root);
    DecodeMoney(root);
    // Cash and money change only when sent, but this counter is read plainly and falls to 0 when
    // the answer leaves it out.
    Game().SetDailyMoneyFillData(ReadInt(root, "daily_money_fill"));
}

void JSONHelper::DecodeTutoProc(const Value& root) {
    // Both reads are optional, so a tutorial step whose answer carries no balance leaves the
    // player's cash and money as they were.
    DecodeCash(root);
    DecodeMoney(root);
}

void JSONHelper::DecodeUpdateUser(const Value& root) {
    GameData& gd = Game();
    Resource::Account* account = Account();
    // Without an account the whole answer is dropped, including the balances further down that do
    // not go through this pointer.
    if (account == nullptr) {
        return;
    }
    // Lifetime totals (64-bit text) and the day's count of the daily quest
    // that follows each of them.
    auto daily = [&gd, &root](int type, const char* key) {
        // Called only after the matching total was found. A missing daily count is then written as
        // 0, while a quest type without an entry is passed over.
        const int value = ReadInt(root, key);
        if (Resource::Daily_Quest* quest = gd.getRDailyQuestData(type)) {
            quest->data = value;
        }
    };
    // One variable is reused for all the totals. That works because a failed read never reaches
    // the body that would store the value left from the previous member.
    long long total = 0;
    if (IfInt64Text(root, "click", total)) {
        account->click = total;
        daily(1, "daily_click");
    }
    if (IfInt64Text(root, "monster_kill", total)) {
        // Monster and boss kills have a lifetime total only; no daily quest entry is updated from
        // them here.
        account->monster_kill = total;
    }
    if (IfInt64Text(root, "boss_kill", total)) {
        account->boss_kill = total;
    }
    if (IfInt64Text(root, "box_open", total)) {
        account->box_open = total;
        daily(6, "daily_box_open");
    }
    int v = 0;
    // The mantissa alone decides whether the total is replaced. With acc_money:u missing the unit
    // becomes 0, whereas DecodeMoney would then keep the old value.
    if (IfInt(root, "acc_money:n", v)) {
        account->acc_money = Number(v, ReadInt(root, "acc_money:u"));
    }
    if (IfInt64Text(root, "critical_click", total)) {
        account->critical_click = total;
        daily(2, "daily_critical_click");
    }
    if (IfInt64Text(root, "goblin_kill", total)) {
        account->goblin_kill = total;
        daily(4, "daily_goblin_kill");
    }
    if (IfInt64Text(root, "fairy_kill", total)) {
        account->fairy_kill = total;
        daily(5, "daily_fairy_kill");
    }
    if (IfInt(root, "boss", v)) {
        gd.boss = v;
    }
    // The alarm is checked only when the flag really changes, and after the new value is stored.
    // Repeating the same value in later updates does not trigger the check again.
    if (IfInt(root, "isreward", v) && v != account->isreward) {
        account->isreward = v;
        gd.CheckWorldbossRewardAlarm();
    }
    DecodeMoney(root);
    DecodeCoin(root);
    DecodeCash(root);
    DecodeTicket(root);
    DecodeStone(root);
    // These two are read plainly, so every user update has to carry them or they are passed on as
    // 0.
    gd.SetUpdateUserData(ReadInt(root, "post_num"), ReadInt(root, "update_time"));
}

// ---------------------------------------------------------------------------
// Heroes, weapons, stones, masteries, statues

void JSONHelper::DecodeCharacterStone(const Value& root) {
    const Value* list = IfArray(root, "character_stone");
    if (list == nullptr) {
        return;
    }
    // Only the heroes listed are set. One that is missing from the list is not set to zero here,
    // unlike the masteries in DecodeMastery.
    for (const Value& e : list->GetArray()) {
        // The readers return 0 for a value that is not an object, so without this test a stray
        // number in the array would be stored as hero index 0 with count 0.
        if (e.IsObject()) {
            Game().SetCharacterStoneData(ReadInt(e, "share:character:index"), ReadInt(e, "num"));
        }
    }
}

void JSONHelper::DecodeWeaponStone(const Value& root) {
    const Value* list = IfArray(root, "weapon_stone");
    if (list == nullptr) {
        return;
    }
    // Works like the hero stones: a weapon that is not listed is left alone, and an answer without
    // the list changes nothing.
    for (const Value& e : list->GetArray()) {
        if (e.IsObject()) {
            Game().SetWeaponStoneData(ReadInt(e, "share:weapon:index"), ReadInt(e, "num"));
        }
    }
}

void JSONHelper::DecodeCharacter(const Value& root) {
    const Value* list = IfArray(root, "character");
    // Returning here also skips the recalculation below, so a caller that needs fresh stats in any
    // case must run CalStat itself, as DecodeWakeup does.
    if (list == nullptr) {
        return;
    }
    GameData& gd = Game();
    for (const Value& e : list->GetArray()) {
        if (e.IsObject()) {
            // An entry has two indexes of different types: "index" is a 64-bit id sent as text,
            // "share:character:index" a 32-bit number. Reading either with the other's reader
            // would give 0.
            gd.SetCharacterData(ReadInt64Text(e, "index"), ReadInt(e, "share:character:index"),
                                ReadInt(e, "grade"), ReadInt(e, "place"), ReadInt(e, "pos"),
                                ReadInt(e, "skill_end_time"), ReadInt(e, "wakeup"));
        }
    }
    // Run once after the loop, so that the party, the stats and the achievements are worked out
    // from the complete list and not from a half-updated one.
    gd.ResetCharacter();
    gd.ResetParty();
    gd.CalStat();
    gd.CheckAchievement();
}

void JSONHelper::DecodeChangeCharacterPlace(const Value& root) {
    DecodeCharacter(root);
}

void JSONHelper::DecodeUpgradeCharacter(const Value& root) {
    DecodeCharacter(root);
    DecodeCharacterStone(root);
}

void JSONHelper::DecodeWeapon(const Value& root) {
    GameData& gd = Game();
    if (const Value* list = IfArray(root, "weapon")) {
        for (const Value& e : list->GetArray()) {
            if (e.IsObject()) {
                gd.SetWeaponData(ReadInt64Text(e, "index"), ReadInt(e, "share:weapon:index"),
                                 ReadInt(e, "equip_character"), ReadInt(e, "grade"));
            }
        }
    }
    // Unlike DecodeCharacter, this part also runs when the answer has no weapon list, so each
    // action that includes this decoder pays for it.
    gd.ResetWeapon();
    gd.CalStatWeapon();
    gd.CheckAchievement();
}

void JSONHelper::DecodeChangeWeapon(const Value& root) {
    DecodeWeapon(root);
}

void JSONHelper::DecodeUpgradeWeapon(const Value& root) {
    DecodeWeapon(root);
    DecodeWeaponStone(root);
}

void JSONHelper::DecodeExchangeCoin(const Value& root) {
    // Coin and both stone lists are optional, so an exchange that touches only one kind of stone
    // leaves the other kind alone.
    DecodeCoin(root);
    DecodeCharacterStone(root);
    DecodeWeaponStone(root);
}

void JSONHelper::DecodeWakeup(const Value& root) {
    DecodeCharacter(root);
    DecodeStone(root);
    // DecodeCharacter recalculates only when a character list came with the answer; this call
    // covers the answer without one.
    Game().CalStat();
}

void JSONHelper::DecodeMastery(const Value& root) {
    GameData& gd = Game();
    // Remembers which shared indexes the answer named, so that the second loop can find the ones
    // it left out. Without a mastery list the set stays empty, and every known mastery is then set
    // to level 0.
    std::set<int> listed;
    if (const Value* list = IfArray(root, "mastery")) {
        for (const Value& e : list->GetArray()) {
            if (e.IsObject()) {
                const int index = ReadInt(e, "share:mastery:index");
                gd.SetMasteryData(ReadInt64Text(e, "index"), index, ReadInt(e, "lv"));
                listed.insert(index);
            }
        }
    }
    // The answer lists every mastery the player still has; the others are gone.
    for (const auto& entry : gd.resourceData.masteries) {
        // With masteries 1, 2 and 3 known and 1 and 3 listed, 2 is set to id 0 and level 0. The
        // loop walks the game data's own container, so SetMasteryData must not erase entries from
        // it while this runs.
        if (listed.count(entry.first) == 0) {
            gd.SetMasteryData(0, entry.first, 0);
        }
    }
}

void JSONHelper::DecodeUpgradeMastery(const Value& root) {
    DecodeMastery(root);
    Game().SetMasteryUpgradeNum(ReadInt(root, "mastery_upgrade"),
                                ReadInt(root, "daily_mastery_upgrade"));
    // DecodeMastery stores levels without recalculating, so its callers see to the stats. Here
    // that is done directly.
    Game().CalStat();
}

void JSONHelper::DecodeRebirth(const Value& root) {
    // This step and the next come before any member is read. Once the decoders below have stored
    // the new balances, the state from before the rebirth is gone.
    codec_links::CollectBattleCoins();
    Game().InitUpdateMoney();
    DecodeCash(root);
    DecodeMoney(root);
    DecodeStageLV(root);
    DecodeCurrentStageLv(root);
    // Must come before DecodeCharacter: the mastery decoder does not recalculate, and the CalStat
    // inside DecodeCharacter then already counts the new mastery levels.
    DecodeMastery(root);
    DecodeCharacter(root);
    DecodeClickLV(root);
    DecodeRebirthStone(root);
    DecodeRebirthNum(root);
}

void JSONHelper::DecodeStatue(const Value& root) {
    GameData& gd = Game();
    // The same two passes as for masteries: first the statues in the answer, then those that are
    // known but not listed. The last argument of SetStatueData tells the two cases apart.
    std::set<int> listed;
    if (const Value* list = IfArray(root, "statue")) {
        for (const Value& e : list->GetArray()) {
            if (e.IsObject()) {
                const int index = ReadInt(e, "share:statue:index");
                gd.SetStatueData(ReadInt64Text(e, "index"), index, ReadInt(e, "lv"), true);
                listed.insert(index);
            }
        }
    }
    // The answer lists every statue the player still has.
    for (const auto& entry : gd.resourceData.statues) {
        // This is also how a removed statue leaves the state. The answer to Statue_Remove simply
        // no longer lists it, and it is set here to id 0, level 0 and false.
        if (listed.count(entry.first) == 0) {
            gd.SetStatueData(0, entry.first, 0, false);
        }
    }
    // Run after both passes and also without a statue list, since the second pass may have changed
    // entries even then. The statue data is calculated before the stats.
    gd.ResetStatue();
    gd.CalStatueDataAll();
    gd.CalStatStatue();
}

void JSONHelper::DecodeRandomStatueOpen(const Value& root) {
    int v = 0;
    // This index stands at the top level of the answer and is separate from the indexes of the
    // same name inside the statue list. If it is missing, SetRandomStatueData is not called, but
    // the list is still decoded.
    if (IfInt(root, "share:statue:index", v)) {
        Game().SetRandomStatueData(v);
    }
    DecodeRebirthStone(root);
    DecodeStatue(root);
}

void JSONHelper::DecodeStatueRemove(const Value& root) {
    DecodeStatue(root);
    DecodeRebirthStone(root);
    DecodeCash(root);
}

void JSONHelper::DecodeStatueUpgrade(const Value& root) {
    DecodeStatue(root);
    DecodeRebirthStone(root);
}

// ---------------------------------------------------------------------------
// Boxes, mail, shops, quests

void JSONHelper::DecodeRandomBoxOpen(const Value& root) {
    // Each kind of content a box can hold has its own optional decoder, so all of them are run and
    // those without a member in the answer store nothing.
    DecodeMoney(root);
    DecodeCash(root);
    DecodeCharacterStone(root);
    DecodeCharacter(root);
    DecodeWeapon(root);
    DecodeWeaponStone(root);
    DecodeCoin(root);
    DecodeTicket(root);
    // These three are read plainly and count as 0 when missing; the two account values after them
    // change only when the answer sends them.
    Game().SetRandomboxData(ReadInt(root, "type"), ReadInt(root, "data"), ReadInt(root, "num"));
    int v = 0;
    if (IfInt(root, "daily_open_rbox", v)) {
        SetAccountInt(&Resource::Account::daily_open_rbox, v);
    }
    if (IfInt(root, "ad_rbox_open_time", v)) {
        SetAccountInt(&Resource::Account::ad_rbox_open_time, v);
    }
}

void JSONHelper::DecodePost(const Value& root) {
    const Value* list = IfArray(root, "post");
    if (list == nullptr) {
        return;
    }
    // Nothing is cleared first and repeats are not filtered here: each object in the list is
    // passed to AddPostData, whether or not it came in an earlier answer.
    for (const Value& e : list->GetArray()) {
        if (e.IsObject()) {
            Game().AddPostData(ReadInt64Text(e, "index"), ReadText(e, "reward_explain"),
                               ReadInt(e, "reward_type"), ReadText(e, "sender"), ReadInt(e, "data"),
                               ReadInt(e, "register_date"), ReadInt(e, "number"));
        }
    }
}

void JSONHelper::DecodePostReward(const Value& root) {
    DecodeCash(root);
    DecodeDailyCash(root);
    DecodeCharacter(root);
    DecodeCharacterStone(root);
    DecodeWeapon(root);
    DecodeWeaponStone(root);
    DecodeStone(root);
    DecodeTicket(root);
    int stamina = 0;
    // Only the amount is set. DecodeStamina would also read last_stamina_time and, when a mail
    // reward does not send it, overwrite the stored time with 0.
    if (IfInt(root, "stamina", stamina)) {
        Game().SetStaminaData(stamina);
    }
    DecodeCoin(root);
}

void JSONHelper::DecodeShopList(const Value& root) {
    const Value* list = IfArray(root, "shop_list");
    if (list == nullptr) {
        return;
    }
    GameData& gd = Game();
    // Cleared only once the list is known to be an array. An empty list therefore empties the
    // shop, while an answer without a list keeps the old goods. Without the clearing, goods from
    // the previous list would stay beside the new ones.
    gd.ClearShopListData();
    for (const Value& e : list->GetArray()) {
        if (e.IsObject()) {
            gd.AddShopListData(ReadInt64Text(e, "index"), ReadInt(e, "shop_type"),
                               ReadInt(e, "goods_type"), ReadInt(e, "data"), ReadInt(e, "num"),
                               ReadInt(e, "price"), IsTrue(e, "is_purchase"));
        }
    }
}

void JSONHelper::DecodePurchaseShopList(const Value& root) {
    // The list is replaced as a whole, so the is_purchase mark of each item comes from the answer
    // and is not set locally. The balances that follow are optional.
    DecodeShopList(root);
    DecodeCharacterStone(root);
    DecodeWeaponStone(root);
    DecodeStone(root);
    DecodeTicket(root);
    DecodeCash(root);
    DecodeCoin(root);
}

void JSONHelper::DecodeGetShopData(const Value& root) {
    DecodeShopList(root);
    // All four account values are read plainly, so a missing one becomes 0. DecodeResetShop and
    // DecodeRandomBoxOpen treat the same members as optional, because their answers may carry only
    // some of them.
    SetAccountInt(&Resource::Account::daily_reset_coin_shop,
                  ReadInt(root, "daily_reset_coin_shop"));
    SetAccountInt(&Resource::Account::daily_reset_fairy_shop,
                  ReadInt(root, "daily_reset_fairy_shop"));
    SetAccountInt(&Resource::Account::daily_open_rbox, ReadInt(root, "daily_open_rbox"));
    SetAccountInt(&Resource::Account::ad_rbox_open_time, ReadInt(root, "ad_rbox_open_time"));
}

void JSONHelper::DecodeResetShop(const Value& root) {
    // The fairy shop and the coin shop have separate counters. An answer that sends just one of
    // them leaves the other as it was.
    int v = 0;
    if (IfInt(root, "daily_reset_fairy_shop", v)) {
        SetAccountInt(&Resource::Account::daily_reset_fairy_shop, v);
    }
    if (IfInt(root, "daily_reset_coin_shop", v)) {
        SetAccountInt(&Resource::Account::daily_reset_coin_shop, v);
    }
    DecodeCash(root);
    DecodeShopList(root);
}

void JSONHelper::DecodeDailyReward(const Value& root) {
    DecodeCash(root);
    if (const Value* list = IfArray(root, "daily_quest")) {
        GameData& gd = Game();
        for (const Value& e : list->GetArray()) {
            if (e.IsObject()) {
                gd.SetDailyRewardData(ReadInt(e, "type"), IsTrue(e, "is_reward"));
            }
        }
        // Done after the loop, when all the reward marks are in place, and only if the answer had
        // a quest list. DecodeDailyCash runs in either case.
        gd.CheckDailyQuestAlarm();
        gd.CalStatDaily();
    }
    DecodeDailyCash(root);
}

// ---------------------------------------------------------------------------
// World stages and stamina

void JSONHelper::DecodeWorldRewardData(const Value& root) {
    const Value* list = IfArray(root, "world_reward");
    if (list == nullptr) {
        return;
    }
    GameData& gd = Game();
    // As with the shop list, the old entries go only when a new array has arrived. An area missing
    // from that array has no entry from this answer.
    gd.ClearWorldRewardData();
    for (const Value& e : list->GetArray()) {
        if (e.IsObject()) {
            gd.SetWorldRewardData(ReadInt(e, "area"), ReadInt(e, "reward_num"));
        }
    }
    // Follows the loop, so it works on the complete set of areas.
    gd.DependWorldRewardData();
}

void JSONHelper::DecodeRewardWorld(const Value& root) {
    DecodeWorldRewardData(root);
    DecodeCharacterStone(root);
    DecodeWeaponStone(root);
    DecodeCash(root);
}

void JSONHelper::DecodeBuyStamina(const Value& root) {
    DecodeStamina(root);
    DecodeCash(root);
    SetAccountInt(&Resource::Account::daily_stamina_buy, ReadInt(root, "daily_stamina_buy"));
}

void JSONHelper::DecodeGetWorldData(const Value& root) {
    DecodeWorldRewardData(root);
    // A plain read, here and in DecodeBuyStamina: a missing daily_stamina_buy sets the day's count
    // to 0.
    SetAccountInt(&Resource::Account::daily_stamina_buy, ReadInt(root, "daily_stamina_buy"));
}

// Belongs to the action World_Clear, despite the name. The action Stage_Clear is handled by
// DecodeBattleStageClear.
void JSONHelper::DecodeStageClear(const Value& root) {
    GameData& gd = Game();
    DecodeCoin(root);
    DecodeCharacter(root);
    DecodeCharacterStone(root);
    DecodeWeaponStone(root);
    if (const Value* list = IfArray(root, "world_stage")) {
        for (const Value& e : list->GetArray()) {
            if (e.IsObject()) {
                gd.SetWorldStageData(ReadInt(e, "area"), ReadInt(e, "stage"), ReadInt(e, "num"));
            }
        }
        // Needs all the listed stages in place, so it follows the loop. Without a world_stage list
        // there is nothing new to calculate from.
        gd.CalWorldStageLv();
    }
    DecodeMoney(root);
    gd.SetDailyData(8, ReadInt(root, "daily_world"));
    gd.SetCurrentTime(ReadInt(root, "current_time"));
}

// Takes the same rewards as DecodeStageClear, plus the ticket and the stamina that such an answer
// can change. It reads no world_stage list and no current_time, so stage records and clock stay as
// they are.
void JSONHelper::DecodeWorldTicketUse(const Value& root) {
    DecodeCoin(root);
    DecodeCharacter(root);
    DecodeCharacterStone(root);
    DecodeWeaponStone(root);
    DecodeMoney(root);
    DecodeTicket(root);
    DecodeStamina(root);
    Game().SetDailyData(8, ReadInt(root, "daily_world"));
}

// ---------------------------------------------------------------------------
// Mines

void JSONHelper::DecodeMine(const Value& root) {
    GameData& gd = Game();
    if (const Value* list = IfArray(root, "mine")) {
        for (const Value& e : list->GetArray()) {
            if (e.IsObject()) {
                // The hit points and the dps each come as a mantissa and unit pair; a half that is
                // missing counts as 0.
                gd.SetMineData(ReadInt64Text(e, "index"), ReadInt(e, "share:mine:index"),
                               ReadInt(e, "lv"), ReadInt(e, "update_time"),
                               ReadInt(e, "reward_data"), ReadNumber(e, "dps:n", "dps:u"),
                               ReadNumber(e, "hp:n", "hp:u"));
            }
        }
        // Only a mine list leads to a new party setup; an answer that carries just the time skips
        // it.
        gd.ResetParty();
    }
    int v = 0;
    if (IfInt(root, "current_time", v)) {
        gd.SetCurrentTime(v);
    }
    // Runs last and in every case, after the mines and the clock were stored, so that it works on
    // both new values even if only one of them was sent.
    gd.DependMineData();
}

void JSONHelper::DecodeMinePlace(const Value& root) {
    // Heroes first, then mines. Each of the two decoders calls ResetParty after its own list, so
    // the later call sees both changes. DecodeMineOpen uses the opposite order with the same
    // effect.
    DecodeCharacter(root);
    DecodeMine(root);
}

void JSONHelper::DecodeMineReward(const Value& root) {
    DecodeCash(root);
    DecodeCoin(root);
    DecodeMine(root);
    DecodeDailyCash(root);
}

void JSONHelper::DecodeMineOpen(const Value& root) {
    DecodeMoney(root);
    DecodeMine(root);
    DecodeCharacter(root);
}

// ---------------------------------------------------------------------------
// Raid

void JSONHelper::DecodeStartWorldboss(const Value& root) {
    int v = 0;
    if (IfInt(root, "daily_worldboss", v)) {
        SetAccountInt(&Resource::Account::daily_worldboss, v);
    }
    // The member and the field have different names: statistic_worldboss from the answer is kept
    // as worldboss_try in the account.
    if (IfInt(root, "statistic_worldboss", v)) {
        SetAccountInt(&Resource::Account::worldboss_try, v);
    }
    if (IfInt(root, "current_time", v)) {
        // The time goes to SetWorldbossTime here, not to SetCurrentTime as in
        // DecodeWorldbossResult.
        Game().SetWorldbossTime(v);
    }
    DecodeCash(root);
}

void JSONHelper::DecodeMedal(const Value& root) {
    long long medal = 0;
    if (IfInt64Text(root, "medal", medal)) {
        if (Resource::Account* account = Account()) {
            account->medal = medal;
        }
    }
    // Called even when no medal was sent or no account is loaded.
    Game().CheckWorldboss();
}

void JSONHelper::DecodeGetWorldbossReward(const Value& root) {
    GameData& gd = Game();
    int v = 0;
    if (IfInt(root, "reward_type", v)) {
        gd.worldbossRewardType = v;
    }
    if (IfInt(root, "reward_data", v)) {
        gd.worldbossRewardData = v;
    }
    DecodeMedal(root);
    // The flag is not taken from the answer. This decoder runs only on success, so the reward has
    // been collected and the flag is cleared here.
    SetAccountInt(&Resource::Account::isreward, 0);
}

void JSONHelper::DecodeGetRanking(const Value& root) {
    Resource::Account* account = Account();
    if (account == nullptr) {
        return;
    }
    long long packed = 0;
    if (IfInt64Text(root, "damage", packed)) {
        // The damage arrives packed in one integer, as text: "20000005" becomes mantissa 5 with
        // unit 2.
        account->rankingDamage = UnpackDamage(packed);
    }
    int v = 0;
    if (IfInt(root, "ranking", v)) {
        account->ranking = v;
    }
    float grade = 0.0f;
    if (IfFloat(root, "ranking_grade", grade)) {
        // The value is scaled on storing, so 0.125 from the server is kept as 12.5. Code that
        // reads the field must not multiply again.
        account->ranking_grade = grade * 100.0f;
    }
}

void JSONHelper::DecodeWorldbossResult(const Value& root) {
    int v = 0;
    // The clock is set before DecodeGetRanking, which returns at once when there is no account; in
    // this order the time is taken over regardless.
    if (IfInt(root, "current_time", v)) {
        Game().SetCurrentTime(v);
    }
    DecodeGetRanking(root);
}

void JSONHelper::DecodeGetRankingMedal(const Value& root) {
    // Reads the same ranking members as DecodeGetRanking but writes to the separate medalRanking
    // fields, so the two rankings do not overwrite each other. The medal count goes to
    // medalRankingMedal; account->medal is set by DecodeMedal.
    Resource::Account* account = Account();
    if (account == nullptr) {
        return;
    }
    long long medal = 0;
    if (IfInt64Text(root, "medal", medal)) {
        account->medalRankingMedal = Int64ToNumber(medal);
    }
    int v = 0;
    if (IfInt(root, "ranking", v)) {
        account->medalRanking = v;
    }
    float grade = 0.0f;
    if (IfFloat(root, "ranking_grade", grade)) {
        account->medalRankingGrade = grade * 100.0f;
    }
}

namespace {

// One ranking list: places 1, 2, ... in array order.
template <typename Store>
void ReadRankers(const Value& root, const char* key, const char* scoreKey, bool packed,
                 Store store) {
    const Value* list = IfArray(root, key);
    // Without a list the store function is never called, so the ranking held so far stays.
    if (list == nullptr) {
        return;
    }
    int place = 0;
    for (const Value& e : list->GetArray()) {
        // Counted before the type test, so a broken entry uses up its place and the following ones
        // keep their true rank. In a list of an object, a number and an object, the stored places
        // are 1 and 3.
        ++place;
        if (!e.IsObject()) {
            continue;
        }
        const long long score = ReadInt64Text(e, scoreKey);
        // The packed flag decides how the same integer is understood: 20000005 is mantissa 5 with
        // unit 2 for a damage list, but simply 20000005 for a medal list.
        store(place, ReadText(e, "nickname"), ReadInt(e, "try_count"),
              packed ? UnpackDamage(score) : Int64ToNumber(score));
    }
}

}  // namespace

void JSONHelper::DecodeGetRanker(const Value& root) {
    ReadRankers(root, "get_ranker", "damage", true,
                [](int place, const std::string& name, int tries, Number damage) {
                    Game().SetTodayRanker(place, name, tries, damage);
                });
}

void JSONHelper::DecodeGetRankerMedal(const Value& root) {
    // Shares the list name get_ranker with DecodeGetRanker. The action decides which of the two
    // runs, and they differ in the score member, its packing and the table they fill.
    ReadRankers(root, "get_ranker", "medal", false,
                [](int place, const std::string& name, int tries, Number medal) {
                    Game().SetMedalRanker(place, name, tries, medal);
                });
}

void JSONHelper::DecodeGetRankerYester(const Value& root) {
    ReadRankers(root, "get_ranker_yesterday", "damage", true,
                [](int place, const std::string& name, int tries, Number damage) {
                    Game().SetYesterRanker(place, name, tries, damage);
                });
}

// ---------------------------------------------------------------------------
// Purchases and sign-in

void JSONHelper::DecodeInappOtpKey(const Value& root) {
    std::string otp;
    // This decoder runs for any result code, so the presence of the key decides: an answer without
    // otp does not open the store.
    if (IfText(root, "otp", otp)) {
        codec_links::BuyWithKey(otp);
    }
}

void JSONHelper::DecodeRewardInapp(const Value& root) {
    // Also the last step of DecodeRestoreInapp. All the members are optional, so a restore that
    // granted nothing changes nothing here.
    DecodeCash(root);
    DecodeTicket(root);
    GameData& gd = Game();
    int v = 0;
    if (IfInt(root, "monthly_remain_day", v)) {
        gd.SetMontylyRemainDay(v);
    }
    if (IfInt(root, "purchase", v)) {
        gd.SetPurchaseData(v);
    }
    std::string pid;
    if (IfText(root, "popup_pid", pid)) {
        gd.SetPopupPurchaseData(pid);
    }
}

void JSONHelper::DecodeRestoreInapp(const Value& root) {
    // In this answer "result" is a list with one entry per receipt, and each entry has a boolean
    // of its own under the same name.
    if (const Value* list = IfArray(root, "result")) {
        for (const Value& e : list->GetArray()) {
            // A receipt the server did not confirm with true is skipped and so stays unconsumed in
            // the store.
            if (!e.IsObject() || !IsTrue(e, "result")) {
                continue;
            }
            // The receipt travels with "$" for each of its double quotes.
            std::string receipt = ReadText(e, "receipt");
            // For example, {$id$:7} becomes {"id":7}. The quotes must be back before the receipt
            // goes to the store.
            for (char& c : receipt) {
                if (c == '$') {
                    c = '"';
                }
            }
            codec_links::ConsumeReceipt(receipt);
        }
    }
    // Runs once after all the receipts, and also when the list is missing, because the balances
    // stand beside the list and not inside its entries.
    DecodeRewardInapp(root);
}

void JSONHelper::DecodeChangeNativeLogin(const Value& root) {
    // The action is decoded for any result code, so a failure answer or one without this member
    // also ends in the second branch. Only a literal true saves the login data.
    if (IsTrue(root, "result")) {
        Document::getInstance()->SaveNativeLoginData();
    } else {
        codec_links::ShowNativeLoginExist();
    }
}
