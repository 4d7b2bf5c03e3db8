#include "cli_app.h"
#include "formats/file_scope.h"
#include "progress_line.h"

#ifdef _WIN32

#include <windows.h>

#include <string>
#include <vector>

namespace {

std::string toUtf8(const wchar_t* text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string result(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    result.pop_back();
    return result;
}

}  // namespace

// Windows hands the arguments over in UTF-16, and the narrow ones only in the
// ANSI code page, which cannot hold every file name. The program takes all
// names as UTF-8: convert once here, and print them as UTF-8 as well.
int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> args;
    args.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i)
        args.push_back(toUtf8(argv[i]));
    std::vector<char*> pointers;
    for (std::string& arg : args)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    ::SetConsoleOutputCP(CP_UTF8);
    marlix::InstallInterruptCleanup(marlix::cli::EraseProgressOnInterrupt);
    return marlix::cli::run(argc, pointers.data());
}

#else

int main(int argc, char** argv)
{
    marlix::InstallInterruptCleanup(marlix::cli::EraseProgressOnInterrupt);
    return marlix::cli::run(argc, argv);
}

#endif
