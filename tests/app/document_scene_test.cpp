// Scene switching: fades, preloading, the scene-specific switches and the
// music each switch starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/document.h"
#include "app/network.h"
#include "app_fixture.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"

namespace {

using apptest::LogScene;

// Stand-ins for the scene classes of the later folders.
class TestBattleScene : public LogScene {
public:
    using LogScene::LogScene;
    // Points at the caller's stage and is compared by address, so the stage must outlive the
    // scene.
    const Share::WorldStage* stage = nullptr;
    Document::Party party;
    // Stays -1 unless the factory that takes a result built the scene.
    int result = -1;
    // Set only by the factory without arguments, which tells the two ways into a battle apart.
    bool fromRaid = false;
};

class TestWorldScene : public LogScene {
public:
    using LogScene::LogScene;
    const Share::WorldStage* stage = nullptr;
    Document::Party party;  // a copy
};

class TestReconnectScene : public LogScene {
public:
    using LogScene::LogScene;
    // The value -1 shows that no code was handed over; the test passes 24.
    int code = -1;
};

// Runs Document and the director with logging scenes in place of real ones. A factory for each
// kind from 0 to 5 counts its builds and numbers the scene's name, so a log entry such as
// "dtor:title2" tells which instance it concerns. The scenes write to the fixture's log through a
// pointer.
class DocumentScenes : public apptest::AppTest {
protected:
    void SetUp() override {
        apptest::AppTest::SetUp();
        // Half a second is 15 frames at the director's step of a thirtieth of a second; the frame
        // counts in the tests rest on this value.
        PutWritable("data/data_level.json", R"({"SceneTransitionTime": 0.5})");
        doc().parseData();
        for (int kind : {0, 1, 2, 3, 4, 5}) {
            Document::RegisterSceneFactory(kind, [this, kind] {
                // Counted before the name is made, so the first scene of a kind ends in 1.
                ++built[kind];
                return eng::CreateNode<LogScene>(&log, Name(kind, built[kind]));
            });
        }
        // The logo scene is the first one, as the start hook makes it.
        logo = eng::CreateNode<LogScene>(&log, "logo");
        // Document and the director each keep their own idea of the current scene, so both are
        // told about the logo.
        doc().SetScene(logo, SceneType::Logo);
        eng::Director::Instance().runWithScene(logo);
        // Drops the entries of the logo's own creation and entry, so each test starts from an
        // empty log.
        log.clear();
    }

    // The kind is used directly as an index, so it must be from 0 to 5.
    static std::string Name(int kind, int n) {
        static const char* const names[] = {"logo", "title", "prologue", "battle", "world", "raid"};
        return std::string(names[kind]) + std::to_string(n);
    }

    bool Logged(const std::string& entry) const {
        return std::find(log.begin(), log.end(), entry) != log.end();
    }

    std::vector<std::string> log;
    std::map<int, int> built;
    LogScene* logo = nullptr;
};

TEST_F(DocumentScenes, SwitchFadesOverTheBalanceValueWithTheEngineHookOrder) {
    eng::Director& director = eng::Director::Instance();
    // Left running by the old scene: a schedule, an action and a paused clock.
    int ticks = 0;
    // An interval of 0 calls back on every frame.
    logo->schedule([&ticks](float) { ++ticks; }, 0.0f, "tick");
    eng::Node* runner = eng::Node::create();
    logo->addChild(runner);
    runner->runAction(eng::MoveBy::create(10.0f, eng::Vec2(100.0f, 0.0f)));
    doc().SetPauseApp(true);
    director.stepFrame();
    EXPECT_EQ(director.getTimeScale(), 0.0f);

    // Taken after the paused frame, so any later tick would come from a schedule that survived the
    // switch.
    int ticksBefore = ticks;
    doc().ReplaceScene(SceneType::Title);
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Title);
    EXPECT_EQ(director.getTimeScale(), 1.0f);
    EXPECT_FALSE(logo->isScheduled("tick"));
    EXPECT_EQ(runner->getNumberOfRunningActions(), 0u);
    // The new scene is built inside the call, but it is not entered until the director's next
    // frame.
    EXPECT_EQ(log, (std::vector<std::string>{"init:title1"}));

