/*
 * Shows the title's layout, its status texts and the sign-in buttons. Entering starts the intro
 * animation and, after a short delay, the scene's state machine. From then on update polls the
 * state of the scene and, during the version check, that of the data manager, and sets new texts
 * when they change. The scene calls back only to show the buttons; a tap hides them and sends the
 * scene into its next state.
 */
#include "app/main_ui_layer.h"

#include <cstdio>

#include "app/document.h"
#include "app/main_scene.h"
#include "app/network.h"
#include "core/data_manager.h"
#include "engine/actions.h"
#include "engine/layout_animation.h"
#include "ui/ui_helper.h"

namespace {

UIHelper& Helper() {
    return *UIHelper::getInstance();
}

void SetEnabled(eng::Widget* widget, bool enabled) {
    if (widget != nullptr) {
        widget->setEnabled(enabled);
    }
}

// The scene states whose start shows a message of their own.
bool ShowsStateMessage(int state) {
    // The numbers are MainScene::State values: Login, UserData, EventData, Preload and
    // CheckNativeLogin. They also pick the dialog text, so renumbering the enum changes both.
    // VersionCheck, 0, is left out because its texts follow the data manager's steps.
    return state == 1 || state == 2 || state == 3 || state == 5 || state == 7;
}

// The data manager's steps that show a message while the version check runs.
bool ShowsDataMessage(int state) {
    return state == 1 || state == 3 || state == 4 || state == 5;
}

// The steps during which a download may be under way.
bool ShowsDownload(int state) {
    return state == 3 || state == 4 || state == 5;
}

}  // namespace

MainUILayer* MainUILayer::create() {
    return eng::CreateNode<MainUILayer>();
}

bool MainUILayer::init() {
    if (!UILayer::init()) {
        return false;
    }
    UILayer::Init(Helper().getUIFileName("Title"), 0);
    eng::Widget* root = rootWidget;
    message_ = Helper().FindChild<eng::BitmapText>(root, "(Txt)Message");
    version_ = Helper().FindChild<eng::BitmapText>(root, "(Txt)Version");
    download_ = Helper().FindChild<eng::BitmapText>(root, "(Txt)Download");
    loginPanel_ = Helper().FindChild<eng::Widget>(root, "Panel_LoginBtn");
    if (loginPanel_ != nullptr) {
        platformButton_ = Helper().FindChild<eng::Button>(loginPanel_, "Btn_GoogleLogin");
        communityButton_ = Helper().FindChild<eng::Button>(loginPanel_, "Btn_FacebookLogin");
        guestButton_ = Helper().FindChild<eng::Button>(loginPanel_, "Btn_GuestLogin");
    }
    serverSelect_ = Helper().FindChild<eng::Widget>(root, "Panel_ServerSelect");

    UIHelper::SetText(version_, kVersionText);
    Document* doc = Document::getInstance();
    Helper().SetChildText(platformButton_, "Txt_GoogleLogin",
                          doc->getDataUiString("AccountLoginGoogle"));
    Helper().SetChildText(communityButton_, "Txt_FacebookLogin",
                          doc->getDataUiString("AccountLoginFacebook"));
    Helper().SetChildText(guestButton_, "Txt_GuestLogin", doc->getDataUiString("GuestLogin"));
    SetEnabled(serverSelect_, false);

    struct Binding {
        eng::Button* button;
        ButtonType type;
    };
    for (const Binding& binding : {Binding{platformButton_, ButtonType::Platform},
                                   Binding{communityButton_, ButtonType::Platform},
                                   Binding{guestButton_, ButtonType::Guest}}) {
        if (binding.button != nullptr) {
            // Copied out because the binding ends with the loop, while the listener is called much
            // later.
            ButtonType type = binding.type;
            binding.button->addTouchEventListener(
                [this, type](eng::Widget* sender, eng::TouchEventType event) {
                    ButtonCallback(sender, event, type);
                });
        }
    }
    ChangeState(State::Hidden);
    return true;
}

void MainUILayer::onEnter() {
    UILayer::onEnter();
    PlayAction(ActionType::Intro);
    // On the layer, so that it dies with the title.
    runAction(eng::Sequence::create(
        {eng::Delay::create(MainScene::kStartDelay), eng::CallFunction::create([this] {
             if (scene_ != nullptr) {
                 scene_->ChangeState(MainScene::State::VersionCheck);
             }
         })}));
}

