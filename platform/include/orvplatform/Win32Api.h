// The subset of the Win32 API that the library and the archive module use, over POSIX.
//
// Names, types, signatures, result conventions and error codes are those of Windows; code that
// includes this header (through interfaces/SystemApi.h) is written exactly as it would be on
// Windows. Linux only: on Windows the same code includes <windows.h> instead.
//
// How Windows notions map onto Linux (the one place where this is documented):
// - Wide characters: WCHAR is char16_t (16-bit UTF-16 code units), since wchar_t is 32-bit here.
// - Paths: text is UTF-16 at every interface and UTF-8 at the POSIX call. A backslash and a slash
//   both separate components; every backslash becomes a slash before a POSIX call. "." and
//   "name\.." components and repeated separators are resolved in the text first, as Windows
//   does, so a symbolic link is never followed to find a parent. A drive letter has no meaning:
//   "C:\x" is the relative name "C:/x".
// - Names that are not valid text, both ways, without two names ever merging:
//   - an unpaired surrogate is the three bytes of its code point in generalized UTF-8 (WTF-8:
//     ED A0 80 to ED BF BF), which no valid UTF-16 text produces, except the escape units below;
//   - a byte of a POSIX name that starts no valid sequence is the escape unit U+DC00 + byte
//     (U+DC80 to U+DCFF), and an escape unit in a text is that single byte; so every POSIX name
//     (a working directory or an entry of a search) comes back as a text that names it again.
//     The three-byte form of an escape unit is such a byte sequence itself, and so is a
//     three-byte lead surrogate that a trail unit follows (it would pair up with it);
//   - a text whose escape units would read back as something else (U+DCC3 U+DCA9 are the bytes
//     of U+00E9) names no file: every call given it fails with ERROR_INVALID_NAME.
// - Attributes: FILE_ATTRIBUTE_DIRECTORY from the file type; FILE_ATTRIBUTE_READONLY when the
//   owner has no write permission (setting it on a file clears every write bit, clearing it
//   restores the owner's; a folder's mode is never changed, since Windows lets one write into a
//   read-only folder); FILE_ATTRIBUTE_REPARSE_POINT for a symbolic link, with
//   FILE_ATTRIBUTE_DIRECTORY when it points to a folder (a link's attributes cannot be set);
//   FILE_ATTRIBUTE_NORMAL (0x80) for a file with no other bit. Other bits are accepted by
//   SetFileAttributesW and not stored. Lookups never follow a final symbolic link.
// - Directory search: "folder\*" (also "folder/*", "*" alone and "*.*") lists the folder, "."
//   and ".." first; any other text is one literal name, and other wildcard characters in it are
//   taken literally. The find data of a link carries IO_REPARSE_TAG_SYMLINK in dwReserved0; folders
//   and links report size 0.
// - Share modes are honoured among the opens that this process makes through CreateFileW
//   (ERROR_SHARING_VIOLATION, also for DeleteFileW without FILE_SHARE_DELETE); Linux does not
//   lock files against other processes. DeleteFileW refuses a folder, a link to a folder (a
//   directory link) and a read-only file with ERROR_ACCESS_DENIED, and removes any other
//   symbolic link itself, never its target.
// - CreateFileW: a desired access of 0 opens for reading; a folder cannot be opened (as without
//   FILE_FLAG_BACKUP_SEMANTICS); FILE_ATTRIBUTE_READONLY makes a new file read-only; overlapped
//   I/O is not supported (ERROR_INVALID_PARAMETER); it never waits for the other end of a FIFO
//   (the open does not block; reads and writes on the handle do). SetFileTime ignores the creation
//   time, which Linux cannot set; a null, zero or all-ones time leaves that time alone.
// - Errors: errno values map to Windows codes in one table; ENOENT is ERROR_FILE_NOT_FOUND when
//   the parent folder exists and ERROR_PATH_NOT_FOUND when it does not.
// - FILETIME is 100 ns units since 1601-01-01 UTC (FileTimeFromUnix / UnixFromFileTime).
// - GetFileInformationByHandle: the volume serial number is the low 32 bits of st_dev, the file
//   index is st_ino, and the creation time is the status-change time st_ctime (Linux keeps no
//   creation time that every file system reports).
// - Alternate data streams: Linux has none. FindFirstStreamW and FindNextStreamW are not
//   provided, so lookups through GetProcAddress find nothing.
// - GetModuleHandleA("kernel32.dll") returns this platform library's own module handle, so that
//   GetProcAddress looks system functions up in it.
// - The OEM code page (1), and the ANSI one (0), is the character set of the thread's current
//   locale (nl_langinfo(CODESET), ASCII in the "C" locale), converted with iconv; 65001 is UTF-8.
//   Any other code page is the C library's "CP<number>" set where it has one (CP437, CP850,
//   CP1252, ...), else ERROR_INVALID_PARAMETER. A character that the set cannot hold becomes the
//   default character, without best-fit mapping. In a single-byte set, a byte of 0x80 to 0x9F
//   that the C library leaves undefined is the C1 control of the same number, as in Windows'
//   tables (1252's 0x81, 0x8D, 0x8F, 0x90 and 0x9D; 1250's 0x81, 0x83, 0x88, 0x90 and 0x98);
//   the few other bytes that Windows maps to private-use characters (in 874, 1253 and 1255)
//   stay undefined (U+FFFD, or ERROR_NO_UNICODE_TRANSLATION under MB_ERR_INVALID_CHARS).
// - CharUpperW maps each unit with towupper_l in the C.UTF-8 locale; surrogates stay as they are.
// - A file handle stands for one open: once closed (also by a CloseHandle that failed) it is
//   refused with ERROR_INVALID_HANDLE, even after Linux has reused its descriptor number. A
//   search call refuses every handle that is not a live search, with ERROR_INVALID_HANDLE.
// - Handles are not inherited by child processes (every descriptor is opened close-on-exec), and
//   files are created with mode 0666 less the process's umask.
//
// Thread safety: the last error is per thread; every function may be called from any thread.
#ifndef ORVPLATFORM_WIN32API_H_
#define ORVPLATFORM_WIN32API_H_

