/*
 * Previews the stones a rebirth would give, explains their parts, asks for confirmation, runs the
 * rebirth and shows what it gave. RebirthPreview::Compute holds the arithmetic; the preview and
 * the help popups both read it through FromGame. A press of either rebirth button copies the
 * current total, and that copy travels through the confirmation, the layer's AccountRebirth,
 * PlayEffect and EndEffect to the result popup. Steps that finish later hold a weak pointer to the
 * popup's alive_ token and do nothing once the popup is destroyed.
 */
#include "battle_ui/rebirth_popups.h"

#include <cstdio>
#include <string>

#include "app/document.h"
#include "battle_ui/screen_access.h"
#include "battle_ui/screen_common.h"
#include "core/format_checked.h"
#include "core/game_data.h"
#include "engine/actions.h"
#include "engine/layout_animation.h"
#include "play/animation_object.h"
#include "ui/common_popups.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

constexpr int kSoundButton = 2;
constexpr int kSoundPopupOpen = 15;
constexpr int kGemShop = 0;
// The kind goes to AccountRebirth, picks the effect's anchor in PlayEffect and decides in
// RebirthResult whether the ratio is applied.
constexpr int kNormalRebirth = 0;
constexpr int kSuperRebirth = 1;
// RebirthResult starts the animation by this name in Init and stops it by the same name in Clear.
constexpr const char* kResultAnimation = "Rebirth_Effect";

// The format must take exactly one int. "+%d%%" with 50 gives "+50%". snprintf cuts a text that
// would pass 31 characters instead of overrunning the buffer.
std::string Percent(const char* format, int v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

// The child label of a panel of the body.
eng::BitmapText* PanelLabel(eng::Widget* body, const char* panel, const char* label) {
    // The panel is looked up first because label names repeat between panels:
    // "Txt_RebirthScalp_Value" is used in five of them, so the name alone would not tell which
    // label is meant.
    UIHelper& h = Helper();
    return h.FindChild<eng::BitmapText>(h.FindChild<eng::Widget>(body, panel), label);
}

void SetPanelText(eng::Widget* body, const char* panel, const char* label,
                  const std::string& text) {
    UIHelper::SetText(PanelLabel(body, panel, label), text);
}

}  // namespace

int SuperRebirthRatioShown() {
    // The cast drops the fraction, so a ratio of 3.5 is shown as 3. The confirmation and the
    // result both multiply by this whole number, which keeps their figures in step with each
    // other.
    return static_cast<int>(Data().getSuperRebirthRatio());
}

// ---- RebirthPreview ----

