#include "plugin/outcome_log.h"

#include <algorithm>
#include <ctime>

#include "common/outcome_log_format.h"
#include "main/parse_item_page.h"
#include "main/result_page.h"
#include "platform/platform.h"
#include "platform/shift_jis_utf8.h"
#include "plugin/plugin_settings.h"
#include "plugin/unmatched_names.h"

namespace orvel {

namespace {

namespace log = outcome_log;

// Pages of a kind that must all have lacked their marker before the log
// says that the store changed its pages: fewer may be a few odd codes.
constexpr int kDriftPageCount = 5;

// A cell never holds the log's own separators.
std::string CellText(std::string_view shift_jis) {
  std::string cell = Utf8FromShiftJis(shift_jis);
  for (char& byte : cell) {
    if (byte == '\t' || byte == '\r' || byte == '\n') byte = ' ';
  }
  return cell;
}

// The cells of a download's columns, empty when the code made no such
// download.
using DownloadOfCode = std::optional<DownloadRecord> CodeOutcome::*;

template <DownloadOfCode kDownload>
struct DownloadCells {
  static std::string Url(std::size_t, const CodeOutcome& code) {
    const auto& download = code.*kDownload;
    return download ? CellText(download->url) : std::string();
  }
  static std::string Status(std::size_t, const CodeOutcome& code) {
    const auto& download = code.*kDownload;
    return download && download->result.status > 0 ? std::to_string(download->result.status)
                                                   : std::string();
  }
  static std::string Bytes(std::size_t, const CodeOutcome& code) {
    const auto& download = code.*kDownload;
    return download ? std::to_string(download->result.bytes) : std::string();
  }
  static std::string Milliseconds(std::size_t, const CodeOutcome& code) {
    const auto& download = code.*kDownload;
    return download ? std::to_string(download->duration.count()) : std::string();
  }
  static std::string Failure(std::size_t, const CodeOutcome& code) {
    const auto& download = code.*kDownload;
    return download ? DownloadFailureWords(download->result) : std::string();
  }
};
using Search = DownloadCells<&CodeOutcome::search>;
using Item = DownloadCells<&CodeOutcome::item>;

std::string PagesFromCell(std::size_t, const CodeOutcome& code) {
  switch (code.pages_from) {
    case PagesFrom::kUnsaid:
      return "";
    case PagesFrom::kStore:
      return "store";
    case PagesFrom::kCache:
      return "cache";
  }
  return "?";
}

// Days with one decimal, cut: an entry shown as 30.0 days old is 30 days old.
std::string CacheAgeCell(std::size_t, const CodeOutcome& code) {
  if (!code.cache_age) return "";
  const long long tenths = std::max<long long>(code.cache_age->count(), 0) / 8640;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// The log's columns in order: each one's name, and how a code gives its
// cell. Adding a column is adding a row; readers find cells by name.
struct LogColumn {
  std::string_view name;
  std::string (*cell)(std::size_t number, const CodeOutcome& code);
};
constexpr LogColumn kColumns[] = {
    {log::kNumber, [](std::size_t number, const CodeOutcome&) { return std::to_string(number); }},
    {log::kEntry, [](std::size_t, const CodeOutcome& code) { return CellText(code.entry); }},
    {log::kCodeSent, [](std::size_t, const CodeOutcome& code) { return CellText(code.code_sent); }},
    {log::kOutcome,
     [](std::size_t, const CodeOutcome& code) { return std::string(OutcomeWords(code.outcome)); }},
    {log::kSearchUrl, Search::Url},
    {log::kSearchStatus, Search::Status},
    {log::kSearchBytes, Search::Bytes},
    {log::kSearchMilliseconds, Search::Milliseconds},
    {log::kSearchFailure, Search::Failure},
    {log::kItemUrl, Item::Url},
    {log::kItemStatus, Item::Status},
    {log::kItemBytes, Item::Bytes},
    {log::kItemMilliseconds, Item::Milliseconds},
    {log::kItemFailure, Item::Failure},
    {log::kUnmatchedKeys,
     [](std::size_t, const CodeOutcome& code) {
       return CellText(UnmatchedKeysText(code.unmatched_keys));
     }},
    {log::kPagesFrom, PagesFromCell},
    {log::kCacheAgeDays, CacheAgeCell},
};

// The last column line of a log's text; empty when it has none.
std::string_view LatestColumnLine(std::string_view text) {
  const std::string column_start = std::string(log::kNumber) + log::kCellSeparator;
  std::string_view latest;
  std::size_t start = text.starts_with(log::kByteOrderMark) ? log::kByteOrderMark.size() : 0;
  while (start < text.size()) {
    std::size_t end = text.find(log::kLineEnd, start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (line.starts_with(column_start)) latest = line;
    start = end + log::kLineEnd.size();
  }
  return latest;
}

}  // namespace

std::string OutcomeLogColumnLine() {
  std::string line;
  for (const LogColumn& column : kColumns) {
    if (!line.empty()) line += log::kCellSeparator;
    line += column.name;
  }
  return line;
}

std::string RunHeaderLine(const RunHeader& header) {
  return std::string(log::kRunMark) + header.started_at + "\tOrvel " + header.version + "\tstore " +
         header.store_host + "\t" + std::to_string(header.codes) +
         (header.codes == 1 ? " code" : " codes");
}

std::string OutcomeLine(std::size_t number, const CodeOutcome& outcome) {
  std::string line;
  for (const LogColumn& column : kColumns) {
    if (&column != &kColumns[0]) line += log::kCellSeparator;
    line += column.cell(number, outcome);
  }
  return line;
}

std::optional<std::string> MarkerDriftWarning(const PageTally& tally) {
  const std::string lead = std::string(log::kWarningMark) +
                           "the store's pages no longer hold the markers the plug-in looks for: ";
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

std::string LocalDateAndTime(std::chrono::system_clock::time_point time) {
  const std::time_t when = std::chrono::system_clock::to_time_t(time);
  const std::tm* local = std::localtime(&when);
  char text[32] = "";
  if (local != nullptr) std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", local);
  return text;
}

OutcomeLog::OutcomeLog(Platform& platform, const std::string& configured, const Text& work_folder)
    : platform_(platform) {
  if (configured.empty()) return;
  path_ = PathInWorkFolder(configured, work_folder);
}

// Nothing of the log may end the run: every failure, a full disk or a
// failed allocation, is dropped here.
void OutcomeLog::BeginRun(const RunHeader& header) noexcept {
  if (!enabled()) return;
  try {
    const std::string columns = OutcomeLogColumnLine();
    std::string text;
    if (!platform_.FileExists(path_)) {
      Append(std::string(log::kByteOrderMark) + columns);
    } else if (platform_.ReadWholeFile(path_, &text) && LatestColumnLine(text) != columns) {
      // An older version wrote the file: its readers need this version's names.
      Append(columns);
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

void OutcomeLog::EndRun(const PageTally& tally, std::string_view error,
                        std::string_view ended_early) noexcept {
  if (!enabled()) return;
  try {
    if (std::optional<std::string> warning = MarkerDriftWarning(tally)) Append(*warning);
    if (!ended_early.empty()) Append(std::string(log::kRunEndedMark) + std::string(ended_early));
    if (!error.empty()) Append(std::string(log::kRunErrorMark) + CellText(error));
  } catch (...) {
  }
}

// CR LF, which Notepad shows as line breaks on every version.
void OutcomeLog::Append(const std::string& line) noexcept {
  try {
    platform_.AppendToFile(path_, line + std::string(log::kLineEnd));
  } catch (...) {
  }
}

}  // namespace orvel
