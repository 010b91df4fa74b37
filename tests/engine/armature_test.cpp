/*
 * Checks armatures from file to screen clock: ArmatureDataManager reads a JSON file,
 * Armature::create builds a node from it by name, and stepping the director advances its movement
 * and fires the callback. The timing tests use makeRecorded, then playMovement and stepFrames, and
 * compare event strings that carry frame numbers. Those numbers rest on the sample file, where Die
 * lasts six frames of 1/30 s and ends, while Idle lasts ten and loops. The manager is a shared
 * instance, so a file must be added before its armatures can be created. TestUnit covers the same
 * path for a subclass.
 */
#include "engine/armature.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions.h"
#include "engine/art_fixture.h"
#include "engine/log.h"
#include "engine/sprite_frame_cache.h"

namespace {

using eng::Armature;
using eng::ArmatureDataManager;
using eng::Bone;
using eng::LogCapture;
using eng::MovementEventType;
using eng::Rect;
using eng::Size;
using eng::Vec2;

// The path is relative and is resolved through the resource root that ArtTest sets. Loading takes
// this path, while creating an armature takes the name below.
const char kFile[] = "Animation/Sample_Monster.ExportJson";
const char kName[] = "Sample_Monster";

// Gives the short event names used in the expected strings. The switch has no default, so a
// compiler can warn when an enumerator is added; the final return covers a value outside the enum.
const char* TypeName(MovementEventType type) {
    switch (type) {
        case MovementEventType::kStart:
            return "start";
        case MovementEventType::kComplete:
            return "complete";
        case MovementEventType::kLoopComplete:
            return "loop";
    }
    return "?";
}

class ArmatureTest : public engtest::ArtTest {
protected:
    ArmatureDataManager& data() { return ArmatureDataManager::Instance(); }

    // An armature of the sample file in the running scene, whose movement
    // events are recorded as "<frame>:<event>:<movement>" (frame = frames
    // run since the armature was made).
    Armature* makeRecorded() {
        // Adding a file that is already loaded also returns true, so this helper can be called
        // several times in one test.
        EXPECT_TRUE(data().addArmatureFileInfo(kFile));
        Armature* armature = Armature::create(kName);
        // An ASSERT macro returns void and cannot be used in a function that returns a pointer,
        // hence the expectation followed by a plain null check. Callers have to check for null
        // themselves.
        EXPECT_NE(armature, nullptr);
        if (armature == nullptr) {
            return nullptr;
        }
        // A scene already running is kept, so a test may set up its own before calling this.
        if (director().getRunningScene() == nullptr) {
            runScene();
        }
        director().getRunningScene()->addChild(armature);
        // Taken before any movement is played, so that the first frame stepped afterwards counts
        // as frame 1.
        startFrame_ = director().getFrameCount();
        armature->setMovementEventCallback(
            [this](Armature*, MovementEventType type, const std::string& movement) {
                // The event comes inside frame N + 1 while N frames are done.
                uint64_t frame = director().getFrameCount() + 1 - startFrame_;
                // With 5 frames done when the armature was made and 10 done when the event
                // arrives, the event belongs to frame 10 + 1 - 5 = 6.
                events.push_back(std::to_string(frame) + ":" + TypeName(type) + ":" + movement);
            });
        return armature;
    }

    // Filled by the callback that makeRecorded installs. A test that loops over cases has to clear
    // it between them.
    std::vector<std::string> events;
    uint64_t startFrame_ = 0;
};

TEST_F(ArmatureTest, AnArmatureIsBuiltByNameWithBonesMovementsAndItsBox) {
    ASSERT_TRUE(data().addArmatureFileInfo(kFile));
    EXPECT_TRUE(data().isFileLoaded(kFile));
    EXPECT_TRUE(data().hasArmatureData(kName));
    Armature* armature = Armature::create(kName);
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->getArmatureName(), kName);
    EXPECT_EQ(armature->getContentSize(), Size(200, 300));
    EXPECT_EQ(armature->getMovementNames(), (std::vector<std::string>{"Idle", "Die"}));
    EXPECT_TRUE(armature->hasMovement("Die"));
    EXPECT_FALSE(armature->hasMovement("Attack"));
    ASSERT_EQ(armature->getBones().size(), 4u);

