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

// Lets a unique_ptr give the library's block back to the heap it belongs to; the default deleter
// cannot delete through a void pointer.
struct FreeBlock {
  void operator()(void* block) const { BlockHeapRelease(block); }
};

// The archive's bytes in memory: a regular file by one read of its known size into a block
// that is not filled first; standard input, or a stream without a size, read to its end.
// Returns 0 or the exit status with the message printed.
int ReadArchive(const std::string& argument, ProgressMeter* meter, std::string* name,
                std::unique_ptr<uint8_t[]>* block, std::vector<uint8_t>* grown,
                std::span<const uint8_t>* bytes) {
  *name = DisplayName(argument, /*output=*/false);
  if (argument == "-") {
    if (const int error = ReadToEnd(stdin, kMaxArchiveBytes, grown); error != 0)
      return error == EFBIG ? RunFailedTooLarge(*name, kMaxArchiveBytes) : FileError(*name, error);
    *bytes = *grown;
    return 0;
  }
  ArchiveInput input;
  if (const int status = input.Open(argument, meter); status != 0)
    return status;
  // Checked before reading, so that a huge file is refused at once.
  if (input.Size() > kMaxArchiveBytes)
    return RunFailedTooLarge(input.Name(), kMaxArchiveBytes);
  const size_t size = static_cast<size_t>(input.Size());
  block->reset(new uint8_t[size == 0 ? 1 : size]);
  if (const int error = ReadExactly(input.File(), block->get(), size); error != 0)
    return FileError(input.Name(), error);
  *bytes = std::span<const uint8_t>(block->get(), size);
  return 0;
}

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
  std::string name;
  std::unique_ptr<uint8_t[]> block_read;
  std::vector<uint8_t> grown;
  std::span<const uint8_t> archive;
  if (const int status = ReadArchive(arguments[1], &meter, &name, &block_read, &grown, &archive);
      status != 0) {
    return status;
  }
  meter.Update(0);

  void* out = nullptr;
  unsigned int out_size = 0;
  int result = 0;
  {
    LibraryRun run(output_path == "-");
    if (const int status = run.Start(); status != 0)
      return status;
    result = Orv7ZiplibIntf::UncompressUsing7ZToBuffer(
        const_cast<uint8_t*>(archive.data()), static_cast<unsigned int>(archive.size()),
        static_cast<Orv7ZiplibIntf::CompressionType>(format->value), out, out_size);
    const std::unique_ptr<void, FreeBlock> block(out);
    if (const int status = run.Finish(result); status != 0)
      return status;
    if (result != 0)
      return RunFailed(name, "decompression failed");
    if (const int error = WriteWholeFile(output_path, block.get(), out_size); error != 0)
      return FileError(DisplayName(output_path, true), error);
  }
  return kExitSuccess;
}

}  // namespace orv7z
