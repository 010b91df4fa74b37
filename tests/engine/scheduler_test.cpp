/*
 * Checks when scheduled callbacks run and with what time step: per-frame updates with a priority,
 * interval callbacks known by a key, one-shot callbacks and next-frame calls. The tests register
 * callbacks that count or record, step the director by frames of 1/30 s or by a given time, then
 * compare. Schedules belong to an owner, which may be a node, whose callbacks wait until it runs
 * in the scene, or a plain object known by its address.
 */
#include <gtest/gtest.h>

#include "engine/director.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "engine_fixture.h"

namespace {

using eng::Node;
using engtest::EngineTest;

// Not a node, so it shows that an update can belong to something outside the scene tree.
struct RequestQueueStandIn {
    int updates = 0;
};

TEST_F(EngineTest, UpdatesRunByPriorityThenSchedulingOrder) {
    eng::Scene* scene = runScene();
    std::vector<std::string> order;
    eng::Scheduler& scheduler = director().getScheduler();
    RequestQueueStandIn queue;
    Node* late = Node::create();
    Node* early = Node::create();
    scene->addChild(late);
    scene->addChild(early);

    scheduler.scheduleUpdate(&queue, 0, [&](float) { order.push_back("queue"); });
    scheduler.scheduleUpdate(scene, 0, [&](float) { order.push_back("scene"); });
    scheduler.scheduleUpdate(late, 5, [&](float) { order.push_back("late"); });
    scheduler.scheduleUpdate(early, -5, [&](float) { order.push_back("early"); });
    scheduler.schedule(
        scene, "interval", [&](float) { order.push_back("interval"); }, 0.0f);
    director().stepFrame();
    // Lower priorities go first: -5, then the two at 0 as they were scheduled, then 5. The
    // interval callback follows all four updates, even the one with the highest number.
    EXPECT_EQ((std::vector<std::string>{"early", "queue", "scene", "late", "interval"}), order);
    // The owner is a local variable, so its entry is removed before that address goes out of use.
    scheduler.unscheduleUpdate(&queue);
}

TEST_F(EngineTest, NonNodeOwnerRunsWithoutAnyScene) {
    RequestQueueStandIn queue;
    director().getScheduler().scheduleUpdate(&queue, 0, [&](float dt) {
        ++queue.updates;
        EXPECT_FLOAT_EQ(1.0f / 30.0f, dt);
    });
    director().stepFrames(3);
    EXPECT_EQ(3, queue.updates);
    // A fresh scene each time does not disturb it.
    runScene();
    // The half-second transition is still under way in the two frames that follow, which cover
    // 2/30 s, and the queue is called in both: 3 + 2 = 5.
    director().replaceScene(eng::Scene::create(), 0.5f);
    director().stepFrames(2);
    EXPECT_EQ(5, queue.updates);
}

TEST_F(EngineTest, IntervalFiresOnTheExactFrame) {
    eng::Scene* scene = runScene();
    std::vector<uint64_t> firedAt;
    scene->schedule(
        [&](float dt) {
            // The callback gets the interval it waited for, not the 1/30 s of the frame that set
            // it off.
            EXPECT_FLOAT_EQ(1.0f, dt);
            firedAt.push_back(director().getFrameCount());
        },
        1.0f, "UpdateSec");
    // Adding up thirty steps of 1/30 s may fall slightly short of 1, and even so no call may slip
    // into the next frame.
    director().stepFrames(91);
    // Frames are counted after they end, so the 30th frame reads 29.
    EXPECT_EQ((std::vector<uint64_t>{29, 59, 89}), firedAt);
}

TEST_F(EngineTest, LongStepCallsTheIntervalOncePerIntervalOwed) {
    eng::Scene* scene = runScene();
    int calls = 0;
    scene->schedule([&](float) { ++calls; }, 0.5f, "half");
    // 1.6 s holds three whole intervals of 0.5 s, all called within this one step, with 0.1 s left
    // over.
    director().step(1.6);
    EXPECT_EQ(3, calls);
}

TEST_F(EngineTest, ScheduleOnceFiresOnceAfterItsDelay) {
    eng::Scene* scene = runScene();
    int calls = 0;
    scene->scheduleOnce([&](float) { ++calls; }, 0.1f, "respawn");
    director().stepFrames(2);
    // 0.1 s is three frames. After two, about 0.067 s have passed; the third fires the callback
    // and takes the entry away.
    EXPECT_EQ(0, calls);
    EXPECT_TRUE(scene->isScheduled("respawn"));
    director().stepFrame();
    EXPECT_EQ(1, calls);
    EXPECT_FALSE(scene->isScheduled("respawn"));
    director().stepFrames(10);
    EXPECT_EQ(1, calls);
}

TEST_F(EngineTest, CallbackMayUnscheduleOrReplaceItselfAndOthers) {
    eng::Scene* scene = runScene();
    int a = 0, b = 0, replaced = 0;
    scene->schedule(
        [&](float) {
            ++a;
            scene->unschedule("b");
            // "a" is the key of the callback running right now, so this replaces it from inside
            // its own call.
            scene->schedule([&](float) { ++replaced; }, 0.0f, "a");
        },
        0.0f, "a");
    scene->schedule([&](float) { ++b; }, 0.0f, "b");
    director().stepFrame();
    EXPECT_EQ(1, a);
    // b was due in this same step, after a, but was unscheduled before its turn came.
    EXPECT_EQ(0, b);
    EXPECT_EQ(0, replaced);  // scheduled during the step: runs from the next one
    director().stepFrames(2);
    EXPECT_EQ(1, a);
    EXPECT_EQ(2, replaced);
}

TEST_F(EngineTest, RunNextFrameRunsOnceAtTheNextStep) {
    runScene();
    eng::Scheduler& scheduler = director().getScheduler();
    std::vector<uint64_t> ranAt;
    scheduler.runNextFrame([&] {
        ranAt.push_back(director().getFrameCount());
        // Asked for while the queued calls are being run, so it must wait for the step after.
        // Running it at once would record 0 twice.
        scheduler.runNextFrame([&] { ranAt.push_back(director().getFrameCount()); });
    });
    director().stepFrames(4);
    EXPECT_EQ((std::vector<uint64_t>{0, 1}), ranAt);
}

TEST_F(EngineTest, NodeSchedulesWaitUntilTheNodeRuns) {
    // A scene built ahead of time must not update before it is shown.
    runScene();
    eng::Scene* preloaded = eng::Scene::create();
    // Nothing else holds the scene during the ten frames before the director takes it over.
    preloaded->retain();
    int updates = 0, ticks = 0;
    director().getScheduler().scheduleUpdate(preloaded, 0, [&](float) { ++updates; });
    preloaded->schedule([&](float) { ++ticks; }, 0.1f, "tick");
    director().stepFrames(10);
    EXPECT_EQ(0, updates);
    EXPECT_EQ(0, ticks);

    director().replaceScene(preloaded);
    director().stepFrame();  // switch: entered at the end of this frame
    director().stepFrames(3);
    // The frame that makes the switch does not count, so four frames give three updates.
    EXPECT_EQ(3, updates);
    // Those three frames make up 0.1 s, one tick. Time from the ten earlier frames would have
    // added more.
    EXPECT_EQ(1, ticks);  // its clock started only when it ran
    preloaded->release();
}

TEST_F(EngineTest, UnscheduleAllStopsEverythingANodeScheduled) {
    eng::Scene* scene = runScene();
    Node* unit = Node::create();
    scene->addChild(unit);
    int calls = 0;
    unit->scheduleUpdate();
    unit->schedule([&](float) { ++calls; }, 0.0f, "a");
    unit->scheduleOnce([&](float) { ++calls; }, 1.0f, "b");
    unit->unscheduleAllCallbacks();
    // The three forms of scheduling used above must all be gone: the update, the repeating
    // callback and the one-shot.
    EXPECT_FALSE(director().getScheduler().isUpdateScheduled(unit));
    EXPECT_FALSE(unit->isScheduled("a"));
    EXPECT_FALSE(unit->isScheduled("b"));
    // 40 frames are about 1.33 s, past the delay of 1 s that "b" had.
    director().stepFrames(40);
    EXPECT_EQ(0, calls);
}

TEST_F(EngineTest, TimeScaleAppliesToSchedules) {
    eng::Scene* scene = runScene();
    std::vector<float> deltas;
    int seconds = 0;
    scene->schedule([&](float dt) { deltas.push_back(dt); }, 0.0f, "frame");
    scene->schedule([&](float) { ++seconds; }, 1.0f, "sec");

    director().setTimeScale(0.0f);
    director().stepFrames(60);
    EXPECT_EQ(0, seconds);
    // At scale 0 the per-frame callback still runs, with a step of zero, while the one-second
    // interval makes no progress.
    EXPECT_FLOAT_EQ(0.0f, deltas.back());
    EXPECT_FLOAT_EQ(1.0f / 30.0f, director().getDeltaTime());  // the frame itself is unscaled

    director().setTimeScale(0.3f);
    director().stepFrames(99);
    // At 0.3 a frame counts 0.3 / 30 = 0.01 s, so 99 frames reach 0.99 s and the next one
    // completes the second.
    EXPECT_EQ(0, seconds);
    director().stepFrame();  // 100 frames x 0.01 s
    EXPECT_EQ(1, seconds);
    EXPECT_FLOAT_EQ(0.01f, deltas.back());

    director().setTimeScale(1.0f);
    director().stepFrames(30);
    EXPECT_EQ(2, seconds);
}

TEST_F(EngineTest, NodeDestroyedInsideItsOwnUpdateSurvivesTheCall) {
    eng::Scene* scene = runScene();
    engtest::RecordingNode* unit = engtest::RecordingNode::make(&log, "unit");
    scene->addChild(unit);
    director().stepFrame();  // the pool lets go: the scene holds the only reference
    log.clear();
    unit->schedule(
        [&, unit](float) {
            unit->removeFromParent();
            log.push_back("after-remove");
            // Still a live object: the sanitizer would report a use after free.
            unit->setPositionX(1.0f);
            log.push_back(unit->getParent() == nullptr ? "detached" : "attached");
        },
        0.0f, "once");
    director().stepFrame();
    // The removal inside the callback drops the scene's last reference, yet the destructor's entry
    // comes after the callback's own. The node is therefore kept alive until the call returns.
    EXPECT_EQ((std::vector<std::string>{"exit:unit", "after-remove", "detached", "dtor:unit"}),
              log);
}

}  // namespace
