#pragma once
// PrologueScene: the story a new player sees once before the first battle.
// Its layer plays the prologue animation with its music; the animation's
// end, or the skip button, switches to the battle.
//
// Main thread only.
#include <string>

#include "engine/scene.h"
#include "engine/widget.h"
#include "engine/widgets.h"
#include "ui/ui_root.h"

class PrologueScene;

class PrologueUILayer : public UILayer {
public:
    enum ButtonType : int { Skip = 0 };

    static constexpr const char* kLayout = "Prologue";
    // The design animation of the story and its music (played once).
    static constexpr int kPrologueAnimation = 1001;
    static constexpr int kPrologueMusic = 56;

    // The scene is the layer's parent and outlives it.
    static PrologueUILayer* create(PrologueScene* scene);

    bool init() override;
    // Plays the first part of the prologue.
    void onEnter() override;
    // Empty: nothing on this screen changes by the frame.
    void Update() {}

    // Part n: the layout animation "Prol<n>", the music once, and the story
    // animation, whose end leads to the battle.
    void PlayPrologue(int n);
    // A completed tap on the bright skip button leaves for the battle and
    // dims the button, so that it works once.
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int button);

    eng::Widget* getProloguePos() const { return prologuePos; }
    eng::Button* getSkipButton() const { return skipButton; }

private:
    PrologueScene* scene = nullptr;
    eng::Widget* prologuePos = nullptr;  // holder of the story animation (in the layout)
    eng::Button* skipButton = nullptr;   // in the layout
};

class PrologueScene : public eng::Scene {
public:
    static constexpr int kLayerZOrder = 1;

    static PrologueScene* create();

    // The layer and the per-frame update.
    bool init() override;
    void update(float dt) override;

    // Switches to the battle; later calls do nothing (the skip and the
    // animation's end may both ask).
    void ChangeNextScene();

    PrologueUILayer* getLayer() const { return layer; }

private:
    PrologueUILayer* layer = nullptr;  // a child of the scene
    bool sceneChanged = false;
};
