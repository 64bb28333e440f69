// The language of orvel-check's messages: --lang chooses it; without it,
// English on POSIX and on Windows the user's (DefaultLanguage in system.h).
#ifndef ORVEL_TOOLS_ORVEL_CHECK_LANGUAGE_H_
#define ORVEL_TOOLS_ORVEL_CHECK_LANGUAGE_H_

namespace orvel::check {

enum class Language { kEnglish, kJapanese };

}  // namespace orvel::check

#endif  // ORVEL_TOOLS_ORVEL_CHECK_LANGUAGE_H_
