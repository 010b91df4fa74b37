#pragma once
// A battle interface layer for the tests of the parts that call it: its init
// builds only an empty root widget (no HUD, no tutorial, no overlays), and
// the calls below are recorded in `calls` (one text per call, such as
// "OpenMenuWorldStage(2,1,0)" or "CreatePopupBackProg(342,3,420)": numbers
// as their display text) instead of acting. The popup flags are still kept,
// and InappReward and ServerWait still go to the real layer (recorded first),
// so a purchase is granted through the scene's answers. ScopedBattleLayerDouble makes it the layer
// the battle scene builds. Header only: the folders that use it link the battle screen.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "battle_ui/battle_ui_layer.h"
#include "core/number.h"
#include "engine/node.h"
#include "play/battle_monster.h"

namespace testsupport {

class BattleLayerDouble : public BattleUILayer {
public:
    bool init() override {
        if (!eng::Layer::init()) {
            return false;
        }
        UILayer::Init(1);
        return true;
    }

    void SetPopupChecker(int flag, bool on) override {
        calls.push_back("SetPopupChecker(" + std::to_string(flag) + "," + (on ? "1" : "0") + ")");
        BattleUILayer::SetPopupChecker(flag, on);
    }
    void OpenMenuDailyQuest() override { calls.push_back("OpenMenuDailyQuest()"); }
    void OpenMenuAchievement() override { calls.push_back("OpenMenuAchievement()"); }
    void OpenMenuWorldStage(int area, int stage, bool popup, Party* party) override {
        calls.push_back("OpenMenuWorldStage(" + std::to_string(area) + "," + std::to_string(stage) +
                        "," + (popup ? "1" : "0") + (party != nullptr ? ",party" : "") + ")");
    }
    void CreatePopupCharacter(Resource::Character* hero, PopupCharacter::ListType listType,
                              int index, InnerCharacter::PanelState panelState) override {
        std::string id = hero != nullptr ? std::to_string(hero->share_character_index) : "none";
        calls.push_back("CreatePopupCharacter(" + id + "," + std::to_string(listType) + "," +
                        std::to_string(index) + "," + std::to_string(panelState) + ")");
    }
    void CreatePopupNativeLoginExist() override {
        calls.push_back("CreatePopupNativeLoginExist()");
    }
    void CouponResult(int gems) override {
        calls.push_back("CouponResult(" + std::to_string(gems) + ")");
    }
    void FairyADShow(Number gold) override {
        calls.push_back("FairyADShow(" + gold.getString() + ")");
    }
    void OpenFairyShop() override { calls.push_back("OpenFairyShop()"); }

    // The battle scene's calls.
    void update(float) override { ++updateCount; }
    void initWorldPopup(const Share::WorldStage* stage, const Party& party, int button) override {
        std::string where = stage != nullptr
                                ? std::to_string(stage->area) + "," + std::to_string(stage->stage)
                                : "none";
        calls.push_back("initWorldPopup(" + where + "," + std::to_string(party.size()) + "," +
                        std::to_string(button) + ")");
    }
    void initWorldbossPopup() override { calls.push_back("initWorldbossPopup()"); }
    void CreatePopupBackProg(Number kills, Number gold) override {
        calls.push_back("CreatePopupBackProg(" + std::to_string(kills.getFullInt64()) + "," +
                        gold.getString() + ")");
    }
    void CreatePopupGameExit() override { calls.push_back("CreatePopupGameExit()"); }
    void ClosePopupAll() override { calls.push_back("ClosePopupAll()"); }
    // Recorded, then the real wait: the scene's answers still finish it.
    void ServerWait(bool start, int action, Callback callback, int overlayKind) override {
        calls.push_back("ServerWait(" + std::string(start ? "1" : "0") + "," +
                        std::to_string(action) + "," + std::to_string(overlayKind) + ")");
        BattleUILayer::ServerWait(start, action, std::move(callback), overlayKind);
    }

    void CreatePopupGoblinReward(const GoblinRewardData* reward) override {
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

    int updateCount = 0;
    std::vector<std::string> calls;
};

// While it lives, the battle scene gets a double as its layer.
class ScopedBattleLayerDouble {
public:
    ScopedBattleLayerDouble() {
        BattleUILayer::SetFactory([] { return eng::CreateNode<BattleLayerDouble>(); });
    }
    ~ScopedBattleLayerDouble() { BattleUILayer::SetFactory(nullptr); }
    ScopedBattleLayerDouble(const ScopedBattleLayerDouble&) = delete;
    ScopedBattleLayerDouble& operator=(const ScopedBattleLayerDouble&) = delete;
};

}  // namespace testsupport
