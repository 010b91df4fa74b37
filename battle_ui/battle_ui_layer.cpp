#include "battle_ui/battle_ui_layer.h"

#include <memory>
#include <utility>

#include "app/document.h"
#include "app/in_app_purchase.h"
#include "app/network.h"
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
