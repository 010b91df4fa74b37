#pragma once
// Scoped stand-ins for what the rules take from the application controller
// (core/app_hooks.h, core/app_services.h, core/text_source.h): a clock set by
// the test, scripted random draws, a record of unlocked platform
// achievements, and text tables held in maps. Each restores what was
// installed before when it goes.
#include <deque>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/app_hooks.h"
#include "core/app_services.h"
#include "core/text_source.h"

class FakeAppHooks {
public:
    FakeAppHooks();
    explicit FakeAppHooks(int now) : FakeAppHooks() { now_ = now; }
    ~FakeAppHooks();
    FakeAppHooks(const FakeAppHooks&) = delete;
    FakeAppHooks& operator=(const FakeAppHooks&) = delete;

    void SetNow(int now) { now_ = now; }
    // Draws in order; once they run out every draw is the lower bound.
    void QueueDraws(std::initializer_list<int> draws) { draws_.insert(draws_.end(), draws); }
    const std::vector<int>& unlocked() const { return unlocked_; }
    // The ranges asked for, as (a, b) pairs.
    const std::vector<std::pair<int, int>>& ranges() const { return ranges_; }

private:
    int now_ = 0;
    std::deque<int> draws_;
    std::vector<int> unlocked_;
    std::vector<std::pair<int, int>> ranges_;
    ClientClock previousClock_;
    RandomSource previousRandom_;
    AchievementUnlock previousUnlock_;
};

// Dialog and UI texts by full key (the key with its index appended). A
// missing key reads as empty text and is recorded.
class FakeTexts {
public:
    FakeTexts();
    ~FakeTexts();
    FakeTexts(const FakeTexts&) = delete;
    FakeTexts& operator=(const FakeTexts&) = delete;

    std::map<std::string, std::string> dialog;
    std::map<std::string, std::string> ui;
    const std::vector<std::string>& missing() const { return missing_; }

private:
    std::string Find(const std::map<std::string, std::string>& table, const std::string& key,
                     int index);

    std::vector<std::string> missing_;
    TextLookup previousDialog_;
    TextLookup previousUi_;
};
