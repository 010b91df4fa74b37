#pragma once
// The plain effect of each account action on the account document, and the
// members its answer carries (those the game's decoders read). No anti-cheat:
// the server trusts what the game sends and never refuses for lack of money,
// stones or cash (an amount spent beyond what is there leaves 0).
#include <string>

#include "server/account_store.h"
#include "server/design_rules.h"
#include "server/json_fields.h"

namespace bwserver {

struct ActionInput {
    int action = 0;
    const JsonValue* request = nullptr;  // the request's JSON object
    long long now = 0;                   // on the game's clock scale
    const DesignRules* rules = nullptr;
    const AccountStore* store = nullptr;  // every account (rankings, receipts)
    long long uuid = 0;
};

// Applies the action to `account` (a working copy of the account document)
// and fills `answer` (an object) with the answer members. Returns the result
// code; on anything but 0 the caller drops the working copy.
int RunAccountAction(const ActionInput& input, JsonDocument& account, JsonDocument& answer);

// The new-day resets of the daily counters and the raid results (quest day
// from 05:00, raid day from 00:00 on the game's clock); true when anything
// changed. Run before every account action.
bool ApplyDayChange(JsonDocument& account, long long now, const AccountStore& store);

// The receipt key kept for a granted purchase (never the receipt itself).
std::string ReceiptKey(const std::string& receipt);

}  // namespace bwserver
