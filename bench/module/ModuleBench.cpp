// Decoding speed of 7z.dll against the decoder libraries called directly, on the same data in
// the same run: gzip -6 (module, which decodes a large member on every core, vs zlib, ISA-L and
// libdeflate), xz -6 in one block (module vs liblzma) and xz -T0 in many blocks (module vs
// liblzma single-threaded and threaded).
//
// Usage: orv_module_bench [megabytes=200] [rounds=3] [data folder=<build>/bench-data]
//                         [cases=gzip,xz1,xzmt,zip]
// The zip case is one deflate entry made by zip -6.
// The module is loaded by its bare name "7z.dll" and fed from memory into a discarding stream;
// the direct decoders read the same bytes from memory into a 1 MiB buffer (libdeflate, which
// only decodes whole buffers, into one of the full size). Prints MB/s (10^6 bytes of output per
// second, best of the rounds) and the ratios with their targets. Exits 1 when a decoder's
// output is wrong, not when a target is missed.
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/ComPtr.h"
#include "interfaces/ArchiveInterfaces.h"
#include "module/BenchData.h"
#include "module/BenchRun.h"

namespace {

constexpr size_t kOutBuffer = 1 << 20;
// The module's own settings for its threaded xz decoder, so that the direct run is alike.
constexpr uint32_t kMaxXzThreads = 16;
constexpr uint64_t kXzMemLimit = uint64_t{1} << 30;

using Decoder = std::function<uint64_t()>;  // returns the number of bytes decoded

// One way of decoding, and its best time so far.
struct Contender {
  const char* name;
  Decoder decode;
  double best = 1e300;
};

// Runs every contender once per round, in turn, so that a change in the machine's load hits
// them alike; keeps each one's best time. Every run must decode `expected` bytes.
void Measure(std::vector<Contender>& contenders, int rounds, uint64_t expected) {
  for (int round = 0; round < rounds; ++round) {
    for (Contender& contender : contenders) {
      const auto start = std::chrono::steady_clock::now();
      const uint64_t bytes = contender.decode();
      const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
      if (bytes != expected) {
        std::fprintf(stderr, "%s decoded %llu bytes, expected %llu\n", contender.name,
                     static_cast<unsigned long long>(bytes),
                     static_cast<unsigned long long>(expected));
        std::exit(1);
      }
      contender.best = std::min(contender.best, elapsed.count());
    }
  }
  for (const Contender& contender : contenders) {
    std::printf("  %-34s %9.1f MB/s  (%.3f s)\n", contender.name, expected / contender.best / 1e6,
                contender.best);
  }
}

class Module {
 public:
  // Open + Extract of the one item; returns the bytes written (0 on any failure).
  uint64_t Decode(const GUID& class_id, const std::vector<uint8_t>& archive) const {
    const ComPtr<testsupport::RecordingExtractCallback> callback =
        module_.ExtractAll(class_id, archive);
    if (!callback)
      return 0;
    const std::vector<int32_t> results = callback->OperationResults();
    if (results.empty() || results.back() != kOpResultOk)
      return 0;
    return callback->Total();
  }

