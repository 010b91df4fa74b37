// Layout animations: keyframe timing at 30 frames a second, end callbacks,
// loops, stopping and unbinding, and the file's animation section.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/layout_animation.h"
#include "engine/log.h"
#include "engine/widget_test_aids.h"
#include "widget_fixture.h"

namespace {

using eng::LayoutAnimator;
using eng::LogCapture;
using eng::Vec2;
using eng::Widget;
using engtest::WidgetTest;

class AnimationTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        root = loadSample("Sample_Popup");
        ASSERT_NE(nullptr, root);
        main = eng::FindWidgetByPath(root, "Main");
        ok = eng::FindWidgetByPath(root, "Main/Btn_Ok");
        star = eng::FindWidgetByPath(root, "Main/Img_Star (1) copy");
    }
    std::function<void()> counter() {
        return [this] { ++ends; };
    }
    Widget* root = nullptr;
    Widget* main = nullptr;
    Widget* ok = nullptr;
    Widget* star = nullptr;
    int ends = 0;
};

TEST_F(AnimationTest, KeyframesFollowTheGameClockAndTheEndCallbackRunsOnce) {
    ASSERT_TRUE(LayoutAnimator::play(root, "Start", counter()));
    // Nothing moves before the first frame.
    EXPECT_EQ(1.0f, main->getScale());
    EXPECT_TRUE(LayoutAnimator::isPlaying(root, "Start"));

    director().stepFrame();  // frame 1 of 15
    EXPECT_FLOAT_EQ(1.0f / 15, main->getScaleX());
    EXPECT_FLOAT_EQ(1.0f / 15, main->getScaleY());
    EXPECT_EQ(17, main->getOpacity());
    EXPECT_FLOAT_EQ(6.0f, ok->getPositionY());  // frame 1 of the button's 10

    director().stepFrames(9);  // frame 10: the button's track is done
    EXPECT_EQ(Vec2(180, 60), ok->getPosition());
    EXPECT_FLOAT_EQ(10.0f / 15, main->getScale());
    ok->setPosition(0, 0);     // the track holds its last value from here on
    director().stepFrames(4);  // frame 14
    EXPECT_EQ(Vec2(180, 60), ok->getPosition());
    EXPECT_EQ(0, ends);

    director().stepFrame();  // frame 15: the end
    EXPECT_EQ(1.0f, main->getScale());
    EXPECT_EQ(255, main->getOpacity());
    EXPECT_EQ(1, ends);
    EXPECT_FALSE(LayoutAnimator::isPlaying(root, "Start"));
    director().stepFrames(30);
    EXPECT_EQ(1, ends);

    // The game clock: frozen time holds the animation.
    director().setTimeScale(0.0f);
    ASSERT_TRUE(LayoutAnimator::play(root, "Start", counter()));
    director().stepFrames(30);
    EXPECT_EQ(1, ends);
    director().setTimeScale(1.0f);
    director().stepFrames(15);
    EXPECT_EQ(2, ends);
}

TEST_F(AnimationTest, LoopingAnimationsStartOverAndNeverEnd) {
    ASSERT_TRUE(LayoutAnimator::play(root, "Loop", counter()));
    std::string seen;
    for (int frame = 1; frame <= 62; ++frame) {
        director().stepFrame();
        if (frame == 14 || frame == 15 || frame == 29 || frame == 30 || frame == 45 ||
            frame == 60) {
            seen += star->isVisible() ? "V" : "-";
        }
    }
    EXPECT_EQ("V--V-V", seen);
    EXPECT_EQ(0, ends);
    EXPECT_TRUE(LayoutAnimator::isPlaying(root, "Loop"));

    // Played once on request, the same animation ends after 30 frames.
    ASSERT_TRUE(LayoutAnimator::play(root, "Loop", counter(), LayoutAnimator::Loop::kOnce));
    director().stepFrames(29);
    EXPECT_EQ(0, ends);
    director().stepFrame();
    EXPECT_EQ(1, ends);

    // And an authored one-shot can be looped.
    ASSERT_TRUE(LayoutAnimator::play(root, "Start", counter(), LayoutAnimator::Loop::kForever));
    director().stepFrames(40);
    EXPECT_EQ(1, ends);
    EXPECT_FLOAT_EQ(10.0f / 15, main->getScale());
}

