#pragma once
// The world-stage tests' set-up: the design fixture's world stages (11 with
// world monster 1, 12, 21; boss monster 4; clear time 60 s) played by the
// Knight (slot 1) and the Archer (slot 2), entered through the controller as
// the world-map popup enters them. Monsters use a small test armature; the
// start and warning effects the packaged art; every sound the stage plays is
// a file of the test's folder, so the audio events tell which played. The
// way back to the battle is a recording scene.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/document.h"
#include "core/game_data.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/input.h"
#include "engine/widget_test_aids.h"
#include "engine/widgets.h"
#include "play/play_fixture.h"
#include "play/world_scene.h"
#include "play/world_ui_layer.h"
#include "tests/support/design_fixture.h"
#include "tests/support/rules_fixture.h"

namespace worldtest {

using Party = Document::Party;

class WorldTest : public playtest::PlayTest {
protected:
    static constexpr const char* kMonsterFile = "Animation/Monster/World_Test.ExportJson";
    static constexpr int kStage = 11;

    struct BattleReturn {
        const Share::WorldStage* stage = nullptr;
        Party party;
        int button = -1;
    };

    void SetUp() override {
        playtest::PlayTest::SetUp();
        doc().parseData();
        GameData::worldClearPity = 0;
        fixture::BuildDesignData(gd());
        account = &fixture::MakeAccount(gd());
        knight =
            fixture::AddHero(gd(), fixture::kKnight, 5001, 1, Resource::CHARACTER_PLACE_BATTLE, 1);
        archer =
            fixture::AddHero(gd(), fixture::kArcher, 5002, 2, Resource::CHARACTER_PLACE_BATTLE, 2);
        for (int type = 1; type <= 6; ++type) {
            fixture::AddDailyQuest(gd(), type, 0, false);
        }
        gd().InitData();

        PutArmature(kMonsterFile, {{"Start", 3, false},
                                   {"Idle", 30, true},
                                   {"ClickDamaged", 3, false},
                                   {"Die", 6, false}});
        for (auto& entry : gd().shareData.monsters) {
            entry.second->FileName = kMonsterFile;
        }
        // The gold coin's spin.
        PutFrames("CoinSpin_", {1, 2});
        AddSpriteRecord(4, "CoinSpin_", 1, 2, 0.05f);
        // The auto-tap effect, looping.
        AddSpriteRecord(11, "CoinSpin_", 1, 2, 0.05f);
        AddArmatureRecord(900, "Animation/Effect/Fx_ReadyGo.ExportJson", 0, {"Play"});
        AddArmatureRecord(901, "Animation/Effect/Fx_BossWarning.ExportJson", 0, {"Play"});
        for (int sound : {14, 17, 18, 19, 20, 32, 40, 41, 42, 43, 44, 57}) {
            AddSound(sound, SoundFile(sound));
        }
        doc().SetRandomGenerator([this] {
            if (randoms.empty()) {
                return 0;
            }
            int value = randoms.front();
            randoms.pop_front();
            return value;
        });
        Document::RegisterBattleReturnFactory(
            [this](const Share::WorldStage* stage, const Party& party, int button) {
                returns.push_back({stage, party, button});
                return static_cast<eng::Scene*>(
                    eng::CreateNode<apptest::LogScene>(&sceneLog, "battle"));
            });
        Document::RegisterWorldSceneFactory(
            [](const Share::WorldStage* stage, const Party& party) -> eng::Scene* {
                return WorldScene::create(party, stage);
            });
        eng::AudioEngine::Instance().ClearEvents();
    }

    void TearDown() override {
        eng::Director::Instance().setTimeScale(1.0f);
        playtest::PlayTest::TearDown();
    }

    static std::string SoundFile(int index) { return "Sound/s" + std::to_string(index) + ".ogg"; }

    // Times that sound effect played since the last ClearEvents.
    static int Played(int sound) {
        int n = 0;
        for (const eng::AudioEvent& e : eng::AudioEngine::Instance().Events()) {
            n += e.kind == eng::AudioEvent::Kind::EffectPlay && e.file == SoundFile(sound) ? 1 : 0;
        }
        return n;
    }

    Party DefaultParty() const { return {{1, knight}, {2, archer}}; }

    // Enters the stage as the world-map popup does and steps until it runs.
    WorldScene* Enter(const Party& party, int key = kStage) {
        doc().ReplaceSceneWorld(gd().getWorldStageData(key), party);
        RunUntil([this] { return Scene() != nullptr && Scene()->isRunning(); }, 60);
        return Scene();
    }
    WorldScene* Enter() { return Enter(DefaultParty()); }
    // Enters and steps through the start effect into play.
    WorldScene* Play(const Party& party, int key = kStage) {
        Enter(party, key);
        RunUntil([this] { return Scene() != nullptr && Scene()->state == WorldScene::StatePlay; },
                 120);
        return Scene();
    }
    WorldScene* Play() { return Play(DefaultParty()); }

    WorldScene* Scene() const { return Document::getInstance()->getWorldScene(); }
    WorldUILayer* Layer() const { return Scene() != nullptr ? Scene()->uiLayer : nullptr; }
    eng::Widget* Root() const { return Layer() != nullptr ? Layer()->getRootWidget() : nullptr; }
    WorldMonster* Monster() const {
        return Scene() != nullptr ? dynamic_cast<WorldMonster*>(Scene()->monster) : nullptr;
    }

    // Frames until the condition holds; false when it never did.
    bool RunUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) {
                return true;
            }
            eng::Director::Instance().stepFrame();
        }
        return done();
    }
    void Frames(int n) { eng::Director::Instance().stepFrames(n); }

    // The HUD's widget of that path under the layer's root.
    eng::Widget* Hud(const std::string& path) const { return eng::FindWidgetByPath(Root(), path); }
    std::string Text(const std::string& path) const {
        auto* label = dynamic_cast<eng::BitmapText*>(Hud(path));
        return label != nullptr ? label->getString() : "<none>";
    }
    bool Tap(const std::string& path) { return eng::TapWidget(Root(), path); }

    // A tap on the field at the monster's place.
    void TapField(int id = 0) { eng::InputDispatcher::Instance().tap(eng::Vec2(640, 330), id); }

    // A running skill of that design kind for the hero (its own skill entry).
    Share::ActiveSkill& GiveSkill(Resource::Character* hero, int index, int type, float data1) {
        Share::ActiveSkill& skill = fixture::AddSkillDesign(gd(), index, type, data1, 30.0f);
        hero->activeSkill->share = &skill;
        hero->activeSkill->value = data1;
        return skill;
    }

    Resource::Account* account = nullptr;
    Resource::Character* knight = nullptr;
    Resource::Character* archer = nullptr;
    std::deque<int> randoms;
    std::vector<BattleReturn> returns;
    std::vector<std::string> sceneLog;
};

}  // namespace worldtest
