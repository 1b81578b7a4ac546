// Tests of FileOutputStream on real files: interfaces, chunked writes, sizing, seeking, closing.
#include "streams/FileOutputStream.h"

#include <cstdint>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "StreamTestUtil.h"
#include "common/ComPtr.h"
#include "common/HResult.h"
#include "support/TestSupport.h"

namespace {

using streamtest::WidePath;
using testsupport::TempDir;

// Drives FileOutputStream over real files in a TempDir. CreateStream makes the file, the tests
// write, resize, seek or close through the stream, and the outcome is then read from the file
// system itself, not from the stream. Position shows where a call left the stream. Refused calls
// are checked for their error code and also for what they leave untouched: the caller's variables,
// the position and the bytes in the file.
constexpr uint32_t kTenMiB = 10u << 20;

// A stream over a new file at `path`, holding the first reference.
ComPtr<FileOutputStream> CreateStream(const std::filesystem::path& path) {
  ComPtr<FileOutputStream> stream(new FileOutputStream);
  // CREATE_ALWAYS empties a file that already exists, so the stream starts at size 0. A failed
  // open is recorded, and the stream is still returned.
  EXPECT_TRUE(stream->File().CreateForWriting(WidePath(path).c_str(), CREATE_ALWAYS));
  return stream;
}

UInt64 Position(IOutStream* stream) {
  UInt64 position = 0;
  EXPECT_EQ(stream->Seek(0, FILE_CURRENT, &position), S_OK);
  return position;
}

TEST(FileOutputStreamTest, QueryInterfaceAnswersOutStreamOnly) {
  ComPtr<FileOutputStream> stream(new FileOutputStream);
  FileOutputStream* object = stream.Get();
  struct Case {
    GUID iid;
    bool answered;
  };
  // kIidSequentialOutStream is refused although the stream can write, so callers have to ask for
  // kIidOutStream.
  const Case cases[] = {{kIidUnknown, true},
                        {kIidOutStream, true},
                        {kIidInStream, false},
                        {kIidSequentialOutStream, false},
                        {kIidStreamGetSize, false},
                        {kIidStreamGetProps2, false},
                        {kIidArchiveExtractCallback, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "iid " << std::hex << c.iid.Data1 << " "
                                    << int{c.iid.Data4[3]} << int{c.iid.Data4[5]});
    const ULONG count_before = object->RefCount();
    // A non-null start value proves that a refusal writes null.
    void* answer = reinterpret_cast<void*>(&stream);
    const HRESULT hr = object->QueryInterface(c.iid, &answer);
    if (c.answered) {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(answer, static_cast<IOutStream*>(object));
      EXPECT_EQ(object->RefCount(), count_before + 1);
      static_cast<IUnknown*>(answer)->Release();
    } else {
      EXPECT_EQ(hr, E_NOINTERFACE);
      EXPECT_EQ(answer, nullptr);
      EXPECT_EQ(object->RefCount(), count_before);
    }
  }
}

TEST(FileOutputStreamTest, WriteLargerThanAChunkWritesEverything) {
  TempDir dir;
  const auto data = testsupport::MakeTestData(kTenMiB, 5, /*compressible=*/false);
  auto stream = CreateStream(dir / "out");
  UInt32 processed = 0;
  // Unlike Read of the input stream, which stops after 4 MiB, one Write call has to take the whole
  // 10 MiB.
  ASSERT_EQ(stream->Write(data.data(), kTenMiB, &processed), S_OK);
  EXPECT_EQ(processed, 10485760u);
  ASSERT_EQ(stream->Write(data.data(), 3, nullptr), S_OK);
  // The second write follows on from the first even without a count pointer: 10485760 + 3 =
  // 10485763.
  EXPECT_EQ(Position(stream.Get()), kTenMiB + 3u);
  ASSERT_EQ(stream->CloseOutput(), S_OK);
  auto expected = data;
  expected.insert(expected.end(), data.begin(), data.begin() + 3);
  EXPECT_EQ(testsupport::ReadFileBytes(dir / "out"), expected);
}

TEST(FileOutputStreamTest, WriteToAReadOnlyHandleFails) {
  TempDir dir;
  testsupport::WriteFileText(dir / "in", "keep");
  ComPtr<FileOutputStream> stream(new FileOutputStream);
  // Gives the stream a file that is open but cannot be written, so the system refuses the write,
  // not a missing file.
  ASSERT_TRUE(stream->File().OpenForReading(WidePath(dir / "in").c_str()));
  UInt32 processed = 55;
  const HRESULT hr = stream->Write("data", 4, &processed);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(hr, HResultFromErrorCode(GetLastError()));
  EXPECT_EQ(processed, 0u);
  // SetSize answers every failure tested here with plain E_FAIL, while Write passes on the
  // system's error code.
  EXPECT_EQ(stream->SetSize(1), E_FAIL);
  EXPECT_EQ(testsupport::ReadFileBytes(dir / "in").size(), 4u);
}

TEST(FileOutputStreamTest, SetSizeKeepsThePosition) {
  TempDir dir;
  auto stream = CreateStream(dir / "out");
  const auto data = testsupport::MakeTestData(100, 7);
  ASSERT_EQ(stream->Write(data.data(), 100, nullptr), S_OK);
  ASSERT_EQ(stream->Seek(80, FILE_BEGIN, nullptr), S_OK);
  struct Case {
    UInt64 size;
  };
  // The sizes lie below, above and at position 80, which must not move in any case. 30 has to come
  // last, because the write after the loop needs a file that ends before the position.
  for (const Case& c : {Case{50}, Case{200}, Case{80}, Case{30}}) {
    SCOPED_TRACE(c.size);
    ASSERT_EQ(stream->SetSize(c.size), S_OK);
    EXPECT_EQ(std::filesystem::file_size(dir / "out"), c.size);
    EXPECT_EQ(Position(stream.Get()), 80u);
  }
  // A write past the new end leaves a gap of zeros.
  ASSERT_EQ(stream->Write("xy", 2, nullptr), S_OK);
  ASSERT_EQ(stream->CloseOutput(), S_OK);
  // The file ends as 30 original bytes, zeros from 30 to 79, then "xy" at 80 and 81: 82 bytes in
  // all. The data once stored from 30 on must not come back after the cuts.
  auto expected = std::vector<uint8_t>(data.begin(), data.begin() + 30);
  expected.resize(80, 0);
  expected.push_back('x');
  expected.push_back('y');
  EXPECT_EQ(testsupport::ReadFileBytes(dir / "out"), expected);
}

TEST(FileOutputStreamTest, SetSizeWithoutAFileIsEFail) {
  ComPtr<FileOutputStream> stream(new FileOutputStream);
  EXPECT_EQ(stream->SetSize(0), E_FAIL);
}

TEST(FileOutputStreamTest, SeekFollowsTheSameRules) {
  TempDir dir;
  auto stream = CreateStream(dir / "out");
  ASSERT_EQ(stream->Write("0123456789", 10, nullptr), S_OK);
  UInt64 position = 99;
  ASSERT_EQ(stream->Seek(0, FILE_END, &position), S_OK);
  EXPECT_EQ(position, 10u);
  ASSERT_EQ(stream->Seek(-4, FILE_CURRENT, &position), S_OK);
  EXPECT_EQ(position, 6u);
  position = 99;
  EXPECT_EQ(stream->Seek(0, 3, &position), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(position, 99u);
  EXPECT_EQ(Position(stream.Get()), 6u);
  // A target before the start fails and, like a bad origin, leaves the caller's variable alone.
  EXPECT_TRUE(FAILED(stream->Seek(-1, FILE_BEGIN, &position)));
  EXPECT_EQ(position, 99u);
}

TEST(FileOutputStreamTest, CloseOutputTwiceSucceeds) {
  TempDir dir;
  const size_t open_before = streamtest::OpenDescriptorCount();
  auto stream = CreateStream(dir / "out");
  ASSERT_EQ(stream->Write("abc", 3, nullptr), S_OK);
  EXPECT_EQ(stream->CloseOutput(), S_OK);
  EXPECT_FALSE(testsupport::IsFileOpen(dir / "out"));
  EXPECT_EQ(streamtest::OpenDescriptorCount(), open_before);
  // Closing again with no file open is a success, so callers need not track whether they have
  // closed the stream.
  EXPECT_EQ(stream->CloseOutput(), S_OK);
  EXPECT_FALSE(stream->File().IsOpen());
  EXPECT_EQ(testsupport::ReadFileBytes(dir / "out").size(), 3u);
}

TEST(FileOutputStreamTest, DatedFileKeepsItsTimeAfterClose) {
  TempDir dir;
  auto stream = CreateStream(dir / "out");
  ASSERT_EQ(stream->Write("abc", 3, nullptr), S_OK);
  // 2020-02-29 12:00:00 UTC.
  const uint64_t when = 132274080000000000ull;
  // Set after the write, since writing would update the time again. CloseOutput must then leave
  // the chosen time as it is.
  ASSERT_TRUE(stream->File().SetLastWriteTime(streamtest::FileTimeFromUnits(when)));
  ASSERT_EQ(stream->CloseOutput(), S_OK);
  EXPECT_EQ(streamtest::ViewOf(dir / "out").write_time, when);
}

TEST(FileOutputStreamTest, LastReleaseClosesAnOpenFile) {
  TempDir dir;
  const size_t open_before = streamtest::OpenDescriptorCount();
  {
    // No CloseOutput here: dropping the last reference at the end of this block has to close the
    // file and keep the four bytes.
    auto stream = CreateStream(dir / "out");
    ASSERT_EQ(stream->Write("abcd", 4, nullptr), S_OK);
    EXPECT_TRUE(testsupport::IsFileOpen(dir / "out"));
  }
  EXPECT_FALSE(testsupport::IsFileOpen(dir / "out"));
  EXPECT_EQ(streamtest::OpenDescriptorCount(), open_before);
  EXPECT_EQ(testsupport::ReadFileBytes(dir / "out").size(), 4u);
}

}  // namespace
