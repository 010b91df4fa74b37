/*
 * Implements the scene tree: owning child lists, transforms, enter and exit hooks, and drawing
 * order. A parent holds one reference to each child, while the child's link back is a plain
 * pointer that is cleared on removal. Adding or reordering only marks the list dirty, and the
 * methods that depend on order sort it first. Actions, timed callbacks and touch listeners live in
 * the action manager, scheduler and input dispatcher, and are dropped by cleanup or, at the
 * latest, by the destructor.
 */
#include "engine/node.h"

#include <algorithm>
#include <cmath>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/scheduler.h"

namespace eng {
namespace {

// Shared by all nodes and raised on every attach, so siblings with equal z-order keep the order in
// which they were added.
unsigned long g_arrival = 0;

// Retained copy of a child list, so hooks that add or remove children while
// the list is walked cannot leave a dangling pointer behind.
class ChildSnapshot {
public:
    explicit ChildSnapshot(const std::vector<Node*>& children) : nodes_(children) {
        for (Node* n : nodes_) {
            n->retain();
        }
    }
    ~ChildSnapshot() {
        for (Node* n : nodes_) {
            n->release();
        }
    }
    const std::vector<Node*>& nodes() const { return nodes_; }

private:
    std::vector<Node*> nodes_;
};

}  // namespace

Node* Node::create() {
    return CreateNode<Node>();
}

Node::Node() = default;

Node::~Node() {
    // The counts spare nodes that never used these services a call into them. What is registered
    // must go now, since scheduled update callbacks hold a raw pointer to this node.
    if (actionCount_ > 0) {
        Director::Instance().getActionManager().removeAllActionsFromTarget(this);
    }
    if (scheduleCount_ > 0) {
        Director::Instance().getScheduler().unscheduleAll(this);
    }
    if (listenerCount_ > 0) {
        InputDispatcher::Instance().removeListenersForNode(this);
    }
    for (Node* child : children_) {
        // A child that is retained elsewhere survives this release, so its parent link must not be
        // left dangling. No exit or cleanup hooks run here.
        child->parent_ = nullptr;
        child->release();
    }
    if (userObject_ != nullptr) {
        userObject_->release();
    }
}

bool Node::init() {
    return true;
}

// ---- Tree ----

void Node::addChild(Node* child) {
    if (child == nullptr) {
        Log("Node: addChild with a null child");
        return;
    }
    attachChild(child, child->localZOrder_);
}

void Node::addChild(Node* child, int localZOrder) {
    attachChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // A child that already has a parent will be refused below, so its tag is left alone. Setting
    // the tag before attaching lets onEnter see it.
    if (child != nullptr && child->parent_ == nullptr) {
        child->setTag(tag);
    }
    attachChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child != nullptr && child->parent_ == nullptr) {
        child->setName(name);
    }
    attachChild(child, localZOrder);
}

void Node::attachChild(Node* child, int localZOrder) {
    if (child == nullptr) {
        Log("Node: addChild with a null child");
        return;
    }
    if (child->parent_ != nullptr) {
        Log("Node: addChild of a node that already has a parent (%s)", child->name_.c_str());
        return;
    }
    // Starts at this node itself, so adding a node to itself is refused as well as adding one of
    // its ancestors.
    for (const Node* n = this; n != nullptr; n = n->parent_) {
        if (n == child) {
            Log("Node: addChild would make a node its own ancestor (%s)", child->name_.c_str());
            return;
        }
    }
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    child->arrival_ = ++g_arrival;
    children_.push_back(child);
    childrenDirty_ = true;
    // The child is fully linked by now, so its onEnter can reach its parent and siblings. Under a
    // parent that is not running, it enters later, through the parent's own onEnter.
    if (running_ && !child->running_) {
        child->onEnter();
    }
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_ != nullptr) {
        parent_->removeChild(this, cleanup);
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (child == nullptr || child->parent_ != this) {
        return;
    }
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) {
        detachChild(static_cast<size_t>(it - children_.begin()), cleanup);
    }
}

void Node::detachChild(size_t index, bool cleanup) {
    Node* child = children_[index];
    // The child outlives its own exit hooks even when they drop it.
    child->retain();
    // Exit comes before cleanup, and both run while the child is still linked, so the hooks can
    // still use the parent.
    if (child->running_) {
        child->onExit();
    }
    if (cleanup) {
        child->cleanup();
    }
    // The hooks may have changed the list; look the child up again.
    auto it = std::find(children_.begin(), children_.end(), child);
    // If a hook already removed the child, that removal gave up the list's reference, and a second
    // release here would be one too many. The last release only balances the retain at the top.
    if (it != children_.end() && child->parent_ == this) {
        children_.erase(it);
        child->parent_ = nullptr;
        child->release();
    }
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    Node* child = getChildByTag(tag);
    if (child != nullptr) {
        removeChild(child, cleanup);
    }
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    ChildSnapshot snapshot(children_);
    for (Node* child : snapshot.nodes()) {
        // An earlier child's hooks may have removed or moved this one. Children added by hooks
        // during the walk are not in the snapshot and stay attached.
        if (child->parent_ == this) {
            removeChild(child, cleanup);
        }
    }
}

