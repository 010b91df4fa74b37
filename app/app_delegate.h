#pragma once
// AppDelegate: the game's application object. The engine calls it when the
// app has started, goes to the background, comes back and is destroyed.
//
// Start: the view ("Brackwater"), 1/30 s frames, the 1280 x 720 design size
// stretched onto the screen, the logo scene as scene kind 0, the request
// queue updating every frame for the life of the app, then the logo runs.
// Before that it registers how each scene kind is built and routes the
// platform layer's answers through the exported callbacks.
//
// The 60-second rule: leaving from plain play (or from a browser or
// community page) saves the time; coming back more than 60 seconds later
// starts over at the logo, which reloads the data and logs in again. The
// queued requests are dropped first: they would be encoded after the game
// state is released, with no account. Coming back from any other outside
// screen (purchase, sign-in, advertisement, web view, coupon, offer wall,
// leaderboard, achievements) never restarts.
//
// Main thread only.
#include "engine/application.h"

namespace eng {
class Scene;
}

class AppDelegate : public eng::Application {
public:
    static constexpr const char* kViewTitle = "Brackwater";
    static constexpr double kFrameInterval = 1.0 / 30.0;
    static constexpr float kDesignWidth = 1280.0f;
    static constexpr float kDesignHeight = 720.0f;
    // Seconds in the background after which coming back restarts.
    static constexpr int kRestartSeconds = 60;

    // How the controller builds each scene kind: logo, title, prologue,
    // battle and reconnect.
    static void RegisterScenes();

    bool onLaunch() override;
    void onEnterBackground() override;
    void onEnterForeground() override;
    // Deletes the singletons: the game state, the controller, the request
    // queue, the message codec, the UI toolbox, the data manager.
    void onDestroy() override;

    // The client time saved when the app last went to the background; 0
    // until then.
    int getBackgroundTime() const { return backgroundTime_; }

private:
    int backgroundTime_ = 0;
};
