// The batch's write pass, taking back the last write, and the writer queue's order
// between presses and a batch.

#include "batch/batch_write.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stop_token>
#include <string>
#include <thread>

#include "batch/batch_plan.h"
#include "entries/entry_writer.h"
#include "entries/last_write.h"
#include "entries/tracked_append.h"
#include "model/field_updates.h"
#include "model/form_values.h"
#include "platform/code_page.h"
#include "support/batch_targets.h"
#include "support/notice_recorder.h"
#include "support/test_files.h"
#include "tool/checked_insert.h"

namespace itemsmith {
namespace {

// A failure while writing the server file, or a stop on request, takes the client
// records back too: the batch leaves both files as they were.
TEST(BatchWrite, FailureOrCancelPartWayLeavesBothFilesAsTheyWere) {
  const std::string lines = Lines(2000);  // several chunks per file
  {
    SCOPED_TRACE("cancel while writing the server file");
    Targets targets;
    const BatchPlan plan = PlanBatch(targets.page, lines, {});
    ASSERT_TRUE(plan.status.ok());
    std::stop_source cancel;
    Result<BatchSummary> written = WriteBatch(
        plan,
        [&](BatchStage stage, std::uint64_t, std::uint64_t) {
          if (stage == BatchStage::kWritingServer) cancel.request_stop();
        },
        cancel.get_token());
    EXPECT_EQ(written.status.code(), make_error_code(ToolError::kCancelled));
    targets.ExpectAsTheyWere();
  }
#ifndef _WIN32  // a file-size limit is POSIX's; Windows has none to set
  {
    SCOPED_TRACE("file size limit reached in the client file");
    Targets targets;
    const BatchPlan plan = PlanBatch(targets.page, lines, {});
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 300 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Result<BatchSummary> written = WriteBatch(plan);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.status.code(), std::error_code(EFBIG, std::generic_category()));
    targets.ExpectAsTheyWere();
  }
#endif
}

TEST(UndoLastWrite, CutsBothFilesBackOnceAfterABatch) {
  Targets targets;
  WriteFile(targets.client, kClientStart);
  LastWriteLog log;
  ASSERT_TRUE(WriteBatch(PlanBatch(targets.page, Lines(5), {}), {}, {}, &log).ok());
  ASSERT_NE(targets.Client(), kClientStart);
  EXPECT_TRUE(log.UndoLast().ok());
  targets.ExpectAsTheyWere();
  Status again = log.UndoLast();
  EXPECT_EQ(again.code(), make_error_code(ToolError::kNotFound));
}

TEST(UndoLastWrite, RefusesWhenAFileChangedSince) {
  struct Case {
    const char* name;
    void (*change)(const Targets&);
  };
  const Case cases[] = {
      {"another program appended to the server file",
       [](const Targets& t) { std::ofstream(t.server, std::ios::app) << "x"; }},
      {"the client file's tail rewritten, same size",
       [](const Targets& t) {
         std::string content = t.Client();
         content.back() = content.back() == 'z' ? 'y' : 'z';
         WriteFile(t.client, content);
       }},
      {"the server file replaced by another file",
       [](const Targets& t) {
         // A copy renamed over it, as editors save: same bytes, another file.
         WriteFile(t.server + ".new", t.Server());
         std::filesystem::rename(t.server + ".new", t.server);
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Targets targets;
    LastWriteLog log;
    ASSERT_TRUE(WriteBatch(PlanBatch(targets.page, Lines(3), {}), {}, {}, &log).ok());
    test.change(targets);
    const std::string client = targets.Client();
    const std::string server = targets.Server();
    Status undo = log.UndoLast();
    EXPECT_EQ(undo.code(), make_error_code(ToolError::kChangedSince));
    EXPECT_NE(undo.message().find("两个文件都未改动"), std::string::npos);
    EXPECT_EQ(targets.Client(), client);  // neither file touched
    EXPECT_EQ(targets.Server(), server);
  }
}

// A write that fits in memory is compared byte for byte: a tail that still hashes as
// the write did, but holds other bytes, is not taken back. A larger one keeps its hash.
TEST(UndoLastWrite, ComparesTheBytesWrittenNotOnlyTheirHash) {
  Targets targets;
  const auto appendOnce = [](const std::string& path, std::string bytes) {
    bool given = false;
    return AppendChunks(path, [&](std::string& chunk, Status&) {
      if (given) return false;
      given = true;
      chunk = std::move(bytes);
      return true;
    });
  };
  Result<AppendRecord> small = appendOnce(targets.client, "[2000002] = { ... },\r\n");
  ASSERT_TRUE(small.ok());
  EXPECT_TRUE(small.value.bytesKept);
  // Other bytes of the same length, with the record's hash made to agree with them (as
  // a collision of the 64-bit hash would).
  std::string content = targets.Client();
  content[content.size() - 5] = 'X';
  WriteFile(targets.client, content);
  AppendRecord colliding = small.value;
  colliding.hash = ContentHash(std::string_view(content).substr(colliding.start));
  EXPECT_EQ(CutBackAppend(colliding).code(), make_error_code(ToolError::kChangedSince));
  EXPECT_EQ(targets.Client(), content);

  const std::string large(kKeptAppendBytes + 1, 'e');
  Result<AppendRecord> big = appendOnce(targets.server, large);
  ASSERT_TRUE(big.ok());
  EXPECT_FALSE(big.value.bytesKept);
  EXPECT_TRUE(big.value.bytes.empty());  // only the hash is held
  ASSERT_TRUE(CutBackAppend(big.value).ok());
  EXPECT_EQ(targets.Server(), kServerStart);
}

TEST(UndoLastWrite, TakesBackASinglePressOnly) {
  Targets targets;
  LastWriteLog log;
  const std::string lines = Lines(2);
  const BatchEnd end = PredictBatchEnd(targets.page, lines);
  ASSERT_TRUE(WriteBatch(PlanBatch(targets.page, lines, {}), {}, {}, &log).ok());
  ApplyFieldUpdates(BatchEndUpdates(targets.page, end), targets.page);
  const std::string clientAfterBatch = targets.Client();
  const std::string serverAfterBatch = targets.Server();
  {
    NoticeRecorder notices;
    TargetChecks checks;
    EntryWriter writer(notices, &log);
    PressInsert(targets.page, writer, checks, notices);
    writer.Drain();
    EXPECT_TRUE(notices.notices().empty());
  }
  ASSERT_NE(targets.Client(), clientAfterBatch);
  EXPECT_TRUE(log.UndoLast().ok());
  EXPECT_EQ(targets.Client(), clientAfterBatch);  // the press only, not the batch
  EXPECT_EQ(targets.Server(), serverAfterBatch);
  EXPECT_FALSE(log.UndoLast().ok());
}

// A writer queue whose first job waits until Release (or the end of the test), so
// whatever is queued meanwhile waits behind it.
struct HeldWriter {
  explicit HeldWriter(std::function<void()> then = {}) {
    EXPECT_TRUE(writer.SubmitJob([this, then = std::move(then)] {
      started = true;
      while (!released) std::this_thread::yield();
      if (then) then();
    }));
    // Held only once the worker runs the job: queued, it would leave the queue later
    // and make room behind a test that filled it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!started && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_TRUE(started);
  }
  ~HeldWriter() { released = true; }  // before the writer drains
  void Release() {
    released = true;
    writer.Drain();
  }

  NoticeRecorder notices;
  TargetChecks checks;
  std::atomic<bool> started = false;  // both outlive the writer: its job uses them
  std::atomic<bool> released = false;
  EntryWriter writer{notices};
};

// A press while the queue is full is refused before the step, so the identifier box
// never runs ahead of the files.
TEST(EntryWriter, AFullQueueRefusesAPressBeforeTheStep) {
  Targets targets;
  HeldWriter held;
  while (held.writer.HasRoom()) {
    if (!held.writer.SubmitJob([] {})) break;
  }
  // No step shown.
  EXPECT_TRUE(PressInsert(targets.page, held.writer, held.checks, held.notices).empty());
  ASSERT_EQ(held.notices.notices().size(), 1u);
  EXPECT_NE(held.notices.notices()[0].find("写入队列已满"), std::string::npos);
  held.Release();
  EXPECT_EQ(targets.Server(), kServerStart);
}

// A press queued while a batch is being written lands after the batch.
TEST(EntryWriter, APressDuringABatchLandsAfterIt) {
  Targets targets;
  const std::string lines = Lines(50);
  const FormValues form = targets.page;
  const BatchEnd end = PredictBatchEnd(form, lines);
  HeldWriter held([&] { ASSERT_TRUE(WriteBatch(PlanBatch(form, lines, {})).ok()); });
  ApplyFieldUpdates(BatchEndUpdates(form, end), targets.page);  // as after 50 presses
  PressInsert(targets.page, held.writer, held.checks, held.notices);
  held.Release();
  EXPECT_TRUE(held.notices.notices().empty());
  const std::string server = targets.Server();
  const std::string lastBatchId = "Id: 2000051";
  const std::string pressId = "Id: 2000052";
  ASSERT_NE(server.find(lastBatchId), std::string::npos);
  EXPECT_GT(server.find(pressId), server.find(lastBatchId));
}

}  // namespace
}  // namespace itemsmith
