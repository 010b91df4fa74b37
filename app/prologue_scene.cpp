/*
 * Runs the story screen and makes sure it is left only once. The scene builds its layer in init,
 * and the layer starts music and animation when it enters the stage. Two paths lead out, the end
 * of the animation and the skip button; both call ChangeNextScene on the scene, whose flag lets
 * the first one through.
 */
#include "app/prologue_scene.h"

#include "app/document.h"
#include "engine/layout_animation.h"
#include "play/animation_object.h"
#include "ui/ui_helper.h"

// ---- PrologueUILayer ----

PrologueUILayer* PrologueUILayer::create(PrologueScene* scene) {
    // Built by hand because the scene pointer has to be set before init. A failed init gives up
    // the reference that new created.
    auto* layer = new PrologueUILayer();
    layer->scene = scene;
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool PrologueUILayer::init() {
    if (!UILayer::init()) {
        return false;
    }
    UIHelper* helper = UIHelper::getInstance();
    // A layout that cannot be loaded leaves an empty root; the misses below
    // are shown and the screen goes on.
    Init(helper->getUIFileName(kLayout), 0);
    prologuePos = helper->FindChild<eng::Widget>(rootWidget, "Prologue_Pos");
    skipButton = helper->FindChild<eng::Button>(rootWidget, "Btn_Skip");
    if (skipButton != nullptr) {
        skipButton->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType event) {
            ButtonCallback(sender, event, ButtonType::Skip);
        });
    }
    return true;
}

void PrologueUILayer::onEnter() {
    UILayer::onEnter();
    PlayPrologue(1);
}

void PrologueUILayer::PlayPrologue(int n) {
    if (rootWidget != nullptr) {
        eng::LayoutAnimator::play(rootWidget, "Prol" + std::to_string(n));
    }
    Document::getInstance()->PlayBGM(kPrologueMusic, false);

    // The end callback captures the scene itself, so it doesn't go through the layer's members.
    PrologueScene* owner = scene;
    AnimationObject* story = AnimationObject::createWithIndex(kPrologueAnimation, [owner] {
        if (owner != nullptr) {
            owner->ChangeNextScene();
        }
    });
    // With no animation there is no end callback either, so the skip button remains as the way to
    // the battle.
    if (story == nullptr) {
        return;
    }
    // Without its holder the story still has to end the screen.
    if (prologuePos != nullptr) {
        prologuePos->addChild(story);
    } else {
        addChild(story);
    }
}

void PrologueUILayer::ButtonCallback(eng::Widget* sender, eng::TouchEventType event, int button) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    if (button == ButtonType::Skip) {
        if (scene != nullptr) {
            scene->ChangeNextScene();
        }
        sender->setBright(false);
    }
}

// ---- PrologueScene ----

PrologueScene* PrologueScene::create() {
    return eng::CreateNode<PrologueScene>();
}

bool PrologueScene::init() {
    if (!eng::Scene::init()) {
        return false;
    }
    layer = PrologueUILayer::create(this);
    if (layer == nullptr) {
        return false;
    }
    addChild(layer, kLayerZOrder);
    scheduleUpdate();
    return true;
}

void PrologueScene::update(float dt) {
    (void)dt;
    if (layer != nullptr) {
        layer->Update();
    }
}

void PrologueScene::ChangeNextScene() {
    if (sceneChanged) {
        return;
    }
    // Set before the switch, so that a second call arriving during ReplaceScene already returns at
    // the check above.
    sceneChanged = true;
    Document::getInstance()->ReplaceScene(SceneType::Battle);
}