    Bone* body = armature->getBone("Body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getPosition(), Vec2(100, 120));
    EXPECT_EQ(body->getDisplays(), (std::vector<std::string>{"coin_1.png", "coin_2.png"}));
    EXPECT_EQ(body->getDisplayIndex(), 0);
    EXPECT_EQ(body->getDisplayName(), "coin_1.png");
    // An index of -1 means that the bone shows nothing, even when it has displays to choose from.
    EXPECT_EQ(armature->getBone("Gem")->getDisplayIndex(), -1);
    EXPECT_EQ(armature->getBone("Effect5")->getPosition(), Vec2(160, 150));
    EXPECT_TRUE(armature->getBone("Effect1")->getDisplays().empty());
    // An unknown name and an empty one both give null, so callers must check the result before
    // using the bone.
    EXPECT_EQ(armature->getBone("Effect3"), nullptr);
    EXPECT_EQ(armature->getBone(""), nullptr);

    // Centred on its position; a negative X scale mirrors it in place.
    armature->setPosition(640, 360);
    // The box starts half a size away from the position: 640 - 200 / 2 = 540 and 360 - 300 / 2 =
    // 210.
    EXPECT_EQ(armature->getBoundingBox(), Rect(540, 210, 200, 300));
    armature->setScaleX(-0.5f);
    // The width is 200 * 0.5 = 100 and stays positive despite the negative scale, so the left edge
    // moves to 640 - 50 = 590.
    EXPECT_EQ(armature->getBoundingBox(), Rect(590, 210, 100, 300));
}

TEST_F(ArmatureTest, MissingFilesArmaturesAndMovementsAreLoggedNeverFatal) {
    LogCapture log;
    EXPECT_FALSE(data().addArmatureFileInfo("Animation/Nothing.ExportJson"));
    EXPECT_TRUE(log.Contains("file Animation/Nothing.ExportJson skipped: not found"));
    EXPECT_FALSE(data().isFileLoaded("Animation/Nothing.ExportJson"));

    EXPECT_EQ(Armature::create("Nothing"), nullptr);
    EXPECT_TRUE(log.Contains("armature not found: Nothing"));

    ASSERT_TRUE(data().addArmatureFileInfo(kFile));
    Armature* armature = Armature::create(kName);
    runScene()->addChild(armature);
    armature->playMovement("Die");
    // An unknown movement is refused before it touches the current one, so Die keeps both its name
    // and its playing state.
    armature->playMovement("Attack");
    EXPECT_TRUE(log.Contains("Sample_Monster has no movement Attack"));
    // The movement that played goes on.
    EXPECT_EQ(armature->getCurrentMovementName(), "Die");
    EXPECT_TRUE(armature->isMovementPlaying());

    // An empty armature takes every call.
    Armature* empty = Armature::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->hasData());
    // A failed init by name leaves the armature empty but usable, which the calls below and three
    // frames in the running scene go on to exercise.
    EXPECT_FALSE(empty->initWithName("Nothing"));
    empty->playMovement("Idle");
    empty->pauseMovement();
    empty->resumeMovement();
    empty->stopMovement();
    EXPECT_EQ(empty->getBone("Body"), nullptr);
    EXPECT_EQ(empty->getCurrentMovementName(), "");
    EXPECT_EQ(empty->getContentSize(), Size());
    director().getRunningScene()->addChild(empty);
    director().stepFrames(3);
}

