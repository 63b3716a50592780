// What the server's YAML reader (rapidyaml) reads differently from yaml-cpp in the texts
// the tool writes, and how the entry and its read-back keep the two in step.

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <string>
#include <vector>

#include "entries/server_entry.h"
#include "model/form_controls.h"
#include "model/form_values.h"
#include "platform/code_page.h"
#include "validate/entry_validation.h"
#include "validate/server_entry_text.h"
#include "validate/server_number.h"

namespace itemsmith {
namespace {

constexpr std::string_view kFileHead = "Header:\r\n  Type: ITEM_DB\r\n  Version: 3\r\n\r\nBody:";

std::string MessageUtf8(const Status& s) { return s.message(); }

// Items without script text between items with scripts: every item of the file reads
// back, and no block in it lacks a line deeper than its key, which is what keeps the
// server's reader from taking the following entries as a script.
TEST(ServerReader, ItemsWithoutScriptKeepEveryLaterItemOfTheFile) {
  const std::vector<std::string> scripts = {"    Script: |\r\n      bonus bStr,1;", "",
                                            "    Script: |\r\n", "\r\n  ", "bonus bAgi,1;"};
  std::string file(kFileHead);
  std::string entries;
  for (size_t i = 0; i < scripts.size(); ++i) {
    FormValues values = DefaultFormValues();
    values.itemId = CodePageText(std::to_string(2000001 + i));
    values.script = CodePageText(scripts[i]);
    const std::string entry = BuildServerEntry(values);
    EXPECT_TRUE(ValidateServerEntry(values, entry).ok()) << i;
    entries += entry;
  }
  file += entries + "\r\n";
  EXPECT_TRUE(CheckBlockScalars(entries).ok()) << MessageUtf8(CheckBlockScalars(entries));

  const YAML::Node body = YAML::Load(file)["Body"];
  ASSERT_EQ(body.size(), scripts.size());
  for (size_t i = 0; i < scripts.size(); ++i) {
    EXPECT_EQ(body[i]["Id"].as<std::string>(), std::to_string(2000001 + i));
    EXPECT_EQ(static_cast<bool>(body[i]["Script"]), i == 0 || i == 4) << i;
  }
  EXPECT_EQ(body[0]["Script"].as<std::string>(), "bonus bStr,1;\n");
  EXPECT_EQ(body[4]["Script"].as<std::string>(), "bonus bAgi,1;\n");
}

// The same file with an empty block, as an earlier version wrote it: yaml-cpp reads
// every item (an empty text), while the server's reader reads one item whose script is
// the rest of the file. The read-back refuses such an entry.
TEST(ServerReader, AnEmptyBlockIsRefusedThoughYamlCppReadsIt) {
  FormValues values = DefaultFormValues();
  values.script.clear();
  const std::string emptyBlock = BuildServerEntry(values).bytes() + "\r\n    Script: |\r\n";
  FormValues next = DefaultFormValues();
  next.itemId = "2000002";
  const std::string file =
      std::string(kFileHead) + emptyBlock + BuildServerEntry(next).bytes() + "\r\n";
  ASSERT_EQ(YAML::Load(file)["Body"].size(), 2u);

  const Status refused = ValidateServerEntry(values, emptyBlock);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(MessageUtf8(refused).find("块（|）没有内容"), std::string::npos)
      << MessageUtf8(refused);
}

// Script blocks the server's reader misreads, or reads as yaml-cpp does.
TEST(ServerReader, ScriptBlocksAreJudgedAsTheServerReadsThem) {
  struct Case {
    const char* name;
    std::string tail;   // after the entry's Delay lines
    const char* found;  // in the refusal (UTF-8); nullptr: accepted
  };
  const std::vector<Case> cases = {
      {"marker, end of entry", "\r\n    Script: |", "块（|）没有内容"},
      {"marker, blank lines", "\r\n    Script: |\r\n\r\n   \r\n", "块（|）没有内容"},
      {"marker, keep sign, nothing", "\r\n    Script: |+\r\n", "块（|）没有内容"},
      {"first line at the key's column", "\r\n    Script: |\r\n    x;", "不比它的键缩进更深"},
      {"first line above the key", "\r\n    Script: |\r\n  x;\r\n      y;", "不比它的键缩进更深"},
      {"key without value", "\r\n    Script:", "脚本（Script）为空"},
      {"quoted empty text", "\r\n    Script: \"\"", "脚本（Script）为空"},
      {"a key-like line inside the block", "\r\n    Script: |\r\n      x: |\r\n      y;", nullptr},
      {"strip sign", "\r\n    Script: |-\r\n      x;", nullptr},
      {"blank line before the first", "\r\n    Script: |\r\n\r\n      x;\r\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormValues values = DefaultFormValues();
    values.script.clear();
    const std::string entry = BuildServerEntry(values).bytes() + c.tail;
    values.script = CodePageText(c.tail.substr(2));
    const Status status = ValidateServerEntry(values, entry);
    if (c.found == nullptr) {
      EXPECT_TRUE(status.ok()) << MessageUtf8(status);
    } else {
      EXPECT_NE(MessageUtf8(status).find(c.found), std::string::npos) << MessageUtf8(status);
    }
  }
}

TEST(ServerReader, UnsignedNumbersAsTheServerConvertsThem) {
  struct Case {
    const char* text;
    unsigned bits;
    std::optional<std::uint64_t> read;
  };
  const Case cases[] = {
      {"0", 32, 0},
      {"100", 32, 100},
      {"0100", 32, 100},
      {"000", 16, 0},
      {"4294967295", 32, 4294967295u},
      {"4294967296", 32, 0},
      {"99999999999", 32, 1215752191},
      {"70000", 16, 4464},
      {"0x10", 32, 16},
      {"0XfF", 16, 255},
      {"0o17", 32, 15},
      {"0b101", 16, 5},
      {"0x", 32, std::nullopt},
      {"-1", 32, std::nullopt},
      {"+5", 32, std::nullopt},
      {"", 16, std::nullopt},
      {"1e3", 32, std::nullopt},
      {"5.0", 32, std::nullopt},
      {"0o8", 32, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ServerReadsUnsigned(c.text, c.bits), c.read) << c.text << " in " << c.bits;
  }
}

// A number box's value the server reads otherwise than the form means: the refusal says
// what the server reads and what it then does.
TEST(ServerReader, NumberRefusalsSayWhatTheServerReads) {
  struct Case {
    TextField field;
    const char* text;
    const char* found;  // in the refusal (UTF-8); nullptr: accepted
  };
  const Case cases[] = {
      {&FormValues::buyPrice, "4294967296",
       "超出 0 到 4294967295：服务器按 32 位读取，超出的部分回绕，服务器读作 0；"},
      {&FormValues::buyPrice, "4294967295", nullptr},
      {&FormValues::attackRange, "70000", "服务器读作 4464，再按上限 AREA_SIZE 改为 14"},
      {&FormValues::equipLevelMin, "65812", "服务器读作 276，再按上限 MAX_LEVEL 改为 275"},
      {&FormValues::sellPrice, "0100", "以 0 开头：服务器读作 100，而 yaml-cpp"},
      {&FormValues::weight, "007", nullptr},
      {&FormValues::view, "0x10", "不是十进制整数：服务器读作 16"},
      {&FormValues::slots, "-1", "不是不带符号的整数：服务器读不出，会跳过整个物品"},
      {&FormValues::useDelay, "4294967297", "Delay 的 Duration “4294967297”超出"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FormValues values = DefaultFormValues();
    values.*c.field = CodePageText(c.text);
    const Status status = ValidateServerEntry(values, BuildServerEntry(values));
    if (c.found == nullptr) {
      EXPECT_TRUE(status.ok()) << MessageUtf8(status);
    } else {
      EXPECT_NE(MessageUtf8(status).find(c.found), std::string::npos) << MessageUtf8(status);
    }
  }
}

}  // namespace
}  // namespace itemsmith
