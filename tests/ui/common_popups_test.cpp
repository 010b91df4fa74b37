// The shared popups and overlays as a person at the battle screen meets
// them: the common dialog, the alarm banner and its shortcut, the loading
// overlay, and the announcements of a hero, weapon, stones or artifact.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "battle_ui/battle_ui_layer.h"
#include "support/battle_layer_double.h"
#include "support/design_fixture.h"
#include "ui/common_popups.h"
#include "ui/common_widgets.h"
#include "ui_fixture.h"

namespace {

// Base fixture for the popup tests. It adds a recording battle layer to the scene that the UI
// fixture supplies, so a test can put a popup either on battle, where flag changes and menu calls
// are logged in battle->calls, or on the inherited layer, where the battle layer should stay
// untouched. Frame counts in the tests assume 30 frames per second, so 3 frames are 0.1 s and 9
// frames are 0.3 s.
class CommonPopupsTest : public uitest::UITest {
protected:
    void SetUp() override {
        // The base setup has to come first, since the lines below already use the inherited scene
        // and doc().
        uitest::UITest::SetUp();
        // The battle screen: its interface layer hangs on the running scene,
        // which the controller knows as the battle scene.
        battle = eng::CreateNode<testsupport::BattleLayerDouble>();
        scene->addChild(battle, 51);
        doc().SetScene(scene, SceneType::Battle);
    }

    // Passes on the result of the tap. Tests check it where the tap must land, and ignore it where
    // a dimmed or closing button is hit and the effect is what counts.
    bool Tap(eng::Widget* root, const std::string& path) {
        return eng::TapWidget(eng::FindWidgetByPath(root, path));
    }
    std::string Label(eng::Widget* root, const std::string& path) {
        auto* label = dynamic_cast<eng::BitmapText*>(eng::FindWidgetByPath(root, path));
        return label != nullptr ? label->getString() : "<none>";
    }
    // Looks through the direct children of the root widget and compares addresses without reading
    // through w. That matters because callers ask about a widget that may already have been
    // destroyed.
    bool OnLayer(UILayer* on, eng::Widget* w) {
        for (eng::Node* child : on->getRootWidget()->getChildren()) {
            if (child == w) {
                return true;
            }
        }
        return false;
    }

    testsupport::BattleLayerDouble* battle = nullptr;
};

// ---- the common dialog ----

TEST_F(CommonPopupsTest, AOneButtonDialogOpensWithABounceAndItsOkClosesIt) {
    std::vector<std::string> log;
    // Declared apart from the CreatePopup call because the handler captures it by reference. The
    // handler reads dialog->state at the tap, by which time the assignment below has been made.
    UIPopupCommon* dialog = nullptr;
    dialog = helper().CreatePopup(
        UIPopupCommon::OkOnly, "Not enough gems.",
        [&](eng::Widget* sender, eng::TouchEventType event) {
            // The handler runs once the closing has started.
            log.push_back(std::string("ok ") +
                          (event == eng::TouchEventType::kEnded ? "ended" : "?") +
                          (dialog->state == UIPopupRoot::State::Closing ? " closing" : ""));
        },
        nullptr, UIPopupCommon::kOwnerBattle);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->layer, nullptr);  // the creator adds it
    battle->addChild(dialog, 10);
    // The flag is raised by hand, as adding the dialog does not do it here. Without this line the
    // later check that the tap lowers the flag would prove nothing.
    battle->SetPopupChecker(UIPopupCommon::kCommonPopupFlag, true);
    EXPECT_EQ(dialog->layer, battle);
    eng::Widget* widget = dialog->widget;
    EXPECT_EQ(Sounds(), std::vector<int>{15});
    EXPECT_EQ(Label(widget, "Main/Txt_Gold_Caps_Up"), "Notice");
    EXPECT_EQ(Label(widget, "Main/Txt_Popup_Content"), "Not enough gems.");
    EXPECT_EQ(Label(widget, "Main/Panel_Ok_Only/Btn_Ok/Txt_Confirm"), "OK");
    EXPECT_FALSE(dialog->panelOkOrCancel->isEnabled());
    EXPECT_TRUE(dialog->panelOkOnly->isEnabled());
    EXPECT_FALSE(dialog->twoButton);

    // Bounce: from 0.9 to exactly 1 in 0.3 s.
    EXPECT_EQ(dialog->panel->getScale(), 0.9f);
    EXPECT_EQ(dialog->state, UIPopupRoot::State::Opening);
    // Nine frames are the full 0.3 s. The scale is then compared with plain equality, so the
    // bounce has to land on 1.0f itself and not on a value close to it.
    Frames(9);
    EXPECT_EQ(dialog->panel->getScale(), 1.0f);
    EXPECT_EQ(dialog->state, UIPopupRoot::State::Open);

