/*
 * Delivers touches and released keys to the nodes and listeners of the running scene. touchesBegan
 * records each touch in touches_ and offers it to the touch targets; the first one to accept
 * becomes its owner, and follow sends the later phases to that owner. Touches nobody accepts go in
 * batches to the MultiTouchListeners, ordered by the draw order of their nodes. Handlers may
 * remove nodes and listeners or pass a touch on, so the code retains what it calls and looks
 * records up again afterwards. Without a running scene, during a transition or after the end, no
 * handler is called.
 */
#include "engine/input.h"

#include <algorithm>
#include <unordered_map>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace eng {
namespace {

// Gathers touch targets in the order of the visit; touchesBegan walks the list backwards, so the
// node visited last is asked first.
class TargetCollector : public NodeVisitor {
public:
    TargetCollector() { nodes.reserve(128); }
    void visitNode(Node* node) override {
        if (node->isTouchTarget()) {
            nodes.push_back(node);
        }
    }
    std::vector<Node*> nodes;
};

}  // namespace

MultiTouchListener* MultiTouchListener::create() {
    return Autorelease(new MultiTouchListener());
}

// Numbers a subtree in draw order: children with a negative local z, then the node, then the other
// children. A node P with children A at z -1 and B at z 0 gives A, P, B. The first loop stops at
// the first z that is not negative, so the children must be sorted beforehand.
void InputDispatcher::numberInDrawOrder(Node* node,
                                        std::unordered_map<const Node*, size_t>& order) {
    node->sortAllChildren();
    const std::vector<Node*>& children = node->children_;
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        numberInDrawOrder(children[i], order);
    }
    order[node] = order.size();
    for (; i < children.size(); ++i) {
        numberInDrawOrder(children[i], order);
    }
}

KeyListener* KeyListener::create() {
    return Autorelease(new KeyListener());
}

InputDispatcher& InputDispatcher::Instance() {
    static InputDispatcher dispatcher;
    return dispatcher;
}

void InputDispatcher::addListener(InputListener* listener, Node* node) {
    if (listener == nullptr || node == nullptr) {
        Log("Input: addListener with a null %s", listener == nullptr ? "listener" : "node");
        return;
    }
    if (listener->node_ != nullptr) {
        Log("Input: the listener is already registered");
        return;
    }
    // The dispatcher holds a reference to the listener but none to the node. A node's listeners
    // must be removed before it is destroyed, because removeListener and reset write to its
    // listenerCount_.
    listener->retain();
    listener->node_ = node;
    ++node->listenerCount_;
    listeners_.push_back(listener);
}

void InputDispatcher::removeListener(InputListener* listener) {
    // The search compares pointers only, so a listener that is not registered is ignored without
    // being read.
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) {
        return;
    }
    listeners_.erase(it);
    --listener->node_->listenerCount_;
    listener->node_ = nullptr;
    // Released last, since this may be the final reference and destroy the listener.
    listener->release();
}

void InputDispatcher::removeListenersForNode(Node* node) {
    // Collected first because removeListener erases from listeners_, which would invalidate a loop
    // over it.
    std::vector<InputListener*> doomed;
    for (InputListener* l : listeners_) {
        if (l->node_ == node) {
            doomed.push_back(l);
        }
    }
    for (InputListener* l : doomed) {
        removeListener(l);
    }
}

// Forgets touches and listeners without telling anyone: owners get no onTouchCancelled. Each list
// is emptied before its entries are released, so code run by a release does not meet half-released
// entries.
void InputDispatcher::reset() {
    std::vector<ActiveTouch> touches;
    touches.swap(touches_);
    for (ActiveTouch& t : touches) {
        if (t.owner != nullptr) {
            t.owner->release();
        }
    }
    std::vector<InputListener*> listeners;
    listeners.swap(listeners_);
    for (InputListener* l : listeners) {
        --l->node_->listenerCount_;
        l->node_ = nullptr;
        l->release();
    }
}

