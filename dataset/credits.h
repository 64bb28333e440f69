// The contributor credit classifier: splits a credit line into contributors
// and gives each the role suffix of its role word.
#ifndef ORVEL_DATASET_CREDITS_H_
#define ORVEL_DATASET_CREDITS_H_

#include <string_view>

#include "text/text.h"

namespace orvel {

// The contributors of `text`, in order: each a name followed by its role
// suffix.
TextList ClassifyCredits(std::string_view text, std::string_view mark,
                         std::string_view separator, std::string_view sub_separator);

}  // namespace orvel

#endif  // ORVEL_DATASET_CREDITS_H_
