// The policy every download client shares, seen through the in-memory
// store, which is a transport behind it like libcurl and WinINet: what a
// transport's answer becomes, and that a failed page leaves nothing behind.
#include "platform/download_client.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/platform_fake.h"

namespace orvel {
namespace {

using std::chrono::milliseconds;

TEST(DownloadClientTest, ResultOfAnAnswer) {
  struct Case {
    const char* name;
    TransportAnswer answer;
    DownloadFailure failure;
    std::uint64_t bytes;
  };
  const Case cases[] = {
      {"a page", {.status = 200, .bytes = 9}, DownloadFailure::kNone, 9},
      {"an empty page", {.status = 204}, DownloadFailure::kNone, 0},
      {"an error page counts for nothing", {.status = 404, .bytes = 9},
       DownloadFailure::kHttpStatus, 0},
      {"no answer at all", {.status = 0}, DownloadFailure::kOther, 0},
      {"the transfer's own failure first", {.failure = DownloadFailure::kBodyCutShort,
                                            .status = 503, .bytes = 4},
       DownloadFailure::kBodyCutShort, 4},
  };
  for (const Case& c : cases) {
    const DownloadResult result = ResultOfAnswer(c.answer);
    EXPECT_EQ(result.failure, c.failure) << c.name;
    EXPECT_EQ(result.bytes, c.bytes) << c.name;
    EXPECT_EQ(result.status, c.answer.status) << c.name;
  }
}

class ClientPolicyTest : public ::testing::Test {
 protected:
  static constexpr const char* kUrl = "https://books.example/item/1";
  static constexpr const char* kPath = "/work/Temp.html";

  DownloadResult Download(DownloadWaiting waiting = {}, milliseconds limit = milliseconds(5000)) {
    std::unique_ptr<Downloader> client = platform_.OpenDownloader(settings_, std::move(waiting));
    return client->Download(kUrl, *platform_.OpenPageFile(kPath), limit);
  }

  FakePlatform platform_;
  DownloadSettings settings_;
};

// Whatever an earlier download left must never pass for this answer.
TEST_F(ClientPolicyTest, EveryFailureLeavesNoPage) {
  struct Case {
    const char* name;
    FakePlatform::StoreAnswer answer;
  };
  const Case cases[] = {
      {"refused", {.fails = true, .failure = DownloadFailure::kRefused}},
      {"404", {.fails = true, .failure = DownloadFailure::kHttpStatus, .status = 404}},
      {"cut short", {.fails = true, .failure = DownloadFailure::kBodyCutShort, .status = 200}},
  };
  for (const Case& c : cases) {
    platform_.files[kPath] = "an earlier page";
    platform_.store[kUrl] = c.answer;
    EXPECT_FALSE(Download().ok()) << c.name;
    EXPECT_EQ(platform_.files.count(kPath), 0u) << c.name;
  }
  platform_.store[kUrl] = {.body = "the page"};
  EXPECT_TRUE(Download().ok());
  EXPECT_EQ(platform_.files.at(kPath), "the page");
}

TEST_F(ClientPolicyTest, AStopBeforeTheRequestSendsNothing) {
  platform_.store[kUrl] = {.body = "the page"};
  platform_.files[kPath] = "an earlier page";
  CancelToken token;
  token.Cancel();
  const DownloadResult result = Download({.token = &token});
  EXPECT_EQ(result.failure, DownloadFailure::kStopped);
  EXPECT_TRUE(platform_.downloads.empty());
  EXPECT_EQ(platform_.files.count(kPath), 0u);
}

// A stop that the host thread's messages bring cancels the token that the
// download reads.
TEST_F(ClientPolicyTest, AStopAmongTheMessagesWhileTheStoreAnswers) {
  platform_.store[kUrl] = {.body = "the page"};
  CancelToken token;
  const DownloadResult result = Download(
      {.token = &token, .deliver_messages = [&] {
         if (platform_.downloading == kUrl) token.Cancel();
       }});
  EXPECT_EQ(result.failure, DownloadFailure::kStopped);
  EXPECT_EQ(platform_.downloads.size(), 1u);
  EXPECT_EQ(platform_.files.count(kPath), 0u);
}

TEST_F(ClientPolicyTest, TheRequestKeepsToItsTime) {
  platform_.store[kUrl] = {.body = "the page"};
  settings_.timeout = std::chrono::seconds(60);
  for (milliseconds limit : {milliseconds(5000), milliseconds(0), milliseconds(90000)}) {
    Download({}, limit);
  }
  // Never less than a millisecond, never more than the settings' time-out.
  EXPECT_EQ(platform_.time_limits,
            (std::vector<milliseconds>{milliseconds(5000), milliseconds(1), milliseconds(60000)}));
}

TEST_F(ClientPolicyTest, APageThatCannotBeKept) {
  platform_.store[kUrl] = {.body = "the page"};
  platform_.unwritable_files[kPath] = true;
  EXPECT_EQ(Download().failure, DownloadFailure::kOther);
  EXPECT_TRUE(platform_.downloads.empty());  // nothing to keep it in: nothing asked
}

}  // namespace
}  // namespace orvel
