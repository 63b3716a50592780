#include "platform/command_arguments.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace itemsmith {
namespace {

// The answer as argv: count() texts, then a null pointer.
std::vector<std::string> Texts(const CommandArguments& arguments) {
  std::vector<std::string> texts;
  for (int i = 0; i < arguments.count(); ++i) texts.emplace_back(arguments.values()[i]);
  EXPECT_EQ(arguments.values()[arguments.count()], nullptr);
  return texts;
}

#ifndef _WIN32
// The file system's bytes pass as they are, an empty argument included.
TEST(CommandArguments, PosixArgumentsAreTakenAsTheyAre) {
  const char* const argv[] = {"itemsmith", "entry", "--name", "\xc0\xfa \xff", "", nullptr};
  const CommandArguments arguments(5, argv);
  EXPECT_EQ(Texts(arguments),
            (std::vector<std::string>{"itemsmith", "entry", "--name", "\xc0\xfa \xff", ""}));
  EXPECT_TRUE(Texts(CommandArguments(0, argv)).empty());
}
#else
// The process's own command line, split like the runtime splits it: as many arguments as
// the runtime's argv, the first naming this program.
TEST(CommandArguments, WindowsArgumentsComeFromTheWideCommandLine) {
  const char* const unused[] = {"ignored", nullptr};
  const std::vector<std::string> texts = Texts(CommandArguments(1, unused));
  ASSERT_EQ(static_cast<int>(texts.size()), __argc);
  EXPECT_NE(texts[0].find("core_tests"), std::string::npos) << texts[0];
  for (int i = 1; i < __argc; ++i) EXPECT_EQ(texts[i], __argv[i]);  // ASCII options
}
#endif

}  // namespace
}  // namespace itemsmith
