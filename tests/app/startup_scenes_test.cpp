// The three small scenes around the game: the logo that starts a run, the
// prologue before the first battle and the reconnect screen after a network
// error. They run on the packaged tables, layouts and art; the title and the
// battle are recording stand-ins.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/logo_scene.h"
#include "app/prologue_scene.h"
#include "app/reconnect_scene.h"
#include "app_fixture.h"
#include "core/data_manager.h"
#include "engine/armature.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/input.h"
#include "engine/layout_animation.h"
#include "engine/layout_loader.h"
#include "engine/log.h"
#include "engine/sprite_frame_cache.h"
#include "engine/widget_test_aids.h"
#include "play/animation_object.h"
#include "ui/ui_helper.h"

namespace {

using apptest::LogScene;

// Durations in the tests are seconds times this number. Two seconds less five frames, for example,
// is 2 * 30 - 5 = 55 steps of the director.
constexpr int kFramesPerSecond = 30;

// Fixture for the real logo, prologue and reconnect scenes. The title and the battle are replaced
// by LogScene nodes that write their life cycle into log, while built counts how many of each were
// made. Tests drive time by stepping the director and then compare the Document's current scene,
// the director's running scene and these two records.
class StartupScenesTest : public apptest::AppTest {
protected:
    // The base fixture is set up first, then the art caches are emptied and the factories
    // registered. The factories for the title and the battle capture this, so they have to be
    // registered anew for each test's own fixture object.
    void SetUp() override {
        apptest::AppTest::SetUp();
        ClearArt();
        for (int kind : {SceneType::Title, SceneType::Battle}) {
            Document::RegisterSceneFactory(kind, [this, kind] {
                ++built[kind];
                // The count is raised before the name is formed, so the first title is "title1"
                // and a second would be "title2". A log entry such as "enter:title1" therefore
                // tells which instance it came from.
                std::string name =
                    (kind == SceneType::Title ? "title" : "battle") + std::to_string(built[kind]);
                return eng::CreateNode<LogScene>(&log, name);
            });
        }
        // The scenes under test are registered as factories too, because the Document builds a
        // scene from its type when a test calls ReplaceScene or ReplaceSceneReconnect.
        Document::RegisterSceneFactory(SceneType::Logo, [] { return LogoScene::create(); });
        Document::RegisterSceneFactory(SceneType::Prologue, [] { return PrologueScene::create(); });
        Document::RegisterReconnectSceneFactory(
            [](int code) { return ReconnectScene::createWithCode(code); });
    }

    // The two singletons are freed while the base fixture is still up, and the art caches are
    // emptied last. Deleting a null pointer does nothing, so a singleton that is null needs no
    // check.
    void TearDown() override {
        delete DataManager::dataManager;
        delete UIHelper::helper;
        apptest::AppTest::TearDown();
        ClearArt();
    }

    // Both caches are singletons that outlive a test. Without this, an image or armature loaded by
    // one test could hide a missing load in the next.
    static void ClearArt() {
        eng::SpriteFrameCache::Instance().removeAllSpriteFrames();
        eng::ArmatureDataManager::Instance().removeAllArmatureFileInfo();
    }

    static eng::Director& director() { return eng::Director::Instance(); }

    // The tables and the design's effects and sounds, as the title leaves
    // them, with a scene standing in for the title on screen.
    void StartAfterTitle() {
        // These tests skip the logo, which otherwise reads the tables, so the reading is done here
        // before a scene that needs them is built.
        doc().parseData();
        DataManager::getInstance()->ParseLocalData();
        // The prologue's music with a file the audio engine finds.
        AddSound(PrologueUILayer::kPrologueMusic, "Music/bgm_prologue.mp3");
        // A plain scene, not one from the title factory, so log stays empty and
        // built[SceneType::Title] stays 0. The first title a test causes afterwards is thus
        // "title1".
        eng::Scene* title = eng::Scene::create();
        doc().SetScene(title, SceneType::Title);
        director().runWithScene(title);
        // Drops what was recorded so far, so that MusicEvents() reports just what the scene under
        // test starts.
        eng::AudioEngine::Instance().ClearEvents();
    }

    // The logo as the start hook runs it.
    LogoScene* StartLogo() {
        LogoScene* logo = LogoScene::create();
        // The Document and the director each keep their own idea of the current scene, so both are
        // told.
        doc().SetScene(logo, SceneType::Logo);
        director().runWithScene(logo);
        return logo;
    }

