// The duplicate index on fuzzed file bytes must agree with a slow scan that reads each
// line on its own: first on the files as written, then after each has grown, which
// takes the index's path that reads only the new bytes.

#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "validate/duplicate_index.h"

namespace {

using itemsmith::DuplicateField;
using itemsmith::DuplicateHit;
using itemsmith::IdentifierCandidate;

// First line (from 1) of each identifier and each lower-case internal name.
struct Found {
  // std::map::emplace keeps an existing key, so each identifier and each name keeps the line of
  // its first appearance and later duplicates in the same file are ignored.
  std::map<std::uint32_t, std::uint64_t> ids;
  std::map<std::string, std::uint64_t> names;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Only the ASCII letters A to Z change; every other byte, code-page bytes included, is kept as it
// is.
std::string Lower(std::string s) {
  for (char& c : s) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  return s;
}

// Reads `word` at `at` after any blanks; false when it is not there.
bool Expect(const std::string& line, size_t& at, const std::string& word) {
  while (at < line.size() && IsBlank(line[at])) ++at;
  // When `at` has reached the end of the line, compare sees an empty rest and fails for any
  // non-empty word, so no bounds check is needed.
  if (line.compare(at, word.size(), word) != 0) return false;
  at += word.size();
  return true;
}

// Decimal digits at `at` after any blanks, as a 32-bit identifier.
bool Number(const std::string& line, size_t& at, std::uint32_t& id) {
  while (at < line.size() && IsBlank(line[at])) ++at;
  const size_t first = at;
  while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
  if (at == first) return false;
  std::string digits = line.substr(first, at - first);
  // Leading zeros are dropped but one digit always stays: "0042" loses two bytes to give "42", and
  // "000" gives "0" because min picks size minus one when no other digit exists.
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  // More than ten digits, or ten digits that sort after "4294967295" (same length, so text order
  // is number order), would not fit 32 bits; rejecting them keeps stoull within range.
  if (digits.size() > 10 || (digits.size() == 10 && digits > "4294967295")) return false;
  id = static_cast<std::uint32_t>(std::stoull(digits));
  return true;
}

// "- Id: N" followed by nothing but blanks, CRs or a "#" comment; "AegisName: X", X
// without its quotes or its " #" comment.
void ServerLine(const std::string& line, std::uint64_t number, Found& found) {
  size_t at = 0;
  std::uint32_t id = 0;
  // A line whose first non-blank byte is "-" is read only as an Id line; if "Id:" and a number do
  // not follow, it is dropped and not tried as an AegisName line.
  if (Expect(line, at, "-")) {
    if (!Expect(line, at, "Id:") || !Number(line, at, id)) return;
    std::string rest = line.substr(at);
    while (!rest.empty() && IsBlank(rest.front())) rest.erase(0, 1);
    // After the number only blanks, then nothing, a "#" comment or carriage returns may remain: "-
    // Id: 501 # note" and "- Id: 501\r" count, "- Id: 501x" does not.
    if (rest.empty() || rest[0] == '#' || rest.find_first_not_of('\r') == std::string::npos) {
      found.ids.emplace(id, number);
    }
    return;
  }
  // Reset so the AegisName key is read from the start of the line again.
  at = 0;
  if (!Expect(line, at, "AegisName:")) return;
  std::string name = line.substr(at);
  while (!name.empty() && IsBlank(name.front())) name.erase(0, 1);
  while (!name.empty() && (IsBlank(name.back()) || name.back() == '\r')) name.pop_back();
  // A name quoted with the same mark at both ends loses its quotes and is not searched for " #";
  // otherwise "Knife # old" is cut to "Knife".
  if (name.size() >= 2 && (name[0] == '"' || name[0] == '\'') && name.back() == name[0]) {
    name = name.substr(1, name.size() - 2);
  } else if (const size_t comment = name.find(" #"); comment != std::string::npos) {
    name.resize(comment);
    while (!name.empty() && IsBlank(name.back())) name.pop_back();
  }
  if (!name.empty()) found.names.emplace(Lower(name), number);
}

// "[N] = {".
void ClientLine(const std::string& line, std::uint64_t number, Found& found) {
  size_t at = 0;
  std::uint32_t id = 0;
  // Expect skips blanks before each token, so "[ 501 ] = {" counts too; whatever follows the brace
  // is not read.
  if (Expect(line, at, "[") && Number(line, at, id) && Expect(line, at, "]") &&
      Expect(line, at, "=") && Expect(line, at, "{")) {
    found.ids.emplace(id, number);
  }
}

Found SlowScan(const std::string& bytes, bool server) {
  Found found;
  std::uint64_t number = 0;
  size_t start = 0;
  // Lines are cut at line feeds only, so a carriage return stays in the line; a final line feed
  // adds no empty line because the loop stops when start reaches the size.
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(start, end - start);
    ++number;
    server ? ServerLine(line, number, found) : ClientLine(line, number, found);
    start = end + 1;
  }
  return found;
}

// What the index must answer for `candidates`, hit by hit in list order.
std::vector<DuplicateHit> Expected(const Found& server, const Found& client,
                                   const std::string& serverPath, const std::string& clientPath,
                                   const std::vector<IdentifierCandidate>& candidates) {
  // Each candidate gets at most one identifier hit and one name hit, in that order. Identifiers
  // are looked up in the server file, then the client file, then earlier candidates; names only in
  // the server file, then earlier candidates.
  std::vector<DuplicateHit> hits;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const IdentifierCandidate& c = candidates[i];
    if (auto it = server.ids.find(c.id); it != server.ids.end()) {
      hits.push_back({i, DuplicateField::kId, serverPath, it->second});
    } else if (auto cit = client.ids.find(c.id); cit != client.ids.end()) {
      hits.push_back({i, DuplicateField::kId, clientPath, cit->second});
    } else {
      for (size_t j = 0; j < i; ++j) {
        if (candidates[j].id == c.id) {
          // A hit on an earlier candidate has an empty path and carries that candidate's list
          // position in the line field.
          hits.push_back({i, DuplicateField::kId, {}, j});
          break;
        }
      }
    }
    // The identifier check runs first even when the name is empty; only the name check is skipped.
    if (c.aegisName.empty()) continue;
    const std::string lower = Lower(c.aegisName);
    if (auto it = server.names.find(lower); it != server.names.end()) {
      hits.push_back({i, DuplicateField::kAegisName, serverPath, it->second});
      // A server hit wins, so no earlier candidate is searched for this name.
      continue;
    }
    for (size_t j = 0; j < i; ++j) {
      if (Lower(candidates[j].aegisName) == lower) {
        hits.push_back({i, DuplicateField::kAegisName, {}, j});
        break;
      }
    }
  }
  return hits;
}

