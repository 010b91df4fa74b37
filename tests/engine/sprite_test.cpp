/*
 * Checks sprites, the frame cache that feeds them, frame animations and bitmap-font labels. A
 * sheet is a JSON file naming a texture and the rectangles of its frames; the cache loads it,
 * sprites are then created from frame names and take their size from the frame. The cache is a
 * shared instance, so a sheet has to be added before its frames are asked for. Much of the code
 * deals with bad input, where the pattern is a failed or empty result, a log line that names the
 * file or entry, and no change to what was loaded before.
 */
#include "engine/sprite.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions.h"
#include "engine/art_fixture.h"
#include "engine/bitmap_font.h"
#include "engine/log.h"
#include "engine/sprite_frame_cache.h"

namespace {

using eng::BitmapFontLabel;
using eng::LogCapture;
using eng::Rect;
using eng::Size;
using eng::Sprite;
using eng::SpriteFrame;
using eng::SpriteFrameCache;

// A sheet supplied by the fixture; the counts, names and sizes expected below are those of its
// frames.
const char kSheet[] = "UI/Brackwater_UI0.plist";

class SpriteTest : public engtest::ArtTest {
protected:
    SpriteFrameCache& cache() { return SpriteFrameCache::Instance(); }
};

TEST_F(SpriteTest, SheetFramesAreFoundByNameAndMissesAreDetectable) {
    ASSERT_TRUE(cache().addSpriteFramesWithFile(kSheet));
    EXPECT_TRUE(cache().isSheetLoaded(kSheet));
    EXPECT_EQ(cache().getSpriteFrameCount(), 5u);

    SpriteFrame* star = cache().getSpriteFrameByName("Img_Grade_Star.png");
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->getRect(), Rect(0, 0, 32, 30));
    EXPECT_EQ(star->getTextureName(), "UI/Brackwater_UI0.png");
    EXPECT_TRUE(cache().hasSpriteFrame("Btn_Ok.png"));

    EXPECT_EQ(cache().getSpriteFrameByName("Img_Nothing.png"), nullptr);
    EXPECT_FALSE(cache().hasSpriteFrame("Img_Nothing.png"));
    // An empty name is an ordinary miss, not an error.
    EXPECT_FALSE(cache().hasSpriteFrame(""));
}

TEST_F(SpriteTest, BrokenSheetsAreLoggedAndAddNothing) {
    struct Case {
        const char* what;
        const char* text;  // nullptr: no file at all
        const char* logged;
    };
    // Each case names a piece of the log line that gives its reason, so a sheet refused for
    // another cause fails the test. The sheets are read as JSON in spite of their extension, which
    // is why real plist markup ends in a parse error.
    const Case cases[] = {
        {"missing file", nullptr, "not found"},
        {"not JSON", "<plist><dict></dict></plist>", "parse error"},
        {"cut short", "{\"texture\": \"a.png\", \"frames\": {\"a\": {\"rect\": [0, 0,",
         "parse error"},
        {"root is an array", "[]", "root is not an object"},
        {"no texture", "{\"frames\": {\"a.png\": {\"rect\": [0, 0, 1, 1]}}}", "\"texture\""},
        {"empty texture", "{\"texture\": \"\", \"frames\": {}}", "\"texture\""},
        {"frames is a list", "{\"texture\": \"t.png\", \"frames\": []}", "\"frames\""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new name for each case, so that no result can come from an earlier attempt at the same
        // sheet.
        std::string name = "UI/broken_" + std::to_string(n++) + ".plist";
        if (c.text != nullptr) {
            putFile(name, c.text);
        }
        LogCapture log;
        EXPECT_FALSE(cache().addSpriteFramesWithFile(name));
        EXPECT_TRUE(log.Contains("sheet " + name + " skipped")) << log.lines().size();
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_FALSE(cache().isSheetLoaded(name));
        // The case without a texture contains a well-formed frame, and even that one must not be
        // added.
        EXPECT_EQ(cache().getSpriteFrameCount(), 0u);
    }
}

TEST_F(SpriteTest, MalformedFrameEntriesAreSkippedAndTheRestLoads) {
    // A rectangle needs four numbers and no negative size. Zero sizes are accepted, so
    // also_good.png loads.
    putFile("UI/mixed.plist", R"({
        "texture": "UI/mixed.png",
        "frames": {
            "good.png": {"rect": [1, 2, 3, 4]},
            "three_numbers.png": {"rect": [1, 2, 3]},
            "negative.png": {"rect": [0, 0, -5, 4]},
            "text.png": {"rect": ["0", 0, 1, 1]},
            "no_rect.png": {},
            "not_object.png": 7,
            "also_good.png": {"rect": [0, 0, 0, 0]}
        }
    })");
    LogCapture log;
    // Bad entries do not make the sheet fail: five of the seven are skipped and the call still
    // succeeds.
    EXPECT_TRUE(cache().addSpriteFramesWithFile("UI/mixed.plist"));
    EXPECT_TRUE(cache().hasSpriteFrame("good.png"));
    EXPECT_TRUE(cache().hasSpriteFrame("also_good.png"));
    EXPECT_EQ(cache().getSpriteFrameCount(), 2u);
    for (const char* bad :
         {"three_numbers.png", "negative.png", "text.png", "no_rect.png", "not_object.png"}) {
        EXPECT_FALSE(cache().hasSpriteFrame(bad)) << bad;
        EXPECT_TRUE(log.Contains(std::string("frame \"") + bad + "\" skipped")) << bad;
    }
}

