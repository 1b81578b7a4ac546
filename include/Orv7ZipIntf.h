// Orv7ZipIntf: decompresses xz, gzip and zip archives through the archive library 7z.dll,
// which it loads at each call.
//
// This header is self-contained: a host includes nothing else of the library's.
//
// Wide text is zero-terminated UTF-16: WCHAR is wchar_t on Windows and char16_t elsewhere (a
// Linux host passes u"..." literals).
//
// Every function returns 0 for success (or for a call that does nothing) and 1 for a failed
// run. Messages go to standard output, without line ends.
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

// Decompresses the xz (type 1) or gzip (type 3) archive at in[0..inSize) into a block from the
// C runtime's malloc. The archive is read in place; it must stay valid and unchanged until the
// call returns. A null `in` is read as an empty input, whatever inSize says.
//
// Results:
//   0  success: out receives the block and outSize the number of decompressed bytes; out is
//      null (and outSize 0) when the archive's item is empty. Nothing is printed.
//   0  any other type: nothing is done, nothing is printed, out and outSize are untouched.
//   1  the archive library could not be loaded or used, or the input is not an archive of the
//      format (empty, of another format, damaged in its header): "Error: " and the reason
//      are printed; out and outSize are untouched.
//   1  the archive was opened but extraction failed, or its item was reported as failed (data
//      error, CRC failure, truncated data, unsupported method): the item's message and/or
//      "Error: Extract Error" are printed; out and outSize are set as on success and may hold
//      part of the data.
// Whenever out receives a non-null block, the host owns it and frees it with free().
// Thread safety: any thread; this function keeps no process-wide state, so calls may overlap
// as far as the archive library allows it.
ORV7ZIPINTF_API int UncompressUsing7ZToBuffer(void* in, unsigned int inSize, CompressionType type,
                                              void*& out, unsigned int& outSize);

// Decompresses the archive file at archivePath (type 1 xz, 2 zip, 3 gzip) into outputFilePath.
// Items with a path of their own land under the output file's folder. Any other type does
// nothing and returns 0.
ORV7ZIPINTF_API int UncompressUsing7ZToFile(const WCHAR* archivePath, CompressionType type,
                                            WCHAR* outputFilePath);

// Extracts the zip archive file at archivePath (type 2) into folderPath, creating the folder and
// its parents when missing.
ORV7ZIPINTF_API int UncompressUsing7ZToFolder(const WCHAR* archivePath, CompressionType type,
                                              WCHAR* folderPath);

}  // namespace Orv7ZiplibIntf

// Decompresses the xz archive file at archivePath into outputFilePath.
ORV7ZIPINTF_API int UncompressXZ(const WCHAR* archivePath, WCHAR* outputFilePath);

// A marker that identifies the library; returns 1.
extern "C" ORV7ZIPINTF_API int OSKEVA_TOLV2_INTERNAL_Orv7ZipIntf(void);

#endif  // ORV7ZIPINTF_H_
