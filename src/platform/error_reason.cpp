#include "platform/error_reason.h"

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/code_page.h"

namespace itemsmith {
namespace {

const char* ChineseReason(int errorNumber) {
  switch (errorNumber) {
    case ENOENT:
      return "文件或文件夹不存在";
    case EISDIR:
      return "这是一个文件夹，不是文件";
    case ENOSPC:
      return "磁盘空间不足";
    case EFBIG:
      return "文件超过了允许的大小上限";
    case EACCES:
    case EPERM:
      return "没有权限";
    case EROFS:
      return "文件系统是只读的";
    case EIO:
      return "读写设备出错";
    case ENAMETOOLONG:
      return "文件名太长";
    default:
      return nullptr;
  }
}

}  // namespace

CodePageText ErrorReasonText(int errorNumber) {
  if (const char* reason = ChineseReason(errorNumber)) return Utf8ToCodePage(reason);
  // The generic category's message is thread-safe, unlike strerror; it is ASCII in the
  // C locale and UTF-8 otherwise.
  return Utf8ToCodePage(std::generic_category().message(errorNumber));
}

}  // namespace itemsmith
