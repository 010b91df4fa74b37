#pragma once
// Set-up for the sprite, font and armature tests: a fresh engine, the sample
// art of tests/fixtures/engine/ as the resource root, a temporary writable
// folder (searched first) for broken files, and empty art caches.
#include <string>

#include "engine/armature.h"
#include "engine/bitmap_font.h"
#include "engine/engine_fixture.h"
#include "engine/file_utils.h"
#include "engine/io_temp_folder.h"
#include "engine/sprite_frame_cache.h"

namespace engtest {

class ArtTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        eng::FileUtils& files = eng::FileUtils::Instance();
        files.SetWritablePath(writable.path());
        files.SetResourceRoot(BW_SOURCE_DIR "/tests/fixtures/engine");
        files.SetSearchPaths({});
        ClearCaches();
    }
    void TearDown() override {
        EngineTest::TearDown();
        ClearCaches();
        eng::FileUtils& files = eng::FileUtils::Instance();
        files.SetWritablePath("");
        files.SetResourceRoot("");
    }

    static void ClearCaches() {
        eng::SpriteFrameCache::Instance().removeAllSpriteFrames();
        eng::BitmapFontCache::Instance().removeAllFonts();
        eng::ArmatureDataManager::Instance().removeAllArmatureFileInfo();
    }

    // Writes a file under the writable folder, which is searched before the
    // sample art, creating its folder.
    void putFile(const std::string& name, const std::string& text) {
        size_t slash = name.rfind('/');
        if (slash != std::string::npos) {
            eng::FileUtils::Instance().CreateDirectory(writable / name.substr(0, slash));
        }
        iotest::PutFile(writable / name, text);
    }

    iotest::TempFolder writable;
};

}  // namespace engtest