    // The fade starts in the next frame's switch step and lasts 0.5 s: 15 frames.
    director.stepFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"init:title1", "enter:title1"}));
    EXPECT_EQ(director.getRunningScene(), doc().getCurrentScene());
    // With the frame above this makes 15, and the old scene is still there; the sixteenth ends the
    // fade.
    director.stepFrames(14);
    EXPECT_FALSE(Logged("exit:logo"));
    director.stepFrame();
    // The old scene exits before the new one is told that its transition finished, and is
    // destroyed last.
    EXPECT_EQ(log, (std::vector<std::string>{"init:title1", "enter:title1", "exit:logo",
                                             "finished:title1", "dtor:logo"}));
    EXPECT_EQ(ticks, ticksBefore);
}

TEST_F(DocumentScenes, PreloadedSceneOfTheKindIsShownWithoutBuildingAnother) {
    doc().PreloadScene(SceneType::Title);
    EXPECT_EQ(doc().getPreloadSceneType(), SceneType::Title);
    ASSERT_NE(doc().getPreloadScene(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"init:title1"}));
    eng::Scene* preloaded = doc().getPreloadScene();
    eng::Director::Instance().stepFrames(3);  // the pool drains: the slot keeps it

    doc().ReplaceSceneProloaded();
    // The count is still the one from preloading, so the switch took the scene from the slot.
    EXPECT_EQ(built[SceneType::Title], 1);
    EXPECT_EQ(doc().getCurrentScene(), preloaded);
    // An empty slot reads as kind -1 with a null scene.
    EXPECT_EQ(doc().getPreloadSceneType(), -1);
    EXPECT_EQ(doc().getPreloadScene(), nullptr);
    // Twenty frames cover the switch frame and the 15 frames of fade, with a few to spare.
    eng::Director::Instance().stepFrames(20);
    EXPECT_EQ(eng::Director::Instance().getRunningScene(), preloaded);
    EXPECT_TRUE(Logged("finished:title1"));
}

