/*
 * Drives the program's one window. The constructor builds the form, fills the choice lists,
 * restores the aspect ratio and loads the encoder library, ending the process when that fails.
 * onMakeBarcode turns the entered text into Latin-1 bytes and encodes it with the chosen rows,
 * columns, security level and aspect ratio. It keeps the result in m_result for the export and
 * copy commands and previews the barcode string in the chosen font. The destructor frees that
 * result and writes the current choices back to the settings store.
 */
#include "MainDialog.h"

#include "AboutDialog.h"
#include "ClassicNumberLocale.h"
#include "DecimalFieldValidator.h"
#include "FontModuleWidth.h"
#include "OptionsDialog.h"

#include <quarry/lengthunits/ClassicNumbers.h>

#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

namespace {

// Sent unchanged with every Encode call; the window offers no choice of it.
const double kModuleHeightRatio = 3.1;
// The font list holds only these names, matched by text against the stored name in FillLists.
const char* const kFontNames[] = {"ZTK PDF417 N2", "ZTK PDF417 N3", "ZTK PDF417 N4", "ZTK PDF417 N6"};
const int kFontSizes[] = {8, 10, 12, 14, 16, 18};

// The text is cut at 31 characters, far beyond the "%d" and "%d points" forms used here.
QString Formatted(const char* format, int value) {
    char text[32];
    std::snprintf(text, sizeof(text), format, value);
    return QString::fromLatin1(text);
}

// Selects the item whose data is `value`, when there is one.
void SelectByData(QComboBox* box, int value) {
    // findData gives -1 when no item carries the value, which leaves the current item as it was: a
    // stored font size of 11 keeps the first item, 8 points.
    const int index = box->findData(value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0 && index < box->count())
        box->setCurrentIndex(index);
}

// The aspect-ratio text as a number in the "C" locale's form; 0 when it is no number.
double AspectRatioOf(const QString& text) {
    bool ok = false;
    // The "C" locale reads "1.50" as 1.5 whatever the user's locale; an empty field or "abc"
    // yields 0.
    const double value = ClassicNumberLocale().toDouble(text, &ok);
    return ok ? value : 0.0;
}

} // namespace

Latin1Data DataToLatin1(const QString& text) {
    Latin1Data data;
    data.bytes.reserve(static_cast<size_t>(text.size()));
    std::set<char32_t> named;
    // toUcs4 joins surrogate pairs, so a character beyond U+FFFF is one code and is named once,
    // not as two halves.
    for (const char32_t code : text.toUcs4()) {
        // Unicode paragraph and line separators become line feeds; a carriage return or other
        // control character passes through as its own byte.
        if (code == QChar::ParagraphSeparator || code == QChar::LineSeparator)
            data.bytes.push_back('\n');
        else if (code <= 0xFF)
            data.bytes.push_back(static_cast<char>(code));
        else if (named.insert(code).second)
            data.outside.push_back(code);
    }
    return data;
}

QString CharacterList(const std::vector<char32_t>& characters) {
    const size_t kNamed = 10;
    QStringList names;
    // Only the first ten characters are named; the hex form is padded to four digits, so U+E9
    // would read "(U+00E9)".
    for (size_t index = 0; index < characters.size() && index < kNamed; ++index) {
        const char32_t code = characters[index];
        names << QString::fromUcs4(&code, 1) + QString::fromLatin1(" (U+") +
                     QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0')) +
                     QLatin1Char(')');
    }
    // With twelve characters the ten names are joined by commas, followed by " and 2 more".
    if (characters.size() > kNamed)
        return names.join(QString::fromLatin1(", ")) +
               QString::fromLatin1(" and %1 more").arg(characters.size() - kNamed);
    // No characters give an empty string, and one gives its name alone.
    if (names.size() < 2)
        return names.join(QString());
    const QString last = names.takeLast();
    // Three names read "a, b and c": the last is taken off and joined with "and".
    return names.join(QString::fromLatin1(", ")) + QString::fromLatin1(" and ") + last;
}

