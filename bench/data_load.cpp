// Loading the design data as the title scene does: the eighteen local tables,
// the share data, then the linking and derived state of InitData. Measured
// on the sample set (x1) and on a set ten times its size (x10), made in
// memory by copying every record under new indexes with its references
// moved along, so that the copies link as the originals do.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "bench/bench_files.h"
#include "core/game_data.h"
#include "core/local_data_reader.h"
#include "core/report.h"
#include "core/share_data_reader.h"
#include "engine/log.h"

namespace {

// Fixes the benchmark name, so a file that cannot be read is reported under bench_data_load before
// the run aborts.
std::string ReadFile(const std::string& path) {
    return benchfiles::ReadFile("bench_data_load", path);
}

// How a copy moves a key: by the index step, the area step or the stage-pack
// step; `positive` keys (0 or less meaning none) stay when not above 0.
enum class Step { Index, Area, Pack };
// One integer key of a record and how far a copy shifts it. This covers the record's own key as
// well as its references to other records.
struct Move {
    const char* key;
    Step step;
    bool positive;
};
// The moves for one top-level JSON array, applied to each copied element. `list` stays null for
// arrays without an int list to shift.
struct ArrayMoves {
    const char* array;
    std::vector<Move> moves;
    const char* list = nullptr;  // an int list moved by the index step
};

constexpr int kIndexStep = 100000;  // new indexes of copy c: index + c * 100000
constexpr int kAreaStep = 1000;     // world areas: area + c * 1000 (keys + c * 10000)
constexpr int kPackStep = 10000;    // stage packs follow the stage levels: pack + c * 10000

// The shift grows with the copy number: copy 2 moves an index by 200000, an area by 2000 and a
// pack by 20000. Copy 0, the original, would give 0.
int Offset(Step step, int copy) {
    switch (step) {
        case Step::Index:
            return copy * kIndexStep;
        case Step::Area:
            return copy * kAreaStep;
        case Step::Pack:
            return copy * kPackStep;
    }
    // Reached only by a value outside the enum.
    return 0;
}

// The table lists a record's own key together with the keys that refer to other records. Both must
// move by the same step: a reference left out would keep pointing at the original record, and a
// record key left out would give several records the same key. It is built on the first call and
// then returned by reference.
const std::vector<ArrayMoves>& ShareMoves() {
    static const std::vector<ArrayMoves> moves = {
        {"character", {{"index", Step::Index, false}, {"share:active:index", Step::Index, true}}},
        {"mastery", {{"index", Step::Index, false}, {"share:character:index", Step::Index, false}}},
        {"weapon",
         {{"index", Step::Index, false},
          {"share:passive:index", Step::Index, false},
          {"sp_character", Step::Index, false},
          {"sp_passive", Step::Index, false}}},
        {"active_skill", {{"index", Step::Index, false}}},
        {"passive", {{"index", Step::Index, false}}},
        {"stage_monster",
         {{"share:stage:lv", Step::Index, true}, {"share:monster:index", Step::Index, false}}},
        {"monster", {{"index", Step::Index, false}}},
        {"stage", {{"lv", Step::Index, false}}},
        {"money_cap", {{"lv", Step::Index, false}}},
        {"achievement", {{"index", Step::Index, false}}},
        {"achievement_worldboss", {{"index", Step::Index, false}}},
        {"daily_quest", {{"type", Step::Index, false}}},
        {"world_stage",
         {{"area", Step::Area, false},
          {"boss_share:monster:index", Step::Index, false},
          {"drop_data", Step::Index, false}},
         "stage_clear"},
        {"world_monster",
         {{"area", Step::Area, false},
          {"index", Step::Index, false},
          {"share:monster:index", Step::Index, false}}},
        {"world_stage_clear", {{"index", Step::Index, false}}},
        {"mine", {{"index", Step::Index, false}}},
        {"statue", {{"index", Step::Index, false}}},
        {"world_reward", {{"area", Step::Area, false}}},
        {"worldboss_boss", {{"index", Step::Index, false}}},
    };
    return moves;
}

// One table serves all the local files; Replicate skips the arrays a given file does not have. Key
// names are matched exactly, so `Index` in Background and `index` elsewhere are different keys. A
// Stage record mixes steps: its own index moves by the pack step, its background by the index
// step.
const std::vector<ArrayMoves>& LocalMoves() {
    static const std::vector<ArrayMoves> moves = {
        {"AnimationObject", {{"index", Step::Index, false}}},
        {"Background", {{"Index", Step::Index, false}}},
        {"Stage", {{"index", Step::Pack, false}, {"BackgroundIndex", Step::Index, false}}},
        {"Monster", {{"index", Step::Index, false}}},
        {"HelpMonster", {{"index", Step::Index, false}}},
        {"Character",
         {{"index", Step::Index, false},
          {"AttackEffect", Step::Index, false},
          {"ActiveEffect", Step::Index, true}}},
        {"Weapon", {{"index", Step::Index, false}}},
        {"Mastery", {{"index", Step::Index, false}}},
        {"Active_Skill", {{"index", Step::Index, false}}},
        {"Passive_Skill", {{"index", Step::Index, false}}},
        {"Sound", {{"index", Step::Index, false}}},
        {"achievement", {{"index", Step::Index, false}}},
        {"achievementWorldboss", {{"index", Step::Index, false}}},
        {"world_area", {{"areaNum", Step::Area, false}}},
        {"world_stage", {{"area", Step::Area, false}, {"BackgroundIndex", Step::Index, false}}},
        {"daily_quest", {{"type", Step::Index, false}}},
        {"Statue", {{"index", Step::Index, false}}},
        {"worldboss_data",
         {{"index", Step::Index, false}, {"BackgroundIndex", Step::Index, false}}},
    };
    return moves;
}

// Appends `copies` - 1 moved copies of every element of the listed arrays.
std::string Replicate(const std::string& text, const std::vector<ArrayMoves>& moves, int copies) {
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    // A benchmark on broken data would measure nothing useful, so text that does not parse, or
    // whose root is not an object, ends the run.
    if (doc.HasParseError() || !doc.IsObject()) {
        std::fprintf(stderr, "bench_data_load: the sample data does not parse\n");
        std::abort();
    }
    auto& alloc = doc.GetAllocator();
    for (const ArrayMoves& rule : moves) {
        auto it = doc.FindMember(rule.array);
        if (it == doc.MemberEnd() || !it->value.IsArray()) {
            continue;
        }
        rapidjson::Value& array = it->value;
        // The size is taken before anything is appended. Reading array.Size() in the loop instead
        // would copy the copies too, and the loop would never reach its end.
        const rapidjson::SizeType original = array.Size();
        // With `copies` at 1 this loop does not run, and the text is only parsed and written out
        // again. With 10 it adds nine copies, so 40 records become 400.
        for (int copy = 1; copy < copies; ++copy) {
            for (rapidjson::SizeType i = 0; i < original; ++i) {
                // A deep copy made with the document's allocator, so shifting its keys leaves the
                // original as it was for the next copy. PushBack then moves the element into the
                // array and leaves `element` null.
                rapidjson::Value element(array[i], alloc);
                for (const Move& move : rule.moves) {
                    auto m = element.FindMember(move.key);
                    // A key that is absent or not an int is left alone, so a rule may name keys
                    // that only some records have.
                    if (m == element.MemberEnd() || !m->value.IsInt()) {
                        continue;
                    }
                    const int value = m->value.GetInt();
                    // 0 or a negative value refers to nothing here. Shifting it would turn 0 into
                    // 100000 in copy 1, a reference to a record that may not exist.
                    if (move.positive && value <= 0) {
                        continue;
                    }
                    // For example, index 12 becomes 200012 in copy 2, and area 3 becomes 2003.
                    m->value.SetInt(value + Offset(move.step, copy));
                }
                if (rule.list != nullptr && element.HasMember(rule.list)) {
                    // Each entry of the list is a reference too: [5, 6] becomes [100005, 100006]
                    // in copy 1. Unlike the keys above, the entries are not checked, so they must
                    // all be ints.
                    for (rapidjson::Value& v : element[rule.list].GetArray()) {
                        v.SetInt(v.GetInt() + Offset(Step::Index, copy));
                    }
                }
                array.PushBack(element, alloc);
            }
        }
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The JSON texts of one size, held in memory so that the benchmarks read no files while timed.
// `bytes` is the length of the share text and the local texts together, after replication.
struct DataSet {
    LocalDataTexts local;
    std::string share;
    size_t bytes = 0;
};

const DataSet& Sample(int copies) {
    // Sets are kept by their number of copies and built on first use. The array has 11 places, so
    // `copies` must lie between 0 and 10.
    static DataSet sets[11];
    DataSet& set = sets[copies];
    // A non-empty share text marks a set as built. The first caller pays for reading and
    // replicating, but does so before its timed loop begins.
    if (set.share.empty()) {
        // Reports and link lines go to the log; keep the runs quiet.
        eng::SetLogSink([](const std::string&) {});
        const std::string root = BW_SOURCE_DIR;
        set.share = Replicate(ReadFile(root + "/server/seed/ShareData.json"), ShareMoves(), copies);
        set.bytes = set.share.size();
        for (int i = 0; i < kLocalTableCount; ++i) {
            const std::string file = LocalTableFileName(static_cast<LocalTable>(i));
            set.local[i] = Replicate(ReadFile(root + "/assets/" + file), LocalMoves(), copies);
            set.bytes += set.local[i].size();
        }
    }
    return set;
}

void Load(const DataSet& set, GameData& gd) {
    // The local tables go in before the share data, the order in which the title scene loads them.
    // InitData is left to the caller.
    ApplyLocalData(set.local, gd);
    ApplyShareData(set.share.data(), set.share.size(), gd);
}

// What a new player's data gives before InitData: the account and a quest
// record of every kind.
void AddNewPlayer(GameData& gd) {
    gd.SetUserUUID(1);
    // The quest kinds come from the loaded share data, so this has to run after Load; on an empty
    // GameData it would add no quests.
    for (const auto& entry : gd.shareData.dailyQuests) {
        auto quest = std::make_unique<Resource::Daily_Quest>();
        quest->type = entry.first;
        gd.resourceData.dailyQuests[entry.first] = std::move(quest);
    }
}

// The whole pass: both readers and InitData. "reports" counts the data
// errors of one pass: 0 when the copies link as the sample does.
void BM_LoadAndInit(benchmark::State& state) {
    const DataSet& set = Sample(static_cast<int>(state.range(0)));
    size_t records = 0;
    int reports = 0;
    // The sink holds a reference to the local `reports`, so it has to be removed before this
    // function returns.
    SetReportSink([&reports](const std::string&) { ++reports; });
    for (auto _ : state) {
        // Each pass fills a new GameData, so no records carry over from the pass before. Its
        // construction is timed; its destruction below is not.
        auto gd = std::make_unique<GameData>();
        Load(set, *gd);
        AddNewPlayer(*gd);
        gd->InitData();
        records = gd->shareData.characters.size() + gd->shareData.stages.size() +
                  gd->shareData.monsters.size();
        state.PauseTiming();
        gd.reset();
        state.ResumeTiming();
    }
    SetReportSink(nullptr);
    state.counters["heroes+stages+monsters"] = static_cast<double>(records);
    // The sink counts over all passes, so the total is divided by their number: 30 reports in 10
    // passes show as 3.
    state.counters["reports"] =
        static_cast<double>(reports) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * set.bytes));
}

void BM_ParseLocalData(benchmark::State& state) {
    const DataSet& set = Sample(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto gd = std::make_unique<GameData>();
        // Only the local tables are read here, without linking, so the result can be set against
        // the whole pass above.
        ApplyLocalData(set.local, *gd);
        state.PauseTiming();
        gd.reset();
        state.ResumeTiming();
    }
}

void BM_ParseShareData(benchmark::State& state) {
    const DataSet& set = Sample(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto gd = std::make_unique<GameData>();
        // The share data goes into a GameData that holds no local tables, which separates its cost
        // from theirs.
        ApplyShareData(set.share.data(), set.share.size(), *gd);
        state.PauseTiming();
        gd.reset();
        state.ResumeTiming();
    }
    // Only the share text counts here, whereas the whole pass counts `bytes`, the share and local
    // texts together.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * set.share.size()));
}

void BM_InitData(benchmark::State& state) {
    const DataSet& set = Sample(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Loading and freeing are kept off the clock, so only InitData is timed. It needs a
        // freshly loaded GameData in each pass, since it links and derives state inside the
        // object.
        state.PauseTiming();
        auto gd = std::make_unique<GameData>();
        Load(set, *gd);
        AddNewPlayer(*gd);
        state.ResumeTiming();
        gd->InitData();
        state.PauseTiming();
        gd.reset();
        state.ResumeTiming();
    }
}

// The argument is the number of copies passed to Sample, so a size above 10 needs a larger array
// there.
BENCHMARK(BM_LoadAndInit)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseLocalData)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseShareData)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InitData)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