    // Switches to the prologue and lets its fade start.
    PrologueScene* StartPrologue() {
        // ReplaceScene changes the Document's current scene at once, but the director brings it on
        // screen with the next frame, hence the step below. The cast gives null if the current
        // scene is of another type.
        doc().ReplaceScene(SceneType::Prologue);
        auto* prologue = dynamic_cast<PrologueScene*>(doc().getCurrentScene());
        director().stepFrame();
        return prologue;
    }

    // Compares whole entries: "enter:title1" does not match "enter:title10" or "init:title1".
    bool Logged(const std::string& entry) const {
        return std::find(log.begin(), log.end(), entry) != log.end();
    }

    std::vector<std::string> MusicEvents() const {
        std::vector<std::string> out;
        for (const eng::AudioEvent& event : eng::AudioEngine::Instance().Events()) {
            // With start position 0, rfind can match only at the very beginning, so this is a
            // prefix test. "music play Music/bgm_prologue.mp3 once" passes and an event of another
            // kind is left out.
            if (event.ToString().rfind("music play", 0) == 0) {
                out.push_back(event.ToString());
            }
        }
        return out;
    }

    std::vector<std::string> log;
    // Keyed by scene type. Reading a type that was not built adds it with 0, so the tests can
    // compare with 0 directly.
    std::map<int, int> built;
};

// Looks at direct children only and returns null when none is an AnimationObject. The logo test
// uses it both to find the animation and to show that it is gone.
AnimationObject* FirstAnimationObject(eng::Node* parent) {
    for (eng::Node* child : parent->getChildren()) {
        if (auto* object = dynamic_cast<AnimationObject*>(child)) {
            return object;
        }
    }
    return nullptr;
}

// False for a plain file and also when stat fails, as it does for a missing path.
bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// ---- logo ----

TEST_F(StartupScenesTest, LogoReadsTheTablesPreloadsTheTitleAndShowsItWhenTheLogoEnds) {
    // The lookup gives 0.0 while the tables are unread. The 0.5 expected after StartLogo()
    // therefore has to come from the logo's own reading.
    EXPECT_EQ(doc().getDataDoubleValue(DataTable::Level, "SceneTransitionTime"), 0.0);
    LogoScene* logo = StartLogo();
    logo->retain();  // to look at it after it has gone from the screen

    EXPECT_EQ(doc().getDataDoubleValue(DataTable::Level, "SceneTransitionTime"), 0.5);
    EXPECT_EQ(doc().getDataDialogString("NetworkError", 0), "Could not reach the server");
    ASSERT_EQ(doc().getPreloadSceneType(), SceneType::Title);
    eng::Scene* title = doc().getPreloadScene();
    // The whole log is compared: the title has been built and initialised, but has not entered the
    // screen.
    EXPECT_EQ(log, (std::vector<std::string>{"init:title1"}));
    EXPECT_TRUE(IsFolder(folder_ / "testFolder"));

    // The white screen under the logo animation at the centre.
    auto* white = dynamic_cast<eng::ColorLayer*>(logo->getChildren().front());
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->getLocalZOrder(), LogoScene::kBackgroundZOrder);
    AnimationObject* animation = FirstAnimationObject(logo);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->getLocalZOrder(), LogoScene::kLogoZOrder);
    EXPECT_EQ(animation->getPosition(), eng::Vec2(640.0f, 360.0f));
    EXPECT_EQ(animation->getData(), logo->getLogoData());
    ASSERT_NE(animation->getArmature(), nullptr);
    EXPECT_EQ(animation->getArmature()->getArmatureName(), "Logo");

    // The packaged logo lasts two seconds.
    director().stepFrames(2 * kFramesPerSecond - 5);
    EXPECT_EQ(animation->getArmature()->getCurrentMovementName(), "LogoAnimation");
    EXPECT_TRUE(animation->getArmature()->isMovementPlaying());
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Logo);
    EXPECT_FALSE(Logged("enter:title1"));

    // 65 frames in total, which is past the end at 60.
    director().stepFrames(10);
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Title);
    // The same pointer as the preloaded scene, so the switch uses that title and does not build
    // another.
    EXPECT_EQ(doc().getCurrentScene(), title);
    EXPECT_EQ(FirstAnimationObject(logo), nullptr);  // removed at its end
    // The transition time of 0.5 seconds read above is 15 frames, so 20 leave room for the fade to
    // finish. The Document named the title as current before that; the director's running scene is
    // checked only now.
    director().stepFrames(20);
    EXPECT_EQ(director().getRunningScene(), title);
    EXPECT_TRUE(Logged("finished:title1"));

    // Asked again (a late caller): no second title, no second switch.
    logo->ChangeScene();
    director().stepFrames(20);
    EXPECT_EQ(built[SceneType::Title], 1);
    EXPECT_EQ(director().getRunningScene(), title);
    EXPECT_EQ(std::count(log.begin(), log.end(), "enter:title1"), 1);
    // Balances the retain() above, which kept the logo valid for the late ChangeScene() call.
    logo->release();
}

