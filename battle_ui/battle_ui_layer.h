#pragma once
// BattleUILayer: the battle screen's interface layer.
//
// So far a stand-in with only the calls that the UI framework's parts make
// on it: the popup flags, the menu openers, the hero detail and the
// where-to-get rows, and the store purchase's grant request. Each call is recorded in `calls` (one
// text per call, such as "OpenMenuWorldStage(2,1,0)") so that tests can see what a part asked for;
// the popup flags are kept for real.
//
// Main thread only.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/number.h"
#include "core/resource_records.h"
#include "core/share_records.h"
#include "ui/ui_root.h"

class BattleScene;
struct GoblinRewardData;

class BattleUILayer : public UILayer {
public:
    static constexpr int kPopupCheckerCount = 23;

    static BattleUILayer* create();
    // The interface layer of the running battle scene, or null when the
    // battle scene is not the current scene.
    static BattleUILayer* getRunning();

    bool init() override;

    // ---- popup flags ----
    void SetPopupChecker(int flag, bool on);
    bool GetPopupChecker(int flag) const;
    bool GetAllPopupChecker() const;

    // ---- menus and popups ----
    void OpenMenuDailyQuest();
    void OpenMenuAchievement();
    void OpenMenuWorldStage(int area, int stage, bool popup,
                            std::map<int, Resource::Character*>* party);
    void CreatePopupCharacter(Resource::Character* hero, int listType, int index, int panelState);

    // A where-to-get row (a world stage, the goblin, the chest shop).
    class GetItemList : public UIListRoot {
    public:
        enum Kind { Stage = 0, Goblin = 1, RandomBox = 2 };

        using UIListRoot::Init;
        void InitWithStage(UILayer* layer, UIRoot* parent, int area, int stage,
                           TouchHandler callback);
        void InitWithGoblin(UILayer* layer, UIRoot* parent);
        void InitWithRandomBox(UILayer* layer, UIRoot* parent, TouchHandler callback);
        // The row widget.
        static eng::Widget* getWidget();

        int kind = -1;
        int area = 0;
        int stage = 0;
        TouchHandler callback;
    };

    // ---- store purchase ----
    // Queues "Reward_InappBuy" with the four texts for the battle scene. On
    // the answer: a transport failure sends the purchase again
    // (InAppPurchase::Send), a non-zero result goes to the reconnect scene
    // with that code, and result 0 runs the callback.
    virtual void InappReward(const std::string& productId, const std::string& otp,
                             const std::string& receipt, const std::string& signature,
                             std::function<void()> callback);
    // The popup telling that the platform account is linked to another
    // player; the stand-in shows nothing.
    virtual void CreatePopupNativeLoginExist() {}
    // A redeemed coupon's result from the platform; recorded as
    // "CouponResult(<gems>)".
    virtual void CouponResult(int gems);

    // ---- fairy rewards ----
    // The gold gift of a caught fairy, offered with an advertisement;
    // recorded as "FairyADShow(<gold as shown>)".
    void FairyADShow(Number gold);
    // A caught fairy opened the fairy shop; recorded as "OpenFairyShop()".
    void OpenFairyShop();

    // ---- the battle scene's calls ----
    // What the battle scene asks of its layer. The stand-in records each call
    // in `calls` ("CreatePopupBackProg(342,3,420)": numbers as their display
    // text) and counts the frame updates.
    void update(float dt) override;
    // The return from a world stage and from the raid.
    virtual void initWorldPopup(const Share::WorldStage* stage,
                                const std::map<int, Resource::Character*>& party, int button);
    virtual void initWorldbossPopup();
    // The offline earnings popup.
    virtual void CreatePopupBackProg(Number kills, Number gold);
    // The back key during the tutorial, and after it.
    virtual void CreatePopupGameExit();
    virtual void ClosePopupAll();
    // Starts (start true) or finishes the wait for a server action; the
    // stand-in only records "ServerWait(<start>,<action>,<overlay kind>)".
    virtual void ServerWait(bool start, int action, std::function<void()> callback,
                            int overlayKind);
    // What one goblin gave, recorded by value as
    // "CreatePopupGoblinReward(<gold>,<gems>,<hero>x<n>;...,<weapon>x<n>;...)".
    virtual void CreatePopupGoblinReward(const GoblinRewardData* reward);
    int updateCount = 0;
    // ---- end of the battle scene's calls ----

