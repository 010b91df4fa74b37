#include "battle_ui/battle_ui_layer.h"

#include <memory>
#include <utility>

#include "app/document.h"
#include "app/in_app_purchase.h"
#include "app/network.h"
#include "battle_ui/alarms_help.h"
#include "battle_ui/hud_monster_skill.h"
#include "battle_ui/upgrade_popups.h"
#include "core/game_data.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "play/battle_monster.h"
#include "play/battle_scene.h"

BattleUILayer* BattleUILayer::create() {
    return eng::CreateNode<BattleUILayer>();
}

BattleUILayer* BattleUILayer::getRunning() {
    if (Document::doc == nullptr) {
        return nullptr;
    }
    eng::Scene* scene = Document::doc->getSceneOfKind(SceneType::Battle);
    if (scene == nullptr) {
        return nullptr;
    }
    for (eng::Node* child : scene->getChildren()) {
        if (auto* layer = dynamic_cast<BattleUILayer*>(child)) {
            return layer;
        }
    }
    return nullptr;
}

bool BattleUILayer::init() {
    if (!UILayer::init()) {
        return false;
    }
    Init(1);
    return true;
}

void BattleUILayer::SetPopupChecker(int flag, bool on) {
    calls.push_back("SetPopupChecker(" + std::to_string(flag) + "," + (on ? "1" : "0") + ")");
    if (flag >= 0 && flag < kPopupCheckerCount) {
        popupChecker_[flag] = on;
    }
}

bool BattleUILayer::GetPopupChecker(int flag) const {
    return flag >= 0 && flag < kPopupCheckerCount && popupChecker_[flag];
}

bool BattleUILayer::GetAllPopupChecker() const {
    for (bool on : popupChecker_) {
        if (on) {
            return true;
        }
    }
    return false;
}

void BattleUILayer::OpenMenuDailyQuest() {
    calls.push_back("OpenMenuDailyQuest()");
}

void BattleUILayer::OpenMenuAchievement() {
    calls.push_back("OpenMenuAchievement()");
}

void BattleUILayer::OpenMenuWorldStage(int area, int stage, bool popup,
                                       std::map<int, Resource::Character*>* party) {
    calls.push_back("OpenMenuWorldStage(" + std::to_string(area) + "," + std::to_string(stage) +
                    "," + (popup ? "1" : "0") + (party != nullptr ? ",party" : "") + ")");
}

void BattleUILayer::CreatePopupCharacter(Resource::Character* hero, int listType, int index,
                                         int panelState) {
    std::string id = hero != nullptr ? std::to_string(hero->share_character_index) : "none";
    calls.push_back("CreatePopupCharacter(" + id + "," + std::to_string(listType) + "," +
                    std::to_string(index) + "," + std::to_string(panelState) + ")");
}

// ---- GetItemList ----

eng::Widget* BattleUILayer::GetItemList::getWidget() {
    eng::Layout* row = eng::Layout::create();
    row->setName("GetItemList");
    row->setContentSize(eng::Size(500.0f, 100.0f));
    return row;
}

void BattleUILayer::GetItemList::InitWithStage(UILayer* layer, UIRoot* parent, int area, int stage,
                                               TouchHandler callback) {
    Init(layer, parent, getWidget());
    kind = Stage;
    this->area = area;
    this->stage = stage;
    this->callback = std::move(callback);
}

void BattleUILayer::GetItemList::InitWithGoblin(UILayer* layer, UIRoot* parent) {
    Init(layer, parent, getWidget());
    kind = Goblin;
}

void BattleUILayer::GetItemList::InitWithRandomBox(UILayer* layer, UIRoot* parent,
                                                   TouchHandler callback) {
    Init(layer, parent, getWidget());
    kind = RandomBox;
    this->callback = std::move(callback);
}

