#pragma once
// Aids for screen tests and debugging: a text dump of a widget tree, and
// helpers that act like a person (tap a widget found by its name path, drag a
// list, press the back key) through the ordinary input injection.
#include <string>

#include "engine/geometry.h"

namespace eng {

class Node;
class Widget;

// One line per node, two spaces of indent per level, children in child
// order (a scroll view's items under it):
//   Button "Btn_Ok" tag=3 enabled bright visible pos=(640,120) title="OK"
// Widgets show their type, name, tag, the three states, the position and,
// where they have them, text, percent and selection; other nodes show
// "Node" with their name, tag, visibility and position.
std::string DumpWidgetTree(Node* root);

// The widget at `path` under root: names separated by '/', each a direct
// child of the one before (names with spaces or parentheses are fine; a name
// with '/' cannot be reached). The empty path is root itself. Null, with a
// log line naming the missing step, when there is none or it is no widget.
Widget* FindWidgetByPath(Node* root, const std::string& path);

// A tap at the centre of the widget, wherever that lands (whatever covers
// the widget gets it). False, with a log line, when the widget is not found
// or is not shown (it or an ancestor is disabled or invisible).
bool TapWidget(Node* root, const std::string& path, int touchId = 0);
bool TapWidget(Widget* widget, int touchId = 0);

// A drag from the centre of the widget at `path` by `delta` in `moves`
// evenly spaced moves. Same failures as TapWidget.
bool DragWidget(Node* root, const std::string& path, const Vec2& delta, int moves = 5,
                int touchId = 0);
// Scrolls a vertical list's content up (to see later rows) or a horizontal
// list's content left by `distance` points: a drag against that direction.
bool DragList(Node* root, const std::string& path, float distance, int moves = 5, int touchId = 0);

void PressBackKey();

}  // namespace eng
