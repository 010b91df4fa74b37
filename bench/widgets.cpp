// Widgets: loading and building a 500-widget layout (goal under 2 ms),
// cloning a 50-widget row 100 times (goal under 2 ms for the 100), and
// dispatching taps over a 300-widget screen (goal under 5 microseconds a
// tap; the benchmark runs 1,000 taps per iteration and reports the time of
// one as "per_tap").
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/input.h"
#include "engine/layout_loader.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "engine/sprite_frame_cache.h"
#include "engine/widgets.h"

namespace {

// Walks the whole tree below the node, itself included. A node that is not a Widget adds 0, but
// its children are still visited, so widgets under plain nodes are counted too.
size_t CountWidgets(eng::Node* node) {
    size_t n = dynamic_cast<eng::Widget*>(node) != nullptr ? 1 : 0;
    for (eng::Node* child : node->getChildren()) {
        n += CountWidgets(child);
    }
    return n;
}

// Builds one JSON object as text. The extra argument is raw members without a leading comma, and
// children is a comma-joined run of objects without brackets. Nothing is escaped, so a quote or
// backslash in type or name would break the JSON.
std::string Widget(const std::string& type, const std::string& name, int x, int y,
                   const std::string& extra = "", const std::string& children = "") {
    std::string s = "{\"type\":\"" + type + "\",\"name\":\"" + name +
                    "\",\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
                    ",\"width\":60,\"height\":40";
    if (!extra.empty()) {
        s += "," + extra;
    }
    if (!children.empty()) {
        s += ",\"children\":[" + children + "]";
    }
    return s + "}";
}

// A screen as the game's menus are: a top bar of 9 widgets and 10 panels of
// 49 (texts, buttons with labels, images, a gauge, a check box, a slider and
// a list of 8 four-widget rows), under one root: 500 widgets.
std::string FiveHundredWidgetLayout() {
    std::string bar;
    for (int i = 0; i < 8; ++i) {
        bar += (i ? "," : "") + Widget("Text", "Txt_Top_" + std::to_string(i), 100 * i, 690,
                                       "\"text\":\"123,456a\",\"fontSize\":20");
    }
    // The bar is the first panel in the string, which is why each of the ten panels below can
    // start with a comma. It makes 9 widgets: itself and 8 texts.
    std::string panels = Widget("Layout", "Pnl_Top", 0, 680, "", bar);
    // One panel is 49 widgets: itself, 2 texts, 3 buttons with a label each (6), 4 images, the
    // gauge, check box and slider (3), the list (1) and its 8 rows of 4 (32). Ten panels, the
    // bar's 9 and the root make 490 + 9 + 1 = 500, the number BM_LayoutLoad500 checks, so a change
    // here must keep the sum.
    for (int p = 0; p < 10; ++p) {
        std::string c;
        c += Widget("Text", "Txt_Title", 10, 300, "\"text\":\"Title\",\"color\":[255,200,0]");
        c += "," + Widget("BitmapText", "Txt_Value", 10, 260, "\"text\":\"99\",\"font\":\"f.fnt\"");
        for (int b = 0; b < 3; ++b) {
            c += "," + Widget("Button", "Btn_" + std::to_string(b), 40 + 70 * b, 200,
                              "\"normal\":\"Btn.png\",\"pressed\":\"Btn_On.png\",\"tag\":" +
                                  std::to_string(b),
                              Widget("Text", "Txt_Label", 30, 20, "\"text\":\"Go\""));
        }
        for (int i = 0; i < 4; ++i) {
            c += "," + Widget("ImageView", "Img_" + std::to_string(i), 20 * i, 150,
                              "\"image\":\"Icon.png\"");
        }
        c += "," + Widget("LoadingBar", "ProgressBar", 100, 120, "\"percent\":40");
        c += "," + Widget("CheckBox", "CheckBox_Tab", 10, 120, "\"selected\":true");
        c += "," + Widget("Slider", "Slider", 200, 120, "\"percent\":0,\"touchEnabled\":false");
        std::string rows;
        for (int r = 0; r < 8; ++r) {
            std::string cells = Widget("ImageView", "Pos_Img", 20, 20, "\"image\":\"Hero.png\"") +
                                "," + Widget("Text", "Txt_Name", 80, 20, "\"text\":\"Hero\"") +
                                "," + Widget("Button", "Btn_Info", 150, 20);
            rows += (r ? "," : "") + Widget("Layout", "Row_" + std::to_string(r), 0, 0, "", cells);
        }
        c += "," + Widget("ListView", "ListView", 0, 0, "\"itemMargin\":4", rows);
        panels += "," + Widget("Layout", "Pnl_" + std::to_string(p), 120 * p, 100,
                               "\"clipping\":true", c);
    }
    // The animation finds its target by name, so "Pnl_0" must stay the name given to the first
    // panel in the loop above.
    return "{\"version\":1,\"root\":" + Widget("Layout", "Menu", 0, 0, "", panels) +
           ",\"animations\":[{\"name\":\"Start\",\"tracks\":[{\"target\":[\"Pnl_0\"],"
           "\"keyframes\":[{\"frame\":0,\"scale\":0},{\"frame\":6,\"scale\":1}]}]}]}";
}

// Log lines go to a sink that drops them, so writing them out does not add to the measured times.
void Quiet() {
    eng::SetLogSink([](const std::string&) {});
}

// The frames the bench layouts name, in the sprite-frame cache as the game
// has them before it loads a screen.
void LoadFrames() {
    // One frame name stands for the whole sheet: once "Btn.png" is cached, later calls return at
    // once, so each benchmark can call this without loading twice.
    if (eng::SpriteFrameCache::Instance().hasSpriteFrame("Btn.png")) {
        return;
    }
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/bw_bench_frames_XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        return;
    }
    const std::string sheet = std::string(folder) + "/bench.plist";
    eng::FileUtils::Instance().WriteStringToFile(
        sheet,
        "{\"texture\": \"bench.png\", \"frames\": {"
        "\"Btn.png\": {\"rect\": [0, 0, 90, 50]}, \"Btn_On.png\": {\"rect\": [0, 50, 90, 50]},"
        "\"Btn_Off.png\": {\"rect\": [0, 100, 90, 50]}, \"Icon.png\": {\"rect\": [90, 0, 40, 40]},"
        "\"Hero.png\": {\"rect\": [130, 0, 80, 80]}, \"I.png\": {\"rect\": [90, 40, 20, 20]}}}");
    eng::SpriteFrameCache::Instance().addSpriteFramesWithFile(sheet);
    // The sheet is needed only until the cache has read it. It goes before its folder, because
    // remove() fails on a folder that is not empty.
    std::remove(sheet.c_str());
    std::remove(folder);
}