#if defined(_WIN32)
#error "Win32Api.h is the Linux stand-in for <windows.h>; include interfaces/SystemApi.h instead"
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>

#define ORV_PLATFORM_API __attribute__((visibility("default")))

// The Win32 functions' symbols: code calls CreateFileW, and the symbol that it defines and binds
// to is OrvPlatform_CreateFileW, so that the library and the archive module reach this platform
// layer whatever else in the process defines the plain Win32 names (another Win32 layer loaded
// earlier would take the plain names over, symbol versions notwithstanding). The plain names
// are exported too, as aliases for lookups by name (GetProcAddress on "kernel32.dll");
// platform/CMakeLists.txt makes them from this list. Every extern "C" function below and in
// BeneathApi.h is listed.
#pragma redefine_extname SysAllocString OrvPlatform_SysAllocString
#pragma redefine_extname SysAllocStringLen OrvPlatform_SysAllocStringLen
#pragma redefine_extname SysFreeString OrvPlatform_SysFreeString
#pragma redefine_extname SysStringLen OrvPlatform_SysStringLen
#pragma redefine_extname SysStringByteLen OrvPlatform_SysStringByteLen
#pragma redefine_extname VariantClear OrvPlatform_VariantClear
#pragma redefine_extname GetLastError OrvPlatform_GetLastError
#pragma redefine_extname SetLastError OrvPlatform_SetLastError
#pragma redefine_extname LoadLibraryW OrvPlatform_LoadLibraryW
#pragma redefine_extname GetProcAddress OrvPlatform_GetProcAddress
#pragma redefine_extname FreeLibrary OrvPlatform_FreeLibrary
#pragma redefine_extname GetModuleHandleA OrvPlatform_GetModuleHandleA
#pragma redefine_extname CreateFileW OrvPlatform_CreateFileW
#pragma redefine_extname ReadFile OrvPlatform_ReadFile
#pragma redefine_extname WriteFile OrvPlatform_WriteFile
#pragma redefine_extname SetFilePointer OrvPlatform_SetFilePointer
#pragma redefine_extname SetEndOfFile OrvPlatform_SetEndOfFile
#pragma redefine_extname GetFileSize OrvPlatform_GetFileSize
#pragma redefine_extname GetFileInformationByHandle OrvPlatform_GetFileInformationByHandle
#pragma redefine_extname SetFileTime OrvPlatform_SetFileTime
#pragma redefine_extname CloseHandle OrvPlatform_CloseHandle
#pragma redefine_extname FindFirstFileW OrvPlatform_FindFirstFileW
#pragma redefine_extname FindNextFileW OrvPlatform_FindNextFileW
#pragma redefine_extname FindClose OrvPlatform_FindClose
#pragma redefine_extname GetFileAttributesW OrvPlatform_GetFileAttributesW
#pragma redefine_extname SetFileAttributesW OrvPlatform_SetFileAttributesW
#pragma redefine_extname CreateDirectoryW OrvPlatform_CreateDirectoryW
#pragma redefine_extname DeleteFileW OrvPlatform_DeleteFileW
#pragma redefine_extname _waccess OrvPlatform__waccess
#pragma redefine_extname GetCurrentDirectoryW OrvPlatform_GetCurrentDirectoryW
#pragma redefine_extname SetCurrentDirectoryW OrvPlatform_SetCurrentDirectoryW
#pragma redefine_extname GetFullPathNameW OrvPlatform_GetFullPathNameW
#pragma redefine_extname WideCharToMultiByte OrvPlatform_WideCharToMultiByte
#pragma redefine_extname MultiByteToWideChar OrvPlatform_MultiByteToWideChar
#pragma redefine_extname CharUpperW OrvPlatform_CharUpperW
// The platform layer's own calls for creating beneath a folder handle (orvplatform/BeneathApi.h).
#pragma redefine_extname GetFileType OrvPlatform_GetFileType
#pragma redefine_extname OrvOpenFolder OrvPlatform_OrvOpenFolder
#pragma redefine_extname OrvOpenFolderBeneath OrvPlatform_OrvOpenFolderBeneath
#pragma redefine_extname OrvOpenFolderPathBeneath OrvPlatform_OrvOpenFolderPathBeneath
#pragma redefine_extname OrvGetFileAttributesBeneath OrvPlatform_OrvGetFileAttributesBeneath
#pragma redefine_extname OrvDeleteFileBeneath OrvPlatform_OrvDeleteFileBeneath
#pragma redefine_extname OrvCreateFileBeneath OrvPlatform_OrvCreateFileBeneath
#pragma redefine_extname OrvSetFileAttributesByHandle OrvPlatform_OrvSetFileAttributesByHandle

