#pragma once

// Reads the two built texts of one insert back with the parsers their consumers use,
// before anything is written: the server entry through a YAML parser, the client
// record through Lua 5.1. An entry that would not load, or that would load other
// values than the form holds, is refused with the text, the parser's message and the
// line (counted from the entry's first line, as it will appear when appended).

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
// display names and resource names read back as written, and whose slot count and
// class number are numbers.
Status ValidateClientRecord(const FormValues& values, std::string_view clientRecord);

// Both, client record first; the first failure is returned.
Status ValidateEntryPair(const FormValues& values, std::string_view clientRecord,
                         std::string_view serverEntry);

}  // namespace itemsmith
