// orv7z memory: an archive decompressed in memory by UncompressUsing7ZToBuffer.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Orv7ZipIntf.h"
#include "orv7z/ArchiveInput.h"
#include "orv7z/Commands.h"
#include "orv7z/FileBytes.h"
#include "orv7z/Formats.h"
#include "orv7z/LibraryRun.h"
#include "orv7z/Progress.h"
#include "streams/BlockHeap.h"

namespace orv7z {
namespace {

// The library takes the archive's length as a 32-bit count.
constexpr uint64_t kMaxArchiveBytes = 0xFFFFFFFFu;

struct FreeBlock {
  void operator()(void* block) const { BlockHeapRelease(block); }
};

}  // namespace

int RunMemoryCommand(const Options& options, std::span<const std::string> arguments) {
  const std::string& format_name = arguments[0];
  const ArchiveFormat* format = FormatNamed(format_name);
  if (format == nullptr || !format->single_item) {
    return UsageError("memory mode decompresses " + FormatNames(/*single_item_only=*/true) +
                      ", not '" + format_name + "'");
  }
  const std::string output_path = arguments.size() > 2 ? arguments[2] : "-";

  ProgressMeter meter(ProgressWanted(options.quiet), "orv7z: " + DisplayName(arguments[1], false));
  ArchiveInput input;
  if (const int status = input.Open(arguments[1], &meter); status != 0)
    return status;
  // Checked before reading, so that a huge file is refused at once.
  if (input.Size() > kMaxArchiveBytes)
    return RunFailedTooLarge(input.Name(), kMaxArchiveBytes);
  std::vector<uint8_t> archive;
  if (const int error = ReadToEnd(input.File(), kMaxArchiveBytes, &archive); error != 0) {
    if (error == EFBIG)
      return RunFailedTooLarge(input.Name(), kMaxArchiveBytes);
    return FileError(input.Name(), error);
  }
  meter.Update(0);

  void* out = nullptr;
  unsigned int out_size = 0;
  int result = 0;
  {
    LibraryRun run(output_path == "-");
    result = Orv7ZiplibIntf::UncompressUsing7ZToBuffer(
        archive.data(), static_cast<unsigned int>(archive.size()),
        static_cast<Orv7ZiplibIntf::CompressionType>(format->value), out, out_size);
    run.EndMessages(result);
  }
  const std::unique_ptr<void, FreeBlock> block(out);
  if (result != 0)
    return RunFailed(input.Name(), "decompression failed");
  if (const int error = WriteWholeFile(output_path, block.get(), out_size); error != 0)
    return FileError(DisplayName(output_path, true), error);
  return kExitSuccess;
}

}  // namespace orv7z