    ClearSounds();
    EXPECT_TRUE(Tap(widget, "Main/Panel_Ok_Only/Btn_Ok"));
    // The single entry proves three things together: the handler ran once, it received the ended
    // event, and the dialog was already in the Closing state when it ran.
    EXPECT_EQ(log, std::vector<std::string>{"ok ended closing"});
    EXPECT_EQ(Sounds(), std::vector<int>{2});
    // No frame has run since the tap, so the flag is lowered when closing starts and not when the
    // dialog is gone.
    EXPECT_FALSE(battle->GetPopupChecker(UIPopupCommon::kCommonPopupFlag));
    // A second tap during the 0.3 s close is swallowed by the blocker.
    Frames(4);
    // The result is left unchecked on purpose. What matters is that neither the log nor the sound
    // list grows, so the handler cannot run twice.
    Tap(widget, "Main/Panel_Ok_Only/Btn_Ok");
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(Sounds(), std::vector<int>{2});
    // With the four frames above this makes nine, the whole 0.3 s of closing. The widget is still
    // in the tree here and can be read. After the next frame it may be freed, so the test then
    // looks at the child count instead.
    Frames(5);
    EXPECT_FALSE(widget->isEnabled());  // destroyed; its tree leaves next
    Frames(1);
    EXPECT_EQ(battle->getRootWidget()->getChildrenCount(), 0u);
}

TEST_F(CommonPopupsTest, ATwoButtonDialogRunsTheHandlerOfTheButtonTapped) {
    struct Case {
        std::string button;
        std::string handler;
    };
    const Case cases[] = {{"Btn_Ok", "ok"}, {"Btn_Cancel", "cancel"}};
    for (const Case& c : cases) {
        std::vector<std::string> log;
        // The last argument is 0 here instead of kOwnerBattle, and the dialog goes on layer. This
        // is the counterpart of the one-button test, where closing lowered the battle layer's
        // flag.
        UIPopupCommon* dialog = helper().CreatePopup(
            UIPopupCommon::OkCancel, "Leave the game?",
            [&](eng::Widget*, eng::TouchEventType) { log.push_back("ok"); },
            [&](eng::Widget*, eng::TouchEventType) { log.push_back("cancel"); }, 0);
        layer->addChild(dialog, 10);
        eng::Widget* widget = dialog->widget;
        EXPECT_TRUE(dialog->twoButton);
        EXPECT_FALSE(dialog->panelOkOnly->isEnabled());
        EXPECT_EQ(Label(widget, "Main/Panel_Ok_Or_Cancel/Btn_Ok/Txt_Confirm"), "OK");
        EXPECT_EQ(Label(widget, "Main/Panel_Ok_Or_Cancel/Btn_Cancel/Txt_Cancel"), "Cancel");
        Frames(9);
        // Emptied right before the tap, so that anything found in the list afterwards must come
        // from closing this dialog.
        battle->calls.clear();
        EXPECT_TRUE(Tap(widget, "Main/Panel_Ok_Or_Cancel/" + c.button));
        EXPECT_EQ(log, std::vector<std::string>{c.handler});
        EXPECT_TRUE(battle->calls.empty());  // not the battle layer's dialog
        // Nine frames of closing and one more for the widget to leave the tree. The check after it
        // compares addresses only, so the widget pointer may be stale by then.
        Frames(10);
        EXPECT_FALSE(OnLayer(layer, widget));
    }
}

TEST_F(CommonPopupsTest, ADimButtonAndAButtonWithoutHandlerStillBehave) {
    UIPopupCommon* dialog =
        helper().CreatePopup(UIPopupCommon::OkOnly, "Saved.", nullptr, nullptr, 0);
    layer->addChild(dialog, 10);
    Frames(9);
    // A button that is not bright ignores the tap: the dialog stays Open. Making it bright again
    // below is enough for the same button to work.
    dialog->okButton->setBright(false);
    Tap(dialog->widget, "Main/Panel_Ok_Only/Btn_Ok");
    EXPECT_EQ(dialog->state, UIPopupRoot::State::Open);
    dialog->okButton->setBright(true);
    ClearSounds();
    // Both handlers are null, yet the tap still plays the click sound and closes the dialog.
    EXPECT_TRUE(Tap(dialog->widget, "Main/Panel_Ok_Only/Btn_Ok"));  // no handler to run
    EXPECT_EQ(Sounds(), std::vector<int>{2});
    Frames(10);
    EXPECT_EQ(layer->getRootWidget()->getChildrenCount(), 0u);
    // A type that is neither of the two dialog types yields null, so a caller passing a computed
    // type must check the result.
    EXPECT_EQ(helper().CreatePopup(2, "?", nullptr, nullptr, 0), nullptr);
}

