#include "savemessages.h"

#include <QDir>
#include <QRegularExpression>

QString Reason_Text(const QString &reason, const QString &path)
{
    // Qt's own reasons may name the file ("Existing file C:/.../settings.ini
    // is not writable"); Windows' end with a full stop ("Sharing
    // violation.").
    QString text = reason;
    if (!path.isEmpty()) {
        // Only the whole path: a longer name that begins with it stays.
        for (const QString &form :
             {QDir::fromNativeSeparators(path), QDir::toNativeSeparators(path)})
            text.remove(QRegularExpression(QStringLiteral(" %1(?=$|[\\s:;,]|\\.(\\s|$))")
                                               .arg(QRegularExpression::escape(form))));
    }
    text = text.trimmed();
    while (text.endsWith(QLatin1Char('.')))
        text = text.left(text.size() - 1).trimmed();
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

QString Not_Saved_Text(const QString &path, const QString &reason, Save_Time when)
{
    const QString opening = when == Save_Time::This_Close
                                ? QStringLiteral("Your entries could not be saved")
                                : QStringLiteral("When Norvale was last ended by the system "
                                                 "(signing out, shutting down), your entries "
                                                 "could not be saved");
    return QStringLiteral("%1 in %2: %3.\n\nThe file still holds what was saved before.")
        .arg(opening, QDir::toNativeSeparators(path), Reason_Text(reason, path));
}

QString Folder_Unusable_Text(const QString &folder, const QString &problem)
{
    return QStringLiteral("Your entries could not be saved: the folder %1 cannot be used (%2)."
                          "\n\nNorvale started with its default values and has written nothing.")
        .arg(QDir::toNativeSeparators(folder), Reason_Text(problem, folder));
}
