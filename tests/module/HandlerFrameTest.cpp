// Tests of the handlers' shared pieces: the bounded stream reader, the extraction loop, the
// password query, the PROPVARIANT setters and the FILETIME conversion.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "handler/ExtractDriver.h"
#include "handler/FileTime.h"
#include "handler/InStreamReader.h"
#include "handler/PropVariant.h"
#include "support/MemoryInStream.h"
#include "support/RecordingExtractCallback.h"
#include "support/TestSupport.h"

namespace {

using orvmodule::InStreamReader;
using testsupport::CallbackEvent;
using testsupport::MemoryInStream;
using testsupport::RecordingExtractCallback;

// The top bit is set, so FAILED() holds for this value. The cast is needed because the literal
// does not fit a signed 32-bit HRESULT.
constexpr HRESULT kReadError = static_cast<HRESULT>(0x80070005);

// Gives a fixed byte pattern that shows misplaced data: because 7 is odd, the values repeat only
// after 256 bytes. Byte 100, for example, is 703 modulo 256, which is 191.
std::vector<uint8_t> Iota(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

TEST(InStreamReaderTest, ReadsEverythingThroughShortReadsAndSmallBuffers) {
  const std::vector<uint8_t> data = Iota(10000);
  for (uint32_t max_read : {0u, 1u, 3u, 4096u}) {
    // The buffer sizes lie on both sides of the 10000 data bytes: two need many refills, the last
    // has room for everything at once.
    for (size_t buffer_size : {size_t{1}, size_t{7}, size_t{65536}}) {
      ComPtr<MemoryInStream> stream(new MemoryInStream(data, max_read));
      InStreamReader reader(stream.Get(), buffer_size);
      // Ten bytes more than the stream holds, so Read has to run into the end and still return
      // S_OK with the smaller count.
      std::vector<uint8_t> out(data.size() + 10);
      size_t got = 0;
      ASSERT_EQ(reader.Read(out.data(), out.size(), &got), S_OK);
      ASSERT_EQ(got, data.size()) << max_read << " " << buffer_size;
      out.resize(got);
      EXPECT_EQ(out, data);
      // Never more than the buffer's room in one request.
      EXPECT_LE(stream->FurthestRequestedEnd(), data.size() + buffer_size);
    }
  }
}

TEST(InStreamReaderTest, NeverRequestsBytesPastTheLimit) {
  ComPtr<MemoryInStream> stream(new MemoryInStream(Iota(5000), 3));
  // The buffer is larger than the 1000 bytes allowed below, so a refill sized by the buffer alone
  // would ask for bytes up to 1124 and fail the check on the furthest request.
  InStreamReader reader(stream.Get(), 1024);
  ASSERT_EQ(reader.SeekTo(100), S_OK);
  // The limit is an absolute stream position, not a count: from position 100 it leaves 1100 - 100
  // = 1000 bytes to read.
  reader.SetLimit(1100);
  std::vector<uint8_t> out(5000);
  size_t got = 0;
  ASSERT_EQ(reader.Read(out.data(), out.size(), &got), S_OK);
  EXPECT_EQ(got, 1000u);
  EXPECT_EQ(out[0], Iota(5000)[100]);
  EXPECT_LE(stream->FurthestRequestedEnd(), 1100u);
  EXPECT_EQ(reader.Position(), 1100u);
}

TEST(InStreamReaderTest, EnsureAndStreamSizeKeepThePosition) {
  ComPtr<MemoryInStream> stream(new MemoryInStream(Iota(300), 2));
  InStreamReader reader(stream.Get(), 64);
  bool enough = false;
  // With at most 2 bytes from each read, Ensure has to repeat its reads until 40 unconsumed bytes
  // are buffered.
  ASSERT_EQ(reader.Ensure(40, &enough), S_OK);
  EXPECT_TRUE(enough);
  EXPECT_GE(reader.Available(), 40u);
  reader.Consume(10);
  UInt64 size = 0;
  // Asking for the size in mid-stream must disturb neither the buffered bytes nor the position:
  // the read below still starts at byte 10 and gets 300 - 10 = 290 bytes.
  ASSERT_EQ(reader.GetStreamSize(&size), S_OK);
  EXPECT_EQ(size, 300u);
  size_t got = 0;
  std::vector<uint8_t> rest(400);
  ASSERT_EQ(reader.Read(rest.data(), rest.size(), &got), S_OK);
  EXPECT_EQ(got, 290u);
  EXPECT_EQ(rest[0], Iota(300)[10]);
  // Too few bytes left is not an error: Ensure returns S_OK and tells of the shortage only through
  // the flag.
  ASSERT_EQ(reader.Ensure(1, &enough), S_OK);
  EXPECT_FALSE(enough);
}

TEST(InStreamReaderTest, PassesReadErrorsOn) {
  ComPtr<MemoryInStream> stream(new MemoryInStream(Iota(1000)));
  stream->FailReadsFrom(0, kReadError);
  InStreamReader reader(stream.Get(), 64);
  std::vector<uint8_t> out(10);
  size_t got = 0;
  EXPECT_EQ(reader.Read(out.data(), out.size(), &got), kReadError);
}

// A decoder that writes `size` bytes of item `index` and reports `result`.
orvmodule::ItemDecoder WritingDecoder(size_t size, Int32 result) {
  // Captured by value, because the decoder is called after this function has returned.
  return [size, result](UInt32 index, orvmodule::ItemWriter& writer, Int32* op_result) {
    // Each byte holds the item's index, so the output shows which item it was decoded for.
    std::vector<uint8_t> bytes(size, static_cast<uint8_t>(index));
    HRESULT hr = writer.Write(bytes.data(), bytes.size());
    // A failed write leaves before the result is set; the extraction then ends with that error and
    // reports no result for the item.
    if (FAILED(hr))
      return hr;
    *op_result = result;
    return S_OK;
  };
}

TEST(RunExtractionTest, CallsEachItemInOrderAndWritesThroughShortWrites) {
  ComPtr<RecordingExtractCallback> callback(new RecordingExtractCallback);
  // At 3 bytes a write, 100 bytes take at least 34 writes, so the writer has to go on after each
  // short one.
  callback->stream_options.max_write = 3;
  // Deliberately not ascending and without item 1: the items must come in the order asked for, not
  // sorted.
  const UInt32 indices[] = {2, 0};
  ASSERT_EQ(orvmodule::RunExtraction(indices, 2, 3, 0, callback.Get(), 0,
                                     WritingDecoder(100, kOpResultCrcError)),
            S_OK);
  const auto streams = callback->EventsOf(CallbackEvent::kGetStream);
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(streams[0].index, 2u);
  EXPECT_EQ(streams[1].index, 0u);
  EXPECT_EQ(callback->ItemBytes(2), std::vector<uint8_t>(100, 2));
  // A bad result for the first item does not stop the loop; the second is still extracted and
  // reported.
  EXPECT_EQ(callback->OperationResults(), (std::vector<int32_t>{3, 3}));
  // GetStream, PrepareOperation, SetOperationResult for each item, after SetTotal.
  std::vector<CallbackEvent::Kind> kinds;
  for (const auto& event : callback->Events())
    kinds.push_back(event.kind);
  EXPECT_EQ(kinds, (std::vector<CallbackEvent::Kind>{
                       CallbackEvent::kSetTotal, CallbackEvent::kGetStream,
                       CallbackEvent::kPrepareOperation, CallbackEvent::kSetOperationResult,
                       CallbackEvent::kGetStream, CallbackEvent::kPrepareOperation,
                       CallbackEvent::kSetOperationResult}));
}

TEST(RunExtractionTest, TestModeAndNullStreamsStillDecode) {
  for (bool test_mode : {true, false}) {
    ComPtr<RecordingExtractCallback> callback(new RecordingExtractCallback);
    callback->null_streams = true;
    int decoded = 0;
    auto decoder = [&decoded](UInt32, orvmodule::ItemWriter& writer, Int32* op_result) {
      ++decoded;
      // With no output stream the writer drops the bytes in both modes, yet the decoder still
      // runs, so damage can be found without writing anything.
      EXPECT_TRUE(writer.Discarding());
      *op_result = kOpResultOk;
      return writer.Write("abc", 3);
    };
    // A null index list with a count of UINT32_MAX asks for all items, here the two given by the
    // next argument.
    ASSERT_EQ(orvmodule::RunExtraction(nullptr, UINT32_MAX, 2, test_mode ? 1 : 0, callback.Get(), 0,
                                       decoder),
              S_OK);
    EXPECT_EQ(decoded, 2);
    const auto prepares = callback->EventsOf(CallbackEvent::kPrepareOperation);
    ASSERT_EQ(prepares.size(), 2u);
    EXPECT_EQ(prepares[0].value, test_mode ? kAskTest : kAskExtract);
  }
}

TEST(RunExtractionTest, ACallbackErrorStopsAndIsReturned) {
  // The occurrence counts calls of that kind from 1. When the second GetStream fails, item 0 is
  // already finished, so one result is recorded; a failing SetOperationResult is itself recorded,
  // which also makes one.
  struct Case {
    CallbackEvent::Kind kind;
    int occurrence;
    size_t results_before_stop;
  };
  const Case cases[] = {
      {CallbackEvent::kSetTotal, 1, 0},
      {CallbackEvent::kGetStream, 2, 1},
      {CallbackEvent::kPrepareOperation, 1, 0},
      {CallbackEvent::kSetOperationResult, 1, 1},
  };
  for (const Case& c : cases) {
    ComPtr<RecordingExtractCallback> callback(new RecordingExtractCallback);
    callback->failure = RecordingExtractCallback::Failure{c.kind, c.occurrence, E_ABORT};
    EXPECT_EQ(orvmodule::RunExtraction(nullptr, UINT32_MAX, 3, 0, callback.Get(), 0,
                                       WritingDecoder(10, kOpResultOk)),
              E_ABORT);
    EXPECT_EQ(callback->OperationResults().size(), c.results_before_stop);
  }
}

TEST(RunExtractionTest, AFailingWriteStopsWithItsError) {
  ComPtr<RecordingExtractCallback> callback(new RecordingExtractCallback);
  // The failure falls inside the item's 100 bytes, after part of them has been accepted.
  callback->stream_options.fail_after = 50;
  callback->stream_options.fail_error = E_OUTOFMEMORY;
  EXPECT_EQ(orvmodule::RunExtraction(nullptr, UINT32_MAX, 1, 0, callback.Get(), 0,
                                     WritingDecoder(100, kOpResultOk)),
            E_OUTOFMEMORY);
  EXPECT_TRUE(callback->OperationResults().empty());
}

TEST(RunExtractionTest, AnIndexOutOfRangeIsRefusedBeforeAnyCall) {
  ComPtr<RecordingExtractCallback> callback(new RecordingExtractCallback);
  // Index 0 is valid for the single item and 5 is not, so the whole list has to be checked before
  // SetTotal or any work on item 0.
  const UInt32 indices[] = {0, 5};
  EXPECT_EQ(
      orvmodule::RunExtraction(indices, 2, 1, 0, callback.Get(), 0, WritingDecoder(1, kOpResultOk)),
      E_INVALIDARG);
  EXPECT_TRUE(callback->Events().empty());
}

TEST(RunExtractionTest, AnExceptionFromACallbackPassesThrough) {
  ComPtr<RecordingExtractCallback> callback(new RecordingExtractCallback);
  // The last field makes the callback throw instead of returning a code, so the S_OK here is not
  // what ends the extraction.
  callback->failure =
      RecordingExtractCallback::Failure{CallbackEvent::kPrepareOperation, 1, S_OK, true};
  EXPECT_THROW(orvmodule::RunExtraction(nullptr, UINT32_MAX, 1, 0, callback.Get(), 0,
                                        WritingDecoder(1, kOpResultOk)),
               testsupport::CallbackException);
  // The stream handed out for the item was released on the way out.
  EXPECT_EQ(callback->RefCount(), 1u);
}

TEST(QueryPasswordTest, AnswersRefusalsAndMissingInterface) {
  ComPtr<RecordingExtractCallback> callback(new RecordingExtractCallback);
  std::u16string password;
  callback->password = u"s\u00e9same";
  ASSERT_EQ(orvmodule::QueryPassword(callback.Get(), &password), S_OK);
  EXPECT_EQ(password, u"s\u00e9same");
  callback->password.reset();
  EXPECT_EQ(orvmodule::QueryPassword(callback.Get(), &password), E_ABORT);
  callback->password = u"x";
  // The failure is set for the third password request; the two queries above are the first and
  // second, so adding another before this line would shift it.
  callback->failure = RecordingExtractCallback::Failure{CallbackEvent::kPassword, 3, E_OUTOFMEMORY};
  EXPECT_EQ(orvmodule::QueryPassword(callback.Get(), &password), E_OUTOFMEMORY);
  // A callback without the password interface gives the same E_ABORT as one that refuses to
  // answer.
  callback->password_interface = false;
  EXPECT_EQ(orvmodule::QueryPassword(callback.Get(), &password), E_ABORT);
  EXPECT_EQ(callback->RefCount(), 1u);
}

TEST(PropVariantTest, SettersFillTypeAndValue) {
  // The same variant goes through every setter without being cleared in between, so each must set
  // the type as well as the value.
  PROPVARIANT value;
  orvmodule::SetPropUi4(&value, 0x12345678);
  EXPECT_EQ(value.vt, VT_UI4);
  EXPECT_EQ(value.ulVal, 0x12345678u);
  orvmodule::SetPropUi8(&value, 0x123456789ABCull);
  EXPECT_EQ(value.vt, VT_UI8);
  EXPECT_EQ(value.uhVal.QuadPart, 0x123456789ABCull);
  orvmodule::SetPropBool(&value, true);
  EXPECT_EQ(value.vt, VT_BOOL);
  EXPECT_EQ(value.boolVal, VARIANT_TRUE);
  orvmodule::SetPropBool(&value, false);
  EXPECT_EQ(value.boolVal, VARIANT_FALSE);
  orvmodule::SetPropFileTime(&value, FILETIME{1, 2});
  EXPECT_EQ(value.vt, VT_FILETIME);
  EXPECT_EQ(value.filetime.dwHighDateTime, 2u);
  const std::u16string text = u"a/b\u00fc";
  // Copied unit by unit because WCHAR need not be the same type as char16_t.
  const std::basic_string<WCHAR> wide(text.begin(), text.end());
  ASSERT_EQ(orvmodule::SetPropBstr(&value, wide.c_str()), S_OK);
  EXPECT_EQ(value.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(value.bstrVal, value.bstrVal + SysStringLen(value.bstrVal)), text);
  // The variant owns the BSTR, so it is freed here, before the next setter replaces the type that
  // marks it as a string.
  EXPECT_EQ(VariantClear(reinterpret_cast<VARIANTARG*>(&value)), S_OK);
  orvmodule::SetPropEmpty(&value);
  EXPECT_EQ(value.vt, VT_EMPTY);
}

TEST(FileTimeTest, ConvertsUnixTime) {
  auto ticks = [](FILETIME t) { return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
  EXPECT_EQ(ticks(orvmodule::FileTimeFromUnix(0)), 116444736000000000ull);
  // Ticks are 100 ns long: one second adds 10000000 and 500 ns add 5.
  EXPECT_EQ(ticks(orvmodule::FileTimeFromUnix(1, 500)), 116444736010000005ull);
  // This is the start of FILETIME, 1601-01-01, and gives 0. A second earlier has no unsigned
  // value, so it is held at 0 rather than wrapping to a huge time.
  EXPECT_EQ(ticks(orvmodule::FileTimeFromUnix(-11644473600)), 0u);
  EXPECT_EQ(ticks(orvmodule::FileTimeFromUnix(-11644473601)), 0u);
  EXPECT_EQ(ticks(orvmodule::FileTimeFromUnix(1700000000)),
            116444736000000000ull + 17000000000000000ull);
}

}  // namespace
