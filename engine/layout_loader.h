#pragma once
// Builds widget trees from layout files ("UI/<name>.ExportJson", read through
// FileUtils). The format is described in engine/README.md, "Widgets and
// layouts".
//
// A file that is missing, is not JSON, or has no root widget is reported and
// gives null. Inside a good file, nothing is fatal: a field of the wrong
// type or out of range is reported with the file, the widget's name path and
// the field, and its default is used; an unknown widget type is reported and
// built as a Layout; an animation or keyframe that cannot be used is
// reported and skipped.
#include <cstddef>
#include <string>

namespace eng {

class Widget;

class LayoutLoader {
public:
    // Widgets nest at most this deep; deeper children are reported and
    // left out.
    static constexpr int kMaxDepth = 64;

    // The root widget, autoreleased, with the file's animations bound to it;
    // null on failure.
    static Widget* load(const std::string& fileName);
    // The same from bytes in memory; `sourceName` names them in reports.
    static Widget* loadFromMemory(const char* data, size_t size, const std::string& sourceName);
};

}  // namespace eng