RebirthPreview RebirthPreview::Compute(int tapLevel, int stageLevel, int heroes, int gradeSum,
                                       int artifactPercent) {
    // Worked example: tap level 1200, stage 351, 20 heroes, grade sum 90 and 50 percent. The touch
    // part is 15 * 2 = 30, the hero part 18 * 3 = 54, the stage coefficient 3, so the total is (30
    // + 54) * 3 = 252, and 378 with the artifacts.
    RebirthPreview p;
    const int d = tapLevel - 500;
    // Both divisions are whole-number ones, so the bonus moves in steps: 700 levels above 500 give
    // 700 / 50 + 1 = 15 and 700 / 500 + 1 = 2.
    p.touchBasic = d / 50 + 1;
    p.touchCoefficient = d / 500 + 1;
    p.touchBonus = Number(p.touchBasic * p.touchCoefficient);
    p.heroCount = heroes;
    p.gradeSum = gradeSum;
    // One point for every five full stages above 101. Stage 105 still scores 0, stage 106 scores 1
    // and stage 351 scores 50.
    p.stageScore = stageLevel > 101 ? (stageLevel - 101) / 5 : 0;
    // The grade sum is divided before anything is multiplied, so up to 29 grades add nothing to
    // the 34. With 90 grades, 20 heroes and a stage score of 50 this is 37 * 20 * 50 = 37000.
    const int e = (gradeSum / 30 + 34) * heroes * p.stageScore;
    // Basic and coefficient come from the same product, cut to whole numbers before they become
    // Numbers: 37000 gives 18 and 3.
    p.heroBasic = Number(e / 2000);
    p.heroCoefficient = Number(e / 10000);
    // Without these two floors a small product would wipe out the hero part. At stage score 0 the
    // product is 0, yet the hero bonus is still 1 * 1 = 1.
    if (p.heroBasic < Number(1)) {
        p.heroBasic = Number(1);
    }
    if (p.heroCoefficient < Number(1)) {
        p.heroCoefficient = Number(1);
    }
    p.heroBonus = p.heroBasic * p.heroCoefficient;
    p.stageCoefficient = stageLevel / 100;
    // Below stage 100 the division gives 0, which would make the whole total 0, so the factor is
    // raised to 1.
    if (p.stageCoefficient == 0) {
        p.stageCoefficient = 1;
    }
    p.artifactPercent = artifactPercent;
    // The stage coefficient multiplies the sum of the touch and hero bonuses; the artifact percent
    // is applied afterwards to that result, so 50 percent means a factor of 1.5.
    p.total = (p.touchBonus + p.heroBonus) * static_cast<float>(p.stageCoefficient);
    p.total = p.total * (static_cast<float>(artifactPercent) / 100.0f + 1.0f);
    return p;
}

// With no account loaded the stage level counts as 0, which gives a stage score of 0 and a stage
// coefficient of 1. The other inputs are read without such a fallback.
RebirthPreview RebirthPreview::FromGame() {
    GameData& data = Data();
    const Resource::Account* account = data.resourceData.account.get();
    return Compute(data.getClickLevel(), account != nullptr ? account->stage_lv : 0,
                   static_cast<int>(data.resourceData.ownedHeroes.size()),
                   data.getTotalCharactersOwnGrade(), data.statData.rebirthStonePercent);
}

// ---- PopupRebirth ----

