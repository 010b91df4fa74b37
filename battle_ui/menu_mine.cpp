/*
 * Runs the mine page: it works out what the crews dug during an absence, then digs on live with
 * one row per mine. DataCallback lets CatchUp bring the records' level and HP up to the present,
 * then builds the rows from them. From there the page's Update drives the rows, which count
 * seconds against the HP last saved and report a broken rock or a changed DPS through the battle
 * layer. The crew popup works on the same record: it has the row save its HP first and sets
 * crewSent to keep the row from reporting the same change again.
 */
#include "battle_ui/menu_mine.h"

#include <string>
#include <utility>

#include "app/document.h"
#include "battle_ui/screen_access.h"
#include "battle_ui/screen_common.h"
#include "core/game_data.h"
#include "core/price_curve.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/layout_animation.h"
#include "engine/scroll_view.h"
#include "play/animation_object.h"
#include "ui/common_popups.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

constexpr int kSoundButton = 2;
// The layout animation of a collect and the interval's balance key.
constexpr const char* kCollectAnimation = "Get";
constexpr const char* kSpawnInterval = "Mine_Spawn_Interval";
// Armature stages by how much of the rock is left (whole percent).
constexpr int kIdle1Above = 66;
constexpr int kIdle2Above = 33;

// Both the catch-up and a row's SetFullHP take the rate from here, so a level has the same full HP
// on the two paths.
float MinePriceRate() {
    return Data().statData.minePriceRate;
}

// A base HP as a whole percentage of the full HP; -1 for a base below zero
// (the percentage itself never goes below 0).
int BasePercent(Number base, Number full) {
    // The sign is tested first because getPercent would turn a negative base into 0, which callers
    // read as an almost finished rock, while -1 leaves the stage as it is.
    if (base.mantissa < 0) {
        return -1;
    }
    return base.getPercent(full);
}

}  // namespace

// The curve's value at the level times the rate: 1000 at a rate of 0.9 gives a full HP of 900.
// CatchUpMine walks the same curve step by step, so a change to the formula here has to be made
// there too, or the HP it leaves would not fit the row's full HP.
Number MineFullHP(const Share::Mine& design, int level, float minePriceRate) {
    return Data().CalPrice(design.hp, design.add_hp_ratio, level, 1) * minePriceRate;
}

// Spends the elapsed time level by level. With hp 50, dps 10, interval 2, elapsed 20 and next
// levels of 60 and 72 HP, the levels cost 7, 8 and 9.2 seconds: 15 are spent after two and the
// third does not fit, so levels is 2 and the last 5 seconds leave 72 - 50 = 22 HP. The dps must be
// above zero, as the HP is divided by it.
MineDigging CatchUpMine(const Share::Mine& design, int lv, Number hp, Number dps, float elapsed,
                        float interval, float minePriceRate) {
    MineDigging out;
    // Written as a negated test so that NaN becomes 0 as well as a negative time.
    if (!(elapsed > 0.0f)) {
        elapsed = 0.0f;
    }
    // The rock's HP at each level, walked up the price curve one level at a
    // time (the full HP of level L is the curve's value at L, discounted).
    Number curve = rules::PriceAtLevel(design.hp, design.add_hp_ratio, lv + 1);
    Number levelHP = hp;
    // Summed in double: a float sum stops growing long before a long absence
    // is walked through.
    double spent = 0.0;
    // i counts the levels finished. Round 0 uses the HP the rock had left; round 1 takes the curve
    // as set up for lv + 1, so stepping up the curve starts only in round 2.
    for (int i = 0;; ++i) {
        if (i >= 1) {
            if (i >= 2) {
                curve = rules::NextLevelPrice(curve, design.add_hp_ratio);
            }
            levelHP = curve * minePriceRate;
        }
        // Digging time plus the wait before the next rock. Round 0 is exempt from the stop test
        // below, so a saved HP whose time is not positive still finishes its level and the walk
        // goes on.
        const double time = static_cast<double>(levelHP.CalFloatShare(dps)) + interval;
        // A later level that takes no time would be cleared forever; one
        // whose time no longer adds to the sum likewise.
        if (i >= 1 && (!(time > 0.0) || spent + time == spent)) {
            out.levels = i;
            break;
        }
        if (static_cast<double>(elapsed) < spent + time) {
            out.levels = i;
            break;
        }
        spent += time;
    }
    const float onThisLevel = static_cast<float>(static_cast<double>(elapsed) - spent);
    // Falls below zero when the time ends in the interval after the rock is gone: 50 HP at 10 dps
    // with an interval of 2 stands at -10 after 6 seconds. GetHP shows that as 0 and BasePercent
    // reports it as -1.
    out.hp = levelHP - dps * onThisLevel;
    return out;
}

