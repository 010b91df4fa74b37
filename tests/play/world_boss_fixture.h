#pragma once
// Set-up for the raid tests: the play fixture's controller, the packaged
// text tables and art, the design fixture with raid bosses and heroes, a
// raid party, sound files that the audio engine can play, and a raid scene
// entered as the raid menu enters it (`Document::ReplaceSceneWorldboss`).
// The scene records what it queues instead of sending it; tests hand it
// answers. The way back builds a recording scene.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/document.h"
#include "app/server_action.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/input.h"
#include "engine/widget_test_aids.h"
#include "play/play_fixture.h"
#include "play/world_boss_scene.h"
#include "play/world_boss_ui_layer.h"
#include "play/worldboss_monster.h"
#include "tests/support/design_fixture.h"
#include "tests/support/raid_fixture.h"

namespace raidtest {

// The raid scene with its sends recorded.
class RecordingRaid : public WorldBossScene {
public:
    struct Sent {
        int action;
        std::vector<int> ints;
    };
    static RecordingRaid* create(const Party& party, std::vector<Sent>* log) {
        auto* scene = new RecordingRaid();
        scene->log_ = log;
        if (!scene->init(party)) {
            scene->release();
            return nullptr;
        }
        scene->autorelease();
        return scene;
    }
    void DoNetwork(int action, std::unique_ptr<HttpPayload> payload) override {
        log_->push_back(Sent{action, payload != nullptr ? payload->ints : std::vector<int>{}});
    }
    void ChangeReconnectScene(int code) override { reconnects.push_back(code); }

    std::vector<int> reconnects;

private:
    std::vector<Sent>* log_ = nullptr;
};

class WorldBossTest : public playtest::PlayTest {
protected:
    static constexpr int kBoss = 1;
    // Sounds the raid plays.
    static constexpr int kSounds[] = {2,  14, 15, 17, 18, 19, 20, 40,  61,   62,
                                      63, 64, 65, 66, 67, 68, 69, 100, 1000, 10000};

    void SetUp() override {
        playtest::PlayTest::SetUp();
        doc().parseData();
        fixture::BuildDesignData(gd());
        fixture::MakeAccount(gd());
        // Five raid heroes: classes 0 to 3 and a monster hero (type 1).
        fixture::AddRaidHero(gd(), 31, 0, 0, 0, 0, 10.0f);
        fixture::AddRaidHero(gd(), 32, 1, 1, 0, 0, 10.0f);
        fixture::AddRaidHero(gd(), 33, 2, 0, 0, 0, 10.0f);
        fixture::AddRaidHero(gd(), 34, 3, 1, 0, 0, 10.0f);
        fixture::AddRaidHero(gd(), 35, 0, 0, 1, 0, 10.0f);
        for (int barred : {8, 9, 13, 20}) {
            fixture::AddRaidHero(gd(), barred, 0, 0, 0, 0, 10.0f);
        }
        for (int type = 1; type <= 6; ++type) {
            fixture::AddDailyQuest(gd(), type, 0, false);
        }
        for (int index : {1, 2, 11, 1006, 1009, 1011, 12, 13, 102, 103, 104, 105}) {
            AddArmatureRecord(index, "Animation/Effect/Fx_ShieldStart.ExportJson", 0, {"Play"});
        }
        AddArmatureRecord(1011, "Animation/Effect/Fx_RaidReadyGo.ExportJson", 0, {"Play"});
        for (int index : kSounds) {
            auto sound = std::make_unique<Share::Sound>();
            sound->index = index;
            sound->file = SoundFile(index);
            gd().shareData.sounds[index] = std::move(sound);
            PutWritable(SoundFile(index), "ogg");
        }
        gd().levelData.worldboss_sheild = 20;
        fixture::AddRaidBoss(gd(), kBoss, 1);
        gd().boss = kBoss;
        account().rankingDamage = Number(500);
        account().ranking = 50;
        Document::RegisterWorldbossSceneFactory([this](const Document::Party& party) {
            return static_cast<eng::Scene*>(RecordingRaid::create(party, &sent));
        });
        Document::RegisterBattleFromWorldbossFactory([this] {
            return static_cast<eng::Scene*>(
                eng::CreateNode<apptest::LogScene>(&sceneLog, "battle"));
        });
    }

