// bw_build_seed SEED_DIR SOURCE_DIR: builds each archive that the seed's
// resources/manifest.json names, zipping SOURCE_DIR/<source> into
// SEED_DIR/<name>. Run by the build on its copy of the seed folder.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "server/seed_content.h"
#include "server/zip_writer.h"

namespace {

// Makes the folders above `path`, not `path` itself: "seed/resources/a.zip" makes "seed" and then
// "seed/resources". The search starts at 1 so that the leading slash of an absolute path does not
// give an empty folder name.
bool MakeParents(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        std::string dir = path.substr(0, slash);
        // A folder that exists already counts as made, so a repeated run gets past this step.
        if (::mkdir(dir.c_str(), 0775) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Returns 2 for a wrong argument count and 1 at the first archive that fails; archives written
// before that one stay in the seed folder.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bw_build_seed SEED_DIR SOURCE_DIR\n");
        return 2;
    }
    std::string seed = argv[1];
    std::string sources = argv[2];
    std::vector<bwserver::ArchiveEntry> archives;
    std::string error;
    if (!bwserver::LoadManifest(seed, &archives, &error)) {
        std::fprintf(stderr, "bw_build_seed: %s\n", error.c_str());
        return 1;
    }
    for (const auto& archive : archives) {
        std::string reason;
        if (!bwserver::IsSafeRelativePath(archive.source, &reason)) {
            std::fprintf(stderr, "bw_build_seed: source of %s: %s\n", archive.name.c_str(),
                         reason.c_str());
            return 1;
        }
        std::vector<bwserver::ZipEntry> entries;
        std::string out = seed + "/" + archive.name;
        // The order matters: the source is collected first, so an archive whose source cannot be
        // read makes no folders, and the parents must exist before the zip is written.
        if (!bwserver::CollectFolder(sources + "/" + archive.source, &entries, &error) ||
            !MakeParents(out) || !bwserver::WriteZip(out, entries, &error)) {
            std::fprintf(stderr, "bw_build_seed: %s: %s\n", archive.name.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