// ---- MenuMine ----

void BattleUILayer::MenuMine::Init(UILayer* uiLayer, UIRoot* menu, bool animated) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIPopupRoot::Init(uiLayer, menu, Helper().getUIFileName("Menu_Mine"));
    MenuRoot::Init(animated);
    // -1 matches no real balance, so the first Update fills both labels even when the account
    // holds 0.
    lastGems = -1;
    lastCoins = -1;
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    body = Body(this);
    auto bind = [this](eng::Widget* button, ButtonType t) {
        if (button != nullptr) {
            button->addTouchEventListener([this, t](eng::Widget* sender, eng::TouchEventType e) {
                ButtonCallback(sender, e, t);
            });
        }
    };
    bind(Find<eng::Button>(body, "Btn_Exit"), Close);
    bind(Find<eng::Button>(body, "Btn_Help"), Help);
    bind(Find<eng::Button>(body, "Btn_Purc_Gem"), GemShop);
    coinText = Find<eng::BitmapText>(body, "Txt_ManaCoin_Value");
    gemText = Find<eng::BitmapText>(body, "Txt_Gem_Value");
    goldBar.Init(Find<eng::BitmapText>(body, "Txt_Gold"),
                 Find<eng::LoadingBar>(body, "ProgressBar_Gold_Gauge"));
    listView = Find<eng::ListView>(body, "ListView");
    h.SetChildText(body, "Txt_Mine", UiText("Mine"));
    Doc().PlayEffect(kSoundOpen);
}

void BattleUILayer::MenuMine::Update() {
    MenuRoot::Update();
    if (widget == nullptr) {
        return;
    }
    if (const Resource::Account* account = Data().resourceData.account.get()) {
        if (account->coin != lastCoins) {
            lastCoins = account->coin;
            UIHelper::SetText(coinText, std::to_string(lastCoins));
        }
        if (account->cash != lastGems) {
            lastGems = account->cash;
            UIHelper::SetText(gemText, std::to_string(lastGems));
        }
    }
    goldBar.Update();
    for (MineList* row : rows) {
        row->Update();
    }
}

void BattleUILayer::MenuMine::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                             ButtonType type) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    switch (type) {
        case Close:
            CloseMenu();
            break;
        case Help:
            if (owner != nullptr) {
                owner->CreatePopupHelp(kHelpMine);
            }
            break;
        case GemShop:
            if (auto* menu = dynamic_cast<MainMenu*>(parent)) {
                // PopupOpen puts the shop page in place of this one, so code after the switch
                // should not rely on this page's fields; the sound below needs none of them.
                menu->PopupOpen(MainMenu::Shop, true);
            }
            break;
    }
    Doc().PlayEffect(kSoundButton);
}

// CatchUp comes first because a new row reads the record's level and HP once, in SetFullHP and
// SetHP; built earlier, it would start from the HP of before the absence. Without a widget nothing
// is dug or sent.
void BattleUILayer::MenuMine::DataCallback() {
    if (widget == nullptr) {
        return;
    }
    CatchUp();
    InitMineList();
}

