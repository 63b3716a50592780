// The check against the item files a server loads beside its import file, on a
// generated server tree of the real size (the renewal item files total about 40 MB):
// `db/re/item_db.yml` importing three files of entries in the server's own layout,
// and an empty import file as the target. Timed: the first press check of a fresh tool
// (both target files and the whole server tree read), the server tree's first look
// alone, a look once it is kept (each file's identity asked again), and a batch's rows
// against it.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "batch/standard_checks.h"
#include "entries/client_entry.h"
#include "entries/server_entry.h"
#include "model/form_values.h"
#include "model/item_id_sequence.h"
#include "validate/server_database.h"
#include "validate/target_checks.h"

namespace {

using itemsmith::FormValues;

constexpr std::uint64_t kTreeBytes = 40u << 20;
constexpr std::uint32_t kFirstId = 500;

// One entry as the server's own files write them, with a script block.
std::string Entry(std::uint32_t id) {
  const std::string n = std::to_string(id);
  return "  - Id: " + n + "\n    AegisName: Official_Item_" + n + "\n    Name: Official Item " + n +
         "\n    Type: Armor\n    Buy: 20\n    Weight: 100\n    Defense: 1\n    Slots: 1\n"
         "    Jobs:\n      All: true\n    Locations:\n      Head_Top: true\n"
         "    ArmorLevel: 1\n    EquipLevelMin: 10\n    Refineable: true\n    View: 17\n"
         "    Script: |\n      bonus bStr,1;\n      bonus2 bAddRace,RC_All,5;\n";
}

struct Tree {
  std::string folder;
  std::string server;  // db/import/item_db.yml
  std::string client;
  std::uint32_t lastId = 0;
};

const Tree& TheTree() {
  static const Tree tree = [] {
    Tree t;
    char name[] = "/tmp/itemsmith_bench_XXXXXX";
    if (::mkdtemp(name) == nullptr) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    t.folder = name;
    namespace fs = std::filesystem;
    fs::create_directories(t.folder + "/db/re");
    fs::create_directories(t.folder + "/db/import");
    const std::string header = "Header:\n  Type: ITEM_DB\n  Version: 3\n\n";
    const char* parts[] = {"item_db_usable.yml", "item_db_equip.yml", "item_db_etc.yml"};
    std::ofstream root(t.folder + "/db/re/item_db.yml", std::ios::binary);
    root << header << "Footer:\n  Imports:\n";
    std::uint32_t id = kFirstId;
    for (const char* part : parts) {
      root << "  - Path: db/re/" << part << "\n";
      std::ofstream file(t.folder + "/db/re/" + part, std::ios::binary);
      file << header << "Body:\n";
      for (std::uint64_t written = 0; written < kTreeBytes / 3; ++id) {
        const std::string entry = Entry(id);
        file << entry;
        written += entry.size();
      }
    }
    t.lastId = id - 1;
    t.server = t.folder + "/db/import/item_db.yml";
    t.client = t.folder + "/itemInfo_Sak.lub";
    std::ofstream(t.server, std::ios::binary) << header << "Body:\n";
    std::ofstream(t.client, std::ios::binary) << "tbl = {\r\n";
    return t;
  }();
  return tree;
}

FormValues TreeForm(std::uint32_t id) {
  FormValues values = itemsmith::DefaultFormValues();
  values.serverFilePath = TheTree().server;
  values.clientFilePath = TheTree().client;
  values.itemId = itemsmith::CodePageText(std::to_string(id));
  return values;
}

// A fresh tool's first press: the targets' tails and index, the whole server tree read,
// both entries read back. The identifier is free, so every check runs to its end.
void BM_FirstPressCheckWithServerTree(benchmark::State& state) {
  const FormValues values = TreeForm(TheTree().lastId + 1);
  const std::string client = itemsmith::BuildClientEntry(values);
  const std::string server = itemsmith::BuildServerEntry(values);
  for (auto _ : state) {
    auto checks = std::make_unique<itemsmith::TargetChecks>();
    const itemsmith::PairCheck check =
        itemsmith::CheckPairForTargets(*checks, values, client, server);
    if (!check.refusal.ok()) state.SkipWithError("the free identifier was refused");
    state.PauseTiming();
    checks.reset();  // the checks live on in the tool
    state.ResumeTiming();
  }
}

void BM_ServerTreeFirstLook(benchmark::State& state) {
  for (auto _ : state) {
    auto database = std::make_unique<itemsmith::ServerDatabase>();
    const itemsmith::ServerDatabaseLook look = database->Look(TheTree().server, {});
    if (!look.items || look.items->size() != TheTree().lastId - kFirstId + 1) {
      state.SkipWithError("the tree was not read whole");
    }
    state.PauseTiming();
    database.reset();
    state.ResumeTiming();
  }
  state.counters["items"] = static_cast<double>(TheTree().lastId - kFirstId + 1);
}

void BM_ServerTreeKeptLook(benchmark::State& state) {
  itemsmith::ServerDatabase database;
  (void)database.Look(TheTree().server, {});
  for (auto _ : state) {
    const itemsmith::ServerDatabaseLook look = database.Look(TheTree().server, {});
    benchmark::DoNotOptimize(look.items.get());
  }
}

// Rows stepping through the server's identifiers, each looked up once: with 5000 all
// are found, with 200,000 (the most a batch takes) those past its last are free.
void BM_BatchRowsAgainstServerTree(benchmark::State& state) {
  itemsmith::TargetChecks shared;
  const itemsmith::BatchChecks checks = itemsmith::StandardBatchChecks(shared);
  const auto rows = static_cast<size_t>(state.range(0));
  const FormValues form = TreeForm(kFirstId);
  const itemsmith::BatchItemIds ids = itemsmith::ItemIdsFrom(form.itemId, "1", true, rows);
  const size_t expected = std::min<size_t>(rows, TheTree().lastId - kFirstId);
  (void)checks.findOfficial(form, ids);
  for (auto _ : state) {
    const itemsmith::OfficialRows found = checks.findOfficial(form, ids);
    if (found.taken.size() != expected) state.SkipWithError("rows were missed");
  }
}

BENCHMARK(BM_FirstPressCheckWithServerTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerTreeFirstLook)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerTreeKeptLook)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatchRowsAgainstServerTree)->Arg(5000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(TheTree().folder, ignored);
  return 0;
}