void BattleUILayer::PopupRebirth::Init(UILayer* uiLayer) {
    // The cast gives null when the layer is not a BattleUILayer; the handlers below test owner
    // before they use it.
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Popup_Rebirth", true));
    // -1 differs from an ordinary first value, 0 included, so the first update writes these
    // labels. Setting it again here also makes a repeated Init fill the labels of the new layout.
    lastGems = -1;
    lastStageCoefficient = -1;
    lastArtifactPercent = -1;
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    eng::Widget* body = Body(this);
    h.SetChildText(body, "Txt_Rebirth", UiText("Rebirth"));
    SetPanelText(body, "Img_PnlDeco", "Txt_Exp1", UiText("RebirthInfo"));
    if (auto* info = h.FindChild<eng::Widget>(body, "Pnl_RebirthInfo")) {
        // The label numbers run one ahead of the text numbers: "Txt_Exp2" takes text 1 and
        // "Txt_Exp6" takes text 5.
        for (int i = 0; i < 5; ++i) {
            h.SetChildText(info, "Txt_Exp" + Int(i + 2),
                           Doc().getDataUiString("RebirthExp", i + 1));
        }
    }
    h.SetChildText(body, "Txt_RebirthScalp", UiText("GetAbleScalp"));
    // One row per panel: its title label, the title's text key and the member that receives its
    // value label. The hero, artifact and total panels reuse the title label names of other
    // panels, so a row must keep panel and label together.
    struct PanelText {
        const char* panel;
        const char* label;
        const char* text;
        eng::BitmapText** value;
    } panels[] = {
        {"Pnl_TouchLevelBonus", "Txt_TouchLevelBonus", "TouchBonus", &touchLabel},
        {"Pnl_HeroLevelBonus", "Txt_TouchLevelBonus", "HeroBonus", &heroLabel},
        {"Pnl_StageLevelBonus", "Txt_StageLevelBonus", "StageBonus", &stageLabel},
        {"Pnl_ArtifactBonus", "Txt_StageLevelBonus", "ArtifactBonus", &artifactLabel},
        {"Pnl_Total", "Txt_StageLevelBonus", "Total", &totalLabel},
    };
    for (const PanelText& p : panels) {
        SetPanelText(body, p.panel, p.label, UiText(p.text));
        *p.value = PanelLabel(body, p.panel, "Txt_RebirthScalp_Value");
    }
    SetPanelText(body, "Pnl_TextBox", "Txt_Exp1", UiText("SuperRebirthExp"));
    gemLabel = h.FindChild<eng::BitmapText>(body, "Txt_Gem_Value");
    auto* rebirth = h.FindChild<eng::Button>(body, "Btn_Rebirth");
    auto* super = h.FindChild<eng::Button>(body, "Btn_SuperRebirth");
    h.SetChildText(rebirth, "Txt_PowerUp", UiText("Rebirth"));
    h.SetChildText(super, "Txt_PowerUp", UiText("SuperRebirth"));
    superPriceLabel = h.FindChild<eng::BitmapText>(super, "Txt_Upgrade_Price");
    UIHelper::SetText(superPriceLabel, Int(Data().levelData.super_rebirth_price));
    effectPos1 = h.FindChild<eng::Widget>(body, "EffectPos1");
    effectPos2 = h.FindChild<eng::Widget>(body, "EffectPos2");

    // This has to follow the loop that finds the value labels. The stage and artifact values are
    // remembered as shown once compared, so an earlier call would leave those two labels blank
    // until their values changed.
    UpdateRebirthStone();
    OpenAction(OpenActionType::Bounce);
    Doc().PlayEffect(kSoundPopupOpen);

    // The handler keeps its own copy of the popup pointer and the button type, so it does not
    // depend on this local helper after Init returns.
    auto bind = [this](eng::Widget* button, ButtonType type) {
        OnTap(button, [this, type](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, type);
        });
    };
    bind(h.FindChild<eng::Button>(body, "Btn_Exit"), Exit);
    bind(h.FindChild<eng::Button>(body, "Btn_Help"), Help);
    bind(h.FindChild<eng::Button>(body, "Btn_BuyGem"), BuyGem);
    // The three panels and the body each have a "Btn_Help", so the panel ones are looked up inside
    // their panel to get the right help type.
    bind(
        h.FindChild<eng::Button>(h.FindChild<eng::Widget>(body, "Pnl_TouchLevelBonus"), "Btn_Help"),
        TouchHelp);
    bind(h.FindChild<eng::Button>(h.FindChild<eng::Widget>(body, "Pnl_HeroLevelBonus"), "Btn_Help"),
         HeroHelp);
    bind(
        h.FindChild<eng::Button>(h.FindChild<eng::Widget>(body, "Pnl_StageLevelBonus"), "Btn_Help"),
        StageHelp);
    bind(rebirth, Rebirth);
    bind(super, SuperRebirth);
}

void BattleUILayer::PopupRebirth::Update() {
    UIRoot::Update();
    if (widget == nullptr) {
        return;
    }
    const Resource::Account* account = Data().resourceData.account.get();
    // UpdateIfChanged stores the new count in lastGems, which is why the text is built from that
    // field. A missing account counts as 0 gems.
    if (Helper().UpdateIfChanged(lastGems, account != nullptr ? account->cash : 0)) {
        UIHelper::SetText(gemLabel, Int(lastGems));
    }
    UpdateRebirthStone();
}