TEST_F(ArmatureTest, BrokenArmatureFilesAreSkipped) {
    struct Case {
        const char* what;
        const char* text;
        const char* logged;
    };
    // These faults concern the file as a whole, so the load itself returns false. A fault inside
    // one entry of the list is handled differently, as the next test shows.
    const Case cases[] = {
        {"not JSON", "<skeleton/>", "parse error"},
        {"root is a list", "[{\"name\": \"A\"}]", "root is not an object"},
        {"no armature list", "{\"name\": \"A\"}", "\"armatures\" must be an array"},
        {"armature list is an object", "{\"armatures\": {\"A\": {}}}", "\"armatures\""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a file name of its own, so what was loaded or refused under one name
        // cannot affect the next case.
        std::string file = "Animation/broken_" + std::to_string(n++) + ".ExportJson";
        putFile(file, c.text);
        LogCapture log;
        EXPECT_FALSE(data().addArmatureFileInfo(file));
        EXPECT_TRUE(log.Contains("file " + file + " skipped"));
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_FALSE(data().isFileLoaded(file));
    }
}

TEST_F(ArmatureTest, AMalformedArmatureIsSkippedAndTheOthersLoad) {
    struct Case {
        const char* armature;
        const char* logged;
    };
    // Each entry is placed second in a list whose first armature, A, is valid. Several of them fix
    // a boundary: a display index of 1 with one display is out of range, frames must be a whole
    // number above 0, and loop must be a boolean, not 1.
    const Case cases[] = {
        {R"({"size": [1, 1]})", "has no \"name\""},
        {R"({"name": "B", "size": [-1, 1]})", "\"size\""},
        {R"({"name": "B", "bones": [{"position": [0, 0]}]})", "a bone has no \"name\""},
        {R"({"name": "B", "bones": [{"name": "x", "position": [0]}]})", "\"position\""},
        {R"({"name": "B", "bones": [{"name": "x", "displays": "a.png"}]})", "\"displays\""},
        {R"({"name": "B", "bones": [{"name": "x", "displays": ["a.png"], "display": 1}]})",
         "\"display\""},
        {R"({"name": "B", "bones": [{"name": "x"}, {"name": "x"}]})", "listed twice"},
        {R"({"name": "B", "movements": [{"name": "Idle"}]})", "\"frames\""},
        {R"({"name": "B", "movements": [{"name": "Idle", "frames": 0}]})", "\"frames\""},
        {R"({"name": "B", "movements": [{"name": "Idle", "frames": 1.5}]})", "\"frames\""},
        {R"({"name": "B", "movements": [{"name": "Idle", "frames": 3, "loop": 1}]})", "\"loop\""},
        {R"({"name": "B", "movements": [{"name": "I", "frames": 1}, {"name": "I", "frames": 2}]})",
         "listed twice"},
        {"7", "not an object"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.armature);
        std::string file = "Animation/mixed_" + std::to_string(n++) + ".ExportJson";
        putFile(file, std::string(R"({"armatures": [{"name": "A", "movements": [{"name": "Idle", )"
                                  R"("frames": 2}]}, )") +
                          c.armature + "]}");
        // Without this, an A loaded by an earlier case would satisfy the check below even if the
        // current file had given nothing.
        data().removeAllArmatureFileInfo();
        LogCapture log;
        EXPECT_TRUE(data().addArmatureFileInfo(file));
        EXPECT_TRUE(data().hasArmatureData("A"));
        EXPECT_FALSE(data().hasArmatureData("B"));
        // Entries are counted from 0 in the message, so the broken one after A is number 1.
        EXPECT_TRUE(log.Contains("armature 1 ("));
        EXPECT_TRUE(log.Contains(c.logged));
    }
}

TEST_F(ArmatureTest, MovementEventsComeInOrderOnExactFrames) {
    struct Case {
        const char* movement;
        double frameInterval;
        int frames;
        std::vector<std::string> expected;
    };
    // The frame in which a movement starts already counts towards its length, so six frames that
    // begin in frame 1 end in frame 6. At 1/60 s each step is worth half a movement frame, which
    // doubles that to 12. Idle loops every ten frames and reaches 30 within 35 steps. One step of
    // 2/3 s is worth 20 movement frames, so it crosses the end of Idle twice.
    const Case cases[] = {
        {"Die", 1.0 / 30, 10, {"1:start:Die", "6:complete:Die"}},
        {"Die", 1.0 / 60, 20, {"1:start:Die", "12:complete:Die"}},
        {"Idle", 1.0 / 30, 35, {"1:start:Idle", "10:loop:Idle", "20:loop:Idle", "30:loop:Idle"}},
        // A long frame owes two loops at once.
        {"Idle", 2.0 / 3, 1, {"1:start:Idle", "1:loop:Idle", "1:loop:Idle"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.movement) + " at " + std::to_string(c.frameInterval));
        // The director is shared by all the cases, so it is reset first and only then given the
        // frame interval of this case.
        director().reset();
        events.clear();
        director().setFrameInterval(c.frameInterval);
        Armature* armature = makeRecorded();
        ASSERT_NE(armature, nullptr);
        // Nothing is reported from inside this call; the start event comes with the first frame
        // stepped after it.
        armature->playMovement(c.movement);
        director().stepFrames(c.frames);
        EXPECT_EQ(events, c.expected);
    }
}

TEST_F(ArmatureTest, AMovementPlayedFromAnUpdateCountsThatFrame) {
    Armature* armature = makeRecorded();
    // Per-frame updates run before the scheduled callbacks, the clock among them.
    int updates = 0;
    // The address of the local counter identifies this update. It must be unscheduled before the
    // test returns, since the callback refers to locals.
    director().getScheduler().scheduleUpdate(&updates, 0, [&](float) {
        if (++updates == 1) {
            armature->playMovement("Die");
        }
    });
    director().stepFrames(8);
    director().getScheduler().unscheduleUpdate(&updates);
    // The movement is asked for during frame 1 and the clock runs later in that same frame, so the
    // start and the end fall where they would after a call made before the frame.
    EXPECT_EQ(events, (std::vector<std::string>{"1:start:Die", "6:complete:Die"}));
}

TEST_F(ArmatureTest, ACompletedMovementRestsOnItsLastFrame) {
    Armature* armature = makeRecorded();
    armature->playMovement("Die");
    director().stepFrames(3);
    EXPECT_EQ(armature->getCurrentMovementFrame(), 3);
    EXPECT_TRUE(armature->isMovementPlaying());
    director().stepFrames(5);
    EXPECT_FALSE(armature->isMovementPlaying());
    EXPECT_EQ(armature->getCurrentMovementName(), "Die");
    // Movement frames are numbered from 0, so the last of six is 5. The position stays there
    // instead of running on to 6 or going back to 0.
    EXPECT_EQ(armature->getCurrentMovementFrame(), 5);
    // Playing it again starts it over.
    armature->playMovement("Die");
    director().stepFrames(6);
    // Eight frames have passed by the second call, so the new run starts in frame 9 and ends five
    // frames later in 14.
    EXPECT_EQ(events, (std::vector<std::string>{"1:start:Die", "6:complete:Die", "9:start:Die",
                                                "14:complete:Die"}));
}

TEST_F(ArmatureTest, PauseHoldsTheClockAndResumeGoesOn) {
    Armature* armature = makeRecorded();
    armature->playMovement("Die");
    director().stepFrames(4);
    armature->pauseMovement();
    EXPECT_TRUE(armature->isMovementPaused());
    // Paused and playing exclude each other, so a paused movement does not report itself as
    // playing.
    EXPECT_FALSE(armature->isMovementPlaying());
    director().stepFrames(20);
    EXPECT_EQ(armature->getCurrentMovementFrame(), 4);
    armature->resumeMovement();
    director().stepFrames(1);
    // This is the fifth frame that counts for Die: four ran before the pause and one after it, so
    // the end is still one frame away.
    EXPECT_EQ(events, (std::vector<std::string>{"1:start:Die"}));
    director().stepFrames(1);
    // The 20 paused frames pass for the director but not for the movement: 4 + 20 + 2 = 26.
    EXPECT_EQ(events, (std::vector<std::string>{"1:start:Die", "26:complete:Die"}));
}

TEST_F(ArmatureTest, StopEndsTheMovementWithoutAnEvent) {
    Armature* armature = makeRecorded();
    armature->playMovement("Idle");
    director().stepFrames(5);
    armature->stopMovement();
    armature->resumeMovement();  // does not restart a stopped movement
    director().stepFrames(30);
    EXPECT_EQ(events, (std::vector<std::string>{"1:start:Idle"}));
    EXPECT_FALSE(armature->isMovementPlaying());
    // Stopping keeps the name of the last movement, so a name alone does not tell whether
    // something is playing.
    EXPECT_EQ(armature->getCurrentMovementName(), "Idle");

    // A movement replaced by another gives no event either.
    armature->playMovement("Idle");
    director().stepFrames(3);
    armature->playMovement("Die");
    director().stepFrames(6);
    // After 5 + 30 frames the second Idle starts in 36. Three frames later Die takes over in 39
    // and completes in 44. Idle is cut short each time, so it never reaches a loop event.
    EXPECT_EQ(events, (std::vector<std::string>{"1:start:Idle", "36:start:Idle", "39:start:Die",
                                                "44:complete:Die"}));
}

TEST_F(ArmatureTest, TheClockFollowsTheGlobalTimeScale) {
    struct Case {
        float scale;
        int frames;
        std::vector<std::string> expected;
    };
    // The number of steps is the movement length divided by the scale: 6 / 0.3 = 20 and 6 / 0.5 =
    // 12.
    const Case cases[] = {
        // 6 frames of 1/30 s at 0.3 take 20 steps.
        {0.3f, 25, {"1:start:Die", "20:complete:Die"}},
        {0.5f, 12, {"1:start:Die", "12:complete:Die"}},
        // Frozen: the start is told, the movement never moves.
        {0.0f, 100, {"1:start:Die"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        director().reset();
        events.clear();
        Armature* armature = makeRecorded();
        // Set after the reset and separately for each case, so no case runs with the scale of the
        // one before.
        director().setTimeScale(c.scale);
        armature->playMovement("Die");
        director().stepFrames(c.frames);
        EXPECT_EQ(events, c.expected);
    }
}

TEST_F(ArmatureTest, TheClockRunsOnlyInTheRunningTree) {
    ASSERT_TRUE(data().addArmatureFileInfo(kFile));
    Armature* armature = Armature::create(kName);
    // The test holds its own reference because the armature spends frames outside any tree, both
    // before it is first added and between its removal and its return.
    armature->retain();
    std::vector<std::string> seen;
    armature->setMovementEventCallback([&](Armature*, MovementEventType type, const std::string&) {
        seen.push_back(TypeName(type));
    });
    armature->playMovement("Die");
    eng::Scene* scene = runScene();
    director().stepFrames(10);
    // Even the start event waits until the armature is in the running tree, although the movement
    // was played before the ten frames.
    EXPECT_TRUE(seen.empty());
    scene->addChild(armature);
    director().stepFrames(6);
    EXPECT_EQ(seen, (std::vector<std::string>{"start", "complete"}));

    // Removed with cleanup half way and added again: the clock comes back
    // and goes on from where it was.
    armature->playMovement("Die");
    director().stepFrames(2);
    armature->removeFromParent();
    director().stepFrames(10);
    // Start and complete from the first run, plus the start of the second. The ten frames spent
    // outside the tree add nothing.
    EXPECT_EQ(seen.size(), 3u);
    scene->addChild(armature);
    // Two frames were played before the removal, so these three make five and the sixth, stepped
    // below, completes the movement.
    director().stepFrames(3);
    EXPECT_EQ(seen.size(), 3u);
    director().stepFrames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"start", "complete", "start", "complete"}));
    // Gives back the reference taken by the retain above.
    armature->release();
}

