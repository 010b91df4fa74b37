#pragma once
// BattleUILayer: the battle scene's interface layer, everything the player
// sees over the fighting field, and the one road by which the battle screen
// talks to the game server.
//
// - Build and frame: the root layout "New_Main_Guide", the seven HUD parts
//   (menu, money, tap, stage, monster bar, heroes, skills: built, updated
//   and torn down in that order), the tutorial, the input blocker, the alarm
//   watcher and the special offer; one update per frame from the scene.
// - Popups: a registry of bottom-menu popups by PopupType, one field per
//   single popup, and 23 popup flags (PopupCheckerSlot) telling which kinds
//   are open. The back key (ClosePopupAll) closes exactly one thing a press,
//   in a fixed order.
// - Dialogs: the common one- and two-button dialog and the exit dialog.
// - Game actions (battle_ui_actions.cpp): each changes the player state where
//   the game answers at once, queues its server action on the scene and, for
//   the actions the screen must see answered, starts the server wait: one at
//   a time, an overlay at z 15 that swallows every touch, and a continuation
//   that runs only when that action's answer arrives.
//
// The layer takes its scene in its enter hook; before that (and with no
// scene) an action sends nothing. The screen parts are nested classes made
// with `new` and Init and freed with Clear; every part the layer hangs on
// itself is also held by the layer, so one still open when the battle is
// left is freed with it.
//
// Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/number.h"
#include "core/resource_records.h"
#include "core/share_records.h"
#include "ui/ui_root.h"

class BattleScene;
class CheckBoxGroup;
class Loading;
class UIPopupCommon;
struct GoblinRewardData;
struct MineServerData;
struct ShopCash;

// The keys of the battle layer's popup registry (key 6 is not used).
namespace PopupType {
enum Type : int {
    Money = 0,
    MoneyFill = 1,
    Touch = 2,
    Mastery = 3,
    Character = 4,
    Skill = 5,
    NotOwnedEquip = 7,
    NotOwnedHero = 8,
    Wakeup = 9,
    Post = 10,
    Rebirth = 11,
    Actifact = 12,
    ActifactInfo = 13,
};
}  // namespace PopupType

// The battle layer's popup flags: which kinds of popup are open.
namespace PopupCheckerSlot {
enum Type : int {
    Touch = 0,
    Money = 1,
    MoneyFill = 2,
    Skill = 3,
    EventGetRandomBox = 4,
    EventGetStatue = 5,
    BackProgress = 6,
    SuperRebirth = 7,
    Daily = 8,
    QuestReward = 9,
    AutoTicket = 10,
    MinePlace = 11,
    EvolCharacter = 12,
    EvolWeapon = 13,
    Help = 14,
    WorldbossMainAlert = 15,
    WorldbossNickName = 16,
    WorldbossReward = 17,
    WorldbossYesterdayResult = 18,
    WeaponInfo = 19,
    Common = 20,
    TutorialNotice = 21,
    GameExit = 22,
};
}  // namespace PopupCheckerSlot

class BattleUILayer : public UILayer {
public:
    using Party = std::map<int, Resource::Character*>;
    using Callback = std::function<void()>;

    static constexpr int kPopupCheckerCount = 23;
    // No action awaited.
    static constexpr int kNoPendingAction = -1;
    // The overlay of every waited action: spinner after 0.5 s.
    static constexpr int kWaitOverlayKind = 2;
    // The account's tutorial progress once the tutorial is over.
    static constexpr int kTutorialDone = 100;

    // Z orders on the layer.
    static constexpr int kZRoot = 1;
    static constexpr int kZHud = 2;
    static constexpr int kZMenu = 3;
    static constexpr int kZUnlockNotice = 4;
    static constexpr int kZPopup = 5;
    static constexpr int kZResultPopup = 6;
    static constexpr int kZAlarm = 7;
    static constexpr int kZEvent = 9;
    static constexpr int kZDialog = 10;
    static constexpr int kZTutorial = 11;
    static constexpr int kZSpecialOffer = 12;
    static constexpr int kZSignInDialog = 14;
    static constexpr int kZOverlay = 15;
    static constexpr int kZRaisedDialog = 16;

    // Sounds.
    static constexpr int kSoundTab = 2;
    static constexpr int kSoundPopupRemoved = 14;

