#pragma once
// Conversions between the core's byte strings and Qt's strings. Data files are
// single-byte text in whatever code page they were written in; a text that is
// valid UTF-8 is shown as such, anything else as Latin-1, so no byte is lost
// or turned into a replacement character on the way to the screen.

#include <QFile>
#include <QString>
#include <QStringDecoder>

#include <string>
#include <string_view>

namespace marlix::ui {

inline QString toQString(std::string_view bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString s = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!utf8.hasError())
        return s;
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

/// A file name as the core opens it: the file system's own encoding.
inline std::string toFileName(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

inline QString fromFileName(std::string_view name)
{
    return QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

inline std::string toStdString(const QString& s)
{
    return s.toStdString();
}

}  // namespace marlix::ui
