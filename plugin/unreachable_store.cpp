/*
 * Decides when a run gives the store up. NeverReachedTheStore sorts a failed download by whether
 * it ever got through to the store, and CodeEnded keeps count of such codes in a row.
 */
#include "plugin/unreachable_store.h"

namespace orvel {

bool NeverReachedTheStore(const DownloadResult& result) {
  // A connected download counts as having reached the store, whatever its failure.
  if (result.connected) return false;
  switch (result.failure) {
    case DownloadFailure::kRefused:
    case DownloadFailure::kNameNotResolved:
    case DownloadFailure::kTlsCertificate:
    case DownloadFailure::kTimeOut:          // while connecting: not connected
    case DownloadFailure::kConnectionReset:  // likewise, during the handshake
      return true;
    case DownloadFailure::kNone:
    case DownloadFailure::kHttpStatus:
    case DownloadFailure::kRedirectRefused:
    case DownloadFailure::kBodyCutShort:
    case DownloadFailure::kTooLarge:
    case DownloadFailure::kBadEncoding:
    case DownloadFailure::kStopped:
    case DownloadFailure::kOther:  // a page that could not be kept: nothing was asked
      return false;
  }
  return false;
}

bool UnreachableStore::CodeEnded(const std::optional<DownloadRecord>& search) {
  if (!search) return false;
  if (NeverReachedTheStore(search->result)) {
    ++in_a_row_;
    cause_ = DownloadFailureWords(search->result);
  } else if (search->result.connected) {
    in_a_row_ = 0;
  }
  return give_up_after_ > 0 && in_a_row_ >= give_up_after_;
}

}  // namespace orvel
