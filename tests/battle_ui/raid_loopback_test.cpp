// The raid lobby's rankings against the in-process stand-in server: the
// player comes through the title into the real battle screen; the medal
// ranking shows each ranker's tries of every day, and a nickname typed into
// the nickname popup names the player in the next ranking of today.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include <httplib.h>

#include "app/network.h"
#include "battle_ui/alarms_help.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/main_menu.h"
#include "battle_ui/menu_world.h"
#include "battle_ui/raid_lobby.h"
#include "battle_ui/raid_popups.h"
#include "core/game_data.h"
#include "engine/widget_test_aids.h"
#include "play/battle_scene.h"
#include "server/wire.h"
#include "support/loopback_fixture.h"

namespace {

class RaidLoopbackTest : public loopbacktest::LoopbackTest {
protected:
    // A returning player whose server account holds these medals, tries of
    // every day, tries today and gems.
    void SetUpPlayer(int medals, int allTries, int triesToday = 0, int gems = 0) {
        SetUpReturningPlayer();
        EditAccount([&](rapidjson::Document& account) {
            auto& alloc = account.GetAllocator();
            rapidjson::Value& user = account["user"];
            for (const char* key :
                 {"medal", "worldboss_try", "nick_name", "daily_worldboss", "cash"}) {
                user.RemoveMember(key);
            }
            user.AddMember("daily_worldboss", triesToday, alloc);
            user.AddMember("cash", gems, alloc);
            user.AddMember("medal", medals, alloc);
            user.AddMember("worldboss_try", allTries, alloc);
            user.AddMember("nick_name", "Tester", alloc);
        });
    }

    // Nothing awaits the server; whether the screen takes input is not
    // waited for.
    bool Idle() override {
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

    // Another player on the server: signed in by its own device id, named,
    // and reporting today's raid damage, as its game would.
    void AddRival(const std::string& device, const std::string& name, int damage) {
        rapidjson::Document login;
        login.Parse(PostAction(4, "{\"id\":\"" + device + "\"}").c_str());
        ASSERT_TRUE(login.IsObject() && login.HasMember("uuid") && login["uuid"].IsString());
        const std::string uuid = login["uuid"].GetString();
        PostAction(65, "{\"uuid\":\"" + uuid + "\",\"nickname\":\"" + name + "\"}");
        PostAction(60, "{\"uuid\":\"" + uuid + "\",\"damage\":" + std::to_string(damage) + "}");
    }
    // The action's JSON posted as the game's form (hashed where the server
    // wants it); the answer's text.
    std::string PostAction(int action, const std::string& json) {
        static const char kHex[] = "0123456789ABCDEF";
        std::string data;
        for (unsigned char c : json) {
            const bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                              (c >= 'a' && c <= 'z') || c == '-' || c == '.' || c == '_';
            if (keep) {
                data.push_back(static_cast<char>(c));
            } else {
                data += {'%', kHex[c >> 4], kHex[c & 15]};
            }
        }
        std::string form = "index=" + std::to_string(action) + "&data=" + data;
        if (bwserver::IsHashedAction(action)) {
            form += "&hash=" + bwserver::RequestHash(json, loopbacktest::kServerSalt);
        }
        httplib::Client client("127.0.0.1", server_->Port());
        client.set_keep_alive(false);
        auto reply = client.Post("/", form, "application/x-www-form-urlencoded");
        EXPECT_TRUE(reply && reply->status == 200);
        EXPECT_NE(reply ? reply->body.find("\"result\":0") : std::string::npos, std::string::npos)
            << (reply ? reply->body : std::string("no answer"));
        return reply ? reply->body : std::string();
    }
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
    // No wait overlay over it: the queue is idle.
    ASSERT_TRUE(Idle());
    ASSERT_TRUE(eng::TapWidget(popup->field));
    ASSERT_TRUE(popup->field->isAttached());
    ASSERT_TRUE(popup->field->insertText("Brack"));
    ASSERT_EQ(popup->text, "Brack");
    ASSERT_TRUE(Idle());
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

TEST_F(RaidLoopbackTest, TheLobbyShowsTheServersTopTenOfToday) {
    SetUpPlayer(0, 0);
    // Eleven rivals: the weakest falls out of the top ten.
    for (int i = 1; i <= 11; ++i) {
        AddRival("rival-device-" + std::to_string(i), "Rival" + std::string(1, 'A' + i - 1),
                 1000 * i);
    }
    EnterBattle();
    layer->getMainMenu()->OpenImmediately(true);
    layer->getMainMenu()->PopupOpen(BattleUILayer::MainMenu::WorldMap, false);
    ASSERT_TRUE(Idle());
    auto* world = dynamic_cast<BattleUILayer::MenuWorldMap*>(layer->getMainMenu()->getOpenPage());
    ASSERT_NE(world, nullptr);
    Frames(1);
    ASSERT_TRUE(eng::TapWidget(world->widget, "Main/Panel_Mode/Btn_BossRaid"));
    ASSERT_TRUE(Idle());
    Frames(1);
    auto* lobby = world->raidPanel->mainPanel;
    const auto& rows =
        lobby->ranks[BattleUILayer::MenuWorldMap::BossRaidPanel::WorldBossMainPanel::Today].rows;
    ASSERT_EQ(rows.size(), 10u);
    auto text = [](UIRoot* row, const char* name) {
        auto* label = dynamic_cast<eng::BitmapText*>(eng::FindWidgetByPath(row->widget, name));
        return label != nullptr ? label->getString() : std::string("<none>");
    };
    for (int place = 1; place <= 10; ++place) {
        SCOPED_TRACE(place);
        const int rival = 12 - place;  // K (11) first
        EXPECT_EQ(text(rows[place - 1], "Txt_UserName"), "Rival" + std::string(1, 'A' + rival - 1));
        EXPECT_EQ(text(rows[place - 1], "Txt_DamageValue"), Number(1000 * rival).getString());
        EXPECT_EQ(text(rows[place - 1], "Txt_TryValue"), "0");  // no raid started
    }
    // The player raided nothing today: no place of its own.
    EXPECT_EQ(gd().resourceData.account->ranking, 0);
    ExpectNoMissingChild();
}

}  // namespace