MainDialog::MainDialog()
    : QDialog(nullptr, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint) {
    // setupUi must come first: every later line reaches widgets through ui.
    ui.setupUi(this);
    // The widgets keep their places whatever the window's size, so the window keeps the form's
    // size: window managers offer no maximise button for a window that cannot change its size
    // (the button hints alone do not hold them back).
    setFixedSize(size());
    // The summary stays empty until a barcode is made.
    ui.lblResultText->setText(QString());
    ui.btnMake->setIcon(QIcon(QString::fromLatin1(":/images/button-make.png")));
    ui.btnCopyRTF->setIcon(QIcon(QString::fromLatin1(":/images/copy.png")));
    ui.btnCopyEMF->setIcon(QIcon(QString::fromLatin1(":/images/copy.png")));
    ui.btnHelp->setIcon(QIcon(QString::fromLatin1(":/images/help.png")));
    ui.btnExport->setIcon(QIcon(QString::fromLatin1(":/images/export.png")));
    ui.btnOptions->setIcon(QIcon(QString::fromLatin1(":/images/options.png")));
    // Pasted formatting is dropped, so toPlainText returns exactly the characters the user sees.
    ui.edtData->setAcceptRichText(false);
    setWindowIcon(QIcon(QString::fromLatin1(":/images/button-make.png")));

    FillLists();

    // The field owns its validator, which takes 0 to 100 with two decimals.
    ui.leAspectRatio->setValidator(new DecimalFieldValidator(0.0, 100.0, 2, ui.leAspectRatio));
    // FormatClassic writes the "C" locale's form, so 1.5 shows as "1.50", the form the validator
    // and AspectRatioOf read back.
    ui.leAspectRatio->setText(QString::fromStdString(FormatClassic("%0.2f", m_settings.getAspectRatio())));

    // The encoder must load before any button is connected, as every command uses it.
    if (!m_encoder.Load()) {
        QMessageBox::critical(
            this, QString::fromLatin1("Quarry Desk"),
            QString::fromLatin1("Error: could not load PDF417 Encoder DLL. The program can't "
                                "continue.Restart the program and try again. If problem persists, "
                                "contact Zentrik support."),
            QMessageBox::Ok, QMessageBox::NoButton);
        std::exit(1);
    }
    ui.lblDllPath->setText(QString::fromLocal8Bit(m_encoder.GetPath().c_str()));
    ui.lblDllVer->setText(QString::fromLatin1(m_encoder.GetVersionText().c_str()));

    connect(ui.btnAbout, &QPushButton::clicked, this, &MainDialog::OnAbouttDlg);
    connect(ui.btnMake, &QPushButton::clicked, this, &MainDialog::onMakeBarcode);
    connect(ui.btnExport, &QPushButton::clicked, this, &MainDialog::onExport);
    connect(ui.btnOptions, &QPushButton::clicked, this, &MainDialog::OnOptions);
    connect(ui.btnCopyRTF, &QPushButton::clicked, this, &MainDialog::OnCopyRTF);
    connect(ui.btnCopyEMF, &QPushButton::clicked, this, &MainDialog::OnCopyEMF);
    connect(ui.btnHelp, &QPushButton::clicked, this, &MainDialog::OnBtnHelp);
}