TEST_F(ArmatureTest, CallbacksCanChainMovementsAndRemoveTheArmature) {
    Armature* armature = makeRecorded();
    bool stillInTree = false;
    // This replaces the callback set by makeRecorded, so it has to do the recording itself, with
    // the same frame formula.
    armature->setMovementEventCallback(
        [&](Armature* a, MovementEventType type, const std::string& movement) {
            uint64_t frame = director().getFrameCount() + 1 - startFrame_;
            events.push_back(std::to_string(frame) + ":" + TypeName(type) + ":" + movement);
            if (type == MovementEventType::kComplete && movement == "Die") {
                a->playMovement("Idle");
            }
            if (type == MovementEventType::kLoopComplete) {
                // The last reference goes; the armature lives until the
                // callback returns.
                a->removeFromParent();
                stillInTree = a->getParent() != nullptr;
                // Playing on the removed armature must do no harm. It gives no start event,
                // because the clock does not run outside the tree.
                a->playMovement("Die");
            }
        });
    armature->playMovement("Die");
    director().stepFrames(40);
    EXPECT_FALSE(stillInTree);
    // Idle is chained from the completion in frame 6 but starts in frame 7, and its tenth frame is
    // 16. The 40 steps would leave room for further loops in 26 and 36 if the removed armature
    // were still running.
    EXPECT_EQ(events, (std::vector<std::string>{"1:start:Die", "6:complete:Die", "7:start:Idle",
                                                "16:loop:Idle"}));
}