TEST_F(AnimationTest, StoppingKeepsTheValuesAndSkipsTheEndCallback) {
    ASSERT_TRUE(LayoutAnimator::play(root, "Start", counter()));
    ASSERT_TRUE(LayoutAnimator::play(root, "Loop", counter()));
    director().stepFrames(5);
    LayoutAnimator::stop(root, "Start");
    EXPECT_FALSE(LayoutAnimator::isPlaying(root, "Start"));
    EXPECT_TRUE(LayoutAnimator::isPlaying(root, "Loop"));
    director().stepFrames(20);
    EXPECT_FLOAT_EQ(5.0f / 15, main->getScale());
    EXPECT_EQ(0, ends);

    // Playing again restarts from the beginning.
    ASSERT_TRUE(LayoutAnimator::play(root, "Start", counter()));
    director().stepFrames(3);
    ASSERT_TRUE(LayoutAnimator::play(root, "Start", counter()));
    director().stepFrame();
    EXPECT_FLOAT_EQ(1.0f / 15, main->getScale());

    LayoutAnimator::stopAll(root);
    EXPECT_FALSE(LayoutAnimator::isPlaying(root, "Start"));
    EXPECT_FALSE(LayoutAnimator::isPlaying(root, "Loop"));
    director().stepFrames(30);
    EXPECT_EQ(0, ends);
    EXPECT_FLOAT_EQ(1.0f / 15, main->getScale());
}

TEST_F(AnimationTest, UnknownNamesAndMissingWidgetsAreReported) {
    LogCapture log;
    EXPECT_FALSE(LayoutAnimator::play(root, "Nope", counter()));
    EXPECT_TRUE(log.Contains("Layout animation \"Nope\": unknown on widget \"Sample_Popup\""));
    EXPECT_FALSE(LayoutAnimator::isPlaying(root, "Nope"));
    // A tree built in code has no animations.
    EXPECT_FALSE(LayoutAnimator::play(eng::Layout::create(), "Start"));

    // A track whose widget is missing is skipped; the animation still runs.
    log.Clear();
    ASSERT_TRUE(LayoutAnimator::play(root, "Gone", counter()));
    EXPECT_TRUE(log.Contains("no widget \"Main/No_Such_Widget\""));
    director().stepFrames(3);
    EXPECT_EQ(1, ends);
}

TEST_F(AnimationTest, AnimationsBelongToTheirRootWhileItRuns) {
    // Removing the root with cleanup stops what plays on it.
    ASSERT_TRUE(LayoutAnimator::play(root, "Loop"));
    root->removeFromParent();
    EXPECT_FALSE(LayoutAnimator::isPlaying(root, "Loop"));

    // A root outside the running scene holds its animation until it runs.
    Widget* other = eng::LayoutLoader::load("UI/Sample_Popup.ExportJson");
    ASSERT_NE(nullptr, other);
    other->retain();  // outlives the release pool's drains while off the scene
    Widget* otherMain = static_cast<Widget*>(other->getChildByName("Main"));
    ASSERT_TRUE(LayoutAnimator::play(other, "Start", counter()));
    director().stepFrames(5);
    EXPECT_EQ(1.0f, otherMain->getScale());
    scene->addChild(other);
    other->release();
    director().stepFrame();
    EXPECT_FLOAT_EQ(1.0f / 15, otherMain->getScale());

    // A clone plays the same animations on its own widgets.
    Widget* copy = other->clone();
    scene->addChild(copy);
    Widget* copyMain = static_cast<Widget*>(copy->getChildByName("Main"));
    ASSERT_TRUE(LayoutAnimator::play(copy, "Start"));
    director().stepFrames(2);
    EXPECT_FLOAT_EQ(2.0f / 15, copyMain->getScale());
    EXPECT_FLOAT_EQ(3.0f / 15, otherMain->getScale());

    // removeAll stops them and unbinds the set.
    LayoutAnimator::removeAll(other);
    EXPECT_FALSE(LayoutAnimator::isPlaying(other, "Start"));
    LogCapture log;
    EXPECT_FALSE(LayoutAnimator::play(other, "Start"));
    EXPECT_TRUE(LayoutAnimator::isPlaying(copy, "Start"));
    EXPECT_EQ(0, ends);
}

