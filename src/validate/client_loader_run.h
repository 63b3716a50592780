#pragma once

// Reads new client records back as the client will: the target table's own loader (the
// Lua text after the table, which defines `main` or `main_server`) runs in a sandboxed
// Lua 5.1 over a table that holds only the new records, with the client's registration
// functions replaced by strict stand-ins (validate/loader_stand_ins.h). Every new item
// must reach them with its identifier, both names, both resource names, its
// description lines in order, its slot count and its view. Only the new records are
// run, so a press costs one record and a batch one run per chunk of records.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/form_values.h"
#include "platform/status.h"
#include "platform/text_types.h"

namespace itemsmith {

// One new item as its record holds it: the form's identifier and its two texts as the
// builder writes them (blanks trimmed). The description, slot count and view are read
// from the record itself.
struct ExpectedClientItem {
  std::uint32_t id = 0;
  CodePageText name;      // both display names
  CodePageText resource;  // both resource names
};

// The item `BuildClientEntry(values)` writes; nothing when the identifier is not one
// the server loads (the record's read-back refuses that).
std::optional<ExpectedClientItem> ExpectedClientItemOf(const FormValues& values);

// The target's loader: the table's name and the text after the table.
struct ClientLoader {
  std::string_view tableName;  // a Lua name, such as "tbl"
  // The text after the table's closing brace; or the file's bytes from the insertion
  // point of new records on, before that brace: blanks, comments and one "}" at its
  // start are the table's end and passed over.
  std::string_view text;
  int firstLine = 1;  // the line of the file `text` starts on, for messages
};

struct LoaderVerdict {
  // Ok; kInvalidEntry when the loader fails, answers false or misses or garbles an item;
  // kNotFound when the loader text defines neither `main` nor `main_server`, or calls a
  // function the tool has no stand-in for (nothing it can judge: the caller decides); kInvalidInput
  // for a table name that is no Lua name.
  Status status;
  std::optional<std::uint32_t> item;  // the record a refusal names, when it names one
};

// Runs `loader` over `newRecords` (records as the builder makes them, one per item of
// `expected`, in any order): `<tableName> = {` + records + `}`, then the loader text,
// then `main` (or, without it, `main_server`, whose AddItem takes an identifier, the
// identified name and the slot count). Memory and instructions are bounded; a loader
// that runs on without end is refused.
LoaderVerdict RunClientLoader(const ClientLoader& loader, std::string_view newRecords,
                              std::span<const ExpectedClientItem> expected);

// A batch's records, run through the loader a chunk at a time: the first failure is
// answered by the `Add` that filled its chunk, or by `Finish`.
class ClientLoaderBatch {
 public:
  // Records in one run: their table stays a few megabytes whatever the batch's size.
  static constexpr size_t kItemsPerRun = 1024;

  explicit ClientLoaderBatch(const ClientLoader& loader);
  LoaderVerdict Add(const ExpectedClientItem& item, std::string_view record);
  LoaderVerdict Finish();

 private:
  std::string tableName_;
  std::string text_;
  int firstLine_ = 1;
  std::string records_;
  std::vector<ExpectedClientItem> expected_;
};

}  // namespace itemsmith
