#include "platform/error_reason.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>

#include "platform/code_page.h"

namespace itemsmith {
namespace {

TEST(ErrorReason, CommonFileReasonsAreInChinese) {
  const struct {
    int errorNumber;
    const char* text;
  } cases[] = {
      {ENOENT, "文件或文件夹不存在"},
      {EISDIR, "这是一个文件夹，不是文件"},
      {ENOSPC, "磁盘空间不足"},
      {EFBIG, "文件超过了允许的大小上限"},
      {EACCES, "没有权限"},
      {EPERM, "没有权限"},
      {EROFS, "文件系统是只读的"},
      {EIO, "读写设备出错"},
      {ENAMETOOLONG, "文件名太长"},
      {ENXIO, "设备或地址不存在（例如没有读取端的管道）"},
      {EINVAL, "参数无效（例如不是普通文件）"},
      {ELOOP, "符号链接层数太多（可能是循环链接）"},
      {ETXTBSY, "文件正被作为程序运行，不能写入"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorReasonText(c.errorNumber), c.text) << c.errorNumber;
  }
}

TEST(ErrorReason, EveryReasonIsChineseWithoutTheCLibrarysEnglish) {
  // Every number the C library knows, and one it does not: no ASCII letter reaches the
  // message, so no English text of the C library does.
  for (int number = 1; number < 140; ++number) {
    const std::string text = ErrorReasonText(number);
    EXPECT_FALSE(text.empty()) << number;
    EXPECT_EQ(std::count_if(text.begin(), text.end(),
                            [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }),
              0)
        << number << " " << text;
  }
  EXPECT_EQ(ErrorReasonText(99999), "系统错误（错误号 99999）");
}

}  // namespace
}  // namespace itemsmith
