/*
 * Runs the shop page with its four tabs, the offer rows of its coin and fairy tabs, and two
 * popups: one that confirms a shop reset or a stamina purchase, and one that offers a special
 * deal. Init finds the widgets once; repeated Update calls then compare the account with the last
 * values shown and write only the differences, so code that needs a redraw spoils a remembered
 * value or raises a refresh flag. Taps go through the owner layer, which sends the request and
 * runs a completion later. Completions for paid chests, offers and the daily popup carry the layer
 * or copied values, because their page, row or form may be gone by then.
 */
#include "battle_ui/menu_shop.h"

#include <string>

#include "app/document.h"
#include "battle_ui/alarms_help.h"
#include "battle_ui/screen_access.h"
#include "battle_ui/screen_common.h"
#include "core/format_checked.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "engine/log.h"
#include "engine/scroll_view.h"
#include "play/animation_object.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

constexpr int kSoundButton = 2;
constexpr int kSoundPopupOpen = 15;
constexpr int kFairyShopAlarm = 3;
// The order here and in kPageNames must match the tab values, since the position in the array is
// used as the tab type by the check box group, by pages[] and by ChangeShopType.
constexpr const char* kTabBoxes[4] = {"CheckBox_GemBuy", "CheckBox_Chest", "CheckBox_ManaShop",
                                      "CheckBox_FairyShop"};
constexpr const char* kPageNames[4] = {"Cash", "RandomBox", "ManaCoin", "Fairy"};

// A button that reports its type and argument to the handler.
template <class Owner, class Type>
void Bind(eng::Widget* button, Owner* owner, Type type, int arg) {
    // A layout without this button is tolerated: the action simply cannot be reached from the
    // page.
    if (button == nullptr) {
        return;
    }
    // The lambda copies the type and argument but holds only a pointer to the owner, so the owner
    // must live as long as the button can send touches.
    button->addTouchEventListener([owner, type, arg](eng::Widget* sender, eng::TouchEventType e) {
        owner->ButtonCallback(sender, e, type, arg);
    });
}

}  // namespace

// ---- MenuShop ----

