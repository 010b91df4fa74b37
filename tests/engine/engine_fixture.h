#pragma once
// Shared set-up for the engine tests: a fresh engine per test, and nodes that
// record their hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace engtest {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { eng::Director::Instance().reset(); }
    void TearDown() override { eng::Director::Instance().reset(); }

    eng::Director& director() { return eng::Director::Instance(); }

    // Hook records; a member so that nodes destroyed by TearDown's reset can
    // still write to it.
    std::vector<std::string> log;

    // Runs a fresh scene as the first scene and returns it.
    eng::Scene* runScene() {
        eng::Scene* scene = eng::Scene::create();
        director().runWithScene(scene);
        return scene;
    }
};

// Appends "<hook>:<name>" to a shared log, and "dtor:<name>" when destroyed.
template <class Base>
class Recording : public Base {
public:
    Recording(std::vector<std::string>* log, std::string label) : log_(log), label_(label) {}
    ~Recording() override { log_->push_back("dtor:" + label_); }

    static Recording* make(std::vector<std::string>* log, const std::string& label) {
        return eng::CreateNode<Recording>(log, label);
    }

    void onEnter() override {
        Base::onEnter();
        log_->push_back("enter:" + label_);
    }
    void onExit() override {
        log_->push_back("exit:" + label_);
        Base::onExit();
    }
    void onTransitionFinished() override {
        Base::onTransitionFinished();
        log_->push_back("finished:" + label_);
    }

private:
    std::vector<std::string>* log_;
    std::string label_;
};

using RecordingNode = Recording<eng::Node>;
using RecordingScene = Recording<eng::Scene>;

}  // namespace engtest
