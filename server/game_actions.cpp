/*
 * Carries out one player request on that player's JSON account and writes the answer's members.
 * RunAccountAction checks the shapes, lets NormalizeAccount add the missing members, and then
 * Runner::Run switches on the action number; a case checks its arguments, changes the account
 * through the small helpers and copies the new values into the answer. ApplyDayChange is a second
 * entry point that resets the daily values and turns a finished raid day into a rank and a waiting
 * reward. Account and answer have separate allocators, so values are copied from one to the other.
 * NormalizeAccount has to come first, because the Runner keeps a reference into the account.
 */
#include "server/game_actions.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "core/price_curve.h"
#include "core/sha1.h"
#include "server/wire.h"

namespace bwserver {

namespace {

constexpr int kStaminaSeconds = 360;  // one point regrows in this time
constexpr int kStaminaCap = 100;      // regrowth stops here
// Three days in seconds (3 * 86400). Get_Postdata drops mail older than this.
constexpr int kMailLifetime = 259200;
// A hero or weapon of grade 4 can still be raised to 5; at 5 the upgrade actions refuse the
// request.
constexpr int kMaxGrade = 5;
constexpr int kShopOffers = 6;
constexpr int kRankerRows = 10;

// Daily quest kinds whose progress lives in the account's "daily_quest" list.
enum DailyKind {
    // These numbers are stored as the "type" of the account's quest records and are the keys of
    // the design's reward table, so renumbering them would detach saved progress.
    kDailyTaps = 1,
    kDailyCriticalTaps = 2,
    kDailyMastery = 3,
    kDailyGoblins = 4,
    kDailyFairies = 5,
    kDailyBoxes = 6,
    kDailySkills = 7,
    kDailyWorld = 8,
    kDailyStageClear = 9,
    kDailyCash = 10,
};

// The design mine's `type` that pays gems (any other pays coins).
constexpr int kMineGems = 0;

// The server's own mail.
constexpr const char* kMailSender = "Brackwater";
constexpr const char* kSlotHeroMail = "A hero for your new battle slot";

// Mail reward kinds (a mail's `reward_type`), which Grant takes.
enum RewardKind {
    // Stored in waiting mails as "reward_type", so a changed number would change what mail already
    // in an account pays.
    kRewardCash = 0,
    kRewardHero = 1,
    kRewardHeroStones = 2,
    kRewardWeapon = 3,
    kRewardWeaponStones = 4,
    kRewardStamina = 5,
    kRewardCoin = 6,
    kRewardTicket = 7,
    kRewardPowerStone = 8,
};

// The kinds a box's result "type" names: the screen's obtained announcement
// reads its own table, not the mail's (2 hero stones, 3 weapon stones, 7 coins).
enum BoxResultKind {
    // Sent to the game only; Grant must not get them. Hero stones are 2 in both lists, but weapon
    // stones are 4 for Grant and 3 here, and coins are 6 for Grant and 7 here.
    kBoxHeroStones = 2,
    kBoxWeaponStones = 3,
    kBoxCoin = 7,
};

// A raid damage travels packed in one integer: mantissa + unit * 10,000,000,
// at most the int range the game sends and reads.
constexpr long long kPackedUnitStep = 10000000LL;
constexpr long long kMaxPackedDamage = 2147483647LL;

// Splits a packed value into its two parts: 25000000 gives mantissa 5000000 and unit 2. Zero and
// negative input give 0. Larger input is held at the limit first, so the greatest result is
// mantissa 7483647 with unit 214, and both casts to int fit.
Number UnpackNumber(long long packed) {
    if (packed <= 0) {
        return Number(0);
    }
    if (packed > kMaxPackedDamage) {
        packed = kMaxPackedDamage;
    }
    return Number(static_cast<int>(packed % kPackedUnitStep),
                  static_cast<int>(packed / kPackedUnitStep));
}

// Serves one request and is then thrown away. It holds references to the input, the account and
// the answer, so these must outlive it. Pointers and references that its helpers return point into
// JSON arrays or objects and go stale when something is added to the same array or object.
class Runner {
public:
    // Binds user_ to account["user"], which must already exist as an object; RunAccountAction
    // checks that before it makes a Runner.
    Runner(const ActionInput& in, JsonDocument& account, JsonDocument& answer)
        : in_(in),
          req_(*in.request),
          acct_(account),
          alloc_(account.GetAllocator()),
          ans_(answer),
          aalloc_(answer.GetAllocator()),
          user_(account["user"]) {}

    int Run();

private:
    // ---- account helpers
    long long NextId() {
        // Returns the stored number and saves the next one. Heroes, weapons, mastery records,
        // mail, shop offers, mines and statues draw from this one counter, so an "index" is unique
        // across those lists and not just within one. The design number of an item is a separate
        // member such as "share:weapon:index".
        long long id = GetInt64(acct_, "next_id", 1000);
        SetInt64Text(acct_, "next_id", id + 1, alloc_);
        return id;
    }
    // A small deterministic generator kept in the account, so that a test
    // replaying the same requests sees the same boxes and offers.
    unsigned Random(unsigned bound) {
        unsigned long long state = static_cast<unsigned long long>(GetInt64(acct_, "rng", 12345));
        // The multiplication wraps at 64 bits, and the mask then clears the top bit so that the
        // state fits the signed value it is stored as.
        state = (state * 6364136223846793005ULL + 1442695040888963407ULL) & 0x7fffffffffffffffULL;
        SetInt64Text(acct_, "rng", static_cast<long long>(state), alloc_);
        // Drawn from the upper 30 of the 63 bits, because the lowest bits of this kind of
        // generator repeat quickly. The state has been saved by now, so a bound of 0 returns 0 yet
        // still moves the generator on. An added, removed or reordered call changes what later
        // calls in a replay give.
        return bound == 0 ? 0 : static_cast<unsigned>((state >> 33) % bound);
    }
    // Creates the array when it is missing. NormalizeAccount has made the usual ones, so asking
    // for one of those adds no member and leaves other references into the user object valid.
    JsonValue& List(const char* key) { return EnsureArray(user_, key, alloc_); }
    JsonValue& RootList(const char* key) { return EnsureArray(acct_, key, alloc_); }

    int UserInt(const char* key) const { return GetInt(user_, key); }
    void SetUserInt(const char* key, int v) { SetInt(user_, key, v, alloc_); }
    int AddUserInt(const char* key, int delta) { return AddInt(user_, key, delta, alloc_); }
    // A lifetime counter, kept as 64-bit text. A negative delta counts as 0, so the total cannot
    // go down.
    void AddCounter(const char* key, long long delta) {
        long long total = GetInt64(user_, key) + (delta > 0 ? delta : 0);
        SetInt64Text(user_, key, total, alloc_);
    }
    Number UserNumber(const char* key) const { return GetNumber(user_, key); }
    void SetUserNumber(const char* key, const Number& n) { SetNumber(user_, key, n, alloc_); }
    // Both clamps matter. A negative price counts as 0, so paying cannot add money, and the
    // balance stops at 0: with 50 in hand a price of 80 leaves 0, not -30.
    void SpendMoney(const Number& price) {
        SetUserNumber("money", ClampNotNegative(UserNumber("money") - ClampNotNegative(price)));
    }
    // A positive amount raises the balance, the lifetime sum "acc_money" and, when the balance
    // passes it, the peak "max_money". A negative amount goes through SpendMoney instead and
    // leaves the sum and the peak alone.
    void EarnMoney(const Number& amount) {
        if (amount.IsMinus()) {
            SpendMoney(Number(0) - amount);  // the game may report a net loss
            return;
        }
        if (amount == Number(0)) {
            return;
        }
        Number money = UserNumber("money") + amount;
        SetUserNumber("money", money);
        SetUserNumber("acc_money", UserNumber("acc_money") + amount);
        if (money > UserNumber("max_money")) {
            SetUserNumber("max_money", money);
        }
    }
    // The pending money every money-carrying request reports.
    void TakePendingMoney() { EarnMoney(GetNumber(req_, "money")); }

    // Finds the day's record of this quest type or starts one at 0. The reference is good until
    // another quest type is added to the list.
    JsonValue& DailyQuest(int type) {
        JsonValue& quests = List("daily_quest");
        if (JsonValue* q = FindElement(quests, "type", type)) {
            return *q;
        }
        JsonValue q(rapidjson::kObjectType);
        SetInt(q, "type", type, alloc_);
        SetInt(q, "data", 0, alloc_);
        SetBool(q, "is_reward", false, alloc_);
        quests.PushBack(q, alloc_);
        // PushBack moves the value into the array and leaves `q` null, so the record has to be
        // fetched again from the end. The other helpers that add a record do the same.
        return quests[quests.Size() - 1];
    }
    int AddDaily(int type, int delta) { return AddInt(DailyQuest(type), "data", delta, alloc_); }
    int Daily(int type) { return GetInt(DailyQuest(type), "data"); }

    // The flag decides whether the gain also counts for the daily cash quest. Mail, mines and
    // quest rewards pass true; purchases and the raid reward pass false.
    void AddCash(int amount, bool counts_for_daily) {
        AddUserInt("cash", amount);
        if (counts_for_daily && amount > 0) {
            AddDaily(kDailyCash, amount);
        }
    }
    // A negative price counts as 0, so spending cannot add cash.
    void SpendCash(int amount) { AddUserInt("cash", -std::max(amount, 0)); }

    // Searches by the design number, not by the unique "index", and gives null for a hero the
    // account does not own. The pointer must not be used after AddHero, which may move the array.
    JsonValue* Hero(int index) {
        return FindElement(List("character"), "share:character:index", index);
    }
    JsonValue* Weapon(int index) {
        return FindElement(List("weapon"), "share:weapon:index", index);
    }
    JsonValue& AddHero(int index) {
        // The starting grade comes from the design; an entry that is missing or below 1 gives
        // grade 1. Place 0 with pos 0 is the reserve. The caller has to check that the hero is not
        // owned yet, since a second record would be added without complaint.
        auto grade = in_.rules->character_grade.find(index);
        JsonValue h(rapidjson::kObjectType);
        SetInt64Text(h, "index", NextId(), alloc_);
        SetInt(h, "share:character:index", index, alloc_);
        SetInt(h, "grade",
               grade == in_.rules->character_grade.end() || grade->second < 1 ? 1 : grade->second,
               alloc_);
        SetInt(h, "place", 0, alloc_);
        SetInt(h, "pos", 0, alloc_);
        SetInt(h, "skill_end_time", 0, alloc_);
        SetInt(h, "wakeup", 0, alloc_);
        JsonValue& list = List("character");
        list.PushBack(h, alloc_);
        return list[list.Size() - 1];
    }
    JsonValue& AddWeapon(int index) {
        // Follows AddHero, with the weapon design's grade. An "equip_character" of 0 means that no
        // hero carries the weapon.
        auto grade = in_.rules->weapon_grade.find(index);
        JsonValue w(rapidjson::kObjectType);
        SetInt64Text(w, "index", NextId(), alloc_);
        SetInt(w, "share:weapon:index", index, alloc_);
        SetInt(w, "equip_character", 0, alloc_);
        SetInt(w, "grade",
               grade == in_.rules->weapon_grade.end() || grade->second < 1 ? 1 : grade->second,
               alloc_);
        JsonValue& list = List("weapon");
        list.PushBack(w, alloc_);
        return list[list.Size() - 1];
    }
    // Finds the stone count of one item or adds a record with 0. Stones may be counted for a hero
    // or weapon that is not owned yet, as this looks only at the stone list.
    JsonValue& StoneRecord(const char* list_key, const char* index_key, int index) {
        JsonValue& list = List(list_key);
        if (JsonValue* s = FindElement(list, index_key, index)) {
            return *s;
        }
        JsonValue s(rapidjson::kObjectType);
        SetInt(s, index_key, index, alloc_);
        SetInt(s, "num", 0, alloc_);
        list.PushBack(s, alloc_);
        return list[list.Size() - 1];
    }
    // A negative `n` spends stones; the upgrade actions use it that way.
    int AddHeroStones(int index, int n) {
        return AddInt(StoneRecord("character_stone", "share:character:index", index), "num", n,
                      alloc_);
    }
    int AddWeaponStones(int index, int n) {
        return AddInt(StoneRecord("weapon_stone", "share:weapon:index", index), "num", n, alloc_);
    }

