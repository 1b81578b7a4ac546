// Benchmark: UncompressUsing7ZToBuffer against the archive module alone decoding the same
// archive to a stream that discards the data, on about 200 MB of output from xz and gzip, with
// the peak memory of each.
//
// Usage: orv_memory_bench [WORK_FOLDER [OUTPUT_MB [REPETITIONS]]]
// The archives are made once in WORK_FOLDER (default /tmp/orv-memory-bench) with xz and pigz.
// "store s" is the cost of only storing the output in a growing malloc block (no decoding): the
// floor of what collecting the data in memory adds to the module's own time.
// Each measurement runs in a child process of its own, so that its peak resident size
// (getrusage ru_maxrss) is its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Orv7ZipIntf.h"
#include "binding/ArchiveSession.h"
#include "common/ComPtr.h"
#include "interfaces/ArchiveInterfaces.h"
#include "streams/MemoryInputStream.h"
#include "support/RecordingExtractCallback.h"

namespace {

// Deterministic, compressible data: words, numbers and some binary runs.
std::vector<char> MakeData(size_t size) {
  static const char* const kWords[] = {"archive ", "stream ", "handler ", "callback ", "block ",
                                       "decode ",  "memory ", "the ",     "of ",       "and "};
  std::vector<char> data;
  data.reserve(size + 64);
  uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  while (data.size() < size) {
    const uint64_t r = next();
    if (r % 16 == 0) {
      for (int i = 0; i < 8; ++i)
        data.push_back(static_cast<char>(next()));
    } else if (r % 4 == 0) {
      const std::string number = std::to_string(r % 100000) + "\n";
      data.insert(data.end(), number.begin(), number.end());
    } else {
      const char* word = kWords[(r >> 8) % 10];
      data.insert(data.end(), word, word + std::strlen(word));
    }
  }
  data.resize(size);
  return data;
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

struct Measurement {
  double seconds = 0;
  uint64_t output_bytes = 0;
  uint64_t input_bytes = 0;
  uint64_t largest_write = 0;
  long max_rss_kib = 0;
  int ok = 0;
};

// Loads the module, opens the archive and extracts it to discarding streams.
Measurement RunModuleAlone(const std::vector<uint8_t>& archive, const GUID& class_id) {
  Measurement m;
  const auto start = std::chrono::steady_clock::now();
  {
    ArchiveSession session;
    ComPtr<MemoryInputStream> input(new MemoryInputStream());
    input->SetBytes(archive.data(), static_cast<uint32_t>(archive.size()));
    // Its streams only count what they are given.
    ComPtr<testsupport::RecordingExtractCallback> callback(
        new testsupport::RecordingExtractCallback);
    callback->stream_options.discard = true;
    callback->password_interface = false;
    if (session.Open(class_id, input.Get()) == SessionFailure::kNone &&
        session.Handler()->Extract(nullptr, 0xFFFFFFFF, 0, callback.Get()) == S_OK &&
        callback->Failures() == 0) {
      m.ok = 1;
    }
    m.output_bytes = callback->Total();
    m.largest_write = callback->LargestWrite();
  }
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return m;
}

Measurement RunLibrary(const std::vector<uint8_t>& archive, int type) {
  Measurement m;
  void* out = nullptr;
  unsigned int out_size = 0;
  const auto start = std::chrono::steady_clock::now();
  const int result = Orv7ZiplibIntf::UncompressUsing7ZToBuffer(
      const_cast<uint8_t*>(archive.data()), static_cast<unsigned int>(archive.size()),
      static_cast<Orv7ZiplibIntf::CompressionType>(type), out, out_size);
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.ok = result == 0 && out != nullptr;
  m.output_bytes = out_size;
  std::free(out);
  return m;
}

// The cost of only storing the output: `output_bytes` copied in pieces of `piece` bytes into a
// block that grows as the library's does (realloc), from a buffer that stays in cache.
Measurement RunStoreOnly(uint64_t output_bytes, uint32_t piece) {
  Measurement m;
  std::vector<uint8_t> source(piece, 0x5A);
  const auto start = std::chrono::steady_clock::now();
  uint8_t* block = nullptr;
  uint64_t capacity = 0;
  for (uint64_t written = 0; written < output_bytes; written += piece) {
    if (written + piece > capacity) {  // the library's growth rule
      capacity = block == nullptr ? 50ull * piece : capacity + 10ull * piece;
      block = static_cast<uint8_t*>(std::realloc(block, capacity));
    }
    std::memcpy(block + written, source.data(), piece);
  }
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.ok = block != nullptr;
  m.output_bytes = output_bytes;
  std::free(block);
  return m;
}

enum class Mode { kModuleAlone, kLibrary, kStoreOnly };

// Runs one measurement in a child process and returns what it measured.
Measurement InChild(const std::filesystem::path& archive_path, int type, Mode mode,
                    uint64_t output_bytes = 0, uint32_t piece = 0) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0)
    return {};
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    const std::vector<uint8_t> archive = ReadFile(archive_path);
    const GUID& class_id = type == 1 ? kClsidXzHandler : kClsidGzipHandler;
    Measurement m = mode == Mode::kLibrary       ? RunLibrary(archive, type)
                    : mode == Mode::kModuleAlone ? RunModuleAlone(archive, class_id)
                                                 : RunStoreOnly(output_bytes, piece);
    m.input_bytes = archive.size();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    m.max_rss_kib = usage.ru_maxrss;
    if (write(pipe_fds[1], &m, sizeof(m)) != static_cast<ssize_t>(sizeof(m)))
      _exit(1);
    _exit(0);
  }
  close(pipe_fds[1]);
  Measurement m;
  if (read(pipe_fds[0], &m, sizeof(m)) != static_cast<ssize_t>(sizeof(m)))
    m = {};
  close(pipe_fds[0]);
  waitpid(child, nullptr, 0);
  return m;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path work = argc > 1 ? argv[1] : "/tmp/orv-memory-bench";
  const size_t output_mb = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 200;
  const int repetitions = argc > 3 ? std::atoi(argv[3]) : 5;
  std::filesystem::create_directories(work);
  const std::string stem = "data-" + std::to_string(output_mb) + "mb";
  const std::filesystem::path raw = work / stem;
  struct Format {
    int type;
    const char* name;
    const char* extension;
    const char* compress;
  };
  const Format formats[] = {{1, "xz", ".xz", "xz -T8 -6 -c"},
                            {3, "gzip", ".gz", "pigz -p 8 -6 -c"}};
  for (const Format& format : formats) {
    const std::filesystem::path archive = work / (stem + format.extension);
    if (std::filesystem::exists(archive))
      continue;
    if (!std::filesystem::exists(raw)) {
      const std::vector<char> data = MakeData(output_mb * 1000 * 1000);
      std::ofstream(raw, std::ios::binary)
          .write(data.data(), static_cast<std::streamsize>(data.size()));
    }
    const std::string command =
        std::string(format.compress) + " < '" + raw.string() + "' > '" + archive.string() + "'";
    std::fprintf(stderr, "making %s\n", archive.c_str());
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "failed: %s\n", command.c_str());
      return 1;
    }
  }

  std::printf("%-5s %9s %9s %9s %9s %9s %7s %10s %11s %8s\n", "fmt", "input MB", "output MB",
              "module s", "library s", "store s", "ratio", "module MiB", "library MiB",
              "max write");
  bool all_ok = true;
  for (const Format& format : formats) {
    const std::filesystem::path archive = work / (stem + format.extension);
    std::vector<double> module_times, library_times, store_times;
    Measurement module_m, library_m, store_m;
    for (int i = 0; i < repetitions; ++i) {
      // Alternated, so that drifts of the machine affect all alike.
      module_m = InChild(archive, format.type, Mode::kModuleAlone);
      library_m = InChild(archive, format.type, Mode::kLibrary);
      store_m = InChild(archive, format.type, Mode::kStoreOnly, module_m.output_bytes,
                        static_cast<uint32_t>(module_m.largest_write));
      all_ok = all_ok && module_m.ok && library_m.ok && store_m.ok &&
               module_m.output_bytes == library_m.output_bytes;
      module_times.push_back(module_m.seconds);
      library_times.push_back(library_m.seconds);
      store_times.push_back(store_m.seconds);
    }
    const double module_s = Median(module_times);
    const double library_s = Median(library_times);
    std::printf("%-5s %9.1f %9.1f %9.3f %9.3f %9.3f %6.2fx %10.1f %11.1f %8llu\n", format.name,
                library_m.input_bytes / 1e6, library_m.output_bytes / 1e6, module_s, library_s,
                Median(store_times), module_s / library_s, module_m.max_rss_kib / 1024.0,
                library_m.max_rss_kib / 1024.0,
                static_cast<unsigned long long>(module_m.largest_write));
    // The bound on the library's peak: the input, the output, the growth slack of the block
    // (at most 10 times the largest write beyond what was written) and the module's own working
    // set (its peak alone, less the input it also holds).
    const double input_mib = library_m.input_bytes / 1048576.0;
    const double output_mib = library_m.output_bytes / 1048576.0;
    const double slack_mib = 10.0 * module_m.largest_write / 1048576.0;
    const double module_set_mib = module_m.max_rss_kib / 1024.0 - input_mib;
    std::printf(
        "      library peak %.1f MiB; bound: input %.1f + output %.1f + slack %.1f + module "
        "working set %.1f = %.1f MiB\n",
        library_m.max_rss_kib / 1024.0, input_mib, output_mib, slack_mib, module_set_mib,
        input_mib + output_mib + slack_mib + module_set_mib);
  }
  if (!all_ok) {
    std::fprintf(stderr, "a run failed or the outputs differ\n");
    return 1;
  }
  return 0;
}