void BattleUILayer::MenuMine::CatchUp() {
    GameData& data = Data();
    const Resource::Account* account = data.resourceData.account.get();
    const int now = account != nullptr ? account->current_time : 0;
    const float interval = static_cast<float>(Doc().getDataDoubleValue(0, kSpawnInterval));
    std::vector<MineServerData> updates;
    for (auto& entry : data.resourceData.mines) {
        Resource::Mine* mine = entry.second.get();
        // A shut mine, or one whose crew has no DPS, stands still. The DPS test also keeps
        // CatchUpMine from dividing by zero.
        if (mine == nullptr || mine->share == nullptr || !mine->isOpen || !(mine->dps > 0)) {
            continue;
        }
        // Widened before the subtraction so that it does not run in int. A record dated later than
        // now, as can happen when no account gives the time, yields a negative value that
        // CatchUpMine treats as zero.
        const float elapsed = static_cast<float>(static_cast<long long>(now) - mine->update_time);
        const MineDigging dug = CatchUpMine(*mine->share, mine->lv, mine->hp, mine->dps, elapsed,
                                            interval, MinePriceRate());
        // CatchUpMine has read mine->lv by now; raising the level before that call would start the
        // walk at the wrong rock. A mine that finished no level is still reported, with levels 0
        // and its lower HP.
        mine->hp = dug.hp;
        updates.push_back(MineServerData{mine->share_mine_index, dug.levels, dug.hp});
        data.UpgradeMineLV(mine->share_mine_index, dug.levels);
    }
    if (!updates.empty() && owner != nullptr) {
        owner->UpdateMineData(std::move(updates));
    }
}

// Each row keeps a bare pointer to its record, so the list has to be rebuilt when the records are
// replaced. The Update at the end fills the new rows at once instead of leaving the template's
// texts until the next frame.
void BattleUILayer::MenuMine::InitMineList() {
    ClearMineList();
    eng::Widget* templ = MineList::getWidget();
    for (auto& entry : Data().resourceData.mines) {
        Resource::Mine* mine = entry.second.get();
        // A mine whose design is missing cannot be priced or dug: no row.
        if (mine == nullptr || mine->share == nullptr || templ == nullptr || listView == nullptr) {
            continue;
        }
        eng::Widget* clone = templ->clone();
        auto* row = new MineList();
        row->Init(layer, this, clone, mine);
        listView->pushBackItem(clone);
        rows.push_back(row);
    }
    if (listView != nullptr) {
        listView->refreshView();
        listView->jumpToTop();
    }
    Update();
}

void BattleUILayer::MenuMine::ClearMineList() {
    ClearRows(rows, listView);
}

// The rows go first, while the list view they sit in is still there, and the base Clear comes
// last.
void BattleUILayer::MenuMine::Clear() {
    ClearMineList();
    listView = nullptr;
    MenuRoot::Clear();
}

// Null when the mine has no row. Callbacks that arrive later look the row up here rather than keep
// a pointer to it, since InitMineList replaces the rows.
BattleUILayer::MenuMine::MineList* BattleUILayer::MenuMine::FindRow(int mine) const {
    for (MineList* row : rows) {
        if (row->getMineIndex() == mine) {
            return row;
        }
    }
    return nullptr;
}

// ---- MineList ----

const char* BattleUILayer::MenuMine::MineList::MovementName(int state) {
    // Indexed by the animation state, so the order here must follow the enum's. NoAnimation and
    // values out of range give an empty name.
    static const char* const kNames[] = {"Start1", "Idle1", "Start2", "Idle2",
                                         "Start3", "Idle3", "Get",    "Idle_None"};
    return state >= 0 && state < NoAnimation ? kNames[state] : "";
}

eng::Widget* BattleUILayer::MenuMine::MineList::getWidget() {
    return UIRoot::getWidget(Helper().getUIFileName("Menu_Mine_List"));
}

