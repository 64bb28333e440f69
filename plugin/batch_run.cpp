#include "plugin/batch_run.h"

#include <chrono>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "common/host_services.h"
#include "common/output_line.h"
#include "common/run_error.h"
#include "dataset/author_dictionary.h"
#include "main/result_page.h"
#include "platform/platform.h"
#include "plugin/code_outcome.h"
#include "plugin/code_record.h"
#include "plugin/identity.h"
#include "plugin/outcome_log.h"
#include "plugin/polite_downloader.h"
#include "Wait/wait_window.h"

namespace orvel {

namespace {

Text& WorkFolderText() {
  static Text* const text = new Text();
  return *text;
}

bool IsFollowableLink(std::string_view link) {
  return link.starts_with("http://") || link.starts_with("https://");
}

long long MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now() - start)
      .count();
}

class BatchRun {
 public:
  BatchRun(Platform& platform, const StoreSettings& settings, std::string output_path)
      : platform_(platform),
        settings_(settings),
        output_path_(std::move(output_path)),
        paths_{WorkFolderText(), WorkFolderText() + "Temp.html",
               platform.ExecutableFolder() + platform.PathSeparator() + "Setting.ini",
               CoverMarker(settings.image_host)},
        log_(platform, OutcomeLogSetting(platform), WorkFolderText()) {}

  // Splits the list, binds the host and runs every code; the lines are saved
  // at the end, also after a stop.
  void Run(std::string_view code_list) {
    codes_ = SplitLines(code_list);
    outcomes_.resize(codes_.size());
    for (std::size_t i = 0; i < codes_.size(); ++i) outcomes_[i].entry = codes_[i];
    log_.BeginRun({LocalDateAndTime(), std::string(kPluginVersion), settings_.store_host,
                   codes_.size()});
    if (!BindHost(platform_)) {
      for (CodeOutcome& outcome : outcomes_) outcome.outcome = Outcome::kNotReachedError;
      return;
    }
    CreateWaitWindow(platform_, ProgressWindowSetting(platform_));
    DownloadSettings download = settings_.download;
    download.stop_requested = [this] { return StopRequestedDuringDownload(platform_); };
    downloader_ = std::make_unique<PoliteDownloader>(platform_.OpenDownloader(download),
                                                     platform_, settings_.policy,
                                                     download.timeout_seconds,
                                                     download.stop_requested);
    const int count = static_cast<int>(codes_.size());
    for (int i = 1; i <= count; ++i) {
      PerCodeStep(platform_, i, count);
      if (StopRequested()) break;
      current_ = i - 1;
      CodeOutcome& outcome = outcomes_[*current_];
      outcome.outcome = Outcome::kRunError;  // until the code ends
      std::optional<Text> line =
          LookUpRecord(platform_, paths_, outcome.entry, [&](const Text& code) {
            return FetchItemPage(code, &codes_[i - 1]);
          });
      if (line) {
        collected_.push_back(std::move(*line));
        outcome.outcome = Outcome::kLineWritten;
        ++tally_.item_pages_parsed;
      } else if (outcome.outcome == Outcome::kRunError) {
        outcome.outcome = Outcome::kNotItemPage;
      }
      log_.Add(i, outcome);
      logged_ = i;
      current_.reset();
    }
    SaveCollectedLines();
  }

  // What the run holds goes, on every way out.
  void Release() {
    HideWaitWindow();
    downloader_.reset();
    ReleaseHost(platform_);
    codes_.clear();
    FreeAuthDB();
  }

  // After an unexpected error: keeps what was collected when it can.
  void SaveAfterError(std::string* note) {
    try {
      SaveCollectedLines();
    } catch (const std::exception& error) {
      *note = error.what();
    }
  }

  // The codes that were not logged yet, and the warning when the store's
  // pages lost their markers. After an error the code that was running and
  // every later one are marked so.
  // The lines of a run that an error ended were lost or cut short, though
  // each code's own outcome stands: the log ends with the error.
  void FinishLog(const std::string& error = std::string()) noexcept {
    try {
      for (std::size_t i = logged_; i < outcomes_.size(); ++i) {
        if (!error.empty()) {
          outcomes_[i].outcome = (current_ && *current_ == i) ? Outcome::kRunError
                                                              : Outcome::kNotReachedError;
        }
        log_.Add(i + 1, outcomes_[i]);
      }
      log_.EndRun(tally_, error);
    } catch (...) {
      // The log never changes the run.
    }
  }

 private:
  void SaveCollectedLines() {
    if (!SaveOutputFile(platform_, output_path_, collected_)) {
      ThrowUnwritable(output_path_);
    }
  }

  // The host's form of the code replaces the entry in the code list and is
  // what the store is asked for.
  std::optional<Text> FetchItemPage(const Text& code, Text* entry) {
    CodeOutcome& outcome = outcomes_[*current_];
    const bool empty_entry = entry->empty();
    *entry = ISBNChkFunc(code);
    outcome.code_sent = *entry;
    if (entry->empty()) {
      outcome.outcome = empty_entry ? Outcome::kEmptyEntry : Outcome::kCheckGaveNothing;
      return std::nullopt;
    }
    outcome.search = DownloadToScratch(SearchUrl(settings_.store_host, *entry));
    if (!outcome.search->result.ok()) {
      outcome.outcome = outcome.search->result.failure == DownloadFailure::kStopped
                            ? Outcome::kStopped
                            : Outcome::kSearchDownloadFailed;
      return std::nullopt;
    }
    ++tally_.result_pages;
    ResultLink result = ResultLinkOfScratchFile();
    if (result.line_found) ++tally_.result_pages_with_marker;
    if (!IsFollowableLink(result.link)) {
      outcome.outcome = !result.line_found    ? Outcome::kNoResultLine
                        : result.link.empty() ? Outcome::kResultLineWithoutLink
                                              : Outcome::kLinkNotFollowed;
      return std::nullopt;
    }
    outcome.item = DownloadToScratch(result.link);
    if (!outcome.item->result.ok()) {
      outcome.outcome = outcome.item->result.failure == DownloadFailure::kStopped
                            ? Outcome::kStopped
                            : Outcome::kItemDownloadFailed;
      // The parser finds no page and ends the code; the link is stored first,
      // as it would be for a page that parsed.
      return result.link;
    }
    ++tally_.item_pages;
    return result.link;
  }

