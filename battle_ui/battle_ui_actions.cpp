// The battle layer's game actions and its server wait: every change the
// player makes on the battle screen that the game server must know.
#include <cmath>
#include <memory>
#include <utility>

#include "app/document.h"
#include "app/in_app_purchase.h"
#include "app/network.h"
#include "app/server_action.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/screen_access.h"
#include "core/format_checked.h"
#include "core/game_data.h"
#include "core/level_data.h"
#include "play/battle_character.h"
#include "play/battle_scene.h"
#include "ui/common_popups.h"

using namespace screen;

namespace {

// These helpers wrap a list of values as the request body. The values travel without labels, so
// the position of each one carries its meaning and callers must keep the order they use.
std::unique_ptr<HttpPayload> Ints(std::vector<int> ints) {
    auto payload = std::make_unique<HttpPayload>();
    payload->ints = std::move(ints);
    return payload;
}

std::unique_ptr<HttpPayload> Texts(std::vector<std::string> texts) {
    auto payload = std::make_unique<HttpPayload>();
    payload->texts = std::move(texts);
    return payload;
}

// Mail and shop entries are named by a long long id, which has its own list in the payload because
// the ints list would cut a large id short.
std::unique_ptr<HttpPayload> Id(long long id) {
    auto payload = std::make_unique<HttpPayload>();
    payload->ids = {id};
    return payload;
}

// Levels bought at once: 10 to the power n (n 0, 1, 2).
int UpgradeCount(int n) {
    // Whole-number multiplication keeps the count exact: n 0 leaves 1, n 1 gives 10 and n 2 gives
    // 1 * 10 * 10 = 100. A negative n never enters the loop and also buys one level.
    int count = 1;
    for (int i = 0; i < n; ++i) {
        count *= 10;
    }
    return count;
}

}  // namespace

// ---- server wait ----

void BattleUILayer::ServerWait(bool start, int action, Callback callback, int overlayKind) {
    // One method both opens and ends the wait. With start true it records the action and raises
    // the overlay; with start false the action says which answer has arrived.
    if (start) {
        if (pendingAction > 0) {
            return;  // one wait at a time: this continuation is dropped
        }
        pendingAction = action;
        // An overlay can be up while no action is pending, because the game exit raises one with
        // kNoPendingAction. It is taken down here so that two never stack, and the field is
        // emptied before Clear so that it does not name an overlay being torn down.
        if (waitOverlay != nullptr) {
            Loading* old = waitOverlay;
            waitOverlay = nullptr;
            old->Clear();
        }
        waitOverlay = new Loading();
        waitOverlay->Init(this, overlayKind);
        AddPart(waitOverlay, kZOverlay);
        waitOverlay->setEnabled(true);
        pendingCallback = std::move(callback);
        return;
    }
    // An answer ends the wait only when its action is the one waited for. If Rebirth is pending
    // and Mine_Reward is reported, the method returns and the overlay stays. Passing
    // kNoPendingAction ends whatever wait is running, but then its continuation is dropped without
    // being called.
    Callback taken;
    if (action == pendingAction) {
        taken = std::move(pendingCallback);
    } else if (action != kNoPendingAction) {
        return;  // an answer that ends no wait
    }
    // The action, the overlay and the stored callback are all reset before the continuation runs,
    // because a continuation may start a wait of its own. Run any earlier, its new wait would be
    // refused as a second one, or wiped by the lines that follow it.
    pendingAction = kNoPendingAction;
    if (waitOverlay != nullptr) {
        Loading* old = waitOverlay;
        waitOverlay = nullptr;
        old->Clear();
    }
    pendingCallback = nullptr;
    if (taken) {
        taken();
    }
}

// Sends without waiting, so the game goes on at once. Before the layer has its scene the payload
// is simply freed and the caller is not told.
void BattleUILayer::Send(int action, std::unique_ptr<HttpPayload> payload) {
    if (scene != nullptr) {
        scene->DoNetwork(action, std::move(payload));
    }
}

// When sending is not possible, neither the request nor the continuation happens. Methods that
// change data or block input before calling this therefore check CanSend themselves first.
void BattleUILayer::SendAndWait(int action, std::unique_ptr<HttpPayload> payload,
                                Callback continuation) {
    if (!CanSend()) {
        return;
    }
    Send(action, std::move(payload));
    ServerWait(true, action, std::move(continuation), kWaitOverlayKind);
}

