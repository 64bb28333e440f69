/*
 * Gives the checker its file, console and text-encoding services on POSIX systems. Arguments and
 * paths pass through unchanged, and file reads and create-only writes report their outcome through
 * the ReadResult and WriteResult enums. Each output line is turned from Shift JIS into UTF-8
 * before it is written. SystemCodePage932 keeps a pair of iconv converters for its lifetime and
 * uses both in Encode, which accepts a code point only when its CP932 bytes convert back to the
 * same code point. The console hooks return fixed defaults here: English, a default ConsoleFacts
 * and no wait.
 */
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/shift_jis_utf8.h"
#include "tools/orvel_check/system.h"

namespace orvel::check {

std::vector<std::string> Arguments(int argc, char** argv) {
  // argv[0], the program's own name, is skipped, so an argc of 1 gives an empty vector.
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::string PathFromArgument(const std::string& argument) { return argument; }

bool IsFolder(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool Exists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

ReadResult ReadFile(const std::string& path, std::string* contents) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) {
    // Only ENOENT counts as missing; any other stat failure, such as EACCES, is reported as
    // unreadable.
    return errno == ENOENT ? ReadResult::kMissing : ReadResult::kUnreadable;
  }
  // A folder passes stat but holds no file contents, so it is rejected before a stream is opened
  // on it.
  if (S_ISDIR(status.st_mode)) return ReadResult::kUnreadable;
  std::ifstream file(path, std::ios::binary);
  if (!file) return ReadResult::kUnreadable;
  // Reads every byte in binary mode and replaces, rather than appends to, the caller's string;
  // only bad() below is taken as a read error.
  contents->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return file.bad() ? ReadResult::kUnreadable : ReadResult::kRead;
}

WriteResult WriteNewFile(const std::string& path, std::string_view bytes) {
  // O_EXCL with O_CREAT makes creation fail with EEXIST when the path already exists, so an
  // existing file is never overwritten; new files get mode 0644 before the umask applies.
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (descriptor < 0) return errno == EEXIST ? WriteResult::kExists : WriteResult::kFailed;
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = write(descriptor, bytes.data() + written, bytes.size() - written);
    if (count < 0) {
      // A write interrupted by a signal is retried, and a short write just advances written so
      // that the loop sends the rest.
      if (errno == EINTR) continue;
      close(descriptor);
      // The partly written file is removed, so a later call does not report it as kExists.
      unlink(path.c_str());
      return WriteResult::kFailed;
    }
    written += static_cast<std::size_t>(count);
  }
  // close can report a deferred write error, so its failure also deletes the file.
  if (close(descriptor) != 0) {
    unlink(path.c_str());
    return WriteResult::kFailed;
  }
  return WriteResult::kWritten;
}

void PrintLine(std::FILE* stream, std::string_view shift_jis) {
  // Always emits UTF-8 here, whatever the stream is attached to, and ends the line with a bare
  // newline.
  const std::string utf8 = Utf8FromShiftJis(shift_jis);
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
  std::fputc('\n', stream);
}

// Both ways, so that a character's bytes can be converted back.
struct SystemCodePage932::Converters {
  // Each direction is opened once per object, with UTF-32LE on the code-point side so that a code
  // point is four little-endian bytes; a failed iconv_open leaves (iconv_t)-1, which Open checks
  // and the destructor skips.
  iconv_t to_932 = iconv_open("CP932", "UTF-32LE");
  iconv_t from_932 = iconv_open("UTF-32LE", "CP932");

  bool Open() const {
    return to_932 != reinterpret_cast<iconv_t>(-1) && from_932 != reinterpret_cast<iconv_t>(-1);
  }

  ~Converters() {
    if (to_932 != reinterpret_cast<iconv_t>(-1)) iconv_close(to_932);
    if (from_932 != reinterpret_cast<iconv_t>(-1)) iconv_close(from_932);
  }
};

SystemCodePage932::SystemCodePage932() : converters_(std::make_unique<Converters>()) {}
SystemCodePage932::~SystemCodePage932() = default;

// glibc's converter also maps look-alikes (U+301C to the code of U+FF5E,
// U+00A5 to "\"); a character counts as held only when its bytes convert
// back to it, as Windows does without best fit.
std::optional<std::string> SystemCodePage932::Encode(char32_t code_point) {
  // If either converter failed to open, no character counts as held.
  if (!converters_->Open()) return std::nullopt;
  const iconv_t to_932 = converters_->to_932;
  const iconv_t from_932 = converters_->from_932;
  // ASCII is returned as its single byte without going through iconv.
  if (code_point < 0x80) return std::string(1, static_cast<char>(code_point));
  // Little-endian bytes of the code point, for example U+3042 becomes 42 30 00 00.
  unsigned char in_bytes[4] = {
      static_cast<unsigned char>(code_point), static_cast<unsigned char>(code_point >> 8),
      static_cast<unsigned char>(code_point >> 16), static_cast<unsigned char>(code_point >> 24)};
  char* in = reinterpret_cast<char*>(in_bytes);
  std::size_t in_left = sizeof(in_bytes);
  char bytes[8];
  char* out = bytes;
  std::size_t out_left = sizeof(bytes);
  // The converters are reused across calls, so resetting with null arguments clears any shift
  // state left from an earlier call.
  iconv(to_932, nullptr, nullptr, nullptr, nullptr);
  // Any conversion failure, including a character CP932 lacks, gives nullopt; out - bytes below is
  // the count of bytes written.
  if (iconv(to_932, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) {
    return std::nullopt;
  }
  const std::string encoded(bytes, out - bytes);
  unsigned char back[8] = {};
  char* back_in = const_cast<char*>(encoded.data());
  std::size_t back_in_left = encoded.size();
  char* back_out = reinterpret_cast<char*>(back);
  std::size_t back_out_left = sizeof(back);
  iconv(from_932, nullptr, nullptr, nullptr, nullptr);
  if (iconv(from_932, &back_in, &back_in_left, &back_out, &back_out_left) ==
          static_cast<std::size_t>(-1) ||
      sizeof(back) - back_out_left != 4) {
    return std::nullopt;
  }
  const char32_t round_trip = back[0] | back[1] << 8 | back[2] << 16 |
                              static_cast<char32_t>(back[3]) << 24;
  // A look-alike mapping comes back as a different code point here, so it is refused.
  if (round_trip != code_point) return std::nullopt;
  return encoded;
}

Language DefaultLanguage() { return Language::kEnglish; }

ConsoleFacts CurrentConsole() { return ConsoleFacts(); }

void WaitForEnter() {}

char PathSeparator() { return '/'; }

// Plugin paths are used as their UTF-8 bytes unchanged.
std::string PluginPath(const std::string& utf8) { return utf8; }

}  // namespace orvel::check