  // The scratch file goes first, so that a failed download never leaves an
  // earlier page to be read as this one. A download abandoned for a stop
  // request shows no message: the person asked for it. A download tried
  // again shows one message at most, for its last try.
  DownloadRecord DownloadToScratch(const std::string& url) {
    platform_.RemoveFile(paths_.scratch_path);
    const auto started = std::chrono::steady_clock::now();
    DownloadRecord record{url, downloader_->Download(url, paths_.scratch_path), 0};
    record.milliseconds = MillisecondsSince(started);
    if (!record.result.ok() && record.result.failure != DownloadFailure::kStopped) {
      platform_.ShowMessage("ダウンロード失敗"_sj);
    }
    return record;
  }

  // The first result in the scratch file; none when there is no file.
  ResultLink ResultLinkOfScratchFile() {
    if (!platform_.FileExists(paths_.scratch_path)) return ResultLink();
    std::string page;
    if (!platform_.ReadWholeFile(paths_.scratch_path, &page)) return ResultLink();
    return FindResultLink(page);
  }

  Platform& platform_;
  const StoreSettings& settings_;
  const std::string output_path_;
  const RecordPaths paths_;
  OutcomeLog log_;
  std::unique_ptr<Downloader> downloader_;
  TextList codes_;
  TextList collected_;
  std::vector<CodeOutcome> outcomes_;
  std::optional<std::size_t> current_;  // the code being looked up
  std::size_t logged_ = 0;              // codes 1 to this one are in the log
  PageTally tally_;
};

bool IsEmpty(const char* text) { return text == nullptr || text[0] == '\0'; }

// What failed, and what saving the lines after it said when that failed too.
std::string UnexpectedErrorText(const std::string& what, const std::string& save_note) {
  if (save_note.empty() || save_note == what) return what;
  return what + "\r\n" + save_note;
}

void ShowUnexpectedError(Platform& platform, const std::string& what,
                         const std::string& save_note) {
  platform.ShowMessage(std::string("処理中にエラーが発生しました"_sj) + "\r\n" +
                       UnexpectedErrorText(what, save_note));
}

}  // namespace

std::string SearchUrl(const std::string& store_host, std::string_view code) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string url = "https://" + store_host + "/search?sitem=";
  for (char character : code) {
    unsigned char byte = static_cast<unsigned char>(character);
    bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                      (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                      byte == '_' || byte == '~';
    if (unreserved) {
      url.push_back(character);
    } else {
      url.push_back('%');
      url.push_back(kHexDigits[byte >> 4]);
      url.push_back(kHexDigits[byte & 0x0F]);
    }
  }
  return url;
}

void RunBatch(Platform& platform, const StoreSettings& settings,
              const char* work_folder, const char* output_path,
              const char* code_list) {
  try {
    ClearStopRequest();
    WorkFolderText() = work_folder == nullptr ? "" : work_folder;
    if (IsEmpty(output_path)) {
      platform.ShowMessage("出力ファイルが指定されていません"_sj);
      return;
    }
    if (platform.FileExists(output_path)) platform.RemoveFile(output_path);
    if (IsEmpty(work_folder)) {
      platform.ShowMessage("作業フォルダが指定されていません"_sj);
      return;
    }
    if (IsEmpty(code_list)) {
      platform.ShowMessage("検索するISBNを取得できませんでした"_sj);
      return;
    }
    // Looking codes up only to lose the lines at the end helps nobody: a
    // missing work folder or an output that cannot be written ends the run
    // before the first code.
    if (!platform.FolderExists(work_folder)) {
      platform.ShowMessage(std::string("作業フォルダがありません"_sj) + "\r\n" + work_folder);
      return;
    }
    if (!platform.WriteWholeFile(output_path, "")) ThrowUnwritable(output_path);
    platform.RemoveFile(output_path);
  } catch (const std::exception& error) {
    ShowUnexpectedError(platform, error.what(), "");
    return;
  }

  std::unique_ptr<BatchRun> run;
  try {
    run = std::make_unique<BatchRun>(platform, settings, output_path);
    run->Run(code_list);
    run->Release();
    run->FinishLog();
  } catch (const std::exception& error) {
    std::string save_note;
    if (run != nullptr) {
      run->SaveAfterError(&save_note);
      run->Release();
      run->FinishLog(UnexpectedErrorText(error.what(), save_note));
    }
    ShowUnexpectedError(platform, error.what(), save_note);
  } catch (...) {
    std::string save_note;
    if (run != nullptr) {
      run->SaveAfterError(&save_note);
      run->Release();
      run->FinishLog(UnexpectedErrorText("?", save_note));
    }
    ShowUnexpectedError(platform, "?", save_note);
  }
}

}  // namespace orvel
