// The main dialog's export, clipboard and help commands.
#include "MainDialog.h"

#include "ClipboardBridge.h"
#include "ExportCommands.h"

#include <quarry/clipboard/Clipboard.h>
#include <quarry/system/HtmlHelp.h>
#include <quarry/system/ModuleLoader.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Old clipboard blocks were asked for as shareable between programs; here every block is.
const UINT kShareableBlock = 0x2000;

// Why a copy failed when the clipboard, held by the program, did not take the data.
const std::string kClipboardRefused = "the clipboard did not take it";

// Why a copy failed when the clipboard took the data but CloseClipboard could not hand it on to
// the desktop's clipboard, from the last error CloseClipboard left.
std::string ForwardFailureReason(DWORD lastError) {
    if (lastError == static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY))
        return std::strerror(ENOMEM);
    return kClipboardRefused;
}

// A global block holding the text with its NUL; null when it cannot be had.
HGLOBAL TextBlock(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | kShareableBlock, text.size() + 1);
    if (block == nullptr)
        return nullptr;
    void* bytes = GlobalLock(block);
    if (bytes == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(bytes, text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    return block;
}

// The extension of a save dialog's type, "png" for "PNG files (*.png)"; empty when it names none.
QString TypeExtension(const QString& nameFilter) {
    static const QRegularExpression kPattern(QString::fromLatin1("\\(\\*\\.(\\w+)\\)"));
    return kPattern.match(nameFilter).captured(1);
}

} // namespace

