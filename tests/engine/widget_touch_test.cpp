// Touch on widgets: which widget gets a touch, what its listener hears, and
// what is swallowed.
#include <gtest/gtest.h>

#include "engine/input.h"
#include "widget_fixture.h"

namespace {

using eng::Button;
using eng::InputDispatcher;
using eng::Layout;
using eng::Size;
using eng::TouchPoint;
using eng::Vec2;
using engtest::WidgetTest;

// Checks which widget a touch goes to and what is reported as it moves, leaves the widget, ends or
// is cancelled. The tests put overlapping widgets in the scene, send taps or single touch steps
// through the shared dispatcher, and compare the `events` log of the fixture. Some also attach a
// listener to the scene that writes to the same log, so a touch no widget swallowed shows up
// there. The log is cleared between phases, and an empty log means the touch was swallowed
// silently or reached nothing that records.
InputDispatcher& input() {
    return InputDispatcher::Instance();
}

// Adds one entry per call, however many touches the call carries. The listener keeps the bare
// pointer, so the log must outlive it; the tests pass the fixture's own member.
void ListenOnScene(eng::Scene* scene, std::vector<std::string>* log) {
    eng::MultiTouchListener* l = eng::MultiTouchListener::create();
    l->onTouchesBegan = [log](const std::vector<eng::Touch*>&, eng::Event*) {
        log->push_back("scene:began");
    };
    l->onTouchesEnded = [log](const std::vector<eng::Touch*>&, eng::Event*) {
        log->push_back("scene:ended");
    };
    input().addListener(l, scene);
}

TEST_F(WidgetTest, TopmostTouchEnabledWidgetSwallowsTheTouch) {
    ListenOnScene(scene, &events);
    Button* under = button("under", Vec2(200, 200));
    // Covers 170 to 270 on both axes, while `under` covers 150 to 250. Both have the same order in
    // the scene, so the one added later is on top where they overlap.
    Button* over = button("over", Vec2(220, 220));
    scene->addChild(under);
    scene->addChild(over);
    // A label on top that is not touch enabled lets touches through.
    eng::Text* label = eng::Text::create("caption");
    label->setContentSize(Size(400, 400));
    label->setPosition(200, 200);
    scene->addChild(label, 5);

    input().tap(Vec2(230, 230));
    EXPECT_EQ((std::vector<std::string>{"over:began", "over:ended"}), events);

    events.clear();
    input().tap(Vec2(160, 160));  // only under
    EXPECT_EQ((std::vector<std::string>{"under:began", "under:ended"}), events);

    events.clear();
    input().tap(Vec2(600, 600));  // no widget: the scene's listener hears it
    EXPECT_EQ((std::vector<std::string>{"scene:began", "scene:ended"}), events);

    // A widget without a listener still swallows.
    events.clear();
    // Removes the recorder. The log staying empty shows that neither `under` nor the scene gets
    // the touch instead.
    over->addTouchEventListener(nullptr);
    input().tap(Vec2(230, 230));
    EXPECT_TRUE(events.empty());
}

TEST_F(WidgetTest, HiddenDisabledAndUntouchableWidgetsAreSkipped) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*change)(Layout* panel, Button* top);
        bool topGetsIt;
    };
    const Case cases[] = {
        {"as built", [](Layout*, Button*) {}, true},
        {"parent disabled", [](Layout* p, Button*) { p->setEnabled(false); }, false},
        {"parent invisible", [](Layout* p, Button*) { p->setVisible(false); }, false},
        {"widget disabled", [](Layout*, Button* b) { b->setEnabled(false); }, false},
        {"widget invisible", [](Layout*, Button* b) { b->setVisible(false); }, false},
        {"touch disabled", [](Layout*, Button* b) { b->setTouchEnabled(false); }, false},
        // Dimmed widgets still take touches; their handlers check isBright().
        {"not bright", [](Layout*, Button* b) { b->setBright(false); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears out the widgets of the previous case, which would otherwise still lie at the same
        // spot and take the tap.
        scene->removeAllChildren();
        events.clear();
        Button* bottom = button("bottom", Vec2(300, 300));
        scene->addChild(bottom);
        Layout* panel = Layout::create();
        // The panel covers the tap point too but is not touch enabled, so a touch that skips `top`
        // falls through it to `bottom`.
        panel->setContentSize(Size(1280, 720));
        scene->addChild(panel);
        Button* top = button("top", Vec2(300, 300));
        panel->addChild(top);
        c.change(panel, top);

        input().tap(Vec2(300, 300));
        const std::string who = c.topGetsIt ? "top" : "bottom";
        // Both buttons sit at the same place and share one log, so an exact match also proves that
        // the other button heard nothing.
        EXPECT_EQ((std::vector<std::string>{who + ":began", who + ":ended"}), events);
    }
}

// Once pressed, the button keeps the touch wherever the finger goes. The highlight follows whether
// the finger is over it, and the place where the finger lifts decides between ended and cancelled.
TEST_F(WidgetTest, ATouchLiftedOutsideItsWidgetEndsAsCancelled) {
    Button* b = button("b", Vec2(300, 300));
    scene->addChild(b);

    input().touchesBegan({TouchPoint{1, Vec2(300, 300)}});
    EXPECT_TRUE(b->isHighlighted());
    // The button spans x 250 to 350, so 500 is well outside, yet the move is still reported to it.
    input().touchesMoved({TouchPoint{1, Vec2(500, 300)}});  // out
    EXPECT_FALSE(b->isHighlighted());
    input().touchesEnded({TouchPoint{1, Vec2(500, 300)}});
    EXPECT_EQ((std::vector<std::string>{"b:began", "b:moved", "b:cancelled"}), events);

    // Out and back in again ends normally.
    events.clear();
    input().touchesBegan({TouchPoint{1, Vec2(300, 300)}});
    input().touchesMoved({TouchPoint{1, Vec2(500, 300)}});
    input().touchesMoved({TouchPoint{1, Vec2(320, 300)}});
    EXPECT_TRUE(b->isHighlighted());
    input().touchesEnded({TouchPoint{1, Vec2(320, 300)}});
    EXPECT_EQ((std::vector<std::string>{"b:began", "b:moved", "b:moved", "b:ended"}), events);
    EXPECT_FALSE(b->isHighlighted());

    // A widget hidden while pressed does not end as a tap.
    events.clear();
    input().touchesBegan({TouchPoint{1, Vec2(300, 300)}});
    b->setEnabled(false);
    // The finger lifts inside the bounds, so the cancel is due to the widget's state alone.
    input().touchesEnded({TouchPoint{1, Vec2(300, 300)}});
    EXPECT_EQ((std::vector<std::string>{"b:began", "b:cancelled"}), events);

    // A cancelled touch is cancelled.
    events.clear();
    // Has to come before the next touch, since a disabled widget would not receive it.
    b->setEnabled(true);
    input().touchesBegan({TouchPoint{1, Vec2(300, 300)}});
    input().touchesCancelled({TouchPoint{1, Vec2(300, 300)}});
    EXPECT_EQ((std::vector<std::string>{"b:began", "b:cancelled"}), events);
}

TEST_F(WidgetTest, ButtonShowsPressedAndDisabledImages) {
    // Made without the fixture's helper, so this button records nothing; the test looks at its
    // images alone.
    Button* b = Button::create("Btn.png", "Btn_On.png", "Btn_Off.png");
    b->setContentSize(Size(100, 100));
    b->setPosition(300, 300);
    scene->addChild(b);
    EXPECT_EQ("Btn.png", b->getCurrentImage());
    input().touchesBegan({TouchPoint{0, Vec2(300, 300)}});
    EXPECT_EQ("Btn_On.png", b->getCurrentImage());
    input().touchesEnded({TouchPoint{0, Vec2(300, 300)}});
    EXPECT_EQ("Btn.png", b->getCurrentImage());
    b->setBright(false);
    EXPECT_EQ("Btn_Off.png", b->getCurrentImage());
    // The disabled image wins over the pressed one: a dimmed button still takes the touch but does
    // not show it.
    input().touchesBegan({TouchPoint{0, Vec2(300, 300)}});
    EXPECT_EQ("Btn_Off.png", b->getCurrentImage());
    input().touchesEnded({TouchPoint{0, Vec2(300, 300)}});

    // Missing pressed and disabled images fall back to the normal one.
    Button* plain = Button::create("Plain.png");
    // The image follows from the button's state alone, so this one needs no scene and no touch.
    plain->setBright(false);
    EXPECT_EQ("Plain.png", plain->getCurrentImage());
}

TEST_F(WidgetTest, FullScreenTouchLayoutBlocksEverythingUnderIt) {
    ListenOnScene(scene, &events);
    Button* b = button("b", Vec2(300, 300));
    scene->addChild(b);
    Layout* blocker = Layout::create();
    blocker->setName("blocker");
    blocker->setContentSize(Size(1280, 720));
    // The order of 15 puts the layout above the button; being added later would do the same here.
    scene->addChild(blocker, 15);

    // Touch disabled, the blocker lets everything through.
    input().tap(Vec2(300, 300));
    input().tap(Vec2(900, 600));
    // The first tap lands on the button and the second on empty space, so both ways through the
    // blocker are covered.
    EXPECT_EQ((std::vector<std::string>{"b:began", "b:ended", "scene:began", "scene:ended"}),
              events);

    events.clear();
    blocker->setTouchEnabled(true);
    // The last two points are the exact corners of the layout, so its edges count as inside.
    for (const Vec2& p : {Vec2(300, 300), Vec2(900, 600), Vec2(0, 0), Vec2(1280, 720)}) {
        input().tap(p);
    }
    EXPECT_TRUE(events.empty());

    // Disabling it (how overlays are switched off) opens the screen again.
    blocker->setEnabled(false);
    input().tap(Vec2(300, 300));
    EXPECT_EQ((std::vector<std::string>{"b:began", "b:ended"}), events);
}

TEST_F(WidgetTest, ClippingPanelCutsOffTouchesOutsideIt) {
    Layout* panel = Layout::create();
    panel->setContentSize(Size(100, 100));
    panel->setPosition(100, 100);
    scene->addChild(panel);
    // Half inside the panel, half outside.
    Button* b = button("b", Vec2(100, 50), Size(100, 40));
    panel->addChild(b);

    input().tap(Vec2(230, 150));  // the outside half, not clipped yet
    EXPECT_EQ((std::vector<std::string>{"b:began", "b:ended"}), events);

    events.clear();
    // From here on a touch has to be inside the panel as well as on the button, so x 230 misses
    // while x 170 still hits.
    panel->setClippingEnabled(true);
    input().tap(Vec2(230, 150));
    EXPECT_TRUE(events.empty());
    input().tap(Vec2(170, 150));  // the inside half
    EXPECT_EQ((std::vector<std::string>{"b:began", "b:ended"}), events);
}

// Each half sends two taps and expects one began and ended pair, so exactly one of them may hit.
TEST_F(WidgetTest, HitTestFollowsScaleAndAnchor) {
    Button* b = button("b", Vec2(400, 400), Size(100, 50));
    b->setScale(2.0f);  // 200 x 100 centred on (400, 400)
    scene->addChild(b);
    // Within the scaled bounds, x 300 to 500 and y 350 to 450, but outside the unscaled ones,
    // which end at (450, 425). The next tap misses the scaled right edge by 5.
    input().tap(Vec2(495, 445));
    input().tap(Vec2(505, 400));
    EXPECT_EQ((std::vector<std::string>{"b:began", "b:ended"}), events);

    events.clear();
    b->setScale(1.0f);
    b->setAnchorPoint(Vec2(0, 0));  // (400, 400) to (500, 450)
    // Would hit if the button were still centred on its position, as it then covered x 350 to 450
    // and y 375 to 425. The tap after it hits only with the new anchor.
    input().tap(Vec2(380, 420));
    input().tap(Vec2(490, 440));
    EXPECT_EQ((std::vector<std::string>{"b:began", "b:ended"}), events);
}

}  // namespace
