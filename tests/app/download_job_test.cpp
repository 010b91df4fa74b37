// The file download transport against the stand-in server: GET, SHA-1
// check, write, unpack, each on its own frame; failures from the server, the
// network and the disk; and names from the server that would leave the
// writable folder.
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "app/download_fixture.h"
#include "app/download_job.h"
#include "engine/log.h"

namespace {

using downloadtest::DownloadTest;
using downloadtest::Exists;
using downloadtest::IsFolder;
using downloadtest::Put;

// Drives DownloadJob against the in-process server and checks the reported result, the files left
// in the writable folder and the log. The server serves the seed folder, so a test first puts its
// file there and passes the SHA-1 of those same bytes. Most tests go through Download, which runs
// frames until the completion comes and checks that it came once. Tests that watch the state
// between frames, replace a running download or destroy the job call DownloadData themselves.
class DownloadJobTest : public DownloadTest {
protected:
    // Starts a download and runs frames until its completion; the result, or
    // nothing when the completion never came.
    std::optional<bool> Download(const std::string& path, const std::string& hash, bool unzip) {
        // Stays empty until the completion runs, which keeps "never called" apart from "called
        // with false".
        std::optional<bool> result;
        int calls = 0;
        job_.DownloadData(path, hash, unzip, [&](bool ok) {
            result = ok;
            ++calls;
        });
        // The completion has to come from a later frame, even when the path is refused at once, so
        // callers can rely on DownloadData returning first.
        EXPECT_FALSE(result.has_value()) << "completed inside DownloadData";
        bool done = RunUntil([&] { return result.has_value(); });
        EXPECT_TRUE(done) << "no completion for " << path;
        // Nothing late may call it a second time.
        RunUntil([] { return eng::MainThreadQueue::Instance().Empty(); });
        // After a timeout the expected count is 0, so a missing completion is reported by the
        // check above and not a second time here.
        EXPECT_EQ(calls, done ? 1 : 0);
        EXPECT_EQ(job_.getDownloadState(), DownloadJob::DownloadState::None);
        return result;
    }

