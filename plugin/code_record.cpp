/*
 * Builds one code's book record in the shared base fields and turns it into an output line.
 * LookUpRecord clears the record, stores the entry and loads the dictionaries. It splits an
 * 18-character combined code before the fetch, parses the fetched item page, and splits a
 * 26-character code after that. CompletedLine then normalizes the label and the volume, fills
 * empty fields from Setting.ini and forms the line. Each step that may change the record runs
 * inside Observed, so an observer sees it.
 */
#include "plugin/code_record.h"

#include <charconv>

#include "common/book_record.h"
#include "common/output_line.h"
#include "common/record_observer.h"
#include "dataset/author_dictionary.h"
#include "dataset/label_dictionary.h"
#include "dataset/publisher_dictionary.h"
#include "main/parse_item_page.h"
#include "main/result_page.h"
#include "platform/platform.h"
#include "plugin/plugin_settings.h"
#include "text/text_helpers.h"

namespace orvel {

namespace {

// Settings defaults: each fills its field only when the field is empty.
struct SettingDefault {
  const char* key;
  std::string_view default_value;
  Field field;
};
// The rows are read in order. Two rows share the key "TaxSet", so one setting fills both tax
// fields, each only while that field is empty.
constexpr SettingDefault kSettingDefaults[] = {
    {"PurachaseSet", "購入"_sj, Field::kPurchaseStatus},
    {"TaxSet", "0", Field::kTaxSetting},
    {"TaxSet", "0", Field::kSecondTaxSetting},
    {"ReadSet", "既読"_sj, Field::kReadStatus},
};

// Characters `first` to `last` (1-based, bytes) of `text`.
Text Characters(std::string_view text, std::size_t first, std::size_t last) {
  // first and last are 1-based and inclusive: Characters("ABCDE", 2, 4) takes substr(1, 3) and
  // gives "BCD".
  return Text(text.substr(first - 1, last - first + 1));
}

// A whole decimal number written back without leading zeros; "0" when the
// text is not one.
Text DecimalWithoutLeadingZeros(std::string_view text) {
  long long value = 0;
  // from_chars must consume the whole text. "00120" gives "120", while "12a", an empty text or a
  // value out of range gives "0".
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return "0";
  return std::to_string(value);
}

// An ISBN-10, a four-character classification and four price characters.
void SplitEighteenCharacterCode(std::string_view entry) {
  // The code field gets the first 10 characters, the same text that CodeToCheck gives the host's
  // check.
  BaseField(Field::kCode) = CodeToCheck(entry);
  BaseField(Field::kClassificationCode) = Characters(entry, 11, 14);
  Text price = Characters(entry, 15, 18);
  // Examples: "0000" leaves the list price empty, "0980" becomes "980" and "0098" becomes "098".
  if (price == "0000") {
    price.clear();
  } else if (price[0] == '0') {
    price.erase(0, 1);  // one leading zero is dropped, no more
  }
  BaseField(Field::kListPrice) = price;
}

// An ISBN-13, a classification, five price digits and the check digit.
void SplitTwentySixCharacterCode() {
  // This is a copy, because the field is overwritten last, after the cuts below have read it.
  const Text code = BaseField(Field::kCode);
  // Fields that the item page already filled are kept. Example: characters 21 to 25 of "00950"
  // give the list price "950".
  if (BaseField(Field::kClassificationCode).empty()) {
    BaseField(Field::kClassificationCode) = Characters(code, 17, 20);
  }
  if (BaseField(Field::kListPrice).empty()) {
    BaseField(Field::kListPrice) = DecimalWithoutLeadingZeros(Characters(code, 21, 25));
  }
  // This is done last, since the cuts above read characters 17 to 25 of the full code.
  BaseField(Field::kCode) = Characters(code, 1, 13);
}

Text CompletedLine(Platform& platform, const std::string& settings_path, RecordObserver* observer) {
  // The label and volume are normalized before the defaults and the output form read the record.
  Observed(observer, {.kind = StepKind::kLabelLookUp}, [&] { NormalizeLabel(observer); });
  Observed(observer, {.kind = StepKind::kVolumeDigits},
           [] { BaseField(Field::kVolume) = DigitsOnly(BaseField(Field::kVolume)); });
  for (const SettingDefault& setting : kSettingDefaults) {
    // A field that the page or the code already filled keeps its value. Setting.ini's "Entry"
    // section is read only for empty fields, with the row's default text passed along.
    if (!BaseField(setting.field).empty()) continue;
    Observed(observer, {.kind = StepKind::kSettingsDefault, .name = setting.key}, [&] {
      BaseField(setting.field) =
          platform.ReadIniString(settings_path, "Entry", setting.key, Text(setting.default_value));
    });
  }
  Text line;
  Observed(observer, {.kind = StepKind::kOutputForm}, [&] { line = BaseToLine(); });
  return line;
}

}  // namespace

Text CodeToCheck(std::string_view entry) {
  // Only an 18-character entry is cut here. A 26-character entry goes to the check whole and is
  // cut after its item page is parsed.
  return entry.size() == 18 ? Characters(entry, 1, 10) : Text(entry);
}

RecordPaths RecordPathsOf(Platform& platform, const PluginSettings& settings,
                          const Text& work_folder) {
  // work_folder already ends with the separator, so the scratch path is a plain join. Setting.ini
  // is looked for beside the executable, not in the work folder.
  return {work_folder, work_folder + "Temp.html",
          platform.ExecutableFolder() + platform.PathSeparator() + "Setting.ini",
          CoverMarker(settings.image_host)};
}

std::optional<Text> LookUpRecord(Platform& platform, const RecordPaths& paths,
                                 std::string_view entry, const ItemPageFetcher& fetch_item_page,
                                 RecordObserver* observer) {
  // The record is shared state, so this clearing matters. Without it, fields left from the
  // previous code would carry into this one's line and keep the defaults from filling them.
  ClearBase();
  Observed(observer, {.kind = StepKind::kCode}, [&] { BaseField(Field::kCode) = Text(entry); });
  LoadAuthDB(platform, paths.work_folder);
  Observed(observer, {.kind = StepKind::kPublisherLookUp},
           [&] { LookUpPublisher(platform, paths.work_folder, observer); });
  LoadLabelDictionary(platform, paths.work_folder);
  // This split must come before the fetch, because fetch_item_page is handed the code field, which
  // then holds the ISBN-10.
  if (entry.size() == 18) {
    Observed(observer, {.kind = StepKind::kCombinedCode},
             [&] { SplitEighteenCharacterCode(entry); });
  }

  std::optional<Text> item_link = fetch_item_page(BaseField(Field::kCode));
  // A fetch that gives no link ends the code without a line and without parsing.
  if (!item_link) return std::nullopt;
  Observed(observer, {.kind = StepKind::kSearchResult},
           [&] { BaseField(Field::kItemLink) = *item_link; });

  // The parser reads the page from the scratch path. A page it cannot parse gives no line, and the
  // settings defaults are not read.
  if (!ParseItemPage(platform, paths.scratch_path, paths.cover_marker, observer)) {
    return std::nullopt;
  }
  // The code field still holds the entry as listed here.
  if (BaseField(Field::kCode).size() == 26) {
    Observed(observer, {.kind = StepKind::kCombinedCode}, SplitTwentySixCharacterCode);
  }
  return CompletedLine(platform, paths.settings_path, observer);
}

}  // namespace orvel
