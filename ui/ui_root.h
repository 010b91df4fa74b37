#pragma once
// The bases of every piece of screen interface: a UI part owns one widget
// tree loaded from a layout file and hangs it on the widget tree of an
// interface layer.
//
// - UIRoot: any part (a HUD part, a menu page, an overlay).
// - UIPopupRoot: a popup with an opening and a closing animation of its body
//   (the layout's child "Main") and a full-screen blocker that swallows
//   every touch while the popup closes.
// - UIListRoot: a list row that adopts a widget the list cloned.
// - UILayer: the engine layer whose root widget every part of a screen
//   hangs on. Every interface layer derives from it.
//
// Lifetime. A part is made with `new` and one Init form, and ends with
// Clear(): the part is released (and so destroyed) inside the call, while its
// widget is hidden and leaves the tree at the engine's next action step.
// Clear() also stops everything the widget's tree runs (actions, schedules),
// so a delayed call that a part runs on its own widget dies with the part
// instead of reaching it after it is gone. Whoever keeps a pointer to the
// part drops it at the same moment (for a popup: when its close starts).
//
// The creator adds the part's widget to a layer (UILayer::addChild) or to a
// parent part's widget; a part never adds itself unless its Init says so.
// The owner calls Update() once per frame; the base form runs the enter hook
// on the first call.
//
// Labels in the game's layouts are bitmap-font labels (eng::BitmapText).
//
// Main thread only.
#include <functional>
#include <string>

#include "engine/object.h"
#include "engine/scene.h"
#include "engine/widget.h"
#include "engine/widgets.h"

class UILayer;

// A widget touch handler: the sender and the touch event.
using TouchHandler = eng::Widget::TouchEventListener;

class UIRoot : public eng::Object {
public:
    UIRoot();
    ~UIRoot() override;
    UIRoot(const UIRoot&) = delete;
    UIRoot& operator=(const UIRoot&) = delete;

    // Remembers the layer and its root widget when the layer is not null.
    virtual void Init(UILayer* layer);
    // The form above, then remembers the parent (also with a null layer).
    virtual void Init(UILayer* layer, UIRoot* parent);
    // The form above, then loads the part's widget from the layout file.
    virtual void Init(UILayer* layer, UIRoot* parent, std::string layout);
    // Runs once, on the first Update(). Empty here.
    virtual void OnEnter();
    // Per-frame refresh; the base form runs the enter hook on its first call.
    // Overrides call it first.
    virtual void Update();
    // Tears the part down and destroys it (see the file comment).
    virtual void Clear();
    // Adds the other part's widget under this part's widget.
    virtual void addChild(UIRoot* part);
    virtual void addChild(UIRoot* part, int z);
    // Shows (enables) or hides (disables) the part's widget tree.
    virtual void setEnabled(bool enabled);

    // The widget's enabled state; false without a widget.
    bool isEnabled() const;
    // Takes the layer (and its root widget) as this part's layer.
    void SetLayer(UILayer* layer);

    // A widget tree from a layout file, the path used as it is (parts pass
    // UIHelper::getUIFileName). Autoreleased; null when it cannot be loaded.
    static eng::Widget* getWidget(std::string file);

    // ---- fields, in this order ----
    UILayer* layer = nullptr;          // the interface layer the part belongs to
    eng::Widget* layerRoot = nullptr;  // that layer's root widget
    eng::Widget* widget = nullptr;     // the part's own root widget (retained)
    UIRoot* parent = nullptr;          // the part that created this one
    bool entered = false;              // the enter hook has run

protected:
    // Makes `w` the part's widget: retains the new one, releases the old.
    void TakeWidget(eng::Widget* w);
};

class UIPopupRoot : public UIRoot {
public:
    enum class State : int { Open = 0, Close = 1, Opening = 2, Closing = 3 };
    enum class OpenActionType : int { Scale = 0, Bounce = 1, Slide = 2 };
    enum class CloseActionType : int { None = 0, Scale = 1, Fade = 2, Slide = 3 };

    // The blocker covers the design screen.
    static constexpr float kBlockerWidth = 1280.0f;
    static constexpr float kBlockerHeight = 720.0f;

    UIPopupRoot() = default;

    using UIRoot::Init;
    // The base form with the layout, then the panel ("Main", local z 0),
    // state Open and the blocker (touch off, local z 1 under the widget).
    void Init(UILayer* layer, UIRoot* parent, std::string layout) override;
    // State Close, the layer's root widget forgotten, then the base teardown.
    void Clear() override;

    void ChangeState(State state) { this->state = state; }
    State getState() const { return state; }
    // Opening, the kind's animation on the panel, then Open:
    // Scale 0 -> 1 in 0.15 s (quartic ease-in); Bounce 0.9 -> 1 in 0.3 s
    // (back ease-out); Slide from one widget height above down in 0.1 s.
    // Any other kind does nothing.
    void OpenAction(OpenActionType kind);
    // Stops an opening animation, switches the blocker's touch on and closes:
    // None at once; Scale to 0 in 0.15 s; Fade (to 0.9 in 0.3 s with a
    // back ease-out, every node of the panel fading out in 0.3 s); Slide up
    // by the widget's height in 0.1 s; then Clear(). The popup is Closing
    // until then. Any other kind leaves it blocked and open.
    void Close(CloseActionType kind);
    // A fade-out of that length on the node.
    static void FadeOut(eng::Node* node, float seconds);

    // ---- fields, after the base ----
    eng::Widget* panel = nullptr;    // the child "Main": the body the animations move
    eng::Layout* blocker = nullptr;  // full-screen touch blocker
    State state = State::Close;
};

class UIListRoot : public UIRoot {
public:
    using UIRoot::Init;
    // Adopts a row widget (a clone the list made): layer, parent, widget. A
    // null row does nothing at all.
    virtual void Init(UILayer* layer, UIRoot* parent, eng::Widget* row);
};

class UILayer : public eng::Layer {
public:
    UILayer() = default;
    ~UILayer() override;

    // Loads the root widget from the layout file and adds it to the layer at
    // z. False when the file cannot be loaded (the layer then has an empty
    // root, so parts can still hang on it).
    bool Init(const std::string& layoutFile, int z);
    // An empty root widget (of the design size) at z.
    void Init(int z);

    using eng::Layer::addChild;
    // Adds the part's widget under the root widget, then makes this layer the
    // part's layer. A null part, or one without a widget, is taken as a
    // layer change only.
    void addChild(UIRoot* part);
    void addChild(UIRoot* part, int z);

    // The engine's exit handling, then the layout animations bound to the
    // root widget are removed.
    void onExit() override;

    eng::Widget* getRootWidget() const { return rootWidget; }

    eng::Widget* rootWidget = nullptr;  // retained
};
