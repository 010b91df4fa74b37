#pragma once
// The shop: page 6 of the bottom menu with its four tabs (gem products bought
// in the store, chests, the coin shop and the fairy shop), the gem-priced form
// that resets a shop's offers or buys stamina, and the once-a-day special
// offer.
//
// Every server action goes through the layer's action methods, which raise the
// server wait and run the completion only on success. Too few gems always
// opens the layer's cash-short dialog and sends nothing. Texts are refreshed
// every frame but written only when their value changed; the integer caches
// start at -1 so the first frame writes them.
//
// Main thread only.
#include <string>
#include <vector>

#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/hud_money_touch.h"
#include "battle_ui/main_menu.h"
#include "ui/common_widgets.h"

class BattleUILayer::MenuShop : public BattleUILayer::MenuRoot {
public:
    enum ShopType : int { Cash = 0, RandomBox = 1, ManaCoin = 2, Fairy = 3 };
    enum ButtonType : int {
        Close = 0,
        BuyCash = 1,
        OpenBox = 2,
        ResetList = 3,
        Help = 4,
        GoGemTab = 5,
    };
    // Product numbers of the gem tab: 100 the free-gem offerwall, 1 the
    // monthly package, 2 and up the gem packs.
    enum CashButtonType : int { FreeGem = 100, Monthly = 1, FirstPack = 2 };
    enum RandomboxButtonType : int { Bronze = 0, Platinum = 1, Advert = 2 };
    // The offers' own shop types.
    static constexpr int kOfferFairy = 0;
    static constexpr int kOfferCoin = 1;
    static constexpr int kPackRows = 5;  // "Goods2" to "Goods6"
    static constexpr int kHelpShop = 5;
    static constexpr int kEffectFairyOpen = 984;
    static constexpr int kEffectPlatinum = 991;
    static constexpr int kEffectBronze = 996;
    static constexpr int kSoundChest = 50;
    static constexpr int kEventPlatinum = 8;

    class ShopItemList;

    using MenuRoot::Init;
    void Init(UILayer* layer, UIRoot* menu, bool animated) override;
    void ChangeShopType(int type);
    void GroupCallback(int type);
    void Update() override;
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType type, int arg);
    void RandomBoxEventCallback(int chest);
    void RandomBoxEventCallbackT(int chest, const Callback& then);
    void ClearCoinShopItemList();
    void ClearFairyShopItemList();
    void Clear() override;

    int getShopType() const { return shopType; }

    // ---- fields, after the base ----
    int shopType = Cash;
    BattleUILayer* owner = nullptr;
    eng::Widget* body = nullptr;                // the page's panel
    eng::Widget* pages[4] = {};                 // "Cash", "RandomBox", "ManaCoin", "Fairy"
    CheckBoxGroup tabGroup;                     // "CheckBox_GemBuy" ... "CheckBox_FairyShop"
    eng::Widget* effectPos = nullptr;           // "EffectPos"
    MoneyBar goldBar;                           // "Txt_Gold", "ProgressBar_Gold_Gauge"
    eng::BitmapText* gemText = nullptr;         // "Txt_Gem_Value"
    eng::BitmapText* coinText = nullptr;        // "Txt_ManaCoin_Value"
    eng::Widget* fairyOpenPos = nullptr;        // "EffectPos_FairyOpen"
    eng::Widget* alarm = nullptr;               // "Img_Alarm"
    eng::Button* monthlyBuy = nullptr;          // "Goods1" > "Btn_Buy"
    eng::Widget* monthlyBought = nullptr;       // "Goods1" > "Img_Bought"
    eng::BitmapText* monthlyDays = nullptr;     // "Img_Bought" > "Txt_day"
    eng::Button* advertOpen = nullptr;          // "Ad_Chest" > "Btn_Open"
    eng::Widget* advertCoolTime = nullptr;      // "Btn_CoolTime"
    eng::BitmapText* advertCoolText = nullptr;  // "Txt_CoolTime"
    eng::Widget* advertWatch = nullptr;         // "Txt_WatchAD"
    eng::Button* bronzeOpen = nullptr;          // "BronzeChest" > "Btn_Open"
    eng::BitmapText* bronzePrice = nullptr;     // its "Txt_Price"
    eng::BitmapText* bronzeOpens = nullptr;     // "Txt_OpenChance_Value"
    eng::Widget* bronzeExpired = nullptr;       // "Btn_Open_Expired"
    eng::Widget* heroBadge = nullptr;           // "Hero_Piece_Chance_Up"
    eng::Widget* equipBadge = nullptr;          // "Equip_Piece_Chance_Up"
    eng::ListView* offerViews[2] = {};          // coin, fairy "ListView"
    eng::BitmapText* resetPrices[2] = {};       // "Btn_ResetGoods" > "Txt_Gem_Value"
    eng::Widget* resetExpired[2] = {};          // "Btn_ResetGoods_Expired"
    eng::BitmapText* fairyTime = nullptr;       // "Fairy" > "Txt_Content"
    eng::Widget* fairyClosed = nullptr;         // "Closed"
    std::vector<ShopItemList*> coinRows;
    std::vector<ShopItemList*> fairyRows;

    // last shown
    int lastGems = -1;
    int lastCoins = -1;
    int lastOpens = -1;
    int lastResets[2] = {-1, -1};
    int lastResetPrices[2] = {-1, -1};
    int lastMonthly = -1;
    int lastEventValue = -1;
    int lastCoolTime = -1;
    Number lastGold = Number(-1);
    bool lastFairyOpen = false;
    bool fairyRefresh = true;
    bool lastAlarm = true;
    bool lastAdvertReady = false;
    bool advertRefresh = true;
    Number bronzeCost;
    bool bronzeAtMax = false;

