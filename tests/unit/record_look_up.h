// One code's look-up as the run does it (LookUpRecord) on the in-memory
// platform, its item page given as Shift-JIS lines, for the tests of what
// observers see.
#ifndef ORVEL_TESTS_UNIT_RECORD_LOOK_UP_H_
#define ORVEL_TESTS_UNIT_RECORD_LOOK_UP_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/record_observer.h"
#include "platform/platform_fake.h"
#include "plugin/code_record.h"
#include "plugin/plugin_settings.h"
#include "tests/unit/euc_jp_page.h"
#include "text/text.h"

namespace orvel::testing_support {

inline constexpr char kWorkFolder[] = "/work/";
inline constexpr char kItemLink[] = "https://books.example/item/1";

// The dictionary files of the work folder, when given.
struct WorkFolderFiles {
  std::optional<std::string_view> authors;
  std::optional<std::string_view> publishers;
  std::optional<std::string_view> labels;
};

inline void PutDictionaries(FakePlatform& platform, const WorkFolderFiles& files) {
  if (files.authors) platform.files["/work/AuthDB.dat"] = std::string(*files.authors);
  if (files.publishers) platform.files["/work/PubDB.dat"] = std::string(*files.publishers);
  if (files.labels) platform.files["/work/LabelsDB.dat"] = std::string(*files.labels);
}

// Looks `entry` up with the item page `page` (EUC-JP bytes); the output line.
inline std::optional<Text> LookUpWithPage(FakePlatform& platform, std::string_view entry,
                                          const std::string& page, RecordObserver* observer) {
  const RecordPaths paths = RecordPathsOf(platform, PluginSettings(), kWorkFolder);
  return LookUpRecord(
      platform, paths, entry,
      [&](const Text&) -> std::optional<Text> {
        platform.files[paths.scratch_path] = page;
        return Text(kItemLink);
      },
      observer);
}

// The item page of Shift-JIS lines, each followed by LF, in EUC-JP.
inline std::string ItemPage(const std::vector<std::string_view>& lines) {
  std::string page;
  for (std::string_view line : lines) page += std::string(line) + "\n";
  return ShiftJisToEucJp(page);
}

}  // namespace orvel::testing_support

#endif  // ORVEL_TESTS_UNIT_RECORD_LOOK_UP_H_