// ---- the alarm banner ----

TEST_F(CommonPopupsTest, TheBannerSlidesInStaysAndTearsItselfDown) {
    // Unlike CreatePopup, this call also adds the banner to the given layer, as the parent check
    // below shows. The last argument becomes the local z-order.
    AlarmMessage* banner =
        helper().CreateAlarmMeesage(battle, AlarmKind::GoldStorageFull, "1,234", 7);
    eng::Widget* widget = banner->widget;
    eng::Widget* panel = banner->panel;
    // The test reads the widget and the panel after the banner has torn itself down. These extra
    // references keep both alive until the matching release calls at the end.
    widget->retain();
    panel->retain();
    EXPECT_EQ(widget->getPosition(), eng::Vec2(330, 610));
    EXPECT_EQ(widget->getLocalZOrder(), 7);
    EXPECT_EQ(widget->getParent(), battle->getRootWidget());
    EXPECT_FALSE(banner->hasLink);
    EXPECT_EQ(Label(widget, "Main/Txt_Info"), "Gold storage full");
    EXPECT_EQ(Label(widget, "Main/Panel0/Txt_Content"),
              "Your storage holds 1,234 gold. Raise its capacity!");
    EXPECT_EQ(Sounds(), std::vector<int>{13});

    // In from one banner height above, in 0.1 s.
    EXPECT_EQ(panel->getPositionY(), 100.0f);
    // Three frames are the 0.1 s of the slide. It counts as part of the 4 s on show, because that
    // clock starts when the banner is made.
    Frames(3);
    EXPECT_EQ(panel->getPositionY(), 0.0f);
    EXPECT_EQ(banner->state, UIPopupRoot::State::Open);
    // Shown until 4 s after it was made, then out in 0.1 s with sound 34.
    Frames(116);
    // 3 + 116 = 119 frames, about 3.97 s, which is the last frame before the banner starts to
    // leave. The next one makes 120 frames, exactly 4 s.
    EXPECT_EQ(banner->state, UIPopupRoot::State::Open);
    ClearSounds();
    Frames(1);  // 4.0 s
    EXPECT_EQ(banner->state, UIPopupRoot::State::Closing);
    EXPECT_EQ(Sounds(), std::vector<int>{34});
    Frames(2);
    // Two of the three closing frames have passed, so the banner must not be torn down yet. The
    // third makes 123 frames, or 4.1 s.
    EXPECT_TRUE(widget->isEnabled());
    Frames(1);  // 4.1 s: gone up by its height and torn down
    EXPECT_EQ(panel->getPositionY(), 100.0f);
    EXPECT_FALSE(widget->isEnabled());
    // Disabling the widget and removing it from the tree are two steps, one frame apart. A banner
    // is therefore gone after 124 frames in all.
    Frames(1);
    EXPECT_EQ(widget->getParent(), nullptr);
    widget->release();
    panel->release();
}

TEST_F(CommonPopupsTest, BannersOverlapAndEachGoesOnItsOwnClock) {
    helper().CreateAlarmMeesage(battle, AlarmKind::FairyGold, "50", 7);
    Frames(30);
    helper().CreateAlarmMeesage(battle, AlarmKind::GoldCapacityRaised, "9,000", 7);
    EXPECT_EQ(battle->getRootWidget()->getChildrenCount(), 2u);
    // At 30 + 95 = 125 frames the first banner has passed its 124 and is gone. The second is only
    // 95 frames old, so it is still on show. Thirty more bring it to 125 as well.
    Frames(95);  // the first one's 4.1 s, and a frame to leave
    EXPECT_EQ(battle->getRootWidget()->getChildrenCount(), 1u);
    Frames(30);
    EXPECT_EQ(battle->getRootWidget()->getChildrenCount(), 0u);
}

