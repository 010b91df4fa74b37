// The messenger watched frame by frame on the packaged art: its skin from the
// raid achievements, the speech box's cycle after a show, hides that end it,
// shows that restart it, and a message file with nothing to say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data_manager.h"
#include "engine/sprite_frame_cache.h"
#include "engine/widgets.h"
#include "play/help_monster.h"
#include "play_fixture.h"

namespace {

// StepTo turns seconds into frames at this rate, so every time mark in the tests holds only while
// stepFrames advances a thirtieth of a second per frame.
constexpr int kFramesPerSecond = 30;
constexpr const char* kMessageFile = "data/data_help_message_taiwan.json";

class HelpMonsterTest : public playtest::PlayTest {
protected:
    void SetUp() override {
        playtest::PlayTest::SetUp();
        doc().parseData();
        doc().LoadFontData();
        DataManager::getInstance()->ParseLocalData();
        // The base SetUp empties the sprite frame cache, so the sheets have to be loaded after it
        // and before a messenger is created.
        eng::SpriteFrameCache::Instance().addSpriteFramesWithFile("UI/Brackwater_UI1.plist");
        eng::SpriteFrameCache::Instance().addSpriteFramesWithFile(
            "Image/Characters_Effects1.plist");
        gd().SetUserUUID(1001);
        // The empty string and the number 7 are there to be skipped, which leaves three usable
        // messages with indexes 0 to 2. A test that wants other content overwrites the file before
        // it calls Place.
        PutWritable(kMessageFile,
                    R"({"HelpMonster": {"Message": ["Tap fast.", "", "Catch the fairy.", 7,
                                                    "Mind the boss."]}})");
        ScriptRandom({0});
    }

    // Each draw takes the next value (then the list again from its start).
    void ScriptRandom(std::vector<int> values) {
        // The list must not be empty, because the position is taken modulo its size. With {0, 1,
        // 1, 2} the fifth draw gives 0 again. Each call also sets the draw count back to zero, so
        // a test counts only what follows its own script.
        randomValues = std::move(values);
        randomNext = 0;
        draws = 0;
        doc().SetRandomGenerator([this] {
            ++draws;
            return randomValues[randomNext++ % randomValues.size()];
        });
    }

    // A messenger on the field, hidden as the battle makes it before its HUD
    // decides.
    HelpMonster* Place() {
        HelpMonster* messenger = HelpMonster::create();
        scene->addChild(messenger, HelpMonster::kZOrder);
        // Hiding it here leaves the first show to the test, so that show is the zero point of
        // StepTo's clock.
        messenger->setVisible(false);
        return messenger;
    }

    // The horizontal scale tells the state of the speech box: 0 is shut, 1 is fully open.
    static float BoxScale(HelpMonster* messenger) { return messenger->getTextBox()->getScaleX(); }
    static std::string Movement(HelpMonster* messenger) {
        return messenger->getCurrentMovementName();
    }

    // Steps to the end of second `seconds` after the moment `start` (frames
    // stepped so far are counted in `frame`).
    void StepTo(float seconds) {
        // Adding 0.5 rounds to the nearest frame, where plain truncation could lose one to float
        // error. The target counts from the start, not from the last call: StepTo(3.2) after
        // StepTo(3.0) steps 96 - 90 = 6 frames. Times within one run must therefore not go
        // backwards.
        int target = static_cast<int>(seconds * kFramesPerSecond + 0.5f);
        StepFrames(target - frame);
        frame = target;
    }

    std::vector<int> randomValues;
    size_t randomNext = 0;
    int draws = 0;
    int frame = 0;
};

TEST_F(HelpMonsterTest, SkinGrowsEveryThreeRaidAchievementsAndStopsAtNine) {
    struct Case {
        int achievements;
        int skin;
    };
    // The skin is the count divided by three, rounded down and capped at nine: 17 gives 5, 29
    // gives 9, and 30 would give 10 but stays at 9.
    const Case cases[] = {{0, 0}, {2, 0}, {3, 1}, {17, 5}, {29, 9}, {30, 9}, {40, 9}};
    for (const Case& c : cases) {
        // The count is set before the messenger is created because the skin is worked out from it
        // during creation, hence a new messenger for each case.
        gd().resourceData.account->wbAchievementCount = c.achievements;
        HelpMonster* messenger = HelpMonster::create();
        EXPECT_EQ(messenger->getSkin(), c.skin) << c.achievements;
        std::string suffix = "_" + std::to_string(c.skin) + ".png";
        ASSERT_NE(messenger->getBone("Hat"), nullptr);
        EXPECT_EQ(messenger->getBone("Hat")->getDisplayName(), "Messenger/Hat" + suffix);
        EXPECT_EQ(messenger->getBone("Cape")->getDisplayName(), "Messenger/Cape" + suffix);
    }
    EXPECT_TRUE(Toasts().empty()) << Toasts().front();
}

