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
    // Whole or not at all: a note cut short by a full disk, or an empty
    // one, would tell the next start nothing.
    const QString path = Message_Path(folder);
    const QByteArray data = text.toUtf8();
    // Never written through a link put in its place: the link goes, and
    // the note is a file of its own.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path))
        return false;
    QSaveFile file(path);
    if (data.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    QFile written(path);
    if (written.open(QIODevice::ReadOnly) && written.readAll() == data)
        return true;
    written.close();
    QFile::remove(path);
    return false;
}

QString Read_Pending_Message(const QString &folder)
{
    const QString path = Message_Path(folder);
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.read(Largest_Message)).trimmed();
}

void Remove_Pending_Message(const QString &folder, const QString &text)
{
    const QFileInfo info(Message_Path(folder));
    if (!info.isSymLink() && info.isFile() && Read_Pending_Message(folder) == text)
        QFile::remove(info.filePath());
}

QString Take_Pending_Message(const QString &folder)
{
    QString text = Read_Pending_Message(folder);
    Remove_Pending_Message(folder, text);
    return text;
}