TEST_F(DocumentScenes, SwitchToThePreloadedSceneKeepsItsHeldActionsAndStopsEveryOther) {
    eng::Director& director = eng::Director::Instance();
    doc().PreloadScene(SceneType::Battle);
    eng::Scene* preloaded = doc().getPreloadScene();
    // Its set-up started a timed call on a child; held until it runs.
    int calls = 0;
    eng::Node* unit = eng::Node::create();
    preloaded->addChild(unit);
    unit->runAction(eng::Sequence::create(
        {eng::Delay::create(0.1f), eng::CallFunction::create([&calls] { ++calls; })}));
    // Left by the old scene, and by a node in no scene at all.
    eng::Node* old = eng::Node::create();
    logo->addChild(old);
    old->runAction(eng::MoveBy::create(10.0f, eng::Vec2(100.0f, 0.0f)));
    eng::Node* loose = eng::Node::create();
    // No parent holds this node, so the test keeps its own reference until the action count has
    // been read, then gives it up.
    loose->retain();
    loose->runAction(eng::MoveBy::create(10.0f, eng::Vec2(100.0f, 0.0f)));

    doc().ReplaceScene(SceneType::Battle);
    EXPECT_EQ(doc().getCurrentScene(), preloaded);
    // The stop applies to actions of the old scene and of loose nodes, while those under the
    // preloaded scene are spared. Stopping everything would lose calls that the scene set up for
    // itself while it was being built.
    EXPECT_EQ(unit->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(old->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(loose->getNumberOfRunningActions(), 0u);
    loose->release();

    // The delay of 0.1 seconds is three frames, so five are enough for the switch frame and the
    // timed call.
    director.stepFrames(5);
    EXPECT_EQ(calls, 1);
}

TEST_F(DocumentScenes, PreloadedSceneOfAnotherKindLosesItsHeldActionsWithIt) {
    doc().PreloadScene(SceneType::Battle);
    int calls = 0;
    // This action has no delay and would fire as soon as it ran, so a count of 0 shows that it was
    // dropped.
    doc().getPreloadScene()->runAction(eng::CallFunction::create([&calls] { ++calls; }));

    doc().ReplaceScene(SceneType::Title);
    // Read before any frame is stepped: the actions go during the call itself, not when the scene
    // is destroyed later.
    EXPECT_EQ(eng::Director::Instance().getActionManager().getNumberOfRunningActions(), 0u);
    eng::Director::Instance().stepFrames(20);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(Logged("dtor:battle1"));
}

TEST_F(DocumentScenes, TitleWhileBattleIsPreloadedBuildsATitleAndReleasesTheBattle) {
    doc().PreloadScene(SceneType::Battle);
    // Lets the autorelease pool give up its reference. The slot is then the only owner, and
    // emptying it destroys the battle at once, which makes the order in the log below exact.
    eng::Director::Instance().stepFrame();
    log.clear();

    doc().ReplaceScene(SceneType::Title);
    // The unwanted preload is released before the new scene is built, so the two do not exist
    // together.
    EXPECT_EQ(log, (std::vector<std::string>{"dtor:battle1", "init:title1"}));
    eng::Director::Instance().stepFrames(20);
    EXPECT_EQ(std::count(log.begin(), log.end(), "dtor:battle1"), 1);
    EXPECT_EQ(doc().getPreloadSceneType(), -1);
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Title);
    EXPECT_EQ(built[SceneType::Battle], 1);
}

// The slot has to be emptied before the new scene is built. If it were emptied afterwards, the
// title that the logo preloads during its own creation would be thrown away with the old content.
TEST_F(DocumentScenes, RestartAtTheLogoKeepsThePreloadTheNewLogoMakes) {
    // The logo scene preloads the title while it is initialised.
    Document::RegisterSceneFactory(SceneType::Logo, [this] {
        ++built[SceneType::Logo];
        LogScene* scene = eng::CreateNode<LogScene>(&log, Name(0, built[0]));
        Document::getInstance()->PreloadScene(SceneType::Title);
        return scene;
    });
    doc().ReplaceScene(SceneType::Title);
    eng::Director::Instance().stepFrames(20);
    log.clear();

    // Back from the background after a minute: start over at the logo.
    doc().ReplaceScene(SceneType::Logo);
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Logo);
    ASSERT_EQ(doc().getPreloadSceneType(), SceneType::Title);
    eng::Scene* preloaded = doc().getPreloadScene();
    ASSERT_NE(preloaded, nullptr);
    eng::Director::Instance().stepFrames(20);
    // The first title was title1, shown before the restart, so title2 is the one waiting in the
    // slot.
    EXPECT_FALSE(Logged("dtor:title2"));

    // The logo's own switch shows the title it preloaded.
    doc().ReplaceScene(SceneType::Title);
    EXPECT_EQ(doc().getCurrentScene(), preloaded);
    // One title from before the restart and one from the preload; the last switch adds none.
    EXPECT_EQ(built[SceneType::Title], 2);
    eng::Director::Instance().stepFrames(20);
    EXPECT_EQ(eng::Director::Instance().getRunningScene(), preloaded);
}

// Here the slot holds a kind but no scene. Switching to it must leave both Document and the
// director on the logo, and the log stays empty because nothing is built or destroyed.
TEST_F(DocumentScenes, KindSixBuildsNothingAndKeepsTheRunningScene) {
    doc().PreloadScene(SceneType::None);
    EXPECT_EQ(doc().getPreloadSceneType(), SceneType::None);
    EXPECT_EQ(doc().getPreloadScene(), nullptr);
    doc().ReplaceSceneProloaded();
    eng::Director::Instance().stepFrames(20);
    EXPECT_EQ(eng::Director::Instance().getRunningScene(), logo);
    EXPECT_EQ(doc().getCurrentScene(), logo);
    EXPECT_TRUE(log.empty());
}

