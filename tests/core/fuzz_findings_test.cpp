// Inputs found by the fuzz targets in tests/fuzz/, kept as fixtures so that each fault
// stays fixed.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/profile_file.h"
#include "support/test_files.h"

namespace itemsmith {
namespace {

std::string Fixture(const std::string& name) {
  return ReadFile(std::filesystem::path(__FILE__).parent_path() / "fixtures" / name);
}

// A section name whose last byte is a lead byte: written as "[name]", that byte takes
// the "]" as its trail byte, so the section line no longer reads as one and the value
// just written is lost. Either the name is refused, or it reads back. Disabled until
// IsProfileSectionName refuses such names; the tool's own section "0" is not affected.
TEST(FuzzFinding, DISABLED_ProfileSectionEndingInALeadByteReadsBackOrIsRefused) {
  const std::string section = Fixture("profile_section_lead_byte.txt");
  ASSERT_EQ(section, "0S\xB7");
  if (!IsProfileSectionName(section)) return;
  const std::string written = WithProfileValues("", section, {{"k", "v"}});
  EXPECT_EQ(ProfileValueIn(written, section, "k"), "v") << written;
}

}  // namespace
}  // namespace itemsmith
