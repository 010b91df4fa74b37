#pragma once
// Set-up for the shared-widget tests: the UI fixture (controller, text
// tables, a running scene with an interface layer, recorded sounds and
// toasts) plus the sample game design loaded through the real readers, a
// player with some heroes, and the widget, icon and skin sheets.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/data_manager.h"
#include "core/game_data.h"
#include "engine/armature.h"
#include "engine/input.h"
#include "engine/io_temp_folder.h"
#include "engine/layout_loader.h"
#include "engine/sprite_frame_cache.h"
#include "support/design_fixture.h"
#include "ui/ui_fixture.h"

namespace uitest {

class WidgetPartTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        eng::ArmatureDataManager::Instance().removeAllArmatureFileInfo();
        // The share data as the version check leaves it: in the writable folder.
        PutWritable("ShareData.json",
                    iotest::ReadFile(std::string(BW_SOURCE_DIR) + "/server/seed/ShareData.json"));
        DataManager* data = DataManager::getInstance();
        data->ParseLocalData();
        data->ParseShareData();
        fixture::MakeAccount(gd());
        for (const auto& quest : gd().shareData.dailyQuests) {
            fixture::AddDailyQuest(gd(), quest.first, 0, false);
        }
        for (int i = 0; i < static_cast<int>(kHeroes.size()); ++i) {
            fixture::AddHero(gd(), kHeroes[i], 9000 + i, 1);
        }
        gd().InitData();
        // The design's sound table replaced the recorded effects: put them back.
        for (int index : PartSounds()) {
            AddSound(index, "Sound/effect_" + std::to_string(index) + ".ogg");
        }
        AddSound(33, "Sound/effect_33.ogg");
        for (const char* sheet : {"UI/Brackwater_UI1.plist", "Image/Icons_0.plist",
                                  "Image/Characters_Effects0.plist"}) {
            eng::SpriteFrameCache::Instance().addSpriteFramesWithFile(sheet);
        }
        ClearSounds();
        platform_.ClearCalls();
    }

    void TearDown() override {
        delete DataManager::dataManager;
        eng::ArmatureDataManager::Instance().removeAllArmatureFileInfo();
        UITest::TearDown();
    }

    // Every sound effect index played since the last clear, in order (the
    // recorded effects are "Sound/effect_<index>.ogg").
    std::vector<int> Effects() const {
        std::vector<int> out;
        const std::string mark = "/effect_";
        for (const eng::AudioEvent& event : eng::AudioEngine::Instance().Events()) {
            std::string text = event.ToString();
            size_t at = text.find(mark);
            if (text.rfind("effect play", 0) == 0 && at != std::string::npos) {
                out.push_back(std::atoi(text.c_str() + at + mark.size()));
            }
        }
        return out;
    }

    Resource::Character* Hero(int designIndex) { return gd().getRCharacterData(designIndex); }

    // A layout of tests/fixtures/ui/ (a host panel the shared widgets fill).
    static eng::Widget* LoadFixture(const std::string& name) {
        return eng::LayoutLoader::load(std::string(BW_SOURCE_DIR) + "/tests/fixtures/ui/" + name +
                                       ".ExportJson");
    }

    // Touches of one finger, through the ordinary injection.
    static eng::Vec2 CentreOf(eng::Widget* w) {
        const eng::Size& size = w->getContentSize();
        return w->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
    }
    static void Press(eng::Widget* w) {
        eng::InputDispatcher::Instance().touchesBegan({eng::TouchPoint{1, CentreOf(w)}});
    }
    static void Release(eng::Widget* w) {
        eng::InputDispatcher::Instance().touchesEnded({eng::TouchPoint{1, CentreOf(w)}});
    }

    // Owned heroes of the sample design: five heroes with skills and a
    // monster hero without one.
    const std::vector<int> kHeroes = {1, 2, 3, 4, 5, 6, 21};
};

}  // namespace uitest
