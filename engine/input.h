#pragma once
// Touch and key input, delivered between frames by the runner or by tests
// through the injection calls below. Points are in design coordinates
// (1280 x 720, origin at the bottom left): the scene's world space.
//
// Touch dispatch, for each new touch:
//   1. Touch targets: every node of the running scene whose isTouchTarget()
//      is true and that Node::visit() reaches (visible trees; widgets also
//      skip disabled ones), topmost in draw order first. Each in turn whose
//      hitTest(point) is true gets onTouchBegan(touch); the first that returns
//      true claims the touch. A claimed touch is swallowed: no target under
//      it and no touch listener sees it, and its moves, end or cancel go to
//      the claimer alone (even when the point leaves it). A claimer that has
//      left the running tree gets onTouchCancelled instead, and the touch is
//      dropped. transferTouch() hands a claimed touch to another node (a
//      scroll view taking a drag from its row): the old claimer gets
//      onTouchCancelled, the new one every later event.
//   2. Touch listeners: the unclaimed touches of one injected event go
//      together to every multi-touch listener whose node is running, topmost
//      node first; their moves and ends follow the same way.
// Nothing is dispatched while no scene runs or a scene fade is under way.
// Claimers and listener nodes stay alive until their callback returns.
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/geometry.h"
#include "engine/object.h"

namespace eng {

class Node;

// Key codes as the device reports them; only the back key is used.
enum class KeyCode : int {
    kNone = 0,
    kBack = 8,
};

class Touch {
public:
    int getId() const { return id_; }
    const Vec2& getLocation() const { return location_; }
    const Vec2& getPreviousLocation() const { return previous_; }
    const Vec2& getStartLocation() const { return start_; }

private:
    friend class InputDispatcher;
    int id_ = 0;
    Vec2 location_;
    Vec2 previous_;
    Vec2 start_;
};

class Event {
public:
    enum class Type { kTouch, kKey };
    Event(Type type, Node* target) : type_(type), target_(target) {}
    Type getType() const { return type_; }
    // The node the listener was registered with.
    Node* getCurrentTarget() const { return target_; }

private:
    Type type_;
    Node* target_;
};

class InputListener : public Object {
public:
    // The node it was registered with, or null once removed.
    Node* getNode() const { return node_; }

protected:
    InputListener() = default;

private:
    friend class InputDispatcher;
    Node* node_ = nullptr;
};

// All touches of an event at once.
class MultiTouchListener : public InputListener {
public:
    using Handler = std::function<void(const std::vector<Touch*>& touches, Event* event)>;
    static MultiTouchListener* create();

    Handler onTouchesBegan;
    Handler onTouchesMoved;
    Handler onTouchesEnded;
    Handler onTouchesCancelled;
};

class KeyListener : public InputListener {
public:
    static KeyListener* create();

    std::function<void(KeyCode key, Event* event)> onKeyReleased;
};

struct TouchPoint {
    int id;
    Vec2 location;
};

class InputDispatcher {
public:
    static InputDispatcher& Instance();

    // Registers at the node's scene-graph priority: the listener hears
    // events only while the node runs, and goes when the node is cleaned up
    // or destroyed. The dispatcher retains it.
    void addListener(InputListener* listener, Node* node);
    void removeListener(InputListener* listener);
    void removeListenersForNode(Node* node);

    // Raw injection. A began with an id already down, or a move or end of
    // an id that is not down, is ignored.
    void touchesBegan(const std::vector<TouchPoint>& points);
    void touchesMoved(const std::vector<TouchPoint>& points);
    void touchesEnded(const std::vector<TouchPoint>& points);
    void touchesCancelled(const std::vector<TouchPoint>& points);
    void keyReleased(KeyCode key);

    // A touch down and up at one point.
    void tap(const Vec2& point, int id = 0);
    // Down at from, `moves` moves evenly spaced ending at to, up at to.
    void swipe(const Vec2& from, const Vec2& to, int moves = 5, int id = 0);
    void backKey() { keyReleased(KeyCode::kBack); }

    // For the widget layer: the node that claimed a touch (null when the
    // touch went to the listeners or is not down), and the hand-over.
    Node* getTouchOwner(int id) const;
    bool transferTouch(int id, Node* newOwner);
    size_t getActiveTouchCount() const { return touches_.size(); }

    // Forgets every touch and listener (used when the engine ends).
    void reset();

private:
    enum class Phase { kMoved, kEnded, kCancelled };
    struct ActiveTouch {
        std::unique_ptr<Touch> touch;
        Node* owner;  // retained; null for listener touches
    };

    bool canDispatch() const;
    // Draw-order index of every node under the root, hidden ones included,
    // over the nodes' own children (not what a scroll view shows as its
    // children).
    static void numberInDrawOrder(Node* node, std::unordered_map<const Node*, size_t>& order);
    ActiveTouch* findTouch(int id);
    void follow(const std::vector<TouchPoint>& points, Phase phase);
    template <class L>
    struct Held {
        L* listener;
        Node* node;
    };
    // Listeners of the given kind whose node runs, topmost node first; both
    // retained until releaseAll().
    template <class L>
    std::vector<Held<L>> activeListeners();
    template <class L>
    static void releaseAll(std::vector<Held<L>>& held);

    std::vector<ActiveTouch> touches_;
    std::vector<InputListener*> listeners_;
};

}  // namespace eng
