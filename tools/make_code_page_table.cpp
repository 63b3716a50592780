// Writes the double-byte table of code page 936 as constant arrays for
// src/platform/code_page.cpp, so that the program neither loads iconv's converters nor
// builds and sorts the table at start:
//
//   make_code_page_table OUTPUT
//
// The table includes the user-defined areas: glibc's CP936, with those areas (which
// CP936 rejects) taken from GB18030, which maps them to the private-use characters that
// code page 936 assigns them. Fails, writing nothing, when iconv lacks either converter.

#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kFirstLead = 0x81;
constexpr int kLastLead = 0xFE;
constexpr int kFirstTrail = 0x40;
constexpr int kLastTrail = 0xFE;
constexpr int kTrailCount = kLastTrail - kFirstTrail + 1;
constexpr size_t kPairCount = (kLastLead - kFirstLead + 1) * kTrailCount;
constexpr char32_t kEuro = 0x20AC;  // single byte 0x80 in code page 936

bool IsTrailByte(int b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// Decodes `count` two-byte sequences with iconv into `out` (one code point per pair);
// a pair the converter rejects gives 0. The pairs are converted in runs, one call per
// run of valid ones, because a call per pair makes building the table slow.
void DecodePairs(iconv_t converter, const char* pairs, size_t count, char32_t* out) {
  size_t done = 0;
  while (done < count) {
    char* in = const_cast<char*>(pairs + 2 * done);
    size_t inLeft = 2 * (count - done);
    char* outPtr = reinterpret_cast<char*>(out + done);
    size_t outLeft = sizeof(char32_t) * (count - done);
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    const bool failed =
        iconv(converter, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1);
    const size_t consumed = count - done - inLeft / 2;
    const size_t produced = count - done - outLeft / sizeof(char32_t);
    if (inLeft % 2 != 0 || consumed != produced) {
      // Not one code point per pair: take no chances with this run.
      for (size_t i = done; i < count; ++i) out[i] = 0;
      return;
    }
    done += consumed;
    if (!failed) break;
    out[done++] = 0;  // the rejected pair
  }
}

bool Decode(const char* encoding, const std::string& pairs, std::vector<char32_t>& out) {
  iconv_t converter = iconv_open("UCS-4LE", encoding);
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "make_code_page_table: iconv cannot convert from %s\n", encoding);
    return false;
  }
  DecodePairs(converter, pairs.data(), out.size(), out.data());
  iconv_close(converter);
  return true;
}

struct Table {
  std::vector<char32_t> decode;  // by (lead - 0x81) * 191 + (trail - 0x40); 0: no character
  // Code point to its two bytes, sorted by code point for a binary search.
  std::vector<std::pair<char32_t, uint16_t>> encode;
};

bool BuildTable(Table& table) {
  // Every lead and trail byte pair, in table order.
  std::string pairs;
  pairs.reserve(2 * kPairCount);
  for (int lead = kFirstLead; lead <= kLastLead; ++lead) {
    for (int trail = kFirstTrail; trail <= kLastTrail; ++trail) {
      pairs += static_cast<char>(lead);
      pairs += static_cast<char>(trail);
    }
  }
  std::vector<char32_t>& decode = table.decode;
  decode.assign(kPairCount, 0);
  if (!Decode("CP936", pairs, decode)) return false;
  // The pairs CP936 rejects, once more through GB18030.
  std::vector<size_t> rejected;
  std::string retry;
  for (size_t i = 0; i < decode.size(); ++i) {
    if (decode[i] != 0) continue;
    rejected.push_back(i);
    retry.append(pairs, 2 * i, 2);
  }
  std::vector<char32_t> retried(rejected.size(), 0);
  if (!Decode("GB18030", retry, retried)) return false;
  for (size_t k = 0; k < rejected.size(); ++k) decode[rejected[k]] = retried[k];

  for (size_t i = 0; i < decode.size(); ++i) {
    const auto trail = static_cast<unsigned char>(pairs[2 * i + 1]);
    // A pair never stands for ASCII, nor for the euro sign, which is the single byte
    // 0x80 here; so every character has exactly one encoding.
    if (decode[i] < 0x80 || decode[i] == kEuro || !IsTrailByte(trail)) decode[i] = 0;
    if (decode[i] == 0) continue;
    const auto lead = static_cast<unsigned char>(pairs[2 * i]);
    table.encode.emplace_back(decode[i], static_cast<uint16_t>(lead << 8 | trail));
  }
  // Stable, so that were a code point reachable from two pairs the first would win.
  std::stable_sort(table.encode.begin(), table.encode.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return true;
}

template <typename Values, typename Format>
void WriteArray(std::FILE* out, const char* declaration, const Values& values, Format format) {
  std::fprintf(out, "%s[%zu] = {", declaration, values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    std::fputs(i % 8 == 0 ? "\n   " : "", out);
    std::fprintf(out, " 0x%0*X,", format.width, static_cast<unsigned>(format.value(values[i])));
  }
  std::fputs("\n};\n\n", out);
}

template <typename Get>
struct Format {
  int width;
  Get value;
};
template <typename Get>
Format(int, Get) -> Format<Get>;

bool WriteTable(const Table& table, const char* path) {
  std::FILE* out = std::fopen(path, "w");
  if (!out) {
    std::perror(path);
    return false;
  }
  std::fputs(
      "// Generated by tools/make_code_page_table from the build machine's iconv: the\n"
      "// double-byte table of code page 936. Do not edit.\n\n"
      "#include <cstdint>\n\n"
      "namespace itemsmith::code_page_table {\n\n"
      "// The character of each pair, by (lead - 0x81) * 191 + (trail - 0x40); 0: none.\n",
      out);
  WriteArray(out, "constexpr char32_t kDecode", table.decode,
             Format{4, [](char32_t cp) { return cp; }});
  std::fputs("// Every character of the table in ascending order, and its two bytes.\n", out);
  WriteArray(out, "constexpr char32_t kEncodePoints", table.encode,
             Format{4, [](const auto& entry) { return entry.first; }});
  WriteArray(out, "constexpr uint16_t kEncodeBytes", table.encode,
             Format{4, [](const auto& entry) { return entry.second; }});
  std::fputs("}  // namespace itemsmith::code_page_table\n", out);
  const bool written = !std::ferror(out);
  if (std::fclose(out) != 0 || !written) {
    std::perror(path);
    std::remove(path);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_code_page_table OUTPUT\n");
    return 2;
  }
  Table table;
  if (!BuildTable(table) || !WriteTable(table, argv[1])) return 1;
  return 0;
}
