#pragma once
// Set-up for the widget and layout tests: a running scene, the sample
// layouts of tests/fixtures/engine/ui as the resource root, and a recorder of
// widget events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/file_utils.h"
#include "engine/layout_loader.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "engine/widget.h"
#include "engine/widgets.h"
#include "engine_fixture.h"

namespace engtest {

inline const char* EventName(eng::TouchEventType t) {
    switch (t) {
        case eng::TouchEventType::kBegan:
            return "began";
        case eng::TouchEventType::kMoved:
            return "moved";
        case eng::TouchEventType::kEnded:
            return "ended";
        case eng::TouchEventType::kCancelled:
            return "cancelled";
    }
    return "?";
}

class WidgetTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        eng::FileUtils::Instance().SetResourceRoot(std::string(BW_SOURCE_DIR) +
                                                   "/tests/fixtures/engine/ui");
        scene = runScene();
    }
    void TearDown() override {
        eng::Widget::setFrameLookup(nullptr);
        EngineTest::TearDown();
        eng::FileUtils::Instance().SetResourceRoot("");
    }

    // "<name>:<event>" for every touch event of the widget.
    void record(eng::Widget* w) {
        w->addTouchEventListener([this](eng::Widget* sender, eng::TouchEventType type) {
            events.push_back(sender->getName() + ":" + EventName(type));
        });
    }

    // A touch-enabled button of the given size, centred on `centre`.
    eng::Button* button(const std::string& name, const eng::Vec2& centre,
                        const eng::Size& size = eng::Size(100, 100)) {
        eng::Button* b = eng::Button::create();
        b->setName(name);
        b->setContentSize(size);
        b->setPosition(centre);
        record(b);
        return b;
    }

    // A loaded sample layout added to the scene.
    eng::Widget* loadSample(const std::string& name) {
        eng::Widget* root = eng::LayoutLoader::load("UI/" + name + ".ExportJson");
        if (root != nullptr) {
            scene->addChild(root);
        }
        return root;
    }

    eng::Scene* scene = nullptr;
    std::vector<std::string> events;
};

}  // namespace engtest