TEST_F(StartupScenesTest, BackKeyOnTheLogoEndsTheGameBeforeTheTitleShows) {
    StartLogo();
    director().stepFrames(10);
    // Forgets earlier platform calls, so the count of "Exit" below belongs to the back key alone.
    platform_.ClearCalls();

    eng::PressBackKey();
    EXPECT_TRUE(director().isEnded());
    EXPECT_EQ(platform_.Count("Exit"), 1);
    // An ended director runs none of the 90 requested frames. They would have carried the logo
    // past its end at frame 60, so a title still to come would have shown up.
    EXPECT_EQ(director().stepFrames(3 * kFramesPerSecond), 0);
    EXPECT_FALSE(Logged("enter:title1"));
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Logo);
}

TEST_F(StartupScenesTest, RestartAtTheLogoPreloadsAFreshTitle) {
    StartAfterTitle();
    doc().ReplaceScene(SceneType::Logo);
    EXPECT_EQ(doc().getPreloadSceneType(), SceneType::Title);
    // 90 frames cover the 60 of the logo and a fade of 15 on either side.
    director().stepFrames(3 * kFramesPerSecond);
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Title);
    EXPECT_TRUE(Logged("finished:title1"));
    EXPECT_EQ(built[SceneType::Title], 1);
}

// ---- prologue ----

TEST_F(StartupScenesTest, ProloguePlaysItsStoryAndMusicThenGoesToTheBattle) {
    StartAfterTitle();
    PrologueScene* prologue = StartPrologue();
    ASSERT_NE(prologue, nullptr);
    PrologueUILayer* layer = prologue->getLayer();
    ASSERT_NE(layer, nullptr);
    // The layer is asked for its root widget after its scene has left the screen, so it needs a
    // reference of its own until the release() at the end.
    layer->retain();

    EXPECT_TRUE(eng::LayoutAnimator::isPlaying(layer->getRootWidget(), "Prol1"));
    EXPECT_EQ(doc().getPlayingBGM(), PrologueUILayer::kPrologueMusic);
    // Comparing the full list proves that the music was started exactly once, and the word "once"
    // that it does not loop.
    EXPECT_EQ(MusicEvents(), (std::vector<std::string>{"music play Music/bgm_prologue.mp3 once"}));
    ASSERT_NE(layer->getProloguePos(), nullptr);
    AnimationObject* story = FirstAnimationObject(layer->getProloguePos());
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(story->getData(), gd().getAnimationObjData(PrologueUILayer::kPrologueAnimation));
    ASSERT_NE(story->getArmature(), nullptr);

    // The packaged story lasts six seconds.
    director().stepFrames(6 * kFramesPerSecond - 10);
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Prologue);
    EXPECT_EQ(built[SceneType::Battle], 0);

    // Brings the total to 186 frames, just past the end of the story.
    director().stepFrames(15);
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Battle);
    EXPECT_EQ(built[SceneType::Battle], 1);
    director().stepFrames(20);
    EXPECT_TRUE(Logged("finished:battle1"));
    // Gone from the screen, the layer has dropped its layout animations.
    EXPECT_FALSE(eng::LayoutAnimator::play(layer->getRootWidget(), "Prol1"));
    layer->release();
}

TEST_F(StartupScenesTest, SkipTappedTwiceQuicklySwitchesToTheBattleOnce) {
    StartAfterTitle();
    PrologueScene* prologue = StartPrologue();
    director().stepFrames(20);  // the fade from the title is over
    eng::Button* skip = prologue->getLayer()->getSkipButton();
    ASSERT_NE(skip, nullptr);

    // The Document switches to the battle inside the tap itself, with no frame stepped. The
    // prologue is still on screen then, which is why its button can be tapped again.
    ASSERT_TRUE(eng::TapWidget(skip));
    EXPECT_FALSE(skip->isBright());
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Battle);
    ASSERT_TRUE(eng::TapWidget(skip));  // before the next frame starts the fade

    // The story's end, later, switches nothing either.
    director().stepFrames(8 * kFramesPerSecond);
    EXPECT_EQ(built[SceneType::Battle], 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "enter:battle1"), 1);
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Battle);
}

