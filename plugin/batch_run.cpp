#include "plugin/batch_run.h"

#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Wait/wait_window.h"
#include "common/host_services.h"
#include "common/output_line.h"
#include "common/run_error.h"
#include "dataset/author_dictionary.h"
#include "main/result_page.h"
#include "platform/platform.h"
#include "plugin/code_fetcher.h"
#include "plugin/code_outcome.h"
#include "plugin/code_record.h"
#include "plugin/identity.h"
#include "plugin/outcome_log.h"
#include "plugin/page_cache.h"
#include "plugin/unreachable_store.h"
#include "plugin/run_observers.h"

namespace orvel {

namespace {

Text& WorkFolderText() {
  static Text* const text = new Text();
  return *text;
}

bool IsFollowableLink(std::string_view link) {
  return link.starts_with("http://") || link.starts_with("https://");
}

// What failed, and what saving the lines after it said when that failed too.
std::string UnexpectedErrorText(const std::string& what, const std::string& save_note) {
  if (save_note.empty() || save_note == what) return what;
  return what + "\r\n" + save_note;
}

// One run of DownlaodFunc once its arguments passed: the code list split,
// the host bound, every code looked up in list order, and the one way out.
class BatchRun {
 public:
  BatchRun(Platform& platform, const PluginSettings& settings, std::string output_path)
      : platform_(platform),
        settings_(settings),
        output_path_(std::move(output_path)),
        paths_(RecordPathsOf(platform, settings, WorkFolderText())),
        log_(platform, settings.log_file, WorkFolderText()),
        observers_(platform, settings, WorkFolderText()),
        cache_(PageCache::ForRun(platform, settings.cache, WorkFolderText(), settings.store_host,
                                 settings.download.max_body_bytes)),
        unreachable_(settings.give_up_after) {}

  // Looks every code up, then ends the run: the lines collected so far are
  // saved (also after a stop or an error, but not when the host could not be
  // bound), what the run holds is released, the log is finished, and an
  // error is shown last. Never throws.
  void Run(std::string_view code_list) noexcept {
    std::optional<std::string> error;
    bool bound = false;
    try {
      bound = LookUpEveryCode(code_list);
    } catch (const std::exception& exception) {
      bound = true;
      error = exception.what();
    } catch (...) {
      bound = true;
      error = "?";
    }
    End(bound, error);
  }

 private:
  // False when the host could not be bound; nothing was looked up then.
  bool LookUpEveryCode(std::string_view code_list) {
    entries_ = SplitLines(code_list);
    for (const Text& entry : entries_) outcomes_.push_back(CodeOutcome{.entry = entry});
    log_.BeginRun({LocalDateAndTime(platform_.WallClock()), std::string(kPluginVersion),
                   settings_.store_host, outcomes_.size()});
    if (!BindHost(platform_)) {
      for (CodeOutcome& outcome : outcomes_) outcome.outcome = Outcome::kNotReachedError;
      return false;
    }
    CreateWaitWindow(platform_, settings_.show_window);
    OpenFetcher();
    const int count = static_cast<int>(outcomes_.size());
    for (int number = 1; number <= count; ++number) {
      PerCodeStep(platform_, number, count);
      if (StopRequested()) break;
      CodeTurn(number, count, CodeToCheck(entries_[number - 1]));
      LookUpCode(static_cast<std::size_t>(number - 1));
      if (number < count && unreachable_.CodeEnded(outcomes_[number - 1].search)) {
        GiveUp(count - number);
        break;
      }
    }
    return true;
  }

  // The store could not be reached for so many codes in a row: the run ends
  // as a stop ends it, after one message instead of one a code.
  void GiveUp(int codes_left) {
    given_up_ = "the store could not be reached (" + unreachable_.cause() + ") for " +
                std::to_string(settings_.give_up_after) +
                (settings_.give_up_after == 1 ? " code" : " codes in a row") + "; " +
                std::to_string(codes_left) + (codes_left == 1 ? " code" : " codes") +
                " not looked up";
    platform_.ShowMessage(std::string("書店に接続できないため、検索を中止しました。"_sj) +
                          "\r\n" + std::string("原因: "_sj) + unreachable_.cause() + "\r\n" +
                          std::string("調べなかったコード: "_sj) + std::to_string(codes_left) +
                          std::string(" 件"_sj));
  }

  // What brings the pages, for the whole run. Its waits on the host's
  // thread deliver the thread's window messages and take a stop requested
  // among them; a stop cancels every download in flight.
  void OpenFetcher() {
    DownloadWaiting waiting{&cancel_, [this] {
                              if (StopRequestedDuringDownload(platform_)) cancel_.Cancel();
                            }};
    fetcher_ = std::make_unique<CodeFetcher>(platform_, settings_, paths_.work_folder, entries_,
                                             cache_.get(), cancel_, waiting);
  }

