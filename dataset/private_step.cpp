/*
 * When the marker file exists, rewrites the size field: "文庫" becomes "A6" and "コミック" is removed.
 * It then sets fields 18 and 19 from the arguments and clears the item link; otherwise it changes
 * nothing.
 */
#include "dataset/private_step.h"

#include "common/book_record.h"
#include "platform/platform.h"
#include "text/text.h"

namespace orvel {

void ApplyPrivateStep(Platform& platform, const std::string& marker_path,
                      std::string_view field_18_text, std::string_view field_19_text) {
  if (!platform.FileExists(marker_path)) return;
  BaseField(Field::kSize) = RemoveAll(ReplaceAll(BaseField(Field::kSize), "文庫"_sj, "A6"), "コミック"_sj);
  BaseField(Field::kEmpty18) = Text(field_18_text);
  BaseField(Field::kContentInformation) = Text(field_19_text);
  BaseField(Field::kItemLink).clear();
}

}  // namespace orvel
