#pragma once
// LogoScene: the first scene of every run, and of every restart after a long
// absence. While it is built it reads the text and balance tables and
// preloads the title; on screen it plays the logo armature over a white
// screen and switches to the title when the logo ends. The back key ends the
// game.
//
// Main thread only.
#include <memory>

#include "core/share_records.h"
#include "engine/scene.h"

class LogoScene : public eng::Scene {
public:
    static constexpr const char* kLogoFile = "UI/LogoAnimation/Logo.ExportJson";
    static constexpr const char* kLogoMovement = "LogoAnimation";
    // Made under the writable folder on entering.
    static constexpr const char* kTestFolder = "testFolder";
    static constexpr int kBackgroundZOrder = 1;
    static constexpr int kLogoZOrder = 2;

    static LogoScene* create();
    ~LogoScene() override;

    // The back key, the tables, the title's preload, the games service and
    // the white background.
    bool init() override;
    // The logo animation, then the test folder.
    void onEnter() override;

    // Switches to the preloaded title; later calls do nothing.
    void ChangeScene();

    const Share::AnimationObject* getLogoData() const { return logoData.get(); }

private:
    // The record the logo animation object reads; it must outlive the object.
    std::unique_ptr<Share::AnimationObject> logoData;
    bool sceneChanged = false;
};
