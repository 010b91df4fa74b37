#pragma once
// The seed folder: the files the server hands out (GET downloads), the
// version check values, and the resource manifest.
//
//   version.json              {"client": "2.01", "DB": "1"}
//   ShareData.json            the design data (downloaded by the game)
//   event_data.json           the answer members of "Get_Eventdata"
//   new_account.json          the account every new login starts from
//   resources/manifest.json   {"archives": [{"version": 1, "name":
//                             "resources/1/base.zip", "source": "base"}]}
#include <string>
#include <vector>

namespace bwserver {

// A path from a client or a manifest, relative to a folder: refused when
// empty, absolute, holding a NUL or a backslash, or a segment that is empty,
// "." or "..". `reason` says which.
bool IsSafeRelativePath(const std::string& path, std::string* reason = nullptr);

// The full path of a regular file under `root` named by a relative path,
// after the checks above and after resolving links: the real path must stay
// inside the real root. False (with a reason) otherwise or when missing.
bool ResolveInside(const std::string& root, const std::string& relative, std::string* full,
                   std::string* reason = nullptr);

// Whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* bytes);

struct ArchiveEntry {
    int version = 0;     // the resource version that brings it
    std::string name;    // path under the seed folder, also the download path
    std::string source;  // folder of sample files it is built from (build step only)
};

// Reads resources/manifest.json of the seed folder. A missing manifest is an
// empty list; a malformed one, or an entry with an unsafe name, is an error.
bool LoadManifest(const std::string& seed_dir, std::vector<ArchiveEntry>* entries,
                  std::string* error);

// The highest version of the manifest (0 when empty).
int LatestResourceVersion(const std::vector<ArchiveEntry>& entries);

}  // namespace bwserver
