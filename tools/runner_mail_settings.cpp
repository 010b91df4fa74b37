// The runner's "mail" and "settings" steps, played as a person would through
// the bottom menu.
//
// "mail": the menu slid open, the mail tab (its read of the mailbox), then
// the first mail received by its button; the received popup is closed by its
// confirm button and the page by its exit. It prints the mail's kind and
// amount with the gems before and after. An empty mailbox (a later session
// on the same folder, its mail taken) is read and left: the empty label with
// a count of 0.
//
// "settings": the menu slid open, the settings tab, then the event-notice
// switch flipped (the server keeps the choice for the next user data) and the
// page closed by its exit. It prints the switch's old and new state.
#include <memory>
#include <string>

#include "app/document.h"
#include "app/network.h"
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/main_menu.h"
#include "battle_ui/menu_post.h"
#include "battle_ui/menu_setting.h"
#include "core/game_data.h"
#include "core/resource_records.h"
#include "engine/director.h"
#include "engine/widget.h"
#include "engine/widget_test_aids.h"
#include "play/battle_scene.h"
#include "tools/runner_steps.h"

namespace runner {
namespace {

using Menu = BattleUILayer::MainMenu;
using Post = BattleUILayer::MenuPost;
using Setting = BattleUILayer::MenuSetting;

// Frames a slide (0.1 s), a page switch or a popup's opening and closing
// (0.3 s) is given.
constexpr uint64_t kSlideFrames = 6;
constexpr uint64_t kPageFrames = 15;

const char* OnOff(bool on) {
    return on ? "on" : "off";
}

int Gems() {
    const Resource::Account* account = GameData::getInstance()->resourceData.account.get();
    return account != nullptr ? account->cash : 0;
}

// One page of the bottom menu opened by its tab, used, and closed by its exit
// button; the page's own part is the subclass's.
class MenuPageStep : public Step {
public:
    MenuPageStep(const char* step, const char* tab) : step_(step), tab_(tab) {}

    Progress Poll(StepSession& session) override;
    bool Idle() const override { return waiting_; }

protected:
    enum class Use { kRunning, kDone, kFailed };
    // Each frame while the page is open, after its opening; kDone lets the
    // page be closed.
    virtual Use UsePage(StepSession& session, BattleUILayer* layer, Menu* menu) = 0;

    bool Waited(uint64_t frames) const {
        return eng::Director::Instance().getFrameCount() >= phaseFrame_ + frames;
    }
    void Mark() { phaseFrame_ = eng::Director::Instance().getFrameCount(); }
    // True, and idle, while the layer waits for a server answer or a request
    // is still queued.
    bool Waiting(const BattleUILayer* layer) {
        const Network* network = Network::getInstance();
        waiting_ = layer->getPendingAction() != BattleUILayer::kNoPendingAction ||
                   !network->isReady() || !network->getQueue().empty();
        return waiting_;
    }
    // Taps the shown widget of that name under `root`; false, with a line,
    // when there is none.
    bool TapNamed(StepSession& session, eng::Node* root, const std::string& name) const {
        eng::Widget* widget = FindShown(root, name);
        if (widget == nullptr) {
            session.Line(std::string(step_) + ": no " + name + " shown");
            return false;
        }
        session.Line("player: taps " + name);
        eng::TapWidget(widget);
        return true;
    }

    const char* step_;

private:
    enum class Phase { kSlide, kTab, kOpen, kUse, kClose, kClosed };