TEST_F(DocumentScenes, UnregisteredKindShowsNothing) {
    // Removes the factories that SetUp registered, so the battle kind has nothing to build it.
    Document::ClearSceneFactories();
    eng::LogCapture capture;
    doc().ReplaceScene(SceneType::Battle);
    EXPECT_TRUE(capture.Contains("no scene is registered for kind 3"));
    eng::Director::Instance().stepFrames(20);
    EXPECT_EQ(eng::Director::Instance().getRunningScene(), logo);
}

// Walks world, battle, raid and battle again, with a factory of its own for each switch. The typed
// getters are checked along the way: they give the scene while its kind is current, and null for a
// kind that is not.
TEST_F(DocumentScenes, SceneSpecificSwitchesBuildThroughTheirFactories) {
    Share::WorldStage stage;
    stage.area = 2;
    stage.stage = 3;
    Resource::Character hero;
    // A single entry, which is why the raid scene below is named "raid:1".
    Document::Party party{{1, &hero}};

    Document::RegisterBattleReturnFactory(
        [this](const Share::WorldStage* s, const Document::Party& p, int result) {
            TestBattleScene* scene = eng::CreateNode<TestBattleScene>(&log, "battleFromWorld");
            scene->stage = s;
            scene->party = p;
            scene->result = result;
            return scene;
        });
    Document::RegisterBattleFromWorldbossFactory([this] {
        TestBattleScene* scene = eng::CreateNode<TestBattleScene>(&log, "battleFromRaid");
        scene->fromRaid = true;
        return scene;
    });
    Document::RegisterWorldSceneFactory(
        [this](const Share::WorldStage* s, const Document::Party& p) {
            TestWorldScene* scene = eng::CreateNode<TestWorldScene>(&log, "world");
            scene->stage = s;
            scene->party = p;
            return scene;
        });
    Document::RegisterWorldbossSceneFactory([this](const Document::Party& p) {
        return eng::CreateNode<LogScene>(&log, "raid:" + std::to_string(p.size()));
    });

    doc().ReplaceSceneWorld(&stage, party);
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::World);
    TestWorldScene* world = doc().getWorldScene<TestWorldScene>();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->stage, &stage);
    EXPECT_EQ(world->party, party);
    EXPECT_EQ(doc().getBattleScene<TestBattleScene>(), nullptr);
    // Each fade is run to its end before the next switch is asked for.
    eng::Director::Instance().stepFrames(20);

    // The arguments choose the factory: with stage, party and result the battle returns from the
    // world, while the call without arguments further down returns from the raid.
    doc().ReplaceSceneBattle(&stage, party, 1);
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Battle);
    TestBattleScene* battle = doc().getBattleScene<TestBattleScene>();
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->stage, &stage);
    EXPECT_EQ(battle->result, 1);
    EXPECT_EQ(doc().getWorldScene<TestWorldScene>(), nullptr);
    eng::Director::Instance().stepFrames(20);

    doc().ReplaceSceneWorldboss(party);
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Worldboss);
    ASSERT_NE(doc().getWorldbossScene<LogScene>(), nullptr);
    EXPECT_EQ(doc().getWorldbossScene<LogScene>()->name(), "raid:1");
    eng::Director::Instance().stepFrames(20);

    doc().ReplaceSceneBattle();
    ASSERT_NE(doc().getBattleScene<TestBattleScene>(), nullptr);
    EXPECT_TRUE(doc().getBattleScene<TestBattleScene>()->fromRaid);
    eng::Director::Instance().stepFrames(20);
    EXPECT_EQ(eng::Director::Instance().getRunningScene(), doc().getCurrentScene());
}

