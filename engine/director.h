#pragma once
// The director owns the frame loop, the running scene, the scheduler and the
// action manager. One frame (stepFrame / step):
//   1. MainThreadQueue::Instance().RunPending(): functions posted from other
//      threads (HTTP answers, platform callbacks);
//   2. the scheduler step: next-frame functions, per-frame updates by
//      priority, interval and one-shot callbacks (scheduler.h);
//   3. the action step: every running action (action.h);
//   4. the scene switch: a running fade advances (and may end), then a scene
//      asked for with replaceScene() starts its fade;
//   5. the release pool drains.
// Steps 2 and 3 run on scaled time (frame delta x time scale), the fade on the
// frame delta itself. Input is injected between frames (input.h).
//
// Tests drive frames with stepFrame(); nothing reads the wall clock except
// runUntil() in real-time pacing, which the desktop runner uses.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/action.h"
#include "engine/engine_time.h"
#include "engine/geometry.h"
#include "engine/scheduler.h"

namespace eng {

class Scene;

class Director {
public:
    static Director& Instance();

    // ---- View and resolution ----
    bool hasView() const { return hasView_; }
    void createView(const std::string& title);
    const std::string& getViewTitle() const { return viewTitle_; }
    void setStatsDisplay(bool on) { statsDisplay_ = on; }
    bool isStatsDisplay() const { return statsDisplay_; }
    // The design size is stretched exactly onto the screen in both
    // directions; scene coordinates are design coordinates.
    void setDesignResolution(const Size& design);
    const Size& getDesignSize() const { return designSize_; }
    void setScreenSize(const Size& screen);
    const Size& getScreenSize() const { return screenSize_; }
    float getScreenScaleX() const;
    float getScreenScaleY() const;
    // Screen pixels (origin bottom left, as design space) to design space.
    Vec2 convertScreenToDesign(const Vec2& screenPoint) const;

    // ---- Frame loop ----
    void setFrameInterval(double seconds);
    double getFrameInterval() const { return frameInterval_; }
    // One frame of the frame interval. False when nothing ran: the engine
    // has ended, the loop is paused, or a frame is already running.
    bool stepFrame() { return step(frameInterval_); }
    bool step(double dt);
    // Frames actually run.
    int stepFrames(int count);
    // The current frame's delta in seconds (the last frame's between frames),
    // before the time scale.
    float getDeltaTime() const { return deltaTime_; }
    uint64_t getFrameCount() const { return frameCount_; }
    bool isInFrame() const { return inFrame_; }

    enum class Pacing { kRealTime, kAsFastAsPossible };
    void setPacing(Pacing pacing) { pacing_ = pacing; }
    Pacing getPacing() const { return pacing_; }
    // Runs frames of the frame interval until done() is true (checked before
    // each frame; null: never), the engine ends, the loop is paused, or
    // maxFrames ran. Real-time pacing keeps one frame per interval of the
    // steady clock; as-fast-as-possible does not wait. Returns frames run.
    uint64_t runUntil(const std::function<bool()>& done, uint64_t maxFrames = UINT64_MAX);

    // Stops and restarts the frame loop (the app in the background): while
    // paused, stepFrame() runs nothing.
    void pauseLoop() { loopPaused_ = true; }
    void resumeLoop() { loopPaused_ = false; }
    bool isLoopPaused() const { return loopPaused_; }

    // Scale of the time given to actions and scheduled functions (0 freezes
    // them, 0.3 slows them); negative values count as 0.
    void setTimeScale(float scale);
    float getTimeScale() const { return timeScale_; }

    // ---- Scenes ----
    // Runs the first scene at once: its enter hook, then its
    // transition-finished hook. With a scene already running it acts as
    // replaceScene(scene, 0).
    void runWithScene(Scene* scene);
    // Asks for a switch, which starts in the scene-switch step of the current
    // frame (or of the next one, between frames): the new scene's enter hook
    // runs when the fade starts; when it ends, after fadeSeconds of frame
    // time, the old scene's exit hook runs, then the new scene's
    // transition-finished hook, and the old scene is cleaned up and released.
    // A fade still under way when the next one starts is finished first.
    void replaceScene(Scene* scene, float fadeSeconds = 0.0f);
    // The scene the game is in: the incoming one from the start of its fade.
    Scene* getRunningScene() const { return runningScene_; }
    bool isInTransition() const { return outgoingScene_ != nullptr; }

    // ---- Engine ----
    Scheduler& getScheduler() { return scheduler_; }
    ActionManager& getActionManager() { return actionManager_; }
    // Removes every running action of the engine.
    void stopAllActions() { actionManager_.removeAllActions(); }
    // The same, but the actions of `keep` and its descendants go on.
    void stopAllActionsExcept(const Node* keep) { actionManager_.removeAllActionsExcept(keep); }
    // Ends the engine: scenes exit and are released, every schedule, action,
    // touch and listener goes, the pool drains, and no frame runs any more.
    // Called from inside a frame or an input callback, the teardown waits
    // until that returns. Calling it again does nothing.
    void end();
    bool isEnded() const { return ended_; }
    // Tests: end, then a fresh engine with the default settings.
    void reset();

    // Marks engine callbacks in progress (frames, input dispatch), so that
    // end() waits for them.
    class BusyScope {
    public:
        BusyScope();
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
    };

private:
    Director();
    ~Director();
    void sceneSwitchStep(Ticks frameTicks);
    void startFade(Scene* incoming, Ticks duration);
    void finishFade();
    void teardown();

    Scheduler scheduler_;
    ActionManager actionManager_;

    bool hasView_ = false;
    std::string viewTitle_;
    bool statsDisplay_ = false;
    Size designSize_;
    Size screenSize_;

    double frameInterval_;
    float deltaTime_ = 0.0f;
    uint64_t frameCount_ = 0;
    bool inFrame_ = false;
    bool loopPaused_ = false;
    float timeScale_ = 1.0f;
    Pacing pacing_ = Pacing::kRealTime;

    Scene* runningScene_ = nullptr;
    Scene* outgoingScene_ = nullptr;
    Ticks fadeDuration_ = 0;
    Ticks fadeElapsed_ = 0;
    Scene* pendingScene_ = nullptr;
    Ticks pendingFade_ = 0;

    bool ended_ = false;
    int busy_ = 0;
    bool teardownPending_ = false;
};

}  // namespace eng
