#pragma once

// Compiling a pattern, bounded in memory, and the calling thread's cache of compiled
// patterns. Internal to extract/: it speaks PCRE2's types.

#define PCRE2_CODE_UNIT_WIDTH 32
#include <pcre2.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace itemsmith {

// Compiling is bounded: a short pattern with nested counted repeats, such as
// "((?:a|b){1,3000}){1,3000}", would otherwise take half a gigabyte and seconds to
// compile. PCRE2 works out the compiled size before it allocates, so a capped
// allocator refuses such a pattern at once, and pcre2_compile fails as for an invalid
// one. No pattern a user writes for a sample line comes near the cap.
inline constexpr size_t kCompileMemoryBytes = 4 * 1024 * 1024;

struct CompiledPattern {
  std::string pattern;  // code-page bytes, the cache key together with `options`
  uint32_t options = 0;
  pcre2_code* code = nullptr;
  pcre2_match_data* matchData = nullptr;
  uint32_t groupCount = 0;
  uint64_t lastUse = 0;
  size_t bytes = 0;  // what it counts against the cache's bound
};

// PCRE2's allocations for one thread's patterns, with a ceiling that is lowered while
// a pattern compiles. Each block carries its size in front, since free is not told it.
struct CappedAllocator {
  size_t inUse = 0;
  size_t ceiling = SIZE_MAX;
  bool refused = false;  // an allocation was refused since the last reset

  static void* Allocate(PCRE2_SIZE size, void* data);
  static void Free(void* pointer, void* data);
};

// The compiled patterns of one thread: the server entry builder compiles the same
// placeholder pattern for every line of every entry. Bounded by bytes, the least
// recently used going first.
class PatternCache {
 public:
  PatternCache();
  ~PatternCache();
  PatternCache(const PatternCache&) = delete;
  PatternCache& operator=(const PatternCache&) = delete;

  // Carries the matching limits for backtracking memory; the search sets its own step
  // and offset limits on it before each match.
  pcre2_match_context* matchContext() { return matchContext_; }
  size_t bytes() const { return bytes_; }

  // The compiled pattern, or nullptr when it does not compile; `tooLarge` then tells
  // whether it was refused for its size rather than its syntax.
  CompiledPattern* Find(std::string_view pattern, uint32_t options, bool& tooLarge);

 private:
  CompiledPattern Compile(std::string_view pattern, uint32_t options, bool& tooLarge);
  void EvictOldest();
  static void Release(CompiledPattern& entry);

  std::vector<CompiledPattern> entries_;  // a pointer into it lasts until the next Find
  size_t bytes_ = 0;
  uint64_t useCounter_ = 0;
  CappedAllocator allocator_;  // outlives every context and code that uses it
  pcre2_general_context* generalContext_ = nullptr;
  pcre2_compile_context* compileContext_ = nullptr;
  pcre2_match_context* matchContext_ = nullptr;
  pcre2_jit_stack* jitStack_ = nullptr;
};

PatternCache& ThreadPatternCache();

// The PCRE2 options for the tool's dialect with these two switches.
uint32_t CompileOptions(bool caseSensitive, bool multiline);

}  // namespace itemsmith
