// Throughput of FileInputStream and FileOutputStream against plain read and write in 4 MiB
// requests, on one file, in the same run.
//
// Usage: orv_streams_bench [folder=/tmp] [megabytes=1024] [rounds=9]
// Prints the median and the best MB/s (10^6 bytes per second) of each way and the ratio
// streams / plain of each.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/ComPtr.h"
#include "streams/FileHandle.h"
#include "streams/FileInputStream.h"
#include "streams/FileOutputStream.h"

namespace {

constexpr uint32_t kRequest = FileHandle::kChunkLimit;

std::u16string Wide(const std::string& text) {
  return std::u16string(text.begin(), text.end());
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "orv_streams_bench: %s failed\n", what);
  std::exit(1);
}

void StreamWrite(const std::string& path, const std::vector<uint8_t>& buffer, uint64_t total) {
  ComPtr<FileOutputStream> stream(new FileOutputStream);
  if (!stream->File().CreateForWriting(Wide(path).c_str(), CREATE_ALWAYS))
    Fail("create");
  for (uint64_t done = 0; done < total; done += kRequest) {
    UInt32 processed = 0;
    if (stream->Write(buffer.data(), kRequest, &processed) != S_OK || processed != kRequest) {
      Fail("stream write");
    }
  }
  if (stream->CloseOutput() != S_OK)
    Fail("close");
}

void PlainWrite(const std::string& path, const std::vector<uint8_t>& buffer, uint64_t total) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0)
    Fail("open");
  for (uint64_t done = 0; done < total; done += kRequest) {
    if (::write(fd, buffer.data(), kRequest) != static_cast<ssize_t>(kRequest))
      Fail("write");
  }
  if (::close(fd) != 0)
    Fail("close");
}

void StreamRead(const std::string& path, std::vector<uint8_t>& buffer, uint64_t total) {
  ComPtr<FileInputStream> stream(new FileInputStream);
  if (!stream->File().OpenForReading(Wide(path).c_str()))
    Fail("open for reading");
  uint64_t done = 0;
  for (;;) {
    UInt32 processed = 0;
    if (stream->Read(buffer.data(), kRequest, &processed) != S_OK)
      Fail("stream read");
    if (processed == 0)
      break;
    done += processed;
  }
  if (done != total)
    Fail("stream read length");
}

void PlainRead(const std::string& path, std::vector<uint8_t>& buffer, uint64_t total) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    Fail("open");
  uint64_t done = 0;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), kRequest);
    if (got < 0)
      Fail("read");
    if (got == 0)
      break;
    done += static_cast<uint64_t>(got);
  }
  ::close(fd);
  if (done != total)
    Fail("read length");
}

// Writes the file's dirty pages back outside the timed part, so that the next timed write does
// not wait for the write-back of the previous one. The pages stay cached for the reads. Each
// write starts on a fresh file (removed untimed), so that neither way pays for dropping the
// other's cached pages.
void FlushToDisk(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0)
    Fail("fsync");
  ::close(fd);
}

double SecondsOf(const std::function<void()>& body) {
  const auto start = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "/tmp";
  const uint64_t megabytes = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 9;
  // Whole requests only, so that both ways move exactly the same bytes.
  const uint64_t total = (megabytes << 20) / kRequest * kRequest;
  if (total == 0 || rounds <= 0)
    Fail("arguments");
  const std::string path =
      (std::filesystem::path(folder) / ("orv_streams_bench." + std::to_string(::getpid())))
          .string();

  std::vector<uint8_t> buffer(kRequest);
  for (size_t i = 0; i < buffer.size(); ++i)
    buffer[i] = static_cast<uint8_t>(i * 2654435761u >> 24);

  std::vector<double> stream_write, plain_write, stream_read, plain_read;
  for (int round = 0; round < rounds; ++round) {
    // Alternate which way goes first, so that neither always meets a warmer cache.
    const bool streams_first = round % 2 == 0;
    for (int turn = 0; turn < 2; ++turn) {
      if ((turn == 0) == streams_first) {
        std::filesystem::remove(path);
        stream_write.push_back(SecondsOf([&] { StreamWrite(path, buffer, total); }));
        FlushToDisk(path);
        stream_read.push_back(SecondsOf([&] { StreamRead(path, buffer, total); }));
      } else {
        std::filesystem::remove(path);
        plain_write.push_back(SecondsOf([&] { PlainWrite(path, buffer, total); }));
        FlushToDisk(path);
        plain_read.push_back(SecondsOf([&] { PlainRead(path, buffer, total); }));
      }
    }
  }
  std::filesystem::remove(path);

  const double mb = static_cast<double>(total) / 1e6;
  auto report = [&](const char* what, const std::vector<double>& streams,
                    const std::vector<double>& plain) {
    const double streams_median = mb / Median(streams);
    const double plain_median = mb / Median(plain);
    const double streams_best = mb / *std::min_element(streams.begin(), streams.end());
    const double plain_best = mb / *std::min_element(plain.begin(), plain.end());
    std::printf(
        "%-5s median: streams %8.1f MB/s  plain %8.1f MB/s  ratio %.3fx   "
        "best: streams %8.1f MB/s  plain %8.1f MB/s  ratio %.3fx\n",
        what, streams_median, plain_median, streams_median / plain_median, streams_best, plain_best,
        streams_best / plain_best);
  };
  std::printf("%llu bytes in %u-byte requests, %d rounds, file in %s\n",
              static_cast<unsigned long long>(total), kRequest, rounds, folder.c_str());
  report("write", stream_write, plain_write);
  report("read", stream_read, plain_read);
  return 0;
}
