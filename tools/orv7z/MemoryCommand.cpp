// orv7z memory: an archive file decompressed in memory by UncompressUsing7ZToBuffer.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Orv7ZipIntf.h"
#include "orv7z/Commands.h"
#include "orv7z/FileBytes.h"
#include "streams/BlockHeap.h"

namespace orv7z {
namespace {

// The library takes the archive's length as a 32-bit count.
constexpr uint64_t kMaxArchiveBytes = 0xFFFFFFFFu;

struct FreeBlock {
  void operator()(void* block) const { BlockHeapRelease(block); }
};

}  // namespace

int RunMemoryCommand(std::span<const std::string> arguments) {
  const std::string& format_name = arguments[0];
  const int format = FormatValue(format_name);
  if (format != Orv7ZiplibIntf::CompressionTypeXz &&
      format != Orv7ZiplibIntf::CompressionTypeGzip) {
    return UsageError("memory mode decompresses xz or gzip, not '" + format_name + "'");
  }
  const std::string& archive_path = arguments[1];
  const std::string output_path = arguments.size() > 2 ? arguments[2] : "-";

  std::vector<uint8_t> archive;
  std::string error;
  if (!ReadWholeFile(archive_path, kMaxArchiveBytes, &archive, &error))
    return UsageError(error);

  void* out = nullptr;
  unsigned int out_size = 0;
  const int result = Orv7ZiplibIntf::UncompressUsing7ZToBuffer(
      archive.data(), static_cast<unsigned int>(archive.size()),
      static_cast<Orv7ZiplibIntf::CompressionType>(format), out, out_size);
  const std::unique_ptr<void, FreeBlock> block(out);
  if (result != 0) {
    // The library's message has no line end of its own.
    std::fputs("\n", stdout);
    std::fflush(stdout);
    std::fprintf(stderr, "orv7z: decompressing '%s' failed (result %d)\n", archive_path.c_str(),
                 result);
    return kExitRunFailed;
  }
  if (!WriteWholeFile(output_path, block.get(), out_size, &error))
    return UsageError(error);
  return kExitSuccess;
}

}  // namespace orv7z