void BattleUILayer::MenuMine::MineList::Init(UILayer* uiLayer, UIRoot* minePage, eng::Widget* row,
                                             Resource::Mine* record) {
    UIListRoot::Init(uiLayer, minePage, row);
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    page = dynamic_cast<MenuMine*>(minePage);
    mine = record;
    // No crew has a DPS of -1, so an open mine's first frame counts as a DPS change even when the
    // crew is empty and its DPS is 0.
    lastDps = Number(-1);
    fullHP = Number(0);
    seconds = 0.0f;
    // Stands for the locked look: a shut mine leaves the panel as the layout has it, and the first
    // Update of an open one switches it off.
    lastOpen = false;
    lastReward = -1;
    for (int& seat : lastSeats) {
        seat = -1;
    }
    mineState = Counting;
    mineAniState = NoAnimation;
    if (widget == nullptr || mine == nullptr || mine->share == nullptr) {
        return;
    }
    const Share::Mine& design = *mine->share;
    const bool gems = design.type == kGemMine;
    UIHelper& h = Helper();

    // The file has to be registered by its path before the armature can be created by its bare
    // name.
    eng::ArmatureDataManager::Instance().addArmatureFileInfo(kArmatureFile);
    armature = eng::Armature::create(Document::getFileNameFromPath(kArmatureFile));
    if (eng::Widget* holder = Find(widget, "Pos_Ani"); holder != nullptr && armature != nullptr) {
        holder->addChild(armature);
        if (eng::Bone* gem = armature->getBone("Gem")) {
            // The mine's type doubles as the display index, so the bone's pictures must stand in
            // the order of the types.
            gem->setDisplayIndex(design.type);
        }
        armature->setMovementEventCallback([this](eng::Armature* source,
                                                  eng::MovementEventType event,
                                                  const std::string& movement) {
            MineAnimationCallback(source, event, movement);
        });
    }

    locked = Find(widget, "Pnl_Locked");
    auto* open = Find<eng::Button>(locked, "Btn_MineOpen");
    openButton.Init(open, UpgradeButton::Gold);
    h.SetImage(Find(open, "Img_Pos"), gems ? "Img_Gem_Icon.png" : "img_ManaCoin.png");

    name = DialogText("MineNameFormat");
    Document::ReplaceString(1, name, DialogText(gems ? "Cash" : "Coin"));
    Document::ReplaceString(2, name, std::to_string(design.index));
    UIHelper::SetText(Find<eng::BitmapText>(widget, "Txt_Mine_Name"), name);
    UIHelper::SetText(openButton.valueLabel, name);
    openButton.Update(design.price);
    openButton.addTouchEvent([this](eng::Widget* sender, eng::TouchEventType event) {
        ButtonCallback(sender, event, Open, 0);
    });

    damageText = Find<eng::BitmapText>(widget, "Txt_Hero_Damage_Value");
    rewardText = Find<eng::BitmapText>(widget, "Txt_Mined_Gem_Value");
    hpText = Find<eng::BitmapText>(widget, "Txt_Gem_Hp");
    hpBar = Find<eng::LoadingBar>(widget, "ProgressBar");
    collectButton = Find<eng::Button>(widget, "Btn_Get_Gem");
    effectPos = Find(collectButton, "Effect_Pos");
    collectText = Find<eng::BitmapText>(widget, "Txt_Get");
    crewButton = Find<eng::Button>(widget, "Btn_Placement");
    // Seats count from 1, as the crew's keys and the widget names do, while the arrays count from
    // 0: seat 1 is CharSlot_1 and seatImages[0].
    for (int seat = 1; seat <= kSeatCount; ++seat) {
        eng::Widget* slot = Find(widget, "CharSlot_" + std::to_string(seat));
        seatImages[seat - 1] = Find(slot, "Img_Pos");
        if (slot != nullptr) {
            slot->addTouchEventListener([this, seat](eng::Widget* sender, eng::TouchEventType e) {
                ButtonCallback(sender, e, Seat, seat);
            });
        }
    }
    h.SetChildText(widget, "Txt_Hero_Damage", UiText("TotalHeroDamage"));
    h.SetChildText(collectButton, "Txt_Get_Gem", UiText("Supply"));
    h.SetChildText(widget, "Txt_Mined_Gem", UiText("MiningMineral"));
    h.SetChildText(crewButton, "Txt_Placement", UiText("Arrange"));
    if (collectButton != nullptr) {
        collectButton->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType e) {
            ButtonCallback(sender, e, Collect, 0);
        });
    }
    if (crewButton != nullptr) {
        crewButton->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType e) {
            ButtonCallback(sender, e, Crew, 0);
        });
    }
    if (mine->isOpen) {
        // SetFullHP also refills baseHP, so SetHP must follow it: with a full HP of 200 and 50
        // saved, this order gives 50, the other a whole rock. UpdateMineHP needs both values to
        // pick the stage. A mine that is still shut gets its HP in OpenCallback.
        SetFullHP();
        SetHP();
        UpdateMineHP();
    }
}

