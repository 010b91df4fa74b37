#pragma once
// Set-up for the play-folder tests: the controller fixture (a fresh engine,
// a writable folder of the test's own searched before the packaged assets,
// toasts recorded), a running scene recorded as the battle scene, empty art
// caches, and helpers that write small art files and design animation
// records.
#include <memory>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "engine/armature.h"
#include "engine/director.h"
#include "engine/scene.h"
#include "engine/sprite_frame_cache.h"

namespace playtest {

struct MovementSpec {
    std::string name;
    int frames;
    bool loop;
};

class PlayTest : public apptest::AppTest {
protected:
    void SetUp() override {
        apptest::AppTest::SetUp();
        ClearArt();
        scene = eng::Scene::create();
        eng::Director::Instance().runWithScene(scene);
        doc().SetScene(scene, SceneType::Battle);
    }
    void TearDown() override {
        apptest::AppTest::TearDown();
        ClearArt();
    }

    static void ClearArt() {
        eng::SpriteFrameCache::Instance().removeAllSpriteFrames();
        eng::ArmatureDataManager::Instance().removeAllArmatureFileInfo();
    }

    // An armature file holding one armature named after the file's base name,
    // with a box of 100 x 80 and the bones "Body" and "Glow".
    void PutArmature(const std::string& file, const std::vector<MovementSpec>& movements) {
        std::string base = file.substr(file.rfind('/') + 1);
        base = base.substr(0, base.find('.'));
        std::string text = R"({"armatures": [{"name": ")" + base +
                           R"(", "size": [100, 80], "bones": [)"
                           R"({"name": "Body", "displays": ["body.png"]},)"
                           R"({"name": "Glow", "displays": ["glow.png"]}], "movements": [)";
        for (size_t i = 0; i < movements.size(); ++i) {
            text += std::string(i ? "," : "") + R"({"name": ")" + movements[i].name +
                    R"(", "frames": )" + std::to_string(movements[i].frames) +
                    (movements[i].loop ? R"(, "loop": true})" : "}");
        }
        text += "]}]}";
        PutWritable(file, text);
    }

    // A sheet with the frames "<prefix><n>.png" for each n, loaded into the
    // frame cache.
    void PutFrames(const std::string& prefix, const std::vector<int>& numbers) {
        std::string text = R"({"texture": "fx.png", "frames": {)";
        for (size_t i = 0; i < numbers.size(); ++i) {
            text += std::string(i ? "," : "") + "\"" + prefix + std::to_string(numbers[i]) +
                    R"(.png": {"rect": [0, 0, 40, 30]})";
        }
        text += "}}";
        std::string sheet = "Sheet_" + std::to_string(sheets_++) + ".plist";
        PutWritable(sheet, text);
        eng::SpriteFrameCache::Instance().addSpriteFramesWithFile(sheet);
    }

    Share::AnimationObject& AddArmatureRecord(int index, const std::string& file, int endTag,
                                              std::vector<std::string> names, float delay = 0.0f) {
        Share::AnimationObject& a = AddRecord(index);
        a.fileType = 2;
        a.file = file;
        a.endTag = endTag;
        a.animationName = std::move(names);
        a.delay = delay;
        return a;
    }

    Share::AnimationObject& AddSpriteRecord(int index, const std::string& prefix, int endTag,
                                            int count, float seconds, float delay = 0.0f) {
        Share::AnimationObject& a = AddRecord(index);
        a.fileType = 1;
        a.file = prefix;
        a.endTag = endTag;
        a.spriteNum = count;
        a.spriteTime = seconds;
        a.delay = delay;
        return a;
    }

    void StepFrames(int n) { eng::Director::Instance().stepFrames(n); }

    eng::Scene* scene = nullptr;

private:
    Share::AnimationObject& AddRecord(int index) {
        auto record = std::make_unique<Share::AnimationObject>();
        record->index = index;
        record->AnchorPoint = Share::Point{0.5f, 0.5f};
        record->Scale = 1.0f;
        Share::AnimationObject& ref = *record;
        gd().shareData.animationObjects[index] = std::move(record);
        return ref;
    }

    int sheets_ = 0;
};

}  // namespace playtest
