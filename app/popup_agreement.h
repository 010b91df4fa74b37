#pragma once
// PopupAgreement: the terms popup of the first start. The player ticks the
// two boxes (terms of service, personal data) to brighten the agree button;
// the two content buttons open the texts in the in-app web view. Agreeing is
// stored, the popup closes and the title asks for the permissions next.
//
// Made without a layer, like the common dialog: the creator adds it to its
// layer. Main thread only.
#include <string>

#include "ui/ui_root.h"

class PopupAgreement : public UIPopupRoot {
public:
    enum class ButtonType : int {
        Content1 = 0,  // the terms of service
        Content2 = 1,  // the personal-data terms
        Agree = 2,
    };

    // The game server's pages, relative to its address.
    static constexpr const char* kTermsPage = "service/terms_and_conditions.php";
    static constexpr const char* kPrivacyPage = "service/persional_information.php";

    using UIPopupRoot::Init;
    // Loads "Popup_Agreement", fills its texts, binds the boxes and buttons
    // and opens with a bounce (sound 15).
    virtual void Init();
    // Acts on a bright button's touch end only.
    void ButtonCallback(eng::Widget* sender, eng::TouchEventType event, ButtonType button);
    // The agree button is bright exactly while both boxes are ticked.
    void RefreshAgree();

    // The page's address under the configured game server.
    static std::string PageUrl(const std::string& page);

    // ---- fields, after the base ----
    eng::CheckBox* checkBox1 = nullptr;  // "CheckBox_1"
    eng::CheckBox* checkBox2 = nullptr;  // "CheckBox_2"
    eng::Button* agreeButton = nullptr;  // "Btn_Agree"
};
