/*
 * Runs frames and moves scenes through three slots: pending, running and outgoing. A requested
 * scene waits as pending until the switch step of a frame makes it the running one, while the old
 * scene stays as outgoing until its fade is over. The director holds one reference for each filled
 * slot and hands it along as the scene changes slot. Callbacks may end the engine at almost any
 * point, so ended_ is checked again between steps, and the teardown is put off until no BusyScope
 * is open.
 */
#include "engine/director.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/object.h"
#include "engine/scene.h"

namespace eng {
namespace {

constexpr double kDefaultFrameInterval = 1.0 / 30.0;
const Size kDefaultDesignSize(1280.0f, 720.0f);

}  // namespace

Director& Director::Instance() {
    static Director director;
    return director;
}

Director::Director()
    : designSize_(kDefaultDesignSize),
      screenSize_(kDefaultDesignSize),
      frameInterval_(kDefaultFrameInterval) {
    // Made first so that they outlive the director at exit, when its
    // teardown still talks to them.
    InputDispatcher::Instance();
    ReleasePool::Instance();
    MainThreadQueue::Instance();
}

Director::~Director() {
    // No callback can be in progress at exit, so the teardown runs directly. After an earlier
    // end() the scene slots are already null and it finds no scene to leave.
    busy_ = 0;
    teardown();
}

// ---- View and resolution ----

void Director::createView(const std::string& title) {
    hasView_ = true;
    viewTitle_ = title;
}

void Director::setDesignResolution(const Size& design) {
    // Written as a negated "above 0" so that NaN is refused as well. Both sides are later divisors
    // in the screen scale.
    if (!(design.width > 0.0f) || !(design.height > 0.0f)) {
        Log("Director: design resolution %.0f x %.0f refused", design.width, design.height);
        return;
    }
    designSize_ = design;
}

void Director::setScreenSize(const Size& screen) {
    if (!(screen.width > 0.0f) || !(screen.height > 0.0f)) {
        Log("Director: screen size %.0f x %.0f refused", screen.width, screen.height);
        return;
    }
    screenSize_ = screen;
}

float Director::getScreenScaleX() const {
    return screenSize_.width / designSize_.width;
}

float Director::getScreenScaleY() const {
    return screenSize_.height / designSize_.height;
}

Vec2 Director::convertScreenToDesign(const Vec2& screenPoint) const {
    // With a 1920 x 1080 screen and a 1280 x 720 design both scales are 1.5, so the screen point
    // (300, 150) becomes (200, 100).
    return Vec2(screenPoint.x / getScreenScaleX(), screenPoint.y / getScreenScaleY());
}

// ---- Frame loop ----

void Director::setFrameInterval(double seconds) {
    if (!(seconds > 0.0)) {
        Log("Director: frame interval %f refused", seconds);
        return;
    }
    frameInterval_ = seconds;
}

void Director::setTimeScale(float scale) {
    // NaN fails the comparison too and counts as 0.
    timeScale_ = scale > 0.0f ? scale : 0.0f;
}

bool Director::step(double dt) {
    // inFrame_ refuses a nested step from a callback, which would otherwise run the scheduler and
    // the actions inside themselves.
    if (ended_ || loopPaused_ || inFrame_) {
        return false;
    }
    // Closes when the method returns, after the pool has drained; an end() called during the frame
    // gets its teardown there.
    BusyScope busy;
    inFrame_ = true;
    const Ticks frameTicks = SecondsToTicks(dt);
    // Taken back from the ticks, so the reported delta is the one the frame really uses after
    // rounding.
    deltaTime_ = static_cast<float>(TicksToSeconds(frameTicks));
    // A scale of 1 passes the ticks through untouched; otherwise the product is rounded, so 100
    // ticks at 0.3 become 30.
    const Ticks scaled =
        timeScale_ == 1.0f
            ? frameTicks
            : static_cast<Ticks>(std::llround(static_cast<double>(frameTicks) * timeScale_));

    MainThreadQueue::Instance().RunPending();
    // A posted function may have ended the engine; the same holds for the callbacks of each later
    // step.
    if (!ended_) {
        scheduler_.update(scaled);
    }
    if (!ended_) {
        actionManager_.update(scaled);
    }
    if (!ended_) {
        sceneSwitchStep(frameTicks);
    }
    ++frameCount_;
    inFrame_ = false;
    ReleasePool::Instance().drain();
    return true;
}

int Director::stepFrames(int count) {
    int ran = 0;
    for (int i = 0; i < count; ++i) {
        if (!stepFrame()) {
            break;
        }
        ++ran;
    }
    return ran;
}

uint64_t Director::runUntil(const std::function<bool()>& done, uint64_t maxFrames) {
    using Clock = std::chrono::steady_clock;
    uint64_t frames = 0;
    Clock::time_point next = Clock::now();
    while (frames < maxFrames && !ended_ && !loopPaused_) {
        if (done && done()) {
            break;
        }
        if (!stepFrame()) {
            break;
        }
        ++frames;
        if (pacing_ == Pacing::kRealTime) {
            const auto interval = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(frameInterval_));
            // The deadline moves by whole intervals instead of being set from the current time, so
            // small delays do not add up. At 33 ms per frame, a first frame of 50 ms is 17 ms
            // late: the next one starts without a wait and is due at 66 ms. Only a lag of more
            // than one interval is dropped.
            next += interval;
            Clock::time_point now = Clock::now();
            if (next > now) {
                std::this_thread::sleep_until(next);
            } else if (now - next > interval) {
                // Far behind (a debugger, a slow frame): do not race to catch up.
                next = now;
            }
        }
    }
    return frames;
}

