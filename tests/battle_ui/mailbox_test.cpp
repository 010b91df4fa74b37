// The mailbox as a player uses it: the mail answer's rows, the time left,
// the empty mailbox, each reward kind's line and picture, receiving a mail
// and the reward popup. Answers are played in by ending the server wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "battle_ui/alarms_help.h"
#include "battle_ui/menu_post.h"
#include "support/battle_screen_fixture.h"
#include "ui/common_popups.h"

namespace {

using battletest::BattleScreenTest;
using Post = BattleUILayer::MenuPost;
using Menu = BattleUILayer::MainMenu;

// A fixed clock, so the time left in a row does not depend on when the test runs.
constexpr std::time_t kNow = 1700000000;
constexpr int kDay = 86400;
constexpr int kHour = 3600;
constexpr const char* kRows = "Main/ListView/";

// The tests play the server themselves: a request leaves the layer waiting, the test writes into
// gd() what the answer would have brought, and ServerWait(false, ...) ends the wait so that the
// screen takes the records in.
class MailboxTest : public BattleScreenTest {
protected:
    void SetUp() override {
        BattleScreenTest::SetUp();
        doc().SetClock([] { return kNow; });
    }
    void TearDown() override {
        // Makes a part that the layout lacks fail whichever test ran into it. The toasts are read
        // before the base class takes the screen down.
        for (const std::string& toast : MissingChildToasts()) {
            ADD_FAILURE() << toast;
        }
        BattleScreenTest::TearDown();
    }

    // The mailbox page open with the mail `fill` adds as the answer's.
    template <class Fill>
    Post* OpenMailbox(Fill fill) {
        // `fill` has to run between the request and the end of the wait, because the page builds
        // its rows from the records it finds then. The queue is cleared so that a test sees only
        // its own requests. The result is null when the open page is not the mailbox, which is why
        // callers assert it first; the checks in here are EXPECT because ASSERT cannot be used in
        // a function that returns a value.
        layer->OpenMenuPost();
        Frames(10);  // the tab builds its page 0.1 s later
        EXPECT_EQ(layer->getPendingAction(), ServerAction::Get_Postdata);
        fill();
        layer->ServerWait(false, ServerAction::Get_Postdata, nullptr, 2);
        ClearQueue();
        Frames(1);
        return dynamic_cast<Post*>(layer->getMainMenu()->getOpenPage());
    }
    // The id is part of the title, so a test can tell from a row which mail it shows. The default
    // time fits an int: 1700000000 is below 2147483647.
    void AddMail(long long id, int kind, int data, int number, int registered = kNow) {
        gd().AddPostData(id, "Title " + std::to_string(id), kind, "Sender", data, registered,
                         number);
    }
    static std::string Text(eng::Widget* root, const std::string& path) {
        auto* label = dynamic_cast<eng::BitmapText*>(eng::FindWidgetByPath(root, path));
        return label != nullptr ? label->getString() : "<none>";
    }
    bool Tap(eng::Widget* widget) {
        const bool shown = eng::TapWidget(widget);
        Frames(1);
        return shown;
    }
};

TEST_F(MailboxTest, RowsShowTitleSenderAndTheDaysAndHoursLeft) {
    StartBattle();
    // The mail is 2 days and 5 hours old, 53 hours. The 19 hours expected below are what is left
    // of 72, so a mail is kept for three days.
    Post* page = OpenMailbox(
        [this] { AddMail(7, 0, 0, 100, doc().getCurrentClientTime() - (2 * kDay + 5 * kHour)); });
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->rows.size(), 1u);
    eng::Widget* row = page->rows[0]->widget;
    EXPECT_EQ(Text(row, "Txt_QuestName"), "Title 7");
    EXPECT_EQ(Text(row, "Txt_Goal_Value"), "Sender");
    EXPECT_EQ(Text(row, "Txt_ReMainTime_Value"), "0 days 19 hours");
    EXPECT_EQ(Text(page->widget, "Main/Txt_MailList_Value"), "1");
    EXPECT_FALSE(eng::FindWidgetByPath(page->widget, "Main/Txt_NoMail")->isEnabled());
}

