// The benchmark's data generator and the cache of compressed inputs.
#include "module/BenchData.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace modulebench {

// Builds repeatable benchmark input and turns it into archives with command-line compressors,
// keeping the results on disk. The generator appends runs of text, records or random bytes until
// the size is reached; the compressor then reads that data from an uncompressed file in the cache
// folder. The fixed seed matters because cached archives outlive a run and must still match
// freshly generated data.
std::vector<uint8_t> MakeMixedData(size_t size) {
  static const char* const kWords[] = {"archive ",  "stream ", "folder ", "handler ",  "block ",
                                       "deflate\n", "the ",    "of ",     "and ",      "data ",
                                       "callback ", "result ", "module ", "index\n",   "size ",
                                       "window, ",  "header ", "member ", "padding. ", "check "};
  std::vector<uint8_t> out;
  out.reserve(size);
  std::mt19937_64 rng(20261222);
  while (out.size() < size) {
    const uint64_t kind = rng() % 10;
    const size_t run = 4096 + rng() % 60000;
    if (kind < 6) {
      // `n` counts word characters only; the numbers come on top, so a text run can exceed `run`.
      for (size_t n = 0; n < run;) {
        const char* word = kWords[rng() % (sizeof(kWords) / sizeof(kWords[0]))];
        for (const char* c = word; *c != 0; ++c, ++n)
          out.push_back(static_cast<uint8_t>(*c));
        if (rng() % 16 == 0) {
          const std::string number = std::to_string(rng() % 100000) + " ";
          out.insert(out.end(), number.begin(), number.end());
        }
      }
    } else if (kind < 9) {
      uint32_t counter = static_cast<uint32_t>(rng());
      for (size_t n = 0; n < run; n += 8) {
        // Steps of 1 to 4, stored low byte first: 0x01020304 becomes 04 03 02 01. `small` stays
        // below 256, so its last three bytes are zero.
        counter += 1 + static_cast<uint32_t>(rng() % 4);
        const uint32_t small = static_cast<uint32_t>(rng() % 256);
        for (int b = 0; b < 4; ++b)
          out.push_back(static_cast<uint8_t>(counter >> (8 * b)));
        for (int b = 0; b < 4; ++b)
          out.push_back(static_cast<uint8_t>(small >> (8 * b)));
      }
    } else {
      for (size_t n = 0; n < run; n += 8) {
        const uint64_t value = rng();
        for (int b = 0; b < 8; ++b)
          out.push_back(static_cast<uint8_t>(value >> (8 * b)));
      }
    }
  }
  // The last run can overshoot; cutting it makes the length exact.
  out.resize(size);
  return out;
}

namespace {

std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::vector<uint8_t> Compressed(const std::string& folder, const std::string& name,
                                const std::string& command, const std::vector<uint8_t>& data) {
  const std::filesystem::path dir(folder);
  std::filesystem::create_directories(dir);
  const auto target = dir / name;
  // A cached target is returned without comparing it with `data` or `command`, so `name` must
  // change whenever either does.
  if (std::filesystem::exists(target))
    return ReadAll(target);
  const auto input = dir / "data.bin";
  if (!std::filesystem::exists(input) || std::filesystem::file_size(input) != data.size()) {
    // Leaving this block closes the file, which flushes it before the command reads it.
    std::ofstream out(input, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
  }
  // The shell creates its output file before the command succeeds; renaming only afterwards keeps
  // a failed run from leaving a truncated target.
  const auto partial = dir / (name + ".part");
  const std::string line = command + " < '" + input.string() + "' > '" + partial.string() + "'";
  std::fprintf(stderr, "making %s: %s\n", name.c_str(), command.c_str());
  if (std::system(line.c_str()) != 0)
    throw std::runtime_error("failed: " + line);
  std::filesystem::rename(partial, target);
  return ReadAll(target);
}

}  // namespace modulebench