// ---- upgrades, placement, equipment ----

void BattleUILayer::UpgradeMoneyLV() {
    const Resource::Account* account = Data().resourceData.account.get();
    if (!CanSend() || account == nullptr) {
        return;
    }
    // The last row has no next level: an upgrade from it would leave no
    // capacity at all and end every gold income.
    if (Data().shareData.moneyCaps.count(account->money_lv + 1) == 0) {
        return;
    }
    // The level is raised before the message is built, so that the capacity in the text is read
    // after the upgrade. The server is told without a wait.
    Data().UpgradeMoneyLV();
    CreateAlarmMessage(AlarmKind::GoldCapacityRaised, Data().getMoneyCapacity(0).getString());
    Send(ServerAction::Upgrade_Money_Lv, nullptr);
}

void BattleUILayer::UpgradeClickLV(int n) {
    if (!CanSend()) {
        return;
    }
    const int count = UpgradeCount(n);
    // The price depends on the current level, so it is taken before the upgrade moves that level.
    // The server receives the count and the price as mantissa and unit.
    const Number price = Data().getClickUpgradePrice(count);
    // A refused upgrade ends here, so the server hears only of purchases that the local data
    // accepted.
    if (!Data().UpgradeClickLV(count)) {
        return;
    }
    Send(ServerAction::Upgrade_Touch_Lv, Ints({count, price.mantissa, price.unit}));
}

void BattleUILayer::UpgradeMasteryLV(Resource::Mastery* mastery, int n) {
    if (!CanSend() || mastery == nullptr || mastery->share == nullptr) {
        return;
    }
    const int count = UpgradeCount(n);
    // Price and old level are both read before the upgrade. The price goes to the server, and the
    // old level decides below which effect the unit plays.
    const Number price = Data().getMasteryUpgradePrice(mastery->share, count);
    const int oldLevel = mastery->lv;
    if (!Data().UpgradeMasteryLv(mastery, count)) {
        return;
    }
    // The hero who owns the mastery reacts only if it has a unit in the battle. Going from level 0
    // to 10 plays the unlock effect, going from 1 to 11 the level-up effect.
    if (mastery->owner != nullptr) {
        if (BattleCharacter* unit =
                scene->getBattleCharacter(mastery->owner->share_character_index)) {
            unit->LevelUP(oldLevel < 1 ? BattleCharacter::kUnlock : BattleCharacter::kLevelUp);
        }
    }
    Send(ServerAction::Upgrade_Mastery_Lv,
         Ints({mastery->share_mastery_index, count, price.mantissa, price.unit}));
}

void BattleUILayer::DeployCharacter(Resource::Character* hero, int slot) {
    if (!CanSend() || hero == nullptr) {
        return;
    }
    // Slots count from 0 on the screen and from 1 in the party data, so slot 2 becomes position 3.
    // The scene then rebuilds its units from the changed party.
    Data().ChangePosParty(hero, slot + 1);
    scene->CreateCharacter();
    // Place and position are read from the hero after the change, so the server gets the outcome
    // of the move and not the slot that was asked for.
    Send(ServerAction::Change_Character_Place,
         Ints({hero->share_character_index, hero->place, hero->pos}));
}

void BattleUILayer::UndeployCharacter(Resource::Character* hero) {
    // Only a hero of the battle party: a mine crew's hero would be put into
    // a free battle slot instead.
    if (hero == nullptr || hero->place != Resource::CHARACTER_PLACE_BATTLE) {
        return;
    }
    DeployCharacter(hero, 0);
}

// The swap is made in the local data at once and then reported, with no overlay and no
// continuation.
void BattleUILayer::WeaponEquip(Resource::Weapon* weapon, Resource::Character* hero) {
    if (!CanSend() || weapon == nullptr || hero == nullptr) {
        return;
    }
    Data().ChangeWeapon(weapon, hero);
    Send(ServerAction::Change_Weapon,
         Ints({weapon->share_weapon_index, hero->share_character_index}));
}

// ---- quests, boxes, mail, coupons ----

void BattleUILayer::RewardDailyQuest(int type) {
    SendAndWait(ServerAction::Daily_Quest_Reward, Ints({type}), nullptr);
}

void BattleUILayer::OpenRandomBox(int type, Callback callback) {
    SendAndWait(ServerAction::Random_Box_Open, Ints({type}), std::move(callback));
}

