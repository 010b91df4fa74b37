// The runner's "shop" and "quests" steps, played as a person would through
// the bottom menu.
//
// "shop": the menu slid open, the shop tab (its read of the offers), the coin
// tab, then the first offer bought with coins; the received popup is closed
// by its confirm button, and the row must then show "SoldOut". It prints the offer
// and the coins before and after.
//
// "quests": while no daily quest is complete the player taps on in the
// battle with the menu shut (the tap quest counts each tap; the session's
// time-out bounds the wait), then opens the quest page, claims the first
// daily quest shown complete and confirms the reward popup. It prints the
// quest and the gems before and after.
#include <memory>
#include <string>
#include <vector>

#include "app/document.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/main_menu.h"
#include "battle_ui/menu_quest.h"
#include "battle_ui/menu_shop.h"
#include "core/game_data.h"
#include "core/resource_records.h"
#include "engine/director.h"
#include "engine/input.h"
#include "engine/widget.h"
#include "engine/widget_test_aids.h"
#include "tools/runner_walk.h"

namespace runner {
namespace {

using Shop = BattleUILayer::MenuShop;
using Quest = BattleUILayer::MenuQuest;
using Menu = BattleUILayer::MainMenu;
using MenuRoot = BattleUILayer::MenuRoot;

// The step acts on the open shop page, one phase per call of UsePage: a phase first checks what
// the previous tap brought about, then sends the next tap and moves phase_ on. What the offer was
// is kept in the fields, because the purchase may change the rows between two calls.
class ShopStep : public MenuPageStep {
public:
    ShopStep() : MenuPageStep("shop", "CheckBox_Shop") {}

private:
    // Each value names the tap or state already behind the step, so kBought means Btn_Buy was
    // tapped, not that the purchase is known to have worked.
    enum class Phase { kShopOpen, kCoinTab, kBought, kSoldOut };

    Use UsePage(StepSession& session, BattleUILayer* layer, Menu* menu) override;

    // The coin row that shows the offer bought, or null.
    Shop::ShopItemList* BoughtRow(Shop* shop) const;