void BattleUILayer::InappReward(const std::string& productId, const std::string& otp,
                                const std::string& receipt, const std::string& signature,
                                std::function<void()> callback) {
    auto payload = std::make_unique<HttpPayload>();
    payload->texts = {productId, otp, receipt, signature};
    Network::getInstance()->AddQueue(
        ServerAction::Reward_InappBuy, std::move(payload),
        [callback = std::move(callback)](HttpResultData result) {
            Document* doc = Document::getInstance();
            if (result.errorText) {
                // The grant must reach the server: the purchase goes again,
                // after a pause that grows while the server is out of reach.
                doc->getInAppPurchase()->Resend();
                return;
            }
            if (result.resultCode != ResultCode::Success) {
                if (BattleScene* scene = doc->getBattleScene()) {
                    scene->ChangeReconnectScene(result.resultCode);
                }
                return;
            }
            if (callback) {
                callback();
            }
        },
        SceneType::Battle);
}

void BattleUILayer::CouponResult(int gems) {
    calls.push_back("CouponResult(" + std::to_string(gems) + ")");
}

// ---- fairy rewards ----

void BattleUILayer::FairyADShow(Number gold) {
    calls.push_back("FairyADShow(" + gold.getString() + ")");
}

void BattleUILayer::OpenFairyShop() {
    calls.push_back("OpenFairyShop()");
}

// ---- the battle scene's calls ----

void BattleUILayer::update(float dt) {
    ++updateCount;
}

void BattleUILayer::initWorldPopup(const Share::WorldStage* stage,
                                   const std::map<int, Resource::Character*>& party, int button) {
    std::string where = stage != nullptr
                            ? std::to_string(stage->area) + "," + std::to_string(stage->stage)
                            : "none";
    calls.push_back("initWorldPopup(" + where + "," + std::to_string(party.size()) + "," +
                    std::to_string(button) + ")");
}

void BattleUILayer::initWorldbossPopup() {
    calls.push_back("initWorldbossPopup()");
}

void BattleUILayer::CreatePopupBackProg(Number kills, Number gold) {
    calls.push_back("CreatePopupBackProg(" + std::to_string(kills.getFullInt64()) + "," +
                    gold.getString() + ")");
}

void BattleUILayer::CreatePopupGameExit() {
    calls.push_back("CreatePopupGameExit()");
}

void BattleUILayer::ClosePopupAll() {
    calls.push_back("ClosePopupAll()");
}

void BattleUILayer::ServerWait(bool start, int action, std::function<void()> callback,
                               int overlayKind) {
    calls.push_back("ServerWait(" + std::string(start ? "1" : "0") + "," + std::to_string(action) +
                    "," + std::to_string(overlayKind) + ")");
}

void BattleUILayer::CreatePopupGoblinReward(const GoblinRewardData* reward) {
    if (reward == nullptr) {
        calls.push_back("CreatePopupGoblinReward(none)");
        return;
    }
    auto stones = [](const std::map<int, int>& counts) {
        std::string text;
        for (const auto& [index, n] : counts) {
            text += (text.empty() ? "" : ";") + std::to_string(index) + "x" + std::to_string(n);
        }
        return text;
    };
    calls.push_back("CreatePopupGoblinReward(" + reward->money.getString() + "," +
                    std::to_string(reward->cashCount) + "," + stones(reward->characterStones) +
                    "," + stones(reward->weaponStones) + ")");
}

// ---- the HUD's seams ----

void BattleUILayer::BattlePopupRoot::Clear() {
    if (auto* battle = dynamic_cast<BattleUILayer*>(layer)) {
        battle->ClosePopup(this);
    }
    UIPopupRoot::Clear();
}

void BattleUILayer::CreatePopup(int popupType) {
    BattlePopupRoot* popup = nullptr;
    int flag = -1;
    switch (popupType) {
        case kPopupMoney:
            popup = new PopupMoney();
            flag = 1;
            break;
        case kPopupMoneyFill:
            popup = new PopupMoneyFill();
            flag = 2;
            break;
        case kPopupTouch:
            popup = new PopupTouch();
            flag = 0;
            break;
        case kPopupSkill: {
            auto* skill = new PopupSkill();
            skill->Init(this);
            SetPopupChecker(3, true);
            popups[kPopupSkill] = skill;
            UILayer::addChild(skill, kZPopup);
            return;
        }
        default:
            return;
    }
    popup->Init(this);
    SetPopupChecker(flag, true);
    popups[popupType] = popup;
    UILayer::addChild(popup, kZPopup);
}