// The text is built once, outside the loop, so the time covers parsing it and building the
// widgets, not joining the strings.
void BM_LayoutLoad500(benchmark::State& state) {
    Quiet();
    LoadFrames();
    eng::Director::Instance().reset();
    const std::string text = FiveHundredWidgetLayout();
    {
        // An untimed trial load proves the count first; a layout of another size would give a
        // figure that cannot be held against the goal.
        eng::Widget* probe = eng::LayoutLoader::loadFromMemory(text.data(), text.size(), "bench");
        if (probe == nullptr || CountWidgets(probe) != 500) {
            state.SkipWithError("the layout does not have 500 widgets");
            return;
        }
        eng::ReleasePool::Instance().drain();
    }
    for (auto _ : state) {
        eng::Widget* root = eng::LayoutLoader::loadFromMemory(text.data(), text.size(), "bench");
        benchmark::DoNotOptimize(root);
        // Draining the pool is kept out of the measured time, and doing it in each iteration keeps
        // the loaded layouts from piling up.
        state.PauseTiming();
        eng::ReleasePool::Instance().drain();
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_LayoutLoad500)->Unit(benchmark::kMicrosecond);

// The same through FileUtils, reading "UI/<name>.ExportJson" from disk.
void BM_LayoutLoad500FromFile(benchmark::State& state) {
    // The file is written by its full path but loaded by a relative one, so the resource root must
    // point at the temporary folder before the loop starts.
    Quiet();
    LoadFrames();
    eng::Director::Instance().reset();
    char folder[] = "/tmp/bw_bench_widgets_XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temp folder");
        return;
    }
    const std::string root = folder;
    eng::FileUtils& files = eng::FileUtils::Instance();
    files.CreateDirectory(root + "/UI");
    files.WriteStringToFile(root + "/UI/Bench_Menu.ExportJson", FiveHundredWidgetLayout());
    files.SetResourceRoot(root);
    for (auto _ : state) {
        eng::Widget* w = eng::LayoutLoader::load("UI/Bench_Menu.ExportJson");
        benchmark::DoNotOptimize(w);
        state.PauseTiming();
        eng::ReleasePool::Instance().drain();
        state.ResumeTiming();
    }
    // Removed from the inside out: the file, then "UI", then the root, as each folder must be
    // empty to go.
    std::remove((root + "/UI/Bench_Menu.ExportJson").c_str());
    std::remove((root + "/UI").c_str());
    std::remove(root.c_str());
    // FileUtils is shared through Instance(), so its root must not stay on the folder just
    // removed.
    files.SetResourceRoot("");
}
BENCHMARK(BM_LayoutLoad500FromFile)->Unit(benchmark::kMicrosecond);

