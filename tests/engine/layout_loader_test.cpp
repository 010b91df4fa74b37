// Layout files: what a good file builds, what a bad one reports, and the
// tree dump and person-like helpers over loaded trees.
#include <gtest/gtest.h>

#include "engine/input.h"
#include "engine/layout_animation.h"
#include "engine/log.h"
#include "engine/widget_test_aids.h"
#include "widget_fixture.h"

namespace {

using eng::FindWidgetByPath;
using eng::LayoutLoader;
using eng::LogCapture;
using eng::Size;
using eng::Vec2;
using eng::Widget;
using engtest::WidgetTest;

// The name given here opens the loader's reports, and the tests below match on it.
Widget* FromText(const std::string& json) {
    return LayoutLoader::loadFromMemory(json.data(), json.size(), "mem.json");
}

// Finds a widget by path and checks its class in one go: a missing path and a widget of another
// type both give null and a recorded failure. The failure does not end the test, so the caller
// must assert on the result where a null would stop the remaining checks.
template <class T>
T* At(Widget* root, const std::string& path) {
    T* w = dynamic_cast<T*>(FindWidgetByPath(root, path));
    EXPECT_NE(nullptr, w) << path;
    return w;
}

// Checks at least one value of each kind the loader reads: geometry, colours, images, text, flags
// and animations. The numbers mirror the sample file, so the two have to be changed together.
TEST_F(WidgetTest, SamplePopupBuildsEveryProperty) {
    Widget* root = loadSample("Sample_Popup");
    ASSERT_NE(nullptr, root);
    EXPECT_STREQ("Layout", root->getTypeName());
    EXPECT_EQ(Size(1280, 720), root->getContentSize());

    auto* main = At<eng::Layout>(root, "Main");
    ASSERT_NE(nullptr, main);
    EXPECT_EQ(Vec2(640, 360), main->getPosition());
    EXPECT_EQ(Vec2(0.5f, 0.5f), main->getAnchorPoint());
    EXPECT_TRUE(main->isClippingEnabled());
    EXPECT_EQ(200, main->getBackgroundColor().a);
    EXPECT_EQ(30, main->getBackgroundColor().g);

    auto* ok = At<eng::Button>(root, "Main/Btn_Ok");
    ASSERT_NE(nullptr, ok);
    EXPECT_EQ(3, ok->getTag());
    EXPECT_EQ(2, ok->getLocalZOrder());
    EXPECT_EQ(Size(200, 70), ok->getContentSize());
    EXPECT_EQ("Btn_Ok.png", ok->getNormalImage());
    EXPECT_EQ("Btn_Ok_On.png", ok->getPressedImage());
    EXPECT_EQ("Btn_Ok_Off.png", ok->getDisabledImage());
    EXPECT_EQ("OK", ok->getTitleText());
    EXPECT_EQ(22.0f, ok->getTitleFontSize());
    EXPECT_TRUE(ok->isTouchEnabled());
    // Reaches a child of a button, which shows that children load under any widget and not just
    // under containers.
    EXPECT_EQ("Confirm", At<eng::Text>(root, "Main/Btn_Ok/Txt_Confirm")->getString());
    EXPECT_FALSE(At<eng::Button>(root, "Main/Btn_Cancel")->isBright());

    auto* title = At<eng::BitmapText>(root, "Main/Txt_Title");
    // A negative tag is kept as it is, not treated as an error or replaced with 0.
    EXPECT_EQ(-1, title->getTag());
    EXPECT_EQ("Notifications", title->getString());
    EXPECT_EQ("fonts/title.fnt", title->getFontFile());
    auto* content = At<eng::Text>(root, "Main/Txt_Popup_Content");
    EXPECT_EQ("fonts/main.ttf", content->getFontName());
    EXPECT_EQ(24.0f, content->getFontSize());
    EXPECT_EQ(eng::Color3B(250, 240, 200), content->getColor());
    EXPECT_FALSE(content->isTouchEnabled());

    // Spaces and brackets are part of the name; only '/' separates the steps of a path.
    auto* star = At<eng::ImageView>(root, "Main/Img_Star (1) copy");
    EXPECT_EQ("Img_Grade_Star.png", star->getImageName());
    EXPECT_EQ(eng::Color3B(50, 50, 50), star->getColor());
    auto* gauge = At<eng::LoadingBar>(root, "Main/ProgressBar_Gold_Gauge");
    EXPECT_EQ(40.0f, gauge->getPercent());
    EXPECT_EQ(eng::LoadingBar::Direction::kRight, gauge->getDirection());
    EXPECT_TRUE(At<eng::CheckBox>(root, "Main/CheckBox_Sound")->isSelected());
    auto* slider = At<eng::Slider>(root, "Main/Slider");
    EXPECT_EQ(25.0f, slider->getPercent());
    EXPECT_FALSE(slider->isTouchEnabled());
    auto* field = At<eng::TextField>(root, "Main/TextField_24");
    EXPECT_EQ("Nickname", field->getPlaceHolder());
    EXPECT_EQ(8, field->getMaxLength());
    EXPECT_FALSE(At<eng::Layout>(root, "Main/Pnl_Hidden")->isEnabled());

    ASSERT_NE(nullptr, root->getLayoutAnimations());
    EXPECT_EQ(3u, root->getLayoutAnimations()->animations.size());
    // Length is counted in frames, so 15 is half a second at 30 frames a second.
    EXPECT_EQ(15, root->getLayoutAnimations()->find("Start")->length);
    EXPECT_TRUE(root->getLayoutAnimations()->find("Loop")->loop);
}

TEST_F(WidgetTest, SampleListBuildsListsAndScrollViews) {
    Widget* root = loadSample("Sample_List");
    ASSERT_NE(nullptr, root);
    auto* list = At<eng::ListView>(root, "ListView");
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(4u, list->getItems().size());
    EXPECT_EQ(10.0f, list->getItemMargin());
    // Four items 100 high with three gaps of 10 make 430.
    EXPECT_EQ(Size(300, 430), list->getInnerContainerSize());
    // A list starts at its top. The inner container overhangs the view downwards, so its offset is
    // the view's height less its own: -30 fits 430 in a view 400 high.
    EXPECT_EQ(Vec2(0, -30), list->getInnerContainerPosition());
    // The first item sits highest: 430 less its height of 100 gives 330. Each further item is 110
    // lower, which brings the fourth to 0.
    EXPECT_EQ(Vec2(0, 330), list->getItem(0)->getPosition());
    EXPECT_EQ(Vec2(0, 0), list->getItem(3)->getPosition());

    auto* heroes = At<eng::ListView>(root, "ListView_Hero");
    ASSERT_NE(nullptr, heroes);
    EXPECT_FALSE(heroes->isVertical());
    // The figures fit five items 120 wide with a margin of -10, which overlap a little: 5 * 120 -
    // 4 * 10 = 560. Centres then start at 60 and lie 110 apart.
    EXPECT_EQ(Size(560, 120), heroes->getInnerContainerSize());
    EXPECT_EQ(Vec2(60 + 110, 60), heroes->getItem(1)->getPosition());

    auto* story = At<eng::ScrollView>(root, "ScrollView_Story");
    ASSERT_NE(nullptr, story);
    EXPECT_EQ(Size(400, 600), story->getInnerContainerSize());
    // The same rule as for the list: a view 200 high less the inner 600 gives -400, which shows
    // the top of the story first.
    EXPECT_EQ(Vec2(0, -400), story->getInnerContainerPosition());
    EXPECT_TRUE(story->isClippingEnabled());
    auto* text = At<eng::Text>(root, "ScrollView_Story/Txt_Story");
    ASSERT_NE(nullptr, text);
    // The file lists the text under the scroll view, but it is hung on the inner container so that
    // it scrolls. The path lookup steps over that container, which has no name in the path.
    EXPECT_EQ(story->getInnerContainer(), text->getParent());
    EXPECT_EQ(Vec2(200, 300), text->getPosition());
}

// A file that fails as a whole must give null and say why, never a partial tree.
TEST_F(WidgetTest, FilesThatCannotBeUsedGiveNullWithAReport) {
    struct Case {
        const char* what;
        std::string text;
        const char* report;
    };
    // Each text breaks one rule. The run of 100000 brackets must be refused without using up the
    // stack, and the last case has a usable root, so only its version can be at fault.
    const Case cases[] = {
        {"empty", "", "mem.json: not JSON"},
        {"not JSON", "{\"root\": {\"type\": \"Layout\",", "mem.json: not JSON"},
        {"deep brackets", std::string(100000, '['), "mem.json: not JSON"},
        {"an array", "[1, 2]", "must be a JSON object"},
        {"no root", "{\"animations\": []}", "no \"root\" widget object"},
        {"root not an object", "{\"root\": 5}", "no \"root\" widget object"},
        {"other version", "{\"version\": 2, \"root\": {}}", "unsupported \"version\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so a report from an earlier one cannot satisfy this check.
        LogCapture log;
        EXPECT_EQ(nullptr, FromText(c.text));
        // When the report is missing, the first captured line is printed to show what was said
        // instead.
        EXPECT_TRUE(log.Contains(c.report)) << (log.lines().empty() ? "" : log.lines()[0]);
    }
    LogCapture log;
    EXPECT_EQ(nullptr, LayoutLoader::load("UI/No_Such_Layout.ExportJson"));
    EXPECT_TRUE(log.Contains("Layout UI/No_Such_Layout.ExportJson: no such file"));
}

// Unlike a broken file, a wrong field costs only itself: the loader reports it, uses a default and
// builds the rest.
TEST_F(WidgetTest, WrongFieldsAreReportedAndGetTheirDefaults) {
    LogCapture log;
    Widget* root = FromText(R"({
      "root": { "name": "Root", "width": 100, "height": "tall", "children": [
        { "type": "Button", "name": "Btn", "tag": "three", "x": "left", "visible": 3,
          "color": [300, 0, 0], "opacity": 999, "normal": 7 },
        { "type": "Hologram", "name": "Odd", "tag": 4 },
        { "type": 12, "name": "Numbered" },
        "not a widget",
        { "type": "LoadingBar", "name": "Bar", "percent": "full", "direction": "up" },
        { "type": "ListView", "name": "List", "direction": "diagonal", "itemMargin": [1],
          "width": -5, "children": { "type": "Text" } },
        { "type": "TextField", "name": "Field", "maxLength": -1, "text": "abc" },
        { "type": "Text", "tag": 2.5 }
      ] }
    })");
    ASSERT_NE(nullptr, root);
    // Each report gives the path to the widget. One without a name is shown by its index, so the
    // string is #3 and the last Text is #7: skipped entries still count.
    const char* reports[] = {
        "Layout mem.json: Root: \"height\" must be a number; using 0",
        "Root/Btn: \"tag\" must be an integer; using 0",
        "Root/Btn: \"x\" must be a number; using 0",
        "Root/Btn: \"visible\" must be true or false; using true",
        "Root/Btn: \"color\" must be [r, g, b] of 0 to 255",
        "Root/Btn: \"opacity\" must be an integer from 0 to 255; using 255",
        "Root/Btn: \"normal\" must be a string",
        "Root/Odd: unknown widget type \"Hologram\"; building a Layout",
        "Root/Numbered: \"type\" must be a string; building a Layout",
        "Root/#3: a child must be an object; skipped",
        "Root/Bar: \"percent\" must be a number; using 0",
        "Root/Bar: \"direction\" must be \"left\" or \"right\"",
        "Root/List: \"direction\" must be \"vertical\" or \"horizontal\"",
        "Root/List: \"itemMargin\" must be a number",
        "Root/List: a negative size; using 0",
        "Root/List: \"children\" must be an array; no children",
        "Root/Field: \"maxLength\" must be an integer from 0 up; using 0",
        "Root/#7: \"tag\" must be an integer; using 0",
    };
    for (const char* r : reports) {
        EXPECT_TRUE(log.Contains(r)) << r;
    }

    auto* btn = At<eng::Button>(root, "Btn");
    EXPECT_EQ(0, btn->getTag());
    EXPECT_EQ(0.0f, btn->getPositionX());
    EXPECT_TRUE(btn->isVisible());
    EXPECT_EQ(eng::Color3B(), btn->getColor());
    EXPECT_EQ(255, btn->getOpacity());
    EXPECT_EQ("", btn->getNormalImage());
    auto* odd = At<eng::Layout>(root, "Odd");
    EXPECT_EQ(4, odd->getTag());  // the rest of an unknown widget still loads
    EXPECT_NE(nullptr, At<eng::Layout>(root, "Numbered"));
    EXPECT_EQ(0.0f, At<eng::LoadingBar>(root, "Bar")->getPercent());
    auto* list = At<eng::ListView>(root, "List");
    EXPECT_TRUE(list->isVertical());
    // The width of -5 is raised to 0, and the height is not given at all, which also means 0.
    EXPECT_EQ(Size(0, 0), list->getContentSize());
    EXPECT_EQ(0u, list->getItems().size());
    // The rejected maxLength becomes 0, and the text still arrives whole, so 0 does not cut it to
    // nothing.
    EXPECT_EQ("abc", At<eng::TextField>(root, "Field")->getString());
    // Eight entries less the one that is not an object. Widgets of unknown or wrong type count, as
    // they become Layouts.
    EXPECT_EQ(7u, root->getChildrenCount());
}

// A file nested too deeply still gives a tree, cut off at the limit, with a report.
TEST_F(WidgetTest, NestingDeeperThanTheLimitIsLeftOut) {
    std::string json = "{\"root\": ";
    // Six levels past the limit, so the cut is certain to be reached. The first loop opens the
    // levels and the second closes them, leaving the innermost list of children empty.
    const int levels = LayoutLoader::kMaxDepth + 6;
    for (int i = 0; i < levels; ++i) {
        json += "{\"name\": \"L\", \"children\": [";
    }
    for (int i = 0; i < levels; ++i) {
        json += "]}";
    }
    json += "}";
    LogCapture log;
    Widget* root = FromText(json);
    ASSERT_NE(nullptr, root);
    // The number is written out in the expected text, so a change to kMaxDepth must be made here
    // too.
    EXPECT_TRUE(log.Contains("widgets nest deeper than 64 levels"));
    // Counts steps down from the root, with the root itself as 0. A result of 64 therefore means
    // 65 widgets in the chain.
    int depth = 0;
    for (eng::Node* n = root; n->getChildrenCount() > 0; n = n->getChildren()[0]) {
        ++depth;
    }
    EXPECT_EQ(LayoutLoader::kMaxDepth, depth);
}

// Compares the whole dump as one string, so any change to its wording, order or indent of two
// spaces per level shows up here.
TEST_F(WidgetTest, DumpShowsTheTreeAsAPersonWouldCheckIt) {
    Widget* root = FromText(R"({ "root": { "name": "Popup", "children": [
        { "type": "Button", "name": "Btn_Ok", "tag": 3, "x": 10, "y": 20.5, "title": "OK",
          "children": [ { "type": "Text", "name": "Txt", "text": "Confirm", "visible": false } ] },
        { "type": "LoadingBar", "name": "Bar", "percent": 42.5, "bright": false },
        { "type": "CheckBox", "name": "Box", "enabled": false, "selected": true },
        { "type": "ListView", "name": "List", "width": 100, "height": 100, "children": [
          { "type": "BitmapText", "name": "Row", "text": "7", "width": 100, "height": 40,
            "anchorX": 0, "anchorY": 0 } ] }
      ] } })");
    ASSERT_NE(nullptr, root);
    // A plain node has no widget state, so its line carries neither enabled nor bright.
    eng::Node* plain = eng::Node::create();
    plain->setName("effect");
    static_cast<eng::Node*>(FindWidgetByPath(root, "Btn_Ok"))->addChild(plain);
    // Most details depend on the type: title, text, percent, or "selected" for a ticked box. The
    // row is at y 60 because the list places it at its top, 100 - 40, and the inner container that
    // holds it gets no line of its own.
    EXPECT_EQ(
        "Layout \"Popup\" tag=0 enabled bright visible pos=(0,0)\n"
        "  Button \"Btn_Ok\" tag=3 enabled bright visible pos=(10,20.5) title=\"OK\"\n"
        "    Text \"Txt\" tag=0 enabled bright hidden pos=(0,0) text=\"Confirm\"\n"
        "    Node \"effect\" tag=0 visible pos=(0,0)\n"
        "  LoadingBar \"Bar\" tag=0 enabled dim visible pos=(0,0) percent=42.5\n"
        "  CheckBox \"Box\" tag=0 disabled bright visible pos=(0,0) selected\n"
        "  ListView \"List\" tag=0 enabled bright visible pos=(0,0)\n"
        "    BitmapText \"Row\" tag=0 enabled bright visible pos=(0,60) text=\"7\"\n",
        eng::DumpWidgetTree(root));
}

