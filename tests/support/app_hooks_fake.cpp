/*
 * Constructors install lambdas that use the fake's own members and keep the hooks they replace;
 * destructors put those back. Overlapping fakes must therefore end in reverse order of creation,
 * or an older hook comes back too early.
 */
#include "tests/support/app_hooks_fake.h"

#include <utility>

FakeAppHooks::FakeAppHooks() {
    previousClock_ = SetClientClock([this] { return now_; });
    previousRandom_ = SetRandomSource([this](int a, int b) {
        // Recorded before the queue is looked at, so fallback draws are listed too. A queued draw
        // is returned without a check against the range.
        ranges_.emplace_back(a, b);
        if (draws_.empty()) {
            return a;
        }
        const int draw = draws_.front();
        draws_.pop_front();
        return draw;
    });
    previousUnlock_ = SetAchievementUnlock([this](int id) { unlocked_.push_back(id); });
}

FakeAppHooks::~FakeAppHooks() {
    SetClientClock(std::move(previousClock_));
    SetRandomSource(std::move(previousRandom_));
    SetAchievementUnlock(std::move(previousUnlock_));
}

FakeTexts::FakeTexts() {
    previousDialog_ = SetDialogTextSource(
        [this](const std::string& key, int index) { return Find(dialog, key, index); });
    previousUi_ =
        SetUiTextSource([this](const std::string& key, int index) { return Find(ui, key, index); });
}

FakeTexts::~FakeTexts() {
    SetDialogTextSource(std::move(previousDialog_));
    SetUiTextSource(std::move(previousUi_));
}

std::string FakeTexts::Find(const std::map<std::string, std::string>& table, const std::string& key,
                            int index) {
    // Key "quest" with index 3 looks up "quest3"; a negative index leaves the key bare.
    const std::string full = index >= 0 ? key + std::to_string(index) : key;
    auto it = table.find(full);
    if (it == table.end()) {
        missing_.push_back(full);
        return std::string();
    }
    return it->second;
}
