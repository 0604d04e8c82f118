#pragma once
// A multipart/form-data body: text fields, files and streams, each part with its
// Content-Disposition, joined by a random boundary.
#include "platform/rtl/Streams.h"

#include <QByteArray>
#include <QString>

namespace net {

class TMultipartFormData {
public:
    TMultipartFormData();

    // The value goes as UTF-8 text.
    void AddField(const QString &fieldName, const QString &value);
    // Reads the file now; raises rtl::EFOpenError when it cannot be read.
    void AddFile(const QString &fieldName, const QString &filePath, const QString &contentType = {});
    // Takes the stream's bytes from its start.
    void AddStream(const QString &fieldName, rtl::TStream &stream, const QString &fileName = {},
                   const QString &contentType = {});
    void AddBytes(const QString &fieldName, const QByteArray &bytes, const QString &fileName = {},
                  const QString &contentType = {});

    QString Boundary() const { return fBoundary; }
    // "multipart/form-data; boundary=..."
    QString MimeTypeHeader() const;
    // The whole body, the closing boundary included, positioned at its start.
    rtl::TStream &Stream();

private:
    void AddPart(const QString &fieldName, const QByteArray &bytes, const QString &fileName,
                 const QString &contentType);

    QString fBoundary;
    QByteArray fParts;
    rtl::TMemoryStream fStream;
};

} // namespace net
