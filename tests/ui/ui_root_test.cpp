// The UI bases as a person at the screen meets them: popups opening and
// closing frame by frame, the closing-time blocker, the enter hook, parts
// given their layer later, and parts that go while something is pending.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/input.h"
#include "ui_fixture.h"

namespace {

// A popup on the common dialog's layout that tells when it is destroyed.
class TestPopup : public UIPopupRoot {
public:
    explicit TestPopup(bool* destroyed) : destroyed_(destroyed) {}
    ~TestPopup() override {
        if (destroyed_ != nullptr) {
            *destroyed_ = true;
        }
    }
    void Load(UILayer* layer) {
        Init(layer, nullptr, UIHelper::getInstance()->getUIFileName("Common_Popup", true));
        layer->addChild(this, 5);
    }

private:
    bool* destroyed_;
};

class UIRootTest : public uitest::UITest {
protected:
    TestPopup* OpenPopup() {
        auto* popup = new TestPopup(&destroyed);
        popup->Load(layer);
        return popup;
    }
    bool OnLayer(eng::Widget* w) {
        for (eng::Node* child : layer->getRootWidget()->getChildren()) {
            if (child == w) {
                return true;
            }
        }
        return false;
    }

    bool destroyed = false;
};

using State = UIPopupRoot::State;

TEST_F(UIRootTest, InitTakesTheMainPanelAndAnIdleBlocker) {
    TestPopup* popup = OpenPopup();
    ASSERT_NE(popup->panel, nullptr);
    EXPECT_EQ(popup->panel->getName(), "Main");
    EXPECT_EQ(popup->state, State::Open);
    ASSERT_NE(popup->blocker, nullptr);
    EXPECT_EQ(popup->blocker->getParent(), popup->widget);
    EXPECT_EQ(popup->blocker->getLocalZOrder(), 1);
    EXPECT_EQ(popup->blocker->getContentSize().width, 1280.0f);
    EXPECT_EQ(popup->blocker->getContentSize().height, 720.0f);
    EXPECT_FALSE(popup->blocker->isTouchEnabled());
    EXPECT_EQ(popup->layer, layer);
    EXPECT_EQ(popup->layerRoot, layer->getRootWidget());
    popup->Close(UIPopupRoot::CloseActionType::None);
    EXPECT_TRUE(destroyed);
}

TEST_F(UIRootTest, APopupStartsClosedAndHasNoPanelWithoutItsLayout) {
    UIPopupRoot* popup = new UIPopupRoot();
    EXPECT_EQ(popup->state, State::Close);
    EXPECT_EQ(popup->panel, nullptr);
    popup->Init(layer, nullptr, "UI/No_Such_Popup.ExportJson");
    EXPECT_EQ(popup->widget, nullptr);
    popup->Close(UIPopupRoot::CloseActionType::Fade);  // no widget: nothing
    EXPECT_EQ(popup->state, State::Close);
    popup->Clear();
}

// A layout without a "Main" body: the toast, no panel, and the popup opens
// and closes at once instead of staying blocked for ever.
TEST_F(UIRootTest, APopupWithoutABodyIsReportedAndNeverLocksTheScreen) {
    bool gone = false;
    auto* popup = new TestPopup(&gone);
    popup->Init(layer, nullptr, helper().getUIFileName("Loading", true));
    layer->addChild(popup, 5);
    EXPECT_EQ(MissingChildToasts(),
              std::vector<std::string>{"UI -- Child Not Found( Loading-Main )\n"});
    EXPECT_EQ(popup->panel, nullptr);
    EXPECT_EQ(popup->state, State::Open);
    popup->OpenAction(UIPopupRoot::OpenActionType::Bounce);
    EXPECT_EQ(popup->state, State::Open);
    popup->Close(UIPopupRoot::CloseActionType::Fade);
    EXPECT_TRUE(gone);
}

// Scale and bounce, frame by frame to the exact end scale.
TEST_F(UIRootTest, OpeningScalesThePanelFrameByFrameToExactlyOne) {
    struct Case {
        UIPopupRoot::OpenActionType kind;
        float startScale;
        int frames;        // 1/30 s frames until the animation has ended
        float afterFirst;  // the scale after the first frame
    };
    const double s = 1.70158;
    auto backOut = [s](double t) {
        t -= 1.0;
        return t * t * ((s + 1) * t + s) + 1.0;
    };
    const Case cases[] = {
        // 0.15 s: t = (1/30) / 0.15 after one frame, eased t^4.
        {UIPopupRoot::OpenActionType::Scale, 0.0f, 5, static_cast<float>(std::pow(2.0 / 9.0, 4))},
        // 0.3 s with a back ease-out from 0.9.
        {UIPopupRoot::OpenActionType::Bounce, 0.9f, 9,
         static_cast<float>(0.9 + 0.1 * backOut(1.0 / 9.0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        destroyed = false;
        TestPopup* popup = OpenPopup();
        popup->OpenAction(c.kind);
        EXPECT_EQ(popup->state, State::Opening);
        EXPECT_FLOAT_EQ(popup->panel->getScale(), c.startScale);
        Frames(1);
        EXPECT_NEAR(popup->panel->getScale(), c.afterFirst, 1e-5);
        float highest = popup->panel->getScale();
        for (int i = 1; i < c.frames - 1; ++i) {
            Frames(1);
            highest = std::max(highest, popup->panel->getScale());
            EXPECT_EQ(popup->state, State::Opening);
        }
        Frames(1);
        EXPECT_EQ(popup->panel->getScale(), 1.0f);
        EXPECT_EQ(popup->state, State::Open);
        if (c.kind == UIPopupRoot::OpenActionType::Bounce) {
            EXPECT_GT(highest, 1.0f);  // the back ease overshoots, then settles
        } else {
            EXPECT_LT(highest, 1.0f);
        }
        popup->Close(UIPopupRoot::CloseActionType::None);
        EXPECT_TRUE(destroyed);
    }
}

TEST_F(UIRootTest, SlideStartsOneWidgetHeightAboveAndEndsExactlyInPlace) {
    TestPopup* popup = OpenPopup();
    const float home = popup->panel->getPositionY();
    const float height = popup->widget->getContentSize().height;
    ASSERT_EQ(height, 720.0f);
    popup->OpenAction(UIPopupRoot::OpenActionType::Slide);
    EXPECT_EQ(popup->panel->getPositionY(), home + height);
    Frames(1);
    EXPECT_FLOAT_EQ(popup->panel->getPositionY(), home + height * 2 / 3);
    Frames(1);
    EXPECT_EQ(popup->state, State::Opening);
    Frames(1);  // 0.1 s
    EXPECT_EQ(popup->panel->getPositionY(), home);
    EXPECT_EQ(popup->state, State::Open);
    popup->Close(UIPopupRoot::CloseActionType::None);
}

TEST_F(UIRootTest, AnUnknownOpeningKindChangesNothing) {
    TestPopup* popup = OpenPopup();
    popup->OpenAction(static_cast<UIPopupRoot::OpenActionType>(7));
    EXPECT_EQ(popup->state, State::Open);
    EXPECT_EQ(popup->panel->getNumberOfRunningActions(), 0u);
    popup->Close(UIPopupRoot::CloseActionType::None);
}

// Each closing kind: its length, the panel's end value, then the popup is
// gone and its widget leaves the layer at the next action step.
TEST_F(UIRootTest, ClosingAnimatesThenDestroysThePopup) {
    struct Case {
        UIPopupRoot::CloseActionType kind;
        int frames;
    };
    const Case cases[] = {
        {UIPopupRoot::CloseActionType::Scale, 5},  // 0.15 s
        {UIPopupRoot::CloseActionType::Fade, 9},   // 0.3 s
        {UIPopupRoot::CloseActionType::Slide, 3},  // 0.1 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        destroyed = false;
        TestPopup* popup = OpenPopup();
        eng::Widget* widget = popup->widget;
        eng::Widget* panel = popup->panel;
        eng::Node* label = panel->getChildByName("Txt_Gold_Caps_Up");
        const float home = panel->getPositionY();
        widget->retain();  // to look at it after the popup went
        popup->Close(c.kind);
        EXPECT_EQ(popup->state, State::Closing);
        EXPECT_TRUE(popup->blocker->isTouchEnabled());
        Frames(c.frames - 1);
        EXPECT_FALSE(destroyed);
        EXPECT_EQ(popup->state, State::Closing);
        if (c.kind == UIPopupRoot::CloseActionType::Fade) {
            EXPECT_GT(label->getOpacity(), 0);
        }
        Frames(1);
        EXPECT_TRUE(destroyed);
        switch (c.kind) {
            case UIPopupRoot::CloseActionType::Scale:
                EXPECT_EQ(panel->getScale(), 0.0f);
                break;
            case UIPopupRoot::CloseActionType::Fade:
                EXPECT_EQ(panel->getScale(), 0.9f);
                EXPECT_EQ(panel->getOpacity(), 0);
                EXPECT_EQ(label->getOpacity(), 0);  // every node of the body fades
                break;
            default:
                EXPECT_EQ(panel->getPositionY(), home + 720.0f);
                break;
        }
        // Hidden at once, out of the tree at the next action step.
        EXPECT_FALSE(widget->isEnabled());
        EXPECT_TRUE(OnLayer(widget));
        Frames(1);
        EXPECT_FALSE(OnLayer(widget));
        widget->release();
    }
}

TEST_F(UIRootTest, CloseKindNoneDestroysInsideTheCall) {
    TestPopup* popup = OpenPopup();
    eng::Widget* widget = popup->widget;
    popup->Close(UIPopupRoot::CloseActionType::None);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(OnLayer(widget));  // it leaves in the engine's next action step
    Frames(1);
    EXPECT_FALSE(OnLayer(widget));
}

TEST_F(UIRootTest, AnUnknownClosingKindLeavesThePopupBlockedAndOpen) {
    TestPopup* popup = OpenPopup();
    popup->Close(static_cast<UIPopupRoot::CloseActionType>(9));
    EXPECT_EQ(popup->state, State::Open);
    EXPECT_TRUE(popup->blocker->isTouchEnabled());
    Frames(30);
    EXPECT_FALSE(destroyed);
    popup->Close(UIPopupRoot::CloseActionType::None);
    EXPECT_TRUE(destroyed);
}

TEST_F(UIRootTest, ClosingDuringTheOpeningStopsItAndShrinksFromWhereItIs) {
    TestPopup* popup = OpenPopup();
    popup->OpenAction(UIPopupRoot::OpenActionType::Bounce);
    Frames(3);
    const float reached = popup->panel->getScale();
    ASSERT_GT(reached, 0.9f);
    ASSERT_EQ(popup->state, State::Opening);
    popup->Close(UIPopupRoot::CloseActionType::Scale);
    EXPECT_EQ(popup->state, State::Closing);
    eng::Widget* panel = popup->panel;
    panel->retain();
    Frames(1);
    // The opening no longer pushes it up: one step of the quartic closing
    // from the scale it had.
    const double t = 2.0 / 9.0;
    EXPECT_NEAR(panel->getScale(), reached + (0.0f - reached) * std::pow(t, 4), 1e-5);
    Frames(4);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(panel->getScale(), 0.0f);
    panel->release();
}

TEST_F(UIRootTest, ASlideClosedHalfwayInGoesUpFromItsCurrentPosition) {
    TestPopup* popup = OpenPopup();
    const float home = popup->panel->getPositionY();
    popup->OpenAction(UIPopupRoot::OpenActionType::Slide);
    Frames(1);
    const float reached = popup->panel->getPositionY();
    eng::Widget* panel = popup->panel;
    panel->retain();
    popup->Close(UIPopupRoot::CloseActionType::Slide);
    Frames(3);
    EXPECT_TRUE(destroyed);
    EXPECT_FLOAT_EQ(panel->getPositionY(), reached + 720.0f);
    EXPECT_GT(panel->getPositionY(), home + 720.0f);
    panel->release();
}

// While the popup closes, taps on its own buttons and on whatever lies under
// it are swallowed by the blocker; once it is gone the screen takes taps.
TEST_F(UIRootTest, TapsThroughTheBlockerWhileClosingAreSwallowed) {
    std::vector<std::string> taps;
    eng::Button* under = eng::Button::create("Btn_Ok.png");
    under->setPosition(eng::Vec2(100, 100));
    under->addTouchEventListener([&](eng::Widget*, eng::TouchEventType t) {
        if (t == eng::TouchEventType::kEnded) {
            taps.push_back("under");
        }
    });
    layer->getRootWidget()->addChild(under, 0);

    TestPopup* popup = OpenPopup();
    auto* ok = dynamic_cast<eng::Button*>(
        eng::FindWidgetByPath(popup->widget, "Main/Panel_Ok_Only/Btn_Ok"));
    ASSERT_NE(ok, nullptr);
    ok->addTouchEventListener([&](eng::Widget*, eng::TouchEventType t) {
        if (t == eng::TouchEventType::kEnded) {
            taps.push_back("ok");
        }
    });
    EXPECT_TRUE(eng::TapWidget(ok));
    EXPECT_EQ(taps, std::vector<std::string>{"ok"});

    popup->Close(UIPopupRoot::CloseActionType::Fade);
    Frames(2);
    eng::TapWidget(ok);
    eng::InputDispatcher::Instance().tap(eng::Vec2(100, 100));
    Frames(6);
    eng::TapWidget(ok);
    EXPECT_EQ(taps, std::vector<std::string>{"ok"});
    EXPECT_FALSE(destroyed);

    Frames(1);  // the close ends: the popup is destroyed and its tree hidden
    EXPECT_TRUE(destroyed);
    eng::InputDispatcher::Instance().tap(eng::Vec2(100, 100));
    Frames(1);
    eng::InputDispatcher::Instance().tap(eng::Vec2(100, 100));
    EXPECT_EQ(taps, (std::vector<std::string>{"ok", "under", "under"}));
}

class EnterCounter : public UIRoot {
public:
    void OnEnter() override { ++enters; }
    int enters = 0;
};

TEST_F(UIRootTest, TheEnterHookRunsOnceOnTheFirstUpdate) {
    auto* part = new EnterCounter();
    part->Init(layer, nullptr, helper().getUIFileName("Loading", true));
    EXPECT_EQ(part->enters, 0);
    EXPECT_FALSE(part->entered);
    part->Update();
    EXPECT_EQ(part->enters, 1);
    EXPECT_TRUE(part->entered);
    part->Update();
    part->Update();
    EXPECT_EQ(part->enters, 1);
    part->Clear();
}

TEST_F(UIRootTest, APartMadeWithoutALayerTakesTheLayerItIsAddedTo) {
    auto* parentPart = new UIRoot();
    parentPart->Init(nullptr);
    auto* part = new UIRoot();
    part->Init(nullptr, parentPart, helper().getUIFileName("Loading", true));
    EXPECT_EQ(part->layer, nullptr);
    EXPECT_EQ(part->parent, parentPart);
    ASSERT_NE(part->widget, nullptr);
    layer->addChild(part, 3);
    EXPECT_EQ(part->layer, layer);
    EXPECT_EQ(part->layerRoot, layer->getRootWidget());
    EXPECT_EQ(part->widget->getParent(), layer->getRootWidget());
    EXPECT_EQ(part->widget->getLocalZOrder(), 3);
    EXPECT_TRUE(part->isEnabled());
    part->setEnabled(false);
    EXPECT_FALSE(part->isEnabled());
    part->Clear();
    parentPart->Clear();
}

TEST_F(UIRootTest, PartsHangUnderEachOther) {
    auto* outer = new UIRoot();
    outer->Init(layer, nullptr, helper().getUIFileName("Event_Stone", true));
    layer->addChild(outer);
    auto* inner = new UIRoot();
    inner->Init(layer, outer, helper().getUIFileName("Loading", true));
    outer->addChild(inner, 4);
    EXPECT_EQ(inner->widget->getParent(), outer->widget);
    EXPECT_EQ(inner->widget->getLocalZOrder(), 4);
    inner->Clear();
    outer->Clear();
    Frames(1);
    EXPECT_EQ(layer->getRootWidget()->getChildrenCount(), 0u);
}

TEST_F(UIRootTest, AListRowAdoptsItsWidgetAndANullRowDoesNothing) {
    eng::Widget* row = eng::Layout::create();
    auto* part = new UIListRoot();
    part->Init(layer, nullptr, row);
    EXPECT_EQ(part->widget, row);
    EXPECT_EQ(part->layer, layer);

    auto* empty = new UIListRoot();
    UIRoot* someParent = part;
    empty->Init(layer, someParent, static_cast<eng::Widget*>(nullptr));
    EXPECT_EQ(empty->widget, nullptr);
    EXPECT_EQ(empty->layer, nullptr);
    EXPECT_EQ(empty->parent, nullptr);
    empty->Clear();
    part->Clear();
}

TEST_F(UIRootTest, ALayerLeavingTheSceneUnbindsItsRootAnimations) {
    UILayer* other = eng::CreateNode<UILayer>();
    ASSERT_TRUE(other->Init(helper().getUIFileName("Loading", true), 2));
    eng::Widget* root = other->getRootWidget();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getLocalZOrder(), 2);
    scene->addChild(other);
    other->retain();
    EXPECT_TRUE(eng::LayoutAnimator::play(root, "Animation0"));
    Frames(2);
    other->removeFromParent();
    EXPECT_FALSE(eng::LayoutAnimator::isPlaying(root, "Animation0"));
    EXPECT_EQ(root->getLayoutAnimations(), nullptr);
    other->release();

    // A layout that cannot be loaded still gives an empty root to hang on.
    UILayer* broken = eng::CreateNode<UILayer>();
    EXPECT_FALSE(broken->Init("UI/No_Such_Layer.ExportJson", 1));
    EXPECT_NE(broken->getRootWidget(), nullptr);
}

// The lifetime rule: a popup that the back key closes before its delayed
// reveal is destroyed at once, and the reveal, pending on its own widget,
// never runs (under the sanitizers a call into the freed popup would fail).
class RevealPopup : public UIPopupRoot {
public:
    RevealPopup(std::vector<std::string>* log) : log_(log) {}
    ~RevealPopup() override { log_->push_back("destroyed"); }
    void Load(UILayer* layer) {
        Init(layer, nullptr, UIHelper::getInstance()->getUIFileName("Common_Popup", true));
        layer->addChild(this, 5);
        panel->setVisible(false);
        widget->runAction(eng::Sequence::create(
            {eng::Delay::create(0.5f), eng::CallFunction::create([this] { Reveal(); })}));
    }
    void Reveal() {
        panel->setVisible(true);
        log_->push_back("revealed");
    }

private:
    std::vector<std::string>* log_;
};

TEST_F(UIRootTest, ABackKeyCloseBeforeTheDelayedRevealLeavesNothingToCallBack) {
    // The frame before the reveal is due, and well before it.
    for (int framesBefore : {14, 5}) {
        SCOPED_TRACE(framesBefore);
        std::vector<std::string> log;
        RevealPopup* popup = new RevealPopup(&log);
        popup->Load(layer);
        RevealPopup* owner = popup;  // the screen's pointer
        eng::KeyListener* keys = eng::KeyListener::create();
        keys->onKeyReleased = [&owner](eng::KeyCode key, eng::Event*) {
            if (key == eng::KeyCode::kBack && owner != nullptr) {
                UIPopupRoot* closing = owner;
                owner = nullptr;  // dropped as the close starts
                closing->Close(UIPopupRoot::CloseActionType::None);
            }
        };
        eng::InputDispatcher::Instance().addListener(keys, layer);
        Frames(framesBefore);
        eng::PressBackKey();
        EXPECT_EQ(log, std::vector<std::string>{"destroyed"});
        Frames(30);
        EXPECT_EQ(log, std::vector<std::string>{"destroyed"});
        EXPECT_EQ(layer->getRootWidget()->getChildrenCount(), 0u);
        eng::InputDispatcher::Instance().removeListenersForNode(layer);
    }
}

// Closed with an animation instead, the popup is alive while it closes: the
// reveal that falls due meanwhile runs on it, and nothing runs after.
TEST_F(UIRootTest, ARevealDueWhileClosingRunsOnTheLivePopup) {
    std::vector<std::string> log;
    RevealPopup* popup = new RevealPopup(&log);
    popup->Load(layer);
    Frames(12);
    popup->Close(UIPopupRoot::CloseActionType::Fade);
    Frames(9);
    EXPECT_EQ(log, (std::vector<std::string>{"revealed", "destroyed"}));
    Frames(20);
    EXPECT_EQ(log.size(), 2u);
}

}  // namespace