// Takes one preview and compares each part with the value last shown, so all five labels come from
// the same reading of the player state. Init calls it once for the first texts, then Update
// repeats it.
void BattleUILayer::PopupRebirth::UpdateRebirthStone() {
    const RebirthPreview p = RebirthPreview::FromGame();
    UIHelper& h = Helper();
    // Numbers start at 0, so a zero part still needs its first text
    if (h.UpdateIfChanged(lastTouchBonus, p.touchBonus) || touchLabel == nullptr ||
        touchLabel->getString().empty()) {
        UIHelper::SetText(touchLabel, p.touchBonus.getString());
    }
    if (h.UpdateIfChanged(lastHeroBonus, p.heroBonus) || heroLabel == nullptr ||
        heroLabel->getString().empty()) {
        UIHelper::SetText(heroLabel, p.heroBonus.getString());
    }
    // No check for an empty label is needed here or for the artifact percent, because both start
    // from -1 instead of 0.
    if (h.UpdateIfChanged(lastStageCoefficient, p.stageCoefficient)) {
        UIHelper::SetText(stageLabel, Int(p.stageCoefficient));
    }
    if (h.UpdateIfChanged(lastArtifactPercent, p.artifactPercent)) {
        UIHelper::SetText(artifactLabel, Percent("+%d%%", p.artifactPercent));
    }
    // total is more than a record of what the label shows: ButtonCallback copies it as the stones
    // of the rebirth, so it must be kept current even if the label is missing.
    if (h.UpdateIfChanged(total, p.total) || totalLabel == nullptr ||
        totalLabel->getString().empty()) {
        UIHelper::SetText(totalLabel, p.total.getString());
    }
}

// helpType is a ButtonType value passed as an int. TouchHelp, HeroHelp and StageHelp have the same
// numbers as Touch, Hero and Stage, so the cast holds only while the two enums stay aligned.
void BattleUILayer::PopupRebirth::CreateRebirthHelp(int helpType) {
    auto* help = new RebirthHelp();
    // The owner is set here because the help popup's Init does not set it; its Clear needs it to
    // leave the helps list.
    help->owner = this;
    help->Init(layer, static_cast<RebirthHelp::HelpType>(helpType));
    helps.push_back(help);
    if (widget != nullptr && help->widget != nullptr) {
        widget->addChild(help->widget, kHelpZ);
    }
}

// Removes the first match and returns at once, since erase makes the iterator unusable. A pointer
// that is not in the list is ignored.
void BattleUILayer::PopupRebirth::ForgetHelp(RebirthHelp* help) {
    for (auto it = helps.begin(); it != helps.end(); ++it) {
        if (*it == help) {
            helps.erase(it);
            return;
        }
    }
}

void BattleUILayer::PopupRebirth::PlayEffect(int rebirthType, Number stones) {
    Doc().PlayEffect(kSoundRebirth);
    eng::Widget* anchor = rebirthType == kSuperRebirth ? effectPos2 : effectPos1;
    // The animation can outlast the popup. The token expires when the popup is destroyed, so the
    // end handler tests it before it touches any member.
    std::weak_ptr<char> alive = alive_;
    auto* effect =
        AnimationObject::createWithIndex(kRebirthEffect, [this, alive, rebirthType, stones]() {
            if (!alive.expired()) {
                EndEffect(rebirthType, stones);
            }
        });
    if (anchor != nullptr) {
        anchor->addChild(effect);
    } else if (widget != nullptr) {
        widget->addChild(effect);
    } else {
        // With neither an anchor nor a layout to carry the effect, the flow goes straight to its
        // end, so the result still opens and input is enabled.
        EndEffect(rebirthType, stones);
    }
}

void BattleUILayer::PopupRebirth::EndEffect(int rebirthType, Number stones) {
    // The layer pointer is copied before Close, and the rest uses only this copy and the
    // parameters, so nothing after Close reads the closing popup.
    BattleUILayer* battle = owner;
    Close(CloseActionType::Fade);
    if (battle != nullptr) {
        battle->CreatePopupRebirthResult(rebirthType, stones);
        battle->SetTouchEnabled(true);
    }
}

