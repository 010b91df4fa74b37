// Scroll views and list views: positions, scroll events, dragging (also from
// a row that is a button), and list layout.
#include <gtest/gtest.h>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/widget_test_aids.h"
#include "widget_fixture.h"

namespace {

using eng::Button;
using eng::InputDispatcher;
using eng::ListView;
using eng::ScrollEventType;
using eng::ScrollView;
using eng::Size;
using eng::TouchPoint;
using eng::Vec2;
using eng::Widget;
using engtest::WidgetTest;

// Checks how scroll and list views place their content and how a drag is shared between a view and
// the widgets inside it. Most tests build a view with the helpers of ScrollTest, add it to the
// scene when touches are involved, then feed it positions or simulated fingers through the one
// shared dispatcher. Two logs tell what happened: `scrolls` for the views and `events` for the
// buttons. Both grow through a test, so they are cleared between phases, and a comparison covers
// what came since the last clear.
InputDispatcher& input() {
    return InputDispatcher::Instance();
}

class ScrollTest : public WidgetTest {
protected:
    // Builds a view at (100, 100) that is not in the scene yet. Position and clamping tests can
    // use it as it is; a test that sends touches has to add it to the scene first.
    ScrollView* view(ScrollView::Direction dir, const Size& size, const Size& inner) {
        ScrollView* v = ScrollView::create();
        v->setName("view");
        v->setDirection(dir);
        v->setContentSize(size);
        v->setInnerContainerSize(inner);
        v->setPosition(100, 100);
        // The listener goes on last, so nothing the set-up calls might report can end up in
        // `scrolls`.
        listen(v);
        return v;
    }
    void listen(ScrollView* v) {
        // Any event other than kScrolling is logged as "top". Entries carry no view name, so when
        // a test has two views, the log has to be compared before the second one moves.
        v->addEventListener([this](Widget*, ScrollEventType t) {
            scrolls.push_back(t == ScrollEventType::kScrolling ? "scrolling" : "top");
        });
    }
    // A vertical list at (100, 100), 300 x 400, of `rows` buttons 300 x 100
    // named Row_<i>.
    ListView* rowList(int rows, float margin = 0.0f) {
        ListView* list = ListView::create();
        list->setName("list");
        list->setContentSize(Size(300, 400));
        list->setPosition(100, 100);
        list->setItemMargin(margin);
        for (int i = 0; i < rows; ++i) {
            // The position (0, 0) is a placeholder, because the list places its items itself.
            // Making the row with button() also logs its touches in `events`.
            Button* row = button("Row_" + std::to_string(i), Vec2(0, 0), Size(300, 100));
            list->pushBackItem(row);
        }
        listen(list);
        return list;
    }
    std::vector<std::string> scrolls;
};

// The inner container's position is relative to the view, and y grows upwards. With a view 200
// high and content 600 high, y runs from 200 - 600 = -400 (top showing) to 0 (bottom showing).
TEST_F(ScrollTest, InnerContainerPositionsAreClampedAndReportScrolling) {
    ScrollView* v = view(ScrollView::Direction::kVertical, Size(300, 200), Size(300, 600));
    // The top of the content shows first.
    EXPECT_EQ(Vec2(0, -400), v->getInnerContainerPosition());

    // Moves from -400 to -100, the first event. The next call asks for (30, 50) and ends at (0,
    // 0): y stops at its upper limit and x stays put in a vertical view. That is still a move,
    // hence the second event.
    v->setInnerContainerPosition(Vec2(0, -100));
    v->setInnerContainerPosition(Vec2(30, 50));  // clamped to the bottom end
    EXPECT_EQ(Vec2(0, 0), v->getInnerContainerPosition());
    v->setInnerContainerPosition(Vec2(0, 0));  // no move, no event
    EXPECT_EQ((std::vector<std::string>{"scrolling", "scrolling"}), scrolls);

    scrolls.clear();
    v->jumpToTop();
    EXPECT_EQ(Vec2(0, -400), v->getInnerContainerPosition());
    // Already at the top, so this call must add nothing: the two entries below are the total for
    // both jumps.
    v->jumpToTop();
    EXPECT_EQ((std::vector<std::string>{"scrolling", "top"}), scrolls);

    // Resizing keeps how far the content is scrolled from the top, silently.
    scrolls.clear();
    v->setInnerContainerPosition(Vec2(0, -300));  // 100 from the top
    // The top position becomes 200 - 800 = -600, and keeping the distance of 100 gives -500.
    v->setInnerContainerSize(Size(300, 800));
    EXPECT_EQ(Vec2(0, -500), v->getInnerContainerPosition());
    // Growing the view shifts the top position to 300 - 800 = -500, so 100 from the top is now
    // -400.
    v->setContentSize(Size(300, 300));
    EXPECT_EQ(Vec2(0, -400), v->getInnerContainerPosition());
    // Never smaller than the view.
    v->setInnerContainerSize(Size(10, 10));
    EXPECT_EQ(Size(300, 300), v->getInnerContainerSize());
    // Content as large as the view leaves no range to scroll, so the earlier distance of 100 from
    // the top is dropped.
    EXPECT_EQ(Vec2(0, 0), v->getInnerContainerPosition());
    // The single entry comes from the explicit move to -300; the three resizes added none.
    EXPECT_EQ((std::vector<std::string>{"scrolling"}), scrolls);

    ScrollView* h = view(ScrollView::Direction::kHorizontal, Size(400, 100), Size(1000, 100));
    EXPECT_EQ(Vec2(0, 0), h->getInnerContainerPosition());
    // The lowest x is 400 - 1000 = -600, so -700 stops there, and the y of 30 is ignored in a
    // horizontal view.
    h->setInnerContainerPosition(Vec2(-700, 30));
    EXPECT_EQ(Vec2(-600, 0), h->getInnerContainerPosition());
    h->jumpToLeft();
    EXPECT_EQ(Vec2(0, 0), h->getInnerContainerPosition());
}

TEST_F(ScrollTest, DraggingTheViewMovesTheContentWithTheFinger) {
    ScrollView* v = view(ScrollView::Direction::kVertical, Size(300, 200), Size(300, 600));
    scene->addChild(v);
    // Five steps of 20 give five events and the full 100 of travel: a drag that starts on the view
    // itself loses nothing to a threshold.
    input().swipe(Vec2(250, 150), Vec2(250, 250), 5);  // up 100
    EXPECT_EQ(Vec2(0, -300), v->getInnerContainerPosition());
    EXPECT_EQ(5u, scrolls.size());

    // Down past the top: stops there, and says so once.
    scrolls.clear();
    // Steps of 50 take y from -300 to -350 and -400, and the last two steps find no room. That
    // makes two scrolling entries and one top entry. The finger ends at y 50, below the view's
    // lower edge at 100, and the view keeps following it.
    input().swipe(Vec2(250, 250), Vec2(250, 50), 4);
    EXPECT_EQ(Vec2(0, -400), v->getInnerContainerPosition());
    EXPECT_EQ((std::vector<std::string>{"scrolling", "scrolling", "top"}), scrolls);

    // Sideways finger motion does not move a vertical view.
    input().swipe(Vec2(250, 150), Vec2(350, 150), 4);
    EXPECT_EQ(Vec2(0, -400), v->getInnerContainerPosition());

    ScrollView* h = view(ScrollView::Direction::kHorizontal, Size(400, 100), Size(1000, 100));
    h->setPosition(100, 500);
    scene->addChild(h);
    // The finger also drifts up by 10, which must not show in the position: only the 150 to the
    // left counts.
    input().swipe(Vec2(400, 550), Vec2(250, 560), 3);
    EXPECT_EQ(Vec2(-150, 0), h->getInnerContainerPosition());
}

// Follows one touch as it passes from a row to the list. The row owns the touch at first and hears
// its moves; once the finger has gone far enough along the scroll direction, the list becomes the
// owner and the row hears a cancel, so a scroll never counts as a tap on the row.
TEST_F(ScrollTest, ADragThatStartsOnARowScrollsTheListAndCancelsTheRow) {
    ListView* list = rowList(6);  // inner 600 high, 200 to scroll
    scene->addChild(list);
    ASSERT_EQ(Vec2(0, -200), list->getInnerContainerPosition());
    // Row_0 covers y 400 to 500 on the screen, Row_1 300 to 400.
    input().touchesBegan({TouchPoint{0, Vec2(250, 350)}});
    EXPECT_EQ(list->getItem(1), input().getTouchOwner(0));
    input().touchesMoved({TouchPoint{0, Vec2(250, 358)}});  // within the threshold
    EXPECT_EQ(list->getItem(1), input().getTouchOwner(0));
    EXPECT_EQ(Vec2(0, -200), list->getInnerContainerPosition());
    input().touchesMoved({TouchPoint{0, Vec2(250, 380)}});
    EXPECT_EQ(list, input().getTouchOwner(0));
    // Measured from the start of the touch at y 350, not from the point where the threshold was
    // passed: 380 - 350 = 30, and -200 + 30 = -170.
    EXPECT_EQ(Vec2(0, -170), list->getInnerContainerPosition());  // the whole 30
    input().touchesMoved({TouchPoint{0, Vec2(250, 450)}});
    input().touchesEnded({TouchPoint{0, Vec2(250, 450)}});
    EXPECT_EQ(Vec2(0, -100), list->getInnerContainerPosition());
    // The one moved entry is the step of 8. The step to 380 reaches the row as a cancel, and later
    // steps go to the list alone.
    EXPECT_EQ((std::vector<std::string>{"Row_1:began", "Row_1:moved", "Row_1:cancelled"}), events);
    EXPECT_FALSE(static_cast<Button*>(list->getItem(1))->isHighlighted());

    // A tap with a little jitter is still a tap on the row (Row_1 is now at
    // 400 to 500).
    events.clear();
    input().touchesBegan({TouchPoint{0, Vec2(250, 450)}});
    input().touchesMoved({TouchPoint{0, Vec2(254, 445)}});
    input().touchesEnded({TouchPoint{0, Vec2(254, 445)}});
    EXPECT_EQ((std::vector<std::string>{"Row_1:began", "Row_1:moved", "Row_1:ended"}), events);

    // Sideways finger motion stays with the row of a vertical list.
    events.clear();
    // Two steps of 20 across the list, the first already larger than the 8 that stayed within the
    // threshold above. Distance alone is therefore not enough; it has to lie along the list's
    // direction.
    input().swipe(Vec2(250, 450), Vec2(290, 450), 2);
    EXPECT_EQ(
        (std::vector<std::string>{"Row_1:began", "Row_1:moved", "Row_1:moved", "Row_1:ended"}),
        events);
}

// Nests a horizontal list in a vertical one, so a touch on a cell has two views that could take
// it. The direction of the drag decides which one does.
TEST_F(ScrollTest, TheNearestViewScrollingAlongTheDragTakesIt) {
    ListView* outer = rowList(5);  // vertical, 100 to scroll
    ListView* strip = ListView::create();
    strip->setName("strip");
    strip->setDirection(ScrollView::Direction::kHorizontal);
    strip->setContentSize(Size(300, 100));
    for (int i = 0; i < 6; ++i) {
        strip->pushBackItem(button("Cell_" + std::to_string(i), Vec2(0, 0), Size(100, 100)));
    }
    outer->insertItem(strip, 0);  // the top row, screen y 400 to 500
    scene->addChild(outer);
    // Read after the insertion, which makes the content 600 high and moves the start from -100 to
    // -200.
    const Vec2 outerStart = outer->getInnerContainerPosition();

    // The strip has 600 of cells in a width of 300, so there is room for the full 100. Afterwards
    // Cell_1 lies where Cell_0 was, which is why the next swipe starts at the same point.
    input().swipe(Vec2(150, 450), Vec2(50, 450), 4);  // left on Cell_0
    EXPECT_EQ(Vec2(-100, 0), strip->getInnerContainerPosition());
    EXPECT_EQ(outerStart, outer->getInnerContainerPosition());

    input().swipe(Vec2(150, 450), Vec2(150, 500), 2);  // up on Cell_1
    EXPECT_EQ(Vec2(-100, 0), strip->getInnerContainerPosition());
    EXPECT_EQ(outerStart + Vec2(0, 50), outer->getInnerContainerPosition());
    // No cell hears a moved event: the first step of 25 is already past the threshold, so the view
    // takes the touch at once.
    EXPECT_EQ((std::vector<std::string>{"Cell_0:began", "Cell_0:cancelled", "Cell_1:began",
                                        "Cell_1:cancelled"}),
              events);
}

TEST_F(ScrollTest, RowsScrolledOutOfTheViewCannotBeTouched) {
    ListView* list = rowList(4);
    list->setContentSize(Size(300, 200));
    list->setPosition(100, 300);
    scene->addChild(list);
    // Row_2 hangs below the view, at screen y 200 to 300.
    input().tap(Vec2(250, 250));
    EXPECT_TRUE(events.empty());

    // The drag of 200 uses the whole range, from 200 - 400 = -200 to 0. It has to succeed for the
    // tap below to mean anything.
    ASSERT_TRUE(eng::DragList(scene, "list", 200));
    EXPECT_EQ(Vec2(0, 0), list->getInnerContainerPosition());
    // Drops whatever the drag itself left in the log, since it may have begun on a row.
    events.clear();
    input().tap(Vec2(250, 450));  // Row_2 now shows at 400 to 500
    EXPECT_EQ((std::vector<std::string>{"Row_2:began", "Row_2:ended"}), events);
}

TEST_F(ScrollTest, ListLaysItemsOutWithTheMarginInBothDirections) {
    struct Case {
        ScrollView::Direction dir;
        float margin;
    };
    const Case cases[] = {
        {ScrollView::Direction::kVertical, 10},
        {ScrollView::Direction::kVertical, -10},
        {ScrollView::Direction::kHorizontal, 5},
        {ScrollView::Direction::kHorizontal, -10},
    };
    for (const Case& c : cases) {
        const bool vertical = c.dir == ScrollView::Direction::kVertical;
        SCOPED_TRACE(std::string(vertical ? "vertical " : "horizontal ") +
                     std::to_string(c.margin));
        ListView* list = ListView::create();
        list->setDirection(c.dir);
        list->setContentSize(vertical ? Size(300, 400) : Size(300, 100));
        // A negative margin makes neighbours overlap by that amount.
        list->setItemMargin(c.margin);
        // Three sizes and anchors: the list places bounding boxes.
        eng::Layout* a = eng::Layout::create();  // anchor (0, 0)
        a->setContentSize(Size(100, 50));
        eng::ImageView* b = eng::ImageView::create();  // anchor (0.5, 0.5)
        b->setContentSize(Size(80, 30));
        eng::Text* t = eng::Text::create();
        t->setContentSize(Size(60, 40));
        t->setAnchorPoint(Vec2(1, 1));
        list->pushBackItem(a);
        list->pushBackItem(b);
        list->pushBackItem(t);
        const float m = c.margin;
        if (vertical) {
            EXPECT_EQ(Size(300, 400), list->getInnerContainerSize());
            EXPECT_EQ(Vec2(0, 350), a->getPosition());
            // The position is that of the anchor, here the centre. With a margin of 10 the top
            // edge is at 400 - 50 - 10 = 340, and half the height of 30 below it is 325.
            EXPECT_EQ(Vec2(40, 400 - 50 - m - 15), b->getPosition());
            EXPECT_EQ(Vec2(60, 400 - 50 - m - 30 - m), t->getPosition());
        } else {
            EXPECT_EQ(Size(300, 100), list->getInnerContainerSize());
            EXPECT_EQ(Vec2(0, 50), a->getPosition());
            EXPECT_EQ(Vec2(100 + m + 40, 85), b->getPosition());
            // Anchored at its top right corner, so x includes the item's own width: with a margin
            // of 5 it is 100 + 5 + 80 + 5 + 60 = 250.
            EXPECT_EQ(Vec2(100 + m + 80 + m + 60, 100), t->getPosition());
        }
        // More items than fit: the inner container grows to hold them.
        for (int i = 0; i < 5; ++i) {
            eng::Layout* more = eng::Layout::create();
            more->setContentSize(Size(100, 100));
            list->pushBackItem(more);
        }
        // Eight items have seven gaps, with no margin before the first or after the last.
        // Vertically with a margin of 10 this is 620 + 70 = 690.
        const float total = vertical ? 50 + 30 + 40 + 500 + 7 * m : 100 + 80 + 60 + 500 + 7 * m;
        EXPECT_FLOAT_EQ(total, vertical ? list->getInnerContainerSize().height
                                        : list->getInnerContainerSize().width);
        // Still showing the start of the list.
        EXPECT_EQ(vertical ? Vec2(0, 400 - total) : Vec2(0, 0), list->getInnerContainerPosition());
        if (vertical) {
            // Item positions are measured from the bottom of the inner container, so growth moves
            // the first item up: from 350 to 690 - 50 = 640 in the same case.
            EXPECT_EQ(Vec2(0, total - 50), a->getPosition());
        }
    }
}

TEST_F(ScrollTest, ListItemsCanBeInsertedRemovedAndFound) {
    ListView* list = rowList(0);
    auto names = [list] {
        std::string s;
        for (Widget* w : list->getItems()) {
            s += w->getName() + " ";
        }
        return s;
    };
    auto item = [](const std::string& name) {
        eng::Layout* l = eng::Layout::create();
        l->setName(name);
        l->setContentSize(Size(300, 100));
        return l;
    };
    list->pushBackItem(item("a"));
    list->pushBackItem(item("b"));
    list->insertItem(item("c"), 1);
    // An index below zero inserts at the front and one past the end appends. Looking up an item is
    // stricter: getItem() returns null for both.
    list->insertItem(item("d"), -5);
    list->insertItem(item("e"), 99);
    EXPECT_EQ("d a c b e ", names());
    EXPECT_EQ(Vec2(0, 300), list->getItem(1)->getPosition());  // a, second from the top
    EXPECT_EQ(nullptr, list->getItem(-1));
    EXPECT_EQ(nullptr, list->getItem(5));
    EXPECT_EQ(2, list->getIndex(static_cast<Widget*>(list->getChildByName("c"))));
    EXPECT_EQ(-1, list->getIndex(nullptr));
    // The list's children are its items. The inner container is their real parent but is not
    // counted among them.
    ASSERT_EQ(5u, list->getChildrenCount());
    EXPECT_EQ(list->getItem(3), list->getChildren()[3]);
    EXPECT_EQ(list->getInnerContainer(), list->getItem(0)->getParent());

    list->removeItem(0);
    EXPECT_EQ("a c b e ", names());
    EXPECT_EQ(Vec2(0, 300), list->getItem(0)->getPosition());
    // However an item leaves, the list forgets it and closes the gap.
    list->getItem(1)->removeFromParent();
    list->removeChild(list->getChildByName("e"));
    EXPECT_EQ("a b ", names());
    // Two rows fill 200 of the 400, and the inner container does not shrink below the view, so the
    // second row lies at 400 - 200 = 200.
    EXPECT_EQ(Vec2(0, 200), list->getItem(1)->getPosition());

    {
        eng::LogCapture log;
        // Both calls are refused with a log message and leave the items as they were, which the
        // names "a b f " confirm further down.
        list->pushBackItem(list->getItem(0));  // already has a parent
        list->addChild(eng::Node::create());   // not a widget
        EXPECT_TRUE(log.Contains("already has a parent"));
        EXPECT_TRUE(log.Contains("only widgets"));
    }
    list->addChild(item("f"));  // addChild appends an item
    EXPECT_EQ("a b f ", names());
    list->removeAllItems();
    EXPECT_EQ("", names());
    EXPECT_EQ(0u, list->getChildrenCount());
    EXPECT_EQ(Size(300, 400), list->getInnerContainerSize());
}

}  // namespace
