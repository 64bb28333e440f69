// The description section of the item page: release-date list items,
// contributor credits and the publisher link.
#ifndef ORVEL_MAIN_DESCRIPTION_SECTION_H_
#define ORVEL_MAIN_DESCRIPTION_SECTION_H_

#include <cstddef>

#include "text/text.h"

namespace orvel {

class RecordObserver;

// Walks the section that opens at line `current` up to its "</div>" line
// (or the page's last line), without moving the parser's current line.
// `observer` goes to the contributor look-ups.
void ScanDescriptionSection(const TextList& lines, std::size_t current,
                            RecordObserver* observer = nullptr);

// One past the last line of the section that ScanDescriptionSection reads.
std::size_t DescriptionSectionEnd(const TextList& lines, std::size_t current);

}  // namespace orvel

#endif  // ORVEL_MAIN_DESCRIPTION_SECTION_H_
