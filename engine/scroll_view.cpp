/*
 * Scrolls content by moving an inner container behind a clipping view, and stacks a list's items
 * inside that container. The child methods of a view are passed on to the container, so callers
 * see the content as the view's own children. The container's position runs from view size minus
 * content size up to 0 on each axis, and both placeInner() and clampAndNotify() hold it there, the
 * latter also reporting to the listener. A list keeps items_ and itemNodes_ in index order beside
 * the container's z-sorted children; removals reach them through onInnerChildRemoved(), and
 * refreshView() lays the items out again. Drags that began on another node can be adopted by the
 * view, and their ids are kept in adopted_.
 */
#include "engine/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/input.h"
#include "engine/log.h"

namespace eng {

// The moving content of a scroll view. It tells its view when a child leaves
// it, however the child was removed, so a list's items stay in step.
class ScrollInnerContainer : public Layout {
public:
    static ScrollInnerContainer* create(ScrollView* owner) {
        ScrollInnerContainer* c = CreateNode<ScrollInnerContainer>();
        if (c != nullptr) {
            c->owner_ = owner;
        }
        return c;
    }
    const char* getTypeName() const override { return "Layout"; }

    void removeChild(Node* child, bool cleanup = true) override {
        if (child == nullptr || child->getParent() != this) {
            return;
        }
        // The owner looks at the child after it left.
        child->retain();
        Layout::removeChild(child, cleanup);
        // Reported only if the child really has no parent now, so the owner never drops an item
        // that is still attached.
        if (owner_ != nullptr && child->getParent() == nullptr) {
            owner_->onInnerChildRemoved(child);
        }
        child->release();
    }