void BattleUILayer::MenuMine::MineList::Update() {
    UIListRoot::Update();
    if (widget == nullptr || mine == nullptr || mine->share == nullptr) {
        return;
    }
    if (Helper().UpdateIfChanged(lastOpen, mine->isOpen) && locked != nullptr) {
        locked->setEnabled(!mine->isOpen);
    }
    if (!mine->isOpen) {
        openButton.Update();
        return;
    }
    // The HP as the crew left it this frame, before any DPS change: a DPS
    // change saves this, not an HP worked out with the new DPS.
    Number current = GetHP();
    // Digging and the choice of stage run only while counting. During the Get movement the mine is
    // paused, or UpdateMineHP would replace that movement in the next frame; its end sets Counting
    // again in MineAnimationCallback.
    if (mineState == Counting) {
        seconds += eng::Director::Instance().getDeltaTime();
        current = GetHP();
        UpdateMineHP();
        if (current.IsMinus()) {
            ChangeMineState(Paused);
            ChangeMineAniState(Get);
            // The level has to rise before SetFullHP, which prices the rock at mine->lv. A mine at
            // level 4 goes to 5 with level 5's full HP and seconds at 0, so time past the end of
            // the old rock is not carried over. The battle layer is told of one level and that HP.
            Data().UpgradeMineLV(mine->share_mine_index, 1);
            SetFullHP();
            mine->hp = fullHP;
            if (owner != nullptr) {
                owner->UpdateMineData({MineServerData{mine->share_mine_index, 1, mine->hp}});
            }
            // The fresh rock is what a save point in this frame keeps.
            current = GetHP();
        }
    }
    const std::string shown = "HP " + current.getString();
    if (Helper().UpdateIfChanged(lastHpText, shown)) {
        UIHelper::SetText(hpText, shown);
    }
    const int percent = current.getPercent(fullHP);
    if (Helper().UpdateIfChanged(lastPercent, percent) && hpBar != nullptr) {
        hpBar->setPercent(static_cast<float>(percent));
    }

    CalDPS();
    if (crewDps != lastDps) {
        lastDps = crewDps;
        mine->dps = crewDps;
        UIHelper::SetText(damageText, crewDps.getString());
        // A set flag means the popup has already saved the HP and sent this crew, so it is only
        // used up here. A DPS change from elsewhere, such as a hero growing stronger, takes the
        // other branch.
        if (mine->crewSent) {
            mine->crewSent = false;
        } else {
            if (owner != nullptr) {
                owner->MinePlace(mine, nullptr);
            }
            // Counting starts anew from the HP so far. A base of 100 at 10 dps stands at 70 after
            // 3 seconds; with a new dps of 20 and no save, GetHP would drop to 40.
            SaveHP(current);
        }
    }

    if (Helper().UpdateIfChanged(lastReward, mine->reward_data)) {
        UIHelper::SetText(rewardText, std::to_string(mine->reward_data));
        if (collectButton != nullptr) {
            collectButton->setBright(mine->reward_data >= 1);
        }
    }

    for (int seat = 1; seat <= kSeatCount; ++seat) {
        auto it = mine->crew.find(seat);
        Resource::Character* hero = it != mine->crew.end() ? it->second : nullptr;
        // 0 stands for an empty seat. As lastSeats starts at -1, the first pass sets up each seat,
        // empty or not.
        const int id = hero != nullptr ? hero->share_character_index : 0;
        if (!Helper().UpdateIfChanged(lastSeats[seat - 1], id)) {
            continue;
        }
        eng::Widget* holder = seatImages[seat - 1];
        if (hero == nullptr || hero->share == nullptr) {
            if (holder != nullptr) {
                holder->removeAllChildren();
            }
        } else {
            Helper().SetImage(holder, hero->share->Icon);
        }
    }
}

