#pragma once
// The battle screen as a player meets it: the packaged text tables, layouts
// and sample design (the stand-in server's share data), an account at a
// chosen tutorial progress, and a running battle scene whose interface layer
// is the real one. The scene is current before it enters, so the layer has
// its scene; requests stay in the queue until frames run (the server address
// refuses connections), so a test reads each action's payload from the
// queue. Helpers press the back key, tap, step frames and read the sounds.
//
// Header only; the including test folder links the battle screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/document.h"
#include "app/json_helper.h"
#include "app/network.h"
#include "app/server_action.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/alarms_help.h"
#include "battle_ui/battle_ui_parts.h"
#include "battle_ui/hud_money_touch.h"
#include "battle_ui/hud_monster_skill.h"
#include "battle_ui/hud_stage.h"
#include "battle_ui/upgrade_popups.h"
#include "battle_ui/main_menu.h"
#include "core/data_manager.h"
#include "core/game_data.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/sprite_frame_cache.h"
#include "engine/widget_test_aids.h"
#include "play/battle_scene.h"
#include "support/design_fixture.h"
#include "ui/common_popups.h"
#include "ui/ui_helper.h"

namespace battletest {

// The battle scene of the tests: its layer is the real one, and a waited
// action's successful answer finishes the layer's wait as the battle does.
class ScreenScene : public BattleScene {
public:
    // Without the battle's own set-up (monster, units, its layer, the
    // offline gold and the sync): the tests drive the layer alone.
    ScreenScene() : BattleScene(NoSetUp{}) {}
    bool init() override {
        if (!BattleScene::init()) {
            return false;
        }
        layer = BattleUILayer::create();
        addChild(layer, 51);
        uiLayer = layer;
        return true;
    }
    void DoNetwork(int action, std::unique_ptr<HttpPayload> payload) override {
        sent.push_back(action);
        Network::getInstance()->AddQueue(action, std::move(payload), nullptr, SceneType::Battle);
    }
    BattleUILayer* layer = nullptr;
    std::vector<int> sent;  // every action queued, in order
};

class BattleScreenTest : public apptest::AppTest {
protected:
    // Every sound the battle screen plays.
    static const std::vector<int>& ScreenSounds() {
        static const std::vector<int> sounds = {2, 13, 14, 15, 34, 35, 51, 52, 60};
        return sounds;
    }

    void SetUp() override {
        apptest::AppTest::SetUp();
        PutWritable("ShareData.json",
                    iotest::ReadFile(std::string(BW_SOURCE_DIR) + "/server/seed/ShareData.json"));
        doc().parseData();
        DataManager::getInstance()->ParseLocalData();
        DataManager::getInstance()->ParseShareData();
        eng::SpriteFrameCache::Instance().removeAllSpriteFrames();
        eng::SpriteFrameCache::Instance().addSpriteFramesWithFile("UI/Brackwater_UI0.plist");
        for (int index : ScreenSounds()) {
            AddSound(index, "Sound/effect_" + std::to_string(index) + ".ogg");
        }
        account = &fixture::MakeAccount(gd());
        for (const auto& quest : gd().shareData.dailyQuests) {
            fixture::AddDailyQuest(gd(), quest.first, 0, false);
        }
        Network::getInstance()->setServerAddress("http://127.0.0.1:1");
    }

    void TearDown() override {
        eng::Director::Instance().reset();
        delete UIHelper::helper;
        delete DataManager::dataManager;
        eng::SpriteFrameCache::Instance().removeAllSpriteFrames();
        apptest::AppTest::TearDown();
    }

    // The battle with the account at that tutorial progress; the queue
    // starts empty and no sound has played.
    void StartBattle(int tutorialProgress = BattleUILayer::kTutorialDone) {
        account->tutorial_progress = tutorialProgress;
        gd().InitData();
        scene = eng::CreateNode<ScreenScene>();
        doc().SetScene(scene, SceneType::Battle);  // current before it enters
        eng::Director& director = eng::Director::Instance();
        if (director.getRunningScene() == nullptr) {
            director.runWithScene(scene);
        } else {
            director.replaceScene(scene, 0.0f);
        }
        director.stepFrame();
        layer = scene->layer;
        ClearQueue();
        eng::AudioEngine::Instance().ClearEvents();
    }

    void Frames(int n) { eng::Director::Instance().stepFrames(n); }
    void Back() { layer->ClosePopupAll(); }

    // ---- the request queue ----
    const std::deque<std::unique_ptr<HttpRequestData>>& Queue() {
        return Network::getInstance()->getQueue();
    }
    std::vector<int> QueuedActions() {
        std::vector<int> out;
        for (const auto& request : Queue()) {
            out.push_back(request->action);
        }
        return out;
    }
    // The ints of the last queued request of that action (empty when none).
    std::vector<int> Ints(int action) {
        for (auto it = Queue().rbegin(); it != Queue().rend(); ++it) {
            if ((*it)->action == action) {
                return (*it)->payload ? (*it)->payload->ints : std::vector<int>();
            }
        }
        return {};
    }
    // The JSON body the codec makes of the last queued request of that
    // action ("" when none).
    std::string Body(int action) {
        for (auto it = Queue().rbegin(); it != Queue().rend(); ++it) {
            if ((*it)->action == action) {
                JSONHelper::getInstance()->Encode(**it);
                return (*it)->body;
            }
        }
        return "";
    }
    void ClearQueue() { Network::getInstance()->ClearQueue(); }

    // ---- what shows ----
    std::vector<int> Sounds() const {
        std::vector<int> out;
        for (const eng::AudioEvent& event : eng::AudioEngine::Instance().Events()) {
            for (int index : ScreenSounds()) {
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
    static std::string DialogText(UIPopupCommon* dialog) {
        return dialog != nullptr && dialog->content != nullptr ? dialog->content->getString()
                                                               : "<none>";
    }
    bool OnLayer(UIRoot* part) const {
        if (part == nullptr || part->widget == nullptr) {
            return false;
        }
        for (eng::Node* child : layer->getRootWidget()->getChildren()) {
            if (child == part->widget && part->widget->isVisible()) {
                return true;
            }
        }
        return false;
    }

    Resource::Account* account = nullptr;
    ScreenScene* scene = nullptr;
    BattleUILayer* layer = nullptr;
};

}  // namespace battletest
