// The hero popups against the in-process stand-in server: the player comes
// through the title into the real battle screen, summons a hero from the hero
// page's not-owned list and wakes up an owned hero with power stones; the
// server's account shows each once and the screen shows what it answered.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/network.h"
#include "battle_ui/alarms_help.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/hero_menu.h"
#include "battle_ui/hero_popups.h"
#include "battle_ui/main_menu.h"
#include "core/game_data.h"
#include "play/battle_scene.h"
#include "support/loopback_fixture.h"

namespace {

using Order = BattleUILayer::CharacterOrder;
using Page = BattleUILayer::MenuCharacter;

constexpr int kSummoned = 4;  // not in the seed account
constexpr int kWokenUp = 2;   // in the seed account, in reserve

class HeroPopupsLoopbackTest : public loopbacktest::LoopbackTest {
protected:
    void TearDown() override {
        ExpectNoMissingChildToasts();
        loopbacktest::LoopbackTest::TearDown();
    }

    // A returning player whose server account holds these power stones and
    // these soul stones of one design hero.
    void SetUpPlayer(int powerStones, int hero, int soulStones) {
        SetUpReturningPlayer();
        EditAccount([&](rapidjson::Document& account) {
            auto& alloc = account.GetAllocator();
            rapidjson::Value& user = account["user"];
            user["stone"] = powerStones;
            rapidjson::Value entry(rapidjson::kObjectType);
            entry.AddMember("share:character:index", hero, alloc);
            entry.AddMember("num", soulStones, alloc);
            user["character_stone"].PushBack(entry, alloc);
        });
    }
    void EnterBattle() {
        loopbacktest::LoopbackTest::EnterBattle();
        RunFrames(60);  // the scene's entrance ends
    }
    // The hero of that design in the server's stored account, or null.
    const rapidjson::Value* StoredHero(const rapidjson::Document& account, int design) {
        for (const auto& hero : account["user"]["character"].GetArray()) {
            if (hero["share:character:index"].GetInt() == design) {
                return &hero;
            }
        }
        return nullptr;
    }
};

TEST_F(HeroPopupsLoopbackTest, ASummonFromTheHeroPageMakesTheHeroOwnedOnBothSidesAndSelectsIt) {
    SetUpPlayer(0, kSummoned, 500);
    EnterBattle();
    layer->OpenMenu();
    layer->getMainMenu()->PopupOpen(BattleUILayer::MainMenu::Hero, false);
    auto* page = dynamic_cast<Page*>(layer->getMainMenu()->getOpenPage());
    ASSERT_NE(page, nullptr);
    RunFrames(2);
    page->order->ChangeOwnType(Order::NotOwned);
    RunFrames(1);
    const auto& listed = page->order->heroes;
    const auto at = std::find_if(listed.begin(), listed.end(), [](const Resource::Character* h) {
        return h->share_character_index == kSummoned;
    });
    ASSERT_NE(at, listed.end());
    ASSERT_TRUE(Tap(page->order->rows[at - listed.begin()]->widget));
    auto* popup = dynamic_cast<BattleUILayer::PopupNotOwnedHero*>(
        layer->getRegistryPopup(PopupType::NotOwnedHero));
    ASSERT_NE(popup, nullptr);
    RunFrames(12);
    ASSERT_TRUE(popup->summonButton->isBright());
    ASSERT_TRUE(Tap(popup->summonButton));
    ASSERT_TRUE(Idle());
    RunFrames(1);

    Resource::Character* hero = gd().getRCharacterData(kSummoned);
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(hero->owned);
    EXPECT_EQ(page->order->getOwnType(), Order::Owned);
    EXPECT_EQ(page->order->getSelected(), hero);
    EXPECT_NE(layer->eventGet, nullptr);
    rapidjson::Document stored = ServerAccount();
    ASSERT_TRUE(stored.IsObject());
    EXPECT_NE(StoredHero(stored, kSummoned), nullptr);
    EXPECT_EQ(ServerPosts("Upgrade_Character(25)"), 1);
}

TEST_F(HeroPopupsLoopbackTest, AWakeupSpendsThePowerStonesOnceAndRaisesTheLevelOnBothSides) {
    SetUpPlayer(100, kSummoned, 0);
    EnterBattle();
    Resource::Character* hero = gd().getRCharacterData(kWokenUp);
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(hero->owned);
    const std::vector<int>& prices = gd().levelData.wakeup_stone;
    ASSERT_FALSE(prices.empty());
    layer->CreatePopupWakeup(hero);
    auto* popup =
        dynamic_cast<BattleUILayer::PopupWakeup*>(layer->getRegistryPopup(PopupType::Wakeup));
    ASSERT_NE(popup, nullptr);
    RunFrames(12);
    ASSERT_TRUE(popup->powerUpButton->isBright());
    ASSERT_TRUE(Tap(popup->powerUpButton));
    EXPECT_FALSE(layer->isTouchEnabled());
    ASSERT_TRUE(Idle());
    RunFrames(1);

    EXPECT_EQ(ServerPosts("Wakeup_Character(40)"), 1);
    EXPECT_EQ(hero->wakeup, 1);
    EXPECT_EQ(gd().resourceData.account->stone, 100 - prices[0]);
    rapidjson::Document stored = ServerAccount();
    ASSERT_TRUE(stored.IsObject());
    EXPECT_EQ(stored["user"]["stone"].GetInt(), 100 - prices[0]);
    const rapidjson::Value* storedHero = StoredHero(stored, kWokenUp);
    ASSERT_NE(storedHero, nullptr);
    EXPECT_EQ((*storedHero)["wakeup"].GetInt(), 1);
    EXPECT_EQ(popup->levelText->getString(), "Lv.1");
}

}  // namespace
