/*
 * Turns relative names into files below one folder and reads that folder's list of resource
 * archives. A name is first checked as text and then resolved through the file system, so both
 * ".." segments and links that lead out are refused. The manifest loader runs the same text check
 * on entry names, and the newest version is worked out from the list it fills. No state is kept
 * between calls.
 */
#include "server/seed_content.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "server/json_fields.h"

namespace bwserver {

bool IsSafeRelativePath(const std::string& path, std::string* reason) {
    auto refuse = [reason](const char* why) {
        if (reason != nullptr) {
            *reason = why;
        }
        return false;
    };
    if (path.empty()) {
        return refuse("empty path");
    }
    // The C calls further on stop at a NUL, so they would open a shorter name than the one checked
    // here.
    if (path.find('\0') != std::string::npos) {
        return refuse("NUL in path");
    }
    if (path.find('\\') != std::string::npos) {
        return refuse("backslash in path");
    }
    if (path[0] == '/') {
        return refuse("absolute path");
    }
    size_t start = 0;
    // The bound is <= so that a trailing slash is caught: for "a/" the second round starts at 2,
    // the size, and finds an empty segment.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        std::string segment = path.substr(start, end - start);
        if (segment == "..") {
            return refuse("'..' segment");
        }
        if (segment.empty() || segment == ".") {
            return refuse("empty or '.' segment");
        }
        start = end + 1;
    }
    return true;
}

namespace {

bool RealPath(const std::string& path, std::string* out) {
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer) == nullptr) {
        return false;
    }
    *out = buffer;
    return true;
}

}  // namespace

bool ResolveInside(const std::string& root, const std::string& relative, std::string* full,
                   std::string* reason) {
    if (!IsSafeRelativePath(relative, reason)) {
        return false;
    }
    std::string real_root;
    if (!RealPath(root, &real_root)) {
        if (reason != nullptr) {
            *reason = "seed folder missing";
        }
        return false;
    }
    std::string real_file;
    if (!RealPath(real_root + "/" + relative, &real_file)) {
        if (reason != nullptr) {
            *reason = "no such file";
        }
        return false;
    }
    // The closing slash keeps siblings out: with root /srv/seed, a link to /srv/seed-old/x matches
    // the bare root but not "/srv/seed/". The root "/" already ends in one.
    std::string prefix = real_root == "/" ? real_root : real_root + "/";
    if (real_file.compare(0, prefix.size(), prefix) != 0) {
        if (reason != nullptr) {
            *reason = "outside the seed folder";
        }
        return false;
    }
    struct stat info {};
    if (::stat(real_file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        if (reason != nullptr) {
            *reason = "not a regular file";
        }
        return false;
    }
    *full = real_file;
    return true;
}

bool ReadWholeFile(const std::string& path, std::string* bytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    bytes->clear();
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes->append(buffer, n);
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart and must be asked
    // before fclose.
    bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

bool LoadManifest(const std::string& seed_dir, std::vector<ArchiveEntry>* entries,
                  std::string* error) {
    entries->clear();
    std::string text;
    if (!ReadWholeFile(seed_dir + "/resources/manifest.json", &text)) {
        return true;
    }
    JsonDocument doc;
    std::string parse_error;
    if (!ParseJson(text, doc, &parse_error) || !doc.IsObject()) {
        *error = "resources/manifest.json is not a JSON object: " + parse_error;
        return false;
    }
    const JsonValue* archives = GetArray(doc, "archives");
    if (archives == nullptr) {
        *error = "resources/manifest.json has no \"archives\" array";
        return false;
    }
    for (const auto& element : archives->GetArray()) {
        ArchiveEntry entry;
        entry.version = GetInt(element, "version");
        entry.name = GetText(element, "name");
        entry.source = GetText(element, "source");
        std::string reason;
        // The version is tested first, so `reason` is still empty when it fails and the message
        // supplies its own text. Entries before the bad one stay in the list, so callers must look
        // at the result.
        if (entry.version <= 0 || !IsSafeRelativePath(entry.name, &reason)) {
            *error = "resources/manifest.json: bad entry \"" + entry.name + "\" (" +
                     (entry.version <= 0 ? std::string("version must be above 0") : reason) + ")";
            return false;
        }
        entries->push_back(entry);
    }
    return true;
}

// LoadManifest refuses versions below 1, so for a list it filled, 0 means no entries. Order does
// not matter: 1, 3, 2 gives 3.
int LatestResourceVersion(const std::vector<ArchiveEntry>& entries) {
    int latest = 0;
    for (const auto& entry : entries) {
        latest = entry.version > latest ? entry.version : latest;
    }
    return latest;
}

}  // namespace bwserver