TEST_F(CommonPopupsTest, TheBannerShortcutOpensItsMenuAndTheBannerKeepsClosing) {
    Resource::Account& account = fixture::MakeAccount(gd());
    struct Case {
        int kind;
        int stageLv;
        int worldStageLv;
        std::string call;
    };
    // For WorldStage the area is the first argument of the expected call. It follows worldStageLv
    // but is held down by stage_lv: a world stage of 35 with stage 1 gives area 1, while 23 with
    // stage 250 gives area 2.
    const Case cases[] = {
        {AlarmKind::DailyQuest, 1, 10, "OpenMenuDailyQuest()"},
        {AlarmKind::Achievement, 1, 10, "OpenMenuAchievement()"},
        {AlarmKind::WorldStage, 1, 10, "OpenMenuWorldStage(1,1,0)"},
        {AlarmKind::WorldStage, 1, 35, "OpenMenuWorldStage(1,1,0)"},  // at most area 1
        {AlarmKind::WorldStage, 250, 23, "OpenMenuWorldStage(2,1,0)"},
        {AlarmKind::WorldStage, 250, 99, "OpenMenuWorldStage(5,1,0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Both levels are set before the banner is made, so the expected area holds whether it is
        // worked out at creation or at the tap.
        account.stage_lv = c.stageLv;
        account.worldStageLv = c.worldStageLv;
        battle->calls.clear();
        AlarmMessage* banner = helper().CreateAlarmMeesage(battle, c.kind, "", 7);
        eng::Widget* widget = banner->widget;
        EXPECT_TRUE(banner->hasLink);
        EXPECT_EQ(widget->getName(), "AlarmMessage_Link");
        EXPECT_EQ(Label(widget, "Main/Btn_Go/Txt_Link"), "Go");
        Frames(3);
        EXPECT_TRUE(Tap(widget, "Main/Btn_Go"));
        EXPECT_EQ(battle->calls, std::vector<std::string>{c.call});
        // The shortcut opens the menu without closing the banner early. It runs out its normal
        // time instead.
        EXPECT_EQ(banner->state, UIPopupRoot::State::Open);
        // 3 + 121 = 124 frames, the full life of a banner. Waiting it out also keeps this banner
        // from being counted in the next case.
        Frames(121);  // torn down at 4.1 s, out of the tree a frame later
        EXPECT_EQ(battle->getRootWidget()->getChildrenCount(), 0u);
    }
    EXPECT_EQ(AlarmMessage::ShortcutArea(1, 10), 1);
    EXPECT_EQ(AlarmMessage::ShortcutArea(250, 23), 2);
}

TEST_F(CommonPopupsTest, ABannerDataTextThatDoesNotFitIsShownAsItIs) {
    // Replaces the dialog texts with a small set of its own. The number at the end of both keys
    // matches the kind 1 passed below, and parseData() has to run before the banner is made for
    // the new texts to be used.
    PutWritable("data/data_dialog_taiwan.json",
                R"({"AlarmMessageTitle1": "Storage", "AlarmMessageExp1": "Now %d %s %n"})");
    doc().parseData();
    AlarmMessage* banner = helper().CreateAlarmMeesage(battle, 1, "5a", 7);
    // The text asks for a number, a string and %n, but there is one string to fill in. In printf,
    // %n writes through a pointer argument, so formatting this text with "5a" would be undefined.
    // The banner must show the text unformatted.
    EXPECT_EQ(banner->content->getString(), "Now %d %s %n");
    // Lets the banner live out its 124 frames, so nothing of it is left on the battle layer when
    // the test ends.
    Frames(125);
}

// ---- the loading overlay ----

TEST_F(CommonPopupsTest, TheInputBlockerSwallowsEveryTapWhileEnabled) {
    int taps = 0;
    eng::Button* under = eng::Button::create("Btn_Ok.png");
    under->setPosition(eng::Vec2(640, 360));
    // The listener is called for other touch phases too. Adding the comparison counts a tap once,
    // at its end.
    under->addTouchEventListener(
        [&](eng::Widget*, eng::TouchEventType t) { taps += t == eng::TouchEventType::kEnded; });
    layer->getRootWidget()->addChild(under, 5);
    auto* blocker = new Loading();
    blocker->Init(layer, Loading::NoSpinner);
    // At z-order 15 the blocker lies over the button at 5, so it gets the touch first. Whether it
    // lets the touch through then depends on its enabled state alone.
    layer->addChild(blocker, 15);
    EXPECT_FALSE(blocker->isEnabled());  // starts open
    EXPECT_FALSE(blocker->spinner->isVisible());
    eng::InputDispatcher::Instance().tap(eng::Vec2(640, 360));
    EXPECT_EQ(taps, 1);
    blocker->setEnabled(true);
    eng::InputDispatcher::Instance().tap(eng::Vec2(640, 360));
    // This point is far from the button. Together with the tap before it, it covers a touch on the
    // button and one elsewhere on the screen.
    eng::InputDispatcher::Instance().tap(eng::Vec2(10, 700));
    // Thirty frames are a full second, twice the delay of a DelayedSpinner, so a spinner that was
    // merely late would have shown up by now.
    Frames(30);
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(blocker->spinner->isVisible());  // kind 0 never shows one
    blocker->setEnabled(false);
    eng::InputDispatcher::Instance().tap(eng::Vec2(640, 360));
    EXPECT_EQ(taps, 2);
    blocker->Clear();
}

TEST_F(CommonPopupsTest, TheServerWaitSpinnerShowsAtOnceOrAfterHalfASecond) {
    auto* now = new Loading();
    now->Init(layer, Loading::Spinner);
    layer->addChild(now, 15);
    now->setEnabled(true);
    // Checked before any frame has run, so setEnabled(true) itself shows the spinner and starts
    // its animation.
    EXPECT_TRUE(now->spinner->isVisible());
    EXPECT_TRUE(eng::LayoutAnimator::isPlaying(now->widget, "Animation0"));

    auto* later = new Loading();
    later->Init(layer, Loading::DelayedSpinner);
    layer->addChild(later, 15);
    later->setEnabled(true);
    // Blocking starts at once even though the spinner waits. Input is already held back during the
    // half second in which nothing is visible.
    EXPECT_TRUE(later->isEnabled());
    EXPECT_FALSE(later->spinner->isVisible());
    // Fourteen frames are about 0.47 s, the last frame before the delay ends. The fifteenth makes
    // 0.5 s.
    Frames(14);
    EXPECT_FALSE(later->spinner->isVisible());
    Frames(1);  // 0.5 s
    EXPECT_TRUE(later->spinner->isVisible());
    EXPECT_TRUE(eng::LayoutAnimator::isPlaying(later->widget, "Animation0"));
    // Stops the animation and hides the spinner in the same call, with no frame in between and
    // without going through setEnabled(false).
    later->PlayAction(false);
    EXPECT_FALSE(later->spinner->isVisible());
    EXPECT_FALSE(eng::LayoutAnimator::isPlaying(later->widget, "Animation0"));
    now->Clear();
    later->Clear();
}

// Cleared within the half second (the answer came quickly): the spinner
// never shows and the pending start never reaches the cleared overlay.
TEST_F(CommonPopupsTest, ADelayedSpinnerClearedBeforeHalfASecondNeverShows) {
    // The two ends of the waiting time: one frame after the start, and frame 14, the last one
    // before the spinner would show at 15.
    for (int frames : {1, 14}) {
        auto* wait = new Loading();
        wait->Init(layer, Loading::DelayedSpinner);
        layer->addChild(wait, 15);
        wait->setEnabled(true);
        eng::Widget* spinner = wait->spinner;
        // Clear() drops the overlay's tree, and the spinner is read after that, so the test holds
        // its own reference.
        spinner->retain();
        Frames(frames);
        wait->Clear();
        Frames(30);
        EXPECT_FALSE(spinner->isVisible());
        EXPECT_EQ(layer->getRootWidget()->getChildrenCount(), 0u);
        spinner->release();
    }
}

// ---- the obtained announcements ----

class EventGetTest : public CommonPopupsTest {
protected:
    void SetUp() override {
        CommonPopupsTest::SetUp();
        // Builds the shared design records first. The two tables below are then replaced with
        // small known ones, so the values expected in the announcements can be worked out by hand.
        fixture::BuildDesignData(gd());
        // Soul stones by grade: a duplicate of grade 1 is worth 2, of grade 2 worth 4, of grade 3
        // worth 6. The weapon and hero tests expect the first two.
        gd().levelData.card_break = {{1, 2}, {2, 4}, {3, 6}};
        gd().levelData.exchange_coin = {{1, 100}, {2, 200}};
    }
    // Adds it as the battle layer does and raises its flag.
    template <class Part>
    Part* Show(Part* part, int flag) {
        battle->addChild(part, 9);
        battle->SetPopupChecker(flag, true);
        return part;
    }
    // Demands exactly one child, so an old picture left beside the new one fails just like a
    // missing picture. A child of another type gets its own answer, which tells a wrong kind of
    // picture from none at all.
    std::string Image(eng::Widget* holder) {
        if (holder == nullptr || holder->getChildrenCount() != 1) {
            return "<none>";
        }
        auto* image = dynamic_cast<eng::ImageView*>(holder->getChildren()[0]);
        return image != nullptr ? image->getImageName() : "<not an image>";
    }
};

TEST_F(EventGetTest, GoodsAnnouncementsNameTheRewardAndItsCount) {
    Share::Character* knight = gd().shareData.characters[fixture::kKnight].get();
    knight->StoneImage = "Icon/Stone_Knight.png";
    gd().shareData.weapons[fixture::kBow]->StoneImage = "Icon/Stone_Bow.png";
    struct Case {
        int kind;
        int id;
        int count;
        std::string name;
        std::string image;
    };
    // Stones need an id, because name and picture come from the hero or weapon record. Gems,
    // stamina, tickets and coins have no record, so their id is 0.
    const Case cases[] = {
        {EventGet::RewardHeroStone, fixture::kKnight, 3, "Knight Soul Stone X 3",
         "Icon/Stone_Knight.png"},
        {EventGet::RewardWeaponStone, fixture::kBow, 2, "Bow Soul Stone X 2", "Icon/Stone_Bow.png"},
        {EventGet::RewardGem, 0, 50, "Gems X 50", "Gem.png"},
        {EventGet::RewardStamina, 0, 5, "Stamina X 5", "Stamina.png"},
        {EventGet::RewardTicket, 0, 1, "Tickets X 1", "BattleTicket.png"},
        {EventGet::RewardCoin, 0, 300, "Coins X 300", "ManaStone.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearSounds();
        auto* event = new EventGet();
        event->Init(battle, c.kind, c.id, c.count);
        Show(event, EventGet::kPopupFlag);
        eng::Widget* widget = event->widget;
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->getName(), "Event_Stone");
        EXPECT_EQ(Label(widget, "Txt_Gacha_Item"), c.name);
        EXPECT_EQ(Label(widget, "Txt_Congra"), "Congratulations!");
        EXPECT_EQ(Label(widget, "Btn_Confirm/Txt_Confirm"), "OK");
        EXPECT_EQ(Image(event->imageHolder), c.image);
        EXPECT_EQ(Sounds(), std::vector<int>{51});

        // "Start" plays, then "Loop" for as long as it is shown.
        EXPECT_EQ(event->state, EventGet::State::Start);
        EXPECT_TRUE(eng::LayoutAnimator::isPlaying(widget, "Start"));
        // "Start" lasts 15 frames here. The 90 frames after it check that "Loop" really repeats
        // and does not stop after one pass.
        Frames(15);
        EXPECT_EQ(event->state, EventGet::State::Loop);
        EXPECT_TRUE(eng::LayoutAnimator::isPlaying(widget, "Loop"));
        Frames(90);
        EXPECT_TRUE(eng::LayoutAnimator::isPlaying(widget, "Loop"));

        // Show() has just logged its own SetPopupChecker call. Emptying the list leaves only what
        // the confirm tap does: flag 4 is set to 0.
        battle->calls.clear();
        ClearSounds();
        EXPECT_TRUE(Tap(widget, "Btn_Confirm"));
        EXPECT_EQ(battle->calls, std::vector<std::string>{"SetPopupChecker(4,0)"});
        EXPECT_EQ(Sounds(), std::vector<int>{2});
        // One frame is enough, since an announcement has no closing animation, unlike the dialog
        // with its 0.3 s.
        Frames(1);
        EXPECT_EQ(battle->getRootWidget()->getChildrenCount(), 0u);
    }
}

TEST_F(EventGetTest, AWeaponAnnouncementShowsItsStarsAndTheExchangeValue) {
    Share::Weapon* club = gd().shareData.weapons[fixture::kClub].get();
    club->Image = "Icon/Weapon_Club.png";
    Resource::Weapon* weapon = fixture::AddWeapon(gd(), fixture::kClub, 9001, 1);
    weapon->share = club;
    auto* event = new EventGet();
    event->Init(battle, EventGet::RewardWeapon, fixture::kClub, 1);
    Show(event, EventGet::kPopupFlag);
    eng::Widget* widget = event->widget;
    EXPECT_EQ(widget->getName(), "Event_GetHero");
    EXPECT_EQ(Label(widget, "Txt_Get"), "A weapon is yours!");
    EXPECT_EQ(Label(widget, "Txt_GetName"), "Club");
    EXPECT_EQ(Image(event->imageHolder), "Icon/Weapon_Club.png");
    // Heroes, monsters and weapons share one layout with a panel for each. Only the panel that
    // fits the reward may stay enabled, or the texts would lie over each other.
    EXPECT_FALSE(eng::FindWidgetByPath(widget, "Pnl_Hero")->isEnabled());
    EXPECT_FALSE(eng::FindWidgetByPath(widget, "Pnl_Monster")->isEnabled());
    EXPECT_TRUE(eng::FindWidgetByPath(widget, "Pnl_Weapon")->isEnabled());
    // The design's grade 2: two stars and the exchange value of grade 2.
    EXPECT_EQ(Label(widget, "Pnl_Weapon/Txt_Value"), "A duplicate turns into 4 soul stones");
    // The stars and the sound are checked after one frame has run.
    Frames(1);
    EXPECT_EQ(event->starPanel->getChildrenCount(), 2u);
    EXPECT_EQ(Sounds(), std::vector<int>{52});
    event->Clear();
}

TEST_F(EventGetTest, AHeroAnnouncementShowsTheHeroCheeringAndItsExchangeValue) {
    Share::Character* knight = gd().shareData.characters[fixture::kKnight].get();
    knight->FileName = "Animation/Hero/Hero_Ansel.ExportJson";
    Resource::Character* hero = fixture::AddHero(gd(), fixture::kKnight, 11, 3);
    hero->share = knight;
    auto* event = new EventGet();
    event->Init(battle, EventGet::RewardHero, fixture::kKnight, 1);
    Show(event, EventGet::kPopupFlag);
    eng::Widget* widget = event->widget;
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(Label(widget, "Txt_Get"), "A hero joins you!");
    EXPECT_EQ(Label(widget, "Txt_GetName"), "Knight");
    EXPECT_TRUE(eng::FindWidgetByPath(widget, "Pnl_Hero")->isEnabled());
    EXPECT_FALSE(eng::FindWidgetByPath(widget, "Pnl_Weapon")->isEnabled());
    // The design's grade (1), not the player's.
    EXPECT_EQ(Label(widget, "Pnl_Hero/Txt_Value"), "A duplicate turns into 2 soul stones");
    ASSERT_EQ(event->imageHolder->getChildrenCount(), 1u);
    // A hero is shown by an animated CharacterIcon and not by an ImageView, so Image() would
    // answer "<not an image>" here.
    auto* icon = dynamic_cast<CharacterIcon*>(event->imageHolder->getChildren()[0]);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->heroData, knight);
    EXPECT_EQ(icon->weaponData, nullptr);
    // Long enough to see that the cheer is still playing after more than a second.
    Frames(40);
    EXPECT_EQ(icon->getCurrentMovementName(), "Win");
    EXPECT_TRUE(icon->isMovementPlaying());
    EXPECT_EQ(Sounds(), std::vector<int>{52});
    EXPECT_TRUE(Tap(widget, "Btn_Confirm"));
    Frames(1);
    EXPECT_EQ(battle->getRootWidget()->getChildrenCount(), 0u);
}

