/*
 * Fills the mailbox page from the server's mail list and shows a received reward in a popup. Each
 * answer drops the old rows and clones one row layout per mail; a row's button sends its request
 * through the battle layer, and the answer returns to the page's RewardCallback, which opens the
 * popup and then rebuilds the rows. Rows and popup take their picture and text from the same
 * DescribePostReward. Update polls the account and rewrites the money labels when they differ from
 * the last values shown, so the server answers need not push them.
 */
#include "battle_ui/menu_post.h"

#include <string>

#include "app/document.h"
#include "battle_ui/alarms_help.h"
#include "battle_ui/screen_access.h"
#include "battle_ui/screen_common.h"
#include "core/format_checked.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "engine/scroll_view.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

constexpr int kSoundButton = 2;
constexpr int kSoundPopupOpen = 15;
constexpr int kSoundReward = 16;
constexpr int kSecondsADay = 86400;
constexpr int kSecondsAnHour = 3600;
constexpr int kHoursADay = 24;

// The amount lines of a goods kind named by a dialog text.
void GoodsLines(PostRewardView& view, const std::string& name, int number) {
    // With a name of "Key", a number of 3 and an "EA" text of "ea", the row reads "Key 3ea" and
    // the popup "Key X 3".
    view.rowLine = name + " " + Int(number) + DialogText("EA");
    view.popupLine = name + " X " + Int(number);
}

// The stone lines of a hero or weapon.
void StoneLines(PostRewardView& view, const std::string& name, int number) {
    const std::string stone = DialogText("Stone");
    view.rowLine = name + " " + stone + " " + Int(number) + DialogText("EA");
    view.popupLine = name + " " + stone + " X " + Int(number);
}

}  // namespace

// The number `data` is a design key for kinds 1 to 4 and is ignored by the goods kinds. Where
// nothing matches, the strings stay empty; callers test `image` before setting a picture but set
// the text line as it is, so it goes blank.
PostRewardView DescribePostReward(int kind, int data, int number) {
    PostRewardView view;
    const GameData& game = Data();
    switch (kind) {
        case 0:
            view.image = "Gem.png";
            GoodsLines(view, DialogText("Cash"), number);
            break;
        case 1:
            if (const Share::Character* hero = game.getCharacterData(data)) {
                view.image = hero->Icon;
                // A whole hero or weapon is named without a count, so `number` has no effect on
                // kinds 1 and 3.
                view.rowLine = view.popupLine = hero->name;
            }
            break;
        case 2:
            if (const Share::Character* hero = game.getCharacterData(data)) {
                view.image = hero->StoneImage;
                StoneLines(view, hero->name, number);
            }
            break;
        case 3:
            if (const Share::Weapon* weapon = game.getWeaponData(data)) {
                view.image = weapon->Image;
                view.rowLine = view.popupLine = weapon->name;
            }
            break;
        case 4:
            if (const Share::Weapon* weapon = game.getWeaponData(data)) {
                view.image = weapon->StoneImage;
                StoneLines(view, weapon->name, number);
            }
            break;
        case 5:
            view.image = "Stamina.png";
            GoodsLines(view, DialogText("Stamina"), number);
            break;
        case 6:
            view.image = "ManaStone.png";
            GoodsLines(view, DialogText("Coin"), number);
            break;
        case 7:
            view.image = "BattleTicket.png";
            GoodsLines(view, DialogText("Ticket"), number);
            break;
        case 8:
            view.image = "PowerStone.png";
            GoodsLines(view, DialogText("PowerStone"), number);
            break;
        default:
            break;
    }
    return view;
}

// ---- MenuPost ----

void BattleUILayer::MenuPost::Init(UILayer* uiLayer, UIRoot* menu, bool animated) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIPopupRoot::Init(uiLayer, menu, Helper().getUIFileName("Menu_Post"));
    MenuRoot::Init(animated);
    // No real amount is -1, so the first Update after opening writes both labels, even for an
    // amount of 0.
    lastGems = -1;
    lastCoins = -1;
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    body = Body(this);
    // The button's own type is captured by value, so one callback can serve both buttons. A button
    // absent from the layout is skipped.
    auto bind = [this](eng::Widget* button, ButtonType t) {
        if (button != nullptr) {
            button->addTouchEventListener([this, t](eng::Widget* sender, eng::TouchEventType e) {
                ButtonCallback(sender, e, t);
            });
        }
    };
    bind(Find<eng::Button>(body, "Btn_Exit"), Close);
    bind(Find<eng::Button>(body, "Btn_Purc_Gem"), GemShop);
    noMail = Find(body, "Txt_NoMail");
    h.SetChildText(noMail, "Txt_NoMail", UiText("NotPost"));
    // Hidden until PostCallback knows the count; otherwise the page would claim an empty mailbox
    // while the answer is still on its way.
    if (noMail != nullptr) {
        noMail->setEnabled(false);
    }
    listView = Find<eng::ListView>(body, "ListView");
    if (auto* slider = Find<eng::Slider>(body, "Slider");
        slider != nullptr && listView != nullptr) {
        // The slider travels as the list's user object, because the scroll callback is handed just
        // the list and the event. The listener therefore captures nothing of the page.
        listView->setUserObject(slider);
        listView->addEventListener([](eng::Widget* sender, eng::ScrollEventType event) {
            UIHelper::getInstance()->ScrollViewSliderChangeCallback(sender, event);
        });
    }
    countText = Find<eng::BitmapText>(body, "Txt_MailList_Value");
    coinText = Find<eng::BitmapText>(body, "Txt_ManaCoin_Value");
    gemText = Find<eng::BitmapText>(body, "Txt_Gem_Value");
    h.SetChildText(body, "Txt_Post", UiText("Post"));
    h.SetChildText(body, "Txt_MailList", UiText("PostExp"));
    goldBar.Init(Find<eng::BitmapText>(body, "Txt_Gold"),
                 Find<eng::LoadingBar>(body, "ProgressBar_Gold_Gauge"));
}

