// Starts a Windows program, waits for it, and writes its exit code to a
// file before ending with the same code:
//   launcher.exe RESULT_FILE PROGRAM [ARGUMENT...]
// Run directly under Wine, a program's exit code can be lost: Wine's server
// kills a process's Unix side a second after the program has ended, so a
// slow exit on a busy machine reads as a kill. The file keeps the code.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

// One argument quoted as the C runtime splits a command line.
std::wstring Quoted(const std::wstring &argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t character : argument) {
        if (character == L'\\') {
            ++backslashes;
            continue;
        }
        if (character == L'"')
            quoted.append(backslashes * 2 + 1, L'\\');
        else
            quoted.append(backslashes, L'\\');
        backslashes = 0;
        quoted += character;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

} // namespace

int main()
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count < 3) {
        std::fprintf(stderr, "usage: launcher.exe RESULT_FILE PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    std::wstring command;
    for (int index = 2; index < count; ++index)
        command += (index > 2 ? L" " : L"") + Quoted(arguments[index]);

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "launcher.exe: cannot start the program (error %lu)\n",
                     GetLastError());
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    std::FILE *result = _wfopen(arguments[1], L"wb");
    if (result == nullptr) {
        std::fprintf(stderr, "launcher.exe: cannot write the exit code\n");
        return 2;
    }
    std::fprintf(result, "%lu\n", code);
    std::fclose(result);
    return static_cast<int>(code);
}
