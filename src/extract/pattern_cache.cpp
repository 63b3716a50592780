#include "extract/pattern_cache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/code_page.h"

namespace itemsmith {
namespace {

// Memory for backtracking, the compiled matcher's stack or the interpreter's frames,
// is capped: filling it is slow, and no sensible pattern needs more.
constexpr uint32_t kDepthLimit = 100'000;
constexpr uint32_t kHeapLimitKiB = 8 * 1024;
constexpr PCRE2_SIZE kJitStackStart = 32 * 1024;
constexpr PCRE2_SIZE kJitStackMax = 8 * 1024 * 1024;

// PCRE2 options that give the dialect the tool's users write: "\uXXXX" escapes, "[]"
// and "[^]" classes, a back reference to an unset group matching the empty text, and
// "^" matching after a final line break in multi-line mode.
// The subject and pattern are always valid code points (see CodePageToCodePoints), so
// UTF checking is skipped.
constexpr uint32_t kBaseOptions = PCRE2_UTF | PCRE2_NO_UTF_CHECK | PCRE2_USE_OFFSET_LIMIT |
                                  PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS |
                                  PCRE2_MATCH_UNSET_BACKREF | PCRE2_ALT_CIRCUMFLEX;

// The compiled patterns a thread keeps, counted by their compiled and matcher sizes.
constexpr size_t kCacheBytes = 8 * 1024 * 1024;
// What an entry costs besides its compiled code: the key and the bookkeeping.
constexpr size_t kEntryOverheadBytes = 256;

constexpr size_t kHeader = alignof(std::max_align_t);

}  // namespace

void* CappedAllocator::Allocate(PCRE2_SIZE size, void* data) {
  auto& self = *static_cast<CappedAllocator*>(data);
  if (size > self.ceiling - std::min(self.ceiling, self.inUse) || size > SIZE_MAX - kHeader) {
    self.refused = true;
    return nullptr;
  }
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof size);
  self.inUse += size;
  return block + kHeader;
}

void CappedAllocator::Free(void* pointer, void* data) {
  if (pointer == nullptr) return;
  auto& self = *static_cast<CappedAllocator*>(data);
  unsigned char* block = static_cast<unsigned char*>(pointer) - kHeader;
  size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  self.inUse -= size;
  std::free(block);
}

PatternCache::PatternCache() {
  generalContext_ =
      pcre2_general_context_create(&CappedAllocator::Allocate, &CappedAllocator::Free, &allocator_);
  compileContext_ = pcre2_compile_context_create(generalContext_);
  matchContext_ = pcre2_match_context_create(nullptr);
  if (compileContext_ != nullptr) pcre2_set_newline(compileContext_, PCRE2_NEWLINE_ANYCRLF);
  jitStack_ = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
  if (matchContext_ != nullptr) {
    pcre2_set_depth_limit(matchContext_, kDepthLimit);
    pcre2_set_heap_limit(matchContext_, kHeapLimitKiB);
    if (jitStack_ != nullptr) pcre2_jit_stack_assign(matchContext_, nullptr, jitStack_);
  }
}

PatternCache::~PatternCache() {
  for (CompiledPattern& entry : entries_) Release(entry);
  pcre2_match_context_free(matchContext_);
  pcre2_jit_stack_free(jitStack_);
  pcre2_compile_context_free(compileContext_);
  pcre2_general_context_free(generalContext_);
}

CompiledPattern* PatternCache::Find(std::string_view pattern, uint32_t options, bool& tooLarge) {
  tooLarge = false;
  ++useCounter_;
  for (CompiledPattern& entry : entries_) {
    if (entry.options == options && entry.pattern == pattern) {
      entry.lastUse = useCounter_;
      return &entry;
    }
  }
  if (compileContext_ == nullptr || matchContext_ == nullptr) return nullptr;

  CompiledPattern compiled = Compile(pattern, options, tooLarge);
  if (compiled.code == nullptr) return nullptr;
  while (!entries_.empty() && bytes_ + compiled.bytes > kCacheBytes) EvictOldest();
  bytes_ += compiled.bytes;
  compiled.lastUse = useCounter_;
  entries_.push_back(std::move(compiled));
  return &entries_.back();
}

