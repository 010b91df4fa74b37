// Play counters: taps, kills and earnings since the last user-data update,
// and their fold into the account.
#include "core/daily_progress.h"
#include "core/game_data.h"

// Gathers taps, fairy kills and best tap rates in updateUserData, and folds the pending counts
// into the account record in InitUpdateUserData. The getters add the stored total to the pending
// count, so a fold leaves their results unchanged. Tap and fairy events add their daily progress
// before CheckDailyQuest runs, so the check comes after the new progress is in. Money has its own
// fold, InitUpdateMoney, which the full fold calls last but which also works alone.
void GameData::AddClick(bool critical) {
    if (critical) {
        ++updateUserData.criticalClickCount;
        daily::AddProgress(*this, 2, 1);
    } else {
        ++updateUserData.clickCount;
        daily::AddProgress(*this, 1, 1);
    }
    // At most five goblins a day; the gauge stops at the party's limit.
    if (daily::Progress(*this, 4) <= 4 && updateUserData.goblinGauge < statData.goblinTouchMax) {
        ++updateUserData.goblinGauge;
    }
    CheckDailyQuest();
}

void GameData::SetClickSec(int n) {
    Resource::Account* account = resourceData.account.get();
    // A best goes into the counters and the account together, so the fold just clears bestClickSec
    // and adds nothing. Equalling the record changes nothing, and without an account the value is
    // dropped.
    if (account != nullptr && n > account->max_click_sec) {
        updateUserData.bestClickSec = n;
        account->max_click_sec = n;
    }
}

void GameData::SetCriClickSec(int n) {
    Resource::Account* account = resourceData.account.get();
    if (account != nullptr && n > account->max_critical_sec) {
        updateUserData.bestCriticalSec = n;
        account->max_critical_sec = n;
    }
}

void GameData::FairyKill() {
    ++updateUserData.fairyCount;
    daily::AddProgress(*this, 5, 1);
    CheckDailyQuest();
}

// With 100 stored and 7 pending this gives 107; after the fold it is 107 plus 0. Without an
// account the pending count stands alone.
long long GameData::getClick() const {
    const Resource::Account* account = resourceData.account.get();
    return (account ? account->click : 0) + updateUserData.clickCount;
}

long long GameData::getMonsterKill() const {
    const Resource::Account* account = resourceData.account.get();
    return (account ? account->monster_kill : 0) + updateUserData.killCount;
}

long long GameData::getBossKill() const {
    const Resource::Account* account = resourceData.account.get();
    return (account ? account->boss_kill : 0) + updateUserData.bossKillCount;
}

long long GameData::getBoxOpen() const {
    const Resource::Account* account = resourceData.account.get();
    return (account ? account->box_open : 0) + updateUserData.boxOpenCount;
}

long long GameData::getCriticalClick() const {
    const Resource::Account* account = resourceData.account.get();
    return (account ? account->critical_click : 0) + updateUserData.criticalClickCount;
}

void GameData::InitUpdateUserData() {
    UpdateUserData& counters = updateUserData;
    if (Resource::Account* account = resourceData.account.get()) {
        account->click += counters.clickCount;
        account->critical_click += counters.criticalClickCount;
        account->monster_kill += counters.killCount;
        account->boss_kill += counters.bossKillCount;
        account->box_open += counters.boxOpenCount;
        account->goblin_kill += counters.goblinCount;
        account->fairy_kill += counters.fairyCount;
    }
    // The counts are cleared even when there was no account to take them. The goblin gauge is not
    // touched, so it carries on across updates.
    counters.clickCount = 0;
    counters.criticalClickCount = 0;
    counters.killCount = 0;
    counters.bossKillCount = 0;
    counters.boxOpenCount = 0;
    counters.bestClickSec = 0;
    counters.bestCriticalSec = 0;
    counters.goblinCount = 0;
    counters.fairyCount = 0;
    counters.bestMoney = Number();
    InitUpdateMoney();
}

void GameData::InitUpdateMoney() {
    Resource::Account* account = resourceData.account.get();
    // Returning before the reset keeps pendingMoney for a later call when no account exists yet.
    if (account == nullptr) {
        return;
    }
    // The same sum goes to the balance and to acc_money, so both additions must come before the
    // reset.
    account->money += updateUserData.pendingMoney;
    account->acc_money += updateUserData.pendingMoney;
    updateUserData.pendingMoney = Number();
}

void GameData::SetUpdateUserData(int post_num, int update_time) {
    Resource::Account* account = resourceData.account.get();
    if (account == nullptr) {
        return;
    }
    account->post_num = post_num;
    // Assigned rather than only raised: a count of 0 turns the alarm off again.
    alarms[UI_ALARM_POST] = post_num >= 1;
    account->last_battle = update_time;
    CheckDailyQuest();
    CheckAchievement();
    CheckWorldboss();
}
