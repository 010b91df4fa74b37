/*
 * Makes empty popups and parts from plain engine widgets, with no layout file, so the battle layer
 * can open, update, press and drop them. A popup's Init builds the tree and routes its one button
 * to ButtonCallback, which logs the press and may close the popup. Clear reports to the layer
 * first, then runs the registry teardown.
 */
#include "battle_ui/battle_ui_parts.h"

#include <utility>

#include "app/document.h"
#include "core/game_data.h"
#include "ui/ui_helper.h"

namespace {

constexpr float kStandInSize = 100.0f;

// An empty popup tree: the named root, its "Main" panel and the one button.
eng::Widget* EmptyPopupWidget(const std::string& name, eng::Button** button) {
    eng::Layout* root = eng::Layout::create();
    root->setName(name);
    eng::Layout* main = eng::Layout::create();
    main->setName("Main");
    main->setContentSize(eng::Size(kStandInSize, kStandInSize));
    root->addChild(main);
    eng::Button* only = eng::Button::create();
    only->setName("Btn_0");
    // The button is 100 wide and 50 high, placed at (50, 50) of the 100 by 100 "Main" panel.
    only->setContentSize(eng::Size(kStandInSize, kStandInSize / 2));
    only->setPosition(kStandInSize / 2, kStandInSize / 2);
    main->addChild(only);
    if (button != nullptr) {
        *button = only;
    }
    return root;
}

}  // namespace

// ---- StandInPopup ----

void BattleUILayer::StandInPopup::Init(UILayer* layer) {
    UIRoot::Init(layer, nullptr);
    owner = dynamic_cast<BattleUILayer*>(layer);
    TakeWidget(EmptyPopupWidget(name, &button));
    panel = UIHelper::getInstance()->FindChild<eng::Widget>(widget, "Main");
    // Set by hand because no open action runs here; ButtonCallback starts a close only from this
    // state.
    state = State::Open;
    // As every popup's: it swallows touches only while the popup closes.
    blocker = eng::Layout::create();
    blocker->setName("Blocker");
    blocker->setContentSize(eng::Size(kBlockerWidth, kBlockerHeight));
    blocker->setTouchEnabled(false);
    widget->addChild(blocker, 1);
    button->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
        ButtonCallback(sender, event, 0);
    });
}

void BattleUILayer::StandInPopup::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                                 int type) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    presses.push_back(type);
    if (closesOnButton && state == State::Open) {
        Close(CloseActionType::Scale);
        Document::getInstance()->PlayEffect(kSoundTab);
    }
}

void BattleUILayer::StandInPopup::Clear() {
    // The owner is dropped before the call, so a repeated Clear tells the layer once; a layer of
    // another type leaves it null and nothing is told.
    if (owner != nullptr) {
        BattleUILayer* battle = owner;
        owner = nullptr;
        battle->ForgetPart(this);
    }
    BattlePopupRoot::Clear();
}

// ---- StandInPart ----

void BattleUILayer::StandInPart::Init(UILayer* layer) {
    UIRoot::Init(layer);
    eng::Layout* root = eng::Layout::create();
    root->setName(name);
    TakeWidget(root);
}

void BattleUILayer::StandInPart::Update() {
    UIRoot::Update();
    ++updates;
}