void BattleUILayer::MenuShop::Init(UILayer* uiLayer, UIRoot* menu, bool animated) {
    // The cast gives null when the layer is of another kind, which is why later uses of owner test
    // it first.
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIPopupRoot::Init(uiLayer, menu, Helper().getUIFileName("Menu_Shop"));
    MenuRoot::Init(animated);
    // Without a layout the fields keep their defaults. Update makes the same widget test, so a
    // page that failed to load stays idle.
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    body = Body(this);
    for (int i = 0; i < 4; ++i) {
        pages[i] = Find(body, kPageNames[i]);
    }
    Bind(Find<eng::Button>(body, "Btn_Exit"), this, Close, 0);
    Bind(Find<eng::Button>(body, "Btn_Help"), this, Help, 0);
    Bind(Find<eng::Button>(body, "Btn_Purc_Gem"), this, GoGemTab, 0);
    effectPos = Find(body, "EffectPos");
    goldBar.Init(Find<eng::BitmapText>(body, "Txt_Gold"),
                 Find<eng::LoadingBar>(body, "ProgressBar_Gold_Gauge"));
    gemText = Find<eng::BitmapText>(body, "Txt_Gem_Value");
    coinText = Find<eng::BitmapText>(body, "Txt_ManaCoin_Value");
    fairyOpenPos = Find(body, "EffectPos_FairyOpen");
    alarm = Find(body, "Img_Alarm");
    h.SetChildText(body, "Txt_Shop", UiText("Shop"));
    h.SetChildText(body, "Txt_GemShop", UiText("GemShop"));
    h.SetChildText(body, "Txt_Chest", UiText("ChestShop"));
    h.SetChildText(body, "Txt_ManaCoinShop", UiText("ManaCoinShop"));
    h.SetChildText(body, "Txt_FairyShop", UiText("FairyShop"));
    h.SetChildText(pages[Cash], "Txt_Content", UiText("GemShopExp"));
    h.SetChildText(pages[RandomBox], "Txt_Content", UiText("ChestShopExp"));
    h.SetChildText(pages[ManaCoin], "Txt_Content", UiText("ManaCoinShopExp"));

    // Gem tab.
    if (eng::Widget* cash = UIRoot::getWidget(h.getUIFileName("ShopList_Cash"))) {
        if (pages[Cash] != nullptr) {
            pages[Cash]->addChild(cash);
        }
        auto* list = Find(cash, "ListView");
        if (eng::Widget* free = Find(list, "Goods0")) {
            auto* buy = Find<eng::Button>(free, "Btn_Buy");
            h.SetChildText(buy, "Txt_Upgrade_Price_0", UiText("FreeCharge"));
            h.SetChildText(free, "Txt_Exp", UiText("FreeGemExp"));
            h.SetChildText(free, "Txt_GoodsName", UiText("FreeGem"));
            // The free offer shares the BuyCash type with the paid ones; ButtonCallback tells it
            // apart by the FreeGem argument before it looks up a product.
            Bind(buy, this, BuyCash, FreeGem);
        }
        if (eng::Widget* monthly = Find(list, "Goods1")) {
            // These three are kept in fields because Update swaps the buy button for the bought
            // mark and its day count as the subscription runs.
            monthlyBuy = Find<eng::Button>(monthly, "Btn_Buy");
            monthlyBought = Find(monthly, "Img_Bought");
            monthlyDays = Find<eng::BitmapText>(monthlyBought, "Txt_day");
            h.SetChildText(monthly, "Txt_GoodsName", UiText("GemPigeon"));
            h.SetChildText(Find(monthly, "Img_Remove_Ad"), "Txt_Remove_Ad", UiText("RemoveAds"));
            h.SetChildText(monthlyBuy, "Txt_Price", UiText("GemPigeonPrice"));
            h.SetChildText(monthly, "Txt_Exp", UiText("GemPigeonExp"));
            Bind(monthlyBuy, this, BuyCash, Monthly);
        }
        for (int row = FirstPack; row < FirstPack + kPackRows; ++row) {
            eng::Widget* pack = Find(list, ("Goods" + Int(row)).c_str());
            if (pack == nullptr) {
                continue;
            }
            // Text keys run one behind the widget numbers: a widget Goods5 reads GemGoods4,
            // GemGoods4Price and GemGoods4Exp. The buy button still reports the widget number, 5,
            // and that is the key looked up in shop_cash.
            const std::string key = "GemGoods" + Int(row - 1);
            auto* buy = Find<eng::Button>(pack, "Btn_Buy");
            h.SetChildText(buy, "Txt_Price", UiText(key + "Price"));
            h.SetChildText(pack, "Txt_GoodsName", UiText(key));
            h.SetChildText(pack, "Txt_Exp", UiText(key + "Exp"));
            h.SetChildText(Find(pack, "Img_Remove_Ad"), "Txt_Remove_Ad", UiText("RemoveAds"));
            Bind(buy, this, BuyCash, row);
        }
    }

    // Chest tab.
    if (eng::Widget* chests = UIRoot::getWidget(h.getUIFileName("ShopList_Randombox"))) {
        if (pages[RandomBox] != nullptr) {
            pages[RandomBox]->addChild(chests);
        }
        auto* list = Find(chests, "ListView");
        // Captures h by reference, which holds because the lambda is only called inside this block
        // and never stored.
        auto explain = [&h](eng::Widget* row, const char* a, const char* b, const char* c) {
            eng::Widget* panel = Find(row, "ExplainPanel");
            h.SetChildText(panel, "Txt_OpenChance_Content_0", UiText(a));
            h.SetChildText(panel, "Txt_OpenChance_Content_0_1", UiText(b));
            h.SetChildText(panel, "Txt_OpenChance_Content_0_1_2", UiText(c));
        };
        if (eng::Widget* ad = Find(list, "Ad_Chest")) {
            advertOpen = Find<eng::Button>(ad, "Btn_Open");
            advertCoolTime = Find(advertOpen, "Btn_CoolTime");
            advertCoolText = Find<eng::BitmapText>(advertCoolTime, "Txt_CoolTime");
            UIHelper::SetText(advertCoolText, "12:00");
            h.SetChildText(advertCoolTime, "Txt_Exp", UiText("AvailAbleTime"));
            advertWatch = Find(advertOpen, "Txt_WatchAD");
            // The field is a plain widget because UpdateChests only switches it on and off; the
            // cast is needed just here to set its text.
            UIHelper::SetText(dynamic_cast<eng::BitmapText*>(advertWatch), UiText("WatchAdsOpen"));
            h.SetChildText(ad, "Txt_Remove_Ad_1", UiText("AdsChestExp"));
            h.SetChildText(ad, "Txt_ChestName", UiText("AdsChest"));
            explain(ad, "HeroPiece", "WeaponPiece", "GetAble");
            Bind(advertOpen, this, OpenBox, Advert);
        }
        if (eng::Widget* bronze = Find(list, "BronzeChest")) {
            bronzeOpen = Find<eng::Button>(bronze, "Btn_Open");
            bronzePrice = Find<eng::BitmapText>(bronzeOpen, "Txt_Price");
            h.SetChildText(bronzeOpen, "Txt_Upgrade_Value", UiText("Open"));
            h.SetChildText(bronze, "Txt_ChestName", UiText("BronzeChest"));
            h.SetChildText(bronze, "Txt_OpenChance", UiText("TodayOpenCount"));
            bronzeOpens = Find<eng::BitmapText>(bronze, "Txt_OpenChance_Value");
            h.SetChildText(bronze, "Txt_OpenChance_Value_1", UiText("Times"));
            h.SetChildText(bronze, "Txt_OpenChance_Value_3", UiText("Times"));
            // The daily limit and, below, the platinum price are written once here, so a change in
            // levelData while the page is open does not reach these two labels.
            h.SetChildText(bronze, "Txt_OpenChance_Max_Value",
                           Int(Data().levelData.b_rbox_daily_max));
            bronzeExpired = Find(bronze, "Btn_Open_Expired");
            h.SetChildText(bronzeExpired, "Txt_Upgrade_Value", UiText("BronzeChestExpired"));
            explain(bronze, "Hero", "Weapon", "PieceAndEndProduct");
            Bind(bronzeOpen, this, OpenBox, Bronze);
        }
        if (eng::Widget* platinum = Find(list, "PlatinumChest")) {
            auto* open = Find<eng::Button>(platinum, "Btn_Open");
            h.SetChildText(open, "Txt_Price", Int(Data().levelData.p_rbox_price));
            h.SetChildText(open, "Txt_Upgrade_Value", UiText("Open"));
            h.SetChildText(platinum, "Txt_ChestName", UiText("PlatinumChest"));
            explain(platinum, "Hero", "Weapon", "PieceAndEndProduct");
            heroBadge = Find(platinum, "Hero_Piece_Chance_Up");
            equipBadge = Find(platinum, "Equip_Piece_Chance_Up");
            // make_tuple turns the string literals into plain pointers, so both tuples have the
            // same type although the label names differ in length. The braced list in the loop
            // needs that.
            for (auto [badge, label, text] :
                 {std::make_tuple(heroBadge, "Txt_HeroPiece", "Hero"),
                  std::make_tuple(equipBadge, "Txt_EquipPiece", "Weapon")}) {
                h.SetChildText(badge, label, UiText(text));
                h.SetChildText(badge, "Txt_GetChance", UiText("GetChance"));
                h.SetChildText(badge, "Txt_Up", UiText("Increase"));
            }
            Bind(open, this, OpenBox, Platinum);
        }
    }

    // Coin and fairy tabs: index 0 the coin shop, 1 the fairy shop.
    for (int i = 0; i < 2; ++i) {
        eng::Widget* page = pages[i == 0 ? ManaCoin : Fairy];
        offerViews[i] = Find<eng::ListView>(page, "ListView");
        auto* reset = Find<eng::Button>(page, "Btn_ResetGoods");
        resetPrices[i] = Find<eng::BitmapText>(reset, "Txt_Gem_Value");
        h.SetChildText(reset, "Txt_Reset", UiText("ListReset"));
        resetExpired[i] = Find(page, "Btn_ResetGoods_Expired");
        h.SetChildText(resetExpired[i], "Txt_Reset", UiText("ResetExpired"));
        // The reset button reports the offer's shop type, not the loop index or the tab, because
        // that is what the reset popup and its request work with.
        Bind(reset, this, ResetList, i == 0 ? kOfferCoin : kOfferFairy);
    }
    fairyTime = Find<eng::BitmapText>(pages[Fairy], "Txt_Content");
    fairyClosed = Find(pages[Fairy], "Closed");
    h.SetChildText(fairyClosed, "Txt_Closed_1", UiText("LockedShop"));
    h.SetChildText(fairyClosed, "Txt_Closed", UiText("LockedShopExp"));

    AddCheckBoxes(tabGroup, body, kTabBoxes);
    tabGroup.Init([this](int type) { GroupCallback(type); });
    // Must come last: it uses the pages, the tab group and the refresh fields, and it leaves
    // exactly one page enabled.
    ChangeShopType(Cash);
}

