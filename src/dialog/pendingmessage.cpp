#include "pendingmessage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const char *const Message_File = "not-saved.txt";
// Far more than any message of ours.
const qint64 Largest_Message = 8192;

QString Message_Path(const QString &folder)
{
    return folder + QLatin1Char('/') + QLatin1String(Message_File);
}

} // namespace

bool Keep_Pending_Message(const QString &folder, const QString &text)
{
    QSaveFile file(Message_Path(folder));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

QString Take_Pending_Message(const QString &folder)
{
    const QString path = Message_Path(folder);
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(file.read(Largest_Message)).trimmed();
    file.close();
    file.remove();
    return text;
}