void BattleUILayer::GetPost(Callback callback) {
    // Checked here as well as in SendAndWait, because the mail records are cleared before the
    // request. Without this check a press while sending is impossible would empty the mail with no
    // answer coming to refill it.
    if (!CanSend()) {
        return;
    }
    Data().ClearPostData();
    SendAndWait(ServerAction::Get_Postdata, nullptr, std::move(callback));
}

void BattleUILayer::RewardPost(long long id, Callback callback) {
    if (!CanSend()) {
        return;
    }
    // The mail list is cleared before the claim too, so entries from before the claim are not left
    // standing while the answer is awaited.
    Data().ClearPostData();
    SendAndWait(ServerAction::Post_Reward, Id(id), std::move(callback));
}

void BattleUILayer::CouponResult(int gems) {
    // The message is composed in the continuation, so it appears only after the server has
    // answered Add_Cash. The number of gems is captured by value for that later moment.
    SendAndWait(ServerAction::Add_Cash, nullptr, [this, gems] {
        const std::string format = Doc().getDataDialogString("Coupon_Result_Message");
        CreatePopup(UIPopupCommon::OkOnly, FormatChecked("Coupon_Result_Message", format, {gems}),
                    nullptr, nullptr);
    });
}

// ---- heroes, weapons, money ----

void BattleUILayer::EvolCharacter(Resource::Character* hero, Callback callback) {
    if (hero != nullptr) {
        SendAndWait(ServerAction::Upgrade_Character, Ints({hero->share_character_index}),
                    std::move(callback));
    }
}

void BattleUILayer::EvolWeapon(Resource::Weapon* weapon, Callback callback) {
    if (weapon != nullptr) {
        SendAndWait(ServerAction::Upgrade_Weapon, Ints({weapon->share_weapon_index}),
                    std::move(callback));
    }
}

void BattleUILayer::MoneyFill(Callback callback) {
    if (!CanSend()) {
        return;
    }
    // MoneyFill returns the gold it gives. An amount that is not above the default Number ends the
    // method, with neither a banner nor a request.
    const Number amount = Data().MoneyFill();
    if (!(amount > Number())) {
        return;
    }
    CreateAlarmMessage(AlarmKind::GoldStorageFull, amount.getString());
    SendAndWait(ServerAction::Money_Fill, nullptr, std::move(callback));
}

void BattleUILayer::ExchangeStone(int kind, int index, Callback callback) {
    SendAndWait(ServerAction::Exchange_Coin, Ints({kind, index}), std::move(callback));
}

void BattleUILayer::WakeupCharacter(Resource::Character* hero) {
    if (hero != nullptr) {
        SendAndWait(ServerAction::Wakeup_Character, Ints({hero->share_character_index}), nullptr);
    }
}

// ---- world stages and the raid ----

void BattleUILayer::StartWorld(int area, int stage, const Party& party) {
    if (!CanSend()) {
        return;
    }
    const Share::WorldStage* record = Data().getWorldStageData(area, stage);
    // The scene changes only when the answer arrives, by which time the caller's party may be
    // gone, so the continuation keeps its own copy.
    Party copy = party;
    SendAndWait(ServerAction::Start_World, Ints({area, stage}),
                [this, record, copy] { ReplaceSceneWorld(record, copy); });
}

void BattleUILayer::WorldTicketUse(int area, int stage, int rewardFlag, Number gold) {
    SendAndWait(ServerAction::World_Ticket_Use,
                Ints({area, stage, rewardFlag, gold.mantissa, gold.unit}), nullptr);
}

void BattleUILayer::BuyStamina(Callback callback) {
    SendAndWait(ServerAction::Buy_Stamina, nullptr, std::move(callback));
}

void BattleUILayer::GetWorldData() {
    SendAndWait(ServerAction::Get_World_Data, nullptr, nullptr);
}

void BattleUILayer::RewardWorld(int area, Callback callback) {
    SendAndWait(ServerAction::Reward_World, Ints({area}), std::move(callback));
}

void BattleUILayer::StartWorldboss(const Party& party, bool payWithGems) {
    // Needed in addition to the check in SendAndWait: without it the tracking events below would
    // be recorded even though no raid was requested.
    if (!CanSend()) {
        return;
    }
    Party copy = party;
    auto payload = std::make_unique<HttpPayload>();
    payload->flags = {payWithGems};
    SendAndWait(ServerAction::Start_Worldboss, std::move(payload),
                [this, copy] { ReplaceSceneWorldboss(copy); });
    // The events go out right after the request and do not wait for its answer.
    Doc().EventTracking(16, "USE_CASH", payWithGems ? "USE" : "NO_USE");
    // One event per hero in seat order: raid parties can have empty seats.
    for (const auto& seat : party) {
        if (seat.second != nullptr && seat.second->share != nullptr) {
            Doc().EventTracking(16, "ENTER", seat.second->share->name);
        }
    }
}

