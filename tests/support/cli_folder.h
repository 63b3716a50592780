#pragma once

// A program folder for command-line tests: a saved configuration naming two empty
// target files there, a lines file, and a run of the command line in-process.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "config/configuration.h"
#include "platform/code_page.h"
#include "support/target_files.h"
#include "support/test_files.h"

namespace itemsmith {

// A program folder with a saved configuration naming two target files there.
struct CliFolder : TargetFiles {
  CliFolder()
      : TargetFiles("", ""), config(ConfigurationPath(temp.path)), lines(temp.path + "/lines.txt") {
    EXPECT_TRUE(SaveConfiguration(form, config).ok());
    WriteFile(lines, "A_Hat--11--" + Utf8ToCodePage("帽子").bytes() +
                         "\r\nB_Hat--12--b\r\n\r\nC--13--c\r\n");
  }

  struct Run {
    int status;
    std::string out;
    std::string err;
  };
  Run Call(std::vector<std::string> args) const {
    args.insert(args.begin(), "itemsmith");
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    std::ostringstream out, err;
    const int status = RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, err, state);
    return {status, out.str(), err.str()};
  }

  std::string config, lines;
  std::string state = temp.path + "/state";  // the user's state folder
  FormValues form = Form();
};

}  // namespace itemsmith
