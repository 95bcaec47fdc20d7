#include "settingslock.h"

#include <QDir>

#include <windows.h>

bool Settings_Lock::Try_Once(bool &busy, QString &reason, QByteArray &holder)
{
    busy = false;
    const QString native = QDir::toNativeSeparators(Path);
    const auto *name = reinterpret_cast<const wchar_t *>(native.utf16());
    // Opened for no one else to share, and deleted by the system when the
    // handle closes, which it does when the process ends in any way. An
    // old lock file nobody holds (an earlier version's) is simply opened.
    const HANDLE handle =
        CreateFileW(name, GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        Handle = reinterpret_cast<qintptr>(handle);
        return true;
    }
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(name);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        reason = Not_Regular_Reason(Path);
        return false;
    }
    // A file being deleted as its holder lets go refuses access for that
    // moment.
    busy = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
            !(attributes & FILE_ATTRIBUTE_READONLY));
    if (busy) {
        // Each holder makes the file anew; its time of last writing is the
        // moment it was made (its time of making may be the old file's).
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (GetFileAttributesExW(name, GetFileExInfoStandard, &data))
            holder =
                QByteArray::number(static_cast<qulonglong>(data.ftLastWriteTime.dwHighDateTime)) +
                ' ' +
                QByteArray::number(static_cast<qulonglong>(data.ftLastWriteTime.dwLowDateTime));
    } else {
        reason = qt_error_string(static_cast<int>(error));
    }
    return false;
}

void Settings_Lock::Release()
{
    if (Handle < 0)
        return;
    CloseHandle(reinterpret_cast<HANDLE>(Handle));
    Handle = -1;
}
