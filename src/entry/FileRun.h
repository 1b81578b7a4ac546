// The file run: an archive file extracted to an output file's folder or into a folder.
#ifndef SRC_ENTRY_FILERUN_H_
#define SRC_ENTRY_FILERUN_H_

#include "entry/FileRunLock.h"
#include "interfaces/ArchiveInterfaces.h"

// Loads the archive library, opens the archive file at `archive_path` with the handler of
// `class_id` and extracts every item to disk. Returns 0 when every item was extracted, else 1.
// The callbacks print each failed item and each file they cannot make; the run itself prints
// "Error: Extract Error" only when the extraction stopped because an item's file could not be
// written or closed.
//
// File run (`folder_path` null): an item that reports no path is written at
// `output_file_path`, and an item with a path at that path under the output file's folder,
// which is created when missing and is the process's working directory during the extraction.
// A relative `output_file_path` is resolved once, against the working directory at the call.
// When that folder cannot be made the working directory, nothing is extracted and the result is
// 1 (also for a null `output_file_path`).
//
// Folder run (`folder_path` set, `output_file_path` null): every item is written under
// `folder_path`.
//
// The result is 1 when the library cannot be loaded or has no CreateObject, the handler cannot
// be made, the archive cannot be opened or read as such, Extract fails, or any item reports an
// operation result other than 0 (files written by then stay). A plain int thrown by the
// callbacks, or std::bad_alloc, leaves the call after everything was released, the working
// directory restored and the library unloaded.
//
// Thread safety: the run sets the process-wide DefaultOutputName and working directory, which
// belong to the holder of the FileRunLock that the caller passes; nothing else in the process
// may rely on the working directory meanwhile. Both are given back before the run returns.
// REQUIRES: `held` is held by the calling thread.
int RunToFiles(const FileRunLock& held, const WCHAR* archive_path, const GUID& class_id,
               const WCHAR* output_file_path, const WCHAR* folder_path);

#endif  // SRC_ENTRY_FILERUN_H_
