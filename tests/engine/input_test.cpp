/*
 * Feeds scripted touches and keys to the input dispatcher while a scene runs, then compares what
 * the receivers logged with the exact sequence expected. Pads stand for targets that are offered
 * each touch singly and may claim it, while listeners get whatever no target claimed, in batches.
 * Both write to one shared log, so a single vector comparison checks who was told, what, and in
 * which order. Each test starts a scene before it sends input, because only nodes in the running
 * scene hear it.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "engine/actions.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine_fixture.h"

namespace {

using eng::InputDispatcher;
using eng::Node;
using eng::Size;
using eng::Touch;
using eng::TouchPoint;
using eng::Vec2;
using engtest::EngineTest;

// A square that claims every touch landing on it, like a button.
class Pad : public Node {
public:
    // The pad keeps the log pointer without owning it, so the vector must outlive the pad. With
    // claims false the pad still records "began" but lets the touch pass to whatever lies beneath.
    // Left at the origin, it covers 0 to 100 on both axes.
    static Pad* create(std::vector<std::string>* log, const std::string& name, bool claims = true) {
        Pad* pad = eng::CreateNode<Pad>();
        pad->log_ = log;
        pad->setName(name);
        pad->claims_ = claims;
        pad->setContentSize(Size(100, 100));
        return pad;
    }
    bool isTouchTarget() const override { return true; }
    // The hook runs before the answer is returned, so it can rearrange the tree while the
    // dispatcher is still looking for a claimer. The test about moving the next target depends on
    // this order.
    bool onTouchBegan(Touch* t) override {
        record("began", t);
        if (onBegan) {
            onBegan();
        }
        return claims_;
    }
    void onTouchMoved(Touch* t) override { record("moved", t); }
    // Records first, so "ended" stands in the log ahead of anything the hook adds. The hook comes
    // last because it may take this pad out of the tree.
    void onTouchEnded(Touch* t) override {
        record("ended", t);
        if (onEnded) {
            onEnded();
        }
    }
    void onTouchCancelled(Touch* t) override { record("cancelled", t); }

    std::function<void()> onBegan;
    std::function<void()> onEnded;

private:
    // Writes name, event and touch id, such as "above:moved:0". The position is left out, which
    // tells pad entries apart from the listeners' "0@10,20" form.
    void record(const char* what, Touch* t) {
        std::ostringstream s;
        s << getName() << ":" << what << ":" << t->getId();
        log_->push_back(s.str());
    }
    std::vector<std::string>* log_ = nullptr;
    bool claims_ = true;
};

// Lists a whole batch in one entry, such as " 0@10,20 1@30,40" after the event name, so a test can
// see which touches arrived together. Whole coordinates print without a decimal point.
std::string Describe(const char* what, const std::vector<Touch*>& touches) {
    std::ostringstream s;
    s << what;
    for (Touch* t : touches) {
        s << " " << t->getId() << "@" << t->getLocation().x << "," << t->getLocation().y;
    }
    return s.str();
}

// Attaches a listener that logs under the given name. The callbacks copy the node and log
// pointers, so the log must outlive the listener, while the name is copied as a string.
eng::MultiTouchListener* Listen(Node* node, std::vector<std::string>* log, const std::string& who) {
    eng::MultiTouchListener* l = eng::MultiTouchListener::create();
    l->onTouchesBegan = [=](const std::vector<Touch*>& t, eng::Event* e) {
        // The event must name the node the listener was registered on, not the node or point that
        // was hit.
        EXPECT_EQ(node, e->getCurrentTarget());
        log->push_back(who + Describe(":began", t));
    };
    l->onTouchesMoved = [=](const std::vector<Touch*>& t, eng::Event*) {
        log->push_back(who + Describe(":moved", t));
    };
    l->onTouchesEnded = [=](const std::vector<Touch*>& t, eng::Event*) {
        log->push_back(who + Describe(":ended", t));
    };
    l->onTouchesCancelled = [=](const std::vector<Touch*>& t, eng::Event*) {
        log->push_back(who + Describe(":cancelled", t));
    };
    InputDispatcher::Instance().addListener(l, node);
    return l;
}

InputDispatcher& input() {
    return InputDispatcher::Instance();
}

// Touches sent in one call must reach the listener in one call. Two separate entries for ids 0 and
// 1 would fail the comparison.
TEST_F(EngineTest, MultiTouchListenerGetsAllTouchesAtOnce) {
    eng::Scene* scene = runScene();
    Listen(scene, &log, "scene");
    input().touchesBegan({TouchPoint{0, Vec2(10, 20)}, TouchPoint{1, Vec2(30, 40)}});
    // Only touch 1 is reported although touch 0 is still down: a batch holds the touches that
    // changed, not all that are active.
    input().touchesMoved({TouchPoint{1, Vec2(35, 45)}});
    input().touchesEnded({TouchPoint{0, Vec2(11, 21)}, TouchPoint{1, Vec2(36, 46)}});
    input().touchesBegan({TouchPoint{2, Vec2(1, 2)}});
    input().touchesCancelled({TouchPoint{2, Vec2(1, 3)}});
    EXPECT_EQ((std::vector<std::string>{"scene:began 0@10,20 1@30,40", "scene:moved 1@35,45",
                                        "scene:ended 0@11,21 1@36,46", "scene:began 2@1,2",
                                        "scene:cancelled 2@1,3"}),
              log);
    // Both ways of finishing a touch, ended and cancelled, must release its slot.
    EXPECT_EQ(0u, input().getActiveTouchCount());
}

// Three stray events must leave no entry: a move for id 7, which never went down, a second began
// for id 1, and a second ended after id 1 has gone. The repeated began must not shift the touch to
// 2,2 or start it anew; it only draws the "already down" report.
TEST_F(EngineTest, UnknownOrRepeatedTouchIdsAreIgnored) {
    Listen(runScene(), &log, "s");
    eng::LogCapture capture;
    input().touchesMoved({TouchPoint{7, Vec2(1, 1)}});
    input().touchesBegan({TouchPoint{1, Vec2(1, 1)}});
    input().touchesBegan({TouchPoint{1, Vec2(2, 2)}});
    input().touchesEnded({TouchPoint{1, Vec2(3, 3)}});
    input().touchesEnded({TouchPoint{1, Vec2(3, 3)}});
    EXPECT_EQ((std::vector<std::string>{"s:began 1@1,1", "s:ended 1@3,3"}), log);
    EXPECT_TRUE(capture.Contains("already down"));
}

// Children are added out of z order on purpose, so the result has to come from z order 9, 5, 1 and
// not from the order of adding.
TEST_F(EngineTest, TopmostClaimingTargetSwallowsTheTouch) {
    eng::Scene* scene = runScene();
    Listen(scene, &log, "scene");
    Pad* below = Pad::create(&log, "below");
    Pad* above = Pad::create(&log, "above");
    Pad* glass = Pad::create(&log, "glass", /*claims=*/false);
    scene->addChild(above, 5);
    scene->addChild(below, 1);
    scene->addChild(glass, 9);
    above->setPosition(50, 0);  // overlaps `below` from x 50 to 100

    // The point lies in all three pads, as `above` spans x 50 to 150 and the others 0 to 100.
    // `glass` is asked first and declines, `above` claims, and neither `below` nor the scene's
    // listener hears of it.
    input().touchesBegan({TouchPoint{0, Vec2(75, 50)}});
    input().touchesMoved({TouchPoint{0, Vec2(500, 500)}});  // moves out: still the claimer's
    input().touchesEnded({TouchPoint{0, Vec2(500, 500)}});
    EXPECT_EQ((std::vector<std::string>{"glass:began:0", "above:began:0", "above:moved:0",
                                        "above:ended:0"}),
              log);
    log.clear();

    // Only `below` is under this point; the one not on any target goes to the scene.
    input().touchesBegan({TouchPoint{1, Vec2(25, 50)}, TouchPoint{2, Vec2(900, 600)}});
    input().touchesEnded({TouchPoint{1, Vec2(25, 50)}, TouchPoint{2, Vec2(900, 600)}});
    // One batch is split: touch 1 goes to the pads, with `glass` asked and declining again, and
    // the listener gets only touch 2. Pads are served before listeners, for ended as well as for
    // began.
    EXPECT_EQ((std::vector<std::string>{"glass:began:1", "below:began:1", "scene:began 2@900,600",
                                        "below:ended:1", "scene:ended 2@900,600"}),
              log);
}

