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
#include "battle_ui/battle_ui_layer.h"
#include "battle_ui/main_menu.h"
#include "battle_ui/menu_post.h"
#include "battle_ui/menu_setting.h"
#include "core/game_data.h"
#include "core/resource_records.h"
#include "engine/widget.h"
#include "engine/widget_test_aids.h"
#include "tools/runner_walk.h"

namespace runner {
namespace {

using Menu = BattleUILayer::MainMenu;
using Post = BattleUILayer::MenuPost;
using Setting = BattleUILayer::MenuSetting;

const char* OnOff(bool on) {
    return on ? "on" : "off";
}

class MailStep : public MenuPageStep {
public:
    MailStep() : MenuPageStep("mail", "CheckBox_Message", OpenWait::kRequests) {}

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
                return label && count == "0" ? Use::kClose : Use::kFailed;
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
            if (Settling(layer) || !Waited(kPageFrames)) {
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
            return Use::kClose;
    }
    return Use::kRunning;
}

class SettingsStep : public MenuPageStep {
public:
    SettingsStep() : MenuPageStep("settings", "CheckBox_Setting", OpenWait::kRequests) {}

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
    if (Settling(layer) || !Waited(kSlideFrames)) {
        return Use::kRunning;
    }
    const bool after = Document::doc->IsPushEventOn();
    session.Line(std::string("settings: event notices ") + OnOff(before_) + " -> " + OnOff(after));
    if (after == before_ || box->isSelected() != after) {
        session.Line("settings: the switch did not change");
        return Use::kFailed;
    }
    return Use::kClose;
}

}  // namespace

std::unique_ptr<Step> MakeMailStep() {
    return std::make_unique<MailStep>();
}

std::unique_ptr<Step> MakeSettingsStep() {
    return std::make_unique<SettingsStep>();
}

}  // namespace runner
