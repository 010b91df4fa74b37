/*
 * Checks the process-wide settings of Config: the server address, which game states read through
 * instead of copying, and the request hash salt, taken from an environment variable on first use
 * or from an explicit setter. The fixture clears the variable and the settings around each test,
 * because both would carry over to the next one.
 */
#include "core/config.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "core/game_data.h"
#include "engine/log.h"

namespace {

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv(Config::kSaltVariable);
        Config::Reset();
    }
    void TearDown() override {
        ::unsetenv(Config::kSaltVariable);
        Config::Reset();
    }
};

TEST_F(ConfigTest, ServerAddressIsOneSettingThatTheGameStateFollows) {
    EXPECT_EQ(Config::ServerAddress(), Config::kDefaultServerAddress);
    GameData before;
    Config::SetServerAddress("http://127.0.0.1:18080/");
    // This state was built before the change, so the getter has to look the setting up at each
    // call.
    EXPECT_EQ(before.getServerAddress(), "http://127.0.0.1:18080/");
    GameData after;
    EXPECT_EQ(after.getServerAddress(), "http://127.0.0.1:18080/");
    after.SetServerAddress("http://127.0.0.1:18081/");
    EXPECT_EQ(Config::ServerAddress(), "http://127.0.0.1:18081/");
    Config::Reset();
    EXPECT_EQ(before.getServerAddress(), Config::kDefaultServerAddress);
}

TEST_F(ConfigTest, SaltComesFromTheEnvironmentOnFirstUse) {
    ::setenv(Config::kSaltVariable, "abcdefgh", 1);
    EXPECT_EQ(Config::RequestHashSalt(), "abcdefgh");
    // Read once: a later change of the environment does not count.
    ::setenv(Config::kSaltVariable, "zzzzzzzz", 1);
    EXPECT_EQ(Config::RequestHashSalt(), "abcdefgh");
    // An explicit setting wins.
    EXPECT_TRUE(Config::SetRequestHashSalt("qwertyui"));
    EXPECT_EQ(Config::RequestHashSalt(), "qwertyui");
}

TEST_F(ConfigTest, NoSaltWithoutConfiguration) {
    EXPECT_FALSE(Config::HasRequestHashSalt());
    EXPECT_EQ(Config::RequestHashSalt(), "");
}

TEST_F(ConfigTest, MalformedSaltIsRefusedWithoutShowingIt) {
    // Seven letters, nine, a capital, a digit, a space and nothing; the salts accepted above are
    // eight lowercase letters.
    const char* bad[] = {"abcdefg", "abcdefghi", "abcdEfgh", "abcd1fgh", "abcd efg", ""};
    for (const char* salt : bad) {
        SCOPED_TRACE(salt);
        eng::LogCapture log;
        EXPECT_FALSE(Config::SetRequestHashSalt(salt));
        EXPECT_FALSE(Config::HasRequestHashSalt());
        for (const std::string& line : log.lines()) {
            // Searching for an empty text succeeds at position 0 of any line.
            if (*salt != '\0') {
                EXPECT_EQ(line.find(salt), std::string::npos) << line;
            }
        }
    }
    // Makes the next lookup read the environment again.
    Config::Reset();
    ::setenv(Config::kSaltVariable, "SECRET99", 1);
    eng::LogCapture log;
    EXPECT_FALSE(Config::HasRequestHashSalt());
    EXPECT_FALSE(log.Contains("SECRET99"));
}

}  // namespace