// Calling conventions: the x64 COM convention is the platform's default one.
#define WINAPI
#define STDMETHODCALLTYPE
#define STDAPI extern "C" HRESULT

// ---------------------------------------------------------------------------------------------
// Basic types
// ---------------------------------------------------------------------------------------------
typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t UINT_PTR;
typedef char CHAR;
typedef char16_t WCHAR;
typedef WCHAR OLECHAR;
// A wide literal of OLECHAR (WCHAR) units, as <windows.h> has it: OLESTR("7z.dll").
#define OLESTR(str) u##str
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef const WCHAR* LPCWCH;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef const char* LPCCH;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef DWORD* LPDWORD;
typedef LONG* PLONG;
typedef BOOL* LPBOOL;
typedef void* HANDLE;
typedef void* HMODULE;
typedef void* HINSTANCE;
typedef int32_t HRESULT;
typedef ULONG PROPID;
typedef uint16_t VARTYPE;
typedef int16_t VARIANT_BOOL;
typedef OLECHAR* BSTR;
typedef long long (*FARPROC)();

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define MAX_PATH 260

#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

// ---------------------------------------------------------------------------------------------
// GUIDs
// ---------------------------------------------------------------------------------------------
struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16, "GUID is 16 bytes");
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

inline bool IsEqualGUID(REFGUID a, REFGUID b) {
  return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
inline bool IsEqualIID(REFIID a, REFIID b) {
  return IsEqualGUID(a, b);
}
inline bool operator==(REFGUID a, REFGUID b) {
  return IsEqualGUID(a, b);
}

// ---------------------------------------------------------------------------------------------
// Results
// ---------------------------------------------------------------------------------------------
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)
#define E_ABORT ((HRESULT)0x80004004)
#define E_FAIL ((HRESULT)0x80004005)
#define E_UNEXPECTED ((HRESULT)0x8000FFFF)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define STG_E_INVALIDFUNCTION ((HRESULT)0x80030001)
#define DISP_E_BADVARTYPE ((HRESULT)0x80020008)
#define CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