    ScrollView* owner_ = nullptr;

protected:
    // A clone of the container is a plain Layout, tied to no scroll view.
    Widget* createCloneInstance() const override { return Layout::create(); }
};

// ---- ScrollView ----

ScrollView* ScrollView::create() {
    return CreateNode<ScrollView>();
}

bool ScrollView::init() {
    Layout::init();
    setClippingEnabled(true);
    setTouchEnabled(true);
    inner_ = ScrollInnerContainer::create(this);
    if (inner_ == nullptr) {
        return false;
    }
    // The base version is named explicitly: this class's attachChild() would add the container to
    // itself.
    Node::attachChild(inner_, 0);
    return true;
}

ScrollView::~ScrollView() {
    if (inner_ != nullptr) {
        // The container may outlive this destructor; without the reset, a later child removal
        // would call into a destroyed view.
        inner_->owner_ = nullptr;
    }
}

Layout* ScrollView::getInnerContainer() const {
    return inner_;
}

void ScrollView::setContentSize(const Size& size) {
    // The size can be set before init() has made the container, and then there is no content to
    // reposition.
    if (inner_ == nullptr) {
        Layout::setContentSize(size);
        return;
    }
    // Measured before the resize because the distance depends on the current view height.
    const float fromTop = scrolledFromTop();
    Layout::setContentSize(size);
    placeInner(inner_->getContentSize(), fromTop);
}

const Size& ScrollView::getInnerContainerSize() const {
    return inner_->getContentSize();
}

Vec2 ScrollView::getInnerContainerPosition() const {
    return inner_->getPosition();
}

float ScrollView::scrolledFromTop() const {
    // With a view 100 high and content 300 high, position -200 gives 0 (the top is showing) and
    // position 0 gives 200 (the bottom is showing).
    return inner_->getPositionY() + inner_->getContentSize().height - getContentSize().height;
}

void ScrollView::setInnerContainerSize(const Size& wanted) {
    placeInner(wanted, scrolledFromTop());
}

void ScrollView::placeInner(const Size& wanted, float fromTop) {
    const Size& view = getContentSize();
    // Content is never smaller than the view, which keeps both lower limits below at or under 0
    // and so the clamping range valid.
    Size size(std::max(wanted.width, view.width), std::max(wanted.height, view.height));
    inner_->setContentSize(size);
    Vec2 pos = inner_->getPosition();
    if (isVertical()) {
        // How far the content's top is above the view's top stays the same.
        pos.y = fromTop + view.height - size.height;
    }
    // A size change is no scroll: clamped without events.
    const float minX = view.width - size.width;
    const float minY = view.height - size.height;
    pos.x = std::min(0.0f, std::max(minX, pos.x));
    pos.y = std::min(0.0f, std::max(minY, pos.y));
    inner_->setPosition(pos);
}

void ScrollView::setInnerContainerPosition(const Vec2& position) {
    clampAndNotify(position);
}

void ScrollView::jumpToTop() {
    Vec2 pos = inner_->getPosition();
    // The origin is at the bottom left, so the top of the content shows at the lowest allowed y.
    pos.y = getContentSize().height - inner_->getContentSize().height;
    clampAndNotify(pos);
}

void ScrollView::jumpToLeft() {
    Vec2 pos = inner_->getPosition();
    pos.x = 0.0f;
    clampAndNotify(pos);
}

void ScrollView::clampAndNotify(Vec2 wanted) {
    const Size& view = getContentSize();
    const Size& inner = inner_->getContentSize();
    const float minX = view.width - inner.width;
    const float minY = view.height - inner.height;
    // NaN stays where it is.
    if (!(wanted.x == wanted.x)) {
        wanted.x = inner_->getPositionX();
    }
    if (!(wanted.y == wanted.y)) {
        wanted.y = inner_->getPositionY();
    }
    wanted.x = std::min(0.0f, std::max(minX, wanted.x));
    wanted.y = std::min(0.0f, std::max(minY, wanted.y));
    const Vec2 old = inner_->getPosition();
    // Compared after clamping, so pushing further against an edge sends no event.
    if (wanted == old) {
        return;
    }
    inner_->setPosition(wanted);
    if (!listener_) {
        return;
    }
    // Kept alive while it reports; the listener may drop the view.
    retain();
    // A copy is called, so the listener may replace or clear listener_ while it runs.
    EventListener listener = listener_;
    listener(this, ScrollEventType::kScrolling);
    // Sent on arrival at the top and not while resting there. It uses the values computed before
    // the first call, so a listener that moves the content does not change this decision.
    if (isVertical() && wanted.y == minY && old.y != minY) {
        listener(this, ScrollEventType::kScrollToTop);
    }
    release();
}

void ScrollView::scrollBy(float delta) {
    Vec2 pos = inner_->getPosition();
    if (isVertical()) {
        pos.y += delta;
    } else {
        pos.x += delta;
    }
    clampAndNotify(pos);
}

float ScrollView::axisDelta(const Vec2& fromWorld, const Vec2& toWorld) const {
    // Both points are converted first, so the result is in the view's own points: on a view drawn
    // at scale 2, a finger movement of 20 scrolls by 10.
    Vec2 d = convertToNodeSpace(toWorld) - convertToNodeSpace(fromWorld);
    return isVertical() ? d.y : d.x;
}

// ---- Children ----

void ScrollView::attachChild(Node* child, int localZOrder) {
    inner_->addChild(child, localZOrder);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    // The container itself cannot be removed this way; the methods here use inner_ without a null
    // check.
    if (child == nullptr || child == inner_) {
        return;
    }
    inner_->removeChild(child, cleanup);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    inner_->removeAllChildrenWithCleanup(cleanup);
}

Node* ScrollView::getChildByTag(int tag) {
    return inner_->getChildByTag(tag);
}

Node* ScrollView::getChildByName(const std::string& name) {
    return inner_->getChildByName(name);
}

const std::vector<Node*>& ScrollView::getChildren() {
    return inner_->getChildren();
}

size_t ScrollView::getChildrenCount() const {
    return inner_->getChildrenCount();
}

void ScrollView::copyProperties(const Widget* from) {
    Layout::copyProperties(from);
    const ScrollView* v = static_cast<const ScrollView*>(from);
    direction_ = v->direction_;
    setInnerContainerSize(v->getInnerContainerSize());
}

void ScrollView::copyClonedChildren(const Widget* from) {
    Layout::copyClonedChildren(from);
    const ScrollView* v = static_cast<const ScrollView*>(from);
    // Set directly, so the clone takes over the scroll position without sending events.
    inner_->setPosition(v->getInnerContainerPosition());
}

// ---- Touch ----

bool ScrollView::isAdopted(int touchId) const {
    return std::find(adopted_.begin(), adopted_.end(), touchId) != adopted_.end();
}

void ScrollView::dropAdopted(int touchId) {
    adopted_.erase(std::remove(adopted_.begin(), adopted_.end(), touchId), adopted_.end());
}

bool ScrollView::takeOverDrag(Touch* touch) {
    if (!isTouchEnabled() || !isShownInTree() || isAdopted(touch->getId())) {
        return false;
    }
    // Measured from where the touch began, so many small moves add up to the threshold. Movement
    // across the scroll axis does not count.
    const float along = axisDelta(touch->getStartLocation(), touch->getLocation());
    // Written as a negated comparison so that a NaN distance is refused too.
    if (!(std::fabs(along) > kDragThreshold)) {
        return false;
    }
    // Listed before the transfer and taken off again if the dispatcher refuses it, so a failed
    // takeover leaves no id behind.
    adopted_.push_back(touch->getId());
    if (!InputDispatcher::Instance().transferTouch(touch->getId(), this)) {
        dropAdopted(touch->getId());
        return false;
    }
    // Catches up the whole distance since the touch began, including the part spent reaching the
    // threshold; later moves add only their own step.
    scrollBy(along);
    return true;
}

bool ScrollView::onTouchBegan(Touch* touch) {
    // A fresh touch with a recycled id is direct, not adopted.
    dropAdopted(touch->getId());
    return Layout::onTouchBegan(touch);
}

void ScrollView::onDragged(Touch* touch) {
    scrollBy(axisDelta(touch->getPreviousLocation(), touch->getLocation()));
}

void ScrollView::onTouchMoved(Touch* touch) {
    if (isAdopted(touch->getId())) {
        // An enclosing view may still take the drag along its own axis.
        if (offerDragToScrollViews(touch)) {
            // The touch now belongs to the enclosing view, so its id must not stay in the list
            // here.
            dropAdopted(touch->getId());
            return;
        }
        scrollBy(axisDelta(touch->getPreviousLocation(), touch->getLocation()));
        return;
    }
    Layout::onTouchMoved(touch);
}

void ScrollView::onTouchEnded(Touch* touch) {
    if (isAdopted(touch->getId())) {
        // An adopted touch ends here without reaching Layout's handling, just as its moves did.
        dropAdopted(touch->getId());
        return;
    }
    Layout::onTouchEnded(touch);
}

void ScrollView::onTouchCancelled(Touch* touch) {
    if (isAdopted(touch->getId())) {
        dropAdopted(touch->getId());
        return;
    }
    Layout::onTouchCancelled(touch);
}

// ---- ListView ----

ListView* ListView::create() {
    return CreateNode<ListView>();
}

void ListView::attachChild(Node* child, int localZOrder) {
    // The cast gives null for a null child as well, so both cases end in the log line below.
    Widget* item = dynamic_cast<Widget*>(child);
    if (item == nullptr) {
        Log("ListView: only widgets can be items (%s)",
            child == nullptr ? "null" : child->getName().c_str());
        return;
    }
    // Must come before the insertion, because insertItem() takes the z-order from the item itself.
    item->setLocalZOrder(localZOrder);
    pushBackItem(item);
}

void ListView::pushBackItem(Widget* item) {
    insertItem(item, static_cast<long>(items_.size()));
}

void ListView::insertItem(Widget* item, long index) {
    if (item == nullptr) {
        Log("ListView: insert of a null item");
        return;
    }
    if (item->getParent() != nullptr) {
        Log("ListView: the item already has a parent (%s)", item->getName().c_str());
        return;
    }
    const long size = static_cast<long>(items_.size());
    // Out-of-range indexes are pulled to the nearest end: with three items, -1 inserts at 0 and 9
    // appends at 3.
    index = std::max(0L, std::min(size, index));
    inner_->addChild(item, item->getLocalZOrder());
    // If the container did not take the item, neither list may record it.
    if (item->getParent() != inner_) {
        return;
    }
    items_.insert(items_.begin() + index, item);
    // Both lists hold the same item at the same index. This one holds Node pointers, so a removed
    // child can be looked up without a cast.
    itemNodes_.insert(itemNodes_.begin() + index, item);
    refreshView();
}

void ListView::removeItem(long index) {
    Widget* item = getItem(index);
    if (item != nullptr) {
        // Nothing is erased here: the container reports the removal to onInnerChildRemoved(),
        // which updates both lists and the layout.
        inner_->removeChild(item, true);
    }
}

void ListView::removeAllItems() {
    // Holds back the layout after each removal; one refreshView() at the end does for all.
    bulk_ = true;
    // Iterates over a copy because each removal erases from items_. The extra references keep
    // later items valid even if removing an earlier one releases them.
    std::vector<Widget*> items = items_;
    for (Widget* item : items) {
        item->retain();
    }
    for (Widget* item : items) {
        inner_->removeChild(item, true);
        item->release();
    }
    bulk_ = false;
    refreshView();
}

void ListView::onInnerChildRemoved(Node* child) {
    auto it = std::find(itemNodes_.begin(), itemNodes_.end(), child);
    // Children of the container that are not list items leave without affecting the list.
    if (it == itemNodes_.end()) {
        return;
    }
    size_t i = static_cast<size_t>(it - itemNodes_.begin());
    itemNodes_.erase(it);
    items_.erase(items_.begin() + static_cast<long>(i));
    if (!bulk_) {
        refreshView();
    }
}

Widget* ListView::getItem(long index) const {
    if (index < 0 || index >= static_cast<long>(items_.size())) {
        return nullptr;
    }
    return items_[static_cast<size_t>(index)];
}

long ListView::getIndex(const Widget* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<long>(it - items_.begin());
}

void ListView::setItemMargin(float margin) {
    margin_ = margin;
    refreshView();
}

void ListView::setContentSize(const Size& size) {
    ScrollView::setContentSize(size);
    if (inner_ != nullptr) {
        refreshView();
    }
}

// Adds up the items' extents, sizes the container to the total, then moves each item to its slot.
// It has to run again after a change to the items, the margin or the view size.
void ListView::refreshView() {
    const Size& view = getContentSize();
    const size_t n = items_.size();
    float total = 0.0f;
    for (Widget* item : items_) {
        Rect box = item->getBoundingBox();
        total += isVertical() ? box.size.height : box.size.width;
    }
    if (n > 1) {
        // Margins go between items only: three items of 50 with margin 10 give 150 + 20 = 170.
        total += margin_ * static_cast<float>(n - 1);
    }
    if (isVertical()) {
        setInnerContainerSize(Size(view.width, total));
        // Read back rather than taken from total, since the container may have been enlarged to
        // fill the view. With a total of 170 in a view 200 high, the item tops land at 200, 140
        // and 80, so a short list hangs from the top.
        float top = inner_->getContentSize().height;
        for (Widget* item : items_) {
            Rect box = item->getBoundingBox();
            // Shifts the item by the gap between its bounding box and its slot, which works for
            // any anchor point or scale. An item at y 25 whose box top is 50 moves to 175 when top
            // is 200.
            item->setPosition(item->getPositionX() - box.getMinX(),
                              item->getPositionY() + (top - box.getMaxY()));
            top -= box.size.height + margin_;
        }
    } else {
        setInnerContainerSize(Size(total, view.height));
        const float innerTop = inner_->getContentSize().height;
        float left = 0.0f;
        for (Widget* item : items_) {
            Rect box = item->getBoundingBox();
            // Items run from the left edge with their tops level at the container's top.
            item->setPosition(item->getPositionX() + (left - box.getMinX()),
                              item->getPositionY() + (innerTop - box.getMaxY()));
            left += box.size.width + margin_;
        }
    }
}

void ListView::copyProperties(const Widget* from) {
    ScrollView::copyProperties(from);
    margin_ = static_cast<const ListView*>(from)->margin_;
}

void ListView::copyClonedChildren(const Widget* from) {
    const ListView* list = static_cast<const ListView*>(from);
    // Clones in index order, so the copy's list order does not depend on the items' z-order.
    for (Widget* item : list->items_) {
        Widget* copy = item->clone();
        if (copy != nullptr) {
            pushBackItem(copy);
        }
    }
    // Comes last because each pushBackItem() lays the list out again and may move the container.
    inner_->setPosition(list->getInnerContainerPosition());
}

}  // namespace eng
