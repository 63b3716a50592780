// Killing the program inside a write that goes inside both files (a closed item table,
// a server file with a footer): at every step of the press, of a batch and of an undo,
// with the inserted bytes cut part-way as a killed write() leaves them, and at random
// times. After the next start both files hold their old bytes or both their new ones.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "batch/batch_plan.h"
#include "batch/batch_write.h"
#include "batch/standard_checks.h"
#include "entries/entry_writer.h"
#include "entries/journal_recovery.h"
#include "entries/last_write.h"
#include "support/batch_targets.h"
#include "support/client_loader_text.h"
#include "support/killed_child.h"
#include "support/notice_recorder.h"
#include "tool/checked_insert.h"
#include "tool/startup.h"
#include "validate/target_checks.h"

namespace itemsmith {
namespace {

constexpr unsigned kSeed = 20261213;
// Two pairs: CRLF with the usual indentation, and LF only with four blanks before the
// server's entries, which the write reshapes (so the journal's counts are of the bytes
// that really go in).
struct Pair {
  std::string client;
  std::string server;
};
const std::string kClosedTable =
    "tbl = {\r\n\t[501] = {\r\n\t\tidentifiedDisplayName = \"A\",\r\n\t}\r\n}\r\n\r\n" +
    ClientLoaderText();
constexpr const char* kServerWithFooter =
    "Header:\r\n  Type: ITEM_DB\r\n  Version: 3\r\n\r\nBody:\r\n  - Id: 501\r\n"
    "    AegisName: qv501\r\n\r\nFooter:\r\n  Imports:\r\n    - Path: db/x.yml\r\n";
const Pair kPairs[] = {
    {kClosedTable, kServerWithFooter},
    {"tbl = {\n\t[501] = {\n\t},\n}\n" + ClientLoaderText("tbl", "\n", false),
     "Body:\n    - Id: 501\n      AegisName: qv501\nFooter:\n  Imports:\n    - Path: db/x.yml\n"},
};

enum class Outcome { kAsBefore, kDone, kTorn };

// Dies at the `nth` pass of `step`: the second file passes the insertion's steps too.
struct NthStep {
  WriteStep step = WriteStep::kJournalWritten;
  int nth = 1;
};
NthStep chosen;
int passes = 0;

void DieAtNth(WriteStep step) {
  if (step == chosen.step && ++passes == chosen.nth) ::kill(::getpid(), SIGKILL);
}

struct States {
  std::string clientBefore, serverBefore, clientAfter, serverAfter;
};

enum class Torn { kNeither, kClient, kServer };

struct StepKill {
  NthStep at;
  Torn torn;
  Outcome expected;
};

enum class Work { kPress, kBatch };

void Write(Work work, const FormValues& form, const std::string& state, LastWriteLog* log) {
  TargetChecks checks;
  if (work == Work::kBatch) {
    (void)WriteBatch(PlanBatch(form, Lines(3), StandardBatchChecks(checks)), {}, {}, log, state);
    return;
  }
  NoticeRecorder notices;
  EntryWriter writer(notices, log, state);
  PressInsert(form, writer, checks, notices);
  writer.Drain();
}

Outcome OutcomeOf(const Targets& targets, const States& states) {
  const std::string client = targets.Client();
  const std::string server = targets.Server();
  if (client == states.clientBefore && server == states.serverBefore) return Outcome::kAsBefore;
  if (client == states.clientAfter && server == states.serverAfter) return Outcome::kDone;
  return Outcome::kTorn;
}

// Cuts `path` somewhere between the insertion point and its present end, as a write()
// killed part-way leaves an insertion.
void CutPartWay(const std::string& path, const std::string& before, std::mt19937& random) {
  const std::string now = ReadFile(path);
  size_t common = 0;
  while (common < before.size() && common < now.size() && before[common] == now[common]) ++common;
  ASSERT_LT(common, now.size());
  const size_t keep = std::uniform_int_distribution<size_t>(common, now.size() - 1)(random);
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(keep)), 0);
}

// `work` (a write, or an undo after one) killed at `at` once it arms the kill; then
// the next start.
Outcome Kill(const Targets& targets, const std::string& state, const States& states,
             const std::string& client, const std::string& server,
             const std::function<void(const std::function<void()>&)>& work,
             const std::optional<NthStep>& at, int delayMicros, Torn torn, std::mt19937& random) {
  WriteFile(targets.client, client);
  WriteFile(targets.server, server);
  const KillAt kill{at ? std::optional<WriteStep>(at->step) : std::nullopt, delayMicros};
  EXPECT_TRUE(KilledDuring(kill, [&](const std::function<void()>& begin) {
    work([&] {
      if (!at) return begin();
      chosen = *at;
      passes = 0;
      ObserveWriteSteps(&DieAtNth);
    });
  })) << "the work ended before the kill";
  if (torn == Torn::kClient) CutPartWay(targets.client, client, random);
  if (torn == Torn::kServer) CutPartWay(targets.server, server, random);
  RecoverInterruptedWrites(targets.temp.path, state);
  EXPECT_TRUE(AppendJournalsIn(state).empty());
  return OutcomeOf(targets, states);
}