// System error codes, as Windows numbers them.
#define ERROR_SUCCESS 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_WRITE_PROTECT 19L
#define ERROR_NOT_READY 21L
#define ERROR_SEEK 25L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_HANDLE_EOF 38L
#define ERROR_HANDLE_DISK_FULL 39L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_BROKEN_PIPE 109L
#define ERROR_DISK_FULL 112L
#define ERROR_CALL_NOT_IMPLEMENTED 120L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_BUSY 170L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_DIRECTORY 267L
#define ERROR_BAD_FILE_TYPE 222L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_CANT_RESOLVE_FILENAME 1921L
#define ERROR_NOT_SAME_DEVICE 17L
#define ERROR_GEN_FAILURE 31L
#define ERROR_LOCK_VIOLATION 33L
#define ERROR_INVALID_FLAGS 1004L

// ---------------------------------------------------------------------------------------------
// Time
// ---------------------------------------------------------------------------------------------
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
static_assert(sizeof(FILETIME) == 8, "FILETIME is 8 bytes");
typedef FILETIME* LPFILETIME;

union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};
union ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  ULONGLONG QuadPart;
};

// ---------------------------------------------------------------------------------------------
// Tagged values and BSTR
// ---------------------------------------------------------------------------------------------
enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_FILETIME = 64,
};

struct BLOB {
  ULONG cbSize;
  BYTE* pBlobData;
};

// The system's tagged value record, with the Windows x64 layout (24 bytes).
struct PROPVARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    char cVal;
    BYTE bVal;
    SHORT iVal;
    USHORT uiVal;
    LONG lVal;
    ULONG ulVal;
    INT intVal;
    UINT uintVal;
    LARGE_INTEGER hVal;
    ULARGE_INTEGER uhVal;
    float fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    HRESULT scode;
    FILETIME filetime;
    BSTR bstrVal;
    struct IUnknown* punkVal;
    BLOB blob;
  };
};
static_assert(sizeof(PROPVARIANT) == 24, "PROPVARIANT has the Windows x64 layout");
static_assert(offsetof(PROPVARIANT, uhVal) == 8, "PROPVARIANT value at offset 8");
// The library hands PROPVARIANT records to VariantClear, as it would on Windows with a cast.
typedef PROPVARIANT VARIANT;
typedef PROPVARIANT VARIANTARG;

extern "C" {
// A BSTR is preceded by its length in bytes (32-bit) and followed by a zero unit.
ORV_PLATFORM_API BSTR SysAllocString(const OLECHAR* text);
ORV_PLATFORM_API BSTR SysAllocStringLen(const OLECHAR* text, UINT length_units);
ORV_PLATFORM_API void SysFreeString(BSTR text);
ORV_PLATFORM_API UINT SysStringLen(BSTR text);
ORV_PLATFORM_API UINT SysStringByteLen(BSTR text);
// Frees what the value owns (a BSTR for VT_BSTR) and leaves it VT_EMPTY; DISP_E_BADVARTYPE for
// a type that a VARIANT cannot hold, with the record left as it was.
ORV_PLATFORM_API HRESULT VariantClear(VARIANTARG* value);
}

