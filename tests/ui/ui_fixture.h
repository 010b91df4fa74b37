#pragma once
// Set-up for the UI framework tests: the controller with the packaged text
// tables and art, a running scene holding an interface layer, the sound
// effects the parts play (recorded by the headless audio engine), and helpers
// that act as a person at the screen: step frames, tap widgets, press back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/document.h"
#include "core/game_data.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/input.h"
#include "engine/layout_animation.h"
#include "engine/scene.h"
#include "engine/sprite_frame_cache.h"
#include "engine/widget_test_aids.h"
#include "ui/ui_helper.h"
#include "ui/ui_root.h"

namespace uitest {

// The sound effects the shared parts play.
inline const std::vector<int>& PartSounds() {
    static const std::vector<int> sounds = {2, 13, 14, 15, 34, 51, 52, 60};
    return sounds;
}

class UITest : public apptest::AppTest {
protected:
    void SetUp() override {
        apptest::AppTest::SetUp();
        doc().parseData();
        eng::SpriteFrameCache::Instance().removeAllSpriteFrames();
        eng::SpriteFrameCache::Instance().addSpriteFramesWithFile("UI/Brackwater_UI0.plist");
        for (int index : PartSounds()) {
            AddSound(index, "Sound/effect_" + std::to_string(index) + ".ogg");
        }
        scene = eng::Scene::create();
        eng::Director::Instance().runWithScene(scene);
        layer = eng::CreateNode<UILayer>();
        layer->Init(1);
        scene->addChild(layer, 51);
        eng::AudioEngine::Instance().ClearEvents();
        platform_.ClearCalls();
    }

    void TearDown() override {
        delete UIHelper::helper;
        eng::SpriteFrameCache::Instance().removeAllSpriteFrames();
        apptest::AppTest::TearDown();
    }

    UIHelper& helper() { return *UIHelper::getInstance(); }

    void Frames(int n) { eng::Director::Instance().stepFrames(n); }

    // The sound indexes played since the set-up (or the last clear), in order.
    std::vector<int> Sounds() const {
        std::vector<int> out;
        for (const eng::AudioEvent& event : eng::AudioEngine::Instance().Events()) {
            for (int index : PartSounds()) {
                if (event.ToString().find("effect play") == 0 &&
                    event.ToString().find("/effect_" + std::to_string(index) + ".ogg") !=
                        std::string::npos) {
                    out.push_back(index);
                }
            }
        }
        return out;
    }
    void ClearSounds() { eng::AudioEngine::Instance().ClearEvents(); }

    // The toasts that report a missing child.
    std::vector<std::string> MissingChildToasts() const {
        std::vector<std::string> out;
        for (const std::string& toast : Toasts()) {
            if (toast.find("UI -- Child Not Found(") == 0) {
                out.push_back(toast);
            }
        }
        return out;
    }

    eng::Scene* scene = nullptr;
    UILayer* layer = nullptr;
};

}  // namespace uitest