    void TearDown() override {
        // Every widget the raid looks for is in its layouts.
        for (const std::string& toast : Toasts()) {
            EXPECT_EQ(toast.find("Child Not Found"), std::string::npos) << toast;
            EXPECT_EQ(toast.find("Sound Not Found"), std::string::npos) << toast;
        }
        playtest::PlayTest::TearDown();
    }

    static std::string SoundFile(int index) {
        return "Sound/raid_" + std::to_string(index) + ".ogg";
    }

    Resource::Account& account() { return *gd().resourceData.account; }
    Resource::Character* Hero(int index) { return gd().getRCharacterData(index); }

    // Links the records, makes the raid party of these heroes (slot 1 on)
    // and enters the raid.
    void StartRaid(std::vector<int> heroes = {31, 32, 33, 34, 35}) {
        gd().InitData();
        Document::Party party;
        int slot = 1;
        for (int index : heroes) {
            party[slot] = Hero(index);
            gd().worldbossParty[slot] = Hero(index);
            ++slot;
        }
        doc().ReplaceSceneWorldboss(party);
        StepFrames(1);
        raid = dynamic_cast<RecordingRaid*>(doc().getWorldbossScene());
        ASSERT_NE(raid, nullptr);
        layer = raid->uiLayer;
        ASSERT_NE(layer, nullptr);
    }

    // StartRaid, then frames until the start effect hands over to the fight.
    void StartFight(std::vector<int> heroes = {31, 32, 33, 34, 35}) {
        StartRaid(std::move(heroes));
        ASSERT_TRUE(StepUntil([this] { return raid->state == WorldBossScene::StateFight; }));
        eng::AudioEngine::Instance().ClearEvents();
    }

    bool StepUntil(const std::function<bool()>& done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) {
                return true;
            }
            StepFrames(1);
        }
        return done();
    }

    // One event with these fingers down, then lifted.
    void Touch(int fingers, eng::Vec2 at = eng::Vec2(640.0f, 360.0f)) {
        std::vector<eng::TouchPoint> points;
        for (int i = 0; i < fingers; ++i) {
            points.push_back(eng::TouchPoint{i + 1, at + eng::Vec2(10.0f * i, 0.0f)});
        }
        eng::InputDispatcher::Instance().touchesBegan(points);
        eng::InputDispatcher::Instance().touchesEnded(points);
    }

    // How many times the effect of that sound played since the last clear.
    int Played(int sound) const {
        int n = 0;
        for (const eng::AudioEvent& e : eng::AudioEngine::Instance().Events()) {
            if (e.kind == eng::AudioEvent::Kind::EffectPlay && e.file == SoundFile(sound)) {
                ++n;
            }
        }
        return n;
    }

    eng::Widget* Hud() { return layer->worldbossUI->widget; }
    std::string Text(eng::Widget* root, const std::string& path) {
        auto* text = dynamic_cast<eng::BitmapText*>(eng::FindWidgetByPath(root, path));
        return text != nullptr ? text->getString() : "<missing " + path + ">";
    }

    // Hands the scene a successful answer to an action it queued.
    void Answer(int action, int resultCode = 0) {
        HttpResultData result;
        result.action = action;
        result.resultCode = resultCode;
        raid->NetworkEndCallback(result);
    }

    std::vector<RecordingRaid::Sent> sent;
    std::vector<std::string> sceneLog;
    RecordingRaid* raid = nullptr;
    WorldBossUILayer* layer = nullptr;
};

}  // namespace raidtest