void BattleUILayer::CreatePopupMastery(Resource::Mastery* mastery) {
    if (mastery == nullptr || !mastery->isLearnAble) {
        return;
    }
    auto* popup = new PopupMastery();
    popup->Init(this, mastery);
    popups[kPopupMastery] = popup;
    UILayer::addChild(popup, kZPopup);
}

void BattleUILayer::ClosePopup(UIPopupRoot* popup) {
    for (auto it = popups.begin(); it != popups.end(); ++it) {
        if (it->second == popup) {
            popups.erase(it);
            Document::getInstance()->PlayEffect(kSoundPopupRemoved);
            return;
        }
    }
}

UIPopupRoot* BattleUILayer::getRegistryPopup(int key) const {
    auto it = popups.find(key);
    return it != popups.end() ? it->second : nullptr;
}

void BattleUILayer::CreatePopupHelp(int helpType) {
    auto* popup = new PopupHelp();
    popup->Init(this, static_cast<PopupHelp::HelpType>(helpType));
    SetPopupChecker(14, true);
    UILayer::addChild(popup, kZPopup);
}

void BattleUILayer::UpgradeClickLV(int n) {
    calls.push_back("UpgradeClickLV(" + std::to_string(n) + ")");
    static const int kLevels[] = {1, 10, 100};
    if (n >= 0 && n < 3) {
        GameData::getInstance()->UpgradeClickLV(kLevels[n]);
    }
}

void BattleUILayer::UpgradeMasteryLV(Resource::Mastery* mastery, int n) {
    calls.push_back("UpgradeMasteryLV(" +
                    std::to_string(mastery != nullptr ? mastery->share_mastery_index : -1) + "," +
                    std::to_string(n) + ")");
    static const int kLevels[] = {1, 10, 100};
    if (mastery != nullptr && n >= 0 && n < 3) {
        GameData::getInstance()->UpgradeMasteryLv(mastery, kLevels[n]);
    }
}

void BattleUILayer::UpgradeMoneyLV() {
    calls.push_back("UpgradeMoneyLV()");
    GameData* data = GameData::getInstance();
    const Resource::Account* account = data->resourceData.account.get();
    // The last row has no next capacity: nothing changes.
    if (account != nullptr && data->shareData.moneyCaps.count(account->money_lv + 1) != 0) {
        data->UpgradeMoneyLV();
    }
}

void BattleUILayer::MoneyFill(std::function<void()> callback) {
    calls.push_back("MoneyFill()");
    GameData::getInstance()->MoneyFill();
    if (callback) {
        callback();
    }
}

void BattleUILayer::CreatePopupCashShort() {
    calls.push_back("CreatePopupCashShort()");
}

void BattleUILayer::OpenMenuShop(int shopType) {
    calls.push_back("OpenMenuShop(" + std::to_string(shopType) + ")");
}

void BattleUILayer::CreatePopupRebirth() {
    calls.push_back("CreatePopupRebirth()");
}

void BattleUILayer::CreatePopupActifact() {
    calls.push_back("CreatePopupActifact()");
}

void BattleUILayer::SwitchUIMin(bool on) {
    calls.push_back(std::string("SwitchUIMin(") + (on ? "1" : "0") + ")");
}

void BattleUILayer::CreateEventPopup(int eventType) {
    calls.push_back("CreateEventPopup(" + std::to_string(eventType) + ")");
}

void BattleUILayer::CreatePopupTutoWorld() {
    calls.push_back("CreatePopupTutoWorld()");
}

void BattleUILayer::CreatePopupTutoWorldboss() {
    calls.push_back("CreatePopupTutoWorldboss()");
}

void BattleUILayer::CreatePopupHeroReward() {
    calls.push_back("CreatePopupHeroReward()");
}

void BattleUILayer::CreateAlarmMessage(int kind, const std::string& text) {
    if (!GameData::getInstance()->isTotorialEnd()) {
        return;
    }
    calls.push_back("CreateAlarmMessage(" + std::to_string(kind) + "," + text + ")");
}