TEST_F(StartupScenesTest, PrologueWithoutItsChildrenShowsTheMissesAndStillEnds) {
    StartAfterTitle();
    // Replaces the packaged layout by a bare root, without the node that holds the story and
    // without the skip button.
    PutWritable("UI/Prologue.ExportJson",
                R"({"version": 1, "root": {"type": "Layout", "name": "Prologue"}})");
    platform_.ClearCalls();

    StartPrologue();
    std::vector<std::string> toasts = Toasts();
    EXPECT_NE(
        std::find(toasts.begin(), toasts.end(), "UI -- Child Not Found( Prologue-Prologue_Pos )\n"),
        toasts.end());
    EXPECT_NE(
        std::find(toasts.begin(), toasts.end(), "UI -- Child Not Found( Prologue-Btn_Skip )\n"),
        toasts.end());

    // 210 frames against a story of 180. With neither child there, the move to the battle cannot
    // depend on the story's node or on a tap.
    director().stepFrames(7 * kFramesPerSecond);
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Battle);
    EXPECT_EQ(built[SceneType::Battle], 1);
}

// ---- reconnect ----

struct ReconnectCase {
    int code;
    // Row of the "NetworkError" dialog text. It is not always the code itself: code 0 uses row 0,
    // while 26 and -1 both use row 1001.
    int textIndex;
    const char* shown;
};

// Joins the scene fixture with a gtest parameter, so the test body below runs once per
// ReconnectCase, each time with a fresh fixture.
class ReconnectCodeTest : public StartupScenesTest,
                          public ::testing::WithParamInterface<ReconnectCase> {};

TEST_P(ReconnectCodeTest, ShowsTheErrorTextWithTheCodeAndReturnsToTheTitleAfterThreeSeconds) {
    const ReconnectCase& c = GetParam();
    StartAfterTitle();
    doc().ReplaceSceneReconnect(c.code);
    auto* reconnect = dynamic_cast<ReconnectScene*>(doc().getCurrentScene());
    ASSERT_NE(reconnect, nullptr);
    eng::BitmapText* label = reconnect->getLayer()->getCodeLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), c.shown);
    // The literal above fixes what the player reads; this builds the same label from the table, so
    // a wrong row is caught as well. For code 26 it is row 1001 followed by "(26)".
    EXPECT_EQ(label->getString(), doc().getDataDialogString("NetworkError", c.textIndex) + "(" +
                                      std::to_string(c.code) + ")");

    director().stepFrame();  // the fade starts: the scene enters
    EXPECT_TRUE(eng::LayoutAnimator::isPlaying(reconnect->getLayer()->getRootWidget(),
                                               ReconnectUILayer::kConnectAnimation));
    director().stepFrames(87);  // 2.9 s on screen
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Reconnect);
    // Unlike the logo, the reconnect screen builds no title ahead of time; the first one appears
    // at the switch.
    EXPECT_EQ(built[SceneType::Title], 0);
    EXPECT_TRUE(eng::LayoutAnimator::isPlaying(reconnect->getLayer()->getRootWidget(),
                                               ReconnectUILayer::kConnectAnimation));

    // 87 + 3 = 90 frames since the scene entered, which is three seconds at 30 frames each.
    director().stepFrames(3);  // 3 s
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Title);
    EXPECT_EQ(built[SceneType::Title], 1);
    // Another full waiting time passes, so a timer that fired repeatedly would build a second
    // title here.
    director().stepFrames(3 * kFramesPerSecond);
    EXPECT_EQ(built[SceneType::Title], 1);
    EXPECT_TRUE(Logged("finished:title1"));
}

// One code with a text row of its own and two that share row 1001, one of them negative to show
// that the sign is kept in the label.
INSTANTIATE_TEST_SUITE_P(
    Codes, ReconnectCodeTest,
    ::testing::Values(ReconnectCase{26, 1001, "A connection error occurred(26)"},
                      ReconnectCase{0, 0, "Could not reach the server(0)"},
                      ReconnectCase{-1, 1001, "A connection error occurred(-1)"}));

TEST_F(StartupScenesTest, ReconnectWithoutItsLayoutShowsTheMissAndStillReturns) {
    StartAfterTitle();
    PutWritable("UI/Reconnect.ExportJson", "not a layout");
    platform_.ClearCalls();

    doc().ReplaceSceneReconnect(26);
    ASSERT_NE(doc().getCurrentScene(), nullptr);
    std::vector<std::string> toasts = Toasts();
    // The parent's name in the toast is left open, and just the start and the child's name are
    // matched. Exactly one such toast is expected, not one per frame or retry.
    EXPECT_EQ(std::count_if(toasts.begin(), toasts.end(),
                            [](const std::string& toast) {
                                return toast.rfind("UI -- Child Not Found( ", 0) == 0 &&
                                       toast.find("-(Txt)Code )\n") != std::string::npos;
                            }),
              1);

    // The 90 frames of waiting plus two, since the scene enters with the first step after the
    // replacement.
    director().stepFrames(3 * kFramesPerSecond + 2);
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Title);
}

