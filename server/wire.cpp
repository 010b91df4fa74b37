/*
 * Decodes the form body of a request, maps action numbers to names and back, computes and compares
 * the request hash, and converts times to the game's scale. A body is split and decoded into
 * fields first; the hash is then taken over decoded JSON text, not over the encoded form. The time
 * functions build on each other: the day functions expect a value from ClientScaleTime, and both
 * directions must run under the same TZ.
 */
#include "server/wire.h"

#include <ctime>
#include <set>

#include "core/sha1.h"
#include "server/pinned_clock.h"

namespace bwserver {

// The extern declaration in wire.h gives this array external linkage; a const at namespace scope
// would otherwise be local to this file.
const char kSaltEnvironmentVariable[] = "BW_REQUEST_HASH_SALT";

bool IsRequestSalt(const std::string& salt) {
    if (salt.size() != 8) {
        return false;
    }
    for (char c : salt) {
        if (c < 'a' || c > 'z') {
            return false;
        }
    }
    return true;
}

// Built on the first call and kept for the whole run, so the returned reference stays valid. The
// numbers have gaps (2, 3, 5, 6, 27, 31 and 41), for which ActionName gives an empty text.
const std::map<int, std::string>& AllActions() {
    static const std::map<int, std::string> kActions = {
        {1, "Version_Check"},
        {4, "Login"},
        {7, "Get_Userdata"},
        {8, "Get_Eventdata"},
        {9, "Update_User"},
        {10, "Upgrade_Money_Lv"},
        {11, "Upgrade_Touch_Lv"},
        {12, "Stage_Clear"},
        {13, "Change_Cur_Stage"},
        {14, "Upgrade_Mastery_Lv"},
        {15, "Change_Character_Place"},
        {16, "Skill_Use"},
        {17, "Change_Weapon"},
        {18, "Daily_Quest_Reward"},
        {19, "Random_Box_Open"},
        {20, "Get_Postdata"},
        {21, "Post_Reward"},
        {22, "Add_Cash"},
        {23, "Add_Character_Stone"},
        {24, "Add_Weapon_Stone"},
        {25, "Upgrade_Character"},
        {26, "Upgrade_Weapon"},
        {28, "Money_Fill"},
        {29, "Exchange_Coin"},
        {30, "Get_Resource_List"},
        {32, "Start_World"},
        {33, "World_Clear"},
        {34, "Get_MineData"},
        {35, "World_StageFail"},
        {36, "Mine_Data_Update"},
        {37, "Mine_Open"},
        {38, "Mine_Reward"},
        {39, "Mine_Place"},
        {40, "Wakeup_Character"},
        {42, "Fairy_Shop_Open"},
        {43, "Get_Shop_Data"},
        {44, "Reset_Shop_List"},
        {45, "Purchase_Shop_List"},
        {46, "Tutorial_Progress"},
        {47, "World_Ticket_Use"},
        {48, "Buy_Stamina"},
        {49, "Get_World_Data"},
        {50, "Reward_World"},
        {51, "Event_Push_OnOff"},
        {52, "Get_InappOtpKey"},
        {53, "Reward_InappBuy"},
        {54, "Restore_InappBuy"},
        {55, "Change_Native_Login"},
        {56, "Rebirth"},
        {57, "Random_Statue_Open"},
        {58, "Statue_Remove"},
        {59, "Statue_Upgrade"},
        {60, "Worldboss_Result"},
        {61, "Get_Ranking"},
        {62, "Start_Worldboss"},
        {63, "Get_Ranker"},
        {64, "Get_Worldboss_Reward"},
        {65, "Change_NickName"},
        {66, "Get_Ranker_Medal"},
        {67, "Get_Ranking_Medal"},
        {68, "Get_Ranker_Yesterday"},
    };
    return kActions;
}

std::string ActionName(int action) {
    auto it = AllActions().find(action);
    return it == AllActions().end() ? std::string() : it->second;
}

int ActionNumber(const std::string& name_or_number) {
    if (name_or_number.empty()) {
        return -1;
    }
    // At most four digits count as a number, which keeps std::stoi from overflowing. "0007" gives
    // 7, and "27" gives 27 although no action has that number; "12345" is looked up as a name and
    // ends at -1.
    bool digits = name_or_number.size() <= 4;
    for (char c : name_or_number) {
        digits = digits && c >= '0' && c <= '9';
    }
    if (digits) {
        return std::stoi(name_or_number);
    }
    for (const auto& entry : AllActions()) {
        if (entry.second == name_or_number) {
            return entry.first;
        }
    }
    return -1;
}

bool IsHashedAction(int action) {
    static const std::set<int> kHashed = {9, 10, 11, 12, 14, 19, 22, 23, 24, 33, 36, 47, 60};
    return kHashed.count(action) != 0;
}

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::string UrlDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the letter A. The result goes straight to the output
            // and is not looked at again, so "%2B" stays a plus and does not become a space.
            out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::map<std::string, std::string> ParseForm(const std::string& body) {
    std::map<std::string, std::string> fields;
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) {
            end = body.size();
        }
        // The split comes before the decoding, so an encoded "%26" or "%3D" inside a value does
        // not cut it. Only the first '=' separates: "a=b=c" gives "b=c", and a name without '='
        // gets an empty value.
        std::string pair = body.substr(start, end - start);
        if (!pair.empty()) {
            size_t eq = pair.find('=');
            std::string name = UrlDecode(pair.substr(0, eq));
            std::string value = eq == std::string::npos ? std::string() : pair.substr(eq + 1);
            fields.emplace(name, UrlDecode(value));
        }
        start = end + 1;
    }
    return fields;
}

std::string RequestHash(const std::string& json_text, const std::string& salt) {
    return SHA1Hex(json_text + salt);
}

bool SameHash(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    // Each differing bit stays set in `diff`, so the loop needs no early exit.
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return diff == 0;
}

long long ClientScaleTime(long long utc_seconds) {
    time_t t = static_cast<time_t>(utc_seconds);
    struct tm broken {};
    gmtime_r(&t, &broken);
    // The hour may pass 23; mktime carries it over. 20:00 UTC becomes hour 28, which is 04:00 the
    // next day.
    broken.tm_hour += 8;
    return static_cast<long long>(mktime(&broken));
}

namespace {

// localtime_r undoes the mktime of ClientScaleTime, so the date is the UTC+8 one under a TZ
// without clock changes. With a start hour of 5, 04:59 on 2026-03-01 counts as 23:59 the day
// before and gives 2026058; 05:00 gives 2026059. Keys jump at New Year (2026364 to 2027000), so
// compare them but do not subtract them.
long long DayKey(long long client_time, int day_start_hour) {
    time_t t = static_cast<time_t>(client_time - day_start_hour * 3600LL);
    struct tm broken {};
    localtime_r(&t, &broken);
    return (broken.tm_year + 1900LL) * 1000 + broken.tm_yday;
}

}  // namespace

long long QuestDayKey(long long client_time) {
    return DayKey(client_time, 5);
}

long long RaidDayKey(long long client_time) {
    return DayKey(client_time, 0);
}

// Unlike the day keys, this number rises by one per calendar day, across New Year too. It goes
// through the local date, since dividing the seconds by 86400 would cut the day at midnight UTC.
long long RaidDayNumber(long long client_time) {
    time_t t = static_cast<time_t>(client_time);
    struct tm broken {};
    localtime_r(&t, &broken);
    return pinned_clock_detail::DaysFromCivil(broken.tm_year + 1900LL, broken.tm_mon + 1,
                                              broken.tm_mday);
}

}  // namespace bwserver