  // The code's record from its entry to its line, which is collected; the
  // outcome says where it ended.
  void LookUpCode(std::size_t index) {
    running_ = index;
    CodeOutcome& outcome = outcomes_[index];
    std::optional<Outcome> ended_early;  // set by the step that ended the code
    std::optional<Text> line = LookUpRecord(
        platform_, paths_, outcome.entry,
        [&](const Text& code) { return FetchItemPage(index, code, outcome, &ended_early); },
        observers_.BeginCode());
    observers_.EndCode(line.has_value(), &outcome);
    if (line) {
      collected_.push_back(std::move(*line));
      outcome.outcome = Outcome::kLineWritten;
      ++tally_.item_pages_parsed;
      fetcher_->KeepPages(index);
    } else {
      outcome.outcome = ended_early.value_or(Outcome::kNotItemPage);
    }
    fetcher_->EndCode(index);
    log_.Add(index + 1, outcome);
    logged_ = index + 1;
    running_.reset();
  }

  // Brings the item page of `code` into the scratch file: the host's form of
  // the code, its search page, the first result's link and the page there.
  // Answers the link, or nothing when the code ends before its item page;
  // `ended_early` then says why, as it does when the item page's download
  // failed (the parser finds no page then).
  std::optional<Text> FetchItemPage(std::size_t index, const Text& code, CodeOutcome& outcome,
                                    std::optional<Outcome>* ended_early) {
    outcome.code_sent = fetcher_->CheckCode(index, code);
    if (outcome.code_sent.empty()) {
      *ended_early = outcome.entry.empty() ? Outcome::kEmptyEntry : Outcome::kCheckGaveNothing;
      return std::nullopt;
    }
    outcome.pages_from = fetcher_->PagesFromOf(index);
    outcome.cache_age = fetcher_->CacheAgeOf(index);
    if (fetcher_->NotInPageCache(index)) {
      *ended_early = Outcome::kNotInPageCache;
      return std::nullopt;
    }
    outcome.search = DownloadToScratch([&](PageSink& scratch) {
      return fetcher_->SearchPage(index, SearchUrl(settings_.store_host, outcome.code_sent),
                                  scratch);
    });
    if (!outcome.search->result.ok()) {
      *ended_early = FailedDownload(outcome.search->result, Outcome::kSearchDownloadFailed);
      return std::nullopt;
    }
    const ResultLink result = ResultLinkOfScratchFile();
    if (!IsFollowableLink(result.link)) {
      *ended_early = !result.line_found    ? Outcome::kNoResultLine
                     : result.link.empty() ? Outcome::kResultLineWithoutLink
                                           : Outcome::kLinkNotFollowed;
      return std::nullopt;
    }
    outcome.item = DownloadToScratch([&](PageSink& scratch) {
      return fetcher_->ItemPage(index, result.link, scratch);
    });
    if (!outcome.item->result.ok()) {
      *ended_early = FailedDownload(outcome.item->result, Outcome::kItemDownloadFailed);
    } else {
      ++tally_.item_pages;
    }
    // The link is stored whether the page came or not, as for a page that
    // parsed.
    return result.link;
  }

  static Outcome FailedDownload(const DownloadResult& result, Outcome failed) {
    return result.failure == DownloadFailure::kStopped ? Outcome::kStopped : failed;
  }

  // The scratch file goes first, so that a failed download never leaves an
  // earlier page to be read as this one. A download abandoned for a stop
  // request shows no message: the person asked for it. A download tried
  // again shows one message at most, for its last try.
  template <typename Fetch>
  DownloadRecord DownloadToScratch(const Fetch& fetch) {
    platform_.RemoveFile(paths_.scratch_path);
    const std::unique_ptr<PageSink> scratch = platform_.OpenPageFile(paths_.scratch_path);
    DownloadRecord record = fetch(*scratch);
    if (!record.result.ok() && record.result.failure != DownloadFailure::kStopped) {
      platform_.ShowMessage("ダウンロード失敗"_sj);
    }
    return record;
  }

  // The first result in the scratch file; none when there is no file.
  ResultLink ResultLinkOfScratchFile() {
    ++tally_.result_pages;
    ResultLink result;
    std::string page;
    if (platform_.FileExists(paths_.scratch_path) &&
        platform_.ReadWholeFile(paths_.scratch_path, &page)) {
      result = FindResultLink(page);
    }
    if (result.line_found) ++tally_.result_pages_with_marker;
    return result;
  }

  // The one way out of a run.
  void End(bool save, const std::optional<std::string>& error) noexcept {
    const std::string save_note = save ? SaveCollectedLines() : std::string();
    if (cache_) cache_->Trim();
    observers_.EndRun();
    Release();
    std::optional<std::string> shown;
    if (error) {
      shown = UnexpectedErrorText(*error, save_note);
    } else if (!save_note.empty()) {
      shown = save_note;
    }
    FinishLog(shown);
    if (shown) ShowUnexpectedError(*shown);
  }