// A list row of 50 widgets: a panel with 7 hero cells of 7 widgets each.
eng::Widget* FiftyWidgetRow() {
    eng::Layout* row = eng::Layout::create();
    row->setName("Row");
    row->setContentSize(eng::Size(900, 120));
    // Each cell is 7 widgets: itself, the image, the name, the button, the button's label, the bar
    // and the star panel. With the row that is 1 + 7 * 7 = 50. Cells start 125 apart, so the last
    // one runs from 750 to 870 within the row's 900.
    for (int c = 0; c < 7; ++c) {
        eng::Layout* cell = eng::Layout::create();
        cell->setName("Frame_Hero_" + std::to_string(c + 1));
        cell->setContentSize(eng::Size(120, 120));
        cell->setPosition(c * 125.0f, 0);
        cell->addChild(eng::ImageView::create("Hero.png"));
        cell->addChild(eng::Text::create("Hero name", "font.ttf", 18));
        eng::Button* b = eng::Button::create("Btn.png", "Btn_On.png", "Btn_Off.png");
        b->setTag(-c);
        b->addChild(eng::BitmapText::create("Lv.10", "num.fnt"));
        cell->addChild(b);
        eng::LoadingBar* bar = eng::LoadingBar::create();
        bar->setPercent(35);
        cell->addChild(bar);
        eng::Layout* stars = eng::Layout::create();
        stars->setName("Star_Panel");
        cell->addChild(stars);
        row->addChild(cell);
    }
    return row;
}

void BM_Clone50WidgetRow100Times(benchmark::State& state) {
    Quiet();
    LoadFrames();
    eng::Director::Instance().reset();
    eng::Widget* row = FiftyWidgetRow();
    // The row is the source of each clone and must outlive the drains in the loop, so it holds a
    // reference of its own until the release() at the end.
    row->retain();
    if (CountWidgets(row) != 50) {
        state.SkipWithError("the row does not have 50 widgets");
        return;
    }
    std::vector<eng::Widget*> copies;
    // Room for one iteration's 100 copies. clear() keeps the capacity, so push_back does not
    // reallocate inside the timed part.
    copies.reserve(100);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            copies.push_back(row->clone());
        }
        benchmark::DoNotOptimize(copies.data());
        state.PauseTiming();
        // The vector holds plain pointers without owning them; it is emptied before the drain so
        // that none is left pointing at a freed copy.
        copies.clear();
        eng::ReleasePool::Instance().drain();
        state.ResumeTiming();
    }
    row->release();
}
BENCHMARK(BM_Clone50WidgetRow100Times)->Unit(benchmark::kMicrosecond);

