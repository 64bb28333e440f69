/*
 * Reads a release date from a line's text into the record's year, month and day fields. Full-width
 * letters and digits become ASCII, then the first shape whose separator the text holds splits it;
 * a text with none is read as a plain number. The year field is always overwritten, and left empty
 * when no year is read; month and day are written only as two digits other than 00.
 */
#include "main/release_date.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "common/book_record.h"
#include "text/text.h"
#include "text/text_helpers.h"

namespace orvel {

namespace {

// The separators of one date shape. The day separator of the dotted and
// slashed shapes is a text no date holds, so the day runs to the end.
struct DateShape {
  std::string_view test;
  std::string_view year_separator;
  std::string_view month_separator;
  std::string_view day_separator;
};

// Each row's test is the same text as its year separator, so the test decides the shape and the
// year cut below it.
const DateShape kDateShapes[] = {
    {"年"_sj, "年"_sj, "月"_sj, "日"_sj},
    {".", ".", ".", "Dummy"},
    {"/", "/", "/", "Dummy"},
};

// A whole 32-bit number: an optional sign and decimal digits, nothing else.
std::optional<std::int32_t> WholeNumber(std::string_view text) {
  // from_chars takes a minus sign but no plus, so a leading plus is dropped here while "+-5" stays
  // rejected.
  if (!text.empty() && text[0] == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text[0] == '-') return std::nullopt;
  }
  std::int32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Empty text, a value beyond 32 bits or anything after the digits gives no number.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// A one- to three-digit year: below 60 in this century, else in the last.
Text CompletedYear(std::int32_t year) {
  // For example 5 gives 2005, 98 gives 1998 and 123 gives 2023.
  return std::to_string(year < 60 ? year + 2000 : year + 1900);
}

Text LastTwoBytes(const Text& text) {
  return text.size() <= 2 ? text : text.substr(text.size() - 2);
}

bool IsAsciiDigit(char byte) { return byte >= '0' && byte <= '9'; }

// Parts pass through LastTwoBytes first; the default "00" fails here, so an unread month or day
// leaves its field as it was.
bool IsTwoDigitPart(const Text& part) {
  return part != "00" && part.size() >= 2 && IsAsciiDigit(part[0]) &&
         IsAsciiDigit(part[1]);
}

struct DateParts {
  Text year;
  Text month = "00";
  Text day = "00";
};

// The text before the first `separator` (character search), and the rest after
// it; std::nullopt without one.
std::optional<std::string_view> CutBefore(std::string_view* text,
                                          std::string_view separator) {
  std::size_t position = FindCharacter(*text, separator);
  if (position == kNotFound) return std::nullopt;
  std::string_view before = text->substr(0, position);
  text->remove_prefix(position + separator.size());
  return before;
}

DateParts ReadSeparatedShape(std::string_view date, const DateShape& shape) {
  DateParts parts;
  // The shape was chosen because its year separator is in the date, so this cut always finds it.
  std::string_view year_text = *CutBefore(&date, shape.year_separator);
  Text trimmed_year = Trim(year_text);
  std::optional<std::int32_t> year = WholeNumber(trimmed_year);
  // A negative or unreadable year stays empty; "4" becomes 2004, while four or more digits are
  // kept as written.
  if (year && *year >= 0) {
    parts.year = trimmed_year.size() < 4 ? CompletedYear(*year) : trimmed_year;
  }
  // For "2023年4月5日", "004" and "005" become "04" and "05"; for "2023.4.15" the day separator is
  // never found, so the rest "15" is the day.
  if (std::optional<std::string_view> month = CutBefore(&date, shape.month_separator)) {
    parts.month = "00" + Trim(*month);
    std::optional<std::string_view> day = CutBefore(&date, shape.day_separator);
    parts.day = LastTwoBytes("00" + Trim(day ? *day : date));
  } else {
    parts.month = "00" + Trim(date);
  }
  parts.month = LastTwoBytes(parts.month);
  return parts;
}

DateParts ReadPlainNumberShape(std::string_view date) {
  DateParts parts;
  Text number = Trim(date);
  std::optional<std::int32_t> value = WholeNumber(number);
  // Zero, negative or non-numeric text, and any length other than 8 or 6, give an empty year and
  // leave month and day.
  if (!value || *value <= 0) return parts;
  // For example "20230415" is 2023-04-15, "201904" is April 2019 and "980415" is 1998-04-15.
  if (number.size() == 8) {
    parts.year = number.substr(0, 4);
    parts.month = number.substr(4, 2);
    parts.day = number.substr(6, 2);
  } else if (number.size() == 6 &&
             (number.starts_with("19") || number.starts_with("20"))) {
    parts.year = number.substr(0, 4);
    parts.month = number.substr(4, 2);
  } else if (number.size() == 6) {
    std::optional<std::int32_t> year = WholeNumber(number.substr(0, 2));
    if (!year) return parts;
    parts.year = CompletedYear(*year);
    parts.month = number.substr(2, 2);
    parts.day = number.substr(4, 2);
  }
  return parts;
}

}  // namespace

void NormalizeReleaseDate(std::string_view text) {
  const Text date = FullWidthAlnumToAscii(text);
  DateParts parts;
  const DateShape* shape = nullptr;
  // A text holding 年 is read in that shape even when it also holds dots or slashes.
  for (const DateShape& candidate : kDateShapes) {
    if (FindCharacter(date, candidate.test) != kNotFound) {
      shape = &candidate;
      break;
    }
  }
  parts = shape != nullptr ? ReadSeparatedShape(date, *shape) : ReadPlainNumberShape(date);

  BaseField(Field::kReleaseYear) = parts.year;
  if (IsTwoDigitPart(parts.month)) BaseField(Field::kReleaseMonth) = parts.month;
  if (IsTwoDigitPart(parts.day)) BaseField(Field::kReleaseDay) = parts.day;
}

}  // namespace orvel
