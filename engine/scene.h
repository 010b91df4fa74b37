#pragma once
// Scenes and layers are nodes that span the design resolution. A scene is the
// root of a tree the director runs; a colour layer is a full-screen layer
// with a colour and an opacity.
#include "engine/node.h"

namespace eng {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
};

class ColorLayer : public Layer {
public:
    // The colour's alpha becomes the layer's opacity.
    static ColorLayer* create(const Color4B& color);
    bool initWithColor(const Color4B& color);
};

}  // namespace eng
