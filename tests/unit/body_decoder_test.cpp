// Bodies from the wire to the page: every coding the clients ask for, in
// pieces of any size, and the ways a body fails: cut short, broken, of an
// unknown coding, or larger than the largest page, which is never written.
#include "platform/body_decoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orvel {
namespace {

// Window bits as zlib reads them: 15 plus 16 wraps the stream in a gzip header and trailer, plain
// 15 gives zlib's own wrapping, and minus 15 gives bare deflate with no wrapping.
constexpr int kGzipBits = 15 + 16;
constexpr int kZlibBits = 15;
constexpr int kBareBits = -15;

// Compresses the whole of data in one call, at level 9 with a window of window_bits, and returns
// only the bytes deflate wrote.
std::string Compress(const std::string& data, int window_bits) {
  z_stream stream = {};
  EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound plus some slack is room for all the output, so one Z_FINISH call can end the
  // stream; with too little room deflate would return Z_OK and the expectation below would fail.
  std::string out(deflateBound(&stream, data.size()) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// A page of varied lines, so that it does not compress to almost nothing.
std::string Page() {
  std::string page;
  for (int i = 0; i < 3000; ++i)
    page += "<tr><td>" + std::to_string(i * 7919 % 1000) + "</td></tr>\n";
  return page;
}

struct Decoded {
  bool accepted = true;  // every Add answered true
  DownloadFailure failure = DownloadFailure::kNone;
  std::string body;
  // The largest single piece the decoder handed to its sink, so a test can check that decoded
  // output comes out in bounded pieces.
  std::size_t largest_piece = 0;
};

// A body on the wire and what decoding it must end with.
struct FailureCase {
  const char* name;
  std::string encoding;
  std::string wire;
  DownloadFailure failure;
};

// Feeds `wire` in pieces of `piece` bytes, as a client would.
Decoded Decode(const std::string& encoding, const std::string& wire, std::size_t piece,
               std::uint64_t max_bytes = DownloadSettings::kDefaultMaxBodyBytes) {
  Decoded decoded;
  // The sink keeps every piece and returns true to accept it; it captures decoded by reference, so
  // the decoder must not outlive this call.
  BodyDecoder decoder(encoding, max_bytes, [&](std::string_view bytes) {
    decoded.body.append(bytes);
    decoded.largest_piece = std::max(decoded.largest_piece, bytes.size());
    return true;
  });
  // Feeding stops after the first Add that answers false; substr clamps the last piece, so ten
  // bytes in pieces of four go in as 4, 4 and 2.
  for (std::size_t start = 0; start < wire.size() && decoded.accepted; start += piece) {
    decoded.accepted = decoder.Add(std::string_view(wire).substr(start, piece));
  }
  // Finish runs even after a refused Add, so the failure it reports is the decoder's verdict on
  // the whole body.
  decoded.failure = decoder.Finish();
  // The decoder's count must equal exactly the bytes the sink received.
  EXPECT_EQ(decoder.decoded_bytes(), decoded.body.size());
  return decoded;
}

TEST(BodyDecoderTest, EveryCodingInPiecesOfAnySize) {
  const std::string page = Page();
  const std::string gzip = Compress(page, kGzipBits);
  struct Case {
    const char* name;
    std::string encoding;
    std::string wire;
  };
  const Case cases[] = {
      {"none", "", page},
      {"identity", "identity", page},
      {"gzip", "gzip", gzip},
      {"gzip, upper case and blanks", " GZIP ", gzip},
      {"x-gzip", "x-gzip", gzip},
      {"gzip after identity", "identity, gzip", gzip},
      {"deflate with zlib's wrapping", "deflate", Compress(page, kZlibBits)},
      {"deflate without it", "deflate", Compress(page, kBareBits)},
      {"two gzip members", "gzip",
       Compress(page.substr(0, 1000), kGzipBits) + Compress(page.substr(1000), kGzipBits)},
  };
  for (const Case& c : cases) {
    // Pieces of one and two bytes split every header, trailer and block boundary, and the wire's
    // own size feeds the whole body in one Add.
    for (std::size_t piece :
         {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{4096}, c.wire.size()}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      Decoded decoded = Decode(c.encoding, c.wire, piece);
      EXPECT_TRUE(decoded.accepted);
      EXPECT_EQ(decoded.failure, DownloadFailure::kNone);
      EXPECT_TRUE(decoded.body == page);
    }
  }
}

TEST(BodyDecoderTest, BodiesThatFail) {
  const std::string page = Page();
  const std::string gzip = Compress(page, kGzipBits);
  // Index 10 is the first byte after zlib's ten-byte gzip header, so the change lands in the
  // deflate data rather than in the header.
  std::string reserved_block = gzip;
  reserved_block[10] = '\xFF';  // the first block's type is one deflate reserves
  // A body that simply ends early is cut short, while bytes that contradict the coding are a bad
  // encoding; replacing the gzip trailer, which holds the CRC-32 and length, counts as broken, not
  // short. A coding listed after identity is accepted, but two real codings are not.
  const FailureCase cases[] = {
      {"gzip without its last bytes", "gzip", gzip.substr(0, gzip.size() - 8),
       DownloadFailure::kBodyCutShort},
      {"gzip cut in its header", "gzip", gzip.substr(0, 5), DownloadFailure::kBodyCutShort},
      {"deflate cut short", "deflate", Compress(page, kZlibBits).substr(0, 100),
       DownloadFailure::kBodyCutShort},
      {"one byte of deflate", "deflate", "x", DownloadFailure::kBodyCutShort},
      {"a reserved block type", "gzip", reserved_block, DownloadFailure::kBadEncoding},
      {"a wrong checksum", "gzip", gzip.substr(0, gzip.size() - 8) + "12345678",
       DownloadFailure::kBadEncoding},
      {"plain text said to be gzip", "gzip", page, DownloadFailure::kBadEncoding},
      {"bytes after a deflate stream", "deflate", Compress(page, kZlibBits) + "tail",
       DownloadFailure::kBadEncoding},
      {"garbage after a gzip member", "gzip", gzip + "tail", DownloadFailure::kBadEncoding},
      {"a coding not asked for", "br", page, DownloadFailure::kBadEncoding},
      {"two codings", "gzip, gzip", Compress(gzip, kGzipBits), DownloadFailure::kBadEncoding},
  };
  for (const FailureCase& c : cases) {
    // Each case is fed three bytes at a time and then whole, so the verdict must not depend on how
    // the bytes arrive.
    for (std::size_t piece : {std::size_t{3}, c.wire.size()}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      EXPECT_EQ(Decode(c.encoding, c.wire, piece).failure, c.failure);
    }
  }
}

TEST(BodyDecoderTest, AnEmptyBodyIsAnEmptyPageWhateverItsCoding) {
  // With no bytes at all there is nothing to decode, so even br, which fails on a real body, ends
  // with no failure.
  for (const char* encoding : {"", "gzip", "deflate", "br"}) {
    Decoded decoded = Decode(encoding, "", 1);
    EXPECT_EQ(decoded.failure, DownloadFailure::kNone) << encoding;
    EXPECT_EQ(decoded.body, "") << encoding;
  }
}

TEST(BodyDecoderTest, NoMoreThanTheLargestPageIsEverWritten) {
  // The bound is inclusive: a body of exactly this many decoded bytes succeeds, and one byte more
  // is too large.
  const std::uint64_t bound = 1 << 20;
  // Ten megabytes of zeros: a bomb of about ten kilobytes.
  const std::string zeros(10 << 20, '\0');
  const std::string bomb = Compress(zeros, kGzipBits);
  // Guards the premise: the compressed bomb must stay small, so that the failure comes from the
  // decoded size and not from the wire size.
  ASSERT_LT(bomb.size(), 20000u);
  const FailureCase cases[] = {
      {"plain, exactly the bound", "", std::string(bound, 'x'), DownloadFailure::kNone},
      {"plain, one byte past it", "", std::string(bound + 1, 'x'), DownloadFailure::kTooLarge},
      {"gzip, exactly the bound", "gzip", Compress(std::string(bound, '\0'), kGzipBits),
       DownloadFailure::kNone},
      {"gzip bomb", "gzip", bomb, DownloadFailure::kTooLarge},
      {"deflate bomb", "deflate", Compress(zeros, kZlibBits), DownloadFailure::kTooLarge},
  };
  for (const FailureCase& c : cases) {
    for (std::size_t piece : {std::size_t{1000}, c.wire.size()}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      Decoded decoded = Decode(c.encoding, c.wire, piece, bound);
      EXPECT_EQ(decoded.failure, c.failure);
      // Add must answer false as soon as the bound is passed, so the client stops sending.
      EXPECT_EQ(decoded.accepted, c.failure == DownloadFailure::kNone);
      EXPECT_LE(decoded.body.size(), bound);
      // A plain body goes on in the pieces it came in.
      if (!c.encoding.empty()) {
        // Decoded output reaches the sink in pieces of at most 64 KiB, however the wire was split.
        EXPECT_LE(decoded.largest_piece, 64u * 1024);
      }
    }
  }
}

// A sink that refuses a piece makes that Add and every later Add answer false, makes Finish report
// kOther, and leaves the refused bytes out of decoded_bytes.
TEST(BodyDecoderTest, APieceThatCannotBeStoredEndsTheBody) {
  const std::string gzip = Compress(Page(), kGzipBits);
  for (const std::string& encoding : {std::string(), std::string("gzip")}) {
    BodyDecoder decoder(encoding, DownloadSettings::kDefaultMaxBodyBytes,
                        [](std::string_view) { return false; });
    EXPECT_FALSE(decoder.Add(encoding.empty() ? "page" : gzip)) << encoding;
    EXPECT_FALSE(decoder.Add("more")) << encoding;
    EXPECT_EQ(decoder.Finish(), DownloadFailure::kOther) << encoding;
    EXPECT_EQ(decoder.decoded_bytes(), 0u) << encoding;
  }
}

}  // namespace
}  // namespace orvel
