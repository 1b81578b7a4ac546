// Encrypted entries through the loaded 7z.dll: ZipCrypto with the right, a wrong and a refused
// password, and AES, which is not supported.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "module/zip/ZipTestSupport.h"
#include "support/PropertyReader.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::CallbackEvent;
using testsupport::RecordingExtractCallback;
using ziptest::ExtractItems;
using ziptest::OpenArchive;

class ZipCryptoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "in");
    text_ = testsupport::MakeTestData(100000, 4);
    testsupport::WriteFileBytes(dir_ / "in" / "deflated.txt", text_);
    testsupport::WriteFileBytes(dir_ / "in" / "stored.txt", text_);
    testsupport::WriteFileText(dir_ / "in" / "plain.txt", "not encrypted");
    // Stored and deflated encrypted entries, one plain entry between them, and one entry
    // streamed from a pipe: it has a data descriptor, so its check byte comes from the time.
    std::string in = testsupport::ShellQuote((dir_ / "in").string());
    std::string zip = testsupport::ShellQuote((dir_ / "e.zip").string());
    ASSERT_EQ(testsupport::RunCommand(
                  "cd " + in + " && zip -q -e -P s3cret " + zip + " deflated.txt && zip -q " + zip +
                  " plain.txt && zip -q -0 -e -P s3cret " + zip +
                  " stored.txt && zip -q -e -P s3cret - - < deflated.txt | cat > " +
                  testsupport::ShellQuote((dir_ / "piped.zip").string())),
              0);
    bytes_ = testsupport::ReadFileBytes(dir_ / "e.zip");
    piped_ = testsupport::ReadFileBytes(dir_ / "piped.zip");
  }

  testsupport::TempDir dir_;
  moduletest::LoadedModule module_;
  std::vector<uint8_t> text_;
  std::vector<uint8_t> bytes_;
  std::vector<uint8_t> piped_;
};

TEST_F(ZipCryptoTest, RightPasswordDecryptsEveryEntryAndIsAskedOnce) {
  for (const auto* archive : {&bytes_, &piped_}) {
    auto opened = OpenArchive(module_, *archive);
    ASSERT_EQ(opened.open_result, S_OK);
    auto extraction = ExtractItems(opened.handler.Get(), 0, [](RecordingExtractCallback& callback) {
      callback.password = u"s3cret";
    });
    ASSERT_EQ(extraction.result, S_OK);
    std::vector<int32_t> results = extraction.callback->OperationResults();
    ASSERT_EQ(results.size(), opened.ItemCount());
    EXPECT_TRUE(std::all_of(results.begin(), results.end(), [](int32_t r) { return r == 0; }));
    EXPECT_EQ(extraction.callback->ItemBytes(0), text_);
    EXPECT_EQ(extraction.callback->EventsOf(CallbackEvent::kPassword).size(), 1u);
    EXPECT_TRUE(extraction.callback->AllOnCallerThread());
    if (archive == &bytes_) {
      std::vector<uint8_t> plain = extraction.callback->ItemBytes(1);
      EXPECT_EQ(std::string(plain.begin(), plain.end()), "not encrypted");
      EXPECT_EQ(extraction.callback->ItemBytes(2), text_);
      EXPECT_TRUE(testsupport::ReadProperty(opened.handler.Get(), 0, kpidEncrypted).flag);
      EXPECT_FALSE(testsupport::ReadProperty(opened.handler.Get(), 1, kpidEncrypted).flag);
    }
  }
}

// A wrong password fails the header check (9); one time in 256 a wrong key passes it, and the
// data then fails its CRC or its decoding instead. Never a success.
TEST_F(ZipCryptoTest, WrongPasswordsFailEveryEncryptedEntry) {
  auto opened = OpenArchive(module_, bytes_);
  ASSERT_EQ(opened.open_result, S_OK);
  int wrong_password_results = 0;
  for (const char16_t* guess : {u"secret", u"S3CRET", u"s3cret ", u"x"}) {
    auto extraction =
        ExtractItems(opened.handler.Get(), 0,
                     [&](RecordingExtractCallback& callback) { callback.password = guess; });
    ASSERT_EQ(extraction.result, S_OK);
    std::vector<int32_t> results = extraction.callback->OperationResults();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[1], kOpResultOk);
    for (int32_t result : {results[0], results[2]}) {
      EXPECT_TRUE(result == kOpResultWrongPassword || result == kOpResultCrcError ||
                  result == kOpResultDataError)
          << result;
      wrong_password_results += result == kOpResultWrongPassword;
    }
  }
  EXPECT_GT(wrong_password_results, 0);
}

// A refused password (E_ABORT from the callback, or no password interface at all) stops Extract
// with that result before the entry's result is reported.
TEST_F(ZipCryptoTest, RefusedPasswordStopsExtract) {
  auto opened = OpenArchive(module_, bytes_);
  ASSERT_EQ(opened.open_result, S_OK);
  for (bool has_interface : {true, false}) {
    auto extraction = ExtractItems(
        opened.handler.Get(), 0,
        [&](RecordingExtractCallback& callback) { callback.password_interface = has_interface; });
    EXPECT_EQ(extraction.result, E_ABORT);
    EXPECT_EQ(extraction.callback->EventsOf(CallbackEvent::kPassword).size(),
              has_interface ? 1u : 0u);
    EXPECT_TRUE(extraction.callback->OperationResults().empty());
    EXPECT_EQ(extraction.callback->EventsOf(CallbackEvent::kGetStream).size(), 1u);
  }
  // The plain entry alone needs no password.
  auto extraction = ExtractItems(opened.handler.Get(), 0, nullptr, {1});
  EXPECT_EQ(extraction.result, S_OK);
  EXPECT_EQ(extraction.callback->OperationResults(), std::vector<int32_t>{0});
}

// AES (method 99) is reported as unsupported without asking for a password.
TEST_F(ZipCryptoTest, AesEntriesAreUnsupported) {
  ziptest::WriteInputTree(dir_ / "tree");
  auto bytes = ziptest::PythonArchive("aes", dir_ / "aes.zip", dir_ / "in");
  auto opened = OpenArchive(module_, bytes);
  ASSERT_EQ(opened.open_result, S_OK);
  auto extraction = ExtractItems(opened.handler.Get(), 0, [](RecordingExtractCallback& callback) {
    callback.password = u"s3cret";
  });
  ASSERT_EQ(extraction.result, S_OK);
  std::vector<int32_t> results = extraction.callback->OperationResults();
  ASSERT_FALSE(results.empty());
  for (int32_t result : results)
    EXPECT_EQ(result, kOpResultUnsupportedMethod);
  EXPECT_TRUE(extraction.callback->EventsOf(CallbackEvent::kPassword).empty());
}

}  // namespace
