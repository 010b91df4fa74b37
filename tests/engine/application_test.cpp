/*
 * Drives an Application subclass through its whole life by hand and checks which hooks run, in
 * what order, and what each does to the shared Director. GameApp writes an entry to the fixture's
 * log from every hook, and the recording scene it starts writes to the same log, so a single
 * vector shows how application and scene events interleave. Launch has to come first: background
 * and foreground calls outside the launched life leave no entry.
 */
#include <gtest/gtest.h>

#include "engine/application.h"
#include "engine/director.h"
#include "engine/scene.h"
#include "engine_fixture.h"

namespace {

using engtest::EngineTest;

// The shape of the game's application object: launch sets up the view and
// runs the first scene; background stops the frame loop, foreground restarts it.
class GameApp : public eng::Application {
public:
    // The vector is borrowed, not copied: the pointer must not be null and the vector must outlive
    // the app.
    explicit GameApp(std::vector<std::string>* log) : log(*log) {}

    bool onLaunch() override {
        log.push_back("launch");
        eng::Director& d = eng::Director::Instance();
        if (!d.hasView()) {
            d.createView("Brackwater");
        }
        d.setStatsDisplay(false);
        d.setFrameInterval(1.0 / 30.0);
        d.setDesignResolution(eng::Size(1280, 720));
        d.runWithScene(engtest::RecordingScene::make(&log, "logo"));
        return launchResult;
    }
    void onEnterBackground() override {
        log.push_back("background");
        eng::Director::Instance().pauseLoop();
    }
    void onEnterForeground() override {
        log.push_back("foreground");
        eng::Director::Instance().resumeLoop();
    }
    void onDestroy() override { log.push_back("destroy"); }

    std::vector<std::string>& log;

    // Read at the end of onLaunch, after the scene has been started, so a test can make launch
    // fail with all the set-up already done.
    bool launchResult = true;
};

TEST_F(EngineTest, ApplicationLifecycleHooks) {
    GameApp app(&log);
    EXPECT_EQ(&app, eng::Application::getInstance());
    app.enterBackground();  // before launch: nothing
    EXPECT_TRUE(app.launch());
    EXPECT_FALSE(app.launch());
    EXPECT_TRUE(director().hasView());
    EXPECT_EQ("Brackwater", director().getViewTitle());
    director().stepFrames(2);

    app.enterBackground();
    app.enterBackground();
    EXPECT_TRUE(app.isInBackground());
    EXPECT_FALSE(director().stepFrame());  // the frame loop stands still
    app.enterForeground();
    app.enterForeground();
    EXPECT_TRUE(director().stepFrame());

    app.destroy();
    app.destroy();
    EXPECT_TRUE(director().isEnded());
    // The repeated launch, background, foreground and destroy calls leave no second entry. The
    // scene exits and is destroyed before the onDestroy hook runs.
    EXPECT_EQ((std::vector<std::string>{"launch", "enter:logo", "finished:logo", "background",
                                        "foreground", "exit:logo", "dtor:logo", "destroy"}),
              log);
    app.enterForeground();  // after destruction: nothing
    EXPECT_EQ(8u, log.size());
}

TEST_F(EngineTest, FailedLaunchIsReported) {
    GameApp app(&log);
    app.launchResult = false;
    EXPECT_FALSE(app.launch());
    // A false result is passed on to the caller, yet the application still counts as launched
    // because the hook did run.
    EXPECT_TRUE(app.isLaunched());
}

TEST_F(EngineTest, ApplicationInstanceGoesWithTheObject) {
    {
        GameApp app(&log);
        EXPECT_EQ(&app, eng::Application::getInstance());
    }
    // Leaving the scope is enough to clear the instance; neither launch nor destroy was called.
    EXPECT_EQ(nullptr, eng::Application::getInstance());
}

}  // namespace
