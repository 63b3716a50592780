// The server entry builder fills about ten one-placeholder templates per entry with
// Create + ReplaceMatches, so one pair on a short ASCII template must cost well under
// half a microsecond. Also times a template with a Chinese value, a subject that needs
// the code-page table, the sample-line extraction's default pattern, and a pattern
// refused as too large to compile.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "extract/regex_object.h"
#include "platform/code_page.h"

namespace {

using itemsmith::RegexObject;

void BM_FillPlaceholder(benchmark::State& state) {
  RegexObject regex;  // one object for many templates, as in a build
  for (auto _ : state) {
    regex.Create("\\[.*?\\]", "\r\n    EquipLevelMin: [EquipLevelMin]");
    benchmark::DoNotOptimize(regex.ReplaceMatches("100"));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FillPlaceholder);

void BM_FillPlaceholderChineseValue(benchmark::State& state) {
  const std::string value = itemsmith::Utf8ToCodePage("[时装]小白兔");
  RegexObject regex;
  for (auto _ : state) {
    regex.Create("\\[.*?\\]", "\r\n    Name: [Name]");
    benchmark::DoNotOptimize(regex.ReplaceMatches(value));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FillPlaceholderChineseValue);

void BM_FillPlaceholderChineseTemplate(benchmark::State& state) {
  const std::string subject = itemsmith::Utf8ToCodePage("\r\n    说明: [Description] 测试道具");
  RegexObject regex;
  for (auto _ : state) {
    regex.Create("\\[.*?\\]", subject);
    benchmark::DoNotOptimize(regex.ReplaceMatches("100"));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FillPlaceholderChineseTemplate);

void BM_SampleLineGroups(benchmark::State& state) {
  const std::string line = itemsmith::Utf8ToCodePage("White_Rabbit--1656--[时装]小白兔");
  for (auto _ : state) {
    RegexObject regex;  // one object per extraction
    regex.Create("^(.*?)--(.*?)--(.*?)$", line);
    benchmark::DoNotOptimize(regex.SubmatchText(1, 3));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SampleLineGroups);

// A pattern whose compiling would take half a gigabyte is refused by the compiler's
// memory cap: each "提取" of it answers at once, and the process's peak memory stays
// where it was (reported as a counter, in kilobytes).
long PeakRssKb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_RefusedNestedRepeat(benchmark::State& state) {
  const long before = PeakRssKb();
  const std::string pattern = "((?:a|b){1,3000}){1,3000}";
  int variant = 0;
  for (auto _ : state) {
    RegexObject regex;
    // A new variant each time, so no cache could answer for the compiler.
    benchmark::DoNotOptimize(regex.Create(pattern + std::string(variant++ % 4, 'a'), "abab"));
  }
  state.counters["peak_rss_growth_kb"] = static_cast<double>(PeakRssKb() - before);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RefusedNestedRepeat);

}  // namespace

BENCHMARK_MAIN();
