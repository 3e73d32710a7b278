// Writing a whole buffer to a file descriptor: a write that a signal interrupts is taken up
// again, and one that writes only part of the buffer is followed by one for the rest.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

// 0 once every byte is written, else the errno of the write that failed.
inline int write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}