void MainDialog::FillLists() {
    // Each item's data is its level; 9, labelled "(auto)", is selected at start.
    for (int level = 0; level <= 8; ++level)
        ui.cmbSecurityLevel->addItem(Formatted("%d", level), level);
    ui.cmbSecurityLevel->addItem(Formatted("%d (auto)", 9), 9);
    SelectByData(ui.cmbSecurityLevel, 9);

    // Rows and columns start with 0 for "auto"; after that, rows run from 3 to 90 and columns from
    // 1 to 30, so an item's index is not its value.
    ui.cmbRows->addItem(QString::fromLatin1("0 (auto)"), 0);
    for (int rows = 3; rows <= 90; ++rows)
        ui.cmbRows->addItem(Formatted("%d", rows), rows);
    ui.cmbCols->addItem(QString::fromLatin1("0 (auto)"), 0);
    for (int cols = 1; cols <= 30; ++cols)
        ui.cmbCols->addItem(Formatted("%d", cols), cols);

    for (const char* name : kFontNames)
        ui.cmbFontName->addItem(QString::fromLatin1(name));
    // Font items carry no data, so the stored name is compared with each item's text; a name not
    // found leaves the first font selected.
    const QString storedName = QString::fromLatin1(m_settings.getFontName().c_str());
    for (int index = 0; index < ui.cmbFontName->count(); ++index) {
        if (ui.cmbFontName->itemText(index) == storedName) {
            ui.cmbFontName->setCurrentIndex(index);
            break;
        }
    }

    for (int size : kFontSizes)
        ui.cmbFontSize->addItem(Formatted("%d points", size), size);
    SelectByData(ui.cmbFontSize, static_cast<int>(m_settings.getFontSize()));
}

MainDialog::~MainDialog() {
    if (m_result != nullptr) {
        m_encoder.DestroyEncodeResult(m_result);
        m_result = nullptr;
    }
    // Each choice is read from the items' data, not from their labels, so "0 (auto)" is stored as
    // 0 and a malformed aspect ratio as 0.
    const QByteArray fontName = ui.cmbFontName->currentText().toLocal8Bit();
    const unsigned int fontSize = ui.cmbFontSize->currentData().toUInt();
    const unsigned int rows = ui.cmbRows->currentData().toUInt();
    const unsigned int cols = ui.cmbCols->currentData().toUInt();
    const double aspectRatio = AspectRatioOf(ui.leAspectRatio->text());
    const unsigned int level = ui.cmbSecurityLevel->currentData().toUInt();
    m_settings.setFontName(fontName.constData());
    m_settings.setFontSize(fontSize);
    m_settings.setRows(rows);
    m_settings.setCols(cols);
    m_settings.setAspectRatio(aspectRatio);
    m_settings.setSecurityLevel(level);
}

void MainDialog::onMakeBarcode() {
    const QString text = ui.edtData->toPlainText();
    // Empty text makes nothing and keeps the previous result and preview.
    if (text.isEmpty())
        return;
    const int rows = ui.cmbRows->currentData().toInt();
    const int cols = ui.cmbCols->currentData().toInt();
    const int level = ui.cmbSecurityLevel->currentData().toInt();
    const double aspectRatio = AspectRatioOf(ui.leAspectRatio->text());
    // A checked Compact box sends 0, a cleared one sends 1.
    const int fullSymbol = ui.cbCompactPDF->isChecked() ? 0 : 1;
    const Latin1Data data = DataToLatin1(text);
    if (!data.outside.empty()) {
        // A character the symbol cannot hold is not replaced: the user is told, and nothing is made.
        ShowCommandFailure(
            QString::fromLatin1("The barcode could not be made"),
            QString::fromLatin1("the symbol takes Latin-1 (ISO 8859-1) characters only, and ") +
                CharacterList(data.outside) +
                QString::fromLatin1(data.outside.size() == 1 ? " is not among them" : " are not among them"));
        return;
    }

    // The new result replaces m_result only after a successful encode, so a failure leaves the
    // previous barcode exportable and copyable.
    EncoderResult result = nullptr;
    const int status = m_encoder.Encode(data.bytes.c_str(), rows, cols, level, fullSymbol, aspectRatio,
                                        kModuleHeightRatio, &result);
    if (status != 0 || result == nullptr) {
        ShowEncodeError(status);
        return;
    }
    // The old result is destroyed only once the new one is in hand, which keeps exactly one result
    // alive.
    if (m_result != nullptr)
        m_encoder.DestroyEncodeResult(m_result);
    m_result = result;

    const std::string summary =
        FormatClassic("Security Level: %d\nRows: %d Cols: %d\nAspect Ratio: %0.2f",
                      m_encoder.ResultGetSecurityLevel(m_result), m_encoder.ResultGetNumRows(m_result),
                      m_encoder.ResultGetNumCols(m_result), m_encoder.ResultGetAspectRatio(m_result));
    ui.lblResultText->setText(QString::fromLatin1(summary.c_str()));

    std::vector<char> barcode(kBarcodeBufferSize, '\0');
    // size goes in as the buffer's capacity.
    int size = kBarcodeBufferSize;
    const int stringStatus = m_encoder.ResultGetBarcodeString(m_result, barcode.data(), &size, "\n");
    if (stringStatus != 0) {
        ShowEncodeError(stringStatus);
        return;
    }
    // The last byte is set to NUL, so even a string that fills the whole buffer ends inside it.
    barcode.back() = '\0';

    const QString fontName = ui.cmbFontName->currentText();
    const int pointSize = ui.cmbFontSize->currentData().toInt();
    const QByteArray fontName8 = fontName.toLocal8Bit();
    ui.lblXDimMils->setText(QString::fromLatin1(
        FontModuleWidthText(fontName8.constData(), static_cast<float>(pointSize), true).c_str()));
    ui.lblXDimMM->setText(QString::fromLatin1(
        FontModuleWidthText(fontName8.constData(), static_cast<float>(pointSize), false).c_str()));
    // The preview is drawn only after the summary and module widths are set, so all three describe
    // the same result.
    DrawPreview(barcode.data(), fontName, pointSize);
}