TEST_F(ArmatureTest, BoneDisplaysAreChosenByIndexAndSwappedPerArmature) {
    // The sheet supplies the images named in the swaps below. Without it they would be logged as
    // not found.
    ASSERT_TRUE(
        eng::SpriteFrameCache::Instance().addSpriteFramesWithFile("UI/Brackwater_UI0.plist"));
    ASSERT_TRUE(data().addArmatureFileInfo(kFile));
    Armature* first = Armature::create(kName);
    Armature* second = Armature::create(kName);

    Bone* gem = first->getBone("Gem");
    EXPECT_TRUE(gem->setDisplayIndex(2));
    EXPECT_EQ(gem->getDisplayName(), "coin_3.png");
    EXPECT_TRUE(gem->setDisplayIndex(-1));
    EXPECT_EQ(gem->getDisplayName(), "");
    LogCapture log;
    // Valid indices run from -1 up to the number of displays less one. Gem has three, so 3 is
    // refused and the earlier -1 stays.
    EXPECT_FALSE(gem->setDisplayIndex(3));
    EXPECT_TRUE(log.Contains("bone Gem has no display 3"));
    EXPECT_EQ(gem->getDisplayIndex(), -1);

    // A swap replaces the display shown; a bone showing none gets a new one.
    Bone* body = first->getBone("Body");
    // Selecting the second display first shows that a swap changes the selected entry, not the
    // first in the list.
    body->setDisplayIndex(1);
    body->changeDisplayImage("Btn_Ok.png");
    EXPECT_EQ(body->getDisplays(), (std::vector<std::string>{"coin_1.png", "Btn_Ok.png"}));
    EXPECT_EQ(body->getDisplayName(), "Btn_Ok.png");
    Bone* effect = first->getBone("Effect1");
    effect->changeDisplayImage("Img_Grade_Star.png");
    // Effect1 had no displays, so the new image becomes entry 0 and is selected at once.
    EXPECT_EQ(effect->getDisplayIndex(), 0);
    EXPECT_EQ(effect->getDisplayName(), "Img_Grade_Star.png");
    EXPECT_FALSE(log.Contains("display image not found"));

    // An unknown image is reported, and kept for a sheet loaded later.
    body->changeDisplayImage("hero_99_weapon.png");
    EXPECT_TRUE(log.Contains("bone Body: display image not found: hero_99_weapon.png"));
    EXPECT_EQ(body->getDisplayName(), "hero_99_weapon.png");

    // The other armature of the same data is untouched.
    EXPECT_EQ(second->getBone("Body")->getDisplayName(), "coin_1.png");
    EXPECT_EQ(second->getBone("Gem")->getDisplayIndex(), -1);
    EXPECT_TRUE(second->getBone("Effect1")->getDisplays().empty());
}

