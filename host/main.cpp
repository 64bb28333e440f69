// korvane.exe: a stand-in for the catalogue application. It exports the
// host's services, loads the plug-in and runs one batch look-up, as the real
// host does, from the command line.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "host/host_platform.h"
#include "host/run_ending.h"
#include "host/run_summary.h"
#include "host/services.h"

namespace {

constexpr const char* kUsage =
    "Usage: korvane.exe [--plugin FILE] [--work DIR] [--out FILE] [--show] [--log FILE]\n"
    "                   [--offline | --refresh] [--quiet] CODES_FILE\n"
    "       korvane.exe [--plugin FILE] [--work DIR] [--out FILE] [--log FILE] [--quiet]\n"
    "                   [--offline] --explain CODE\n"
    "\n"
    "Runs one batch look-up of the plug-in, as the catalogue application does.\n"
    "CODES_FILE holds one code per line (ISBN-10, ISBN-13, JAN, or an 18- or\n"
    "26-character combined code); - reads the codes from standard input.\n"
    "\n"
    "  --plugin FILE  the plug-in library (default: next to this program)\n"
    "  --work DIR     the work folder with the dictionaries and the scratch\n"
    "                 file (default: the current directory)\n"
    "  --out FILE     the output file (default: books.csv in the work folder)\n"
    "  --show         print the output file, decoded to UTF-8\n"
    "  --log FILE     append the plug-in's outcome log of this run to FILE: one\n"
    "                 tab-separated line per code saying why it gave a line or none\n"
    "  --offline      no request to the store: the plug-in's page cache serves\n"
    "                 each code, whatever its age; a code it lacks gives no line\n"
    "                 (ORVEL_OFFLINE=1 for the plug-in)\n"
    "  --refresh      download every code again and rewrite its page cache entry\n"
    "                 (ORVEL_CACHE_REFRESH=1 for the plug-in)\n"
    "  --quiet        no progress line and no summary\n"
    "  --explain CODE look CODE up and print every non-empty column of its line,\n"
    "                 one a line: number, name, value and where the value came\n"
    "                 from (page rules with their page lines, dictionary lines,\n"
    "                 settings defaults, the code itself), tab-separated; exit\n"
    "                 status 1 when the code gives no line. The output goes to a\n"
    "                 temporary file unless --out names one.\n"
    "  --stop-at N    for tests: request a stop when the Nth code's turn comes\n"
    "  --help         this text\n"
    "\n"
    "Setting.ini next to this program gives the defaults of the purchase,\n"
    "tax and read settings (section Entry).\n"
    "\n"
    "After the run a summary on standard error counts the codes and the lines\n"
    "written and names each code that gave no line, with the reason; while the\n"
    "run goes on, a progress line is shown when standard error is a terminal.\n"
    "Standard output keeps the plug-in's identity, the count of books and the\n"
    "output itself (--show).\n"
    "\n"
    "Exit status:\n"
    "  0  the run went through its list (codes that gave no line included)\n"
    "  1  it ended with an error, or its output was not written; also when the\n"
    "     code list could not be read or the plug-in could not be loaded\n"
    "  2  a usage error\n"
    "  3  it ended early: a stop (Ctrl-C, --stop-at), or the store given up\n"
    "     (GiveUpAfter)\n";

int UsageError(const std::string& message) {
  std::cerr << "korvane.exe: " << message << "\n"
            << "Try 'korvane.exe --help'.\n";
  return korvane::kExitUsage;
}

int Failure(const std::string& message) {
  std::cerr << "korvane.exe: " << message << "\n";
  return korvane::kExitError;
}

struct Options {
  std::string plugin;
  std::string work;
  std::string out;
  std::string codes_file;
  std::string log;
  std::optional<std::string> explain;  // --explain: the code
  bool show = false;
  bool quiet = false;
  bool offline = false;
  bool refresh = false;
  int stop_at = 0;
};

// Counts the records of an output file: lines end with CR LF outside quotes.
// Only the file's format is shared with the plug-in: the host reads it as the
// catalogue application would.
int CountRecords(const std::string& contents) {
  int records = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    if (contents[i] == '"') quoted = !quoted;
    if (!quoted && contents[i] == '\r' && i + 1 < contents.size() &&
        contents[i + 1] == '\n') {
      ++records;
    }
  }
  return records;
}

bool ReadAll(std::istream& stream, std::string* contents) {
  contents->assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  return !stream.bad();
}

bool IsAbsolutePath(const std::string& path) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
  return path.size() >= 2 && path[1] == ':';
}

