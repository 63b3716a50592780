// The duplicate-identifier index: the first look at a 50 MB server file (the whole
// file is read), a look after this tool appended one entry pair (only the new bytes
// are read), and a batch of 5000 identifiers checked against an indexed file. Then the
// index and both tail checks on files without a line break (64 MB; 512 MB with
// ITEMSMITH_BENCH_HUGE set), and the tail checks on the 50 MB item files.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "large_item_files.h"
#include "model/form_values.h"
#include "validate/duplicate_index.h"
#include "validate/target_tail.h"

namespace {

using itemsmith::DuplicateIndex;
using itemsmith::FormValues;
using itemsmith::IdentifierCandidate;

using BenchFiles = itemsmith::LargeItemFiles;
const BenchFiles& Files() { return itemsmith::TheLargeItemFiles(); }

// Argument 0: the server file alone (the client path names no file); 1: both files.
void BM_FirstLookAt50MBServerFile(benchmark::State& state) {
  const BenchFiles& files = Files();
  const bool withClient = state.range(0) == 1;
  const std::string client = withClient ? files.client : files.folder + "/absent.lub";
  const IdentifierCandidate candidate{itemsmith::kFirstLargeFileId,
                                      itemsmith::CodePageText("qv1000000")};
  for (auto _ : state) {
    auto index = std::make_unique<DuplicateIndex>();
    auto hits = index->FindDuplicates(files.server, client, {&candidate, 1});
    if (!hits.ok() || hits.value.size() != 2) state.SkipWithError("lookup failed");
    // The index lives on in the tool; freeing it is not part of the look.
    state.PauseTiming();
    index.reset();
    state.ResumeTiming();
  }
  const std::uintmax_t bytes = std::filesystem::file_size(files.server) +
                               (withClient ? std::filesystem::file_size(files.client) : 0);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// Appends one real entry pair to both files (untimed), then times the next look.
void BM_LookAfterOwnAppend(benchmark::State& state) {
  const BenchFiles& files = Files();
  DuplicateIndex index;
  const IdentifierCandidate first{1, itemsmith::CodePageText("qv1")};
  if (!index.FindDuplicates(files.server, files.client, {&first, 1}).ok()) {
    state.SkipWithError("first look failed");
    return;
  }
  FormValues values = itemsmith::DefaultFormValues();
  static std::uint32_t id = 3000000000u;  // new identifiers across the repeated runs
  for (auto _ : state) {
    values.itemId = itemsmith::CodePageText(std::to_string(id));
    {
      std::ofstream(files.server, std::ios::binary | std::ios::app)
          << itemsmith::BuildServerEntry(values);
      std::ofstream(files.client, std::ios::binary | std::ios::app)
          << itemsmith::BuildClientEntry(values);
    }
    const IdentifierCandidate candidate{id + 1,
                                        itemsmith::CodePageText("qv" + std::to_string(id + 1))};
    const auto start = std::chrono::steady_clock::now();
    auto hits = index.FindDuplicates(files.server, files.client, {&candidate, 1});
    const auto stop = std::chrono::steady_clock::now();
    if (!hits.ok() || !hits.value.empty()) {
      state.SkipWithError(hits.ok() ? "unexpected duplicate" : "lookup failed");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    ++id;
  }
}

void BM_BatchOf5000AgainstIndexedFiles(benchmark::State& state) {
  const BenchFiles& files = Files();
  DuplicateIndex index;
  std::vector<IdentifierCandidate> batch;
  for (std::uint32_t i = 0; i < 5000; ++i) {
    const std::uint32_t id = itemsmith::kFirstLargeFileId + i * 7;
    batch.push_back({id, itemsmith::CodePageText("qv" + std::to_string(id))});
  }
  if (!index.FindDuplicates(files.server, files.client, batch).ok()) {
    state.SkipWithError("first look failed");
    return;
  }
  for (auto _ : state) {
    auto hits = index.FindDuplicates(files.server, files.client, batch);
    benchmark::DoNotOptimize(hits.value.data());
  }
}

// The argument is the file's size in MB. The file is both targets: read whole by the
// index, from its end by the tail checks, which refuse it.
void BM_IndexWithoutLineBreaks(benchmark::State& state) {
  const std::string path =
      itemsmith::FileWithoutLineBreaks(static_cast<std::uint64_t>(state.range(0)));
  const IdentifierCandidate candidate{1, itemsmith::CodePageText("qv1")};
  for (auto _ : state) {
    DuplicateIndex index;
    auto hits = index.FindDuplicates(path, path, {&candidate, 1});
    benchmark::DoNotOptimize(hits.ok());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (state.range(0) << 21));
}

void BM_TailChecksWithoutLineBreaks(benchmark::State& state) {
  const std::string path =
      itemsmith::FileWithoutLineBreaks(static_cast<std::uint64_t>(state.range(0)));
  for (auto _ : state) {
    itemsmith::HeaderNoticeMemory notices;
    const bool server = itemsmith::CheckServerFileTail(path, notices).ok();
    const bool client = itemsmith::CheckClientFileTail(path).ok();
    if (server || client) state.SkipWithError("a file without a line break was accepted");
  }
}

void BM_TailChecksOn50MBItemFiles(benchmark::State& state) {
  const BenchFiles& files = Files();
  for (auto _ : state) {
    itemsmith::HeaderNoticeMemory notices;
    const bool server = itemsmith::CheckServerFileTail(files.server, notices).ok();
    const bool client = itemsmith::CheckClientFileTail(files.client).ok();
    if (!server || !client) state.SkipWithError("the item files were refused");
  }
}

void LongLineSizes(benchmark::internal::Benchmark* bench) {
  bench->Arg(64);
  if (itemsmith::HugeFilesWanted()) bench->Arg(512);
  bench->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_FirstLookAt50MBServerFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookAfterOwnAppend)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatchOf5000AgainstIndexedFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexWithoutLineBreaks)->Apply(LongLineSizes);
BENCHMARK(BM_TailChecksWithoutLineBreaks)->Apply(LongLineSizes);
BENCHMARK(BM_TailChecksOn50MBItemFiles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return itemsmith::RunBenchmarksOnLargeItemFiles(argc, argv); }
