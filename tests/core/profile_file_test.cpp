/*
 * Tests the profile-file code in two layers: pure functions that read, quote and rewrite INI-style
 * content held in memory, and on-disk functions that read a whole file or replace it through a
 * callback. SetValues chains the two the way a save does: CheckProfileValues first, then
 * ReplaceProfileFile, whose callback turns the current content into new content with
 * WithProfileValues. The ProfileFileOnDisk fixture gives each test its own folder, and its Entries
 * listing shows that a replace leaves no temporary file behind. The disk tests cover missing files
 * and folders at the path, kept permission bits, symbolic links, refused writes and six concurrent
 * writers.
 */
#include "platform/profile_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/code_page.h"
#include "support/stored_value.h"
#include "support/test_files.h"

namespace itemsmith {
namespace {

// The system's error number a file operation failed with; 0 for success.
int ErrorNumber(const Status& status) { return status.code().value(); }

// Sets `values` in the file at `path` as a save does: the names and values checked,
// then the file replaced by its content with the values set.
Status SetValues(const std::string& path, std::string_view section,
                 const std::vector<ProfileValue>& values) {
  // The check runs before the file is opened, so a refused name or value returns EINVAL and leaves
  // the file byte for byte as it was, which FailedWritesChangeNothing relies on.
  if (Status valid = CheckProfileValues(section, values); !valid.ok()) return valid;
  // On a path with no file yet, the first write yields "[0]\r\n1=x\r\n", the same as
  // WithProfileValues on empty content.
  return ReplaceProfileFile(path, [&](std::string_view existing) {
    return WithProfileValues(existing, section, values);
  });
}

// A fresh folder per test, removed afterwards.
class ProfileFileOnDisk : public ::testing::Test {
 protected:
  // Joins with "/" on every platform; the name may hold characters the code page lacks, as
  // PathIsTheFileSystemsName does.
  std::string Path(const std::string& name) const { return temp_.path + "/" + name; }

  static std::string Slurp(const std::string& path) { return ReadFile(path); }
  static void Put(const std::string& path, const std::string& bytes) { WriteFile(path, bytes); }
  // Lists only the folder's top level, in directory order. The tests compare the whole list only
  // when one entry is expected, and otherwise compare just the count.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FsPath(temp_.path))) {
      names.push_back(FromFsPath(entry.path().filename()));
    }
    return names;
  }

  TempFolder temp_;
};

struct ReadCase {
  const char* what;
  std::string content;
  std::string section;
  std::string key;
  std::string expected;
};

TEST(ProfileContent, ReadsValues) {
  const std::string tab = "\t";
  // Name matching folds ASCII case, but values come back byte for byte apart from trimmed blanks
  // and tabs. The full-width blank A1A1 is not trimmed, and only one enclosing pair of matching
  // quotes is removed. The reader steps over two-byte characters, so their trail bytes are never
  // taken as "]" or case-folded.
  const ReadCase cases[] = {
      {"plain", "[0]\r\n1=abc\r\n", "0", "1", "abc"},
      {"LF line ends", "[0]\n1=abc\n2=def\n", "0", "2", "def"},
      {"file cut after a CR", "[0]\r\n1=abc\r", "0", "1", "abc"},
      {"no final line end", "[0]\r\n1=abc", "0", "1", "abc"},
      {"names ignore ASCII case", "[Main]\r\nWidth=7\r\n", "MAIN", "width", "7"},
      {"blanks around names", "[ 0 ]\r\n  1  =x\r\n", "0", "1", "x"},
      {"blanks and tabs trimmed", "[0]\r\n1= \t a b \t \r\n", "0", "1", "a b"},
      {"full-width blank kept", "[0]\r\n1=\xA1\xA1x\xA1\xA1\r\n", "0", "1", "\xA1\xA1x\xA1\xA1"},
      {"double quotes removed", "[0]\r\n1=\" a \"\r\n", "0", "1", " a "},
      {"single quotes removed", "[0]\r\n1='a'\r\n", "0", "1", "a"},
      {"only one pair removed", "[0]\r\n1=\"\"a\"\"\r\n", "0", "1", "\"a\""},
      {"mixed quotes kept", "[0]\r\n1=\"a'\r\n", "0", "1", "\"a'"},
      {"lone quote kept", "[0]\r\n1=\"\r\n", "0", "1", "\""},
      {"quote inside kept", "[0]\r\n1=say \"hi\"\r\n", "0", "1", "say \"hi\""},
      {"equals and semicolon in value", "[0]\r\n9=bonus bStr,1;a=b;\r\n", "0", "9",
       "bonus bStr,1;a=b;"},
      {"first duplicate key wins", "[0]\r\n1=first\r\n1=second\r\n", "0", "1", "first"},
      {"comment is no key", "[0]\r\n;1=x\r\n", "0", "1", ""},
      {"indented comment is no key", "[0]\r\n  ;1=x\r\n", "0", "1", ""},
      {"key of another section", "[1]\r\n1=x\r\n[0]\r\n2=y\r\n", "0", "1", ""},
      {"key before any section", "1=x\r\n[0]\r\n", "0", "1", ""},
      {"missing section", "[1]\r\n1=x\r\n", "0", "1", ""},
      {"empty content", "", "0", "1", ""},
      {"line without equals is no key", "[0]\r\n1\r\n1=x\r\n", "0", "1", "x"},
      {"empty value", "[0]\r\n1=\r\n", "0", "1", ""},
      {"GBK value unchanged", "[0]\r\n7=\xB2\xE2\xCA\xD4\r\n", "0", "7", "\xB2\xE2\xCA\xD4"},
      // 0x5D is "]" and a valid trail byte: it must not close the section name.
      {"trail byte is no bracket",
       "[\xB0\x5D"
       "a]\r\nk=v\r\n",
       "\xB0\x5D"
       "a",
       "k", "v"},
      // 0x41 and 0x61 are trail bytes here: two different characters, not A and a.
      {"trail bytes not case-folded", "[0]\r\n\x81\x41=x\r\n", "0", "\x81\x61", ""},
      {"stray lead byte before equals", "[0]\r\nk\x81=v\r\n", "0", "k\x81", "v"},
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(StoredValue(c.content, c.section, c.key), c.expected) << c.what;
  }
}

