/*
 * Adds single design records to the share tables, places heroes in the party and records analytics
 * events for rule tests. The design helpers go through Put, which stores a fresh record and hands
 * back a reference to fill in.
 */
#include "tests/support/rules_fixture.h"

#include <memory>
#include <utility>

namespace fixture {
namespace {

// A record already under the key is destroyed, so references to it must not be used afterwards.
template <typename T>
T& Put(RecordMap<T>& table, int key) {
    auto record = std::make_unique<T>();
    T& ref = *record;
    table[key] = std::move(record);
    return ref;
}

}  // namespace

// Shows the stored pair as it is, so equal amounts held in different units give different text.
std::string Raw(const Number& value) {
    return std::to_string(value.mantissa) + "@" + std::to_string(value.unit);
}

Share::Mastery& AddMasteryDesign(GameData& gd, int index, int hero, int type, int data, int order,
                                 int learningLv) {
    Share::Mastery& m = Put(gd.shareData.masteries, index);
    m.index = index;
    m.name = "Mastery" + std::to_string(index);
    m.type = type;
    m.data = data;
    m.share_character_index = hero;
    m.order = order;
    m.upgrade_money = Number(10);
    m.upgrade_money_ratio = 1.5f;
    m.learning_lv = learningLv;
    m.max_lv = 1000;
    return m;
}

Share::Passive& AddPassiveDesign(GameData& gd, int index, int type, float data1, float data2) {
    Share::Passive& p = Put(gd.shareData.passives, index);
    p.index = index;
    p.name = "Passive" + std::to_string(index);
    p.type = type;
    p.data1 = data1;
    p.data2 = data2;
    return p;
}

Share::ActiveSkill& AddSkillDesign(GameData& gd, int index, int type, float data1, float data2,
                                   float coolTime) {
    Share::ActiveSkill& s = Put(gd.shareData.activeSkills, index);
    s.index = index;
    s.name = "Skill" + std::to_string(index);
    s.type = type;
    s.data1 = data1;
    s.data2 = data2;
    s.cool_time = coolTime;
    return s;
}

// Keeps the hero's own place and pos in step with the party slot. It does not touch a former
// occupant or the hero's former slot; hero must not be null.
void PlaceInBattle(GameData& gd, Resource::Character* hero, int slot) {
    hero->place = Resource::CHARACTER_PLACE_BATTLE;
    hero->pos = slot;
    gd.battleParty[slot] = hero;
}

// Events go to this recorder alone until it ends; nested ones must end in reverse order.
ScopedAnalytics::ScopedAnalytics() {
    previous_ = SetAnalyticsSink([this](int type, const std::string& a, const std::string& b) {
        events_.push_back(Event{type, a, b});
    });
}

ScopedAnalytics::~ScopedAnalytics() {
    SetAnalyticsSink(std::move(previous_));
}

}  // namespace fixture