// The outcome log the plug-in writes during this run, and whether it is the
// host's own, made only for the summary.
struct RunLog {
  std::string path;
  bool temporary = false;
};

// --log FILE names it; else the plug-in's own setting (ORVEL_LOG, or "File"
// in section "Log" of orvel.ini), whose relative path the plug-in takes from
// the work folder; else a file of the host's own that goes after the run,
// for the summary and the exit status (so also with --quiet).
RunLog ChooseRunLog(const Options& options) {
  RunLog log;
  if (!options.log.empty()) {
    log.path = korvane::AbsolutePath(options.log);
    korvane::SetEnvironmentValue("ORVEL_LOG", log.path);
    return log;
  }
  const char* variable = std::getenv("ORVEL_LOG");
  std::string configured = variable != nullptr && variable[0] != '\0'
                               ? variable
                               : korvane::PluginSetting(options.plugin, "Log", "File");
  if (!configured.empty()) {
    log.path = IsAbsolutePath(configured) ? configured : options.work + configured;
    return log;
  }
  std::random_device random;
  log.path = korvane::TemporaryFolder() + "korvane-summary-" + std::to_string(random()) + ".tsv";
  log.temporary = true;
  korvane::SetEnvironmentValue("ORVEL_LOG", log.path);
  return log;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::string();
  std::string contents;
  ReadAll(file, &contents);
  return contents;
}

// The progress line on standard error, rewritten in place.
class ProgressLine {
 public:
  void Show(const std::string& line) {
    std::string text = "\r" + line;
    if (line.size() < shown_) text.append(shown_ - line.size(), ' ');
    std::cerr << text << std::flush;
    shown_ = line.size();
  }
  void Clear() {
    if (shown_ == 0) return;
    std::cerr << "\r" << std::string(shown_, ' ') << "\r" << std::flush;
    shown_ = 0;
  }

 private:
  std::size_t shown_ = 0;
};