void BattleUILayer::PopupRebirth::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                                 ButtonType type) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    BattleUILayer* battle = owner;
    switch (type) {
        case TouchHelp:
        case HeroHelp:
        case StageHelp:
            // The three help types are passed on as they are; CreateRebirthHelp turns the number
            // into the help popup's own type.
            CreateRebirthHelp(type);
            Doc().PlayEffect(kSoundButton);
            break;
        case Help:
            if (battle != nullptr) {
                battle->CreatePopupHelp(kRebirthHelpText);
            }
            Doc().PlayEffect(kSoundButton);
            break;
        case BuyGem:
            if (battle != nullptr) {
                battle->OpenMenuShop(kGemShop);
            }
            Close(CloseActionType::Fade);
            Doc().PlayEffect(kSoundButton);
            break;
        case SuperRebirth: {
            Doc().PlayEffect(kSoundButton);
            const Resource::Account* account = Data().resourceData.account.get();
            const int gems = account != nullptr ? account->cash : 0;
            // Having exactly the price is enough: at a price of 100, 99 gems lead to the shortage
            // popup and 100 to the confirmation. On a shortage this popup closes; otherwise it
            // stays open, because the effect later plays on it.
            if (gems < Data().levelData.super_rebirth_price) {
                if (battle != nullptr) {
                    battle->CreatePopupCashShort();
                }
                Close(CloseActionType::Fade);
                break;
            }
            if (battle != nullptr) {
                // A copy is taken because Update goes on rewriting total from the player state
                // while the confirmation is open and the rebirth is being carried out.
                const Number kept = total;
                std::weak_ptr<char> alive = alive_;
                // This handler only starts the effect. The rebirth itself is requested by
                // PopupSuperRebirth when its Ok button is pressed, unlike the normal kind, which
                // requests it from the dialog handler below.
                battle->CreatePopupSuperRebirthConfirm(kept, [this, alive, kept]() {
                    if (!alive.expired()) {
                        PlayEffect(kSuperRebirth, kept);
                    }
                });
            }
            break;
        }
        case Rebirth: {
            Doc().PlayEffect(kSoundButton);
            if (battle == nullptr) {
                break;
            }
            const Number kept = total;
            std::weak_ptr<char> alive = alive_;
            // Nothing is requested until the dialog is confirmed. The token is tested twice, once
            // when the dialog is answered and once when AccountRebirth calls back, because the
            // popup may be gone by either moment.
            battle->CreatePopup(
                UIPopupCommon::OkCancel, Doc().getDataDialogString("RebirthConfirm"),
                [this, alive, battle, kept](eng::Widget*, eng::TouchEventType) {
                    if (alive.expired()) {
                        return;
                    }
                    battle->AccountRebirth(kNormalRebirth, [this, alive, kept]() {
                        if (!alive.expired()) {
                            PlayEffect(kNormalRebirth, kept);
                        }
                    });
                },
                nullptr);
            break;
        }
        case Exit:
            if (battle != nullptr) {
                battle->ClosePopup(this);
            }
            Close(CloseActionType::Fade);
            Doc().PlayEffect(kSoundButton);
            break;
    }
}

void BattleUILayer::PopupRebirth::Clear() {
    // The list is emptied into a local one and the owners are cut before the help popups are
    // cleared. Otherwise each would call ForgetHelp and erase from the list while the loop walks
    // it.
    std::vector<RebirthHelp*> open;
    open.swap(helps);
    for (RebirthHelp* help : open) {
        help->owner = nullptr;
        help->Clear();
    }
    // The base teardown comes last because the help layouts are children of this popup's widget
    // and must be cleared while it still exists.
    BattlePopupRoot::Clear();
}

// ---- RebirthHelp ----