private:
    void UpdateChests();
    void UpdateOffers(int tab);
    std::vector<ShopItemList*>& Rows(int tab) { return tab == ManaCoin ? coinRows : fairyRows; }
    void ClearRows(std::vector<ShopItemList*>& rows, eng::ListView* view);
    void OpenChest(int chest);
};

// One offer of the coin or fairy shop. The row keeps the offer it shows by
// value (the offers are freed and made anew by every shop answer), and
// redraws when the id or any field differs.
class BattleUILayer::MenuShop::ShopItemList : public UIListRoot {
public:
    // Mail kinds of the received popup by goods type (hero stone, weapon
    // stone, power stone, ticket); any other goods type shows gems (0).
    static int PostKind(int goodsType);
    static constexpr int kEventCoinBuy = 6;
    static constexpr int kEventFairyBuy = 8;

    // The row layout "ShopList_ShopItem".
    static eng::Widget* getWidget();
    using UIListRoot::Init;
    void Init(UILayer* layer, UIRoot* parent, eng::Widget* row) override;
    void Update(const Resource::ShopItem* offer);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int type);
    void Purchase();
    // The completion: what the tap saw, since the answer frees the offer.
    static void PurchaseCallback(int goodsType, int offerShopType, const std::string& explain);
    void setEnabled(bool enabled) override;

    const Resource::ShopItem& getShown() const { return shown; }
    const std::string& getExplain() const { return explain; }

    // ---- fields, after the base ----
    BattleUILayer* owner = nullptr;
    eng::BitmapText* nameText = nullptr;     // "Txt_GoodsName"
    eng::BitmapText* explainText = nullptr;  // "Txt_GoodExplain"
    eng::Widget* soldOut = nullptr;          // "SoldOut"
    eng::Button* buy = nullptr;              // "Btn_Buy"
    eng::BitmapText* priceText = nullptr;    // "Btn_Buy" > "Txt_Price"
    eng::Widget* picture = nullptr;          // "Img_Pos"
    eng::Widget* coinIcon = nullptr;         // "CoinShop"
    eng::Widget* fairyIcon = nullptr;        // "FairyShop"
    Resource::ShopItem shown;                // by value
    bool hasShown = false;
    bool lastSold = false;
    bool soldRefresh = true;
    std::string explain;
};

// The gem-priced form: a shop's offers reset (mode 0) or stamina bought
// (mode 1). A single popup of the layer with flag 8; the back key presses
// cancel.
class BattleUILayer::PopupDaily : public BattleUILayer::BattlePopupRoot {
public:
    enum Mode : int { ShopReset = 0, BuyStamina = 1 };
    enum ButtonType : int { Ok = 0, Cancel = 1 };
    static constexpr int kEventDaily = 8;

    using BattlePopupRoot::Init;
    virtual void Init(UILayer* layer);
    // False at the day's reset limit (the caller shows the limit dialog).
    bool InitShopReset(UILayer* layer, int shopType);
    void InitBuyStamina(UILayer* layer);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int type);
    // The completions; the form has closed by the time they run.
    static void ShopResetCallback(int resetShopType);
    static void BuyStaminaCallback();
    void Clear() override;

    // ---- fields, after the base ----
    BattleUILayer* owner = nullptr;
    eng::BitmapText* content1 = nullptr;  // "Txt_Content_1"
    eng::BitmapText* content2 = nullptr;  // "Txt_Content_2"
    eng::BitmapText* remain = nullptr;    // "Txt_Daily_Msg"
    eng::Button* ok = nullptr;            // "Btn_Ok"
    eng::Button* cancel = nullptr;        // "Btn_Cancel"
    int mode = ShopReset;
    int shopType = 0;
    int cost = 0;
};

// The once-a-day special offer, made by the layer at z 12 with no flag and
// held by no field: it goes with its widget.
class BattleUILayer::PopupEventPurchase : public BattleUILayer::BattlePopupRoot {
public:
    enum ButtonType : int { Purchase = 0, Exit = 1 };

    using BattlePopupRoot::Init;
    virtual void Init(UILayer* layer);
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int type);
    void CheckBoxCallback(eng::Widget* sender, eng::CheckBoxEventType event);

    // ---- fields, after the base ----
    BattleUILayer* owner = nullptr;
    eng::CheckBox* checkBox = nullptr;  // "CheckBox"
    bool doNotShow = false;
};
