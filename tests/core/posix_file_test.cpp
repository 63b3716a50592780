// The wrapped file calls: whole reads and writes past one buffer, failures as error
// codes, and a descriptor that is closed exactly once.

#include "platform/posix_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <string>

#include "support/test_files.h"

namespace itemsmith {
namespace {

#ifdef _WIN32
bool IsOpenDescriptor(int fd) { return ::_get_osfhandle(fd) != -1; }
#else
bool IsOpenDescriptor(int fd) { return ::fcntl(fd, F_GETFD) != -1; }
#endif

TEST(PosixFile, WritesAndReadsWholeContentsLargerThanOneBuffer) {
  TempFolder temp;
  const std::string path = temp.path + "/data";
  std::string bytes(3 * 65536 + 7, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);

  UniqueFd out = OpenFile(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  ASSERT_TRUE(out.valid());
  size_t written = 0;
  EXPECT_FALSE(WriteAll(out.get(), bytes, &written));
  EXPECT_EQ(written, bytes.size());
  EXPECT_FALSE(out.Close());

  UniqueFd in = OpenFile(path, O_RDONLY | O_CLOEXEC);
  ASSERT_TRUE(in.valid());
  std::string read = "kept:";
  EXPECT_FALSE(ReadAll(in.get(), read));
  EXPECT_EQ(read, "kept:" + bytes);  // appended, never replaced
}

TEST(PosixFile, FailuresAreTheSystemsErrorCodes) {
#ifndef _WIN32  // Windows has no device that is always full
  UniqueFd full = OpenFile("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_TRUE(full.valid());
  size_t written = 99;
  EXPECT_EQ(WriteAll(full.get(), "entry", &written), std::errc::no_space_on_device);
  EXPECT_EQ(written, 0u);
#endif

  TempFolder temp;
  UniqueFd missing = OpenFile(temp.path + "/none/file", O_RDONLY | O_CLOEXEC);
  EXPECT_FALSE(missing.valid());
  EXPECT_EQ(errno, ENOENT);

  UniqueFd folder = OpenFile(temp.path, O_RDONLY | O_CLOEXEC);
  ASSERT_TRUE(folder.valid());
  std::string content;
  EXPECT_EQ(ReadAll(folder.get(), content), std::errc::is_a_directory);
  EXPECT_EQ(TruncateFile(folder.get(), 0), std::errc::invalid_argument);
}

// Whatever stands at the path, the whole-file read answers at once, with the step and
// the error number that its callers word their messages by, and no partial content.
TEST(PosixFile, OnlyARegularFileIsReadWhole) {
  TempFolder temp;
  const std::string file = temp.path + "/file";
  const std::string fifo = temp.path + "/fifo";
  WriteFile(file, std::string("a\0b\r\n", 5));
#ifndef _WIN32
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // no writer: a blocking open would wait
  constexpr int kFileAsFolder = ENOTDIR;
#else
  constexpr int kFileAsFolder = ENOENT;  // Windows' word for a file in a folder's place
#endif
  const struct {
    std::string path;
    FileStep failedAt;
    int error;
    std::string content;
  } cases[] = {
      {file, FileStep::kNone, 0, std::string("a\0b\r\n", 5)},
      {temp.path + "/none", FileStep::kOpen, ENOENT, ""},
      {file + "/below", FileStep::kOpen, kFileAsFolder, ""},
      {temp.path, FileStep::kNotRegular, EISDIR, ""},
#ifndef _WIN32  // no FIFO in a folder, and no /dev there
      {fifo, FileStep::kNotRegular, EINVAL, ""},
      {"/dev/null", FileStep::kNotRegular, EINVAL, ""},
#endif
  };
  for (const auto& c : cases) {
    std::string content = "old";
    const RegularFile read = ReadRegularFile(c.path, content);
    EXPECT_EQ(read.failedAt, c.failedAt) << c.path;
    EXPECT_EQ(read.error.value(), c.error) << c.path;
    EXPECT_EQ(content, c.content) << c.path;
    EXPECT_FALSE(read.fd.valid()) << c.path;  // closed again either way
  }
}

TEST(PosixFile, ADescriptorIsClosedOnceByItsLastOwner) {
  TempFolder temp;
  WriteFile(temp.path + "/file", "");
  int fd = -1;
  {
    UniqueFd first = OpenFile(temp.path + "/file", O_RDONLY | O_CLOEXEC);
    fd = first.get();
    ASSERT_TRUE(IsOpenDescriptor(fd));
    UniqueFd second = std::move(first);
    EXPECT_FALSE(first.valid());
    EXPECT_FALSE(first.Close());  // nothing to close: no error
    EXPECT_TRUE(IsOpenDescriptor(fd));
  }
  EXPECT_FALSE(IsOpenDescriptor(fd));
  EXPECT_EQ(CloseFile(fd), std::errc::bad_file_descriptor);
}

}  // namespace
}  // namespace itemsmith
