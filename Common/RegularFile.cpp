#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int OpenRegularFile(const std::string& Path, std::string& Error, std::int64_t& Size) {
  // O_NONBLOCK: opening a FIFO without a writer would wait for one.
  const int fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    Error = std::string("cannot be read (") + std::strerror(errno) + ")";
    return -1;
  }
  struct stat info {};
  const char* kind = nullptr;
  if (::fstat(fd, &info) != 0) {
    Error = std::string("cannot be read (") + std::strerror(errno) + ")";
  } else if (S_ISDIR(info.st_mode)) {
    Error = "a folder, not a file";
  } else if (!S_ISREG(info.st_mode)) {
    kind = S_ISFIFO(info.st_mode)   ? "a FIFO"
           : S_ISCHR(info.st_mode)  ? "a character device"
           : S_ISBLK(info.st_mode)  ? "a block device"
           : S_ISSOCK(info.st_mode) ? "a socket"
                                    : "of an unknown kind";
    Error = std::string("not a regular file (") + kind + ")";
  } else {
    // Reads of a regular file never block; the flag goes for those who test it.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    Size = static_cast<std::int64_t>(info.st_size);
    return fd;
  }
  ::close(fd);
  return -1;
}
