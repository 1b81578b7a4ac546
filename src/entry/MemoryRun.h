// The in-memory run: an archive held in memory, decompressed into a heap block.
#ifndef SRC_ENTRY_MEMORYRUN_H_
#define SRC_ENTRY_MEMORYRUN_H_

#include <cstdint>

#include "interfaces/ArchiveInterfaces.h"

// Loads the archive library, opens the `size` bytes at `data` with the handler of `class_id`
// and extracts every item into memory. Returns 0 on success, 1 on failure, after printing what
// failed ("Error: " and the reason; a failed item prints its own message).
//
// out / out_size: untouched when the run fails before extraction; otherwise they receive the
// block of the newest extracted item (null and 0 when there is none), also when the run then
// fails. The caller owns that block and frees it with free().
// A null `data` is read as an empty input, whatever `size` says.
//
// Thread safety: touches no process-wide state of the library; any thread.
// REQUIRES: data points at `size` bytes that stay valid and unchanged during the call.
int RunInMemory(const void* data, uint32_t size, const GUID& class_id, void*& out,
                unsigned int& out_size);

#endif  // SRC_ENTRY_MEMORYRUN_H_