// The hidden pad's own visible flag is never changed; its parent's flag alone must rule it out.
// Both pads would otherwise contain the point 10,10 and could claim the tap.
TEST_F(EngineTest, InvisibleTreesAndNodesOutsideTheSceneTakeNoTouch) {
    eng::Scene* scene = runScene();
    Listen(scene, &log, "scene");
    Node* hiddenPanel = Node::create();
    hiddenPanel->addChild(Pad::create(&log, "hidden"));
    hiddenPanel->setVisible(false);
    scene->addChild(hiddenPanel);
    Pad* loose = Pad::create(&log, "loose");  // never added
    (void)loose;
    input().tap(Vec2(10, 10));
    EXPECT_EQ((std::vector<std::string>{"scene:began 0@10,10", "scene:ended 0@10,10"}), log);
}

// A container that hides its subtree from touch dispatch, as a disabled
// widget tree does.
class Gate : public Node {
public:
    static Gate* create() { return eng::CreateNode<Gate>(); }
    // Targets are found by visiting the tree, so not calling the base visit keeps the whole
    // subtree from being offered a touch, although its nodes stay visible and running.
    void visit(eng::NodeVisitor& visitor) override {
        if (open) {
            Node::visit(visitor);
        }
    }
    // Read on every visit, so a change takes effect with the next touch.
    bool open = true;
};