void BattleUILayer::PopupRebirth::RebirthHelp::Init(UILayer* uiLayer, HelpType type) {
    helpType = type;
    static const char* const kLayouts[] = {"Popup_Rebirth_Help_A", "Popup_Rebirth_Help_B",
                                           "Popup_Rebirth_Help_C"};
    // A type outside 0 to 2 falls back to the stage layout, which keeps the array index in range.
    // The final else below treats such a type the same way, so layout and texts agree.
    const int which = type >= Touch && type <= Stage ? type : Stage;
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName(kLayouts[which], true));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    eng::Widget* body = Body(this);
    // The figures are read once on opening. This class has no Update of its own, so they stay as
    // they were while the preview behind goes on changing.
    const RebirthPreview p = RebirthPreview::FromGame();
    // Multiplies the two parts the same way Compute does, so the total here equals the bonus in
    // the preview: 15 and 2 show 30.
    auto values = [&](Number basic, Number coefficient) {
        SetPanelText(body, "Pnl_Basic_Value", "Txt_Exp1", basic.getString());
        SetPanelText(body, "Pnl_Coefficient_Value", "Txt_Exp1", coefficient.getString());
        SetPanelText(body, "Pnl_Total_Value", "Txt_Exp1", (basic * coefficient).getString());
    };
    if (type == Touch) {
        values(Number(p.touchBasic), Number(p.touchCoefficient));
        h.SetChildText(body, "Txt_Exp1", UiText("TouchBonus"));
        auto* basic = h.FindChild<eng::Widget>(body, "Pnl_Basic");
        h.SetChildText(basic, "Txt_Basic", UiText("Basic"));
        h.SetChildText(basic, "Txt_Exp1", UiText("TouchBonusBasicExp1"));
        h.SetChildText(basic, "Txt_Exp3", UiText("TouchBonusBasicExp2"));
        auto* coefficient = h.FindChild<eng::Widget>(body, "Pnl_Coefficient");
        h.SetChildText(coefficient, "Txt_Basic", UiText("Coefficient"));
        h.SetChildText(coefficient, "Txt_Exp1", UiText("TouchBonusCoefficientExp1"));
        h.SetChildText(coefficient, "Txt_Exp3", UiText("TouchBonusCoefficientExp2"));
        h.SetChildText(body, "Txt_Exp2", UiText("CurrentTouchBonus"));
    } else if (type == Hero) {
        values(p.heroBasic, p.heroCoefficient);
        auto* a = h.FindChild<eng::Widget>(body, "Pnl_A");
        auto* b = h.FindChild<eng::Widget>(body, "Pnl_B");
        auto* c = h.FindChild<eng::Widget>(body, "Pnl_C");
        // The three panels show the factors of the hero product: 20 heroes, stage score 50 and
        // grade score 37 multiply to the 37000 from which basic and coefficient are cut.
        h.SetChildText(a, "Txt_HeroHoldSum_Value", Int(p.heroCount));
        h.SetChildText(b, "Txt_HeroHoldSum_Value", Int(p.stageScore));
        h.SetChildText(c, "Txt_HeroGradeSum", Int(p.gradeSum));
        // Compute keeps only the grade sum, so its grade term is worked out again here. A change
        // to 30 or 34 must be made in both places.
        h.SetChildText(c, "Txt_HeroHoldSum_Value", Int(p.gradeSum / 30 + 34));
        h.SetChildText(body, "Txt_Exp1", UiText("HeroBonus"));
        auto* basic = h.FindChild<eng::Widget>(body, "Pnl_Basic");
        h.SetChildText(basic, "Txt_Basic", UiText("Basic"));
        h.SetChildText(basic, "Txt_Exp1", UiText("HeroBonusBasicExp1"));
        h.SetChildText(basic, "Txt_Exp3", UiText("HeroBonusBasicExp2"));
        auto* coefficient = h.FindChild<eng::Widget>(body, "Pnl_Coefficient");
        h.SetChildText(coefficient, "Txt_Basic", UiText("Coefficient"));
        h.SetChildText(coefficient, "Txt_Exp1", UiText("HeroBonusCoefficientExp1"));
        h.SetChildText(coefficient, "Txt_Exp4", UiText("HeroBonusCoefficientExp2"));
        h.SetChildText(coefficient, "Txt_Exp3", UiText("HeroBonusCoefficientExp3"));
        SetPanelText(body, "Pnl_Total_Value", "Txt_Exp2", UiText("CurrentHeroBonus"));
        h.SetChildText(a, "Txt_Exp", UiText("HeroHoldScore"));
        h.SetChildText(a, "Txt_Exp2", UiText("HeroHoldScoreExp"));
        h.SetChildText(b, "Txt_Exp", UiText("StageScore"));
        h.SetChildText(b, "Txt_Exp2", UiText("StageScoreExp"));
        h.SetChildText(c, "Txt_Exp1", UiText("HeroGradeScore"));
        h.SetChildText(c, "Txt_Exp2", UiText("HeroGradeScoreExp"));
        h.SetChildText(c, "Txt_Exp3", UiText("HeroGradeSum"));
    } else {
        h.SetChildText(body, "Txt_Help", UiText("StageBonus"));
    }
    OpenAction(OpenActionType::Bounce);
    Doc().PlayEffect(kSoundPopupOpen);
    OnTap(h.FindChild<eng::Button>(body, "Btn_Exit"),
          [this](eng::Widget* sender, eng::TouchEventType event) {
              ButtonCallback(sender, event, 0);
          });
}