TEST_F(SpriteTest, SheetsLoadOnceAndRemovalTakesOnlyTheirOwnFrames) {
    putFile("UI/first.plist",
            R"({"texture": "first.png", "frames": {"shared.png": {"rect": [0, 0, 1, 1]},
                "only_first.png": {"rect": [0, 0, 2, 2]}}})");
    putFile("UI/second.plist",
            R"({"texture": "second.png", "frames": {"shared.png": {"rect": [0, 0, 9, 9]}}})");
    ASSERT_TRUE(cache().addSpriteFramesWithFile("UI/first.plist"));
    // Loaded already: a changed file is not read again.
    putFile("UI/first.plist", "garbage");
    LogCapture log;
    // Reading the garbage would have logged a parse error, so an empty log together with success
    // shows that the first load was reused.
    EXPECT_TRUE(cache().addSpriteFramesWithFile("UI/first.plist"));
    EXPECT_TRUE(log.lines().empty());

    // The newer sheet takes the shared name over.
    ASSERT_TRUE(cache().addSpriteFramesWithFile("UI/second.plist"));
    EXPECT_EQ(cache().getSpriteFrameByName("shared.png")->getTextureName(), "second.png");

    Sprite* shown = Sprite::createWithSpriteFrameName("only_first.png");
    ASSERT_NE(shown, nullptr);
    shown->retain();
    // Takes away the frames that still belong to the first sheet. shared.png was taken over by the
    // second one and has to stay.
    cache().removeSpriteFramesFromFile("UI/first.plist");
    EXPECT_FALSE(cache().hasSpriteFrame("only_first.png"));
    EXPECT_TRUE(cache().hasSpriteFrame("shared.png"));
    EXPECT_FALSE(cache().isSheetLoaded("UI/first.plist"));
    // The sprite keeps the frame it shows.
    EXPECT_EQ(shown->getSpriteFrameName(), "only_first.png");
    EXPECT_EQ(shown->getContentSize(), Size(2, 2));
    shown->release();
}

