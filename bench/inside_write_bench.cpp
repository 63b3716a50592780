// One press written inside real files: a 15 MB client table closed by "}" and followed
// by its loader, and a 50 MB server file whose entries are followed by a "Footer:". The
// first press of a running tool reads both files whole; a press after the tool's own
// insertion reads no more than the inserted bytes and the trailers, whatever the size
// of the files.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "entries/append_entries.h"
#include "entries/client_entry.h"
#include "entries/last_write.h"
#include "entries/server_entry.h"
#include "model/form_values.h"
#include "model/notice_sink.h"
#include "support/client_loader_text.h"
#include "tool/checked_insert.h"
#include "validate/target_checks.h"

namespace {

using itemsmith::FormValues;

constexpr std::uint64_t kClientBytes = 15u << 20;
constexpr std::uint64_t kServerBytes = 50u << 20;

struct Files {
  std::string folder, client, server;
};

const Files& TheFiles() {
  static const Files files = [] {
    Files f;
    char name[] = "/tmp/itemsmith_bench_XXXXXX";
    if (::mkdtemp(name) == nullptr) std::exit(1);
    f.folder = name;
    f.client = f.folder + "/itemInfo_Sak.lub";
    f.server = f.folder + "/item_db.yml";
    std::ofstream client(f.client, std::ios::binary);
    std::ofstream server(f.server, std::ios::binary);
    client << "tbl = {";
    server << "Header:\r\n  Type: ITEM_DB\r\n  Version: 3\r\n\r\nBody:";
    FormValues values = itemsmith::DefaultFormValues();
    std::uint64_t clientSize = 0, serverSize = 0;
    for (std::uint32_t id = 1000000; clientSize < kClientBytes || serverSize < kServerBytes; ++id) {
      values.itemId = itemsmith::CodePageText(std::to_string(id));
      if (clientSize < kClientBytes) {
        const std::string record = itemsmith::BuildClientEntry(values);
        client << record;
        clientSize += record.size();
      }
      if (serverSize < kServerBytes) {
        const std::string entry = itemsmith::BuildServerEntry(values);
        server << entry;
        serverSize += entry.size();
      }
    }
    // The loader real tables end with: every record registered with the client.
    client << "\r\n}\r\n\r\n" << itemsmith::ClientLoaderText();
    server << "\r\n\r\nFooter:\r\n  Imports:\r\n    - Path: db/import/item_db.yml\r\n";
    return f;
  }();
  return files;
}

struct QuietNotices : itemsmith::NoticeSink {
  void PostNotice(std::string_view) override {}
};

FormValues PressValues(std::uint32_t id) {
  FormValues values = itemsmith::DefaultFormValues();
  values.clientFilePath = TheFiles().client;
  values.serverFilePath = TheFiles().server;
  values.itemId = itemsmith::CodePageText(std::to_string(id));
  return values;
}

// One press as the writer runs it, without its journal: locks, checks, placing, write.
bool Press(itemsmith::TargetChecks& checks, std::uint32_t id) {
  QuietNotices notices;
  const FormValues values = PressValues(id);
  itemsmith::BuiltEntries entries = itemsmith::BuildEntries(values);
  const auto locks = itemsmith::TargetLocks::Take({entries.clientPath, entries.serverPath});
  if (!locks.ok() || !itemsmith::CheckBeforeAppend(checks, values, entries, notices)) return false;
  if (!entries.clientPlace.inside || !entries.serverPlace.inside) return false;
  itemsmith::AppendLockedPair(entries, locks.value, notices, nullptr);
  return true;
}

// Above the files' identifiers, below those that cost the server much memory.
std::uint32_t nextId = 5000000u;

void BM_FirstInsidePress(benchmark::State& state) {
  for (auto _ : state) {
    auto checks = std::make_unique<itemsmith::TargetChecks>();
    if (!Press(*checks, nextId++)) {
      state.SkipWithError("refused");
      break;
    }
    state.PauseTiming();
    checks.reset();
    state.ResumeTiming();
  }
}

// The tool's own insertion first (untimed), then the next press, timed whole.
void BM_InsidePressAfterOwnInsert(benchmark::State& state) {
  itemsmith::TargetChecks checks;
  if (!Press(checks, nextId++)) {
    state.SkipWithError("first press refused");
    return;
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const bool pressed = Press(checks, nextId++);
    const auto stop = std::chrono::steady_clock::now();
    if (!pressed) {
      state.SkipWithError("refused");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
}

BENCHMARK(BM_FirstInsidePress)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InsidePressAfterOwnInsert)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  ::benchmark::Initialize(&argc, argv);
  TheFiles();
  ::benchmark::RunSpecifiedBenchmarks();
  std::filesystem::remove_all(TheFiles().folder);
  return 0;
}