void BattleUILayer::PopupRebirth::RebirthHelp::ButtonCallback(eng::Widget* sender,
                                                              eng::TouchEventType event, int) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    Close(CloseActionType::Fade);
    Doc().PlayEffect(kSoundButton);
}

// Covers a help popup that closes by itself: it leaves the parent's list so the parent does not
// clear it again later. When the parent is the one closing, owner is already null and this step is
// skipped.
void BattleUILayer::PopupRebirth::RebirthHelp::Clear() {
    if (owner != nullptr) {
        owner->ForgetHelp(this);
        owner = nullptr;
    }
    UIPopupRoot::Clear();
}

// ---- RebirthResult ----

void BattleUILayer::PopupRebirth::RebirthResult::Init(UILayer* uiLayer, int rebirthType,
                                                      Number stones) {
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName("Popup_Rebirth_Result", true));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    eng::Widget* body = Body(this);
    h.SetChildText(body, "Txt_Evo_Suc", UiText("RebirthComplete"));
    SetPanelText(body, "Pnl_RebirthInfo", "Txt_Exp2", UiText("FinalScalp"));
    h.SetChildText(body, "Txt_ArtifactIncrease", UiText("ArtifactBonus"));
    h.SetChildText(body, "Txt_CashIncrease", UiText("SuperRebirthBonus"));
    auto* ok = h.FindChild<eng::Button>(body, "Btn_Ok");
    h.SetChildText(ok, "Txt_Ok", UiText("Confirm"));
    stonesLabel = PanelLabel(body, "Pnl_FinalRebirthScalp", "Txt_Value");
    superLabel = h.FindChild<eng::BitmapText>(body, "Txt_CashIncrease_Value");
    artifactLabel = h.FindChild<eng::BitmapText>(body, "Txt_ArtifactIncrease_Value");
    // The stones arrive without the super ratio, so it is applied here. With a ratio of 3, 100
    // stones are shown as 300 and the bonus as (3 - 1) * 100 = 200%, the part above a normal
    // rebirth.
    if (rebirthType == kSuperRebirth) {
        const int ratio = SuperRebirthRatioShown();
        UIHelper::SetText(stonesLabel, (stones * static_cast<float>(ratio)).getString());
        UIHelper::SetText(
            superLabel,
            Percent("%d%%", static_cast<int>((static_cast<float>(ratio) - 1.0f) * 100.0f)));
    } else {
        UIHelper::SetText(stonesLabel, stones.getString());
        UIHelper::SetText(superLabel, "0%");
    }
    // For information only: the stones already include the artifact percent from Compute. It is
    // read now, not carried along with the stones.
    UIHelper::SetText(artifactLabel, Percent("%d%%", Data().statData.rebirthStonePercent));
    OpenAction(OpenActionType::Bounce);
    Doc().PlayEffect(kSoundResult);
    eng::LayoutAnimator::play(widget, kResultAnimation);
    OnTap(ok, [this](eng::Widget* sender, eng::TouchEventType event) {
        ButtonCallback(sender, event, 0);
    });
}

