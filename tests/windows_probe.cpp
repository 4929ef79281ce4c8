// SPDX-License-Identifier: MIT
// What the Windows tests ask the system itself, run under wine:
//   windows_probe text CODE      the system's text for the error code, as
//                                FormatMessageW gives it, in UTF-8
//   windows_probe manifest FILE  the bytes of FILE's application manifest,
//                                resource 1 of type 24 (RT_MANIFEST)
// Exit status 2 when the system has no such text or resource.
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <windows.h>

static int print_text(DWORD code) {
  wchar_t wide[1024];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, code, 0, wide, 1024, nullptr);
  char text[4096];
  int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), text,
                                  sizeof text, nullptr, nullptr);
  if (length == 0 || bytes <= 0)
    return 2;
  std::fwrite(text, 1, static_cast<size_t>(bytes), stdout);
  return 0;
}

static int print_manifest(const wchar_t* file) {
  HMODULE module = LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  HRSRC found = module != nullptr ? FindResourceW(module, MAKEINTRESOURCEW(1),
                                                  MAKEINTRESOURCEW(24))
                                  : nullptr;
  HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr)
    return 2;
  std::fwrite(bytes, 1, SizeofResource(module, found), stdout);
  return 0;
}

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wcscmp(argv[1], L"text") == 0)
    return print_text(std::wcstoul(argv[2], nullptr, 10));
  if (argc == 3 && std::wcscmp(argv[1], L"manifest") == 0)
    return print_manifest(argv[2]);
  std::fputs("usage: windows_probe text CODE | manifest FILE\n", stderr);
  return 1;
}
