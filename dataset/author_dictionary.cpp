/*
 * Holds the author dictionary text for the whole run and writes a code's contributors into the
 * record through it. LoadAuthDB must run before StoreContributors; without a held dictionary, or
 * with an empty one, every contributor is stored under its own name. For each entry,
 * StoreContributors splits off a full-width bracket part and searches the text for AuthorKey of
 * the name. A found entry's cells replace the name and its second and third texts. A name already
 * in the contributor fields is skipped. Otherwise the name fills the first empty slot it is
 * allowed into, or is appended to the further contributors.
 */
#include "dataset/author_dictionary.h"

#include <memory>
#include <string>

#include "common/book_record.h"
#include "common/record_observer.h"
#include "dataset/dictionary_file.h"
#include "dataset/dictionary_form.h"
#include "text/text_helpers.h"

namespace orvel {

namespace {

constexpr std::string_view kLineBreak = "\r\n";

// The author dictionary's text; empty when the file had no lines, null when
// none is held.
std::unique_ptr<Text>& HeldDictionary() {
  // The pointer is never deleted, so the held dictionary is not destroyed at exit.
  static auto* const dictionary = new std::unique_ptr<Text>();
  return *dictionary;
}

struct Contributor {
  Text name;
  Text bracket_text;
  Text second_text;
  Text third_text;
};

// Splits a full-width bracket part off the entry: "name［text］ [role]" gives
// the name and "text".
Contributor SplitBracketPart(const Text& entry) {
  Contributor contributor;
  contributor.name = entry;
  // Without a full-width bracket the whole entry, role suffix included, is the name that is looked
  // up and stored. With one, everything from the bracket on is cut from the name, including the
  // role suffix.
  const std::size_t open = FindBytes(entry, "［"_sj);
  if (open != kNotFound) {
    contributor.bracket_text = TextBetween(entry, "［"_sj, "］"_sj);
    contributor.name = entry.substr(0, open);
  }
  return contributor;
}

// A name already stored counts as present when the new name is any part of
// it; an empty name never does.
bool IsAlreadyStored(const Text& name) {
  // Contains is a substring test. If field 6 holds "山田太郎", then "山田" counts as stored and is
  // skipped.
  if (name.empty()) return false;
  const Text existing_names = BaseField(Field::kFirstContributor) + Text(kLineBreak) +
                              BaseField(Field::kSecondContributor) + Text(kLineBreak) +
                              BaseField(Field::kFurtherContributors);
  return Contains(existing_names, name);
}

const Text& SecondOrBracketText(const Contributor& contributor) {
  // A second text from the dictionary wins over the bracket text of the entry.
  return contributor.second_text.empty() ? contributor.bracket_text
                                         : contributor.second_text;
}

// Tells `observer` of the look-up of `name`; `found` is where the look-up
// found its key.
void ReportLookUp(RecordObserver* observer, const Text* dictionary, std::string_view name,
                  const std::optional<AuthorEntry>& found) {
  if (observer == nullptr) return;
  // The same key that LookUpAuthor searched for, rebuilt only for the report. With no dictionary
  // held, the reported text is empty.
  const Text key = AuthorKey(name);
  observer->LookedUp({.file = DictionaryFile::kAuthor,
                      .text = dictionary != nullptr ? std::string_view(*dictionary) : "",
                      .key = key,
                      .found = found ? found->key_position : kNotFound,
                      .name = name});
}

}  // namespace

bool LoadAuthDB(Platform& platform, const Text& work_folder) {
  // The previous dictionary's buffer takes the new file: the same file is
  // read again for every code.
  std::unique_ptr<Text>& dictionary = HeldDictionary();
  // The buffer is created once and then refilled by each load, not reallocated.
  if (dictionary == nullptr) dictionary = std::make_unique<Text>();
  return LoadDictionaryText(platform, work_folder + "AuthDB.dat", dictionary.get());
}

bool FreeAuthDB() {
  HeldDictionary().reset();
  return true;
}

Text AuthorKey(std::string_view name) { return "|" + DictionaryForm(name) + "|"; }

std::optional<AuthorEntry> LookUpAuthor(std::string_view dictionary_text,
                                        std::string_view name) {
  const Text enclosed_key = AuthorKey(name);
  // A byte search, so the key may match anywhere in a line, not only at its start.
  const std::size_t found = FindDictionaryKey(dictionary_text, enclosed_key);
  if (found == kNotFound) return std::nullopt;
  // The entry's cells run from the end of the key to the first "|\r\n" after it.
  const Text entry_text =
      TextBetween(dictionary_text.substr(found), enclosed_key, "|\r\n");
  return AuthorEntry{found, SeparatedItem(entry_text, '|', 1),
                     SeparatedItem(entry_text, '|', 2), SeparatedItem(entry_text, '|', 3)};
}

bool StoreContributors(const TextList& contributors, bool fill_first, bool fill_second,
                       bool append_further, std::string_view prefix, RecordObserver* observer) {
  const Text* dictionary = HeldDictionary().get();
  for (const Text& entry : contributors) {
    // One step per entry. It ends at the end of the iteration, also when the entry is skipped.
    ObservedStep step(observer, {.kind = StepKind::kAuthorLookUp});
    Contributor contributor = SplitBracketPart(entry);
    std::optional<AuthorEntry> found;
    // An empty dictionary is not searched, but the look-up is still reported as not found.
    if (dictionary != nullptr && !dictionary->empty()) {
      found = LookUpAuthor(*dictionary, contributor.name);
    }
    ReportLookUp(observer, dictionary, contributor.name, found);
    // The dictionary's name replaces the page's name before the duplicate test. Two spellings that
    // map to one entry therefore store it once.
    if (found) {
      contributor.name = std::move(found->name);
      contributor.second_text = std::move(found->second_text);
      contributor.third_text = std::move(found->third_text);
    }
    // An empty name is not skipped. Stored into field 6 or 8, it leaves that field empty for the
    // next contributor.
    if (IsAlreadyStored(contributor.name)) continue;

    // Only the first contributor gets a third text. A contributor for whom no slot is allowed, and
    // append_further is false, is dropped.
    if (fill_first && BaseField(Field::kFirstContributor).empty()) {
      BaseField(Field::kFirstContributor) = contributor.name;
      BaseField(Field::kFirstContributorSecondText) = SecondOrBracketText(contributor);
      BaseField(Field::kFirstContributorThirdText) = contributor.third_text;
    } else if (fill_second && BaseField(Field::kSecondContributor).empty()) {
      BaseField(Field::kSecondContributor) = contributor.name;
      BaseField(Field::kSecondContributorSecondText) = SecondOrBracketText(contributor);
    } else if (append_further) {
      // Each appended name is preceded by CR LF and the prefix, so an empty field gains a leading
      // line break. The whole field is trimmed after the loop, even when nothing was appended.
      BaseField(Field::kFurtherContributors) += Text(kLineBreak) + Text(prefix) + contributor.name;
    }
  }
  BaseField(Field::kFurtherContributors) = Trim(BaseField(Field::kFurtherContributors));
  return true;
}

}  // namespace orvel