TEST_F(HelpMonsterTest, SetUpPlacesTheBoxTheTextAndTheMessengerAndSkipsEmptyMessages) {
    HelpMonster* messenger = Place();
    EXPECT_EQ(messenger->getMessages(),
              (std::vector<std::string>{"Tap fast.", "Catch the fairy.", "Mind the boss."}));
    eng::Vec2 place = doc().getDataPointValue(DataTable::Position, HelpMonster::kPositionKey);
    // Without this check the next comparison would also pass if both positions were the default
    // zero point.
    EXPECT_NE(place, eng::Vec2());
    EXPECT_EQ(messenger->getPosition(), place);

    eng::ImageView* box = messenger->getTextBox();
    EXPECT_EQ(box->getParent(), messenger);
    EXPECT_EQ(box->getLocalZOrder(), HelpMonster::kTextBoxZOrder);
    EXPECT_EQ(box->getImageName(), "Textbox.png");
    EXPECT_EQ(box->getPosition(), eng::Vec2(0.0f, 160.0f));
    eng::BitmapText* text = messenger->getMessageText();
    EXPECT_EQ(text->getParent(), box);
    EXPECT_EQ(text->getFontFile(), doc().GetFontData(0));
    EXPECT_EQ(text->getColor(), eng::Color3B(0, 0, 0));
    EXPECT_EQ(text->getScaleX(), 0.5f);
    const eng::Size& size = box->getContentSize();
    ASSERT_GT(size.width, 0.0f);
    // The text is centred on the box and raised by 10, so a box of 200 x 100 would put it at (100,
    // 60).
    EXPECT_EQ(text->getPosition(), eng::Vec2(size.width / 2.0f, size.height / 2.0f + 10.0f));
}

TEST_F(HelpMonsterTest,
       ShownTheBoxStaysShutThreeSecondsOpensByThreePointTwoAndTheNextComesAtEleven) {
    HelpMonster* messenger = Place();
    // Draws: the script (0 "Script1", 1 "Script2"), then the message.
    ScriptRandom({0, 1, 1, 2});
    messenger->setVisible(true);
    EXPECT_TRUE(messenger->isVisible());
    EXPECT_EQ(Movement(messenger), HelpMonster::kMovementRespawn);
    EXPECT_EQ(BoxScale(messenger), 0.0f);

    // Frame 90 is the last moment the box must still be shut; six frames later it must be fully
    // open.
    StepTo(3.0f);
    EXPECT_EQ(BoxScale(messenger), 0.0f);
    StepTo(3.2f);
    EXPECT_EQ(BoxScale(messenger), 1.0f);
    EXPECT_EQ(Movement(messenger), HelpMonster::kMovementScript1);
    EXPECT_EQ(messenger->getMessageText()->getString(), "Catch the fairy.");
    EXPECT_EQ(draws, 2);
    // The script over, the messenger idles.
    StepTo(4.5f);
    EXPECT_EQ(Movement(messenger), HelpMonster::kMovementIdle);
    // Open for 5 s, then shut by 8.4 s.
    StepTo(8.2f);
    EXPECT_EQ(BoxScale(messenger), 1.0f);
    StepTo(8.4f);
    EXPECT_EQ(BoxScale(messenger), 0.0f);

    // Just short of frame 330 no new draw has been made. The next opening starts 8 s after the
    // first one did, and its two draws come at its start.
    StepTo(10.95f);
    EXPECT_EQ(draws, 2);
    StepTo(11.0f);
    EXPECT_EQ(draws, 4);
    EXPECT_EQ(Movement(messenger), HelpMonster::kMovementScript2);
    EXPECT_EQ(messenger->getMessageText()->getString(), "Mind the boss.");
    StepTo(11.2f);
    EXPECT_EQ(BoxScale(messenger), 1.0f);
}