// Switches the visible page and marks its contents stale, so that the next Update writes them
// again. It does not fill in any numbers itself. A type outside Cash to Fairy is ignored and the
// current tab stays.
void BattleUILayer::MenuShop::ChangeShopType(int type) {
    if (type < Cash || type > Fairy) {
        return;
    }
    shopType = type;
    tabGroup.Check(type);
    for (int i = 0; i < 4; ++i) {
        Enable(pages[i], i == type);
    }
    switch (type) {
        case Cash:
            // A value that differs from the account's day count makes the next Update choose again
            // between the buy button and the bought mark, even if the count has not moved since
            // the tab was last open.
            lastMonthly = -1;
            break;
        case RandomBox:
            lastOpens = -1;
            // The ready state is a bool and has no spare value to force a mismatch, so a separate
            // flag asks for the redraw.
            advertRefresh = true;
            lastCoolTime = -1;
            break;
        case ManaCoin:
            for (ShopItemList* row : coinRows) {
                // Enabling a row also raises its soldRefresh flag, so its sold-out mark is set
                // again on the next Update.
                row->setEnabled(true);
            }
            break;
        case Fairy:
            for (ShopItemList* row : fairyRows) {
                row->setEnabled(true);
            }
            fairyRefresh = true;
            // Opening the fairy tab counts as having seen its news. The next Update notices the
            // changed alarm value and hides the mark.
            Data().ClearUIAlarm(kFairyShopAlarm);
            break;
    }
}

// Handles a tab chosen by the player. The sound is played here and not in ChangeShopType, so that
// Init can select the first tab silently.
void BattleUILayer::MenuShop::GroupCallback(int type) {
    ChangeShopType(type);
    Doc().PlayEffect(kSoundButton);
}

