// The visual-effect object, watched frame by frame: armature movements in a
// chain, frame sequences with a delay, loops, the still frame, the end
// handler and the self-removal, scene changes and missing content.
#include <gtest/gtest.h>

#include <cctype>

#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/node.h"
#include "play/animation_object.h"
#include "play_fixture.h"

namespace {

constexpr const char* kChainFile = "Animation/Effect/Fx_Chain.ExportJson";

// Gives each test an empty holder node in the scene to hang an effect on, plus the counters its
// end handler fills. Tests add content and a record first, create the object by its index, then
// step frames.
class AnimationObjectTest : public playtest::PlayTest {
protected:
    void SetUp() override {
        // The base fixture supplies the scene used two lines below, so its SetUp comes first.
        playtest::PlayTest::SetUp();
        holder = eng::Node::create();
        scene->addChild(holder);
    }

    // A handler that counts its calls and notes whether the object still
    // hung on the holder at that moment.
    AnimationObject::EndHandler Counting() {
        // The closure keeps a pointer to the fixture, so all handlers made here share one counter.
        // The attached check only looks for children on the holder, which works while the effect
        // is the holder's only child.
        return [this] {
            ++ends;
            attachedAtEnd = holder->getChildrenCount() > 0;
        };
    }

    // Reads the object itself, so a test that asks after the effect may have removed itself must
    // retain it beforehand.
    bool Attached(AnimationObject* object) const { return object->getParent() == holder; }