TEST_F(HelpMonsterTest, HiddenWithinThreeSecondsNeverOpens) {
    HelpMonster* messenger = Place();
    messenger->setVisible(true);
    StepTo(2.9f);
    messenger->setVisible(false);
    EXPECT_FALSE(messenger->isVisible());
    // Had the hide left the cycle running, openings would have begun at 3, 11 and 19 s, and the
    // box would be open at this moment.
    StepTo(20.0f);
    EXPECT_EQ(BoxScale(messenger), 0.0f);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(messenger->getMessageText()->getString(), "");
}

TEST_F(HelpMonsterTest, EachShowRestartsTheCycleEvenWhileShown) {
    struct Case {
        const char* name;
        bool hideBetween;
    };
    for (const Case c : {Case{"hide and show", true}, Case{"show while shown", false}}) {
        HelpMonster* messenger = Place();
        // Each case has its own messenger and its own zero point, so the frame count starts over
        // too.
        frame = 0;
        ScriptRandom({0});
        messenger->setVisible(true);
        StepTo(2.0f);
        if (c.hideBetween) {
            messenger->setVisible(false);
        }
        messenger->setVisible(true);
        EXPECT_EQ(Movement(messenger), HelpMonster::kMovementRespawn) << c.name;
        // The first show's 3 s pass without a message; the second's open it.
        StepTo(4.9f);
        // A first cycle still running would have drawn at 3 s and would show an open box here. The
        // second show at 2 s moves the opening to 5 s.
        EXPECT_EQ(draws, 0) << c.name;
        EXPECT_EQ(BoxScale(messenger), 0.0f) << c.name;
        StepTo(5.2f);
        EXPECT_EQ(draws, 2) << c.name;
        EXPECT_EQ(BoxScale(messenger), 1.0f) << c.name;
        // A messenger left in the scene would go on drawing from the shared generator and spoil
        // the next case's count.
        messenger->removeFromParent();
    }
}

TEST_F(HelpMonsterTest, WithoutMessagesTheBoxStaysShut) {
    PutWritable(kMessageFile, R"({"HelpMonster": {"Message": ["", ""]}})");
    HelpMonster* messenger = Place();
    EXPECT_TRUE(messenger->getMessages().empty());
    messenger->setVisible(true);
    // Twelve seconds pass the usual openings at 3 and 11 s. An empty list is not an error, so no
    // toast is expected either.
    StepTo(12.0f);
    EXPECT_EQ(BoxScale(messenger), 0.0f);
    EXPECT_EQ(messenger->getMessageText()->getString(), "");
    EXPECT_TRUE(Toasts().empty());
}

TEST_F(HelpMonsterTest, AMessageFileThatDoesNotParseIsToastedAndLeavesTheBoxShut) {
    // This is valid JSON of the wrong shape, a string where an array belongs, and it is reported
    // with the same toast as a parse error.
    PutWritable(kMessageFile, R"({"HelpMonster": {"Message": "Tap fast."}})");
    HelpMonster* messenger = Place();
    EXPECT_TRUE(messenger->getMessages().empty());
    EXPECT_EQ(Toasts(), (std::vector<std::string>{std::string(kMessageFile) + " - Parse Error\n"}));
    messenger->setVisible(true);
    StepTo(4.0f);
    EXPECT_EQ(BoxScale(messenger), 0.0f);
}

TEST_F(HelpMonsterTest, IconStandsInItsSkinAndReturnsToIdle) {
    // The icon takes its skin from the caller, not from the achievement count.
    HelpMonsterIcon* icon = HelpMonsterIcon::create(4);
    scene->addChild(icon);
    EXPECT_EQ(icon->getSkin(), 4);
    EXPECT_EQ(icon->getAnchorPoint(), eng::Vec2(0.4f, 0.5f));
    EXPECT_EQ(icon->getCurrentMovementName(), HelpMonster::kMovementIdle);
    EXPECT_EQ(icon->getBone("Hat")->getDisplayName(), "Messenger/Hat_4.png");
    EXPECT_EQ(icon->getBone("Cape")->getDisplayName(), "Messenger/Cape_4.png");

    icon->playMovement(HelpMonster::kMovementRespawn);
    // The respawn movement has to finish within these 20 frames, after which the icon goes back to
    // idle by itself.
    StepFrames(20);
    EXPECT_EQ(icon->getCurrentMovementName(), HelpMonster::kMovementIdle);
}

}  // namespace
