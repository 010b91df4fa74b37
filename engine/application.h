#pragma once
// The application object: the game derives from it and the engine (here the
// desktop runner, or a test) drives it through its life:
//   launch()          -> onLaunch(), once: set up the view and run the first scene;
//   enterBackground() -> onEnterBackground() (the hook stops the frame loop);
//   enterForeground() -> onEnterForeground() (the hook restarts it);
//   destroy()         -> the engine ends, then onDestroy(), once.
// Background and foreground calls that do not change the state are ignored.
namespace eng {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application object that exists now, or null.
    static Application* getInstance();

    // Returns whether start-up succeeded.
    virtual bool onLaunch() = 0;
    virtual void onEnterBackground() {}
    virtual void onEnterForeground() {}
    virtual void onDestroy() {}

    // False when launching failed or was already done.
    bool launch();
    void enterBackground();
    void enterForeground();
    void destroy();

    bool isLaunched() const { return launched_; }
    bool isInBackground() const { return inBackground_; }
    bool isDestroyed() const { return destroyed_; }

private:
    bool launched_ = false;
    bool inBackground_ = false;
    bool destroyed_ = false;
};

}  // namespace eng
