// The world map against the in-process stand-in server: the player comes
// through the title into the real battle screen, opens the map, the stage
// panel and a 3-star stage, and spends a ticket; the server takes the ticket
// and the stage's stamina, and the screen shows what it answered.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "app/network.h"
#include "battle_ui/alarms_help.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/main_menu.h"
#include "battle_ui/menu_world.h"
#include "battle_ui/world_popups.h"
#include "core/game_data.h"
#include "play/battle_scene.h"
#include "support/loopback_fixture.h"

namespace {

using World = BattleUILayer::MenuWorldMap;

constexpr long long kServerUtc = 1772366400LL;  // the fixture server's clock

class WorldLoopbackTest : public loopbacktest::LoopbackTest {
protected:
    void SetUp() override {
        loopbacktest::LoopbackTest::SetUp();
        // The game clock at the fixture server's instant, so that stamina
        // regrows on one clock.
        doc().SetClock([] { return static_cast<std::time_t>(kServerUtc); });
    }

    // A returning player past the world map's unlock whose server account
    // holds these tickets and this stamina, with stage 1-1 cleared with 3
    // stars.
    void SetUpPlayer(int tickets, int stamina) {
        SetUpReturningPlayer();
        EditAccount([&](rapidjson::Document& account) {
            auto& alloc = account.GetAllocator();
            rapidjson::Value& user = account["user"];
            auto set = [&](const char* key, int value) {
                user.RemoveMember(key);
                user.AddMember(rapidjson::Value(key, alloc), rapidjson::Value(value), alloc);
            };
            set("stage_lv", 300);
            set("max_stage_lv", 300);
            set("progress_stage", 300);
            set("ticket", tickets);
            set("stamina", stamina);
            set("last_stamina_time", 0);
            user.RemoveMember("world_stage");
            rapidjson::Value stages(rapidjson::kArrayType);
            rapidjson::Value cleared(rapidjson::kObjectType);
            cleared.AddMember("area", 1, alloc);
            cleared.AddMember("stage", 1, alloc);
            cleared.AddMember("num", 3, alloc);
            stages.PushBack(cleared, alloc);
            user.AddMember("world_stage", stages, alloc);
        });
    }
};

TEST_F(WorldLoopbackTest, ATicketOnAThreeStarStageSpendsTheTicketAndTheStagesStaminaOnTheServer) {
    SetUpPlayer(1, 100);
    EnterBattle();
    layer->OpenMenuWorldMap();
    ASSERT_TRUE(Idle()) << "the page's read";
    RunFrames(60);  // the page's opening movement ends
    auto* page = dynamic_cast<World*>(layer->getMainMenu()->getOpenPage());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Tap(eng::FindWidgetByPath(page->modePanel, "Btn_BattleField")));
    ASSERT_EQ(page->getMenuState(), World::Stage);
    ASSERT_EQ(page->stagePanel->getArea(), 1);
    ASSERT_TRUE(Tap(page->stagePanel->stages[0]->widget));
    RunFrames(15);
    BattleUILayer::PopupWorld* popup = page->getPopupWorld();
    ASSERT_NE(popup, nullptr);
    const Share::WorldStage* stage = gd().getWorldStageData(1, 1);
    ASSERT_NE(stage, nullptr);
    ASSERT_GT(stage->stamina, 0);
    ASSERT_TRUE(popup->infoPanel->ticketButton->isBright()) << "a ticket and 3 stars";

    ASSERT_TRUE(Tap(popup->infoPanel->ticketButton));
    EXPECT_NE(layer->popupAutoTicket, nullptr) << "the result opens at once";
    ASSERT_TRUE(Idle());
    EXPECT_EQ(ServerPosts("World_Ticket_Use(47)"), 1);

    rapidjson::Document stored = ServerAccount();
    ASSERT_TRUE(stored.IsObject());
    const rapidjson::Value& user = stored["user"];
    EXPECT_EQ(user["ticket"].GetInt(), 0);
    EXPECT_EQ(user["stamina"].GetInt(), 100 - stage->stamina);
    EXPECT_EQ(gd().resourceData.account->ticket, 0);
    EXPECT_EQ(gd().getStamina(), 100 - stage->stamina);
    RunFrames(2);
    EXPECT_FALSE(popup->infoPanel->ticketButton->isBright()) << "no ticket left";
    EXPECT_EQ(page->staminaText->getString(), std::to_string(100 - stage->stamina) + "/100");
    EXPECT_TRUE(MissingChildToasts().empty()) << MissingChildToasts().front();
}

}  // namespace