    const char* tab_;
    Phase phase_ = Phase::kSlide;
    uint64_t phaseFrame_ = 0;
    bool waiting_ = false;
};

Step::Progress MenuPageStep::Poll(StepSession& session) {
    if (eng::Director::Instance().isInTransition()) {
        return Progress::kRunning;
    }
    Document* doc = Document::doc;
    BattleScene* battle = doc != nullptr ? doc->getBattleScene() : nullptr;
    BattleUILayer* layer = battle != nullptr ? battle->uiLayer : nullptr;
    Menu* menu = layer != nullptr ? layer->getMainMenu() : nullptr;
    if (menu == nullptr) {
        if (phase_ == Phase::kSlide) {
            return Progress::kRunning;
        }
        session.Line(std::string(step_) + ": the battle is gone");
        return Progress::kFailed;
    }
    switch (phase_) {
        case Phase::kSlide:
            if (!menu->isSlidOpen() &&
                !TapNamed(session, layer->getRootWidget(), "CheckBox_Slide_Menu")) {
                return Progress::kFailed;
            }
            phase_ = Phase::kTab;
            Mark();
            return Progress::kRunning;
        case Phase::kTab:
            if (!Waited(kSlideFrames)) {
                return Progress::kRunning;
            }
            if (!TapNamed(session, layer->getRootWidget(), tab_)) {
                return Progress::kFailed;
            }
            phase_ = Phase::kOpen;
            Mark();
            return Progress::kRunning;
        case Phase::kOpen:
            if (Waiting(layer) || !Waited(kPageFrames)) {
                return Progress::kRunning;
            }
            phase_ = Phase::kUse;
            return Progress::kRunning;
        case Phase::kUse:
            switch (UsePage(session, layer, menu)) {
                case Use::kRunning:
                    return Progress::kRunning;
                case Use::kFailed:
                    return Progress::kFailed;
                case Use::kDone:
                    break;
            }
            phase_ = Phase::kClose;
            return Progress::kRunning;
        case Phase::kClose: {
            BattleUILayer::MenuRoot* page = menu->getOpenPage();
            if (page == nullptr || !TapNamed(session, page->widget, "Btn_Exit")) {
                session.Line(std::string(step_) + ": the page is gone before its exit");
                return Progress::kFailed;
            }
            phase_ = Phase::kClosed;
            Mark();
            return Progress::kRunning;
        }
        case Phase::kClosed:
            if (Waiting(layer) || !Waited(kPageFrames)) {
                return Progress::kRunning;
            }
            if (menu->getOpenPage() != nullptr || menu->isSlidOpen()) {
                session.Line(std::string(step_) + ": the exit left the page open");
                return Progress::kFailed;
            }
            session.Line(std::string(step_) + ": the page closed, the menu shut");
            return Progress::kDone;
    }
    return Progress::kRunning;
}

class MailStep : public MenuPageStep {
public:
    MailStep() : MenuPageStep("mail", "CheckBox_Message") {}

private:
    enum class Phase { kRead, kReceived, kPopupClosed };

    Use UsePage(StepSession& session, BattleUILayer* layer, Menu* menu) override;