    // ---- the HUD's seams ----
    // The screen parts of the HUD and its popups (battle_ui/hud_*.h,
    // alarms_help.h, upgrade_popups.h).
    class MoneyBar;
    class UpgradeButton;
    class MainMoney;
    class MainTouch;
    class MainStage;
    class MainMonster;
    class MainSkill;
    class AlarmCheck;
    class PopupWait;
    class PopupHelp;
    class PopupTouch;
    class PopupMastery;
    class PopupMoney;
    class PopupMoneyFill;
    class PopupSkill;

    // The base of the bottom-menu popups kept in the registry: its teardown
    // takes it out of the registry, so one that closes by itself leaves it
    // when its closing ends, and one the back key closed plays no second
    // sound.
    class BattlePopupRoot : public UIPopupRoot {
    public:
        void Clear() override;
    };

    // Registry keys the HUD opens.
    static constexpr int kPopupMoney = 0;
    static constexpr int kPopupMoneyFill = 1;
    static constexpr int kPopupTouch = 2;
    static constexpr int kPopupMastery = 3;
    static constexpr int kPopupSkill = 5;
    static constexpr int kZPopup = 5;
    static constexpr int kSoundPopupRemoved = 14;

    BattleScene* getScene() const { return scene; }
    // Keys 0, 1, 2 and 5: the popup, its flag, stored under the key at z 5.
    void CreatePopup(int popupType);
    // A learnable mastery's popup under key 3.
    void CreatePopupMastery(Resource::Mastery* mastery);
    // Removes the registry entry that holds the popup (sound 14); a popup
    // not in the registry changes nothing.
    void ClosePopup(UIPopupRoot* popup);
    UIPopupRoot* getRegistryPopup(int key) const;
    // The help popup (flag 14, z 5).
    void CreatePopupHelp(int helpType);
    // The game actions the HUD calls: each applies its rule and records
    // "UpgradeClickLV(<step>)", "UpgradeMasteryLV(<mastery>,<step>)",
    // "UpgradeMoneyLV()" or "MoneyFill()" (the fill's callback runs at once).
    void UpgradeClickLV(int n);
    void UpgradeMasteryLV(Resource::Mastery* mastery, int n);
    void UpgradeMoneyLV();
    void MoneyFill(std::function<void()> callback);
    // Recorded only: "CreatePopupCashShort()", "OpenMenuShop(<type>)",
    // "CreatePopupRebirth()", "CreatePopupActifact()", "SwitchUIMin(<on>)",
    // "CreateEventPopup(<kind>)", "CreatePopupTutoWorld()",
    // "CreatePopupTutoWorldboss()", "CreatePopupHeroReward()" and
    // "CreateAlarmMessage(<kind>,<text>)" (only once the tutorial is over).
    void CreatePopupCashShort();
    void OpenMenuShop(int shopType);
    void CreatePopupRebirth();
    void CreatePopupActifact();
    void SwitchUIMin(bool on);
    void CreateEventPopup(int eventType);
    void CreatePopupTutoWorld();
    void CreatePopupTutoWorldboss();
    void CreatePopupHeroReward();
    void CreateAlarmMessage(int kind, const std::string& text);

    BattleScene* scene = nullptr;
    std::map<int, UIPopupRoot*> popups;  // the registry
    // ---- end of the HUD's seams ----

    std::vector<std::string> calls;

private:
    bool popupChecker_[kPopupCheckerCount] = {};
};
