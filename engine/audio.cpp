/*
 * Keeps the state of one music track and a list of effect voices, and turns accepted calls into
 * events that are logged and kept in a bounded list. The play calls look the file up before they
 * take the lock, so a missing file changes no state. The state changes run under mutex_, and those
 * worth reporting go through Record, which relies on the caller's lock. An empty music_file_
 * stands for "no music", and music_paused_ matters only while a name is set.
 */
#include "engine/audio.h"

#include <cstdio>

#include "engine/file_utils.h"
#include "engine/log.h"

namespace eng {

std::string AudioEvent::ToString() const {
    char handle_text[32];
    std::snprintf(handle_text, sizeof handle_text, "#%d", handle);
    switch (kind) {
        case Kind::MusicPlay:
            return "music play " + file + (loop ? " loop" : " once");
        case Kind::MusicStop:
            return "music stop " + file;
        case Kind::MusicPause:
            return "music pause " + file;
        case Kind::MusicResume:
            return "music resume " + file;
        case Kind::EffectPlay: {
            // snprintf cuts the text to this size: a very large float can print about 40
            // characters in %.2f, so three of them might not fit.
            char params[96];
            std::snprintf(params, sizeof params, " pitch %.2f pan %.2f gain %.2f", pitch, pan,
                          gain);
            return "effect play " + std::string(handle_text) + " " + file + params;
        }
        case Kind::EffectStop:
            return "effect stop " + std::string(handle_text) + " " + file;
    }
    // Reached only for a value outside the enumerators. Without a default label, compilers can
    // warn when a new Kind has no case here.
    return std::string();
}

AudioEngine& AudioEngine::Instance() {
    static AudioEngine instance;
    return instance;
}

// The caller must hold mutex_: it is not recursive, so locking it again here would hang. The text
// is logged first, because the move leaves the event's strings unspecified.
void AudioEngine::Record(AudioEvent event) {
    Log("Audio -- %s", event.ToString().c_str());
    events_.push_back(std::move(event));
    while (events_.size() > kMaxEvents) {
        events_.pop_front();
    }
}

bool AudioEngine::PlayBackgroundMusic(const std::string& file, bool loop) {
    if (!FileUtils::Instance().IsFileExist(file)) {
        Log("Audio -- music file not found: %s", file.c_str());
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // The old track gets its stop event before the new play event, so the list reads in order.
    // Playing the current file again also takes this path and starts it over as unpaused.
    if (!music_file_.empty()) {
        AudioEvent stop;
        stop.kind = AudioEvent::Kind::MusicStop;
        stop.file = music_file_;
        Record(std::move(stop));
    }
    music_file_ = file;
    music_paused_ = false;
    AudioEvent play;
    play.kind = AudioEvent::Kind::MusicPlay;
    play.file = file;
    play.loop = loop;
    Record(std::move(play));
    return true;
}

void AudioEngine::StopBackgroundMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (music_file_.empty()) {
        return;
    }
    AudioEvent stop;
    stop.kind = AudioEvent::Kind::MusicStop;
    stop.file = music_file_;
    Record(std::move(stop));
    // Cleared only after the stop event has copied the name.
    music_file_.clear();
    music_paused_ = false;
}

void AudioEngine::PauseBackgroundMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    // With no music, or music already paused, no event is recorded, so pause and resume events
    // alternate within one track.
    if (music_file_.empty() || music_paused_) {
        return;
    }
    music_paused_ = true;
    AudioEvent pause;
    pause.kind = AudioEvent::Kind::MusicPause;
    pause.file = music_file_;
    Record(std::move(pause));
}

void AudioEngine::ResumeBackgroundMusic() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (music_file_.empty() || !music_paused_) {
        return;
    }
    music_paused_ = false;
    AudioEvent resume;
    resume.kind = AudioEvent::Kind::MusicResume;
    resume.file = music_file_;
    Record(std::move(resume));
}

bool AudioEngine::IsBackgroundMusicPlaying() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !music_file_.empty() && !music_paused_;
}

std::string AudioEngine::CurrentBackgroundMusic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return music_file_;
}

int AudioEngine::PlayEffect(const std::string& file, float pitch, float pan, float gain) {
    if (!FileUtils::Instance().IsFileExist(file)) {
        Log("Audio -- effect file not found: %s", file.c_str());
        return 0;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Makes room before the push, so the list never exceeds kMaxEffects: with 32 voices the oldest
    // goes and the new one is again the 32nd. The handle that went is then unknown to StopEffect.
    if (effects_.size() >= kMaxEffects) {
        effects_.pop_front();  // the oldest voice is taken over, without a stop event
    }
    int handle = next_handle_;
    // After 2147483647 the count goes back to 1, which avoids signed overflow and keeps 0 free as
    // the failure result.
    next_handle_ = next_handle_ == 0x7fffffff ? 1 : next_handle_ + 1;
    effects_.push_back(Effect{handle, file});
    AudioEvent play;
    play.kind = AudioEvent::Kind::EffectPlay;
    play.file = file;
    play.handle = handle;
    play.pitch = pitch;
    play.pan = pan;
    play.gain = gain;
    Record(std::move(play));
    return handle;
}

void AudioEngine::StopEffect(int handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = effects_.begin(); it != effects_.end(); ++it) {
        if (it->handle == handle) {
            AudioEvent stop;
            stop.kind = AudioEvent::Kind::EffectStop;
            stop.file = it->file;
            stop.handle = handle;
            // The event has its copy of the file name by now. The erase invalidates the iterator,
            // so the method must return instead of going on with the loop.
            effects_.erase(it);
            Record(std::move(stop));
            return;
        }
    }
}

void AudioEngine::StopAllEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Effect& effect : effects_) {
        AudioEvent stop;
        stop.kind = AudioEvent::Kind::EffectStop;
        stop.file = effect.file;
        stop.handle = effect.handle;
        Record(std::move(stop));
    }
    effects_.clear();
}

std::vector<int> AudioEngine::PlayingEffects() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<int> handles;
    for (const Effect& effect : effects_) {
        handles.push_back(effect.handle);
    }
    return handles;
}

// Gives a copy made under the lock, so the caller can read it while other threads go on recording.
std::vector<AudioEvent> AudioEngine::Events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::vector<AudioEvent>(events_.begin(), events_.end());
}

void AudioEngine::ClearEvents() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
}

void AudioEngine::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    music_file_.clear();
    music_paused_ = false;
    effects_.clear();
    events_.clear();
    // Numbering starts over, so a test sees the same handles on each run. A handle kept from
    // before the reset can match a new effect.
    next_handle_ = 1;
}

}  // namespace eng