// Refreshes the header values, fairy state and alarm on every tab, then only the contents of the
// open tab. UpdateChests and UpdateOffers read the account without a null test and rely on the one
// made here.
void BattleUILayer::MenuShop::Update() {
    MenuRoot::Update();
    const Resource::Account* account = Account();
    if (widget == nullptr || account == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    GameData& data = Data();
    // UpdateIfChanged stores the new value in its first argument and reports whether it differed,
    // so the text is written only on a change. The account's cash is the gem balance.
    if (h.UpdateIfChanged(lastGems, account->cash)) {
        UIHelper::SetText(gemText, Int(account->cash));
    }
    if (h.UpdateIfChanged(lastCoins, account->coin)) {
        UIHelper::SetText(coinText, Int(account->coin));
    }
    const int now = Doc().getCurrentClientTime();
    const bool fairyOpen = now < account->fairy_shop_end_time;
    // The comparison stands first so that lastFairyOpen is brought up to date even when
    // fairyRefresh alone would force the redraw. UpdateOffers depends on that value later in the
    // same call.
    if (h.UpdateIfChanged(lastFairyOpen, fairyOpen) || fairyRefresh) {
        fairyRefresh = false;
        Enable(fairyClosed, !fairyOpen);
        h.SetEffect(fairyOpenPos, fairyOpen, kEffectFairyOpen);
    }
    if (h.UpdateIfChanged(lastAlarm, data.getUIAlarm(kFairyShopAlarm))) {
        Show(alarm, lastAlarm);
    }
    switch (shopType) {
        case Cash:
            if (h.UpdateIfChanged(lastMonthly, account->monthly_remain_day)) {
                // Fewer than one remaining day means the subscription can be bought. With 0 the
                // buy button shows; with 12 it gives way to the bought mark and the text is
                // formatted with 12.
                const bool buyable = lastMonthly < 1;
                Enable(monthlyBuy, buyable);
                Enable(monthlyBought, !buyable);
                if (!buyable) {
                    UIHelper::SetText(monthlyDays, FormatChecked("Montyly_Remain_Exp",
                                                                 DialogText("Montyly_Remain_Exp"),
                                                                 {lastMonthly}));
                }
            }
            break;
        case RandomBox:
            UpdateChests();
            break;
        case ManaCoin:
        case Fairy:
            UpdateOffers(shopType);
            break;
    }
    goldBar.Update();
}

// Brings the chest tab up to date in three separate parts: the advertisement chest's waiting time,
// the bronze chest's count, price and affordability, and the chance badges on the platinum chest.
void BattleUILayer::MenuShop::UpdateChests() {
    UIHelper& h = Helper();
    GameData& data = Data();
    const Resource::Account* account = Account();
    // The wait ends at the last opening plus the interval. With an interval of 600, an opening at
    // 1000 and a clock of 1450, 150 remain and the text reads 2:30. The chest is ready only below
    // zero, so exactly 0 still counts as waiting.
    const int remaining =
        data.levelData.ad_rbox_interval + account->ad_rbox_open_time - Doc().getCurrentClientTime();
    const bool ready = remaining < 0;
    if (h.UpdateIfChanged(lastAdvertReady, ready) || advertRefresh) {
        advertRefresh = false;
        Bright(advertOpen, ready);
        Enable(advertCoolTime, !ready);
        Enable(advertWatch, ready);
    }
    // The sign test comes first, so a finished wait neither writes a negative time nor disturbs
    // lastCoolTime.
    if (remaining >= 0 && h.UpdateIfChanged(lastCoolTime, remaining)) {
        UIHelper::SetText(advertCoolText, Int(remaining / 60) + ":" + Int(remaining % 60));
    }
    // The limit and the price depend on today's number of openings, so they are worked out again
    // only when that number changes or when the tab is opened.
    if (h.UpdateIfChanged(lastOpens, account->daily_open_rbox)) {
        bronzeAtMax = lastOpens >= data.levelData.b_rbox_daily_max;
        bronzeCost = data.CalOpenBrboxOpenMoney();
        UIHelper::SetText(bronzeOpens, Int(lastOpens));
        UIHelper::SetText(bronzePrice, bronzeCost.getString());
        Enable(bronzeExpired, bronzeAtMax);
        // The button's brightness depends on the limit and price just computed as well as on the
        // gold. Spoiling lastGold makes the next test run even when the gold itself has not
        // changed.
        lastGold = Number(-1);
    }
    if (h.UpdateIfChanged(lastGold, data.getMoney())) {
        Bright(bronzeOpen, !bronzeAtMax && lastGold >= bronzeCost);
    }
    // 0 shows no badge, 1 the hero badge and 2 the equipment badge. A different value leaves both
    // badges as they were.
    if (h.UpdateIfChanged(lastEventValue, data.levelData.activeEventValue)) {
        switch (lastEventValue) {
            case 0:
                Show(heroBadge, false);
                Show(equipBadge, false);
                break;
            case 1:
                Show(heroBadge, true);
                Show(equipBadge, false);
                break;
            case 2:
                Show(heroBadge, false);
                Show(equipBadge, true);
                break;
            default:
                break;
        }
    }
}

// Serves both offer tabs. Index 0 of the paired arrays is the coin shop and 1 the fairy shop, and
// tab picks the matching account counter, price and offer list.
void BattleUILayer::MenuShop::UpdateOffers(int tab) {
    UIHelper& h = Helper();
    GameData& data = Data();
    const Resource::Account* account = Account();
    const int i = tab == ManaCoin ? 0 : 1;
    // Update has just set lastFairyOpen, so the countdown is written only while the shop is open.
    // A difference of 125 is passed to the format as 2 and 5.
    if (tab == Fairy && lastFairyOpen) {
        const int left = account->fairy_shop_end_time - Doc().getCurrentClientTime();
        UIHelper::SetText(fairyTime,
                          FormatChecked("FairyShopRemainTime", DialogText("FairyShopRemainTime"),
                                        {left / 60, left % 60}));
    }
    const int resets =
        tab == ManaCoin ? account->daily_reset_coin_shop : account->daily_reset_fairy_shop;
    // The reset price follows from the number of resets already made, so one comparison covers
    // both the price and the mark that replaces the button at the limit.
    if (h.UpdateIfChanged(lastResets[i], resets)) {
        lastResetPrices[i] =
            tab == ManaCoin ? data.CalCoinShopResetPrice() : data.CalFairyShopResetPrice();
        UIHelper::SetText(resetPrices[i], Int(lastResetPrices[i]));
        Show(resetExpired[i], resets >= data.levelData.shop_reset_max_num);
    }
    const auto& offers =
        tab == ManaCoin ? data.resourceData.coinShopList : data.resourceData.fairyShopList;
    std::vector<ShopItemList*>& rows = Rows(tab);
    // Rows are rebuilt only when their number differs. A new list of the same length keeps its
    // widgets, and each row's Update takes over the new contents. It also means that offers are
    // built on the first visit to their tab and not in Init.
    if (rows.size() != offers.size() && offerViews[i] != nullptr) {
        ClearRows(rows, offerViews[i]);
        for (size_t n = 0; n < offers.size(); ++n) {
            eng::Widget* templ = ShopItemList::getWidget();
            if (templ == nullptr) {
                break;
            }
            // The loaded row serves as a template and is cloned for each offer. The clone goes
            // into the list view and its handler into rows, at the same position as the offer.
            eng::Widget* row = templ->clone();
            auto* part = new ShopItemList();
            part->Init(layer, this, row);
            offerViews[i]->pushBackItem(row);
            rows.push_back(part);
        }
    }
    // Both limits are needed: the rebuild may have been skipped for want of a list view or stopped
    // early for want of a template, leaving fewer rows than offers.
    for (size_t n = 0; n < rows.size() && n < offers.size(); ++n) {
        rows[n]->Update(offers[n].get());
    }
}

// Central handler for the page's buttons; what arg means depends on type. For BuyCash it is the
// product number, for OpenBox the chest and for ResetList the offer's shop type.
void BattleUILayer::MenuShop::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                             ButtonType type, int arg) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    switch (type) {
        case Close:
            CloseMenu();
            break;
        case BuyCash:
            if (arg == FreeGem) {
                Doc().ShowAdpopcorn();
            } else {
                const auto& products = Data().levelData.shop_cash;
                // find is used so that an unknown number does not add an empty product to the
                // table, as operator[] on a map would.
                auto it = products.find(arg);
                if (it == products.end()) {
                    // A gem button with no product behind it sells nothing.
                    eng::Log("MenuShop -- no gem product %d", arg);
                } else if (owner != nullptr) {
                    // Hands over a pointer into the product table, not a copy of the entry.
                    owner->InappPurchase(&it->second);
                }
            }
            break;
        case OpenBox:
            OpenChest(arg);
            if (arg == Advert) {
                return;  // no sound for the advertisement chest
            }
            break;
        case ResetList:
            if (owner != nullptr) {
                owner->CreatePopupShopReset(arg);
            }
            break;
        case Help:
            if (owner != nullptr) {
                owner->CreatePopupHelp(kHelpShop);
            }
            break;
        case GoGemTab:
            ChangeShopType(Cash);
            break;
    }
    Doc().PlayEffect(kSoundButton);
}

