// A code's two pages kept from an earlier look-up, and where they are kept:
// what explaining a code without the store reads. The page cache serves them.
#ifndef ORVEL_PLUGIN_CODE_PAGES_H_
#define ORVEL_PLUGIN_CODE_PAGES_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "text/text.h"

namespace orvel {

class Platform;
struct PluginSettings;

// The search page and the item page of one code, the bytes as their
// downloads left them (EUC-JP).
struct CodePages {
  std::string search_url;
  std::string search_page;
  std::string item_url;
  std::string item_page;
};

class CodePageSource {
 public:
  virtual ~CodePageSource() = default;
  // The pages kept for `code`, the code as it was sent to the store;
  // std::nullopt when none are kept.
  virtual std::optional<CodePages> PagesOf(std::string_view code) = 0;
};

// The page source that `settings` configure for the work folder; null when
// none is configured or there is none to read.
std::unique_ptr<CodePageSource> OpenCodePageSource(Platform& platform,
                                                   const PluginSettings& settings,
                                                   const Text& work_folder);

}  // namespace orvel

#endif  // ORVEL_PLUGIN_CODE_PAGES_H_