TEST_F(EventGetTest, AMonsterHeroAnnouncementShowsTheCoinValue) {
    Resource::Character* slime = fixture::AddHero(gd(), fixture::kSlime, 77, 1);
    slime->share = gd().getCharacterData(fixture::kSlime);
    auto* event = new EventGet();
    // This overload takes the player's own record instead of a kind, an id and a count.
    event->Init(battle, slime);
    Show(event, EventGet::kPopupFlag);
    eng::Widget* widget = event->widget;
    EXPECT_EQ(Label(widget, "Txt_Get"), "A monster joins you!");
    EXPECT_EQ(Label(widget, "Txt_GetName"), "Slime");
    EXPECT_TRUE(eng::FindWidgetByPath(widget, "Pnl_Monster")->isEnabled());
    EXPECT_FALSE(eng::FindWidgetByPath(widget, "Pnl_Hero")->isEnabled());
    // A monster is exchanged for coins and not for soul stones: 100 is the entry for 1 in
    // exchange_coin.
    EXPECT_EQ(Label(widget, "Pnl_Monster/Txt_Value"), "A duplicate turns into 100 coins");
    event->Clear();
}

TEST_F(EventGetTest, AnAnnouncementClosedDuringItsStartStopsAtOnce) {
    auto* event = new EventGet();
    event->Init(battle, EventGet::RewardGem, 0, 10);
    Show(event, EventGet::kPopupFlag);
    eng::Widget* widget = event->widget;
    widget->retain();
    // Five of the 15 frames of "Start", so the tap comes while the switch to "Loop" is still
    // pending. That pending switch must not act on the closed announcement.
    Frames(5);
    EXPECT_TRUE(eng::LayoutAnimator::isPlaying(widget, "Start"));
    EXPECT_TRUE(Tap(widget, "Btn_Confirm"));
    EXPECT_FALSE(eng::LayoutAnimator::isPlaying(widget, "Start"));
    Frames(30);  // "Start" would have ended: nothing switches to "Loop"
    EXPECT_FALSE(eng::LayoutAnimator::isPlaying(widget, "Loop"));
    EXPECT_EQ(widget->getParent(), nullptr);
    EXPECT_FALSE(battle->GetPopupChecker(EventGet::kPopupFlag));
    widget->release();
}