    // Stamina as the game computes it: regrowth of one point per 360 s up to
    // 100, written back so that the stored value is current at `now`.
    void SettleStamina() {
        // With 40 points stored at time 1000 and `now` 2000, 1000 s have passed: two points are
        // added, giving 42, and the time moves to 1720. The 280 s left over stay counted towards
        // the next point.
        int stamina = UserInt("stamina");
        int last = UserInt("last_stamina_time");
        // At 100 or above nothing regrows, and a higher value from a reward or a purchase is kept.
        // Moving the time to now keeps the full period from being paid out later as regrowth.
        if (stamina >= kStaminaCap) {
            SetUserInt("last_stamina_time", static_cast<int>(in_.now));
            return;
        }
        // A stored time that lies after `now` gives no points, and the time then stays as it is.
        long long elapsed = in_.now - last;
        long long points = elapsed > 0 ? elapsed / kStaminaSeconds : 0;
        // Compared in 64 bits before anything is narrowed: an account whose stored time is still 0
        // has a very large elapsed time, which simply fills it to 100.
        if (stamina + points >= kStaminaCap) {
            SetUserInt("stamina", kStaminaCap);
            SetUserInt("last_stamina_time", static_cast<int>(in_.now));
        } else {
            SetUserInt("stamina", stamina + static_cast<int>(points));
            SetUserInt("last_stamina_time", static_cast<int>(last + points * kStaminaSeconds));
        }
    }
    void ChangeStamina(int delta) {
        // Settling comes before the change so that the time already passed is judged by the old
        // value. With 98 points and 3600 s gone, a cost of 10 gives 100 - 10 = 90; taking the cost
        // first would give 88 + 10 = 98. The limit of 100 holds for regrowth alone, so a positive
        // delta can go past it.
        bool was_full = UserInt("stamina") >= kStaminaCap;
        SettleStamina();
        AddUserInt("stamina", delta);
        if (was_full && UserInt("stamina") < kStaminaCap) {
            SetUserInt("last_stamina_time", static_cast<int>(in_.now));  // regrowth starts now
        }
    }

    // Design heroes (or, without a design, the account's) to draw from.
    std::vector<int> HeroPool() {
        std::vector<int> pool;
        // Design heroes qualify with a character_type of 0. The fallback below uses owned heroes
        // without that test, and the pool stays empty when there are none, so callers check before
        // they draw.
        for (const auto& e : in_.rules->character_type) {
            if (e.second == 0) {
                pool.push_back(e.first);
            }
        }
        if (pool.empty()) {
            for (const auto& h : List("character").GetArray()) {
                pool.push_back(GetInt(h, "share:character:index"));
            }
        }
        return pool;
    }
    std::vector<int> WeaponPool() {
        std::vector<int> pool;
        // Unlike HeroPool this has no type filter: each weapon with a grade entry in the design
        // can be drawn. It too may come back empty.
        for (const auto& e : in_.rules->weapon_grade) {
            pool.push_back(e.first);
        }
        if (pool.empty()) {
            for (const auto& w : List("weapon").GetArray()) {
                pool.push_back(GetInt(w, "share:weapon:index"));
            }
        }
        return pool;
    }

    // Puts a mail into the account, dated now.
    void AddMail(int kind, int data, int number, const char* explain) {
        // Mail lives at the root of the account, in "post", not in the user object. `kind`, `data`
        // and `number` are what Post_Reward later hands to Grant, so nothing is paid until the
        // mail is opened.
        JsonValue mail(rapidjson::kObjectType);
        SetInt64Text(mail, "index", NextId(), alloc_);
        SetText(mail, "reward_explain", explain, alloc_);
        SetInt(mail, "reward_type", kind, alloc_);
        SetText(mail, "sender", kMailSender, alloc_);
        SetInt(mail, "data", data, alloc_);
        SetInt(mail, "register_date", static_cast<int>(in_.now), alloc_);
        SetInt(mail, "number", number, alloc_);
        RootList("post").PushBack(mail, alloc_);
    }

    // Gives a mail or box reward.
    void Grant(int kind, int data, int number) {
        // `data` names the item and matters for the hero and weapon kinds; the others use just
        // `number`. For a hero or weapon itself `number` is not used.
        switch (kind) {
            case kRewardCash:
                AddCash(number, true);
                break;
            case kRewardHero:
                // A hero already owned is not added a second time and nothing is paid in its
                // place. A `data` of 0 or less names no hero and is ignored.
                if (Hero(data) == nullptr && data > 0) {
                    AddHero(data);
                }
                break;
            case kRewardHeroStones:
                AddHeroStones(data, number);
                break;
            case kRewardWeapon:
                if (Weapon(data) == nullptr && data > 0) {
                    AddWeapon(data);
                }
                break;
            case kRewardWeaponStones:
                AddWeaponStones(data, number);
                break;
            case kRewardStamina:
                ChangeStamina(number);
                break;
            case kRewardCoin:
                AddUserInt("coin", number);
                break;
            case kRewardTicket:
                AddUserInt("ticket", number);
                break;
            case kRewardPowerStone:
                AddUserInt("stone", number);
                break;
            default:
                break;
        }
    }

    // ---- answer helpers
    void Put(const char* key) {
        // Copies the value as it is at this moment, into the answer's own allocator, so it has to
        // be called after the change it reports. A missing member is left out of the answer
        // without an error.
        auto it = user_.FindMember(key);
        if (it == user_.MemberEnd()) {
            return;
        }
        JsonValue copy(it->value, aalloc_);
        SetValue(ans_, key, copy, aalloc_);
    }
    void PutList(const char* key) {
        List(key);  // an empty list rather than none: the game then knows it is empty
        Put(key);
    }
    // For lists at the root of the account, which Put cannot reach because it looks in the user
    // object. `as` is the name used in the answer.
    void PutRootList(const char* key, const char* as) {
        JsonValue copy(RootList(key), aalloc_);
        SetValue(ans_, as, copy, aalloc_);
    }
    // A big number has its own stored form, which NormalizeAccount recognises by the suffix ":n",
    // so it is read and written through the number helpers and not with Put.
    void PutNumber(const char* key) { SetNumber(ans_, key, UserNumber(key), aalloc_); }
    void PutInt(const char* key, int v) { SetInt(ans_, key, v, aalloc_); }
    void PutText(const char* key, const std::string& v) { SetText(ans_, key, v, aalloc_); }
    void PutCounter(const char* key) { SetInt64Text(ans_, key, GetInt64(user_, key), aalloc_); }
    void PutTime() { PutInt("current_time", static_cast<int>(in_.now)); }

    // ---- request helpers
    bool ReqInt(const char* key, int* out) const {
        // Tells a missing or non-integer member apart from a real 0, which GetInt with its default
        // cannot do. `out` keeps its value on failure.
        auto it = req_.FindMember(key);
        if (it == req_.MemberEnd() || !it->value.IsInt()) {
            return false;
        }
        *out = it->value.GetInt();
        return true;
    }

