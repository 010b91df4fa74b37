/*
 * Sets up the consent popup and carries the player on to the title's next state. Init looks up the
 * widgets, fills in the texts and attaches the listeners. A change of a box leads to RefreshAgree,
 * which sets the brightness of the agree button, and a tap leads to ButtonCallback. Brightness is
 * the gate between the two: ButtonCallback keeps no check of the boxes itself and relies on the
 * tap test to turn down a dim button.
 */
#include "app/popup_agreement.h"

#include "app/document.h"
#include "app/main_scene.h"
#include "core/config.h"
#include "ui/ui_helper.h"

namespace {

UIHelper& Helper() {
    return *UIHelper::getInstance();
}

}  // namespace

void PopupAgreement::Init() {
    UIPopupRoot::Init(nullptr, nullptr, Helper().getUIFileName("Popup_Agreement"));
    Document* doc = Document::getInstance();
    checkBox1 = Helper().FindChild<eng::CheckBox>(panel, "CheckBox_1");
    checkBox2 = Helper().FindChild<eng::CheckBox>(panel, "CheckBox_2");
    agreeButton = Helper().FindChild<eng::Button>(panel, "Btn_Agree");
    auto* content1 = Helper().FindChild<eng::Button>(panel, "Btn_Content1");
    auto* content2 = Helper().FindChild<eng::Button>(panel, "Btn_Content2");

    Helper().SetChildText(panel, "Txt_PopupName", doc->getDataUiString("ServiceAgreement"));
    Helper().SetChildText(panel, "Txt_Exp", doc->getDataUiString("AgreementExp1"));
    Helper().SetChildText(panel, "Txt_UseAgree", doc->getDataUiString("Agreement"));
    Helper().SetChildText(panel, "Txt_PersonalData", doc->getDataUiString("PersonalInfo"));
    Helper().SetChildText(content1, "Txt_Contetn", doc->getDataUiString("WatchContent"));
    Helper().SetChildText(content2, "Txt_Contetn", doc->getDataUiString("WatchContent"));
    Helper().SetChildText(agreeButton, "Txt_Agree", doc->getDataUiString("Agree"));

    for (eng::CheckBox* box : {checkBox1, checkBox2}) {
        if (box != nullptr) {
            box->addEventListener([this](eng::Widget*, eng::CheckBoxEventType) { RefreshAgree(); });
        }
    }
    struct Binding {
        eng::Button* button;
        ButtonType type;
    };
    for (const Binding& binding :
         {Binding{content1, ButtonType::Content1}, Binding{content2, ButtonType::Content2},
          Binding{agreeButton, ButtonType::Agree}}) {
        if (binding.button != nullptr) {
            // Copied out of the loop element because the listener runs long after this list is
            // gone.
            ButtonType type = binding.type;
            binding.button->addTouchEventListener(
                [this, type](eng::Widget* sender, eng::TouchEventType event) {
                    ButtonCallback(sender, event, type);
                });
        }
    }
    // The listeners run only on a change, so the button gets its first state here, from the boxes
    // as the layout has them.
    RefreshAgree();
    OpenAction(OpenActionType::Bounce);
    doc->PlayEffect(15);
}

void PopupAgreement::RefreshAgree() {
    if (agreeButton != nullptr) {
        // A box that the layout lacks counts as not ticked.
        bool both = checkBox1 != nullptr && checkBox1->isSelected() && checkBox2 != nullptr &&
                    checkBox2->isSelected();
        agreeButton->setBright(both);
    }
}

// Puts exactly one slash between address and page if the address ends with one or with none. An
// empty address gives the page path alone.
std::string PopupAgreement::PageUrl(const std::string& page) {
    std::string address = Config::ServerAddress();
    if (!address.empty() && address.back() != '/') {
        address += '/';
    }
    return address + page;
}

void PopupAgreement::ButtonCallback(eng::Widget* sender, eng::TouchEventType event,
                                    ButtonType button) {
    if (!UIHelper::IsTap(sender, event)) {
        return;
    }
    Document* doc = Document::getInstance();
    switch (button) {
        case ButtonType::Content1:
            doc->OpenWebView(PageUrl(kTermsPage));
            doc->PlayEffect(2);
            break;
        case ButtonType::Content2:
            doc->OpenWebView(PageUrl(kPrivacyPage));
            doc->PlayEffect(2);
            break;
        case ButtonType::Agree: {
            // Stored before the title moves on. After Close only locals are used, no member of the
            // popup.
            doc->SetGameAgreement(true);
            Close(CloseActionType::Fade);
            doc->PlayEffect(2);
            // Without a title scene the agreement stays stored and only the state change is left
            // out.
            if (MainScene* title = doc->getMainScene()) {
                title->ChangeState(MainScene::State::Permission);
            }
            break;
        }
    }
}
