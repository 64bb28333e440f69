// When a run gives the store up: after so many codes in a row, at their
// turns in list order, whose every try failed before the store answered (a
// refused connection, a name that does not resolve, a certificate or TLS
// handshake, a time-out while connecting). An HTTP status, a page too large,
// a body cut short or a stop say the store was there, or that the person
// asked: they never count. A code whose request reached the store starts the
// count again; a code that made no request (an empty entry, pages from the
// page cache) leaves it as it was.
#ifndef ORVEL_PLUGIN_UNREACHABLE_STORE_H_
#define ORVEL_PLUGIN_UNREACHABLE_STORE_H_

#include <optional>
#include <string>

#include "platform/download.h"
#include "plugin/code_outcome.h"

namespace orvel {

// Whether a download failed without ever getting through to the store.
bool NeverReachedTheStore(const DownloadResult& result);

class UnreachableStore {
 public:
  // `give_up_after` codes in a row give the store up; 0 never does.
  explicit UnreachableStore(int give_up_after) : give_up_after_(give_up_after) {}

  // Counts a code at the end of its turn, by its search download (none when
  // it made no request); true when the store is given up after it.
  bool CodeEnded(const std::optional<DownloadRecord>& search);

  // The last failure's cause, in the outcome log's words.
  const std::string& cause() const { return cause_; }

 private:
  const int give_up_after_;
  int in_a_row_ = 0;
  std::string cause_;
};

}  // namespace orvel

#endif  // ORVEL_PLUGIN_UNREACHABLE_STORE_H_