bool InputDispatcher::canDispatch() const {
    const Director& d = Director::Instance();
    return !d.isEnded() && d.getRunningScene() != nullptr && !d.isInTransition();
}

// The pointer leads into touches_ and is good only until an entry is added or erased. The Touch
// behind it is allocated separately and keeps its address while the record exists.
InputDispatcher::ActiveTouch* InputDispatcher::findTouch(int id) {
    for (ActiveTouch& t : touches_) {
        if (t.touch->id_ == id) {
            return &t;
        }
    }
    return nullptr;
}

// Null stands both for an unknown id and for a touch that no node has accepted.
Node* InputDispatcher::getTouchOwner(int id) const {
    for (const ActiveTouch& t : touches_) {
        if (t.touch->id_ == id) {
            return t.owner;
        }
    }
    return nullptr;
}

// Hands an owned touch to another node. The old owner sees a cancel, while the new one gets no
// onTouchBegan and just receives the phases that follow. An unclaimed touch cannot be transferred,
// which includes one whose onTouchBegan is still running.
bool InputDispatcher::transferTouch(int id, Node* newOwner) {
    ActiveTouch* record = findTouch(id);
    if (record == nullptr || record->owner == nullptr || newOwner == nullptr) {
        return false;
    }
    if (record->owner == newOwner) {
        return true;
    }
    Director::BusyScope busy;
    // The new owner is retained and recorded before the old one is told, so its handler already
    // sees the new state; record is not used after that call. The old owner's reference is dropped
    // only once its handler has returned.
    newOwner->retain();
    Node* old = record->owner;
    record->owner = newOwner;
    old->onTouchCancelled(record->touch.get());
    old->release();
    return true;
}

// Picks the listeners of type L whose nodes are running and retains both, so handlers can remove
// them during delivery. Each result must go back through releaseAll. The callers check canDispatch
// first, which guarantees a running scene for the numbering.
template <class L>
std::vector<InputDispatcher::Held<L>> InputDispatcher::activeListeners() {
    std::vector<Held<L>> out;
    for (InputListener* l : listeners_) {
        L* typed = dynamic_cast<L*>(l);
        if (typed != nullptr && l->node_->isRunning()) {
            out.push_back(Held<L>{typed, l->node_});
        }
    }
    if (out.size() > 1) {
        std::unordered_map<const Node*, size_t> order;
        numberInDrawOrder(Director::Instance().getRunningScene(), order);
        // Higher numbers come first, so the listener whose node is drawn last is called first. The
        // stable sort keeps listeners of the same node in the order they were added.
        std::stable_sort(out.begin(), out.end(), [&order](const Held<L>& a, const Held<L>& b) {
            return order[a.node] > order[b.node];
        });
    }
    for (Held<L>& h : out) {
        h.listener->retain();
        h.node->retain();
    }
    return out;
}

template <class L>
void InputDispatcher::releaseAll(std::vector<Held<L>>& held) {
    for (Held<L>& h : held) {
        h.node->release();
        h.listener->release();
    }
    held.clear();
}

