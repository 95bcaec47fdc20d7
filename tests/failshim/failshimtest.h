#ifndef NORVALE_FAILSHIMTEST_H
#define NORVALE_FAILSHIMTEST_H

// The test programs' side of the fail shim (failshim.cpp), preloaded by
// ctest: its functions found by name, and what the programs count with it.
#include <QDir>
#include <QString>

#include <dlfcn.h>

// One of the fail shim's functions, found by its name; null where the shim
// is not preloaded.
template<typename Function>
Function Shim(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

inline const char *const Shim_Missing = "run with LD_PRELOAD naming the fail shim (ctest does)";

// norvale_fail(operation, error, path text, bytes let through first).
using Fail_Function = void (*)(const char *, int, const char *, long);

inline Fail_Function Fail_Shim()
{
    return Shim<Fail_Function>("norvale_fail");
}

// The descriptors this process has open now (pipes and sockets too).
inline int Open_Descriptors()
{
    return QDir(QStringLiteral("/proc/self/fd"))
        .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
        .size();
}

#endif