    eng::Node* holder = nullptr;
    int ends = 0;
    bool attachedAtEnd = false;
};

TEST_F(AnimationObjectTest, ArmatureChainsTwoMovementsAndCallsTheHandlerOnceAfterTheSecond) {
    PutArmature(kChainFile, {{"Start", 3, false}, {"End", 4, false}});
    AddArmatureRecord(700, kChainFile, 0, {"Start", "End"});

    AnimationObject* fx = AnimationObject::createWithIndex(700, Counting());
    ASSERT_NE(fx, nullptr);
    holder->addChild(fx);
    ASSERT_NE(fx->getArmature(), nullptr);
    EXPECT_FALSE(fx->isVisible()) << "hidden until its first movement plays";
    EXPECT_EQ(fx->getSceneType(), SceneType::Battle);

    // Frame 1: the start action plays "Start"; its three frames run in
    // frames 2 to 4, and "End" (four frames) follows in frames 5 to 8.
    StepFrames(1);
    EXPECT_TRUE(fx->isVisible());
    EXPECT_EQ(fx->getArmature()->getCurrentMovementName(), "Start");
    StepFrames(3);
    EXPECT_EQ(fx->getMovementIndex(), 1);
    StepFrames(1);
    EXPECT_EQ(fx->getArmature()->getCurrentMovementName(), "End");
    StepFrames(2);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(Attached(fx));

    // Without this extra reference the object could be freed when it leaves the holder in frame 8,
    // and the parent check below would read freed memory. The release at the end of the test
    // balances it.
    fx->retain();  // to look at it after it leaves
    StepFrames(1);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(attachedAtEnd) << "an armature calls its handler, then removes itself";
    EXPECT_EQ(fx->getParent(), nullptr);
    StepFrames(30);
    EXPECT_EQ(ends, 1);
    fx->release();
}

// With two frames per movement the chain is over by frame 5: one frame to start, two for each
// movement. The remaining frames of the 20 show that the handler is not called again while the
// object stays.
TEST_F(AnimationObjectTest, ArmatureWithANonZeroEndTagStaysAfterItsLastMovement) {
    PutArmature(kChainFile, {{"Start", 2, false}, {"End", 2, false}});
    AddArmatureRecord(701, kChainFile, 1, {"Start", "End"});
    AnimationObject* fx = AnimationObject::createWithIndex(701, Counting());
    holder->addChild(fx);
    StepFrames(20);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(Attached(fx));
}

TEST_F(AnimationObjectTest, ArmatureDelayHoldsTheFirstMovement) {
    PutArmature(kChainFile, {{"Play", 3, false}});
    AddArmatureRecord(702, kChainFile, 0, {"Play"}, 0.5f);
    AnimationObject* fx = AnimationObject::createWithIndex(702, Counting());
    holder->addChild(fx);
    fx->retain();
    // 0.5 s is 15 frames of waiting: the movement is played in frame 15 and
    // runs its three frames in frames 16 to 18.
    StepFrames(14);
    EXPECT_FALSE(fx->isVisible());
    EXPECT_FALSE(fx->getArmature()->isMovementPlaying());
    StepFrames(1);
    EXPECT_TRUE(fx->isVisible());
    StepFrames(3);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(Attached(fx));
    fx->release();
}

// The scene kind changes after frame 2, while "Start" still runs until frame 4. Undisturbed, the
// chain would end in frame 8, so the 30 further frames would show both "End" and the handler call
// if the chain went on.
TEST_F(AnimationObjectTest, SceneChangeBeforeTheEndStopsTheChainWithoutTheHandler) {
    PutArmature(kChainFile, {{"Start", 3, false}, {"End", 4, false}});
    AddArmatureRecord(703, kChainFile, 0, {"Start", "End"});
    AnimationObject* fx = AnimationObject::createWithIndex(703, Counting());
    holder->addChild(fx);
    StepFrames(2);

    // The controller now records another scene kind (a world stage begins).
    eng::Scene* other = eng::Scene::create();
    doc().SetScene(other, SceneType::World);
    StepFrames(30);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(fx->getMovementIndex(), 0);
    EXPECT_EQ(fx->getArmature()->getCurrentMovementName(), "Start");
    EXPECT_TRUE(Attached(fx));
}

TEST_F(AnimationObjectTest, HandlerThatRemovesItsOwnObjectIsSafe) {
    // A skill icon swaps its effect from inside the end handler: the object
    // whose handler runs is removed (and freed) by that handler.
    PutArmature(kChainFile, {{"Play", 2, false}});
    // End tag 1 keeps the object from removing itself, so its removal comes from the handler
    // alone.
    AddArmatureRecord(704, kChainFile, 1, {"Play"});
    AnimationObject* next = nullptr;
    AnimationObject* fx = AnimationObject::createWithIndex(704, [&] {
        holder->removeAllChildren();
        // The replacement gets no handler; with this one it would swap itself again at its own end
        // and the count would grow.
        next = AnimationObject::createWithIndex(704, nullptr);
        holder->addChild(next);
        // Counted after the removal on purpose: the handler goes on using its captures when the
        // object that called it has already left the holder.
        ++ends;
    });
    holder->addChild(fx);
    StepFrames(5);
    EXPECT_EQ(ends, 1);
    ASSERT_EQ(holder->getChildrenCount(), 1u);
    EXPECT_EQ(holder->getChildren().front(), next);
}

TEST_F(AnimationObjectTest, FrameSequenceWaitsItsDelayPlaysOnceDisappearsThenCallsTheHandler) {
    PutFrames("Effect/Spark_", {1, 2, 3});
    // End tag 0 with three images of 0.1 s and a wait of 1.5 s. At 30 frames a second the images
    // appear in frames 45, 48 and 51, and the sequence ends in frame 54.
    AddSpriteRecord(710, "Effect/Spark_", 0, 3, 0.1f, 1.5f);
    AnimationObject* fx = AnimationObject::createWithIndex(710, Counting());
    holder->addChild(fx);
    ASSERT_NE(fx->getSprite(), nullptr);
    fx->retain();

    // 1.5 s (45 frames) of nothing, then 0.1 s (3 frames) per frame image:
    // the first shows in frame 45, as the wait runs out.
    StepFrames(44);
    EXPECT_EQ(fx->getSprite()->getSpriteFrame(), nullptr);
    StepFrames(1);
    EXPECT_EQ(fx->getSprite()->getSpriteFrameName(), "Effect/Spark_1.png");
    StepFrames(3);
    EXPECT_EQ(fx->getSprite()->getSpriteFrameName(), "Effect/Spark_2.png");
    StepFrames(3);
    EXPECT_EQ(fx->getSprite()->getSpriteFrameName(), "Effect/Spark_3.png");
    EXPECT_EQ(ends, 0);
    // Frame 53, the last one in which the third image is due; the next step completes its three
    // frames.
    StepFrames(2);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(Attached(fx));
    StepFrames(1);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(attachedAtEnd) << "a frame sequence removes itself, then calls its handler";
    EXPECT_EQ(fx->getParent(), nullptr);
    fx->release();
}

TEST_F(AnimationObjectTest, LoopingFrameSequenceRunsForEverAndStopLeavesItsFirstFrame) {
    PutFrames("Effect/Coin_", {1, 2, 3, 4});
    // End tag 1 loops. One round is 4 images of 3 frames, 12 frames in all, so 300 frames are
    // exactly 25 rounds, and 7 more pass two images and reach the third.
    AddSpriteRecord(711, "Effect/Coin_", 1, 4, 0.1f);
    AnimationObject* coin = AnimationObject::createWithIndex(711, Counting());
    holder->addChild(coin);

    StepFrames(300);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(Attached(coin));
    StepFrames(7);  // 307 frames: 102 whole images of 3 frames, into the third
    EXPECT_EQ(coin->getSprite()->getSpriteFrameName(), "Effect/Coin_3.png");

    // Stopping does not count as an end, so the handler stays uncalled. The sprite is fetched
    // again afterwards, and the single child shows that no second sprite is left beside it.
    coin->Stop();
    ASSERT_NE(coin->getSprite(), nullptr);
    EXPECT_EQ(coin->getSprite()->getSpriteFrameName(), "Effect/Coin_1.png");
    EXPECT_EQ(coin->getChildrenCount(), 1u);
    StepFrames(30);
    EXPECT_EQ(coin->getSprite()->getSpriteFrameName(), "Effect/Coin_1.png");
    EXPECT_EQ(ends, 0);
}

TEST_F(AnimationObjectTest, PlayOnceFrameSequenceStaysOnItsLastFrame) {
    PutFrames("Effect/Once_", {1, 2});
    // End tag 2 plays once and stays. The record's 3 s would be 90 frames of waiting, so an image
    // in frame 1 proves that the wait is ignored. Reaching the last image does not call the
    // handler either.
    AddSpriteRecord(712, "Effect/Once_", 2, 2, 0.1f, 3.0f);
    AnimationObject* fx = AnimationObject::createWithIndex(712, Counting());
    holder->addChild(fx);
    // No wait for this end tag: the frames start at once.
    StepFrames(1);
    EXPECT_EQ(fx->getSprite()->getSpriteFrameName(), "Effect/Once_1.png");
    StepFrames(60);
    EXPECT_EQ(fx->getSprite()->getSpriteFrameName(), "Effect/Once_2.png");
    EXPECT_TRUE(Attached(fx));
    EXPECT_EQ(ends, 0);
}

TEST_F(AnimationObjectTest, MissingFrameIsReportedAndSkipped) {
    PutFrames("Effect/Gap_", {1, 3});
    AddSpriteRecord(713, "Effect/Gap_", 0, 3, 0.1f);
    AnimationObject* fx = AnimationObject::createWithIndex(713, Counting());
    holder->addChild(fx);
    // The toast is there before any frame is stepped, so the gap is found while the object is set
    // up, not when the image is due.
    EXPECT_EQ(Toasts(), std::vector<std::string>{"Sprite Frame Not Find - Effect/Gap_2.png\n"});
    // The skipped image takes no time: Gap_1 has three frames and Gap_3 follows at once, so it
    // shows in frame 4 and the sequence ends in frame 6 instead of 9.
    StepFrames(4);
    EXPECT_EQ(fx->getSprite()->getSpriteFrameName(), "Effect/Gap_3.png");
    StepFrames(2);
    EXPECT_EQ(ends, 1);
}

TEST_F(AnimationObjectTest, RecordGivesAnchorScaleAndBoneSkins) {
    PutArmature(kChainFile, {{"Play", 2, false}});
    // The record is returned by reference and must be completed before the creation, which already
    // applies anchor, scale and skins: they are checked below without stepping a frame.
    Share::AnimationObject& a = AddArmatureRecord(720, kChainFile, 1, {"Play"});
    a.AnchorPoint = Share::Point{0.5f, 0.0f};
    a.Scale = 1.5f;
    // The second entry names a bone the armature does not have. It must not disturb the rest:
    // "Glow" gets its skin and "Body" keeps its own picture.
    a.Bone = {Share::Bone{"Effect/Glow_01.png", "Glow"}, Share::Bone{"x.png", "NoSuchBone"}};
    AnimationObject* fx = AnimationObject::createWithIndex(720, nullptr);
    eng::Armature* armature = fx->getArmature();
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->getArmatureName(), "Fx_Chain");
    EXPECT_FLOAT_EQ(armature->getAnchorPoint().y, 0.0f);
    EXPECT_FLOAT_EQ(armature->getScale(), 1.5f);
    EXPECT_EQ(armature->getBone("Glow")->getDisplayName(), "Effect/Glow_01.png");
    EXPECT_EQ(armature->getBone("Body")->getDisplayName(), "body.png");
}

