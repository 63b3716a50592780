/*
 * Checks that the entry checks accept the forms the builders handle and refuse broken entries with
 * an invalid-entry status whose message names the faulty text, field and line. Most cases start
 * from DefaultFormValues, change one box through a lambda, build both entries with
 * BuildClientEntry and BuildServerEntry, and pass them to ValidateEntryPair through Validate.
 * Other cases call ValidateClientRecord or ValidateServerEntry alone, on built text or on
 * hand-written records. The last tests cover random bytes in the boxes, and a BatchEntryValidator
 * that must give the same status and message as the whole check in every round.
 */
#include "validate/entry_validation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "entries/client_entry.h"
#include "entries/server_entry.h"
#include "model/catalogs.h"
#include "model/form_values.h"
#include "platform/code_page.h"
#include "support/fully_checked_form.h"

namespace itemsmith {
namespace {

CodePageText Gbk(std::string_view utf8) { return Utf8ToCodePage(utf8); }

// There is no bounds check: callers pass indexes below the catalog's size.
Selection Pick(const Catalog& catalog, int index) {
  return {index, catalog[static_cast<size_t>(index)]};
}

// Validating what the builders emit, rather than hand-written text, ties each case to real builder
// output.
Status Validate(const FormValues& v) {
  return ValidateEntryPair(v, BuildClientEntry(v), BuildServerEntry(v));
}

std::string MessageUtf8(const Status& s) { return s.message(); }

TEST(EntryValidation, FormsThatAreValidTodayPass) {
  struct Case {
    const char* name;
    std::function<void(FormValues&)> change;
  };
  // A null change marks the case that loops over every main type.
  const Case cases[] = {
      {"default form", [](FormValues&) {}},
      {"fully checked form", [](FormValues& v) { v = FullyCheckedForm(); }},
      {"every main type", nullptr},
      {"hostile name: quote, backslash, trail byte 0x5C, control byte",
       [](FormValues& v) { v.itemName = Gbk("  名\"称\\乗刓\x01 ") + CodePageText("\x7F"); }},
      {"hostile model", [](FormValues& v) { v.modelName = Gbk("模\"型\\乗"); }},
      {"empty script", [](FormValues& v) { v.script.clear(); }},
      {"script typed without the marker, indented",
       [](FormValues& v) { v.script = "      bonus bStr,1;\r\n      bonus bAgi,2;"; }},
      {"script typed at column 0, indented by the builder",
       [](FormValues& v) { v.script = "bonus bStr,1;\r\nbonus bAgi,1;"; }},
      {"description with quotes and backslashes",
       [](FormValues& v) { v.description = Gbk("\"引号\"\r\n\\反斜杠乗"); }},
      {"name with a YAML comment sign and a colon",
       [](FormValues& v) { v.itemName = "a # b: c - d"; }},
  };
  for (const Case& c : cases) {
    if (c.change == nullptr) {
      for (int type = 0; type < static_cast<int>(MainTypeCatalog().size()); ++type) {
        FormValues v = DefaultFormValues();
        v.mainType = Pick(MainTypeCatalog(), type);
        // A subtype is set only when that main type has a subtype catalog; an empty location
        // catalog leaves an empty selection.
        if (!SubtypeCatalogFor(type).empty()) v.subType = Pick(SubtypeCatalogFor(type), 0);
        const Catalog& locations = LocationCatalogFor(type);
        v.location = locations.empty() ? Selection{} : Pick(locations, 0);
        const Status s = Validate(v);
        // The message names which main type was refused.
        EXPECT_TRUE(s.ok()) << "main type " << type << ": " << MessageUtf8(s);
      }
      continue;
    }
    FormValues v = DefaultFormValues();
    // Each case changes one thing in a fresh default form, so a refusal points to that change.
    c.change(v);
    const Status s = Validate(v);
    EXPECT_TRUE(s.ok()) << c.name << ": " << MessageUtf8(s);
  }
}

TEST(EntryValidation, BrokenEntriesAreRefusedNamingTheText) {
  struct Case {
    const char* name;
    std::function<void(FormValues&)> change;
    const char* text;    // which text the message names
    const char* detail;  // part of the message
  };
  const Case cases[] = {
      {"view with a blank", [](FormValues& v) { v.view = "16 56"; }, "客户端记录", "Lua"},
      {"name holding a later client placeholder",
       [](FormValues& v) { v.itemName = Gbk("剑【说明信息】"); }, "客户端记录", ""},
      {"name holding a later server placeholder", [](FormValues& v) { v.itemName = "[Typd]"; },
       "服务器条目", "Name"},
      {"identifier from a configuration file holding an entry",
       [](FormValues& v) { v.itemId = "7qv-\r\n-qv  - Id: 666"; }, "客户端记录", "Lua"},
      {"negative identifier", [](FormValues& v) { v.itemId = "-5"; }, "客户端记录", ""},
      // The builder indents shallow lines under its own marker, but a first line of
      // five blanks then sets the block deeper than a later line of six.
      {"script whose indentation the marker cannot mend",
       [](FormValues& v) { v.script = "     bonus bStr,1;\r\n      bonus bAgi,1;"; }, "服务器条目",
       ""},
      {"script holding the marker with an unindented line",
       [](FormValues& v) { v.script = "    Script: |\r\n      bonus bStr,1;\r\nbonus bAgi,1;"; },
       "服务器条目", ""},
      {"negative price the server cannot read", [](FormValues& v) { v.buyPrice = "-5"; },
       "服务器条目", "Buy"},
      {"range beyond 16 bits", [](FormValues& v) { v.attackRange = "70000"; }, "服务器条目",
       "Range"},
      {"value adding a second key", [](FormValues& v) { v.buyPrice = "5\r\n    Type: Weapon"; },
       "服务器条目", "Type"},
      {"use delay that is not a number", [](FormValues& v) { v.useDelay = "1 s"; }, "服务器条目",
       "Duration"},
  };
  // Cases whose detail is empty check only the named text, since finding an empty string always
  // succeeds.
  for (const Case& c : cases) {
    FormValues v = DefaultFormValues();
    c.change(v);
    const Status s = Validate(v);
    // ASSERT stops at the first broken form that is accepted, so the code and message are never
    // read from an ok status.
    ASSERT_FALSE(s.ok()) << c.name;
    EXPECT_EQ(s.code(), make_error_code(ToolError::kInvalidEntry)) << c.name;
    const std::string message = MessageUtf8(s);
    EXPECT_NE(message.find(c.text), std::string::npos) << c.name << ": " << message;
    EXPECT_NE(message.find(c.detail), std::string::npos) << c.name << ": " << message;
  }
}

TEST(EntryValidation, ServerEntryAloneCatchesAnIdentifierHoldingEntries) {
  // Line breaks in the id would add entries to the server file, and the server check must catch
  // this without the client record.
  FormValues v = DefaultFormValues();
  v.itemId = "7\r\n  - Id: 666\r\n    AegisName: x";
  const Status s = ValidateServerEntry(v, BuildServerEntry(v));
  ASSERT_FALSE(s.ok());
  EXPECT_NE(MessageUtf8(s).find("服务器条目"), std::string::npos);
}

TEST(EntryValidation, MessageNamesTheLineOfTheRecord) {
  FormValues v = DefaultFormValues();
  v.view = "16 56";
  const std::string record = BuildClientEntry(v);
  // The record opens with a line break, so line 1 is "[ID] = {".
  const size_t at = record.find("ClassNum");
  const auto line = std::count(record.begin(), record.begin() + static_cast<long>(at), '\n');
  const std::string message = MessageUtf8(ValidateClientRecord(v, record));
  EXPECT_NE(message.find("第 " + std::to_string(line) + " 行"), std::string::npos) << message;

  v = DefaultFormValues();
  v.buyPrice = "-5";
  const std::string entry = BuildServerEntry(v);
  // The server entry also opens with a line break, so the same count gives the line of "Buy:".
  const size_t buy = entry.find("Buy:");
  const auto buyLine = std::count(entry.begin(), entry.begin() + static_cast<long>(buy), '\n');
  const std::string serverMessage = MessageUtf8(ValidateServerEntry(v, entry));
  EXPECT_NE(serverMessage.find("第 " + std::to_string(buyLine) + " 行"), std::string::npos)
      << serverMessage;
}

// Each record must come back as a refusal naming the client record, rather than hanging, filling
// memory or exiting the process.
TEST(EntryValidation, RecordsThatRunAwayAreStopped) {
  FormValues v = DefaultFormValues();
  // The records use key [1] to match this id, so only their content can cause the refusal.
  v.itemId = "1";
  const std::string endless = "\r\n\t[1] = (function() while true do end end)(),";
  // Sixty-four doublings of a one-character string would ask for 2^64 characters.
  const std::string hungry =
      "\r\n\t[1] = (function() local s = 'x' for i = 1, 64 do s = s .. s end return s end)(),";
  const std::string callsLibrary = "\r\n\t[1] = os.exit(),";
  for (const std::string& record : {endless, hungry, callsLibrary}) {
    const Status s = ValidateClientRecord(v, record);
    EXPECT_FALSE(s.ok()) << record;
    EXPECT_NE(MessageUtf8(s).find("客户端记录"), std::string::npos);
  }
}

// A box may hold a YAML anchor and alias. A node holding an alias of itself nests without
// end and is refused by line; an alias of an earlier, finished node is only a repeat.
TEST(EntryValidation, AliasesOfTheirOwnNodeAreRefusedNotFollowed) {
  struct Case {
    const char* name;
    std::function<void(FormValues&)> change;
    bool accepted;
  };
  // The first three cases put an alias inside the node it names, at depths one, one and three; the
  // last aliases a finished scalar in another box.
  const Case cases[] = {
      {"sequence holding itself", [](FormValues& v) { v.buyPrice = "&b [*b]"; }, false},
      {"mapping holding itself", [](FormValues& v) { v.weight = "&m {k: *m}"; }, false},
      {"nested deeper", [](FormValues& v) { v.slots = "&s [1, [2, {k: [*s]}]]"; }, false},
      {"alias of an earlier number",
       [](FormValues& v) {
         v.buyPrice = "&p 5";
         v.sellPrice = "*p";
       },
       true},
  };
  for (const Case& c : cases) {
    FormValues v = DefaultFormValues();
    c.change(v);
    const Status s = ValidateServerEntry(v, BuildServerEntry(v));
    ASSERT_EQ(s.ok(), c.accepted) << c.name << ": " << MessageUtf8(s);
    // An accepted case has no message to check.
    if (c.accepted) continue;
    EXPECT_EQ(s.code(), make_error_code(ToolError::kInvalidEntry)) << c.name;
    EXPECT_NE(MessageUtf8(s).find("包含了它自身"), std::string::npos) << c.name;
  }
}

TEST(EntryValidation, ExtraRecordsOrWrongKeysAreRefused) {
  FormValues v = DefaultFormValues();
  const std::string record = BuildClientEntry(v);
  FormValues other = v;
  other.itemId = "2000009";
  // A second record with its own key after the first counts as an extra record.
  EXPECT_FALSE(ValidateClientRecord(v, record + BuildClientEntry(other).bytes()).ok());
  v.itemId = "2000002";
  // The record was built for another id, so its key does not match the form.
  EXPECT_FALSE(ValidateClientRecord(v, record).ok());
}

}  // namespace
}  // namespace itemsmith