    // Lives for the whole test, so several downloads can run on it in turn; each must leave it
    // ready for the next, whether it succeeded or failed.
    DownloadJob job_;
};

TEST_F(DownloadJobTest, WritesAFileTwoFoldersDownAndRunsOneStepPerFrame) {
    Put(seed_ + "/data/sub/file.json", "{\"a\": 1}");
    std::vector<DownloadJob::DownloadState> seen;
    bool done = false;
    bool okResult = false;
    eng::LogCapture log;
    job_.DownloadData("data/sub/file.json", SeedHash("data/sub/file.json"), false, [&](bool ok) {
        done = true;
        okResult = ok;
    });
    // The condition is checked before every frame, which makes it a probe of the state between
    // frames. Repeats are skipped because waiting for the answer can take many frames, and the
    // state is recorded before done is returned so that the final None is included.
    ASSERT_TRUE(RunUntil([&] {
        if (seen.empty() || seen.back() != job_.getDownloadState()) {
            seen.push_back(job_.getDownloadState());
        }
        return done;
    }));
    EXPECT_TRUE(okResult);
    EXPECT_TRUE(IsFolder(Writable("data")));
    EXPECT_TRUE(IsFolder(Writable("data/sub")));
    EXPECT_EQ(iotest::ReadFile(Writable("data/sub/file.json")), "{\"a\": 1}");
    // Requested, then the check and the write each seen between frames; the
    // write's frame completes when nothing is to be unpacked.
    using S = DownloadJob::DownloadState;
    EXPECT_EQ(seen, (std::vector<S>{S::Requested, S::Received, S::Writing, S::None}));
    EXPECT_TRUE(log.Contains("--->>> DOWNLOAD DATA ------ data/sub/file.json"));
    EXPECT_TRUE(log.Contains("Download Success - data/sub/file.json"));
}

// The digest is compared as exact text: the lower-case form and a cut-off form both fail, and only
// the full upper-case form passes.
TEST_F(DownloadJobTest, HashMustMatchExactly) {
    std::string bytes = SeedFile("ShareData.json");
    std::string upper = SHA1Hex(bytes);
    std::string lower = upper;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Makes sure the digest holds at least one letter; with digits alone the lower-case case would
    // test nothing.
    ASSERT_NE(lower, upper);
    EXPECT_EQ(Download("ShareData.json", lower, false), false);
    EXPECT_FALSE(Exists(Writable("ShareData.json")));
    // 39 of the 40 digits: a matching beginning is not enough.
    EXPECT_EQ(Download("ShareData.json", upper.substr(0, 39), false), false);
    EXPECT_EQ(Download("ShareData.json", upper, false), true);
    EXPECT_EQ(iotest::ReadFile(Writable("ShareData.json")), bytes);
}

TEST_F(DownloadJobTest, ZeroBytesMatchTheDigestOfTheEmptyText) {
    Put(seed_ + "/empty.txt", "");
    // The old content shows that an empty answer is really written over the file and not skipped
    // as "nothing received".
    Put(Writable("empty.txt"), "old");
    EXPECT_EQ(Download("empty.txt", SHA1Hex(""), false), true);
    EXPECT_TRUE(Exists(Writable("empty.txt")));
    EXPECT_EQ(iotest::ReadFile(Writable("empty.txt")), "");
}

TEST_F(DownloadJobTest, UnpacksAnArchiveWithSubfoldersAndRemovesIt) {
    std::vector<bwserver::ZipEntry> entries;
    std::string error;
    ASSERT_TRUE(bwserver::CollectFolder(
        std::string(BW_SOURCE_DIR) + "/server/resource_src/img_pack", &entries, &error));
    int files = 0;
    // Names ending in a slash are folder entries and are not counted. The check below then makes
    // sure that the archive holds at least two real files.
    for (const bwserver::ZipEntry& e : entries) {
        files += e.name.back() == '/' ? 0 : 1;
    }
    ASSERT_GE(files, 2);
    std::vector<DownloadJob::DownloadState> seen;
    std::optional<bool> result;
    job_.DownloadData(kImgArchive, SeedHash(kImgArchive), true, [&](bool ok) { result = ok; });
    ASSERT_TRUE(RunUntil([&] {
        if (seen.empty() || seen.back() != job_.getDownloadState()) {
            seen.push_back(job_.getDownloadState());
        }
        return result.has_value();
    }));
    EXPECT_EQ(result, true);
    using S = DownloadJob::DownloadState;
    // Compared with a plain file there is one more step, Unpacking, between the write and the end.
    EXPECT_EQ(seen, (std::vector<S>{S::Requested, S::Received, S::Writing, S::Unpacking, S::None}));
    // The archive lies directly in the writable folder, so each entry's name is also its path
    // there.
    for (const bwserver::ZipEntry& e : entries) {
        if (e.name.back() == '/') {
            EXPECT_TRUE(IsFolder(Writable(e.name))) << e.name;
        } else {
            EXPECT_EQ(iotest::ReadFile(Writable(e.name)), e.bytes) << e.name;
        }
    }
    EXPECT_FALSE(Exists(Writable(kImgArchive)));
}

TEST_F(DownloadJobTest, UnpackingMakesTheFoldersOfEntriesWithoutFolderEntries) {
    // A folder entry first, then files whose folders have no entry of their
    // own; the archive sits in a folder of its own and unpacks there.
    PutSeedZip("packs/p.zip",
               {{"img/", ""}, {"img/a.png", "A"}, {"deep/er/b.txt", "B"}, {"top.txt", "T"}});
    // Entries land beside the archive and not at the top of the writable folder: "img/a.png" from
    // packs/p.zip becomes packs/img/a.png.
    EXPECT_EQ(Download("packs/p.zip", SeedHash("packs/p.zip"), true), true);
    EXPECT_EQ(iotest::ReadFile(Writable("packs/img/a.png")), "A");
    EXPECT_EQ(iotest::ReadFile(Writable("packs/deep/er/b.txt")), "B");
    EXPECT_EQ(iotest::ReadFile(Writable("packs/top.txt")), "T");
    EXPECT_FALSE(Exists(Writable("packs/p.zip")));
}

TEST_F(DownloadJobTest, ArchiveThatIsNoZipFailsAndIsRemoved) {
    // The hash is taken from these same bytes, so the check passes and the failure comes only when
    // the archive is opened.
    Put(seed_ + "/bad.zip", "this is not an archive");
    eng::LogCapture log;
    EXPECT_EQ(Download("bad.zip", SeedHash("bad.zip"), true), false);
    EXPECT_TRUE(log.Contains("can not open downloaded zip file"));
    EXPECT_FALSE(Exists(Writable("bad.zip")));
}

// Each failure, once, on a file whose previous copy must survive it.
struct TransportFailure {
    // Becomes the last part of the test's name, so it may hold only characters that GoogleTest
    // accepts there.
    const char* name;
    std::optional<bwserver::FaultKind> fault;  // none: the server is down
    // Text that the log must contain, which shows that the download failed at the intended step.
    const char* logLine;
};

class DownloadFailureTest : public DownloadJobTest,
                            public ::testing::WithParamInterface<TransportFailure> {};

// Runs the same file twice, first with the failure and then without it, to show that a failure
// harms neither the old copy nor the job.
TEST_P(DownloadFailureTest, FailsOnceLeavesThePreviousFileThenSucceeds) {
    const TransportFailure& failure = GetParam();
    Put(Writable("ShareData.json"), "previous");
    std::string hash = SeedHash("ShareData.json");
    if (failure.fault) {
        // The fault is added with a count of 1, so it is meant for the first download only and the
        // second gets the real file.
        AddFault(*failure.fault, "ShareData.json");
    } else {
        StopServer();
    }
    eng::LogCapture log;
    EXPECT_EQ(Download("ShareData.json", hash, false), false);
    EXPECT_TRUE(log.Contains(failure.logLine)) << failure.name;
    EXPECT_EQ(iotest::ReadFile(Writable("ShareData.json")), "previous");
    if (!failure.fault) {
        // Uses the old port again, so the address the game was configured with still reaches the
        // server.
        StartServer(port_);
    }
    EXPECT_EQ(Download("ShareData.json", hash, false), true);
    EXPECT_EQ(iotest::ReadFile(Writable("ShareData.json")), SeedFile("ShareData.json"));
}

// WrongBytes gets as far as the hash check, while the other four end as transport errors. Only the
// HTTP 500 row pins the text after "Download ERROR - "; the rest leave the wording open.
INSTANTIATE_TEST_SUITE_P(
    Faults, DownloadFailureTest,
    ::testing::Values(TransportFailure{"WrongBytes", bwserver::FaultKind::NotJson, "Hash Mismatch"},
                      TransportFailure{"Truncated", bwserver::FaultKind::Truncate,
                                       "Download ERROR - "},
                      TransportFailure{"ServerError", bwserver::FaultKind::Http500,
                                       "Download ERROR - HTTP status 500"},
                      TransportFailure{"Dropped", bwserver::FaultKind::Drop, "Download ERROR - "},
                      TransportFailure{"Refused", std::nullopt, "Download ERROR - "}),
    [](const ::testing::TestParamInfo<TransportFailure>& info) { return info.param.name; });

TEST_F(DownloadJobTest, MissingFileFails) {
    eng::LogCapture log;
    EXPECT_EQ(Download("nothing/here.zip", SHA1Hex(""), true), false);
    EXPECT_TRUE(log.Contains("HTTP status 404"));
    // Folders on the way to the file must not be made for a request that failed.
    EXPECT_FALSE(Exists(Writable("nothing")));
}

TEST_F(DownloadJobTest, WriteFailureKeepsWhatIsThere) {
    // A folder where the file should go.
    ::mkdir(Writable("ShareData.json").c_str(), 0775);
    eng::LogCapture log;
    // The request and the hash are both good, so the write is the step that fails; the folder in
    // its way must not be removed.
    EXPECT_EQ(Download("ShareData.json", SeedHash("ShareData.json"), false), false);
    EXPECT_TRUE(log.Contains("Download Error - File Write Fail 2"));
    EXPECT_TRUE(IsFolder(Writable("ShareData.json")));
}

TEST_F(DownloadJobTest, UnsafePathsAreRefusedWithoutARequest) {
    for (const std::string& path :
         {std::string("../escape.txt"), std::string("/etc/passwd"), std::string("a/../../x"),
          std::string("a\\b.txt"), std::string(""), std::string("..")}) {
        eng::LogCapture log;
        // The server log keeps growing through the loop, so each path compares the count before
        // and after instead of expecting zero.
        int before = ServerLogCount("GET");
        EXPECT_EQ(Download(path, SHA1Hex(""), false), false) << path;
        EXPECT_TRUE(log.Contains("Download Error - Unsafe Path")) << path;
        EXPECT_EQ(ServerLogCount("GET"), before) << path;
    }
    // The writable folder sits one level below folder_, so this is where "../escape.txt" would
    // have landed.
    EXPECT_FALSE(Exists(folder_ / "escape.txt"));
}

TEST_F(DownloadJobTest, SafeRelativePathRule) {
    struct Case {
        std::string path;
        bool safe;
    };
    // Only a whole path part equal to ".." is refused, so "a..b/c.." is fine. A trailing slash is
    // allowed because folder entries of archives look like that. The last row passes its length so
    // that the zero byte stays inside the string.
    const Case cases[] = {
        {"ShareData.json", true},
        {"img/hero/a.png", true},
        {"a..b/c..", true},
        {"img/", true},
        {"", false},
        {"/abs", false},
        {"..", false},
        {"../x", false},
        {"a/..", false},
        {"a/../b", false},
        {"a\\b", false},
        {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DownloadJob::IsSafeRelativePath(c.path), c.safe) << c.path;
    }
}

TEST_F(DownloadJobTest, ArchiveEntryLeavingTheFolderFailsAndWritesNothing) {
    // A good entry before the hostile one: nothing at all is written.
    PutSeedZip("evil.zip", {{"good.txt", "good"}, {"../escape.txt", "escaped"}});
    eng::LogCapture log;
    EXPECT_EQ(Download("evil.zip", SeedHash("evil.zip"), true), false);
    EXPECT_TRUE(log.Contains("can not extract file ../escape.txt: unsafe name"));
    EXPECT_FALSE(Exists(folder_ / "escape.txt"));
    // The good entry comes first in the archive, so its absence shows that a bad name stops the
    // unpacking before any entry is written.
    EXPECT_FALSE(Exists(Writable("good.txt")));
    EXPECT_FALSE(Exists(Writable("evil.zip")));
}

TEST_F(DownloadJobTest, HostileEntryNamesAreRefused) {
    for (const std::string& name : {std::string("/abs.txt"), std::string("a/../../up.txt"),
                                    std::string("win\\path.txt"), std::string("../")}) {
        // The same archive is rewritten for each name, and its hash is taken again below. "../" is
        // a folder entry and therefore carries no bytes; it checks that making folders follows the
        // same rule as writing files.
        PutSeedZip("hostile.zip", {{name, name.back() == '/' ? "" : "x"}});
        EXPECT_EQ(Download("hostile.zip", SeedHash("hostile.zip"), true), false) << name;
    }
    EXPECT_FALSE(Exists(folder_ / "up.txt"));
    // On POSIX systems a backslash is an ordinary character, so a file written from this entry
    // would show up under exactly this name.
    EXPECT_FALSE(Exists(Writable("win\\path.txt")));
}

TEST_F(DownloadJobTest, EntryThroughALinkOutOfTheFolderIsRefused) {
    std::string outside = folder_ / "outside";
    ::mkdir(outside.c_str(), 0775);
    // The link lies inside the writable folder and points to a folder beside it. "img/a.png" is
    // harmless as text, so only a look at what is on disk can show that it leads outside.
    ASSERT_EQ(::symlink(outside.c_str(), Writable("img").c_str()), 0);
    PutSeedZip("linked.zip", {{"img/a.png", "A"}});
    eng::LogCapture log;
    EXPECT_EQ(Download("linked.zip", SeedHash("linked.zip"), true), false);
    EXPECT_TRUE(log.Contains("unsafe name"));
    EXPECT_FALSE(Exists(outside + "/a.png"));

    // The same for a downloaded file's own folders.
    Put(seed_ + "/img/b.png", "B");
    // No archive is involved here, so this covers the path of the downloaded file itself.
    EXPECT_EQ(Download("img/b.png", SeedHash("img/b.png"), false), false);
    EXPECT_FALSE(Exists(outside + "/b.png"));
}

TEST_F(DownloadJobTest, OverlongEntryNameFails) {
    // The archive is valid and its hash matches; the 513-character name is what makes reading the
    // entry fail.
    PutSeedZip("long.zip", {{std::string(513, 'n'), "x"}});
    eng::LogCapture log;
    EXPECT_EQ(Download("long.zip", SeedHash("long.zip"), true), false);
    EXPECT_TRUE(log.Contains("can not read compressed file info"));
}

TEST_F(DownloadJobTest, ASecondDownloadReplacesTheFirst) {
    Put(seed_ + "/one.txt", "one");
    Put(seed_ + "/two.txt", "two");
    int firstCalls = 0;
    std::optional<bool> second;
    job_.DownloadData("one.txt", SeedHash("one.txt"), false, [&](bool) { ++firstCalls; });
    job_.DownloadData("two.txt", SeedHash("two.txt"), false, [&](bool ok) { second = ok; });
    // Also waits until the server has logged the first request. Without that, the checks below
    // could pass merely because the first answer had not been asked for yet.
    ASSERT_TRUE(RunUntil([&] { return second.has_value() && ServerLogCount("GET one.txt") == 1; }));
    // Let the first answer arrive and be ignored.
    RunUntil([] { return false; }, 200);
    EXPECT_EQ(second, true);
    // The replaced download is dropped silently: its completion is not even called with false.
    EXPECT_EQ(firstCalls, 0);
    EXPECT_FALSE(Exists(Writable("one.txt")));
    EXPECT_EQ(iotest::ReadFile(Writable("two.txt")), "two");
}

TEST_F(DownloadJobTest, NothingRunsAfterTheJobIsGone) {
    bool called = false;
    {
        // The inner scope destroys the job right after the request starts, while called lives on
        // so that a late completion could still be noticed.
        DownloadJob job;
        job.DownloadData("ShareData.json", SeedHash("ShareData.json"), false,
                         [&](bool) { called = true; });
    }
    // The condition never holds, so frames run for the full 300 ms and a late answer has time to
    // arrive.
    RunUntil([] { return false; }, 300);
    EXPECT_FALSE(called);
    EXPECT_FALSE(Exists(Writable("ShareData.json")));
}

}  // namespace
