// Orv7ZipIntf: decompresses xz, gzip and zip archives for a host in the same process.
//
// The library has no decompressor of its own. Each call loads the archive library "7z.dll",
// asks its CreateObject for an archive handler of the requested format, drives the handler
// through its COM-style interfaces with stream and callback objects of the library's own, and
// unloads 7z.dll again before it returns. Nothing is kept from one call to the next.
//
// Using it. This header is self-contained: a host includes nothing else of the library's. It is
// C++ (the functions take references and live in a namespace). Link the shared library:
//   CMake:       find_package(Orv7ZipIntf) and target_link_libraries(app Orv7ZipIntf::Orv7ZipIntf)
//   pkg-config:  c++ app.cpp $(pkg-config --cflags --libs orv7zipintf)
// A host never links or loads 7z.dll itself.
//
// Where 7z.dll is found. Linux: beside the library's platform layer libOrvPlatform.so (the
// installed lib/ folder), through that library's RUNPATH $ORIGIN; as for any library it loads,
// the system loader looks in LD_LIBRARY_PATH first when it is set, and in the system's library
// folders last. Windows: the safe search order (the application's folder, System32, folders
// added with AddDllDirectory), then the folder of Orv7ZipIntf.dll. Never the working
// directory, never PATH.
//
// Text. Paths are zero-terminated UTF-16. WCHAR is wchar_t on Windows and char16_t elsewhere
// (a Linux host passes u"..." literals or converts its UTF-8 names). On Linux a backslash and a
// slash both separate components and a backslash becomes a slash at the system call; a drive
// letter means nothing there ("C:\out\x.bin" is the relative path "C:/out/x.bin"); the text
// becomes UTF-8 at the system call, and an unpaired surrogate becomes the three bytes of its
// code point in generalized UTF-8 (WTF-8), so that distinct names stay distinct. A byte of a
// name that is not UTF-8 (in the working directory, say) is the unit U+DC00 + byte, which
// becomes that byte again, so that such folders are used as they are; a text whose units
// U+DC80..U+DCFF would read back as another text names no file and fails the run. The library
// never writes through the path pointers (some parameters are not const for compatibility) and
// keeps none of them after the call returns.
//
// Results. Every Uncompress function returns 0 for success or for a call that does nothing (a
// format value that the function does not take), and 1 for a failed run. On a failed run, what
// was written to disk before the failure stays there. Besides its result a call can only end by
// an exception: std::bad_alloc, or a plain int thrown by the library (20130221 or 20130220: a text
// past the library's 32-bit length limit; 282228: a path that cannot be converted for printing;
// 151199: the archive library reported an item size of an unusable type). Either leaves the
// call after everything it made has been released and 7z.dll unloaded.
//
// Standard output. The library writes short messages to the process's standard output with
// fputs, never to standard error, and never a line end; a host that writes its own data to
// standard output must keep the two apart. Each message is flushed as it is printed, so it has
// reached the stream when the call returns. On Windows the library's stdout is msvcrt.dll's, a
// buffer apart from a Visual Studio host's (the UCRT's): such a host flushes its own stdout
// before a call to see its text before the library's. The messages:
//   "Error: " and one of          an error that the library finds itself:
//     "Can not load 7-zip library"    7z.dll not found or not loadable (memory run)
//     "Can not get CreateObject"      7z.dll has no CreateObject (memory run)
//     "Can not get class object"      7z.dll has no handler for the format (memory run)
//     "Can not open file as archive"  not an archive of the format (memory run)
//     "Extract Error"                 the extraction itself failed (memory run), or an item's
//                                     file could not be written to its end or closed, as on a
//                                     full disk (file and folder runs)
//     "Password is not defined"       the archive asked for a password (any run)
//     "Can not open output file" followed directly by the disk path (file and folder runs)
//     "Can not delete output file" followed directly by the disk path (file and folder runs)
//   "  :  " "Error : " and a text   an item that failed: "Unsupported Method", "Data Error",
//                                 "CRC Failed", "Unavailable data", "Unexpected end of data",
//                                 "There are some data after the end of the payload data",
//                                 "Is not archive", "Headers Error"
//   "  :  " "Error #" and a number  an item that failed otherwise (9 is a wrong password)
//   "Testing     ", "Skipping    "  an item that 7z.dll announces as tested, or as skipped
// A disk path is printed in the console's code page (on Linux the character set of the current
// locale, ASCII in the "C" locale), each character that it lacks printed as "_". The output
// file's path is printed as the host wrote it (a relative path stays relative), though the run
// opens it resolved against the working directory of the call. The file and folder runs print
// nothing of their own when 7z.dll cannot be used or the archive cannot be opened: they return
// 1. A file run also returns 1 without a message, where extracting anyway would have printed
// "Error: Can not open output file" or written items under the wrong folder, when:
//   - the output file's folder cannot be made, or cannot be made the working directory (a
//     folder that cannot be entered, for instance);
//   - a relative outputFilePath cannot be resolved against the working directory;
//   - outputFilePath is null, or names a device (NUL, CONOUT$ on Windows) and the archive is a
//     zip (a zip's items would have no folder to go to).
//
// Threads and process-wide state. The library starts no threads; 7z.dll may decode on threads
// of its own (xz blocks, and the small entries of a zip ahead of the one being written, on up to
// one thread fewer than the cores the process may use, all joined before the call returns) but
// calls back only on the caller's thread. Where fewer threads can be started it runs on those,
// down to the caller's thread alone, with the same output and results (its memory: below). The
// memory run shares nothing
// with other calls but standard output and never waits. A file or folder run uses process-wide
// state: the name for an item without a path of its own, and, for a file run, the process's
// working directory, which it switches to the output file's folder for the length of the call
// and gives back before returning. So file and folder runs take one process-wide lock for
// their whole length (from before a relative path of theirs is resolved or a folder made):
// calls from several threads are safe and run one after the other, each as if it were alone,
// and a single-threaded host sees no difference. While one runs, nothing else in the host may
// rely on, or change, the working directory.
//
// Memory of 7z.dll's engines. Beyond the archive's input and the output, the engines that
// decode on several threads (the parallel inflate of a gzip member or zip entry, the zip
// decode-ahead, liblzma's threads) hold one budget of 256 MiB, or a quarter of the memory that
// the system reports left where that is less (a control group's memory.max, RLIMIT_AS,
// RLIMIT_DATA); under an address-space limit they also start fewer threads. Gzip: the chunks
// in flight are as many as the budget holds; runs of BGZF members are read 4 MiB at a time.
// Zip: the small entries decoded ahead of the one being written (each entry's compressed and
// decompressed bytes, the reads that hold them and buffers kept for reuse) stay within it and
// within 64 MiB in flight; an entry too large to decode ahead (over 4 MiB) streams through
// 1.25 MiB of buffers and one decoder, which for LZMA or xz entries takes what the entry's
// dictionary needs, up to 136 MiB. Xz: liblzma's threads keep their
// blocks' buffers within the budget, decoding on fewer threads, down to one, where blocks are
// larger; the one-thread decoder takes what the file's dictionary needs (xz -9: 65 MiB) and
// 2 MiB of buffers, and a file needing more than 1 GiB is refused as unsupported. A thread
// that cannot be started, or memory that the zip decode-ahead cannot get, makes the engine
// decode on fewer threads or stream the entry, with the same output and result; only when the
// one-thread path itself cannot get memory does a run fail.
//
// Hostile archives. Item names come from the archive and are not trusted. An item whose path is
// absolute (it begins with a backslash or a slash), names a drive (its second character is a
// colon) or has a component ".." is refused: "Error: Can not open output file" and the path are
// printed, nothing is made for it, the run stops there and gives 1. So is an item that would be
// written through a symbolic link (on Windows, any reparse point) already on disk at one of its
// parent levels. A file, a read-only file or a link that already stands at an item's own path is
// removed (a link itself, never its target) and replaced by a new file; a folder there, or a
// link to a folder, is not removed ("Error: Can not delete output file", the run stops). A zip
// entry that is a symbolic link is written as a plain file holding the link text: the library
// never creates a link. An encrypted item is never decrypted: no password is ever given,
// "Error: Password is not defined" is printed and the run gives 1 (an empty file may be left at
// the item's path). The host's own paths (outputFilePath, folderPath) are trusted and used as
// given.
// On Windows, an item that Windows cannot hold under its name is refused in the same way (the
// message and path, nothing made for it, the run stops): one whose path has a component that
// names a device, CON, PRN, AUX, NUL, COM1 to COM9 or LPT1 to LPT9 (in any case, also before an
// extension or spaces: "aux.txt", "com1.log", "nul.tar.gz", "con .txt"; COM and LPT also with
// the superscript digits 1 to 3 of Latin-1), or that ends in a full stop or a space ("a.",
// "b "). Windows would open the device instead, or trim the name, and the NT path makes such
// files literally, which most programs cannot open or delete. On Linux these are ordinary names.
//
// What stands on disk, or changes during a run, cannot redirect an item either. Every item path
// is resolved beneath a handle of the output folder, one component at a time, and its file is
// created exclusively; a name taken meanwhile is removed and the creation tried again, never
// reopened. Only a file or a link is ever removed at an item's path, without any change to the
// file itself (another hard link keeps its data, mode and times); a FIFO, socket or device
// there fails the item with "Error: Can not delete output file" and is never opened. Item paths
// longer than 32,767 UTF-16 units are refused with "Error: Can not open output file" before
// anything is made. On Linux, wildcard characters (* and ?) and < > | " in names are ordinary
// characters. Windows allows none of them in a name: an item that has one cannot be created,
// and "Error: Can not open output file" and the path are printed and the run stops (the folders
// made for it before stay). The output file
// that the host names for an item without a path (xz, gzip) is the host's choice: a link there
// is followed and a device there is written to, as a shell redirection does.
// On Linux this holds against any concurrent change (openat with O_NOFOLLOW at every level,
// O_CREAT | O_EXCL | O_NOFOLLOW for files). On Windows every level is opened relative to the
// handle of the level above (NtCreateFile), which is held open without FILE_SHARE_DELETE, with
// FILE_OPEN_REPARSE_POINT, and a level that is a reparse point is refused; files are created
// with FILE_CREATE.
#ifndef ORV7ZIPINTF_H_
#define ORV7ZIPINTF_H_

