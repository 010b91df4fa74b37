/*
 * Scenes and layers take the director's design size as their content size when init() runs, so the
 * size is the one in force at that moment.
 */
#include "engine/scene.h"

#include "engine/director.h"

namespace eng {

Scene* Scene::create() {
    return CreateNode<Scene>();
}

bool Scene::init() {
    setContentSize(Director::Instance().getDesignSize());
    return true;
}

Layer* Layer::create() {
    return CreateNode<Layer>();
}

bool Layer::init() {
    setContentSize(Director::Instance().getDesignSize());
    return true;
}

ColorLayer* ColorLayer::create(const Color4B& color) {
    // Built by hand because CreateNode() would run init(), which takes no colour.
    ColorLayer* layer = new ColorLayer();
    if (!layer->initWithColor(color)) {
        layer->release();
        return nullptr;
    }
    return Autorelease(layer);
}

bool ColorLayer::initWithColor(const Color4B& color) {
    if (!Layer::init()) {
        return false;
    }
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    return true;
}

}  // namespace eng