// The end of the intro starts the idle animation through the callback. Idle passes no callback, so
// the chain ends there.
void MainUILayer::PlayAction(ActionType action) {
    if (rootWidget == nullptr) {
        return;
    }
    switch (action) {
        case ActionType::Intro:
            eng::LayoutAnimator::play(rootWidget, "Main_Animation_1",
                                      [this] { PlayAction(ActionType::Idle); });
            break;
        case ActionType::Idle:
            eng::LayoutAnimator::play(rootWidget, "Main_Animation_2");
            break;
    }
}

void MainUILayer::ChangeState(State state) {
    state_ = state;
    switch (state) {
        case State::Hidden:
            SetEnabled(loginPanel_, false);
            break;
        case State::Shown:
            SetEnabled(loginPanel_, true);
            // ShowLoginButtons has no message of its own in update, so the text of the sign-in
            // check would stay behind the buttons if it were not emptied here.
            SetMessage("");
            SetDownload("");
            SetEnabled(platformButton_, true);
            SetEnabled(communityButton_, false);
            SetEnabled(guestButton_, true);
            break;
    }
}

void MainUILayer::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                 ButtonType button) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    // Must come before the scene acts. A sign-in that fails at once runs through GuestCheck to
    // ShowLoginButtons and shows the panel again; hiding it afterwards would leave the player
    // without buttons.
    ChangeState(State::Hidden);
    if (scene_ == nullptr) {
        return;
    }
    switch (button) {
        case ButtonType::Platform:
            scene_->ChangeState(MainScene::State::NativeLogin);
            break;
        case ButtonType::Guest: {
            Document* doc = Document::getInstance();
            doc->SetGuestLogin(true);
            // The flag and the id are set first because entering Login queues the request
            // immediately.
            doc->SetGuestID();
            scene_->ChangeState(MainScene::State::Login);
            break;
        }
    }
}

void MainUILayer::update(float /*dt*/) {
    if (scene_ == nullptr) {
        return;
    }
    Document* doc = Document::getInstance();
    int state = static_cast<int>(scene_->getState());
    // Texts are set only on a change, which keeps a message set elsewhere from being overwritten
    // every frame. A state that comes and goes between two updates is not seen and shows no
    // message.
    if (state != lastSceneState_) {
        lastSceneState_ = state;
        if (ShowsStateMessage(state)) {
            SetMessage(doc->getDataDialogString("MainUIText", state));
            SetDownload("");
        }
    }
    if (state != static_cast<int>(MainScene::State::VersionCheck)) {
        return;
    }
    DataManager* dm = DataManager::getInstance();
    int dataState = static_cast<int>(dm->state);
    if (dataState != lastDataState_) {
        lastDataState_ = dataState;
        // A step without a message leaves the text of the step before it in place.
        if (ShowsDataMessage(dataState)) {
            SetMessage(doc->getDataDialogString("MainUITextVer", dataState));
        }
    }
    // Runs on every update and not just on a change of step, since the percentage moves within one
    // step.
    if (ShowsDownload(dataState)) {
        eng::HttpProgress progress;
        if (Network::net != nullptr) {
            progress = Network::net->getDownloadProgress();
        }
        char line[128];
        // The size bound cuts a long progress text to fit the buffer, with its terminating zero.
        std::snprintf(line, sizeof line, "%d%% %s",
                      DownloadPercent(progress.received, progress.expected),
                      dm->getDownloadProgressString().c_str());
        SetDownload(line);
    }
}

void MainUILayer::SetMessage(const std::string& text) {
    UIHelper::SetText(message_, text);
}

void MainUILayer::SetDownload(const std::string& text) {
    UIHelper::SetText(download_, text);
}

std::string MainUILayer::getMessage() const {
    return message_ != nullptr ? message_->getString() : std::string();
}

std::string MainUILayer::getDownload() const {
    return download_ != nullptr ? download_->getString() : std::string();
}

// An unknown size or nothing received gives 0, and more than expected gives 100, so the result
// stays within 0 to 100. The division rounds down: 999 of 1000 gives 99, so 100 appears only once
// everything has arrived.
int MainUILayer::DownloadPercent(int64_t received, int64_t expected) {
    if (expected <= 0 || received <= 0) {
        return 0;
    }
    if (received >= expected) {
        return 100;
    }
    // Multiplied before dividing, in 64 bits: 1 of 3 gives 100 / 3 = 33, while dividing first
    // would give 0 for every unfinished download.
    return static_cast<int>(received * 100 / expected);
}
