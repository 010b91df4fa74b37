#pragma once
// MainUILayer: the title's interface layer. It shows the title layout with
// its two status lines (what the start-up is doing, and the download
// progress), the client version and the sign-in buttons, plays the title
// animations and starts the scene's state machine half a second after it
// enters.
//
// The lines follow the scene's state: the layer's update, run by the scene
// every frame, compares the scene's state and the data manager's state with
// the ones it showed last and rewrites a line only when its text changes.
//
// Main thread only.
#include <cstdint>
#include <string>

#include "ui/ui_root.h"

class MainScene;

class MainUILayer : public UILayer {
public:
    enum class State : int {
        Hidden = 0,  // sign-in buttons hidden
        Shown = 1,   // sign-in buttons shown
    };
    enum class ButtonType : int {
        Platform = 0,  // platform sign-in
        Guest = 1,
    };
    // The two title animations: the first plays once, then the second.
    enum class ActionType : int {
        Intro = 0,  // "Main_Animation_1"
        Idle = 1,   // "Main_Animation_2"
    };

    static constexpr const char* kVersionText = "2.01";

    static MainUILayer* create();

    // Loads the "Title" layout and finds its widgets; the sign-in buttons
    // start hidden.
    bool init() override;
    // The title animations, and the scene's first state after a short delay.
    void onEnter() override;
    // The status lines (see the file comment).
    void update(float dt) override;

    void setScene(MainScene* scene) { scene_ = scene; }
    void ChangeState(State state);
    State getState() const { return state_; }
    void PlayAction(ActionType action);
    // A completed tap on a bright sign-in button: the buttons hide first,
    // then the scene goes on.
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType button);

    // The two lines; each is rewritten only when the text differs.
    void SetMessage(const std::string& text);
    void SetDownload(const std::string& text);
    std::string getMessage() const;
    std::string getDownload() const;

    // Whole per cent of a download: received * 100 / expected in 64 bits, so
    // sizes of any length work; 0 while the expected size is unknown (-1) or
    // 0, and never above 100.
    static int DownloadPercent(int64_t received, int64_t expected);

private:
    MainScene* scene_ = nullptr;  // the scene this layer belongs to

    eng::BitmapText* message_ = nullptr;   // "(Txt)Message"
    eng::BitmapText* version_ = nullptr;   // "(Txt)Version"
    eng::BitmapText* download_ = nullptr;  // "(Txt)Download"
    eng::Widget* loginPanel_ = nullptr;    // "Panel_LoginBtn"
    eng::Button* platformButton_ = nullptr;
    eng::Button* communityButton_ = nullptr;
    eng::Button* guestButton_ = nullptr;
    eng::Widget* serverSelect_ = nullptr;  // "Panel_ServerSelect"

    State state_ = State::Hidden;
    int lastSceneState_ = 11;  // the scene's "nothing" state
    int lastDataState_ = 0;    // DataManager::State::Stopped
};