// Safe to repeat: the rows are rebuilt from nothing on each call. A page without its layout
// ignores the answer.
void BattleUILayer::MenuPost::PostCallback() {
    if (widget == nullptr) {
        return;
    }
    GameData& data = Data();
    const auto& posts = data.resourceData.posts;
    const int n = static_cast<int>(posts.size());
    if (noMail != nullptr) {
        noMail->setEnabled(n == 0);
    }
    UIHelper::SetText(countText, Int(n));
    // Must come before the loop, which only appends; without it a second answer would list the
    // mails twice.
    ClearPost();
    // Loaded once and cloned for each mail. If it fails to load, the count label still shows the
    // server's number but no row is built, so `rows` can be shorter than the mail list.
    eng::Widget* templ = PostList::getWidget();
    for (const auto& post : posts) {
        if (templ == nullptr || listView == nullptr) {
            break;
        }
        eng::Widget* row = templ->clone();
        auto* part = new PostList();
        part->Init(layer, this, row, post.get());
        listView->pushBackItem(row);
        rows.push_back(part);
    }
    // Mails still waiting keep the alarm on; opening the page alone does not clear it.
    if (n == 0) {
        data.ClearUIAlarm(kMailAlarm);
    }
    // The check is given to the list as an action instead of being called here, after the rows
    // have been added. It captures the list itself, so it does not reach back into the page.
    if (eng::ListView* view = listView) {
        view->runAction(eng::CallFunction::create(
            [view] { UIHelper::getInstance()->ScrollViewEnableCheck(view); }));
    }
}

// The reward's values come as arguments because the mail they were read from may already be gone
// from the list.
void BattleUILayer::MenuPost::RewardCallback(int kind, int data, int number) {
    if (owner != nullptr) {
        owner->CreatePopupPostReward(kind, data, number);
    }
    PostCallback();
    if (Resource::Account* account = Data().resourceData.account.get()) {
        // Counts the rows just built, so it has to follow PostCallback; before it, the received
        // mail would still be counted.
        account->post_num = static_cast<int>(rows.size());
    }
}

void BattleUILayer::MenuPost::Update() {
    MenuRoot::Update();
    if (widget == nullptr) {
        return;
    }
    // Runs ahead of the account check, so the gold bar is refreshed even while there is no account
    // record.
    goldBar.Update();
    const Resource::Account* account = Data().resourceData.account.get();
    if (account == nullptr) {
        return;
    }
    // The label is rewritten only on a change: going from -1 to 120 writes "120" once, and later
    // calls skip it until the amount moves.
    if (account->cash != lastGems) {
        lastGems = account->cash;
        UIHelper::SetText(gemText, Int(lastGems));
    }
    if (account->coin != lastCoins) {
        lastCoins = account->coin;
        UIHelper::SetText(coinText, Int(lastCoins));
    }
}

void BattleUILayer::MenuPost::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                             ButtonType type) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    Doc().PlayEffect(kSoundButton);
    switch (type) {
        case Close:
            CloseMenu();
            break;
        case GemShop:
            // Without a main menu as parent the tap just makes its sound. PopupOpen puts the shop
            // in this page's place, so nothing after it may use a member.
            if (auto* menu = dynamic_cast<MainMenu*>(parent)) {
                menu->PopupOpen(MainMenu::Shop, true);
            }
            break;
    }
}

void BattleUILayer::MenuPost::ClearPost() {
    ClearRows(rows, listView);
}

// The rows go first, while `listView` still points to the list they sit in; the base is cleared
// last. With the pointer null, PostCallback's loop stops before it builds a row.
void BattleUILayer::MenuPost::Clear() {
    ClearPost();
    listView = nullptr;
    MenuRoot::Clear();
}

// ---- PostList ----

eng::Widget* BattleUILayer::MenuPost::PostList::getWidget() {
    return UIRoot::getWidget(Helper().getUIFileName("Menu_Post_List"));
}