    Phase phase_ = Phase::kShopOpen;
    // The bought offer's index, set just before Btn_Buy is tapped; BoughtRow uses it to find the
    // row again, so no row pointer is kept from one call to the next.
    long long offerId_ = 0;
    int price_ = 0;
    // Read before the tap on Btn_Buy and only printed; the step does not compare it with the coins
    // afterwards.
    int coinsBefore_ = 0;
    // Tells a received popup that was confirmed and has gone from one that never appeared; both
    // look like a null popup in kBought.
    bool postClosed_ = false;
};

Shop::ShopItemList* ShopStep::BoughtRow(Shop* shop) const {
    // hasShown is tested before getShown(), so a row that shows nothing is skipped rather than
    // matched on its contents.
    for (Shop::ShopItemList* row : shop->coinRows) {
        if (row->hasShown && row->getShown().index == offerId_) {
            return row;
        }
    }
    return nullptr;
}

MenuPageStep::Use ShopStep::UsePage(StepSession& session, BattleUILayer* layer, Menu* menu) {
    // Looked up again on each call, and null both when no page is open and when the open page is
    // not the shop; the phases that use it check for that.
    Shop* shop = dynamic_cast<Shop*>(menu->getOpenPage());
    switch (phase_) {
        case Phase::kShopOpen:
            if (shop == nullptr || shop->widget == nullptr) {
                session.Line("shop: the shop tab opened no shop page");
                return Use::kFailed;
            }
            session.Line("shop: open on tab " + std::to_string(shop->getShopType()) + ", " +
                         std::to_string(GameData::getInstance()->resourceData.coinShopList.size()) +
                         " coin offers");
            // The coin tab is tapped whatever tab the shop opened on. The phase moves on only if
            // the tap went out.
            if (!TapNamed(session, shop->widget, "CheckBox_ManaShop")) {
                return Use::kFailed;
            }
            phase_ = Phase::kCoinTab;
            Mark();
            return Use::kRunning;
        case Phase::kCoinTab: {
            // The tab gets kSlideFrames to change before it is judged; after that a wrong tab or
            // an empty list is a failure, not a reason to wait longer.
            if (!Waited(kSlideFrames)) {
                return Use::kRunning;
            }
            if (shop == nullptr || shop->getShopType() != Shop::ManaCoin) {
                session.Line("shop: the coin tab did not open");
                return Use::kFailed;
            }
            // Only the first row is considered, and the empty test must come first because
            // coinRows[0] is read in the same condition.
            if (shop->coinRows.empty() || !shop->coinRows[0]->hasShown) {
                session.Line("shop: the coin tab shows no offer");
                return Use::kFailed;
            }
            Shop::ShopItemList* row = shop->coinRows[0];
            offerId_ = row->getShown().index;
            price_ = row->getShown().price;
            coinsBefore_ = Coins();
            session.Line("shop: coin offer " + std::to_string(offerId_) + " \"" +
                         row->getExplain() + "\" for " + std::to_string(price_) +
                         " coins, coins before " + std::to_string(coinsBefore_));
            // Checked after the offer line is printed, so a failure here still leaves the offer,
            // its price and the coins in the output.
            if (row->buy == nullptr || !row->buy->isBright()) {
                session.Line("shop: the offer's Btn_Buy is dim with enough coins");
                return Use::kFailed;
            }
            if (!TapNamed(session, row->widget, "Btn_Buy")) {
                return Use::kFailed;
            }
            phase_ = Phase::kBought;
            Mark();
            return Use::kRunning;
        }
        case Phase::kBought: {
            // Both conditions must clear: nothing is being waited for on the layer, and
            // kPageFrames have passed since the last Mark(). Without them a popup still on its way
            // would be reported as missing.
            if (Waiting(layer) || !Waited(kPageFrames)) {
                return Use::kRunning;
            }
            UIPopupRoot* post = layer->getRegistryPopup(PopupType::Post);
            if (post == nullptr && !postClosed_) {
                session.Line("shop: the purchase showed no received popup");
                return Use::kFailed;
            }
            // This phase takes at least two passes. In the first the popup is there, gets its
            // confirm tap, and Mark() restarts the wait; in a later one the popup is null with
            // postClosed_ set, and the step goes on to kSoldOut. A popup still registered after
            // the wait is tapped again.
            if (post != nullptr) {
                if (!TapNamed(session, post->widget, "Btn_Confirm")) {
                    return Use::kFailed;
                }
                session.Line("shop: the received popup closed by its confirm");
                postClosed_ = true;
                Mark();
                return Use::kRunning;
            }
            phase_ = Phase::kSoldOut;
            return Use::kRunning;
        }
        case Phase::kSoldOut: {
            // The row is searched for by offerId_ rather than taken as coinRows[0], so the check
            // holds even if the purchase reordered or rebuilt the rows.
            Shop::ShopItemList* row = shop != nullptr ? BoughtRow(shop) : nullptr;
            if (row == nullptr) {
                session.Line("shop: the bought offer's row is gone");
                return Use::kFailed;
            }
            if (FindShown(row->widget, "SoldOut") == nullptr) {
                session.Line("shop: the bought offer shows no SoldOut");
                return Use::kFailed;
            }
            // Success rests on the SoldOut mark alone; the coins are printed for the reader to
            // compare with the earlier line.
            session.Line("shop: offer " + std::to_string(offerId_) + " SoldOut, coins after " +
                         std::to_string(Coins()));
            return Use::kDone;
        }
    }
    // Each case above returns, so this is reached only if phase_ holds a value outside the enum.
    return Use::kRunning;
}

// Unlike the shop step this one overrides Poll itself, because it may have to play in the battle
// before it goes to its page. It then calls WalkToPage as one of its own phases, and battle popups
// are answered ahead of whichever phase is current.
class QuestsStep : public MenuPageStep {
public:
    QuestsStep() : MenuPageStep("quests", "CheckBox_Quest") {}

    Progress Poll(StepSession& session) override;

private:
    enum class Phase { kStart, kTapOn, kWalk, kQuestOpen, kReward, kClaimed };

    // The first daily quest complete and not yet rewarded, or null.
    static const Resource::Daily_Quest* Claimable();
    void TapMonster();
    // True while a popup the battle opened by itself (a goblin's reward met
    // on the way to the quest's goal) covers the screen: it is read, then
    // confirmed, then left to close before the step goes on.
    bool AnswerBattlePopup(StepSession& session);

