#include "platform/error_reason.h"

#include <cerrno>
#include <string>

namespace itemsmith {
namespace {

struct Reason {
  int errorNumber;
  const char* text;
};

// The reasons a file operation, a lock or a process start can meet.
constexpr Reason kReasons[] = {
    {ENOENT, "文件或文件夹不存在"},
    {EISDIR, "这是一个文件夹，不是文件"},
    {ENOTDIR, "路径中的某一级不是文件夹"},
    {ENOSPC, "磁盘空间不足"},
#ifdef EDQUOT
    {EDQUOT, "超出了磁盘配额"},
#endif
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
    {EEXIST, "文件已存在"},
    {EBUSY, "设备或资源正忙"},
    {EAGAIN, "资源暂时不可用，请稍后再试"},
    {EINTR, "操作被信号中断"},
    {EMFILE, "本程序打开的文件太多"},
    {ENFILE, "系统打开的文件太多"},
    {ENOMEM, "内存不足"},
    {EBADF, "文件描述符无效"},
    {EXDEV, "不能跨文件系统移动"},
    {ENOTEMPTY, "文件夹不是空的"},
#ifdef ESTALE
    {ESTALE, "网络文件句柄已失效"},
#endif
    {ENODEV, "设备不存在"},
    {EOVERFLOW, "数值超出范围（文件太大）"},
    {ENOLCK, "没有可用的文件锁"},
    {EDEADLK, "加锁会造成死锁"},
    {EMLINK, "链接太多"},
    {ESPIPE, "不能在管道中定位"},
    {EOPNOTSUPP, "文件系统不支持这个操作"},
    {ETIMEDOUT, "操作超时"},
    {ECANCELED, "操作已取消"},
    {EFAULT, "地址无效"},
    {ENOSYS, "系统不支持这个功能"},
    {EILSEQ, "字符编码无效"},
    {EPIPE, "管道的另一端已关闭"},
    {ERANGE, "结果超出范围"},
};

const char* ChineseReason(int errorNumber) {
  for (const Reason& reason : kReasons) {
    if (reason.errorNumber == errorNumber) return reason.text;
  }
  return nullptr;
}

}  // namespace

Utf8Text ErrorReasonText(int errorNumber) {
  if (const char* reason = ChineseReason(errorNumber)) return reason;
  // A reason the table lacks still reads in the tool's language, with its number for a
  // search.
  return "系统错误（错误号 " + std::to_string(errorNumber) + "）";
}

}  // namespace itemsmith
