/*
 * Steps the engine frame by frame and checks what actions do to their nodes. An action is built by
 * a create call, handed to a node with runAction, and moved on by each director step for as long
 * as the node is in the running tree and the action has time left. Times are read in frames of
 * 1/30 s, so 0.1 s is three steps. End values are compared exactly, while values on the way get a
 * tolerance. The later tests cover stopping, waiting, and nodes or actions that go away during a
 * step.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/actions.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine_fixture.h"

namespace {

using eng::Node;
using eng::TimedAction;
using eng::Vec2;
using engtest::EngineTest;

// Starts every case from awkward values so float rounding would show.
Node* Probe(eng::Scene* scene) {
    Node* n = Node::create();
    n->setPosition(0.1f, 0.7f);
    n->setScale(0.3f);
    n->setOpacity(200);
    // The node has to be in the running scene, or its actions would wait instead of advancing.
    scene->addChild(n);
    return n;
}

// Holds functions that build the action and check the end, not a finished action. The cases are
// made when the tests are registered, before the fixture has set up an engine.
struct ExactEndCase {
    // Also becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::function<TimedAction*()> make;
    std::function<void(Node*)> expectEnd;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of ExactEndCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const ExactEndCase& c, std::ostream* os) {
    *os << c.name;
}

// Plain equality on floats is intended: a move must land on its target, not close to it.
void ExpectPosition(Node* n, Vec2 expected) {
    EXPECT_EQ(expected.x, n->getPositionX());
    EXPECT_EQ(expected.y, n->getPositionY());
}

// EngineTest already brings the GoogleTest base class, so only the parameter interface is added.
// TestWithParam would bring that base in a second time.
class ExactEndTest : public EngineTest, public ::testing::WithParamInterface<ExactEndCase> {};

TEST_P(ExactEndTest, TenthOfASecondEndsExactlyOnTheThirdStep) {
    const ExactEndCase& c = GetParam();
    Node* n = Probe(runScene());
    n->runAction(c.make());
    // Three float steps of 1/30 s may add up to slightly less or more than 0.1 s. Looking after
    // the second and the third step catches an action that ends a frame early or a frame late.
    director().stepFrames(2);
    EXPECT_EQ(1u, n->getNumberOfRunningActions()) << "finished early";
    director().stepFrame();
    EXPECT_EQ(0u, n->getNumberOfRunningActions()) << "not finished on the last step";
    c.expectEnd(n);
}

// First control point, second control point, end. BezierBy reads them as offsets from the start
// and BezierTo as absolute points.
const eng::BezierPath kPath{Vec2(0, 350), Vec2(-120.3f, 350), Vec2(-120.3f, -77.7f)};

// For the relative moves the expected value is the same float sum of start and offset, which lets
// the comparison be exact. The eased cases must reach the target as well, even BackOut, which goes
// past it on the way.
INSTANTIATE_TEST_SUITE_P(
    Actions, ExactEndTest,
    ::testing::Values(
        ExactEndCase{"MoveTo", [] { return eng::MoveTo::create(0.1f, Vec2(123.4f, -56.7f)); },
                     [](Node* n) { ExpectPosition(n, Vec2(123.4f, -56.7f)); }},
        ExactEndCase{"MoveBy", [] { return eng::MoveBy::create(0.1f, Vec2(0.3f, 0.7f)); },
                     [](Node* n) { ExpectPosition(n, Vec2(0.1f, 0.7f) + Vec2(0.3f, 0.7f)); }},
        ExactEndCase{"BezierBy", [] { return eng::BezierBy::create(0.1f, kPath); },
                     [](Node* n) { ExpectPosition(n, Vec2(0.1f, 0.7f) + kPath.end); }},
        ExactEndCase{"BezierTo", [] { return eng::BezierTo::create(0.1f, kPath); },
                     [](Node* n) { ExpectPosition(n, kPath.end); }},
        ExactEndCase{"ScaleTo", [] { return eng::ScaleTo::create(0.1f, 1.7f); },
                     [](Node* n) {
                         EXPECT_EQ(1.7f, n->getScaleX());
                         EXPECT_EQ(1.7f, n->getScaleY());
                     }},
        ExactEndCase{"ScaleToPerAxis", [] { return eng::ScaleTo::create(0.1f, -1.0f, 0.45f); },
                     [](Node* n) {
                         // The axes get different targets, one of them negative, so swapped or
                         // shared values would show.
                         EXPECT_EQ(-1.0f, n->getScaleX());
                         EXPECT_EQ(0.45f, n->getScaleY());
                     }},
        ExactEndCase{"FadeOut", [] { return eng::FadeOut::create(0.1f); },
                     [](Node* n) { EXPECT_EQ(0, n->getOpacity()); }},
        ExactEndCase{"QuarticIn",
                     [] { return eng::EaseQuarticIn::create(eng::ScaleTo::create(0.1f, 1.0f)); },
                     [](Node* n) { EXPECT_EQ(1.0f, n->getScaleX()); }},
        ExactEndCase{"BackOut",
                     [] { return eng::EaseBackOut::create(eng::ScaleTo::create(0.1f, 1.0f)); },
                     [](Node* n) { EXPECT_EQ(1.0f, n->getScaleX()); }},
        ExactEndCase{
            "RateIn",
            [] { return eng::EaseRateIn::create(eng::MoveBy::create(0.1f, Vec2(0, 100)), 2.0f); },
            [](Node* n) { ExpectPosition(n, Vec2(0.1f, 0.7f) + Vec2(0, 100)); }},
        ExactEndCase{"SequenceOfHalves",
                     [] {
                         // Each half lasts one and a half frames. The second step ends the first
                         // move and must give its unused half frame to the second move, or the
                         // whole would need a fourth step.
                         return eng::Sequence::create({eng::MoveTo::create(0.05f, Vec2(5, 5)),
                                                       eng::MoveTo::create(0.05f, Vec2(9.9f, 1))});
                     },
                     [](Node* n) { ExpectPosition(n, Vec2(9.9f, 1)); }}),
    [](const ::testing::TestParamInfo<ExactEndCase>& info) { return info.param.name; });

TEST_F(EngineTest, BezierFollowsTheCubicCurve) {
    eng::Scene* scene = runScene();
    Node* by = Probe(scene);
    Node* to = Probe(scene);
    by->setPosition(100, 100);
    // The start is the same for both nodes, and the absolute points below are those of kPath plus
    // (100, 100).
    to->setPosition(100, 100);
    by->runAction(eng::BezierBy::create(1.0f, kPath));
    // The same curve in absolute points.
    to->runAction(eng::BezierTo::create(
        1.0f, eng::BezierPath{Vec2(100, 450), Vec2(-20.3f, 450), Vec2(-20.3f, 22.3f)}));
    // 15 of 30 frames is t = 0.5, where both control points weigh 0.375 and the end 0.125. For x
    // that is 0.375 x -120.3 + 0.125 x -120.3 = -60.15; for y, 0.375 x 700 - 0.125 x 77.7 =
    // 252.7875.
    director().stepFrames(15);
    // At t = 0.5: 0.375 (c1 + c2) + 0.125 end.
    EXPECT_NEAR(100 - 60.15, by->getPositionX(), 1e-3);
    EXPECT_NEAR(100 + 252.7875, by->getPositionY(), 1e-3);
    EXPECT_NEAR(by->getPositionX(), to->getPositionX(), 1e-3);
    EXPECT_NEAR(by->getPositionY(), to->getPositionY(), 1e-3);
}

TEST_F(EngineTest, InstantActionRunsAtTheNextStepNotInsideRunAction) {
    Node* n = Probe(runScene());
    int calls = 0;
    n->runAction(eng::CallFunction::create([&] { ++calls; }));
    EXPECT_EQ(0, calls);
    director().setTimeScale(0.0f);  // an instant does not need time to pass
    director().stepFrame();
    EXPECT_EQ(1, calls);
    // Further steps must not call it again: an instant is finished after its one run.
    director().stepFrames(3);
    EXPECT_EQ(1, calls);
}

TEST_F(EngineTest, ShowHideAndSequenceCarryTimeAcrossChildren) {
    Node* n = Probe(runScene());
    // Keeps every call's frame, so a second call would fail the comparison as surely as a late
    // one.
    std::vector<uint64_t> calledAt;
    n->runAction(eng::Sequence::create(
        {eng::Hide::create(), eng::Delay::create(0.1f), eng::Show::create(),
         eng::Delay::create(0.4f),
         eng::CallFunction::create([&] { calledAt.push_back(director().getFrameCount()); })}));
    director().stepFrame();
    EXPECT_FALSE(n->isVisible());
    // The delay of 0.1 s began in the same step as Hide, so it is over in the third step, and Show
    // runs in that step too.
    director().stepFrames(2);
    EXPECT_TRUE(n->isVisible());
    director().stepFrames(20);
    // 0.5 s in all: the function runs in the 15th frame (index 14).
    EXPECT_EQ(std::vector<uint64_t>{14}, calledAt);
}

TEST_F(EngineTest, SpawnRunsTogetherAndLastsAsLongAsTheLongest) {
    Node* n = Probe(runScene());
    n->setPosition(0, 0);
    n->runAction(
        eng::Spawn::create({eng::MoveBy::create(0.2f, Vec2(20, 0)), eng::FadeOut::create(0.1f)}));
    // Half of the 0.2 s move is done, hence 10 of 20. The fade has ended, yet the node still
    // counts one action, because the spawn is a single action until its longest child ends.
    director().stepFrames(3);
    EXPECT_EQ(0, n->getOpacity());
    EXPECT_FLOAT_EQ(10.0f, n->getPositionX());
    EXPECT_EQ(1u, n->getNumberOfRunningActions());
    director().stepFrames(3);
    EXPECT_EQ(20.0f, n->getPositionX());
    EXPECT_EQ(0u, n->getNumberOfRunningActions());
}

TEST_F(EngineTest, RepeatRunsNTimesAndForeverKeepsGoing) {
    eng::Scene* scene = runScene();
    Node* n = Probe(scene);
    n->setPosition(0, 0);
    n->runAction(eng::Repeat::create(eng::MoveBy::create(0.1f, Vec2(10, 0)), 3));
    // Three rounds take nine frames, so after eight the action must still run. Each round moves on
    // from where the last one stopped, which gives 30 and not 10.
    director().stepFrames(8);
    EXPECT_EQ(1u, n->getNumberOfRunningActions());
    director().stepFrame();
    EXPECT_EQ(30.0f, n->getPositionX());
    EXPECT_EQ(0u, n->getNumberOfRunningActions());

    int instants = 0;
    Node* m = Probe(scene);
    m->runAction(eng::Repeat::create(
        eng::Sequence::create({eng::CallFunction::create([&] { ++instants; })}), 4));
    // A round made of instants uses no time, so all four rounds fit into a single step.
    director().stepFrame();
    EXPECT_EQ(4, instants);

    int beats = 0;
    Node* k = Probe(scene);
    k->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::Delay::create(0.1f), eng::CallFunction::create([&] { ++beats; })})));
    // 30 frames are 1 s, or ten rounds of 0.1 s. A round that lost or kept a little time at its
    // end would drift and change the count.
    director().stepFrames(30);
    EXPECT_EQ(10, beats);
    EXPECT_EQ(1u, k->getNumberOfRunningActions());
}

// Notes each frame name together with the engine's frame index in place of showing it. The
// override does not call the base version, so the names need no image behind them.
class FrameRecorder : public Node {
public:
    static FrameRecorder* create() { return eng::CreateNode<FrameRecorder>(); }
    void showFrame(const std::string& name) override {
        shown.push_back(std::to_string(eng::Director::Instance().getFrameCount()) + ":" + name);
    }
    std::vector<std::string> shown;
};

TEST_F(EngineTest, FrameAnimationShowsEachFrameForItsDelay) {
    FrameRecorder* sprite = FrameRecorder::create();
    runScene()->addChild(sprite);
    sprite->runAction(eng::FrameAnimation::create({"coin1.png", "coin2.png", "coin3.png"}, 0.1f));
    // After the step with index i, (i + 1) / 30 s have passed. The first picture shows at once in
    // step 0, 0.1 s is reached at index 2 and 0.2 s at index 5. Twelve steps leave room for a
    // wrong fourth entry to appear.
    director().stepFrames(12);
    EXPECT_EQ((std::vector<std::string>{"0:coin1.png", "2:coin2.png", "5:coin3.png"}),
              sprite->shown);
    EXPECT_EQ(0u, sprite->getNumberOfRunningActions());  // ended after 0.3 s, frame index 8
}

struct EasePoint {
    const char* name;
    std::function<eng::EaseAction*()> make;
    double t;
    double expected;
};

TEST_F(EngineTest, EasesAtSomePoints) {
    // The curves are asked directly through ease(t), so the inner Delay never runs and is there
    // because an ease needs an action to wrap.
    auto quartic = [] { return eng::EaseQuarticIn::create(eng::Delay::create(1)); };
    auto back = [] { return eng::EaseBackOut::create(eng::Delay::create(1)); };
    auto rate = [] { return eng::EaseRateIn::create(eng::Delay::create(1), 2.0f); };
    // Quartic is t to the fourth, 0.2 giving 0.0016, and rate 2 is t squared. The back values fit
    // 1 + 2.70158 (t - 1)^3 + 1.70158 (t - 1)^2, which at 0.5 is 1 - 0.3376975 + 0.425395 =
    // 1.0876975.
    const EasePoint points[] = {
        {"quartic", quartic, 0.0, 0.0},    {"quartic", quartic, 0.5, 0.0625},
        {"quartic", quartic, 0.2, 0.0016}, {"quartic", quartic, 1.0, 1.0},
        {"back", back, 0.0, 0.0},          {"back", back, 0.5, 1.0876975},
        {"back", back, 0.2, 0.70580224},   {"back", back, 1.0, 1.0},
        {"rate", rate, 0.5, 0.25},         {"rate", rate, 1.0, 1.0},
    };
    for (const EasePoint& p : points) {
        eng::EaseAction* ease = p.make();
        EXPECT_NEAR(p.expected, ease->ease(p.t), 1e-7) << p.name << " at " << p.t;
        // At the end even the small tolerance is too much: anything but exactly 1 would leave the
        // eased action beside its target.
        if (p.t == 1.0) {
            EXPECT_EQ(1.0, ease->ease(1.0)) << p.name;
        }
    }
    // The back ease overshoots on the way, then settles exactly.
    Node* n = Probe(runScene());
    n->setPosition(0, 0);
    n->runAction(eng::EaseBackOut::create(eng::MoveBy::create(1.0f, Vec2(1000, 0))));
    director().stepFrames(15);
    EXPECT_NEAR(1087.6975, n->getPositionX(), 1e-2);
    director().stepFrames(15);
    EXPECT_EQ(1000.0f, n->getPositionX());
}

TEST_F(EngineTest, TimeScaleAppliesToActions) {
    Node* n = Probe(runScene());
    n->setPosition(0, 0);
    n->runAction(eng::MoveBy::create(1.0f, Vec2(300, 0)));
    director().setTimeScale(0.0f);
    director().stepFrames(10);
    EXPECT_EQ(0.0f, n->getPositionX());
    // Each step now passes 0.3 / 30 = 0.01 s, so the 1 s move needs 100 steps. It must still run
    // after 99 and end exactly on the next, despite the many small float additions.
    director().setTimeScale(0.3f);
    director().stepFrames(99);
    EXPECT_EQ(1u, n->getNumberOfRunningActions());
    director().stepFrame();
    EXPECT_EQ(300.0f, n->getPositionX());
    EXPECT_EQ(0u, n->getNumberOfRunningActions());
}

TEST_F(EngineTest, StopOneActionAllOfANodeOrAllOfTheEngine) {
    eng::Scene* scene = runScene();
    Node* a = Probe(scene);
    Node* b = Probe(scene);
    // runAction hands the action back, which is what allows this one to be stopped while the
    // scaling on the same node goes on.
    eng::Action* move = a->runAction(eng::MoveBy::create(1.0f, Vec2(30, 0)));
    a->runAction(eng::ScaleTo::create(1.0f, 2.0f));
    b->runAction(eng::FadeOut::create(1.0f));
    b->runAction(eng::MoveBy::create(1.0f, Vec2(30, 0)));
    a->stopAction(move);
    EXPECT_EQ(1u, a->getNumberOfRunningActions());
    float x = a->getPositionX();
    director().stepFrame();
    EXPECT_EQ(x, a->getPositionX());
    // The scale has grown from 0.3, so the step did advance the node and x stood still only
    // because its move was stopped.
    EXPECT_GT(a->getScaleX(), 0.3f);

    b->stopAllActions();
    EXPECT_EQ(0u, b->getNumberOfRunningActions());
    // Stopping everything on a node does not block it; a new action is accepted afterwards.
    b->runAction(eng::FadeOut::create(1.0f));
    director().stopAllActions();
    EXPECT_EQ(0u, a->getNumberOfRunningActions());
    EXPECT_EQ(0u, b->getNumberOfRunningActions());
    // The manager's own total must also be 0, so that no entry is left behind for a node that
    // reports none.
    EXPECT_EQ(0u, director().getActionManager().getNumberOfRunningActions());
}

TEST_F(EngineTest, StoppingAllButOneTreeKeepsThatNodeAndItsDescendants) {
    eng::Scene* running = runScene();
    Node* old = Probe(running);
    // A scene built ahead of time: its actions wait until it runs.
    eng::Scene* ahead = eng::Scene::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    ahead->addChild(child);
    child->addChild(grandchild);
    Node* loose = Node::create();
    // The braces need one common type, so the scene is cast to Node. The loose node has no parent
    // at all and checks that nodes outside every tree are stopped too.
    for (Node* n : {old, static_cast<Node*>(ahead), child, grandchild, loose}) {
        n->runAction(eng::MoveBy::create(1.0f, Vec2(30, 0)));
    }

    // The kept tree does not have to be the running one: ahead has not been run, yet it and both
    // levels below it keep their actions.
    director().stopAllActionsExcept(ahead);
    EXPECT_EQ(0u, old->getNumberOfRunningActions());
    EXPECT_EQ(0u, loose->getNumberOfRunningActions());
    EXPECT_EQ(1u, ahead->getNumberOfRunningActions());
    EXPECT_EQ(1u, child->getNumberOfRunningActions());
    EXPECT_EQ(1u, grandchild->getNumberOfRunningActions());
    EXPECT_EQ(3u, director().getActionManager().getNumberOfRunningActions());

    // With no tree to spare, the call stops everything.
    director().stopAllActionsExcept(nullptr);
    EXPECT_EQ(0u, director().getActionManager().getNumberOfRunningActions());
}

TEST_F(EngineTest, FadeChangesOnlyTheNodeItRunsOn) {
    eng::Scene* scene = runScene();
    Node* panel = Probe(scene);
    Node* label = Node::create();
    panel->addChild(label);
    panel->runAction(eng::FadeOut::create(0.1f));
    director().stepFrames(3);
    EXPECT_EQ(0, panel->getOpacity());
    // Opacity is set on the panel alone; the child keeps its own value of 255.
    EXPECT_EQ(255, label->getOpacity());
}

TEST_F(EngineTest, ActionsWaitWhileTheNodeIsOutsideTheRunningTree) {
    eng::Scene* scene = runScene();
    Node* n = Node::create();
    // No parent holds the node yet, so the test takes its own reference to keep it alive through
    // the steps. It is given back at the end, once the scene holds the node.
    n->retain();
    n->runAction(eng::MoveBy::create(0.1f, Vec2(30, 0)));
    director().stepFrames(5);
    EXPECT_EQ(0.0f, n->getPositionX());
    scene->addChild(n);
    // The five earlier steps must not count towards the move, so it still takes its full three
    // steps once the node is added.
    director().stepFrames(3);
    EXPECT_EQ(30.0f, n->getPositionX());
    n->release();
}

TEST_F(EngineTest, AnActionRunsOnOneNodeAtATime) {
    eng::Scene* scene = runScene();
    eng::LogCapture capture;
    eng::Action* move = eng::MoveBy::create(0.1f, Vec2(30, 0));
    Probe(scene)->runAction(move);
    Node* other = Probe(scene);
    other->runAction(move);
    // The second node is refused with a log entry, since an action tracks the progress of a single
    // node.
    EXPECT_EQ(0u, other->getNumberOfRunningActions());
    EXPECT_TRUE(capture.Contains("already runs"));
}

TEST_F(EngineTest, NodeRemovedByItsOwnActionSurvivesUntilTheStepEnds) {
    eng::Scene* scene = runScene();
    engtest::RecordingNode* effect = engtest::RecordingNode::make(&log, "effect");
    scene->addChild(effect);
    director().stepFrame();  // only the scene holds it now
    ASSERT_EQ(1u, effect->getReferenceCount());
    // Drops what was recorded while the node entered the scene, so the final comparison sees just
    // the events of its removal.
    log.clear();

    // The end of a one-shot effect: fade, remove itself, then the end handler.
    effect->runAction(eng::Sequence::create(
        {eng::FadeOut::create(0.1f), eng::RemoveSelf::create(),
         eng::CallFunction::create([this, effect] {
             log.push_back(effect->getParent() == nullptr ? "handler:detached" : "handler");
             effect->setOpacity(9);  // a use after free here would be reported
         })}));
    // The fade takes three steps, and the removal and the handler follow within the third. Leaving
    // the scene drops its last lasting reference, so something must hold the node until the
    // sequence is through. The handler uses a plain pointer and relies on this, and the destructor
    // is therefore logged last.
    director().stepFrames(3);
    EXPECT_EQ((std::vector<std::string>{"exit:effect", "handler:detached", "dtor:effect"}), log);
    EXPECT_EQ(0u, scene->getChildrenCount());
}

TEST_F(EngineTest, StoppingEveryActionFromInsideAnActionIsSafe) {
    eng::Scene* scene = runScene();
    Node* a = Probe(scene);
    Node* b = Probe(scene);
    int calls = 0;
    // Started first, so it takes its turn first. It stops all actions, itself included, while it
    // is still being run, and then adds a new one to a node whose list was just emptied. The inner
    // function refers to the test's own counter, so it does not depend on the outer function still
    // existing when it runs.
    a->runAction(eng::CallFunction::create([&] {
        ++calls;
        eng::Director::Instance().stopAllActions();
        b->runAction(eng::CallFunction::create([&] { ++calls; }));
    }));
    // Adds 100 rather than 1, so a wrong run of this action cannot be mistaken for one of the
    // expected calls.
    b->runAction(eng::CallFunction::create([&] { calls += 100; }));
    director().stepFrame();
    EXPECT_EQ(1, calls);  // b's first action was stopped before its turn
    director().stepFrame();
    EXPECT_EQ(2, calls);  // the one run during the step ran in the next
}

}  // namespace