void BattleUILayer::PopupRebirth::RebirthResult::ButtonCallback(eng::Widget* sender,
                                                                eng::TouchEventType event, int) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    Close(CloseActionType::Fade);
    Doc().PlayEffect(kSoundButton);
}

void BattleUILayer::PopupRebirth::RebirthResult::Clear() {
    // The animation is stopped while the widget still exists, so before the base teardown. The
    // widget is null when the layout did not load, and then nothing was started.
    if (widget != nullptr) {
        eng::LayoutAnimator::stop(widget, kResultAnimation);
    }
    UIPopupRoot::Clear();
}

// ---- PopupSuperRebirth ----

void BattleUILayer::PopupSuperRebirth::Init(UILayer* uiLayer, Number stones, Callback done) {
    owner = dynamic_cast<BattleUILayer*>(uiLayer);
    // Stored before the layout is loaded; it is handed on when Ok is pressed and is not called by
    // this popup itself.
    callback = std::move(done);
    UIPopupRoot::Init(uiLayer, nullptr,
                      Helper().getUIFileName("Popup_Rebirth_Confirm_Super", true));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    eng::Widget* body = Body(this);
    auto* buttons = h.FindChild<eng::Widget>(body, "Panel_Ok_Or_Cancel");
    okButton = h.FindChild<eng::Button>(buttons, "Btn_Ok");
    cancelButton = h.FindChild<eng::Button>(buttons, "Btn_Cancel");
    h.SetChildText(body, "Txt_Gold_Caps_Up", UiText("Notifications"));
    h.SetChildText(body, "Txt_Exp0", UiText("SuperRebirthPopupExp"));
    h.SetChildText(body, "Txt_Exp2", UiText("SuperRebirthGetScalpValue"));
    h.SetChildText(cancelButton, "Btn_Cancel", UiText("Cancel"));
    h.SetChildText(okButton, "Txt_Ok", UiText("Confirm"));
    valueLabel = h.FindChild<eng::BitmapText>(body, "Txt_Value");
    // Shows the preview total times the whole ratio, so 378 stones at a ratio of 3 read 1134. The
    // callback's stones are not changed by this; RebirthResult multiplies them again for its own
    // label.
    UIHelper::SetText(valueLabel,
                      (stones * static_cast<float>(SuperRebirthRatioShown())).getString());
    SetPanelText(okButton, "Pnl_Gem", "Txt_Upgrade_Price",
                 Int(Data().levelData.super_rebirth_price));
    OpenAction(OpenActionType::Bounce);
    Doc().PlayEffect(kSoundPopupOpen);
    OnTap(okButton, [this](eng::Widget* sender, eng::TouchEventType event) {
        ButtonCallback(sender, event, Ok);
    });
    OnTap(cancelButton, [this](eng::Widget* sender, eng::TouchEventType event) {
        ButtonCallback(sender, event, Cancel);
    });
}

void BattleUILayer::PopupSuperRebirth::ButtonCallback(eng::Widget* sender,
                                                      eng::TouchEventType event, ButtonType type) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    BattleUILayer* battle = owner;
    // Owner and callback are copied before Close, so the steps after it do not depend on the
    // members of the closing popup.
    Callback done = callback;
    Close(CloseActionType::Fade);
    if (battle != nullptr) {
        // The flag is released for both buttons, and before the rebirth is requested, so it is not
        // held while that runs.
        battle->SetPopupChecker(kFlag, false);
    }
    Doc().PlayEffect(kSoundButton);
    // Cancel drops the callback without calling it: no rebirth is requested, no effect plays, and
    // the preview popup is left as it was.
    if (type == Ok && battle != nullptr) {
        battle->AccountRebirth(kSuperRebirth, done);
    }
}