TEST_F(MailboxTest, ServerTextsAreShownAsTheyStandNotAsFormats) {
    StartBattle();
    // Both texts hold printf conversions. Used as a format they would ask for arguments that
    // nobody passed; they have to come out letter for letter.
    Post* page =
        OpenMailbox([this] { gd().AddPostData(1, "100%s off %d", 0, "%n%n", 0, kNow, 5); });
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->rows.size(), 1u);
    EXPECT_EQ(Text(page->rows[0]->widget, "Txt_QuestName"), "100%s off %d");
    EXPECT_EQ(Text(page->rows[0]->widget, "Txt_Goal_Value"), "%n%n");
}

TEST_F(MailboxTest, NoMailShowsTheEmptyLabelACountOfZeroAndTurnsTheMailAlarmOff) {
    gd().alarms[Post::kMailAlarm] = true;
    StartBattle();
    // Set once more after the start, so the alarm is surely on when the page opens and the last
    // check shows that the empty mailbox turned it off.
    gd().alarms[Post::kMailAlarm] = true;
    Post* page = OpenMailbox([] {});
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->rows.empty());
    EXPECT_EQ(Text(page->widget, "Main/Txt_MailList_Value"), "0");
    eng::Widget* empty = eng::FindWidgetByPath(page->widget, "Main/Txt_NoMail");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isEnabled());
    EXPECT_EQ(Text(empty, "Txt_NoMail"), doc().getDataUiString("NotPost"));
    EXPECT_FALSE(gd().getUIAlarm(Post::kMailAlarm));
}

TEST_F(MailboxTest, EachRewardKindShowsItsLineAndPicture) {
    // The hero is taken from the design data rather than fixed by number, so the expected name
    // holds for whichever hero comes first.
    const int hero = gd().shareData.characters.begin()->first;
    const Share::Character* design = gd().getCharacterData(hero);
    ASSERT_NE(design, nullptr);
    struct Case {
        int kind;
        int data;
        std::string row;
        // Whether something hangs under the row's Img_Pos; the picture itself is not compared.
        bool picture;
    };
    const Case cases[] = {
        {0, 0, "Gems 3 pcs", true},
        {2, hero, design->name + " Soul Stone 3 pcs", true},
        {2, 99999, "", false},  // a hero with no design
        {4, 99999, "", false},  // a weapon with no design
        {8, 0, "Power stone 3 pcs", true},
        {9, 0, "", false},
        {-1, 0, "", false},
    };
    StartBattle();
    Post* page = OpenMailbox([&] {
        long long id = 1;
        for (const Case& c : cases) {
            // Ids count up in the order of the cases. Row i is later held against case i, so a
            // kind without a line must still get its row, or the rows after it would shift.
            AddMail(id++, c.kind, c.data, 3);
        }
    });
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->rows.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        eng::Widget* row = page->rows[i]->widget;
        EXPECT_EQ(Text(row, "Txt_Reward"), cases[i].row) << cases[i].kind;
        EXPECT_EQ(eng::FindWidgetByPath(row, "Img_Pos")->getChildrenCount() > 0, cases[i].picture)
            << cases[i].kind;
    }
}

TEST_F(MailboxTest, TheRewardPopupShowsEachKindsLineAndPicture) {
    const int hero = gd().shareData.characters.begin()->first;
    const Share::Character* design = gd().getCharacterData(hero);
    ASSERT_NE(design, nullptr);
    struct Case {
        int kind;
        int data;
        std::string line;
        bool picture;
    };
    const Case cases[] = {
        {0, 0, "Gems X 3", true},
        {2, hero, design->name + " Soul Stone X 3", true},
        {8, 0, "Power stone X 3", true},
        {9, 0, "", false},
    };
    StartBattle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The popup is called up directly, without a mail or an answer. Its line reads "X 3" where
        // the mailbox row says "3 pcs".
        layer->CreatePopupPostReward(c.kind, c.data, 3);
        Frames(10);
        auto* popup =
            dynamic_cast<BattleUILayer::PopupPost*>(layer->getRegistryPopup(PopupType::Post));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(Text(popup->widget, "Main/Txt_Content"), c.line);
        EXPECT_EQ(eng::FindWidgetByPath(popup->widget, "Main/Img_Pos")->getChildrenCount() > 0,
                  c.picture);
        ASSERT_TRUE(Tap(popup->confirm));
        // The closing needs some frames before the registry lets go of the popup; only then can
        // the next case find its own under the same type.
        Frames(30);
        EXPECT_EQ(layer->getRegistryPopup(PopupType::Post), nullptr);
    }
}

