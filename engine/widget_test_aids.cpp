/*
 * Turns widget trees into text and drives them with injected input. The path helpers resolve a
 * path to a widget, check that it is shown, work out its centre in world coordinates and hand a
 * tap or swipe to the InputDispatcher. No widget handler is called directly, so the result depends
 * on what the dispatcher does with the touch at that point.
 */
#include "engine/widget_test_aids.h"

#include <cstdio>
#include <sstream>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/scroll_view.h"
#include "engine/widgets.h"

namespace eng {
namespace {

std::string Number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%g", static_cast<double>(v));
    return buf;
}

void DumpNode(Node* node, int depth, std::ostringstream& out) {
    out << std::string(static_cast<size_t>(depth) * 2, ' ');
    Widget* w = dynamic_cast<Widget*>(node);
    out << (w != nullptr ? w->getTypeName() : "Node") << " \"" << node->getName() << "\""
        << " tag=" << node->getTag();
    if (w != nullptr) {
        out << (w->isEnabled() ? " enabled" : " disabled") << (w->isBright() ? " bright" : " dim");
    }
    out << (node->isVisible() ? " visible" : " hidden") << " pos=(" << Number(node->getPositionX())
        << "," << Number(node->getPositionY()) << ")";
    // The first matching type wins, so a type derived from another one here would have to be
    // tested before it. An empty button title is left out, while the text types print even an
    // empty string.
    if (auto* b = dynamic_cast<Button*>(node)) {
        if (!b->getTitleText().empty()) {
            out << " title=\"" << b->getTitleText() << "\"";
        }
    } else if (auto* t = dynamic_cast<Text*>(node)) {
        out << " text=\"" << t->getString() << "\"";
    } else if (auto* bt = dynamic_cast<BitmapText*>(node)) {
        out << " text=\"" << bt->getString() << "\"";
    } else if (auto* f = dynamic_cast<TextField*>(node)) {
        out << " text=\"" << f->getString() << "\"";
    } else if (auto* bar = dynamic_cast<LoadingBar*>(node)) {
        out << " percent=" << Number(bar->getPercent());
    } else if (auto* s = dynamic_cast<Slider*>(node)) {
        out << " percent=" << Number(s->getPercent());
    } else if (auto* c = dynamic_cast<CheckBox*>(node)) {
        out << (c->isSelected() ? " selected" : " unselected");
    }
    out << "\n";
    for (Node* child : node->getChildren()) {
        DumpNode(child, depth + 1, out);
    }
}

// Takes the middle of the content rectangle in the widget's own space; convertToWorldSpace carries
// it into the coordinates the dispatcher is given.
Vec2 CentreOf(const Widget* w) {
    const Size& size = w->getContentSize();
    return w->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
}

Widget* ShownWidget(Node* root, const std::string& path) {
    Widget* w = FindWidgetByPath(root, path);
    if (w != nullptr && !w->isShownInTree()) {
        Log("Widget \"%s\" is not shown (disabled or invisible)", path.c_str());
        return nullptr;
    }
    return w;
}

}  // namespace

std::string DumpWidgetTree(Node* root) {
    std::ostringstream out;
    if (root != nullptr) {
        DumpNode(root, 0, out);
    }
    return out.str();
}

Widget* FindWidgetByPath(Node* root, const std::string& path) {
    Node* node = root;
    size_t start = 0;
    // For "Panel/Btn_Ok" the first pass cuts at index 5, looks up Panel and moves start to 6; the
    // second finds no slash, looks up Btn_Ok and sets start to 12, the path's length, which ends
    // the loop. A trailing slash is ignored, but a doubled one searches for a child with an empty
    // name.
    while (node != nullptr && start < path.size()) {
        size_t slash = path.find('/', start);
        std::string name =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        Node* next = node->getChildByName(name);
        if (next == nullptr) {
            Log("Widget path \"%s\": \"%s\" has no child \"%s\"", path.c_str(),
                node->getName().c_str(), name.c_str());
            return nullptr;
        }
        node = next;
        start = slash == std::string::npos ? path.size() : slash + 1;
    }
    Widget* w = dynamic_cast<Widget*>(node);
    // A null root gives null without a log line.
    if (w == nullptr && root != nullptr) {
        Log("Widget path \"%s\": not a widget", path.c_str());
    }
    return w;
}

bool TapWidget(Node* root, const std::string& path, int touchId) {
    Widget* w = ShownWidget(root, path);
    return w != nullptr && TapWidget(w, touchId);
}

bool TapWidget(Widget* widget, int touchId) {
    // Checked here too because this overload can be called directly; it logs nothing itself.
    if (widget == nullptr || !widget->isShownInTree()) {
        return false;
    }
    InputDispatcher::Instance().tap(CentreOf(widget), touchId);
    return true;
}

bool DragWidget(Node* root, const std::string& path, const Vec2& delta, int moves, int touchId) {
    Widget* w = ShownWidget(root, path);
    if (w == nullptr) {
        return false;
    }
    Vec2 from = CentreOf(w);
    InputDispatcher::Instance().swipe(from, from + delta, moves, touchId);
    return true;
}

bool DragList(Node* root, const std::string& path, float distance, int moves, int touchId) {
    ScrollView* view = dynamic_cast<ScrollView*>(ShownWidget(root, path));
    if (view == nullptr) {
        Log("Widget path \"%s\": no shown scroll or list view", path.c_str());
        return false;
    }
    // With distance 100 a vertical view gets a finger movement of (0, 100), any other (-100, 0). A
    // negative distance scrolls back.
    Vec2 delta = view->isVertical() ? Vec2(0, distance) : Vec2(-distance, 0);
    return DragWidget(root, path, delta, moves, touchId);
}

void PressBackKey() {
    InputDispatcher::Instance().backKey();
}

}  // namespace eng
