#pragma once
// More short forms the battle screen's parts share, beside screen_access.h:
// the code's own fixed number formats, the frame's time, tap handlers on
// buttons a layout may lack, tab groups of named check boxes, and the teardown of a list view's
// rows.
//
// Main thread only.
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "battle_ui/screen_access.h"
#include "engine/director.h"
#include "engine/scroll_view.h"
#include "engine/widget.h"
#include "ui/common_widgets.h"

namespace screen {

// One value in a fixed format of the code's own ("Lv.%d", "%.1f%%"); texts
// from the data go through FormatChecked instead.
inline std::string Printf(const char* format, int value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

inline std::string Printf(const char* format, double value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The engine's time of this frame, in seconds.
inline float FrameSeconds() {
    return eng::Director::Instance().getDeltaTime();
}

// The touch handler on a button, when the layout has it.
template <class Handler>
void OnTap(eng::Widget* button, Handler handler) {
    if (button != nullptr) {
        button->addTouchEventListener(handler);
    }
}

// Each named check box under `parent` that the layout has joins the group,
// keyed by its place in the list.
template <size_t N>
void AddCheckBoxes(CheckBoxGroup& group, eng::Widget* parent, const char* const (&names)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (auto* box = Find<eng::CheckBox>(parent, names[i])) {
            group.AddCheckBox(static_cast<int>(i), box);
        }
    }
}

// Each row part cleared and dropped, then the list view they sat in emptied.
template <class Row>
void ClearRows(std::vector<Row*>& rows, eng::ListView* list) {
    for (Row* row : rows) {
        row->Clear();
    }
    rows.clear();
    if (list != nullptr) {
        list->removeAllItems();
    }
}

}  // namespace screen
