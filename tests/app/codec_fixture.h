#pragma once
// Shared set-up for the codec tests: the controller test base, the design
// fixture with the daily quests the answers count (types 1 to 10), and a
// loaded player with user id 1001: the Knight in battle slot 1 wearing the
// Sword, the Archer in reserve, Knight masteries 101 to 103, statues 1 and 2
// owned, every daily quest at 0.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/json_helper.h"
#include "app/server_action.h"
#include "core/game_data.h"
#include "tests/app/app_fixture.h"
#include "tests/support/app_hooks_fake.h"
#include "tests/support/design_fixture.h"

namespace codectest {

class CodecTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        GameData& g = gd();
        fixture::BuildDesignData(g);
        for (int type = 7; type <= 10; ++type) {
            auto quest = std::make_unique<Share::Daily_Quest>();
            quest->type = type;
            quest->name = "Quest" + std::to_string(type);
            quest->complete_data = 1000;
            quest->reward = 1;
            g.shareData.dailyQuests[type] = std::move(quest);
        }
        account = &fixture::MakeAccount(g, 1001);
        fixture::AddHero(g, fixture::kKnight, 5001, 1, Resource::CHARACTER_PLACE_BATTLE, 1);
        fixture::AddHero(g, fixture::kArcher, 5002, 2);
        fixture::AddWeapon(g, fixture::kSword, 7001, 1, fixture::kKnight);
        fixture::AddMastery(g, 101, 6101, 3);
        fixture::AddMastery(g, 102, 6102, 12);
        fixture::AddMastery(g, 103, 6103, 1);
        fixture::AddStatue(g, 1, 8001, 2);
        fixture::AddStatue(g, 2, 8002, 1);
        for (int type = 1; type <= 10; ++type) {
            fixture::AddDailyQuest(g, type, 0, false);
        }
        g.InitData();
    }

    void TearDown() override {
        delete JSONHelper::helper;
        AppTest::TearDown();
    }

    JSONHelper& codec() { return *JSONHelper::getInstance(); }

    // Parses the answer into the codec's document and applies it, as the
    // request queue does: the result code from "result", then the decoder.
    // Returns the result code.
    int Answer(int action, const std::string& json, bool duplicateQueued = false) {
        JSONHelper& c = codec();
        c.document.Parse(json.c_str(), json.size());
        EXPECT_FALSE(c.document.HasParseError()) << json;
        HttpResultData result;
        result.action = action;
        result.responseCode = 200;
        result.body = json;
        result.isDuplicateQueued = duplicateQueued;
        result.resultCode = c.DecodeResultCode();
        c.Decode(result);
        return result.resultCode;
    }

    FakeAppHooks hooks{1000000};
    Resource::Account* account = nullptr;
};

}  // namespace codectest
