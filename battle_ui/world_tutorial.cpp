/*
 * Introduces the world map in two stages: an announcement whose button asks the battle layer to
 * create the guide, then the guide itself. The guide keeps touch handling apart from display: a
 * tap only advances step, and the next Update compares it with shownStep and swaps the panels.
 * Init must run first, since it finds the panels, hides them and opens the world map underneath.
 * After the last step, Update hands control back to the battle layer, which destroys the guide.
 */
#include "battle_ui/world_tutorial.h"

#include <string>

#include "app/document.h"
#include "battle_ui/screen_access.h"
#include "engine/actions.h"
#include "engine/layout_animation.h"
#include "play/animation_object.h"
#include "ui/ui_helper.h"

using namespace screen;

namespace {

constexpr int kFirstPanel = 3;

}  // namespace

// ---- PopupTutorialWorld ----

void BattleUILayer::PopupTutorialWorld::Init(UILayer* uiLayer) {
    UIPopupRoot::Init(uiLayer, nullptr, Helper().getUIFileName("ChulJung0"));
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    // Texts and button are looked up under the popup's panel, or under the whole layout when it
    // has none.
    eng::Widget* body = panel != nullptr ? panel : widget;
    h.SetChildText(body, "Txt_Get", UiText("Unlocked"));
    h.SetChildText(body, "Txt_Get_0", UiText("UnlockedChulJung"));
    confirm = h.FindChild<eng::Button>(body, "Btn_Confirm");
    h.SetChildText(confirm, "Txt_Confirm", UiText("Shortcuts"));
    OpenAction(OpenActionType::Bounce);
    Doc().PlayEffect(kSoundOpen);
    eng::LayoutAnimator::play(widget, "Animation0");
    if (confirm != nullptr) {
        confirm->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, 0);
        });
    }
}

void BattleUILayer::PopupTutorialWorld::ButtonCallback(eng::Widget* sender,
                                                       eng::TouchEventType event, int) {
    // Close below starts a fade, so the popup can still be tapped for a while; the state check
    // keeps such a tap from creating a second guide.
    if (!UIHelper::IsTap(sender, event) || state == State::Close || state == State::Closing) {
        return;
    }
    // On a layer of another type the cast gives null: no guide starts, but the popup still closes.
    if (auto* battle = dynamic_cast<BattleUILayer*>(layer)) {
        battle->CreateTutoWorld();
    }
    eng::LayoutAnimator::stopAll(widget);
    Close(CloseActionType::Fade);
    Doc().PlayEffect(kSoundButton);
}

// ---- TutorialWorld ----

void BattleUILayer::TutorialWorld::Init(UILayer* uiLayer) {
    UIRoot::Init(uiLayer, nullptr, Helper().getUIFileName("UI_Position_ChulJung"));
    // Differs from step on purpose, so the first Update shows panel 0 without waiting for a tap.
    shownStep = -1;
    step = 0;
    if (widget == nullptr) {
        return;
    }
    UIHelper& h = Helper();
    for (int i = 0; i < kSteps; ++i) {
        // Layout names count from 3: i = 0 finds Touchable_ChulJung3 and i = 1 finds
        // Touchable_ChulJung4.
        const std::string n = std::to_string(kFirstPanel + i);
        panels[i] = h.FindChild<eng::Widget>(widget, "Touchable_ChulJung" + n);
        indicators[i] = panels[i] != nullptr
                            ? h.FindChild<eng::Widget>(panels[i], "Pos_Indicate_ChulJung" + n)
                            : nullptr;
        if (panels[i] != nullptr) {
            panels[i]->setVisible(false);
            panels[i]->setEnabled(false);
        }
    }
    blockPanel = h.FindChild<eng::Widget>(widget, "Untouchable");
    if (blockPanel != nullptr) {
        blockPanel->setVisible(true);
        blockPanel->setEnabled(true);
        blockPanel->setTouchEnabled(true);
    }
    if (panels[0] != nullptr) {
        h.SetChildText(h.FindChild<eng::Widget>(panels[0], "Textbox"), "Text",
                       UiText("SelectChulJung"));
    }
    if (panels[1] != nullptr) {
        eng::Widget* popup = h.FindChild<eng::Widget>(panels[1], "Popup");
        eng::Widget* explain = h.FindChild<eng::Widget>(popup, "Explain_Img");
        h.SetChildText(h.FindChild<eng::Widget>(explain, "Textbox"), "Text",
                       UiText("Tuto_ChulJungOpen"));
        h.SetChildText(h.FindChild<eng::Widget>(popup, "Btn_Confirm"), "Txt_Confirm",
                       UiText("Confirm"));
    }
    for (eng::Widget* panel : panels) {
        if (panel != nullptr) {
            panel->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
                ButtonCallback(sender, event, 0);
            });
        }
    }
    if (auto* battle = dynamic_cast<BattleUILayer*>(uiLayer)) {
        battle->OpenMenuWorldMap();
    }
    // Reached only when the layout loaded; after the early return above, the flag stays unset.
    Doc().SetTutoWorldLocalSave();
}

// Acts once per change of step. With step/shownStep at 0/-1 it shows panel 0, at 0/0 it returns,
// at 1/0 it swaps to panel 1, and at 2/1 it ends the guide.
void BattleUILayer::TutorialWorld::Update() {
    UIRoot::Update();
    if (widget == nullptr || step == shownStep) {
        return;
    }
    // Recorded before the work, because the ending branch frees this object and no field may be
    // written afterwards.
    shownStep = step;
    if (step < kSteps) {
        if (step == 1 && panels[0] != nullptr) {
            panels[0]->setVisible(false);
            panels[0]->setEnabled(false);
            if (indicators[0] != nullptr) {
                indicators[0]->removeAllChildren();
            }
        }
        eng::Widget* panel = panels[step];
        if (panel != nullptr) {
            panel->setVisible(true);
            panel->setEnabled(true);
            if (indicators[step] != nullptr) {
                indicators[step]->addChild(AnimationObject::createWithIndex(kIndicator));
            }
            // The panel's name doubles as the animation's name, so the two must be renamed
            // together in the layout.
            eng::LayoutAnimator::play(widget, panel->getName());
        }
        return;
    }
    if (panels[1] != nullptr) {
        panels[1]->setVisible(false);
        panels[1]->setEnabled(false);
        if (indicators[1] != nullptr) {
            indicators[1]->removeAllChildren();
        }
    }
    auto* battle = dynamic_cast<BattleUILayer*>(layer);
    if (battle != nullptr) {
        battle->SetPopupChecker(PopupCheckerSlot::TutorialNotice, false);
        battle->TutorialWorldEnd();  // frees this guide: nothing after
    }
}

void BattleUILayer::TutorialWorld::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                                  int) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    // Only counts the tap; hiding this panel and showing the next is left to Update.
    ++step;
    sender->setBright(false);
    widget->runAction(
        eng::Sequence::create({eng::Delay::create(kTouchGuardSeconds),
                               eng::CallFunction::create([sender] { sender->setBright(true); })}));
}