TEST_F(AnimationTest, EndCallbacksMayChainOrTearTheTreeDown) {
    // Start then Loop, as an announcement does.
    ASSERT_TRUE(LayoutAnimator::play(root, "Start", [this] {
        ++ends;
        LayoutAnimator::play(root, "Loop");
    }));
    director().stepFrames(15);
    EXPECT_EQ(1, ends);
    EXPECT_TRUE(LayoutAnimator::isPlaying(root, "Loop"));

    // A part that clears itself at the end of its animation.
    LayoutAnimator::stopAll(root);
    ASSERT_TRUE(LayoutAnimator::play(root, "Gone", [this] {
        ++ends;
        LayoutAnimator::removeAll(root);
        root->removeFromParent();
    }));
    director().stepFrames(5);
    EXPECT_EQ(2, ends);
    EXPECT_EQ(0u, scene->getChildrenCount());
}

TEST_F(AnimationTest, TheAnimationSectionReportsWhatItCannotUse) {
    LogCapture log;
    const std::string json = R"({ "root": { "name": "R", "children": [ { "name": "A" } ] },
      "animations": [
        { "name": "Good", "length": 4, "tracks": [ { "target": ["A"], "keyframes": [
            { "frame": 2, "position": [10, 20] },
            { "position": [1, 1] },
            { "frame": -1, "opacity": 5 },
            { "frame": 0, "position": [0, 0], "scale": "big", "opacity": 256, "visible": 1 },
            { "frame": 1, "position": [5] },
            "junk" ] },
          { "target": "A", "keyframes": [] } ] },
        { "tracks": [] },
        { "name": "Good" },
        { "name": "Empty" },
        7
      ] })";
    Widget* root = eng::LayoutLoader::loadFromMemory(json.data(), json.size(), "anim.json");
    ASSERT_NE(nullptr, root);
    const char* reports[] = {
        "a keyframe needs \"frame\", an integer from 0 up; skipped",
        "\"scale\" must be a number or [x, y]; ignored",
        "\"opacity\" must be an integer from 0 to 255; ignored",
        "\"visible\" must be true or false; ignored",
        "\"position\" must be [x, y]; ignored",
        "a keyframe must be an object; skipped",
        "\"target\" must be an array of names; skipped",
        "animation #1: needs a \"name\"; skipped",
        "animation \"Good\": a second animation of that name; skipped",
        "animation #4: must be an object; skipped",
    };
    for (const char* r : reports) {
        EXPECT_TRUE(log.Contains(r)) << r;
    }
    const eng::LayoutAnimationSet& set = *root->getLayoutAnimations();
    ASSERT_EQ(2u, set.animations.size());
    EXPECT_EQ(4, set.find("Good")->length);
    ASSERT_EQ(1u, set.find("Good")->tracks.size());
    EXPECT_EQ(3u, set.find("Good")->tracks[0].keyframes.size());
    EXPECT_EQ(0, set.find("Empty")->length);

    scene->addChild(root);
    Widget* a = static_cast<Widget*>(root->getChildByName("A"));
    ASSERT_TRUE(LayoutAnimator::play(root, "Good", counter()));
    director().stepFrame();
    EXPECT_EQ(Vec2(5, 10), a->getPosition());
    director().stepFrames(3);
    EXPECT_EQ(Vec2(10, 20), a->getPosition());
    EXPECT_EQ(1, ends);
    // An empty animation ends at its first frame.
    ASSERT_TRUE(LayoutAnimator::play(root, "Empty", counter()));
    director().stepFrame();
    EXPECT_EQ(2, ends);
}

}  // namespace
