#include "settingstext.h"

#include <QSet>
#include <QVector>

#include <algorithm>

namespace {

// What QSettings writes between lines in a file it makes.
#ifdef Q_OS_WIN
const char *const Native_Line_End = "\r\n";
#else
const char *const Native_Line_End = "\n";
#endif

const char *const Utf8_Mark = "\xef\xbb\xbf";

// One line of the file as QSettings' INI reader divides it: a quoted value
// or a backslash before the line break carries it on over the next line;
// a semicolon outside quotes begins a comment that ends with the line.
struct Ini_Line
{
    int Begin = 0;
    int End = 0;  // where its line break begins
    int Next = 0; // after its line break
    enum Kind { Other, Section, Key };
    Kind Type = Other;
    QByteArray Name;  // of the key, or of the section
    QByteArray Value; // of a key, blanks around it dropped
};

bool Is_Break(char c)
{
    return c == '\n' || c == '\r';
}

// Where the content of the line beginning at `begin` ends, and where the
// content that counts (before any comment) ends.
int Line_End(const QByteArray &text, int begin, int &content_end)
{
    const int size = text.size();
    bool quoted = false;
    content_end = -1;
    int at = begin;
    while (at < size) {
        const char c = text.at(at);
        if (content_end >= 0) {
            // In a comment: only the line break counts.
            if (Is_Break(c))
                break;
            ++at;
        } else if (c == '\\') {
            at += 2;
            // A backslash before "\r\n" carries the line over both.
            if (at < size && text.at(at - 1) == '\r' && text.at(at) == '\n')
                ++at;
        } else if (c == '"') {
            quoted = !quoted;
            ++at;
        } else if (!quoted && c == ';') {
            content_end = at;
            ++at;
        } else if (!quoted && Is_Break(c)) {
            break;
        } else {
            ++at;
        }
    }
    at = std::min(at, size);
    if (content_end < 0)
        content_end = at;
    return at;
}

QVector<Ini_Line> Split_Lines(const QByteArray &text, int start)
{
    QVector<Ini_Line> lines;
    int at = start;
    while (at < text.size()) {
        Ini_Line line;
        line.Begin = at;
        int content_end = 0;
        line.End = Line_End(text, at, content_end);
        // One line break: "\r\n", "\n" or "\r".
        line.Next = line.End;
        if (line.Next < text.size() && text.at(line.Next) == '\r')
            ++line.Next;
        if (line.Next < text.size() && text.at(line.Next) == '\n')
            ++line.Next;
        const QByteArray content = text.mid(at, content_end - at).trimmed();
        if (content.startsWith('[')) {
            line.Type = Ini_Line::Section;
            const int close = content.lastIndexOf(']');
            line.Name = content.mid(1, close > 0 ? close - 1 : -1).trimmed();
        } else {
            const int equals = content.indexOf('=');
            if (equals > 0) {
                line.Type = Ini_Line::Key;
                line.Name = content.left(equals).trimmed();
                line.Value = content.mid(equals + 1).trimmed();
            }
        }
        lines.append(line);
        at = line.Next;
    }
    return lines;
}

bool Is_General(const Ini_Line &line)
{
    return line.Name.compare("general", Qt::CaseInsensitive) == 0;
}

int Text_Start(const QByteArray &text)
{
    return text.startsWith(Utf8_Mark) ? 3 : 0;
}

QByteArray Line_Break_Of(const QByteArray &text)
{
    const int newline = text.indexOf('\n');
    if (newline > 0 && text.at(newline - 1) == '\r')
        return "\r\n";
    if (newline >= 0)
        return "\n";
    return text.contains('\r') ? "\r" : Native_Line_End;
}

} // namespace

QByteArray Settings_Value_Text(const QVariant &value)
{
    // QSettings writes numbers and bools as QVariant puts them into words,
    // which for these needs neither quotes nor escapes.
    return value.toString().toUtf8();
}

QMap<QString, QByteArray> Settings_Text_Values(const QByteArray &text)
{
    QMap<QString, QByteArray> values;
    bool general = true;
    for (const Ini_Line &line : Split_Lines(text, Text_Start(text))) {
        if (line.Type == Ini_Line::Section)
            general = Is_General(line);
        else if (general && line.Type == Ini_Line::Key)
            values.insert(QString::fromUtf8(line.Name), line.Value);
    }
    return values;
}

QByteArray Merged_Settings_Text(const QByteArray &text, const QVariantMap &changed,
                                const QVariantMap &defaults)
{
    const int start = Text_Start(text);
    const QVector<Ini_Line> lines = Split_Lines(text, start);
    const QByteArray line_break = Line_Break_Of(text);

    // Which of the keys the General section holds, and where a key it
    // lacks can go: after its first header, or where the text begins when
    // it has keys before any header (QSettings' General section too).
    QVariantMap written = changed;
    QSet<QString> present;
    int header = -1;
    bool keys_before_header = false;
    bool general = true;
    bool any_section = false;
    for (int index = 0; index < lines.size(); ++index) {
        const Ini_Line &line = lines[index];
        if (line.Type == Ini_Line::Section) {
            general = Is_General(line);
            if (general && header < 0)
                header = index;
            any_section = true;
        } else if (general && line.Type == Ini_Line::Key) {
            if (!any_section)
                keys_before_header = true;
            present.insert(QString::fromUtf8(line.Name));
        }
    }
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        if (!present.contains(it.key()) && !written.contains(it.key()))
            written.insert(it.key(), it.value());

    // The keys the section lacks, in QSettings' order (by name).
    QByteArray added;
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        if (!present.contains(it.key()))
            added += it.key().toUtf8() + '=' + Settings_Value_Text(it.value()) + line_break;

    QByteArray merged = text.left(start);
    merged.reserve(text.size() + added.size() + 64);
    if (header < 0 && !added.isEmpty()) {
        if (keys_before_header)
            merged += added;
        else if (lines.isEmpty())
            merged += "[General]" + line_break + added;
        else
            // Only other sections: a General section of its own before them.
            merged += "[General]" + line_break + added + line_break;
    }
    general = true;
    for (int index = 0; index < lines.size(); ++index) {
        const Ini_Line &line = lines[index];
        const QByteArray line_end = text.mid(line.End, line.Next - line.End);
        if (line.Type == Ini_Line::Section)
            general = Is_General(line);
        const QString key = QString::fromUtf8(line.Name);
        if (general && line.Type == Ini_Line::Key && written.contains(key)) {
            merged += line.Name + '=' + Settings_Value_Text(written.value(key)) + line_end;
        } else {
            merged += text.mid(line.Begin, line.Next - line.Begin);
        }
        if (index == header && !added.isEmpty()) {
            if (line_end.isEmpty())
                merged += line_break;
            merged += added;
        }
    }
    return merged;
}