TEST_F(DocumentScenes, ReconnectClearsTheQueueThenShowsTheCode) {
    std::vector<std::string> order;
    Network* net = Network::getInstance();
    // Two entries are queued so that a size of 0 inside the factory can only come from clearing.
    net->AddQueue(ServerAction::Get_Ranking, nullptr, nullptr, SceneType::Battle);
    net->AddQueue(ServerAction::Stage_Clear, nullptr, nullptr, SceneType::Battle);
    // The factory itself notes the queue size, which proves that the queue was emptied before the
    // scene was built and not just by the end of the call.
    Document::RegisterReconnectSceneFactory([this, &order, net](int code) {
        order.push_back("queue " + std::to_string(net->getQueue().size()));
        order.push_back("build " + std::to_string(code));
        TestReconnectScene* scene = eng::CreateNode<TestReconnectScene>(&log, "reconnect");
        scene->code = code;
        return scene;
    });
    // A filled slot shows that the reconnect switch drops a preload too.
    doc().PreloadScene(SceneType::Battle);
    doc().ReplaceSceneReconnect(24);
    EXPECT_EQ(order, (std::vector<std::string>{"queue 0", "build 24"}));
    EXPECT_EQ(doc().getCurrentSceneType(), SceneType::Reconnect);
    EXPECT_EQ(doc().getPreloadSceneType(), -1);
    // One frame is enough for the last reference to the preloaded battle to go.
    eng::Director::Instance().stepFrame();
    EXPECT_TRUE(Logged("dtor:battle1"));
    auto* scene = dynamic_cast<TestReconnectScene*>(doc().getSceneOfKind(SceneType::Reconnect));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->code, 24);
}

TEST_F(DocumentScenes, EachSwitchStartsTheMusicOfItsScene) {
    // Records 1 and 37 are the ones that the battle and world switches look up.
    AddSound(1, "sound/bgm_battle.mp3");
    AddSound(37, "sound/bgm_world.mp3");
    Document::RegisterWorldSceneFactory([this](const Share::WorldStage*, const Document::Party&) {
        return eng::CreateNode<LogScene>(&log, "world");
    });
    eng::AudioEngine& audio = eng::AudioEngine::Instance();

    doc().ReplaceScene(SceneType::Title);
    // The title switch starts no music.
    EXPECT_EQ(audio.CurrentBackgroundMusic(), "");
    doc().ReplaceScene(SceneType::Battle);
    EXPECT_EQ(audio.CurrentBackgroundMusic(), "sound/bgm_battle.mp3");
    EXPECT_EQ(doc().getPlayingBGM(), 1);
    // No frame is stepped in this test, so the music changes within the switch call and does not
    // wait for the fade. The factory above ignores both arguments, so null and an empty party will
    // do.
    doc().ReplaceSceneWorld(nullptr, {});
    EXPECT_EQ(audio.CurrentBackgroundMusic(), "sound/bgm_world.mp3");
    EXPECT_EQ(doc().getPlayingBGM(), 37);

    // Asking for the music that plays does not restart it.
    doc().PlayBGM(37, true);
    int plays = 0;
    for (const eng::AudioEvent& event : audio.Events()) {
        plays += event.kind == eng::AudioEvent::Kind::MusicPlay ? 1 : 0;
    }
    // One start for the battle and one for the world; the repeated request for 37 adds none.
    EXPECT_EQ(plays, 2);
}

TEST_F(DocumentScenes, MissingSoundRecordIsToastedAndNothingPlays) {
    doc().PlayBGM(99, true);
    // A missing effect answers 0 as its id.
    EXPECT_EQ(doc().PlayEffect(98), 0);
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"Sound Not Found - index : 99\n",
                                                  "Sound Not Found - index : 98\n"}));
    EXPECT_TRUE(eng::AudioEngine::Instance().Events().empty());
    // Index 0 and below mean no music, without a toast.
    doc().PlayBGM(0, true);
    doc().PlayBGM(-3, true);
    // Still the two toasts from the missing records.
    EXPECT_EQ(Toasts().size(), 2u);
}

}  // namespace
