/*
 * Shows an error code for a short time and then goes back to the title. createWithCode runs
 * InitCode, which builds the layer through init and passes the code down to its label. The
 * countdown begins only when the scene enters, and ReplaceScene ends the screen.
 */
#include "app/reconnect_scene.h"

#include <string>

#include "app/document.h"
#include "engine/layout_animation.h"
#include "ui/ui_helper.h"

namespace {

constexpr const char* kReturnKey = "ReconnectScene.return";

}  // namespace

// ---- ReconnectUILayer ----

ReconnectUILayer* ReconnectUILayer::create() {
    return eng::CreateNode<ReconnectUILayer>();
}

bool ReconnectUILayer::init() {
    if (!UILayer::init()) {
        return false;
    }
    UIHelper* helper = UIHelper::getInstance();
    // A layout that cannot be loaded leaves an empty root; the miss below is
    // shown and the screen still returns to the title.
    Init(helper->getUIFileName(kLayout), 0);
    codeLabel = helper->FindChild<eng::BitmapText>(rootWidget, "(Txt)Code");
    if (rootWidget != nullptr) {
        eng::LayoutAnimator::play(rootWidget, kConnectAnimation);
    }
    return true;
}

void ReconnectUILayer::InitCode(int code) {
    if (codeLabel == nullptr) {
        return;
    }
    // Code 0 takes text 0 and ends in "(0)"; code 24 takes text 1001 and ends in "(24)", so the
    // real code stays readable behind the shared text.
    std::string text =
        Document::getInstance()->getDataDialogString("NetworkError", code == 0 ? 0 : 1001);
    codeLabel->setString(text + "(" + std::to_string(code) + ")");
}

// ---- ReconnectScene ----

ReconnectScene* ReconnectScene::createWithCode(int code) {
    auto* scene = new ReconnectScene();
    // InitCode calls init itself, so no separate init call is needed here.
    if (!scene->InitCode(code)) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool ReconnectScene::init() {
    // A repeated init keeps the layer already built, so a second one is never stacked on top.
    if (layer != nullptr) {
        return true;
    }
    if (!eng::Scene::init()) {
        return false;
    }
    layer = ReconnectUILayer::create();
    if (layer == nullptr) {
        return false;
    }
    addChild(layer, kLayerZOrder);
    return true;
}

bool ReconnectScene::InitCode(int code) {
    if (!init()) {
        return false;
    }
    layer->InitCode(code);
    return true;
}

void ReconnectScene::onEnter() {
    eng::Scene::onEnter();
    // Scheduled on entering rather than on building, so the delay counts from the moment the scene
    // comes up.
    scheduleOnce([this](float) { ReplaceScene(); }, kReturnDelay, kReturnKey);
}

void ReconnectScene::ReplaceScene() {
    if (sceneChanged) {
        return;
    }
    sceneChanged = true;
    Document::getInstance()->ReplaceScene(SceneType::Title);
}