QString MainDialog::ChooseExportFileName() {
    QFileDialog dialog(this, QApplication::translate("MainDialog", "Export As..."), QDir::homePath(),
                       QApplication::translate(
                           "MainDialog", "Windows Enhanced MetaFile (*.emf);;PNG files (*.png);;EPS files "
                                         "(*.eps);;BMP files (*.bmp);;SVG files (*.svg)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets that of the selected type, as the save dialogs of
    // other systems add it: the dialog then asks about replacing the file that will be written,
    // not about a file of the bare name, which stays untouched.
    const auto followType = [&dialog](const QString& nameFilter) {
        dialog.setDefaultSuffix(TypeExtension(nameFilter));
    };
    followType(dialog.selectedNameFilter());
    connect(&dialog, &QFileDialog::filterSelected, &dialog, followType);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

int MainDialog::ModuleWidthHimetric(int resolution) {
    const QByteArray fontName = ui.cmbFontName->currentText().toLocal8Bit();
    const float pointSize = static_cast<float>(ui.cmbFontSize->currentData().toInt());
    return ::ModuleWidthHimetric(m_settings.getXDimValueFromFontSize(), m_settings.getXDim(),
                                 fontName.constData(), pointSize, resolution);
}

void MainDialog::onExport() {
    if (m_result == nullptr)
        return;
    const QString fileName = ChooseExportFileName();
    if (fileName.isEmpty())
        return;
    const int resolution = static_cast<int>(m_settings.getResolution());
    const int foreColor = static_cast<int>(m_settings.getForeColor());
    const int backColor = static_cast<int>(m_settings.getBackColor());
    const int moduleWidth = ModuleWidthHimetric(resolution);
    // The file system's own encoding of the name, so that the file gets exactly the name chosen.
    const std::string name = QFile::encodeName(fileName).toStdString();
    const ExportImageType image = ImageTypeForFileName(name);
    // For a file that it could not create or write, the encoder library leaves the reason of the
    // call that failed in errno, or 0 when none did; for any other status errno says nothing.
    errno = 0;
    const int status = image.vector
                           ? m_encoder.PaintImageVector(m_result, name.c_str(), moduleWidth, resolution,
                                                        foreColor, backColor, image.type)
                           : m_encoder.PaintImageRaster(m_result, name.c_str(),
                                                        static_cast<int>(m_settings.getPixelsPerModule()),
                                                        foreColor, backColor, image.type);
    const int systemError = errno;
    if (status != 0)
        ShowCommandFailure(QString::fromLatin1("The image could not be exported to %1")
                               .arg(QDir::toNativeSeparators(fileName)),
                           PainterFailureReason(status, systemError, m_encoder.GetErrorMessage(status)));
}

void MainDialog::OnCopyEMF() {
    if (m_result == nullptr)
        return;
    const int resolution = static_cast<int>(m_settings.getResolution());
    const int foreColor = static_cast<int>(m_settings.getForeColor());
    const int backColor = static_cast<int>(m_settings.getBackColor());
    int status = 0;
    {
        // The desktop's PNG form of the picture is drawn at the resolution the picture is made for.
        const ClipboardPictureResolution pictureResolution(resolution);
        status = m_encoder.PaintImageClipboard(m_result, ModuleWidthHimetric(resolution), resolution,
                                               foreColor, backColor);
    }
    if (status != 0)
        ShowCommandFailure(QString::fromLatin1("The picture could not be copied to the clipboard"),
                           PainterFailureReason(status, 0, m_encoder.GetErrorMessage(status)));
}

void MainDialog::OnCopyRTF() {
    if (m_result == nullptr)
        return;
    const QString textFailure =
        QString::fromLatin1("The barcode string could not be copied to the clipboard");
    std::vector<char> buffer(kBarcodeBufferSize, '\0');
    int size = kBarcodeBufferSize;
    const int status = m_encoder.ResultGetBarcodeString(m_result, buffer.data(), &size, "\n");
    if (status != 0) {
        ShowCommandFailure(textFailure, BarcodeStringFailureReason(status));
        return;
    }
    buffer.back() = '\0';
    const std::string barcode(buffer.data());

    if (!OpenClipboard(nullptr)) {
        ShowCommandFailure(textFailure, ClipboardBusyReason());
        return;
    }
    HGLOBAL textBlock = TextBlock(barcode);
    if (textBlock == nullptr) {
        CloseClipboard();
        ShowCommandFailure(textFailure, std::string(std::strerror(ENOMEM)));
        return;
    }
    EmptyClipboard();
    const bool textTaken = SetClipboardData(CF_TEXT, textBlock) != nullptr;
    // Closing hands the content on to the desktop's clipboard; text that did not get there is
    // not copied for the user, who would paste what was there before.
    const bool textForwarded = CloseClipboard() != FALSE;
    const DWORD textForwardFailure = GetLastError();
    if (!textTaken || !textForwarded) {
        // The rich text is not tried, so that the message tells all that happened: nothing was copied.
        if (!textTaken)
            GlobalFree(textBlock);
        ShowCommandFailure(textFailure,
                           textTaken ? ForwardFailureReason(textForwardFailure) : kClipboardRefused);
        return;
    }

    const QByteArray fontName = ui.cmbFontName->currentText().toLocal8Bit();
    const int pointSize = ui.cmbFontSize->currentData().toInt();
    const QString richFailure =
        QString::fromLatin1("The barcode string was copied as plain text, but not as rich text");
    HGLOBAL richBlock = TextBlock(BarcodeRichText(fontName.constData(), pointSize, barcode));
    if (richBlock == nullptr) {
        ShowCommandFailure(richFailure, std::string(std::strerror(ENOMEM)));
        return;
    }
    if (!OpenClipboard(nullptr)) {
        GlobalFree(richBlock);
        ShowCommandFailure(richFailure, ClipboardBusyReason());
        return;
    }
    const bool richTaken =
        SetClipboardData(RegisterClipboardFormatA("Rich Text Format"), richBlock) != nullptr;
    const bool richForwarded = CloseClipboard() != FALSE;
    const DWORD richForwardFailure = GetLastError();
    if (!richTaken) {
        GlobalFree(richBlock);
        ShowCommandFailure(richFailure, kClipboardRefused);
    } else if (!richForwarded) {
        // The desktop keeps the plain text that the first close handed on.
        ShowCommandFailure(richFailure, ForwardFailureReason(richForwardFailure));
    }
}

void MainDialog::ShowCommandFailure(const QString& what, const QString& reason) {
    QMessageBox::warning(this, windowTitle(), what + QString::fromLatin1(": ") + reason + QLatin1Char('.'));
}

void MainDialog::ShowCommandFailure(const QString& what, const std::string& reason) {
    ShowCommandFailure(what, QString::fromLocal8Bit(reason.c_str()));
}

void MainDialog::OnBtnHelp() {
    WCHAR program[260] = {};
    const DWORD length = GetModuleFileNameW(nullptr, program, 260);
    if (length == 0 || length >= 260)
        return;
    std::u16string path(program, length);
    const std::u16string::size_type slash = path.find_last_of(u'/');
    path = (slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1)) +
           u"PDF417Typerune.chm";
    if (!PathFileExistsW(path.c_str())) {
        // The project builds no help file; the user is told where it would have to lie.
        ShowCommandFailure(QString::fromLatin1("The help could not be shown"),
                           QString::fromLatin1("no help file is installed at ") +
                               QDir::toNativeSeparators(QString::fromStdU16String(path)));
        return;
    }
    HtmlHelpW(reinterpret_cast<HWND>(winId()), path.c_str(), HH_DISPLAY_TOPIC, 0);
}
