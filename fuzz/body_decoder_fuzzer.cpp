// BodyDecoder on arbitrary bodies. The first byte picks the coding and the
// size of the pieces the body comes in; the rest is the body. Whatever the
// pieces, the outcome is the same as for the body in one piece, the same
// bytes when it succeeds; nothing past the bound is ever handed on, and a
// plain body that fits comes out as it went in.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/body_decoder.h"

namespace {

using orvel::fuzz::Require;

// Small, so that short bodies that expand reach it.
constexpr std::uint64_t kBound = 64 * 1024;
constexpr const char* kCodings[] = {"", "gzip", "deflate", "br"};

struct Outcome {
  orvel::DownloadFailure failure;
  std::string body;
};

Outcome Decode(const char* coding, std::string_view wire, std::size_t piece) {
  Outcome outcome;
  orvel::BodyDecoder decoder(coding, kBound, [&](std::string_view bytes) {
    Require(bytes.size() <= 64 * 1024, "pieces stay small", wire);
    outcome.body.append(bytes);
    return true;
  });
  bool accepted = true;
  for (std::size_t start = 0; start < wire.size() && accepted; start += piece) {
    accepted = decoder.Add(wire.substr(start, piece));
  }
  outcome.failure = decoder.Finish();
  Require(accepted == (outcome.failure == orvel::DownloadFailure::kNone) ||
              outcome.failure == orvel::DownloadFailure::kBodyCutShort,
          "Add refuses only what fails", wire);
  Require(decoder.decoded_bytes() == outcome.body.size(), "the count is what was handed on", wire);
  Require(outcome.body.size() <= kBound, "nothing past the bound is handed on", wire);
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char* coding = kCodings[data[0] & 3];
  const std::size_t piece = (data[0] >> 2) + 1;
  const std::string_view wire(reinterpret_cast<const char*>(data + 1), size - 1);
  const Outcome whole = Decode(coding, wire, wire.size() + 1);
  const Outcome pieces = Decode(coding, wire, piece);
  Require(whole.failure == pieces.failure, "the pieces do not change the outcome", wire);
  if (whole.failure == orvel::DownloadFailure::kNone) {
    Require(whole.body == pieces.body, "the pieces do not change the page", wire);
  }
  if (coding[0] == '\0') {
    Require(whole.failure == (wire.size() <= kBound ? orvel::DownloadFailure::kNone
                                                    : orvel::DownloadFailure::kTooLarge),
            "a plain body fails only for its size", wire);
    if (wire.size() <= kBound) Require(whole.body == wire, "a plain body is kept as it is", wire);
  }
  return 0;
}
