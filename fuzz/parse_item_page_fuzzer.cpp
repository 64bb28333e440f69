// ParseItemPage on an arbitrary page file, with arbitrary dictionaries in
// the work folder, through the batch run's own steps for one code. A line
// comes exactly when an examined line holds the title heading; only the
// parser's fields and the settings defaults are written; dates, cover and
// digits keep their forms; without "&" in the page no tag survives in a
// stripped field; on well-formed Shift-JIS no field ends inside a double-byte
// character, and the output line has its 68 items. The page clean-up gives
// the lines of its straightforward form: split, join, convert, replace each
// entity over the page, split again.
//
// Input sections: page (EUC-JP), AuthDB.dat, PubDB.dat, LabelsDB.dat, the
// code in field 1, flags (first byte: 1 the private marker file exists,
// 2 a stop was requested before the page). A dictionary section that the
// input does not reach is a missing file.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Wait/wait_window.h"
#include "common/book_record.h"
#include "common/output_line.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/reference_text.h"
#include "main/parse_item_page.h"
#include "main/result_page.h"
#include "platform/platform_fake.h"
#include "plugin/code_record.h"
#include "text/text_helpers.h"

namespace {

using orvel::fuzz::Require;

const std::string kWorkFolder = "/work/";
const std::string kPagePath = kWorkFolder + "Temp.html";
constexpr std::string_view kItemLink = "https://books.example/item/1/";
constexpr std::string_view kTitleMarker = "<h1 itemprop=\"name\">";
constexpr const char* kDictionaryFiles[] = {"AuthDB.dat", "PubDB.dat", "LabelsDB.dat"};

// Fields the batch run, the parser, the dictionaries and the settings
// defaults may write for a page; every other field stays empty.
constexpr int kParsedFields[] = {1,  2,  4,  5,  6,  7,  8,  9,  10, 11, 13, 14, 16, 17,
                                 18, 19, 20, 21, 22, 24, 25, 26, 27, 35, 36, 37, 45, 64};
// Fields that hold page text with its markup stripped.
constexpr int kStrippedFields[] = {2, 4, 14, 16, 19, 21, 35, 36};

bool IsParsedField(int field) {
  for (int parsed : kParsedFields) {
    if (parsed == field) return true;
  }
  return false;
}

// Only the last two lines are never examined.
bool ExaminedLineHoldsTitle(const orvel::TextList& lines) {
  for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
    if (orvel::Contains(lines[i], kTitleMarker)) return true;
  }
  return false;
}

// Well-formed, and no second byte that a byte search for "|" CR LF, "［",
// "］" or "円</span>" could take for the start of a marker.
bool IsPlainShiftJis(std::string_view text) {
  return orvel::fuzz::IsWellFormedShiftJis(text) &&
         !orvel::fuzz::HasSecondByteIn(text, "\x7C\x81\x89");
}

bool IsAscii(std::string_view text) {
  for (char byte : text) {
    if (static_cast<unsigned char>(byte) >= 0x80) return false;
  }
  return true;
}

bool IsDigits(const orvel::Text& text) {
  for (char byte : text) {
    if (byte < '0' || byte > '9') return false;
  }
  return true;
}

void CheckFieldForms(std::string_view page) {
  const orvel::Text& year = orvel::BaseField(orvel::Field::kReleaseYear);
  Require(year.empty() || IsDigits(year.substr(year[0] == '+' || year[0] == '-')),
          "field 25 is empty or a number", page);
  for (int field : {26, 27}) {
    const orvel::Text& part = orvel::BaseField(field);
    Require(part.empty() || (part.size() == 2 && IsDigits(part) && part != "00"),
            "fields 26 and 27 are empty or two digits", page);
  }
  const orvel::Text& cover = orvel::BaseField(orvel::Field::kCoverImage);
  Require(cover.empty() || (cover.starts_with("http://") &&
                            cover.find("noimage") == std::string::npos),
          "field 37 is empty or an http:// address without \"noimage\"", page);
}