void BattleUILayer::GetMyRanking() {
    SendAndWait(ServerAction::Get_Ranking, nullptr, nullptr);
}

void BattleUILayer::GetTopRanker() {
    SendAndWait(ServerAction::Get_Ranker, nullptr, nullptr);
}

void BattleUILayer::GetWorldbossReward(Callback callback) {
    SendAndWait(ServerAction::Get_Worldboss_Reward, nullptr, std::move(callback));
}

void BattleUILayer::ChangeNickname(const std::string& name) {
    Resource::Account* account = Data().resourceData.account.get();
    // An unchanged name is not sent. A new one is written to the account first and reported
    // without a wait, so the screens can show it immediately.
    if (!CanSend() || account == nullptr || account->nick_name == name) {
        return;
    }
    account->nick_name = name;
    Send(ServerAction::Change_NickName, Texts({name}));
}

void BattleUILayer::GetTopRankerMedal() {
    SendAndWait(ServerAction::Get_Ranker_Medal, nullptr, nullptr);
}

void BattleUILayer::GetMyMedalRanking() {
    SendAndWait(ServerAction::Get_Ranking_Medal, nullptr, nullptr);
}

void BattleUILayer::GetTopRankerYester() {
    SendAndWait(ServerAction::Get_Ranker_Yesterday, nullptr, nullptr);
}

// ---- mines ----

void BattleUILayer::GetMine(Callback callback) {
    // The check comes first for the same reason as in GetPost: the mine records are cleared before
    // the request and only an answer can bring them back.
    if (!CanSend()) {
        return;
    }
    Data().ClearMineData();
    SendAndWait(ServerAction::Get_MineData, nullptr, std::move(callback));
}

void BattleUILayer::UpdateMineData(std::vector<MineServerData> mines) {
    auto payload = std::make_unique<HttpPayload>();
    payload->mines = std::move(mines);
    Send(ServerAction::Mine_Data_Update, std::move(payload));
}

void BattleUILayer::OpenMine(int mine, Callback callback) {
    SendAndWait(ServerAction::Mine_Open, Ints({mine}), std::move(callback));
}

void BattleUILayer::RewardMine(int mine) {
    SendAndWait(ServerAction::Mine_Reward, Ints({mine}), nullptr);
}

void BattleUILayer::MinePlace(Resource::Mine* mine, const Party* party) {
    if (mine == nullptr) {
        return;
    }
    // The list opens with the mine's index, its dps and its hp, the last two as mantissa and unit.
    // Then follows 0 when no party is given, or 1 and a pair for each seat.
    std::vector<int> ints = {mine->share_mine_index, mine->dps.mantissa, mine->dps.unit,
                             mine->hp.mantissa, mine->hp.unit};
    if (party == nullptr) {
        ints.push_back(0);
    } else {
        ints.push_back(1);
        // A pair is the seat number and the hero's index, with 0 for an empty seat. With seat 1
        // empty and hero 7 in seat 2, the list ends 1, 1, 0, 2, 7.
        for (const auto& seat : *party) {
            ints.push_back(seat.first);
            ints.push_back(seat.second != nullptr ? seat.second->share_character_index : 0);
        }
    }
    Send(ServerAction::Mine_Place, Ints(std::move(ints)));
}

// ---- shops and purchases ----

void BattleUILayer::OpenFairyShop() {
    if (!CanSend()) {
        return;
    }
    Send(ServerAction::Fairy_Shop_Open, nullptr);
    Data().OpenFairyShop();
    CreateAlarmMessage(AlarmKind::FairyShopOpen, "");
}

void BattleUILayer::GetShopData() {
    if (!CanSend()) {
        return;
    }
    // The old shop list is dropped before the new one is requested, which is why CanSend is tested
    // above and not left to SendAndWait.
    Data().ClearShopListData();
    SendAndWait(ServerAction::Get_Shop_Data, nullptr, nullptr);
}