TEST_F(SpriteTest, SpritesFromFrameNamesTakeTheFrameSizeAndCanChangeFrame) {
    ASSERT_TRUE(cache().addSpriteFramesWithFile(kSheet));
    Sprite* sprite = Sprite::createWithSpriteFrameName("Btn_Ok.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(120, 48));
    EXPECT_EQ(sprite->getTextureName(), "UI/Brackwater_UI0.png");
    // The frame is 120 x 48, so the box starts at 100 - 60 = 40 and 100 - 24 = 76.
    sprite->setPosition(100, 100);
    // Centred on its position.
    EXPECT_EQ(sprite->getBoundingBox(), Rect(40, 76, 120, 48));

    EXPECT_TRUE(sprite->setSpriteFrame("Img_Grade_Star.png"));
    EXPECT_EQ(sprite->getSpriteFrameName(), "Img_Grade_Star.png");
    EXPECT_EQ(sprite->getContentSize(), Size(32, 30));

    LogCapture log;
    // An unknown name is refused and the sprite goes on showing the star.
    EXPECT_FALSE(sprite->setSpriteFrame("Img_Missing.png"));
    EXPECT_TRUE(log.Contains("sprite frame not found: Img_Missing.png"));
    EXPECT_EQ(sprite->getSpriteFrameName(), "Img_Grade_Star.png");

    // The cast picks the overload that takes a frame rather than a name. A null frame empties the
    // sprite, unlike an unknown name, which leaves it as it was.
    sprite->setSpriteFrame(static_cast<SpriteFrame*>(nullptr));
    EXPECT_EQ(sprite->getContentSize(), Size());
    EXPECT_EQ(sprite->getSpriteFrameName(), "");
}

TEST_F(SpriteTest, MissingFramesAndFilesGiveNullAndALogLine) {
    ASSERT_TRUE(cache().addSpriteFramesWithFile(kSheet));
    LogCapture log;
    EXPECT_EQ(Sprite::createWithSpriteFrameName("Img_Missing.png"), nullptr);
    EXPECT_TRUE(log.Contains("sprite frame not found: Img_Missing.png"));
    EXPECT_EQ(Sprite::create("Image/missing.png"), nullptr);
    EXPECT_TRUE(log.Contains("image file not found: Image/missing.png"));
    // A null frame gives no sprite at all, whereas create() without arguments gives an empty one.
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    // An empty sprite is fine: it shows nothing.
    ASSERT_NE(Sprite::create(), nullptr);
    EXPECT_EQ(Sprite::create()->getContentSize(), Size());
}

TEST_F(SpriteTest, SpritesFromImageFilesReadThePngSize) {
    // Signature and IHDR chunk of a 300 x 17 image; the rest does not matter.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\x2c\0\0\0\x11\x08\x06\0\0\0", 29);
    // The string was built with an explicit length because it contains nul bytes: 8 for the
    // signature, 4 for the chunk length, 4 for the chunk type and 13 of header data make 29.
    putFile("Image/bar.png", png);
    putFile("Image/not_png.jpg", "JFIF....................");
    Sprite* bar = Sprite::create("Image/bar.png");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getContentSize(), Size(300, 17));
    EXPECT_EQ(bar->getTextureName(), "Image/bar.png");
    Sprite* other = Sprite::create("Image/not_png.jpg");
    ASSERT_NE(other, nullptr);
    // The file exists but its size cannot be read, so there is a sprite with a zero size. A
    // missing file gives null instead.
    EXPECT_EQ(other->getContentSize(), Size());
}

TEST_F(SpriteTest, FrameAnimationShowsEachFrameForItsDelay) {
    ASSERT_TRUE(cache().addSpriteFramesWithFile(kSheet));
    eng::Scene* scene = runScene();
    Sprite* coin = Sprite::createWithSpriteFrameName("coin_1.png");
    ASSERT_NE(coin, nullptr);
    scene->addChild(coin);
    // The sprite starts on coin_1.png and the animation on coin_2.png, so the first step already
    // shows a change.
    coin->runAction(eng::FrameAnimation::create({"coin_2.png", "coin_3.png", "coin_1.png"}, 0.1f));

    // Frame names after each step of 1/30 s: three steps per frame.
    const char* expected[] = {"coin_2.png", "coin_2.png", "coin_3.png", "coin_3.png", "coin_3.png",
                              "coin_1.png", "coin_1.png", "coin_1.png", "coin_1.png"};
    // Step 3 ends at 0.1 s, which already belongs to the second frame, so coin_2.png is seen after
    // two steps only. Step 6 ends at 0.2 s and brings coin_1.png; step 9 reaches the end at 0.3 s.
    for (size_t i = 0; i < sizeof expected / sizeof expected[0]; ++i) {
        director().stepFrame();
        EXPECT_EQ(coin->getSpriteFrameName(), expected[i]) << "step " << i + 1;
    }
    EXPECT_EQ(coin->getContentSize(), Size(40, 40));
    // The action is gone as soon as its time is up, and the last frame stays on show.
    EXPECT_EQ(coin->getNumberOfRunningActions(), 0u);
}

TEST_F(SpriteTest, FrameAnimationSkipsAMissingFrameWithALogLine) {
    ASSERT_TRUE(cache().addSpriteFramesWithFile(kSheet));
    eng::Scene* scene = runScene();
    Sprite* coin = Sprite::createWithSpriteFrameName("coin_1.png");
    scene->addChild(coin);
    // coin_9.png is not in the sheet. The action is still created, and the gap is noticed when
    // that frame's turn comes.
    coin->runAction(eng::FrameAnimation::create({"coin_2.png", "coin_9.png", "coin_3.png"}, 0.1f));
    LogCapture log;
    director().stepFrames(3);
    EXPECT_TRUE(log.Contains("sprite frame not found: coin_9.png"));
    // Three steps reach 0.1 s, where the missing frame is due, so the previous one stays visible.
    EXPECT_EQ(coin->getSpriteFrameName(), "coin_2.png");
    director().stepFrames(3);
    // The missing frame still uses up its 0.1 s, so coin_3.png appears at 0.2 s, as it would have
    // with a complete sheet.
    EXPECT_EQ(coin->getSpriteFrameName(), "coin_3.png");
}