    // The exit dialog's and the sign-in dialog's buttons.
    enum ButtonType : int { ExitGame = 1, ExitCancel = 2, NativeLoginChange = 3 };

    // ---- the screen parts (main_menu.h; the HUD in hud_*.h, alarms_help.h
    // and upgrade_popups.h) ----
    class MainMenu;
    class MenuRoot;
    class MainMoney;
    class MainTouch;
    class MainStage;
    class MainMonster;
    class MainCharacter;
    class MainSkill;
    class PopupWait;
    class PopupHelp;
    class PopupDaily;
    class AlarmCheck;
    class MoneyBar;
    class UpgradeButton;
    class PopupTouch;
    class PopupMastery;
    class PopupMoney;
    class PopupMoneyFill;
    class PopupSkill;
    class TutorialRoot;
    class TutorialWorld;
    // rebirth_popups.h, artifact_popups.h, goblin_fairy_events.h
    class PopupRebirth;
    class PopupSuperRebirth;
    class PopupActifact;
    class EventGoblin;
    class PopupGoblinReward;
    class PopupFairyAD;
    class GetItemList;
    // the shop and the quest page (menu_shop.h, menu_quest.h)
    class MenuShop;
    class MenuQuest;
    class PopupQuestReward;
    class PopupEventPurchase;
    // the mine (menu_mine.h)
    class MenuMine;
    class PopupMinePlace;
    // the mailbox (menu_post.h)
    class MenuPost;
    class PopupPost;
    // settings, ranking and credits (menu_setting.h)
    class MenuSetting;
    class MenuRanking;
    class PopupCredit;
    // the world map and its stage popup (menu_world.h, world_popups.h)
    class MenuWorldMap;
    class PopupWorld;
    class PopupHeroReward;
    class PopupAutoTicket;
    class PopupTutorialWorld;  // world_tutorial.h, with TutorialWorld
    // the hero browsers and the hero popups (hero_menu.h, hero_popups.h)
    class CharacterOrder;
    class MenuCharacter;
    class PopupNotOwnedHero;
    class PopupEvolCharacter;
    class PopupWakeup;
    class PopupExchange;
    // the weapon page and the weapon popups (menu_weapon.h, weapon_popups.h)
    class MenuWeapon;
    class PopupNotOwnedEquip;
    class PopupEvolWeapon;
    class PopupWeaponInfo;
    // the raid popups (raid_popups.h)
    class PopupWorldbossYesterdayResult;
    class PopupWorldbossReward;
    class PopupWorldbossMainAlert;
    class PopupWorldbossNickName;
    class PopupTutorialWorldboss;

    // The base of the bottom-menu popups kept in the registry: its teardown
    // takes it out of the registry, so one that closes by itself leaves it
    // when its closing ends, and one the back key closed plays no second
    // sound.
    class BattlePopupRoot : public UIPopupRoot {
    public:
        void Clear() override;
    };

    // The detail view of one owned hero, embedded in the hero page and the
    // owned-hero popup (inner_character.cpp): a header (name, class, attack
    // type, stars, damage, the hero's armature, the stone gauge, the place
    // line) over three tabs. Its tabs are nested classes (inner_character.h);
    // the tab classes share their names with the PanelState values, so they
    // are named with `class` (`class InnerCharacter::InfoPanel`).
    class InnerCharacter : public UIRoot {
    public:
        enum PanelState : int { InfoPanel = 0, WeaponPanel = 1, EvolPanel = 2 };
        enum ParentType : int { OwnedHeroPopup = 0, HeroMenu = 1 };
        enum ButtonType : int { HeroTouch = 0, Place = 1, PlaceOk = 2, Exit = 3, Help = 4 };
        class Panel;
        class InfoPanel;
        class WeaponPanel;
        class EvolPanel;
        static constexpr int kTabCount = 3;

        using UIRoot::Init;
        // The host that embeds the view, who it is, how it closes, the first tab.
        virtual void Init(UILayer* layer, UIRoot* host, ParentType parentType,
                          std::function<void()> close, PanelState panelState);
        // Called by the host every frame with the hero to show; a missing or
        // not-owned hero leaves the view as it was.
        virtual void Update(Resource::Character* hero);
        void Clear() override;
        void ChangePanelState(PanelState state);
        void GroupCallback(int state);
        void ChangeStone();
        // The evolution effect (997) in "Evol_Effect", with its end handler.
        void CreateEvolEffect(std::function<void()> onEnd);
        void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);
        // Whether the place button can do what it reads: remove a hero of the
        // battle party, or place one into the host popup's slot while that
        // slot is open and free.
        bool CanPlace() const;
        Panel* getPanel(PanelState state) const { return panels[state]; }

