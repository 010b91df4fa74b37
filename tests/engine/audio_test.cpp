/*
 * Checks the audio engine through the list of events it records, not through sound. The fixture
 * creates small files in a temporary resource folder, points FileUtils at it and resets the
 * engine, which is one shared instance. Tests then play, pause and stop, and compare the recorded
 * events, the playing handles and the log. Files are looked up by relative name, so the folders
 * have to be set before anything is played.
 */
#include "engine/audio.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/file_utils.h"
#include "engine/io_temp_folder.h"
#include "engine/log.h"

namespace {

using eng::AudioEngine;
using eng::AudioEvent;
using iotest::PutFile;
using iotest::TempFolder;

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils::Instance().SetWritablePath(writable.path());
        eng::FileUtils::Instance().SetResourceRoot(resources.path());
        ASSERT_TRUE(eng::FileUtils::Instance().CreateDirectory(resources / "sound"));
        for (const char* name :
             {"sound/bgm_battle.mp3", "sound/bgm_world.mp3", "sound/hit.wav", "sound/coin.wav"}) {
            // The content is only a placeholder: these few characters are enough for a play call
            // to succeed, even for the names ending in mp3.
            PutFile(resources / name, "RIFF");
        }
        // Engine state outlives a single test, so each one starts from an empty event list with
        // nothing playing.
        audio().Reset();
    }
    void TearDown() override {
        // The engine is reset while the folders are still set. The paths are then cleared so that
        // FileUtils does not keep pointing at folders belonging to this test.
        audio().Reset();
        eng::FileUtils::Instance().SetWritablePath("");
        eng::FileUtils::Instance().SetResourceRoot("");
    }
    static AudioEngine& audio() { return AudioEngine::Instance(); }
    // Turns the recorded events into text, oldest first, so that a whole sequence can be compared
    // in one expectation.
    static std::vector<std::string> EventLines() {
        std::vector<std::string> lines;
        for (const AudioEvent& e : audio().Events()) {
            lines.push_back(e.ToString());
        }
        return lines;
    }

    TempFolder writable;
    TempFolder resources;
};

TEST_F(AudioTest, MusicPlaysPausesResumesAndStopsInOrder) {
    eng::LogCapture log;
    ASSERT_TRUE(audio().PlayBackgroundMusic("sound/bgm_battle.mp3", true));
    EXPECT_TRUE(audio().IsBackgroundMusicPlaying());
    audio().PauseBackgroundMusic();
    audio().PauseBackgroundMusic();  // already paused: nothing new
    EXPECT_FALSE(audio().IsBackgroundMusicPlaying());
    audio().ResumeBackgroundMusic();
    audio().ResumeBackgroundMusic();  // already playing: nothing new
    EXPECT_TRUE(audio().IsBackgroundMusicPlaying());
    // Another track replaces the first.
    ASSERT_TRUE(audio().PlayBackgroundMusic("sound/bgm_world.mp3", false));
    EXPECT_EQ(audio().CurrentBackgroundMusic(), "sound/bgm_world.mp3");
    audio().StopBackgroundMusic();
    audio().StopBackgroundMusic();  // nothing playing
    // Resume works only on paused music; a stopped track is forgotten and does not come back.
    audio().ResumeBackgroundMusic();
    EXPECT_FALSE(audio().IsBackgroundMusicPlaying());
    EXPECT_EQ(audio().CurrentBackgroundMusic(), "");

    EXPECT_EQ(EventLines(), (std::vector<std::string>{
                                "music play sound/bgm_battle.mp3 loop",
                                "music pause sound/bgm_battle.mp3",
                                "music resume sound/bgm_battle.mp3",
                                "music stop sound/bgm_battle.mp3",
                                "music play sound/bgm_world.mp3 once",
                                "music stop sound/bgm_world.mp3",
                            }));
    // The runner's log carries the same events.
    EXPECT_TRUE(log.Contains("Audio -- music play sound/bgm_battle.mp3 loop"));
}

