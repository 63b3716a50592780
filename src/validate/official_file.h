#pragma once

// What one of the server's own item database files defines, as the server reads it:
// every entry under "Body:" with its identifier, internal name and shown name, and the
// files its "Footer:" imports. Only these few keys are read, line by line, so a file of
// tens of megabytes is read in one pass without a YAML parser.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "platform/text_types.h"
#include "validate/file_reading.h"

namespace itemsmith {

struct OfficialEntry {
  std::uint32_t id = 0;
  std::uint64_t line = 0;  // the line of its "Id:", from 1
  CodePageText aegisName;  // as written; empty when the entry names none
  CodePageText name;
};

// One item of "Footer: Imports:". The server loads `path` (relative to the folder it
// runs in, the one above `db`) after this file, when `mode` is empty or names the
// edition it was built for. The path is the file's bytes, which the server opens as they
// are.
struct FooterImport {
  NativePath path;
  CodePageText mode;
};

struct OfficialFile {
  std::vector<OfficialEntry> entries;  // in file order
  std::vector<FooterImport> imports;   // in file order
};

// Reads a file's bytes in blocks of any size; a line may span blocks.
class OfficialFileParser {
 public:
  void Feed(std::string_view bytes);
  // The last line, then everything found.
  OfficialFile Finish();

 private:
  enum class Section { kOther, kBody, kFooter };

  void Line(std::string_view line);
  void BodyLine(size_t indent, std::string_view rest);
  void FooterLine(std::string_view rest);
  void EntryKey(std::string_view text);
  void CloseEntry();
  void CloseImport();

  OfficialFile file_;
  std::string pending_;  // the first bytes of a line not yet ended
  std::uint64_t lineNumber_ = 0;
  Section section_ = Section::kOther;
  // The column of the dashes of the body's entries, once the first is seen.
  std::int64_t listColumn_ = -1;
  // The entry being read: its keys sit at `keyColumn_` (-1 until its first key).
  bool entryOpen_ = false;
  bool entryHasId_ = false;
  std::int64_t keyColumn_ = -1;
  OfficialEntry entry_;
  bool importOpen_ = false;
  FooterImport import_;
};

// The whole of an open file.
Result<OfficialFile> ReadOfficialFile(const ReadOnlyFile& file);

}  // namespace itemsmith
