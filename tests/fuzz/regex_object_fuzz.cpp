// RegexObject with a fuzzed pattern, subject and replacement: every call returns, and
// within 100 ms of processor time. Matching is bounded by the object's limits and
// compiling by the cap on the compiler's memory. Patterns are kept to 64 bytes, the size
// of a typed pattern, so a short run spends its time on many patterns, not on long ones.

#include <fuzzer/FuzzedDataProvider.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "extract/regex_object.h"

namespace {

constexpr size_t kLongestPattern = 64;
constexpr auto kSlowestCall = std::chrono::milliseconds(100);

// The processor time of this thread: a busy machine that holds the fuzzer back does not
// count against a call.
std::chrono::nanoseconds ThreadTime() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Runs `call` and aborts, naming it, when it takes longer than kSlowestCall.
template <typename Call>
auto Timed(const char* what, Call call) {
  const auto start = ThreadTime();
  auto result = call();
  const auto took = ThreadTime() - start;
  if (took > kSlowestCall) {
    std::fprintf(stderr, "%s took %lld ms\n", what,
                 static_cast<long long>(
                     std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    std::abort();
  }
  return result;
}

}  // namespace

// The code-page table and the regex engine are set up once per process, on first use;
// that is start-up work, not the time of a call.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  itemsmith::RegexObject warmUp;
  warmUp.Create("(a)",
                "\xB0\xA1"
                "a");  // a double-byte character, then "a"
  (void)warmUp.ReplaceMatches("$1");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const bool caseSensitive = input.ConsumeBool();
  const bool multiline = input.ConsumeBool();
  const bool global = input.ConsumeBool();
  const bool quoteToken = input.ConsumeBool();
  const std::string pattern = input.ConsumeRandomLengthString(kLongestPattern);
  const std::string replacement = input.ConsumeRandomLengthString(16);
  const std::string subject = input.ConsumeRemainingBytesAsString();

  itemsmith::RegexObject regex;
  const bool compiled = Timed("Create", [&] {
    return regex.Create(pattern, subject, caseSensitive, multiline, global, quoteToken);
  });
  const int matches = Timed("MatchCount", [&] { return regex.MatchCount(); });
  const int groups = Timed("SubmatchCount", [&] { return regex.SubmatchCount(); });
  if (!compiled && (matches != 0 || groups != 0)) std::abort();
  if (matches < 0 || groups < 0) std::abort();
  // A few matches and groups, and the numbers just outside them.
  for (int m = 0; m <= matches + 1 && m <= 4; ++m) {
    for (int g = 0; g <= groups + 1 && g <= 4; ++g) {
      (void)Timed("SubmatchText", [&] { return regex.SubmatchText(m, g); });
    }
  }
  const std::string replaced =
      Timed("ReplaceMatches", [&] { return regex.ReplaceMatches(replacement); });
  if (matches == 0 && replaced != subject) std::abort();
  return 0;
}
