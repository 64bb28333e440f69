// Pieces of the messages that show Shift-JIS texts to a person: texts
// joined, a text with every byte made visible, and a value quoted the way
// English and Japanese messages quote it.
#ifndef ORVEL_TEXT_MESSAGE_TEXT_H_
#define ORVEL_TEXT_MESSAGE_TEXT_H_

#include <initializer_list>
#include <string_view>

#include "text/text.h"

namespace orvel {

// The pieces one after the other.
Text Cat(std::initializer_list<std::string_view> pieces);

// A Shift-JIS text made visible: characters as they are; CR, LF and tab as
// <CR>, <LF>, <TAB>; other control bytes and bytes that are not Shift-JIS as
// <xNN>.
Text Visible(std::string_view text);

// `value` made visible, between "..." for English messages and between
// 「...」 for Japanese ones.
Text Quote(std::string_view value);
Text QuoteJapanese(std::string_view value);

}  // namespace orvel

#endif  // ORVEL_TEXT_MESSAGE_TEXT_H_