// The steps of a write into both files, client first: until the server file holds
// its whole insertion the write is taken back from both.
const std::vector<StepKill> kWriteSteps = {
    {{WriteStep::kJournalWritten, 1}, Torn::kNeither, Outcome::kAsBefore},
    {{WriteStep::kTrailerCut, 1}, Torn::kNeither, Outcome::kAsBefore},
    {{WriteStep::kEntriesInserted, 1}, Torn::kNeither, Outcome::kAsBefore},
    {{WriteStep::kEntriesInserted, 1}, Torn::kClient, Outcome::kAsBefore},
    {{WriteStep::kFirstFileDone, 1}, Torn::kNeither, Outcome::kAsBefore},
    {{WriteStep::kTrailerCut, 2}, Torn::kNeither, Outcome::kAsBefore},
    {{WriteStep::kEntriesInserted, 2}, Torn::kServer, Outcome::kAsBefore},
    {{WriteStep::kSecondFileDone, 1}, Torn::kServer, Outcome::kAsBefore},
    {{WriteStep::kSecondFileDone, 1}, Torn::kNeither, Outcome::kDone},
    {{WriteStep::kJournalRemoving, 1}, Torn::kNeither, Outcome::kDone},
};

// The steps of an undo (server file first): once one file is back, both end back.
const std::vector<StepKill> kUndoSteps = {
    {{WriteStep::kJournalWritten, 1}, Torn::kNeither, Outcome::kAsBefore},
    {{WriteStep::kFirstFileDone, 1}, Torn::kNeither, Outcome::kDone},
    {{WriteStep::kSecondFileDone, 1}, Torn::kNeither, Outcome::kDone},
    {{WriteStep::kJournalRemoving, 1}, Torn::kNeither, Outcome::kDone},
};

TEST(CrashInside, KilledWriteOrUndoLeavesBothFilesOldOrNew) {
  Targets targets;
  const std::string state = targets.temp.path + "/state";
  std::mt19937 random(kSeed);
  int tries = 0;
  for (const Pair& pair : kPairs) {
    for (const Work work : {Work::kPress, Work::kBatch}) {
      SCOPED_TRACE(work == Work::kPress ? "press" : "batch");
      WriteFile(targets.client, pair.client);
      WriteFile(targets.server, pair.server);
      const States write{pair.client, pair.server, {}, {}};
      States written = write;
      Write(work, targets.page, state, nullptr);
      written.clientAfter = targets.Client();
      written.serverAfter = targets.Server();
      ASSERT_NE(written.clientAfter, written.clientBefore);
      ASSERT_NE(written.serverAfter, written.serverBefore);
      ASSERT_TRUE(written.serverAfter.ends_with(
          std::string(pair.server).substr(std::string(pair.server).find("Footer:"))));
      const auto writeWork = [&](const std::function<void()>& arm) {
        arm();
        Write(work, targets.page, state, nullptr);
      };
      for (const StepKill& kill : kWriteSteps) {
        SCOPED_TRACE(static_cast<int>(kill.at.step) * 10 + kill.at.nth);
        ASSERT_EQ(Kill(targets, state, written, pair.client, pair.server, writeWork, kill.at, 0,
                       kill.torn, random),
                  kill.expected);
        ++tries;
      }
      for (int k = 0; k < 8; ++k) {
        const int delay = std::uniform_int_distribution<int>(0, 3000)(random);
        ASSERT_NE(Kill(targets, state, written, pair.client, pair.server, writeWork, std::nullopt,
                       delay, Torn::kNeither, random),
                  Outcome::kTorn);
        ++tries;
      }
      // An undo of that write: "before" is the written files, "after" the old ones.
      const States undo{written.clientAfter, written.serverAfter, pair.client, pair.server};
      const auto undoWork = [&](const std::function<void()>& arm) {
        LastWriteLog log(state);
        Write(work, targets.page, state, &log);
        arm();
        if (!log.UndoLast().ok()) ::_exit(5);
      };
      for (const StepKill& kill : kUndoSteps) {
        SCOPED_TRACE("undo " + std::to_string(static_cast<int>(kill.at.step)));
        ASSERT_EQ(Kill(targets, state, undo, pair.client, pair.server, undoWork, kill.at, 0,
                       kill.torn, random),
                  kill.expected);
        ++tries;
      }
    }
  }
  std::printf("[ kills    ] inside writes and undos: %d tries, none torn\n", tries);
}

}  // namespace
}  // namespace itemsmith