TEST(ProfileContent, ReadsManyKeysInOrder) {
  // Only section "0" is searched: "3" exists only in [1], so its slot is empty. Results follow the
  // order of the requested keys, not the file's.
  const std::string content = "[0]\r\n2=b\r\n1=a\r\n[1]\r\n3=c\r\n";
  EXPECT_EQ(ProfileValuesIn(content, "0", {"1", "2", "3"}),
            (std::vector<std::string>{"a", "b", ""}));
}

struct WriteCase {
  const char* what;
  std::string content;
  std::vector<ProfileValue> values;
  std::string expected;
};

TEST(ProfileContent, UpdatesContent) {
  // A replaced line keeps the key's spelling and the blanks before "=", but loses those after it
  // ("  Key =v"). A new key goes after the section's last line and before any blank line; a
  // missing section is added at the end. Added lines always end in CRLF, even in an LF file, and
  // an unterminated last line is given one first.
  const WriteCase cases[] = {
      {"new content", "", {{"1", "a"}, {"2", "b"}}, "[0]\r\n1=a\r\n2=b\r\n"},
      {"value replaced in place, rest kept",
       "; note\r\n[0]\r\n1=old\r\n2=keep\r\n",
       {{"1", "new"}},
       "; note\r\n[0]\r\n1=new\r\n2=keep\r\n"},
      {"key spelling and spacing kept",
       "[0]\r\n  Key = old\r\n",
       {{"KEY", "v"}},
       "[0]\r\n  Key =v\r\n"},
      {"missing key after the section's last line, before the blank line",
       "[0]\r\n1=a\r\n\r\n[1]\r\nx=y\r\n",
       {{"2", "b"}},
       "[0]\r\n1=a\r\n2=b\r\n\r\n[1]\r\nx=y\r\n"},
      {"missing key in an empty section", "[0]\r\n[1]\r\n", {{"1", "a"}}, "[0]\r\n1=a\r\n[1]\r\n"},
      {"missing section at the end",
       "[1]\r\nx=y\r\n",
       {{"1", "a"}},
       "[1]\r\nx=y\r\n[0]\r\n1=a\r\n"},
      {"file without final line end", "[1]\r\nx=y", {{"1", "a"}}, "[1]\r\nx=y\r\n[0]\r\n1=a\r\n"},
      {"key after a last line without line end",
       "[0]\r\n1=a",
       {{"2", "b"}},
       "[0]\r\n1=a\r\n2=b\r\n"},
      {"key after a last line cut after its CR",
       "[0]\r\n1=a\r",
       {{"2", "b"}},
       "[0]\r\n1=a\r\n2=b\r\n"},
      {"section after content cut after a CR", "[1]\r", {{"1", "a"}}, "[1]\r\n[0]\r\n1=a\r\n"},
      {"LF lines keep their line ends",
       "[0]\n1=a\n",
       {{"1", "z"}, {"2", "b"}},
       "[0]\n1=z\n2=b\r\n"},
      {"only the first duplicate changes",
       "[0]\r\n1=a\r\n1=b\r\n",
       {{"1", "c"}},
       "[0]\r\n1=c\r\n1=b\r\n"},
      {"same key twice: the later value stays", "", {{"1", "a"}, {"1", "b"}}, "[0]\r\n1=b\r\n"},
      {"comments, unknown lines and other sections untouched",
       ";c\r\n[other]\r\n1=x\r\njunk line\r\n[0]\r\n;1=c\r\n",
       {{"1", "v"}},
       ";c\r\n[other]\r\n1=x\r\njunk line\r\n[0]\r\n;1=c\r\n1=v\r\n"},
  };
  for (const WriteCase& c : cases) {
    EXPECT_EQ(WithProfileValues(c.content, "0", c.values), c.expected) << c.what;
  }
}

