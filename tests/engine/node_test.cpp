/*
 * Exercises the node tree: child order and lookup, the ways of removing a child, reference counts,
 * coordinate conversion, and what entering or leaving a running scene does to hooks, actions and
 * schedules. The tests build small trees and read the result back from the nodes, or from the
 * fixture's log, where RecordingNode writes its enter, exit and destructor entries in the order
 * they happen. A node from create() starts with one reference that belongs to the release pool and
 * goes at the next drain or frame end. A test that needs an unparented node beyond that point
 * therefore retains it first and releases it at the end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/actions.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine_fixture.h"

namespace {

using eng::Node;
using eng::Rect;
using eng::Size;
using eng::Vec2;
using engtest::EngineTest;
using engtest::RecordingNode;

std::vector<std::string> Names(Node* parent) {
    std::vector<std::string> names;
    for (Node* child : parent->getChildren()) {
        names.push_back(child->getName());
    }
    return names;
}

Node* Named(const std::string& name) {
    Node* n = Node::create();
    n->setName(name);
    return n;
}

TEST_F(EngineTest, ChildrenAreInZOrderThenInsertionOrder) {
    Node* parent = Node::create();
    parent->addChild(Named("a"), 2);
    parent->addChild(Named("b"), -1);
    parent->addChild(Named("c"), 2);
    parent->addChild(Named("d"));
    parent->addChild(Named("e"), -1);
    // The two at -1 come first, then d at the default 0, then the two at 2. Within each pair the
    // one added first leads, although the calls mixed the z-orders.
    EXPECT_EQ((std::vector<std::string>{"b", "e", "d", "a", "c"}), Names(parent));

    parent->getChildByName("d")->setLocalZOrder(5);
    parent->sortAllChildren();
    EXPECT_EQ((std::vector<std::string>{"b", "e", "a", "c", "d"}), Names(parent));
    // A changed z-order keeps the node's place among equals.
    parent->getChildByName("a")->setLocalZOrder(-1);
    // There is no sortAllChildren() this time, so reading the children must already give the new
    // order. a was added before b and e, so it leads the three nodes now at -1, and d stays last
    // at 5.
    EXPECT_EQ((std::vector<std::string>{"a", "b", "e", "c", "d"}), Names(parent));
}

TEST_F(EngineTest, LookupByTagAndNameSeesDirectChildrenOnly) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child, 0, 1001);
    child->addChild(grandchild, 0, 1002);
    grandchild->setName("deep");
    EXPECT_EQ(child, parent->getChildByTag(1001));
    // Tag 1002 and the name "deep" both belong to the grandchild. The parent does not find it by
    // either, while its own parent, child, does.
    EXPECT_EQ(nullptr, parent->getChildByTag(1002));
    EXPECT_EQ(nullptr, parent->getChildByName("deep"));
    EXPECT_EQ(grandchild, child->getChildByName("deep"));
    EXPECT_EQ(parent, child->getParent());

    // The third argument may also be a name instead of a number tag. Spaces and parentheses in it
    // are matched as they stand.
    parent->addChild(Named("Pnl_Main (copy)"), 3, "Pnl_Main (copy)");
    ASSERT_NE(nullptr, parent->getChildByName("Pnl_Main (copy)"));
    EXPECT_EQ(3, parent->getChildByName("Pnl_Main (copy)")->getLocalZOrder());
}

TEST_F(EngineTest, RemovalForms) {
    Node* parent = Node::create();
    // Keeps the parent alive through the drain below, which drops the pool's reference to it.
    parent->retain();
    parent->addChild(RecordingNode::make(&log, "a"), 0, 1);
    parent->addChild(RecordingNode::make(&log, "b"), 0, 2);
    parent->addChild(RecordingNode::make(&log, "c"), 0, 3);
    parent->addChild(RecordingNode::make(&log, "d"), 0, 4);
    // After this the parent's references are the last ones on the four children, so each removal
    // below destroys its child at once and the log shows when.
    eng::ReleasePool::Instance().drain();
    EXPECT_TRUE(log.empty());

    parent->removeChildByTag(2);
    EXPECT_EQ(std::vector<std::string>{"dtor:b"}, log);
    // The child loses its last reference through its own call, so a pointer to it would be
    // dangling afterwards.
    parent->getChildByTag(1)->removeFromParent();
    parent->removeChild(parent->getChildByTag(3));
    EXPECT_EQ(1u, parent->getChildrenCount());
    parent->removeAllChildren();
    EXPECT_EQ(0u, parent->getChildrenCount());
    EXPECT_EQ((std::vector<std::string>{"dtor:b", "dtor:a", "dtor:c", "dtor:d"}), log);
    parent->release();
}

TEST_F(EngineTest, AddChildRefusesASecondParentAndCycles) {
    eng::LogCapture capture;
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    a->addChild(b);
    b->addChild(c);
    // Would close the loop a, b, c, a. It is refused and a stays without a parent.
    c->addChild(a);
    EXPECT_EQ(nullptr, a->getParent());
    // c already belongs to b. Adding it elsewhere is refused rather than moving it, so a still has
    // b as its single child.
    a->addChild(c);
    EXPECT_EQ(b, c->getParent());
    EXPECT_EQ(1u, a->getChildrenCount());
    a->addChild(nullptr);
    // One line for each refused call: the cycle, the second parent and the null child.
    EXPECT_EQ(3u, capture.lines().size());
}

TEST_F(EngineTest, UserObjectIsRetainedWhileSet) {
    Node* holder = Node::create();
    Node* payload = Node::create();
    holder->retain();
    holder->setUserObject(payload);
    // One reference is the pool's, the other the holder's. Setting null below gives the second one
    // back.
    EXPECT_EQ(2u, payload->getReferenceCount());
    holder->setUserObject(nullptr);
    EXPECT_EQ(1u, payload->getReferenceCount());
    holder->setUserObject(payload);
    director().stepFrame();  // the pool's reference goes
    // With the pool's references gone, the holder lives by the retain() above and the payload by
    // the holder alone.
    EXPECT_EQ(payload, holder->getUserObject());
    EXPECT_EQ(1u, payload->getReferenceCount());
    holder->release();  // frees both under the sanitizer's eye
}

void ExpectNear(const Vec2& expected, const Vec2& actual) {
    EXPECT_NEAR(expected.x, actual.x, 1e-3) << "x";
    EXPECT_NEAR(expected.y, actual.y, 1e-3) << "y";
}

TEST_F(EngineTest, BoundingBoxFollowsAnchorScaleAndMirroring) {
    Node* n = Node::create();
    n->setContentSize(Size(100, 50));
    n->setPosition(200, 300);
    EXPECT_EQ(Rect(200, 300, 100, 50), n->getBoundingBox());
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The position marks the anchor, so the box starts half a size before it: 200 - 50 = 150 and
    // 300 - 25 = 275.
    EXPECT_EQ(Rect(150, 275, 100, 50), n->getBoundingBox());
    n->setScale(2.0f);
    // Scaling also works around the anchor. The box is now 200 x 100 and starts at 200 - 100 = 100
    // and 300 - 50 = 250.
    EXPECT_EQ(Rect(100, 250, 200, 100), n->getBoundingBox());
    // A negative X scale mirrors around the anchor: same box, flipped content.
    n->setScaleX(-2.0f);
    EXPECT_EQ(Rect(100, 250, 200, 100), n->getBoundingBox());
    // The local origin lies 50 left of the anchor. Times -2 that is 100 to the right, so x is 200
    // + 100 = 300; y is 300 - 25 * 2 = 250.
    ExpectNear(Vec2(300, 250), n->convertToWorldSpace(Vec2(0, 0)));
    n->setAnchorPoint(Vec2(0, 0));
    // With the anchor on the content's left edge, the mirrored content reaches from 200 back to 0.
    EXPECT_EQ(Rect(0, 300, 200, 100), n->getBoundingBox());
}

TEST_F(EngineTest, WorldSpaceConversionsRoundTrip) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setPosition(100, 100);
    parent->setScale(2.0f);
    child->setContentSize(Size(40, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 10);

    // child origin = its position minus half its size, in parent units x2.
    ExpectNear(Vec2(100 + 2 * (10 - 20), 100 + 2 * (10 - 10)), child->convertToWorldSpace(Vec2()));
    // The AR form measures from the anchor instead of the corner, so zero maps to the child's own
    // position: 100 + 2 * 10 = 120.
    ExpectNear(Vec2(120, 120), child->convertToWorldSpaceAR(Vec2()));
    ExpectNear(Vec2(5, 7), child->convertToNodeSpace(child->convertToWorldSpace(Vec2(5, 7))));
    ExpectNear(Vec2(-3, 4), child->convertToNodeSpaceAR(child->convertToWorldSpaceAR(Vec2(-3, 4))));

    // A quarter turn clockwise maps the local x axis onto world -y.
    parent->setScale(1.0f);
    // Back to a parent that changes nothing, so the results below come from the child's rotation
    // alone.
    parent->setPosition(0, 0);
    child->setAnchorPoint(Vec2(0, 0));
    child->setPosition(0, 0);
    child->setRotation(90.0f);
    ExpectNear(Vec2(0, -10), child->convertToWorldSpace(Vec2(10, 0)));
    // The turned 40 x 20 content covers world x from 0 to 20 and y from -40 to 0. The first point
    // lies inside it and the second above it.
    EXPECT_TRUE(child->hitTest(Vec2(5, -5)));
    EXPECT_FALSE(child->hitTest(Vec2(5, 5)));
}

TEST_F(EngineTest, EnterAndExitHooksFollowTheRunningTree) {
    eng::Scene* scene = runScene();
    RecordingNode* parent = RecordingNode::make(&log, "parent");
    parent->addChild(RecordingNode::make(&log, "child"));
    EXPECT_TRUE(log.empty());  // not in a running tree yet

    scene->addChild(parent);
    // The child's entry comes before the parent's on the way in, the reverse of the way out below.
    EXPECT_EQ((std::vector<std::string>{"enter:child", "enter:parent"}), log);
    EXPECT_TRUE(parent->isRunning());
    log.clear();

    // Holds the parent across its removal, so that isRunning() can still be asked afterwards.
    parent->retain();
    parent->removeFromParentAndCleanup(false);
    // The recording hook logs before passing the exit down.
    EXPECT_EQ((std::vector<std::string>{"exit:parent", "exit:child"}), log);
    EXPECT_FALSE(parent->isRunning());
    parent->release();
}

TEST_F(EngineTest, RemovingWithCleanupStopsActionsAndSchedules) {
    eng::Scene* scene = runScene();
    Node* a = Node::create();
    Node* child = Node::create();
    a->addChild(child);
    scene->addChild(a);
    int updates = 0;
    a->schedule([&](float) { ++updates; }, 0.0f, "tick");
    child->runAction(eng::MoveBy::create(1.0f, Vec2(30, 0)));
    a->retain();

    // Without cleanup the action and the schedule stay attached while the node is out of the tree,
    // and go on when it is added again.
    a->removeFromParentAndCleanup(false);
    EXPECT_EQ(1u, child->getNumberOfRunningActions());
    scene->addChild(a);
    director().stepFrame();
    EXPECT_EQ(1, updates);
    // 30 units in one second is 1 unit in a frame of 1/30 s.
    EXPECT_FLOAT_EQ(1.0f, child->getPositionX());

    // Cleans up, and reaches below the removed node: the action that stops belongs to the child.
    // Adding the node again revives neither, so the counter and the x position stay at 1.
    a->removeFromParent();
    EXPECT_EQ(0u, child->getNumberOfRunningActions());
    EXPECT_FALSE(a->isScheduled("tick"));
    scene->addChild(a);
    director().stepFrame();
    EXPECT_EQ(1, updates);
    EXPECT_FLOAT_EQ(1.0f, child->getPositionX());
    a->release();
}

TEST_F(EngineTest, SceneAndLayersSpanTheDesignSize) {
    eng::Scene* scene = eng::Scene::create();
    eng::ColorLayer* shade = eng::ColorLayer::create(eng::Color4B(10, 20, 30, 128));
    EXPECT_EQ(Size(1280, 720), scene->getContentSize());
    EXPECT_EQ(Size(1280, 720), shade->getContentSize());
    // The four-part colour is split: the first three values become the node's colour and the
    // fourth its opacity.
    EXPECT_EQ(eng::Color3B(10, 20, 30), shade->getColor());
    EXPECT_EQ(128, shade->getOpacity());
    EXPECT_EQ(Vec2(0, 0), shade->getAnchorPoint());
}

}  // namespace
