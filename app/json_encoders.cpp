// Request encoders: the JSON object of every action, members in the order the
// game server reads them, from the payload and the game state of the moment
// the request leaves the queue.
#include <cstddef>

#include "app/document.h"
#include "app/json_helper.h"
#include "core/game_data.h"
#include "engine/log.h"

namespace {

// Where an int member of a request comes from.
constexpr int kPendingMoney = -1;  // "money:n", "money:u": the money not yet reported

// One JSON member of an IntAction. For kPendingMoney the key only marks the slot as used:
// EncodeInts then writes the fixed pair "money:n" and "money:u" instead of the key.
struct Member {
    const char* key;
    int source;  // payload position, or kPendingMoney
};

// When an action that carries the pending money folds it into the account.
enum class Fold {
    // The encoder leaves the account alone, even if the request carries a money pair from the
    // payload, as World_Ticket_Use does.
    None,
    Before,  // the money sent is the payload's; the pending money is folded first
    After,   // the pending money is sent, then folded
};

// The actions whose object is "uuid" and ints: from the payload by position,
// or the pending money.
struct IntAction {
    int action;
    // Has to be at least the highest payload position in `members` plus one: Upgrade_Touch_Lv
    // reads positions 0, 1 and 2, so it needs 3. Encode tests this number once, and EncodeInts
    // then indexes the payload without a check.
    size_t needed;  // payload ints the members read
    Fold fold;
    // Written in this order after "uuid". Slots without an initializer have a null key, which ends
    // the list; an entry that fills all 7 needs no end mark.
    Member members[7];
};

// clang-format off
constexpr IntAction kIntActions[] = {
    {ServerAction::Upgrade_Money_Lv, 0, Fold::After, {{"money", kPendingMoney}}},
    {ServerAction::Upgrade_Touch_Lv, 3, Fold::After,
     {{"lv", 0}, {"money", kPendingMoney}, {"price:n", 1}, {"price:u", 2}}},
    {ServerAction::Change_Cur_Stage, 1, Fold::None, {{"stage", 0}}},
    {ServerAction::Upgrade_Mastery_Lv, 4, Fold::After,
     {{"share:mastery:index", 0}, {"lv", 1}, {"money", kPendingMoney}, {"price:n", 2},
      {"price:u", 3}}},
    {ServerAction::Change_Character_Place, 3, Fold::None,
     {{"share:character:index", 0}, {"place", 1}, {"pos", 2}}},
    {ServerAction::Skill_Use, 1, Fold::None, {{"share:character:index", 0}}},
    {ServerAction::Change_Weapon, 2, Fold::None,
     {{"share:character:index", 1}, {"share:weapon:index", 0}}},
    {ServerAction::Daily_Quest_Reward, 1, Fold::None, {{"type", 0}}},
    {ServerAction::Random_Box_Open, 1, Fold::After, {{"type", 0}, {"money", kPendingMoney}}},
    {ServerAction::Add_Character_Stone, 2, Fold::None, {{"index", 0}, {"num", 1}}},
    {ServerAction::Add_Weapon_Stone, 2, Fold::None, {{"index", 0}, {"num", 1}}},
    {ServerAction::Upgrade_Character, 1, Fold::None, {{"index", 0}}},
    {ServerAction::Upgrade_Weapon, 1, Fold::None, {{"index", 0}}},
    {ServerAction::Exchange_Coin, 2, Fold::None, {{"type", 0}, {"index", 1}}},
    {ServerAction::Start_World, 2, Fold::None, {{"area", 0}, {"stage", 1}}},
    {ServerAction::World_Clear, 6, Fold::Before,
     {{"area", 0}, {"stage", 1}, {"is_reward", 2}, {"grade", 3}, {"money:n", 4},
      {"money:u", 5}}},
    {ServerAction::World_StageFail, 2, Fold::None, {{"area", 0}, {"stage", 1}}},
    {ServerAction::Mine_Open, 1, Fold::After,
     {{"share:mine:index", 0}, {"money", kPendingMoney}}},
    {ServerAction::Mine_Reward, 1, Fold::None, {{"share:mine:index", 0}}},
    {ServerAction::Wakeup_Character, 1, Fold::None, {{"index", 0}}},
    {ServerAction::Reset_Shop_List, 1, Fold::None, {{"shop_type", 0}}},
    {ServerAction::Tutorial_Progress, 1, Fold::None, {{"progress", 0}}},
    {ServerAction::World_Ticket_Use, 5, Fold::None,
     {{"area", 0}, {"stage", 1}, {"is_reward", 2}, {"money:n", 3}, {"money:u", 4}}},
    {ServerAction::Reward_World, 1, Fold::None, {{"area", 0}}},
    {ServerAction::Rebirth, 1, Fold::None, {{"type", 0}}},
    {ServerAction::Statue_Remove, 1, Fold::None, {{"share:statue:index", 0}}},
    {ServerAction::Statue_Upgrade, 1, Fold::None, {{"share:statue:index", 0}}},
    {ServerAction::Worldboss_Result, 1, Fold::None, {{"damage", 0}}},
};
// clang-format on

const IntAction* FindIntAction(int action) {
    for (const IntAction& entry : kIntActions) {
        if (entry.action == action) {
            return &entry;
        }
    }
    // Null sends Encode on to the text table and then to its switch.
    return nullptr;
}

// Texts: the members of each action, all from the payload in order.
struct TextAction {
    int action;
    // A slot left out is null. Keys must fill the array from the front, because EncodeTexts pairs
    // key i with text i for the first KeyCount slots.
    const char* keys[2];
};

constexpr TextAction kTextActions[] = {
    {ServerAction::Get_InappOtpKey, {"pid"}},
    {ServerAction::Change_Native_Login, {"id", "name"}},
    {ServerAction::Change_NickName, {"nickname"}},
};

// Also the number of payload texts the action needs: 2 for Change_Native_Login, 1 for
// Get_InappOtpKey.
size_t KeyCount(const TextAction& entry) {
    size_t n = 0;
    for (const char* key : entry.keys) {
        if (key != nullptr) {
            ++n;
        }
    }
    return n;
}

// A request whose payload cannot give what its members read is not sent.
bool Refuse(int action, const char* what, size_t have, size_t needed) {
    eng::Log("JSON -- request(%d) refused: payload has %zu %s, needs %zu", action, have, what,
             needed);
    // The constant false lets Encode log the refusal and leave in a single return statement.
    return false;
}

// For ints that are optional: a null payload and an empty list both mean the member is left out,
// not that the request is refused.
bool HasInts(const HttpPayload* payload) {
    return payload != nullptr && !payload->ints.empty();
}

}  // namespace