TEST_F(AnimationObjectTest, NodeQueriesAndActionsGoToTheArmature) {
    PutArmature(kChainFile, {{"Play", 2, false}});
    AddArmatureRecord(721, kChainFile, 1, {"Play"});
    AnimationObject* fx = AnimationObject::createWithIndex(721, nullptr);
    holder->addChild(fx);
    fx->setPosition(200, 100);

    EXPECT_FLOAT_EQ(fx->getContentSize().width, 100.0f);
    EXPECT_FLOAT_EQ(fx->getContentSize().height, 80.0f);
    eng::Rect box = fx->getBoundingBox();  // the armature's, in the object's space
    EXPECT_FLOAT_EQ(box.origin.x, -50.0f);
    EXPECT_FLOAT_EQ(box.size.width, 100.0f);
    // The origin is the lower left corner of the 100 by 80 armature, centred on the object at
    // (200, 100): 200 - 50 = 150 and 100 - 40 = 60. The AR variant below measures from the anchor
    // and gives the position itself.
    eng::Vec2 world = fx->convertToWorldSpace(eng::Vec2(0, 0));
    EXPECT_FLOAT_EQ(world.x, 150.0f);
    EXPECT_FLOAT_EQ(world.y, 60.0f);
    eng::Vec2 centre = fx->convertToWorldSpaceAR(eng::Vec2(0, 0));
    EXPECT_FLOAT_EQ(centre.x, 200.0f);
    EXPECT_FLOAT_EQ(centre.y, 100.0f);

    fx->runAction(eng::MoveBy::create(0.1f, eng::Vec2(30, 0)));
    // Three frames are the whole 0.1 s of the move. The armature shifts by 30 inside the object,
    // whose own position stays at 200.
    StepFrames(3);
    EXPECT_FLOAT_EQ(fx->getArmature()->getPositionX(), 30.0f);
    EXPECT_FLOAT_EQ(fx->getPositionX(), 200.0f);
}

