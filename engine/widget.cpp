/*
 * Implements the behaviour widgets share: shown state, cloning, frame lookup and the touch cycle.
 * The touch handlers update the highlight before they call the listener, and hooks let the widget
 * types add their own reaction. Clones are built top down, from a fresh instance through copied
 * properties to cloned children. The frame lookup is one replaceable function shared by all
 * widgets.
 */
#include "engine/widget.h"

#include "engine/input.h"
#include "engine/log.h"
#include "engine/scroll_view.h"
#include "engine/sprite_frame_cache.h"
#include "engine/widgets.h"

namespace eng {
namespace {

bool LookUpInFrameCache(const std::string& frameName, Size* size) {
    SpriteFrame* frame = SpriteFrameCache::Instance().getSpriteFrameByName(frameName);
    if (frame == nullptr) {
        return false;
    }
    *size = frame->getOriginalSize();
    return true;
}

// Holds the lookup in a function-local static, built on first use, and returns a reference so that
// setFrameLookup can assign through it.
Widget::FrameLookup& FrameLookupSlot() {
    static Widget::FrameLookup lookup = LookUpInFrameCache;
    return lookup;
}

}  // namespace

bool Widget::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

void Widget::setBright(bool bright) {
    if (bright_ == bright) {
        return;
    }
    bright_ = bright;
    onPressStateChanged();
}

bool Widget::isShownInTree() const {
    if (!enabled_ || !isVisible()) {
        return false;
    }
    // An ancestor can hide the widget too: a plain node by its visibility, a widget by its enabled
    // flag as well.
    for (const Node* p = getParent(); p != nullptr; p = p->getParent()) {
        if (!p->isVisible()) {
            return false;
        }
        const Widget* w = dynamic_cast<const Widget*>(p);
        if (w != nullptr && !w->enabled_) {
            return false;
        }
    }
    return true;
}

Widget* Widget::clone() const {
    Widget* copy = createCloneInstance();
    if (copy == nullptr) {
        return nullptr;
    }
    copy->copyProperties(this);
    copy->copyClonedChildren(this);
    return copy;
}

void Widget::copyProperties(const Widget* from) {
    setName(from->getName());
    setTag(from->getTag());
    setLocalZOrder(from->getLocalZOrder());
    setPosition(from->getPosition());
    setAnchorPoint(from->getAnchorPoint());
    setScaleX(from->getScaleX());
    setScaleY(from->getScaleY());
    setRotation(from->getRotation());
    setContentSize(from->getContentSize());
    setVisible(from->isVisible());
    setColor(from->getColor());
    setOpacity(from->getOpacity());
    // Assigned directly rather than through setBright, so no press-state hook runs on a
    // half-copied widget. The highlight keeps its default, so a clone starts unpressed.
    enabled_ = from->enabled_;
    bright_ = from->bright_;
    touchEnabled_ = from->touchEnabled_;
    animations_ = from->animations_;
}

void Widget::copyClonedChildren(const Widget* from) {
    // getChildren() is not const (it sorts); the source is not changed.
    for (Node* child : const_cast<Widget*>(from)->getChildren()) {
        const Widget* w = dynamic_cast<const Widget*>(child);
        // A plain node is passed over together with anything below it, widgets included.
        if (w == nullptr) {
            continue;
        }
        Widget* copy = w->clone();
        if (copy != nullptr) {
            addChild(copy, w->getLocalZOrder());
        }
    }
}

void Widget::setFrameLookup(FrameLookup lookup) {
    FrameLookupSlot() = lookup ? std::move(lookup) : FrameLookup(LookUpInFrameCache);
}

bool Widget::lookUpFrame(const std::string& frameName, Size* size) {
    const FrameLookup& lookup = FrameLookupSlot();
    // Returns before size is written, so callers that go on to use the size must check for an
    // empty name themselves.
    if (frameName.empty()) {
        return true;
    }
    Size found;
    if (!lookup(frameName, &found)) {
        Log("Widget: no sprite frame \"%s\"", frameName.c_str());
        return false;
    }
    if (size != nullptr) {
        *size = found;
    }
    return true;
}

void Widget::visit(NodeVisitor& visitor) {
    if (!enabled_) {
        return;
    }
    Node::visit(visitor);
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    if (!Node::hitTest(worldPoint)) {
        return false;
    }
    for (const Node* p = getParent(); p != nullptr; p = p->getParent()) {
        const Layout* panel = dynamic_cast<const Layout*>(p);
        // The qualified call tests only the panel's own rectangle. Going through Widget::hitTest
        // would walk the panel's ancestors again, which this loop already visits.
        if (panel != nullptr && panel->isClippingEnabled() && !panel->Node::hitTest(worldPoint)) {
            return false;
        }
    }
    return true;
}

void Widget::setHighlighted(bool on) {
    if (highlighted_ == on) {
        return;
    }
    highlighted_ = on;
    onPressStateChanged();
}

void Widget::fireTouchEvent(TouchEventType type) {
    if (touchListener_) {
        // A copy: the listener may replace itself or drop the widget's last
        // outside reference.
        TouchEventListener listener = touchListener_;
        listener(this, type);
    }
}

bool Widget::onTouchBegan(Touch* touch) {
    setHighlighted(true);
    // The type's hook runs before the listener, so a Slider has already followed the finger when
    // its listener hears began.
    onPressed(touch);
    fireTouchEvent(TouchEventType::kBegan);
    return true;
}

bool Widget::offerDragToScrollViews(Touch* touch) {
    // Walks outward, so the nearest enclosing view gets the first chance and the walk stops at the
    // one that accepts.
    for (Node* p = getParent(); p != nullptr; p = p->getParent()) {
        ScrollView* view = dynamic_cast<ScrollView*>(p);
        if (view != nullptr && view->takeOverDrag(touch)) {
            return true;
        }
    }
    return false;
}

void Widget::onTouchMoved(Touch* touch) {
    if (offerDragToScrollViews(touch)) {
        // The view took the touch; this widget has heard cancelled.
        return;
    }
    setHighlighted(hitTest(touch->getLocation()));
    onDragged(touch);
    fireTouchEvent(TouchEventType::kMoved);
}

void Widget::onTouchEnded(Touch* touch) {
    // Hiding or disabling the widget during a touch turns its end into cancelled, even with the
    // finger still inside.
    const bool inside = isShownInTree() && hitTest(touch->getLocation());
    setHighlighted(false);
    if (inside) {
        // The listener hears ended before the type acts: a CheckBox's touch listener still reads
        // the old selection here.
        fireTouchEvent(TouchEventType::kEnded);
        onReleasedInside(touch);
    } else {
        fireTouchEvent(TouchEventType::kCancelled);
    }
}

void Widget::onTouchCancelled(Touch*) {
    setHighlighted(false);
    fireTouchEvent(TouchEventType::kCancelled);
}

}  // namespace eng
