// Inputs found by the fuzz targets in tests/fuzz/, kept as fixtures so that each fault
// stays fixed.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "entries/server_entry.h"
#include "model/form_controls.h"
#include "model/form_values.h"
#include "platform/code_page.h"
#include "platform/profile_file.h"
#include "support/source_folder.h"
#include "support/stored_value.h"
#include "support/test_files.h"
#include "validate/entry_validation.h"

namespace itemsmith {
namespace {

std::string Fixture(const std::string& name) { return ReadFile(FixturePath(name)); }

// A section name whose last byte is a lead byte: written as "[name]", that byte takes
// the "]" as its trail byte, so the section line no longer reads as one and the value
// just written is lost. Such a name is refused; a name ending in a whole double-byte
// character is still accepted and reads back.
TEST(FuzzFinding, ProfileSectionEndingInALeadByteReadsBackOrIsRefused) {
  const std::string section = Fixture("profile_section_lead_byte.txt");
  ASSERT_EQ(section, "0S\xB7");
  EXPECT_FALSE(IsProfileSectionName(section));
  const std::string whole = "0S\xB7\xA1";
  ASSERT_TRUE(IsProfileSectionName(whole));
  const std::string written = WithProfileValues("", whole, {{"k", "v"}});
  EXPECT_EQ(StoredValue(written, whole, "k"), "v") << written;
}

// The server's reader takes "0123" as 123, but yaml-cpp and other YAML 1.1 readers take
// it as octal 83, and "0828" as no number: the file would mean different things to
// different programs, so such a number is refused. "01" reads as 1 either way and stays
// accepted.
TEST(FuzzFinding, ServerNumbersWithALeadingZeroAreRefused) {
  FormValues values = DefaultFormValues();
  values.itemId = "0828";
  values.itemName.clear();
  const Status found = ValidateServerEntry(values, Fixture("server_entry_id_leading_zero.yml"));
  EXPECT_FALSE(found.ok());

  struct Case {
    TextField field;
    const char* text;
    bool accepted;
  };
  const Case cases[] = {
      {&FormValues::itemId, "0123", false}, {&FormValues::itemId, "1", true},
      {&FormValues::itemId, "828", true},   {&FormValues::weight, "010", false},
      {&FormValues::weight, "0", true},     {&FormValues::buyPrice, "0100", false},
      {&FormValues::slots, "01", true},     {&FormValues::useDelay, "09", false},
  };
  for (const Case& c : cases) {
    FormValues form = DefaultFormValues();
    form.itemId = "1656";
    form.*c.field = CodePageText(c.text);
    const Status status = ValidateServerEntry(form, BuildServerEntry(form));
    EXPECT_EQ(status.ok(), c.accepted) << c.text << ": " << status.message();
  }
}

// The refusal names the key and the value as read, and says what to change.
TEST(FuzzFinding, LeadingZeroRefusalsNameTheKeyAndTheValue) {
  const struct {
    TextField field;
    const char* text;
    const char* subject;  // UTF-8
    const char* reading;  // what the server and a YAML 1.1 reader make of it
  } cases[] = {
      {&FormValues::itemId, "0123", "物品ID ",
       "服务器读作 123，而 yaml-cpp 等按 YAML 1.1 读取的程序把它当作八进制，读作 83"},
      {&FormValues::weight, "010", "Weight 的值",
       "服务器读作 10，而 yaml-cpp 等按 YAML 1.1 读取的程序把它当作八进制，读作 8"},
      {&FormValues::useDelay, "09", "Delay 的 Duration ",
       "服务器读作 9，而 yaml-cpp 等按 YAML 1.1 读取的程序把它当作八进制，读不出"},
  };
  for (const auto& c : cases) {
    FormValues form = DefaultFormValues();
    form.itemId = "1656";
    form.*c.field = CodePageText(c.text);
    const std::string message = ValidateServerEntry(form, BuildServerEntry(form)).message();
    const std::string expected =
        std::string(c.subject) + "“" + c.text + "”以 0 开头：" + c.reading + "；请去掉开头的 0";
    EXPECT_NE(message.find(expected), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace itemsmith