void BattleUILayer::MenuMine::MineList::ButtonCallback(eng::Widget* sender,
                                                       eng::TouchEventType event, ButtonType type,
                                                       int seat) {
    if (!UIHelper::IsTap(sender, event) || owner == nullptr || mine == nullptr ||
        mine->share == nullptr) {
        return;
    }
    const int index = mine->share_mine_index;
    switch (type) {
        case Open: {
            // The dialog's OK comes back as button 1; the row is found again
            // by its mine, the page being held by the menu.
            MenuMine* minePage = page;
            owner->CreatePopup(
                UIPopupCommon::OkCancel, DialogText("MineOpenPopup"),
                [minePage, index](eng::Widget* okSender, eng::TouchEventType okEvent) {
                    if (minePage == nullptr || minePage->widget == nullptr) {
                        return;
                    }
                    if (MineList* row = minePage->FindRow(index)) {
                        // The dialog's sender and event are passed on because the row's callback
                        // tests IsTap itself, so touch events other than the tap do not open the
                        // mine.
                        row->ButtonCallback(okSender, okEvent, OpenConfirm, 0);
                    }
                },
                nullptr);
            Doc().PlayEffect(kSoundButton);
            break;
        }
        case OpenConfirm: {
            MenuMine* minePage = page;
            owner->OpenMine(index, [minePage, index] {
                if (minePage == nullptr || minePage->widget == nullptr) {
                    return;
                }
                if (MineList* row = minePage->FindRow(index)) {
                    row->OpenCallback();
                }
            });
            owner->CloseCommonPopup();
            Doc().PlayEffect(kSoundButton);
            break;
        }
        case Collect: {
            if (effectPos != nullptr) {
                const int effect = mine->share->type == kGemMine ? kEffectGem : kEffectCoin;
                if (AnimationObject* object = AnimationObject::createWithIndex(effect)) {
                    effectPos->addChild(object);
                }
            }
            UIHelper::SetText(collectText, std::to_string(lastReward));
            eng::LayoutAnimator::play(widget, kCollectAnimation);
            owner->RewardMine(index);
            Doc().PlayEffect(kSoundCollect);
            break;
        }
        case Crew:
            owner->CreatePopupMinePlace(index, this);
            Doc().PlayEffect(kSoundButton);
            break;
        case Seat: {
            // Looked up with find so that tapping an empty seat adds no entry to the crew; such a
            // tap ends without popup or sound.
            auto it = mine->crew.find(seat);
            if (it == mine->crew.end() || it->second == nullptr) {
                return;
            }
            // Copied: the popup keeps the list while the crew may change.
            const Party crew = mine->crew;
            owner->CreatePopupCharacterRandomList(it->second, crew);
            Doc().PlayEffect(kSoundButton);
            break;
        }
    }
}

// The record must already hold the opened mine's level and HP when this runs, since both are read
// from it here. The tracking gets level 0 when there is no current stage.
void BattleUILayer::MenuMine::MineList::OpenCallback() {
    const Share::Stage* stage = Data().getCurrentStage();
    Doc().EventTracking(kEventMineOpen, name, std::to_string(stage != nullptr ? stage->lv : 0));
    SetFullHP();
    SetHP();
    ChangeMineAniState(Start1);
}