// A file of this run's own in the temporary folder, removed with it.
struct TemporaryFile {
  TemporaryFile(const std::string& name, const std::string& extension) {
    std::random_device random;
    path =
        korvane::TemporaryFolder() + "korvane-" + name + "-" + std::to_string(random()) + extension;
  }
  ~TemporaryFile() { korvane::RemoveFile(path); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  std::string path;
};

// The plug-in wrote the code's explanation, Shift-JIS lines ending with CR
// LF, only when the code gave its line; the summary says why not.
int PrintExplanation(const std::string& path, const std::string& code) {
  const std::string text = ReadWhole(path);
  if (text.empty()) {
    std::cerr << "korvane.exe: " << korvane::SystemTextForTerminal(code)
              << " gave no line, so there is nothing to explain\n";
    return 1;
  }
  std::string lines = korvane::ForTerminal(text);
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == '\r' && i + 1 < lines.size() && lines[i + 1] == '\n') continue;
    out.push_back(lines[i]);
  }
  std::cout << out;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) return nullptr;
      (void)name;
      return argv[++i];
    };
    if (argument == "--help" || argument == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (argument == "--show") {
      options.show = true;
    } else if (argument == "--quiet") {
      options.quiet = true;
    } else if (argument == "--offline") {
      options.offline = true;
    } else if (argument == "--refresh") {
      options.refresh = true;
    } else if (argument == "--plugin" || argument == "--work" || argument == "--out" ||
               argument == "--log" || argument == "--stop-at" || argument == "--explain") {
      const char* text = value(argument.c_str());
      if (text == nullptr) return UsageError(argument + " needs a value");
      if (argument == "--plugin") options.plugin = text;
      if (argument == "--work") options.work = text;
      if (argument == "--out") options.out = text;
      if (argument == "--log") options.log = text;
      if (argument == "--explain") options.explain = text;
      if (argument == "--stop-at") {
        char* end = nullptr;
        long number = std::strtol(text, &end, 10);
        if (end == text || *end != '\0' || number < 1) {
          return UsageError("--stop-at needs a number of 1 or more");
        }
        options.stop_at = static_cast<int>(number);
      }
    } else if (argument.size() > 1 && argument[0] == '-') {
      return UsageError("unknown option " + argument);
    } else if (options.codes_file.empty()) {
      options.codes_file = argument;
    } else {
      return UsageError("only one CODES_FILE may be given");
    }
  }
  if (options.explain && !options.codes_file.empty()) {
    return UsageError("--explain takes one code, not a CODES_FILE");
  }
  if (options.codes_file.empty() && !options.explain) return UsageError("no CODES_FILE given");
  if (options.offline && options.refresh) {
    return UsageError("--offline and --refresh exclude each other: a refresh downloads");
  }

  std::string codes;
  if (options.explain) {
    codes = *options.explain;
  } else if (options.codes_file == "-") {
    ReadAll(std::cin, &codes);
  } else {
    std::ifstream file(options.codes_file, std::ios::binary);
    if (!file) {
      return Failure("cannot read the code list " +
                     korvane::SystemTextForTerminal(options.codes_file));
    }
    ReadAll(file, &codes);
  }
  if (options.plugin.empty()) options.plugin = korvane::DefaultPluginPath();
  if (options.work.empty()) {
    options.work = korvane::CurrentFolderWithSeparator();
  } else if (!korvane::EndsWithSeparator(options.work)) {
    options.work.push_back(korvane::PathSeparator());
  }
  // The plug-in explains the code from a look-up of its own run, so the
  // pages come from wherever a run takes them: the store, or the page cache
  // once the run has one. An explanation leaves the work folder's output as
  // it was.
  std::optional<TemporaryFile> explanation;
  std::optional<TemporaryFile> explained_output;
  if (options.explain) {
    explanation.emplace("explain", ".txt");
    korvane::SetEnvironmentValue("ORVEL_EXPLAIN", explanation->path);
    if (options.out.empty()) options.out = explained_output.emplace("explain-output", ".csv").path;
  }
  if (options.out.empty()) options.out = options.work + "books.csv";

  korvane::PluginLibrary plugin;
  std::string error;
  if (!korvane::LoadPluginLibrary(options.plugin, &plugin, &error)) {
    return Failure("cannot load the plug-in: " + korvane::SystemTextForTerminal(error));
  }

  char texts[5][256];
  plugin.get_info(0, texts[0], texts[1], texts[2], texts[3], texts[4], sizeof(texts[0]));
  if (!options.explain) {
    std::cout << "Plug-in: " << korvane::ForTerminal(texts[2]) << "\n"
              << "  entry " << texts[0] << ", version " << texts[3] << ", kind " << texts[4] << "\n"
              << "  " << korvane::ForTerminal(texts[1]) << "\n";
  }

  // The plug-in reads its settings from its environment, as for --log.
  if (options.offline) korvane::SetEnvironmentValue("ORVEL_OFFLINE", "1");
  if (options.refresh) korvane::SetEnvironmentValue("ORVEL_CACHE_REFRESH", "1");
  const RunLog log = ChooseRunLog(options);
  // This run's lines start at the log's size before it. When that size cannot
  // be told, the run's lines cannot be told from earlier runs': no summary.
  const std::optional<std::uint64_t> log_offset =
      log.path.empty() ? 0 : korvane::FileSize(log.path);
  const bool show_progress = !options.quiet && korvane::StandardErrorIsTerminal();
  const int count = korvane::CountEntries(codes);
  const auto started = std::chrono::steady_clock::now();
  ProgressLine progress;
  const int stop_at = options.stop_at;
  korvane::SetTurnObserver([&](int number, int, const char* code) {
    if (show_progress) {
      const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
      progress.Show(korvane::ProgressLine(number, count, korvane::ForTerminal(code),
                                          elapsed.count()));
    }
    if (number == stop_at) korvane::RequestStop();
  });
  korvane::HoldStopRequests();
  plugin.download(options.work.c_str(), options.out.c_str(), codes.c_str());
  korvane::ReleaseStopRequests();
  korvane::UnloadPluginLibrary(&plugin);
  progress.Clear();

  // The plug-in tells the host nothing: its log says whether a stop or an
  // error ended the run, and the output file whether the lines were kept.
  korvane::LoggedEnd logged;
  if (!log.path.empty() && log_offset.has_value()) {
    const std::string log_text = ReadWhole(log.path);
    if (!options.quiet) std::cerr << korvane::SummaryOfRun(log_text, *log_offset);
    logged = korvane::EndOfLoggedRun(log_text, *log_offset);
  }
  if (log.temporary) korvane::RemoveFile(log.path);
  if (explanation) return PrintExplanation(explanation->path, *options.explain);

  std::ifstream output(options.out, std::ios::binary);
  if (!output) {
    std::cout << "No output file was written.\n";
    return korvane::ExitStatusOfRun(logged, false);
  }
  std::string contents;
  ReadAll(output, &contents);
  int records = CountRecords(contents);
  std::cout << records << (records == 1 ? " book" : " books") << " written to "
            << korvane::SystemTextForTerminal(options.out) << "\n";
  if (options.show) std::cout << korvane::ForTerminal(contents);
  return korvane::ExitStatusOfRun(logged, true);
}
