#pragma once
// JSONHelper: the server message codec. It writes the JSON text of every
// request from its payload and the game state of the moment the request
// leaves the queue, and it applies every answer to the game state through
// GameData's setters before any callback runs.
//
// The request queue (Network) uses three calls:
//   - Encode(request): fills `request.body`; false when the request is refused
//     (a payload too short or of the wrong kind for its action, or an action
//     without an encoder), with a log line. Some encoders fold the play
//     counters or the pending money into the account; they do so once per
//     call, so a resend must reuse the text instead of encoding again.
//   - DecodeCondition(action): when the action's decoder runs.
//   - Decode(result): runs the action's decoder on `document`, into which the
//     queue has just parsed the answer. Decode tests the run condition and the
//     result codes 24 and 25 itself, so calling it only when the condition
//     holds changes nothing.
//
// Reading rules of every decoder: a member is used only when it has the JSON
// type the decoder expects; a member read as a plain integer is 0 when it is
// missing or not a 32-bit JSON integer; 64-bit ids and lifetime counters are
// decimal text; a boolean counts only when it is true. A wrong type is never
// an error: it is skipped or read as 0.
//
// Main thread only.
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "app/server_action.h"

class JSONHelper {
public:
    // When an action's decoder runs.
    enum class DecodeWhen : int {
        None = 0,                // the action has no decoder here
        Always = 1,              // A
        ResultZero = 2,          // 0: only when resultCode is 0
        NotDuplicate = 3,        // N: only when isDuplicateQueued is false
        ResultZeroNotDuplicate,  // 0N: both
    };

    // The instance; created by the first getInstance(). The app's shutdown
    // deletes it (`delete JSONHelper::helper`), which also clears the pointer.
    static JSONHelper* helper;
    static JSONHelper* getInstance();

    JSONHelper();
    ~JSONHelper();
    JSONHelper(const JSONHelper&) = delete;
    JSONHelper& operator=(const JSONHelper&) = delete;

    // The answer being applied: Network::Decoding parses each answer into it.
    rapidjson::Document document;

    // ---- the calls of the request queue ----
    bool Encode(HttpRequestData& request);
    // "Reward_InappBuy" answers Always: its decoder grants the reward on
    // result 0 and consumes the purchase on 26 (already granted), and does
    // nothing on any other code.
    static DecodeWhen DecodeCondition(int action);
    // Whether a result meets a run condition.
    static bool ConditionHolds(DecodeWhen when, const HttpResultData& result);
    void Decode(HttpResultData& result);

    // The "result" member of `document` when it is an integer, else 0.
    int DecodeResultCode() const;

    // ---- helpers ----
    // Compact JSON text of a value.
    static std::string EncodeJSON(const rapidjson::Value& value);
    // The user id as decimal text ("0" without an account).
    static std::string getSUUID();
    static std::string Int64ToString(long long value);

private:
    using Value = rapidjson::Value;
    using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

    // ---- encoders, by kind of request; each writes one object into writer_ ----
    void BeginObject(bool withUuid);
    std::string EndObject();
    std::string EncodeLogin();
    std::string EncodeUUID();
    std::string EncodeUUIDCash(const HttpPayload* payload);
    std::string EncodeResourceList(const HttpPayload& payload);
    std::string EncodeUpdateUser();
    std::string EncodeInts(int action, const HttpPayload* payload);
    std::string EncodeRecordId(const HttpPayload& payload);
    std::string EncodeMineUpdate(HttpPayload* payload);
    std::string EncodeMinePlace(const HttpPayload& payload);
    std::string EncodeFlag(const char* key, const HttpPayload& payload);
    std::string EncodeTexts(int action, const HttpPayload& payload);
    std::string EncodeRewardInapp(const HttpPayload& payload);
    std::string EncodeRestoreInapp(const HttpPayload* payload);
    void WriteInt(const char* key, int value);
    void WriteBool(const char* key, bool value);
    void WriteText(const char* key, const std::string& value);
    void WriteNumber(const char* keyN, const char* keyU, const Number& value);
    void WriteReceipt(const std::string& receipt);

