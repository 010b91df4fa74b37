#pragma once
// The scene-graph node. A node owns its children (one reference each), keeps
// them in local z-order and then in the order they were added, and has a
// position, anchor point, scale, rotation, visibility, colour, opacity and
// content size. A node is running while it hangs in the running scene's
// tree: only then do its actions, scheduled updates and input listeners run.
//
// Subclasses (sprites, labels, armatures, widgets, the game's scenes) override
// init(), onEnter()/onExit() (calling the base), update(), visit()/draw(),
// setVisible(), showFrame() and the touch hooks.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/geometry.h"
#include "engine/object.h"

namespace eng {

class Action;
class Node;
class Touch;

// Receives nodes in draw order from Node::visit().
class NodeVisitor {
public:
    virtual ~NodeVisitor() = default;
    virtual void visitNode(Node* node) = 0;
};

class Node : public Object {
public:
    static Node* create();

    Node();
    ~Node() override;

    // Runs once from create(); false makes create() return null.
    virtual bool init();

    // ---- Tree ----
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);
    // With cleanup: the node's actions, schedules and listeners stop.
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Direct children only; the first in child order when several match.
    // Virtual, with getChildren() and getChildrenCount(), so that a widget
    // that keeps its children in an inner node (a scroll view) shows those
    // as its own; the tree itself (visit, enter, exit) is never redirected.
    virtual Node* getChildByTag(int tag);
    virtual Node* getChildByName(const std::string& name);
    // Sorted by local z-order, then by the order they were added.
    virtual const std::vector<Node*>& getChildren();
    virtual size_t getChildrenCount() const { return children_.size(); }
    // Re-sorts the children after z-order changes (getChildren() also does).
    void sortAllChildren();
    Node* getParent() const { return parent_; }

    static constexpr int kNoTag = 0;
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    // Retained while set.
    Object* getUserObject() const { return userObject_; }
    void setUserObject(Object* object);
    int getLocalZOrder() const { return localZOrder_; }
    void setLocalZOrder(int z);

    // ---- Geometry (points in the parent's space) ----
    const Vec2& getPosition() const { return position_; }
    void setPosition(const Vec2& position) { position_ = position; }
    void setPosition(float x, float y) { position_ = Vec2(x, y); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { position_.x = x; }
    void setPositionY(float y) { position_.y = y; }
    // Fraction of the content size that sits at the position; (0, 0) for
    // plain nodes, scenes and layers.
    const Vec2& getAnchorPoint() const { return anchor_; }
    void setAnchorPoint(const Vec2& anchor) { anchor_ = anchor; }
    Vec2 getAnchorPointInPoints() const;
    // getScale() reads the X scale.
    float getScale() const { return scaleX_; }
    void setScale(float scale) { scaleX_ = scaleY_ = scale; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // A negative X scale mirrors the node.
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    // Degrees, clockwise.
    float getRotation() const { return rotation_; }
    void setRotation(float degrees) { rotation_ = degrees; }
    virtual const Size& getContentSize() const { return contentSize_; }
    virtual void setContentSize(const Size& size) { contentSize_ = size; }
    // The content rectangle in the parent's space (axis-aligned bounds).
    virtual Rect getBoundingBox() const;

    virtual bool isVisible() const { return visible_; }
    virtual void setVisible(bool visible) { visible_ = visible; }
    const Color3B& getColor() const { return color_; }
    virtual void setColor(const Color3B& color) { color_ = color; }
    // Opacity belongs to this node alone; children keep their own.
    uint8_t getOpacity() const { return opacity_; }
    virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }

    Transform2D getNodeToParentTransform() const;
    Transform2D getNodeToWorldTransform() const;
    // World space is the space of the tree's root (the scene): design
    // coordinates, origin at the bottom left.
    virtual Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // nodePoint is relative to the anchor point.
    virtual Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;

    // ---- Life cycle ----
    // Called when the node joins a running tree (its children after it has
    // been marked running) and when it leaves one. Overrides call the base.
    virtual void onEnter();
    virtual void onExit();
    // Called on a scene once its entering fade has finished; passes down.
    virtual void onTransitionFinished();
    // Stops the actions, scheduled functions and input listeners of this
    // node and its whole subtree.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // ---- Actions ----
    // Starts the action; it is first stepped by the next action step.
    virtual Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopAllActions();
    size_t getNumberOfRunningActions() const { return static_cast<size_t>(actionCount_); }

    // ---- Scheduling ----
    // Calls update(dt) every frame while the node is running.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);
    void schedule(std::function<void(float)> fn, float interval, const std::string& key);
    void scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    // Every update and callback this node scheduled.
    void unscheduleAllCallbacks();

    // ---- Frames ----
    // Called by FrameAnimation with each frame name in turn; sprites show the
    // frame, a plain node ignores it.
    virtual void showFrame(const std::string& frameName);

    // ---- Traversal and touch ----
    // Walks the subtree in draw order: children with a negative z-order, then
    // this node (draw()), then the other children. An invisible node is
    // skipped with its subtree. The touch dispatcher uses it to find touch
    // targets, so a widget tree that must not be touched (a disabled one)
    // overrides it; points a clipping panel cuts off are left to hitTest().
    virtual void visit(NodeVisitor& visitor);
    virtual void draw(NodeVisitor& visitor);

    // A touch target is offered each new touch ahead of the scene's touch
    // listeners, topmost in draw order first. See input.h.
    virtual bool isTouchTarget() const { return false; }
    // Whether a point in world space falls on the node: its content rectangle.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // Return true to claim the touch: nothing under the node, and no touch
    // listener, sees it, and its moves and end come here.
    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);

protected:
    // Inserts an already configured child; widgets that hold their children
    // elsewhere (a scroll view's inner container) override it.
    virtual void attachChild(Node* child, int localZOrder);

private:
    friend class ActionManager;
    friend class Scheduler;
    friend class InputDispatcher;

    void detachChild(size_t index, bool cleanup);

    Node* parent_ = nullptr;
    // Fields are grouped by use: what the draw-order walk reads first, then
    // what a hit test reads, so that a touch touches few cache lines.
    std::vector<Node*> children_;
    bool childrenDirty_ = false;
    bool visible_ = true;
    bool running_ = false;
    int localZOrder_ = 0;
    Vec2 position_;

    Vec2 anchor_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    Size contentSize_;
    // While the input dispatcher hit-tests a new touch (and no handler has
    // run yet, so nothing can move), world transforms are computed once per
    // node and reused: pass 0 means no memo.
    static uint64_t transformPass_;
    mutable uint64_t worldPass_ = 0;
    mutable Transform2D world_;

    unsigned long arrival_ = 0;
    int tag_ = kNoTag;
    std::string name_;
    Object* userObject_ = nullptr;
    Color3B color_;
    uint8_t opacity_ = 255;

    int actionCount_ = 0;
    int scheduleCount_ = 0;
    int listenerCount_ = 0;
};

// Makes, initialises and autoreleases a node of type T: the helper behind
// the static create() functions. Null when init() fails.
template <class T, class... Args>
T* CreateNode(Args&&... args) {
    T* node = new T(std::forward<Args>(args)...);
    if (!node->init()) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

}  // namespace eng