TEST_F(AudioTest, EffectsGetDistinctHandlesAndStopByHandleOrAllAtOnce) {
    int hit = audio().PlayEffect("sound/hit.wav");
    // The last argument is the gain, which the recorded event below gives back as 0.5.
    int coin = audio().PlayEffect("sound/coin.wav", 1.0f, 0.0f, 0.5f);
    int hit2 = audio().PlayEffect("sound/hit.wav");
    EXPECT_GT(hit, 0);
    EXPECT_NE(hit, coin);
    EXPECT_NE(hit, hit2);
    EXPECT_NE(coin, hit2);

    audio().StopEffect(coin);
    audio().StopEffect(coin);    // already stopped
    audio().StopEffect(0);       // never a handle
    audio().StopEffect(999999);  // unknown
    // Handles are listed in the order in which the effects started, and the stops that matched
    // nothing left them alone.
    EXPECT_EQ(audio().PlayingEffects(), (std::vector<int>{hit, hit2}));
    audio().StopAllEffects();
    EXPECT_TRUE(audio().PlayingEffects().empty());

    std::vector<AudioEvent> events = audio().Events();
    // Three plays come first, at 0 to 2, then the one stop of coin at 3. StopAllEffects adds a
    // stop for each effect still playing, at 4 and 5. The three stops without a match record
    // nothing.
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[1].kind, AudioEvent::Kind::EffectPlay);
    EXPECT_EQ(events[1].file, "sound/coin.wav");
    EXPECT_EQ(events[1].handle, coin);
    EXPECT_FLOAT_EQ(events[1].gain, 0.5f);
    EXPECT_EQ(events[3].kind, AudioEvent::Kind::EffectStop);
    EXPECT_EQ(events[3].handle, coin);
    EXPECT_EQ(events[4].handle, hit);
    EXPECT_EQ(events[5].handle, hit2);
    EXPECT_EQ(events[5].ToString(), "effect stop #" + std::to_string(hit2) + " sound/hit.wav");
}

TEST_F(AudioTest, AMissingFileIsLoggedAndNothingPlays) {
    ASSERT_TRUE(audio().PlayBackgroundMusic("sound/bgm_battle.mp3", true));
    // Drops the event of the music just started without stopping the music, so an empty list below
    // means that the failed calls recorded nothing.
    audio().ClearEvents();
    eng::LogCapture log;
    EXPECT_FALSE(audio().PlayBackgroundMusic("sound/missing.mp3", true));
    // Zero is the failure value, which is why real handles are expected to be above it.
    EXPECT_EQ(audio().PlayEffect("sound/missing.wav"), 0);
    EXPECT_TRUE(log.Contains("music file not found: sound/missing.mp3"));
    EXPECT_TRUE(log.Contains("effect file not found: sound/missing.wav"));
    EXPECT_TRUE(audio().Events().empty());
    EXPECT_TRUE(audio().PlayingEffects().empty());
    // The music that was playing goes on.
    EXPECT_EQ(audio().CurrentBackgroundMusic(), "sound/bgm_battle.mp3");
}

TEST_F(AudioTest, AFileInTheWritableFolderIsFoundFirst) {
    ASSERT_TRUE(eng::FileUtils::Instance().CreateDirectory(writable / "sound"));
    PutFile(writable / "sound/downloaded.wav", "RIFF");
    // The name exists only in the writable folder, so a valid handle shows that this folder is
    // searched too.
    EXPECT_GT(audio().PlayEffect("sound/downloaded.wav"), 0);
}

TEST_F(AudioTest, VoicesAndTheEventListAreBounded) {
    // Captures the many log lines that the loops below produce.
    eng::LogCapture quiet;
    std::vector<int> handles;
    // Going three over the limit retires the three oldest voices. With a limit of 4, for example,
    // seven plays would leave handles[3] to handles[6]. A new effect is never refused for lack of
    // a voice.
    for (size_t i = 0; i < AudioEngine::kMaxEffects + 3; ++i) {
        handles.push_back(audio().PlayEffect("sound/hit.wav"));
    }
    std::vector<int> playing = audio().PlayingEffects();
    ASSERT_EQ(playing.size(), AudioEngine::kMaxEffects);
    EXPECT_EQ(playing.front(), handles[3]);  // the three oldest were taken over
    EXPECT_EQ(playing.back(), handles.back());

    // Each play records an event, so this many plays push every earlier play of hit.wav out of the
    // list.
    for (size_t i = 0; i < AudioEngine::kMaxEvents; ++i) {
        audio().PlayEffect("sound/coin.wav");
    }
    std::vector<AudioEvent> events = audio().Events();
    EXPECT_EQ(events.size(), AudioEngine::kMaxEvents);
    // The front entry is now a coin, so a full list drops its oldest events and keeps the new
    // ones.
    EXPECT_EQ(events.front().file, "sound/coin.wav");
}

}  // namespace
