// A batch from the pasted lines to both files written: pattern split, identifiers,
// duplicate and target-file checks, every pair built and checked, then built again
// and appended in chunks. Targets on one core: 10,000 lines within 1 s, 100,000 within
// 5 s, and peak memory flat: at most 64 MB above the start whatever the size. Prints
// the peak resident set above the start of each run as "peak_MB".

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "batch/batch_write.h"
#include "batch/standard_checks.h"
#include "model/form_values.h"
#include "platform/code_page.h"

namespace {

using itemsmith::FormValues;

std::string Lines(int count) {
  const std::string name = itemsmith::Utf8ToCodePage("[时装]小白兔");
  std::string text;
  for (int k = 1; k <= count; ++k) {
    text += "White_Rabbit_" + std::to_string(k) + "--" + std::to_string(1000 + k % 5000) + "--" +
            name + std::to_string(k) + "\r\n";
  }
  return text;
}

// Resident set in kB from /proc/self/status: "VmRSS" now, "VmHWM" the peak.
long StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
  }
  return -1;
}

// Starts a new peak from the present resident set (Linux: "5" to clear_refs).
bool ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

void Truncate(const std::string& path) {
  if (::truncate(path.c_str(), 0) != 0) std::perror(path.c_str());
}

void BM_Batch(benchmark::State& state) {
  char folder[] = "/tmp/itemsmith_batch_bench_XXXXXX";
  if (::mkdtemp(folder) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  FormValues form = itemsmith::DefaultFormValues();
  form.clientFilePath = std::string(folder) + "/itemInfo_Sak.lub";
  form.serverFilePath = std::string(folder) + "/item_db.yml";
  form.autoIncrement = true;
  std::ofstream(form.clientFilePath).flush();
  std::ofstream(form.serverFilePath).flush();
  const std::string lines = Lines(static_cast<int>(state.range(0)));
  // As in the window: one index and notice memory for every batch of the run.
  itemsmith::TargetChecks shared;
  const itemsmith::BatchChecks checks = itemsmith::StandardBatchChecks(shared);

  long peakAbove = 0;
  const bool peakKnown = ResetPeak();
  for (auto _ : state) {
    state.PauseTiming();
    Truncate(form.clientFilePath);
    Truncate(form.serverFilePath);
    const long start = StatusKb("VmRSS");
    ResetPeak();
    state.ResumeTiming();
    auto written = itemsmith::WriteBatch(itemsmith::PlanBatch(form, lines, checks));
    state.PauseTiming();
    if (!written.ok()) {
      state.SkipWithError(written.status.message().c_str());
      break;
    }
    peakAbove = std::max(peakAbove, StatusKb("VmHWM") - start);
    state.ResumeTiming();
  }
  state.counters["lines/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
  if (peakKnown) state.counters["peak_MB"] = static_cast<double>(peakAbove) / 1024.0;
  std::filesystem::remove_all(folder);
}

// 200,000 is the most one batch takes (kMaxBatchLines).
BENCHMARK(BM_Batch)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
