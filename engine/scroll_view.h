#pragma once
// Scroll views and list views. A scroll view is a clipping panel whose
// children live in an inner container that moves inside it: its
// addChild/removeChild/getChildren/getChildByName/getChildByTag go to the
// inner container, and a child's getParent() is that container.
//
// Positions: the inner container is at least as large as the view and sits
// with its bottom left corner at getInnerContainerPosition() in the view's
// space. Vertical: y runs from (view height - inner height), the top of the
// content shown, up to 0, its bottom shown. Horizontal: x runs from 0, the
// left end shown, down to (view width - inner width).
//
// Scrolling follows the finger along the view's axis, clamped to that range,
// and stops when the finger lifts (no inertia, no bounce). A drag that starts
// on a touch-enabled child (a row, a button) is taken over by the nearest
// enclosing view once the finger is more than kDragThreshold away from where
// it went down along that view's axis: the child hears cancelled, and the
// content moves by the whole distance from the touch's start. Every move of
// the content, by drag or by code, sends kScrolling; a move that brings a
// vertical view's content to its top also sends kScrollToTop.
#include <functional>
#include <vector>

#include "engine/widgets.h"

namespace eng {

class ScrollInnerContainer;

enum class ScrollEventType { kScrolling, kScrollToTop };

class ScrollView : public Layout {
public:
    enum class Direction { kVertical, kHorizontal };
    using EventListener = std::function<void(Widget* sender, ScrollEventType type)>;
    static constexpr float kDragThreshold = 10.0f;

    static ScrollView* create();
    bool init() override;
    ~ScrollView() override;
    const char* getTypeName() const override { return "ScrollView"; }

    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }
    bool isVertical() const { return direction_ == Direction::kVertical; }

    // The view's own size; the inner container grows to at least this.
    void setContentSize(const Size& size) override;

    Layout* getInnerContainer() const;
    // At least the view size in both directions. A vertical view keeps how
    // far its content is scrolled from the top; a horizontal one its x.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    Vec2 getInnerContainerPosition() const;
    // Clamped into the scroll range.
    void setInnerContainerPosition(const Vec2& position);
    void jumpToTop();
    void jumpToLeft();

    void addEventListener(EventListener listener) { listener_ = std::move(listener); }

    // ---- Children go to the inner container ----
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    Node* getChildByTag(int tag) override;
    Node* getChildByName(const std::string& name) override;
    const std::vector<Node*>& getChildren() override;
    size_t getChildrenCount() const override;

    // ---- Touch ----
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    // Called by a descendant widget that holds a touch which moved: takes
    // the touch over when the drag along this view's axis is long enough.
    bool takeOverDrag(Touch* touch);

protected:
    friend class ScrollInnerContainer;
    Widget* createCloneInstance() const override { return ScrollView::create(); }
    void copyProperties(const Widget* from) override;
    void copyClonedChildren(const Widget* from) override;
    void attachChild(Node* child, int localZOrder) override;
    void onDragged(Touch* touch) override;
    // A child left the inner container.
    virtual void onInnerChildRemoved(Node*) {}

    // Moves the content along the axis by `delta` points (clamped), sending
    // the scroll events when it moved.
    void scrollBy(float delta);
    void clampAndNotify(Vec2 wanted);
    float axisDelta(const Vec2& fromWorld, const Vec2& toWorld) const;
    // How far the content's top is above the view's top.
    float scrolledFromTop() const;
    void placeInner(const Size& wanted, float fromTop);

    ScrollInnerContainer* inner_ = nullptr;

private:
    bool isAdopted(int touchId) const;
    void dropAdopted(int touchId);

    Direction direction_ = Direction::kVertical;
    EventListener listener_;
    // Touches taken over from children: their events are drags only.
    std::vector<int> adopted_;
};

// A scroll view whose items are laid out one after another along its axis,
// `item margin` points apart (negative margins overlap): a vertical list
// from the top down, items' left edges at the left; a horizontal list from
// the left, items' top edges at the top. The inner container is sized to
// the items. Items are laid out again on every change of the list; call
// refreshView() after changing an item's size.
class ListView : public ScrollView {
public:
    static ListView* create();
    const char* getTypeName() const override { return "ListView"; }

    void pushBackItem(Widget* item);
    // index is clamped to 0..size.
    void insertItem(Widget* item, long index);
    // Removes with cleanup; out of range does nothing.
    void removeItem(long index);
    void removeAllItems();
    // Null when out of range.
    Widget* getItem(long index) const;
    const std::vector<Widget*>& getItems() const { return items_; }
    // -1 when not an item of this list.
    long getIndex(const Widget* item) const;
    // Items in item order.
    const std::vector<Node*>& getChildren() override { return itemNodes_; }
    size_t getChildrenCount() const override { return itemNodes_.size(); }

    void setItemMargin(float margin);
    float getItemMargin() const { return margin_; }
    void refreshView();

    void setContentSize(const Size& size) override;

protected:
    Widget* createCloneInstance() const override { return ListView::create(); }
    void copyProperties(const Widget* from) override;
    void copyClonedChildren(const Widget* from) override;
    // addChild() on a list adds an item at the end.
    void attachChild(Node* child, int localZOrder) override;
    void onInnerChildRemoved(Node* child) override;

private:
    std::vector<Widget*> items_;
    std::vector<Node*> itemNodes_;
    float margin_ = 0.0f;
    bool bulk_ = false;
};

}  // namespace eng