    // ---- raid
    struct RaidDay {
        long long damage = 0;
        int tries = 0;
    };
    static RaidDay RaidOf(const JsonValue& account, long long day) {
        // An account holds two raid days, the running one and the one closed before it. Another
        // player who has not been moved on by ApplyDayChange still has yesterday under "day",
        // while this account has it under "y_day"; trying both finds either. A day found in
        // neither gives zeros. Nothing is added, so this works on the store's constant documents.
        RaidDay r;
        const auto it = account.FindMember("raid");
        if (it == account.MemberEnd() || !it->value.IsObject()) {
            return r;
        }
        const JsonValue& raid = it->value;
        if (GetInt64(raid, "day") == day) {
            r.damage = GetInt64(raid, "damage");
            r.tries = GetInt(raid, "tries");
        } else if (GetInt64(raid, "y_day") == day) {
            r.damage = GetInt64(raid, "y_damage");
            r.tries = GetInt(raid, "y_tries");
        }
        return r;
    }
    // NormalizeAccount has already made this object, so the branch that adds a root member, and
    // could move user_, is not taken in a normal run.
    JsonValue& Raid() {
        auto it = acct_.FindMember("raid");
        if (it == acct_.MemberEnd() || !it->value.IsObject()) {
            JsonValue raid(rapidjson::kObjectType);
            SetValue(acct_, "raid", raid, alloc_);
        }
        return acct_["raid"];
    }
    // Every account's value for the ranking, this account's from the working copy.
    template <typename Fn>
    std::vector<std::pair<long long, const JsonValue*>> Ranked(Fn value_of) {
        // Each row is a value and a pointer to the document it came from. This account is read
        // from the working copy because the store's copy lacks what this request has changed.
        // Values of 0 or less are left out, so a player without damage or medals does not count as
        // ranked. The pointers are good while the store and the account stay unchanged.
        std::vector<std::pair<long long, const JsonValue*>> rows;
        for (const Account* a : in_.store->All()) {
            const JsonValue& doc = a->uuid == in_.uuid ? acct_ : a->document;
            long long v = value_of(doc);
            if (v > 0) {
                rows.emplace_back(v, &doc);
            }
        }
        // Highest first. Packed damages can be compared as plain integers because the unit sits in
        // the higher digits. Equal values keep the order of the store: 50, 80, 50 becomes 80, 50,
        // 50, and PutRank then gives places 1, 2 and 3.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        return rows;
    }
    void PutRank(const std::vector<std::pair<long long, const JsonValue*>>& rows) {
        // Finds this account by address, which works because Ranked stores the address of acct_
        // for it. When it is not among the rows, the rank stays 0.
        int rank = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].second == &acct_) {
                rank = static_cast<int>(i) + 1;
            }
        }
        PutInt("ranking", rank);
        // The share of the field at or above this player: rank 2 of 8 gives 0.25. Without rows or
        // without a rank it is 0.0, which also keeps the division away from an empty list.
        JsonValue grade(rows.empty() || rank == 0
                            ? 0.0
                            : static_cast<double>(rank) / static_cast<double>(rows.size()));
        SetValue(ans_, "ranking_grade", grade, aalloc_);
    }
    // Each row's tries: that raid day's, or with `all_tries` the account's
    // tries of every day (the medal ranking shows those).
    void PutRankers(const char* key,
                    const std::vector<std::pair<long long, const JsonValue*>>& rows,
                    const char* value_key, long long day, bool all_tries = false) {
        // Writes the first ten rows, so `rows` must be sorted already. `value_key` names the
        // member that carries the ranked value, "damage" or "medal", and `day` is used just for
        // the tries. The list is written even when it is empty.
        JsonValue list(rapidjson::kArrayType);
        for (size_t i = 0; i < rows.size() && i < static_cast<size_t>(kRankerRows); ++i) {
            const JsonValue& doc = *rows[i].second;
            JsonValue row(rapidjson::kObjectType);
            const JsonValue& user = doc["user"];
            SetText(row, "nickname", GetText(user, "nick_name"), aalloc_);
            SetInt(row, "try_count",
                   all_tries ? GetInt(user, "worldboss_try") : RaidOf(doc, day).tries, aalloc_);
            SetInt64Text(row, value_key, rows[i].first, aalloc_);
            list.PushBack(row, aalloc_);
        }
        SetValue(ans_, key, list, aalloc_);
    }
    long long Today() const { return RaidDayKey(in_.now); }
    // The raid finds its boss by the user's "boss": the design's bosses in
    // turn, one a raid day. Without design bosses the stored value stays.
    void SetTodaysBoss() {
        int boss = in_.rules->WorldbossOfDay(RaidDayNumber(in_.now));
        if (boss > 0) {
            SetUserInt("boss", boss);
        }
    }
    // A raid total travels packed (see UnpackNumber); adding two packed
    // values as plain integers gives wrong totals, so the sum is taken as a
    // big number and packed again, held at what the packed form can carry.
    static long long AddPackedDamage(long long a, long long b) {
        Number sum = UnpackNumber(a) + UnpackNumber(b);
        if (sum.IsMinus()) {
            return 0;
        }
        // Puts the parts back together: unit 3 with mantissa 5 gives 30000005. The unit is widened
        // before it is multiplied, since a product such as 215 * 10000000 no longer fits an int.
        long long packed = static_cast<long long>(sum.unit) * kPackedUnitStep + sum.mantissa;
        return packed > kMaxPackedDamage ? kMaxPackedDamage : packed;
    }

    // ---- shop
    void MakeShopList(int shop_type) {
        // Replaces the offers of one shop and leaves those of the other in the list. Type 1 is the
        // coin shop and type 0 the fairy shop.
        JsonValue& list = RootList("shop_list");
        JsonValue kept(rapidjson::kArrayType);
        // PushBack moves an offer out of the old list and leaves a null behind, so `list` is
        // unusable until `kept` is assigned to it after the loop.
        for (auto& offer : list.GetArray()) {
            if (GetInt(offer, "shop_type") != shop_type) {
                kept.PushBack(offer, alloc_);
            }
        }
        list = kept;
        std::vector<int> heroes = HeroPool();
        std::vector<int> weapons = WeaponPool();
        for (int i = 0; i < kShopOffers; ++i) {
            // The four goods are hero stones (0), weapon stones (1), power stones (2) and tickets
            // (3), the order of the table in Purchase_Shop_List. For 0 and 1 `data` names the
            // item; for the other two it stays 0.
            int goods = static_cast<int>(Random(4));
            int data = 0;
            if (goods == 0 && !heroes.empty()) {
                data = heroes[Random(static_cast<unsigned>(heroes.size()))];
            } else if (goods == 1 && !weapons.empty()) {
                data = weapons[Random(static_cast<unsigned>(weapons.size()))];
            } else if (goods < 2) {
                goods = 3;  // no design heroes or weapons: tickets instead
            }
            // One to five pieces, with a price that grows evenly: 3 pieces cost 30 coins in the
            // coin shop or 15 cash in the fairy shop.
            int num = 1 + static_cast<int>(Random(5));
            JsonValue offer(rapidjson::kObjectType);
            SetInt64Text(offer, "index", NextId(), alloc_);
            SetInt(offer, "shop_type", shop_type, alloc_);
            SetInt(offer, "goods_type", goods, alloc_);
            SetInt(offer, "data", data, alloc_);
            SetInt(offer, "num", num, alloc_);
            // coin offers are priced in coins, fairy offers in cash
            SetInt(offer, "price", shop_type == 1 ? 10 * num : 5 * num, alloc_);
            SetBool(offer, "is_purchase", false, alloc_);
            list.PushBack(offer, alloc_);
        }
    }
    bool HasShopList(int shop_type) {
        // Offers that were bought still count, so a shop that is bought empty is not filled again
        // by Get_Shop_Data.
        for (const auto& offer : RootList("shop_list").GetArray()) {
            if (GetInt(offer, "shop_type") == shop_type) {
                return true;
            }
        }
        return false;
    }

    // ---- purchases
    bool ReceiptGranted(const std::string& key) const {
        // Takes the hashed key, not the receipt. It looks through the accounts in the store, so a
        // receipt paid to one player is not paid again to another. Reading this account from the
        // working copy also catches a receipt that occurs twice within one restore request.
        for (const Account* a : in_.store->All()) {
            const JsonValue& doc = a->uuid == in_.uuid ? acct_ : a->document;
            const JsonValue* granted = GetArray(doc, "granted");
            if (granted == nullptr) {
                continue;
            }
            for (const auto& g : granted->GetArray()) {
                if (g.IsString() && key == g.GetString()) {
                    return true;
                }
            }
        }
        return false;
    }
    void GrantPurchase(const std::string& pid, const std::string& receipt) {
        // Does not test for an earlier grant; callers ask ReceiptGranted first. An unknown product
        // pays no cash, but the purchase is still counted and the receipt recorded.
        auto product = in_.rules->shop_cash.find(pid);
        if (product != in_.rules->shop_cash.end()) {
            const ShopCashDesign& d = product->second;
            // Type 1 adds 30 days to the monthly pass and pays data1 alone; other types pay both
            // parts at once. With data1 100 and data2 20 that is 100 or 120.
            if (d.type == 1) {
                AddUserInt("monthly_remain_day", 30);
                AddCash(d.data1, false);
            } else {
                AddCash(d.data1 + d.data2, false);
            }
        }
        AddUserInt("purchase", 1);
        if (!in_.rules->popup_pid.empty() && pid == in_.rules->popup_pid) {
            // the special offer is bought: the game stops offering it
            SetText(user_, "popup_pid", pid, alloc_);
        }
        // The allocator makes the value copy the characters. Without it the value would point into
        // a temporary string that is gone after this statement.
        JsonValue key(ReceiptKey(receipt).c_str(), alloc_);
        RootList("granted").PushBack(key, alloc_);
    }
    void PutPurchaseMembers() {
        Put("cash");
        Put("ticket");
        Put("monthly_remain_day");
        Put("purchase");
        Put("popup_pid");
    }

    // ---- world stages
    void WorldDrop(int area, int stage) {
        // Stages are keyed as area * 10 + stage, so area 3 stage 4 is 34. This keeps areas apart
        // as long as stage numbers stay below 10. An unknown stage, or one without drop data,
        // gives nothing.
        auto it = in_.rules->world_stages.find(area * 10 + stage);
        if (it == in_.rules->world_stages.end() || it->second.drop_data <= 0) {
            return;
        }
        const WorldStageDesign& d = it->second;
        switch (d.drop_type) {
            case 0:  // a hero stone, owned or not
                AddHeroStones(d.drop_data, 1);
                break;
            case 1:  // the hero; one owned already is paid in coins for its grade
                if (const JsonValue* hero = Hero(d.drop_data)) {
                    auto coins = in_.rules->exchange_coin.find(GetInt(*hero, "grade"));
                    // A grade without an entry in the exchange table pays 0 coins.
                    AddUserInt("coin", coins == in_.rules->exchange_coin.end() ? 0 : coins->second);
                } else {
                    AddHero(d.drop_data);
                }
                break;
            case 2:
                AddWeaponStones(d.drop_data, 1);
                break;
            default:
                break;
        }
    }
    void PutWorldDropMembers() {
        Put("coin");
        PutList("character");
        PutList("character_stone");
        PutList("weapon_stone");
        PutNumber("money");
    }

    // ---- mines
    JsonValue* Mine(int index) { return FindElement(RootList("mine"), "share:mine:index", index); }

    const ActionInput& in_;
    const JsonValue& req_;
    JsonDocument& acct_;
    // For whatever is stored in the account. Values for the answer are made with aalloc_ instead:
    // a value built with the wrong allocator would point into memory that belongs to the other
    // document.
    JsonAllocator& alloc_;
    JsonDocument& ans_;
    JsonAllocator& aalloc_;
    // Taken once in the constructor. It refers into acct_, so adding a new member to the account's
    // root could leave it dangling.
    JsonValue& user_;
};

