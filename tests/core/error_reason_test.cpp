#include "platform/error_reason.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/code_page.h"

namespace itemsmith {
namespace {

TEST(ErrorReason, CommonFileReasonsAreInChinese) {
  const struct {
    int errorNumber;
    const char* text;
  } cases[] = {
      {ENOENT, "文件或文件夹不存在"}, {EISDIR, "这是一个文件夹，不是文件"},
      {ENOSPC, "磁盘空间不足"},       {EFBIG, "文件超过了允许的大小上限"},
      {EACCES, "没有权限"},           {EPERM, "没有权限"},
      {EROFS, "文件系统是只读的"},    {EIO, "读写设备出错"},
      {ENAMETOOLONG, "文件名太长"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodePageToUtf8(ErrorReasonText(c.errorNumber)), c.text) << c.errorNumber;
  }
}

TEST(ErrorReason, OtherReasonsFallBackToTheCLibrary) {
  EXPECT_EQ(ErrorReasonText(EMFILE), std::generic_category().message(EMFILE));
  EXPECT_FALSE(ErrorReasonText(EMFILE).empty());
  EXPECT_FALSE(ErrorReasonText(99999).empty());  // an unknown number still says something
}

}  // namespace
}  // namespace itemsmith
