#include "platform/body_decoder.h"

#include <zlib.h>

#include <cctype>
#include <string>
#include <vector>

namespace orvel {

namespace {

// Decoded bytes are handed on in pieces of this size, so that a body that
// expands a thousandfold never grows in memory.
constexpr std::size_t kPieceSize = 32 * 1024;

std::string Lowercase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// zlib's own wrapping starts with two bytes that say so: deflate with a
// window of at most 32 KB, and a check that makes them a multiple of 31.
bool IsZlibHeader(unsigned char first, unsigned char second) {
  return (first & 0x0F) == Z_DEFLATED && (first >> 4) <= 7 && ((first << 8) | second) % 31 == 0;
}

}  // namespace

class BodyDecoder::Inflater {
 public:
  // zlib's window bits: 15 + 16 for gzip, 15 for zlib's wrapping, -15 bare.
  explicit Inflater(int window_bits) : piece_(kPieceSize) {
    ready_ = inflateInit2(&stream_, window_bits) == Z_OK;
  }
  ~Inflater() {
    if (ready_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  enum class Step { kMore, kEnd, kBroken, kStopped };

  // Inflates `input` whole, handing each decoded piece to `store`; kEnd when
  // the stream ended with the last of it. A gzip body may hold more than one
  // member, one after the other; anything else after the end is broken.
  template <typename Store>
  Step Add(std::string_view input, bool gzip, Store&& store) {
    if (!ready_) return Step::kBroken;
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream_.avail_in = static_cast<uInt>(input.size());
    // Until the input is used up and zlib has nothing left to give: a full
    // piece may leave more inside it.
    bool piece_filled = false;
    while (stream_.avail_in > 0 || (piece_filled && !ended_)) {
      if (ended_) {
        if (!gzip || inflateReset(&stream_) != Z_OK) return Step::kBroken;
        ended_ = false;
      }
      stream_.next_out = piece_.data();
      stream_.avail_out = static_cast<uInt>(piece_.size());
      const int code = inflate(&stream_, Z_NO_FLUSH);
      const std::size_t produced = piece_.size() - stream_.avail_out;
      piece_filled = stream_.avail_out == 0;
      // What came before a flaw is stored first, so that the outcome does
      // not depend on where the pieces of the body were cut.
      if (produced > 0 &&
          !store(std::string_view(reinterpret_cast<const char*>(piece_.data()), produced))) {
        return Step::kStopped;
      }
      if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR) return Step::kBroken;
      if (code == Z_STREAM_END) ended_ = true;
      if (code == Z_BUF_ERROR) break;  // no progress: everything given was taken
    }
    return ended_ ? Step::kEnd : Step::kMore;
  }

 private:
  z_stream stream_ = {};
  std::vector<Bytef> piece_;
  bool ready_ = false;
  bool ended_ = false;
};

BodyDecoder::BodyDecoder(std::string_view content_encoding, std::uint64_t max_bytes, Sink sink)
    : coding_(Coding::kIdentity), max_bytes_(max_bytes), sink_(std::move(sink)) {
  // A list of codings, identity among them for nothing; only one real coding
  // is taken, as only one was asked for.
  int codings = 0;
  std::string_view rest = content_encoding;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string name = Lowercase(Trimmed(rest.substr(0, comma)));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (name.empty() || name == "identity") continue;
    ++codings;
    if (name == "gzip" || name == "x-gzip") {
      coding_ = Coding::kGzip;
    } else if (name == "deflate") {
      coding_ = Coding::kDeflate;
    } else {
      coding_ = Coding::kUnknown;
    }
  }
  if (codings > 1) coding_ = Coding::kUnknown;
}

BodyDecoder::~BodyDecoder() = default;

bool BodyDecoder::Store(std::string_view decoded) {
  if (decoded.size() > max_bytes_ - decoded_) {
    failure_ = DownloadFailure::kTooLarge;
    return false;
  }
  if (!sink_(decoded)) {
    failure_ = DownloadFailure::kOther;
    return false;
  }
  decoded_ += decoded.size();
  return true;
}

void BodyDecoder::StartInflating(std::string_view first_bytes) {
  int window_bits = 15 + 16;
  if (coding_ == Coding::kDeflate) {
    // "deflate" is meant to carry zlib's wrapping, but some stores send the
    // bare stream; the first two bytes tell them apart.
    window_bits = IsZlibHeader(static_cast<unsigned char>(first_bytes[0]),
                               static_cast<unsigned char>(first_bytes[1]))
                      ? 15
                      : -15;
  }
  inflater_ = std::make_unique<Inflater>(window_bits);
}

bool BodyDecoder::Add(std::string_view wire) {
  if (failure_ != DownloadFailure::kNone) return false;
  if (wire.empty()) return true;
  switch (coding_) {
    case Coding::kIdentity:
      return Store(wire);
    case Coding::kUnknown:
      failure_ = DownloadFailure::kBadEncoding;
      return false;
    case Coding::kGzip:
    case Coding::kDeflate:
      break;
  }
  std::string joined;
  if (inflater_ == nullptr) {
    // Two bytes are needed to start: a first piece of one byte waits.
    while (head_length_ < 2 && !wire.empty()) {
      head_[head_length_++] = wire.front();
      wire.remove_prefix(1);
    }
    if (head_length_ < 2) return true;
    StartInflating(std::string_view(head_, 2));
    joined.assign(head_, 2);
    joined.append(wire);
    wire = joined;
  }
  switch (inflater_->Add(wire, coding_ == Coding::kGzip,
                         [this](std::string_view piece) { return Store(piece); })) {
    case Inflater::Step::kMore:
      finished_ = false;
      return true;
    case Inflater::Step::kEnd:
      finished_ = true;
      return true;
    case Inflater::Step::kBroken:
      failure_ = DownloadFailure::kBadEncoding;
      return false;
    case Inflater::Step::kStopped:
      return false;  // Store said why
  }
  return false;
}

DownloadFailure BodyDecoder::Finish() {
  if (failure_ != DownloadFailure::kNone) return failure_;
  // A compressed body that stops before its stream's end lost its tail on
  // the way, even when the connection said nothing of it.
  const bool started = head_length_ > 0;
  if ((coding_ == Coding::kGzip || coding_ == Coding::kDeflate) && started && !finished_) {
    failure_ = DownloadFailure::kBodyCutShort;
  }
  return failure_;
}

}  // namespace orvel
