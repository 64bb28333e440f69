/*
 * Gives each dictionary file kind the name of its file in the work folder; a value outside the
 * enum gives an empty name.
 */
#include "common/record_observer.h"

namespace orvel {

std::string_view FileNameOf(DictionaryFile file) {
  switch (file) {
    case DictionaryFile::kAuthor:
      return "AuthDB.dat";
    case DictionaryFile::kPublisher:
      return "PubDB.dat";
    case DictionaryFile::kLabel:
      return "LabelsDB.dat";
  }
  return {};
}

}  // namespace orvel
