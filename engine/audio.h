#pragma once
// Headless audio: background music and sound effects. Nothing is heard; every
// accepted call is recorded as an event (tests read the list, the runner gets
// each event as a log line). Files are resolved through FileUtils; a missing
// file is logged and nothing plays.
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

struct AudioEvent {
    enum class Kind {
        MusicPlay,
        MusicStop,
        MusicPause,
        MusicResume,
        EffectPlay,
        EffectStop,
    };
    Kind kind = Kind::MusicPlay;
    std::string file;   // as the game named it
    bool loop = false;  // music only
    int handle = 0;     // effects only
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;

    // One line, e.g. "music play sound/bgm.mp3 loop" or "effect stop #3 sound/hit.wav".
    std::string ToString() const;
};

class AudioEngine {
public:
    // Effects that play at once; starting one more ends the oldest, as a
    // mixer with a fixed number of voices does.
    static constexpr size_t kMaxEffects = 32;
    // Events kept for reading; older ones are dropped.
    static constexpr size_t kMaxEvents = 4096;

    static AudioEngine& Instance();

    // Replaces any playing music. False when the file does not exist.
    bool PlayBackgroundMusic(const std::string& file, bool loop);
    void StopBackgroundMusic();
    void PauseBackgroundMusic();
    void ResumeBackgroundMusic();
    bool IsBackgroundMusicPlaying() const;       // started and not paused or stopped
    std::string CurrentBackgroundMusic() const;  // empty when stopped

    // Plays the file once; returns its handle (above 0), or 0 when the file
    // does not exist.
    int PlayEffect(const std::string& file, float pitch = 1.0f, float pan = 0.0f,
                   float gain = 1.0f);
    // Stops that effect; an unknown or finished handle is ignored.
    void StopEffect(int handle);
    void StopAllEffects();
    std::vector<int> PlayingEffects() const;

    std::vector<AudioEvent> Events() const;
    void ClearEvents();

    // Stops everything silently and forgets every event (tests).
    void Reset();

private:
    struct Effect {
        int handle;
        std::string file;
    };
    AudioEngine() = default;
    void Record(AudioEvent event);

    mutable std::mutex mutex_;
    std::string music_file_;
    bool music_paused_ = false;
    int next_handle_ = 1;
    std::deque<Effect> effects_;  // oldest first
    std::deque<AudioEvent> events_;
};

}  // namespace eng
