// Bone skins and the font preload, on the engine's armatures and fonts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/document.h"
#include "app_fixture.h"
#include "engine/armature.h"
#include "engine/bitmap_font.h"
#include "engine/log.h"

namespace {

class DocumentArt : public apptest::AppTest {
protected:
    void SetUp() override {
        apptest::AppTest::SetUp();
        eng::ArmatureDataManager::Instance().removeAllArmatureFileInfo();
        eng::BitmapFontCache::Instance().removeAllFonts();
    }
    void TearDown() override {
        eng::ArmatureDataManager::Instance().removeAllArmatureFileInfo();
        eng::BitmapFontCache::Instance().removeAllFonts();
        apptest::AppTest::TearDown();
    }
};

TEST_F(DocumentArt, ChangeBoneReskinsTheBonesTheArmatureHas) {
    const std::string file =
        BW_SOURCE_DIR "/tests/fixtures/engine/Animation/Sample_Monster.ExportJson";
    PutWritable("skins/knight_body.png", "png");
    PutWritable("skins/knight_gem.png", "png");
    ASSERT_TRUE(eng::ArmatureDataManager::Instance().addArmatureFileInfo(file));
    eng::Armature* armature = eng::Armature::create(Document::getFileNameFromPath(file));
    ASSERT_NE(armature, nullptr);
    eng::Armature* other = eng::Armature::create("Sample_Monster");

    std::vector<Share::Bone> bones(3);
    bones[0].name = "Body";
    bones[0].image = "skins/knight_body.png";
    bones[1].name = "Tail";  // not in this armature
    bones[1].image = "skins/tail.png";
    bones[2].name = "Gem";  // shows no display yet
    bones[2].image = "skins/knight_gem.png";
    eng::LogCapture log;
    Document::ChangeBone(armature, bones);

    EXPECT_EQ(armature->getBone("Body")->getDisplayName(), "skins/knight_body.png");
    EXPECT_EQ(armature->getBone("Gem")->getDisplayName(), "skins/knight_gem.png");
    EXPECT_EQ(armature->getBone("Tail"), nullptr);
    EXPECT_FALSE(log.Contains("skins/tail.png"));
    // Another armature from the same data keeps its own skin.
    EXPECT_EQ(other->getBone("Body")->getDisplayName(), "coin_1.png");
    EXPECT_TRUE(Toasts().empty());

    Document::ChangeBone(nullptr, bones);  // nothing to reskin
}

TEST_F(DocumentArt, FontPreloadReadsTheLanguageFontsAndTheGameFonts) {
    const char* font = R"({"lineHeight": 40, "advance": 24})";
    // Only the fonts written here: the packaged ones stay out of sight.
    eng::FileUtils::Instance().SetResourceRoot(folder_ / "no-packaged-assets");
    PutWritable("data/data_font.json", R"({"taiwan": ["UI/font_text.fnt"]})");
    PutWritable("UI/font_text.fnt", font);
    PutWritable("UI/font_gold.fnt", font);
    PutWritable("UI/Fnt_Combo.fnt", font);
    eng::LogCapture log;
    doc().LoadFontData();
    eng::BitmapFontCache& fonts = eng::BitmapFontCache::Instance();
    EXPECT_TRUE(fonts.isFontLoaded("UI/font_text.fnt"));
    EXPECT_TRUE(fonts.isFontLoaded("UI/font_gold.fnt"));
    EXPECT_TRUE(fonts.isFontLoaded("UI/Fnt_Combo.fnt"));
    // A font that is missing is the engine's log line, not a stop.
    EXPECT_FALSE(fonts.isFontLoaded("UI/font_damage.fnt"));
    EXPECT_TRUE(log.Contains("UI/font_damage.fnt"));
    EXPECT_EQ(doc().GetFontData(0), "UI/font_text.fnt");
}

}  // namespace
