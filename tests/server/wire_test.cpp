// Form decoding, the action table, the clock scale, path checks, fault
// settings and the command line.
#include "core/sha1.h"
#include "server/command_line.h"
#include "server_fixture.h"

namespace servertest {
namespace {

TEST(WireTest, FormValuesAreUrlDecoded) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A plus sign becomes a space. A percent sign that two hex digits do not follow is copied as
    // it stands, so "100%" and "%zz%4" come back unchanged instead of failing.
    const Case cases[] = {
        {"%7B%22uuid%22:%2212%22%7D", "{\"uuid\":\"12\"}"},
        {"a+b%20c", "a b c"},
        {"%e4%b8%80", "\xe4\xb8\x80"},
        {"100%", "100%"},
        {"%zz%4", "%zz%4"},
        {"", ""},
    };
    // The results are compared as bytes, which is why the three-byte UTF-8 character is spelled
    // with hex escapes in the expected column.
    for (const Case& c : cases) {
        EXPECT_EQ(bwserver::UrlDecode(c.in), c.out) << c.in;
    }
    // A key without an equals sign still has to appear in the form, and data= has to give an empty
    // value. Reading a missing key through [] would also yield "", so flag is checked with
    // count().
    auto form = bwserver::ParseForm("index=1&data=&hash=AB&index=9&flag");
    EXPECT_EQ(form["index"], "1") << "the first occurrence wins";
    EXPECT_EQ(form["data"], "");
    EXPECT_EQ(form["hash"], "AB");
    EXPECT_EQ(form.count("flag"), 1u);
}

TEST(WireTest, ActionNamesNumbersAndTheHashedSet) {
    EXPECT_EQ(bwserver::ActionName(4), "Login");
    EXPECT_EQ(bwserver::ActionName(68), "Get_Ranker_Yesterday");
    // Gaps in the numbering give an empty name, which is how a caller can tell an unused number
    // from a real action.
    for (int unused : {2, 3, 5, 6, 27, 31, 41, 69}) {
        EXPECT_EQ(bwserver::ActionName(unused), "") << unused;
    }
    // ActionNumber takes either the name or its decimal text, so "Mine_Data_Update" and "36" both
    // give 36. The fault settings below rely on the same two spellings.
    EXPECT_EQ(bwserver::ActionNumber("Mine_Data_Update"), 36);
    EXPECT_EQ(bwserver::ActionNumber("36"), 36);
    EXPECT_EQ(bwserver::ActionNumber("login"), -1) << "exact names only";
    // The vector comparison depends on order as well as content, so AllActions has to be walked in
    // ascending number order for this to match.
    std::vector<int> hashed;
    for (const auto& entry : bwserver::AllActions()) {
        if (bwserver::IsHashedAction(entry.first)) {
            hashed.push_back(entry.first);
        }
    }
    EXPECT_EQ(hashed, (std::vector<int>{9, 10, 11, 12, 14, 19, 22, 23, 24, 33, 36, 47, 60}));
    // The hash is the SHA-1 hex of the body followed directly by the salt, with no separator
    // between them.
    EXPECT_EQ(bwserver::RequestHash("{}", "abcdefgh"), SHA1Hex("{}abcdefgh"));
}

TEST(WireTest, TheClockScaleAddsEightHoursToTheUtcHour) {
    // under the pinned TZ=UTC the local-time conversion is the identity
    EXPECT_EQ(bwserver::ClientScaleTime(kUtcNow), kUtcNow + 28800);
    // 17:30 UTC: the shifted hour is 25, normalised into the next day
    long long evening = 1772386200LL;  // 2026-03-01 17:30 UTC
    // 28800 is 8 * 3600 seconds, so 17:30 on 1 March reads as 01:30 on 2 March.
    EXPECT_EQ(bwserver::ClientScaleTime(evening), evening + 28800);
    // The quest day does not turn at midnight. From 01:30, three hours more is 04:30 and keeps the
    // key, while four hours more is 05:30 and changes it, so the boundary lies between those two
    // times.
    long long day = bwserver::QuestDayKey(bwserver::ClientScaleTime(evening));
    EXPECT_EQ(day, bwserver::QuestDayKey(bwserver::ClientScaleTime(evening) + 3 * 3600))
        << "04:30 on the game's clock still belongs to the quest day";
    EXPECT_NE(day, bwserver::QuestDayKey(bwserver::ClientScaleTime(evening) + 4 * 3600));
    EXPECT_NE(bwserver::RaidDayKey(bwserver::ClientScaleTime(evening)),
              bwserver::RaidDayKey(bwserver::ClientScaleTime(kUtcNow)))
        << "01:30 on the game's clock is the next raid day";
}

TEST(WireTest, RelativePathsAreCheckedSegmentBySegment) {
    struct Case {
        std::string path;
        bool safe;
    };
    // Absolute paths, backslashes, empty segments and segments that are exactly "." or ".." are
    // refused. Dots inside a longer segment are fine, as "..a/b.." shows.
    const Case cases[] = {
        {"ShareData.json", true},
        {"resources/2/img.zip", true},
        {"..", false},
        {"../x", false},
        {"a/../b", false},
        {"a/..", false},
        {"/etc/passwd", false},
        {"a\\b", false},
        {std::string("a\0b", 3), false},
        {"a//b", false},
        {"./a", false},
        {"", false},
        {"..a/b..", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bwserver::IsSafeRelativePath(c.path), c.safe) << c.path;
    }
}

TEST(WireTest, FaultSettingsFromText) {
    // The same Fault is passed to each call below, so every block of checks describes the text
    // parsed just before it.
    bwserver::Fault f;
    std::string error;
    ASSERT_TRUE(bwserver::FaultFromText("delay,ms=250,count=3,action=Login", &f, &error)) << error;
    EXPECT_EQ(f.kind, bwserver::FaultKind::Delay);
    EXPECT_EQ(f.delay_ms, 250);
    EXPECT_EQ(f.count, 3);
    EXPECT_EQ(f.action, 4);
    // The action can be given by number here, where the delay case above gives it by name and gets
    // 4 for Login.
    ASSERT_TRUE(bwserver::FaultFromText("result,code=16,action=1", &f, &error)) << error;
    EXPECT_EQ(f.result_code, 16);
    // A count of -1 is accepted and stored as it is, while a count of 0 is among the refused texts
    // below.
    ASSERT_TRUE(bwserver::FaultFromText("truncate,path=resources/1/a.zip,count=-1", &f, &error));
    EXPECT_EQ(f.count, -1);
    ASSERT_TRUE(bwserver::FaultFromText("wrong_checksum", &f, &error));
    EXPECT_EQ(f.action, 1);
    // The refused texts cover an empty text, an unknown kind or key, a delay without its ms, a
    // count that is zero or not a number, an action name outside the table, an action together
    // with a path, and truncate given an action.
    for (const char* bad :
         {"", "boom", "delay", "http500,count=0", "http500,count=x", "http500,action=Nope",
          "http500,color=red", "http500,action=Login,path=a", "truncate,action=Login"}) {
        EXPECT_FALSE(bwserver::FaultFromText(bad, &f, &error)) << bad;
    }
}

TEST(CommandLineTest, DefaultsSaltSourcesAndErrors) {
    bwserver::CommandLine cl;
    std::string error;
    // The third argument stands for the environment's salt, with nullptr for a variable that is
    // not set. The second is the program's directory, and the default folders are that text plus a
    // relative suffix, not normalised.
    ASSERT_TRUE(
        bwserver::ParseCommandLine({"--salt", "argsaltx"}, "/opt/bw/bin", nullptr, &cl, &error))
        << error;
    EXPECT_EQ(cl.options.port, 8765);
    EXPECT_EQ(cl.options.data_dir, "/opt/bw/bin/../server-data");
    EXPECT_EQ(cl.options.seed_dir, "/opt/bw/bin/../seed");
    EXPECT_EQ(cl.options.salt, "argsaltx");
    EXPECT_EQ(cl.options.host, "127.0.0.1");
    EXPECT_TRUE(cl.options.control);
    EXPECT_TRUE(cl.options.account_seeds.empty());
    EXPECT_FALSE(cl.options.pinned_clock.has_value());

    ASSERT_TRUE(bwserver::ParseCommandLine({}, "/b", "envsaltx", &cl, &error));
    EXPECT_EQ(cl.options.salt, "envsaltx");
    ASSERT_TRUE(bwserver::ParseCommandLine({"--salt", "argsaltx"}, "/b", "envsaltx", &cl, &error));
    EXPECT_EQ(cl.options.salt, "argsaltx") << "the command line wins";

    // No built-in salt: without both the server does not start, and says how.
    for (const char* env : {static_cast<const char*>(nullptr), ""}) {
        EXPECT_FALSE(bwserver::ParseCommandLine({"--port", "0"}, "/b", env, &cl, &error));
        EXPECT_NE(error.find("--salt"), std::string::npos) << error;
        EXPECT_NE(error.find("BW_REQUEST_HASH_SALT"), std::string::npos) << error;
    }

    // Port 0 is a valid value here, and --account-seed may be repeated, with its entries kept in
    // command line order.
    ASSERT_TRUE(bwserver::ParseCommandLine(
        {"--port", "0", "--data", "/d", "--seed", "/s", "--fault", "drop,count=2", "--no-control",
         "--account-seed", "veteran=/s/veteran_account.json", "--account-seed", "b=c=d.json",
         "--clock", "2026-06-01T02:00:00Z@1800000000"},
        "/b", "envsaltx", &cl, &error))
        << error;
    EXPECT_EQ(cl.options.port, 0);
    EXPECT_EQ(cl.options.data_dir, "/d");
    EXPECT_EQ(cl.options.seed_dir, "/s");
    // The size checks are ASSERTs because the lines after them index into the vectors; a failed
    // EXPECT would carry on and read past the end.
    ASSERT_EQ(cl.options.faults.size(), 1u);
    EXPECT_EQ(cl.options.faults[0].count, 2);
    EXPECT_FALSE(cl.options.control);
    ASSERT_EQ(cl.options.account_seeds.size(), 2u);
    EXPECT_EQ(cl.options.account_seeds[0].login_id, "veteran");
    EXPECT_EQ(cl.options.account_seeds[0].file, "/s/veteran_account.json");
    EXPECT_EQ(cl.options.account_seeds[1].login_id, "b");
    EXPECT_EQ(cl.options.account_seeds[1].file, "c=d.json") << "the first = splits";
    ASSERT_TRUE(cl.options.pinned_clock.has_value());
    EXPECT_EQ(cl.options.pinned_clock->instant, 1780279200LL);
    EXPECT_EQ(cl.options.pinned_clock->wall, 1800000000LL);

    ASSERT_TRUE(bwserver::ParseCommandLine({"--help"}, "/b", nullptr, &cl, &error))
        << "the help needs no salt";
    EXPECT_TRUE(cl.help);
    for (const char* part : {"--seed", "--account-seed ID=FILE", "--clock", "no built-in salt"}) {
        EXPECT_NE(bwserver::UsageText().find(part), std::string::npos) << part;
    }

    // Each entry is parsed with a valid environment salt, so a refusal comes from the arguments
    // and not from a missing salt. "short" fails on length and "UPPERCAS", which has eight
    // characters, on its letters. A bad --salt is not replaced by the good environment one.
    const std::vector<std::vector<std::string>> bad = {
        {"--port"},
        {"--port", "70000"},
        {"--port", "x"},
        {"--salt", "short"},
        {"--salt", "UPPERCAS"},
        {"--fault", "boom"},
        {"--verbose"},
        {"--account-seed", "nofile"},
        {"--account-seed", "=file.json"},
        {"--account-seed", "id="},
        {"--clock", "2026-06-01T02:00:00Z"},
        {"--clock", "tomorrow@5"},
    };
    for (const auto& args : bad) {
        EXPECT_FALSE(bwserver::ParseCommandLine(args, "/b", "envsaltx", &cl, &error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
    // The environment's salt is held to the same form as the option's.
    EXPECT_FALSE(bwserver::ParseCommandLine({}, "/b", "Bad-Salt", &cl, &error));
}

// The pinned clock's text and reading, shared with the desktop runner.
TEST(PinnedClockTextTest, APinnedClockReadsItsInstantAtItsWallTimeAndAdvancesWithIt) {
    struct Case {
        const char* text;
        long long instant;
        long long wall;
    };
    // The first row is 20605 days after 1970-01-01 plus two hours: 20605 * 86400 + 7200 =
    // 1780279200. The others cover zero on both sides, the last second of a leap day and a time
    // with minutes and seconds.
    const Case good[] = {
        {"2026-06-01T02:00:00Z@1766800000", 1780279200LL, 1766800000LL},
        {"1970-01-01T00:00:00Z@0", 0, 0},
        {"2028-02-29T23:59:59Z@42", 1835481599LL, 42},
        {"2026-12-31T12:30:15Z@1", 1798720215LL, 1},
    };
    for (const Case& c : good) {
        bwserver::PinnedClock clock;
        std::string error;
        ASSERT_TRUE(bwserver::ParsePinnedClock(c.text, &clock, &error)) << c.text << ": " << error;
        EXPECT_EQ(clock.instant, c.instant) << c.text;
        EXPECT_EQ(clock.wall, c.wall) << c.text;
    }
    bwserver::PinnedClock clock{1780279200LL, 1766800000LL};
    // The reading is the instant plus the wall time passed since the pin. 1766800090 is 90 seconds
    // after it and gives 1780279290; one second before the pin gives one second less than the
    // instant, with no clamping.
    EXPECT_EQ(bwserver::PinnedNow(clock, 1766800000LL), 1780279200LL);
    EXPECT_EQ(bwserver::PinnedNow(clock, 1766800090LL), 1780279290LL);
    EXPECT_EQ(bwserver::PinnedNow(clock, 1766799999LL), 1780279199LL);

    // Each text departs from the accepted form in one respect, such as a missing Z, month 13, 29
    // February in a common year, hour 24, a negative wall time or one with 13 digits.
    for (const char* bad :
         {"", "2026-06-01T02:00:00Z", "2026-06-01T02:00:00@5", "2026-06-01 02:00:00Z@5",
          "2026-13-01T02:00:00Z@5", "2027-02-29T02:00:00Z@5", "2026-06-01T24:00:00Z@5",
          "2026-06-01T02:00:00Z@", "2026-06-01T02:00:00Z@-5", "2026-06-01T02:00:00Z@5x",
          "2026-06-01T02:00:00Z@1234567890123", "26-06-01T02:00:00Z@5"}) {
        // The sevens are marker values: if a failed parse wrote a partly read instant, the last
        // check in this loop would see it.
        bwserver::PinnedClock out{7, 7};
        std::string error;
        EXPECT_FALSE(bwserver::ParsePinnedClock(bad, &out, &error)) << bad;
        EXPECT_NE(error.find("YYYY-MM-DDTHH:MM:SSZ@W"), std::string::npos) << bad << ": " << error;
        EXPECT_EQ(out.instant, 7) << "untouched on failure";
    }
}

}  // namespace
}  // namespace servertest
