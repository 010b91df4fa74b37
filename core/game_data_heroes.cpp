// Heroes and weapons progression: stones, evolution, mastery learning, the
// wake-up, equipment, the records the server answers set, and the sort
// orders of the hero and weapon lists.
#include <memory>

#include "core/app_hooks.h"
#include "core/game_data.h"
#include "core/report.h"
#include "core/rule_math.h"

namespace {

// Writes stone counts, heroes, weapons and masteries into the resourceData maps, keyed by design
// index, and refreshes the flags that tell whether each can evolve, be learned or wake up. Setters
// refuse an index without a design record and may run before the records are linked; then they
// store plain fields and leave out work that needs the design pointer. Wearing is held on both
// sides, as pointers in hero and weapon plus equip_character, so changes go through TakeOff before
// a new link is made. The comparators at the end put owned records first and then apply their own
// key.
int Lookup(const std::map<int, int>& table, int key) {
    auto it = table.find(key);
    return it == table.end() ? 0 : it->second;
}

// The mastery that opens the others: the hero's first in design order. While
// the records are being linked the hero's list is neither complete nor
// sorted, so the design list (sorted when the designs were linked) names it.
const Resource::Mastery* FirstMastery(const GameData& gd, const Resource::Character& hero) {
    const Share::Character* design = gd.getCharacterData(hero.share_character_index);
    if (design != nullptr && !design->masteryList.empty() &&
        design->masteryList.front() != nullptr) {
        // This result may be null, and the scan below is not tried then. Both callers treat null
        // as "not yet able".
        return gd.getRMasteryData(design->masteryList.front()->index);
    }
    const Resource::Mastery* first = nullptr;
    for (const Resource::Mastery* m : hero.masteries) {
        if (m == nullptr || m->share == nullptr) {
            continue;
        }
        // The strict comparison keeps the earlier entry when two masteries share an order value.
        if (first == nullptr || m->share->order < first->share->order) {
            first = m;
        }
    }
    return first;
}

// A hero without a stone record counts as having none, so callers need no null test.
int HeroStones(const Resource::Character& hero) {
    return hero.stoneRecord != nullptr ? hero.stoneRecord->num : 0;
}

int WeaponStones(const Resource::Weapon& weapon) {
    return weapon.stoneRecord != nullptr ? weapon.stoneRecord->num : 0;
}

// Takes `weapon` off whoever wears it.
void TakeOff(Resource::Weapon& weapon) {
    // The hero is cleared only if he still points at this weapon; one who already wears another
    // keeps it.
    if (weapon.equippedHero != nullptr && weapon.equippedHero->weapon == &weapon) {
        weapon.equippedHero->weapon = nullptr;
    }
    weapon.equippedHero = nullptr;
    weapon.equip_character = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Stones and evolution

int GameData::getEvolNum(int grade) const {
    // The table is keyed by the grade to be reached, so a hero at grade 3 reads row 4. A missing
    // row costs 0.
    return Lookup(levelData.evolution_stone, grade + 1);
}

// Adds the rows from 1 up to the grade: with rows of 10, 20 and 50, grade 3 costs 80. Grade 0 or
// below gives 0. The sum is kept in 64 bits and brought into int range only at the end.
int GameData::CalOpenStoneNum(int grade) const {
    long long total = 0;
    for (int g = 1; g <= grade; ++g) {
        total += Lookup(levelData.evolution_stone, g);
    }
    return rules::ClampInt(total);
}

int GameData::getEvolNum(const Resource::Character* hero) const {
    if (hero == nullptr) {
        return 0;
    }
    // An owned hero pays for the next grade alone; one not yet owned pays for every step up to the
    // grade he starts at.
    return hero->owned ? getEvolNum(hero->grade) : CalOpenStoneNum(hero->grade);
}

int GameData::getEvolNum(const Resource::Weapon* weapon) const {
    if (weapon == nullptr) {
        return 0;
    }
    return weapon->owned ? getEvolNum(weapon->grade) : CalOpenStoneNum(weapon->grade);
}

void GameData::CheckEvolAble(Resource::Character* hero) {
    if (hero == nullptr) {
        return;
    }
    // The grade limit applies to owned heroes only. It is needed because a missing table row costs
    // 0, which any stone count would meet, so a hero at grade 5 without a row 6 would otherwise
    // look ready to evolve.
    hero->isEvolAble = (!hero->owned || hero->grade <= 4) && HeroStones(*hero) >= getEvolNum(hero);
    if (hero->isEvolAble) {
        // The alarm is only raised here, since one hero who can't evolve must not hide another who
        // can.
        alarms[UI_ALARM_CHARACTER_EVOL] = true;
    }
}

void GameData::CheckEvolAble(Resource::Weapon* weapon) {
    if (weapon == nullptr) {
        return;
    }
    weapon->isEvolAble =
        (!weapon->owned || weapon->grade <= 4) && WeaponStones(*weapon) >= getEvolNum(weapon);
    if (weapon->isEvolAble) {
        alarms[UI_ALARM_WEAPON_EVOL] = true;
    }
}

// Sets the absolute count, creating the record on first use if the design exists.
// AddCharacterStone ends here too, so the evolution flag follows either kind of change.
void GameData::SetCharacterStoneData(int shareIndex, int num) {
    Resource::CharacterStone* stone = getRCharacterStoneData(shareIndex);
    if (stone == nullptr) {
        if (getCharacterData(shareIndex) == nullptr) {
            ReportError("ERROR -- CharacterStone(%d) names no design record, skipped", shareIndex);
            return;
        }
        auto record = std::make_unique<Resource::CharacterStone>();
        record->share_character_index = shareIndex;
        record->share = getCharacterData(shareIndex);
        // The plain pointer is taken before the move empties `record`. The map then owns the
        // object, which stays at the same address, so the pointer kept in the hero remains valid
        // while the entry exists.
        stone = record.get();
        resourceData.characterStones[shareIndex] = std::move(record);
        if (Resource::Character* hero = getRCharacterData(shareIndex)) {
            // Must be linked before CheckEvolAble runs, because the stones are counted through
            // stoneRecord.
            hero->stoneRecord = stone;
        }
    }
    stone->num = num;
    CheckEvolAble(getRCharacterData(shareIndex));
}

void GameData::AddCharacterStone(int shareIndex, int n) {
    if (const Resource::CharacterStone* stone = getRCharacterStoneData(shareIndex)) {
        // Added in 64 bits and then clamped, so a large gain can't overflow int. If no record
        // exists yet, the gain is not applied; only the Set call creates one.
        SetCharacterStoneData(shareIndex, rules::ClampInt(static_cast<long long>(stone->num) + n));
    }
}

// Follows the same steps as the hero stones: check the design, create and link the record, store
// the count, then refresh the flag.
void GameData::SetWeaponStoneData(int shareIndex, int num) {
    Resource::WeaponStone* stone = getRWeaponStoneData(shareIndex);
    if (stone == nullptr) {
        if (getWeaponData(shareIndex) == nullptr) {
            ReportError("ERROR -- WeaponStone(%d) names no design record, skipped", shareIndex);
            return;
        }
        auto record = std::make_unique<Resource::WeaponStone>();
        record->share_weapon_index = shareIndex;
        record->share = getWeaponData(shareIndex);
        stone = record.get();
        resourceData.weaponStones[shareIndex] = std::move(record);
        if (Resource::Weapon* weapon = getRWeaponData(shareIndex)) {
            weapon->stoneRecord = stone;
        }
    }
    stone->num = num;
    CheckEvolAble(getRWeaponData(shareIndex));
}

void GameData::AddWeaponStone(int shareIndex, int n) {
    if (const Resource::WeaponStone* stone = getRWeaponStoneData(shareIndex)) {
        SetWeaponStoneData(shareIndex, rules::ClampInt(static_cast<long long>(stone->num) + n));
    }
}

// Keyed by the grade itself, not by the next one as in getEvolNum. A grade without a row gives 0.
int GameData::getMonsterExchangeCoin(int grade) const {
    return Lookup(levelData.exchange_coin, grade);
}

int GameData::getCardBreakNum(int grade) const {
    return Lookup(levelData.card_break, grade);
}

// ---------------------------------------------------------------------------
// Masteries and the wake-up

void GameData::CheckMasteryLeaningAble(Resource::Mastery* mastery) {
    if (mastery == nullptr) {
        return;
    }
    // A mastery already learned stays learnable whatever the first mastery's level is.
    if (mastery->lv > 0) {
        mastery->isLearnAble = true;
        return;
    }
    const Resource::Mastery* first =
        mastery->owner != nullptr ? FirstMastery(*this, *mastery->owner) : nullptr;
    // The level needed is that of the hero's first mastery, not of this one. With learning_lv 10,
    // a first mastery at level 9 keeps this closed and level 10 opens it. Without an owner or a
    // design the flag is false.
    mastery->isLearnAble =
        first != nullptr && mastery->share != nullptr && first->lv >= mastery->share->learning_lv;
}

void GameData::CheckWakeupLearnAble(Resource::Character* hero) {
    if (hero == nullptr) {
        return;
    }
    // Once woken, the flag stays true without looking at the masteries; before that, the first
    // mastery must have reached wakeup_lv.
    if (hero->wakeup > 0) {
        hero->isWakeupAble = true;
        return;
    }
    const Resource::Mastery* first = FirstMastery(*this, *hero);
    hero->isWakeupAble = first != nullptr && first->lv >= levelData.wakeup_lv;
}

// ---------------------------------------------------------------------------
// Records from server answers

void GameData::SetCharacterData(long long index, int shareIndex, int grade, int place, int pos,
                                int skill_end_time, int wakeup) {
    if (getCharacterData(shareIndex) == nullptr) {
        ReportError("ERROR -- Character(%d) names no design record, skipped", shareIndex);
        return;
    }
    // Indexing the map creates an empty slot, so the design check has to come first or a refused
    // index would leave a null entry behind.
    std::unique_ptr<Resource::Character>& slot = resourceData.characters[shareIndex];
    const bool existed = slot != nullptr;
    if (!existed) {
        // Before the records are linked: the linking step makes the rest.
        slot = std::make_unique<Resource::Character>();
    }
    Resource::Character& hero = *slot;
    // Must be tested before `owned` is set below. A slot created just now is not marked new, so
    // the first load raises no marks; a record that was present but not owned does.
    if (existed && !hero.owned) {
        newMarks[UI_NEW_CHARACTER] = true;
        hero.isNew = true;
    }
    hero.index = index;
    hero.share_character_index = shareIndex;
    hero.grade = grade;
    hero.place = place;
    hero.pos = pos;
    hero.skill_end_time = skill_end_time;
    hero.wakeup = wakeup;
    hero.owned = true;
    // The design pointer is null until the records are linked, and the stats wait for it.
    if (hero.share != nullptr) {
        CalStatCharacter(&hero);
        CheckWakeupLearnAble(&hero);
    }
}

void GameData::SetCharacterGradeData(int shareIndex, int grade) {
    Resource::Character* hero = getRCharacterData(shareIndex);
    if (hero == nullptr) {
        ReportError("ERROR -- Character(%d) not found", shareIndex);
        return;
    }
    // Works on an existing hero only and creates no record, unlike SetCharacterData. The stats are
    // recalculated after the grade is stored.
    hero->grade = grade;
    CalStatCharacter(hero);
}

void GameData::SetWeaponData(long long index, int shareIndex, int equip_character, int grade) {
    if (getWeaponData(shareIndex) == nullptr) {
        ReportError("ERROR -- Weapon(%d) names no design record, skipped", shareIndex);
        return;
    }
    std::unique_ptr<Resource::Weapon>& slot = resourceData.weapons[shareIndex];
    const bool existed = slot != nullptr;
    if (!existed) {
        // Before the records are linked: the linking step makes the rest.
        slot = std::make_unique<Resource::Weapon>();
    }
    Resource::Weapon& weapon = *slot;
    if (existed && !weapon.owned) {
        newMarks[UI_NEW_WEAPON] = true;
        weapon.isNew = true;
    }
    weapon.index = index;
    weapon.share_weapon_index = shareIndex;
    weapon.grade = grade;
    weapon.owned = true;
    // Before linking, just the hero's number is kept, with no pointers set on either side.
    if (weapon.share == nullptr) {
        weapon.equip_character = equip_character;
        return;
    }

    // Links stay two-way: a hero wears one weapon and a weapon one hero.
    Resource::Character* hero = equip_character > 0 ? getRCharacterData(equip_character) : nullptr;
    if (equip_character > 0 && hero == nullptr) {
        ReportError("ERROR -- Weapon(%d) worn by unknown hero(%d)", shareIndex, equip_character);
    }
    // Both old links are cut before the new one is made. If weapon A moves from hero 1 to hero 2,
    // who wears B, A first leaves hero 1, then B leaves hero 2, and then A and hero 2 are joined.
    // Repeating the same wearer cuts nothing.
    if (weapon.equippedHero != nullptr && weapon.equippedHero != hero) {
        TakeOff(weapon);
    }
    if (hero != nullptr && hero->weapon != nullptr && hero->weapon != &weapon) {
        TakeOff(*hero->weapon);
    }
    weapon.equippedHero = hero;
    // An unknown hero is stored as 0, so the number never names a wearer the pointer lacks.
    weapon.equip_character = hero != nullptr ? equip_character : 0;
    if (hero != nullptr) {
        hero->weapon = &weapon;
    }
}

void GameData::SetMasteryData(long long index, int shareIndex, int lv) {
    if (getMasteryData(shareIndex) == nullptr) {
        ReportError("ERROR -- Mastery(%d) names no design record, skipped", shareIndex);
        return;
    }
    std::unique_ptr<Resource::Mastery>& slot = resourceData.masteries[shareIndex];
    int oldLevel = 0;
    if (slot == nullptr) {
        slot = std::make_unique<Resource::Mastery>();
        slot->share_mastery_index = shareIndex;
        DependMasteryData(slot.get());
        // The owner is read only after DependMasteryData has run on the new record. The hero's
        // list is then sorted again to take it in.
        if (slot->owner != nullptr) {
            SortCharacterMastery(slot->owner);
        }
        oldLevel = -1;  // a new record always gets its value
    } else {
        oldLevel = slot->lv;
        CalMasteryUpgradePrice(slot.get());
    }
    Resource::Mastery* mastery = slot.get();
    mastery->index = index;
    mastery->lv = lv;
    // Needs the new level already stored, since a level above 0 alone makes the mastery learnable,
    // and this record may itself be the hero's first.
    CheckMasteryLeaningAble(mastery);
    // An unchanged level skips the recalculation. The -1 given to a new record differs from level
    // 0 too, so an unlearned mastery still gets its values once.
    if (lv != oldLevel) {
        CalMasteryData(mastery);
    }
}

// ---------------------------------------------------------------------------
// Equipment

void GameData::ChangeWeapon(Resource::Weapon* weapon, Resource::Character* hero) {
    if (weapon == nullptr) {
        ReportError("ERROR -- ChangeWeapon without a weapon");
        return;
    }
    Resource::Character* formerWearer = nullptr;
    // The call works as a switch: a weapon nobody wears is put on `hero`, and a worn one is only
    // taken off, even if another hero is named. Moving it to someone else therefore takes two
    // calls.
    if (weapon->equip_character < 1) {
        if (hero == nullptr) {
            ReportError("ERROR -- ChangeWeapon(%d) without a hero", weapon->share_weapon_index);
            CalStat();
            return;
        }
        // The old weapon must come off while hero->weapon still points at it; after the next
        // assignment it could no longer be reached from the hero, and would still name him as its
        // wearer.
        if (hero->weapon != nullptr) {
            TakeOff(*hero->weapon);
        }
        hero->weapon = weapon;
        weapon->equippedHero = hero;
        weapon->equip_character = hero->share_character_index;
        EventTracking(10, "EQUIP", weapon->share != nullptr ? weapon->share->name : "");
    } else {
        // Saved first, because TakeOff clears equippedHero.
        formerWearer = weapon->equippedHero;
        TakeOff(*weapon);
        if (hero == nullptr) {
            CalStat();
            return;
        }
    }
    CalStatCharacter(hero);
    CalStatWorldbossChar(hero);
    // The hero the weapon came off, when the caller named another.
    if (formerWearer != nullptr && formerWearer != hero) {
        CalStatCharacter(formerWearer);
        CalStatWorldbossChar(formerWearer);
    }
    // Runs last, after the figures of the heroes involved have been brought up to date.
    CalStat();
}

bool GameData::IsNotEquipWeapon() const {
    for (const auto& entry : resourceData.weapons) {
        // Weapons not owned are passed over, so an unworn record the player lacks doesn't count.
        // Slots are read without a null test, which relies on every entry holding a record.
        if (entry.second->owned && entry.second->equippedHero == nullptr) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Sort orders

bool GameData::CompareCharacterOrderR(const Resource::Character* a, const Resource::Character* b) {
    if (a == nullptr || b == nullptr) {
        ReportError("ERROR -- CompareCharacterOrderR NULL");
        return false;
    }
    // Ascending design index, whether owned or not. A null on either side is reported and gives
    // false, while the comparators further down return false silently.
    return a->share_character_index < b->share_character_index;
}

bool GameData::CompareWeaponOrderR(const Resource::Weapon* a, const Resource::Weapon* b) {
    if (a == nullptr || b == nullptr) {
        ReportError("ERROR -- CompareWeaponOrderR NULL");
        return false;
    }
    return a->share_weapon_index < b->share_weapon_index;
}

namespace {

// Owned records first; `decided` is set when ownership alone decides.
template <typename T>
bool OwnedFirst(const T* a, const T* b, bool& decided) {
    // If only `a` is owned the result is true and decided; if only `b` is, false and decided. When
    // both match, `decided` is false and the caller must go on to its own key.
    decided = a->owned != b->owned;
    return decided && a->owned;
}

// Guards the reads through `share` in the comparators below; a pair that fails it is treated as
// having no order.
template <typename T>
bool Linked(const T* a, const T* b) {
    return a != nullptr && b != nullptr && a->share != nullptr && b->share != nullptr;
}

}  // namespace

bool GameData::CompareDPS_C(const Resource::Character* a, const Resource::Character* b) {
    if (!Linked(a, b)) {
        return false;
    }
    bool decided = false;
    const bool first = OwnedFirst(a, b, decided);
    if (decided) {
        return first;
    }
    // Owned heroes compare by their current figure, the others by the design's. Ownership was
    // settled above, so both sides use the same source. Equal values give false, as a standard
    // sort requires.
    return a->owned ? a->dps > b->dps : a->share->dps > b->share->dps;
}

bool GameData::CompareGrade_C(const Resource::Character* a, const Resource::Character* b) {
    if (!Linked(a, b)) {
        return false;
    }
    bool decided = false;
    const bool first = OwnedFirst(a, b, decided);
    if (decided) {
        return first;
    }
    // The highest grade comes first, taken from the record for owned heroes and from the design
    // for the rest.
    return a->owned ? a->grade > b->grade : a->share->grade > b->share->grade;
}

bool GameData::CompareName_C(const Resource::Character* a, const Resource::Character* b) {
    if (!Linked(a, b)) {
        return false;
    }
    bool decided = false;
    const bool first = OwnedFirst(a, b, decided);
    if (decided) {
        return first;
    }
    // Names run upwards, unlike the grade, damage and stone orders, which put the largest first.
    return a->share->name < b->share->name;
}

bool GameData::CompareStone_C(const Resource::Character* a, const Resource::Character* b) {
    if (!Linked(a, b)) {
        return false;
    }
    bool decided = false;
    const bool first = OwnedFirst(a, b, decided);
    if (decided) {
        return first;
    }
    // Stones are compared the same way for owned and unowned heroes, and a missing record ranks as
    // 0.
    return HeroStones(*a) > HeroStones(*b);
}

bool GameData::CompareNotEquip_W(const Resource::Weapon* a, const Resource::Weapon* b) {
    if (!Linked(a, b)) {
        return false;
    }
    bool decided = false;
    const bool first = OwnedFirst(a, b, decided);
    if (decided) {
        return first;
    }
    if (a->owned) {
        const bool aFree = a->equippedHero == nullptr;
        const bool bFree = b->equippedHero == nullptr;
        // A free weapon goes ahead of a worn one; if both are free or both worn, the index
        // decides. Weapons not owned skip this step.
        if (aFree != bFree) {
            return aFree;
        }
    }
    // Higher design index first, the reverse of CompareWeaponOrderR.
    return a->share_weapon_index > b->share_weapon_index;
}

bool GameData::CompareGrade_W(const Resource::Weapon* a, const Resource::Weapon* b) {
    if (!Linked(a, b)) {
        return false;
    }
    bool decided = false;
    const bool first = OwnedFirst(a, b, decided);
    if (decided) {
        return first;
    }
    return a->owned ? a->grade > b->grade : a->share->grade > b->share->grade;
}

bool GameData::CompareName_W(const Resource::Weapon* a, const Resource::Weapon* b) {
    if (!Linked(a, b)) {
        return false;
    }
    bool decided = false;
    const bool first = OwnedFirst(a, b, decided);
    if (decided) {
        return first;
    }
    return a->share->name < b->share->name;
}

bool GameData::CompareStone_W(const Resource::Weapon* a, const Resource::Weapon* b) {
    if (!Linked(a, b)) {
        return false;
    }
    bool decided = false;
    const bool first = OwnedFirst(a, b, decided);
    if (decided) {
        return first;
    }
    // Ranks by stones held, not by whether they are enough to evolve.
    return WeaponStones(*a) > WeaponStones(*b);
}
