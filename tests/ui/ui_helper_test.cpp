// The UI toolbox: lookups with their toast, copies and rows, images and
// stars, balloons and tooltips, scroll sliders, the formatters, the mastery
// and artifact texts, the stone gauges and the where-to-get list.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/goblin_fairy_events.h"
#include "core/format_checked.h"
#include "engine/actions.h"
#include "engine/armature.h"
#include "engine/scroll_view.h"
#include "play/animation_object.h"
#include "support/battle_layer_double.h"
#include "support/design_fixture.h"
#include "ui_fixture.h"

namespace {

// Finds a label by path and gives its text. A null find and a widget of another kind both make the
// cast null, so either returns a marker with the path in it, and a failing comparison names the
// label that was not there.
std::string Text(eng::Node* root, const std::string& path) {
    auto* label = dynamic_cast<eng::BitmapText*>(eng::FindWidgetByPath(root, path));
    return label != nullptr ? label->getString() : "<missing " + path + ">";
}

// Adds one builder to the shared set-up. Every test gets a new layer from SetUp, so panels made by
// one test are not there in the next.
class UIHelperTest : public uitest::UITest {
protected:
    // A bare panel with named children, on the layer.
    eng::Layout* Panel(const std::string& name) {
        // Names need not be unique: some tests make several panels called "Row" or "Star_Panel" on
        // the same layer. They work through the returned pointer and never look the panel up by
        // name again.
        eng::Layout* panel = eng::Layout::create();
        panel->setName(name);
        layer->getRootWidget()->addChild(panel);
        return panel;
    }
};

// ---- lookups ----

TEST_F(UIHelperTest, FindChildGivesTheDirectChildOfThatNameAndKind) {
    // The name alone gives the .ExportJson path. Passing false as the second argument gives the
    // .json path for the same screen.
    EXPECT_EQ(helper().getUIFileName("Common_Popup"), "UI/Common_Popup.ExportJson");
    eng::Widget* root = UIRoot::getWidget(helper().getUIFileName("Common_Popup"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(helper().getUIFileName("Common_Popup", false), "UI/Common_Popup.json");
    eng::Widget* main = helper().FindChild(root, "Main");
    ASSERT_NE(main, nullptr);
    auto* label = helper().FindChild<eng::BitmapText>(main, "Txt_Popup_Content");
    ASSERT_NE(label, nullptr);
    // A lookup that succeeds must stay silent, as the toast is the only sign a person gets of a
    // miss.
    EXPECT_TRUE(MissingChildToasts().empty());
}

// A person sees a toast naming the parent and the child, and the screen goes
// on with a null.
TEST_F(UIHelperTest, AMissingChildGivesTheToastAndANullTheCallerSurvives) {
    eng::Widget* root = UIRoot::getWidget(helper().getUIFileName("Common_Popup"));
    ASSERT_NE(root, nullptr);
    struct Case {
        eng::Node* parent;
        std::string name;
        std::string toast;
    };
    // The toast is built from the parent's name, a dash and the child's name. With a null parent
    // the first part is left empty, which gives "( -Main )".
    const Case cases[] = {
        {root, "Btn_Nope", "UI -- Child Not Found( Common_Popup-Btn_Nope )\n"},
        // Children of children are not searched.
        {root, "Txt_Popup_Content", "UI -- Child Not Found( Common_Popup-Txt_Popup_Content )\n"},
        {nullptr, "Main", "UI -- Child Not Found( -Main )\n"},
    };
    for (const Case& c : cases) {
        // Toasts pile up in the platform record, so it is emptied for each case. The comparison
        // below can then demand exactly one toast.
        platform_.ClearCalls();
        eng::BitmapText* found = helper().FindChild<eng::BitmapText>(c.parent, c.name);
        EXPECT_EQ(found, nullptr);
        EXPECT_EQ(MissingChildToasts(), std::vector<std::string>{c.toast});
        // The callers' null-tolerant helpers go on with it.
        helper().SetImage(found, "Gem.png");
        // The cast names the Widget form of SetGradeImage. There is also a form for list views,
        // which has its own null check in the list test.
        helper().SetGradeImage(static_cast<eng::Widget*>(found), 3);
        helper().TranslateText(found);
        // A bare nullptr would fit both the hero and the weapon form of ChangeStone, so the cast
        // chooses the hero one. With no hero, bar or label the answer is simply "not enough".
        EXPECT_FALSE(
            helper().ChangeStone(static_cast<Resource::Character*>(nullptr), nullptr, found));
    }
    // A child of another kind is a miss too.
    platform_.ClearCalls();
    // "Main" does exist under this root, as the first lookup test shows. The null therefore comes
    // from the kind alone, and it is reported with a toast just like a missing name.
    EXPECT_EQ(helper().FindChild<eng::Button>(root, "Main"), nullptr);
    EXPECT_EQ(MissingChildToasts().size(), 1u);
}

// UpdateIfChanged compares the cached value with the new one, stores the new one when they differ
// and returns whether it did. Callers can redraw a label only on true, so the starting value of
// the cache decides whether the first frame draws.
TEST_F(UIHelperTest, UpdateIfChangedWritesOnlyOnAChange) {
    int lastInt = -1;  // cached ints start at -1, so the first frame writes
    EXPECT_TRUE(helper().UpdateIfChanged(lastInt, 0));
    EXPECT_FALSE(helper().UpdateIfChanged(lastInt, 0));
    EXPECT_TRUE(helper().UpdateIfChanged(lastInt, 7));
    EXPECT_EQ(lastInt, 7);

    std::string lastText;
    EXPECT_TRUE(helper().UpdateIfChanged(lastText, std::string("12a")));
    EXPECT_FALSE(helper().UpdateIfChanged(lastText, std::string("12a")));
    EXPECT_EQ(lastText, "12a");

    // A fresh Number already equals Number(0), so a first update with zero reports no change. This
    // differs from the cached ints above, whose start of -1 makes even a first zero count as new.
    Number lastGold;
    EXPECT_FALSE(helper().UpdateIfChanged(lastGold, Number(0)));
    EXPECT_TRUE(helper().UpdateIfChanged(lastGold, Number(5, 2)));
    EXPECT_TRUE(lastGold == Number(5, 2));
    EXPECT_FALSE(helper().UpdateIfChanged(lastGold, Number(5, 2)));
}

// ---- copying and rows ----

TEST_F(UIHelperTest, CopyWidgetClonesTheTemplateAndHidesIt) {
    eng::Layout* panel = Panel("Panel");
    eng::ImageView* slot = eng::ImageView::create("Gem.png");
    slot->setName("Slot");
    slot->setPosition(eng::Vec2(50, 20));
    panel->addChild(slot, 3);
    // Makes Slot_0, Slot_1 and Slot_2 from the template, then leaves the template itself disabled.
    // Rows are later found by these numbered names, so the numbering from 0 is part of the
    // contract.
    helper().CopyWidget(panel, 3, "Slot");
    EXPECT_FALSE(slot->isEnabled());
    for (int i = 0; i < 3; ++i) {
        auto* copy =
            dynamic_cast<eng::ImageView*>(panel->getChildByName("Slot_" + std::to_string(i)));
        ASSERT_NE(copy, nullptr) << i;
        // The copies must be enabled although the template ends up disabled. Image, position and
        // z-order are carried over as well, so before any row layout all copies lie on top of each
        // other.
        EXPECT_TRUE(copy->isEnabled());
        EXPECT_EQ(copy->getImageName(), "Gem.png");
        EXPECT_EQ(copy->getPosition(), eng::Vec2(50, 20));
        EXPECT_EQ(copy->getLocalZOrder(), 3);
    }
    EXPECT_EQ(panel->getChildByName("Slot_3"), nullptr);
}

// An odd row has its middle copy on the template. An even row leaves the template's spot free and
// starts half a spacing to each side, with the half cut to a whole number. For 4 copies at 15 the
// inner pair sits at -7 and 7, and the outer pair 15 further out at -22 and 22, so the middle gap
// is 14, not 15.
TEST_F(UIHelperTest, LineWidgetCentresTheCopiesOnTheTemplate) {
    struct Case {
        int count;
        int spacing;
        std::vector<int> offsets;
    };
    const Case cases[] = {
        {15, 60, {-420, -360, -300, -240, -180, -120, -60, 0, 60, 120, 180, 240, 300, 360, 420}},
        {4, 15, {-22, -7, 7, 22}},  // half of 15 is 7
        {2, 30, {-15, 15}},
        {1, 40, {0}},
        {3, 15, {-15, 0, 15}},
        {6, 10, {-25, -15, -5, 5, 15, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        eng::Layout* panel = Panel("Row");
        eng::ImageView* star = eng::ImageView::create();
        star->setName("Star");
        star->setPosition(eng::Vec2(100, 8));
        panel->addChild(star);
        // LineWidget only moves copies that already exist under their numbered names, so
        // CopyWidget has to run first with the same count and name.
        helper().CopyWidget(panel, c.count, "Star");
        helper().LineWidget(panel, c.count, "Star", 0, c.spacing, 0);
        for (int i = 0; i < c.count; ++i) {
            eng::Node* copy = panel->getChildByName("Star_" + std::to_string(i));
            ASSERT_NE(copy, nullptr);
            // The template stands at x 100, so taking 100 away leaves the pure offset. The y of 8
            // must come through unchanged, since a row is spread sideways only.
            EXPECT_EQ(copy->getPositionX() - 100, c.offsets[i]) << i;
            EXPECT_EQ(copy->getPositionY(), 8);
            // The static LineOffset has to agree with what LineWidget did, so code that places
            // things itself can use it and line up with such a row.
            EXPECT_EQ(UIHelper::LineOffset(i, c.count, c.spacing), c.offsets[i]);
        }
    }
    // Any other start leaves the copies where they are.
    eng::Layout* panel = Panel("Row");
    eng::ImageView* star = eng::ImageView::create();
    star->setName("Star");
    panel->addChild(star);
    helper().CopyWidget(panel, 2, "Star");
    // The fourth argument is the start. Two copies at spacing 30 would put Star_0 at -15 if they
    // were laid out, so the 0 below shows that a start of 1 moved nothing.
    helper().LineWidget(panel, 2, "Star", 1, 30, 0);
    EXPECT_EQ(panel->getChildByName("Star_0")->getPositionX(), 0);
}

// The tree is A with children B and D, and C under B. The walk finishes a child's whole branch
// before going to the next sibling, and the root comes last: C, B, D, A.
TEST_F(UIHelperTest, RecursiveVisitsChildrenBeforeTheirParent) {
    eng::Layout* a = Panel("A");
    eng::Layout* b = eng::Layout::create();
    b->setName("B");
    eng::Layout* c = eng::Layout::create();
    c->setName("C");
    eng::Layout* d = eng::Layout::create();
    d->setName("D");
    a->addChild(b);
    a->addChild(d);
    b->addChild(c);
    std::vector<std::string> order;
    helper().Recursive(a, [&](eng::Node* n) { order.push_back(n->getName()); });
    EXPECT_EQ(order, (std::vector<std::string>{"C", "B", "D", "A"}));
    // A null root is accepted and the visitor is not called, so the list keeps its four names.
    helper().Recursive(nullptr, [&](eng::Node* n) { order.push_back("null"); });
    EXPECT_EQ(order.size(), 4u);
}

// The label's present text is the key for the lookup: "Cash" becomes "Gems". Any negative tag
// serves as the mark, here -1 and -3, and the search goes down through unmarked panels. The second
// "Cash" label has no such tag and keeps its raw text.
TEST_F(UIHelperTest, TranslateTextLooksUpTheLabelsMarkedWithANegativeTag) {
    eng::Layout* panel = Panel("P");
    eng::BitmapText* marked = eng::BitmapText::create("Cash");
    marked->setTag(-1);
    eng::BitmapText* plain = eng::BitmapText::create("Cash");
    eng::Layout* inner = eng::Layout::create();
    eng::BitmapText* deep = eng::BitmapText::create("Coin");
    deep->setTag(-3);
    inner->addChild(deep);
    panel->addChild(marked);
    panel->addChild(plain);
    panel->addChild(inner);
    helper().TranslateText(panel);
    EXPECT_EQ(marked->getString(), "Gems");
    EXPECT_EQ(deep->getString(), "Coins");
    EXPECT_EQ(plain->getString(), "Cash");
}

TEST_F(UIHelperTest, AddChildFindGuideTakesThePlaceholdersPlace) {
    eng::Layout* panel = Panel("P");
    eng::Layout* guide = eng::Layout::create();
    guide->setName("Pos_Effect");
    guide->setPosition(eng::Vec2(30, 40));
    panel->addChild(guide, 6);
    eng::Layout* elsewhere = Panel("Elsewhere");
    // The node starts out under another parent with an action already running, to check that a
    // move between parents does not stop it.
    eng::Node* node = eng::Node::create();
    elsewhere->addChild(node);
    int ticks = 0;
    node->runAction(eng::Sequence::create(
        {eng::Delay::create(0.1f), eng::CallFunction::create([&ticks] { ++ticks; })}));

    // The guide only marks a place. Its position and z-order pass to the node, and then the guide
    // is removed, so a second call with the same guide name would find nothing.
    helper().AddChildFindGuide(panel, node, "Pos_Effect");
    EXPECT_EQ(node->getParent(), panel);
    EXPECT_EQ(node->getPosition(), eng::Vec2(30, 40));
    EXPECT_EQ(node->getLocalZOrder(), 6);
    EXPECT_EQ(panel->getChildByName("Pos_Effect"), nullptr);
    EXPECT_EQ(elsewhere->getChildrenCount(), 0u);
    // Three frames at 30 a second make up the 0.1 s delay. If the move had stopped the node's
    // actions, the counter would still be 0.
    Frames(3);
    EXPECT_EQ(ticks, 1);  // moved, not torn down

    // A missing guide: the toast, and nothing moves.
    platform_.ClearCalls();
    // This toast has other wording than the one from FindChild, so the full toast list is compared
    // here. The node must stay under its present parent, as taking it out before the guide is
    // found would lose it.
    helper().AddChildFindGuide(elsewhere, node, "Pos_Nothing");
    EXPECT_EQ(Toasts(), std::vector<std::string>{"ERROR - Not Find Guide :: Pos_Nothing\n"});
    EXPECT_EQ(node->getParent(), panel);

    // The widget form names the guide after the widget.
    eng::Layout* holderGuide = eng::Layout::create();
    holderGuide->setName("Btn_Info");
    holderGuide->setPosition(eng::Vec2(5, 6));
    panel->addChild(holderGuide);
    eng::Button* part = eng::Button::create();
    // The part and its guide carry the same name. Finding the part under "Btn_Info" at the end
    // therefore also shows that the guide is gone and no longer shadows it.
    part->setName("Btn_Info");
    helper().AddChildFindGuide(panel, part);
    EXPECT_EQ(part->getParent(), panel);
    EXPECT_EQ(part->getPosition(), eng::Vec2(5, 6));
    EXPECT_EQ(panel->getChildByName("Btn_Info"), part);
}

TEST_F(UIHelperTest, AddChildNamePutsThePartIntoTheHolderOfItsName) {
    eng::Layout* panel = Panel("P");
    eng::Layout* holder = eng::Layout::create();
    holder->setName("Loading");
    panel->addChild(holder);
    auto* part = new UIRoot();
    part->Init(layer, nullptr, helper().getUIFileName("Loading"));
    // Here the holder stays and the part goes inside it, unlike AddChildFindGuide, which swaps the
    // placeholder for the node. Later lookups by this name on the panel still give the holder, not
    // the part.
    helper().AddChildName(panel, part);
    EXPECT_EQ(part->widget->getParent(), holder);
    EXPECT_EQ(panel->getChildByName("Loading"), holder);
    part->Clear();
}

// ---- images ----

TEST_F(UIHelperTest, SetImageReplacesTheHoldersChildren) {
    eng::Layout* holder = Panel("Pos_Img");
    holder->addChild(eng::ImageView::create("Gem.png"));
    holder->addChild(eng::Layout::create());
    // Everything in the holder goes, whatever its kind, and one new image takes its place.
    // Repeated calls on the same holder thus never stack images.
    helper().SetImage(holder, "Stamina.png");
    ASSERT_EQ(holder->getChildrenCount(), 1u);
    auto* image = dynamic_cast<eng::ImageView*>(holder->getChildren()[0]);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getImageName(), "Stamina.png");

    helper().SetImageWithColor(holder, "Gem.png", eng::Color3B(50, 50, 50));
    ASSERT_EQ(holder->getChildrenCount(), 1u);
    image = dynamic_cast<eng::ImageView*>(holder->getChildren()[0]);
    EXPECT_EQ(image->getImageName(), "Gem.png");
    EXPECT_EQ(image->getColor(), eng::Color3B(50, 50, 50));
}

// The stars are numbered copies of a template named "Star", spread with the same offsets as
// LineOffset at spacing 15. A count of 0 leaves an empty holder.
TEST_F(UIHelperTest, GradeStarsAreARowFifteenApartAndTheTemplateGoes) {
    struct Case {
        int count;
        std::vector<int> xs;
    };
    const Case cases[] = {{0, {}}, {1, {0}}, {3, {-15, 0, 15}}, {4, {-22, -7, 7, 22}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        eng::Layout* holder = Panel("Star_Panel");
        holder->addChild(eng::Layout::create());  // whatever was there
        helper().SetGradeImage(holder, c.count);
        eng::Node* star = holder->getChildByName("Star");
        ASSERT_NE(star, nullptr);
        EXPECT_FALSE(dynamic_cast<eng::Widget*>(star)->isEnabled());  // never shown
        // The template is still a child right after the call, only disabled, and is gone after the
        // next frame. Counting children before that frame would give one too many: 5 instead of 4
        // for grade 4.
        Frames(1);
        ASSERT_EQ(holder->getChildrenCount(), c.xs.size());
        for (int i = 0; i < c.count; ++i) {
            auto* copy =
                dynamic_cast<eng::ImageView*>(holder->getChildByName("Star_" + std::to_string(i)));
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->getImageName(), "Img_Grade_Star.png");
            EXPECT_EQ(copy->getPositionX(), c.xs[i]);
            EXPECT_TRUE(copy->isEnabled());
        }
    }
}

// A list view places its own items, so this form sets no offsets. It gives the list a margin of
// -10, which pulls each star ten points over the one before it. The item pushed beforehand must
// go, or the list would hold four.
TEST_F(UIHelperTest, GradeStarsInAListOverlapByTen) {
    eng::ListView* list = eng::ListView::create();
    list->setDirection(eng::ScrollView::Direction::kHorizontal);
    list->setContentSize(eng::Size(200, 40));
    list->pushBackItem(eng::Layout::create());
    helper().SetGradeImage(list, 3);
    EXPECT_EQ(list->getItemMargin(), -10.0f);
    ASSERT_EQ(list->getItems().size(), 3u);
    for (eng::Widget* item : list->getItems()) {
        EXPECT_EQ(dynamic_cast<eng::ImageView*>(item)->getImageName(), "Img_Grade_Star.png");
    }
    helper().SetGradeImage(static_cast<eng::ListView*>(nullptr), 2);
}

TEST_F(UIHelperTest, SetEffectPutsTheLoopingEffectIntoTheHolder) {
    // The effect is looked up by index in the shared data, so a record is put there under 103
    // first. The map takes ownership with the move, and the local pointer is empty afterwards.
    auto record = std::make_unique<Share::AnimationObject>();
    record->index = 103;
    record->fileType = 2;
    record->file = "Animation/Effect/Fx_SkillReadyLoop.ExportJson";
    record->endTag = 1;
    record->animationName = {"Start", "Loop"};
    record->AnchorPoint = Share::Point{0.5f, 0.5f};
    record->Scale = 1.0f;
    gd().shareData.animationObjects[103] = std::move(record);

    eng::Layout* holder = Panel("Effect_Pos");
    holder->addChild(eng::ImageView::create("Gem.png"));
    // The flag decides what ends up in the holder. True replaces its content with the effect,
    // false only empties it, and a null holder is accepted.
    helper().SetEffect(holder, true, 103);
    ASSERT_EQ(holder->getChildrenCount(), 1u);
    auto* effect = dynamic_cast<AnimationObject*>(holder->getChildren()[0]);
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(effect->getArmature(), nullptr);
    // Two seconds is meant to outlast the "Start" movement. The effect must then be in "Loop" and
    // still attached, not removed as a one-shot effect would be.
    Frames(60);  // its start, then its loop: it stays
    EXPECT_EQ(effect->getParent(), holder);
    EXPECT_EQ(effect->getArmature()->getCurrentMovementName(), "Loop");

    helper().SetEffect(holder, false, 103);
    EXPECT_EQ(holder->getChildrenCount(), 0u);
    helper().SetEffect(nullptr, true, 103);
}

// ---- actions ----

TEST_F(UIHelperTest, TheBalloonPopsUpStaysFourSecondsAndHides) {
    eng::Layout* balloon = Panel("Img_Balloon");
    balloon->setVisible(false);
    // The balloon is made visible at once but at scale 0, so it grows from nothing. Frames run at
    // 30 a second: 6 to grow, 120 to stay and 6 to shrink, 132 in all.
    helper().RunBalloonAction(balloon);
    EXPECT_TRUE(balloon->isVisible());
    EXPECT_EQ(balloon->getScale(), 0.0f);
    Frames(6);  // 0.2 s
    EXPECT_EQ(balloon->getScale(), 1.0f);
    Frames(120);  // 4 s
    EXPECT_EQ(balloon->getScale(), 1.0f);
    EXPECT_TRUE(balloon->isVisible());
    // Five of the six shrinking frames: the balloon must still have some size here, which pins the
    // end to the very next frame.
    Frames(5);
    EXPECT_GT(balloon->getScale(), 0.0f);
    Frames(1);  // 4.4 s: shrunk and hidden
    EXPECT_EQ(balloon->getScale(), 0.0f);
    EXPECT_FALSE(balloon->isVisible());

    // Shown again halfway, it starts over.
    helper().RunBalloonAction(balloon);
    // The second call comes 60 frames into the first run. If that run went on, it would hide the
    // balloon 72 frames after the restart. Being visible at 130 and hidden at 132 shows that only
    // the new run is left.
    Frames(60);
    helper().RunBalloonAction(balloon);
    Frames(130);
    EXPECT_TRUE(balloon->isVisible());
    Frames(2);
    EXPECT_FALSE(balloon->isVisible());
}

TEST_F(UIHelperTest, PressAndHoldShowsTheTooltipOnlyForABrightButton) {
    eng::Layout* tip = Panel("Img_Tip");
    // The tip has to start disabled, since the callback switches it on at a press and off at the
    // end of the touch.
    tip->setEnabled(false);
    eng::Button* button = eng::Button::create("Btn_Ok.png");
    button->setPosition(eng::Vec2(300, 300));
    layer->getRootWidget()->addChild(button);
    button->addTouchEventListener([this, tip](eng::Widget* sender, eng::TouchEventType event) {
        helper().TouchEnabledCallback(sender, event, tip);
    });
    eng::InputDispatcher& input = eng::InputDispatcher::Instance();
    input.touchesBegan({{0, eng::Vec2(300, 300)}});
    EXPECT_TRUE(tip->isEnabled());
    input.touchesMoved({{0, eng::Vec2(302, 300)}});
    EXPECT_TRUE(tip->isEnabled());
    input.touchesEnded({{0, eng::Vec2(302, 300)}});
    EXPECT_FALSE(tip->isEnabled());
    input.touchesBegan({{0, eng::Vec2(300, 300)}});
    // Lifting the finger outside the button gives the cancelled event instead of the ended one.
    // The tip has to go on both, or it would stay on screen after a finger slides away.
    input.touchesEnded({{0, eng::Vec2(900, 600)}});  // lifted elsewhere: cancelled
    EXPECT_FALSE(tip->isEnabled());
    // With the button dimmed the same press shows nothing. The tip is already off from the step
    // before, so a change here could only come from this press.
    button->setBright(false);
    input.touchesBegan({{0, eng::Vec2(300, 300)}});
    EXPECT_FALSE(tip->isEnabled());
    input.touchesEnded({{0, eng::Vec2(300, 300)}});
}

// ---- scroll views ----

class ScrollSliderTest : public UIHelperTest {
protected:
    // A vertical list of `rows` rows of 100 points in a view of 300.
    eng::ListView* List(int rows, bool vertical = true) {
        eng::ListView* list = eng::ListView::create();
        list->setDirection(vertical ? eng::ScrollView::Direction::kVertical
                                    : eng::ScrollView::Direction::kHorizontal);
        // Rows are 100 points in both directions and the view is 300, so three rows fit exactly
        // and the fourth is the first that needs scrolling.
        list->setContentSize(eng::Size(300, 300));
        for (int i = 0; i < rows; ++i) {
            eng::Layout* row = eng::Layout::create();
            row->setContentSize(eng::Size(100, 100));
            list->pushBackItem(row);
        }
        // Each call makes a new slider and overwrites the field, so `slider` belongs to the list
        // made last. A test with two lists has to finish with the first before making the second.
        slider = eng::Slider::create();
        // The callbacks get only the list and find its slider through the user object. A list
        // without one has no slider to update.
        list->setUserObject(slider);
        // Forwards scroll events to the helper, so moving the content updates the slider straight
        // away and the tests need no frame after it.
        list->addEventListener([this](eng::Widget* sender, eng::ScrollEventType event) {
            helper().ScrollViewSliderChangeCallback(sender, event);
        });
        layer->getRootWidget()->addChild(list);
        return list;
    }
    eng::Slider* slider = nullptr;
};

TEST_F(ScrollSliderTest, TheSliderShowsOnlyWhenThereIsSomethingToScroll) {
    struct Case {
        int rows;
        bool vertical;
        bool shown;
    };
    // Content of exactly the view's length does not scroll: 3 rows make 300 in 300 and hide the
    // slider, 4 rows make 400 and show it. Horizontal lists follow the same rule by width.
    const Case cases[] = {
        {0, true, false}, {3, true, false}, {4, true, true}, {3, false, false}, {5, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        eng::ListView* list = List(c.rows, c.vertical);
        helper().ScrollViewEnableCheck(list);
        EXPECT_EQ(slider->isEnabled(), c.shown);
    }
}

TEST_F(ScrollSliderTest, TheSliderReadsZeroAtTheTopAndHundredAtTheBottom) {
    eng::ListView* list = List(10);  // 1000 points of content in 300
    slider->setPercent(55);
    // Only the slider's visibility is settled at once. Its percent is written a frame later, when
    // the list has been laid out, so the old 55 is still there until then.
    helper().ScrollViewEnableCheck(list);
    EXPECT_EQ(slider->getPercent(), 55.0f);  // after the current layout pass
    Frames(1);
    EXPECT_EQ(slider->getPercent(), 0.0f);
    // The content can move 1000 - 300 = 700 points, with y at -700 at the top and 0 at the bottom.
    // At -350 the slider reads (700 - 350) / 700 = 50 %.
    list->setInnerContainerPosition(eng::Vec2(0, -350));  // halfway
    EXPECT_EQ(slider->getPercent(), 50.0f);
    list->setInnerContainerPosition(eng::Vec2(0, -699));
    EXPECT_EQ(slider->getPercent(), 0.0f);  // truncated: 0.14 %
    // 699 of 700 points are scrolled, which is 99.86 %. The cut to a whole number means that 100
    // is reached only at the very end.
    list->setInnerContainerPosition(eng::Vec2(0, -1));
    EXPECT_EQ(slider->getPercent(), 99.0f);
    list->setInnerContainerPosition(eng::Vec2(0, 0));
    EXPECT_EQ(slider->getPercent(), 100.0f);
    list->jumpToTop();
    EXPECT_EQ(slider->getPercent(), 0.0f);

    // Horizontal: 0 at the left end, 100 at the right one.
    eng::ListView* strip = List(6, false);  // 600 in 300
    // The horizontal range is 600 - 300 = 300 and x runs from 0 down to -300, so the distance from
    // 0 is the scrolled part: 150 of 300 gives 50.
    strip->setInnerContainerPosition(eng::Vec2(-150, 0));
    EXPECT_EQ(slider->getPercent(), 50.0f);
    strip->setInnerContainerPosition(eng::Vec2(-300, 0));
    EXPECT_EQ(slider->getPercent(), 100.0f);

    // Content no longer than the view reads 0, and a view without a slider
    // is left alone.
    eng::ListView* shortList = List(2);
    // Two rows make 200 points in a view of 300, so the scroll range would be negative. The
    // percent is held at 0 instead of being worked out from it.
    helper().ScrollViewSliderChangeCallback(shortList, eng::ScrollEventType::kScrolling);
    EXPECT_EQ(slider->getPercent(), 0.0f);
    shortList->setUserObject(nullptr);
    helper().ScrollViewSliderChangeCallback(shortList, eng::ScrollEventType::kScrolling);
    helper().ScrollViewEnableCheck(shortList);
    // Lets the percent update put off by ScrollViewEnableCheck come due, which must also cope with
    // a list that has no slider.
    Frames(1);
}

TEST_F(ScrollSliderTest, OnlyTheRowsNearTheViewAreShown) {
    eng::ListView* list = List(10);
    auto shown = [&](int index) { return helper().ScrollViewShowOnlyEnable(index, list, 4, true); };
    // At the top: first = trunc(0 / 100 - 1) = -1, rows -1 to 3.
    EXPECT_TRUE(shown(0));
    EXPECT_TRUE(shown(3));
    EXPECT_FALSE(shown(4));
    // trunc(350 / 100 - 1) = 2 is the first row, and the last is 2 + 4 = 6. Starting one row early
    // keeps a partly scrolled row in place at the edge.
    list->setInnerContainerPosition(eng::Vec2(0, -350));  // 350 scrolled: first 2
    EXPECT_FALSE(shown(1));
    EXPECT_TRUE(shown(2));
    EXPECT_TRUE(shown(6));
    EXPECT_FALSE(shown(7));

    eng::ListView* strip = List(10, false);
    // Sideways the range is one longer: first 1, last 1 + 3 + 1 = 5. At 250 scrolled the view
    // covers 250 to 550, so column 5 is partly in sight and must not be dropped.
    strip->setInnerContainerPosition(eng::Vec2(-250, 0));  // first = trunc(2.5 - 1) = 1
    EXPECT_FALSE(helper().ScrollViewShowOnlyEnable(0, strip, 3, false));
    EXPECT_TRUE(helper().ScrollViewShowOnlyEnable(1, strip, 3, false));
    EXPECT_TRUE(helper().ScrollViewShowOnlyEnable(5, strip, 3, false));  // shown + 1 more
    EXPECT_FALSE(helper().ScrollViewShowOnlyEnable(6, strip, 3, false));

    // An empty list shows no row (and divides by nothing).
    eng::ListView* empty = List(0);
    // With no rows there is no row size to divide by, so the answer is false before any range is
    // worked out. Indexes -1 and 0 would otherwise fall inside the range that a list at its top
    // gets.
    for (int index : {-1, 0, 1}) {
        EXPECT_FALSE(helper().ScrollViewShowOnlyEnable(index, empty, 4, true));
        EXPECT_FALSE(helper().ScrollViewShowOnlyEnable(index, empty, 4, false));
    }
    EXPECT_FALSE(helper().ScrollViewShowOnlyEnable(0, nullptr, 4, true));
}

// ---- texts ----

TEST_F(UIHelperTest, TheFormattersTexts) {
    struct Case {
        std::string got;
        std::string want;
    };
    // The decimals follow printf rounding: 2.25 is an exact tie and goes to the even digit, "2.2",
    // while 2.26 gives "2.3". Seconds are rounded, not cut, so 29.6 reads "30s".
    const Case cases[] = {
        {helper().CString(Number(1234)), Number(1234).getString()},
        {helper().CString(Number(12, 3)), Number(12, 3).getString()},
        {helper().CString(-42), "-42"},
        {helper().CString1(2.25f), "2.2"},
        {helper().CString1(2.26f), "2.3"},
        {helper().CString2(0.5f), "0.50"},
        {helper().CStringP(15), "15%"},
        {helper().CStringP(12.34f), "12.3%"},
        {helper().CStringP2(3.14159f), "3.14%"},
        {helper().CStringS(29.6f), "30s"},
        {helper().CStringB1(2.5f), "2.5x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.want);
    }
    // The multiplication sign comes from the dialogue text table, not from the code, so another
    // table can change what CStringB1 prints.
    EXPECT_EQ(doc().getDataDialogString("Mul"), "x");
    EXPECT_EQ(helper().CStringB1(2.5f), "2.5" + doc().getDataDialogString("Mul"));
    EXPECT_EQ(Number(1234).getString(), "1,234");
}

TEST_F(UIHelperTest, MasteryValuesByKind) {
    struct Case {
        int type;
        Number value;
        std::string text;
    };
    // Values are stored as whole numbers and scaled by kind. Kinds 4 and 14 are hundredths with
    // two decimals, so 1234 reads "12.34". Kinds 5, 6, 8, 10, 13, 16 and 17 are tenths with one
    // decimal, so it reads "123.4". Kinds 0, 1 and 7 print the Number as it is.
    const Case cases[] = {
        {4, Number(1234), "12.34"}, {14, Number(5), "0.05"},
        {5, Number(1234), "123.4"}, {6, Number(7), "0.7"},
        {8, Number(10), "1.0"},     {10, Number(1), "0.1"},
        {13, Number(25), "2.5"},    {16, Number(3), "0.3"},
        {17, Number(40), "4.0"},    {0, Number(1234), "1,234"},
        {1, Number(50), "50"},      {7, Number(12, 2), Number(12, 2).getString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(helper().StringMasteryData(c.type, c.value), c.text) << c.type;
    }
}

TEST_F(UIHelperTest, MasteryTextsFillTheSpecialMultipliersAndTheValue) {
    // The two multipliers differ on purpose: kind 16 must pick the first (x4) and kind 17 the
    // second (x6). Equal numbers would hide a mix-up.
    gd().levelData.special_dps_multi = 4;
    gd().levelData.special_clk_multi = 6;
    EXPECT_EQ(helper().StringMasteryExp(5, Number(55)), "Critical chance +5.5%");
    EXPECT_EQ(helper().StringMasteryExp(16, Number(3)), "Raid damage +0.3% (x4 special)");
    EXPECT_EQ(helper().StringMasteryExp(17, Number(12)), "Raid tap damage +1.2% (x6 special)");

    // The record form takes the kind from the shared design and the value from the record itself.
    // Kind 4 is in hundredths, so 250 reads "2.50". The record only points to the design, which
    // has to live as long as it is used.
    Share::Mastery design;
    design.type = 4;
    Resource::Mastery mastery;
    mastery.share = &design;
    mastery.value = Number(250);
    EXPECT_EQ(helper().StringMasteryExp(&mastery), "Combo damage +2.50%");
    EXPECT_EQ(helper().StringMasteryExp(static_cast<Resource::Mastery*>(nullptr)), "");
}

// A data text whose conversions do not fit its value is shown as it is,
// never handed to printf.
TEST_F(UIHelperTest, ABrokenDataTextIsShownRawNotFormatted) {
    // The new text table takes effect only when the data is parsed again. The keys end in the kind
    // number, so kind 3 reads "MasteryTypeExp3" and statue kind 2 reads "StatueAbilityType2".
    PutWritable("data/data_dialog_taiwan.json",
                R"({"MasteryTypeExp3": "Bad %d %n here", "StatueAbilityType2": "%s and %s"})");
    doc().parseData();
    // In printf, %n writes through a pointer argument and %d expects an int, and a single text
    // value is neither. Showing the raw text keeps a bad table entry visible without running it.
    EXPECT_EQ(helper().StringMasteryExp(3, Number(5)), "Bad %d %n here");
    EXPECT_EQ(helper().StringStatueExp(2, 5.0f), "%s and %s");
}

TEST_F(UIHelperTest, ArtifactValuesByAbilityKind) {
    struct Case {
        int type;
        float value;
        std::string text;
    };
    // The kind sets sign, decimals and unit. Kinds 0, 8, 13 and 16 are signed whole percents, so
    // 7.4 reads "+7%". Kinds 9 and 15 have two decimals and no sign, and 11 and 14 have both. Kind
    // 12 is signed without a percent sign. Kinds 10, 17 and 18 are bare whole numbers, and 19 and
    // 42 plain whole percents.
    const Case cases[] = {
        {0, 25.0f, "+25%"}, {8, 7.4f, "+7%"},     {13, 3.0f, "+3%"},    {16, 12.0f, "+12%"},
        {9, 1.5f, "1.50%"}, {15, 0.25f, "0.25%"}, {10, 30.0f, "30"},    {17, 2.0f, "2"},
        {18, 5.0f, "5"},    {11, 1.5f, "+1.50%"}, {14, 0.5f, "+0.50%"}, {12, 1.5f, "+1.50"},
        {19, 3.0f, "3%"},   {42, 1.0f, "1%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(helper().StringStatueData(c.type, c.value), c.text) << c.type;
    }
    EXPECT_EQ(helper().StringStatueExp(12, 1.5f), "Critical damage +1.50");
    EXPECT_EQ(helper().StringStatueExp(10, 30.0f), "Boss time +30 seconds");

    Share::Statue design;
    design.abil_type = 0;
    Resource::Statue statue;
    statue.share = &design;
    statue.value = 25.0f;
    // Given a record, StringStatueData returns the whole sentence, as StringStatueExp does, and
    // not just the value as its two-argument form does.
    EXPECT_EQ(helper().StringStatueData(&statue), "Every hero's damage +25%");
}

// ---- stone gauges ----

class StoneGaugeTest : public UIHelperTest {
protected:
    // The base set-up has to come first, since it loads the game data that is overwritten here.
    // The small stone table, grade to stones, makes the needs below easy to add up and independent
    // of the packaged data.
    void SetUp() override {
        UIHelperTest::SetUp();
        gd().levelData.evolution_stone = {{1, 3}, {2, 5}, {3, 8}, {4, 12}, {5, 20}};
        bar = eng::LoadingBar::create();
        label = eng::BitmapText::create();
    }
    eng::LoadingBar* bar = nullptr;
    eng::BitmapText* label = nullptr;
};

TEST_F(StoneGaugeTest, HeroGauges) {
    struct Case {
        bool owned;
        int grade;
        int stones;
        std::string text;
        float percent;
        bool enough;
    };
    // An owned hero needs the stones of the next grade only. One not owned needs all grades up to
    // its own: grade 5 takes 3 + 5 + 8 + 12 + 20 = 48. The bar stops at 100 even for 7 of 5, while
    // the text keeps the true count.
    const Case cases[] = {
        {true, 1, 7, "7/5", 100.0f, true},  // grade 1 -> 2 needs 5
        {true, 1, 2, "2/5", 40.0f, false},
        {true, 3, 0, "0/12", 0.0f, false},
        {true, 5, 31, "31 pcs", 100.0f, false},  // top grade: a count, full, never enough
        {true, 6, 4, "4 pcs", 100.0f, false},
        {false, 2, 4, "4/8", 50.0f, false},  // not owned: grades 1 and 2 to obtain (3 + 5)
        {false, 1, 3, "3/3", 100.0f, true},
        {false, 5, 10, "10/48", 100.0f * 10 / 48, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Resource::Character hero;
        Resource::CharacterStone stone;
        stone.num = c.stones;
        hero.owned = c.owned;
        hero.grade = c.grade;
        hero.stoneRecord = &stone;
        EXPECT_EQ(helper().ChangeStone(&hero, bar, label), c.enough);
        EXPECT_EQ(label->getString(), c.text);
        EXPECT_FLOAT_EQ(bar->getPercent(), c.percent);
    }
    // No stone record counts as none.
    Resource::Character hero;
    // Only the grade is set. The need of 5 is the one for going from grade 1 to 2, so a new
    // Character counts as owned; a hero not owned would need 3.
    hero.grade = 1;
    EXPECT_FALSE(helper().ChangeStone(&hero, bar, label));
    EXPECT_EQ(label->getString(), "0/5");
}

TEST_F(StoneGaugeTest, NothingNeededIsAFullGauge) {
    // With an empty table the need is 0. That has to count as enough with a full bar, and must not
    // be used as a divisor.
    gd().levelData.evolution_stone.clear();
    Resource::Character hero;
    hero.grade = 2;
    EXPECT_TRUE(helper().ChangeStone(&hero, bar, label));
    EXPECT_EQ(label->getString(), "0/0");
    EXPECT_EQ(bar->getPercent(), 100.0f);
    Resource::Weapon weapon;
    weapon.owned = true;
    weapon.grade = 1;
    // Bar and label are optional: a caller that only wants to know whether the stones suffice can
    // pass null for both.
    EXPECT_TRUE(helper().ChangeStone(&weapon, nullptr, nullptr));
}

// Weapons follow the hero rules. The count is read through stoneRecord at each call, so changing
// the one stone object between calls is enough to change the gauge.
TEST_F(StoneGaugeTest, WeaponGauges) {
    Resource::Weapon weapon;
    Resource::WeaponStone stone;
    weapon.stoneRecord = &stone;
    weapon.owned = true;
    weapon.grade = 2;
    stone.num = 4;
    EXPECT_FALSE(helper().ChangeStone(&weapon, bar, label));
    EXPECT_EQ(label->getString(), "4/8");
    EXPECT_FLOAT_EQ(bar->getPercent(), 50.0f);
    weapon.grade = 5;
    EXPECT_FALSE(helper().ChangeStone(&weapon, bar, label));
    EXPECT_EQ(label->getString(), "4 pcs");
    EXPECT_EQ(bar->getPercent(), 100.0f);
    // Not owned at grade 1 needs the 3 stones of that grade alone. Nine of them still fill the bar
    // to 100, not 300.
    weapon.owned = false;
    weapon.grade = 1;
    stone.num = 9;
    EXPECT_TRUE(helper().ChangeStone(&weapon, bar, label));
    EXPECT_EQ(label->getString(), "9/3");
    EXPECT_EQ(bar->getPercent(), 100.0f);
}

// ---- factories ----

TEST_F(UIHelperTest, TheWhereToGetListHoldsTheRowsAskedFor) {
    // The rows open on the battle screen's layer; world stage 2-3 is the next
    // one, open from stage level 40.
    auto* battle = eng::CreateNode<testsupport::BattleLayerDouble>();
    scene->addChild(battle);
    Resource::Account& account = fixture::MakeAccount(gd());
    account.stage_lv = 40;
    // The account stands at 22 and the record below is stored under 23, which makes 2-3 the next
    // stage. Its unlock level equals the account's stage level, so this tests the lowest level at
    // which it is open.
    account.worldStageLv = 22;
    auto design = std::make_unique<Share::WorldStage>();
    design->area = 2;
    design->stage = 3;
    design->unlock_lv = 40;
    gd().shareData.worldStages[23] = std::move(design);

    eng::ListView* list = eng::ListView::create();
    list->setContentSize(eng::Size(500, 300));
    list->setPosition(eng::Vec2(100, 100));
    layer->getRootWidget()->addChild(list);
    // A leftover item, to show that the helper empties the list first. Without that, the item
    // count in the first round would be one too high.
    list->pushBackItem(eng::Layout::create());
    struct Case {
        bool goblin;
        bool box;
        int area;
        int stage;
        std::vector<int> keys;
    };
    // Keys are 0 for the stage row, 1 for the goblin row and 2 for the box row. The stage row
    // needs both an area and a stage: {0, 3} and {2, 0} each leave it out.
    const Case cases[] = {
        {true, true, 2, 3, {0, 1, 2}}, {false, true, 0, 3, {2}}, {true, false, 2, 0, {1}},
        {false, false, 2, 3, {0}},     {false, false, 0, 0, {}},
    };
    for (const Case& c : cases) {
        std::map<int, UIRoot*> rows;
        int boxTaps = 0;
        int stageTaps = 0;
        battle->calls.clear();
        helper().CreateGetItemList(
            battle, nullptr, list, rows, c.goblin, c.box,
            [&boxTaps](eng::Widget*, eng::TouchEventType) { ++boxTaps; }, c.area, c.stage,
            [&stageTaps](eng::Widget*, eng::TouchEventType) { ++stageTaps; });
        // The map hands its keys out in rising order, so they can be compared directly with the
        // expected list. The same order is then required of the rows in the list view.
        std::vector<int> keys;
        for (const auto& entry : rows) {
            keys.push_back(entry.first);
        }
        EXPECT_EQ(keys, c.keys);
        ASSERT_EQ(list->getItems().size(), c.keys.size());
        for (size_t i = 0; i < c.keys.size(); ++i) {
            auto* row = dynamic_cast<BattleUILayer::GetItemList*>(rows[c.keys[i]]);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->kind, c.keys[i]);
            EXPECT_EQ(list->getItem(static_cast<long>(i)), row->widget);
            EXPECT_EQ(row->layer, battle);
            list->jumpToTop();
            if (row->kind == BattleUILayer::GetItemList::Stage) {
                EXPECT_EQ(Text(row->widget, "Txt_StageName"), "2-3");
                EXPECT_EQ(Text(row->widget, "Txt_AreaName"),
                          FormatChecked("WorldStageTitle",
                                        doc().getDataDialogString("WorldStageTitle"), {2}));
                EXPECT_FALSE(eng::FindWidgetByPath(row->widget, "Image_Dark")->isVisible());
                // One tap must do three things: open the world stage menu on the battle layer, run
                // the caller's callback once and send one tracking event.
                ASSERT_TRUE(eng::TapWidget(row->widget, "Btn_Go"));
                EXPECT_EQ(battle->calls, std::vector<std::string>{"OpenMenuWorldStage(2,3,0)"});
                EXPECT_EQ(stageTaps, 1);
                ASSERT_EQ(platform_.Count("EventTracking"), 1);
                EXPECT_EQ(platform_.Last("EventTracking")->Text(1), "EVOLVE_GO");
                EXPECT_EQ(platform_.Last("EventTracking")->Text(2), "23");
            }
            if (row->kind == BattleUILayer::GetItemList::Goblin) {
                EXPECT_EQ(Text(row->widget, "Txt_Content_1"), doc().getDataUiString("Goblin"));
            }
            if (row->kind == BattleUILayer::GetItemList::RandomBox) {
                EXPECT_EQ(Text(row->widget, "Txt_Content_1"), doc().getDataUiString("Chest"));
                ASSERT_TRUE(eng::TapWidget(row->widget, "Btn_Go"));
                EXPECT_EQ(boxTaps, 1);
            }
            // The tracking count is checked as exactly 1, so events of one row must not carry over
            // to the next round.
            platform_.ClearCalls();
        }
        // The map gives the caller its hold on the rows, so the test clears each one itself before
        // the map goes out of scope.
        for (const auto& entry : rows) {
            entry.second->Clear();
        }
        Frames(1);
    }

    // a locked stage: dark, and its button does nothing
    account.stage_lv = 39;
    // One level below the unlock level of 40. The row is still made, so a person can see where the
    // stones come from, but it is darkened and its button is dim.
    std::map<int, UIRoot*> rows;
    int stageTaps = 0;
    battle->calls.clear();
    helper().CreateGetItemList(battle, nullptr, list, rows, false, false, nullptr, 2, 3,
                               [&stageTaps](eng::Widget*, eng::TouchEventType) { ++stageTaps; });
    ASSERT_EQ(rows.size(), 1u);
    eng::Widget* row = rows[0]->widget;
    EXPECT_TRUE(eng::FindWidgetByPath(row, "Image_Dark")->isVisible());
    EXPECT_FALSE(eng::FindWidgetByPath(row, "Btn_Go")->isBright());
    auto* go = dynamic_cast<eng::Button*>(eng::FindWidgetByPath(row, "Btn_Go"));
    go->setBright(false);
    // Calls the handler directly with the dim button as the sender, so the refusal is tested in
    // the handler itself and not only in the touch handling before it.
    static_cast<BattleUILayer::GetItemList*>(rows[0])->ButtonCallbackStage(
        go, eng::TouchEventType::kEnded, 2, 3, nullptr);
    EXPECT_TRUE(battle->calls.empty());
    EXPECT_EQ(stageTaps, 0);
    rows[0]->Clear();
    Frames(1);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(MissingChildToasts().empty()) << MissingChildToasts().front();

    std::map<int, UIRoot*> none;
    // With a plain UI layer in place of the battle layer, and no list, no rows are made even
    // though all three kinds are asked for.
    helper().CreateGetItemList(layer, nullptr, nullptr, none, true, true, nullptr, 1, 1, nullptr);
    EXPECT_TRUE(none.empty());
}

}  // namespace