    // ---- decoders; each reads the members of one answer object ----
    void DecodeUUID(const Value& root);
    void DecodeMoneyLV(const Value& root);
    void DecodeUpgradeMoneyLV(const Value& root);
    void DecodeClickLV(const Value& root);
    void DecodeUpgradeClickLV(const Value& root);
    void DecodeStageLV(const Value& root);
    void DecodeBattleStageClear(const Value& root);
    void DecodeSkillUse(const Value& root);
    void DecodeCharacterStone(const Value& root);
    void DecodeWeaponStone(const Value& root);
    void DecodeStamina(const Value& root);
    void DecodeStartWorld(const Value& root);
    void DecodeStageFail(const Value& root);
    void DecodeCharacter(const Value& root);
    void DecodeChangeCharacterPlace(const Value& root);
    void DecodeUpgradeCharacter(const Value& root);
    void DecodeWeapon(const Value& root);
    void DecodeChangeWeapon(const Value& root);
    void DecodeUpgradeWeapon(const Value& root);
    void DecodeCash(const Value& root);
    void DecodeCoin(const Value& root);
    void DecodeStone(const Value& root);
    void DecodeTicket(const Value& root);
    void DecodeMoney(const Value& root);
    void DecodeRebirthStone(const Value& root);
    void DecodeCurrentStageLv(const Value& root);
    void DecodeRebirthNum(const Value& root);
    void DecodeDailyCash(const Value& root);
    void DecodeCashAdd(const Value& root);
    void DecodeExchangeCoin(const Value& root);
    void DecodeWakeup(const Value& root);
    void DecodeShopList(const Value& root);
    void DecodePurchaseShopList(const Value& root);
    void DecodeGetShopData(const Value& root);
    void DecodeResetShop(const Value& root);
    void DecodeWorldRewardData(const Value& root);
    void DecodeRewardWorld(const Value& root);
    void DecodeBuyStamina(const Value& root);
    void DecodeGetWorldData(const Value& root);
    void DecodePostReward(const Value& root);
    void DecodeDailyReward(const Value& root);
    void DecodeChangeNativeLogin(const Value& root);
    void DecodeStartWorldboss(const Value& root);
    void DecodeMedal(const Value& root);
    void DecodeGetWorldbossReward(const Value& root);
    void DecodeMine(const Value& root);
    void DecodeMinePlace(const Value& root);
    void DecodeMineReward(const Value& root);
    void DecodeMineOpen(const Value& root);
    void DecodeTutoProc(const Value& root);
    void DecodeUpdateUser(const Value& root);
    void DecodeMoneyFill(const Value& root);
    void DecodeStageClear(const Value& root);
    void DecodeRandomBoxOpen(const Value& root);
    void DecodeWorldTicketUse(const Value& root);
    void DecodeGetRanking(const Value& root);
    void DecodeWorldbossResult(const Value& root);
    void DecodeGetRankingMedal(const Value& root);
    void DecodePost(const Value& root);
    void DecodeInappOtpKey(const Value& root);
    void DecodeRewardInapp(const Value& root);
    void DecodeRestoreInapp(const Value& root);
    void DecodeGetRanker(const Value& root);
    void DecodeGetRankerMedal(const Value& root);
    void DecodeGetRankerYester(const Value& root);
    void DecodeMastery(const Value& root);
    void DecodeUpgradeMastery(const Value& root);
    void DecodeRebirth(const Value& root);
    void DecodeStatue(const Value& root);
    void DecodeRandomStatueOpen(const Value& root);
    void DecodeStatueRemove(const Value& root);
    void DecodeStatueUpgrade(const Value& root);

    // One buffer and writer for every request text.
    rapidjson::StringBuffer buffer_;
    Writer writer_;
};
