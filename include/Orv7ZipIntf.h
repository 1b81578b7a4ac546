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
// C runtime's malloc. On success out receives the block (null when the data is empty) and outSize
// its length in bytes; the host frees the block with free(). Any other type does nothing and
// returns 0, leaving out and outSize untouched.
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
