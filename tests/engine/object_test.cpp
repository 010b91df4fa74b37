/*
 * Pins down reference counting. An object starts with one reference, and the release() that takes
 * the last one runs the destructor; autoreleasing hands that first reference to the pool, which
 * lets go of it when drained, either directly or at the end of a stepped frame. Counted and
 * Chained add to a counter owned by the test, which makes the moment of destruction visible.
 */
#include <gtest/gtest.h>

#include "engine/object.h"
#include "engine_fixture.h"

namespace {

using engtest::EngineTest;

class Counted : public eng::Object {
public:
    explicit Counted(int* destroyed) : destroyed_(destroyed) {}
    ~Counted() override { ++*destroyed_; }

private:
    // Written to by the destructor, so the counter must outlive the object.
    int* destroyed_;
};

// Autoreleases another object from its destructor, as node trees do.
class Chained : public eng::Object {
public:
    Chained(int* destroyed, eng::Object* next) : destroyed_(destroyed), next_(next) {}
    ~Chained() override {
        ++*destroyed_;
        next_->autorelease();
    }

private:
    int* destroyed_;
    eng::Object* next_;
};

TEST_F(EngineTest, ReleaseOfTheLastReferenceDestroys) {
    int destroyed = 0;
    Counted* obj = new Counted(&destroyed);
    EXPECT_EQ(1u, obj->getReferenceCount());
    obj->retain();
    EXPECT_EQ(2u, obj->getReferenceCount());
    obj->release();
    EXPECT_EQ(0, destroyed);
    obj->release();
    EXPECT_EQ(1, destroyed);
}

TEST_F(EngineTest, AutoreleasedObjectLivesUntilTheFrameEnds) {
    int destroyed = 0;
    eng::Autorelease(new Counted(&destroyed));
    EXPECT_EQ(0, destroyed);
    ASSERT_TRUE(director().stepFrame());
    EXPECT_EQ(1, destroyed);
}

TEST_F(EngineTest, RetainedAutoreleasedObjectSurvivesTheDrain) {
    int destroyed = 0;
    Counted* obj = eng::Autorelease(new Counted(&destroyed));
    obj->retain();
    director().stepFrame();
    EXPECT_EQ(0, destroyed);
    // Two references before the frame, the pool's and the retained one. The drain takes one, and
    // the release() below the other.
    EXPECT_EQ(1u, obj->getReferenceCount());
    obj->release();
    EXPECT_EQ(1, destroyed);
}

TEST_F(EngineTest, DrainReleasesWhatDestructorsAutorelease) {
    int destroyed = 0;
    Counted* last = new Counted(&destroyed);
    eng::Autorelease(new Chained(&destroyed, last));
    // Destroying the first object puts the second into the pool in the middle of the drain. A
    // drain that handled just what was there at its start would leave a count of 1 and one object
    // waiting.
    eng::ReleasePool::Instance().drain();
    EXPECT_EQ(2, destroyed);
    EXPECT_EQ(0u, eng::ReleasePool::Instance().size());
}

TEST_F(EngineTest, UnaddedNodeFromCreateIsFreedAtFrameEnd) {
    engtest::RecordingNode::make(&log, "n");
    runScene();
    director().stepFrame();
    // A node that never had a parent logs its destruction but no enter or exit.
    EXPECT_EQ(std::vector<std::string>{"dtor:n"}, log);
}

}  // namespace
