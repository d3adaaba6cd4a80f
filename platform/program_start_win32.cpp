#include "platform/program_start.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/wide_text_win32.h"

namespace platform {

void StartProgram(int& argc, char**& argv) {
  ::SetConsoleOutputCP(CP_UTF8);
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return;  // the code page's argv is still there
  // Kept for the life of the process, as the argv main was given is.
  static std::vector<std::string> words;
  static std::vector<char*> pointers;
  words.clear();
  for (int i = 0; i < count; ++i) words.push_back(Utf8FromWide(wide[i]));
  ::LocalFree(wide);
  pointers.clear();
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  argc = count;
  argv = pointers.data();
}

}  // namespace platform
