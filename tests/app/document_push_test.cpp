// Local notifications reserved when the app leaves, and the once-a-day
// purchase offer.
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "tests/support/design_fixture.h"

namespace {

// These tests check which local notifications Document reserves when the app goes to the
// background, and when the purchase offer may show. SetUp writes the tables, parses them, fixes
// the clock and builds an account whose gold is short of capacity and whose stamina is full. Each
// test then changes the one input it is about, calls the controller and reads the recorded
// platform calls. The order in SetUp matters: tables are written before parsing, and design data
// exists before the account and stage that use it.
class DocumentPush : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        PutWritable("data/data_level.json",
                    R"({"SceneTransitionTime": 0.5, "Monster_Spawn_Interval": 1.0})");
        PutWritable("data/data_dialog_taiwan.json",
                    R"({"LocalPush_Money_Message": "Gold is full",
                        "LocalPush_Stamina_Message": "Stamina is full"})");
        doc().parseData();
        doc().SetClock([] { return apptest::Utc(2024, 3, 10, 10, 0); });
        fixture::BuildDesignData(gd());
        Resource::Account& account = fixture::MakeAccount(gd());
        account.money_lv = 1;  // capacity 1000
        account.money = Number(400);
        account.stamina = 100;
        SetStage(2);  // hp 20, drop 2
        gd().statData.totalDps = Number(10);
        gd().statData.bossClearTime = 30.0f;
        // CalLocalPush makes no platform call at all while this is false.
        gd().isUserDataLoaded = true;
    }

    void SetStage(int lv) { gd().resourceData.account->currentStage = gd().getStageData(lv); }

    // The reservations made, as "id seconds message".
    std::vector<std::string> Reserved() const {
        std::vector<std::string> out;
        // The call carries id, message, seconds in that order; the text built here puts the
        // message last.
        for (const plat::CallRecord& call : platform_.Calls()) {
            if (call.method == "SetLocalPush") {
                out.push_back(std::to_string(call.Int(0)) + " " + std::to_string(call.Int(2)) +
                              " " + call.Text(1));
            }
        }
        return out;
    }
    int Removed() const { return platform_.Count("RemoveLocalPush"); }
};

TEST_F(DocumentPush, MoneyFullTimeIsKillsTimesSecondsPerKill) {
    // The 600 is capacity 1000 less the 400 held, so 3 seconds times 301 kills gives 903. Stamina
    // is full, so no second entry follows.
    doc().CalLocalPush();
    // (20 / 10 + 1) seconds a kill, 600 / 2 + 1 kills.
    EXPECT_EQ(Reserved(), (std::vector<std::string>{"100 903 Gold is full"}));
    EXPECT_EQ(Removed(), 2);
}

TEST_F(DocumentPush, MoneyCases) {
    struct Case {
        const char* name;
        int stage;
        int money;
        int dps;
        float bossTime;
        bool pushOn;
        bool scheduled;
    } cases[] = {
        {"storage already full", 2, 1000, 10, 30, true, false},
        {"no damage yet", 2, 400, 0, 30, true, false},
        {"boss beaten in time", 5, 400, 10, 30, true, true},
        {"boss too strong for the time limit", 5, 400, 10, 5, true, false},
        {"switched off", 2, 400, 10, 30, false, false},
    };
    for (const Case& c : cases) {
        // Without this the second case would count four removals and still see the first case's
        // reservation.
        platform_.ClearCalls();
        SetStage(c.stage);
        gd().resourceData.account->money = Number(c.money);
        gd().statData.totalDps = Number(c.dps);
        gd().statData.bossClearTime = c.bossTime;
        doc().SwitchPushMoney(c.pushOn);
        doc().CalLocalPush();
        EXPECT_EQ(!Reserved().empty(), c.scheduled) << c.name;
        EXPECT_EQ(Removed(), 2) << c.name;  // an older reservation goes in any case
    }
}

TEST_F(DocumentPush, StaminaFullTime) {
    doc().SwitchPushMoney(false);
    const int now = doc().getCurrentClientTime();
    Resource::Account& account = *gd().resourceData.account;

    account.stamina = 99;
    // A point takes 360 seconds here: 160 have passed and 200 remain. Only one point is missing,
    // so that is the whole wait.
    account.last_stamina_time = now - 160;  // 200 seconds to the next point
    doc().CalLocalPush();
    EXPECT_EQ(Reserved(), (std::vector<std::string>{"200 200 Stamina is full"}));

    platform_.ClearCalls();
    account.stamina = 100;
    doc().CalLocalPush();
    EXPECT_TRUE(Reserved().empty());

    platform_.ClearCalls();
    account.stamina = 90;
    account.last_stamina_time = now;
    // Ten points are missing, so only the switch can explain the empty result.
    doc().SwitchPushStamina(false);
    doc().CalLocalPush();
    EXPECT_TRUE(Reserved().empty());
}

TEST_F(DocumentPush, NothingBeforeThePlayerIsLoaded) {
    // Not even the two removals are made in this state.
    gd().isUserDataLoaded = false;
    doc().CalLocalPush();
    EXPECT_TRUE(platform_.Calls().empty());
}

TEST_F(DocumentPush, PurchaseOfferShowsOnceADay) {
    Resource::Account& account = *gd().resourceData.account;
    account.tutorial_progress = 100;
    gd().levelData.popup_pid = "starter_pack";
    EXPECT_TRUE(doc().IsPopupPurchaseShow());

    // This marks the offer as seen on the clock's current day, so moving the clock one day on
    // brings it back.
    doc().SetPopupPurhcase(true);
    EXPECT_FALSE(doc().IsPopupPurchaseShow());
    doc().SetClock([] { return apptest::Utc(2024, 3, 11, 10, 0); });  // the next day
    EXPECT_TRUE(doc().IsPopupPurchaseShow());

    account.popup_pid = "starter_pack";  // already bought
    EXPECT_FALSE(doc().IsPopupPurchaseShow());
    account.popup_pid.clear();
    gd().levelData.popup_pid.clear();  // no offer
    EXPECT_FALSE(doc().IsPopupPurchaseShow());
    // The offer is put back so that the unfinished tutorial is the only reason left to refuse it.
    gd().levelData.popup_pid = "starter_pack";
    account.tutorial_progress = 6;  // tutorial still running
    EXPECT_FALSE(doc().IsPopupPurchaseShow());
}

}  // namespace