// Looks the action up in the int table, then the text table, then the switch; the first match
// encodes it. Each payload check comes before its encoder is called, so a refused request has
// neither folded money nor reset counters, and its body stays empty.
bool JSONHelper::Encode(HttpRequestData& request) {
    const int action = request.action;
    HttpPayload* payload = request.payload.get();
    // A null payload counts as empty, so the size checks below also guard the dereferences that
    // follow them.
    const size_t ints = payload ? payload->ints.size() : 0;
    const size_t texts = payload ? payload->texts.size() : 0;
    request.body.clear();

    if (const IntAction* entry = FindIntAction(action)) {
        // Only a lower bound: surplus ints are ignored. Upgrade_Money_Lv needs 0, so it passes
        // with a null payload, which is why EncodeInts takes a pointer.
        if (ints < entry->needed) {
            return Refuse(action, "ints", ints, entry->needed);
        }
        request.body = EncodeInts(action, payload);
        return true;
    }
    for (const TextAction& entry : kTextActions) {
        if (entry.action == action) {
            if (texts < KeyCount(entry)) {
                return Refuse(action, "texts", texts, KeyCount(entry));
            }
            // Every text entry has at least one key, so passing the check above proves that the
            // payload is not null.
            request.body = EncodeTexts(action, *payload);
            return true;
        }
    }

    switch (action) {
        case ServerAction::Version_Check:
        case ServerAction::Get_Eventdata:
            return true;  // the form's data part stays empty
        case ServerAction::Login:
            request.body = EncodeLogin();
            return true;
        case ServerAction::Get_Userdata:
        case ServerAction::Money_Fill:
        case ServerAction::Random_Statue_Open:
        case ServerAction::Get_Ranking:
        case ServerAction::Get_Ranker:
        case ServerAction::Get_Worldboss_Reward:
        case ServerAction::Get_Ranker_Medal:
        case ServerAction::Get_Ranking_Medal:
        case ServerAction::Get_Ranker_Yesterday:
            request.body = EncodeUUID();
            return true;
        case ServerAction::Stage_Clear:
        case ServerAction::Get_Postdata:
        case ServerAction::Add_Cash:
        case ServerAction::Get_MineData:
        case ServerAction::Fairy_Shop_Open:
        case ServerAction::Get_Shop_Data:
        case ServerAction::Buy_Stamina:
        case ServerAction::Get_World_Data:
            // No size check: the cash value is optional, and without it the object holds just
            // "uuid".
            request.body = EncodeUUIDCash(payload);
            return true;
        case ServerAction::Update_User:
            request.body = EncodeUpdateUser();
            return true;
        case ServerAction::Get_Resource_List:
            if (ints < 1) {
                return Refuse(action, "ints", ints, 1);
            }
            request.body = EncodeResourceList(*payload);
            return true;
        case ServerAction::Post_Reward:
        case ServerAction::Purchase_Shop_List: {
            const size_t ids = payload ? payload->ids.size() : 0;
            if (ids < 1) {
                return Refuse(action, "ids", ids, 1);
            }
            request.body = EncodeRecordId(*payload);
            return true;
        }
        case ServerAction::Mine_Data_Update:
            // Passed without a check and not const: the encoder copes with null and empties the
            // list of mines once it is written.
            request.body = EncodeMineUpdate(payload);
            return true;
        case ServerAction::Mine_Place:
            // The six ints are the fixed members; further ones are optional character pairs.
            if (ints < 6) {
                return Refuse(action, "ints", ints, 6);
            }
            request.body = EncodeMinePlace(*payload);
            return true;
        case ServerAction::Event_Push_OnOff:
        case ServerAction::Start_Worldboss: {
            const size_t flags = payload ? payload->flags.size() : 0;
            if (flags < 1) {
                return Refuse(action, "flags", flags, 1);
            }
            // Both actions send a single flag and differ only in the name of its member.
            request.body =
                EncodeFlag(action == ServerAction::Event_Push_OnOff ? "is_on" : "type", *payload);
            return true;
        }
        case ServerAction::Reward_InappBuy:
            if (texts < 4) {
                return Refuse(action, "texts", texts, 4);
            }
            request.body = EncodeRewardInapp(*payload);
            return true;
        case ServerAction::Restore_InappBuy:
            // No minimum here: a null payload or fewer than three texts gives an empty "restore"
            // array, which is still sent.
            request.body = EncodeRestoreInapp(payload);
            return true;
        default:
            eng::Log("JSON -- request(%d) refused: no encoder for the action", action);
            return false;
    }
}