        UIRoot* host = nullptr;
        ParentType parentType = OwnedHeroPopup;
        std::function<void()> close;
        PanelState panelState = InfoPanel;
        Resource::Character* hero = nullptr;  // the hero shown
        Panel* panels[kTabCount] = {};
        CheckBoxGroup* tabGroup = nullptr;        // "CheckBox_Abi", "CheckBox_Equ", "CheckBox_Evo"
        eng::Widget* heroHolder = nullptr;        // "Pos_Hero"
        eng::Widget* soulGauge = nullptr;         // "Pnl_Hero_Soul_Gauge"
        eng::Widget* soulGaugeMon = nullptr;      // "Pnl_Hero_Soul_Gauge_Mon"
        eng::LoadingBar* stoneBar = nullptr;      // "Pnl_Hero_Soul_Gauge/ProgressBar"
        eng::BitmapText* stoneText = nullptr;     // "Pnl_Hero_Soul_Gauge/Txt_Soul_Stone_Value"
        eng::BitmapText* nameText = nullptr;      // "Txt_Hero_Name"
        eng::BitmapText* damageText = nullptr;    // "Txt_Hero_Damage_Number"
        eng::BitmapText* classText = nullptr;     // "Txt_Hero_Class_Number"
        eng::BitmapText* typeText = nullptr;      // "Txt_Hero_Type_Number"
        eng::Widget* stars = nullptr;             // "Star_Panel"
        eng::Widget* evolEffect = nullptr;        // "Evol_Effect"
        eng::Widget* alarm = nullptr;             // "Img_Alarm"
        eng::BitmapText* storyText = nullptr;     // "Pnl_ToolTip/ListView_Story" item 0
        eng::Widget* unlocked = nullptr;          // "Panel_Position_2/Panel_Unlocked"
        eng::BitmapText* positionText = nullptr;  // "Txt_Position" of the shown panel
        eng::Button* placeButton = nullptr;       // "Panel_Position_1/Btn_Place"
        eng::Node* icon = nullptr;                // the hero's CharacterIcon
        Number lastDamage = Number(-1);
        int lastStones = -1;
        int lastPlace = -1;
        int lastGrade = -1;
        bool lastCanPlace = true;