TEST_F(ArmatureTest, RemovedFilesStopNewArmaturesButNotLiveOnes) {
    ASSERT_TRUE(data().addArmatureFileInfo(kFile));
    Armature* live = Armature::create(kName);
    runScene()->addChild(live);
    data().removeArmatureFileInfo(kFile);
    EXPECT_FALSE(data().isFileLoaded(kFile));
    EXPECT_FALSE(data().hasArmatureData(kName));
    // Creating by name needs the data in the manager at that moment; armatures built earlier no
    // longer depend on it.
    EXPECT_EQ(Armature::create(kName), nullptr);

    std::vector<std::string> seen;
    live->setMovementEventCallback([&](Armature*, MovementEventType type, const std::string&) {
        seen.push_back(TypeName(type));
    });
    live->playMovement("Die");
    director().stepFrames(6);
    EXPECT_EQ(seen, (std::vector<std::string>{"start", "complete"}));
    EXPECT_EQ(live->getBone("Body")->getDisplayName(), "coin_1.png");

    // Added again, the file is read again.
    EXPECT_TRUE(data().addArmatureFileInfo(kFile));
    EXPECT_NE(Armature::create(kName), nullptr);
}

TEST_F(ArmatureTest, AFileLoadedTwiceIsReadOnceAndANewerFileTakesANameOver) {
    putFile("Animation/One.ExportJson",
            R"({"armatures": [{"name": "Shared", "movements": [{"name": "A", "frames": 1}]}]})");
    putFile("Animation/Two.ExportJson",
            R"({"armatures": [{"name": "Shared", "movements": [{"name": "B", "frames": 1}]}]})");
    ASSERT_TRUE(data().addArmatureFileInfo("Animation/One.ExportJson"));
    // The file on disk is no longer valid JSON, so the second load can succeed only if the file is
    // not read again.
    putFile("Animation/One.ExportJson", "garbage");
    EXPECT_TRUE(data().addArmatureFileInfo("Animation/One.ExportJson"));
    ASSERT_TRUE(data().addArmatureFileInfo("Animation/Two.ExportJson"));
    // Both files define Shared, but only the second gives it movement B, so finding B shows which
    // definition is in force.
    EXPECT_TRUE(Armature::create("Shared")->hasMovement("B"));
    // Removing the older file leaves the name with the newer one.
    data().removeArmatureFileInfo("Animation/One.ExportJson");
    EXPECT_TRUE(data().hasArmatureData("Shared"));
    data().removeArmatureFileInfo("Animation/Two.ExportJson");
    EXPECT_FALSE(data().hasArmatureData("Shared"));
}

