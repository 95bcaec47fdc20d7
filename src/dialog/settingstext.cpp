#include "settingstext.h"

#include <QSet>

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
// Its name and value are views into the text, not copies, so that a large
// file costs no memory per line.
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

bool Is_Blank(char c)
{
    // As QByteArray::trimmed takes them.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The part of the text from `begin` to `end` without blanks at its ends,
// as a view into the text.
QByteArray Trimmed_View(const QByteArray &text, int begin, int end)
{
    while (begin < end && Is_Blank(text.at(begin)))
        ++begin;
    while (end > begin && Is_Blank(text.at(end - 1)))
        --end;
    return QByteArray::fromRawData(text.constData() + begin, end - begin);
}

// Where the content of the line beginning at `begin` ends, and where the
// content that counts (before any comment) ends.
int Line_End(const QByteArray &text, int begin, int &content_end)
{
    const int size = text.size();
    const char *const data = text.constData();
    bool quoted = false;
    content_end = -1;
    int at = begin;
    while (at < size) {
        const char c = data[at];
        if (content_end >= 0) {
            // In a comment: only the line break counts.
            if (Is_Break(c))
                break;
            ++at;
        } else if (c == '\\') {
            at += 2;
            // A backslash before "\r\n" carries the line over both.
            if (at < size && data[at - 1] == '\r' && data[at] == '\n')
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

// The line that begins at `at`; false at the end of the text. Each line is
// read once, in order: a file of any size is one pass.
bool Next_Line(const QByteArray &text, int at, Ini_Line &line)
{
    if (at >= text.size())
        return false;
    line = Ini_Line();
    line.Begin = at;
    int content_end = 0;
    line.End = Line_End(text, at, content_end);
    // One line break: "\r\n", "\n" or "\r".
    line.Next = line.End;
    if (line.Next < text.size() && text.at(line.Next) == '\r')
        ++line.Next;
    if (line.Next < text.size() && text.at(line.Next) == '\n')
        ++line.Next;
    const QByteArray content = Trimmed_View(text, at, content_end);
    if (content.startsWith('[')) {
        line.Type = Ini_Line::Section;
        const int close = content.lastIndexOf(']');
        const int name_end = close > 0 ? close : content.size();
        line.Name = Trimmed_View(text, static_cast<int>(content.constData() - text.constData()) + 1,
                                 static_cast<int>(content.constData() - text.constData()) +
                                     std::max(name_end, 1));
    } else {
        const int equals = content.indexOf('=');
        if (equals > 0) {
            const int offset = static_cast<int>(content.constData() - text.constData());
            line.Type = Ini_Line::Key;
            line.Name = Trimmed_View(text, offset, offset + equals);
            line.Value = Trimmed_View(text, offset + equals + 1, offset + content.size());
        }
    }
    return true;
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

// Whether a line this save writes reads, on its own, as the key with that
// value: it begins a line and ends with a line break (or the text), so it
// reads the same in the whole text.
bool Reads_As(const QByteArray &written, const QString &key, const QByteArray &value)
{
    Ini_Line line;
    return Next_Line(written, 0, line) && line.Type == Ini_Line::Key &&
           line.Name == key.toUtf8() && line.Value == value && line.Next == written.size();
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
    Ini_Line line;
    for (int at = Text_Start(text); Next_Line(text, at, line); at = line.Next) {
        if (line.Type == Ini_Line::Section)
            general = Is_General(line);
        else if (general && line.Type == Ini_Line::Key)
            // A copy: the view would not outlive the text.
            values.insert(QString::fromUtf8(line.Name),
                          QByteArray(line.Value.constData(), line.Value.size()));
    }
    return values;
}

bool Merge_Settings_Text(const QByteArray &text, const QVariantMap &changed,
                         const QVariantMap &defaults, QByteArray &merged)
{
    // One pass over the text: each line is copied, or written anew where it
    // is one of this program's keys in the General section; the keys the
    // section lacks go in at the end, where its first header was (or where
    // the text begins when it has keys before any header, which QSettings
    // takes as the General section too).
    const int start = Text_Start(text);
    const QByteArray line_break = Line_Break_Of(text);
    bool checked = true;
    merged = text.left(start);
    // Room for the keys added, so that putting them in moves the text but
    // never copies it.
    merged.reserve(text.size() + 1024);
    QSet<QString> present;
    int insert_at = -1;
    bool header_line_ended = true;
    bool keys_before_header = false;
    bool any_line = false;
    bool general = true;
    bool any_section = false;
    Ini_Line line;
    for (int at = start; Next_Line(text, at, line); at = line.Next) {
        any_line = true;
        const QByteArray line_end =
            QByteArray::fromRawData(text.constData() + line.End, line.Next - line.End);
        if (line.Type == Ini_Line::Section) {
            general = Is_General(line);
            any_section = true;
        }
        const bool ours = general && line.Type == Ini_Line::Key;
        const QString key = ours ? QString::fromUtf8(line.Name) : QString();
        if (ours && !any_section)
            keys_before_header = true;
        if (ours)
            present.insert(key);
        if (ours && changed.contains(key)) {
            const QByteArray value = Settings_Value_Text(changed.value(key));
            const QByteArray written = line.Name + '=' + value + line_end;
            checked = checked && Reads_As(written, key, value) &&
                      (merged.size() == start || Is_Break(merged.at(merged.size() - 1)));
            merged += written;
        } else {
            merged.append(text.constData() + line.Begin, line.Next - line.Begin);
        }
        if (general && line.Type == Ini_Line::Section && insert_at < 0) {
            insert_at = merged.size();
            header_line_ended = !line_end.isEmpty();
        }
    }

    // The keys the section lacks, in QSettings' order (by name).
    QVariantMap added_keys;
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        if (!present.contains(it.key()))
            added_keys.insert(it.key(), it.value());
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        if (!present.contains(it.key()) && !changed.contains(it.key()))
            added_keys.insert(it.key(), it.value());
    QByteArray added;
    for (auto it = added_keys.cbegin(); it != added_keys.cend(); ++it) {
        const QByteArray value = Settings_Value_Text(it.value());
        const QByteArray written = it.key().toUtf8() + '=' + value + line_break;
        checked = checked && Reads_As(written, it.key(), value);
        added += written;
    }
    if (added.isEmpty())
        return checked;
    if (insert_at >= 0) {
        if (!header_line_ended)
            added.prepend(line_break);
    } else if (keys_before_header) {
        insert_at = start;
    } else {
        insert_at = start;
        // Only other sections: a General section of its own before them.
        added.prepend("[General]" + line_break);
        if (any_line)
            added += line_break;
    }
    merged.insert(insert_at, added);
    return checked;
}

QByteArray Merged_Settings_Text(const QByteArray &text, const QVariantMap &changed,
                                const QVariantMap &defaults)
{
    QByteArray merged;
    Merge_Settings_Text(text, changed, defaults, merged);
    return merged;
}