    private:
        std::shared_ptr<char> alive_ = std::make_shared<char>(0);
    };

    // The owned-hero popup (registry key 4): the hero detail view over a list
    // of heroes paged with previous and next buttons (hero_menu.cpp).
    class PopupCharacter : public BattlePopupRoot {
    public:
        // What the popup pages through.
        enum ListType : int { Single = 0, BattleParty = 1, Reserve = 2, Given = 3 };
        enum ButtonType : int { Page = 0 };
        enum Direction : int { Previous = 0, Next = 1 };

        using BattlePopupRoot::Init;
        // "Popup_Hero" with the detail view on the host kind and first tab.
        virtual void Init(UILayer* layer, Resource::Character* hero, ListType listType,
                          InnerCharacter::ParentType parentType, int slotIndex,
                          InnerCharacter::PanelState panelState);
        // The given heroes in key order, paged as list type 3.
        void InitRandomList(UILayer* layer, Resource::Character* hero, const Party& heroes);
        // The hero's place in the list, the paging buttons, the detail view.
        void Update() override;
        // The detail view, then the registry popup's teardown.
        void Clear() override;
        int GetListSize() const;
        // Null outside the list.
        Resource::Character* GetListObj(int index) const;
        // The hero's position; a hero not listed gives way to the list's
        // first (an empty list closes the popup).
        int FindOrder(Resource::Character* hero);
        void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type,
                            int direction);

        InnerCharacter* inner = nullptr;
        Resource::Character* hero = nullptr;
        ListType listType = Single;
        int slotIndex = 0;                           // where the detail view's place button places
        std::vector<Resource::Character*> heroList;  // list type 3
        int lastPosition = -1;
        int lastSize = -1;
        eng::Button* prevButton = nullptr;  // "Btn_Prev_Hero"
        eng::Button* nextButton = nullptr;  // "Btn_Next_Hero"
    };

    // The layer the battle scene gets: the factory's when one is set (tests
    // put a double in its place), else a new layer.
    static BattleUILayer* create();
    using Factory = std::function<BattleUILayer*()>;
    static void SetFactory(Factory factory);
    // The interface layer of the running battle scene, or null when the
    // battle scene is not the current scene.
    static BattleUILayer* getRunning();

    ~BattleUILayer() override;

    // The layout, the HUD parts, the flags, the tutorial with its notice,
    // the input blocker, the alarm watcher and the special offer.
    bool init() override;
    // The engine's enter handling, then the scene is the controller's battle
    // scene.
    void onEnter() override;
    // Once per frame from the battle scene: the tutorials, the HUD parts,
    // the registry popups by ascending key, the alarm watcher.
    virtual void update(float dt) override;

    BattleScene* getScene() const { return scene; }

    // ---- popup flags ----
    virtual void SetPopupChecker(int flag, bool on);
    bool GetPopupChecker(int flag) const;
    bool GetAllPopupChecker() const;

    // ---- registry ----
    // Keys 0, 1, 2 and 5 only: the popup, its flag, stored under the key at z 5.
    void CreatePopup(int popupType);
    // Removes the registry entry that holds the popup (sound 14); a popup
    // not in the registry changes nothing.
    void ClosePopup(UIPopupRoot* popup);
    UIPopupRoot* getRegistryPopup(int key) const;
    const std::map<int, UIPopupRoot*>& getRegistry() const { return popups; }
    void CreatePopupMastery(Resource::Mastery* mastery);
    // Registered under key 4, opened on the owned-hero host, updated once.
    virtual void CreatePopupCharacter(Resource::Character* hero, PopupCharacter::ListType listType,
                                      int index, InnerCharacter::PanelState panelState);
    void CreatePopupCharacterRandomList(Resource::Character* hero, const Party& heroes);
    void CreatePopupOwnedEquip(Resource::Weapon* weapon, UIRoot* parent);
    void CreatePopupOwnedHero(Resource::Character* hero, UIRoot* parent);
    void CreatePopupWakeup(Resource::Character* hero);
    void CreatePopupPostReward(int kind, int id, int count);
    // Below the share constant `rebirth_click_lv` the refusal dialog.
    void CreatePopupRebirth();
    // Before any rebirth the refusal dialog.
    void CreatePopupActifact();
    void CreatePopupActifactInfo(Resource::Statue* statue);

    // ---- single popups ----
    void CreatePopupHelp(int helpType);
    void CreatePopupHelpWorldboss();
    virtual void CreatePopupBackProg(Number kills, Number gold);
    void CreatePopupSuperRebirthConfirm(Number stones, Callback callback);
    // A refused reset (the day's limit) shows the limit dialog instead.
    void CreatePopupShopReset(int shopType);
    void CreatePopupBuyStamina();
    void CreatePopupMinePlace(int mine, UIRoot* parent);
    void CreatePopupQuestReward(Resource::Daily_Quest* quest);
    void CreatePopupWorldTicketUse(const Share::WorldStage* stage, Number gold, int rewardFlag);
    void CreatePopupEvol(Resource::Character* hero);
    void CreatePopupEvol(Resource::Weapon* weapon);
    void CreatePopupMainAlert();
    void CreatePopupNickName();
    void CreatePopupRankReward();
    void CreatePopupYesterdayReward();
    void CreatePopupWeaponInfo(Resource::Weapon* weapon);
    void CreateEventGetRandomBox(int kind, int id, int count);
    void CreateEventGetHero(Resource::Character* hero);
    void CreateEventGetWeapon(Resource::Weapon* weapon);
    void CreateEventGetStatue(Resource::Statue* statue);
    void CreatePopupExchange(int kind, void* record, int count);
    virtual void CreatePopupGoblinReward(const GoblinRewardData* reward);
    void CreatePopupHeroReward();
    void CreatePopupRebirthResult(int type, Number stones);
    void CreatePopupCredit();
    void CreatePopupTutoWorld();
    void CreatePopupTutoWorldboss();
    void CreatePopupFairyAD(Number gold);
    void CreateEventPopup(int eventType);
    void CreateTutoWorld();
    void CreatePopupDev() {}
    // A payer gets the gold at once (banner kind 4); others the offer.
    virtual void FairyADShow(Number gold);

    // ---- dialogs ----
    // The common dialog (owner kind 3) at z 10, flag 20 set.
    UIPopupCommon* CreatePopup(int kind, const std::string& text, TouchHandler ok,
                               TouchHandler cancel);
    void CloseCommonPopup();
    void CloseCommonPopupCall(const Callback& callback);
    void CreatePopupCashShort();
    void CreatePopupCashShort(Callback callback);
    void CreatePopupCouponNotSupport();
    virtual void CreatePopupNativeLoginExist();
    // A toggle: opens the exit dialog, or closes it through its cancel.
    virtual void CreatePopupGameExit();
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type);
    UIPopupCommon* getCommonPopup() const { return commonPopup; }
    UIPopupCommon* getExitPopup() const { return exitPopup; }

    // ---- back key ----
    // One press closes at most one thing, the first rule that applies.
    virtual void ClosePopupAll();

    // ---- input, alarms, tutorials, HUD ----
    void SetTouchEnabled(bool on);
    bool isTouchEnabled() const { return touchEnabled; }
    // Only once the tutorial is finished.
    void CreateAlarmMessage(int kind, const std::string& text);
    void TutorialEnd();
    void TutorialWorldEnd();
    void SwitchMainUI(bool on);
    void SwitchUIMin(bool on);

    // ---- navigation ----
    void OpenMenu();
    void OpenMenuWorldMap();
    void OpenMenuPost();
    virtual void OpenMenuDailyQuest();
    virtual void OpenMenuAchievement();
    void OpenMenuAchieveWB();
    void OpenMenuShop(int shopType);
    virtual void initWorldbossPopup();
    // `button` is the world stage's result button: 0 (retry) reopens the
    // stage popup, any other leaves it shut.
    virtual void initWorldPopup(const Share::WorldStage* stage, const Party& party, int button);
    virtual void OpenMenuWorldStage(int area, int stage, bool popup, Party* party);
    void ReplaceSceneWorld(const Share::WorldStage* stage, const Party& party);
    void ReplaceSceneWorldboss(const Party& party);

    // ---- server wait and game actions (battle_ui_actions.cpp) ----
    virtual void ServerWait(bool start, int action, Callback callback, int overlayKind);
    int getPendingAction() const { return pendingAction; }
    Loading* getWaitOverlay() const { return waitOverlay; }

    void UpgradeMoneyLV();
    void UpgradeClickLV(int n);
    void UpgradeMasteryLV(Resource::Mastery* mastery, int n);
    void DeployCharacter(Resource::Character* hero, int slot);
    void UndeployCharacter(Resource::Character* hero);
    void WeaponEquip(Resource::Weapon* weapon, Resource::Character* hero);
    void RewardDailyQuest(int type);
    void OpenRandomBox(int type, Callback callback);
    void GetPost(Callback callback);
    void RewardPost(long long id, Callback callback);
    virtual void CouponResult(int gems);
    void EvolCharacter(Resource::Character* hero, Callback callback);
    void EvolWeapon(Resource::Weapon* weapon, Callback callback);
    void MoneyFill(Callback callback);
    void ExchangeStone(int kind, int index, Callback callback);
    void StartWorld(int area, int stage, const Party& party);
    void GetMine(Callback callback);
    void UpdateMineData(std::vector<MineServerData> mines);
    void OpenMine(int mine, Callback callback);
    void RewardMine(int mine);
    void MinePlace(Resource::Mine* mine, const Party* party);
    void WakeupCharacter(Resource::Character* hero);
    virtual void OpenFairyShop();
    void GetShopData();
    void ShopReset(int shopType, Callback callback);
    void PurchaseShopItem(long long id, Callback callback);
    void NextTutorial(int progress);
    void WorldTicketUse(int area, int stage, int rewardFlag, Number gold);
    void BuyStamina(Callback callback);
    void GetWorldData();
    void RewardWorld(int area, Callback callback);
    void InappPurchase(const std::string& productId);
    void InappPurchase(const ShopCash* item);
    // "Reward_InappBuy" with the four texts, waited; the scene's answer
    // handling resends a report that did not arrive.
    virtual void InappReward(const std::string& productId, const std::string& otp,
                             const std::string& receipt, const std::string& signature,
                             Callback callback);
    void ChangeNativeLogin(const std::string& id, const std::string& name);
    void AccountRebirth(int type, Callback callback);
    void RandomStatueOpen(Callback callback);
    void StatueRemove(Resource::Statue* statue, Callback callback);
    void StatueUpgrade(Resource::Statue* statue);
    void GetMyRanking();
    void StartWorldboss(const Party& party, bool payWithGems);
    void GetTopRanker();
    void GetWorldbossReward(Callback callback);
    void ChangeNickname(const std::string& name);
    void GetTopRankerMedal();
    void GetMyMedalRanking();
    void GetTopRankerYester();
    // The platform sign-in, answered by NativeLoginCallback.
    void NativeLogin();
    void NativeLoginCallback(bool ok, const std::string& id, const std::string& name);

    // ---- parts and popups the other screen parts reach ----
    MainMenu* getMainMenu() const { return mainMenu; }
    TutorialRoot* getTutorial() const { return tutorial; }
    // A part of this layer went (its teardown calls this): every field that
    // held it is dropped.
    void ForgetPart(UIRoot* part);

    // ---- fields, in this order ----
    BattleScene* scene = nullptr;
    MainMenu* mainMenu = nullptr;
    MainMoney* mainMoney = nullptr;
    MainTouch* mainTouch = nullptr;
    MainStage* mainStage = nullptr;
    MainMonster* mainMonster = nullptr;
    MainCharacter* mainCharacter = nullptr;
    MainSkill* mainSkill = nullptr;
    Loading* waitOverlay = nullptr;   // present only while a wait runs
    Loading* inputBlocker = nullptr;  // kind 0 at z 15, enabled while input is off
    bool touchEnabled = true;
    TutorialRoot* tutorial = nullptr;
    TutorialWorld* tutorialWorld = nullptr;
    std::map<int, UIPopupRoot*> popups;  // the registry
    int pendingAction = kNoPendingAction;
    Callback pendingCallback;
    UIPopupCommon* commonPopup = nullptr;
    UIPopupCommon* exitPopup = nullptr;
    PopupHelp* popupHelp = nullptr;
    PopupWait* popupWait = nullptr;
    PopupSuperRebirth* popupSuperRebirth = nullptr;
    PopupDaily* popupDaily = nullptr;
    PopupMinePlace* popupMinePlace = nullptr;  // flag 11
    PopupQuestReward* popupQuestReward = nullptr;
    PopupAutoTicket* popupAutoTicket = nullptr;  // flag 10
    PopupEvolCharacter* popupEvolCharacter = nullptr;
    PopupEvolWeapon* popupEvolWeapon = nullptr;  // flag 13
    PopupWorldbossMainAlert* popupWorldbossMainAlert = nullptr;
    PopupWorldbossNickName* popupWorldbossNickName = nullptr;
    PopupWorldbossReward* popupWorldbossReward = nullptr;
    PopupWorldbossYesterdayResult* popupWorldbossYesterdayResult = nullptr;
    PopupWeaponInfo* popupWeaponInfo = nullptr;  // flag 19
    UIRoot* eventGet = nullptr;                  // EventGet
    UIRoot* eventGetStatue = nullptr;            // EventGetStatue
    AlarmCheck* alarmCheck = nullptr;

protected:
    // Hangs the part's widget on the layer at z and holds the part until it
    // is cleared or the layer goes.
    void AddPart(UIRoot* part, int z);
    // The scene asked for and sent to: null before the enter hook.
    bool CanSend() const { return scene != nullptr; }
    // Queues the action on the scene; nothing without one.
    void Send(int action, std::unique_ptr<struct HttpPayload> payload);
    // Send, then the wait with the continuation.
    void SendAndWait(int action, std::unique_ptr<struct HttpPayload> payload,
                     Callback continuation);

private:
    // The next registry entry with the highest key that holds a popup.
    UIPopupRoot* TopRegistryPopup(int* key) const;
    // Stores the dialog's handler wrappers: the reference is dropped when its
    // close starts, by either button.
    TouchHandler ForgettingHandler(std::shared_ptr<UIPopupCommon*> self, TouchHandler handler);

    bool popupChecker_[kPopupCheckerCount] = {};
    // Every part hung on the layer, retained until it is cleared or the layer
    // goes (see the file comment).
    std::vector<UIRoot*> parts_;
    TouchHandler exitCancel_;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};