#if defined(_WIN32)
#if defined(ORV7ZIPINTF_BUILDING)
#define ORV7ZIPINTF_API __declspec(dllexport)
#else
#define ORV7ZIPINTF_API __declspec(dllimport)
#endif
#include <wchar.h>
typedef wchar_t WCHAR;
#else
#define ORV7ZIPINTF_API __attribute__((visibility("default")))
typedef char16_t WCHAR;
#endif

namespace Orv7ZiplibIntf {

// The archive format, tested by value.
enum CompressionType : int {
  CompressionTypeXz = 1,
  CompressionTypeZip = 2,
  CompressionTypeGzip = 3,
};

// UncompressUsing7ZToBuffer: the memory run. Decompresses the xz (type 1) or gzip (type 3)
// archive at in[0..inSize) into a block from a C runtime's malloc (see Ownership).
//
// Arguments:
//   in, inSize  the archive, read in place (never copied); it must stay valid and unchanged
//               until the call returns. A null `in` is read as an empty input, whatever inSize
//               says. An archive of 4 GiB or more cannot be passed.
//   type        1 xz or 3 gzip; any other value does nothing.
//   out, outSize  receive the block and the number of decompressed bytes in it, as below.
//
// Results:
//   0  success: out receives the block and outSize the number of decompressed bytes; out is
//      null (and outSize 0) when the archive's item is empty. Nothing is printed.
//   0  any other type: nothing is done, nothing is printed, 7z.dll is not loaded, out and
//      outSize are untouched.
//   1  7z.dll could not be loaded or used, or the input is not an archive of the format (empty,
//      of another format, damaged in its header): "Error: " and the reason are printed; out and
//      outSize are untouched.
//   1  the archive was opened but extraction failed, or its item was reported as failed (data
//      error, CRC failure, truncated data, unsupported method, more than 4 GiB - 1 of output):
//      the item's message and/or "Error: Extract Error" are printed; out and outSize are set as
//      on success and may hold part of the data.
//
// Ownership: whenever out receives a non-null block, the host owns it and frees it either with
// FreeUncompressedBuffer (below), from any host, or with free() of the C runtime the block came
// from: on Linux the C library's; on Windows the Universal C Runtime's (ucrtbase.dll, through
// api-ms-win-crt-heap-l1-1-0.dll: the free of programs built with Visual Studio 2015 or later
// and /MD), or msvcrt.dll's in a build made for mingw-w64 hosts on msvcrt
// (ORV_WINDOWS_BLOCK_HEAP=msvcrt). A host on another C runtime uses FreeUncompressedBuffer: a
// Debug build of a Visual Studio host (/MDd, whose free is the debug UCRT's, ucrtbased.dll),
// and a /MT host (which links its own copy of the UCRT). The library frees every other block it
// made, the blocks of earlier items included; it never frees `in`.
// Thread safety: any thread; calls may overlap with each other and with file runs, and never
// wait for them.
ORV7ZIPINTF_API int UncompressUsing7ZToBuffer(void* in, unsigned int inSize, CompressionType type,
                                              void*& out, unsigned int& outSize);

// FreeUncompressedBuffer: releases a block that UncompressUsing7ZToBuffer handed out, on the
// heap it came from, whatever C runtime the host itself uses. A null buffer does nothing.
// REQUIRES: `buffer` is null or a block from UncompressUsing7ZToBuffer not yet freed (by this
// function or by free()); nothing else.
// Thread safety: any thread.
ORV7ZIPINTF_API void FreeUncompressedBuffer(void* buffer);

// UncompressUsing7ZToFile: a file run. Decompresses the archive file at archivePath (type 1 xz,
// 2 zip, 3 gzip) to outputFilePath.
//
// Arguments:
//   archivePath     the archive file, read through the library's file stream.
//   type            1, 2 or 3; any other value does nothing.
//   outputFilePath  the output file. A relative path is resolved once, against the working
//                   directory at the call. Once the archive is open, the output file's folder
//                   (with its missing parents) is made before anything is extracted; it
//                   stays, also when the run then fails.
//
// Where items land: an item without a path of its own (the one item of an xz or gzip archive)
// is written to outputFilePath. An item with a path (every zip item) is written under the
// output file's folder at its own relative path, with the folders it needs; outputFilePath's
// own name is then not used. A file already at an item's path is replaced. An item's
// modification time is applied when the archive has one, and its read-only attribute (on
// Linux: a read-only file loses its write permissions; other attributes, the Unix permission
// bits of a zip entry included, are not applied).
//
// Working directory: for the length of the call the process's working directory is the output
// file's folder; it is given back before the call returns. On Windows the folder is entered
// with SetCurrentDirectoryW, which takes a folder whose path does not fit in MAX_PATH (260
// units, with a final backslash and the terminator) only in a process that has the long-path
// opt-in (LongPathsEnabled set on the
// system and longPathAware in the host's manifest). In any other process Windows refuses a
// longer working directory, also one named in the extended form (\\?\C:\...), and a file run
// whose output file's folder is that long returns 1 and extracts nothing.
//
// Devices: on Windows an outputFilePath that names a device (NUL, CONOUT$, \\.\NUL, also
// C:\dir\NUL, which GetFullPathNameW turns into \\.\NUL) is written to as it is, and no folder
// is made or entered for it. On Linux a device file (/dev/null) is written to as well, and its
// folder is entered as for any output file.
//
// Results:
//   0  every item was extracted.
//   0  a type other than 1, 2 or 3: nothing is done, 7z.dll is not loaded.
//   1  7z.dll could not be loaded or used; archivePath is null, missing, unreadable or no
//      regular file (a FIFO, a device); the file is not an archive of the format;
//      outputFilePath is null, or its folder cannot be made the working directory, or it names
//      a device (Windows) and the archive is a zip. Nothing is printed and nothing is
//      extracted.
//   1  an item failed (its message is printed; its file keeps what was written), an item was
//      refused (see Hostile archives above; the run stops there), or the extraction failed
//      (when an item's file could not be written to its end or closed, as on a full disk,
//      "Error: Extract Error" is printed and the file keeps what was written).
//
// Thread safety: any thread; waits while another file or folder run is in progress (see above).
ORV7ZIPINTF_API int UncompressUsing7ZToFile(const WCHAR* archivePath, CompressionType type,
                                            WCHAR* outputFilePath);

// UncompressUsing7ZToFolder: a folder run. Extracts the zip archive file at archivePath (type 2)
// into folderPath.
//
// Arguments:
//   archivePath  the zip file.
//   type         only 2 (zip) extracts; any other value only makes the folder.
//   folderPath   the folder. When nothing exists at that path, it is made first, with its
//                missing parents. A relative path is taken against the working directory,
//                which a folder run does not change.
//
// Every item is written at folderPath, a separator and the item's own path, with the folders it
// needs; a folder entry makes its folder. Times, attributes and existing files as for
// UncompressUsing7ZToFile.
//
// Results:
//   0  a null folderPath: nothing is done.
//   1  nothing exists at folderPath and the folder cannot be made: nothing is extracted.
//   0  a type other than 2: the folder is made (or was there) and nothing else is done.
//   0  every item was extracted.
//   1  7z.dll could not be loaded or used; archivePath is null, missing, unreadable or no
//      regular file; the file is not a zip archive (nothing is printed); an item failed or was
//      refused, or the extraction failed (as for UncompressUsing7ZToFile).
//
// Thread safety: any thread; waits while another file or folder run is in progress (see above).
ORV7ZIPINTF_API int UncompressUsing7ZToFolder(const WCHAR* archivePath, CompressionType type,
                                              WCHAR* folderPath);

}  // namespace Orv7ZiplibIntf

// UncompressXZ: a file run for xz, at global scope. Exactly UncompressUsing7ZToFile(archivePath,
// CompressionTypeXz, outputFilePath): the same arguments, results, working directory and thread
// safety.
ORV7ZIPINTF_API int UncompressXZ(const WCHAR* archivePath, WCHAR* outputFilePath);

// A marker by which a host recognises the library, exported under this plain, undecorated name.
// Returns 1 and does nothing else. Thread safety: any thread.
extern "C" ORV7ZIPINTF_API int OSKEVA_TOLV2_INTERNAL_Orv7ZipIntf(void);

#endif  // ORV7ZIPINTF_H_