// The same tap is sent twice. With the gate closed it falls through to the scene's listener; with
// it open the button claims it and the scene hears nothing more.
TEST_F(EngineTest, VisitOverrideDecidesWhichTargetsAreOffered) {
    eng::Scene* scene = runScene();
    Listen(scene, &log, "scene");
    Gate* gate = Gate::create();
    gate->addChild(Pad::create(&log, "button"));
    scene->addChild(gate);
    gate->open = false;
    input().tap(Vec2(10, 10));
    gate->open = true;
    input().tap(Vec2(10, 10));
    EXPECT_EQ((std::vector<std::string>{"scene:began 0@10,10", "scene:ended 0@10,10",
                                        "button:began:0", "button:ended:0"}),
              log);
}

TEST_F(EngineTest, ListenersHearTopmostNodeFirstAndOnlyWhileRunning) {
    eng::Scene* scene = runScene();
    eng::Layer* ui = eng::Layer::create();
    scene->addChild(ui, 51);
    Listen(ui, &log, "ui");
    Listen(scene, &log, "scene");
    Node* detached = Node::create();
    // This node never joins the tree, so the test holds its own reference to it until the release
    // at the end.
    detached->retain();
    Listen(detached, &log, "detached");
    input().touchesBegan({TouchPoint{0, Vec2(1, 1)}});
    // Listeners do not swallow: the scene hears the same touch after `ui`, which lies above it.
    EXPECT_EQ((std::vector<std::string>{"ui:began 0@1,1", "scene:began 0@1,1"}), log);
    // Finishes touch 0 before the tap below, which uses id 0 too and would be ignored as already
    // down. The entries this adds are cleared with the log.
    input().touchesCancelled({TouchPoint{0, Vec2(1, 1)}});

    // Removing with cleanup drops the node's listeners for good.
    log.clear();
    // Removal gives up the parent's reference, so the test needs its own to add the same node
    // again.
    ui->retain();
    ui->removeFromParent();
    scene->addChild(ui);
    input().tap(Vec2(2, 2));
    EXPECT_EQ((std::vector<std::string>{"scene:began 0@2,2", "scene:ended 0@2,2"}), log);
    ui->release();
    detached->release();
}

// Key events reach a listener on a running node with the code unchanged: backKey arrives as 8, and
// the raw value 66 passes through as 66.
TEST_F(EngineTest, BackKeyReachesKeyListeners) {
    eng::Scene* scene = runScene();
    std::vector<int> keys;
    eng::KeyListener* keyListener = eng::KeyListener::create();
    keyListener->onKeyReleased = [&](eng::KeyCode key, eng::Event* e) {
        EXPECT_EQ(eng::Event::Type::kKey, e->getType());
        keys.push_back(static_cast<int>(key));
    };
    input().addListener(keyListener, scene);
    input().backKey();
    input().keyReleased(static_cast<eng::KeyCode>(66));
    EXPECT_EQ((std::vector<int>{8, 66}), keys);
}

// The handler removes the last owner's reference to the button and then goes on using the button.
// This works only if the dispatcher holds the claimer until the handler returns.
TEST_F(EngineTest, ClaimerRemovedInsideItsOwnHandlerSurvivesIt) {
    eng::Scene* scene = runScene();
    Pad* button = Pad::create(&log, "close");
    scene->addChild(button);
    director().stepFrame();  // the scene holds the only reference
    button->onEnded = [this, button] {
        button->removeFromParent();
        log.push_back(button->getParent() == nullptr ? "removed" : "still-there");
        button->onEnded = nullptr;  // touches the node after its removal
    };
    input().tap(Vec2(10, 10));
    EXPECT_EQ((std::vector<std::string>{"close:began:0", "close:ended:0", "removed"}), log);
    EXPECT_EQ(0u, scene->getChildrenCount());
}

// The pad that claimed touch 3 leaves the tree while the finger is down. It must get exactly one
// cancel in place of the move and the end. The log is compared only after all events, so the test
// does not fix whether the cancel comes at the removal or at the next move.
TEST_F(EngineTest, ClaimerThatLeftTheTreeGetsACancel) {
    eng::Scene* scene = runScene();
    Pad* row = Pad::create(&log, "row");
    scene->addChild(row);
    input().touchesBegan({TouchPoint{3, Vec2(10, 10)}});
    row->removeFromParent();
    input().touchesMoved({TouchPoint{3, Vec2(12, 10)}});
    input().touchesEnded({TouchPoint{3, Vec2(12, 10)}});
    EXPECT_EQ((std::vector<std::string>{"row:began:3", "row:cancelled:3"}), log);
    EXPECT_EQ(0u, input().getActiveTouchCount());
}

