/*
 * Ties each interface part to one retained widget tree and hangs those trees on the root widget of
 * a layer. A part gets its layer and parent first and its widget last, through the chained Init
 * forms. TakeWidget is the one place where a part's widget reference changes hands, so retain and
 * release stay balanced through loading, row adoption, Clear() and destruction. Popups add a state
 * that their panel animations move along, and a closing animation ends by calling Clear(), which
 * releases the part itself. Callers must therefore treat a part as gone once it is cleared.
 */
#include "ui/ui_root.h"

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/layout_animation.h"
#include "engine/layout_loader.h"
#include "ui/ui_helper.h"

// ---- UIRoot ----

UIRoot::UIRoot() = default;

UIRoot::~UIRoot() {
    // A part destroyed without Clear() (its owner went first) still lets go
    // of its widget.
    TakeWidget(nullptr);
}

void UIRoot::Init(UILayer* layer) {
    // A null layer leaves the current layer and root as they were.
    if (layer != nullptr) {
        SetLayer(layer);
    }
}

void UIRoot::Init(UILayer* layer, UIRoot* parent) {
    // The qualified call bypasses virtual dispatch, so a derived override of the shorter form does
    // not run from here.
    UIRoot::Init(layer);
    this->parent = parent;
}

void UIRoot::Init(UILayer* layer, UIRoot* parent, std::string layout) {
    UIRoot::Init(layer, parent);
    // The loaded tree is autoreleased, so it has to be retained here to outlive the current frame.
    // A failed load leaves the part with a null widget, which the other methods check for.
    TakeWidget(getWidget(layout));
}

void UIRoot::OnEnter() {}

void UIRoot::Update() {
    if (!entered) {
        // Set before the hook runs, so an Update() made from inside OnEnter() cannot enter a
        // second time.
        entered = true;
        OnEnter();
    }
}

void UIRoot::Clear() {
    if (widget != nullptr) {
        eng::LayoutAnimator::removeAll(widget);
        // Nothing of the tree may call back into this part once it is gone:
        // its actions and schedules stop now, and the hidden tree takes no
        // touch before it leaves at the next action step.
        widget->cleanup();
        widget->setEnabled(false);
        // Has to come after cleanup(), which would otherwise drop this action with the rest.
        widget->runAction(eng::RemoveSelf::create());
        TakeWidget(nullptr);
    }
    layer = nullptr;
    layerRoot = nullptr;
    parent = nullptr;
    // Stays last: it can destroy this object, so no member may be touched after it.
    release();
}

// Links the widget trees only: the added part keeps the layer and parent its own Init gave it,
// unlike UILayer::addChild, which also sets the layer.
void UIRoot::addChild(UIRoot* part) {
    if (widget != nullptr && part != nullptr && part->widget != nullptr) {
        widget->addChild(part->widget);
    }
}

void UIRoot::addChild(UIRoot* part, int z) {
    if (widget != nullptr && part != nullptr && part->widget != nullptr) {
        widget->addChild(part->widget, z);
    }
}

void UIRoot::setEnabled(bool enabled) {
    if (widget != nullptr) {
        widget->setEnabled(enabled);
    }
}

bool UIRoot::isEnabled() const {
    return widget != nullptr && widget->isEnabled();
}

void UIRoot::SetLayer(UILayer* layer) {
    this->layer = layer;
    // The root is read once, here, so a layer needs its own Init before parts are given to it.
    layerRoot = layer != nullptr ? layer->getRootWidget() : nullptr;
}

eng::Widget* UIRoot::getWidget(std::string file) {
    return eng::LayoutLoader::load(file);
}

void UIRoot::TakeWidget(eng::Widget* w) {
    // Also covers null on null, so a repeated release of the widget does nothing.
    if (w == widget) {
        return;
    }
    if (w != nullptr) {
        w->retain();
    }
    if (widget != nullptr) {
        widget->release();
    }
    widget = w;
}

// ---- UIPopupRoot ----

void UIPopupRoot::Init(UILayer* layer, UIRoot* parent, std::string layout) {
    UIRoot::Init(layer, parent, std::move(layout));
    if (widget == nullptr) {
        return;
    }
    // A layout without "Main" still gives a working popup: the miss is reported, and opening and
    // closing then skip their animation.
    panel = UIHelper::getInstance()->FindChild<eng::Widget>(widget, "Main");
    if (panel != nullptr) {
        panel->setLocalZOrder(0);
    }
    state = State::Open;
    blocker = eng::Layout::create();
    blocker->setName("Blocker");
    blocker->setContentSize(eng::Size(kBlockerWidth, kBlockerHeight));
    blocker->setTouchEnabled(false);
    // Above the panel's z of 0, so once its touch is on it receives touches ahead of the panel's
    // contents.
    widget->addChild(blocker, 1);
}

// The panel and blocker are unretained pointers into the widget tree. They are forgotten before
// the base call because that call may destroy the popup.
void UIPopupRoot::Clear() {
    state = State::Close;
    layerRoot = nullptr;
    panel = nullptr;
    blocker = nullptr;
    UIRoot::Clear();
}

