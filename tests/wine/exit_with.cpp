// A Windows program for the test of the Wine wrapper: it ends with the exit
// code it is given; with --count, with the number of arguments after it;
// with --marked, 0 when its profile carries the throwaway mark and 10 when
// it does not.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 0;
    if (std::strcmp(argv[1], "--count") == 0)
        return argc - 2;
    if (std::strcmp(argv[1], "--marked") == 0) {
        const char *profile = std::getenv("USERPROFILE");
        if (profile == nullptr)
            return 11;
        const std::string mark = std::string(profile) + "\\norvale-throwaway-profile";
        std::FILE *file = std::fopen(mark.c_str(), "rb");
        if (file == nullptr)
            return 10;
        std::fclose(file);
        return 0;
    }
    return static_cast<int>(std::strtol(argv[1], nullptr, 10));
}
