/*
 * Drives the director by hand, one frame at a time, and checks what ran and in which order.
 * Recording scenes write their hooks to the fixture's string log, and lambdas used as updates,
 * actions, posted calls or touch handlers write to the same vector, so a single comparison covers
 * a whole sequence. Scene switches, fades and the end of the engine are asked for at one moment
 * and take effect later in a frame, which is what many of the expected lists pin down. The
 * director is a singleton that the fixture resets around each test.
 */
#include <gtest/gtest.h>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/input.h"
#include "engine/main_thread.h"
#include "engine/scene.h"
#include "engine_fixture.h"

namespace {

using eng::Vec2;
using engtest::EngineTest;
using engtest::RecordingScene;

// Logs "drain" when it is deleted. Handed to eng::Autorelease, it marks the moment in the frame at
// which autoreleased objects are freed. It holds a raw pointer, so the log must outlive it.
class DtorFlag : public eng::Object {
public:
    DtorFlag(std::vector<std::string>* log) : log_(log) {}
    ~DtorFlag() override { log_->push_back("drain"); }

private:
    std::vector<std::string>* log_;
};

// The work is registered in a different order from the one expected: the posted call is queued
// last and still logs first.
TEST_F(EngineTest, FrameRunsPostedThenUpdatesThenActionsThenSwitchThenDrain) {
    eng::Scene* first = runScene();
    first->schedule([&](float) { log.push_back("update"); }, 0.0f, "u");
    first->runAction(eng::CallFunction::create([&] {
        log.push_back("action");
        // Asked for in the action step, yet "enter:next" comes after the action. Without a fade
        // time, entering and finishing fall in the same switch step.
        director().replaceScene(RecordingScene::make(&log, "next"));
        eng::Autorelease(new DtorFlag(&log));
    }));
    eng::MainThreadQueue::Instance().Post([&] { log.push_back("posted"); });
    director().stepFrame();
    EXPECT_EQ((std::vector<std::string>{"posted", "update", "action", "enter:next", "finished:next",
                                        "drain"}),
              log);
}

TEST_F(EngineTest, DeltaTimeIsReadableWithoutAnArgument) {
    EXPECT_DOUBLE_EQ(1.0 / 30.0, director().getFrameInterval());
    // Starts at a value no frame can produce, so a callback that never ran fails the check.
    float seen = -1.0f;
    eng::Scene* scene = runScene();
    scene->schedule([&](float) { seen = director().getDeltaTime(); }, 0.0f, "probe");
    director().stepFrame();
    EXPECT_FLOAT_EQ(1.0f / 30.0f, seen);
    // step takes its own delta time, while stepFrame uses the frame interval.
    director().step(0.05);
    EXPECT_FLOAT_EQ(0.05f, seen);
    EXPECT_FLOAT_EQ(0.05f, director().getDeltaTime());
}

TEST_F(EngineTest, DesignResolutionIsStretchedExactlyOntoTheScreen) {
    EXPECT_EQ(eng::Size(1280, 720), director().getDesignSize());
    // The two axes get different factors, 1920 / 1280 = 1.5 and 1200 / 720 = 1.667, so a single
    // uniform scale would fail here.
    director().setScreenSize(eng::Size(1920, 1200));
    EXPECT_FLOAT_EQ(1.5f, director().getScreenScaleX());
    EXPECT_FLOAT_EQ(1200.0f / 720.0f, director().getScreenScaleY());
    // The centre of the screen must land on the centre of the design area: 960 / 1.5 = 640 and 600
    // / 1.667 = 360.
    Vec2 p = director().convertScreenToDesign(Vec2(960, 600));
    EXPECT_FLOAT_EQ(640.0f, p.x);
    EXPECT_FLOAT_EQ(360.0f, p.y);
    EXPECT_EQ(eng::Size(1920, 1200), director().getScreenSize());
    EXPECT_FALSE(director().hasView());
    director().createView("Brackwater");
    EXPECT_TRUE(director().hasView());
    EXPECT_EQ("Brackwater", director().getViewTitle());
}

TEST_F(EngineTest, FirstSceneEntersAtOnce) {
    RecordingScene* logo = RecordingScene::make(&log, "logo");
    // No frame is stepped here: unlike replaceScene, the first scene gets both hooks inside the
    // call itself.
    director().runWithScene(logo);
    EXPECT_EQ((std::vector<std::string>{"enter:logo", "finished:logo"}), log);
    EXPECT_EQ(logo, director().getRunningScene());
    EXPECT_TRUE(logo->isRunning());
}

TEST_F(EngineTest, FadeReplacementRunsTheHooksInOrder) {
    director().runWithScene(RecordingScene::make(&log, "old"));
    RecordingScene* next = RecordingScene::make(&log, "new");
    log.clear();

    // At 1/30 s a frame, 0.5 s is 15 frames, counted from the frame that starts the fade.
    director().replaceScene(next, 0.5f);
    EXPECT_TRUE(log.empty());  // the fade starts in the frame's scene-switch step
    director().stepFrame();
    EXPECT_EQ(std::vector<std::string>{"enter:new"}, log);
    EXPECT_EQ(next, director().getRunningScene());
    EXPECT_TRUE(director().isInTransition());

    director().stepFrames(14);
    EXPECT_EQ(std::vector<std::string>{"enter:new"}, log);
    director().stepFrame();  // 15 frames of 1/30 s after the start
    // The old scene stays entered for the whole fade and is destroyed after the new one has had
    // its last hook.
    EXPECT_EQ((std::vector<std::string>{"enter:new", "exit:old", "finished:new", "dtor:old"}), log);
    EXPECT_FALSE(director().isInTransition());
}

TEST_F(EngineTest, ReplacingDuringAFadeFinishesTheFirstFade) {
    director().runWithScene(RecordingScene::make(&log, "a"));
    director().replaceScene(RecordingScene::make(&log, "b"), 1.0f);
    director().stepFrame();
    log.clear();
    // The first fade needs 30 frames and has had one, so its closing hooks can come early solely
    // because of this second request. "b" is then the outgoing scene of a new fade and has no exit
    // yet.
    director().replaceScene(RecordingScene::make(&log, "c"), 1.0f);
    director().stepFrame();
    EXPECT_EQ((std::vector<std::string>{"exit:a", "finished:b", "dtor:a", "enter:c"}), log);
}

TEST_F(EngineTest, SceneSwitchAskedInsideATouchHandlerWaitsForTheFrame) {
    eng::Scene* battle = runScene();
    eng::MultiTouchListener* touches = eng::MultiTouchListener::create();
    touches->onTouchesBegan = [&](const std::vector<eng::Touch*>&, eng::Event*) {
        // A play scene switches through an instant action on itself.
        battle->runAction(eng::CallFunction::create(
            [&] { director().replaceScene(RecordingScene::make(&log, "world"), 0.2f); }));
        log.push_back("handler");
    };
    eng::InputDispatcher::Instance().addListener(touches, battle);
    eng::InputDispatcher::Instance().tap(Vec2(10, 10));
    // The tap calls the handler at once, but the action it starts waits for the next frame, whose
    // switch step follows its action step.
    EXPECT_EQ(std::vector<std::string>{"handler"}, log);
    director().stepFrame();
    EXPECT_EQ((std::vector<std::string>{"handler", "enter:world"}), log);
}

TEST_F(EngineTest, EndIsIdempotentAndWaitsForTheCallbackThatAskedForIt) {
    RecordingScene* scene = RecordingScene::make(&log, "s");
    director().runWithScene(scene);
    scene->runAction(eng::CallFunction::create([&] {
        director().end();
        log.push_back("after-end");
        scene->setPositionX(1);  // still alive
        // The second call must add nothing: the log shows one exit and one destruction, both after
        // the callback has returned.
        director().end();
    }));
    director().stepFrame();
    EXPECT_EQ((std::vector<std::string>{"enter:s", "finished:s", "after-end", "exit:s", "dtor:s"}),
              log);
    EXPECT_TRUE(director().isEnded());
    EXPECT_EQ(nullptr, director().getRunningScene());
    EXPECT_FALSE(director().stepFrame());
    director().end();
    // After the end a new scene is not taken up, so the running scene stays null.
    director().runWithScene(eng::Scene::create());
    EXPECT_EQ(nullptr, director().getRunningScene());
}

TEST_F(EngineTest, PausedLoopRunsNoFrames) {
    eng::Scene* scene = runScene();
    int updates = 0;
    scene->schedule([&](float) { ++updates; }, 0.0f, "u");
    director().pauseLoop();
    EXPECT_FALSE(director().stepFrame());
    // stepFrames returns the number of frames that really ran, here 0 of the 5 asked for.
    EXPECT_EQ(0, director().stepFrames(5));
    EXPECT_EQ(0, updates);
    director().resumeLoop();
    EXPECT_EQ(2, director().stepFrames(2));
    EXPECT_EQ(2, updates);
}

TEST_F(EngineTest, RunUntilStopsOnThePredicateOrTheLimit) {
    runScene();
    director().setPacing(eng::Director::Pacing::kAsFastAsPossible);
    // runScene steps no frame, so the frames run here equal the director's total count.
    uint64_t frames = director().runUntil([&] { return director().getFrameCount() >= 90; });
    EXPECT_EQ(90u, frames);
    // With a null predicate the limit alone stops the loop.
    EXPECT_EQ(10u, director().runUntil(nullptr, 10));
    // Paced at 1/30 s of the steady clock; only the count is checked.
    director().setPacing(eng::Director::Pacing::kRealTime);
    EXPECT_EQ(3u, director().runUntil(nullptr, 3));
    director().end();
    EXPECT_EQ(0u, director().runUntil(nullptr, 3));
}

TEST_F(EngineTest, RunUntilEndsWhenTheEngineEnds) {
    eng::Scene* scene = runScene();
    scene->scheduleOnce([&](float) { director().end(); }, 1.0f, "exit");
    director().setPacing(eng::Director::Pacing::kAsFastAsPossible);
    // One second at 1/30 s is 30 frames, and the frame that calls end() is counted too.
    EXPECT_EQ(30u, director().runUntil(nullptr, 1000));
    EXPECT_TRUE(director().isEnded());
}

}  // namespace