// ---------------------------------------------------------------------------------------------
// COM base interface
// ---------------------------------------------------------------------------------------------
struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;
};

// ---------------------------------------------------------------------------------------------
// Errors, modules
// ---------------------------------------------------------------------------------------------
extern "C" {
ORV_PLATFORM_API DWORD GetLastError(void);
ORV_PLATFORM_API void SetLastError(DWORD code);

// Bare names are looked up by the dynamic loader's search order (LD_LIBRARY_PATH, then this
// platform library's RUNPATH, which is its own folder), never in the working directory.
ORV_PLATFORM_API HMODULE LoadLibraryW(LPCWSTR file_name);
ORV_PLATFORM_API FARPROC GetProcAddress(HMODULE module, LPCSTR proc_name);
ORV_PLATFORM_API BOOL FreeLibrary(HMODULE module);
ORV_PLATFORM_API HMODULE GetModuleHandleA(LPCSTR module_name);
}

// ---------------------------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------------------------
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_TYPE_UNKNOWN 0x0000u
#define FILE_TYPE_DISK 0x0001u
#define FILE_TYPE_CHAR 0x0002u
#define FILE_TYPE_PIPE 0x0003u

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
struct OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;

struct BY_HANDLE_FILE_INFORMATION {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD dwVolumeSerialNumber;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD nNumberOfLinks;
  DWORD nFileIndexHigh;
  DWORD nFileIndexLow;
};
typedef BY_HANDLE_FILE_INFORMATION* LPBY_HANDLE_FILE_INFORMATION;

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAW* LPWIN32_FIND_DATAW;

enum STREAM_INFO_LEVELS { FindStreamInfoStandard = 0, FindStreamInfoMaxInfoLevel };
struct WIN32_FIND_STREAM_DATA {
  LARGE_INTEGER StreamSize;
  WCHAR cStreamName[MAX_PATH + 36];
};
typedef HANDLE(WINAPI* FindFirstStreamWFunc)(LPCWSTR file_name, STREAM_INFO_LEVELS level,
                                             LPVOID find_stream_data, DWORD flags);
typedef BOOL(WINAPI* FindNextStreamWFunc)(HANDLE find_stream, LPVOID find_stream_data);

extern "C" {
ORV_PLATFORM_API HANDLE CreateFileW(LPCWSTR file_name, DWORD desired_access, DWORD share_mode,
                                    LPSECURITY_ATTRIBUTES security_attributes,
                                    DWORD creation_disposition, DWORD flags_and_attributes,
                                    HANDLE template_file);
ORV_PLATFORM_API BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytes_to_read, LPDWORD bytes_read,
                               LPOVERLAPPED overlapped);
ORV_PLATFORM_API BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytes_to_write,
                                LPDWORD bytes_written, LPOVERLAPPED overlapped);
ORV_PLATFORM_API DWORD SetFilePointer(HANDLE file, LONG distance_low, PLONG distance_high,
                                      DWORD move_method);
ORV_PLATFORM_API BOOL SetEndOfFile(HANDLE file);
ORV_PLATFORM_API DWORD GetFileSize(HANDLE file, LPDWORD file_size_high);
ORV_PLATFORM_API BOOL GetFileInformationByHandle(HANDLE file,
                                                 LPBY_HANDLE_FILE_INFORMATION information);
ORV_PLATFORM_API BOOL SetFileTime(HANDLE file, const FILETIME* creation_time,
                                  const FILETIME* last_access_time,
                                  const FILETIME* last_write_time);
// Ends the handle whatever the result: after a failed close (the file system reported an error,
// as NFS may) the handle is gone too, and every later use of it fails with ERROR_INVALID_HANDLE.
ORV_PLATFORM_API BOOL CloseHandle(HANDLE object);
// FILE_TYPE_DISK for a regular file or a folder, FILE_TYPE_CHAR for a device, FILE_TYPE_PIPE for a
// FIFO or a socket; FILE_TYPE_UNKNOWN with the last error set on failure.
ORV_PLATFORM_API DWORD GetFileType(HANDLE file);