void BattleUILayer::ShopReset(int shopType, Callback callback) {
    SendAndWait(ServerAction::Reset_Shop_List, Ints({shopType}), std::move(callback));
}

void BattleUILayer::PurchaseShopItem(long long id, Callback callback) {
    SendAndWait(ServerAction::Purchase_Shop_List, Id(id), std::move(callback));
}

void BattleUILayer::InappPurchase(const std::string& productId) {
    if (!CanSend()) {
        return;
    }
    // The product is handed to the purchase object before the key is requested, so it is already
    // in place when the answer comes.
    Doc().getInAppPurchase()->SetPid(productId);
    SendAndWait(ServerAction::Get_InappOtpKey, Texts({productId}), nullptr);
}

// The same key request for a shop record: the purchase object gets the whole record, the server
// only its product id.
void BattleUILayer::InappPurchase(const ShopCash* item) {
    if (!CanSend() || item == nullptr) {
        return;
    }
    Doc().getInAppPurchase()->SetData(item);
    SendAndWait(ServerAction::Get_InappOtpKey, Texts({item->pid}), nullptr);
}

void BattleUILayer::InappReward(const std::string& productId, const std::string& otp,
                                const std::string& receipt, const std::string& signature,
                                Callback callback) {
    SendAndWait(ServerAction::Reward_InappBuy, Texts({productId, otp, receipt, signature}),
                std::move(callback));
}

// ---- tutorial, sign-in, rebirth, artifacts ----

void BattleUILayer::NextTutorial(int progress) {
    SendAndWait(ServerAction::Tutorial_Progress, Ints({progress}), nullptr);
}

void BattleUILayer::NativeLogin() {
    // The sign-in can finish after this layer is gone. The weak pointer expires together with
    // alive_, so a late result is ignored and does not touch a destroyed layer.
    std::weak_ptr<char> alive = alive_;
    Doc().NativeLogin([this, alive](bool ok, const std::string& id, const std::string& name) {
        if (!alive.expired()) {
            NativeLoginCallback(ok, id, name);
        }
    });
}

void BattleUILayer::NativeLoginCallback(bool ok, const std::string& id, const std::string& name) {
    // A failed or cancelled sign-in ends quietly here: nothing is sent and no message appears.
    if (ok) {
        ChangeNativeLogin(id, name);
    }
}

void BattleUILayer::ChangeNativeLogin(const std::string& id, const std::string& name) {
    SendAndWait(ServerAction::Change_Native_Login, Texts({id, name}), nullptr);
}

void BattleUILayer::AccountRebirth(int type, Callback callback) {
    // This has to come before the touch is switched off. Otherwise input would stay blocked for a
    // request that was never sent.
    if (!CanSend()) {
        return;
    }
    // Input stays blocked beyond this method, which does not switch it back on. Whoever handles
    // the answer must do so.
    SetTouchEnabled(false);
    CloseCommonPopup();
    const Resource::Account* account = Data().resourceData.account.get();
    Doc().EventTracking(14, "REBIRTH", std::to_string(account != nullptr ? account->stage_lv : 0));
    SendAndWait(ServerAction::Rebirth, Ints({type}), std::move(callback));
}

// The box takes no arguments; the continuation runs after the answer and is where the caller shows
// the result.
void BattleUILayer::RandomStatueOpen(Callback callback) {
    SendAndWait(ServerAction::Random_Statue_Open, nullptr, std::move(callback));
}

void BattleUILayer::StatueRemove(Resource::Statue* statue, Callback callback) {
    if (statue != nullptr) {
        SendAndWait(ServerAction::Statue_Remove, Ints({statue->share_statue_index}),
                    std::move(callback));
    }
}

void BattleUILayer::StatueUpgrade(Resource::Statue* statue) {
    if (statue != nullptr) {
        SendAndWait(ServerAction::Statue_Upgrade, Ints({statue->share_statue_index}), nullptr);
    }
}

// ---- the fairy's gift ----

void BattleUILayer::FairyADShow(Number gold) {
    // A player for whom IsPurchase holds gets the gold at once, even above the storage limit, and
    // the scene sends the user data. Everyone else gets the popup, and no gold is added here.
    if (Data().IsPurchase()) {
        Data().AddMoneyIgnoreCapacity(gold);
        if (scene != nullptr) {
            scene->SendUUD();
        }
        CreateAlarmMessage(AlarmKind::FairyGold, gold.getString());
        return;
    }
    CreatePopupFairyAD(gold);
}
