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

    std::vector<std::string> calls;

private:
    bool popupChecker_[kPopupCheckerCount] = {};
};