// ---- Scenes ----

void Director::runWithScene(Scene* scene) {
    if (scene == nullptr) {
        Log("Director: runWithScene with a null scene");
        return;
    }
    if (ended_) {
        Log("Director: runWithScene after the engine ended");
        return;
    }
    if (runningScene_ != nullptr || pendingScene_ != nullptr) {
        replaceScene(scene, 0.0f);
        return;
    }
    scene->retain();
    // Set before the hooks, so getRunningScene() already gives this scene inside them.
    runningScene_ = scene;
    scene->onEnter();
    scene->onTransitionFinished();
}

void Director::replaceScene(Scene* scene, float fadeSeconds) {
    if (scene == nullptr) {
        Log("Director: replaceScene with a null scene");
        return;
    }
    if (ended_) {
        return;
    }
    if (scene == runningScene_ && pendingScene_ == nullptr) {
        Log("Director: replaceScene with the scene that already runs");
        return;
    }
    // Retained before the earlier request is released, because both may be the same scene and its
    // last reference could go.
    scene->retain();
    if (pendingScene_ != nullptr) {
        pendingScene_->release();
    }
    pendingScene_ = scene;
    pendingFade_ = SecondsToTicks(fadeSeconds);
}

// A fade under way advances before a new one starts, so a new fade counts its first time in the
// next frame.
void Director::sceneSwitchStep(Ticks frameTicks) {
    if (outgoingScene_ != nullptr) {
        fadeElapsed_ += frameTicks;
        if (fadeElapsed_ >= fadeDuration_) {
            finishFade();
        }
    }
    if (pendingScene_ != nullptr && !ended_) {
        Scene* next = pendingScene_;
        // Emptied before the hooks below run, so a replaceScene() made in one of them stays
        // pending for the next frame.
        pendingScene_ = nullptr;
        if (outgoingScene_ != nullptr) {
            finishFade();
        }
        startFade(next, pendingFade_);
    }
}

