// Killing the program inside a press and inside an undo: at each step of the journalled
// write (fileutil/write_steps.h), with the append cut part-way as a killed write() leaves
// it, and after random times. After the next start both files are as before the work
// or both hold all of it: never one file done and the other not, never part of an entry.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "batch/batch_plan.h"
#include "batch/batch_write.h"
#include "entries/entry_writer.h"
#include "entries/journal_recovery.h"
#include "entries/last_write.h"
#include "support/batch_targets.h"
#include "support/killed_child.h"
#include "support/notice_recorder.h"
#include "tool/checked_insert.h"
#include "tool/startup.h"
#include "validate/target_checks.h"

namespace itemsmith {
namespace {

constexpr unsigned kSeed = 20261212;
constexpr int kTimedKills = 26;
constexpr int kMaxDelayMicros = 2000;
constexpr int kMaxUndoDelayMicros = 3000;

// What the next start leaves of the work that was killed.
enum class Outcome { kAsBefore, kDone, kTorn };

void PrintTo(Outcome outcome, std::ostream* out) {
  *out << (outcome == Outcome::kAsBefore ? "as before"
           : outcome == Outcome::kDone   ? "done"
                                         : "torn");
}

// Which file the kill leaves with part of its append, as a write() stopped by SIGKILL
// at a page boundary does.
enum class Torn { kNeither, kClient, kServer };

struct StepKill {
  WriteStep step;
  Torn torn;
  Outcome expected;  // what the journal makes of it
};

// The tries and outcomes of one kind of work, printed at the end of its test.
struct Tally {
  int tries = 0, asBefore = 0, done = 0, torn = 0;
  void Add(Outcome outcome) {
    ++tries;
    (outcome == Outcome::kAsBefore ? asBefore : outcome == Outcome::kDone ? done : torn)++;
  }
  void Print(const char* kind) const {
    std::printf("[ kills    ] %s: %d tries, %d as before, %d fully done, %d torn\n", kind, tries,
                asBefore, done, torn);
  }
};

// Both files' content before and after the work.
struct States {
  std::string clientBefore, serverBefore, clientAfter, serverAfter;
};

Outcome OutcomeOf(const Targets& targets, const States& states) {
  const std::string client = targets.Client();
  const std::string server = targets.Server();
  if (client == states.clientBefore && server == states.serverBefore) return Outcome::kAsBefore;
  if (client == states.clientAfter && server == states.serverAfter) return Outcome::kDone;
  return Outcome::kTorn;
}

// Leaves part of the bytes between `shorter` and `longer` at the end of `path`, as a
// killed write() would; `longer` is what the file holds now.
void CutPartWay(const std::string& path, const std::string& shorter, const std::string& longer,
                std::mt19937& random) {
  ASSERT_GT(longer.size(), shorter.size() + 1);
  const size_t keep =
      std::uniform_int_distribution<size_t>(shorter.size() + 1, longer.size() - 1)(random);
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(keep)), 0);
}

// The next start, then what it left.
Outcome Recovered(const Targets& targets, const std::string& state, const States& states) {
  RecoverInterruptedWrites(targets.temp.path, state);
  EXPECT_TRUE(AppendJournalsIn(state).empty()) << "a journal outlived the start";
  return OutcomeOf(targets, states);
}

// One press as the window makes it: checked, journalled in `state`, recorded in `log`.
void Press(
    const FormValues& form, const std::string& state, LastWriteLog* log,
    const std::function<void()>& begin = [] {}) {
  NoticeRecorder notices;
  TargetChecks checks;
  EntryWriter writer(notices, log, state);
  begin();
  PressInsert(form, writer, checks, notices);
  writer.Drain();
}

// The steps of a press and what the next start makes of a kill there: before the
// server entry is whole the press is taken back from both files; after, it stands.
const std::vector<StepKill> kPressSteps = {
    {WriteStep::kJournalWritten, Torn::kNeither, Outcome::kAsBefore},
    {WriteStep::kFirstFileDone, Torn::kNeither, Outcome::kAsBefore},
    {WriteStep::kFirstFileDone, Torn::kClient, Outcome::kAsBefore},
    {WriteStep::kSecondFileDone, Torn::kServer, Outcome::kAsBefore},
    {WriteStep::kSecondFileDone, Torn::kNeither, Outcome::kDone},
    {WriteStep::kJournalRemoving, Torn::kNeither, Outcome::kDone},
};

// A press killed at `at`, then the next start; a torn kill also cuts the file it names.
Outcome KillPress(const Targets& targets, const std::string& state, const States& states,
                  const KillAt& at, Torn torn, std::mt19937& random) {
  WriteFile(targets.client, states.clientBefore);
  WriteFile(targets.server, states.serverBefore);
  EXPECT_TRUE(KilledDuring(at, [&](const std::function<void()>& begin) {
    LastWriteLog log;
    Press(targets.page, state, &log, begin);
  })) << "the press ended before the kill";
  if (torn == Torn::kClient) {
    CutPartWay(targets.client, states.clientBefore, states.clientAfter, random);
  } else if (torn == Torn::kServer) {
    CutPartWay(targets.server, states.serverBefore, states.serverAfter, random);
  }
  return Recovered(targets, state, states);
}