// Starts a chest. The advertisement chest sends its request at once; the paid ones play an opening
// effect first and send theirs from the effect's callback. The result always comes back through
// GameData's randomBox fields.
void BattleUILayer::MenuShop::OpenChest(int chest) {
    if (owner == nullptr) {
        return;
    }
    const Resource::Account* account = Account();
    if (chest == Advert) {
        // A player with a purchase gets the plain completion. Otherwise an advertisement follows,
        // and it does so after the result has been created, because RandomBoxEventCallbackT runs
        // its extra step last.
        if (Data().IsPurchase()) {
            owner->OpenRandomBox(Advert, [this] { RandomBoxEventCallback(Advert); });
        } else {
            owner->OpenRandomBox(
                Advert, [this] { RandomBoxEventCallbackT(Advert, [] { Doc().ShowRandomAd(); }); });
        }
        return;
    }
    // Checked before touch is switched off, so this early return leaves the screen usable. A
    // missing account is treated as too few gems.
    if (chest == Platinum &&
        (account == nullptr || account->cash < Data().levelData.p_rbox_price)) {
        owner->CreatePopupCashShort();
        return;
    }
    // Input stays off from here until the answer, so that the player cannot start a second chest
    // or leave during the effect. Both branches of the completion below switch it on again.
    owner->SetTouchEnabled(false);
    BattleUILayer* battle = owner;
    // The layer outlives the page: the answer reaches the page only when it
    // is still the open one, else the layer shows the result itself.
    auto* effect = AnimationObject::createWithIndex(
        chest == Bronze ? kEffectBronze : kEffectPlatinum, [battle, chest] {
            battle->OpenRandomBox(chest, [battle, chest] {
                MainMenu* menu = battle->getMainMenu();
                // The cast gives null when no page is open or when another page has taken the
                // shop's place; either way the layer branch below handles the result.
                if (auto* shop =
                        dynamic_cast<MenuShop*>(menu != nullptr ? menu->getOpenPage() : nullptr)) {
                    shop->RandomBoxEventCallback(chest);
                    // RandomBoxEventCallback has already shown the result and restored touch, so
                    // falling through would show the reward twice.
                    return;
                }
                GameData& data = *GameData::getInstance();
                battle->CreateEventGetRandomBox(data.randomBoxType, data.randomBoxData,
                                                data.randomBoxNum);
                battle->SetTouchEnabled(true);
            });
        });
    if (effect != nullptr && effectPos != nullptr) {
        effectPos->addChild(effect);
    }
    Doc().PlayEffect(kSoundChest);
}

// Shows the reward for an answered request and gives input back to the player. Only platinum
// chests are tracked, with the progress stage, or 0 when there is no account.
void BattleUILayer::MenuShop::RandomBoxEventCallback(int chest) {
    GameData& data = Data();
    if (owner != nullptr) {
        owner->CreateEventGetRandomBox(data.randomBoxType, data.randomBoxData, data.randomBoxNum);
    }
    if (chest == Platinum) {
        const Resource::Account* account = Account();
        Doc().EventTracking(kEventPlatinum, "PLATINUM_RANDOM_BOX",
                            Int(account != nullptr ? account->progress_stage : 0));
    }
    if (owner != nullptr) {
        owner->SetTouchEnabled(true);
    }
}

// Runs the extra step only after the reward is created and touch is back. An empty callback is
// allowed and skipped.
void BattleUILayer::MenuShop::RandomBoxEventCallbackT(int chest, const Callback& then) {
    RandomBoxEventCallback(chest);
    if (then) {
        then();
    }
}

void BattleUILayer::MenuShop::ClearRows(std::vector<ShopItemList*>& rows, eng::ListView* view) {
    // The qualifier is essential: this method hides the free function of the same name, and
    // without it the call would lead back here endlessly.
    screen::ClearRows(rows, view);
}

void BattleUILayer::MenuShop::ClearCoinShopItemList() {
    ClearRows(coinRows, offerViews[0]);
}

void BattleUILayer::MenuShop::ClearFairyShopItemList() {
    ClearRows(fairyRows, offerViews[1]);
}

// The rows go first, while the list views that ClearRows works on still belong to the page; the
// base then clears the page itself.
void BattleUILayer::MenuShop::Clear() {
    ClearCoinShopItemList();
    ClearFairyShopItemList();
    MenuRoot::Clear();
}

// ---- ShopItemList ----

int BattleUILayer::MenuShop::ShopItemList::PostKind(int goodsType) {
    switch (goodsType) {
        case 0:
            return 2;
        case 1:
            return 4;
        case 2:
            return 8;
        case 3:
            return 7;
        default:
            return 0;
    }
}

eng::Widget* BattleUILayer::MenuShop::ShopItemList::getWidget() {
    return UIRoot::getWidget(Helper().getUIFileName("ShopList_ShopItem"));
}