// ---------------------------------------------------------------------------
// Writing

void JSONHelper::BeginObject(bool withUuid) {
    // Every request shares this buffer and writer, so one object must be finished with EndObject
    // before the next begins. Without Clear the new text would follow the old one, and without
    // Reset the writer would still hold the finished root of the last object.
    buffer_.Clear();
    writer_.Reset(buffer_);
    writer_.StartObject();
    if (withUuid) {
        WriteText("uuid", getSUUID());
    }
}

std::string JSONHelper::EndObject() {
    writer_.EndObject();
    // Copies the text out, so the result stays valid when the next BeginObject clears the buffer.
    return std::string(buffer_.GetString(), buffer_.GetSize());
}

void JSONHelper::WriteInt(const char* key, int value) {
    writer_.Key(key);
    writer_.Int(value);
}

void JSONHelper::WriteBool(const char* key, bool value) {
    writer_.Key(key);
    writer_.Bool(value);
}

void JSONHelper::WriteText(const char* key, const std::string& value) {
    writer_.Key(key);
    // The explicit length keeps zero bytes inside the text; the writer does the JSON escaping.
    writer_.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

// A Number travels as two int members, the mantissa under keyN and the unit under keyU.
void JSONHelper::WriteNumber(const char* keyN, const char* keyU, const Number& value) {
    WriteInt(keyN, value.mantissa);
    WriteInt(keyU, value.unit);
}

// The server's receipt field cannot hold a double quote: each becomes "$".
void JSONHelper::WriteReceipt(const std::string& receipt) {
    // Works on a copy, so the payload keeps the original receipt. For example {"a":1} is sent as
    // {$a$:1}.
    std::string text = receipt;
    for (char& c : text) {
        if (c == '"') {
            c = '$';
        }
    }
    WriteText("receipt", text);
}

// ---------------------------------------------------------------------------
// Encoders

std::string JSONHelper::EncodeLogin() {
    // The one member is the login id; no "uuid" is written.
    BeginObject(false);
    WriteText("id", Document::getInstance()->getLoginID());
    return EndObject();
}

std::string JSONHelper::EncodeUUID() {
    BeginObject(true);
    return EndObject();
}

std::string JSONHelper::EncodeUUIDCash(const HttpPayload* payload) {
    BeginObject(true);
    if (HasInts(payload)) {
        WriteInt("cash", payload->ints[0]);
    }
    return EndObject();
}

std::string JSONHelper::EncodeResourceList(const HttpPayload& payload) {
    BeginObject(false);
    WriteInt("version", payload.ints[0]);
    return EndObject();
}

// Reports the play counters gathered since the last report and then resets them. Values that are
// not above zero are left out, so a report without any activity is just the "uuid" object.
std::string JSONHelper::EncodeUpdateUser() {
    GameData* gd = GameData::getInstance();
    // A reference to the live data, not a copy: everything must be read from it before the reset
    // at the end.
    const UpdateUserData& c = gd->updateUserData;
    const Number zero;
    BeginObject(true);
    auto positive = [this](const char* key, int value) {
        if (value > 0) {
            WriteInt(key, value);
        }
    };
    positive("click", c.clickCount);
    positive("monster_kill", c.killCount);
    positive("boss_kill", c.bossKillCount);
    positive("box_open", c.boxOpenCount);
    if (c.pendingMoney > zero) {
        WriteNumber("money:n", "money:u", c.pendingMoney);
    }
    positive("max_click_sec", c.bestClickSec);
    positive("critical_click", c.criticalClickCount);
    positive("max_critical_sec", c.bestCriticalSec);
    if (c.bestMoney > zero) {
        WriteNumber("max_money:n", "max_money:u", c.bestMoney);
    }
    positive("goblin_kill", c.goblinCount);
    positive("fairy_kill", c.fairyCount);
    if (c.bestDps > zero) {
        WriteNumber("max_dps:n", "max_dps:u", c.bestDps);
    }
    // The text is complete before the reset below, which changes the data that `c` refers to.
    std::string text = EndObject();
    // Taps made while this request is in flight go into the next report.
    gd->InitUpdateUserData();
    return text;
}

std::string JSONHelper::EncodeInts(int action, const HttpPayload* payload) {
    // Dereferenced without a test: Encode calls this only after finding the action in the same
    // table.
    const IntAction& entry = *FindIntAction(action);
    GameData* gd = GameData::getInstance();
    // World_Clear takes this path: its "money:n" and "money:u" come from payload positions 4 and
    // 5, so the pending money is not part of what it sends.
    if (entry.fold == Fold::Before) {
        gd->InitUpdateMoney();
    }
    BeginObject(true);
    for (const Member& member : entry.members) {
        if (member.key == nullptr) {
            break;
        }
        // Mine_Open with the ints {3} writes "share:mine:index" 3 from the payload, then the
        // pending money as "money:n" and "money:u".
        if (member.source == kPendingMoney) {
            WriteNumber("money:n", "money:u", gd->updateUserData.pendingMoney);
        } else {
            // The payload is touched only here, so it may be null for an entry whose members are
            // all pending money.
            WriteInt(member.key, payload->ints[static_cast<size_t>(member.source)]);
        }
    }
    std::string text = EndObject();
    // Folding waits until the amount has been written, so the request carries the same pending
    // money that goes into the account.
    if (entry.fold == Fold::After) {
        gd->InitUpdateMoney();
    }
    return text;
}

std::string JSONHelper::EncodeRecordId(const HttpPayload& payload) {
    BeginObject(true);
    // The 64-bit id goes out as decimal text, since a JSON reader that keeps numbers as doubles
    // loses digits above 2^53.
    WriteText("index", Int64ToString(payload.ids[0]));
    return EndObject();
}

std::string JSONHelper::EncodeMineUpdate(HttpPayload* payload) {
    BeginObject(true);
    // With no mines the "mine" member is left out altogether instead of being sent as an empty
    // array.
    if (payload != nullptr && !payload->mines.empty()) {
        writer_.Key("mine");
        writer_.StartArray();
        for (const MineServerData& mine : payload->mines) {
            writer_.StartObject();
            WriteInt("share:mine:index", mine.mine);
            WriteInt("num", mine.levels);
            WriteNumber("hp:n", "hp:u", mine.hp);
            writer_.EndObject();
        }
        writer_.EndArray();
        // The records are done with once written; a resend reuses the text.
        payload->mines.clear();
        // clear() keeps the capacity; this asks the vector to give the memory back.
        payload->mines.shrink_to_fit();
    }
    return EndObject();
}

std::string JSONHelper::EncodeMinePlace(const HttpPayload& payload) {
    // Key i belongs to payload int i, so the order here is also the order the payload has to
    // follow.
    static constexpr const char* kKeys[] = {"share:mine:index", "dps:n", "dps:u", "hp:n", "hp:u",
                                            "is_change"};
    BeginObject(true);
    for (size_t i = 0; i < 6; ++i) {
        WriteInt(kKeys[i], payload.ints[i]);
    }
    if (payload.ints.size() > 6) {
        writer_.Key("character");
        writer_.StartArray();
        // Pairs of (position, hero); a last value without its pair is not sent.
        for (size_t i = 6; i + 1 < payload.ints.size(); i += 2) {
            writer_.StartObject();
            // The payload holds the position first, but the hero's index is written first.
            WriteInt("share:character:index", payload.ints[i + 1]);
            WriteInt("pos", payload.ints[i]);
            writer_.EndObject();
        }
        writer_.EndArray();
    }
    return EndObject();
}

std::string JSONHelper::EncodeFlag(const char* key, const HttpPayload& payload) {
    BeginObject(true);
    WriteBool(key, payload.flags[0]);
    return EndObject();
}

std::string JSONHelper::EncodeTexts(int action, const HttpPayload& payload) {
    BeginObject(true);
    for (const TextAction& entry : kTextActions) {
        if (entry.action != action) {
            continue;
        }
        // Encode has checked that there are at least this many texts.
        for (size_t i = 0; i < KeyCount(entry); ++i) {
            WriteText(entry.keys[i], payload.texts[i]);
        }
    }
    return EndObject();
}

// The texts are, in order, product id, otp, receipt and signature. Only the receipt has its double
// quotes replaced.
std::string JSONHelper::EncodeRewardInapp(const HttpPayload& payload) {
    BeginObject(true);
    WriteText("pid", payload.texts[0]);
    WriteText("otp", payload.texts[1]);
    WriteReceipt(payload.texts[2]);
    WriteText("signature", payload.texts[3]);
    WriteText("platform", "ANDROID");
    return EndObject();
}

std::string JSONHelper::EncodeRestoreInapp(const HttpPayload* payload) {
    BeginObject(true);
    writer_.Key("restore");
    writer_.StartArray();
    if (payload != nullptr) {
        // Whole triples (product id, receipt, signature) only.
        const std::vector<std::string>& texts = payload->texts;
        // Seven texts give two triples, starting at 0 and 3; the seventh is skipped because 6 + 2
        // is not below 7.
        for (size_t i = 0; i + 2 < texts.size(); i += 3) {
            writer_.StartObject();
            WriteText("pid", texts[i]);
            WriteReceipt(texts[i + 1]);
            WriteText("signature", texts[i + 2]);
            writer_.EndObject();
        }
    }
    writer_.EndArray();
    // Written once beside the array, not inside each purchase.
    WriteText("platform", "ANDROID");
    return EndObject();
}
