#include "ClipboardBridge.h"

#include <quarry/clipboard/Clipboard.h>

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <strings.h>

namespace {

QByteArray Bytes(const std::vector<unsigned char>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Text blocks end with their NUL; the desktop takes text without it.
QByteArray TextBytes(const std::vector<unsigned char>& bytes) {
    QByteArray text = Bytes(bytes);
    const qsizetype end = text.indexOf('\0');
    if (end >= 0)
        text.truncate(end);
    return text;
}

} // namespace

QMimeData* ClipboardMimeData(const std::vector<quarry::ClipboardItem>& content) {
    QMimeData* data = new QMimeData;
    for (const quarry::ClipboardItem& item : content) {
        if (item.format == CF_TEXT) {
            data->setText(QString::fromLatin1(TextBytes(item.bytes)));
        } else if (item.format == CF_ENHMETAFILE) {
            data->setData(QStringLiteral("image/emf"), Bytes(item.bytes));
            data->setData(QStringLiteral("image/x-emf"), Bytes(item.bytes));
        } else if (strcasecmp(item.name.c_str(), "Rich Text Format") == 0) {
            const QByteArray rtf = TextBytes(item.bytes);
            data->setData(QStringLiteral("text/rtf"), rtf);
        }
    }
    return data;
}

void InstallClipboardBridge() {
    quarry::SetClipboardForwardHook([](const std::vector<quarry::ClipboardItem>& content) {
        if (QGuiApplication::instance() == nullptr)
            return;
        QGuiApplication::clipboard()->setMimeData(ClipboardMimeData(content), QClipboard::Clipboard);
    });
}

void RemoveClipboardBridge() {
    quarry::SetClipboardForwardHook(quarry::ClipboardForwardHook());
}