// Connects one cloned row to its widgets. The contents follow with the first Update, and until
// then hasShown keeps taps from buying anything.
void BattleUILayer::MenuShop::ShopItemList::Init(UILayer* uiLayer, UIRoot* page, eng::Widget* row) {
    UIListRoot::Init(uiLayer, page, row);
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    if (widget == nullptr) {
        return;
    }
    nameText = Find<eng::BitmapText>(widget, "Txt_GoodsName");
    explainText = Find<eng::BitmapText>(widget, "Txt_GoodExplain");
    soldOut = Find(widget, "SoldOut");
    Helper().SetChildText(soldOut, "Txt_Price", UiText("SoldOut"));
    buy = Find<eng::Button>(widget, "Btn_Buy");
    priceText = Find<eng::BitmapText>(buy, "Txt_Price");
    picture = Find(widget, "Img_Pos");
    coinIcon = Find(widget, "CoinShop");
    fairyIcon = Find(widget, "FairyShop");
    if (buy != nullptr) {
        // The listener keeps a pointer to this row handler, so the handler must not be freed while
        // its button can still be touched.
        buy->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, 0);
        });
    }
}

// Compares the offer with the row's own copy and redraws on a difference. Working from a copy lets
// the tap handler use the values on screen without holding a pointer into the offer list.
void BattleUILayer::MenuShop::ShopItemList::Update(const Resource::ShopItem* offer) {
    UIRoot::Update();
    if (widget == nullptr || offer == nullptr) {
        return;
    }
    // The sold state is left out on purpose: it has its own test at the end, so a purchase changes
    // the mark without rebuilding texts and picture.
    const bool differs = !hasShown || shown.index != offer->index ||
                         shown.shop_type != offer->shop_type ||
                         shown.goods_type != offer->goods_type || shown.data != offer->data ||
                         shown.num != offer->num || shown.price != offer->price;
    if (differs) {
        // The old sold state must survive the copy. If a sold row receives an unsold offer, shown
        // stays true, the test at the end sees true against false and removes the mark. Copying
        // the new state here would make them equal and leave the mark up.
        const bool sold = shown.is_purchase;
        shown = *offer;
        shown.is_purchase = sold;
        hasShown = true;
        GameData& data = Data();
        Show(coinIcon, shown.shop_type == kOfferCoin);
        Show(fairyIcon, shown.shop_type == kOfferFairy);
        std::string name;
        std::string line;
        std::string image;
        const std::string stone = DialogText("Stone");
        // Builds the title, the description and the picture name. When the hero or weapon is not
        // found, or the type is unknown, all three stay empty and the row shows blank texts and no
        // picture.
        switch (shown.goods_type) {
            case 0:
                if (const Share::Character* hero = data.getCharacterData(shown.data)) {
                    name = DialogText("CharacterStone");
                    line = hero->name + " " + stone;
                    image = hero->StoneImage;
                }
                break;
            case 1:
                if (const Share::Weapon* weapon = data.getWeaponData(shown.data)) {
                    name = DialogText("WeaponStone");
                    line = weapon->name + " " + stone;
                    image = weapon->StoneImage;
                }
                break;
            case 2:
                name = line = DialogText("PowerStone");
                image = "PowerStone.png";
                break;
            case 3:
                name = line = DialogText("Ticket");
                image = "BattleTicket.png";
                break;
            default:
                break;
        }
        // Puts the amount behind the description: a line "Ticket" with 5 pieces becomes "Ticket X
        // 5". The field is kept because Purchase later reports this same text to event tracking.
        explain = line.empty() ? std::string() : line + " X " + Int(shown.num);
        UIHelper::SetText(explainText, explain);
        UIHelper::SetText(priceText, Int(shown.price));
        UIHelper::SetText(nameText, name);
        if (image.empty()) {
            if (picture != nullptr) {
                // A row is reused for different offers, so the former picture has to be removed
                // when the new one has none.
                picture->removeAllChildren();
            }
        } else {
            Helper().SetImage(picture, image);
        }
    }
    const Resource::Account* account = Account();
    // Fairy offers always stay bright, and a lack of gems is answered with a popup on the tap.
    // Coin offers dim as soon as the coins do not cover the price. This is checked on each call
    // because the balance changes without the offer changing.
    const bool bright =
        shown.shop_type == kOfferFairy ||
        (shown.shop_type == kOfferCoin && account != nullptr && account->coin >= shown.price);
    Bright(buy, bright);
    // soldRefresh forces the mark to be set again after setEnabled, even when the sold state is
    // the same.
    if (soldRefresh || shown.is_purchase != offer->is_purchase) {
        soldRefresh = false;
        shown.is_purchase = offer->is_purchase;
        Enable(soldOut, shown.is_purchase);
    }
}

void BattleUILayer::MenuShop::ShopItemList::ButtonCallback(eng::Widget* sender,
                                                           eng::TouchEventType event, int) {
    // A row that has not shown an offer yet, or whose offer is sold, ignores the tap without a
    // sound.
    if (!UIHelper::IsTap(sender, event) || !hasShown || shown.is_purchase) {
        return;
    }
    const Resource::Account* account = Account();
    // Fairy offers are paid in gems, hence the test against cash; coin offers are compared with
    // the coin balance in Update.
    if (shown.shop_type == kOfferFairy && (account == nullptr || account->cash < shown.price)) {
        if (owner != nullptr) {
            owner->CreatePopupCashShort();
        }
    } else {
        Purchase();
    }
    Doc().PlayEffect(kSoundButton);
}

