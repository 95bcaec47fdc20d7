#include "settingstext.h"

#include <QSet>

#include <algorithm>
#include <cstring>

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
// Its name and value are where they stand in the text, so that a large
// file costs neither memory nor an allocation per line.
struct Ini_Line
{
    int Begin = 0;
    int End = 0;  // where its line break begins
    int Next = 0; // after its line break
    enum Kind { Other, Section, Key };
    Kind Type = Other;
    // Of the key, or of the section; and of a key's value, blanks around
    // each dropped.
    int Name_Begin = 0;
    int Name_End = 0;
    int Value_Begin = 0;
    int Value_End = 0;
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

// What QSettings passes over before a line's header or key: a line that
// begins with any other blank ("\v[General]") is no header.
bool Is_Space_Or_Tab(char c)
{
    return c == ' ' || c == '\t';
}

// Moves the ends of a part of the text past the blanks at them.
void Trim(const char *data, int &begin, int &end)
{
    while (begin < end && Is_Blank(data[begin]))
        ++begin;
    while (end > begin && Is_Blank(data[end - 1]))
        --end;
}

// Where the first of the character stands from `begin` to `end`, or -1.
int Find(const char *data, int begin, int end, char c)
{
    const void *found = std::memchr(data + begin, c, static_cast<size_t>(end - begin));
    return found ? static_cast<int>(static_cast<const char *>(found) - data) : -1;
}

// Where the content of the line beginning at `begin` ends, and where the
// content that counts (before any comment) ends: -1 where the line holds
// neither quotes nor backslashes, for Content_End to find when needed.
int Line_End(const QByteArray &text, int begin, int &content_end)
{
    const int size = text.size();
    const char *const data = text.constData();
    // Most lines hold neither quotes nor backslashes: they end at the first
    // line break, found at the speed of memchr. Looked for within a few
    // kilobytes only, so that a text without "\n" is not searched to its
    // end for every line.
    const int window_end = std::min(size, begin + 4096);
    const int newline = Find(data, begin, window_end, '\n');
    int end = newline < 0 ? window_end : newline;
    const int carriage_return = Find(data, begin, end, '\r');
    if (carriage_return >= 0)
        end = carriage_return;
    const bool whole = newline >= 0 || carriage_return >= 0 || window_end == size;
    if (whole && Find(data, begin, end, '\\') < 0 && Find(data, begin, end, '"') < 0) {
        content_end = -1;
        return end;
    }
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
// read once, in order: a file of any size is one pass. Where no key is
// wanted (in other programs' sections), only a section's header is told.
bool Next_Line(const QByteArray &text, int at, Ini_Line &line, bool keys_wanted = true)
{
    if (at >= text.size())
        return false;
    const char *const data = text.constData();
    line = Ini_Line();
    line.Begin = at;
    int content_end = 0;
    line.End = Line_End(text, at, content_end);
    // One line break: "\r\n", "\n" or "\r".
    line.Next = line.End;
    if (line.Next < text.size() && data[line.Next] == '\r')
        ++line.Next;
    if (line.Next < text.size() && data[line.Next] == '\n')
        ++line.Next;
    int begin = at;
    while (begin < line.End && Is_Space_Or_Tab(data[begin]))
        ++begin;
    const bool header = begin < line.End && data[begin] == '[';
    if (!header && !keys_wanted)
        return true;
    if (content_end < 0) {
        const int comment = Find(data, begin, line.End, ';');
        content_end = comment < 0 ? line.End : comment;
    }
    int end = content_end;
    Trim(data, begin, end);
    if (header && begin < end) {
        line.Type = Ini_Line::Section;
        int close = end - 1;
        while (close > begin && data[close] != ']')
            --close;
        line.Name_Begin = begin + 1;
        line.Name_End = std::max(close > begin ? close : end, begin + 1);
        Trim(data, line.Name_Begin, line.Name_End);
    } else if (!header) {
        const int equals = Find(data, begin, end, '=');
        if (equals > begin) {
            line.Type = Ini_Line::Key;
            line.Name_Begin = begin;
            line.Name_End = equals;
            Trim(data, line.Name_Begin, line.Name_End);
            line.Value_Begin = equals + 1;
            line.Value_End = end;
            Trim(data, line.Value_Begin, line.Value_End);
        }
    }
    return true;
}

QByteArray Name_Of(const QByteArray &text, const Ini_Line &line)
{
    return text.mid(line.Name_Begin, line.Name_End - line.Name_Begin);
}

QByteArray Value_Of(const QByteArray &text, const Ini_Line &line)
{
    return text.mid(line.Value_Begin, line.Value_End - line.Value_Begin);
}

bool Is_General(const QByteArray &text, const Ini_Line &line)
{
    return line.Name_End - line.Name_Begin == 7 &&
           qstrnicmp(text.constData() + line.Name_Begin, "general", 7) == 0;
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
           Name_Of(written, line) == key.toUtf8() && Value_Of(written, line) == value &&
           line.Next == written.size();
}

} // namespace

QByteArray Settings_Value_Text(const QVariant &value)
{
    // QSettings writes numbers and bools as QVariant puts them into words,
    // which for these needs neither quotes nor escapes.
    return value.toString().toUtf8();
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
    // Unchanged lines are copied in runs, up to the next line written anew.
    int copied_to = start;
    Ini_Line line;
    for (int at = start; Next_Line(text, at, line, general); at = line.Next) {
        any_line = true;
        if (line.Type == Ini_Line::Section) {
            general = Is_General(text, line);
            any_section = true;
        }
        if (general && line.Type == Ini_Line::Key) {
            const QByteArray name = Name_Of(text, line);
            const QString key = QString::fromUtf8(name);
            if (!any_section)
                keys_before_header = true;
            present.insert(key);
            if (changed.contains(key)) {
                merged.append(text.constData() + copied_to, line.Begin - copied_to);
                copied_to = line.Next;
                const QByteArray value = Settings_Value_Text(changed.value(key));
                const QByteArray written =
                    name + '=' + value + text.mid(line.End, line.Next - line.End);
                checked = checked && Reads_As(written, key, value) &&
                          (merged.size() == start || Is_Break(merged.at(merged.size() - 1)));
                merged += written;
            }
        }
        if (general && line.Type == Ini_Line::Section && insert_at < 0) {
            merged.append(text.constData() + copied_to, line.Next - copied_to);
            copied_to = line.Next;
            insert_at = merged.size();
            header_line_ended = line.Next > line.End;
        }
    }
    merged.append(text.constData() + copied_to, text.size() - copied_to);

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