    Phase phase_ = Phase::kRead;
    int kind_ = 0;
    int number_ = 0;
    int gemsBefore_ = 0;
};

MenuPageStep::Use MailStep::UsePage(StepSession& session, BattleUILayer* layer, Menu* menu) {
    auto* page = dynamic_cast<Post*>(menu->getOpenPage());
    if (page == nullptr || page->widget == nullptr) {
        session.Line("mail: the mail tab opened no mailbox");
        return Use::kFailed;
    }
    switch (phase_) {
        case Phase::kRead: {
            const std::string count =
                page->countText != nullptr ? page->countText->getString() : "";
            if (page->rows.empty()) {
                const bool label = page->noMail != nullptr && page->noMail->isEnabled();
                session.Line("mail: the mailbox is empty (count " + count + ", " +
                             (label ? "the empty label shown" : "NO empty label") + ")");
                return label && count == "0" ? Use::kDone : Use::kFailed;
            }
            Post::PostList* row = page->rows.front();
            kind_ = row->kind;
            number_ = row->number;
            gemsBefore_ = Gems();
            const Resource::Post* mail =
                GameData::getInstance()->resourceData.posts.empty()
                    ? nullptr
                    : GameData::getInstance()->resourceData.posts.front().get();
            session.Line("mail: " + count + " mail, the first \"" +
                         (mail != nullptr ? mail->reward_explain : std::string()) + "\" of kind " +
                         std::to_string(kind_) + " x " + std::to_string(number_) +
                         ", gems before " + std::to_string(gemsBefore_));
            if (row->receive == nullptr || !TapNamed(session, row->widget, "Btn_Done")) {
                return Use::kFailed;
            }
            phase_ = Phase::kReceived;
            Mark();
            return Use::kRunning;
        }
        case Phase::kReceived: {
            if (Waiting(layer) || !Waited(kPageFrames)) {
                return Use::kRunning;
            }
            auto* popup =
                dynamic_cast<BattleUILayer::PopupPost*>(layer->getRegistryPopup(PopupType::Post));
            if (popup == nullptr || popup->widget == nullptr) {
                session.Line("mail: the receive showed no received popup");
                return Use::kFailed;
            }
            auto* content = dynamic_cast<eng::BitmapText*>(FindShown(popup->widget, "Txt_Content"));
            session.Line("mail: received kind " + std::to_string(popup->kind) + " x " +
                         std::to_string(popup->number) + " (\"" +
                         (content != nullptr ? content->getString() : std::string()) +
                         "\"), gems before " + std::to_string(gemsBefore_) + " after " +
                         std::to_string(Gems()) + ", " + std::to_string(page->rows.size()) +
                         " mail left");
            if (popup->kind != kind_ || popup->number != number_) {
                session.Line("mail: the popup shows another reward than the mail's");
                return Use::kFailed;
            }
            if (!TapNamed(session, popup->widget, "Btn_Confirm")) {
                return Use::kFailed;
            }
            phase_ = Phase::kPopupClosed;
            Mark();
            return Use::kRunning;
        }
        case Phase::kPopupClosed:
            if (!Waited(kPageFrames)) {
                return Use::kRunning;
            }
            if (layer->getRegistryPopup(PopupType::Post) != nullptr) {
                session.Line("mail: the received popup stayed open");
                return Use::kFailed;
            }
            session.Line("mail: the received popup closed by its confirm");
            return Use::kDone;
    }
    return Use::kRunning;
}

class SettingsStep : public MenuPageStep {
public:
    SettingsStep() : MenuPageStep("settings", "CheckBox_Setting") {}

private:
    Use UsePage(StepSession& session, BattleUILayer* layer, Menu* menu) override;

    bool switched_ = false;
    bool before_ = false;
};

MenuPageStep::Use SettingsStep::UsePage(StepSession& session, BattleUILayer* layer, Menu* menu) {
    auto* page = dynamic_cast<Setting*>(menu->getOpenPage());
    eng::CheckBox* box = page != nullptr ? page->switches[Setting::EventPush] : nullptr;
    if (box == nullptr) {
        session.Line("settings: the settings tab opened no event-notice switch");
        return Use::kFailed;
    }
    if (!switched_) {
        before_ = box->isSelected();
        if (before_ != Document::doc->IsPushEventOn()) {
            session.Line("settings: the switch shows another state than the game's");
            return Use::kFailed;
        }
        session.Line(std::string("settings: event notices ") + OnOff(before_));
        session.Line("player: taps the event-notice switch");
        eng::TapWidget(box);
        switched_ = true;
        Mark();
        return Use::kRunning;
    }
    // The choice is sent without waiting; the step waits for the queue.
    if (Waiting(layer) || !Waited(kSlideFrames)) {
        return Use::kRunning;
    }
    const bool after = Document::doc->IsPushEventOn();
    session.Line(std::string("settings: event notices ") + OnOff(before_) + " -> " + OnOff(after));
    if (after == before_ || box->isSelected() != after) {
        session.Line("settings: the switch did not change");
        return Use::kFailed;
    }
    return Use::kDone;
}

}  // namespace

std::unique_ptr<Step> MakeMailStep() {
    return std::make_unique<MailStep>();
}

std::unique_ptr<Step> MakeSettingsStep() {
    return std::make_unique<SettingsStep>();
}

}  // namespace runner