// Each value overwrites the one before in the same content, so every step also replaces a value
// that may have been quoted. Reading the value back under "K" checks that keys match regardless of
// ASCII case.
TEST(ProfileContent, EveryWritableValueReadsBackExactly) {
  // Values the reader would otherwise trim or unquote are written in quotes.
  const std::string values[] = {
      "",     " lead", "trail\t", "  ",       "\"q\"", "'q'", "\"",
      "\"\"", "'a\"",  "a=b;c",   "\xA1\xA1", "[0]",   ";x",  "\xB2\xE2 \xCA\xD4",
      "x\x81"};
  std::string content = "[0]\r\nk=old\r\n";
  for (const std::string& value : values) {
    content = WithProfileValues(content, "0", {{"k", value}});
    EXPECT_EQ(StoredValue(content, "0", "K"), value) << "[" << value << "]";
  }
  EXPECT_EQ(QuotedProfileValue("plain value"), "plain value");
  EXPECT_EQ(QuotedProfileValue(" x"), "\" x\"");
}

TEST(ProfileContent, ChecksNames) {
  // Both checks refuse an empty name, a leading or trailing blank or tab, a line break, and a
  // leading "[" or ";". "]" is refused only in a section name and "=" only in a key name, because
  // each would end that name early.
  for (const char* good : {"0", "Section 1", "\xB2\xE2"}) {
    EXPECT_TRUE(IsProfileSectionName(good)) << good;
    EXPECT_TRUE(IsProfileKeyName(good)) << good;
  }
  for (const char* bad : {"", " 0", "0\t", "a\r\nb", "a\nb", "[x", ";x"}) {
    EXPECT_FALSE(IsProfileSectionName(bad)) << bad;
    EXPECT_FALSE(IsProfileKeyName(bad)) << bad;
  }
  EXPECT_FALSE(IsProfileSectionName("a]b"));
  EXPECT_TRUE(IsProfileKeyName("a]b"));
  EXPECT_FALSE(IsProfileKeyName("a=b"));
  EXPECT_TRUE(IsProfileSectionName("a=b"));
}

TEST_F(ProfileFileOnDisk, ReadsMissingFileAsEmptyAndAFolderAsAnError) {
  // A missing file is no error: status 0 with found false, so a save can create it. A folder at
  // the path fails with EISDIR and no content.
  Result<ProfileFileText> missing = ReadProfileFile(Path("none.ini"));
  EXPECT_FALSE(missing.value.found);
  EXPECT_EQ(ErrorNumber(missing.status), 0);

  Result<ProfileFileText> folder = ReadProfileFile(temp_.path);
  EXPECT_EQ(ErrorNumber(folder.status), EISDIR);
  EXPECT_TRUE(folder.value.content.empty());

  Put(Path("a.ini"), "[0]\r\n1=x\r\n");
  Result<ProfileFileText> file = ReadProfileFile(Path("a.ini"));
  EXPECT_TRUE(file.value.found);
  EXPECT_EQ(ErrorNumber(file.status), 0);
  EXPECT_EQ(file.value.content, "[0]\r\n1=x\r\n");
}

TEST_F(ProfileFileOnDisk, WritesThroughATemporaryFileKeepingModeAndLeavingNoRest) {
  const std::string path = Path("a.ini");
  ASSERT_EQ(ErrorNumber(SetValues(path, "0", {{"1", "x"}})), 0);
  EXPECT_EQ(Slurp(path), "[0]\r\n1=x\r\n");

#ifndef _WIN32
  // The mode is set to a value other than the one the file was created with, so the second write
  // proves the replacement copies the old file's permission bits.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
#endif
  ASSERT_EQ(ErrorNumber(SetValues(path, "0", {{"2", "y"}})), 0);
  EXPECT_EQ(Slurp(path), "[0]\r\n1=x\r\n2=y\r\n");
#ifndef _WIN32  // no permission bits there
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
#endif
  // One entry left means the temporary file used for the replace has been renamed over the target
  // or removed.
  EXPECT_EQ(Entries(), std::vector<std::string>{"a.ini"});
}