void BattleUILayer::MenuShop::ShopItemList::Purchase() {
    if (owner == nullptr) {
        return;
    }
    // The reward popup is prepared before the request goes out, from the values now on the row.
    owner->CreatePopupPostReward(PostKind(shown.goods_type), shown.data, shown.num);
    const int goodsType = shown.goods_type;
    const int offerShopType = shown.shop_type;
    const std::string line = explain;
    // The answer frees the offers and may rebuild this row: the completion
    // carries what the tap saw and touches nothing of the row.
    owner->PurchaseShopItem(shown.index, [goodsType, offerShopType, line] {
        PurchaseCallback(goodsType, offerShopType, line);
    });
}

void BattleUILayer::MenuShop::ShopItemList::PurchaseCallback(int goodsType, int offerShopType,
                                                             const std::string& line) {
    if (goodsType == 2) {
        // The watcher must not take the bought stones for a new find.
        BattleUILayer* battle = BattleUILayer::getRunning();
        if (battle != nullptr && battle->alarmCheck != nullptr) {
            battle->alarmCheck->SetPowerStone();
        }
    }
    if (offerShopType == kOfferCoin) {
        Doc().EventTracking(kEventCoinBuy, "MANA_COIN", line);
    } else {
        Doc().EventTracking(kEventFairyBuy, "FAIRY_SHOP_BUY", line);
    }
}

// Besides the base work this asks for the sold-out mark to be set again on the next Update, which
// ChangeShopType relies on when it shows a tab.
void BattleUILayer::MenuShop::ShopItemList::setEnabled(bool enabled) {
    UIListRoot::setEnabled(enabled);
    soldRefresh = true;
}

// ---- PopupDaily ----

void BattleUILayer::PopupDaily::Init(UILayer* uiLayer) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Popup_Daily"));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    eng::Widget* body = Body(this);
    content1 = Find<eng::BitmapText>(body, "Txt_Content_1");
    content2 = Find<eng::BitmapText>(body, "Txt_Content_2");
    remain = Find<eng::BitmapText>(body, "Txt_Daily_Msg");
    ok = Find<eng::Button>(body, "Btn_Ok");
    cancel = Find<eng::Button>(body, "Btn_Cancel");
    h.SetChildText(ok, "Txt_Ok", UiText("Confirm"));
    h.SetChildText(cancel, "Txt_Ok", UiText("Cancel"));
    UIHelper::SetText(content2, DialogText("ShopResetPopupMessage"));
    for (auto [button, type] : {std::make_pair(ok, Ok), std::make_pair(cancel, Cancel)}) {
        if (button != nullptr) {
            button->addTouchEventListener(
                [this, type = type](eng::Widget* sender, eng::TouchEventType event) {
                    ButtonCallback(sender, event, type);
                });
        }
    }
    OpenAction(OpenActionType::Bounce);
    Doc().PlayEffect(kSoundPopupOpen);
}

// Fills the form for a shop reset, where type 1 is the coin shop and 0 the fairy shop. It returns
// false when today's resets are used up; the cost and the texts are then not set, so the caller
// must not offer the form for use.
bool BattleUILayer::PopupDaily::InitShopReset(UILayer* uiLayer, int type) {
    Init(uiLayer);
    mode = ShopReset;
    shopType = type;
    const Resource::Account* account = Account();
    const LevelData& level = Data().levelData;
    int resets = 0;
    if (account != nullptr) {
        resets = type == 1   ? account->daily_reset_coin_shop
                 : type == 0 ? account->daily_reset_fairy_shop
                             : 0;
    }
    if (resets >= level.shop_reset_max_num) {
        return false;
    }
    // The price grows with each reset made today. With a base of 10 and a step of 5, the first
    // reset costs 10 and the third, after two resets, costs 2 * 5 + 10 = 20.
    cost = resets * level.shop_reset_price_add + level.shop_reset_price;
    UIHelper::SetText(content1, FormatChecked("Popup_Cash_Consume_Msg_Format",
                                              DialogText("Popup_Cash_Consume_Msg_Format"), {cost}));
    UIHelper::SetText(remain, FormatChecked("Popup_Daily_Remain_Msg_Format",
                                            DialogText("Popup_Daily_Remain_Msg_Format"),
                                            {resets, level.shop_reset_max_num}));
    Doc().PlayEffect(kSoundPopupOpen);
    return true;
}

// Fills the form for buying stamina. Unlike the reset form it also opens when the daily limit is
// reached, but then shows the limit message and dims the Ok button.
void BattleUILayer::PopupDaily::InitBuyStamina(UILayer* uiLayer) {
    Init(uiLayer);
    mode = BuyStamina;
    const Resource::Account* account = Account();
    const LevelData& level = Data().levelData;
    const int bought = account != nullptr ? account->daily_stamina_buy : 0;
    // Same scheme as the reset price: with a base of 10, a step of 5 and 3 purchases today the
    // next one costs 25.
    cost = level.stamina_buy_price + level.stamina_buy_price_add * bought;
    if (bought < level.stamina_buy_max) {
        UIHelper::SetText(content1,
                          FormatChecked("Popup_Cash_Consume_Msg_Format",
                                        DialogText("Popup_Cash_Consume_Msg_Format"), {cost}));
        UIHelper::SetText(content2, FormatChecked("Popup_Buy_Stamina_Msg_Format",
                                                  DialogText("Popup_Buy_Stamina_Msg_Format"),
                                                  {level.stamina_buy_num}));
    } else {
        UIHelper::SetText(content1, DialogText("Popup_Daily_Max_Stamina_Message", 1));
        UIHelper::SetText(content2, DialogText("Popup_Daily_Max_Stamina_Message", 2));
        Bright(ok, false);
    }
    UIHelper::SetText(remain, FormatChecked("Popup_Daily_Remain_Msg_Format",
                                            DialogText("Popup_Daily_Remain_Msg_Format"),
                                            {bought, level.stamina_buy_max}));
}

