// The widget types' own rules: check boxes, text fields, bars and sliders,
// sprite-frame sizes, child lookup and clone().
#include <gtest/gtest.h>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/sprite_frame_cache.h"
#include "engine/widget_test_aids.h"
#include "widget_fixture.h"

namespace {

using eng::CheckBox;
using eng::CheckBoxEventType;
using eng::InputDispatcher;
using eng::Size;
using eng::TextField;
using eng::TextFieldEventType;
using eng::TouchPoint;
using eng::Vec2;
using eng::Widget;
using engtest::WidgetTest;

// The tests give the dispatcher positions and no widget, so the engine's own hit test decides who
// receives each touch.
InputDispatcher& input() {
    return InputDispatcher::Instance();
}

// The position is the box's centre, counted as in the slider test below: a box at (100, 100)
// covers 75 to 125 on both axes. A tap at (100, 100) therefore hits it and a release at x 300 is
// well outside.
CheckBox* Box(const std::string& name, const Vec2& at) {
    CheckBox* box = CheckBox::create();
    box->setName(name);
    box->setContentSize(Size(50, 50));
    box->setPosition(at);
    return box;
}

TEST_F(WidgetTest, CheckBoxTogglesOnATapAndNeverWhenSetFromCode) {
    CheckBox* box = Box("box", Vec2(100, 100));
    scene->addChild(box);
    // Touch events go into the same list as the check box events pushed by the listener below, so
    // one comparison proves the order between the two kinds.
    record(box);
    box->addEventListener([this](Widget* sender, CheckBoxEventType t) {
        events.push_back(sender->getName() +
                         (t == CheckBoxEventType::kSelected ? ":selected" : ":unselected"));
    });

    box->setSelected(true);
    box->setSelected(false);
    // The listener is already installed here, so an empty list shows that changes from code are
    // silent in both directions.
    EXPECT_TRUE(events.empty());

    input().tap(Vec2(100, 100));
    EXPECT_TRUE(box->isSelected());
    input().tap(Vec2(100, 100));
    EXPECT_FALSE(box->isSelected());
    // The toggle is reported after the touch has ended, and each tap flips the state once: first
    // to selected, then back.
    EXPECT_EQ((std::vector<std::string>{"box:began", "box:ended", "box:selected", "box:began",
                                        "box:ended", "box:unselected"}),
              events);

    // Released off the box: no toggle.
    events.clear();
    // One step gives a single "moved". The release at x 300 lies beyond the right edge, so the
    // touch finishes as "cancelled" instead of "ended" and the box stays unselected.
    input().swipe(Vec2(100, 100), Vec2(300, 100), 1);
    EXPECT_FALSE(box->isSelected());
    EXPECT_EQ((std::vector<std::string>{"box:began", "box:moved", "box:cancelled"}), events);

    // The listener may set the box back from code (a radio group keeping its
    // selected tab ticked) without hearing about it.
    events.clear();
    box->setSelected(true);
    // This replaces the first listener: the expected events below hold "unselected" without the
    // "box:" prefix that the old one would have added.
    box->addEventListener([box, this](Widget*, CheckBoxEventType t) {
        events.push_back(t == CheckBoxEventType::kSelected ? "selected" : "unselected");
        box->setSelected(true);
    });
    input().tap(Vec2(100, 100));
    EXPECT_TRUE(box->isSelected());
    // The tap unticks the box, the listener hears that once and ticks it again. If setSelected
    // reported back, a "selected" entry would follow here.
    EXPECT_EQ((std::vector<std::string>{"box:began", "box:ended", "unselected"}), events);
}

TEST_F(WidgetTest, TextFieldTakesTypingWhileAttachedUpToItsMaximumLength) {
    TextField* field = TextField::create("Nickname", "font.ttf", 24);
    field->setName("field");
    field->setContentSize(Size(300, 40));
    field->setPosition(400, 400);
    field->setMaxLength(4);
    scene->addChild(field);
    // The enum value is used as an index, so the names must stand in the enumerators' order.
    // Reading the string inside the listener shows that the text has already changed when the
    // event is sent.
    field->addEventListener([this, field](Widget*, TextFieldEventType t) {
        static const char* names[] = {"attach", "detach", "insert", "delete"};
        events.push_back(std::string(names[static_cast<int>(t)]) + ":" + field->getString());
    });

    // Typing is refused until the field is attached, and the refusal sends no event: the list
    // checked below starts with "attach:".
    EXPECT_FALSE(field->insertText("ab"));  // no keyboard yet
    input().tap(Vec2(400, 400));
    EXPECT_TRUE(field->isAttached());
    EXPECT_EQ(field, TextField::getAttached());
    EXPECT_TRUE(field->insertText("ab"));
    // Four characters, counted as characters, not bytes.
    EXPECT_TRUE(field->insertText("\xe5\xa4\xa9\xe4\xb8\x8b\xe7\x84\xa1"));
    // Two of the four places were taken, so of the three characters offered the first two fit and
    // the third is dropped. The call still returns true because something was inserted; with no
    // place left, the next call returns false.
    EXPECT_EQ("ab\xe5\xa4\xa9\xe4\xb8\x8b", field->getString());
    EXPECT_FALSE(field->insertText("z"));
    EXPECT_TRUE(field->deleteBackward());
    // One deletion takes a whole character, here three bytes, so the text never ends in a broken
    // UTF-8 sequence.
    EXPECT_EQ("ab\xe5\xa4\xa9", field->getString());
    input().tap(Vec2(400, 400));  // tapping again keeps it attached
    field->detach();
    EXPECT_FALSE(field->isAttached());
    // Five events for all the calls above: the refused inserts and the second tap left no entry.
    EXPECT_EQ((std::vector<std::string>{"attach:", "insert:ab", "insert:ab\xe5\xa4\xa9\xe4\xb8\x8b",
                                        "delete:ab\xe5\xa4\xa9", "detach:ab\xe5\xa4\xa9"}),
              events);

    // Attaching another field detaches this one.
    events.clear();
    // This field has no listener and is not in the scene, so whatever lands in the list comes from
    // the first field.
    TextField* other = TextField::create();
    field->attach();
    other->attach();
    EXPECT_EQ(other, TextField::getAttached());
    // The detach caused by the other field is reported just like an explicit one, with the text
    // kept.
    EXPECT_EQ((std::vector<std::string>{"attach:ab\xe5\xa4\xa9", "detach:ab\xe5\xa4\xa9"}), events);

    // Text set from code is cut too; lifting the limit keeps the text.
    field->setString("abcdefgh");
    // The limit of 4 set at the start is still in force, so the first four characters remain.
    EXPECT_EQ("abcd", field->getString());
    // Zero means no limit. The part already cut off is gone, which is why the full text is set
    // again.
    field->setMaxLength(0);
    field->setString("abcdefgh");
    EXPECT_EQ("abcdefgh", field->getString());
    // The placeholder is kept apart from the text and has outlived all the edits.
    EXPECT_EQ("Nickname", field->getPlaceHolder());
}

TEST_F(WidgetTest, BarsAndSlidersKeepTheirPercentInRange) {
    eng::LoadingBar* bar = eng::LoadingBar::create();
    eng::Slider* slider = eng::Slider::create();
    // Each input is paired with the expected value at the same index: -5 is raised to 0, 250 is
    // lowered to 100 and 37.5 passes unchanged. All of these are exact as floats, so plain
    // equality is enough.
    const float in[] = {-5.0f, 0.0f, 37.5f, 100.0f, 250.0f};
    const float out[] = {0.0f, 0.0f, 37.5f, 100.0f, 100.0f};
    for (size_t i = 0; i < 5; ++i) {
        bar->setPercent(in[i]);
        slider->setPercent(in[i]);
        EXPECT_EQ(out[i], bar->getPercent());
        EXPECT_EQ(out[i], slider->getPercent());
    }

    // A touch on a slider follows the finger and tells its listener; code
    // does not.
    slider->setContentSize(Size(200, 20));
    slider->setPosition(300, 300);  // x 200 to 400
    scene->addChild(slider);
    std::vector<float> heard;
    slider->addEventListener(
        [&heard, slider](Widget*, eng::SliderEventType) { heard.push_back(slider->getPercent()); });
    // Set after the listener was added, so a 10 in the heard values would mean that code changes
    // are reported.
    slider->setPercent(10);
    input().touchesBegan({TouchPoint{0, Vec2(250, 300)}});
    input().touchesMoved({TouchPoint{0, Vec2(350, 300)}});
    input().touchesMoved({TouchPoint{0, Vec2(500, 300)}});
    input().touchesEnded({TouchPoint{0, Vec2(500, 300)}});
    // The percent is the touch's share of the width: (250 - 200) / 200 gives 25, x 350 gives 75,
    // and x 500 is past the right end and held at 100. The release at the same spot adds no fourth
    // value.
    EXPECT_EQ((std::vector<float>{25.0f, 75.0f, 100.0f}), heard);
}

TEST_F(WidgetTest, ImagesTakeTheSizeOfTheirSpriteFrame) {
    eng::SpriteFrameCache& frames = eng::SpriteFrameCache::Instance();
    // The cache is shared by the whole process, so frames loaded elsewhere must go first or the
    // early lookup would find its image.
    frames.removeAllSpriteFrames();
    {
        // Before its sheet is loaded a frame is unknown: reported, kept as a
        // name, no size.
        eng::LogCapture log;
        eng::ImageView* early = eng::ImageView::create("Img_Grade_Star.png");
        EXPECT_TRUE(log.Contains("no sprite frame \"Img_Grade_Star.png\""));
        EXPECT_EQ("Img_Grade_Star.png", early->getImageName());
        EXPECT_EQ(Size(), early->getContentSize());
    }
    ASSERT_TRUE(frames.addSpriteFramesWithFile(BW_SOURCE_DIR
                                               "/tests/fixtures/engine/UI/Brackwater_UI0.plist"));
    EXPECT_EQ(Size(32, 30), eng::ImageView::create("Img_Grade_Star.png")->getContentSize());
    eng::Button* ok = eng::Button::create("Btn_Ok.png", "Btn_Ok_On.png");
    EXPECT_EQ(Size(120, 48), ok->getContentSize());
    EXPECT_EQ("Btn_Ok_On.png", ok->getPressedImage());

    // In a layout file the file's own size wins.
    eng::Widget* root = loadSample("Sample_Popup");
    ASSERT_NE(nullptr, root);
    Widget* star = eng::FindWidgetByPath(root, "Main/Img_Star (1) copy");
    ASSERT_NE(nullptr, star);
    EXPECT_EQ(Size(30, 30), star->getContentSize());

    // Another lookup can stand in (here: every name, 10 x 10).
    Widget::setFrameLookup([](const std::string&, Size* size) {
        *size = Size(10, 10);
        return true;
    });
    EXPECT_EQ(Size(10, 10), eng::ImageView::create("Anything.png")->getContentSize());
    // A null lookup brings back the default one over the sprite frame cache, as the size 32 x 30
    // below proves. The lookup is static, so leaving the replacement in place would change image
    // sizes in later tests.
    Widget::setFrameLookup(nullptr);
    EXPECT_EQ(Size(32, 30), eng::ImageView::create("Img_Grade_Star.png")->getContentSize());
    // Leaves the shared cache empty for whichever test runs next.
    frames.removeAllSpriteFrames();
}

TEST_F(WidgetTest, ChildLookupIsByExactNameAmongDirectChildren) {
    eng::Layout* parent = eng::Layout::create();
    eng::Layout* child = eng::Layout::create();
    child->setName("Pnl_Main (copy) 2");
    eng::Text* grandchild = eng::Text::create();
    grandchild->setName("Txt_Deep");
    child->addChild(grandchild);
    parent->addChild(child);
    EXPECT_EQ(child, parent->getChildByName("Pnl_Main (copy) 2"));
    // A name that is just the beginning of the child's name does not match.
    EXPECT_EQ(nullptr, parent->getChildByName("Pnl_Main (copy)"));
    EXPECT_EQ(nullptr, parent->getChildByName("Txt_Deep"));
    // A path descends one level per slash, which reaches the grandchild that the lookup by name
    // leaves out.
    EXPECT_EQ(grandchild, eng::FindWidgetByPath(parent, "Pnl_Main (copy) 2/Txt_Deep"));
}

TEST_F(WidgetTest, CloneCopiesTheTreeButNotListenersAndStaysIndependent) {
    eng::Widget* sample = loadSample("Sample_List");
    ASSERT_NE(nullptr, sample);
    Widget* row = eng::FindWidgetByPath(sample, "Row_Template");
    ASSERT_NE(nullptr, row);
    auto* info = static_cast<eng::Button*>(row->getChildByName("Btn_Info"));
    // Listener, dimmed state and user object are set before cloning, so the checks below can tell
    // what a copy takes over: the dimmed state, but neither the listener nor the user object.
    record(info);
    info->setBright(false);
    row->setUserObject(eng::Node::create());

    Widget* copy = row->clone();
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(copy->getReferenceCount(), 1u);  // autoreleased, not owned
    // Comparing the dumps covers the whole subtree at once; the checks that follow name single
    // properties.
    EXPECT_EQ(eng::DumpWidgetTree(row), eng::DumpWidgetTree(copy));
    EXPECT_EQ(nullptr, copy->getUserObject());
    EXPECT_EQ(row->getContentSize(), copy->getContentSize());
    auto* copiedImage = static_cast<eng::ImageView*>(copy->getChildByName("Pos_Img"));
    EXPECT_EQ("Hero_Icon.png", copiedImage->getImageName());

    // Changing the copy leaves the original alone.
    static_cast<eng::Text*>(copy->getChildByName("Txt_Name"))->setString("Other");
    static_cast<eng::LoadingBar*>(copy->getChildByName("ProgressBar"))->setPercent(90);
    copiedImage->loadTexture("Other.png");
    // The original still has the text and percent from the layout file, so the copy's children are
    // objects of their own.
    EXPECT_EQ("Name", static_cast<eng::Text*>(row->getChildByName("Txt_Name"))->getString());
    EXPECT_EQ(10.0f,
              static_cast<eng::LoadingBar*>(row->getChildByName("ProgressBar"))->getPercent());

    // The copy's button has no listener: tapping it tells nobody.
    copy->setPosition(600, 400);
    scene->addChild(copy);
    // With the original hidden, a tap cannot land on its recorded button, so the empty event list
    // below speaks for the copy.
    row->setVisible(false);
    Widget* copiedInfo = static_cast<Widget*>(copy->getChildByName("Btn_Info"));
    EXPECT_FALSE(copiedInfo->isBright());
    EXPECT_EQ(-5, copiedInfo->getTag());
    // The dimmed look does not block touches: the tap counts as delivered although isBright is
    // false.
    ASSERT_TRUE(eng::TapWidget(copiedInfo));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(copiedInfo, eng::FindWidgetByPath(scene, "Row_Template/Btn_Info"));

    // Lists clone their items in order, with the scroll position.
    auto* list = static_cast<eng::ListView*>(eng::FindWidgetByPath(sample, "ListView"));
    // Scrolled before cloning, so that the copy has a position other than the start to take over.
    list->setInnerContainerPosition(Vec2(0, -20));
    list->insertItem(static_cast<Widget*>(list->getItem(3)->clone()), 0);  // a second Row_3 first
    auto* listCopy = static_cast<eng::ListView*>(list->clone());
    // Four items plus the inserted clone. Two of them share a name, so the loop compares by index,
    // where a lookup by name could not tell them apart.
    ASSERT_EQ(5u, listCopy->getItems().size());
    for (long i = 0; i < 5; ++i) {
        EXPECT_EQ(list->getItem(i)->getName(), listCopy->getItem(i)->getName());
        EXPECT_EQ(list->getItem(i)->getPosition(), listCopy->getItem(i)->getPosition());
    }
    EXPECT_EQ(list->getInnerContainerPosition(), listCopy->getInnerContainerPosition());
    EXPECT_EQ(10.0f, listCopy->getItemMargin());
    listCopy->removeAllItems();
    // Emptying the copy takes nothing from the original list.
    EXPECT_EQ(5u, list->getItems().size());
}

}  // namespace
