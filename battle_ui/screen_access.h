#pragma once
// Short forms the battle screen's parts share: the singletons, the text
// tables, and widget lookups and switches that pass over a missing widget (a
// layout without it leaves the part working; the lookup itself reports the
// missing child).
//
// Main thread only.
#include <string>

#include "app/document.h"
#include "core/game_data.h"
#include "ui/ui_helper.h"
#include "ui/ui_root.h"

namespace screen {

inline UIHelper& Helper() {
    return *UIHelper::getInstance();
}

inline Document& Doc() {
    return *Document::getInstance();
}

inline GameData& Data() {
    return *GameData::getInstance();
}

// The player's account; null before one is loaded.
inline Resource::Account* Account() {
    return Data().resourceData.account.get();
}

inline std::string UiText(const std::string& key, int index = -1) {
    return Doc().getDataUiString(key, index);
}

inline std::string DialogText(const std::string& key, int index = -1) {
    return Doc().getDataDialogString(key, index);
}

inline std::string Int(long long v) {
    return std::to_string(v);
}

// A popup's content panel, or its root where the layout has none.
inline eng::Widget* Body(UIPopupRoot* popup) {
    return popup->panel != nullptr ? popup->panel : popup->widget;
}

template <class T = eng::Widget>
T* Find(eng::Widget* parent, const std::string& name) {
    return parent != nullptr ? Helper().FindChild<T>(parent, name) : nullptr;
}

inline void Show(eng::Widget* w, bool on) {
    if (w != nullptr) {
        w->setVisible(on);
    }
}

inline void Enable(eng::Widget* w, bool on) {
    if (w != nullptr) {
        w->setEnabled(on);
    }
}

inline void Bright(eng::Widget* w, bool on) {
    if (w != nullptr) {
        w->setBright(on);
    }
}

}  // namespace screen