void InputDispatcher::touchesBegan(const std::vector<TouchPoint>& points) {
    if (!canDispatch() || points.empty()) {
        return;
    }
    Director::BusyScope busy;
    TargetCollector collector;
    // One snapshot of targets serves all points of this call. Its nodes are retained because a
    // handler may remove them from the scene.
    Director::Instance().getRunningScene()->visit(collector);
    for (Node* n : collector.nodes) {
        n->retain();
    }
    std::vector<int> unclaimed;
    for (const TouchPoint& p : points) {
        // A second press with an id that is still down is ignored, and the first record stays as
        // it was.
        if (findTouch(p.id) != nullptr) {
            Log("Input: touch %d is already down", p.id);
            continue;
        }
        std::unique_ptr<Touch> touch(new Touch());
        touch->id_ = p.id;
        touch->location_ = touch->previous_ = touch->start_ = p.location;
        Touch* raw = touch.get();
        // Recorded without an owner before any node is asked; the owner is filled in once one
        // accepts.
        touches_.push_back(ActiveTouch{std::move(touch), nullptr});
        Node* owner = nullptr;
        // World transforms are memoized while only hit tests run; a handler
        // that lets the touch pass may move nodes, so the next test starts a
        // fresh memo.
        static uint64_t passes = 0;
        // The numbers start at 1, which leaves 0 to mark that no hit-test pass is under way while
        // handlers run.
        Node::transformPass_ = ++passes;
        for (auto it = collector.nodes.rbegin(); it != collector.nodes.rend(); ++it) {
            Node* n = *it;
            // Checked anew for each node, as an earlier handler may have stopped it or changed
            // whether it takes touches.
            if (!n->isRunning() || !n->isTouchTarget() || !n->hitTest(p.location)) {
                continue;
            }
            Node::transformPass_ = 0;
            if (n->onTouchBegan(raw)) {
                owner = n;
                break;
            }
            Node::transformPass_ = ++passes;
        }
        Node::transformPass_ = 0;
        // Handlers have run since the record was added and may have changed touches_, so it is
        // looked up again.
        ActiveTouch* record = findTouch(p.id);
        if (record == nullptr) {
            continue;
        }
        if (owner != nullptr) {
            owner->retain();
            record->owner = owner;
        } else {
            unclaimed.push_back(p.id);
        }
    }
    for (Node* n : collector.nodes) {
        n->release();
    }
    if (unclaimed.empty()) {
        return;
    }
    // Listeners get all unclaimed touches of this call together, in one batch, not one call per
    // touch.
    std::vector<Touch*> batch;
    for (int id : unclaimed) {
        if (ActiveTouch* record = findTouch(id)) {
            batch.push_back(record->touch.get());
        }
    }
    std::vector<Held<MultiTouchListener>> listeners = activeListeners<MultiTouchListener>();
    for (Held<MultiTouchListener>& h : listeners) {
        // Skipped when removed or stopped by an earlier listener.
        if (h.listener->getNode() == h.node && h.node->isRunning() && h.listener->onTouchesBegan) {
            Event event(Event::Type::kTouch, h.node);
            h.listener->onTouchesBegan(batch, &event);
        }
    }
    releaseAll(listeners);
}

void InputDispatcher::touchesMoved(const std::vector<TouchPoint>& points) {
    follow(points, Phase::kMoved);
}

void InputDispatcher::touchesEnded(const std::vector<TouchPoint>& points) {
    follow(points, Phase::kEnded);
}

void InputDispatcher::touchesCancelled(const std::vector<TouchPoint>& points) {
    follow(points, Phase::kCancelled);
}

