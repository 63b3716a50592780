/*
 * Tests ServerTailMemory, which remembers across calls, against CheckServerFileTail run with a
 * fresh HeaderNoticeMemory each time. Each case builds one file in a temporary folder step by
 * step, by appending, rewriting in place, or writing a sibling file and renaming it over the path.
 * After every step both checks must agree on success and on the message, and the remembered answer
 * must be of the kind the step expects. A second test removes the file and then puts a folder in
 * its place.
 */
#include "validate/server_tail_memory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "support/test_files.h"

namespace itemsmith {
namespace {

namespace fs = std::filesystem;

// The header and the Body: key, with no final line break, so appended bytes continue the Body:
// line unless they begin with CRLF.
const std::string kBody = "Header:\r\n  Type: ITEM_DB\r\n  Version: 3\r\n\r\nBody:";
// One list entry under Body:. It begins with its own line break, so an append lands on a new line
// below the key.
const std::string kEntry = "\r\n  - Id: 1\r\n    AegisName: qv1\r\n    Name: \"A\"";

// kAppend extends the file, kRewrite truncates it and writes in place, and kReplace writes a
// sibling file and renames it over the path, so the path then names a different file.
enum class Change { kAppend, kRewrite, kReplace };
enum class Answer { kAccepted, kAcceptedWithNotice, kRefused };

struct Step {
  Change change;
  std::string bytes;
  Answer expected;
};

// Each ofstream is a temporary that closes at the end of its statement, so the bytes are written
// before the check reads the file.
void MakeChange(const std::string& path, const Step& step) {
  if (step.change == Change::kAppend) {
    std::ofstream(path, std::ios::binary | std::ios::app) << step.bytes;
  } else if (step.change == Change::kRewrite) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << step.bytes;
  } else {
    WriteFile(path + ".new", step.bytes);
    fs::rename(path + ".new", path);
  }
}

// Accepted means success with empty text, AcceptedWithNotice means success with some text, and
// Refused means a failed status.
void ExpectAnswer(const Result<CodePageText>& answer, Answer expected) {
  switch (expected) {
    case Answer::kAccepted:
      EXPECT_TRUE(answer.ok() && answer.value.empty())
          << CodePageToUtf8(answer.status.message() + answer.value);
      break;
    case Answer::kAcceptedWithNotice:
      EXPECT_TRUE(answer.ok() && !answer.value.empty());
      break;
    case Answer::kRefused:
      EXPECT_FALSE(answer.ok());
      break;
  }
}

// Makes the steps' changes to one file in a fresh folder; after each, asks the memory
// kept across the steps and a whole check that remembers nothing.
void ExpectStepsAnsweredAsTheWholeCheck(const std::vector<Step>& steps) {
  // Only success and the message are compared with the whole check; the notice text is judged
  // against the expectation alone. notices lives across steps, so a notice is given once, while
  // fresh starts empty on every step.
  TempFolder folder;
  const std::string path = folder.path + "/item_db.yml";
  ServerTailMemory memory;
  HeaderNoticeMemory notices;
  int number = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(++number);
    MakeChange(path, step);
    const Result<CodePageText> answer = memory.Check(path, notices);
    HeaderNoticeMemory fresh;
    const Result<CodePageText> whole = CheckServerFileTail(path, fresh);
    EXPECT_EQ(answer.ok(), whole.ok());
    EXPECT_EQ(answer.status.message(), whole.status.message());
    ExpectAnswer(answer, step.expected);
  }
}

// The remembered check must answer as the plain check would, however the file changes
// between two looks: only growth below the last top-level line keeps the old answer.
TEST(ServerTailMemory, AnswersAsTheWholeCheckAfterEveryChange) {
  // In the last step of the shorter-and-longer case the file grows past its old length, but its
  // earlier bytes change, so the growth alone must not keep the old answer.
  const struct Case {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"entries appended under Body:, then another key",
       {{Change::kRewrite, kBody, Answer::kAccepted},
        {Change::kAppend, kEntry, Answer::kAccepted},
        {Change::kAppend, kEntry, Answer::kAccepted},
        {Change::kAppend, "\r\nExtras:\r\n  Imports:", Answer::kRefused},
        {Change::kRewrite, kBody + kEntry, Answer::kAccepted}}},
      {"the Body: line itself continued",
       {{Change::kRewrite, kBody, Answer::kAccepted}, {Change::kAppend, "xyz", Answer::kRefused}}},
      {"a comment and blanks appended",
       {{Change::kRewrite, kBody + "\r\n", Answer::kAccepted},
        {Change::kAppend, "# note\r\n\r\n   \r\n", Answer::kAccepted},
        {Change::kAppend, "Imports:\r\n", Answer::kRefused}}},
      {"rewritten shorter and longer",
       {{Change::kRewrite, kBody + kEntry, Answer::kAccepted},
        {Change::kRewrite, "Extras:\r\n", Answer::kRefused},
        {Change::kRewrite, kBody + kEntry + kEntry, Answer::kAccepted},
        // Same length as before plus growth, but the old end changed.
        {Change::kRewrite, kBody + kEntry + "\r\nExtras:" + std::string(kEntry.size() - 9, ' '),
         Answer::kRefused}}},
      {"replaced by another file",
       {{Change::kRewrite, kBody, Answer::kAccepted},
        {Change::kReplace, kBody + "\r\nExtras:", Answer::kRefused}}},
      {"no top-level line: the notice once, until one appears",
       {{Change::kRewrite, "", Answer::kAcceptedWithNotice},
        {Change::kAppend, kEntry, Answer::kAccepted},
        {Change::kAppend, kEntry, Answer::kAccepted},
        {Change::kAppend, "\r\nBody:", Answer::kAccepted},
        {Change::kAppend, kEntry, Answer::kAccepted},
        {Change::kAppend, "\r\nExtras:", Answer::kRefused}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectStepsAnsweredAsTheWholeCheck(c.steps);
  }
}

// After a remembered success the path must still report the current error:
// no_such_file_or_directory once the file is removed, and is_a_directory once a folder takes its
// place.
TEST(ServerTailMemory, MissingFileAndFolderAreRefusedAsByTheWholeCheck) {
  TempFolder folder;
  ServerTailMemory memory;
  HeaderNoticeMemory notices;
  const std::string path = folder.path + "/item_db.yml";
  WriteFile(path, kBody);
  ASSERT_TRUE(memory.Check(path, notices).ok());
  fs::remove(path);
  EXPECT_EQ(memory.Check(path, notices).status.code(), std::errc::no_such_file_or_directory);
  fs::create_directory(path);
  EXPECT_EQ(memory.Check(path, notices).status.code(), std::errc::is_a_directory);
}

}  // namespace
}  // namespace itemsmith
