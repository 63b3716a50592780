// The checks of one insert against a 50 MB server file and its client file: the first
// press of a running tool (every file is read once), and a press after this tool
// appended the previous pair (the identifier index reads only the new bytes; the tail
// checks read the ends of the files).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "entries/append_entries.h"
#include "entries/last_write.h"
#include "large_item_files.h"
#include "model/form_values.h"
#include "model/notice_sink.h"
#include "validate/target_checks.h"

namespace {

using itemsmith::FormValues;
using itemsmith::TargetChecks;

using BenchFiles = itemsmith::LargeItemFiles;
const BenchFiles& Files() { return itemsmith::TheLargeItemFiles(); }

struct QuietNotices : itemsmith::NoticeSink {
  void PostNotice(std::string_view) override {}
};

FormValues PressValues(std::uint32_t id) {
  FormValues values = itemsmith::DefaultFormValues();
  values.serverFilePath = Files().server;
  values.clientFilePath = Files().client;
  values.itemId = itemsmith::CodePageText(std::to_string(id));
  return values;
}

bool Check(TargetChecks& checks, const FormValues& values) {
  const std::string client = itemsmith::BuildClientEntry(values);
  const std::string server = itemsmith::BuildServerEntry(values);
  return itemsmith::CheckPairForTargets(checks, values, client, server).refusal.ok();
}

void BM_FirstCheckOf50MBFiles(benchmark::State& state) {
  const FormValues values = PressValues(4000000000u);
  for (auto _ : state) {
    auto checks = std::make_unique<TargetChecks>();
    if (!Check(*checks, values)) state.SkipWithError("refused");
    state.PauseTiming();
    checks.reset();  // the memory lives on in the tool; freeing it is no part of a press
    state.ResumeTiming();
  }
}

// Appends one pair as a press does (untimed), then times the checks of the next press.
void BM_CheckAfterOwnAppend(benchmark::State& state) {
  TargetChecks checks;
  static std::uint32_t id = 3000000000u;  // new identifiers across the repeated runs
  if (!Check(checks, PressValues(id))) {
    state.SkipWithError("first check refused");
    return;
  }
  QuietNotices notices;
  for (auto _ : state) {
    // As a press appends: both files locked, then the pair.
    const itemsmith::BuiltEntries entries = itemsmith::BuildEntries(PressValues(id));
    const auto locks = itemsmith::TargetLocks::Take({entries.clientPath, entries.serverPath});
    itemsmith::AppendLockedPair(entries, locks.value, notices, nullptr);
    const FormValues next = PressValues(id + 1);
    const auto start = std::chrono::steady_clock::now();
    const bool passed = Check(checks, next);
    const auto stop = std::chrono::steady_clock::now();
    if (!passed) {
      state.SkipWithError("refused");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    ++id;
  }
}

BENCHMARK(BM_FirstCheckOf50MBFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckAfterOwnAppend)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return itemsmith::RunBenchmarksOnLargeItemFiles(argc, argv); }