// Common path for moved, ended and cancelled touches. Finished ids are only noted during delivery
// and erased at the end, so handlers can still find a touch, its owner included, while its last
// phase is delivered.
void InputDispatcher::follow(const std::vector<TouchPoint>& points, Phase phase) {
    std::vector<int> finished;
    if (!canDispatch()) {
        // Nothing is delivered, but a touch that ends is still forgotten.
        if (phase != Phase::kMoved) {
            for (const TouchPoint& p : points) {
                finished.push_back(p.id);
            }
        }
    } else {
        Director::BusyScope busy;
        std::vector<int> forListeners;
        for (const TouchPoint& p : points) {
            ActiveTouch* record = findTouch(p.id);
            if (record == nullptr) {
                continue;
            }
            Touch* touch = record->touch.get();
            // Moves that arrive while nothing can be dispatched leave both positions alone, so
            // previous_ is the last position recorded here or at the start.
            touch->previous_ = touch->location_;
            touch->location_ = p.location;
            Node* owner = record->owner;
            if (owner == nullptr) {
                forListeners.push_back(p.id);
                if (phase != Phase::kMoved) {
                    finished.push_back(p.id);
                }
                continue;
            }
            // The handler may call transferTouch, which drops the record's reference to this
            // owner; this extra one keeps it alive until the call returns.
            owner->retain();
            // An owner that has left the running scene gets a cancel whatever the phase, and the
            // touch is forgotten; later points with this id find no record and are skipped.
            if (!owner->isRunning()) {
                owner->onTouchCancelled(touch);
                finished.push_back(p.id);
            } else if (phase == Phase::kMoved) {
                owner->onTouchMoved(touch);
            } else if (phase == Phase::kEnded) {
                owner->onTouchEnded(touch);
                finished.push_back(p.id);
            } else {
                owner->onTouchCancelled(touch);
                finished.push_back(p.id);
            }
            owner->release();
        }
        if (!forListeners.empty()) {
            std::vector<Touch*> batch;
            for (int id : forListeners) {
                if (ActiveTouch* record = findTouch(id)) {
                    batch.push_back(record->touch.get());
                }
            }
            std::vector<Held<MultiTouchListener>> listeners = activeListeners<MultiTouchListener>();
            for (Held<MultiTouchListener>& h : listeners) {
                // A different node means that an earlier handler removed the listener or
                // registered it elsewhere.
                if (h.listener->getNode() != h.node || !h.node->isRunning()) {
                    continue;
                }
                MultiTouchListener* l = h.listener;
                const MultiTouchListener::Handler& handler =
                    phase == Phase::kMoved   ? l->onTouchesMoved
                    : phase == Phase::kEnded ? l->onTouchesEnded
                                             : l->onTouchesCancelled;
                if (handler) {
                    Event event(Event::Type::kTouch, h.node);
                    handler(batch, &event);
                }
            }
            releaseAll(listeners);
        }
    }
    for (int id : finished) {
        for (auto it = touches_.begin(); it != touches_.end(); ++it) {
            if (it->touch->id_ == id) {
                // Read from the record now, because a handler may have transferred the touch. The
                // release comes after the erase, so touches_ no longer names a node that may be
                // destroyed by it.
                Node* owner = it->owner;
                touches_.erase(it);
                if (owner != nullptr) {
                    owner->release();
                }
                break;
            }
        }
    }
}

// Keys have no owner: each running listener gets the key, unless a handler before it removed it or
// stopped its node.
void InputDispatcher::keyReleased(KeyCode key) {
    if (!canDispatch()) {
        return;
    }
    Director::BusyScope busy;
    std::vector<Held<KeyListener>> listeners = activeListeners<KeyListener>();
    for (Held<KeyListener>& h : listeners) {
        if (h.listener->getNode() == h.node && h.node->isRunning() && h.listener->onKeyReleased) {
            Event event(Event::Type::kKey, h.node);
            h.listener->onKeyReleased(key, &event);
        }
    }
    releaseAll(listeners);
}

void InputDispatcher::tap(const Vec2& point, int id) {
    touchesBegan({TouchPoint{id, point}});
    touchesEnded({TouchPoint{id, point}});
}

// With moves = 4 a swipe from (0, 0) to (100, 0) moves to 25, 50, 75 and 100. The last step uses
// to itself, so rounding cannot shift the end point, and the touch ends where it last moved. Fewer
// than one move counts as one.
void InputDispatcher::swipe(const Vec2& from, const Vec2& to, int moves, int id) {
    if (moves < 1) {
        moves = 1;
    }
    touchesBegan({TouchPoint{id, from}});
    for (int i = 1; i <= moves; ++i) {
        float f = static_cast<float>(i) / static_cast<float>(moves);
        Vec2 p = i == moves ? to : from + (to - from) * f;
        touchesMoved({TouchPoint{id, p}});
    }
    touchesEnded({TouchPoint{id, to}});
}

}  // namespace eng