// ---- packaged art ----

TEST_F(StartupScenesTest, PackagedLayoutsAndArmaturesLoadWithEveryImage) {
    // The sheets go in first because layouts and armatures refer to their images by frame name.
    ASSERT_TRUE(
        eng::SpriteFrameCache::Instance().addSpriteFramesWithFile("UI/Brackwater_UI0.plist"));
    ASSERT_TRUE(
        eng::SpriteFrameCache::Instance().addSpriteFramesWithFile("UI/Brackwater_UI1.plist"));
    ASSERT_TRUE(eng::SpriteFrameCache::Instance().addSpriteFramesWithFile(
        "Image/Characters_Effects0.plist"));
    // Nodes need a running scene: the stepped frames below reach an armature only as part of it.
    eng::Scene* scene = eng::Scene::create();
    director().runWithScene(scene);

    for (const char* name : {"Prologue", "Reconnect"}) {
        // A new capture for each layout, so a logged line is blamed on the right one.
        eng::LogCapture capture;
        eng::Widget* root = eng::LayoutLoader::load(std::string("UI/") + name + ".ExportJson");
        ASSERT_NE(root, nullptr) << name;
        scene->addChild(root);
        // Any line logged while loading counts as a failure. The streamed message is evaluated
        // only when the check fails, so front() is not called on an empty list.
        EXPECT_TRUE(capture.lines().empty()) << name << ": " << capture.lines().front();
        root->removeFromParent();
    }

    struct ArmatureCase {
        const char* file;
        const char* name;
        const char* movement;
        // Length of the movement in frames: 60 is two seconds and 180 is six, the durations the
        // scene tests above count on. If the art changes length, those tests need new numbers too.
        int frames;
    };
    const ArmatureCase armatures[] = {
        {LogoScene::kLogoFile, "Logo", LogoScene::kLogoMovement, 60},
        {"Animation/Effect/Fx_Prologue.ExportJson", "Fx_Prologue", "Play", 180},
    };
    for (const ArmatureCase& a : armatures) {
        ASSERT_TRUE(eng::ArmatureDataManager::Instance().addArmatureFileInfo(a.file)) << a.file;
        eng::Armature* armature = eng::Armature::create(a.name);
        ASSERT_NE(armature, nullptr) << a.file;
        EXPECT_TRUE(armature->hasMovement(a.movement)) << a.file;
        // Walks every display of every bone, including images that may not be visible at the start
        // of the movement.
        for (eng::Bone* bone : armature->getBones()) {
            for (const std::string& image : bone->getDisplays()) {
                EXPECT_TRUE(eng::SpriteFrameCache::Instance().hasSpriteFrame(image))
                    << a.file << " " << image;
            }
        }
        // Played to its end, it completes once and does not loop.
        int completes = 0;
        // The lambda holds a reference to the local counter. The armature is taken off the scene
        // at the end of the same pass, while the counter still exists.
        armature->setMovementEventCallback(
            [&completes](eng::Armature*, eng::MovementEventType type, const std::string&) {
                completes += type == eng::MovementEventType::kComplete ? 1 : 0;
            });
        scene->addChild(armature);
        armature->playMovement(a.movement);
        // For the logo this is 59 frames without an end; the single step after it makes 60 and
        // must complete the movement.
        director().stepFrames(a.frames - 1);
        EXPECT_EQ(completes, 0) << a.file;
        director().stepFrames(1);
        EXPECT_EQ(completes, 1) << a.file;
        // One frame more than a whole second pass: 60 + 61 = 121 for the logo. A looping movement
        // would complete again at 120 and raise the count to 2.
        director().stepFrames(a.frames + 1);
        EXPECT_EQ(completes, 1) << a.file;
        armature->removeFromParent();
    }
    // The design's story record names that armature.
    DataManager::getInstance()->ParseLocalData();
    // Ties the record the prologue plays from to the armature checked above: the same file and the
    // same movement, "Play".
    const Share::AnimationObject* story =
        gd().getAnimationObjData(PrologueUILayer::kPrologueAnimation);
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(story->fileType, 2);
    EXPECT_EQ(story->file, "Animation/Effect/Fx_Prologue.ExportJson");
    EXPECT_EQ(story->endTag, 0);
    EXPECT_EQ(story->animationName, (std::vector<std::string>{"Play"}));
}

}  // namespace