  // Empty when the lines were saved; else what went wrong.
  std::string SaveCollectedLines() noexcept {
    try {
      if (!SaveOutputFile(platform_, output_path_, collected_)) ThrowUnwritable(output_path_);
      return std::string();
    } catch (const std::exception& error) {
      return error.what();
    } catch (...) {
      return "?";
    }
  }

  // What the run holds goes, on every way out.
  void Release() noexcept {
    try {
      HideWaitWindow();
      cancel_.Cancel();
      fetcher_.reset();
      ReleaseHost(platform_);
      FreeAuthDB();
    } catch (...) {
    }
  }

  // The codes that were not logged yet, and the warning when the store's
  // pages lost their markers. After an error the code that was running and
  // every later one are marked so, though each earlier code's own outcome
  // stands: the log ends with the error.
  void FinishLog(const std::optional<std::string>& error) noexcept {
    try {
      for (std::size_t i = logged_; i < outcomes_.size(); ++i) {
        if (given_up_ && !error) outcomes_[i].outcome = Outcome::kNotReachedGivenUp;
        if (error) {
          outcomes_[i].outcome = running_ == i ? Outcome::kRunError : Outcome::kNotReachedError;
        }
        log_.Add(i + 1, outcomes_[i]);
      }
      log_.EndRun(tally_, error.value_or(std::string()), given_up_.value_or(std::string()));
    } catch (...) {
      // The log never changes the run.
    }
  }

  void ShowUnexpectedError(const std::string& text) noexcept {
    try {
      platform_.ShowMessage(std::string("処理中にエラーが発生しました"_sj) + "\r\n" + text);
    } catch (...) {
    }
  }

  Platform& platform_;
  const PluginSettings& settings_;
  const std::string output_path_;
  const RecordPaths paths_;
  OutcomeLog log_;
  RunObservers observers_;
  std::unique_ptr<PageCache> cache_;  // none unless configured
  UnreachableStore unreachable_;
  std::optional<std::string> given_up_;  // why, when the store was given up
  CancelToken cancel_;
  TextList entries_;  // the code list
  std::unique_ptr<CodeFetcher> fetcher_;
  TextList collected_;
  std::vector<CodeOutcome> outcomes_;
  std::optional<std::size_t> running_;  // the code being looked up
  std::size_t logged_ = 0;              // codes 1 to this one are in the log
  PageTally tally_;
};

bool IsEmpty(const char* text) { return text == nullptr || text[0] == '\0'; }

// The checks before a run, which end it with no output file and a message.
// False when the run must not go on.
bool RunMayStart(Platform& platform, const char* work_folder, const char* output_path,
                 const char* code_list) {
  WorkFolderText() = work_folder == nullptr ? "" : work_folder;
  if (IsEmpty(output_path)) {
    platform.ShowMessage("出力ファイルが指定されていません"_sj);
    return false;
  }
  if (platform.FileExists(output_path)) platform.RemoveFile(output_path);
  if (IsEmpty(work_folder)) {
    platform.ShowMessage("作業フォルダが指定されていません"_sj);
    return false;
  }
  if (IsEmpty(code_list)) {
    platform.ShowMessage("検索するISBNを取得できませんでした"_sj);
    return false;
  }
  // Looking codes up only to lose the lines at the end helps nobody: a
  // missing work folder or an output that cannot be written ends the run
  // before the first code.
  if (!platform.FolderExists(work_folder)) {
    platform.ShowMessage(std::string("作業フォルダがありません"_sj) + "\r\n" + work_folder);
    return false;
  }
  if (!platform.WriteWholeFile(output_path, "")) ThrowUnwritable(output_path);
  platform.RemoveFile(output_path);
  return true;
}

}  // namespace

std::string SearchUrl(const std::string& store_host, std::string_view code) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string url = "https://" + store_host + "/search?sitem=";
  for (char character : code) {
    unsigned char byte = static_cast<unsigned char>(character);
    bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                      (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                      byte == '~';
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

void RunBatch(Platform& platform, const PluginSettings& settings, const char* work_folder,
              const char* output_path, const char* code_list) {
  std::unique_ptr<BatchRun> run;
  try {
    ClearStopRequest();
    if (!RunMayStart(platform, work_folder, output_path, code_list)) return;
    run = std::make_unique<BatchRun>(platform, settings, output_path);
  } catch (const std::exception& error) {
    platform.ShowMessage(std::string("処理中にエラーが発生しました"_sj) + "\r\n" + error.what());
    return;
  } catch (...) {
    platform.ShowMessage(std::string("処理中にエラーが発生しました"_sj) + "\r\n?");
    return;
  }
  run->Run(code_list);
}

}  // namespace orvel
