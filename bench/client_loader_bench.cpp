// Reading new client records back through the target table's own loader: one press
// (one record: a fresh Lua state, the loader compiled and run) should cost well under
// a millisecond, and a batch a small share of its check pass (one run per 1024
// records). Also the look for the key spelling's evidence in its bounded pieces.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "entries/client_entry.h"
#include "entries/client_key_spelling.h"
#include "model/form_values.h"
#include "support/client_loader_text.h"
#include "support/fully_checked_form.h"
#include "validate/client_loader_run.h"

namespace {

using itemsmith::ClientLoaderBatch;
using itemsmith::ExpectedClientItem;
using itemsmith::FormValues;

const std::string kLoader = "\n" + itemsmith::ClientLoaderText("tbl", "\n");

FormValues Round(int n) {
  FormValues values = itemsmith::FullyCheckedForm();
  values.itemId = itemsmith::CodePageText(std::to_string(2000000 + n));
  values.settings.clientKeys = itemsmith::ClientKeySpelling::kDisplayName;
  return values;
}

void BM_LoaderOfOnePress(benchmark::State& state) {
  const FormValues values = Round(0);
  const std::string record = itemsmith::BuildClientEntry(values);
  const std::vector<ExpectedClientItem> expected{*itemsmith::ExpectedClientItemOf(values)};
  for (auto _ : state) {
    const auto verdict = itemsmith::RunClientLoader({"tbl", kLoader, 1}, record, expected);
    if (!verdict.status.ok()) state.SkipWithError("refused");
  }
}

// A batch of `range(0)` rounds, records built beforehand: the loader's share alone.
void BM_LoaderOfABatch(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<std::string> records;
  std::vector<ExpectedClientItem> expected;
  for (int n = 0; n < count; ++n) {
    const FormValues values = Round(n);
    records.push_back(itemsmith::BuildClientEntry(values));
    expected.push_back(*itemsmith::ExpectedClientItemOf(values));
  }
  for (auto _ : state) {
    ClientLoaderBatch batch({"tbl", kLoader, 1});
    for (int n = 0; n < count; ++n) {
      if (!batch.Add(expected[static_cast<size_t>(n)], records[static_cast<size_t>(n)])
               .status.ok()) {
        state.SkipWithError("refused");
      }
    }
    if (!batch.Finish().status.ok()) state.SkipWithError("refused");
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_SpellingEvidence(benchmark::State& state) {
  std::string records;
  for (int n = 0; records.size() < itemsmith::kSpellingEvidenceBytes; ++n) {
    FormValues values = Round(n);
    values.settings.clientKeys = itemsmith::ClientKeySpelling::kFormSpelling;
    records += itemsmith::BuildClientEntry(values);
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(itemsmith::DetectClientKeySpelling("", records));
  }
}

BENCHMARK(BM_LoaderOfOnePress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoaderOfABatch)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpellingEvidence)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
