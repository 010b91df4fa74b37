#pragma once
// Writes zip archives with minizip: the build makes the seed's resource
// archives from folders of sample files, and tests make archives of their own
// (including hostile entry names, to prove the game refuses them).
#include <string>
#include <vector>

namespace bwserver {

struct ZipEntry {
    std::string name;   // as stored; a folder entry ends with '/'
    std::string bytes;  // empty for a folder
};

// Entries in the given order, deflated, all dated 2020-01-01 00:00 so the
// same input always gives the same archive bytes.
bool WriteZip(const std::string& path, const std::vector<ZipEntry>& entries, std::string* error);

// The entries for every file under `folder`, names relative to it, sorted,
// with a folder entry before the files of each subfolder.
bool CollectFolder(const std::string& folder, std::vector<ZipEntry>* entries, std::string* error);

}  // namespace bwserver
