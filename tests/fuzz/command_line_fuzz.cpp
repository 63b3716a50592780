// The command line on fuzzed arguments, configuration and lines file: every run returns
// an exit status of 0, 1 or 2. The run happens inside a temporary folder, and no byte
// of the arguments or the files is a "/" or a "\", so every path named stays inside it.
// The fuzzer is given absolute paths for its corpus and findings for the same reason.

#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace {

// Options and words the parser knows, so that inputs reach past the usage check.
const char* const kWords[] = {
    "entry",      "batch",       "--config",    "qv_configure.ini", "--lines",   "lines.txt",
    "--server",   "item_db.yml", "--client",    "itemInfo.lub",     "--type",    "--subtype",
    "--location", "--gender",    "--no-refine", "--auto-increment", "--dry-run", "--help",
    "--version",  "Weapon",      "1hSword",     "Right_Hand",       "female",    "Armor"};

std::string WithoutSeparators(std::string text) {
  std::erase_if(text, [](char c) { return c == '/' || c == '\\'; });
  return text;
}

void WriteFile(const char* name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

std::string folder;

void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// Enters a fresh folder under /tmp once, for the whole run, removed at the end.
void EnterFolder() {
  if (!folder.empty()) return;
  char name[] = "/tmp/itemsmith_fuzz_XXXXXX";
  if (::mkdtemp(name) == nullptr || ::chdir(name) != 0) std::abort();
  folder = name;
  std::atexit(RemoveFolder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnterFolder();
  FuzzedDataProvider input(data, size);
  std::vector<std::string> args{"itemsmith"};
  const size_t count = input.ConsumeIntegralInRange<size_t>(0, 16);
  for (size_t i = 0; i < count; ++i) {
    if (input.ConsumeBool()) {
      args.push_back(kWords[input.ConsumeIntegralInRange<size_t>(0, std::size(kWords) - 1)]);
    } else {
      args.push_back(WithoutSeparators(input.ConsumeRandomLengthString(24)));
    }
  }
  // Item files from earlier runs stay small; each run starts from its own bytes.
  WriteFile("qv_configure.ini", WithoutSeparators(input.ConsumeRandomLengthString(1024)));
  WriteFile("item_db.yml", WithoutSeparators(input.ConsumeRandomLengthString(256)));
  WriteFile("itemInfo.lub", WithoutSeparators(input.ConsumeRandomLengthString(256)));
  WriteFile("lines.txt", WithoutSeparators(input.ConsumeRemainingBytesAsString()));

  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  std::ostringstream out;
  std::ostringstream err;
  const int status =
      itemsmith::RunCommandLine(static_cast<int>(args.size()), argv.data(), out, err);
  if (status < 0 || status > 2) {
    std::fprintf(stderr, "exit status %d\n", status);
    std::abort();
  }
  return 0;
}