void CheckLine(const orvel::Text& line, std::string_view page) {
  std::vector<std::string> items;
  for (bool by_character : {false, true}) {
    Require(orvel::fuzz::SplitCsvLine(line, by_character, &items) &&
                items.size() == orvel::kOutputColumnCount,
            "the output line of well-formed fields has 68 items", page);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static orvel::FakePlatform* const platform = new orvel::FakePlatform();
  std::size_t present = 0;
  const auto sections = orvel::fuzz::SplitSections(data, size, 6, &present);
  const std::string_view page = sections[0];
  const std::string code = sections[4].empty() ? "9784000000017" : std::string(sections[4]);
  const unsigned char flags = sections[5].empty() ? 0 : sections[5][0];
  const bool private_step = (flags & 1) != 0;
  const bool stop = (flags & 2) != 0;

  platform->files.clear();
  platform->files[kPagePath] = std::string(page);
  for (std::size_t i = 0; i < 3; ++i) {
    if (present > i + 1) platform->files[kWorkFolder + kDictionaryFiles[i]] = sections[i + 1];
  }
  if (private_step) platform->files[kPagePath + ".orvel_private"] = "";

  // The batch run's steps for one code, the page already fetched.
  orvel::ClearStopRequest();
  if (stop) orvel::CreateWaitWindow(*platform).BtnStopClick();
  const orvel::RecordPaths paths{kWorkFolder, kPagePath, "/host/Setting.ini",
                                 orvel::CoverMarker("images.books.example")};
  std::optional<orvel::Text> line;
  try {
    line = orvel::LookUpRecord(*platform, paths, code,
                               [](const orvel::Text&) { return orvel::Text(kItemLink); });
  } catch (const std::exception& error) {
    orvel::fuzz::Broken("the record steps raise nothing on a readable page", error.what());
  }
  orvel::ClearStopRequest();

  namespace reference = orvel::fuzz::reference;
  const orvel::Text converted =
      reference::EucJpToShiftJis(reference::JoinLines(reference::SplitLines(page)));
  const orvel::TextList lines = reference::ItemPageLines(page);
  Require(orvel::ItemPageLines(page) == lines,
          "the page clean-up gives the lines of split, join, convert, replace, split", page);
  Require(line.has_value() == (!stop && ExaminedLineHoldsTitle(lines)),
          "a line comes exactly when an examined line holds the title heading", page);
  if (!line) return 0;

  for (int field = 1; field <= orvel::TBase::kFieldCount; ++field) {
    if (!IsParsedField(field)) {
      Require(orvel::BaseField(field).empty(), "only the parser's fields are written", page);
    }
  }
  if (code.size() != 18 && code.size() != 26) {
    Require(orvel::BaseField(orvel::Field::kCode) == code, "the code field keeps the code", page);
  }
  if (private_step) {
    Require(orvel::BaseField(orvel::Field::kItemLink).empty() &&
                orvel::BaseField(orvel::Field::kEmpty18).empty(),
            "the private step empties fields 17 and 18", page);
  }
  CheckFieldForms(page);
  // Broken EUC-JP pairs can turn into a lead byte before "<" or ">", which
  // the byte-wise tag walk and a character-wise reader see differently; the
  // property holds for pages that convert to well-formed text. Such a pair
  // can also swallow a bracket into the unassigned 82 5B or 82 5D, which the
  // size field's full-width conversion, run after the markup is stripped,
  // gives back as "<" or ">".
  if (converted.find('&') == std::string::npos && orvel::fuzz::IsWellFormedShiftJis(converted) &&
      orvel::fuzz::CountCharacter(converted, "\x82\x5B") == 0 &&
      orvel::fuzz::CountCharacter(converted, "\x82\x5D") == 0) {
    for (int field : kStrippedFields) {
      // A label from the label dictionary is the user's text, not the page's.
      if (field == static_cast<int>(orvel::Field::kLabel) && present > 3) continue;
      // So is the price cut from an 18-character code.
      if (field == static_cast<int>(orvel::Field::kListPrice) && code.size() == 18 &&
          code.find_first_of("<>") != std::string::npos) {
        continue;
      }
      Require(orvel::fuzz::AngleBracketsOnlyInCommentMarkers(orvel::BaseField(field)),
              "without \"&\" in the page no tag survives in a stripped field", page);
    }
  }

  // A combined code is cut up by bytes, which is whole characters only when
  // it is ASCII.
  const bool combined = code.size() == 18 || code.size() == 26;
  bool plain = IsPlainShiftJis(converted) && IsPlainShiftJis(code) &&
               (!combined || IsAscii(code));
  for (std::size_t i = 1; i <= 3; ++i) plain = plain && IsPlainShiftJis(sections[i]);
  if (plain) {
    for (int field = 1; field <= orvel::TBase::kFieldCount; ++field) {
      Require(!orvel::fuzz::EndsInsideCharacter(orvel::BaseField(field)),
              "no field of a well-formed page ends inside a double-byte character", page);
    }
    CheckLine(*line, page);
  }
  return 0;
}
