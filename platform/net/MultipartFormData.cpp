#include "platform/net/MultipartFormData.h"

#include <QFileInfo>
#include <QRandomGenerator>

namespace net {

namespace {

// A quote or a line break inside a name would end the header field early.
QByteArray QuotedParam(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + bytes + '"';
}

QString GuessContentType(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"txt")
        return QStringLiteral("text/plain");
    if (suffix == u"xml")
        return QStringLiteral("text/xml");
    if (suffix == u"json")
        return QStringLiteral("application/json");
    if (suffix == u"pdf")
        return QStringLiteral("application/pdf");
    if (suffix == u"png")
        return QStringLiteral("image/png");
    if (suffix == u"jpg" || suffix == u"jpeg")
        return QStringLiteral("image/jpeg");
    if (suffix == u"zip")
        return QStringLiteral("application/zip");
    return QStringLiteral("application/octet-stream");
}

} // namespace

TMultipartFormData::TMultipartFormData()
{
    fBoundary = QStringLiteral("----ZELBoundary%1%2")
                    .arg(QRandomGenerator::global()->generate64(), 16, 16, QChar(u'0'))
                    .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
}

void TMultipartFormData::AddPart(const QString &fieldName, const QByteArray &bytes, const QString &fileName,
                                 const QString &contentType)
{
    QByteArray head = "--" + fBoundary.toLatin1() + "\r\nContent-Disposition: form-data; name=" + QuotedParam(fieldName);
    if (!fileName.isEmpty())
        head += "; filename=" + QuotedParam(fileName);
    head += "\r\n";
    if (!contentType.isEmpty())
        head += "Content-Type: " + contentType.toUtf8() + "\r\n";
    fParts += head + "\r\n" + bytes + "\r\n";
}

void TMultipartFormData::AddField(const QString &fieldName, const QString &value)
{
    AddPart(fieldName, value.toUtf8(), {}, {});
}

void TMultipartFormData::AddFile(const QString &fieldName, const QString &filePath, const QString &contentType)
{
    const QByteArray bytes = rtl::ReadWholeFile(filePath);
    const QString name = QFileInfo(filePath).fileName();
    AddPart(fieldName, bytes, name, contentType.isEmpty() ? GuessContentType(name) : contentType);
}

void TMultipartFormData::AddStream(const QString &fieldName, rtl::TStream &stream, const QString &fileName,
                                   const QString &contentType)
{
    stream.SetPosition(0);
    AddBytes(fieldName, stream.ReadAll(), fileName, contentType);
}

void TMultipartFormData::AddBytes(const QString &fieldName, const QByteArray &bytes, const QString &fileName,
                                  const QString &contentType)
{
    const QString type = !contentType.isEmpty() ? contentType : fileName.isEmpty() ? QString() : GuessContentType(fileName);
    AddPart(fieldName, bytes, fileName, type);
}

QString TMultipartFormData::MimeTypeHeader() const
{
    return QStringLiteral("multipart/form-data; boundary=") + fBoundary;
}

rtl::TStream &TMultipartFormData::Stream()
{
    fStream.Clear();
    fStream.WriteBytes(fParts + "--" + fBoundary.toLatin1() + "--\r\n");
    fStream.SetPosition(0);
    return fStream;
}

} // namespace net
