// The raid lobby's rankings against the in-process stand-in server: the
// player comes through the title into the real battle screen; the medal
// ranking shows each ranker's tries of every day, and a nickname typed into
// the nickname popup names the player in the next ranking of today.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "app/network.h"
#include "app/title_fixture.h"
#include "battle_ui/alarms_help.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/raid_popups.h"
#include "core/config.h"
#include "core/game_data.h"
#include "play/battle_scene.h"

namespace {

class RaidLoopbackTest : public titletest::TitleTest {
protected:
    void SetUp() override {
        titletest::TitleTest::SetUp();
        Config::SetRequestHashSalt("brackwtr");  // the stand-in server's
        Document::RegisterSceneFactory(
            SceneType::Battle, [] { return static_cast<eng::Scene*>(BattleScene::create()); });
    }

    // A returning player whose server account holds these medals, tries of
    // every day, tries today and gems.
    void SetUpPlayer(int medals, int allTries, int triesToday = 0, int gems = 0) {
        SetUpReturningPlayer();
        StopServer();
        const std::string path = folder_ / "accounts/account_100001.json";
        rapidjson::Document account;
        account.Parse(iotest::ReadFile(path).c_str());
        ASSERT_TRUE(account.IsObject());
        auto& alloc = account.GetAllocator();
        rapidjson::Value& user = account["user"];
        for (const char* key : {"medal", "worldboss_try", "nick_name", "daily_worldboss", "cash"}) {
            user.RemoveMember(key);
        }
        user.AddMember("daily_worldboss", triesToday, alloc);
        user.AddMember("cash", gems, alloc);
        user.AddMember("medal", medals, alloc);
        user.AddMember("worldboss_try", allTries, alloc);
        user.AddMember("nick_name", "Tester", alloc);
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        account.Accept(writer);
        downloadtest::Put(path, text.GetString());
        StartServer(0);
    }

    void EnterBattle() {
        StartTitle();
        ASSERT_TRUE(Run([this] {
            auto* battle = dynamic_cast<BattleScene*>(doc().getCurrentScene());
            return battle != nullptr && battle->uiLayer != nullptr;
        }));
        layer = dynamic_cast<BattleScene*>(doc().getCurrentScene())->uiLayer;
        ASSERT_TRUE(Idle());
        if (layer->popupWait != nullptr) {
            layer->popupWait->ButtonCallback(layer->popupWait->okButton,
                                             eng::TouchEventType::kEnded);
        }
        ASSERT_TRUE(Idle());
    }
    bool Idle() {
        return Run([this] {
            return layer->getPendingAction() < 0 && Network::getInstance()->isReady() &&
                   Network::getInstance()->getQueue().empty();
        });
    }
    const WorldbossRankerData* Place(const RecordMap<WorldbossRankerData>& table, int place) {
        auto it = table.find(place);
        return it != table.end() ? it->second.get() : nullptr;
    }
    void ExpectNoMissingChild() {
        for (const std::string& toast : Toasts()) {
            EXPECT_EQ(toast.find("Child Not Found"), std::string::npos) << toast;
        }
    }

    BattleUILayer* layer = nullptr;
};

TEST_F(RaidLoopbackTest, TheMedalRankingShowsEachRankersTriesOfEveryDay) {
    SetUpPlayer(40, 7);
    EnterBattle();
    layer->GetTopRankerMedal();
    layer->GetMyMedalRanking();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(ServerPosts("Get_Ranker_Medal(66)"), 1);
    const WorldbossRankerData* first = Place(gd().medalRanker, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->nickname, "Tester");
    EXPECT_EQ(first->try_count, 7);  // no raid today: today's tries would be 0
    EXPECT_EQ(first->damage, Number(40));
    const Resource::Account& account = *gd().resourceData.account;
    EXPECT_EQ(account.medalRanking, 1);
    EXPECT_EQ(account.worldboss_try, 7);
    ExpectNoMissingChild();
}

TEST_F(RaidLoopbackTest, ANickNameTypedInThePopupNamesThePlayerInTheNextRanking) {
    SetUpPlayer(0, 0);
    EnterBattle();
    layer->CreatePopupNickName();
    auto* popup = layer->popupWorldbossNickName;
    ASSERT_NE(popup, nullptr);
    Frames(12);  // its opening
    ASSERT_TRUE(eng::TapWidget(popup->field));
    ASSERT_TRUE(popup->field->insertText("Brack"));
    ASSERT_EQ(popup->text, "Brack");
    ASSERT_TRUE(eng::TapWidget(popup->okButton));
    // The raid's report of today's damage, as the raid scene sends it.
    auto payload = std::make_unique<HttpPayload>();
    payload->ints = {5000};
    Network::getInstance()->AddQueue(
        ServerAction::Worldboss_Result, std::move(payload), [](HttpResultData) {},
        SceneType::Battle);
    ASSERT_TRUE(Idle());
    layer->GetTopRanker();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(ServerPosts("Change_NickName(65)"), 1);
    const WorldbossRankerData* first = Place(gd().todayRanker, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->nickname, "Brack");
    EXPECT_EQ(first->damage, Number(5000));
    // The second place is still unfilled.
    const WorldbossRankerData* second = Place(gd().todayRanker, 2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->nickname, "");
    EXPECT_EQ(second->try_count, 0);
    ExpectNoMissingChild();
}

TEST_F(RaidLoopbackTest, APaidStartCostsTheServerTheTrysPriceInGems) {
    Document::RegisterWorldbossSceneFactory([this](const Document::Party&) {
        return static_cast<eng::Scene*>(eng::CreateNode<apptest::LogScene>(&sceneLog_, "raid"));
    });
    SetUpPlayer(0, 3, 3, 100);
    EnterBattle();
    const int price = gd().levelData.worldboss_try_price;
    ASSERT_GT(price, 0);
    BattleUILayer::Party party;
    party[1] = gd().resourceData.ownedHeroes.at(0);
    layer->StartWorldboss(party, true);
    ASSERT_TRUE(RunToScene("raid"));
    EXPECT_EQ(ServerPosts("Start_Worldboss(62)"), 1);
    std::string json;
    ASSERT_TRUE(server_->ReadAccount(kUuid, &json));
    rapidjson::Document account;
    account.Parse(json.c_str());
    ASSERT_TRUE(account.IsObject() && account.HasMember("user")) << json;
    EXPECT_EQ(account["user"]["cash"].GetInt(), 100 - price) << json;
    EXPECT_EQ(account["user"]["daily_worldboss"].GetInt(), 4) << json;
    EXPECT_EQ(gd().resourceData.account->cash, 100 - price);
}

}  // namespace