// ---- Bitmap-font labels ----

TEST_F(SpriteTest, LabelsMeasureTheirTextInTheFont) {
    // advance 24, "1" 14, "," 10, " " 12, line height 40.
    struct Case {
        const char* text;
        Size size;
    };
    // The width is that of the widest line and the height is 40 for each line: "11" is 28 wide,
    // "22222" is 120, and two lines give 80. In "1,234a" the four characters without a width of
    // their own take the advance: 14 + 10 + 96 = 120. Empty text has no height either.
    const Case cases[] = {
        {"", Size(0, 0)},
        {"5", Size(24, 40)},
        {"1,234a", Size(14 + 10 + 24 * 4, 40)},
        {"+ 1", Size(24 + 12 + 14, 40)},
        {"11\n22222", Size(24 * 5, 80)},
        {"\xe9\x87\x91\xe5\xb9\xa3", Size(48, 40)},  // two CJK characters
        {"\xff\xfe", Size(48, 40)},                  // malformed bytes count one each
    };
    // One label is used for all the texts, so each change must measure afresh and carry nothing
    // over from the text before.
    BitmapFontLabel* label = BitmapFontLabel::create("UI/font_damage.fnt", "");
    ASSERT_TRUE(label->isFontLoaded());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        label->setString(c.text);
        EXPECT_EQ(label->getString(), c.text);
        EXPECT_EQ(label->getContentSize(), c.size);
    }
    EXPECT_EQ(label->getFontFile(), "UI/font_damage.fnt");
    EXPECT_EQ(label->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
}

TEST_F(SpriteTest, AMissingOrBrokenFontIsReportedButTheLabelKeepsItsText) {
    // Descriptor text that is not JSON, so it ends in a parse error. The next three parse but
    // break a rule: no line height, a line height of zero, and glyphs given as a list.
    putFile("UI/font_broken.fnt", "info face=\"Arial\" size=32");
    putFile("UI/font_no_height.fnt", R"({"advance": 10})");
    putFile("UI/font_zero_height.fnt", R"({"lineHeight": 0, "advance": 10})");
    putFile("UI/font_bad_glyphs.fnt", R"({"lineHeight": 10, "advance": 5, "glyphs": [1]})");
    struct Case {
        const char* file;
        const char* logged;
    };
    // The first file is not among those written above, which makes it the missing one.
    const Case cases[] = {
        {"UI/font_gold.fnt", "not found"},           {"UI/font_broken.fnt", "parse error"},
        {"UI/font_no_height.fnt", "\"lineHeight\""}, {"UI/font_zero_height.fnt", "\"lineHeight\""},
        {"UI/font_bad_glyphs.fnt", "\"glyphs\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LogCapture log;
        BitmapFontLabel* label = BitmapFontLabel::create(c.file, "+1,234a");
        // Unlike a sprite from a missing file, a label is created in any case. It keeps its text
        // and the font name it was given, and has a zero size for want of measurements.
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->isFontLoaded());
        EXPECT_EQ(label->getString(), "+1,234a");
        EXPECT_EQ(label->getFontFile(), c.file);
        EXPECT_EQ(label->getContentSize(), Size());
        EXPECT_TRUE(log.Contains(std::string("font ") + c.file + " not loaded"));
        EXPECT_TRUE(log.Contains(c.logged));
    }
}

TEST_F(SpriteTest, AFontThatAppearsLaterIsFoundAndBadGlyphsAreSkipped) {
    LogCapture log;
    // The font file does not exist at this point, so the first attempt to load it fails.
    BitmapFontLabel* label = BitmapFontLabel::create("UI/font_late.fnt", "ab");
    EXPECT_FALSE(label->isFontLoaded());
    // "bc" is longer than one character and "b" has a negative width. Both entries are dropped
    // while the font itself still loads.
    putFile("UI/font_late.fnt",
            R"({"lineHeight": 20, "advance": 8, "glyphs": {"a": 3, "bc": 1, "b": -1}})");
    // The same name as before, so a failed load must not be remembered: the file is looked for
    // again, and the text already set is measured with it. One line of 3 + 8 = 11 by 20 is the
    // result.
    label->setFontFile("UI/font_late.fnt");
    EXPECT_TRUE(label->isFontLoaded());
    // "a" is 3, the bad "b" falls back to the advance.
    EXPECT_EQ(label->getContentSize(), Size(11, 20));
    EXPECT_TRUE(log.Contains("glyph \"bc\" skipped"));
    EXPECT_TRUE(log.Contains("glyph \"b\" skipped"));
}

}  // namespace
