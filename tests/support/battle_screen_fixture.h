#pragma once
// The battle screen as a player meets it: the packaged text tables, layouts
// and sample design (the stand-in server's share data), an account at a
// chosen tutorial progress, and the real battle scene with its real layer,
// current before it enters so the layer has its scene. Requests stay in the
// queue (its update is stopped), so a test reads each action's payload from
// the queue; RunQueue sends them. Helpers press the back key, step frames and
// read the sounds.
//
// Header only; the including test folder links the battle screen.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/app_fixture.h"
#include "app/document.h"
#include "app/json_helper.h"
#include "app/network.h"
#include "app/server_action.h"
#include "battle_ui/alarms_help.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/hero_panels.h"
#include "battle_ui/hud_money_touch.h"
#include "battle_ui/hud_monster_skill.h"
#include "battle_ui/hud_stage.h"
#include "battle_ui/main_menu.h"
#include "battle_ui/menu_quest.h"
#include "battle_ui/menu_shop.h"
#include "battle_ui/upgrade_popups.h"
#include "core/data_manager.h"
#include "core/game_data.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/scheduler.h"
#include "engine/sprite_frame_cache.h"
#include "engine/widget_test_aids.h"
#include "play/battle_scene.h"
#include "support/design_fixture.h"
#include "ui/common_popups.h"
#include "ui/ui_helper.h"

namespace battletest {

// Of the toasts shown, those that report a missing child.
inline std::vector<std::string> MissingChildToasts(const std::vector<std::string>& toasts) {
    std::vector<std::string> out;
    for (const std::string& toast : toasts) {
        if (toast.find("UI -- Child Not Found(") == 0) {
            out.push_back(toast);
        }
    }
    return out;
}

// The battle scene with the real layer; it notes every action it queues.
class ScreenScene : public BattleScene {
public:
    void DoNetwork(int action, std::unique_ptr<HttpPayload> payload) override {
        sent.push_back(action);
        BattleScene::DoNetwork(action, std::move(payload));
    }
    std::vector<int> sent;  // every action queued, in order
};

class BattleScreenTest : public apptest::AppTest {
protected:
    // Every sound the battle screen plays.
    static const std::vector<int>& ScreenSounds() {
        static const std::vector<int> sounds = {2, 13, 14, 15, 16, 34, 35, 50, 51, 52, 60};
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
        // The queue keeps what the screen asks for; nothing leaves unless a
        // test runs the queue (RunQueue).
        Network* net = Network::getInstance();
        net->setServerAddress("http://127.0.0.1:1");
        eng::Director::Instance().getScheduler().unscheduleUpdate(static_cast<const void*>(net));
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
        layer = scene->uiLayer;
        // Entering shows the offline earnings: taken, as a player would.
        if (layer != nullptr && layer->popupWait != nullptr) {
            layer->popupWait->ButtonCallback(layer->popupWait->okButton,
                                             eng::TouchEventType::kEnded);
            Frames(6);
        }
        scene->sent.clear();
        ClearQueue();
        eng::AudioEngine::Instance().ClearEvents();
    }

    void Frames(int n) { eng::Director::Instance().stepFrames(n); }
    // Frames with the queue running (and short pauses for the HTTP worker)
    // until `done` holds; false when it did not within the limit.
    bool RunQueue(const std::function<bool()>& done, int limitMs = 10000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return done();
            }
            Network::getInstance()->update(1.0f / 30.0f);
            eng::Director::Instance().stepFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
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
        return battletest::MissingChildToasts(Toasts());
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
