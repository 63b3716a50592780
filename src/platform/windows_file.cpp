// posix_file.h on Windows: CreateFileW on the UTF-16 path, the handle wrapped in a C
// runtime descriptor, so that every caller keeps its int descriptor.

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/posix_file.h"
#include "platform/windows_text.h"

namespace itemsmith {

namespace {

std::error_code Errno(int value) { return {value, std::generic_category()}; }

// ERROR_DIRECTORY_NOT_SUPPORTED, which MinGW's headers lack: a folder opened for writing.
constexpr DWORD kFolderNotWritable = 336;

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

DWORD CreationOf(int flags) {
  if ((flags & O_CREAT) != 0) {
    if ((flags & O_EXCL) != 0) return CREATE_NEW;
    return (flags & O_TRUNC) != 0 ? CREATE_ALWAYS : OPEN_ALWAYS;
  }
  return (flags & O_TRUNC) != 0 ? TRUNCATE_EXISTING : OPEN_EXISTING;
}

DWORD AccessOf(int flags) {
  switch (flags & (O_RDONLY | O_WRONLY | O_RDWR)) {
    case O_WRONLY:
      return GENERIC_WRITE;
    case O_RDWR:
      return GENERIC_READ | GENERIC_WRITE;
    default:
      return GENERIC_READ;
  }
}

bool IsFolderPath(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Opens as POSIX open(2) would: others may read, write, rename and delete the file
// meanwhile (FILE_SHARE_DELETE lets a replacement rename over it), and a folder opens
// for reading only, as on POSIX, where writing it fails with EISDIR.
HANDLE OpenHandle(const std::wstring& path, int flags) {
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  if ((flags & O_DIRECTORY) != 0) attributes |= FILE_FLAG_BACKUP_SEMANTICS;
  HANDLE handle = CreateFileW(path.c_str(), AccessOf(flags), share, nullptr, CreationOf(flags),
                              attributes, nullptr);
  if (handle != INVALID_HANDLE_VALUE) return handle;
  const DWORD error = GetLastError();
  if (error == ERROR_ACCESS_DENIED && IsFolderPath(path)) {
    if (AccessOf(flags) == GENERIC_READ && (flags & O_CREAT) == 0) {
      return CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    }
    SetLastError(kFolderNotWritable);
  }
  return INVALID_HANDLE_VALUE;
}

int ErrnoOfOpenFailure() {
  const DWORD error = GetLastError();
  return error == kFolderNotWritable ? EISDIR : ErrnoFromWin32(error);
}

}  // namespace

std::error_code CloseFile(int fd) {
  if (::_close(fd) == 0) return {};
  return Errno(errno);
}

// Windows has no file size signal: a write beyond a quota fails with an error.
void IgnoreFileSizeSignal() {}

UniqueFd OpenFile(const Utf8Text& path, int flags, mode_t) {
  const std::wstring wide = WidePath(path);
  if (wide.empty()) {
    errno = ENOENT;
    return UniqueFd();
  }
  HANDLE handle = OpenHandle(wide, flags);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = ErrnoOfOpenFailure();
    return UniqueFd();
  }
  int runtimeFlags = 0;
  if ((flags & O_APPEND) != 0) runtimeFlags |= _O_APPEND;
  if (AccessOf(flags) == GENERIC_READ) runtimeFlags |= _O_RDONLY;
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), runtimeFlags);
  if (fd < 0) {
    const int error = errno;
    CloseHandle(handle);
    errno = error;
  }
  return UniqueFd(fd);
}

std::error_code WriteAll(int fd, std::string_view bytes, size_t* written) {
  size_t done = 0;
  int error = 0;
  while (done < bytes.size()) {
    const unsigned chunk = static_cast<unsigned>(std::min<size_t>(bytes.size() - done, 1u << 30));
    const int n = ::_write(fd, bytes.data() + done, chunk);
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (written != nullptr) *written = done;
  return error == 0 ? std::error_code() : Errno(error);
}

std::error_code ReadAll(int fd, std::string& out) {
  char buffer[65536];
  for (;;) {
    const int n = ::_read(fd, buffer, sizeof buffer);
    if (n < 0) {
      const int error = errno;
      // A folder opens for reading (backup semantics); the runtime then says EINVAL
      // where POSIX's read says what callers word the refusal by.
      BY_HANDLE_FILE_INFORMATION info{};
      if (GetFileInformationByHandle(HandleOf(fd), &info) &&
          (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return Errno(EISDIR);
      }
      return Errno(error);
    }
    if (n == 0) return {};
    out.append(buffer, static_cast<size_t>(n));
  }
}

RegularFile OpenRegularFile(const Utf8Text& path) {
  RegularFile file;
  UniqueFd fd = OpenFile(path, O_RDONLY);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!fd.valid()) {
    file.error = Errno(errno);
    file.failedAt = FileStep::kOpen;
  } else if (!GetFileInformationByHandle(HandleOf(fd.get()), &info) ||
             ::fstat(fd.get(), &file.status) != 0) {
    file.error = LastWin32Error();
    file.failedAt = FileStep::kStat;
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
             GetFileType(HandleOf(fd.get())) != FILE_TYPE_DISK) {
    const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    file.error = Errno(folder ? EISDIR : EINVAL);
    file.failedAt = FileStep::kNotRegular;
  } else {
    file.fd = std::move(fd);
  }
  return file;
}

// ReadFile at an offset moves the handle's position, which pread(2) leaves alone: the
// position is put back, so a later read or write of the descriptor goes on where it was.
std::error_code ReadAt(int fd, std::uint64_t offset, std::uint64_t length, std::string& out) {
  const HANDLE handle = HandleOf(fd);
  LARGE_INTEGER position{};
  if (!SetFilePointerEx(handle, {}, &position, FILE_CURRENT)) return LastWin32Error();
  out.resize(length);
  std::uint64_t done = 0;
  std::error_code error;
  while (done < length) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset + done);
    at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
    const DWORD chunk = static_cast<DWORD>(std::min<std::uint64_t>(length - done, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(handle, out.data() + done, chunk, &got, &at)) {
      if (GetLastError() != ERROR_HANDLE_EOF) error = LastWin32Error();
      break;
    }
    if (got == 0) break;
    done += got;
  }
  out.resize(done);
  SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
  return error;
}

std::error_code TruncateFile(int fd, off_t length) {
  if (length < 0) return Errno(EINVAL);
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = length;
  if (!SetFileInformationByHandle(HandleOf(fd), FileEndOfFileInfo, &end, sizeof end)) {
    return LastWin32Error();
  }
  return {};
}

}  // namespace itemsmith
