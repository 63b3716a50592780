#pragma once

// A server item database of 50 MB and its client table, made once per benchmark
// program from real entries of the builders (one identifier each, counting up from
// kFirstLargeFileId), in a fresh folder under /tmp that the program removes at its end.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "entries/client_entry.h"
#include "entries/server_entry.h"
#include "model/form_values.h"

namespace itemsmith {

inline constexpr std::uint64_t kLargeServerFileBytes = 50u << 20;
inline constexpr std::uint32_t kFirstLargeFileId = 1000000;

struct LargeItemFiles {
  std::string folder;
  std::string server;  // "Header:" and "Body:", then the entries
  std::string client;  // "tbl = {", then the records
};

inline const LargeItemFiles& TheLargeItemFiles() {
  static const LargeItemFiles files = [] {
    LargeItemFiles f;
    char name[] = "/tmp/itemsmith_bench_XXXXXX";
    if (::mkdtemp(name) == nullptr) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    f.folder = name;
    f.server = f.folder + "/item_db.yml";
    f.client = f.folder + "/itemInfo_Sak.lub";
    std::ofstream server(f.server, std::ios::binary);
    std::ofstream client(f.client, std::ios::binary);
    server << "Header:\r\n  Type: ITEM_DB\r\n  Version: 3\r\n\r\nBody:";
    client << "tbl = {";
    FormValues values = DefaultFormValues();
    std::uint64_t written = 0;
    for (std::uint32_t id = kFirstLargeFileId; written < kLargeServerFileBytes; ++id) {
      values.itemId = CodePageText(std::to_string(id));
      const std::string entry = BuildServerEntry(values);
      server << entry;
      client << BuildClientEntry(values);
      written += entry.size();
    }
    return f;
  }();
  return files;
}

// A client table of about `megabytes` MB with no line break: "tbl = {", then one name
// as long as the file, then "}". It reads as one top-level line of a server file too.
// Made in the folder of the item files on first use, removed with them.
inline std::string FileWithoutLineBreaks(std::uint64_t megabytes) {
  const std::string path =
      TheLargeItemFiles().folder + "/one_line_" + std::to_string(megabytes) + "MB.lub";
  if (std::filesystem::exists(path)) return path;
  std::ofstream file(path, std::ios::binary);
  const std::string block(1u << 20, 'x');
  file << "tbl = {";
  for (std::uint64_t i = 0; i < megabytes; ++i) file << block;
  file << "}";
  return path;
}

// Whether the benchmarks on a 512 MB file run: only when ITEMSMITH_BENCH_HUGE is set,
// so the smoke run of the test command stays quick.
inline bool HugeFilesWanted() { return std::getenv("ITEMSMITH_BENCH_HUGE") != nullptr; }

// The main of a benchmark program on these files: runs the benchmarks the command line
// names, then removes the files with their folder.
inline int RunBenchmarksOnLargeItemFiles(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(TheLargeItemFiles().folder, ignored);
  return 0;
}

}  // namespace itemsmith