 private:
  modulebench::BenchModule module_;
};

uint64_t ZlibInflate(const std::vector<uint8_t>& archive) {
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
    return 0;
  std::unique_ptr<uint8_t[]> out(new uint8_t[kOutBuffer]);
  z.next_in = const_cast<Bytef*>(archive.data());
  z.avail_in = static_cast<uInt>(archive.size());
  uint64_t total = 0;
  int ret = Z_OK;
  while (ret == Z_OK) {
    z.next_out = out.get();
    z.avail_out = kOutBuffer;
    ret = inflate(&z, Z_NO_FLUSH);
    total += kOutBuffer - z.avail_out;
  }
  inflateEnd(&z);
  return ret == Z_STREAM_END ? total : 0;
}

uint64_t IsalInflate(const std::vector<uint8_t>& archive) {
  auto state = std::make_unique<inflate_state>();
  isal_inflate_init(state.get());
  state->crc_flag = ISAL_GZIP;
  std::unique_ptr<uint8_t[]> out(new uint8_t[kOutBuffer]);
  state->next_in = const_cast<uint8_t*>(archive.data());
  state->avail_in = static_cast<uint32_t>(archive.size());
  uint64_t total = 0;
  while (state->block_state != ISAL_BLOCK_FINISH) {
    state->next_out = out.get();
    state->avail_out = kOutBuffer;
    if (isal_inflate(state.get()) < 0)
      return 0;
    const uint64_t produced = kOutBuffer - state->avail_out;
    if (produced == 0 && state->avail_in == 0 && state->block_state != ISAL_BLOCK_FINISH)
      return 0;
    total += produced;
  }
  return total;
}

uint64_t LibdeflateInflate(const std::vector<uint8_t>& archive, std::vector<uint8_t>& out) {
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  size_t actual = 0;
  const auto ret = libdeflate_gzip_decompress(decompressor, archive.data(), archive.size(),
                                              out.data(), out.size(), &actual);
  libdeflate_free_decompressor(decompressor);
  return ret == LIBDEFLATE_SUCCESS ? actual : 0;
}

uint64_t LzmaDecode(const std::vector<uint8_t>& archive, bool threaded) {
  lzma_stream s = LZMA_STREAM_INIT;
  lzma_ret ret;
  if (threaded) {
    lzma_mt mt{};
    mt.threads = std::clamp<uint32_t>(lzma_cputhreads(), 1, kMaxXzThreads);
    mt.memlimit_threading = kXzMemLimit;
    mt.memlimit_stop = kXzMemLimit;
    ret = lzma_stream_decoder_mt(&s, &mt);
  } else {
    ret = lzma_stream_decoder(&s, kXzMemLimit, 0);
  }
  if (ret != LZMA_OK)
    return 0;
  std::unique_ptr<uint8_t[]> out(new uint8_t[kOutBuffer]);
  s.next_in = archive.data();
  s.avail_in = archive.size();
  uint64_t total = 0;
  while (ret == LZMA_OK) {
    s.next_out = out.get();
    s.avail_out = kOutBuffer;
    ret = lzma_code(&s, LZMA_FINISH);
    total += kOutBuffer - s.avail_out;
  }
  lzma_end(&s);
  return ret == LZMA_STREAM_END ? total : 0;
}

// Raw deflate of a zip's first entry through ISA-L, from its local header on.
uint64_t IsalRawInflate(const std::vector<uint8_t>& archive, size_t data_offset) {
  auto state = std::make_unique<inflate_state>();
  isal_inflate_init(state.get());
  std::unique_ptr<uint8_t[]> out(new uint8_t[kOutBuffer]);
  state->next_in = const_cast<uint8_t*>(archive.data() + data_offset);
  state->avail_in = static_cast<uint32_t>(archive.size() - data_offset);
  uint64_t total = 0;
  while (state->block_state != ISAL_BLOCK_FINISH) {
    state->next_out = out.get();
    state->avail_out = kOutBuffer;
    if (isal_inflate(state.get()) < 0)
      return 0;
    const uint64_t produced = kOutBuffer - state->avail_out;
    if (produced == 0 && state->avail_in == 0 && state->block_state != ISAL_BLOCK_FINISH)
      return 0;
    total += produced;
  }
  return total;
}

uint64_t LibdeflateRawInflate(const std::vector<uint8_t>& archive, size_t data_offset,
                              std::vector<uint8_t>& out) {
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  size_t actual_in = 0;
  size_t actual_out = 0;
  const auto ret = libdeflate_deflate_decompress_ex(decompressor, archive.data() + data_offset,
                                                    archive.size() - data_offset, out.data(),
                                                    out.size(), &actual_in, &actual_out);
  libdeflate_free_decompressor(decompressor);
  return ret == LIBDEFLATE_SUCCESS ? actual_out : 0;
}

// Where the first entry's data starts: after its local header, name and extra field.
size_t ZipDataOffset(const std::vector<uint8_t>& archive) {
  if (archive.size() < 30)
    return archive.size();
  const size_t name = archive[26] | archive[27] << 8;
  const size_t extra = archive[28] | archive[29] << 8;
  return std::min(archive.size(), 30 + name + extra);
}

// The number of blocks in an xz file, from its index.
uint64_t XzBlocks(const std::vector<uint8_t>& archive) {
  lzma_stream s = LZMA_STREAM_INIT;
  lzma_index* index = nullptr;
  if (lzma_file_info_decoder(&s, &index, UINT64_MAX, archive.size()) != LZMA_OK)
    return 0;
  s.next_in = archive.data();
  s.avail_in = archive.size();
  lzma_ret ret;
  while ((ret = lzma_code(&s, LZMA_RUN)) == LZMA_SEEK_NEEDED || ret == LZMA_OK) {
    if (ret == LZMA_SEEK_NEEDED) {
      s.next_in = archive.data() + s.seek_pos;
      s.avail_in = archive.size() - s.seek_pos;
    }
  }
  uint64_t blocks = 0;
  if (ret == LZMA_STREAM_END && index != nullptr)
    blocks = lzma_index_block_count(index);
  if (index != nullptr)
    lzma_index_end(index, nullptr);
  lzma_end(&s);
  return blocks;
}

void Ratio(const char* name, double ratio, double target, bool at_least = true) {
  const bool met = at_least ? ratio >= target : ratio <= target;
  std::printf("  ratio %-34s %6.2f   target %s %.2f  %s\n", name, ratio,
              at_least ? ">=" : "<=", target, met ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  const std::string folder = argc > 3 ? argv[3] : ORV_BENCH_DATA_DIR;
  const std::string cases = argc > 4 ? argv[4] : "gzip,xz1,xzmt,zip";
  // The case names in the comma-separated list.
  std::vector<std::string> names;
  for (size_t begin = 0; begin <= cases.size();) {
    size_t end = cases.find(',', begin);
    if (end == std::string::npos)
      end = cases.size();
    names.push_back(cases.substr(begin, end - begin));
    begin = end + 1;
  }
  auto wanted = [&names](const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  const std::string tag = std::to_string(megabytes) + "m";
  const std::vector<uint8_t> data = modulebench::MakeMixedData(megabytes << 20);
  const auto gz = modulebench::Compressed(folder, "data-" + tag + ".gz", "gzip -6 -c", data);
  const auto xz1 = modulebench::Compressed(folder, "data-" + tag + ".1.xz", "xz -6 -T1 -c", data);
  const auto xzmt = modulebench::Compressed(folder, "data-" + tag + ".mt.xz", "xz -6 -T0 -c", data);
  const uint64_t size = data.size();
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const uint64_t blocks = XzBlocks(xzmt);
  double load[1] = {0};
  if (getloadavg(load, 1) != 1)
    load[0] = -1;
  std::printf("load average at start: %.1f (other processes share the cores)\n", load[0]);
  std::printf(
      "data: %zu bytes of mixed text and binary; gzip -6 %zu, xz -6 %zu, xz -6 -T0 %zu "
      "(%llu blocks); %u cores; best of %d rounds\n",
      data.size(), gz.size(), xz1.size(), xzmt.size(), static_cast<unsigned long long>(blocks),
      cores, rounds);

  Module module;
  std::vector<uint8_t> whole(size);

  if (wanted("gzip")) {
    std::printf("gzip -6\n");
    std::vector<Contender> c = {
        {"7z.dll (ISA-L, parallel if large)", [&] { return module.Decode(kClsidGzipHandler, gz); }},
        {"zlib inflate direct", [&] { return ZlibInflate(gz); }},
        {"ISA-L igzip direct", [&] { return IsalInflate(gz); }},
        {"libdeflate direct (whole buffer)", [&] { return LibdeflateInflate(gz, whole); }},
    };
    Measure(c, rounds, size);
    Ratio("7z.dll / zlib", c[1].best / c[0].best, 2.0);
    Ratio("7z.dll / ISA-L direct", c[2].best / c[0].best, 0.9);
    Ratio("7z.dll / fastest direct", std::min(c[2].best, c[3].best) / c[0].best, 0.9);
    // A member this large is decoded on every core from five cores on.
    if (cores >= 5)
      Ratio("7z.dll / ISA-L direct, on all cores", c[2].best / c[0].best, 3.0);
  }
  if (wanted("xz1")) {
    std::printf("xz -6, one block\n");
    std::vector<Contender> c = {
        {"7z.dll (liblzma inside)", [&] { return module.Decode(kClsidXzHandler, xz1); }},
        {"liblzma direct", [&] { return LzmaDecode(xz1, false); }},
    };
    Measure(c, rounds, size);
    Ratio("7z.dll / liblzma", c[1].best / c[0].best, 0.9);
  }
  if (wanted("xzmt")) {
    std::printf("xz -6 -T0, %llu blocks\n", static_cast<unsigned long long>(blocks));
    std::vector<Contender> c = {
        {"7z.dll (threaded liblzma inside)", [&] { return module.Decode(kClsidXzHandler, xzmt); }},
        {"liblzma single-threaded direct", [&] { return LzmaDecode(xzmt, false); }},
        {"liblzma threaded direct", [&] { return LzmaDecode(xzmt, true); }},
    };
    Measure(c, rounds, size);
    const double parallel =
        static_cast<double>(std::min<uint64_t>(cores, std::max<uint64_t>(blocks, 1)));
    Ratio("7z.dll / liblzma single-threaded", c[1].best / c[0].best, 0.5 * parallel);
    Ratio("7z.dll / liblzma threaded direct", c[2].best / c[0].best, 0.9);
  }
  if (wanted("zip")) {
    const auto zip = modulebench::Compressed(folder, "data-" + tag + ".zip", "zip -6 -q - -", data);
    const size_t offset = ZipDataOffset(zip);
    std::printf("zip -6 (one deflate entry)\n");
    std::vector<Contender> c = {
        {"7z.dll (zip handler)", [&] { return module.Decode(kClsidZipHandler, zip); }},
        {"zlib inflate direct (gzip -6)", [&] { return ZlibInflate(gz); }},
        {"ISA-L igzip raw direct", [&] { return IsalRawInflate(zip, offset); }},
        {"libdeflate raw direct (whole buffer)",
         [&] { return LibdeflateRawInflate(zip, offset, whole); }},
    };
    Measure(c, rounds, size);
    Ratio("7z.dll / zlib", c[1].best / c[0].best, 2.0);
    Ratio("7z.dll / ISA-L direct", c[2].best / c[0].best, 0.9);
    Ratio("7z.dll / fastest direct", std::min(c[2].best, c[3].best) / c[0].best, 0.9);
    // A member this large is decoded on every core from five cores on.
    if (cores >= 5)
      Ratio("7z.dll / ISA-L direct, on all cores", c[2].best / c[0].best, 3.0);
  }
  return 0;
}