    Phase phase_ = Phase::kStart;
    eng::Vec2 monsterPoint_;
    // Counts calls of TapMonster, not engine frames; it only spaces the taps.
    uint64_t frame_ = 0;
    int taps_ = 0;
    // The key by which kClaimed reads the quest again; Claimable() no longer returns a quest once
    // it is rewarded.
    int questType_ = 0;
    std::string questName_;
    int gemsBefore_ = 0;
    // popup_ and confirmed_ are only compared with the popups found, never dereferenced, so they
    // may outlive the widgets they point to.
    const eng::Widget* popup_ = nullptr;
    const eng::Widget* confirmed_ = nullptr;
    uint64_t popupFrame_ = 0;
};

const Resource::Daily_Quest* QuestsStep::Claimable() {
    // Goes by the container's order, so with several complete quests this need not be the one
    // claimed: kQuestOpen picks by the order of the page's rows.
    for (const auto& [type, quest] : GameData::getInstance()->resourceData.dailyQuests) {
        if (quest != nullptr && quest->isComplete && !quest->is_reward) {
            return quest.get();
        }
    }
    return nullptr;
}

void QuestsStep::TapMonster() {
    // The counter advances on every call, tap or not. The first call taps (0 % kTapFrames is 0),
    // the next kTapFrames - 1 calls do nothing, then it taps again.
    if (frame_++ % kTapFrames != 0) {
        return;
    }
    eng::InputDispatcher::Instance().tap(monsterPoint_, kTapFinger);
    ++taps_;
}

bool QuestsStep::AnswerBattlePopup(StepSession& session) {
    std::vector<eng::Widget*> popups;
    FindPopups(eng::Director::Instance().getRunningScene(), &popups);
    const uint64_t frame = eng::Director::Instance().getFrameCount();
    for (eng::Widget* popup : popups) {
        const char* button = BattlePopupButton(popup->getName());
        // A popup without a known button is passed over and does not hold up the step.
        if (button == nullptr) {
            continue;
        }
        // An answered popup still takes touches while it closes.
        if (popup == confirmed_) {
            // Returning true keeps the phases from tapping through the closing popup, and the
            // popup from being confirmed twice.
            return true;
        }
        // A popup not met before starts its own clock and is printed once. First seen at frame
        // 1000, it is not confirmed before frame 1000 + kPageFrames.
        if (popup != popup_) {
            popup_ = popup;
            popupFrame_ = frame;
            session.Line("popup: " + popup->getName());
        }
        eng::Widget* shown = FindShown(popup, button);
        if (frame < popupFrame_ + kPageFrames || shown == nullptr) {
            return true;  // still opening
        }
        session.Line(std::string("player: confirms with ") + button);
        eng::TapWidget(shown);
        confirmed_ = popup;
        return true;
    }
    // Reached only when no popup with a known button is left. Forgetting the answered one lets the
    // same widget, shown again later, be confirmed again.
    confirmed_ = nullptr;
    return false;
}

Step::Progress QuestsStep::Poll(StepSession& session) {
    if (eng::Director::Instance().isInTransition()) {
        return Progress::kRunning;
    }
    BattleUILayer* layer = MenuLayer();
    // Before the step has begun, a missing layer just means the battle is not there yet; from any
    // later phase it means the battle was left, which fails the step.
    if (layer == nullptr) {
        if (phase_ == Phase::kStart) {
            return Progress::kRunning;
        }
        session.Line("quests: the battle is gone");
        return Progress::kFailed;
    }
    // Runs before the phases on every poll, so a popup that appears during the tapping or the walk
    // is dealt with first and the phase resumes where it was.
    if (AnswerBattlePopup(session)) {
        return Progress::kRunning;
    }
    Menu* menu = layer->getMainMenu();
    Quest* page = dynamic_cast<Quest*>(menu->getOpenPage());
    switch (phase_) {
        case Phase::kStart: {
            // Quest 1 is read only for the progress line, with 0 printed where data is missing;
            // whether to tap on is decided by Claimable(), which accepts any daily quest.
            const Resource::Daily_Quest* tap = GameData::getInstance()->getRDailyQuestData(1);
            if (Claimable() != nullptr) {
                phase_ = Phase::kWalk;
                return Progress::kRunning;
            }
            session.Line("quests: no daily quest complete yet; taps " +
                         std::to_string(tap != nullptr ? tap->data : 0) + " of " +
                         std::to_string(tap != nullptr && tap->share != nullptr
                                            ? tap->share->complete_data
                                            : 0) +
                         ", tapping on");
            // An open page covers the slide button: its exit button shuts
            // the menu.
            if (menu->isSlidOpen()) {
                MenuRoot* open = menu->getOpenPage();
                const bool exit = open != nullptr && FindShown(open->widget, "Btn_Exit") != nullptr;
                if (!TapNamed(session, exit ? open->widget : layer->getRootWidget(),
                              exit ? "Btn_Exit" : "CheckBox_Slide_Menu")) {
                    return Progress::kFailed;
                }
            }
            monsterPoint_ = Document::doc->getDataPointValue(DataTable::Position, "Battle_Monster");
            phase_ = Phase::kTapOn;
            Mark();
            return Progress::kRunning;
        }
        case Phase::kTapOn:
            // Gives the menu time to slide shut, so that the first taps land on the battle and not
            // on the menu.
            if (!Waited(kSlideFrames)) {
                return Progress::kRunning;
            }
            // Tested before each tap, so tapping stops on the first poll that finds a complete
            // quest.
            if (Claimable() == nullptr) {
                TapMonster();
                return Progress::kRunning;
            }
            session.Line("quests: a daily quest complete after " + std::to_string(taps_) +
                         " more taps");
            phase_ = Phase::kWalk;
            return Progress::kRunning;
        case Phase::kWalk:
            // Called again on each poll until it reports kDone; both running and failed are passed
            // on as they are.
            if (const Progress walk = WalkToPage(session, layer); walk != Progress::kDone) {
                return walk;
            }
            phase_ = Phase::kQuestOpen;
            // The page is examined in the same poll in which the walk ends. The page pointer was
            // read at the top of that poll, before WalkToPage ran, so the quest page must already
            // have been open then.
            [[fallthrough]];
        case Phase::kQuestOpen: {
            if (page == nullptr || page->getType() != Quest::Daily) {
                session.Line("quests: the quest tab opened no daily quest page");
                return Progress::kFailed;
            }
            for (Quest::MenuQuestDailyList* row : page->dailyRows) {
                eng::Widget* button = FindShown(row->widget, "Btn_Done");
                // A row counts as claimable by what the player sees: Btn_Done shown and bright,
                // not the quest's isComplete flag.
                if (row->quest == nullptr || button == nullptr || !button->isBright()) {
                    continue;
                }
                questType_ = row->quest->type;
                questName_ = row->quest->share != nullptr ? row->quest->share->name : "?";
                // Read before Btn_Done is tapped, so the figure cannot include the reward.
                gemsBefore_ = Gems();
                session.Line(
                    "quests: daily quest " + std::to_string(questType_) + " \"" + questName_ +
                    "\" complete (" + row->goal->getString() + "), reward " +
                    std::to_string(row->quest->share != nullptr ? row->quest->share->reward : 0) +
                    " gems, gems before " + std::to_string(gemsBefore_));
                session.Line("player: taps Btn_Done");
                eng::TapWidget(button);
                phase_ = Phase::kReward;
                Mark();
                return Progress::kRunning;
            }
            session.Line("quests: the page shows no daily quest complete");
            return Progress::kFailed;
        }
        case Phase::kReward:
            if (!Waited(kPageFrames)) {
                return Progress::kRunning;
            }
            if (layer->popupQuestReward == nullptr || layer->popupQuestReward->widget == nullptr) {
                session.Line("quests: Btn_Done opened no reward popup");
                return Progress::kFailed;
            }
            if (!TapNamed(session, layer->popupQuestReward->widget, "Btn_Confirm")) {
                return Progress::kFailed;
            }
            phase_ = Phase::kClaimed;
            Mark();
            return Progress::kRunning;
        case Phase::kClaimed: {
            if (Waiting(layer) || !Waited(kPageFrames)) {
                return Progress::kRunning;
            }
            const Resource::Daily_Quest* quest =
                GameData::getInstance()->getRDailyQuestData(questType_);
            // The quest's own record is checked before the page, which separates a claim that did
            // not go through from a row that was not redrawn.
            if (quest == nullptr || !quest->is_reward) {
                session.Line("quests: the reward was not taken");
                return Progress::kFailed;
            }
            if (layer->popupQuestReward != nullptr) {
                session.Line("quests: the reward popup stayed open");
                return Progress::kFailed;
            }
            bool done = false;
            if (page != nullptr) {
                for (Quest::MenuQuestDailyList* row : page->dailyRows) {
                    // The row must hold this very quest record and show "Done"; once one matches,
                    // the "done ||" keeps later rows from clearing the result.
                    done =
                        done || (row->quest == quest && FindShown(row->widget, "Done") != nullptr);
                }
            }
            session.Line("quests: daily quest " + std::to_string(questType_) + " \"" + questName_ +
                         "\" claimed, gems after " + std::to_string(Gems()) +
                         (done ? ", its row shows Done" : ""));
            // Comes after the claim line, so the gems are printed even when the row's missing mark
            // fails the step.
            if (!done) {
                session.Line("quests: the claimed quest's row does not show Done");
                return Progress::kFailed;
            }
            return Progress::kDone;
        }
    }
    return Progress::kRunning;
}

}  // namespace

std::unique_ptr<Step> MakeShopStep() {
    return std::make_unique<ShopStep>();
}

std::unique_ptr<Step> MakeQuestsStep() {
    return std::make_unique<QuestsStep>();
}

}  // namespace runner
