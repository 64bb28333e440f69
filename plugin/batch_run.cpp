#include "plugin/batch_run.h"

#include <exception>
#include <memory>
#include <new>
#include <optional>

#include "common/host_services.h"
#include "common/output_line.h"
#include "common/run_error.h"
#include "dataset/author_dictionary.h"
#include "main/result_page.h"
#include "platform/platform.h"
#include "plugin/code_record.h"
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

class BatchRun {
 public:
  BatchRun(Platform& platform, const StoreSettings& settings, std::string output_path)
      : platform_(platform),
        settings_(settings),
        output_path_(std::move(output_path)),
        paths_{WorkFolderText(), WorkFolderText() + "Temp.html",
               platform.ExecutableFolder() + platform.PathSeparator() + "Setting.ini",
               CoverMarker(settings.image_host)} {}

  // Splits the list, binds the host and runs every code; the lines are saved
  // at the end, also after a stop.
  void Run(std::string_view code_list) {
    codes_ = SplitLines(code_list);
    if (!BindHost(platform_)) return;
    CreateWaitWindow(platform_);
    downloader_ = platform_.OpenDownloader(settings_.download);
    const int count = static_cast<int>(codes_.size());
    for (int i = 1; i <= count; ++i) {
      PerCodeStep(platform_, i, count);
      if (StopRequested()) break;
      const Text listed = codes_[i - 1];
      std::optional<Text> line =
          LookUpRecord(platform_, paths_, listed, [&](const Text& code) {
            return FetchItemPage(code, &codes_[i - 1]);
          });
      if (line) collected_.push_back(std::move(*line));
    }
    SaveCollectedLines();
  }

  // What the run holds goes, on every way out.
  void Release() {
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

 private:
  void SaveCollectedLines() {
    if (!SaveOutputFile(platform_, output_path_, collected_)) {
      ThrowUnwritable(output_path_);
    }
  }

  // The host's form of the code replaces the entry in the code list and is
  // what the store is asked for.
  std::optional<Text> FetchItemPage(const Text& code, Text* entry) {
    *entry = ISBNChkFunc(code);
    if (entry->empty()) return std::nullopt;
    DownloadToScratch(SearchUrl(settings_.store_host, *entry));
    Text link = ItemLinkOfScratchFile();
    if (!IsFollowableLink(link)) return std::nullopt;
    DownloadToScratch(link);
    return link;
  }

  // The scratch file goes first, so that a failed download never leaves an
  // earlier page to be read as this one.
  void DownloadToScratch(const std::string& url) {
    platform_.RemoveFile(paths_.scratch_path);
    if (!downloader_->Download(url, paths_.scratch_path)) {
      platform_.ShowMessage("ダウンロード失敗"_sj);
    }
  }

  // The link of the first result in the scratch file; empty when there is
  // none.
  Text ItemLinkOfScratchFile() {
    if (!platform_.FileExists(paths_.scratch_path)) return Text();
    std::string page;
    if (!platform_.ReadWholeFile(paths_.scratch_path, &page)) return Text();
    return FirstItemLink(page);
  }

  Platform& platform_;
  const StoreSettings& settings_;
  const std::string output_path_;
  const RecordPaths paths_;
  std::unique_ptr<Downloader> downloader_;
  TextList codes_;
  TextList collected_;
};

bool IsEmpty(const char* text) { return text == nullptr || text[0] == '\0'; }

void ShowUnexpectedError(Platform& platform, const std::string& what,
                         const std::string& save_note) {
  std::string message = std::string("処理中にエラーが発生しました"_sj) + "\r\n" + what;
  if (!save_note.empty() && save_note != what) message += "\r\n" + save_note;
  platform.ShowMessage(message);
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
  } catch (const std::exception& error) {
    std::string save_note;
    if (run != nullptr) {
      run->SaveAfterError(&save_note);
      run->Release();
    }
    ShowUnexpectedError(platform, error.what(), save_note);
  } catch (...) {
    std::string save_note;
    if (run != nullptr) {
      run->SaveAfterError(&save_note);
      run->Release();
    }
    ShowUnexpectedError(platform, "?", save_note);
  }
}

}  // namespace orvel
