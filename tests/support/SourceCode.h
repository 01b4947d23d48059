#pragma once
// The sources of src/ as the compiler reads them, for the guards that hold a table to what
// the code does: a name in a comment is no use of it, and one in a string is no code.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace vorlix::test {

// The letters, digits and underscores just before `at`.
inline QString wordBefore(const QString& text, qsizetype at)
{
    qsizetype start = at;
    while (start > 0 && (text[start - 1].isLetterOrNumber() || text[start - 1] == u'_'))
        --start;
    return text.mid(start, at - start);
}

// Whether the quote at `quote` opens a raw string: R, uR, UR, LR or u8R comes before it.
inline bool opensRawString(const QString& text, qsizetype quote)
{
    const QString prefix = wordBefore(text, quote);
    return prefix == u"R" || prefix == u"uR" || prefix == u"UR" || prefix == u"LR" || prefix == u"u8R";
}

// Whether the quote at `quote` opens a string or character literal, rather than separating
// the digits of a number (1'000, 0xFF'FF).
inline bool opensLiteral(const QString& text, qsizetype quote)
{
    const QString prefix = wordBefore(text, quote);
    return prefix.isEmpty() || prefix == u"u" || prefix == u"U" || prefix == u"L" || prefix == u"u8";
}

// `text` without its comments (each left as one space, its line breaks kept) and, unless
// `keepLiterals`, with the contents of its string and character literals left out ("",
// ''), raw strings included.
inline QString withoutComments(const QString& text, bool keepLiterals = true)
{
    QString code;
    code.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (c == u'/' && next == u'/') {
            while (i < n && text[i] != u'\n')
                ++i;
            code += u' ';
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = text.indexOf(u"*/", i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            code += u' ';
            code += QString(text.mid(i, stop - i).count(u'\n'), u'\n');
            i = stop;
        } else if (c == u'"' && opensRawString(text, i)) {
            const qsizetype open = text.indexOf(u'(', i + 1);
            const QString delimiter = u')' + text.mid(i + 1, open - i - 1) + u'"';
            const qsizetype end = open < 0 ? -1 : text.indexOf(delimiter, open + 1);
            const qsizetype stop = end < 0 ? n : end + delimiter.size();
            code += keepLiterals ? text.mid(i, stop - i) : QStringLiteral("\"\"");
            i = stop;
        } else if ((c == u'"' || c == u'\'') && opensLiteral(text, i)) {
            qsizetype j = i + 1;
            while (j < n && text[j] != c && text[j] != u'\n')
                j += text[j] == u'\\' ? 2 : 1;
            const qsizetype stop = std::min(j + 1, n);
            code += keepLiterals ? text.mid(i, stop - i) : QString(2, c);
            i = stop;
        } else {
            code += c;
            ++i;
        }
    }
    return code;
}

// A source file under the source tree's src/, with its path from there.
struct SourceFile {
    QString path; // e.g. "app/support/CaptureSettings.h"
    QString text;
};

// Every .h and .cpp file under src/ of the source tree, in a stable order.
inline std::vector<SourceFile> sourceFiles(const QString& sourceRoot)
{
    const QDir src(sourceRoot + QStringLiteral("/src"));
    QStringList paths;
    QDirIterator files(src.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        paths << src.relativeFilePath(files.next());
    paths.sort();
    std::vector<SourceFile> sources;
    for (const QString& path : paths) {
        QFile file(src.filePath(path));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            sources.push_back({path, QString::fromUtf8(file.readAll())});
    }
    return sources;
}

} // namespace vorlix::test
