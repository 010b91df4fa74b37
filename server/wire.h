#pragma once
// What travels between the game and this server: action numbers and names,
// the hashed actions, the form body, the request hash, result codes, and the
// clock scale of every time the server writes.
#include <cstdint>
#include <map>
#include <string>

namespace bwserver {

// The request salt has no built-in value: it is given on the command line
// (`--salt`) or in the environment variable below, which the game reads too.
extern const char kSaltEnvironmentVariable[];
// Eight lower-case letters, the form the game accepts.
bool IsRequestSalt(const std::string& salt);

// Result codes this server answers besides the game's own (0 success, 1
// blocked login, 26 purchase already granted). None of them collides with a
// code the game gives a meaning to (24, 25, 1000, 1001).
enum ResultCode {
    kResultOk = 0,
    kResultAlreadyGranted = 26,
    kResultBadRequest = 90,      // no form, no action number, or data that is not a JSON object
    kResultBadHash = 91,         // a hashed action whose hash is missing or wrong
    kResultUnknownAccount = 92,  // "uuid" missing or naming no account
    kResultBadArgument = 93,     // a member missing, or naming a record the account lacks
    kResultUnknownAction = 94,   // an action number this server does not serve
    kResultSaveFailed = 95,      // the account could not be written; nothing was changed
};

// The action's name, empty for a number without one.
std::string ActionName(int action);
// The number of a name or of decimal text; -1 when neither.
int ActionNumber(const std::string& name_or_number);
bool IsHashedAction(int action);
// Every action with a name, by number.
const std::map<int, std::string>& AllActions();

// Form decoding: '+' is a space, "%XX" the byte XX; a '%' not followed by two
// hexadecimal digits is kept as it is.
std::string UrlDecode(const std::string& text);
// "a=1&b=2" into a map (the first occurrence of a name wins).
std::map<std::string, std::string> ParseForm(const std::string& body);

// The request hash: SHA-1 text of the JSON text (as sent, before URL
// encoding) with the salt appended.
std::string RequestHash(const std::string& json_text, const std::string& salt);
// Exact comparison of 40-digit texts, in time independent of where they differ.
bool SameHash(const std::string& a, const std::string& b);

// The game's clock scale: the UTC calendar time with 8 hours added to its
// hour, turned back into seconds by the C library's local-time conversion,
// exactly as the game computes "now" (so both agree under the same TZ).
long long ClientScaleTime(long long utc_seconds);
// Day keys of that scale: the quest day starts at 05:00, the raid day at 00:00.
long long QuestDayKey(long long client_time);
long long RaidDayKey(long long client_time);
// The raid day as a count of days since 1970-01-01 (it picks the day's boss).
long long RaidDayNumber(long long client_time);

}  // namespace bwserver