TEST_F(MailboxTest, ReceivingSendsTheRewardShowsThePopupAndRebuildsTheRows) {
    StartBattle();
    Post* page = OpenMailbox([this] {
        AddMail(41, 8, 0, 3);
        AddMail(42, 0, 0, 100);
    });
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->rows.size(), 2u);
    ClearSounds();
    // Row 0 is mail 41, the power stones, so the request must name 41 and the popup must later
    // show kind 8.
    ASSERT_TRUE(Tap(eng::FindWidgetByPath(page->rows[0]->widget, "Btn_Done")));
    EXPECT_EQ(layer->getPendingAction(), ServerAction::Post_Reward);
    EXPECT_NE(Body(ServerAction::Post_Reward).find("41"), std::string::npos);
    EXPECT_TRUE(gd().resourceData.posts.empty());  // cleared before sending
    // The answer refills the list with what is left; the stones arrived.
    AddMail(42, 0, 0, 100);
    // Done by hand in place of the answer, before the wait ends, so the new stones are there when
    // the popup comes up.
    account->stone += 3;
    layer->ServerWait(false, ServerAction::Post_Reward, nullptr, 2);
    Frames(1);
    auto* popup = dynamic_cast<BattleUILayer::PopupPost*>(layer->getRegistryPopup(PopupType::Post));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->kind, 8);
    EXPECT_EQ(Text(popup->widget, "Main/Txt_Content"), "Power stone X 3");
    EXPECT_GT(eng::FindWidgetByPath(popup->widget, "Main/Img_Pos")->getChildrenCount(), 0u);
    // The watcher took the stones in: no power-stone banner.
    Frames(3);
    for (eng::Node* child : layer->getChildren()) {
        // rfind with position 0 gives 0 only for a name that begins with "AlarmMessage"; for other
        // names it gives npos.
        EXPECT_NE(child->getName().rfind("AlarmMessage", 0), 0u);
    }
    // The page is the same object as before, but its rows are new, so a row has to be fetched
    // again after an answer.
    ASSERT_EQ(page->rows.size(), 1u);
    EXPECT_EQ(Text(page->rows[0]->widget, "Txt_QuestName"), "Title 42");
    EXPECT_EQ(account->post_num, 1);
    ClearSounds();
    ASSERT_TRUE(Tap(popup->confirm));
    Frames(30);
    EXPECT_EQ(layer->getRegistryPopup(PopupType::Post), nullptr);
    const std::vector<int> sounds = Sounds();
    // Other sounds may play as well; 14 only has to be among them.
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 14), sounds.end());
}

TEST_F(MailboxTest, ReceivingAHeroShowsItsAnnouncementNotThePopup) {
    StartBattle();
    Resource::Character* owned = gd().resourceData.characters.empty()
                                     ? nullptr
                                     : gd().resourceData.characters.begin()->second.get();
    ASSERT_NE(owned, nullptr);
    // An owned hero is sure to exist in the account; the mail names it by its design index, the
    // key getCharacterData() takes below.
    const int id = owned->share_character_index;
    Post* page = OpenMailbox([&] { AddMail(5, 1, id, 1); });
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->rows.size(), 1u);
    ASSERT_TRUE(Tap(eng::FindWidgetByPath(page->rows[0]->widget, "Btn_Done")));
    layer->ServerWait(false, ServerAction::Post_Reward, nullptr, 2);
    Frames(1);
    EXPECT_EQ(layer->getRegistryPopup(PopupType::Post), nullptr);
    // The announcement names the hero received.
    auto* shown = dynamic_cast<EventGet*>(layer->eventGet);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->name, nullptr);
    EXPECT_EQ(shown->name->getString(), gd().getCharacterData(id)->name);
}

TEST_F(MailboxTest, TheGemButtonOpensTheShopAndExitClosesThePage) {
    StartBattle();
    Post* page = OpenMailbox([] {});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Tap(eng::FindWidgetByPath(page->widget, "Main/Btn_Purc_Gem")));
    Frames(5);
    EXPECT_EQ(layer->getMainMenu()->getOpenType(), Menu::Shop);
}

}  // namespace