void BattleUILayer::MenuMine::MineList::MineAnimationCallback(eng::Armature*,
                                                              eng::MovementEventType event,
                                                              const std::string&) {
    if (event != eng::MovementEventType::kComplete &&
        event != eng::MovementEventType::kLoopComplete) {
        return;
    }
    // At 40 percent Idle1 moves on to Start2, at 20 straight to Start3, and -1 leaves the idle as
    // it is. Loop ends are let through above so that a looping idle tests the HP again after each
    // round.
    const int p = BasePercent(baseHP, fullHP);
    const bool middle = p >= kIdle2Above && p < kIdle1Above;
    const bool low = p >= 0 && p < kIdle2Above;
    switch (mineAniState) {
        case Start1:
            ChangeMineAniState(Idle1);
            break;
        case Idle1:
            if (middle) {
                ChangeMineAniState(Start2);
            } else if (low) {
                ChangeMineAniState(Start3);
            }
            break;
        case Start2:
            ChangeMineAniState(Idle2);
            break;
        case Idle2:
            if (low) {
                ChangeMineAniState(Start3);
            }
            break;
        case Start3:
            ChangeMineAniState(Idle3);
            break;
        case Get:
            ChangeMineAniState(Start1);
            ChangeMineState(Counting);
            break;
        default:
            break;
    }
}

void BattleUILayer::MenuMine::MineList::Clear() {
    if (armature != nullptr) {
        // The callback captures this row, and the armature hangs in the widget tree, where it may
        // outlive the row; once unset, a late movement event cannot reach a row that is gone.
        armature->setMovementEventCallback(nullptr);
        armature = nullptr;
    }
    owner = nullptr;
    page = nullptr;
    mine = nullptr;
    UIListRoot::Clear();
}

// This is a refill as well as a calculation: baseHP is overwritten, so a caller that wants the
// saved HP has to call SetHP afterwards.
void BattleUILayer::MenuMine::MineList::SetFullHP() {
    if (mine == nullptr || mine->share == nullptr) {
        return;
    }
    fullHP = MineFullHP(*mine->share, mine->lv, MinePriceRate());
    baseHP = fullHP;
    seconds = 0.0f;
}

void BattleUILayer::MenuMine::MineList::SetHP() {
    if (mine != nullptr) {
        baseHP = mine->hp;
    }
    seconds = 0.0f;
}

// A base of 100 at 30 dps is -20 after 4 seconds and comes back as 0. Nothing is stored: until
// SaveHP runs, the digging exists only as baseHP, crewDps and seconds.
Number BattleUILayer::MenuMine::MineList::GetHP() const {
    Number current = baseHP - crewDps * seconds;
    return current.mantissa < 0 ? Number(0) : current;
}

// Works with the DPS of the last CalDPS, so it has to run before a new crew is counted.
void BattleUILayer::MenuMine::MineList::SaveHP() {
    SaveHP(GetHP());
}

// The base, the record and the seconds change together; seconds left standing would take the same
// digging off the new base a second time.
void BattleUILayer::MenuMine::MineList::SaveHP(Number hp) {
    baseHP = hp;
    if (mine != nullptr) {
        mine->hp = hp;
    }
    seconds = 0.0f;
}

void BattleUILayer::MenuMine::MineList::UpdateMineHP() {
    if (mine == nullptr) {
        return;
    }
    // The record's DPS is the crew's (the server's until the first frame
    // works it out), so a crewed mine shows its stage from the start.
    if (!(mine->dps > 0)) {
        ChangeMineAniState(IdleNone);
        return;
    }
    // baseHP is the HP last saved, so the stage does not follow each second dug. 67 percent gives
    // Idle1, 66 gives Idle2 and 33 gives Idle3, while -1 changes nothing.
    const int p = BasePercent(baseHP, fullHP);
    if (p > kIdle1Above) {
        ChangeMineAniState(Idle1);
    } else if (p > kIdle2Above) {
        ChangeMineAniState(Idle2);
    } else if (p >= 0) {
        ChangeMineAniState(Idle3);
    }
}

// The popup compares its new crew with lastDps through the same CalStat call; the two must stay
// alike, or crewSent would be set wrongly.
void BattleUILayer::MenuMine::MineList::CalDPS() {
    crewDps = mine != nullptr ? Data().CalStat(mine->crew, false).totalDps : Number(0);
}

void BattleUILayer::MenuMine::MineList::ChangeMineState(MineState state) {
    mineState = state;
}

