#include "plugin/explain_code.h"

#include <optional>
#include <string>

#include "main/result_page.h"
#include "platform/platform_wrapper.h"
#include "plugin/code_record.h"
#include "plugin/plugin_settings.h"
#include "plugin/record_explanation.h"

namespace orvel {

namespace {

// The platform with one file held in memory: the scratch file, which the
// look-up reads the item page from.
class PlatformWithPageInMemory : public PlatformWrapper {
 public:
  PlatformWithPageInMemory(Platform& target, std::string path)
      : PlatformWrapper(target), path_(std::move(path)) {}

  void Hold(std::string page) { page_ = std::move(page); }

  bool FileExists(const std::string& path) override {
    return path == path_ ? page_.has_value() : PlatformWrapper::FileExists(path);
  }
  bool ReadWholeFile(const std::string& path, std::string* contents) override {
    if (path != path_) return PlatformWrapper::ReadWholeFile(path, contents);
    if (!page_) return false;
    *contents = *page_;
    return true;
  }

 private:
  const std::string path_;
  std::optional<std::string> page_;
};

}  // namespace

CodeExplanation ExplainCodeFromPages(Platform& platform, const PluginSettings& settings,
                                     const Text& work_folder, std::string_view code,
                                     CodePageSource& pages) {
  CodeExplanation explanation;
  std::optional<CodePages> kept = pages.PagesOf(code);
  if (!kept) return explanation;

  const RecordPaths paths = RecordPathsOf(platform, settings, work_folder);
  PlatformWithPageInMemory reading(platform, paths.scratch_path);
  // As the run's fetch does, from the kept pages: the first result's link,
  // and the item page in the scratch file's place.
  auto fetch = [&](const Text&) -> std::optional<Text> {
    const Text link = FirstItemLink(kept->search_page);
    if (link.empty()) return std::nullopt;
    reading.Hold(kept->item_page);
    return link;
  };
  RecordExplainer explainer;
  if (!LookUpRecord(reading, paths, code, fetch, &explainer)) {
    explanation.result = CodeExplanation::Result::kNoLine;
    return explanation;
  }
  explanation.result = CodeExplanation::Result::kExplained;
  explanation.lines = ExplanationLines(ExplainRecord(explainer));
  return explanation;
}

}  // namespace orvel