void Director::startFade(Scene* incoming, Ticks duration) {
    // The director's reference to the pending scene becomes the running one.
    Scene* old = runningScene_;
    // The slots are filled before the enter hook, which therefore sees the new scene as running
    // and the transition as under way.
    runningScene_ = incoming;
    outgoingScene_ = old;
    fadeDuration_ = duration;
    fadeElapsed_ = 0;
    incoming->onEnter();
    if (old == nullptr) {
        incoming->onTransitionFinished();
        return;
    }
    // Without a fade the whole switch is done in this step: the new scene enters, the old one
    // exits, and the finished hook follows.
    if (duration == 0 && outgoingScene_ == old) {
        finishFade();
    }
}

void Director::finishFade() {
    Scene* old = outgoingScene_;
    // Cleared first, so isInTransition() is already false in the hooks and the fade cannot be
    // finished twice.
    outgoingScene_ = nullptr;
    if (old == nullptr) {
        return;
    }
    if (old->isRunning()) {
        old->onExit();
    }
    if (runningScene_ != nullptr) {
        runningScene_->onTransitionFinished();
    }
    old->cleanup();
    // Last, because this may be the final reference and the old scene must outlive its exit and
    // cleanup.
    old->release();
}

// ---- End and reset ----

void Director::end() {
    if (ended_) {
        return;
    }
    // Set before the teardown, so an exit hook that calls end() or replaceScene() has no effect.
    ended_ = true;
    if (busy_ > 0) {
        teardownPending_ = true;
    } else {
        teardown();
    }
}

// Each slot is nulled before its scene's hooks run, so they cannot reach it through the director
// again. The pending scene has not been entered for this request, so it is only released.
void Director::teardown() {
    teardownPending_ = false;
    if (Scene* old = outgoingScene_) {
        outgoingScene_ = nullptr;
        if (old->isRunning()) {
            old->onExit();
        }
        old->cleanup();
        old->release();
    }
    if (Scene* pending = pendingScene_) {
        pendingScene_ = nullptr;
        pending->release();
    }
    if (Scene* scene = runningScene_) {
        runningScene_ = nullptr;
        if (scene->isRunning()) {
            scene->onExit();
        }
        scene->cleanup();
        scene->release();
    }
    // Comes after the scenes, so that anything their exit hooks scheduled or started is removed as
    // well.
    actionManager_.removeAllActions();
    scheduler_.unscheduleEverything();
    InputDispatcher::Instance().reset();
    ReleasePool::Instance().drain();
}

void Director::reset() {
    end();
    // Still pending means that a callback is on the stack; the settings must stay as they are
    // until its scope closes.
    if (teardownPending_) {
        Log("Director: reset inside an engine callback; the engine stays ended");
        return;
    }
    MainThreadQueue::Instance().Clear();
    // Objects released by the teardown may have left more behind.
    actionManager_.removeAllActions();
    scheduler_.unscheduleEverything();
    ReleasePool::Instance().drain();
    hasView_ = false;
    viewTitle_.clear();
    statsDisplay_ = false;
    designSize_ = kDefaultDesignSize;
    screenSize_ = kDefaultDesignSize;
    frameInterval_ = kDefaultFrameInterval;
    deltaTime_ = 0.0f;
    frameCount_ = 0;
    loopPaused_ = false;
    timeScale_ = 1.0f;
    pacing_ = Pacing::kRealTime;
    fadeDuration_ = fadeElapsed_ = 0;
    pendingFade_ = 0;
    // Last, so that code run by the clearing above still finds the engine ended and cannot start a
    // scene.
    ended_ = false;
}

Director::BusyScope::BusyScope() {
    ++Director::Instance().busy_;
}

Director::BusyScope::~BusyScope() {
    Director& d = Director::Instance();
    // Only the outermost scope acts: with two open, busy_ falls from 2 to 1 and the teardown keeps
    // waiting, then runs when it reaches 0.
    if (--d.busy_ == 0 && d.teardownPending_) {
        d.teardown();
    }
}

}  // namespace eng
