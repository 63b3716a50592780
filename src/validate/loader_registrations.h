#pragma once

// What a run of the client's loader is judged by: what each new record holds, what the
// registration stand-ins were given, and the refusals that name the record at fault.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "platform/text_types.h"
#include "validate/client_loader_run.h"
#include "validate/loader_stand_ins.h"

namespace itemsmith {

// What one new record holds besides its names, read from the table as Lua built it.
struct RecordHolds {
  bool found = false;
  std::vector<std::string> identifiedDescription;
  std::vector<std::string> unidentifiedDescription;
  std::optional<double> slotCount;
  std::optional<double> classNum;
};

// Every expected item registered once at least, with the names, resource names,
// description lines (in order, other lines between them allowed), slot count and view
// its record holds; the first call the stand-ins rejected comes first.
LoaderVerdict CheckRegistrations(const LoaderRecorder& recorder,
                                 std::span<const ExpectedClientItem> expected,
                                 std::span<const RecordHolds> holds);

// Where a run failed: building the records' table, running the text after it, or in
// the loader's entry function.
enum class LoaderStep { kRecords, kLoaderText, kEntry };

// A Lua error (or the instruction bound) as a refusal; `entryName` for kEntry. An empty
// message stands for an error value that is no string.
Status LoaderFailure(LoaderStep step, std::optional<std::uint32_t> item, bool outOfInstructions,
                     std::string_view luaMessage, const char* entryName = nullptr);
Status LoaderAnsweredFalse(const char* entryName, std::optional<std::uint32_t> item,
                           std::string_view message);
Status NoLoaderEntry();
Status BadTableName(std::string_view name);
Status LoaderOutOfMemory();

}  // namespace itemsmith