TEST_F(ProfileFileOnDisk, PathIsTheFileSystemsName) {
  const std::string path = Path("配置\uD55C.ini");
  ASSERT_EQ(ErrorNumber(SetValues(path, "0", {{"1", "x"}})), 0);
  EXPECT_EQ(Slurp(path), "[0]\r\n1=x\r\n");
  EXPECT_TRUE(ReadProfileFile(path).value.found);
  EXPECT_EQ(Entries(), std::vector<std::string>{"配置\uD55C.ini"});
}

TEST_F(ProfileFileOnDisk, ReplacesTheFileBehindASymbolicLink) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows lets only an administrator make a symbolic link";
#else
  Put(Path("real.ini"), "[0]\r\n1=a\r\n");
  // The link is relative, so it resolves inside the test folder.
  ASSERT_EQ(symlink("real.ini", Path("link.ini").c_str()), 0);
  ASSERT_EQ(ErrorNumber(SetValues(Path("link.ini"), "0", {{"1", "b"}})), 0);
  struct stat status {};
  // lstat shows the path is still a link after the write, and real.ini holds the new content, so
  // the replace wrote to the link's target instead of putting a plain file in the link's place.
  ASSERT_EQ(lstat(Path("link.ini").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(Slurp(Path("real.ini")), "[0]\r\n1=b\r\n");
#endif
}

TEST_F(ProfileFileOnDisk, FailedWritesChangeNothing) {
  // A folder where the file should be.
  ASSERT_TRUE(std::filesystem::create_directory(FsPath(Path("a.ini"))));
  // Records whether the content callback ran; it must not run when reading the path fails.
  bool asked = false;
  const auto ask = [&asked](std::string_view) {
    asked = true;
    return std::string("[0]\r\n");
  };
  EXPECT_EQ(ErrorNumber(ReplaceProfileFile(Path("a.ini"), ask)), EISDIR);
  EXPECT_FALSE(asked);  // what cannot be read is never replaced
  EXPECT_TRUE(std::filesystem::is_directory(FsPath(Path("a.ini"))));

  // A missing folder is not created.
  EXPECT_EQ(ErrorNumber(ReplaceProfileFile(Path("none/a.ini"), ask)), ENOENT);

  // A line break or a bad name would damage the file's structure: refused.
  const std::string path = Path("b.ini");
  Put(path, "[0]\r\n1=a\r\n");
  // Each of these four calls is stopped by CheckProfileValues: a CR or LF inside a value, "=" in a
  // key name, and "]" in a section name.
  EXPECT_EQ(ErrorNumber(SetValues(path, "0", {{"1", "x\r\n[evil]"}})), EINVAL);
  EXPECT_EQ(ErrorNumber(SetValues(path, "0", {{"1", "x\ry"}})), EINVAL);
  EXPECT_EQ(ErrorNumber(SetValues(path, "0", {{"a=b", "x"}})), EINVAL);
  EXPECT_EQ(ErrorNumber(SetValues(path, "0]", {{"1", "x"}})), EINVAL);
  EXPECT_EQ(Slurp(path), "[0]\r\n1=a\r\n");
  // Two entries: the folder named a.ini and b.ini, with no temporary file left from the refused
  // attempts.
  EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(ProfileFileOnDisk, ConcurrentWritersLoseNoKey) {
  const std::string path = Path("a.ini");
  // Each thread owns one key and writes the rounds 0 to 14 in turn. If a replace built its content
  // from a file read before another writer's rename, that writer's key would be lost.
  constexpr int kThreads = 6;
  constexpr int kRounds = 15;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        std::string key = "k" + std::to_string(t);
        EXPECT_EQ(ErrorNumber(SetValues(path, "0", {{key, std::to_string(round)}})), 0);
        // A reader racing the writers must always find the file, so the replace never leaves the
        // path missing.
        EXPECT_TRUE(ReadProfileFile(path).value.found);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::string content = Slurp(path);
  for (int t = 0; t < kThreads; ++t) {
    // Every key must hold its thread's last round, kRounds - 1 = 14, so no writer's last write was
    // undone by another thread.
    EXPECT_EQ(StoredValue(content, "0", "k" + std::to_string(t)), std::to_string(kRounds - 1));
  }
  EXPECT_EQ(Entries(), std::vector<std::string>{"a.ini"});
}

}  // namespace
}  // namespace itemsmith
