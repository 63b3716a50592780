#pragma once

// Reads the two built texts of one insert back with the parsers their consumers use,
// before anything is written: the server entry through a YAML parser, the client
// record through Lua 5.1. An entry that would not load, or that would load other
// values than the form holds, is refused with the text, the parser's message and the
// line (counted from the entry's first line, as it will appear when appended).

#include <string>
#include <string_view>

#include "model/form_values.h"
#include "platform/status.h"

namespace itemsmith {

// The server entry as `BuildServerEntry` makes it: parsed after "Body:", it must be a
// sequence of exactly one mapping whose Id, AegisName, Name and Script read back as
// the form meant, whose keys are unique and whose numbers are unsigned integers the
// server can read.
Status ValidateServerEntry(const FormValues& values, std::string_view serverEntry);

// The client record as `BuildClientEntry` makes it: compiled and run as
// "return {" + record + "}" in a fresh Lua state with no libraries and bounded
// instructions and memory, it must give a table of exactly one record whose key,
// display names (under the fields of `values.settings.clientKeys`, as the builder
// names them) and resource names read back as written, and whose slot count and
// class number are numbers.
Status ValidateClientRecord(const FormValues& values, std::string_view clientRecord);

// Both, client record first; the first failure is returned.
Status ValidateEntryPair(const FormValues& values, std::string_view clientRecord,
                         std::string_view serverEntry);

// ValidateEntryPair for the rounds of one batch, in turn, with the same answers. The
// rounds differ only in identifier, model, view and name, so most server entries differ
// from one that has passed whole only in their first three lines (Id, AegisName, Name)
// and their View line: then only those lines are read back, which makes a batch's check
// pass cheaper. Anything else is read whole, and every refusal comes from a whole read.
class BatchEntryValidator {
 public:
  Status Validate(const FormValues& round, std::string_view clientRecord,
                  std::string_view serverEntry);

 private:
  // An entry that passed whole, without its first three lines and its View line.
  bool passed_ = false;
  std::string passedBefore_;
  std::string passedAfter_;
  bool passedWithoutView_ = true;
  std::string passedScript_;  // the script its round held
};

}  // namespace itemsmith
