/*
 * Checks how the key spelling of client records is chosen and then kept consistent.
 * DetectClientKeySpelling weighs the loader text before the records. ResolveClientKeySpelling lets
 * an explicit setting override that detection, and falls back to the form spelling when neither
 * text gives evidence. The chosen spelling then drives both BuildClientEntry and the read-back in
 * ValidateClientRecord and BatchEntryValidator.
 */
#include "entries/client_key_spelling.h"

#include <gtest/gtest.h>

#include <string>

#include "entries/client_entry.h"
#include "entries/server_entry.h"
#include "model/form_values.h"
#include "validate/entry_validation.h"

namespace itemsmith {
namespace {

constexpr ClientKeySpelling kFollow = ClientKeySpelling::kFollowFile;
constexpr ClientKeySpelling kForm = ClientKeySpelling::kFormSpelling;
constexpr ClientKeySpelling kDisplay = ClientKeySpelling::kDisplayName;

// Two loaders that read one spelling each, one declaring main with main = function() and the other
// with function main(), and both are detected.
constexpr const char* kReadsDisplayName =
    "\nmain = function()\n  for ItemID, DESC in pairs(tbl) do\n"
    "    result, msg = AddItem(ItemID, DESC.unidentifiedDisplayName, "
    "DESC.unidentifiedResourceName, DESC.identifiedDisplayName, DESC.identifiedResourceName, "
    "DESC.slotCount, DESC.ClassNum)\n  end\n  return true, \"good\"\nend\n";
constexpr const char* kReadsFormSpelling =
    "\nfunction main()\n  for ItemID, DESC in pairs(tbl) do\n"
    "    AddItem(ItemID, DESC.unidentifiedDiSPlayName, DESC.unidentifiedResourceName,\n"
    "            DESC.identifiedDiSPlayName, DESC.identifiedResourceName, DESC.slotCount,\n"
    "            DESC.ClassNum)\n  end\n  return true, \"good\"\nend\n";
// Record fragments that open a tbl table with one record in one spelling, and neither closes the
// table.
constexpr const char* kClientRecords =
    "tbl = {\n\t[501] = {\n\t\tunidentifiedDisplayName = \"Red Potion\",\n"
    "\t\tidentifiedDisplayName = \"Red Potion\",\n\t\tslotCount = 0,\n\t},\n";
constexpr const char* kFormRecords =
    "tbl = {\n\t[2000001] = {\n\t\tunidentifiedDiSPlayName = \"x\",\n"
    "\t\tidentifiedDiSPlayName = \"x\",\n\t},\n";

TEST(ClientKeySpelling, TheLoaderDecidesThenTheRecords) {
  struct Case {
    const char* name;
    std::string loader;
    std::string records;
    ClientKeySpelling expected;
  };
  // The loader decides first, and the records decide only when the loader names both spellings or
  // neither. Comments, long strings, longer identifiers and quoted description text count as no
  // evidence. The mixed case skips the first 7 characters of kClientRecords, "tbl = {", so the
  // client record lands inside the form table.
  const Case cases[] = {
      {"empty file", "", "", kFollow},
      {"table without records", "", "tbl = {\n", kFollow},
      {"loader of the client's spelling", kReadsDisplayName, "", kDisplay},
      {"loader of the form's spelling", kReadsFormSpelling, "", kForm},
      {"the loader outweighs the records", kReadsDisplayName, kFormRecords, kDisplay},
      {"records of the client's spelling", "", kClientRecords, kDisplay},
      {"records of the form's spelling", "", kFormRecords, kForm},
      {"a table holding both keeps the client's", "",
       std::string(kFormRecords) + (kClientRecords + 7), kDisplay},
      {"a loader that reads both leaves it to the records",
       "AddItem(ItemID, DESC.identifiedDisplayName or DESC.identifiedDiSPlayName)", kFormRecords,
       kForm},
      {"a key read through a string", "AddItem(ItemID, DESC[\"identifiedDisplayName\"])", "",
       kDisplay},
      {"names in comments are no evidence",
       "-- DESC.identifiedDisplayName\n--[==[ identifiedDisplayName ]==]\n", kFormRecords, kForm},
      {"nor in a long string", "note = [[identifiedDisplayName]]", "", kFollow},
      {"a longer name is another name", "DESC.identifiedDisplayNameEx", "", kFollow},
      {"a description line naming the key is no key", "",
       "\t\t\t\"unidentifiedDisplayName is a key\",\n", kFollow},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetectClientKeySpelling(c.loader, c.records), c.expected) << c.name;
  }
}

TEST(ClientKeySpelling, EvidenceIsLookedForInABoundedPiece) {
  // Putting kSpellingEvidenceBytes spaces first moves the loader's evidence past the searched
  // piece, so only the form-spelled records count.
  const std::string far = std::string(kSpellingEvidenceBytes, ' ') + kReadsDisplayName;
  EXPECT_EQ(DetectClientKeySpelling(far, kFormRecords), kForm);
}

TEST(ClientKeySpelling, TheSettingForcesASpellingAndNoEvidenceKeepsTheForms) {
  EXPECT_EQ(ResolveClientKeySpelling(kForm, kReadsDisplayName, kClientRecords), kForm);
  EXPECT_EQ(ResolveClientKeySpelling(kDisplay, kReadsFormSpelling, kFormRecords), kDisplay);
  // Unlike DetectClientKeySpelling, which answers kFollow for empty texts, resolving with no
  // evidence at all answers kForm.
  EXPECT_EQ(ResolveClientKeySpelling(kFollow, kReadsDisplayName, ""), kDisplay);
  EXPECT_EQ(ResolveClientKeySpelling(kFollow, "", ""), kForm);
}

TEST(ClientKeySpelling, TheRecordAndItsReadBackUseTheSameKeys) {
  FormValues values = DefaultFormValues();
  // The first record carries whatever spelling DefaultFormValues holds, and the next two force
  // each spelling.
  const std::string unresolved = BuildClientEntry(values);
  values.settings.clientKeys = kForm;
  const std::string form = BuildClientEntry(values);
  values.settings.clientKeys = kDisplay;
  const std::string display = BuildClientEntry(values);

  // Without evidence the record is the one the form has always written.
  EXPECT_EQ(unresolved, form);
  std::string renamed = form;
  for (const std::string key : {"unidentifiedDiSPlayName", "identifiedDiSPlayName"}) {
    const size_t at = renamed.find("\t" + key);
    ASSERT_NE(at, std::string::npos) << key;
    // For identifiedDiSPlayName (21 characters) the key starts one past the tab, and moving 21 -
    // 11 = 10 further reaches its last 11 characters, DiSPlayName, which become DisplayName. The
    // 23-character unidentified key works the same way.
    renamed.replace(at + 1 + key.size() - 11, 11, "DisplayName");
  }
  EXPECT_EQ(display, renamed);

  // The read-back looks for the keys of the values' spelling.
  EXPECT_TRUE(ValidateClientRecord(values, display).ok());
  EXPECT_FALSE(ValidateClientRecord(values, form).ok());
  values.settings.clientKeys = kForm;
  EXPECT_TRUE(ValidateClientRecord(values, form).ok());
  EXPECT_FALSE(ValidateClientRecord(values, display).ok());

  // A batch's rounds carry the spelling of the form they were made from.
  BatchEntryValidator batch;
  // The server entry is built while the values hold kForm, and the same text passes once they say
  // kDisplay, so only the client record's spelling changes the batch's outcome.
  const std::string server = BuildServerEntry(values);
  EXPECT_FALSE(batch.Validate(values, display, server).ok());
  values.settings.clientKeys = kDisplay;
  EXPECT_TRUE(batch.Validate(values, display, server).ok());
}

}  // namespace
}  // namespace itemsmith
