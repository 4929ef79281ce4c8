// SPDX-License-Identifier: MIT
// The line before the usage line on Windows, where the start-up expands
// wildcards and a name with blanks falls apart unless it is quoted.
#include "raster/operand_hint.h"
#include "raster/report.h"
#include "raster/text_out.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <windows.h>

static int operand_count = 0;
static char** operand_list = nullptr;

// The widest line that a console of 80 columns shows without wrapping
// (the 80th column would put the line end on a line of its own).
static const size_t line_width = 79;

void pm_note_operands(int count, char** operands) {
  operand_count = count;
  operand_list = operands;
}

// The columns a console gives the UTF-8 text: one a character.
static size_t columns(const char* text) {
  size_t n = 0;
  for (const char* p = text; *p != '\0'; ++p)
    n += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
  return n;
}

static bool is_operand(const char* text) {
  for (int i = 0; i < operand_count; ++i)
    if (std::strcmp(operand_list[i], text) == 0)
      return true;
  return false;
}

// The first word of the command line as typed that holds a wildcard and
// is no operand, so that the start-up replaced it by what it matched, in
// UTF-8; null when the start-up made no more arguments than were typed.
// The command line's own splitter is looked up only here, on the way out,
// so that no run loads its library for nothing.
static const char* expanded_wildcard() {
  using splitter = wchar_t** (WINAPI*)(const wchar_t*, int*);
  HMODULE shell = LoadLibraryW(L"shell32.dll");
  auto split = shell != nullptr ? reinterpret_cast<splitter>(reinterpret_cast<void (*)()>(
                                      GetProcAddress(shell, "CommandLineToArgvW")))
                                : nullptr;
  int typed = 0;
  wchar_t** words = split != nullptr ? split(GetCommandLineW(), &typed) : nullptr;
  if (words == nullptr)
    return nullptr;
  static char word[4 * 4096];
  const char* found = nullptr;
  for (int i = 1; __argc > typed && found == nullptr && i < typed; ++i) {
    if (std::wcspbrk(words[i], L"*?") == nullptr)
      continue;
    int bytes = WideCharToMultiByte(CP_UTF8, 0, words[i], -1, word, sizeof word, nullptr,
                                    nullptr);
    if (bytes > 0 && !is_operand(word))
      found = word;
  }
  LocalFree(words);
  return found;
}

// The operands joined with blanks, when that names an existing file, not
// a folder; else null.
static const char* joined_file() {
  static char joined[4 * 4096];
  size_t n = 0;
  for (int i = 0; i < operand_count; ++i) {
    size_t length = std::strlen(operand_list[i]);
    if (n + length + 2 > sizeof joined)
      return nullptr;
    if (i > 0)
      joined[n++] = ' ';
    std::memcpy(joined + n, operand_list[i], length);
    n += length;
  }
  joined[n] = '\0';
  wchar_t* wide = pm_wide_name(joined);
  if (wide == nullptr)
    return nullptr;
  DWORD attributes = GetFileAttributesW(wide);
  std::free(wide);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return nullptr;
  return joined;
}

// The operands, printable, separated by commas: as many as keep a line
// whose other text takes fixed columns within the console's width, and
// then how many more there are ("a.pbm, b.pbm and 3 more"). The first is
// shown whatever its length.
static const char* operand_names(size_t fixed) {
  static char list[4 * 4096 + 64];
  size_t used = 0;
  list[0] = '\0';
  for (int i = 0; i < operand_count; ++i) {
    const char* name = pm_printable(operand_list[i]);
    int left = operand_count - i - 1;
    char more[32] = "";
    if (left > 0)
      std::snprintf(more, sizeof more, " and %d more", left);
    size_t separator = i > 0 ? 2 : 0;
    bool fits = fixed + columns(list) + separator + columns(name) + std::strlen(more) <=
                line_width;
    if (i > 0 && (!fits || used + separator + std::strlen(name) + 32 > sizeof list)) {
      std::snprintf(list + used, sizeof list - used, " and %d more", left + 1);
      return list;
    }
    // Never cut short: the first name is at most pm_printable's longest,
    // and each later one is taken only where it leaves room.
    used += std::snprintf(list + used, sizeof list - used, "%s%s", i > 0 ? ", " : "", name);
  }
  return list;
}

void pm_explain_operands() {
  if (operand_count < 2)
    return;
  const char* name = pm_program_name();
  if (const char* pattern = expanded_wildcard()) {
    pm_message(stderr, "%s: %s: matches %d files, but %s converts one\n", name,
               pm_printable(pattern), operand_count, name);
    return;
  }
  if (const char* joined = joined_file()) {
    pm_message(stderr, "%s: %d files given: to name \"%s\", put it in quotes\n", name,
               operand_count, pm_printable(joined));
    return;
  }
  char bare[512];
  std::snprintf(bare, sizeof bare, "%s: %d files given (), but it converts one", name,
                operand_count);
  pm_message(stderr, "%s: %d files given (%s), but it converts one\n", name, operand_count,
             operand_names(columns(bare)));
}