void UIPopupRoot::OpenAction(OpenActionType kind) {
    if (kind != OpenActionType::Scale && kind != OpenActionType::Bounce &&
        kind != OpenActionType::Slide) {
        return;
    }
    if (panel == nullptr) {
        // Nothing to move: the popup is open at once.
        state = State::Open;
        return;
    }
    state = State::Opening;
    eng::TimedAction* move = nullptr;
    switch (kind) {
        case OpenActionType::Scale:
            panel->setScale(0.0f);
            move = eng::EaseQuarticIn::create(eng::ScaleTo::create(0.15f, 1.0f));
            break;
        case OpenActionType::Bounce:
            panel->setScale(0.9f);
            move = eng::EaseBackOut::create(eng::ScaleTo::create(0.3f, 1.0f));
            break;
        case OpenActionType::Slide: {
            float height = widget != nullptr ? widget->getContentSize().height : 0.0f;
            // The panel starts one height above its layout position and the relative move brings
            // it back: with y 100 and height 720 it starts at 820 and ends at 100.
            panel->setPositionY(panel->getPositionY() + height);
            move = eng::MoveBy::create(0.1f, eng::Vec2(0.0f, -height));
            break;
        }
    }
    // The action lives on the panel, so it dies with the popup's tree.
    panel->runAction(
        eng::Sequence::create({move, eng::CallFunction::create([this] { state = State::Open; })}));
}

// With None, or without a panel for the animated kinds, the popup is already gone when this
// returns. Otherwise it lives until the animation's last step.
void UIPopupRoot::Close(CloseActionType kind) {
    if (widget == nullptr) {
        return;
    }
    if (state != State::Open && panel != nullptr) {
        // Also removes the pending callback that would set the state back to Open in the middle of
        // closing. The panel closes from wherever the opening had brought it.
        panel->stopAllActions();
    }
    if (blocker != nullptr) {
        blocker->setTouchEnabled(true);
    }
    if (kind == CloseActionType::None ||
        (panel == nullptr && (kind == CloseActionType::Scale || kind == CloseActionType::Fade ||
                              kind == CloseActionType::Slide))) {
        // Without a panel there is nothing to animate: the popup goes at once
        // rather than staying blocked for ever.
        state = State::Close;
        Clear();
        return;
    }
    eng::TimedAction* move = nullptr;
    switch (kind) {
        case CloseActionType::Scale:
            move = eng::EaseQuarticIn::create(eng::ScaleTo::create(0.15f, 0.0f));
            break;
        case CloseActionType::Fade:
            // Fades every node of the panel on its own, for the same 0.3 s as the sequence below,
            // so the fades are not cut short by Clear().
            UIHelper::getInstance()->Recursive(panel, [](eng::Node* node) { FadeOut(node, 0.3f); });
            move = eng::Spawn::create({eng::EaseBackOut::create(eng::ScaleTo::create(0.3f, 0.9f)),
                                       eng::FadeOut::create(0.3f)});
            break;
        case CloseActionType::Slide:
            move = eng::MoveBy::create(0.1f, eng::Vec2(0.0f, widget->getContentSize().height));
            break;
        default:
            return;  // blocked and open
    }
    state = State::Closing;
    // Clear() is virtual, so a derived popup's teardown runs here too. The action sits on the
    // panel, so it cannot fire after the tree has been cleaned up.
    panel->runAction(eng::Sequence::create({move, eng::CallFunction::create([this] { Clear(); })}));
}

void UIPopupRoot::FadeOut(eng::Node* node, float seconds) {
    if (node != nullptr) {
        node->runAction(eng::FadeOut::create(seconds));
    }
}

// ---- UIListRoot ----

void UIListRoot::Init(UILayer* layer, UIRoot* parent, eng::Widget* row) {
    // Tested before the base Init, so a null row leaves the layer and parent untouched as well.
    if (row == nullptr) {
        return;
    }
    UIRoot::Init(layer, parent);
    TakeWidget(row);
}

// ---- UILayer ----

UILayer::~UILayer() {
    if (rootWidget != nullptr) {
        rootWidget->release();
        rootWidget = nullptr;
    }
}

bool UILayer::Init(const std::string& layoutFile, int z) {
    // Loaded before the old root is dropped. On failure the old root still goes, replaced by the
    // empty one from Init(z).
    eng::Widget* root = eng::LayoutLoader::load(layoutFile);
    bool loaded = root != nullptr;
    if (!loaded) {
        Init(z);
        return false;
    }
    if (rootWidget != nullptr) {
        rootWidget->removeFromParent();
        rootWidget->release();
    }
    rootWidget = root;
    rootWidget->retain();
    eng::Layer::addChild(rootWidget, z);
    return true;
}

void UILayer::Init(int z) {
    if (rootWidget != nullptr) {
        rootWidget->removeFromParent();
        rootWidget->release();
    }
    eng::Layout* root = eng::Layout::create();
    root->setContentSize(eng::Director::Instance().getDesignSize());
    rootWidget = root;
    rootWidget->retain();
    eng::Layer::addChild(rootWidget, z);
}

void UILayer::addChild(UIRoot* part) {
    if (part == nullptr) {
        return;
    }
    if (rootWidget != nullptr && part->widget != nullptr) {
        rootWidget->addChild(part->widget);
    }
    // Runs even when no widget could be attached, and hands the part this layer's current root.
    part->SetLayer(this);
}

void UILayer::addChild(UIRoot* part, int z) {
    if (part == nullptr) {
        return;
    }
    if (rootWidget != nullptr && part->widget != nullptr) {
        rootWidget->addChild(part->widget, z);
    }
    part->SetLayer(this);
}

void UILayer::onExit() {
    // Only the layout animations are removed here; the root widget stays retained until the
    // destructor or another Init.
    eng::Layer::onExit();
    if (rootWidget != nullptr) {
        eng::LayoutAnimator::removeAll(rootWidget);
    }
}