// Returns the result code and leaves the rest of the answer in ans_. `a` and `b` are scratch
// places for request arguments and start at 0 for each request. Within a case the order is check,
// change, then copy out, because Put and its relatives copy the value they find and would
// otherwise report the old one.
int Runner::Run() {
    int a = 0;
    int b = 0;
    switch (in_.action) {
        case 7: {  // Get_Userdata
            // Settling first makes the stamina and its time current in the copy made below.
            SettleStamina();
            SetTodaysBoss();
            SetUserInt("last_login", static_cast<int>(in_.now));
            for (const char* list :
                 {"character_stone", "character", "mastery", "weapon", "weapon_stone",
                  "daily_quest", "world_stage", "statue", "worldboss_reward"}) {
                List(list);
            }
            // AddMember does not look for an existing name. The user object has a "current_time"
            // of its own, so PutTime has to run after this loop; before it, the answer would end
            // up with two members of that name.
            for (auto& m : user_.GetObject()) {
                JsonValue copy(m.value, aalloc_);
                ans_.AddMember(JsonValue(m.name, aalloc_), copy, aalloc_);
            }
            PutTime();
            // This member sits at the root of the account, so the loop over the user object does
            // not bring it along.
            PutInt("preusernumber", GetInt(acct_, "preusernumber"));
            return kResultOk;
        }
        case 9: {  // Update_User
            struct Counter {
                const char* key;
                int daily;  // daily quest kind, 0 for none
                const char* daily_key;
            };
            // One row ties a request counter to its lifetime counter of the same name and, where
            // there is one, to a daily quest and the answer member that reports it.
            const Counter counters[] = {
                {"click", kDailyTaps, "daily_click"},
                {"monster_kill", 0, nullptr},
                {"boss_kill", 0, nullptr},
                {"box_open", kDailyBoxes, "daily_box_open"},
                {"critical_click", kDailyCriticalTaps, "daily_critical_click"},
                {"goblin_kill", kDailyGoblins, "daily_goblin_kill"},
                {"fairy_kill", kDailyFairies, "daily_fairy_kill"},
            };
            for (const Counter& c : counters) {
                // The request sends what was added since the last report, not a total: with 500
                // clicks stored, 20 sent gives 520. Zero and negative amounts are skipped.
                int n = GetInt(req_, c.key);
                if (n > 0) {
                    AddCounter(c.key, n);
                    if (c.daily != 0) {
                        AddDaily(c.daily, n);
                    }
                }
            }
            TakePendingMoney();
            // The peaks can only rise: a lower value in the request is ignored. For max_money the
            // pending money has been added by now and may already have raised the stored peak.
            if (GetInt(req_, "max_click_sec") > UserInt("max_click_sec")) {
                SetUserInt("max_click_sec", GetInt(req_, "max_click_sec"));
            }
            if (GetInt(req_, "max_critical_sec") > UserInt("max_critical_sec")) {
                SetUserInt("max_critical_sec", GetInt(req_, "max_critical_sec"));
            }
            if (GetNumber(req_, "max_money") > UserNumber("max_money")) {
                SetUserNumber("max_money", GetNumber(req_, "max_money"));
            }
            if (GetNumber(req_, "max_dps") > UserNumber("max_dps")) {
                SetUserNumber("max_dps", GetNumber(req_, "max_dps"));
            }
            SetUserInt("last_battle", static_cast<int>(in_.now));
            SetTodaysBoss();
            // A second pass, after the changes, so the answer carries the new totals. Lifetime
            // counters go out as text because they are 64-bit, the daily ones as plain integers.
            for (const Counter& c : counters) {
                PutCounter(c.key);
                if (c.daily != 0) {
                    PutInt(c.daily_key, Daily(c.daily));
                }
            }
            PutNumber("acc_money");
            Put("boss");
            Put("isreward");
            PutNumber("money");
            Put("coin");
            Put("cash");
            Put("ticket");
            Put("stone");
            // Counts the stored mail. Expired mail is included until the next Get_Postdata removes
            // it.
            PutInt("post_num", static_cast<int>(RootList("post").Size()));
            PutInt("update_time", static_cast<int>(in_.now));
            return kResultOk;
        }
        case 10: {  // Upgrade_Money_Lv
            TakePendingMoney();
            // The price belongs to the level being left: at level 3 entry 3 is paid and the level
            // becomes 4. A level without an entry costs nothing.
            auto price = in_.rules->money_cap_upgrade.find(UserInt("money_lv"));
            if (price != in_.rules->money_cap_upgrade.end()) {
                SpendMoney(price->second);
            }
            int lv = AddUserInt("money_lv", 1);
            // The highest level is kept apart from the current one and moves up only when the new
            // level passes it.
            SetUserInt("max_money_lv", std::max(lv, UserInt("max_money_lv")));
            Put("money_lv");
            Put("max_money_lv");
            return kResultOk;
        }
        case 11: {  // Upgrade_Touch_Lv
            if (!ReqInt("lv", &a) || a <= 0) {
                return kResultBadArgument;
            }
            TakePendingMoney();
            SpendMoney(GetNumber(req_, "price"));
            // "lv" is the number of levels to add, not the target: level 10 with "lv" 5 becomes
            // 15.
            int lv = AddUserInt("click_lv", a);
            SetUserInt("max_click_lv", std::max(lv, UserInt("max_click_lv")));
            Put("max_click_lv");
            Put("click_lv");
            return kResultOk;
        }
        case 12: {  // Stage_Clear
            int lv = AddUserInt("stage_lv", 1);
            SetUserInt("max_stage_lv", std::max(lv, UserInt("max_stage_lv")));
            // The first climb to a level that opens a battle slot mails its hero.
            auto slotHero = in_.rules->battle_unlock_hero.find(lv);
            // Rebirth sets the stage level back to 1, and the climb then passes the same levels
            // again. The test on "rebirth_num" keeps the hero from being mailed a second time.
            if (UserInt("rebirth_num") == 0 && slotHero != in_.rules->battle_unlock_hero.end() &&
                slotHero->second > 0) {
                AddMail(kRewardHero, slotHero->second, 1, kSlotHeroMail);
            }
            AddDaily(kDailyStageClear, 1);
            Put("stage_lv");
            PutInt("daily_stage_clear", Daily(kDailyStageClear));
            Put("max_stage_lv");
            return kResultOk;
        }
        case 13: {  // Change_Cur_Stage
            if (!ReqInt("stage", &a) || a < 1) {
                return kResultBadArgument;
            }
            // Held to the stages already reached: with level 12 a request for 20 selects 12. A
            // stored level of 0, as in a fresh account, counts as 1, so the result is at least 1.
            SetUserInt("progress_stage", std::min(a, std::max(UserInt("stage_lv"), 1)));
            return kResultOk;
        }
        case 14: {  // Upgrade_Mastery_Lv
            if (!ReqInt("share:mastery:index", &a) || a <= 0 || !ReqInt("lv", &b) || b <= 0) {
                return kResultBadArgument;
            }
            TakePendingMoney();
            SpendMoney(GetNumber(req_, "price"));
            JsonValue& masteries = List("mastery");
            JsonValue* m = FindElement(masteries, "share:mastery:index", a);
            // A new mastery starts at 0, so the addition below treats old and new records alike.
            // The pointer is taken after PushBack, because growing the array may move its records.
            if (m == nullptr) {
                JsonValue record(rapidjson::kObjectType);
                SetInt64Text(record, "index", NextId(), alloc_);
                SetInt(record, "share:mastery:index", a, alloc_);
                SetInt(record, "lv", 0, alloc_);
                masteries.PushBack(record, alloc_);
                m = &masteries[masteries.Size() - 1];
            }
            // The levels bought count three times: for the mastery itself, for the lifetime
            // "mastery_upgrade" and for the day's quest. Buying 5 adds 5 to each.
            AddInt(*m, "lv", b, alloc_);
            AddUserInt("mastery_upgrade", b);
            AddDaily(kDailyMastery, b);
            PutList("mastery");
            Put("mastery_upgrade");
            PutInt("daily_mastery_upgrade", Daily(kDailyMastery));
            return kResultOk;
        }
        case 15: {  // Change_Character_Place
            int place = 0;
            int pos = 0;
            if (!ReqInt("share:character:index", &a) || !ReqInt("place", &place) ||
                !ReqInt("pos", &pos)) {
                return kResultBadArgument;
            }
            JsonValue* hero = Hero(a);
            if (hero == nullptr) {
                return kResultBadArgument;
            }
            // A seat is the pair of place and pos, and it holds one hero. The reserve, place 0, is
            // shared by many, so there is no one to move out.
            if (place != 0) {
                // whoever held that seat goes back to the reserve
                for (auto& other : List("character").GetArray()) {
                    if (&other != hero && GetInt(other, "place") == place &&
                        GetInt(other, "pos") == pos) {
                        SetInt(other, "place", 0, alloc_);
                        SetInt(other, "pos", 0, alloc_);
                    }
                }
            }
            SetInt(*hero, "place", place, alloc_);
            // Reserve heroes have pos 0 whatever the request says, the same state AddHero gives a
            // new one.
            SetInt(*hero, "pos", place == 0 ? 0 : pos, alloc_);
            PutList("character");
            return kResultOk;
        }
        case 16: {  // Skill_Use
            // The hero index has to be present, but the request changes nothing for that hero; it
            // adds one use to the day's count.
            if (!ReqInt("share:character:index", &a)) {
                return kResultBadArgument;
            }
            AddDaily(kDailySkills, 1);
            PutInt("daily_skill_use", Daily(kDailySkills));
            return kResultOk;
        }
        case 17: {  // Change_Weapon
            if (!ReqInt("share:weapon:index", &a) || !ReqInt("share:character:index", &b)) {
                return kResultBadArgument;
            }
            JsonValue* weapon = Weapon(a);
            if (weapon == nullptr) {
                return kResultBadArgument;
            }
            // Works as a switch. A free weapon goes to the hero named; one that is carried is
            // taken off, and the hero in the request is then ignored. Handing it from one hero to
            // another therefore takes two requests.
            if (GetInt(*weapon, "equip_character") < 1) {
                if (b <= 0 || Hero(b) == nullptr) {
                    return kResultBadArgument;
                }
                // A hero carries one weapon, so the one held before is put down first. Setting the
                // new one before this loop would have the loop remove it again.
                for (auto& other : List("weapon").GetArray()) {
                    if (GetInt(other, "equip_character") == b) {
                        SetInt(other, "equip_character", 0, alloc_);
                    }
                }
                SetInt(*weapon, "equip_character", b, alloc_);
            } else {
                SetInt(*weapon, "equip_character", 0, alloc_);
            }
            PutList("weapon");
            return kResultOk;
        }
        case 18: {  // Daily_Quest_Reward
            if (!ReqInt("type", &a)) {
                return kResultBadArgument;
            }
            JsonValue& quest = DailyQuest(a);
            if (!GetBool(quest, "is_reward")) {
                // The flag is set before AddCash for a reason: AddCash may add the daily cash
                // record to this same list, and `quest` could then point at moved memory. A
                // repeated request finds the flag set and pays nothing but still answers with
                // success. ApplyDayChange clears the flag.
                SetBool(quest, "is_reward", true, alloc_);
                auto reward = in_.rules->daily_quest_reward.find(a);
                AddCash(reward == in_.rules->daily_quest_reward.end() ? 0 : reward->second, true);
            }
            Put("cash");
            PutList("daily_quest");
            PutInt("daily_get_cash", Daily(kDailyCash));
            return kResultOk;
        }
        case 19: {  // Random_Box_Open
            if (!ReqInt("type", &a) || a < 0 || a > 2) {
                return kResultBadArgument;
            }
            TakePendingMoney();
            // One to three pieces for the boxes of type 0 and 2. The draw is also made for type 1,
            // where 5 to 10 pieces replace it below, so that the generator moves for it as well.
            int num = 1 + static_cast<int>(Random(3));
            if (a == 0) {
                // The price depends on how many were opened today before this one, so the count
                // goes up after the payment. Type 1 is paid in cash, and type 2 just records its
                // time.
                SpendMoney(in_.rules->BronzeBoxPrice(UserInt("daily_open_rbox")));
                AddUserInt("daily_open_rbox", 1);
            } else if (a == 1) {
                SpendCash(in_.rules->p_rbox_price);
                num = 5 + static_cast<int>(Random(6));
            } else {
                SetUserInt("ad_rbox_open_time", static_cast<int>(in_.now));
            }
            std::vector<int> heroes = HeroPool();
            std::vector<int> weapons = WeaponPool();
            int kind = kRewardHeroStones;
            int shown = kBoxHeroStones;
            int data = 0;
            // A draw of 1 means a weapon and 0 a hero, but an empty pool gives way to the other
            // one. With neither, the box pays coins and `data` stays 0.
            if ((Random(2) == 1 || heroes.empty()) && !weapons.empty()) {
                kind = kRewardWeaponStones;
                shown = kBoxWeaponStones;
                data = weapons[Random(static_cast<unsigned>(weapons.size()))];
            } else if (!heroes.empty()) {
                data = heroes[Random(static_cast<unsigned>(heroes.size()))];
            } else {
                kind = kRewardCoin;
                shown = kBoxCoin;
            }
            // Grant gets `kind` and the answer gets `shown`, since the two sides number the
            // rewards differently.
            Grant(kind, data, num);
            PutNumber("money");
            Put("cash");
            PutList("character_stone");
            PutList("character");
            PutList("weapon");
            PutList("weapon_stone");
            Put("coin");
            Put("ticket");
            PutInt("type", shown);
            PutInt("data", data);
            PutInt("num", num);
            Put("daily_open_rbox");
            Put("ad_rbox_open_time");
            return kResultOk;
        }
        case 20: {  // Get_Postdata
            JsonValue& mail = RootList("post");
            JsonValue kept(rapidjson::kArrayType);
            for (auto& m : mail.GetArray()) {
                // Mail exactly three days old is still kept. The sum is made in 64 bits so that a
                // late date plus the lifetime cannot overflow an int.
                if (GetInt(m, "register_date") + static_cast<long long>(kMailLifetime) >= in_.now) {
                    kept.PushBack(m, alloc_);
                }
            }
            // The loop moved the kept mails out and left nulls in their places, so the old array
            // has to be replaced before it is copied into the answer.
            mail = kept;
            PutRootList("post", "post");
            return kResultOk;
        }
        case 21: {  // Post_Reward
            long long id = GetInt64(req_, "index", -1);
            JsonValue& mail = RootList("post");
            JsonValue* item = FindElementById(mail, "index", id);
            if (item == nullptr) {
                return kResultBadArgument;
            }
            // Grant runs before the erase because its arguments are read from the mail. It changes
            // the user object alone, so `item`, which points into the root's "post", stays valid.
            // Once erased, the mail cannot pay again: a repeat does not find its id.
            Grant(GetInt(*item, "reward_type"), GetInt(*item, "data"), GetInt(*item, "number"));
            mail.Erase(item);
            Put("cash");
            PutInt("daily_get_cash", Daily(kDailyCash));
            PutList("character");
            PutList("character_stone");
            PutList("weapon");
            PutList("weapon_stone");
            Put("stone");
            Put("ticket");
            Put("stamina");
            Put("coin");
            PutRootList("post", "post");
            return kResultOk;
        }
        case 22: {  // Add_Cash
            // A missing or negative amount adds nothing.
            AddCash(std::max(GetInt(req_, "cash"), 0), true);
            Put("cash");
            PutInt("daily_get_cash", Daily(kDailyCash));
            return kResultOk;
        }
        case 23:    // Add_Character_Stone
        case 24: {  // Add_Weapon_Stone
            // "index" is the design number of the hero or weapon here, not the unique id that the
            // lists also call "index". The item need not be owned.
            if (!ReqInt("index", &a) || a <= 0 || !ReqInt("num", &b)) {
                return kResultBadArgument;
            }
            if (in_.action == 23) {
                AddHeroStones(a, b);
                PutList("character_stone");
            } else {
                AddWeaponStones(a, b);
                PutList("weapon_stone");
            }
            return kResultOk;
        }
        case 25: {  // Upgrade_Character: evolve, or obtain a hero not owned
            if (!ReqInt("index", &a) || a <= 0) {
                return kResultBadArgument;
            }
            if (JsonValue* hero = Hero(a)) {
                int grade = GetInt(*hero, "grade");
                if (grade >= kMaxGrade) {
                    return kResultBadArgument;
                }
                // The cost is read at the old grade: going from 2 to 3 costs EvolveStones(2).
                AddHeroStones(a, -in_.rules->EvolveStones(grade));
                SetInt(*hero, "grade", grade + 1, alloc_);
            } else {
                // The hero is added first because the cost of opening depends on the grade it
                // starts with.
                JsonValue& added = AddHero(a);
                AddHeroStones(a, -in_.rules->OpenStones(GetInt(added, "grade")));
            }
            PutList("character");
            PutList("character_stone");
            return kResultOk;
        }
        case 26: {  // Upgrade_Weapon
            if (!ReqInt("index", &a) || a <= 0) {
                return kResultBadArgument;
            }
            if (JsonValue* weapon = Weapon(a)) {
                int grade = GetInt(*weapon, "grade");
                if (grade >= kMaxGrade) {
                    return kResultBadArgument;
                }
                AddWeaponStones(a, -in_.rules->EvolveStones(grade));
                SetInt(*weapon, "grade", grade + 1, alloc_);
            } else {
                // As with heroes: the new weapon's starting grade sets the number of weapon stones
                // taken.
                JsonValue& added = AddWeapon(a);
                AddWeaponStones(a, -in_.rules->OpenStones(GetInt(added, "grade")));
            }
            PutList("weapon");
            PutList("weapon_stone");
            return kResultOk;
        }
        case 28: {  // Money_Fill
            // The price follows the number of fills already made today, so the count is raised
            // after the payment. The money passes through EarnMoney and thus counts for the
            // lifetime sum and the peak too.
            SpendCash(in_.rules->MoneyFillPrice(UserInt("daily_money_fill")));
            EarnMoney(in_.rules->LastBossDropMoney(UserInt("stage_lv")) *
                      static_cast<float>(in_.rules->money_fill_mul));
            AddUserInt("daily_money_fill", 1);
            Put("cash");
            PutNumber("money");
            Put("daily_money_fill");
            return kResultOk;
        }
        case 29: {  // Exchange_Coin: every stone of a top-grade item for coins
            if (!ReqInt("type", &a) || (a != 0 && a != 1) || !ReqInt("index", &b)) {
                return kResultBadArgument;
            }
            // An item without a record gets one with 0 stones, so the request succeeds and pays 0
            // coins. Otherwise 12 stones at a rate of 3 pay 36 coins.
            JsonValue& record = a == 0 ? StoneRecord("character_stone", "share:character:index", b)
                                       : StoneRecord("weapon_stone", "share:weapon:index", b);
            // Read before the record is emptied; the coins are worked out from this copy.
            int stones = GetInt(record, "num");
            SetInt(record, "num", 0, alloc_);
            AddUserInt("coin", stones * in_.rules->stone_to_coin_num);
            Put("coin");
            PutList("character_stone");
            PutList("weapon_stone");
            return kResultOk;
        }
        case 32: {  // Start_World
            if (!ReqInt("area", &a) || !ReqInt("stage", &b)) {
                return kResultBadArgument;
            }
            auto stage = in_.rules->world_stages.find(a * 10 + b);
            // A stage that the design lacks costs 0. The call is still useful then, because it
            // settles the regrowth and the answer shows current stamina.
            ChangeStamina(stage == in_.rules->world_stages.end() ? 0 : -stage->second.stamina);
            Put("stamina");
            Put("last_stamina_time");
            return kResultOk;
        }
        case 33:    // World_Clear
        case 47: {  // World_Ticket_Use
            int reward = 0;
            if (!ReqInt("area", &a) || !ReqInt("stage", &b) || !ReqInt("is_reward", &reward)) {
                return kResultBadArgument;
            }
            // Both actions share the money, the daily count and the drop. After that a played
            // clear records its grade, while a ticket clear pays with a ticket and stamina.
            EarnMoney(GetNumber(req_, "money"));
            AddDaily(kDailyWorld, 1);
            if (reward != 0) {
                WorldDrop(a, b);
            }
            PutWorldDropMembers();
            PutInt("daily_world", Daily(kDailyWorld));
            if (in_.action == 33) {
                int grade = GetInt(req_, "grade");
                JsonValue& stages = List("world_stage");
                JsonValue* record = nullptr;
                // A stage is known by area and stage together, so a search on a single member
                // would not do.
                for (auto& s : stages.GetArray()) {
                    if (GetInt(s, "area") == a && GetInt(s, "stage") == b) {
                        record = &s;
                    }
                }
                if (record == nullptr) {
                    JsonValue s(rapidjson::kObjectType);
                    SetInt(s, "area", a, alloc_);
                    SetInt(s, "stage", b, alloc_);
                    SetInt(s, "num", 0, alloc_);
                    stages.PushBack(s, alloc_);
                    record = &stages[stages.Size() - 1];
                }
                // "num" keeps the best grade: a clear with 2 after one with 3 leaves 3. A new
                // record starts at 0 and takes the grade of this clear.
                SetInt(*record, "num", std::max(grade, GetInt(*record, "num")), alloc_);
                PutList("world_stage");
                PutTime();
            } else {
                AddUserInt("ticket", -1);
                SettleStamina();
                // A ticket clear costs the stage's stamina, as a played one does.
                auto stage = in_.rules->world_stages.find(a * 10 + b);
                ChangeStamina(stage == in_.rules->world_stages.end() ? 0 : -stage->second.stamina);
                Put("ticket");
                Put("stamina");
                Put("last_stamina_time");
            }
            return kResultOk;
        }
        case 34:  // Get_MineData
            PutRootList("mine", "mine");
            PutTime();
            return kResultOk;
        case 35:  // World_StageFail
            PutTime();
            return kResultOk;
        case 36: {  // Mine_Data_Update
            if (const JsonValue* updates = GetArray(req_, "mine")) {
                for (const auto& u : updates->GetArray()) {
                    JsonValue* mine = Mine(GetInt(u, "share:mine:index"));
                    if (mine == nullptr) {
                        continue;  // a mine that is not open is not dug
                    }
                    // Each rock dug raises the mine's level and its unpaid reward by one: 3 dug
                    // takes level 4 to 7 and reward 0 to 3. A negative number counts as 0. The HP
                    // is stored as sent and dated now, as the two belong together.
                    int dug = std::max(GetInt(u, "num"), 0);
                    AddInt(*mine, "lv", dug, alloc_);
                    AddInt(*mine, "reward_data", dug, alloc_);
                    SetNumber(*mine, "hp", GetNumber(u, "hp"), alloc_);
                    SetInt(*mine, "update_time", static_cast<int>(in_.now), alloc_);
                }
            }
            PutRootList("mine", "mine");
            PutTime();
            return kResultOk;
        }
        case 37: {  // Mine_Open
            // A mine opens once; asking again for one that is open is refused before any money
            // moves.
            if (!ReqInt("share:mine:index", &a) || a <= 0 || Mine(a) != nullptr) {
                return kResultBadArgument;
            }
            TakePendingMoney();
            // A mine without a price in the design opens free of charge.
            auto price = in_.rules->mine_price.find(a);
            if (price != in_.rules->mine_price.end()) {
                SpendMoney(price->second);
            }
            // A fresh rock at level 1, full: the design HP raised one level.
            auto hp = in_.rules->mine_hp.find(a);
            auto ratio = in_.rules->mine_hp_ratio.find(a);
            // Without design HP the rock starts at 0, and without a growth ratio the ratio is 1.0.
            // The HP uses the same growth formula as the prices.
            const Number full =
                hp == in_.rules->mine_hp.end()
                    ? Number(0)
                    : rules::PriceAtLevel(
                          hp->second,
                          ratio == in_.rules->mine_hp_ratio.end() ? 1.0f : ratio->second, 1);
            JsonValue mine(rapidjson::kObjectType);
            SetInt64Text(mine, "index", NextId(), alloc_);
            SetInt(mine, "share:mine:index", a, alloc_);
            SetInt(mine, "lv", 1, alloc_);
            SetInt(mine, "update_time", static_cast<int>(in_.now), alloc_);
            SetInt(mine, "reward_data", 0, alloc_);
            SetNumber(mine, "dps", Number(0), alloc_);
            SetNumber(mine, "hp", full, alloc_);
            RootList("mine").PushBack(mine, alloc_);
            PutNumber("money");
            PutRootList("mine", "mine");
            PutList("character");
            return kResultOk;
        }
        case 38: {  // Mine_Reward: what was dug is paid in the design mine's kind
            if (!ReqInt("share:mine:index", &a)) {
                return kResultBadArgument;
            }
            JsonValue* mine = Mine(a);
            if (mine == nullptr) {
                return kResultBadArgument;
            }
            auto kind = in_.rules->mine_type.find(a);
            // Gems are added as cash and count for the daily quest. A mine that is missing from
            // the design pays coins.
            if (kind != in_.rules->mine_type.end() && kind->second == kMineGems) {
                AddCash(GetInt(*mine, "reward_data"), true);
            } else {
                AddUserInt("coin", GetInt(*mine, "reward_data"));
            }
            // Emptied after it has been paid, so a second claim pays 0. The mine's level is not
            // touched.
            SetInt(*mine, "reward_data", 0, alloc_);
            // The stored HP is untouched, so its time stays: the digging
            // since the last save is still counted from it.
            Put("cash");
            Put("coin");
            PutRootList("mine", "mine");
            PutInt("daily_get_cash", Daily(kDailyCash));
            return kResultOk;
        }
        case 39: {  // Mine_Place
            int change = 0;
            if (!ReqInt("share:mine:index", &a) || !ReqInt("is_change", &change)) {
                return kResultBadArgument;
            }
            JsonValue* mine = Mine(a);
            if (mine == nullptr) {
                return kResultBadArgument;
            }
            SetNumber(*mine, "dps", GetNumber(req_, "dps"), alloc_);
            SetNumber(*mine, "hp", GetNumber(req_, "hp"), alloc_);
            // The HP sent is the rock's now: it dates from this request.
            SetInt(*mine, "update_time", static_cast<int>(in_.now), alloc_);
            // Without a change of crew just the speed and HP are stored, and the heroes stay where
            // they are.
            if (change != 0) {
                for (auto& hero : List("character").GetArray()) {
                    // A hero in a mine has place 2 and a pos of mine * 10 + seat: seat 2 of mine 3
                    // is 32, and 32 / 10 gives mine 3 again. Seats must stay below 10 for this.
                    // The old crew is cleared first, so that a hero left out of the new one
                    // returns to the reserve.
                    if (GetInt(hero, "place") == 2 && GetInt(hero, "pos") / 10 == a) {
                        SetInt(hero, "place", 0, alloc_);
                        SetInt(hero, "pos", 0, alloc_);
                    }
                }
                if (const JsonValue* crew = GetArray(req_, "character")) {
                    for (const auto& seat : crew->GetArray()) {
                        // A hero that is not owned is passed over and the rest are still seated.
                        // One who stood elsewhere is moved, because the place is overwritten.
                        JsonValue* hero = Hero(GetInt(seat, "share:character:index"));
                        if (hero != nullptr) {
                            SetInt(*hero, "place", 2, alloc_);
                            SetInt(*hero, "pos", a * 10 + GetInt(seat, "pos"), alloc_);
                        }
                    }
                }
            }
            PutList("character");
            PutRootList("mine", "mine");
            return kResultOk;
        }
        case 40: {  // Wakeup_Character
            if (!ReqInt("index", &a)) {
                return kResultBadArgument;
            }
            JsonValue* hero = Hero(a);
            if (hero == nullptr) {
                return kResultBadArgument;
            }
            int level = GetInt(*hero, "wakeup");
            const std::vector<int>& prices = in_.rules->wakeup_stone;
            // The table has one price per level. With 5 prices, levels 0 to 4 can rise and level 5
            // is refused, which also keeps the index below inside the table. An empty table means
            // no cost and no top level.
            if (!prices.empty() && level >= static_cast<int>(prices.size())) {
                return kResultBadArgument;  // at the top wake-up level
            }
            AddUserInt("stone", prices.empty() ? 0 : -prices[static_cast<size_t>(level)]);
            SetInt(*hero, "wakeup", level + 1, alloc_);
            PutList("character");
            Put("stone");
            return kResultOk;
        }
        case 42:  // Fairy_Shop_Open
            // The design gives minutes: 30 ends the shop 1800 s from now. The LL suffix makes the
            // product 64-bit before it is added.
            SetUserInt("fairy_shop_end_time",
                       static_cast<int>(in_.now + in_.rules->fairy_shop_open_time * 60LL));
            MakeShopList(0);
            return kResultOk;
        case 43:  // Get_Shop_Data
            // Offers are made when a shop has none, so they and their sold marks last until a
            // reset. Both calls draw from the account's generator, so their order decides which
            // offers a replay sees.
            if (!HasShopList(1)) {
                MakeShopList(1);
            }
            if (!HasShopList(0)) {
                MakeShopList(0);
            }
            PutRootList("shop_list", "shop_list");
            Put("daily_reset_coin_shop");
            Put("daily_reset_fairy_shop");
            Put("daily_open_rbox");
            Put("ad_rbox_open_time");
            return kResultOk;
        case 44: {  // Reset_Shop_List
            if (!ReqInt("shop_type", &a) || (a != 0 && a != 1)) {
                return kResultBadArgument;
            }
            const char* counter = a == 1 ? "daily_reset_coin_shop" : "daily_reset_fairy_shop";
            // The price rises with the resets made today: a base of 10 and a step of 5 cost 20
            // after two resets. The counter is read first and raised afterwards; ApplyDayChange
            // sets it back to 0.
            SpendCash(in_.rules->shop_reset_price +
                      in_.rules->shop_reset_price_add * UserInt(counter));
            AddUserInt(counter, 1);
            if (a == 0) {
                // the game opens the fairy shop anew with its reset; the next
                // user data must not close it again
                SetUserInt("fairy_shop_end_time",
                           static_cast<int>(in_.now + in_.rules->fairy_shop_open_time * 60LL));
            }
            MakeShopList(a);
            Put("daily_reset_fairy_shop");
            Put("daily_reset_coin_shop");
            Put("cash");
            PutRootList("shop_list", "shop_list");
            return kResultOk;
        }
        case 45: {  // Purchase_Shop_List
            // An unknown id and an offer already bought are both refused before anything is paid.
            JsonValue* offer =
                FindElementById(RootList("shop_list"), "index", GetInt64(req_, "index", -1));
            if (offer == nullptr || GetBool(*offer, "is_purchase")) {
                return kResultBadArgument;
            }
            int price = GetInt(*offer, "price");
            if (GetInt(*offer, "shop_type") == 1) {
                AddUserInt("coin", -price);
            } else {
                SpendCash(price);
            }
            // Indexed by the offer's "goods_type", so the order must match the goods that
            // MakeShopList draws. The test on the range keeps a stored value outside 0 to 3 from
            // reading past the table.
            const int kinds[] = {kRewardHeroStones, kRewardWeaponStones, kRewardPowerStone,
                                 kRewardTicket};
            int goods = GetInt(*offer, "goods_type");
            if (goods >= 0 && goods < 4) {
                Grant(kinds[goods], GetInt(*offer, "data"), GetInt(*offer, "num"));
            }
            // `offer` is still valid here: payment and Grant change the user object, while the
            // offers sit in a list at the root. The offer stays in the list, marked as sold.
            SetBool(*offer, "is_purchase", true, alloc_);
            PutRootList("shop_list", "shop_list");
            PutList("character_stone");
            PutList("weapon_stone");
            Put("stone");
            Put("ticket");
            Put("cash");
            Put("coin");
            return kResultOk;
        }
        case 46: {  // Tutorial_Progress
            if (!ReqInt("progress", &a)) {
                return kResultBadArgument;
            }
            SetUserInt("tutorial_progress", a);
            Put("cash");
            PutNumber("money");
            return kResultOk;
        }
        case 48: {  // Buy_Stamina
            // The first purchase of the day costs the base price, and each earlier one today adds
            // one step.
            SpendCash(in_.rules->stamina_buy_price +
                      in_.rules->stamina_buy_price_add * UserInt("daily_stamina_buy"));
            // Regrowth has to be added before the purchase. With 90 stored, 5 regrown and 50
            // bought the result is 145; buying first would give 140, and at 100 or more the
            // regrown points no longer count.
            SettleStamina();
            AddUserInt("stamina", in_.rules->stamina_buy_num);
            AddUserInt("daily_stamina_buy", 1);
            Put("stamina");
            Put("last_stamina_time");
            Put("cash");
            Put("daily_stamina_buy");
            return kResultOk;
        }
        case 49:  // Get_World_Data
            PutRootList("world_reward", "world_reward");
            Put("daily_stamina_buy");
            return kResultOk;
        case 50: {  // Reward_World
            if (!ReqInt("area", &a)) {
                return kResultBadArgument;
            }
            JsonValue& rewards = RootList("world_reward");
            // Found by area alone; the record tells how many of the area's rewards were taken.
            JsonValue* record = FindElement(rewards, "area", a);
            if (record == nullptr) {
                JsonValue r(rapidjson::kObjectType);
                SetInt(r, "area", a, alloc_);
                SetInt(r, "reward_num", 0, alloc_);
                rewards.PushBack(r, alloc_);
                record = &rewards[rewards.Size() - 1];
            }
            int taken = GetInt(*record, "reward_num");
            auto design = in_.rules->world_rewards.find(a);
            if (taken >= 3) {
                return kResultBadArgument;
            }
            if (design != in_.rules->world_rewards.end()) {
                const WorldRewardDesign& d = design->second;
                // Rewards are taken in order, and the number already taken is the index: after
                // one, nums[1] is paid and the record shows 2. A design with fewer entries pays 0
                // for the missing ones, and a fourth request is refused above.
                int count = static_cast<size_t>(taken) < d.nums.size() ? d.nums[taken] : 0;
                const int kinds[] = {kRewardHeroStones, kRewardWeaponStones, kRewardCash};
                if (d.reward_type >= 0 && d.reward_type < 3) {
                    Grant(kinds[d.reward_type], d.reward_data, count);
                }
            }
            SetInt(*record, "reward_num", taken + 1, alloc_);
            PutRootList("world_reward", "world_reward");
            PutList("character_stone");
            PutList("weapon_stone");
            Put("cash");
            return kResultOk;
        }
        case 51: {  // Event_Push_OnOff
            auto it = req_.FindMember("is_on");
            // ReqInt accepts integers alone, so the JSON boolean is tested here by hand.
            if (it == req_.MemberEnd() || !it->value.IsBool()) {
                return kResultBadArgument;
            }
            SetBool(user_, "push_on", it->value.GetBool(), alloc_);
            return kResultOk;
        }
        case 52: {  // Get_InappOtpKey
            if (GetText(req_, "pid").empty()) {
                return kResultBadArgument;
            }
            char otp[40];
            // Four groups of eight hex digits make 32 characters, which fit the buffer together
            // with the closing zero.
            std::snprintf(otp, sizeof otp, "%08X%08X%08X%08X", Random(0xffffffffu),
                          Random(0xffffffffu), Random(0xffffffffu), Random(0xffffffffu));
            PutText("otp", otp);
            return kResultOk;
        }
        case 53: {  // Reward_InappBuy
            std::string pid = GetText(req_, "pid");
            std::string receipt = GetText(req_, "receipt");
            if (pid.empty() || receipt.empty()) {
                return kResultBadArgument;
            }
            // A receipt paid before has its own result code, so the game can tell it from a bad
            // request. The key is recorded by GrantPurchase, so this test has to come first.
            if (ReceiptGranted(ReceiptKey(receipt))) {
                return kResultAlreadyGranted;
            }
            GrantPurchase(pid, receipt);
            PutPurchaseMembers();
            return kResultOk;
        }
        case 54: {  // Restore_InappBuy
            JsonValue results(rapidjson::kArrayType);
            if (const JsonValue* restore = GetArray(req_, "restore")) {
                for (const auto& item : restore->GetArray()) {
                    std::string pid = GetText(item, "pid");
                    std::string receipt = GetText(item, "receipt");
                    // A row reads true when both texts were given, even if the receipt was paid
                    // earlier and gives nothing now. Just an entry without a pid or a receipt
                    // reads false. A receipt listed twice is paid once.
                    bool handled = !pid.empty() && !receipt.empty();
                    if (handled && !ReceiptGranted(ReceiptKey(receipt))) {
                        GrantPurchase(pid, receipt);
                    }
                    JsonValue row(rapidjson::kObjectType);
                    SetText(row, "receipt", receipt, aalloc_);
                    SetBool(row, "result", handled, aalloc_);
                    results.PushBack(row, aalloc_);
                }
            }
            // this answer's "result" is the list: its result code reads as 0
            SetValue(ans_, "result", results, aalloc_);
            PutPurchaseMembers();
            return kResultOk;
        }
        case 55: {  // Change_Native_Login
            std::string id = GetText(req_, "id");
            if (id.empty()) {
                return kResultBadArgument;
            }
            std::string key = AccountStore::LoginKey(id);
            bool taken = false;
            for (const Account* other : in_.store->All()) {
                // This account is left out of the search, so linking the same id again succeeds.
                // Another account blocks the id whether it holds the key as its login or as a
                // linked one.
                if (other->uuid != in_.uuid && (GetText(other->document, "login_key") == key ||
                                                GetText(other->document, "native_key") == key)) {
                    taken = true;
                }
            }
            if (!taken) {
                // This may add a new member to the account's root and so move the user object.
                // Nothing after it in this case uses user_.
                SetText(acct_, "native_key", key, alloc_);
            }
            // the game reads this answer's "result" as a boolean
            JsonValue result(!taken);
            SetValue(ans_, "result", result, aalloc_);
            return kResultOk;
        }
        case 56: {  // Rebirth
            if (!ReqInt("type", &a) || (a != 0 && a != 1)) {
                return kResultBadArgument;
            }
            // the game's own preview of the stones, over the run given up
            std::map<int, int> statue_levels;
            // Statue levels by design number; they set the percentage that goes into the stones
            // below.
            for (const auto& s : List("statue").GetArray()) {
                statue_levels[GetInt(s, "share:statue:index")] = GetInt(s, "lv");
            }
            int heroes = 0;
            int grade_sum = 0;
            for (const auto& c : List("character").GetArray()) {
                ++heroes;
                grade_sum += GetInt(c, "grade");
            }
            // Worked out before the resets, since it needs the click and stage levels of the run
            // that ends.
            Number stones = DesignRules::RebirthStones(
                UserInt("click_lv"), UserInt("stage_lv"), heroes, grade_sum,
                in_.rules->RebirthStonePercent(statue_levels));
            // Type 1 costs cash and multiplies the stones by the design's ratio; type 0 is free
            // and leaves them as they are.
            if (a == 1) {
                SpendCash(in_.rules->super_rebirth_price);
                stones = stones * static_cast<float>(in_.rules->SuperRebirthRatio());
            }
            // Whole stones are added, and a negative result counts as 0.
            AddUserInt("rebirth_stone", std::max(0, stones.getFullInt()));
            AddUserInt("rebirth_num", 1);
            // The run's money, stage, click level and masteries go back to the start. Heroes,
            // weapons, statues and the highest levels stay, as they have their own members.
            SetUserNumber("money", Number(0));
            SetUserInt("stage_lv", 1);
            SetUserInt("progress_stage", 1);
            SetUserInt("click_lv", 1);
            List("mastery").Clear();
            Put("cash");
            PutNumber("money");
            Put("stage_lv");
            Put("progress_stage");
            PutList("mastery");
            PutList("character");
            Put("click_lv");
            Put("rebirth_stone");
            Put("rebirth_num");
            return kResultOk;
        }
        case 57: {  // Random_Statue_Open
            JsonValue& statues = List("statue");
            // The design statues not owned yet. Drawing from this list means that a statue cannot
            // come up twice.
            std::vector<int> closed;
            for (const auto& d : in_.rules->statues) {
                if (FindElement(statues, "share:statue:index", d.first) == nullptr) {
                    closed.push_back(d.first);
                }
            }
            if (closed.empty()) {
                return kResultBadArgument;  // every statue is owned, or there is no design
            }
            // The price depends on which statue it is in number: with 2 owned, entry 3 is paid. It
            // is read before the new one is added, and a number without an entry costs nothing.
            auto price = in_.rules->statue_price.find(static_cast<int>(statues.Size()) + 1);
            AddUserInt("rebirth_stone",
                       price == in_.rules->statue_price.end() ? 0 : -price->second);
            int index = closed[Random(static_cast<unsigned>(closed.size()))];
            JsonValue s(rapidjson::kObjectType);
            SetInt64Text(s, "index", NextId(), alloc_);
            SetInt(s, "share:statue:index", index, alloc_);
            SetInt(s, "lv", 1, alloc_);
            statues.PushBack(s, alloc_);
            PutInt("share:statue:index", index);
            Put("rebirth_stone");
            PutList("statue");
            return kResultOk;
        }
        case 58: {  // Statue_Remove: pays back its rebirth stones for a cash price
            if (!ReqInt("share:statue:index", &a)) {
                return kResultBadArgument;
            }
            JsonValue& statues = List("statue");
            JsonValue* s = FindElement(statues, "share:statue:index", a);
            if (s == nullptr) {
                return kResultBadArgument;
            }
            int lv = GetInt(*s, "lv");
            // The cash price and the stones paid back both depend on the level and on how many
            // statues are owned, this one included, so they are worked out before the erase.
            int owned = static_cast<int>(statues.Size());
            SpendCash(in_.rules->StatueSellPrice(a, lv, owned));
            AddUserInt("rebirth_stone", in_.rules->StatuePayBack(a, lv, owned));
            statues.Erase(s);
            PutList("statue");
            Put("rebirth_stone");
            Put("cash");
            return kResultOk;
        }
        case 59: {  // Statue_Upgrade
            if (!ReqInt("share:statue:index", &a)) {
                return kResultBadArgument;
            }
            JsonValue* s = FindElement(List("statue"), "share:statue:index", a);
            if (s == nullptr) {
                return kResultBadArgument;
            }
            int lv = GetInt(*s, "lv");
            auto design = in_.rules->statues.find(a);
            // A limit of 0, or a statue missing from the design, means no top level. With a limit
            // of 10 a statue can go from 9 to 10 and is then refused.
            if (design != in_.rules->statues.end() && design->second.max_lv > 0 &&
                lv >= design->second.max_lv) {
                return kResultBadArgument;
            }
            AddUserInt("rebirth_stone", -in_.rules->StatueUpgradePrice(a, lv));
            SetInt(*s, "lv", lv + 1, alloc_);
            PutList("statue");
            Put("rebirth_stone");
            return kResultOk;
        }
        case 60:    // Worldboss_Result
        case 61: {  // Get_Ranking
            long long today = Today();
            // The two actions give the same answer; a raid result first adds its damage. A missing
            // "damage" reads as -1 and is refused, while 0 is accepted.
            if (in_.action == 60) {
                long long damage = GetInt64(req_, "damage", -1);
                if (damage < 0) {
                    return kResultBadArgument;
                }
                JsonValue& raid = Raid();
                // The first result of a new raid day starts from 0. This does not keep the old
                // day; moving it to the "y_" members is the work of ApplyDayChange, which has to
                // run earlier for yesterday to be remembered.
                if (GetInt64(raid, "day") != today) {
                    SetInt64Text(raid, "day", today, alloc_);
                    SetInt64Text(raid, "damage", 0, alloc_);
                    SetInt(raid, "tries", 0, alloc_);
                }
                // every raid of the day adds to the day's total
                SetInt64Text(raid, "damage", AddPackedDamage(GetInt64(raid, "damage"), damage),
                             alloc_);
                PutTime();
            }
            long long mine = RaidOf(acct_, today).damage;
            SetInt64Text(ans_, "damage", mine, aalloc_);
            // Ranked reads the working copy, so the place already includes the damage added above.
            PutRank(Ranked([today](const JsonValue& doc) { return RaidOf(doc, today).damage; }));
            return kResultOk;
        }
        case 62: {  // Start_Worldboss
            auto it = req_.FindMember("type");
            if (it == req_.MemberEnd() || !it->value.IsBool()) {
                return kResultBadArgument;
            }
            // True means a try bought with cash; false is a free one.
            if (it->value.GetBool()) {
                SpendCash(in_.rules->worldboss_try_price);
            }
            long long today = Today();
            JsonValue& raid = Raid();
            if (GetInt64(raid, "day") != today) {
                SetInt64Text(raid, "day", today, alloc_);
                SetInt64Text(raid, "damage", 0, alloc_);
                SetInt(raid, "tries", 0, alloc_);
            }
            // A try is counted in three places with different lifetimes: in the raid record until
            // the raid day changes, in "daily_worldboss" until the quest day changes, and in
            // "worldboss_try" across days.
            AddInt(raid, "tries", 1, alloc_);
            AddUserInt("daily_worldboss", 1);
            AddUserInt("worldboss_try", 1);
            Put("daily_worldboss");
            PutInt("statistic_worldboss", UserInt("worldboss_try"));
            PutTime();
            Put("cash");
            return kResultOk;
        }
        case 63: {  // Get_Ranker
            long long today = Today();
            PutRankers("get_ranker",
                       Ranked([today](const JsonValue& doc) { return RaidOf(doc, today).damage; }),
                       "damage", today);
            return kResultOk;
        }
        case 68: {  // Get_Ranker_Yesterday
            // Takes the raid day that ApplyDayChange closed last for this account, so the list
            // shows the same day as the player's stored rank.
            long long yesterday = GetInt64(Raid(), "y_day", Today() - 1);
            PutRankers("get_ranker_yesterday", Ranked([yesterday](const JsonValue& doc) {
                           return RaidOf(doc, yesterday).damage;
                       }),
                       "damage", yesterday);
            return kResultOk;
        }
        case 64: {  // Get_Worldboss_Reward
            // ApplyDayChange sets this flag together with the rank and the number of players, and
            // the three belong to the same raid day.
            if (UserInt("isreward") != 0) {
                // the reward grade of yesterday's place among that day's players
                int rank = UserInt("rank");
                double players = GetInt(acct_, "preusernumber");
                // Places 1 and 2 to 5 come first, then shares of the field. With 200 players,
                // places 6 to 20 get grade 3, up to 60 grade 4, up to 100 grade 5, up to 160 grade
                // 6 and the rest grade 7. Grade 2 needs a field of at least 600, where one percent
                // reaches place 6.
                int grade = 7;
                if (rank == 1) {
                    grade = 0;
                } else if (rank >= 2 && rank <= 5) {
                    grade = 1;
                } else if (rank <= players * 0.01) {
                    grade = 2;
                } else if (rank <= players * 0.1) {
                    grade = 3;
                } else if (rank <= players * 0.3) {
                    grade = 4;
                } else if (rank <= players * 0.5) {
                    grade = 5;
                } else if (rank <= players * 0.8) {
                    grade = 6;
                }
                if (const JsonValue* r =
                        FindElement(List("worldboss_reward"), "ranking_grade", grade)) {
                    int type = GetInt(*r, "reward_type");
                    // The item number is read from the hero member for weapon rewards too;
                    // "reward_type" 1 says that it is a weapon.
                    int item = GetInt(*r, "share:character:index");
                    AddCash(GetInt(*r, "cash"), false);
                    if (type == 1) {
                        AddWeaponStones(item, GetInt(*r, "stone_count"));
                    } else {
                        AddHeroStones(item, GetInt(*r, "stone_count"));
                    }
                    AddUserInt("medal", GetInt(*r, "medal_count"));
                    PutInt("reward_type", type);
                    PutInt("reward_data", item);
                }
                // Cleared even when no reward row fits the grade. A repeated request then gives
                // just the medal total.
                SetUserInt("isreward", 0);
            }
            SetInt64Text(ans_, "medal", UserInt("medal"), aalloc_);
            return kResultOk;
        }
        case 65: {  // Change_NickName
            if (!HasText(req_, "nickname")) {
                return kResultBadArgument;
            }
            SetText(user_, "nick_name", GetText(req_, "nickname"), alloc_);
            return kResultOk;
        }
        case 66: {  // Get_Ranker_Medal
            // Medals are ranked over the whole account, not per day. The last argument makes the
            // rows show the tries of all days, so the day passed here has no effect on them.
            PutRankers("get_ranker",
                       Ranked([](const JsonValue& doc) { return GetInt64(doc["user"], "medal"); }),
                       "medal", Today(), true);
            return kResultOk;
        }
        case 67: {  // Get_Ranking_Medal
            SetInt64Text(ans_, "medal", UserInt("medal"), aalloc_);
            PutRank(Ranked([](const JsonValue& doc) { return GetInt64(doc["user"], "medal"); }));
            return kResultOk;
        }
        default:
            return kResultUnknownAction;
    }
}

