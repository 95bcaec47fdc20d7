#ifndef NORVALE_SETTINGSTEXT_H
#define NORVALE_SETTINGSTEXT_H

#include <QByteArray>
#include <QString>
#include <QVariantMap>

// The settings file's text, as QSettings reads it in its INI format, changed
// line by line: the lines of this program's keys are written anew, and
// every other byte of the file (other programs' keys and sections, comments,
// blank lines, line ends) stays exactly as it was. QSettings itself would
// rewrite the whole file in its own way (comments dropped, non-ASCII text
// escaped), which other programs sharing the file do not expect.

// The text with every key of `changed` set, and every key of `defaults`
// that the text lacks added, each in the General section, the values
// written as QSettings writes them. `text` is UTF-8 (or any ASCII-based
// encoding): only ASCII is looked at.
QByteArray Merged_Settings_Text(const QByteArray &text, const QVariantMap &changed,
                                const QVariantMap &defaults);

// The same merge, into `merged`, in one pass over the text; false unless
// every line it writes reads, as QSettings reads the whole text, as the key
// and value meant (so that a save never puts a text in place that does not
// hold what it saved).
bool Merge_Settings_Text(const QByteArray &text, const QVariantMap &changed,
                         const QVariantMap &defaults, QByteArray &merged);

// How QSettings writes a value of this program (a number or a bool).
QByteArray Settings_Value_Text(const QVariant &value);

#endif