TEST_F(AnimationObjectTest, EmptyObjectDropsActionsAndAnswersEmpty) {
    // No record has index 999, yet the creation still returns an object. With no armature or
    // sprite to pass things on to, it refuses the action with null and answers zeros, even for the
    // point (5, 5).
    AnimationObject* fx = AnimationObject::createWithIndex(999, nullptr);
    holder->addChild(fx);
    EXPECT_EQ(fx->runAction(eng::MoveBy::create(0.1f, eng::Vec2(30, 0))), nullptr);
    EXPECT_FLOAT_EQ(fx->getContentSize().width, 0.0f);
    EXPECT_FLOAT_EQ(fx->getBoundingBox().size.width, 0.0f);
    EXPECT_FLOAT_EQ(fx->convertToWorldSpace(eng::Vec2(5, 5)).x, 0.0f);
    EXPECT_FLOAT_EQ(fx->convertToWorldSpaceAR(eng::Vec2(5, 5)).y, 0.0f);
}

// Missing content ends the effect on the next frame instead of never; a
// looping frame sequence has no end to report.
struct MissingCase {
    const char* what;
    int index;  // 0: no record at all
    // 2 makes an armature record; other values make a frame sequence record.
    int fileType;
    int endTag;
    bool armatureFile;  // write the armature file
    std::vector<std::string> movements;
    // Compared with the first toast only; when empty, toasts are not checked at all.
    std::string toast;
    // Handler calls expected after one frame, and again after 60 more, so a late or repeated call
    // fails too.
    int ends;
    bool stays;
};