void Batch(const FormValues& form, const std::string& state, LastWriteLog* log) {
  (void)WriteBatch(PlanBatch(form, Lines(3), {}), {}, {}, log, state);
}

// The write an undo takes back.
enum class Written { kPress, kBatch };

void Write(Written written, const FormValues& form, const std::string& state, LastWriteLog* log) {
  if (written == Written::kPress) {
    Press(form, state, log);
  } else {
    Batch(form, state, log);
  }
}

// The steps of an undo (the server file is cut first) and what the next start makes of
// a kill there: once a file is cut back, the other is cut too; before, both stay.
const std::vector<StepKill> kUndoSteps = {
    {WriteStep::kJournalWritten, Torn::kNeither, Outcome::kAsBefore},
    {WriteStep::kFirstFileDone, Torn::kNeither, Outcome::kDone},
    {WriteStep::kSecondFileDone, Torn::kNeither, Outcome::kDone},
    {WriteStep::kJournalRemoving, Torn::kNeither, Outcome::kDone},
};

// The files before and after one undo of `written`: with the write, then as they were
// before it (as Targets makes them).
States UndoStates(const Targets& targets, const std::string& state, Written written) {
  States states{{}, {}, targets.Client(), targets.Server()};
  Write(written, targets.page, state, nullptr);
  states.clientBefore = targets.Client();
  states.serverBefore = targets.Server();
  return states;
}

// An undo of `written` killed at `at`, then the next start.
Outcome KillUndo(const Targets& targets, const std::string& state, const States& states,
                 Written written, const KillAt& at) {
  WriteFile(targets.client, states.clientAfter);  // as the write finds them
  WriteFile(targets.server, states.serverAfter);
  EXPECT_TRUE(KilledDuring(at, [&](const std::function<void()>& begin) {
    LastWriteLog log(state);
    Write(written, targets.page, state, &log);
    if (targets.Client() != states.clientBefore) ::_exit(4);
    begin();
    if (!log.UndoLast().ok()) ::_exit(5);
  })) << "the undo ended before the kill";
  return Recovered(targets, state, states);
}

TEST(CrashPressUndo, KilledPressLeavesNoneOrAllOfThePair) {
  Targets targets;
  const std::string state = targets.temp.path + "/state";
  States states{targets.Client(), targets.Server(), {}, {}};
  Press(targets.page, state, nullptr);
  states.clientAfter = targets.Client();
  states.serverAfter = targets.Server();
  ASSERT_NE(states.clientAfter, states.clientBefore);
  ASSERT_NE(states.serverAfter, states.serverBefore);

  std::mt19937 random(kSeed);
  Tally tally;
  for (int round = 0; round < 4; ++round) {
    for (size_t k = 0; k < kPressSteps.size(); ++k) {
      SCOPED_TRACE("step kill " + std::to_string(k) + ", round " + std::to_string(round));
      const StepKill& kill = kPressSteps[k];
      const Outcome outcome = KillPress(targets, state, states, {kill.step, 0}, kill.torn, random);
      tally.Add(outcome);
      ASSERT_EQ(outcome, kill.expected);
    }
  }
  for (int kill = 0; kill < kTimedKills; ++kill) {
    SCOPED_TRACE("timed kill " + std::to_string(kill) + ", seed " + std::to_string(kSeed));
    const int delay = std::uniform_int_distribution<int>(0, kMaxDelayMicros)(random);
    const Outcome outcome =
        KillPress(targets, state, states, {std::nullopt, delay}, Torn::kNeither, random);
    tally.Add(outcome);
    ASSERT_NE(outcome, Outcome::kTorn);
  }
  tally.Print("press");
  EXPECT_EQ(tally.torn, 0);
}

TEST(CrashPressUndo, KilledUndoCutsBothFilesBackOrNeither) {
  Targets targets;
  const std::string state = targets.temp.path + "/state";
  std::mt19937 random(kSeed + 1);
  Tally tally;
  for (const Written written : {Written::kPress, Written::kBatch}) {
    SCOPED_TRACE(written == Written::kPress ? "after a press" : "after a batch");
    const States states = UndoStates(targets, state, written);
    for (int round = 0; round < 3; ++round) {
      for (size_t k = 0; k < kUndoSteps.size(); ++k) {
        SCOPED_TRACE("step kill " + std::to_string(k) + ", round " + std::to_string(round));
        const Outcome outcome = KillUndo(targets, state, states, written, {kUndoSteps[k].step, 0});
        tally.Add(outcome);
        ASSERT_EQ(outcome, kUndoSteps[k].expected);
      }
    }
    for (int kill = 0; kill < kTimedKills / 2; ++kill) {
      SCOPED_TRACE("timed kill " + std::to_string(kill) + ", seed " + std::to_string(kSeed + 1));
      const int delay = std::uniform_int_distribution<int>(0, kMaxUndoDelayMicros)(random);
      const Outcome outcome = KillUndo(targets, state, states, written, {std::nullopt, delay});
      tally.Add(outcome);
      ASSERT_NE(outcome, Outcome::kTorn);
    }
  }
  tally.Print("undo");
  EXPECT_EQ(tally.torn, 0);
}

}  // namespace
}  // namespace itemsmith