// UpdateMineHP asks for its stage in each counting frame, so a repeated state returns early;
// otherwise the movement would start over every frame and never reach its end.
void BattleUILayer::MenuMine::MineList::ChangeMineAniState(MineAniState state) {
    if (state == mineAniState) {
        return;
    }
    mineAniState = state;
    if (armature != nullptr) {
        armature->playMovement(MovementName(state));
    }
}

// ---- PopupMinePlace ----

void BattleUILayer::PopupMinePlace::Init(UILayer* uiLayer, UIRoot* row, int mineIndex) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    mine = mineIndex;
    UIPopupRoot::Init(uiLayer, row, Helper().getUIFileName("Popup_Mine_Place"));
    if (widget == nullptr) {
        return;
    }
    Resource::Mine* record = Data().getRMineData(mine);
    reserve = Data().reserveList;
    // A copy, empty when the record is missing, so the picker does not work on the mine's own
    // crew. It is a local, and its address is valid only until this method returns.
    Party crew = record != nullptr ? record->crew : Party();
    heroSelect = new CommonHeroSelect();
    heroSelect->SetLayer(uiLayer);
    heroSelect->Init(
        Body(this), reserve, &crew,
        [this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, Confirm);
        },
        [this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, Dismiss);
        });
    UIHelper& h = Helper();
    h.SetChildText(Body(this), "Txt_Selected_Hero_0", UiText("MineHeroArrangement"));
    h.SetChildText(Body(this), "Txt_Selected_Hero", UiText("ArrangedHero"));
    OpenAction(OpenActionType::Bounce);
    Doc().PlayEffect(kSoundOpen);
}

void BattleUILayer::PopupMinePlace::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                                   ButtonType type) {
    // A tap while the popup is closing is dropped, so the same crew is not sent twice.
    if (!UIHelper::IsTap(sender, event) || state == State::Closing) {
        return;
    }
    // Copied because Clear empties owner, and the layer is still needed after Close.
    BattleUILayer* battle = owner;
    if (type == Confirm && heroSelect != nullptr) {
        GameData& data = Data();
        if (Resource::Mine* record = data.getRMineData(mine)) {
            MenuMine* minePage = battle != nullptr && battle->getMainMenu() != nullptr
                                     ? dynamic_cast<MenuMine*>(battle->getMainMenu()->getOpenPage())
                                     : nullptr;
            MenuMine::MineList* row = minePage != nullptr ? minePage->FindRow(mine) : nullptr;
            // With lastDps at 120, a crew of 120 leaves the flag below off and one of 150 sets it
            // for the row's next Update to use up. Without a row it is set and waits for a new
            // row, whose lastDps of -1 makes its first open frame a change.
            const Party crew = heroSelect->placed;
            // The row skips the DPS change this placement brings. A crew of
            // the same DPS brings none: a flag left set would swallow the
            // next real change, which the server would then never hear of.
            record->crewSent = row == nullptr || data.CalStat(crew, false).totalDps != row->lastDps;
            if (row != nullptr) {
                // Saved before the party changes, so the record given to MinePlace holds what the
                // old crew dug: a base of 500 at 20 dps for 10 seconds goes out as 300.
                row->SaveHP();
            }
            data.ChangeMinePosParty(mine, crew);
            if (battle != nullptr) {
                battle->MinePlace(record, &crew);
            }
        }
    }
    // Both buttons end here; Dismiss arrives without having touched the record.
    Close(CloseActionType::Fade);
    if (battle != nullptr) {
        battle->SetPopupChecker(PopupCheckerSlot::MinePlace, false);
    }
    Doc().PlayEffect(kSoundButton);
}

void BattleUILayer::PopupMinePlace::Clear() {
    // Each field is emptied before the call made through its copy, so a Clear that comes back in
    // during that call finds nothing left to do.
    if (heroSelect != nullptr) {
        CommonHeroSelect* select = heroSelect;
        heroSelect = nullptr;
        select->Clear();
    }
    if (owner != nullptr) {
        BattleUILayer* battle = owner;
        owner = nullptr;
        battle->ForgetPart(this);
    }
    UIPopupRoot::Clear();
}
