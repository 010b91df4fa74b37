#pragma once
// Additions to the design fixture for the rules of stats, heroes, skills and
// artifacts: extra design entries of a chosen kind, a party placement helper
// and a scoped record of the analytics events (the clock comes from
// FakeAppHooks, tests/support/app_hooks_fake.h).
#include <string>
#include <vector>

#include "core/app_hooks.h"
#include "core/game_data.h"

namespace fixture {

// A Number as "mantissa@unit", for exact comparisons with readable failures.
std::string Raw(const Number& value);

// Design entries added to (or replacing) the fixture's tables.
Share::Mastery& AddMasteryDesign(GameData& gd, int index, int hero, int type, int data, int order,
                                 int learningLv = 0);
Share::Passive& AddPassiveDesign(GameData& gd, int index, int type, float data1,
                                 float data2 = 0.0f);
Share::ActiveSkill& AddSkillDesign(GameData& gd, int index, int type, float data1, float data2,
                                   float coolTime = 60.0f);

// Puts an owned, linked hero in a battle slot: its place and pos, and the
// battle party map, as the placement rules leave them.
void PlaceInBattle(GameData& gd, Resource::Character* hero, int slot);

// Records the analytics events sent while the object lives.
class ScopedAnalytics {
public:
    struct Event {
        int type;
        std::string a;
        std::string b;
    };
    ScopedAnalytics();
    ~ScopedAnalytics();
    ScopedAnalytics(const ScopedAnalytics&) = delete;
    ScopedAnalytics& operator=(const ScopedAnalytics&) = delete;

    const std::vector<Event>& events() const { return events_; }

private:
    std::vector<Event> events_;
    AnalyticsSink previous_;
};

}  // namespace fixture
