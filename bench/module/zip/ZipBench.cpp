// Zip extraction speed of 7z.dll against Info-ZIP's unzip, on one archive made by zip -r (deflate
// level 6) of several thousand files of mixed text and binary.
//
// Usage: orv_module_zip_bench [megabytes=200] [files=4000] [rounds=3] [data folder]
// The module is loaded by its bare name "7z.dll", opened over the archive in memory and extracts
// every item (CRC checked) into discarding streams; beside it, the zip handler linked in with
// the decode-ahead off (every entry streamed on the caller's thread). unzip runs as `unzip -tq`
// (decode and CRC, nothing written) and as `unzip -p > /dev/null` (decode to a pipe), on the
// archive file, which the first round leaves in the page cache. Prints MB/s (10^6 bytes of output
// per second, best of the rounds) and the ratio to unzip, with the target of 2x. Exits 1 when the
// module's output is wrong or incomplete, not when the target is missed.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/ComPtr.h"
#include "interfaces/ArchiveInterfaces.h"
#include "module/BenchData.h"
#include "module/BenchRun.h"
#include "zip/ZipHandler.h"

namespace {

namespace fs = std::filesystem;

constexpr double kTargetRatio = 2.0;

class Module {
 public:
  // Open + Extract of every item; the bytes written, or 0 when anything failed.
  // `streamed`: the zip handler linked in, every entry on the caller's thread (no decode-ahead).
  uint64_t ExtractAll(const std::vector<uint8_t>& archive, uint64_t min_items,
                      bool streamed = false) const {
    orvmodule::EngineOptions options = orvmodule::DefaultEngineOptions();
    options.zip_decode_ahead = false;
    const ComPtr<testsupport::RecordingExtractCallback> callback =
        streamed ? modulebench::BenchModule::ExtractAllWith(
                       orvmodule::zip::CreateZipHandler(options), archive)
                 : module_.ExtractAll(kClsidZipHandler, archive);
    if (!callback || callback->Failures() != 0 || callback->OperationResults().size() < min_items)
      return 0;
    return callback->Total();
  }

 private:
  modulebench::BenchModule module_;
};

// Best seconds of `rounds` runs of `run`, which returns false on a failure.
double BestSeconds(const std::function<bool()>& run, int rounds, const char* name) {
  double best = 1e300;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (!run()) {
      std::fprintf(stderr, "%s failed\n", name);
      std::exit(1);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    best = std::min(best, elapsed.count());
  }
  return best;
}

// Joins pieces of text (appending avoids a false -Wrestrict of GCC 12 on operator+ chains).
std::string Join(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces)
    text.append(piece);
  return text;
}

std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Writes `files` files (sizes skewed: many small, a few large; total `total` bytes) in nested
// folders under `tree` and zips them into `archive`, unless the archive is already there.
void MakeArchive(const fs::path& tree, const fs::path& archive, size_t total, size_t files) {
  if (fs::exists(archive))
    return;
  std::fprintf(stderr, "making %s\n", archive.c_str());
  const std::vector<uint8_t> data = modulebench::MakeMixedData(total);
  std::mt19937_64 rng(7);
  std::vector<double> weights(files);
  double sum = 0;
  for (double& w : weights) {
    w = std::exp(std::uniform_real_distribution<double>(0, 8)(rng));  // 1 to ~3000
    sum += w;
  }
  fs::remove_all(tree);
  size_t offset = 0;
  for (size_t i = 0; i < files; ++i) {
    size_t size = i + 1 == files ? data.size() - offset
                                 : std::min(data.size() - offset,
                                            static_cast<size_t>(weights[i] / sum * total));
    fs::path path = tree / Join({"d", std::to_string(i % 37)}) /
                    Join({"s", std::to_string(i % 5)}) / Join({"f", std::to_string(i), ".dat"});
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data() + offset),
              static_cast<std::streamsize>(size));
    offset += size;
  }
  const std::string partial = Join({archive.string(), ".part"});
  const std::string command =
      Join({"cd '", tree.string(), "' && rm -f '", partial, "' && zip -q -r -6 '", partial, "' ."});
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
  fs::rename(partial, archive);
  fs::remove_all(tree);
}

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
  const size_t files = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 4000;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
  const fs::path folder = argc > 4 ? fs::path(argv[4]) : fs::path(ORV_BENCH_DATA_DIR);
  const size_t total = megabytes * 1000 * 1000;

  const fs::path archive =
      folder / Join({"zip-", std::to_string(megabytes), "mb-", std::to_string(files), ".zip"});
  fs::create_directories(folder);
  MakeArchive(folder / "zip-tree", archive, total, files);
  const std::vector<uint8_t> bytes = ReadAll(archive);

  Module module;
  uint64_t produced = 0;
  const double module_seconds = BestSeconds(
      [&] {
        produced = module.ExtractAll(bytes, files);
        return produced == total;
      },
      rounds, "7z.dll zip extraction");
  const double streamed_seconds =
      BestSeconds([&] { return module.ExtractAll(bytes, files, /*streamed=*/true) == total; },
                  rounds, "streamed zip extraction");
  const std::string test_command = Join({"unzip -tq '", archive.string(), "' > /dev/null"});
  const std::string pipe_command = Join({"unzip -p '", archive.string(), "' > /dev/null"});
  const double test_seconds =
      BestSeconds([&] { return std::system(test_command.c_str()) == 0; }, rounds, "unzip -tq");
  const double pipe_seconds =
      BestSeconds([&] { return std::system(pipe_command.c_str()) == 0; }, rounds, "unzip -p");

  const double mb = static_cast<double>(total) / 1e6;
  std::printf("zip archive: %zu files, %.0f MB of data, %.1f MB deflated (zip -6)\n", files, mb,
              static_cast<double>(bytes.size()) / 1e6);
  std::printf("%-34s %8.0f MB/s  %.3f s\n", "7z.dll Open + Extract (memory)", mb / module_seconds,
              module_seconds);
  std::printf("%-34s %8.0f MB/s  %.3f s\n", "streamed, no decode-ahead", mb / streamed_seconds,
              streamed_seconds);
  std::printf("%-34s %8.0f MB/s  %.3f s\n", "unzip -tq", mb / test_seconds, test_seconds);
  std::printf("%-34s %8.0f MB/s  %.3f s\n", "unzip -p > /dev/null", mb / pipe_seconds,
              pipe_seconds);
  std::printf("ratio vs unzip -tq: %.2fx, vs unzip -p: %.2fx (target %.1fx)\n",
              test_seconds / module_seconds, pipe_seconds / module_seconds, kTargetRatio);
  return 0;
}