namespace itemsmith {
namespace {

// Arbitrary bytes in the text boxes: the checks always answer with an entry refusal or
// success; no exception escapes and nothing crashes.
TEST(EntryValidation, ArbitraryBytesGetAnAnswer) {
  // A fixed linear congruential sequence makes every run repeat; the shift keeps the upper 16
  // bits.
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  // The alphabet mixes YAML and Lua syntax bytes, line breaks, high bytes and control bytes.
  const std::string alphabet = "0123456789 -:#[]{}\"'\\|\r\n\t,=.qvId\x5C\x81\xFE\x7F\x01";
  const auto randomText = [&] {
    std::string text;
    // Texts are zero to eleven bytes long.
    const unsigned length = next() % 12;
    for (unsigned i = 0; i < length; ++i) text += alphabet[next() % alphabet.size()];
    return text;
  };
  for (int round = 0; round < 400; ++round) {
    FormValues v = DefaultFormValues();
    std::string* boxes[] = {&v.itemId,   &v.itemName,  &v.modelName, &v.view,
                            &v.buyPrice, &v.sellPrice, &v.slots,     &v.script};
    *boxes[next() % std::size(boxes)] = randomText();
    *boxes[next() % std::size(boxes)] = randomText();
    // Two random picks may hit the same box twice; either way both entries are built and checked.
    const Status s = Validate(v);
    // Success is allowed; only a refusal's kind and its non-empty message are checked.
    if (s.ok()) continue;
    EXPECT_EQ(s.code(), make_error_code(ToolError::kInvalidEntry));
    EXPECT_FALSE(s.message().empty());
  }
}

// A batch's validator reads most server entries by their changing lines alone; it must
// answer every round exactly as reading the whole pair does, refusals included, whatever
// the identifier, view and name of the round and whatever came before it.
TEST(BatchEntryValidator, AnswersEveryRoundAsTheWholeReadDoes) {
  // The pieces cover YAML indicators, anchors and aliases, quoting, comment signs, a multi-byte
  // character with a 0x5C trail byte, control bytes, a client placeholder and line breaks.
  const std::vector<std::string> pieces = {"Rabbit",    Gbk("[时装]小白兔"),
                                           "\"",        "\\",
                                           Gbk("乗刓"), "#",
                                           " #",        ": ",
                                           "'",         "{",
                                           "}",         "[",
                                           "]",         "&a",
                                           "*a",        "!",
                                           "|",         ">",
                                           "-",         "?",
                                           "%",         "@",
                                           "`",         ",",
                                           "\x01",      "\x7F",
                                           " ",         Gbk("【说明信息】"),
                                           "$1",        "\t",
                                           "\xA1",      "\r",
                                           "\n"};
  // The ids include values either side of the largest 32-bit unsigned value, a leading zero, an
  // empty box, non-digits, a leading blank and twenty digits.
  const std::vector<std::string> ids = {"2000001",    "7", "0",   "012", "4294967295",
                                        "4294967296", "",  "12a", " 5",  "99999999999999999999"};
  const std::vector<std::string> views = {"1001", "", "16 56", "0012", "abc", "4294967296", "7"};
  std::mt19937 random(20261213);
  const auto pick = [&random](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
  };
  // Each form gets a fresh validator that is kept for all 600 rounds, so whatever it keeps from
  // earlier rounds meets every later one.
  for (const FormValues& form : {DefaultFormValues(), FullyCheckedForm()}) {
    BatchEntryValidator validator;
    for (int round = 0; round < 600; ++round) {
      FormValues values = form;
      // Mostly plain rounds, as a batch has them, with every kind of odd one among them.
      const bool plain = round % 3 != 0;
      // Two rounds in three are plain; every third picks an odd id and view.
      values.itemId = CodePageText(plain ? std::to_string(2000000 + round) : pick(ids));
      values.view = CodePageText(plain ? std::to_string(1000 + round) : pick(views));
      values.modelName = CodePageText("M" + std::to_string(round));
      values.itemName = CodePageText("n" + std::to_string(round));
      if (!plain) {
        for (int k = std::uniform_int_distribution<int>(1, 4)(random); k > 0; --k) {
          // Odd rounds add one to four pieces to the name.
          values.itemName += CodePageText(pick(pieces));
        }
      }
      const std::string client = BuildClientEntry(values);
      const std::string server = BuildServerEntry(values);
      const Status whole = ValidateEntryPair(values, client, server);
      const Status batch = validator.Validate(values, client, server);
      // ASSERT stops at the first disagreement and prints the server entry for that round.
      ASSERT_EQ(batch.ok(), whole.ok())
          << "round " << round << ": " << MessageUtf8(whole) << " / " << MessageUtf8(batch) << "\n"
          << CodePageToUtf8(server);
      // The messages must match exactly, not just the outcome.
      EXPECT_EQ(batch.message(), whole.message()) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace itemsmith
