/*
 * Builds the opening screen and hands over to the title. init does the loading before the scene is
 * entered, onEnter starts the logo, and the logo's end callback runs ChangeScene, which asks
 * Document for the switch. The animation record belongs to the scene and is read by the logo
 * object through a plain pointer, so it has to stay in place as long as that object lives.
 */
#include "app/logo_scene.h"

#include <string>

#include "app/document.h"
#include "app/game_sharing.h"
#include "engine/file_utils.h"
#include "engine/input.h"
#include "play/animation_object.h"

LogoScene* LogoScene::create() {
    return eng::CreateNode<LogoScene>();
}

LogoScene::~LogoScene() {
    // The logo object reads the record this scene owns: let it go first.
    removeAllChildren();
}

bool LogoScene::init() {
    if (!eng::Scene::init()) {
        return false;
    }
    eng::KeyListener* keys = eng::KeyListener::create();
    keys->onKeyReleased = [](eng::KeyCode key, eng::Event*) {
        if (key == eng::KeyCode::kBack) {
            Document::getInstance()->GameExit();
        }
    };
    eng::InputDispatcher::Instance().addListener(keys, this);

    Document* doc = Document::getInstance();
    // The title's layer reads its button texts while it is built, so the tables must be parsed
    // before the title is preloaded.
    doc->parseData();
    doc->PreloadScene(SceneType::Title);
    GameSharing::initGameSharing();

    addChild(eng::ColorLayer::create(eng::Color4B(255, 255, 255, 255)), kBackgroundZOrder);
    return true;
}

void LogoScene::onEnter() {
    eng::Scene::onEnter();
    if (logoData != nullptr) {
        return;  // shown once; entering again must not replace the record in use
    }
    logoData = std::make_unique<Share::AnimationObject>();
    logoData->fileType = 2;
    logoData->file = kLogoFile;
    logoData->animationName = {kLogoMovement};
    logoData->endTag = 0;
    logoData->delay = 0.0f;
    logoData->AnchorPoint = Share::Point{0.5f, 0.5f};
    logoData->Scale = 1.0f;

    AnimationObject* logo =
        AnimationObject::createWithData(logoData.get(), [this] { ChangeScene(); });
    if (logo != nullptr) {
        logo->setPosition(eng::Vec2(640.0f, 360.0f));
        addChild(logo, kLogoZOrder);
    }

    std::string writable = eng::FileUtils::Instance().GetWritablePath();
    if (!writable.empty()) {
        Document::CreateDirectory(writable + kTestFolder);
    }
}

void LogoScene::ChangeScene() {
    // The logo's end and a second caller must not build a second title.
    if (sceneChanged) {
        return;
    }
    // Set before the switch, so that a call arriving while ReplaceScene runs is already turned
    // away.
    sceneChanged = true;
    Document::getInstance()->ReplaceScene(SceneType::Title);
}
