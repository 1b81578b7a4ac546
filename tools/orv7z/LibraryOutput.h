// Runs of the library that write files: the archive given by the tool (standard input spooled),
// the output file (standard output through a temporary file that no name outlives), progress
// from the output's size, and whether a failed run failed on the archive or on its output.
#ifndef TOOLS_ORV7Z_LIBRARYOUTPUT_H_
#define TOOLS_ORV7Z_LIBRARYOUTPUT_H_

#include <functional>
#include <string>

#include "Orv7ZipIntf.h"
#include "interfaces/ArchiveFormats.h"
#include "orv7z/ArchiveInput.h"
#include "orv7z/Commands.h"
#include "orv7z/Formats.h"
#include "orv7z/System.h"

namespace orv7z {

// One call of the library: (archive path, output path), both UTF-16; returns its result.
using LibraryCall = std::function<int(const WCHAR* archive, WCHAR* output)>;

// Runs `call` on the open `input` of format `format` with the output file `output` ("-":
// standard output, through a temporary file), named `output_name` in messages. Returns the exit
// status, having printed the tool's message on failure.
int RunToFile(const Options& options, ArchiveInput& input, const ArchiveFormat& format,
              const std::string& output, const std::string& output_name, const LibraryCall& call);

// Runs `call` on the open `input` with the output folder `folder`. After a failed run, the item
// of `items` (may be null) that was being written is removed when it is incomplete. Returns the
// exit status.
int RunToFolder(const Options& options, ArchiveInput& input, const std::string& folder,
                const LibraryCall& call, const ItemFiles* items = nullptr);

// The total of the item sizes that 7z.dll reports for the archive in `input` (0 when it reports
// none); leaves the input at its start.
uint64_t ExpectedSize(const ArchiveInput& input, const ArchiveFormat& format);

}  // namespace orv7z

#endif  // TOOLS_ORV7Z_LIBRARYOUTPUT_H_