// Copies what the row needs from the mail and keeps no pointer to it. A null mail leaves the
// layout's own texts and a button that does nothing.
void BattleUILayer::MenuPost::PostList::Init(UILayer* uiLayer, UIRoot* menuPage, eng::Widget* row,
                                             Resource::Post* post) {
    UIListRoot::Init(uiLayer, menuPage, row);
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    page = dynamic_cast<MenuPost*>(menuPage);
    if (widget == nullptr || post == nullptr) {
        return;
    }
    index = post->index;
    kind = post->reward_type;
    data = post->data;
    number = post->number;
    UIHelper& h = Helper();
    const PostRewardView view = DescribePostReward(kind, data, number);
    if (!view.image.empty()) {
        h.SetImage(Find(widget, "Img_Pos"), view.image);
    } else {
        Find(widget, "Img_Pos");
    }
    UIHelper::SetText(Find<eng::BitmapText>(widget, "Txt_QuestName"), post->reward_explain);
    UIHelper::SetText(Find<eng::BitmapText>(widget, "Txt_Goal_Value"), post->sender);
    UIHelper::SetText(Find<eng::BitmapText>(widget, "Txt_Reward"), view.rowLine);
    // The cast comes before the addition, so the sum is made in 64 bits. A mail registered 100000
    // seconds ago has 259200 - 100000 = 159200 left: 159200 / 86400 = 1 day, and 159200 / 3600 =
    // 44 hours, 44 % 24 = 20. The text is written when the row is built and does not count down
    // while the page is open.
    const long long left = static_cast<long long>(post->register_date) + kMailLifeSeconds -
                           Doc().getCurrentClientTime();
    UIHelper::SetText(Find<eng::BitmapText>(widget, "Txt_ReMainTime_Value"),
                      FormatChecked("Post_Remain_Time", DialogText("Post_Remain_Time"),
                                    {left / kSecondsADay, (left / kSecondsAnHour) % kHoursADay}));
    h.SetChildText(widget, "Txt_ReMainTime", UiText("RemainPostTime"));
    receive = Find<eng::Button>(widget, "Btn_Done");
    h.SetChildText(receive, "Txt_Done", UiText("Receive"));
    if (receive != nullptr) {
        receive->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType e) {
            ButtonCallback(sender, e, Receive);
        });
    }
}

void BattleUILayer::MenuPost::PostList::ButtonCallback(eng::Widget* sender,
                                                       eng::TouchEventType event, ButtonType) {
    if (!UIHelper::IsTap(sender, event) || owner == nullptr) {
        return;
    }
    MenuPost* menuPage = page;
    const int k = kind;
    const int d = data;
    const int n = number;
    // The answer rebuilds the rows (this one with them): the callback holds
    // the mail's values, not the row.
    owner->RewardPost(index, [menuPage, k, d, n] {
        if (menuPage != nullptr && menuPage->widget != nullptr) {
            menuPage->RewardCallback(k, d, n);
        }
    });
    // Reads no member of the row, which matters if the answer has already rebuilt the list.
    Doc().PlayEffect(kSoundButton);
}

// ---- PopupPost ----

void BattleUILayer::PopupPost::Init(UILayer* uiLayer, int rewardKind, int rewardData,
                                    int rewardNumber) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    kind = rewardKind;
    data = rewardData;
    number = rewardNumber;
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Popup_Post"));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    eng::Widget* body = Body(this);
    eng::Widget* picture = Find(body, "Img_Pos");
    auto* content = Find<eng::BitmapText>(body, "Txt_Content");
    confirm = Find<eng::Button>(body, "Btn_Confirm");
    h.SetChildText(confirm, "Txt_Confirm", UiText("Confirm"));
    h.SetChildText(body, "Txt_Get", UiText("Get"));
    OpenAction(OpenActionType::Bounce);
    Doc().PlayEffect(kSoundReward);
    const PostRewardView view = DescribePostReward(kind, data, number);
    UIHelper::SetText(content, view.popupLine);
    // A kind with no picture keeps the one in the layout, while the line above has been set to
    // empty.
    if (!view.image.empty()) {
        h.SetImage(picture, view.image);
    }
    // A power stone reward also notifies the alarm check. This sits below the layout check, so it
    // does not happen when the popup failed to load.
    if (kind == kPowerStoneKind && owner != nullptr && owner->alarmCheck != nullptr) {
        owner->alarmCheck->SetPowerStone();
    }
    Doc().PlayEffect(kSoundPopupOpen);
    if (confirm != nullptr) {
        confirm->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType e) {
            ButtonCallback(sender, e, Confirm);
        });
    }
}

void BattleUILayer::PopupPost::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                              ButtonType) {
    // Taps during the closing fade are dropped, so the popup is closed once and the sound plays
    // once.
    if (!UIHelper::IsTap(sender, event) || state == State::Closing) {
        return;
    }
    Close(CloseActionType::Fade);
    Doc().PlayEffect(kSoundButton);
}

void BattleUILayer::PopupPost::Clear() {
    owner = nullptr;
    BattlePopupRoot::Clear();
}
