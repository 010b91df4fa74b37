/*
 * Supplies fixed server answers as JSON text, and recorders that take the place of the
 * application's sinks. The texts are constants, so a test can compare what a reader produced with
 * literal values. A recorder installs a lambda on construction, keeps the sink it displaced and
 * puts that one back on destruction. While it lives, calls are stored and not passed on to the
 * displaced sink.
 */
#include "tests/support/economy_fixture.h"

#include <utility>

namespace fixture {

// Large counters and record ids are quoted text: 12345678901 clicks and ids such as 900000000001
// exceed 32 bits, so a reader that narrows them to int changes them. The times lie around
// current_time 1100: the Knight's skill_end_time 1050 has passed, while fairy_shop_end_time 2000
// is still ahead.
std::string SampleUserDataJson() {
    return R"({
  "nick_name": "Tester", "grade": 3, "tutorial_progress": 100,
  "last_login": 1000, "last_battle": 900, "fairy_shop_end_time": 2000,
  "click": "12345678901", "monster_kill": "5000", "boss_kill": "40", "box_open": "12",
  "max_click_sec": 9, "critical_click": "300", "max_critical_sec": 4,
  "acc_money:n": 123456, "acc_money:u": 1, "purchase": 1, "progress_stage": 7,
  "money:n": 500, "money:u": 0, "stamina": 80, "ticket": 3, "last_stamina_time": 700,
  "cash": 250, "coin": 40, "stone": 6, "monthly_remain_day": 12, "rebirth_stone": 9,
  "medal": 77, "money_lv": 2, "click_lv": 15, "stage_lv": 8, "current_time": 1100,
  "goblin_kill": "21", "fairy_kill": "13", "max_money:n": 900, "max_money:u": 0,
  "mastery_upgrade": 55, "max_dps:n": 45000, "max_dps:u": 2, "daily_money_fill": 1,
  "daily_worldboss": 2, "popup_pid": "pkg_1", "rebirth_num": 0, "max_click_lv": 20,
  "max_stage_lv": 9, "max_money_lv": 3, "boss": 1, "preusernumber": 640,
  "worldboss_try": 5, "damage": 123456, "rank": 3, "trycount": 2, "rankgrade": 0.125,
  "isreward": 1, "push_on": true,
  "character_stone": [
    {"share:character:index": 1, "num": 7}, {"share:character:index": 2, "num": 3}],
  "character": [
    {"index": "900000000001", "share:character:index": 1, "grade": 2, "place": 1, "pos": 1,
     "skill_end_time": 1050, "wakeup": 1},
    {"index": "900000000002", "share:character:index": 2, "grade": 2, "place": 0, "pos": 0,
     "skill_end_time": 0, "wakeup": 0}],
  "mastery": [
    {"index": "800000000101", "share:mastery:index": 101, "lv": 12},
    {"index": "800000000102", "share:mastery:index": 102, "lv": 30},
    {"index": "800000000201", "share:mastery:index": 201, "lv": 4}],
  "weapon": [
    {"index": "700000000001", "share:weapon:index": 1, "equip_character": 1, "grade": 2},
    {"index": "700000000003", "share:weapon:index": 3, "equip_character": 0, "grade": 2}],
  "weapon_stone": [{"share:weapon:index": 1, "num": 5}],
  "daily_quest": [
    {"type": 1, "data": 40, "is_reward": false}, {"type": 2, "data": 20, "is_reward": true},
    {"type": 3, "data": 0, "is_reward": false}, {"type": 4, "data": 2, "is_reward": false},
    {"type": 5, "data": 0, "is_reward": false}, {"type": 6, "data": 1, "is_reward": false}],
  "world_stage": [{"area": 1, "stage": 1, "num": 2}],
  "statue": [{"index": "600000000001", "share:statue:index": 1, "lv": 3}],
  "worldboss_reward": [
    {"ranking_grade": 0, "cash": 100, "reward_type": 0, "share:character:index": 1,
     "stone_count": 8, "medal_count": 16},
    {"ranking_grade": 1, "cash": 90, "reward_type": 0, "share:character:index": 1,
     "stone_count": 7, "medal_count": 14},
    {"ranking_grade": 2, "cash": 80, "reward_type": 1, "share:character:index": 2,
     "stone_count": 6, "medal_count": 12}]
})";
}

// The two event windows overlap: time 1200 lies in the first alone, 1700 in both and 2500 in the
// second alone.
std::string SampleEventDataJson() {
    return R"({
  "b_rbox_init_price": 100, "b_rbox_mul_price": 2, "p_rbox_price": 300,
  "money_fill_mul": 10, "money_fill_price": 20, "money_fill_price_ratio": 1.5,
  "goblin_cash": 100, "goblin_char": 200, "goblin_weapon": 150, "fairy_shop_open_per": 10,
  "event": [
    {"start_time": 1000, "end_time": 2000, "event_type": 0, "event_data_i": 50},
    {"start_time": 1500, "end_time": 3000, "event_type": 3, "event_data_i": 0}],
  "uud_update_time": 60, "popup_pid": "event_pkg"
})";
}

// Recorders may nest but must end in reverse order. If A is made before B, B holds A's lambda;
// ending A first would make B put back a lambda whose captured pointer is dead.
EventRecorder::EventRecorder() {
    previous_ = SetAnalyticsSink([this](int type, const std::string& a, const std::string& b) {
        events_.push_back(Event{type, a, b});
    });
}

EventRecorder::~EventRecorder() {
    // The destructor body runs before events_ is destroyed, so the lambda leaves the sink while
    // its storage still exists.
    SetAnalyticsSink(std::move(previous_));
}

// The nesting order of EventRecorder applies here too.
PushFlagRecorder::PushFlagRecorder() {
    previous_ = SetPushEventFlagSink([this](bool on) { flags_.push_back(on); });
}

PushFlagRecorder::~PushFlagRecorder() {
    SetPushEventFlagSink(std::move(previous_));
}

}  // namespace fixture
