/*
 * Loads the plug-in with dlopen, treats paths as plain bytes, converts Shift-JIS to UTF-8 for the
 * terminal, and handles stop requests as SIGINT and SIGTERM. HoldStopRequests blocks both signals,
 * so a request made during a run, including RequestStop's own SIGINT, stays pending instead of
 * ending the process. ReleaseStopRequests must follow it: it discards whatever is still pending
 * and then unblocks.
 */
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "host/host_platform.h"
#include "platform/ini_reader.h"
#include "platform/shift_jis_utf8.h"

namespace korvane {

bool LoadPluginLibrary(const std::string& path, PluginLibrary* library,
                       std::string* error) {
  // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than at a
  // later call.
  library->module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library->module == nullptr) {
    // dlerror can return null, hence the fallback message.
    const char* reason = dlerror();
    *error = reason != nullptr ? reason : "cannot load " + path;
    return false;
  }
  library->get_info = reinterpret_cast<orvel::GetInfoFunction>(
      dlsym(library->module, orvel::kGetInfoExportName));
  library->download = reinterpret_cast<orvel::DownloadFunction>(
      dlsym(library->module, orvel::kDownloadExportName));
  // Both exports are required; unloading resets `library`, so on failure it holds only null
  // pointers.
  if (library->get_info == nullptr || library->download == nullptr) {
    *error = path + " does not export " + orvel::kGetInfoExportName + " and " +
             orvel::kDownloadExportName;
    UnloadPluginLibrary(library);
    return false;
  }
  return true;
}

void UnloadPluginLibrary(PluginLibrary* library) {
  // After the reset a second call finds a null module and does nothing.
  if (library->module != nullptr) dlclose(library->module);
  *library = PluginLibrary();
}

std::string DefaultPluginPath() {
  char executable[PATH_MAX];
  // If /proc/self/exe cannot be resolved, the bare name is returned and dlopen searches its usual
  // library paths.
  if (realpath("/proc/self/exe", executable) == nullptr) return "liborvel.so";
  std::string folder(executable);
  // realpath gives an absolute path, so a slash is found and the folder keeps its trailing
  // separator.
  folder.erase(folder.rfind('/') + 1);
  return folder + "liborvel.so";
}

std::string CurrentFolderWithSeparator() {
  char folder[PATH_MAX];
  if (getcwd(folder, sizeof(folder)) == nullptr) return "./";
  std::string text(folder);
  // The root "/" already ends with a slash and gets no second one.
  if (text.empty() || text.back() != '/') text.push_back('/');
  return text;
}

char PathSeparator() { return '/'; }

std::string ForTerminal(std::string_view shift_jis) { return orvel::Utf8FromShiftJis(shift_jis); }

std::string AbsolutePath(const std::string& path) {
  // Only a leading slash counts as absolute; ".." is not resolved.
  if (!path.empty() && path[0] == '/') return path;
  return CurrentFolderWithSeparator() + path;
}

bool EndsWithSeparator(const std::string& path) { return !path.empty() && path.back() == '/'; }

std::optional<std::uint64_t> FileSize(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) {
    // A missing file reports size 0; other errors, such as denied access, report nothing.
    if (errno == ENOENT) return 0;
    return std::nullopt;
  }
  // Directories and other non-regular files report nothing.
  if (!S_ISREG(status.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

// The first of the usual variables that is set, else /tmp.
std::string TemporaryFolder() {
  std::string folder = "/tmp";
  for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
    // A variable set to an empty value still ends the search; the check below then returns empty
    // rather than /tmp.
    if (const char* value = getenv(name)) {
      folder = value;
      break;
    }
  }
  struct stat status;
  if (folder.empty() || stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    return std::string();
  }
  if (folder.back() != '/') folder.push_back('/');
  return folder;
}

// POSIX paths are shown as their raw bytes.
std::string SystemTextForTerminal(const std::string& text) { return text; }

namespace {

sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

}  // namespace

void HoldStopRequests() {
  sigset_t signals = StopSignals();
  // While blocked, the signals stay pending instead of taking their default action, which ends the
  // process.
  sigprocmask(SIG_BLOCK, &signals, nullptr);
}

void ReleaseStopRequests() {
  // A stop request that arrived after the last code was taken is dropped
  // here rather than ending the host.
  sigset_t signals = StopSignals();
  sigset_t pending;
  struct timespec no_wait = {0, 0};
  while (sigpending(&pending) == 0 &&
         (sigismember(&pending, SIGINT) || sigismember(&pending, SIGTERM))) {
    // Each pending stop signal is consumed with a zero timeout, so the unblock below delivers
    // none; other pending signals are left alone.
    if (sigtimedwait(&signals, nullptr, &no_wait) < 0) break;
  }
  sigprocmask(SIG_UNBLOCK, &signals, nullptr);
}

// While requests are held, this SIGINT only stays pending.
void RequestStop() { kill(getpid(), SIGINT); }

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void SetEnvironmentValue(const std::string& name, const std::string& value) {
  setenv(name.c_str(), value.c_str(), 1);
}

std::string PluginSetting(const std::string& plugin_path, const std::string& section,
                          const std::string& key) {
  const std::size_t slash = plugin_path.rfind('/');
  // A path with no slash means the current folder.
  const std::string folder = slash == std::string::npos ? "." : plugin_path.substr(0, slash);
  std::ifstream file(folder + "/orvel.ini", std::ios::binary);
  if (!file) return std::string();
  const std::string contents((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
  // An absent file gives empty text above; an absent key gives "".
  return orvel::ReadIniValue(contents, section, key, "");
}

}  // namespace korvane
