// Run by the build: writes the header from which the `vorlix` command, which loads no Qt,
// lists the "vorlix:" links in its usage. The links and their titles come from the command
// rows, so a new URL command shows there without being written twice.

#include "app/support/AppCommand.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdio>

using namespace vorlix;
using namespace Qt::StringLiterals;

namespace {

// A C++ string literal of `text` in UTF-8, every byte outside printable ASCII escaped.
QByteArray literal(const QString& text)
{
    QByteArray result = "\"";
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\' && c != '?')
            result += c;
        else
            result += "\\" + QByteArray::number(byte, 8).rightJustified(3, '0');
    }
    return result + "\"";
}

// The menu title without what only a menu shows: the delay's "(%1 s)", the "…" of a command
// that opens a window.
QString plainTitle(const CommandRow& row)
{
    QString title = row.menuTitle();
    if (const qsizetype placeholder = title.indexOf(u"%1"_s); placeholder >= 0) {
        const qsizetype open = title.lastIndexOf(u'(', placeholder);
        const qsizetype close = title.indexOf(u')', placeholder);
        if (open >= 0 && close > open)
            title.remove(open, close - open + 1);
    }
    if (title.endsWith(u'…'))
        title.chop(1);
    return title.trimmed();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    QByteArray header = "#pragma once\n"
                        "// Written by the build (src/app/URLCommandList.cpp) from the command rows.\n\n"
                        "namespace vorlix::URLCommandList {\n\n"
                        "// One link of a command; a command's other links name the first as `sameAs`.\n"
                        "struct Entry {\n"
                        "    const char* link;\n"
                        "    const char* title;\n"
                        "    bool confirmed; // asked to confirm when a link asks for it\n"
                        "    const char* sameAs;\n"
                        "};\n\n"
                        "inline constexpr Entry entries[] = {\n";
    for (const CommandRow& row : commandRows::table) {
        QStringList links;
        for (const std::string_view word : row.urlWords)
            if (!word.empty())
                links << u"vorlix://"_s + (row.isCaptureWord ? u"capture/"_s : QString()) +
                             QString::fromLatin1(word.data(), qsizetype(word.size()));
        if (links.isEmpty())
            continue;
        for (const QString& link : links)
            header += "    {" + literal(link) + ", " + literal(plainTitle(row)) + ", " +
                      (row.confirmedFromURL ? "true" : "false") + ", " +
                      literal(link == links.front() ? QString() : links.front()) + "},\n";
    }
    header += "};\n\n} // namespace vorlix::URLCommandList\n";

    // Written only when it changed, so that the command is not built again for nothing.
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (file.open(QIODevice::ReadOnly) && file.readAll() == header)
        return 0;
    file.close();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(header) != header.size()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