// A game unit built on the armature: its own create and init, the movement
// events routed to a virtual handler, and actions run on it like any node.
class TestUnit : public Armature {
public:
    // The log is passed on to the constructor. By the time this returns, init has run and Idle is
    // the current movement.
    static TestUnit* create(std::vector<std::string>* log) {
        return eng::CreateNode<TestUnit>(log);
    }
    explicit TestUnit(std::vector<std::string>* log) : log_(log) {}

    // The order matters: the data must be loaded before initWithName looks it up, and a movement
    // can be played only once the armature has that data. The callback is set before the first
    // movement so that no event is missed.
    bool init() override {
        if (!Armature::init()) {
            return false;
        }
        ArmatureDataManager::Instance().addArmatureFileInfo(kFile);
        initWithName(kName);
        setMovementEventCallback(
            [this](Armature* a, MovementEventType type, const std::string& movement) {
                // Going through the virtual method lets a further subclass change the handling
                // without installing a callback of its own.
                AnimationEventCallback(a, type, movement);
            });
        playMovement("Idle");
        return true;
    }
    virtual void AnimationEventCallback(Armature*, MovementEventType type,
                                        const std::string& movement) {
        // Start and loop events are ignored, so the looping Idle never re-enters this branch; only
        // a movement that ends leads back to Idle.
        if (type == MovementEventType::kComplete) {
            log_->push_back("done:" + movement);
            playMovement("Idle");
        }
    }
    void onEnter() override {
        // The base class goes first, so the armature has entered the tree before the entry is
        // logged.
        Armature::onEnter();
        log_->push_back("enter");
    }

private:
    // Not owned; the vector has to outlive the unit.
    std::vector<std::string>* log_;
};

TEST_F(ArmatureTest, SubclassesInitFromDataAndGetTheirEvents) {
    TestUnit* unit = TestUnit::create(&log);
    ASSERT_NE(unit, nullptr);
    runScene()->addChild(unit);
    EXPECT_EQ(unit->getCurrentMovementName(), "Idle");
    unit->playMovement("Die");
    unit->runAction(eng::FadeOut::create(0.2f));
    // Six steps cover both the length of Die and the fade, since 0.2 s is six frames of 1/30 s.
    // Movement and action therefore finish within the same run of frames.
    director().stepFrames(6);
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "done:Die"}));
    EXPECT_EQ(unit->getCurrentMovementName(), "Idle");
    EXPECT_EQ(unit->getOpacity(), 0);
}

}  // namespace