bool SameHits(const std::vector<DuplicateHit>& a, const std::vector<DuplicateHit>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Order matters: the index must report hits in the same order as the expected list.
    if (a[i].candidate != b[i].candidate || a[i].field != b[i].field || a[i].path != b[i].path ||
        a[i].line != b[i].line) {
      return false;
    }
  }
  return true;
}

void Append(const std::string& path, const std::string& bytes) {
  // Append mode creates a missing file, which the first write of each run relies on.
  std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

std::string folder;

void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// A fresh folder under /tmp for the whole run, removed at the end.
const std::string& Folder() {
  // The folder is made once per process and shared by every run.
  if (folder.empty()) {
    char name[] = "/tmp/itemsmith_fuzz_XXXXXX";
    if (::mkdtemp(name) == nullptr) std::abort();
    folder = name;
    std::atexit(RemoveFolder);
  }
  return folder;
}

// The candidates arrive by copy, so the entries added for each file's contents do not carry over
// into the second comparison.
void Compare(itemsmith::DuplicateIndex& index, const std::string& serverPath,
             const std::string& clientPath, const std::string& serverBytes,
             const std::string& clientBytes, std::vector<IdentifierCandidate> candidates) {
  const Found server = SlowScan(serverBytes, true);
  const Found client = SlowScan(clientBytes, false);
  // Every identifier and server name found by the scan is queried, so every entry in the files
  // must be reported as a hit, along with the fuzzed candidates.
  for (const auto& [id, line] : server.ids) candidates.push_back({id, {}});
  for (const auto& [id, line] : client.ids) candidates.push_back({id, {}});
  for (const auto& [name, line] : server.names)
    candidates.push_back({0, itemsmith::CodePageText(name)});
  const auto hits = index.FindDuplicates(serverPath, clientPath, candidates);
  // A failed lookup counts as a failure, since the files were just written.
  if (!hits.ok()) std::abort();
  if (!SameHits(hits.value, Expected(server, client, serverPath, clientPath, candidates))) {
    std::fprintf(stderr, "the index and the line-by-line scan disagree\n");
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  // Zero to three candidates with identifiers 0 to 20, so they often collide with one another and
  // with small numbers in the fuzzed files.
  std::vector<IdentifierCandidate> candidates(input.ConsumeIntegralInRange(0, 3));
  for (IdentifierCandidate& c : candidates) {
    c.id = input.ConsumeIntegralInRange<std::uint32_t>(0, 20);
    c.aegisName = itemsmith::CodePageText(input.ConsumeRandomLengthString(8));
  }
  const std::string serverStart = input.ConsumeRandomLengthString(2048);
  const std::string clientStart = input.ConsumeRandomLengthString(2048);
  const std::string serverMore = input.ConsumeRandomLengthString(2048);
  const std::string clientMore = input.ConsumeRemainingBytesAsString();

  const std::string serverPath = Folder() + "/item_db.yml";
  const std::string clientPath = Folder() + "/itemInfo.lub";
  ::unlink(serverPath.c_str());
  ::unlink(clientPath.c_str());
  Append(serverPath, serverStart);
  Append(clientPath, clientStart);

  // One index serves both comparisons, so the second call sees the same files after they have
  // grown.
  itemsmith::DuplicateIndex index;
  Compare(index, serverPath, clientPath, serverStart, clientStart, candidates);
  Append(serverPath, serverMore);
  Append(clientPath, clientMore);
  // The expected answer is scanned from the joined bytes, as the files now hold both parts.
  Compare(index, serverPath, clientPath, serverStart + serverMore, clientStart + clientMore,
          candidates);
  return 0;
}