TEST_F(EngineTest, ATargetThatLetsATouchPassMayMoveWhatIsTestedNext) {
    // The top target shares a parent with the one under it; its handler
    // moves that parent away before letting the touch pass, so the next hit
    // test must see the new place, not the one measured for the top target.
    eng::Scene* scene = runScene();
    Node* holder = Node::create();
    scene->addChild(holder);
    Pad* under = Pad::create(&log, "under");
    holder->addChild(under);
    // Added later at the same z order, so it lies above `under` and is asked first.
    Pad* mover = Pad::create(&log, "mover", /*claims=*/false);
    holder->addChild(mover);
    // With the holder at 500,500 `under` covers 500 to 600, so the point 50,50 no longer hits it.
    mover->onBegan = [holder] { holder->setPosition(500, 500); };
    input().tap(Vec2(50, 50));
    EXPECT_EQ((std::vector<std::string>{"mover:began:0"}), log);
    EXPECT_EQ(0u, input().getActiveTouchCount());

    // Moved back by a handler, the one under it is found again.
    log.clear();
    mover->setPosition(500, 500);
    mover->setAnchorPoint(Vec2(0, 0));
    // The offsets cancel out: `mover` at 500 inside a holder at -500 covers 0 to 100 on screen and
    // is hit, while `under` starts at -500 and is not. Once the hook puts the holder at 0, `under`
    // covers the point.
    holder->setPosition(-500, -500);
    mover->onBegan = [holder] { holder->setPosition(0, 0); };
    input().tap(Vec2(50, 50));
    EXPECT_EQ((std::vector<std::string>{"mover:began:0", "under:began:0", "under:ended:0"}), log);
}

// The row is the list's child and is asked first, so the list has seen nothing when the touch is
// handed over. The old owner gets a cancel, and the list gets the later events with no "began" and
// without being asked to claim, as when a list starts to scroll under a pressed row.
TEST_F(EngineTest, TransferHandsAClaimedTouchOver) {
    eng::Scene* scene = runScene();
    Pad* list = Pad::create(&log, "list", /*claims=*/false);
    Pad* row = Pad::create(&log, "row");
    scene->addChild(list);
    list->addChild(row);
    input().touchesBegan({TouchPoint{0, Vec2(10, 10)}});
    EXPECT_EQ(row, input().getTouchOwner(0));
    EXPECT_TRUE(input().transferTouch(0, list));
    input().touchesMoved({TouchPoint{0, Vec2(10, 60)}});
    input().touchesEnded({TouchPoint{0, Vec2(10, 60)}});
    EXPECT_EQ((std::vector<std::string>{"row:began:0", "row:cancelled:0", "list:moved:0",
                                        "list:ended:0"}),
              log);
    EXPECT_FALSE(input().transferTouch(0, list));  // no longer down
}

TEST_F(EngineTest, NoTouchIsDeliveredDuringASceneFade) {
    eng::Scene* scene = runScene();
    Listen(scene, &log, "old");
    input().touchesBegan({TouchPoint{0, Vec2(1, 1)}});
    eng::Scene* next = eng::Scene::create();
    Listen(next, &log, "new");
    director().replaceScene(next, 0.2f);
    director().stepFrame();
    input().touchesEnded({TouchPoint{0, Vec2(1, 1)}});  // forgotten, not delivered
    input().tap(Vec2(2, 2));
    // One frame has already run, so this makes seven. At 30 frames a second that is about 0.23
    // seconds, just past the fade of 0.2.
    director().stepFrames(6);
    // The tap uses id 0 again. Its "began" is delivered only because the touch held when the fade
    // started was dropped.
    input().tap(Vec2(3, 3));
    EXPECT_EQ((std::vector<std::string>{"old:began 0@1,1", "new:began 0@3,3", "new:ended 0@3,3"}),
              log);
}

TEST_F(EngineTest, SwipeMovesInEvenSteps) {
    Listen(runScene(), &log, "s");
    // Four steps from 0,0 to 40,20 move 10,5 each, carried by touch id 5. The last move lands on
    // the end point, and the touch ends there.
    input().swipe(Vec2(0, 0), Vec2(40, 20), 4, 5);
    EXPECT_EQ((std::vector<std::string>{"s:began 5@0,0", "s:moved 5@10,5", "s:moved 5@20,10",
                                        "s:moved 5@30,15", "s:moved 5@40,20", "s:ended 5@40,20"}),
              log);
}

}  // namespace