ORV_PLATFORM_API HANDLE FindFirstFileW(LPCWSTR file_name, LPWIN32_FIND_DATAW find_data);
ORV_PLATFORM_API BOOL FindNextFileW(HANDLE find_file, LPWIN32_FIND_DATAW find_data);
ORV_PLATFORM_API BOOL FindClose(HANDLE find_file);
ORV_PLATFORM_API DWORD GetFileAttributesW(LPCWSTR file_name);
ORV_PLATFORM_API BOOL SetFileAttributesW(LPCWSTR file_name, DWORD file_attributes);
ORV_PLATFORM_API BOOL CreateDirectoryW(LPCWSTR path_name,
                                       LPSECURITY_ATTRIBUTES security_attributes);
ORV_PLATFORM_API BOOL DeleteFileW(LPCWSTR file_name);

// The C runtime's wide access(): 0 when the path exists (mode 0) or allows the access, else -1.
ORV_PLATFORM_API int _waccess(const WCHAR* path, int mode);

// The process's working directory. GetCurrentDirectoryW returns the units written (without the
// terminator) when the text fits in buffer_units, else the units needed (with the terminator),
// and 0 on failure; the text uses slashes. SetCurrentDirectoryW changes it.
ORV_PLATFORM_API DWORD GetCurrentDirectoryW(DWORD buffer_units, LPWSTR buffer);
ORV_PLATFORM_API BOOL SetCurrentDirectoryW(LPCWSTR path_name);
// The absolute form of file_name: a relative name is put after the working directory, and "."
// and ".." components and repeated separators are resolved in the text, as Windows does (no
// link is followed). The result uses slashes. Returns as GetCurrentDirectoryW; *file_part (when
// given) points at the last component in buffer, or is null when the path ends in a separator.
ORV_PLATFORM_API DWORD GetFullPathNameW(LPCWSTR file_name, DWORD buffer_units, LPWSTR buffer,
                                        LPWSTR* file_part);
}

// ---------------------------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------------------------
#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF7 65000
#define CP_UTF8 65001

// Conversion flags: fail on an invalid character instead of replacing it (65001 only for
// WideCharToMultiByte). Other flags are accepted for code pages 0 and 1 and change nothing.
#define MB_ERR_INVALID_CHARS 0x00000008u
#define WC_ERR_INVALID_CHARS 0x00000080u

extern "C" {
ORV_PLATFORM_API int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWCH wide_text,
                                         int wide_units, LPSTR multi_byte_text,
                                         int multi_byte_bytes, LPCCH default_char,
                                         LPBOOL used_default_char);
ORV_PLATFORM_API int MultiByteToWideChar(UINT code_page, DWORD flags, LPCCH multi_byte_text,
                                         int multi_byte_bytes, LPWSTR wide_text, int wide_units);
// Given a pointer whose high bits are 0, upper-cases that single character and returns it in
// the low 16 bits; otherwise upper-cases the zero-terminated text in place and returns it.
ORV_PLATFORM_API LPWSTR CharUpperW(LPWSTR text_or_char);
}

// ---------------------------------------------------------------------------------------------
// Linux-only helpers of the platform layer (no Windows counterpart; not for the library's code)
// ---------------------------------------------------------------------------------------------
namespace orvplatform {
ORV_PLATFORM_API FILETIME FileTimeFromUnix(int64_t seconds, int64_t nanoseconds);
ORV_PLATFORM_API void UnixFromFileTime(const FILETIME& time, int64_t* seconds,
                                       int64_t* nanoseconds);
// A handle to the process's working directory, which leads back to that folder even after it
// has been removed or renamed; closed with CloseHandle. INVALID_HANDLE_VALUE with the last error
// on failure.
ORV_PLATFORM_API HANDLE OpenWorkingDirectory();
// Makes the folder of a handle from OpenWorkingDirectory the working directory again.
ORV_PLATFORM_API BOOL SetWorkingDirectoryByHandle(HANDLE folder);
}  // namespace orvplatform

#endif  // ORVPLATFORM_WIN32API_H_