std::vector<int> PaintBarcodeLines(QPainter& painter, const char* barcodeString, int lineHeight) {
    std::vector<int> baselines;
    int y = lineHeight;
    QString line;
    // Each line feed or the final NUL ends a line. A trailing line feed therefore draws one more,
    // empty, line, and an empty string draws one empty line.
    for (const char* at = barcodeString;; ++at) {
        if (*at != '\n' && *at != '\0') {
            line.append(QChar::fromLatin1(*at));
            continue;
        }
        painter.drawText(QPoint(0, y), line);
        baselines.push_back(y);
        // With lineHeight 20 the baselines fall at 20, 39 and 58, so the rows of the symbol
        // overlap by one pixel.
        y += lineHeight - 1;
        line.clear();
        if (*at == '\0')
            break;
    }
    return baselines;
}

void MainDialog::DrawPreview(const char* barcodeString, const QString& fontName, int pointSize) {
    // The pixmap takes the label's size, and text beyond it is clipped.
    QPixmap pixmap(ui.lblBarcode->size());
    pixmap.fill(Qt::white);
    {
        // The painter lives in its own block, so painting ends before the pixmap is handed to the
        // label.
        QPainter painter(&pixmap);
        painter.setPen(Qt::black);
        QFont font(fontName, pointSize, -1, false);
        font.setStyleStrategy(QFont::NoAntialias);
        // Whole-pixel glyph advances, as the system's own dialogs draw text: with fractional ones
        // the module columns drift against the pixel grid and leave light seams inside bars.
        font.setHintingPreference(QFont::PreferFullHinting);
        painter.setFont(font);
        // The line height of old Qt: ascent plus descent plus one pixel.
        const int lineHeight = QFontMetrics(font, &pixmap).height() + 1;
        PaintBarcodeLines(painter, barcodeString, lineHeight);
    }
    ui.lblBarcode->setPixmap(pixmap);
}

void MainDialog::ShowEncodeError(int status) {
    QMessageBox box;
    box.setText(QString::fromLatin1("Error occurred during encoding."));
    // The library supplies the explanation of the status code, under a fixed headline.
    box.setInformativeText(QString::fromLatin1(m_encoder.GetErrorMessage(status)));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

void MainDialog::OnAbouttDlg() {
    AboutDialog dialog(this);
    dialog.exec();
}

void MainDialog::OnOptions() {
    OptionsDialog dialog(&m_settings, this);
    dialog.exec();
}
