#include "plugin/outcome_log.h"

#include <ctime>

#include "main/parse_item_page.h"
#include "main/result_page.h"
#include "platform/platform.h"
#include "platform/shift_jis_utf8.h"

namespace orvel {

namespace {

// Pages of a kind that must all have lacked their marker before the log
// says that the store changed its pages: fewer may be a few odd codes.
constexpr int kDriftPageCount = 5;

// A byte-order mark starts a new log: without it a spreadsheet and older
// Notepads read the file in the system's code page and garble the Japanese
// texts.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A cell never holds the log's own separators.
std::string Cell(std::string_view shift_jis) {
  std::string cell = Utf8FromShiftJis(shift_jis);
  for (char& byte : cell) {
    if (byte == '\t' || byte == '\r' || byte == '\n') byte = ' ';
  }
  return cell;
}

void AppendDownload(std::string* line, const std::optional<DownloadRecord>& download) {
  if (!download) {
    line->append("\t\t\t\t\t");
    return;
  }
  const DownloadResult& result = download->result;
  *line += "\t" + Cell(download->url);
  *line += "\t" + (result.status > 0 ? std::to_string(result.status) : std::string());
  *line += "\t" + std::to_string(result.bytes);
  *line += "\t" + std::to_string(download->milliseconds);
  *line += "\t" + DownloadFailureWords(result);
}

bool IsAbsolutePath(std::string_view path) {
  if (path.starts_with('/') || path.starts_with('\\')) return true;
  return path.size() >= 2 && path[1] == ':';  // a Windows drive letter
}

}  // namespace

std::string RunHeaderLine(const RunHeader& header) {
  return "# run " + header.started_at + "\tOrvel " + header.version + "\tstore " +
         header.store_host + "\t" + std::to_string(header.codes) +
         (header.codes == 1 ? " code" : " codes");
}

std::string OutcomeLine(std::size_t number, const CodeOutcome& outcome) {
  std::string line = std::to_string(number);
  line += "\t" + Cell(outcome.entry);
  line += "\t" + Cell(outcome.code_sent);
  line += "\t" + std::string(OutcomeWords(outcome.outcome));
  AppendDownload(&line, outcome.search);
  AppendDownload(&line, outcome.item);
  return line;
}

std::optional<std::string> MarkerDriftWarning(const PageTally& tally) {
  const std::string lead =
      "# warning: the store's pages no longer hold the markers the plug-in looks for: ";
  if (tally.result_pages >= kDriftPageCount && tally.result_pages_with_marker == 0) {
    return lead + "none of the " + std::to_string(tally.result_pages) +
           " search pages held the result marker " + std::string(kResultMarker);
  }
  if (tally.item_pages >= kDriftPageCount && tally.item_pages_parsed == 0) {
    return lead + "none of the " + std::to_string(tally.item_pages) +
           " item pages held the title heading marker " + std::string(kTitleHeadingMarker);
  }
  return std::nullopt;
}

std::string LocalDateAndTime() {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  char text[32] = "";
  if (local != nullptr) std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", local);
  return text;
}

OutcomeLog::OutcomeLog(Platform& platform, const std::string& configured,
                       const Text& work_folder)
    : platform_(platform) {
  if (configured.empty()) return;
  path_ = IsAbsolutePath(configured) ? configured : work_folder + configured;
}

// Nothing of the log may end the run: every failure, a full disk or a
// failed allocation, is dropped here.
void OutcomeLog::BeginRun(const RunHeader& header) noexcept {
  if (!enabled()) return;
  try {
    if (!platform_.FileExists(path_)) {
      Append(std::string(kByteOrderMark) + std::string(kOutcomeLogColumns));
    }
    Append(RunHeaderLine(header));
  } catch (...) {
  }
}

void OutcomeLog::Add(std::size_t number, const CodeOutcome& outcome) noexcept {
  if (!enabled()) return;
  try {
    Append(OutcomeLine(number, outcome));
  } catch (...) {
  }
}

void OutcomeLog::EndRun(const PageTally& tally, std::string_view error) noexcept {
  if (!enabled()) return;
  try {
    if (std::optional<std::string> warning = MarkerDriftWarning(tally)) Append(*warning);
    if (!error.empty()) Append("# run error: " + Cell(error));
  } catch (...) {
  }
}

// CR LF, which Notepad shows as line breaks on every version.
void OutcomeLog::Append(const std::string& line) noexcept {
  try {
    platform_.AppendToFile(path_, line + "\r\n");
  } catch (...) {
  }
}

}  // namespace orvel