CompiledPattern PatternCache::Compile(std::string_view pattern, uint32_t options, bool& tooLarge) {
  CompiledPattern compiled;
  const std::u32string codePoints = CodePageToCodePoints(pattern);
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  allocator_.refused = false;
  allocator_.ceiling = allocator_.inUse + kCompileMemoryBytes;
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(codePoints.data()), codePoints.size(), options,
                    &errorCode, &errorOffset, compileContext_);
  allocator_.ceiling = SIZE_MAX;
  if (code == nullptr) {
    tooLarge = allocator_.refused;
    return compiled;
  }
  // The compiled matcher is many times faster; where it is not available the
  // interpreter serves.
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  pcre2_match_data* matchData = pcre2_match_data_create_from_pattern(code, nullptr);
  uint32_t groupCount = 0;
  size_t codeSize = 0;
  size_t jitSize = 0;
  if (matchData == nullptr || pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groupCount) != 0 ||
      pcre2_pattern_info(code, PCRE2_INFO_SIZE, &codeSize) != 0) {
    pcre2_match_data_free(matchData);
    pcre2_code_free(code);
    return compiled;
  }
  if (pcre2_pattern_info(code, PCRE2_INFO_JITSIZE, &jitSize) != 0) jitSize = 0;
  compiled.pattern.assign(pattern);
  compiled.options = options;
  compiled.code = code;
  compiled.matchData = matchData;
  compiled.groupCount = groupCount;
  compiled.bytes = codeSize + jitSize + pattern.size() + kEntryOverheadBytes +
                   2 * sizeof(PCRE2_SIZE) * (static_cast<size_t>(groupCount) + 1);
  return compiled;
}

void PatternCache::EvictOldest() {
  auto oldest = entries_.begin();
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->lastUse < oldest->lastUse) oldest = it;
  }
  bytes_ -= oldest->bytes;
  Release(*oldest);
  entries_.erase(oldest);
}

void PatternCache::Release(CompiledPattern& entry) {
  pcre2_match_data_free(entry.matchData);
  pcre2_code_free(entry.code);
  entry = CompiledPattern{};
}

namespace {

// The caches of the running threads, owned here rather than by a thread_local object:
// MinGW's runtime may free a thread's thread_local storage before it runs the
// destructors of the objects in it, and the cache's destructor would then free PCRE2
// memory through pointers already gone. A thread finds its own cache through a plain
// pointer, and an empty guard, which reads nothing of its own, hands the cache back
// when the thread ends.
std::mutex& CachesMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;  // never destroyed, like the map it guards
}

std::map<std::thread::id, std::unique_ptr<PatternCache>>& Caches() {
  static auto* caches = new std::map<std::thread::id, std::unique_ptr<PatternCache>>;
  return *caches;  // never destroyed: a thread may end after static destruction began
}

struct CacheReturn {
  ~CacheReturn() {
    std::unique_ptr<PatternCache> ended;
    {
      const std::lock_guard lock(CachesMutex());
      auto found = Caches().find(std::this_thread::get_id());
      if (found == Caches().end()) return;
      ended = std::move(found->second);
      Caches().erase(found);
    }
  }
};

}  // namespace

PatternCache& ThreadPatternCache() {
  thread_local PatternCache* cache = nullptr;
  if (cache == nullptr) {
    thread_local CacheReturn handBack;
    (void)handBack;  // constructed with the cache, so that its end frees the cache
    auto made = std::make_unique<PatternCache>();
    cache = made.get();
    const std::lock_guard lock(CachesMutex());
    Caches()[std::this_thread::get_id()] = std::move(made);
  }
  return *cache;
}

uint32_t CompileOptions(bool caseSensitive, bool multiline) {
  uint32_t options = kBaseOptions;
  if (!caseSensitive) options |= PCRE2_CASELESS;
  // Without multi-line mode "$" matches only at the very end, not before a final
  // line break.
  options |= multiline ? PCRE2_MULTILINE : PCRE2_DOLLAR_ENDONLY;
  return options;
}

}  // namespace itemsmith
