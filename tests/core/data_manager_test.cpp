/*
 * Checks the life of the DataManager singleton and its starting values. getInstance builds the
 * object on the first call and returns the same one until it is destroyed, by delete or by release
 * of the last reference; the static pointer then returns to null, so the next call builds a fresh
 * object.
 */
#include "core/data_manager.h"

#include <gtest/gtest.h>

namespace {

TEST(DataManager, SingletonStartsStoppedWithItsInitialValues) {
    // Holds only while no earlier test in the same process leaves an instance behind.
    ASSERT_EQ(DataManager::dataManager, nullptr);
    DataManager* dm = DataManager::getInstance();
    EXPECT_EQ(DataManager::getInstance(), dm);
    EXPECT_EQ(DataManager::dataManager, dm);

    EXPECT_EQ(dm->fileCount, 1);
    EXPECT_EQ(dm->doneCount, 0);
    EXPECT_TRUE(dm->client.empty());
    EXPECT_EQ(dm->localClientVersion, "2.01");
    EXPECT_TRUE(dm->DB.empty());
    EXPECT_TRUE(dm->localDBVersion.empty());
    EXPECT_EQ(dm->resource, 0);
    EXPECT_EQ(dm->localResourceVersion, 0);
    EXPECT_EQ(dm->state, DataManager::State::Stopped);
    EXPECT_TRUE(dm->fileNames.empty());
    EXPECT_TRUE(dm->fileChecksums.empty());
    EXPECT_FALSE(dm->resultCallback);
    EXPECT_TRUE(dm->share_checksum.empty());
    EXPECT_FALSE(dm->stepCallback);
    EXPECT_FALSE(dm->needClientUpdate);
    EXPECT_FALSE(dm->needShareData);
    EXPECT_FALSE(dm->needResources);

    // An engine node that no scene holds: only the singleton's reference.
    eng::Node* node = dm;
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_FALSE(node->isRunning());
    EXPECT_EQ(node->getReferenceCount(), 1u);

    delete DataManager::dataManager;
    EXPECT_EQ(DataManager::dataManager, nullptr);
    DataManager* again = DataManager::getInstance();
    EXPECT_EQ(again->state, DataManager::State::Stopped);
    // The new object starts with one reference, so a single release destroys it.
    again->release();  // the last reference also clears the pointer
    EXPECT_EQ(DataManager::dataManager, nullptr);
}

}  // namespace
