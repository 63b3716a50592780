#pragma once

// The target files of a batch test with a first page naming them, and lines for it.

#include <gtest/gtest.h>

#include <string>

#include "model/form_values.h"
#include "platform/code_page.h"
#include "support/target_files.h"

namespace itemsmith {

// Two target files with content of their own, and a page naming them with the step on.
struct Targets : TargetFiles {
  explicit Targets(bool autoIncrement = true, const char* step = "1") {
    page.autoIncrement = autoIncrement;
    page.idStep = CodePageText(step);
  }
  // Both files hold what they held before the test.
  void ExpectAsTheyWere() const {
    EXPECT_EQ(Client(), kClientStart);
    EXPECT_EQ(Server(), kServerStart);
  }

  FormValues page = Form();
};

// `count` lines like the sample line, in the code page, with blank lines between some.
inline std::string Lines(int count) {
  std::string text;
  for (int k = 1; k <= count; ++k) {
    text += "Model_" + std::to_string(k) + "--" + std::to_string(1000 + k) + "--" +
            Utf8ToCodePage("[时装]道具").bytes() + std::to_string(k) + "\r\n";
    if (k % 7 == 0) text += "\r\n  \n";
  }
  return text;
}

}  // namespace itemsmith
