#include "platform/files/Paths.h"

#include <QStringDecoder>

namespace {

template <typename Text> Text Joined(const Text &folder, const Text &name)
{
    if (folder.endsWith('/'))
        return folder + name;
    return folder + '/' + name;
}

} // namespace

QString JoinPath(const QString &folder, const QString &name)
{
    return Joined(folder, name);
}

QByteArray JoinPath(const QByteArray &folder, const QByteArray &name)
{
    return Joined(folder, name);
}

QString DecodedName(QByteArrayView bytes)
{
    // Else a byte-order mark at the start would be dropped, so that two names that differ by
    // it show alike, and a sequence cut short at the end kept back for bytes still to come.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom
                                                    | QStringDecoder::Flag::Stateless);
    return decode(bytes);
}

QUrl FileUrl(const QByteArray &path)
{
    return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"), QUrl::StrictMode);
}

QByteArray LocalPath(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    const QByteArray path =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    // As QUrl::toLocalFile gives a URL that names a host.
    return url.host().isEmpty() ? path : "//" + url.host().toUtf8() + path;
}
