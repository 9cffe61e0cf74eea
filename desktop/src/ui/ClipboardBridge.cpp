#include "ClipboardBridge.h"

#include "SymbolPicture.h"

#include <quarry/clipboard/Clipboard.h>

#include <QtCore/QBuffer>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

#include <strings.h>

#include <climits>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// A picture larger than this is offered as a metafile only: its raster form would not fit memory.
constexpr qint64 kMostPicturePixels = 64 * 1024 * 1024;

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

QRgb ToRgb(uint32_t colorReference) {
    return qRgb(static_cast<int>(colorReference & 0xFF), static_cast<int>((colorReference >> 8) & 0xFF),
                static_cast<int>((colorReference >> 16) & 0xFF));
}

// The symbol as a two-colour PNG, each module dotsWide x dotsHigh pixels; empty when it is too
// large to draw.
QByteArray SymbolPng(const SymbolPicture& picture, int dotsPerInch) {
    const int dotsWide = DotsAtResolution(picture.moduleWidth, dotsPerInch);
    const int dotsHigh = DotsAtResolution(picture.moduleHeight, dotsPerInch);
    const qint64 width = static_cast<qint64>(picture.width) * dotsWide;
    const qint64 height = static_cast<qint64>(picture.rows) * dotsHigh;
    if (width > INT_MAX || height > INT_MAX || width * height > kMostPicturePixels)
        return QByteArray();
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_Indexed8);
    if (image.isNull())
        return QByteArray();
    image.setColorTable({ToRgb(picture.backgroundColor), ToRgb(picture.barColor)});
    const qreal dotsPerMetre = dotsPerInch / 0.0254;
    image.setDotsPerMeterX(qRound(dotsPerMetre));
    image.setDotsPerMeterY(qRound(dotsPerMetre));
    for (int row = 0; row < picture.rows; ++row) {
        uchar* first = image.scanLine(row * dotsHigh);
        for (int column = 0; column < picture.width; ++column)
            std::memset(first + static_cast<qint64>(column) * dotsWide,
                        picture.modules[static_cast<size_t>(row) * picture.width + column], dotsWide);
        for (int line = 1; line < dotsHigh; ++line)
            std::memcpy(image.scanLine(row * dotsHigh + line), first, static_cast<size_t>(width));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return QByteArray();
    return png;
}

void AddPicture(QMimeData* data, const std::vector<unsigned char>& emf, int pictureResolution) {
    data->setData(QStringLiteral("image/emf"), Bytes(emf));
    data->setData(QStringLiteral("image/x-emf"), Bytes(emf));
    SymbolPicture picture;
    if (!ReadSymbolPicture(emf, picture))
        return;
    const QByteArray png = SymbolPng(picture, pictureResolution);
    if (!png.isEmpty())
        data->setData(QStringLiteral("image/png"), png);
}

} // namespace

QMimeData* ClipboardMimeData(const std::vector<quarry::ClipboardItem>& content, int pictureResolution) {
    // Held until it is whole, so that memory running out while it is filled leaks nothing.
    auto data = std::make_unique<QMimeData>();
    for (const quarry::ClipboardItem& item : content) {
        if (item.format == CF_TEXT) {
            data->setText(QString::fromLatin1(TextBytes(item.bytes)));
        } else if (item.format == CF_ENHMETAFILE) {
            AddPicture(data.get(), item.bytes, pictureResolution);
        } else if (strcasecmp(item.name.c_str(), "Rich Text Format") == 0) {
            const QByteArray rtf = TextBytes(item.bytes);
            data->setData(QStringLiteral("text/rtf"), rtf);
        }
    }
    return data.release();
}

namespace {

// The forwarding hook, with the resolution of the pictures it forwards. Without an application
// object there is no desktop clipboard to reach, and the process's clipboard is the only one. Memory
// running out while the desktop form is made leaves the hook as std::bad_alloc.
quarry::ClipboardForwardHook BridgeHook(int pictureResolution) {
    return [pictureResolution](const std::vector<quarry::ClipboardItem>& content) {
        if (QGuiApplication::instance() == nullptr)
            return true;
        QClipboard* clipboard = QGuiApplication::clipboard();
        std::unique_ptr<QMimeData> made(ClipboardMimeData(content, pictureResolution));
        const QPointer<QMimeData> data(made.get());
        clipboard->setMimeData(made.release(), QClipboard::Clipboard);
        // Qt says nothing when the clipboard did not take the data (a window system that would not
        // make the program the clipboard's owner, a platform without that clipboard): it drops the
        // data, or offers other data than this.
        return !data.isNull() && clipboard->mimeData(QClipboard::Clipboard) == data.data();
    };
}

} // namespace

ClipboardPictureResolution::ClipboardPictureResolution(int dotsPerInch)
    : m_previous(quarry::SetClipboardForwardHook(quarry::ClipboardForwardHook())) {
    if (m_previous)
        quarry::SetClipboardForwardHook(
            BridgeHook(dotsPerInch > 0 ? dotsPerInch : kDefaultPictureResolution));
}

ClipboardPictureResolution::~ClipboardPictureResolution() {
    quarry::SetClipboardForwardHook(std::move(m_previous));
}

void InstallClipboardBridge() {
    quarry::SetClipboardForwardHook(BridgeHook(kDefaultPictureResolution));
}

void RemoveClipboardBridge() {
    quarry::SetClipboardForwardHook(quarry::ClipboardForwardHook());
}
