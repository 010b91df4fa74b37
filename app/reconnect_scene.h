#pragma once
// ReconnectScene: where a failed server action sends the player. It shows
// the error code over a connecting animation and returns to the title after
// a few seconds; the title signs in again.
//
// Main thread only.
#include "engine/scene.h"
#include "engine/widgets.h"
#include "ui/ui_root.h"

class ReconnectUILayer : public UILayer {
public:
    static constexpr const char* kLayout = "Reconnect";
    static constexpr const char* kConnectAnimation = "ConnectAni";

    static ReconnectUILayer* create();

    // The layout, its code label and the connecting animation.
    bool init() override;
    // The label: the network-error text (index 0 for code 0, 1001 for any
    // other) followed by the code in parentheses.
    void InitCode(int code);

    eng::BitmapText* getCodeLabel() const { return codeLabel; }

private:
    eng::BitmapText* codeLabel = nullptr;  // in the layout
};

class ReconnectScene : public eng::Scene {
public:
    static constexpr int kLayerZOrder = 1;
    // Seconds on screen before the title.
    static constexpr float kReturnDelay = 3.0f;

    // A new scene showing the code, autoreleased; null when it cannot be
    // built. The controller's reconnect factory.
    static ReconnectScene* createWithCode(int code);

    // Builds the layer (once).
    bool init() override;
    // Initialises the scene and shows the code on its layer.
    bool InitCode(int code);
    // Starts the wait for the title.
    void onEnter() override;

    // Switches to the title; later calls do nothing.
    void ReplaceScene();

    ReconnectUILayer* getLayer() const { return layer; }

private:
    ReconnectUILayer* layer = nullptr;  // a child of the scene
    bool sceneChanged = false;
};
