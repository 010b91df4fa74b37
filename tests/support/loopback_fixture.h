#pragma once
// The battle screen against the in-process stand-in server: the title tests'
// set-up (app/title_fixture.h) with the stand-in server's request hash and
// the real battle scene, so that a test comes through the real title into
// the real battle as a player does. Helpers edit the server's stored account
// before the start, wait until the screen has settled, and read the stored
// account after.
//
// Header only; the including test folder links the battle screen and the
// server.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "app/network.h"
#include "app/title_fixture.h"
#include "battle_ui/alarms_help.h"
#include "battle_ui/battle_ui_layer.h"
#include "core/config.h"
#include "engine/director.h"
#include "engine/widget_test_aids.h"
#include "play/battle_scene.h"
#include "support/battle_screen_fixture.h"

namespace loopbacktest {

// The stand-in server's request hash salt.
constexpr const char kServerSalt[] = "brackwtr";

class LoopbackTest : public titletest::TitleTest {
protected:
    static constexpr int kIdleLimitMs = 8000;

    void SetUp() override {
        titletest::TitleTest::SetUp();
        Config::SetRequestHashSalt(kServerSalt);
        Document::RegisterSceneFactory(
            SceneType::Battle, [] { return static_cast<eng::Scene*>(BattleScene::create()); });
    }

    // ---- the server's stored account ----

    // Edits the player's stored account (of SetUpReturningPlayer) while the
    // server is stopped; the restarted server reads it.
    void EditAccount(const std::function<void(rapidjson::Document&)>& edit) {
        StopServer();
        const std::string path = folder_ / ("accounts/account_" + std::to_string(kUuid) + ".json");
        rapidjson::Document account;
        account.Parse(iotest::ReadFile(path).c_str());
        ASSERT_TRUE(account.IsObject());
        edit(account);
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        account.Accept(writer);
        downloadtest::Put(path, text.GetString());
        StartServer(0);
    }
    // The player's account as the server holds it now (not an object when
    // there is none).
    rapidjson::Document ServerAccount() {
        std::string json;
        rapidjson::Document out;
        if (server_->ReadAccount(kUuid, &json)) {
            out.Parse(json.c_str());
        }
        return out;
    }

    // ---- running ----

    // The layer of the current battle scene, or null.
    BattleUILayer* BattleLayer() {
        auto* battle = dynamic_cast<BattleScene*>(doc().getCurrentScene());
        return battle != nullptr ? battle->uiLayer : nullptr;
    }
    // Through the title into the battle, its entry answered and the offline
    // earnings taken.
    void EnterBattle() {
        StartTitle();
        ReachBattle();
    }
    // Frames until the title has handed over to the battle and its scene's
    // transition has ended, then as EnterBattle.
    void ReachBattle() {
        layer = nullptr;
        ASSERT_TRUE(Run([this] {
            return BattleLayer() != nullptr && !eng::Director::Instance().isInTransition();
        }));
        layer = BattleLayer();
        ASSERT_TRUE(Idle());
        if (layer->popupWait != nullptr) {
            layer->popupWait->ButtonCallback(layer->popupWait->okButton,
                                             eng::TouchEventType::kEnded);
        }
        // Its closing blocks touches until it is gone.
        ASSERT_TRUE(Run([this] { return layer->popupWait == nullptr; }));
        ASSERT_TRUE(Idle());
    }
    // Whether nothing awaits the server and the screen takes input.
    bool Settled() {
        Network* net = Network::getInstance();
        return layer->getPendingAction() < 0 && net->isReady() && net->getQueue().empty() &&
               layer->isTouchEnabled();
    }
    // Frames until settled; false (with what is still busy) when not within
    // the limit.
    virtual bool Idle() {
        const bool idle = Run([this] { return Settled(); }, kIdleLimitMs);
        if (!idle) {
            std::cout << "busy: pending " << layer->getPendingAction() << " ready "
                      << Network::getInstance()->isReady() << " queued "
                      << Network::getInstance()->getQueue().size() << " touch "
                      << layer->isTouchEnabled() << "\n";
        }
        return idle;
    }

    using titletest::TitleTest::Tap;
    // Taps the widget and runs the frame that acts on it; false when it is
    // not shown.
    bool Tap(eng::Widget* widget) {
        const bool shown = eng::TapWidget(widget);
        RunFrames(1);
        return shown;
    }

    // ---- what shows ----
    std::vector<std::string> MissingChildToasts() const {
        return battletest::MissingChildToasts(Toasts());
    }
    // Fails the test with each toast that reported a missing child.
    void ExpectNoMissingChildToasts() {
        for (const std::string& toast : MissingChildToasts()) {
            ADD_FAILURE() << toast;
        }
    }

    BattleUILayer* layer = nullptr;
};

}  // namespace loopbacktest
