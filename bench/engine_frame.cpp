// One engine frame over a busy scene: 2,000 nodes, 500 running actions and
// 100 scheduled updates. The frame budget is 33,333 microseconds.
#include <benchmark/benchmark.h>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace {

// Its update only adds up the time, so what is measured is mostly the cost of scheduling and
// calling it.
class Ticker : public eng::Node {
public:
    static Ticker* create() { return eng::CreateNode<Ticker>(); }
    void update(float dt) override { elapsed += dt; }
    float elapsed = 0.0f;
};

// Wraps one of three action trees in RepeatForever, so none of them finishes and the number of
// running actions holds through the measure. The first moves 10 to the right and back, so nodes do
// not drift away.
eng::Action* Looping(int kind) {
    using namespace eng;
    switch (kind % 3) {
        case 0:
            return RepeatForever::create(Sequence::create(
                {MoveBy::create(1.0f, Vec2(10, 0)), MoveBy::create(1.0f, Vec2(-10, 0))}));
        case 1:
            return RepeatForever::create(
                Sequence::create({EaseBackOut::create(ScaleTo::create(0.5f, 1.2f)),
                                  EaseQuarticIn::create(ScaleTo::create(0.5f, 1.0f))}));
        default:
            return RepeatForever::create(Spawn::create(
                {BezierBy::create(0.8f, BezierPath{Vec2(0, 35), Vec2(20, 35), Vec2(0, 0)}),
                 Sequence::create({Delay::create(0.3f), Show::create()})}));
    }
}

void BM_EngineFrame(benchmark::State& state) {
    eng::Director& director = eng::Director::Instance();
    director.reset();
    eng::Scene* scene = eng::Scene::create();
    director.runWithScene(scene);

    // 1 scene + 20 layers + 1,979 leaves = 2,000 nodes.
    const int kLayers = 20;
    // Dealt out in turn over 20 layers, these give 19 layers 99 leaves and the last one 98.
    const int kLeaves = 1979;
    std::vector<eng::Node*> layers;
    for (int i = 0; i < kLayers; ++i) {
        eng::Node* layer = eng::Layer::create();
        scene->addChild(layer, i);
        layers.push_back(layer);
    }
    int actions = 0;
    int updates = 0;
    for (int i = 0; i < kLeaves; ++i) {
        eng::Node* leaf;
        // Tickers fall on each 19th leaf, the hundredth at i = 1881, just within the 1,979 leaves.
        if (updates < 100 && i % 19 == 0) {
            leaf = Ticker::create();
            leaf->scheduleUpdate();
            ++updates;
        } else {
            leaf = eng::Node::create();
        }
        leaf->setPosition(static_cast<float>(i % 1280), static_cast<float>(i % 720));
        // Seven z-orders are mixed among the siblings, so they are not added in drawing order.
        leaf->setLocalZOrder(i % 7);
        layers[static_cast<size_t>(i % kLayers)]->addChild(leaf);
        // Each third leaf gets an action until i = 1497 brings the 500th. The running count picks
        // the kind, which spreads the three evenly: 167, 167 and 166.
        if (actions < 500 && i % 3 == 0) {
            leaf->runAction(Looping(actions));
            ++actions;
        }
    }
    director.stepFrame();  // settle: pool drained, actions started
    // Guards the loops above: with fewer leaves or wider gaps the counts would fall short, and the
    // timing would describe a lighter scene.
    if (actions != 500 || updates != 100) {
        state.SkipWithError("the tree is not the one described");
        return;
    }
    for (auto _ : state) {
        director.stepFrame();
    }
    state.counters["actions"] = actions;
    state.counters["updates"] = updates;
    // The director is shared by the whole process, so the scene is dropped before another run
    // begins.
    director.reset();
}

BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
