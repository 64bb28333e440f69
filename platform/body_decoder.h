// A response body from the bytes on the wire to the bytes of the page: gzip
// and deflate undone with zlib, the size bound kept. Both download clients
// use it, so that both store the same bytes and fail in the same way; neither
// libcurl's nor WinINet's own decoding notices a compressed stream that ends
// before its end.
#ifndef ORVEL_PLATFORM_BODY_DECODER_H_
#define ORVEL_PLATFORM_BODY_DECODER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/platform.h"

namespace orvel {

// What the decoder asks for: "gzip, deflate" in that order.
inline constexpr std::string_view kAcceptedEncodings = "gzip, deflate";

class BodyDecoder {
 public:
  // Takes the decoded bytes, in pieces of at most a few dozen kilobytes (a
  // plain body in the pieces it came in); false when they could not be stored.
  using Sink = std::function<bool(std::string_view)>;

  // `content_encoding` is the answer's Content-Encoding header (empty when
  // it had none); past `max_bytes` of decoded body the download fails.
  BodyDecoder(std::string_view content_encoding, std::uint64_t max_bytes, Sink sink);
  ~BodyDecoder();
  BodyDecoder(const BodyDecoder&) = delete;
  BodyDecoder& operator=(const BodyDecoder&) = delete;

  // The next bytes from the wire. False once the download has failed;
  // failure() then says why.
  bool Add(std::string_view wire);
  // At the end of the body: kNone when it was whole, else why not.
  DownloadFailure Finish();

  DownloadFailure failure() const { return failure_; }
  std::uint64_t decoded_bytes() const { return decoded_; }

 private:
  class Inflater;

  bool Store(std::string_view decoded);
  void StartInflating(std::string_view first_bytes);

  enum class Coding { kIdentity, kGzip, kDeflate, kUnknown };

  Coding coding_;
  std::uint64_t max_bytes_;
  Sink sink_;
  std::uint64_t decoded_ = 0;
  DownloadFailure failure_ = DownloadFailure::kNone;
  std::unique_ptr<Inflater> inflater_;
  // The first two bytes of a deflate body, which tell whether it has zlib's
  // wrapping or is bare.
  char head_[2] = {};
  int head_length_ = 0;
  bool finished_ = false;  // the compressed stream reached its end
};

}  // namespace orvel

#endif  // ORVEL_PLATFORM_BODY_DECODER_H_