TEST_F(EventGetTest, OutsideTheBattleSceneNoFlagIsCleared) {
    // The battle layer still hangs on the scene and would log any call. An empty list therefore
    // shows that the scene type decides, not whether a battle layer exists.
    doc().SetScene(scene, SceneType::World);
    auto* event = new EventGet();
    event->Init(layer, EventGet::RewardTicket, 0, 2);
    layer->addChild(event, 9);
    battle->calls.clear();
    EXPECT_TRUE(Tap(event->widget, "Btn_Confirm"));
    EXPECT_TRUE(battle->calls.empty());
}

TEST_F(EventGetTest, AMissingRecordIsReportedAndShowsNothing) {
    for (int kind : {0, 1, 2, 42}) {  // a hero, a weapon, hero stones, no such kind
        // Resets the recorded platform calls, so each kind has to raise one toast of its own.
        platform_.ClearCalls();
        auto* event = new EventGet();
        event->Init(battle, kind, 999, 1);
        EXPECT_EQ(event->widget, nullptr);
        EXPECT_EQ(Toasts().size(), 1u);
        // A failed Init leaves an object without a widget. Adding it to a layer and clearing it
        // must still work, because a caller may do both without checking.
        battle->addChild(event, 9);
        event->Clear();
    }
}

TEST_F(EventGetTest, AnArtifactAnnouncement) {
    Share::Statue* design = gd().shareData.statues[3].get();  // critical chance
    design->Image = "Icon/Statue_3.png";
    Resource::Statue* statue = fixture::AddStatue(gd(), 3, 5003, 2);
    statue->share = design;
    // Shown with two decimals, so 1.5 becomes "+1.50%" in the text below.
    statue->value = 1.5f;
    auto* event = new EventGetStatue();
    event->Init(battle, statue);
    Show(event, EventGetStatue::kPopupFlag);
    eng::Widget* widget = event->widget;
    EXPECT_EQ(Label(widget, "Txt_GetArtifact"), "Artifact found!");
    EXPECT_EQ(Label(widget, "Pnl_ArtifactInfo/Txt_ArtifactName"), "Statue3");
    EXPECT_EQ(Label(widget, "Pnl_ArtifactInfo/Txt_DmgIncrease"), "Hero damage");
    EXPECT_EQ(Label(widget, "Pnl_ArtifactInfo/Txt_DmgIncrease_Value"), "+5%");
    EXPECT_EQ(Label(widget, "Pnl_ArtifactInfo/Txt_Exp"), "Critical chance +1.50%");
    EXPECT_EQ(Image(event->imageHolder), "Icon/Statue_3.png");
    EXPECT_EQ(Sounds(), std::vector<int>{60});

    // "Start" is started by a one-shot action, so it plays from the next
    // frame; its 20 frames end in "Loop".
    EXPECT_FALSE(eng::LayoutAnimator::isPlaying(widget, "Start"));
    Frames(1);
    EXPECT_TRUE(eng::LayoutAnimator::isPlaying(widget, "Start"));
    Frames(20);
    EXPECT_EQ(event->state, EventGetStatue::State::Loop);
    EXPECT_TRUE(eng::LayoutAnimator::isPlaying(widget, "Loop"));

    battle->calls.clear();
    EXPECT_TRUE(Tap(widget, "Btn_Confirm"));
    // An artifact has a flag of its own, 5, apart from the 4 of the other announcements, so
    // closing one kind leaves the flag of the other alone.
    EXPECT_EQ(battle->calls, std::vector<std::string>{"SetPopupChecker(5,0)"});
    Frames(1);
    EXPECT_EQ(battle->getRootWidget()->getChildrenCount(), 0u);
}

// Closed before its one-shot start runs, the pending start dies with it.
TEST_F(EventGetTest, AnArtifactAnnouncementClosedBeforeItsStart) {
    auto* event = new EventGetStatue();
    event->Init(battle, fixture::AddStatue(gd(), 1, 5001, 1));
    Show(event, EventGetStatue::kPopupFlag);
    eng::Widget* widget = event->widget;
    widget->retain();
    // No frame has run since Init, so the one-shot action that starts "Start" is still waiting.
    // Thirty frames afterwards are more than the 21 that the start and its whole run would take.
    event->Clear();
    Frames(30);
    EXPECT_FALSE(eng::LayoutAnimator::isPlaying(widget, "Start"));
    EXPECT_EQ(widget->getParent(), nullptr);
    widget->release();
}

}  // namespace