// Every member an action may add, made up front: adding a member to an
// object moves its other members, so a reference into the account taken
// before the addition would go stale.
void NormalizeAccount(JsonDocument& account) {
    // Adds what is missing and leaves present values alone, so running it again changes nothing.
    // An action that uses a new member while it holds a reference into the same object needs that
    // member listed here.
    auto& alloc = account.GetAllocator();
    if (!account.HasMember("user") || !account["user"].IsObject()) {
        JsonValue user(rapidjson::kObjectType);
        SetValue(account, "user", user, alloc);
    }
    for (const char* list : {"post", "mine", "shop_list", "world_reward", "granted"}) {
        EnsureArray(account, list, alloc);
    }
    if (!account.HasMember("raid") || !account["raid"].IsObject()) {
        JsonValue raid(rapidjson::kObjectType);
        SetValue(account, "raid", raid, alloc);
    }
    // Kept as 64-bit text. Ids start at 1000, the same value NextId falls back to. A generator
    // state of 0 is usable, since each step adds a constant, and a "quest_day" of 0 tells
    // ApplyDayChange that no day was stored yet.
    for (const char* text : {"next_id", "rng", "quest_day"}) {
        if (!account.HasMember(text)) {
            SetInt64Text(account, text, std::string(text) == "next_id" ? 1000 : 0, alloc);
        }
    }
    if (!account.HasMember("preusernumber")) {
        SetInt(account, "preusernumber", 0, alloc);
    }
    // Taken after the last member has been added to the root. Taken earlier, it could point at a
    // place the object has since moved from. The same holds for `user` below.
    JsonValue& raid = account["raid"];
    for (const char* key : {"day", "damage", "y_day", "y_damage"}) {
        if (!raid.HasMember(key)) {
            SetInt64Text(raid, key, 0, alloc);
        }
    }
    for (const char* key : {"tries", "y_tries"}) {
        if (!raid.HasMember(key)) {
            SetInt(raid, key, 0, alloc);
        }
    }

    JsonValue& user = account["user"];
    for (const char* list : {"character_stone", "character", "mastery", "weapon", "weapon_stone",
                             "daily_quest", "world_stage", "statue", "worldboss_reward"}) {
        EnsureArray(user, list, alloc);
    }
    for (const char* counter : {"click", "monster_kill", "boss_kill", "box_open", "critical_click",
                                "goblin_kill", "fairy_kill"}) {
        if (!user.HasMember(counter)) {
            SetInt64Text(user, counter, 0, alloc);
        }
    }
    for (const char* number : {"money", "acc_money", "max_money", "max_dps"}) {
        // A big number is recognised by its ":n" member; the bare name is not what is stored.
        if (!user.HasMember((std::string(number) + ":n").c_str())) {
            SetNumber(user, number, Number(0), alloc);
        }
    }
    // With these present, Put finds a value to copy, and an account that has never used a feature
    // still answers 0 for it.
    for (const char* key : {"cash",
                            "coin",
                            "ticket",
                            "stone",
                            "stamina",
                            "last_stamina_time",
                            "last_login",
                            "last_battle",
                            "max_click_sec",
                            "max_critical_sec",
                            "money_lv",
                            "max_money_lv",
                            "click_lv",
                            "max_click_lv",
                            "stage_lv",
                            "max_stage_lv",
                            "progress_stage",
                            "mastery_upgrade",
                            "daily_open_rbox",
                            "ad_rbox_open_time",
                            "monthly_remain_day",
                            "purchase",
                            "fairy_shop_end_time",
                            "daily_reset_coin_shop",
                            "daily_reset_fairy_shop",
                            "daily_money_fill",
                            "daily_stamina_buy",
                            "rebirth_stone",
                            "rebirth_num",
                            "tutorial_progress",
                            "isreward",
                            "medal",
                            "daily_worldboss",
                            "worldboss_try",
                            "damage",
                            "rank",
                            "trycount",
                            "boss",
                            "grade",
                            "current_time"}) {
        if (!user.HasMember(key)) {
            SetInt(user, key, 0, alloc);
        }
    }
    if (!user.HasMember("rankgrade")) {
        // Held as a floating-point value, because it is a share between 0 and 1, so it cannot join
        // the integers above.
        JsonValue zero(0.0);
        SetValue(user, "rankgrade", zero, alloc);
    }
    for (const char* text : {"nick_name", "popup_pid"}) {
        if (!user.HasMember(text)) {
            SetText(user, text, "", alloc);
        }
    }
    if (!user.HasMember("push_on")) {
        SetBool(user, "push_on", true, alloc);
    }
}

}  // namespace