class AnimationObjectMissing : public AnimationObjectTest,
                               public ::testing::WithParamInterface<MissingCase> {};

TEST_P(AnimationObjectMissing, EndsOnTheNextFrame) {
    const MissingCase& c = GetParam();
    PutArmature(kChainFile, {{"Play", 2, false}});
    int index = 999;
    if (c.index != 0) {
        index = c.index;
        if (c.fileType == 2) {
            // The chain file is put in place for every case, so a missing armature is made by
            // naming a path that was not put.
            AddArmatureRecord(index,
                              c.armatureFile ? kChainFile : "Animation/Effect/Gone.ExportJson",
                              c.endTag, c.movements);
        } else {
            AddSpriteRecord(index, "Effect/Missing_", c.endTag, 2, 0.1f);
        }
    }
    AnimationObject* fx = AnimationObject::createWithIndex(index, Counting());
    ASSERT_NE(fx, nullptr);
    holder->addChild(fx);
    EXPECT_EQ(ends, 0) << "never inside the creation";
    // Cases that do not stay leave the holder in the next frame, and the object is still read
    // after that.
    fx->retain();
    StepFrames(1);
    EXPECT_EQ(ends, c.ends);
    EXPECT_EQ(Attached(fx), c.stays);
    StepFrames(60);
    EXPECT_EQ(ends, c.ends);
    if (!c.toast.empty()) {
        ASSERT_FALSE(Toasts().empty());
        EXPECT_EQ(Toasts().front(), c.toast);
    }
    fx->release();
}

// Ends and stays follow the end tag: 0 removes the object, while 731 and 735 report their end and
// remain. A play-once sequence without any frames does call its handler, unlike one that has
// frames to show.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimationObjectMissing,
    ::testing::Values(
        MissingCase{
            "no record", 0, 0, 0, false, {}, "AnimationObject Data NULL(index-999)\n", 1, false},
        MissingCase{"no armature file", 730, 2, 0, false, {"Play"}, "", 1, false},
        MissingCase{"no armature file, stays", 731, 2, 1, false, {"Play"}, "", 1, true},
        MissingCase{"no movement names", 732, 2, 0, true, {}, "", 1, false},
        MissingCase{"first movement unknown", 733, 2, 0, true, {"Nope", "Play"}, "", 1, false},
        MissingCase{"no frames",
                    734,
                    1,
                    0,
                    false,
                    {},
                    "Sprite Frame Not Find - Effect/Missing_1.png\n",
                    1,
                    false},
        MissingCase{"no frames, play once", 735, 1, 2, false, {}, "", 1, true},
        MissingCase{"no frames, looping", 736, 1, 1, false, {}, "", 0, true}),
    [](const ::testing::TestParamInfo<MissingCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here and needs distinct names.
        // Each other character becomes one underscore, so "no frames, looping" turns into
        // "no_frames__looping".
        std::string name = info.param.what;
        for (char& ch : name) {
            // The cast matters because isalnum is undefined for negative values, which a plain
            // char can hold.
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

}  // namespace
