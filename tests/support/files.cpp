/*
 * Moves whole files through raw descriptors and renders bytes as printable text. write_file makes
 * the directories, opens the file and hands the descriptor to write_all. A failure comes back as
 * false or an empty optional, so read_file never returns partial contents.
 */
#include "support/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace support {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 stops here too, since retrying it could loop for ever.
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::optional<std::string> read_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

bool write_file(const std::string& path, std::string_view bytes) {
  const std::filesystem::path p(path);
  if (p.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    if (ec) return false;
  }
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool written = write_all(fd, bytes);
  // close stands first in the condition so that it runs even after a failed write.
  return ::close(fd) == 0 && written;
}

std::string show(std::string_view bytes, std::size_t limit) {
  static const char hex[] = "0123456789ABCDEF";
  std::string s = "\"";
  // unsigned char keeps bytes from 0x80 up positive, so both indexes into hex stay within 0 to 15:
  // 0x9C gives 9 and 12, written \x9C.
  for (unsigned char c : bytes.substr(0, limit)) {
    switch (c) {
      case '\r': s += "\\r"; break;
      case '\n': s += "\\n"; break;
      case '\t': s += "\\t"; break;
      case '\\': s += "\\\\"; break;
      case '"': s += "\\\""; break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          s += "\\x";
          s += hex[c >> 4];
          s += hex[c & 15];
        } else {
          s += static_cast<char>(c);
        }
    }
  }
  s += '"';
  // limit counts input bytes, not the longer escaped output.
  if (bytes.size() > limit) s += "...";
  return s;
}

}  // namespace support
