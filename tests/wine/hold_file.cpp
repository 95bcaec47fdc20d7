// Holds a file open as a program that does not share its deletion does
// (only reading is shared), until its standard input ends:
//   hold_file.exe PATH
// It writes "holding" once the file is open, for the test to wait for.
#include <windows.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: hold_file.exe PATH\n");
        return 2;
    }
    const HANDLE file = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "hold_file.exe: cannot open %s (error %lu)\n", argv[1],
                     GetLastError());
        return 1;
    }
    std::printf("holding\n");
    std::fflush(stdout);
    char buffer[256];
    DWORD read = 0;
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    while (ReadFile(input, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    }
    CloseHandle(file);
    return 0;
}