Node* Node::getChildByTag(int tag) {
    // Sorting first settles duplicates: the match with the lowest z-order wins, then the one
    // attached earliest.
    sortAllChildren();
    for (Node* child : children_) {
        if (child->tag_ == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) {
    sortAllChildren();
    for (Node* child : children_) {
        if (child->name_ == name) {
            return child;
        }
    }
    return nullptr;
}

const std::vector<Node*>& Node::getChildren() {
    sortAllChildren();
    return children_;
}

void Node::sortAllChildren() {
    if (!childrenDirty_) {
        return;
    }
    // Arrival numbers differ between siblings, so the result is fully determined although
    // std::sort is not stable. Children with z 0, -1, 0 and arrivals 1, 2, 3 end up in arrival
    // order 2, 1, 3.
    std::sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) {
            return a->localZOrder_ < b->localZOrder_;
        }
        return a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

void Node::setUserObject(Object* object) {
    // Retaining first keeps the object alive when the same one is set again and this node held its
    // last reference.
    if (object != nullptr) {
        object->retain();
    }
    if (userObject_ != nullptr) {
        userObject_->release();
    }
    userObject_ = object;
}

void Node::setLocalZOrder(int z) {
    if (z == localZOrder_) {
        return;
    }
    localZOrder_ = z;
    // The arrival number is kept, so a node returning to an earlier z-order also returns to its
    // old place among its equals.
    if (parent_ != nullptr) {
        parent_->childrenDirty_ = true;
    }
}

// ---- Geometry ----

Vec2 Node::getAnchorPointInPoints() const {
    const Size& size = getContentSize();
    return Vec2(anchor_.x * size.width, anchor_.y * size.height);
}

Transform2D Node::getNodeToParentTransform() const {
    float cosr = 1.0f;
    float sinr = 0.0f;
    if (rotation_ != 0.0f) {
        double radians = static_cast<double>(rotation_) * 3.14159265358979323846 / 180.0;
        cosr = static_cast<float>(std::cos(radians));
        sinr = static_cast<float>(std::sin(radians));
    }
    Transform2D t;
    // Clockwise rotation in a y-up space.
    t.a = cosr * scaleX_;
    // Scale is applied before rotation. At 90 degrees with unit scale, a, b, c, d are 0, -1, 1, 0,
    // so the point (1, 0) turns to (0, -1).
    t.b = -sinr * scaleX_;
    t.c = sinr * scaleY_;
    t.d = cosr * scaleY_;
    Vec2 ap = getAnchorPointInPoints();
    // Chosen so that the anchor point lands exactly on position_. For a 100 by 50 node, anchor
    // (0.5, 0.5), scale 2, no rotation and position (200, 100), the anchor is (50, 25) and the
    // translation is (100, 50).
    t.tx = position_.x - (t.a * ap.x + t.c * ap.y);
    t.ty = position_.y - (t.b * ap.x + t.d * ap.y);
    return t;
}

// Zero turns off caching of world transforms. Any other value labels the cached results: a node
// whose worldPass_ matches returns world_ without recomputing it or asking its parent.
uint64_t Node::transformPass_ = 0;

Transform2D Node::getNodeToWorldTransform() const {
    if (transformPass_ != 0) {
        if (worldPass_ != transformPass_) {
            world_ = parent_ == nullptr
                         ? getNodeToParentTransform()
                         : parent_->getNodeToWorldTransform().concat(getNodeToParentTransform());
            worldPass_ = transformPass_;
        }
        return world_;
    }
    Transform2D t = getNodeToParentTransform();
    // Each ancestor is multiplied in on the left, nearest first, so a point passes through this
    // node's own transform, then its parent's, and so on up to the root.
    for (const Node* p = parent_; p != nullptr; p = p->parent_) {
        t = p->getNodeToParentTransform().concat(t);
    }
    return t;
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    // The AR variants measure from the anchor point instead of the lower left corner: with a 100
    // by 50 node anchored at its centre, (0, 0) here means (50, 25) in node space.
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getNodeToWorldTransform().inverse().apply(worldPoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Rect Node::getBoundingBox() const {
    const Size& size = getContentSize();
    Transform2D t = getNodeToParentTransform();
    // Rotation can make any corner the extreme one, so all four are compared. A 100 by 50 node
    // turned by 90 degrees gives a box 50 wide and 100 high, in the parent's space.
    Vec2 corners[4] = {t.apply(Vec2(0, 0)), t.apply(Vec2(size.width, 0)),
                       t.apply(Vec2(0, size.height)), t.apply(Vec2(size.width, size.height))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// ---- Life cycle ----

void Node::onEnter() {
    // Set before the children enter, so a child added by one of their hooks is entered at once by
    // attachChild. The checks in the loop skip children that were removed or have already entered.
    running_ = true;
    sortAllChildren();
    ChildSnapshot snapshot(children_);
    for (Node* child : snapshot.nodes()) {
        if (child->parent_ == this && !child->running_) {
            child->onEnter();
        }
    }
}

void Node::onExit() {
    sortAllChildren();
    ChildSnapshot snapshot(children_);
    for (Node* child : snapshot.nodes()) {
        if (child->parent_ == this && child->running_) {
            child->onExit();
        }
    }
    // Cleared last, so this node still counts as running while its children exit.
    running_ = false;
}

void Node::onTransitionFinished() {
    sortAllChildren();
    ChildSnapshot snapshot(children_);
    for (Node* child : snapshot.nodes()) {
        if (child->parent_ == this) {
            child->onTransitionFinished();
        }
    }
}

// Covers the whole subtree but leaves it linked. detachChild skips this when its cleanup argument
// is false, which leaves actions and callbacks registered on the removed node.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    if (listenerCount_ > 0) {
        InputDispatcher::Instance().removeListenersForNode(this);
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        children_[i]->cleanup();
    }
}

// ---- Actions ----

Action* Node::runAction(Action* action) {
    Director::Instance().getActionManager().addAction(action, this);
    return action;
}

void Node::stopAction(Action* action) {
    // The target check keeps one node from stopping an action that runs on another.
    if (action != nullptr && action->isRunning() && action->getTarget() == this) {
        Director::Instance().getActionManager().removeAction(action);
    }
}

void Node::stopAllActions() {
    if (actionCount_ > 0) {
        Director::Instance().getActionManager().removeAllActionsFromTarget(this);
    }
}

// ---- Scheduling ----

void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority) {
    Director::Instance().getScheduler().scheduleUpdate(this, priority,
                                                       [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() {
    if (scheduleCount_ > 0) {
        Director::Instance().getScheduler().unscheduleUpdate(this);
    }
}

void Node::update(float) {}

void Node::schedule(std::function<void(float)> fn, float interval, const std::string& key) {
    Director::Instance().getScheduler().schedule(this, key, std::move(fn), interval);
}

void Node::scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key) {
    Director::Instance().getScheduler().scheduleOnce(this, key, std::move(fn), delay);
}

void Node::unschedule(const std::string& key) {
    if (scheduleCount_ > 0) {
        Director::Instance().getScheduler().unschedule(this, key);
    }
}

bool Node::isScheduled(const std::string& key) const {
    return scheduleCount_ > 0 && Director::Instance().getScheduler().isScheduled(this, key);
}

void Node::unscheduleAllCallbacks() {
    if (scheduleCount_ > 0) {
        Director::Instance().getScheduler().unscheduleAll(this);
    }
}

// ---- Frames, traversal, touch ----

void Node::showFrame(const std::string&) {}

// An invisible node hides its whole subtree. Children with negative z-order come before the node
// itself and the rest after it: z -1, 0, 2 gives child -1, this node, child 0, child 2.
void Node::visit(NodeVisitor& visitor) {
    if (!isVisible()) {
        return;
    }
    if (children_.empty()) {
        draw(visitor);
        return;
    }
    sortAllChildren();
    size_t i = 0;
    // The count is fixed and the list is walked without a snapshot, so drawing code must not add
    // or remove children of a node being visited.
    const size_t n = children_.size();
    for (; i < n && children_[i]->localZOrder_ < 0; ++i) {
        children_[i]->visit(visitor);
    }
    draw(visitor);
    for (; i < n; ++i) {
        children_[i]->visit(visitor);
    }
}

void Node::draw(NodeVisitor& visitor) {
    visitor.visitNode(this);
}

bool Node::hitTest(const Vec2& worldPoint) const {
    const Size& size = getContentSize();
    // Testing in node space makes the check follow rotation and scale, which the upright bounding
    // box would not. Visibility and children are not considered.
    Vec2 local = convertToNodeSpace(worldPoint);
    return Rect(0, 0, size.width, size.height).containsPoint(local);
}

bool Node::onTouchBegan(Touch*) {
    return false;
}
void Node::onTouchMoved(Touch*) {}
void Node::onTouchEnded(Touch*) {}
void Node::onTouchCancelled(Touch*) {}

}  // namespace eng