// Handles Ok and Cancel; both end by closing the form and freeing its popup slot. A tap during the
// closing fade is dropped, so that one form cannot send its request twice.
void BattleUILayer::PopupDaily::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                               int type) {
    if (!UIHelper::IsTap(sender, event) || state == State::Closing) {
        return;
    }
    // Clear sets owner to null, so a local copy is kept for the slot release after Close.
    BattleUILayer* battle = owner;
    if (type == Ok && battle != nullptr) {
        const Resource::Account* account = Account();
        // Uses the cost computed when the form was filled, which is also the price the player has
        // read. A missing account counts as too few gems.
        if (account == nullptr || account->cash < cost) {
            battle->CreatePopupCashShort();
        } else if (mode == ShopReset) {
            if (shopType == MenuShop::kOfferFairy) {
                // The shop opens anew with its reset, even should the server
                // refuse it.
                Data().ResetFairyShopTime();
            }
            // The form is gone when the answer comes: the completion keeps
            // only the shop type.
            const int resetShopType = shopType;
            battle->ShopReset(resetShopType, [resetShopType] { ShopResetCallback(resetShopType); });
        } else {
            // The completion captures nothing, so it can run after the form is gone.
            battle->BuyStamina([] { BuyStaminaCallback(); });
        }
    }
    Close(CloseActionType::Fade);
    if (battle != nullptr) {
        battle->SetPopupChecker(PopupCheckerSlot::Daily, false);
    }
    Doc().PlayEffect(kSoundButton);
}

void BattleUILayer::PopupDaily::ShopResetCallback(int resetShopType) {
    Doc().EventTracking(kEventDaily, "SHOP_RESET",
                        resetShopType == 1 ? "MANA_COIN_SHOP" : "FAIRY_SHOP");
}

void BattleUILayer::PopupDaily::BuyStaminaCallback() {
    const Resource::Account* account = Account();
    Doc().EventTracking(kEventDaily, "BUY_STAMINA",
                        Int(account != nullptr ? account->progress_stage : 0));
}

void BattleUILayer::PopupDaily::Clear() {
    if (owner != nullptr) {
        BattleUILayer* battle = owner;
        // owner is emptied before the layer is told, so that a further Clear, even one set off by
        // ForgetPart, does not report this popup again.
        owner = nullptr;
        battle->ForgetPart(this);
    }
    BattlePopupRoot::Clear();
}

// ---- PopupEventPurchase ----

void BattleUILayer::PopupEventPurchase::Init(UILayer* uiLayer) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Popup_SpecialDeal"));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    eng::Widget* body = Body(this);
    auto* purchase = Find<eng::Button>(body, "Purchase");
    auto* exit = Find<eng::Button>(body, "Exit");
    h.SetChildText(purchase, "Txt_Purchase", UiText("LetsPurchase"));
    h.SetChildText(exit, "Txt_Exit", UiText("Cancel"));
    for (auto [button, type] : {std::make_pair(purchase, Purchase), std::make_pair(exit, Exit)}) {
        if (button != nullptr) {
            button->addTouchEventListener(
                [this, type = type](eng::Widget* sender, eng::TouchEventType event) {
                    ButtonCallback(sender, event, type);
                });
        }
    }
    checkBox = Find<eng::CheckBox>(body, "CheckBox");
    if (checkBox != nullptr) {
        checkBox->addEventListener([this](eng::Widget* sender, eng::CheckBoxEventType event) {
            CheckBoxCallback(sender, event);
        });
    }
    h.SetChildText(body, "Txt_PopupName", UiText("PurchaseChance"));
    h.SetChildText(body, "Txt_Exp", UiText("DoNotSeeThisPopupNextTime"));
    h.SetChildText(body, "Txt_Price_0_1_0", UiText("PurchaseChanceExp1"));
    h.SetChildText(body, "Txt_Price_0", UiText("PurchaseChanceExp2"));
    h.SetChildText(body, "Txt_Price_0_1", UiText("PurchaseChanceExp3"));
    h.SetChildText(body, "Txt_Price", UiText("PurchaseChancePrice"));
    h.SetChildText(Find(body, "Img_SaleTag"), "Txt_2", UiText("Off"));
    for (const char* item : {"Stamina", "Ticket", "Gem"}) {
        // The gem entry takes its name from the text key Cash, while the other two use their
        // widget name as the key. The comparison goes through std::string because comparing the
        // pointers would compare addresses, not letters.
        const char* text = std::string(item) == "Gem" ? "Cash" : item;
        h.SetChildText(Find(body, item), "Txt_Name", DialogText(text));
    }
    OpenAction(OpenActionType::Bounce);
    Doc().PlayEffect(kSoundPopupOpen);
}

void BattleUILayer::PopupEventPurchase::CheckBoxCallback(eng::Widget* sender,
                                                         eng::CheckBoxEventType event) {
    // Events from a dimmed check box are ignored and leave the earlier choice in place.
    if (sender == nullptr || !sender->isBright()) {
        return;
    }
    // Every event other than a selection clears the choice, so the last state of the box decides.
    doNotShow = event == eng::CheckBoxEventType::kSelected;
}

// Purchase starts the payment for the product named in levelData, and Exit stores the check box
// choice. Either way the popup closes, and taps during the closing are ignored.
void BattleUILayer::PopupEventPurchase::ButtonCallback(eng::Widget* sender,
                                                       eng::TouchEventType event, int type) {
    if (!UIHelper::IsTap(sender, event) || state == State::Closing) {
        return;
    }
    if (type == Purchase) {
        if (owner != nullptr) {
            owner->InappPurchase(Data().levelData.popup_pid);
        }
    } else {
        // Passed on even when the box is not ticked, so leaving without a tick hands over false.
        // Buying does not touch this setting.
        Doc().SetPopupPurhcase(doNotShow);
    }
    Close(CloseActionType::Fade);
    Doc().PlayEffect(kSoundButton);
}
