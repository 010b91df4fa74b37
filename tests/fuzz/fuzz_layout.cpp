// Feeds bytes to the layout loader. A tree that loads is also dumped, cloned,
// added to a running scene and has every animation played for a few frames,
// so the parsed values reach the widgets, lists and keyframe code.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/director.h"
#include "engine/layout_animation.h"
#include "engine/layout_loader.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/widget.h"
#include "engine/widget_test_aids.h"

namespace {

eng::Scene* SharedScene() {
    static eng::Scene* scene = [] {
        // Reports are expected for most inputs; keep them off stderr.
        eng::SetLogSink([](const std::string&) {});
        eng::Director& director = eng::Director::Instance();
        director.setPacing(eng::Director::Pacing::kAsFastAsPossible);
        eng::Scene* s = eng::Scene::create();
        director.runWithScene(s);
        return s;
    }();
    return scene;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Scene* scene = SharedScene();
    eng::Widget* root =
        eng::LayoutLoader::loadFromMemory(reinterpret_cast<const char*>(data), size, "fuzz");
    if (root != nullptr) {
        eng::DumpWidgetTree(root);
        eng::Widget* copy = root->clone();
        scene->addChild(root);
        scene->addChild(copy);
        if (root->getLayoutAnimations()) {
            for (const eng::LayoutAnimation& a : root->getLayoutAnimations()->animations) {
                eng::LayoutAnimator::play(root, a.name);
                eng::LayoutAnimator::play(copy, a.name, nullptr,
                                          eng::LayoutAnimator::Loop::kForever);
            }
        }
        eng::Director::Instance().stepFrames(3);
        root->removeFromParent();
        copy->removeFromParent();
    }
    eng::ReleasePool::Instance().drain();
    return 0;
}
