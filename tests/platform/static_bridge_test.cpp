/*
 * Checks that plat::CallStaticMethod hands a call to the layer set by plat::SetPlatformLayer, and
 * answers not found when none is set. A test puts an EchoLayer on its stack, installs its address,
 * makes a call, then compares what the layer recorded and what came back. The installed pointer
 * outlives a single test, so the fixture clears it before and after each one. The Arg factories
 * are checked on their own, without a layer.
 */
#include "platform/static_bridge.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using plat::Arg;
using plat::CallResult;
using plat::ResultType;

// Remembers what reached it and answers with a fixed result.
class EchoLayer : public plat::PlatformLayer {
public:
    // Copies the arguments instead of keeping a reference, because the tests pass a braced list
    // that is gone once the call statement ends. A second call overwrites the last_ fields; only
    // the counter adds up.
    CallResult CallStatic(const std::string& className, const std::string& method,
                          const std::vector<Arg>& args, ResultType result) override {
        ++calls;
        last_class = className;
        last_method = method;
        last_args = args;
        last_result = result;
        return answer;
    }

    int calls = 0;
    std::string last_class;
    std::string last_method;
    std::vector<Arg> last_args;
    ResultType last_result = ResultType::None;
    CallResult answer;
};

class StaticBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { plat::SetPlatformLayer(nullptr); }
    // The test body's local layer is already destroyed when this runs, so the pointer must be
    // dropped here before a later test can call through it.
    void TearDown() override { plat::SetPlatformLayer(nullptr); }
};

TEST_F(StaticBridgeTest, WithNoLayerEveryCallIsNotFound) {
    ASSERT_EQ(plat::GetPlatformLayer(), nullptr);
    CallResult text =
        plat::CallStaticMethod(plat::kActivityClass, "GetDeviceID", {}, ResultType::Text);
    EXPECT_FALSE(text.found);
    EXPECT_EQ(text.text, "");
    CallResult flag =
        plat::CallStaticMethod(plat::kActivityClass, "isGPGSupported", {}, ResultType::Flag);
    EXPECT_FALSE(flag.found);
    EXPECT_FALSE(flag.flag);
    EXPECT_FALSE(
        plat::CallStaticMethod(plat::kActivityClass, "ShowToastMessage", {Arg::Text("hello\n")})
            .found);
}

TEST_F(StaticBridgeTest, ForwardsEverythingToTheInstalledLayerAndReturnsItsAnswer) {
    EchoLayer layer;
    layer.answer.found = true;
    layer.answer.text = "abc";
    layer.answer.i = 7;
    plat::SetPlatformLayer(&layer);
    EXPECT_EQ(plat::GetPlatformLayer(), &layer);

    CallResult result = plat::CallStaticMethod(
        plat::kActivityClass, "SetLocalPush",
        {Arg::Int(100), Arg::Text("full"), Arg::Int(3600), Arg::Flag(true)}, ResultType::Int);
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.text, "abc");
    EXPECT_EQ(result.i, 7);

    ASSERT_EQ(layer.calls, 1);
    EXPECT_EQ(layer.last_class, plat::kActivityClass);
    EXPECT_EQ(layer.last_method, "SetLocalPush");
    EXPECT_EQ(layer.last_result, ResultType::Int);
    // ASSERT rather than EXPECT: the lines below index up to element 3, which a shorter list would
    // not have.
    ASSERT_EQ(layer.last_args.size(), 4u);
    EXPECT_EQ(layer.last_args[0].type, Arg::Type::Int);
    EXPECT_EQ(layer.last_args[0].i, 100);
    EXPECT_EQ(layer.last_args[1].type, Arg::Type::Text);
    EXPECT_EQ(layer.last_args[1].text, "full");
    EXPECT_EQ(layer.last_args[2].i, 3600);
    EXPECT_EQ(layer.last_args[3].type, Arg::Type::Flag);
    EXPECT_TRUE(layer.last_args[3].flag);

    // Removing the layer brings back the not-found answer.
    plat::SetPlatformLayer(nullptr);
    EXPECT_FALSE(plat::CallStaticMethod(plat::kActivityClass, "Exit").found);
    // Still 1, so the call made after the removal did not reach the old layer.
    EXPECT_EQ(layer.calls, 1);
}

TEST_F(StaticBridgeTest, DefaultsAreNoArgumentsAndNoResult) {
    EchoLayer layer;
    plat::SetPlatformLayer(&layer);
    plat::CallStaticMethod(plat::kActivityClass, "Exit");
    EXPECT_TRUE(layer.last_args.empty());
    EXPECT_EQ(layer.last_result, ResultType::None);
}

TEST(StaticBridgeArg, FactoriesSetTheTypeAndOnlyTheirValue) {
    Arg text = Arg::Text("x");
    EXPECT_EQ(text.type, Arg::Type::Text);
    EXPECT_EQ(text.text, "x");
    Arg number = Arg::Int(-5);
    EXPECT_EQ(number.type, Arg::Type::Int);
    EXPECT_EQ(number.i, -5);
    EXPECT_TRUE(number.text.empty());
    Arg flag = Arg::Flag(true);
    EXPECT_EQ(flag.type, Arg::Type::Flag);
    EXPECT_TRUE(flag.flag);
    EXPECT_EQ(flag.i, 0);
}

}  // namespace