// The same receipt gives the same key, which is how a repeat is noticed. The account keeps this
// hash and not the receipt. The prefix keeps these hashes apart from hashes of the same text made
// for another use.
std::string ReceiptKey(const std::string& receipt) {
    return SHA1Hex("receipt:" + receipt);
}

// The account is checked before the request, so a bad account is reported even when the request is
// bad too. A missing user object means an unknown account and is not repaired here, although
// NormalizeAccount could make one.
int RunAccountAction(const ActionInput& input, JsonDocument& account, JsonDocument& answer) {
    if (!account.IsObject() || !account.HasMember("user") || !account["user"].IsObject()) {
        return kResultUnknownAccount;
    }
    if (input.request == nullptr || !input.request->IsObject()) {
        return kResultBadRequest;
    }
    // Must run before the Runner is made, as its constructor takes a reference to the user object
    // and later additions to the root could move that object.
    NormalizeAccount(account);
    Runner runner(input, account, answer);
    return runner.Run();
}

// Brings an account up to the current day and returns whether a day was changed, which tells the
// caller if there is something new to keep. Members added by NormalizeAccount alone do not count.
// Quest day and raid day are separate keys and are handled one after the other. A second call on
// the same day finds both keys current and returns false.
bool ApplyDayChange(JsonDocument& account, long long now, const AccountStore& store) {
    if (!account.IsObject() || !account.HasMember("user") || !account["user"].IsObject()) {
        return false;
    }
    NormalizeAccount(account);
    auto& alloc = account.GetAllocator();
    JsonValue& user = account["user"];
    bool changed = false;

    long long quest_day = QuestDayKey(now);
    long long last_quest_day = GetInt64(account, "quest_day", 0);
    if (last_quest_day != quest_day) {
        // A stored 0 means that the account has no day yet. It just gets today's date, without a
        // reset and without losing a day of the monthly pass.
        if (last_quest_day != 0) {
            for (const char* key :
                 {"daily_money_fill", "daily_worldboss", "daily_open_rbox", "daily_reset_coin_shop",
                  "daily_reset_fairy_shop", "daily_stamina_buy"}) {
                SetInt(user, key, 0, alloc);
            }
            if (JsonValue* quests = GetArray(user, "daily_quest")) {
                // The records stay in the list with their progress and reward flag cleared, so the
                // rewards can be earned again.
                for (auto& q : quests->GetArray()) {
                    SetInt(q, "data", 0, alloc);
                    SetBool(q, "is_reward", false, alloc);
                }
            }
            // Goes down by one with the change of day and stops at 0.
            if (GetInt(user, "monthly_remain_day") > 0) {
                AddInt(user, "monthly_remain_day", -1, alloc);
            }
        }
        SetInt64Text(account, "quest_day", quest_day, alloc);
        changed = true;
    }

    // Yesterday's raid: the day's total damage, place and tries become the
    // user data's results, and a reward waits when the player took part.
    long long raid_day = RaidDayKey(now);
    auto raid_it = account.FindMember("raid");
    if (raid_it != account.MemberEnd() && raid_it->value.IsObject()) {
        JsonValue& raid = raid_it->value;
        long long day = GetInt64(raid, "day");
        // Day 0 means that no raid was ever started, so there is nothing to close. A raid of the
        // current day is still running and is left alone.
        if (day != 0 && day != raid_day) {
            long long damage = GetInt64(raid, "damage");
            std::vector<long long> others;
            for (const Account* a : store.All()) {
                auto it = a->document.FindMember("raid");
                if (it == a->document.MemberEnd() || !it->value.IsObject()) {
                    continue;
                }
                const JsonValue& r = it->value;
                // Another account may have been moved on already, with the day under "y_day", or
                // not yet, with it still under "day". Both are looked at so that the field is
                // complete whichever account changes first.
                long long d = GetInt64(r, "day") == day     ? GetInt64(r, "damage")
                              : GetInt64(r, "y_day") == day ? GetInt64(r, "y_damage")
                                                            : 0;
                // The store holds this account too. It is left out by its uuid and its damage is
                // added from the working copy, so it is not counted twice.
                if (d > 0 && GetInt64(a->document, "uuid") != GetInt64(account, "uuid")) {
                    others.push_back(d);
                }
            }
            int players = static_cast<int>(others.size()) + (damage > 0 ? 1 : 0);
            int rank = 0;
            if (damage > 0) {
                // One place below each higher damage, so equal damages share a place: 50 against
                // 80 and 50 gives rank 2 of 3. Without damage the rank stays 0.
                rank = 1;
                for (long long d : others) {
                    rank += d > damage ? 1 : 0;
                }
            }
            // The old values move to the "y_" members before the running ones are cleared. The
            // order matters, because the tries are read from the member that is set to 0 a few
            // lines later, and "trycount" then reads the saved copy.
            SetInt64Text(raid, "y_day", day, alloc);
            SetInt64Text(raid, "y_damage", damage, alloc);
            SetInt(raid, "y_tries", GetInt(raid, "tries"), alloc);
            SetInt64Text(raid, "day", raid_day, alloc);
            SetInt64Text(raid, "damage", 0, alloc);
            SetInt(raid, "tries", 0, alloc);
            // The raid record keeps the packed form; the user data gets the plain number.
            SetInt(user, "damage", UnpackNumber(damage).getFullInt(), alloc);
            SetInt(user, "rank", rank, alloc);
            SetInt(user, "trycount", GetInt(raid, "y_tries"), alloc);
            // Rank 2 of 3 players gives about 0.67. The rank is widened first, as dividing two
            // integers would give 0.
            JsonValue grade(players > 0 && rank > 0 ? static_cast<double>(rank) / players : 0.0);
            SetValue(user, "rankgrade", grade, alloc);
            // Set anew for the day just closed: 1 for a player with damage, otherwise 0, which
            // also drops a reward of an earlier day that was not collected.
            SetInt(user, "isreward", damage > 0 ? 1 : 0, alloc);
            // Get_Worldboss_Reward turns the stored rank into a grade with this number, so it has
            // to come from the same day.
            SetInt(account, "preusernumber", players, alloc);
            changed = true;
        }
    }
    return changed;
}

}  // namespace bwserver
