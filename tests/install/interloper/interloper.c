/* A library that defines some of the plain Win32 names that the platform layer implements, as
   another Win32 layer in the host's process would. A host that loads it before the library must
   still have the library reach the platform layer: any call that lands here ends the process. */
#include <stdio.h>
#include <stdlib.h>

static void Taken(const char* name) {
  fprintf(stderr, "interloper: %s was called in place of the platform layer's\n", name);
  abort();
}

void* CreateFileW(void) { Taken("CreateFileW"); return 0; }
int ReadFile(void) { Taken("ReadFile"); return 0; }
int WriteFile(void) { Taken("WriteFile"); return 0; }
int CloseHandle(void) { Taken("CloseHandle"); return 0; }
unsigned GetLastError(void) { Taken("GetLastError"); return 0; }
void SetLastError(unsigned code) { (void)code; Taken("SetLastError"); }
void* LoadLibraryW(void) { Taken("LoadLibraryW"); return 0; }
void* GetProcAddress(void) { Taken("GetProcAddress"); return 0; }
int FreeLibrary(void) { Taken("FreeLibrary"); return 0; }
void* SysAllocString(void) { Taken("SysAllocString"); return 0; }
void SysFreeString(void) { Taken("SysFreeString"); }
long VariantClear(void) { Taken("VariantClear"); return 0; }
int WideCharToMultiByte(void) { Taken("WideCharToMultiByte"); return 0; }
unsigned GetFileAttributesW(void) { Taken("GetFileAttributesW"); return 0; }
int CreateDirectoryW(void) { Taken("CreateDirectoryW"); return 0; }
int _waccess(void) { Taken("_waccess"); return 0; }
