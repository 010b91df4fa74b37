#pragma once
// The base of every UI widget: a node with an enabled state (a disabled tree
// is neither drawn nor touchable), a bright state (dimmed widgets still take
// touches; handlers read isBright() and decide), touch enabling, one touch
// listener, and clone().
//
// Touch: a touch-enabled widget of a shown tree is a touch target (input.h).
// It claims every touch that lands on it, which swallows the touch: nothing
// under it, and no touch listener of the scene, sees it. Its listener hears
// began, moved, and then ended when the finger is lifted on the widget, or
// cancelled when it is lifted elsewhere or the touch was taken away. Inside a
// scroll view, a drag that starts on a widget is taken over by the view once
// it moves far enough along the view's axis, and the widget hears cancelled
// (scroll_view.h).
#include <functional>
#include <memory>
#include <string>

#include "engine/node.h"

namespace eng {

class Touch;
struct LayoutAnimationSet;

enum class TouchEventType { kBegan, kMoved, kEnded, kCancelled };

class Widget : public Node {
public:
    using TouchEventListener = std::function<void(Widget* sender, TouchEventType type)>;
    // Finds a sprite frame by name and gives its original size. The default
    // looks in the SpriteFrameCache.
    using FrameLookup = std::function<bool(const std::string& frameName, Size* frameSize)>;

    // Widgets centre on their position (anchor (0.5, 0.5)); layouts and
    // scroll views sit with their bottom left corner on it.
    bool init() override;

    // The type name used by layout files and the tree dump ("Button", ...).
    virtual const char* getTypeName() const = 0;

    // A disabled widget and its whole tree are neither drawn nor touchable.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    virtual void setBright(bool bright);
    bool isBright() const { return bright_; }
    void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    bool isTouchEnabled() const { return touchEnabled_; }
    // Pressed: a touch went down on the widget and is still over it.
    bool isHighlighted() const { return highlighted_; }
    // Enabled and visible, and so are all its ancestors.
    bool isShownInTree() const;

    // One listener; a second call replaces the first, null removes it.
    void addTouchEventListener(TouchEventListener listener) {
        touchListener_ = std::move(listener);
    }

    // A deep copy of the widget tree: names, tags, geometry, colours, texts,
    // images, state and the layout animations bound by the loader. Listeners,
    // the user object, running actions and children that are not widgets are
    // not copied. Autoreleased.
    Widget* clone() const;

    // The named animations of the layout file this widget is the root of
    // (layout_animation.h). Shared by clones.
    void setLayoutAnimations(std::shared_ptr<const LayoutAnimationSet> animations) {
        animations_ = std::move(animations);
    }
    const std::shared_ptr<const LayoutAnimationSet>& getLayoutAnimations() const {
        return animations_;
    }

    // Replaces the lookup (tests); null restores the SpriteFrameCache.
    static void setFrameLookup(FrameLookup lookup);
    // False, with a log line, when there is no frame of that name (the name
    // is kept all the same); an empty name is no image and is fine. `size`
    // is set only when a frame is found.
    static bool lookUpFrame(const std::string& frameName, Size* size);

    // ---- Node hooks ----
    // Skips the tree while disabled.
    void visit(NodeVisitor& visitor) override;
    bool isTouchTarget() const override { return touchEnabled_ && enabled_; }
    // The content rectangle, less what a clipping ancestor cuts off.
    bool hitTest(const Vec2& worldPoint) const override;
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

protected:
    // A fresh widget of the same type, for clone().
    virtual Widget* createCloneInstance() const = 0;
    // Copies the state of `from` onto this new widget; overrides call the
    // base first.
    virtual void copyProperties(const Widget* from);
    // Adds clones of the widget children of `from`.
    virtual void copyClonedChildren(const Widget* from);

    // Hooks of the touch cycle for the widget types.
    virtual void onPressStateChanged() {}
    virtual void onPressed(Touch*) {}
    virtual void onDragged(Touch*) {}
    virtual void onReleasedInside(Touch*) {}

    void fireTouchEvent(TouchEventType type);
    // Offers a drag to the enclosing scroll views; true when one took it.
    bool offerDragToScrollViews(Touch* touch);

private:
    void setHighlighted(bool on);

    bool enabled_ = true;
    bool bright_ = true;
    bool touchEnabled_ = false;
    bool highlighted_ = false;
    TouchEventListener touchListener_;
    std::shared_ptr<const LayoutAnimationSet> animations_;
};

}  // namespace eng
