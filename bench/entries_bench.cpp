// Building the two texts of one item must be cheap next to writing them: a batch of a
// thousand items should cost milliseconds. Times BuildClientEntry + BuildServerEntry
// for the default form and for a form with every line and block filled, and the same
// pair appended into two reused buffers with the job texts worked out once, as a batch
// does; reports entry pairs per second (goals: 1M/s default, 500k/s everything).

#include <benchmark/benchmark.h>

#include "entries/client_entry.h"
#include "entries/server_entry.h"
#include "model/form_values.h"
#include "support/fully_checked_form.h"

namespace {

using itemsmith::FormValues;

void BuildPairs(benchmark::State& state, const FormValues& values) {
  for (auto _ : state) {
    std::string client = itemsmith::BuildClientEntry(values);
    std::string server = itemsmith::BuildServerEntry(values);
    benchmark::DoNotOptimize(client);
    benchmark::DoNotOptimize(server);
  }
  state.counters["pairs/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void AppendPairs(benchmark::State& state, const FormValues& values) {
  std::string client;
  std::string server;
  for (auto _ : state) {
    client.clear();
    server.clear();
    const itemsmith::JobTexts jobs = itemsmith::BuildJobs(values);
    itemsmith::AppendClientEntry(values, jobs, client);
    itemsmith::AppendServerEntry(values, jobs, server);
    benchmark::DoNotOptimize(client.data());
    benchmark::DoNotOptimize(server.data());
  }
  state.counters["pairs/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DefaultForm(benchmark::State& state) { BuildPairs(state, itemsmith::DefaultFormValues()); }
void BM_EverythingChecked(benchmark::State& state) {
  BuildPairs(state, itemsmith::FullyCheckedForm());
}
void BM_DefaultFormAppended(benchmark::State& state) {
  AppendPairs(state, itemsmith::DefaultFormValues());
}
void BM_EverythingCheckedAppended(benchmark::State& state) {
  AppendPairs(state, itemsmith::FullyCheckedForm());
}

BENCHMARK(BM_DefaultForm);
BENCHMARK(BM_EverythingChecked);
BENCHMARK(BM_DefaultFormAppended);
BENCHMARK(BM_EverythingCheckedAppended);

}  // namespace

BENCHMARK_MAIN();