// A tap by path must go through real touch events, and must fail with a report where a person
// could not have done it.
TEST_F(WidgetTest, HelpersTapOnlyWhatAPersonCouldSeeAndPressBack) {
    Widget* root = loadSample("Sample_Popup");
    ASSERT_NE(nullptr, root);
    record(At<Widget>(root, "Main/Btn_Ok"));
    ASSERT_TRUE(eng::TapWidget(root, "Main/Btn_Ok"));
    EXPECT_EQ((std::vector<std::string>{"Btn_Ok:began", "Btn_Ok:ended"}), events);

    LogCapture log;
    // The report names the last widget that was found and the step that failed, which tells a
    // wrong parent from a wrong leaf.
    EXPECT_FALSE(eng::TapWidget(root, "Main/Btn_Nope"));
    EXPECT_TRUE(log.Contains("\"Main\" has no child \"Btn_Nope\""));
    // Here the path does lead to a widget, but the tap is refused because that widget is not on
    // view.
    EXPECT_FALSE(eng::TapWidget(root, "Main/Pnl_Hidden/Txt_Inside"));
    EXPECT_TRUE(log.Contains("is not shown"));

    std::vector<int> keys;
    eng::KeyListener* back = eng::KeyListener::create();
    back->onKeyReleased = [&keys](eng::KeyCode key, eng::Event*) {
        keys.push_back(static_cast<int>(key));
    };
    // Registered on the running scene, since a listener on a node outside it would hear nothing.
    eng::InputDispatcher::Instance().addListener(back, scene);
    eng::PressBackKey();
    // Exactly one release with code 8, so a press that reported twice would fail.
    EXPECT_EQ(std::vector<int>{8}, keys);
}

}  // namespace