// 300 widgets: 6 panels of 20 labelled buttons and 8 images, and a list of
// 4 rows, with a scene touch listener for the taps that hit no button.
void BM_TapDispatch300Widgets(benchmark::State& state) {
    Quiet();
    LoadFrames();
    eng::Director& director = eng::Director::Instance();
    director.reset();
    eng::Scene* scene = eng::Scene::create();
    director.runWithScene(scene);
    eng::Layout* root = eng::Layout::create();
    root->setContentSize(eng::Size(1280, 720));
    scene->addChild(root);
    long tapsOnButtons = 0;
    for (int p = 0; p < 6; ++p) {
        eng::Layout* panel = eng::Layout::create();
        panel->setContentSize(eng::Size(200, 600));
        panel->setPosition(p * 210.0f, 60);
        root->addChild(panel);
        for (int b = 0; b < 20; ++b) {
            eng::Button* button = eng::Button::create("Btn.png");
            button->setContentSize(eng::Size(90, 50));
            // Two columns and ten rows, 100 by 60 apart. Button 19 lands at x = 150, y = 570. At
            // 90 by 50 the buttons leave gaps of 10, so neighbours do not overlap.
            button->setPosition(50.0f + 100.0f * (b % 2),
                                30.0f + 60.0f * static_cast<float>(b / 2));
            // Only the end of a touch is counted, so its other events do not add to the number.
            // The listener refers to a local of this function, which is why director.reset() comes
            // before the function returns.
            button->addTouchEventListener([&tapsOnButtons](eng::Widget*, eng::TouchEventType t) {
                if (t == eng::TouchEventType::kEnded) {
                    ++tapsOnButtons;
                }
            });
            button->addChild(eng::Text::create("Go"));
            panel->addChild(button);
        }
        for (int i = 0; i < 8; ++i) {
            eng::ImageView* image = eng::ImageView::create("Icon.png");
            image->setPosition(20.0f * i, 590);
            panel->addChild(image);
        }
    }
    eng::ListView* list = eng::ListView::create();
    // The list and its rows have no size: they bring the tree to 300 widgets without covering the
    // buttons.
    list->setContentSize(eng::Size(0, 0));
    root->addChild(list);
    for (int r = 0; r < 4; ++r) {
        eng::Layout* row = eng::Layout::create();
        row->setContentSize(eng::Size(0, 0));
        list->pushBackItem(row);
    }
    if (CountWidgets(root) != 300) {
        state.SkipWithError("the screen does not have 300 widgets");
        return;
    }
    long heardByScene = 0;
    eng::MultiTouchListener* listener = eng::MultiTouchListener::create();
    listener->onTouchesEnded = [&heardByScene](const std::vector<eng::Touch*>& t, eng::Event*) {
        // Adds the number of touches in the event, not 1 per event, so it can be divided by the
        // number of taps below.
        heardByScene += static_cast<long>(t.size());
    };
    eng::InputDispatcher::Instance().addListener(listener, scene);

    // 1,000 fixed points over the screen.
    std::vector<eng::Vec2> points;
    // The fixed seed gives the same points in each run, so results can be compared. The unsigned
    // arithmetic wraps by definition, and the remainders keep x in 0 to 1279 and y in 0 to 719,
    // inside the root's size.
    uint32_t seed = 12345;
    for (int i = 0; i < 1000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        float x = static_cast<float>(seed % 1280);
        seed = seed * 1664525u + 1013904223u;
        float y = static_cast<float>(seed % 720);
        points.emplace_back(x, y);
    }
    eng::InputDispatcher& input = eng::InputDispatcher::Instance();
    // One iteration is a full pass over the 1,000 points, so the time column shows 1,000 taps: the
    // goal of 5 microseconds a tap reads as 5,000 there.
    for (auto _ : state) {
        for (const eng::Vec2& p : points) {
            input.tap(p);
        }
    }
    // The rate flag divides the taps by the elapsed seconds and the invert flag turns that into
    // seconds per tap. For example, 10 iterations in 0.02 s are 10,000 taps, 500,000 a second, so
    // 2 microseconds each.
    state.counters["per_tap"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The counters run over all iterations, so dividing by the total taps gives a share that does
    // not depend on the iteration count: 300 button hits in each pass read as 0.3.
    state.counters["on_buttons"] =
        static_cast<double>(tapsOnButtons) / static_cast<double>(state.iterations() * 1000);
    state.counters["to_scene"] =
        static_cast<double>(heardByScene) / static_cast<double>(state.iterations() * 1000);
    director.reset();
}
BENCHMARK(BM_TapDispatch300Widgets)->Unit(benchmark::kMicrosecond);

}  // namespace
