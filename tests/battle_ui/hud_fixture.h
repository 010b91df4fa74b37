#pragma once
// Set-up for the battle HUD tests: the shared-widget fixture (controller,
// text tables, the sample design through the real readers, an account with
// heroes, recorded sounds and toasts) plus a battle scene that skips the
// battle's own set-up (its fields are set by the tests and the server
// actions it queues are recorded), the battle layer on it (the parts' test
// double: the real layer without its own HUD) with the guide widgets the
// HUD parts take the place of, and a frame step that updates the parts under
// test on the engine's frame delta.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/network.h"
#include "battle_ui/alarms_help.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/hud_money_touch.h"
#include "battle_ui/hud_monster_skill.h"
#include "battle_ui/hud_stage.h"
#include "battle_ui/upgrade_popups.h"
#include "engine/director.h"
#include "engine/layout_animation.h"
#include "engine/widget_test_aids.h"
#include "play/animation_object.h"
#include "play/battle_scene.h"
#include "support/battle_layer_double.h"
#include "ui/widget_fixture.h"

namespace hudtest {

// A battle scene without the battle's own set-up; what it sends is recorded.
class HudScene : public BattleScene {
public:
    HudScene() : BattleScene(NoSetUp{}) {}
    void DoNetwork(int action, std::unique_ptr<HttpPayload>) override { sent.push_back(action); }
    void ChangeReconnectScene(int) override {}
    std::vector<int> sent;
};

class HudTest : public uitest::WidgetPartTest {
protected:
    static constexpr float kFrame = 1.0f / 30.0f;

    void SetUp() override {
        uitest::WidgetPartTest::SetUp();
        account = gd().resourceData.account.get();
        account->tutorial_progress = 100;
        for (int index : {3, 12, 13, 16, 21}) {
            AddSound(index, "Sound/effect_" + std::to_string(index) + ".ogg");
        }
        battle = eng::CreateNode<HudScene>();
        eng::Director::Instance().replaceScene(battle, 0.0f);
        eng::Director::Instance().stepFrame();
        doc().SetScene(battle, SceneType::Battle);
        hud = eng::CreateNode<testsupport::BattleLayerDouble>();
        struct Guide {
            const char* name;
            float x, y;
        };
        for (const Guide& guide : {Guide{"Main_Gold", 20, 600}, Guide{"Main_Touch", 20, 120},
                                   Guide{"Main_Stage", 440, 600}, Guide{"Main_Monster", 860, 420},
                                   Guide{"Main_Skill", 400, 0}}) {
            auto* place = eng::Layout::create();
            place->setName(guide.name);
            place->setPosition(guide.x, guide.y);
            hud->getRootWidget()->addChild(place);
        }
        battle->addChild(hud, 51);
        battle->uiLayer = hud;
        hud->scene = battle;
        ClearSounds();
        platform_.ClearCalls();
    }

    void TearDown() override {
        // A part that misses a widget of its layout fails the test.
        for (const std::string& toast : MissingChildToasts()) {
            ADD_FAILURE() << toast;
        }
        for (UIRoot* part : parts_) {
            if (part->widget != nullptr) {
                part->Clear();
            }
            part->release();
        }
        parts_.clear();
        // Popups still open go with the test (the layer's own teardown does
        // this for the battle).
        while (!hud->popups.empty()) {
            UIPopupRoot* popup = hud->popups.begin()->second;
            hud->popups.erase(hud->popups.begin());
            popup->Clear();
        }
        uitest::WidgetPartTest::TearDown();
    }

    // A HUD part made and hung on the layer as the layer's set-up does; it is
    // updated by every Frame.
    template <class T>
    T* Part() {
        T* part = new T();
        part->Init(hud);
        part->retain();
        parts_.push_back(part);
        return part;
    }

    // One frame of dt seconds: the engine, then the parts and the registry
    // popups, as the layer's frame does.
    void Frame(float dt = kFrame) {
        eng::Director::Instance().step(dt);
        for (UIRoot* part : parts_) {
            if (part->widget != nullptr) {
                part->Update();
            }
        }
        std::vector<UIPopupRoot*> open;
        for (const auto& entry : hud->popups) {
            open.push_back(entry.second);
        }
        for (UIPopupRoot* popup : open) {
            for (const auto& entry : hud->popups) {
                if (entry.second == popup) {
                    popup->Update();
                    break;
                }
            }
        }
    }
    void Seconds(float s, float dt = kFrame) {
        for (int i = 0, n = static_cast<int>(s / dt + 0.5f); i < n; ++i) {
            Frame(dt);
        }
    }

    static std::string Text(eng::Widget* root, const std::string& path) {
        auto* label = dynamic_cast<eng::BitmapText*>(eng::FindWidgetByPath(root, path));
        return label != nullptr ? label->getString() : "<missing>";
    }
    static eng::Widget* At(eng::Widget* root, const std::string& path) {
        return eng::FindWidgetByPath(root, path);
    }
    // A finger's tap at the widget's centre.
    static bool Tap(eng::Widget* w) { return w != nullptr && eng::TapWidget(w); }
    // The design indexes of the effects a holder (or a scene) shows.
    static std::vector<int> EffectsOn(eng::Node* holder) {
        std::vector<int> out;
        if (holder == nullptr) {
            return out;
        }
        for (eng::Node* child : holder->getChildren()) {
            if (auto* effect = dynamic_cast<AnimationObject*>(child)) {
                out.push_back(effect->getData() != nullptr ? effect->getData()->index : -1);
            }
        }
        return out;
    }
    bool Playing(eng::Widget* root, const std::string& animation) const {
        return eng::LayoutAnimator::isPlaying(root, animation);
    }

    void SetGold(int gold) { gd().SetMoneyData(Number(gold)); }
    void SetCapacity(int capacity) {
        gd().shareData.moneyCaps[account->money_lv]->money = Number(capacity);
    }

    // The stand-in popups of that name on the layer (the goblin event, the
    // world-map announcement, the hero reward).
    int Opened(const std::string& name) const {
        int n = 0;
        for (eng::Node* child : hud->getRootWidget()->getChildren()) {
            n += child->getName() == name && child->isVisible() ? 1 : 0;
        }
        return n;
    }
    // The alarm banners of the kind on the layer.
    int Banners(int kind) {
        const std::string title = doc().getDataDialogString("AlarmMessageTitle", kind);
        int n = 0;
        for (eng::Node* child : hud->getRootWidget()->getChildren()) {
            if (child->getName().rfind("AlarmMessage", 0) == 0 &&
                Text(static_cast<eng::Widget*>(child), "Main/Txt_Info") == title) {
                ++n;
            }
        }
        return n;
    }

    Resource::Account* account = nullptr;
    HudScene* battle = nullptr;
    testsupport::BattleLayerDouble* hud = nullptr;

private:
    std::vector<UIRoot*> parts_;
};

}  // namespace hudtest
