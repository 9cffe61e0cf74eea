// The desktop program's dialogs under Qt Test on the offscreen platform, with the real encoder
// library beside the test program and the settings in a fresh folder.
#include "../tests/ClipboardPicture.h"
#include "AboutDialog.h"
#include "AppSettings.h"
#include "BarcodeFonts.h"
#include "ClipboardBridge.h"
#include "DialogFont.h"
#include "EncoderLibrary.h"
#include "ExportCommands.h"
#include "FontModuleWidth.h"
#include "MainDialog.h"
#include "OptionsDialog.h"

#include <quarry/Decode.h>
#include <quarry/ReadBack.h>
#include <quarry/clipboard/Clipboard.h>

#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QStyleOptionComboBox>

#include <dlfcn.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// Answers the next modal dialog that opens: message boxes are recorded and closed, file dialogs
// get the given name and are accepted. A name in a folder that does not exist is typed as the user
// would, relative to the nearest folder that does. The file dialog's question about replacing a
// file is left out unless an answer to it is given.
class ModalAnswerer : public QObject {
public:
    // The timer starts at once and ticks every 10 ms for as long as the answerer lives. A modal
    // dialog opened by a command invoked afterwards is therefore answered from inside that
    // dialog's own event loop, so each test creates the answerer before it runs the command.
    explicit ModalAnswerer(QString fileName = QString()) : m_fileName(std::move(fileName)) {
        connect(&m_timer, &QTimer::timeout, this, [this] { Answer(); });
        m_timer.start(10);
    }
    // Each message box seen, as "title|text|informative text". An empty part leaves its slot
    // empty, so a box with no title starts with "|" and one with no informative text ends with
    // "|".
    QStringList messages;
    // Counts the file dialogs answered, and counts a dialog again when a No to the replace
    // question sends it back. A count of 0 shows that no file dialog opened.
    int fileDialogs = 0;
    // The selected files as the dialog reported them just before it accepted, joined with commas.
    // Used only in failure messages, to show what the dialog made of the name.
    QString chosen;
    // Runs once the file dialog has been answered, before the command goes on with the name.
    std::function<void()> afterFileChosen;
    // The whole name is typed in the folder where the dialog opened, and the dialog never shows the
    // name's folder: it reads the files of a folder it shows, and some in /proc never answer.
    bool typeWholeName = false;
    // The type chosen in the file dialog before the name is typed; empty leaves the first.
    QString nameFilter;
    // The answer to the question whether to replace a file; No leaves the file dialog open, and it
    // is then cancelled.
    QMessageBox::StandardButton replaceAnswer = QMessageBox::NoButton;

private:
    // Looks only at the active modal widget, so a dialog that is open but not on top waits until
    // it is. With nothing modal open, a tick does nothing.
    void Answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages << box->windowTitle() + "|" + box->text() + "|" + box->informativeText();
            // QMessageBox::button returns null for a button the box lacks, and NoButton is one.
            // Without a replace answer, every box is therefore closed with Ok. With an answer set,
            // any box that has that button gets it clicked, not only the replace question.
            if (QAbstractButton* answer = box->button(replaceAnswer)) {
                if (replaceAnswer == QMessageBox::No)
                    m_answered = nullptr; // the file dialog stays open: met again and cancelled
                // The click closes the box through that button, so the code that asked gets the
                // chosen button as its answer.
                answer->click();
            } else {
                // done ends the box's exec with the Ok value, whatever buttons it shows.
                box->done(QMessageBox::Ok);
            }
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (dialog == m_answered)
                return; // answered already; it is on its way out
            // Let the dialog settle (its folder model loads in the background) before answering.
            if (++m_ticks < 10)
                return;
            m_ticks = 0;
            // Counted before the check below, so the second file dialog one answerer meets has a
            // count of 2 and is rejected.
            ++fileDialogs;
            // Remembered so that the ticks while this dialog closes do not answer it again. The
            // QPointer turns null once the dialog is deleted.
            m_answered = dialog;
            // With no answer to give, the dialog is told not to ask about replacing. A name that
            // exists is then taken at once, and no question can wait unanswered.
            if (replaceAnswer == QMessageBox::NoButton)
                dialog->setOption(QFileDialog::DontConfirmOverwrite);
            // The name is given once; a dialog that stays open after that is cancelled.
            if (m_fileName.isEmpty() || fileDialogs > 1) {
                // Rejecting acts like the user pressing Cancel: the command gets no name. An
                // answerer made without a name ends every file dialog this way.
                dialog->reject();
                return;
            }
            if (!nameFilter.isEmpty()) {
                // Chosen from the keyboard, as a user does, so that the dialog hears of the choice.
                auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                // Steps down one item per key press until the wanted text is current or the last
                // item is reached. A filter that is not in the list therefore leaves the last type
                // chosen. A filter at index 2 takes two presses from index 0.
                while (types->currentText() != nameFilter && types->currentIndex() + 1 < types->count())
                    QTest::keyClick(types, Qt::Key_Down);
            }
            if (typeWholeName) {
                auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                // The name box's signals are blocked while its text is set, so the dialog does not
                // react to the edit.
                const QSignalBlocker noCompletion(nameBox);
                nameBox->setText(m_fileName);
                // Read before accepting, while the dialog still holds the typed name.
                chosen = dialog->selectedFiles().join(",");
                // A direct call runs accept inside this tick, before the command waiting on the
                // dialog goes on.
                QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
                return;
            }
            // Example: for "/tmp/a/no-such-folder/x.png", where only /tmp/a exists, the first
            // folder tried is /tmp/a/no-such-folder. It is not a folder, so typed becomes
            // "no-such-folder/x.png" and the walk stops at /tmp/a, where that relative name is
            // typed.
            const QFileInfo target(m_fileName);
            QFileInfo folder(target.absolutePath());
            QString typed = target.fileName();
            // The walk ends at the root at the latest.
            while (!folder.isDir()) {
                typed = folder.fileName() + "/" + typed;
                folder = QFileInfo(folder.absolutePath());
            }
            // The dialog is moved to the nearest existing folder and the remaining relative name
            // is selected there, as a user would type it.
            dialog->setDirectory(folder.absoluteFilePath());
            dialog->selectFile(typed);
            // selectFile leaves a name box that has the focus alone; type the name into it.
            if (auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                nameBox->setText(typed);
            // Read after the name box holds the typed name, so it shows the absolute path the
            // dialog will hand back.
            chosen = dialog->selectedFiles().join(",");
            // A question the dialog asks while it accepts is answered by this timer, which cannot
            // fire while it is still in this call: the dialog then accepts from the event loop.
            QMetaObject::invokeMethod(dialog, "accept",
                                      replaceAnswer == QMessageBox::NoButton ? Qt::DirectConnection
                                                                             : Qt::QueuedConnection);
            // Runs right after accept was called or queued. With a direct call, the dialog is
            // already accepted but the command that opened it has not gone on yet. A change made
            // here, such as turning the chosen name into a folder, is therefore in place before
            // the command writes.
            if (afterFileChosen)
                afterFileChosen();
        }
    }
    // Ticks seen while the current unanswered file dialog is on top.
    int m_ticks = 0;
    // The last dialog answered. A null value lets the next file dialog on top be answered, and
    // that includes this same dialog again.
    QPointer<QFileDialog> m_answered;
    // The name to give. An empty name means every file dialog is cancelled.
    QString m_fileName;
    // A member, so answering stops when the answerer is destroyed. In these tests that is the end
    // of the block that made it.
    QTimer m_timer;
};

// qFatal ends the whole run at once, so a widget whose object name changed shows up as a named
// missing widget and not as a null pointer used later. The pointer returned is never null.
template <typename Widget> Widget* Child(QObject* dialog, const char* name) {
    Widget* widget = dialog->findChild<Widget*>(QString::fromLatin1(name));
    if (widget == nullptr)
        qFatal("no widget %s", name);
    return widget;
}

// Returns an empty array when the file cannot be opened, and fewer bytes than asked for when the
// file is shorter. A comparison with an expected start then fails instead of reading data that is
// not there.
QByteArray FileStart(const QString& path, int bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(bytes);
}

// Decodes a PNG file with the independent decoder.
quarry::testsupport::Decoded DecodePng(const QString& path) {
    // The file is read as greyscale. A read failure comes back as a Decoded with its error text
    // set, which the callers print.
    quarry::testsupport::GrayImage image;
    std::string error;
    if (!quarry::testsupport::ReadPngGray(path.toStdString(), image, &error)) {
        quarry::testsupport::Decoded failed;
        failed.error = error;
        return failed;
    }
    // The writers leave no quiet zone; give the decoder one.
    return quarry::testsupport::DecodeGray(quarry::testsupport::WithMargin(image, 20));
}

// Decodes a picture the program drew, binarised as a scanner would, with a quiet zone around it;
// the decoded bytes, or an error text starting with "!".
QString DecodeDrawn(const QImage& picture) {
    // Converted to 8-bit grey first, so each pixel is one byte whatever the preview's own format.
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    quarry::testsupport::GrayImage image;
    image.width = grey.width();
    image.height = grey.height();
    // Copied row by row because a QImage row is padded to a 4-byte boundary. For a width of 251,
    // bytesPerLine is 252, and copying only width bytes per row keeps the padding out of the
    // decoder's pixels.
    for (int y = 0; y < grey.height(); ++y)
        image.pixels.insert(image.pixels.end(), grey.constScanLine(y), grey.constScanLine(y) + grey.width());
    return QString::fromStdString(quarry::testsupport::DecodeBinarized(image));
}

// Converts an image file to PNG with ImageMagick (an independent reader) and decodes it.
quarry::testsupport::Decoded DecodeThroughConvert(const QString& path, const QString& format) {
    // Written beside the original with ".converted.png" added, so each converted file sits next to
    // its source in the temporary folder.
    const QString png = path + ".converted.png";
    // The "format:path" form makes ImageMagick read the file as that format whatever its ending,
    // so "bmp:code.jpg" reads a BMP stored under a .jpg name. The exit status is ignored; if the
    // conversion fails, DecodePng cannot read the PNG and reports why.
    QProcess::execute(QStringLiteral("convert"), {format + ":" + path, png});
    return DecodePng(png);
}

// Returns the clipboard's bytes in the given format up to the first zero byte. It returns an empty
// string when the clipboard cannot be opened or holds no such format.
std::string ClipboardText(UINT format) {
    std::string text;
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE data = GetClipboardData(format)) {
        const char* bytes = static_cast<const char*>(GlobalLock(data));
        if (bytes != nullptr)
            text.assign(bytes, strnlen(bytes, GlobalSize(data)));
        GlobalUnlock(data);
    }
    // Closed again at once, so the program's own copy commands can open the clipboard afterwards.
    CloseClipboard();
    return text;
}

// The text as shown: a single "&" marks the mnemonic letter and is not drawn.
QString ShownText(const QString& text) {
    QString shown = text;
    // The escaped pair is first parked as \x01 so that the removal below cannot take it. "Save &&
    // &Quit" becomes "Save \x01 &Quit", then "Save \x01 Quit", then "Save & Quit".
    shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    shown.remove(QLatin1Char('&'));
    shown.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return shown;
}

// Builds one fault line naming the window, the widget, the problem and both sizes, for example "…
// does not fit: needs 120 x 16, has 100 x 16".
QString Describe(const QWidget* widget, const QString& what, const QSize& needed, const QRect& given) {
    return QStringLiteral("%1 %2 %3: needs %4 x %5, has %6 x %7")
        .arg(widget->window()->objectName(), widget->objectName(), what)
        .arg(needed.width())
        .arg(needed.height())
        .arg(given.width())
        .arg(given.height());
}

// The size a label's text takes when laid out in the label's area.
QSize LabelTextSize(const QLabel* label, const QRect& area) {
    // QLabel treats "&" as a mnemonic mark only when it has a buddy, so the marks are stripped
    // only then. Without a buddy, ampersands are drawn and measured as they stand.
    const QString text = label->buddy() != nullptr ? ShownText(label->text()) : label->text();
    // Rich text is measured by laying it out in a QTextDocument, with no document margin and in
    // the label's font.
    if (label->textFormat() != Qt::PlainText && Qt::mightBeRichText(text)) {
        QTextDocument document;
        document.setDocumentMargin(0);
        document.setDefaultFont(label->font());
        document.setHtml(text);
        // With word wrap the text is laid out in the area's width. Otherwise -1 turns wrapping
        // off, and the width is that of the longest line.
        document.setTextWidth(label->wordWrap() ? area.width() : -1);
        return QSize(qCeil(document.idealWidth()), qCeil(document.size().height()));
    }
    const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
    // The height of 100000 gives the measuring rectangle no practical height limit, so only the
    // width can wrap the text. The result is the text's bounding size.
    return label->fontMetrics().boundingRect(QRect(0, 0, area.width(), 100000), flags, text).size();
}

// A label's text or picture must be as wide as its area at most, its lines must fit the height
// where there is more than one, and no widget stacked above the label may cover the text.
void CheckLabel(const QLabel* label, QStringList& faults) {
    // The label's area less its frame and margins, in the label's own coordinates.
    const QRect area = label->contentsRect();
    QSize needed;
    bool checkHeight = true;
    // A picture is measured in device-independent pixels, the units the layout gives the label. A
    // picture for a high-density screen is therefore not counted at twice its size.
    if (!label->pixmap().isNull()) {
        needed = label->pixmap().deviceIndependentSize().toSize();
    } else if (!label->text().isEmpty()) {
        needed = LabelTextSize(label, area);
        // A single line may lose a pixel of its descent to a tight row; more lines must fit whole.
        checkHeight = label->wordWrap() || label->text().contains(QLatin1Char('\n'));
        // For wrapped text, the label's own heightForWidth at its present width replaces the
        // measured height.
        if (label->wordWrap())
            needed.setHeight(label->heightForWidth(label->width()));
    } else {
        return;
    }
    // Only the first shortfall is reported. A label that does not fit is not also checked for
    // being covered.
    if (needed.width() > area.width() || (checkHeight && needed.height() > area.height())) {
        faults << Describe(label, QStringLiteral("does not fit"), needed, area);
        return;
    }
    // Finds where the text is drawn: the needed size is placed in the area by the label's
    // alignment, then moved by the label's position into its parent's coordinates, where the
    // siblings' geometries are.
    const QRect drawn = QStyle::alignedRect(label->layoutDirection(), label->alignment(), needed, area)
                            .translated(label->pos());
    // A parent paints its children in the order of this list, so the ones after the label are
    // drawn over it. Only those are checked.
    const QObjectList& siblings = label->parentWidget()->children();
    for (qsizetype index = siblings.indexOf(const_cast<QLabel*>(label)) + 1; index < siblings.size();
         ++index) {
        const auto* above = qobject_cast<const QWidget*>(siblings[index]);
        // Children that are windows, and hidden widgets, cover nothing and are skipped.
        if (above != nullptr && !above->isWindow() && above->isVisible() &&
            above->geometry().intersects(drawn))
            faults << Describe(label, QStringLiteral("is covered by ") + above->objectName(), needed, area);
    }
}

// Only the width is checked. The text's advance, with mnemonic marks removed, is compared with the
// contents area the style gives beside the indicator.
void CheckCheckBox(const QCheckBox* box, QStringList& faults) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    // The style option is filled from the box itself, so the rectangle is the one the style draws
    // the text in at the box's present size.
    const QRect area = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    const QSize needed(box->fontMetrics().horizontalAdvance(ShownText(box->text())),
                       box->fontMetrics().height());
    if (needed.width() > area.width())
        faults << Describe(box, QStringLiteral("does not fit"), needed, area);
}

void CheckComboBox(const QComboBox* combo, QStringList& faults) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    // Editable and frame are copied in because the edit field's rectangle depends on both.
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    // The style draws the current item's text one pixel inside the edit field on either side.
    const QRect area = combo->style()
                           ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                           .adjusted(1, 0, -1, 0);
    // Every item is checked, not only the current one, since any item can become current and must
    // then show whole.
    for (int index = 0; index < combo->count(); ++index) {
        const QSize needed(combo->fontMetrics().horizontalAdvance(combo->itemText(index)),
                           combo->fontMetrics().height());
        if (needed.width() > area.width())
            faults << Describe(combo, QStringLiteral("item \"") + combo->itemText(index) + "\" does not fit",
                               needed, area);
    }
}

// Every text of the dialog's labels, check boxes and combo boxes that does not show whole.
QStringList TextsThatDoNotShowWhole(QDialog& dialog) {
    // Shown and given one pass of the event loop so that the layouts set every widget's geometry
    // before it is measured. Hidden again afterwards.
    dialog.show();
    QApplication::processEvents();
    QStringList faults;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        CheckLabel(label, faults);
    for (const QCheckBox* box : dialog.findChildren<QCheckBox*>())
        CheckCheckBox(box, faults);
    for (const QComboBox* combo : dialog.findChildren<QComboBox*>())
        CheckComboBox(combo, faults);
    dialog.hide();
    return faults;
}

// A format the clipboard refuses while it is set, as it refuses data it cannot take; 0 refuses none.
UINT g_refusedClipboardFormat = 0;

// A form (MIME type) that the desktop's clipboard does not take while it is set: data that holds it
// does not reach the desktop; empty refuses none.
QString g_refusedDesktopForm;

} // namespace

// Qt's QClipboard::setMimeData, in front of Qt's own: data holding the refused form is dropped, as
// Qt drops data for a clipboard it cannot set, and the desktop keeps what it held.
void QClipboard::setMimeData(QMimeData* data, Mode mode) {
    using Function = void (*)(QClipboard*, QMimeData*, Mode);
    // Looked up once under this function's mangled name in the libraries after the test program.
    // Calls from the program reach this definition first, and it hands them on to Qt's.
    static const auto qt =
        reinterpret_cast<Function>(dlsym(RTLD_NEXT, "_ZN10QClipboard11setMimeDataEP9QMimeDataNS_4ModeE"));
    // A missing Qt function, or data holding the refused form, drops the data. setMimeData takes
    // ownership, so the data is deleted here, and the desktop clipboard keeps what it held.
    if (qt == nullptr ||
        (data != nullptr && !g_refusedDesktopForm.isEmpty() && data->hasFormat(g_refusedDesktopForm))) {
        delete data;
        return;
    }
    // Everything else goes to Qt unchanged, including a null data pointer.
    qt(this, data, mode);
}

// The program's SetClipboardData, in front of the platform's own: it refuses the format the test
// names and hands every other call on.
HANDLE SetClipboardData(UINT format, HANDLE data) {
    using Function = HANDLE (*)(UINT, HANDLE);
    // Looked up once, as for setMimeData above. A null result refuses every format.
    static const auto platform = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "_Z16SetClipboardDatajPv"));
    // A null handle is how SetClipboardData reports failure, so the program sees the refusal as
    // the clipboard not taking its data.
    if (format == g_refusedClipboardFormat || platform == nullptr)
        return nullptr;
    return platform(format, data);
}

// Each private slot is a test that QTEST_MAIN runs in declared order, with init before each one.
// The tests share the settings folder, the files folder and the clipboard, so init removes the
// settings and some tests empty the clipboard first.
class DialogTest : public QObject {
    Q_OBJECT

private:
    // The folder XDG_CONFIG_HOME points at for the whole run. It is removed with the test object.
    QTemporaryDir m_config;
    // Where exported and pasted files go. It is shared by all tests, so each writes under names or
    // subfolders of its own.
    QTemporaryDir m_files;
    QStringList m_barcodeFonts; // registered from the folder beside the test program

    // The settings file the program reads and writes, inside the temporary config folder.
    QString SettingsFile() const { return m_config.filePath(QStringLiteral("zentrik/quarrydesk.conf")); }
    // mkpath comes first because a fresh folder has no subfolder yet. A failed open is recorded as
    // a failure, but QVERIFY returns only from this helper, so the calling test goes on.
    void WriteSettings(const QByteArray& text) {
        QDir().mkpath(m_config.filePath(QStringLiteral("zentrik")));
        QFile file(SettingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // With no file left, the next AppSettings or dialog starts from the built-in defaults.
    void RemoveSettings() { QFile::remove(SettingsFile()); }
    // The button is clicked with the mouse, so Make runs through the button's clicked signal as a
    // user's press does.
    static void Make(MainDialog& dialog, const QString& data) {
        Child<QTextEdit>(&dialog, "edtData")->setPlainText(data);
        QTest::mouseClick(Child<QPushButton>(&dialog, "btnMake"), Qt::LeftButton);
    }

private slots:
    // XDG_CONFIG_HOME must be set before anything reads settings, so that no test touches the
    // user's own settings. The fonts are registered once for all tests.
    void initTestCase() {
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
        InstallDialogFont(); // as the program does
        m_barcodeFonts = RegisterBarcodeFonts();
    }
    // Runs before every test function, so each one starts without a settings file.
    void init() { RemoveSettings(); }

    void constructionFillsListsAndShowsTheLibrary() {
        MainDialog dialog;
        auto* level = Child<QComboBox>(&dialog, "cmbSecurityLevel");
        // Ten levels, 0 to 9. The item holding 9 is chosen at the start.
        QCOMPARE(level->count(), 10);
        QCOMPARE(level->itemText(0), QStringLiteral("0"));
        QCOMPARE(level->itemText(9), QStringLiteral("9 (auto)"));
        QCOMPARE(level->currentData().toInt(), 9);
        auto* rows = Child<QComboBox>(&dialog, "cmbRows");
        // One auto item plus rows 3 to 90 makes 1 + 88 = 89 items. Item 1 holds 3 and item 88
        // holds 90.
        QCOMPARE(rows->count(), 89);
        QCOMPARE(rows->itemText(0), QStringLiteral("0 (auto)"));
        QCOMPARE(rows->itemData(1).toInt(), 3);
        QCOMPARE(rows->itemText(88), QStringLiteral("90"));
        QCOMPARE(rows->currentIndex(), 0);
        auto* cols = Child<QComboBox>(&dialog, "cmbCols");
        // One auto item plus columns 1 to 30 makes 31 items, so item 30 holds 30.
        QCOMPARE(cols->count(), 31);
        QCOMPARE(cols->itemData(30).toInt(), 30);
        auto* fontName = Child<QComboBox>(&dialog, "cmbFontName");
        QCOMPARE(fontName->count(), 4);
        QCOMPARE(fontName->currentText(), QStringLiteral("ZTK PDF417 N3")); // default setting
        auto* fontSize = Child<QComboBox>(&dialog, "cmbFontSize");
        QCOMPARE(fontSize->count(), 6);
        QCOMPARE(fontSize->itemText(5), QStringLiteral("18 points"));
        QCOMPARE(fontSize->currentData().toInt(), 8); // the default 8, not the fallback 10
        auto* ratio = Child<QLineEdit>(&dialog, "leAspectRatio");
        QCOMPARE(ratio->text(), QStringLiteral("0.00"));
        auto* validator = qobject_cast<const QDoubleValidator*>(ratio->validator());
        QVERIFY(validator != nullptr);
        // The ratio field starts at 0.00, and its validator takes 0 to 100 with two decimals in
        // plain notation.
        QCOMPARE(validator->bottom(), 0.0);
        QCOMPARE(validator->top(), 100.0);
        QCOMPARE(validator->decimals(), 2);
        QCOMPARE(validator->notation(), QDoubleValidator::StandardNotation);
        // Before any make, the module width labels show their units without a space. After a make
        // they read like "11.12 mils".
        QCOMPARE(Child<QLabel>(&dialog, "lblXDimMils")->text(), QStringLiteral("12.51mils"));
        QCOMPARE(Child<QLabel>(&dialog, "lblXDimMM")->text(), QStringLiteral("0.3087mm"));
        QCOMPARE(Child<QLabel>(&dialog, "lblResultText")->text(), QString());
        // The version and path shown come from the library loaded beside the test program. The
        // path is shown in a read-only text box.
        QCOMPARE(Child<QLabel>(&dialog, "lblDllVer")->text(), QStringLiteral("4.1 (build 3687)"));
        QVERIFY(Child<QTextEdit>(&dialog, "lblDllPath")
                    ->toPlainText()
                    .endsWith(QStringLiteral("/libquarrycore4_x64.so")));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Quarry Desk 4"));
        QCOMPARE(dialog.size(), QSize(494, 435));
        QCOMPARE(Child<QLabel>(&dialog, "label_3")->text(), QStringLiteral("Security Level \n(0-9, 9 auto)"));
        QVERIFY(!Child<QPushButton>(&dialog, "btnMake")->autoDefault());
        QVERIFY(Child<QPushButton>(&dialog, "btnHelp")->autoDefault());
        QVERIFY(!Child<QPushButton>(&dialog, "btnMake")->icon().isNull());
        QVERIFY(Child<QPushButton>(&dialog, "btnAbout")->icon().isNull());
        QVERIFY(Child<QTextEdit>(&dialog, "lblDllPath")->isReadOnly());
    }

    void focusFollowsTheFormsCreationOrder() {
        MainDialog dialog;
        const char* expected[] = {"btnMake",          "edtData",      "btnCopyEMF",  "btnCopyRTF",
                                  "cmbSecurityLevel", "cbCompactPDF", "cmbRows",     "cmbCols",
                                  "leAspectRatio",    "cmbFontSize",  "cmbFontName", "lblDllPath",
                                  "btnHelp",          "btnExport",    "btnOptions",  "btnAbout"};
        // The walk records a widget, then moves on past widgets that take no focus, unnamed
        // internal widgets and labels. It collects 16 names from btnMake, which are compared in
        // order.
        QStringList chain;
        QWidget* widget = Child<QPushButton>(&dialog, "btnMake");
        for (size_t i = 0; i < std::size(expected); ++i) {
            chain << widget->objectName();
            do {
                widget = widget->nextInFocusChain();
            } while (widget->focusPolicy() == Qt::NoFocus || widget->objectName().isEmpty() ||
                     qobject_cast<QLabel*>(widget) != nullptr);
        }
        QStringList wanted;
        for (const char* name : expected)
            wanted << QString::fromLatin1(name);
        QCOMPARE(chain, wanted);
    }

    void clipboardBridgeForms() {
        std::vector<quarry::ClipboardItem> content(3);
        content[0].format = CF_TEXT;
        // The trailing zero ends the text in the clipboard block and is not part of the text Qt
        // receives.
        content[0].bytes = {'A', '\n', 'B', 0};
        content[1].format = RegisterClipboardFormatA("Rich Text Format");
        content[1].name = "Rich Text Format";
        content[1].bytes = {'{', '}', 0};
        content[2].format = CF_ENHMETAFILE;
        content[2].bytes = {1, 0, 0, 0, 0x20, 0x45};
        std::unique_ptr<QMimeData> data(ClipboardMimeData(content));
        QCOMPARE(data->text(), QStringLiteral("A\nB"));
        QCOMPARE(data->data(QStringLiteral("text/rtf")), QByteArray("{}"));
        // The six bytes go under both EMF MIME types unchanged. The explicit length keeps the zero
        // bytes inside the QByteArray.
        QCOMPARE(data->data(QStringLiteral("image/emf")), QByteArray("\x01\x00\x00\x00\x20\x45", 6));
        QCOMPARE(data->data(QStringLiteral("image/x-emf")), QByteArray("\x01\x00\x00\x00\x20\x45", 6));
        QVERIFY(!data->hasFormat(QStringLiteral("image/png"))); // bytes that draw no symbol
    }

    void pictureCopyAlsoGoesAsPngAtItsResolution() {
        struct Case {
            int resolution;
            int dotsWide; // a module of 28 hundredths of a millimetre (N3 at 10 points)
            int dotsHigh; // 86 hundredths, the module height ratio 3.1
        };
        // For the first case, 28 hundredths of a millimetre at 600 dpi is 0.28 / 25.4 * 600 = 6.6,
        // rounded to 7 dots, and 86 hundredths is 20.3, giving 20. At 300 dpi these come to 3.3
        // and 10.2, and at 1200 dpi to 13.2 and 40.6.
        const Case cases[] = {{600, 7, 20}, {300, 3, 10}, {1200, 13, 41}};
        // Through the bridge the program installs, as a pasting program sees the picture.
        InstallClipboardBridge();
        for (const Case& c : cases) {
            // The resolution is written as an eight-digit hex dword: 600 becomes 00000258, 300
            // becomes 0000012c and 1200 becomes 000004b0.
            WriteSettings(QStringLiteral("[options] \n\"Resolution\"=dword:%1\n")
                              .arg(c.resolution, 8, 16, QChar('0'))
                              .toLatin1());
            // A new dialog for each case, so it reads the resolution just written.
            MainDialog dialog;
            // Two columns, which the width check below relies on.
            Child<QComboBox>(&dialog, "cmbCols")
                ->setCurrentIndex(Child<QComboBox>(&dialog, "cmbCols")->findData(2));
            Make(dialog, QStringLiteral("Pasted as PNG"));
            // The row count is taken from the summary, since the expected height is rows times the
            // dots of one module height.
            const QRegularExpressionMatch rows = QRegularExpression(QStringLiteral("Rows: (\\d+)"))
                                                     .match(Child<QLabel>(&dialog, "lblResultText")->text());
            QVERIFY(rows.hasMatch());
            // With the bridge installed, the picture copy reaches Qt's clipboard, where a PNG form
            // must be present.
            QMetaObject::invokeMethod(&dialog, "OnCopyEMF");
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            QVERIFY(data != nullptr && data->hasFormat(QStringLiteral("image/png")));
            const QString path = m_files.filePath(QStringLiteral("pasted-%1.png").arg(c.resolution));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(data->data(QStringLiteral("image/png")));
            file.close();
            const QImage png(path);
            // For two columns the code expects 17 * 2 + 69 = 103 modules across, so at 600 dpi the
            // PNG is 103 * 7 = 721 pixels wide.
            QCOMPARE(png.width(), (17 * 2 + 69) * c.dotsWide);
            QCOMPARE(png.height(), rows.captured(1).toInt() * c.dotsHigh);
            // The PNG stores its resolution per metre. 600 dpi is about 23622 dots per metre, and
            // 23622 * 0.0254 rounds back to 600.
            QCOMPARE(qRound(png.dotsPerMeterX() * 0.0254), c.resolution);
            const quarry::testsupport::Decoded decoded = DecodePng(path);
            QVERIFY2(decoded.ok, decoded.error.c_str());
            QCOMPARE(QByteArray::fromStdString(decoded.bytes), QByteArray("Pasted as PNG"));
        }
        // A picture that reaches the clipboard another way, after a copy at 1200 dpi, goes at the
        // default resolution: the copy's resolution travelled with its own picture only.
        EncoderLibrary library;
        QVERIFY(library.Load());
        EncoderResult result = nullptr;
        QCOMPARE(library.Encode("Another path", 0, 2, 9, 1, 0.0, 3.1, &result), 0);
        QCOMPARE(library.PaintImageClipboard(result, 28, 600, 0, 0xFFFFFF), 0);
        // The result is destroyed once painted. The clipboard keeps its own copy of the picture.
        library.DestroyEncodeResult(result);
        const QMimeData* other = QGuiApplication::clipboard()->mimeData();
        QVERIFY(other != nullptr && other->hasFormat(QStringLiteral("image/png")));
        QImage otherPng;
        QVERIFY(otherPng.loadFromData(other->data(QStringLiteral("image/png")), "PNG"));
        // The expected width is again 103 * 7, yet the expected resolution is the default and not
        // the 1200 of the last copy made through the dialog.
        QCOMPARE(qRound(otherPng.dotsPerMeterX() * 0.0254), kDefaultPictureResolution);
        QCOMPARE(otherPng.width(), (17 * 2 + 69) * 7);
        // Removed so that later tests see the clipboard without the bridge.
        RemoveClipboardBridge();
    }

    void storedChoicesThatMatchNoItemLeaveTheFirst() {
        // Arial and size 9 are not in the lists, so the first font and the first size, 8 points,
        // are shown. AspectRatio 0x32 is 50, which the field shows as 0.50.
        WriteSettings(
            "[main] \n\"FontName\"=\"Arial\"\n\"FontSize\"=dword:00000009\n\"AspectRatio\"=dword:00000032\n"
            "\"SecurityLevel\"=dword:00000003\n\"Rows\"=dword:0000000a\n");
        MainDialog dialog;
        QCOMPARE(Child<QComboBox>(&dialog, "cmbFontName")->currentText(), QStringLiteral("ZTK PDF417 N2"));
        QCOMPARE(Child<QComboBox>(&dialog, "cmbFontSize")->currentData().toInt(), 8);
        QCOMPARE(Child<QLineEdit>(&dialog, "leAspectRatio")->text(), QStringLiteral("0.50"));
        QCOMPARE(Child<QComboBox>(&dialog, "cmbSecurityLevel")->currentData().toInt(), 9); // never restored
        QCOMPARE(Child<QComboBox>(&dialog, "cmbRows")->currentIndex(), 0);
    }

    void missingFontSizeStartsOnTen() {
        // The file exists but has no FontSize entry, so the size falls back to 10 points. With no
        // file at all, the dialog starts on the default 8.
        WriteSettings("[main] \n\"FontName\"=\"ZTK PDF417 N4\"\n");
        MainDialog dialog;
        QCOMPARE(Child<QComboBox>(&dialog, "cmbFontName")->currentText(), QStringLiteral("ZTK PDF417 N4"));
        QCOMPARE(Child<QComboBox>(&dialog, "cmbFontSize")->currentData().toInt(), 10);
    }

    void makingABarcodeShowsTheResult() {
        MainDialog dialog;
        Child<QComboBox>(&dialog, "cmbFontSize")->setCurrentIndex(1); // 10 points
        ModalAnswerer answerer;
        Make(dialog, QStringLiteral("PDF417 from the desktop"));
        // No box opened, so the make went through without a message.
        QVERIFY(answerer.messages.isEmpty());
        const QString summary = Child<QLabel>(&dialog, "lblResultText")->text();
        const QRegularExpression pattern(QStringLiteral(
            "^Security Level: (\\d)\nRows: (\\d+) Cols: (\\d+)\nAspect Ratio: \\d+\\.\\d\\d$"));
        const QRegularExpressionMatch match = pattern.match(summary);
        QVERIFY2(match.hasMatch(), qPrintable(summary));
        QVERIFY(match.captured(2).toInt() >= 3);
        QVERIFY(match.captured(3).toInt() >= 1);
        // N3 at 10 points gives 11.12 mils, and 11.12 * 0.0254 = 0.2824 mm, shown to two places as
        // 0.28 mm.
        QCOMPARE(Child<QLabel>(&dialog, "lblXDimMils")->text(), QStringLiteral("11.12 mils"));
        QCOMPARE(Child<QLabel>(&dialog, "lblXDimMM")->text(), QStringLiteral("0.28 mm"));
        const QPixmap* preview = nullptr;
        QPixmap pixmap = Child<QLabel>(&dialog, "lblBarcode")->pixmap();
        preview = &pixmap;
        QVERIFY(!preview->isNull());
        QCOMPARE(preview->size(), QSize(251, 191));
        const QImage image = preview->toImage();
        int dark = 0;
        // Counts pixels darker than mid-grey. More than 50 of the 251 * 191 = 47941 pixels means
        // something was drawn.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        QVERIFY(dark > 50); // the barcode string's lines were drawn

        // The compact box and the chosen rows reach the encoder; the summary shows the result's.
        Child<QCheckBox>(&dialog, "cbCompactPDF")->setChecked(true);
        Child<QComboBox>(&dialog, "cmbRows")
            ->setCurrentIndex(Child<QComboBox>(&dialog, "cmbRows")->findData(20));
        Make(dialog, QStringLiteral("PDF417 from the desktop"));
        // The space after 20 keeps a count such as 200 from matching.
        QVERIFY(Child<QLabel>(&dialog, "lblResultText")->text().contains(QStringLiteral("Rows: 20 ")));
    }

    void commaLocaleIsInForce() {
        // The suite runs a second time under a comma-decimal locale; make sure that one took hold.
        if (qEnvironmentVariableIsEmpty("QUARRY_COMMA_LOCALE"))
            QSKIP("only under the comma-decimal locale");
        // Both the C library's locale and Qt's default locale are checked, as each of them formats
        // and reads numbers.
        QCOMPARE(QString::fromLatin1(std::localeconv()->decimal_point), QStringLiteral(","));
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
    }

    void numbersKeepTheirFormInEveryLocale() {
        // The dialogs write, accept and read numbers in the "C" form whatever the user's locale.
        struct Case {
            const char* text;
            QValidator::State ratioState;   // what the aspect ratio's validator says
            QValidator::State yHeightState; // what the Y height's validator (2 to 100) says
            const char* shown;              // what the aspect ratio shows once the text is typed
            double stored;                  // the aspect ratio stored at the end
        };
        // For "1,000", the validator alone calls the text Invalid. Typed key by key, the comma
        // becomes a full stop and the field refuses a third decimal, giving 1, 1., 1.0, 1.00. The
        // stored ratio is then 1.0.
        const Case cases[] = {
            {"1.5", QValidator::Acceptable, QValidator::Intermediate, "1.5", 1.5}, // below 2 but on its way
            {"2.25", QValidator::Acceptable, QValidator::Acceptable, "2.25",
             2.25}, // full stop before the decimals
            {"1,5", QValidator::Acceptable, QValidator::Intermediate, "1.5",
             1.5},                                                            // a comma becomes the full stop
            {"1,000", QValidator::Invalid, QValidator::Invalid, "1.00", 1.0}, // no thousands separator
        };
        for (const Case& c : cases) {
            // Removed in each case, so the dialog opens on the default 0.00 and the stored ratio
            // is this case's alone.
            RemoveSettings();
            {
                // The dialog lives only in this block. It stores its choices when destroyed, and
                // the AppSettings made after the block reads them.
                MainDialog dialog;
                auto* ratio = Child<QLineEdit>(&dialog, "leAspectRatio");
                QCOMPARE(ratio->text(), QStringLiteral("0.00"));
                QString text = QString::fromLatin1(c.text);
                int position = 0;
                // validate runs on a copy of the raw text before any typing, so this is the
                // validator's own verdict. The typing below shows what the field does with each
                // key.
                QVERIFY2(ratio->validator()->validate(text, position) == c.ratioState, c.text);
                // Cleared so that the typed text replaces 0.00.
                ratio->clear();
                QTest::keyClicks(ratio, QString::fromLatin1(c.text));
                QVERIFY2(ratio->text() == QString::fromLatin1(c.shown), qPrintable(ratio->text()));
            }
            // Made after the dialog is gone, so it reads what the dialog stored.
            AppSettings settings;
            QVERIFY2(qAbs(settings.getAspectRatio() - c.stored) < 1e-9, c.text);
            // The Y height validator takes 2 to 100, so "1.5" is Intermediate, on its way to a
            // valid number, while "2.25" is Acceptable.
            OptionsDialog options(&settings, nullptr);
            auto* yHeight = Child<QLineEdit>(&options, "leYHeight");
            QCOMPARE(yHeight->text(), QStringLiteral("3.10"));
            QString text = QString::fromLatin1(c.text);
            int position = 0;
            QVERIFY2(yHeight->validator()->validate(text, position) == c.yHeightState, c.text);
        }
        // 8.90 mils is 0.226 mm, which is 22 hundredths of a millimetre. With the first argument
        // true, the result follows the font rather than the "20 mils" text, which would give about
        // 51.
        QCOMPARE(QString::fromStdString(FontModuleWidthText("ZTK PDF417 N3", 8.0f, true)),
                 QStringLiteral("8.90 mils"));
        QCOMPARE(ModuleWidthHimetric(true, "20 mils", "ZTK PDF417 N3", 8.0f, 600), 22);
    }

    void exportedModuleWidthFollowsTheFont() {
        // N3 at 8 points is 8.90 mils: 22 hundredths of a millimetre, snapped to 5 dots at 600 dpi.
        MainDialog dialog;
        Make(dialog, QStringLiteral("module width"));
        const QString path = m_files.filePath(QStringLiteral("width.svg"));
        // Made before onExport, so its timer answers the file dialog with this path from inside
        // the dialog's event loop.
        ModalAnswerer answerer(path);
        // Invoked by name, so the slot runs at once. It returns after the dialog has been answered
        // and the file written.
        QMetaObject::invokeMethod(&dialog, "onExport");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString svg = QString::fromLatin1(file.readAll());
        // Matches each rect's width given in millimetres. The first match is the background, and
        // the second is compared with one module.
        const QRegularExpression rect(QStringLiteral("<rect [^>]*width=\"([0-9.]+)mm\""));
        QRegularExpressionMatchIterator rects = rect.globalMatch(svg);
        QVERIFY(rects.hasNext());
        rects.next(); // the background
        QVERIFY(rects.hasNext());
        const double moduleWidth = rects.next().captured(1).toDouble();
        // Five dots at 600 dpi is 5 * 25.4 / 600 = 0.2117 mm, and the width must match it within
        // 1e-4 mm.
        QVERIFY2(qAbs(moduleWidth - 5 * 25.4 / 600) < 1e-4, qPrintable(QString::number(moduleWidth)));
    }

    void previewLinesStepByTheOldLineHeight() {
        QPixmap pixmap(100, 100);
        pixmap.fill(Qt::white);
        QPainter painter(&pixmap);
        // A metrics height of 19 in Qt 6 is 20 in the old sense: baselines 20, 39 and 58.
        QCOMPARE(PaintBarcodeLines(painter, "A1\nB2\nC3", 20), (std::vector<int>{20, 39, 58}));
        QCOMPARE(PaintBarcodeLines(painter, "A1", 14), (std::vector<int>{14}));
    }

    void barcodeFontsAreRegisteredFromBesideTheProgram() {
        // The fonts beside the program are registered in initTestCase, and the list holds their
        // family names in this order.
        QCOMPARE(m_barcodeFonts,
                 QStringList({"ZTK PDF417 N2", "ZTK PDF417 N3", "ZTK PDF417 N4", "ZTK PDF417 N6"}));
    }

    void previewInEachBarcodeFontDecodes() {
        struct Case {
            int fontIndex;
            int sizeIndex; // 8, 10, 12, 14, 16, 18 points
            int cols;
            bool compact;
            const char* data;
        };
        const Case cases[] = {
            {0, 1, 1, false, "N2 at 10 points"}, {0, 5, 1, true, "N2 at 18, compact"},
            {1, 3, 2, false, "N3 at 14 points"}, {2, 5, 2, false, "N4 at 18 points"},
            {3, 2, 3, false, "N6 at 12 points"}, {3, 4, 2, true, "N6 at 16, compact"},
        };
        // A fresh dialog for each case, so no choice carries over. The decoded preview must give
        // back the exact data.
        for (const Case& c : cases) {
            MainDialog dialog;
            Child<QComboBox>(&dialog, "cmbFontName")->setCurrentIndex(c.fontIndex);
            Child<QComboBox>(&dialog, "cmbFontSize")->setCurrentIndex(c.sizeIndex);
            // findData picks the item that holds the wanted column count.
            Child<QComboBox>(&dialog, "cmbCols")
                ->setCurrentIndex(Child<QComboBox>(&dialog, "cmbCols")->findData(c.cols));
            Child<QCheckBox>(&dialog, "cbCompactPDF")->setChecked(c.compact);
            Make(dialog, QString::fromLatin1(c.data));
            QCOMPARE(DecodeDrawn(Child<QLabel>(&dialog, "lblBarcode")->pixmap().toImage()),
                     QString::fromLatin1(c.data));
        }
    }

    void emptyDataDoesNothing() {
        MainDialog dialog;
        ModalAnswerer answerer;
        Make(dialog, QString());
        // Five ticks of the answerer, so a message box opened later by the make would still be
        // seen and recorded.
        QTest::qWait(50);
        QVERIFY(answerer.messages.isEmpty());
        QCOMPARE(Child<QLabel>(&dialog, "lblResultText")->text(), QString());
        // Still the text from before any make.
        QCOMPARE(Child<QLabel>(&dialog, "lblXDimMils")->text(), QStringLiteral("12.51mils"));
        QVERIFY(Child<QLabel>(&dialog, "lblBarcode")->pixmap().isNull());
    }

    void encodeFailureShowsTheMessageAndKeepsTheResult() {
        MainDialog dialog;
        Make(dialog, QStringLiteral("first"));
        // The summary and preview of the first make, kept to compare with after the failed one.
        const QString summary = Child<QLabel>(&dialog, "lblResultText")->text();
        const QImage preview = Child<QLabel>(&dialog, "lblBarcode")->pixmap().toImage();
        // A new font with no successful make changes nothing shown, as the width label check below
        // confirms.
        Child<QComboBox>(&dialog, "cmbFontName")->setCurrentIndex(3);
        ModalAnswerer answerer;
        // 2400 letters go beyond what one symbol holds, so the encoder fails and its error is
        // shown.
        Make(dialog, QString(2400, QLatin1Char('A')));
        QCOMPARE(answerer.messages.size(), 1);
        // The box has no title, so the recorded message starts with "|".
        QCOMPARE(answerer.messages[0],
                 QStringLiteral("|Error occurred during encoding.|The data encoded exceeds the max "
                                "capacity of a PDF417 symbol."));
        QCOMPARE(Child<QLabel>(&dialog, "lblResultText")->text(), summary);
        QCOMPARE(Child<QLabel>(&dialog, "lblXDimMils")->text(),
                 QStringLiteral("8.90 mils")); // still N3 at 8 points
        QCOMPARE(Child<QLabel>(&dialog, "lblBarcode")->pixmap().toImage(), preview);
        // The previous result is still current: the copy command still has it.
        QMetaObject::invokeMethod(&dialog, "OnCopyRTF");
        // Non-empty text shows that the copy found the earlier result to copy.
        QVERIFY(!ClipboardText(CF_TEXT).empty());
    }

    void exportKeepsTheChosenFileName() {
        MainDialog dialog;
        Make(dialog, QStringLiteral("name"));
        const QString folder = m_files.filePath(QStringLiteral("named"));
        QVERIFY(QDir().mkpath(folder));
        // A name with characters outside ASCII, é and the euro sign, which must reach the file
        // system as given.
        const QString path = folder + QString::fromUtf8("/caf\u00e9 \u20ac.png");
        ModalAnswerer answerer(path);
        QMetaObject::invokeMethod(&dialog, "onExport");
        QVERIFY(QFile::exists(path));
        // The first four bytes of the PNG signature.
        QCOMPARE(FileStart(path, 4), QByteArray("\x89PNG", 4));
    }

    void dataReachesTheEncoderAsLatin1() {
        MainDialog dialog;
        // ÿ and é are Latin-1 characters, so each must reach the encoder as one byte, 0xFF and
        // 0xE9, and not as two UTF-8 bytes.
        Make(dialog, QString::fromUtf8("A\u00ff\u00e9\nB"));
        const QString png = m_files.filePath(QStringLiteral("latin1.png"));
        ModalAnswerer answerer(png);
        QMetaObject::invokeMethod(&dialog, "onExport");
        // One dialog, so the name was taken on the first answer.
        QCOMPARE(answerer.fileDialogs, 1);
        const quarry::testsupport::Decoded decoded = DecodePng(png);
        QVERIFY2(decoded.ok, decoded.error.c_str());
        QCOMPARE(QByteArray::fromStdString(decoded.bytes), QByteArray("A\xff\xe9\nB"));
    }

    void charactersOutsideLatin1AreNamedAndNothingIsMade() {
        MainDialog dialog;
        Make(dialog, QStringLiteral("first"));
        const QString summary = Child<QLabel>(&dialog, "lblResultText")->text();
        const QImage preview = Child<QLabel>(&dialog, "lblBarcode")->pixmap().toImage();
        // The text copied from the first make. Every later copy must give back exactly this.
        QMetaObject::invokeMethod(&dialog, "OnCopyRTF");
        const std::string barcode = ClipboardText(CF_TEXT);
        QVERIFY(!barcode.empty());
        struct Case {
            const char* data;  // UTF-8
            const char* named; // UTF-8: the characters named in the message
        };
        // Characters are named in order of first appearance, each once. In the first case the
        // repeated и and р are not named again, leaving ten. In the last, А appears twice among 13
        // characters, so 12 differ: ten are named and 2 more counted. One character takes "is" and
        // more take "are".
        const Case cases[] = {
            // Cyrillic, CJK and the euro sign, each named once; the Latin-1 letters are not named.
            {"\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440! \u4f60\u597d "
             "\u00c4\u00d6\u00dc\u00df \u20ac",
             "\u041f (U+041F), \u0440 (U+0440), \u0438 (U+0438), \u0432 (U+0432), \u0435 (U+0435), "
             "\u0442 (U+0442), \u043c (U+043C), \u4f60 (U+4F60), \u597d (U+597D) and \u20ac (U+20AC) are"},
            // One character alone.
            {"5 \u20ac\u2029", "\u20ac (U+20AC) is"},
            // Beyond the 16-bit range: one character, not two halves.
            {"\U0001f600 x", "\U0001f600 (U+1F600) is"},
            // Past ten, the rest are counted.
            {"\u0410\u0411\u0412\u0413\u0414\u0415\u0416\u0417\u0418\u0419\u041a\u041b\u0410",
             "\u0410 (U+0410), \u0411 (U+0411), \u0412 (U+0412), \u0413 (U+0413), \u0414 (U+0414), "
             "\u0415 (U+0415), \u0416 (U+0416), \u0417 (U+0417), \u0418 (U+0418), \u0419 (U+0419) and "
             "2 more are"},
        };
        for (const Case& c : cases) {
            // A new answerer per case, so its list holds only this case's messages.
            ModalAnswerer answerer;
            Make(dialog, QString::fromUtf8(c.data));
            QCOMPARE(
                answerer.messages,
                QStringList(QStringLiteral("Quarry Desk 4|The barcode could not be made: the symbol takes "
                                           "Latin-1 (ISO 8859-1) characters only, and %1 not among them.|")
                                .arg(QString::fromUtf8(c.named))));
            // Nothing was made: the previous barcode is still current and shown.
            QCOMPARE(Child<QLabel>(&dialog, "lblResultText")->text(), summary);
            QCOMPARE(Child<QLabel>(&dialog, "lblBarcode")->pixmap().toImage(), preview);
            QMetaObject::invokeMethod(&dialog, "OnCopyRTF");
            QCOMPARE(ClipboardText(CF_TEXT), barcode);
        }
    }

    void choicesAreStoredAtTheEnd() {
        {
            MainDialog dialog;
            Child<QComboBox>(&dialog, "cmbFontName")->setCurrentIndex(3);
            Child<QComboBox>(&dialog, "cmbFontSize")->setCurrentIndex(5);
            Child<QComboBox>(&dialog, "cmbRows")->setCurrentIndex(2);
            Child<QComboBox>(&dialog, "cmbCols")->setCurrentIndex(4);
            Child<QComboBox>(&dialog, "cmbSecurityLevel")->setCurrentIndex(4);
            // An empty ratio field is stored as 0.
            Child<QLineEdit>(&dialog, "leAspectRatio")->setText(QString());
        }
        // Made after the dialog block, so it reads what the dialog stored when it was destroyed.
        AppSettings settings;
        // Font item 3 and size item 5 come back as N6 at 18 points.
        QCOMPARE(settings.getFontName(), std::string("ZTK PDF417 N6"));
        QCOMPARE(settings.getFontSize(), 18u);
        QCOMPARE(settings.getAspectRatio(), 0.0);
        QFile file(SettingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // Row item 2 holds 4 (item 0 is auto and item 1 holds 3), and column item 4 holds 4. The
        // file writes each as an eight-digit hex dword ending with CR LF.
        QVERIFY(text.contains("\"Rows\"=dword:00000004\r\n"));
        QVERIFY(text.contains("\"Cols\"=dword:00000004\r\n"));
        QVERIFY(text.contains("\"SecurityLevel\"=dword:00000004\r\n"));
        // The compact box was left unchecked, which is stored as 0.
        QVERIFY(text.contains("\"CompactPDF417\"=dword:00000000\r\n"));
    }

    void exportPicksTheTypeByTheEnding() {
        MainDialog dialog;
        Make(dialog, QStringLiteral("export 123"));
        struct Case {
            const char* name;
            QByteArray magic;
            const char* decodeAs; // ImageMagick format to decode through, or null
        };
        const Case cases[] = {
            {"code.PNG", QByteArray("\x89PNG", 4), "png"}, // upper-case ending
            {"code.Png", QByteArray("\x89PNG", 4), "png"}, // mixed case
            {"code.testemf", QByteArray("\x01\x00\x00\x00", 4),
             nullptr},                                 // no dot needed: an EMF header record
            {"code.jpg", QByteArray("BM"), "bmp"},     // other endings: BMP under the name given
            {"code.bmp", QByteArray("BM"), "bmp"},     // BMP by name
            {"code.svg", QByteArray("<"), nullptr},    // SVG text
            {"code.eps", QByteArray("%!PS"), nullptr}, // EPS text
        };
        int index = 0;
        for (const Case& c : cases) {
            // A folder of its own per case, so no name resembles one already there.
            const QString folder = m_files.filePath(QStringLiteral("export%1").arg(++index));
            QVERIFY(QDir().mkpath(folder));
            const QString path = folder + "/" + QString::fromLatin1(c.name);
            ModalAnswerer answerer(path);
            QMetaObject::invokeMethod(&dialog, "onExport");
            QVERIFY2(QFile::exists(path),
                     qPrintable(QString::fromLatin1(c.name) + ": " +
                                QDir(folder).entryList(QDir::Files).join(",") + " " + answerer.chosen));
            // Each file must start with the bytes of its type, whatever the ending of its name.
            QVERIFY2(FileStart(path, c.magic.size()) == c.magic, c.name);
            // Files ImageMagick can read are decoded through it as the type their bytes show, not
            // their ending.
            if (c.decodeAs != nullptr) {
                const quarry::testsupport::Decoded decoded =
                    DecodeThroughConvert(path, QString::fromLatin1(c.decodeAs));
                QVERIFY2(decoded.ok, c.name);
                QCOMPARE(QByteArray::fromStdString(decoded.bytes), QByteArray("export 123"));
            }
        }
        // The first 44 bytes of the EMF. Bytes 40 to 43 hold the " EMF" signature.
        const QByteArray emf = FileStart(m_files.filePath(QStringLiteral("export3/code.testemf")), 44);
        QCOMPARE(emf.mid(40, 4), QByteArray(" EMF"));
    }

    void nameWithoutExtensionGetsTheSelectedType() {
        // A file of the bare name lies there already: it is neither asked about nor touched.
        MainDialog dialog;
        Make(dialog, QStringLiteral("label 22"));
        struct Case {
            const char* typed;
            const char* nameFilter; // the type selected in the dialog; null leaves the first
            const char* written;    // the file that results
            const char* readAs;     // the independent reader that takes it
        };
        const Case cases[] = {
            {"label", nullptr, "label.emf", "emf"},                 // the first type, Windows metafile
            {"label", "PNG files (*.png)", "label.png", "png"},     // another type selected
            {"label", "SVG files (*.svg)", "label.svg", "svg"},     // and another
            {"label.eps", "PNG files (*.png)", "label.eps", "eps"}, // a typed extension picks the type
            {"label.v2", nullptr, "label.v2", "bmp"},               // any extension: BMP under that name
        };
        int index = 0;
        for (const Case& c : cases) {
            const QString folder = m_files.filePath(QStringLiteral("bare%1").arg(++index));
            QVERIFY(QDir().mkpath(folder));
            // The bare "label" is written before each export. The last check shows it still holds
            // "keep".
            QFile bare(folder + "/label");
            QVERIFY(bare.open(QIODevice::WriteOnly));
            bare.write("keep");
            bare.close();
            ModalAnswerer answerer(folder + "/" + QString::fromLatin1(c.typed));
            // A null filter becomes an empty string, which leaves the first type.
            answerer.nameFilter = QString::fromLatin1(c.nameFilter);
            answerer.replaceAnswer = QMessageBox::No; // a question would be recorded
            QMetaObject::invokeMethod(&dialog, "onExport");
            QVERIFY2(answerer.messages.isEmpty(), qPrintable(answerer.messages.join(" / ")));
            // One file dialog. Had the program asked about replacing, the No would have kept the
            // dialog open and the answerer would have cancelled it as a second dialog.
            QCOMPARE(answerer.fileDialogs, 1);
            const QString written = folder + "/" + QString::fromLatin1(c.written);
            // Each written file is read back by the reader named for it and then decoded.
            QCOMPARE(QString::fromStdString(
                         quarry::testsupport::ReadBackAndDecode(c.readAs, written.toStdString())),
                     QStringLiteral("label 22"));
            QCOMPARE(FileStart(folder + "/label", 100), QByteArray("keep"));
        }
    }

    void replacingTheExtendedNameIsAskedAbout() {
        MainDialog dialog;
        Make(dialog, QStringLiteral("replace me"));
        struct Case {
            QMessageBox::StandardButton answer;
            int fileDialogs; // No leaves the dialog open for another name
            bool replaced;
        };
        const Case cases[] = {{QMessageBox::Yes, 1, true}, {QMessageBox::No, 2, false}};
        for (const Case& c : cases) {
            // The folder name carries the answer's enum value, so the Yes and No cases each get an
            // empty folder of their own.
            const QString folder = m_files.filePath(QStringLiteral("replace%1").arg(int(c.answer)));
            QVERIFY(QDir().mkpath(folder));
            // An existing label.emf holding three bytes that are not an EMF header, so a
            // replacement shows up as a changed start.
            QFile old(folder + "/label.emf");
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
            old.close();
            // Only "label" is typed. The first type adds .emf, which names the file that already
            // exists.
            ModalAnswerer answerer(folder + "/label");
            answerer.replaceAnswer = c.answer;
            QMetaObject::invokeMethod(&dialog, "onExport");
            // Gives the queued accept and its question time to run before the checks.
            QTest::qWait(50);
            // The question names the file with its ending added, in a box titled like the export
            // dialog.
            QCOMPARE(answerer.messages, QStringList(QStringLiteral(
                                            "Export As...|label.emf already exists.\nDo you want to replace "
                                            "it?|")));
            QCOMPARE(answerer.fileDialogs, c.fileDialogs);
            // After Yes the file starts like an EMF. After No it still holds "old".
            QCOMPARE(FileStart(folder + "/label.emf", 4) == QByteArray("\x01\x00\x00\x00", 4), c.replaced);
            // No other file, such as a bare "label", was written in either case.
            QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList(QStringLiteral("label.emf")));
        }
    }

    void failedExportSaysWhatAndWhy() {
        MainDialog dialog;
        Make(dialog, QStringLiteral("not written"));
        struct Case {
            const char* name;
            QString path;
            bool typedWhole;    // typed as a whole, the dialog staying in its own folder
            bool makeItAFolder; // the name is taken by a folder by the time the file is written
            int systemError;    // the reason shown; 0: the file is written and nothing is said
        };
        // A name that leads to a device that takes no byte.
        const QString full = m_files.filePath(QStringLiteral("full.png"));
        // /dev/full takes no bytes: every write to it fails with ENOSPC, so writing through this
        // link must fail.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), full));
        const Case cases[] = {
            {"PNG onto a full device", full, false, false, ENOSPC},
            {"missing folder, PNG", m_files.filePath(QStringLiteral("no-such-folder/x.png")), false, false,
             ENOENT},
            {"missing folder, SVG", m_files.filePath(QStringLiteral("no-such-folder/x.svg")), false, false,
             ENOENT},
            {"folder that takes no files", QStringLiteral("/proc/x.png"), true, false, ENOENT},
            {"name of a folder, BMP", m_files.filePath(QStringLiteral("taken.bmp")), false, true, EISDIR},
            {"name of a folder, EPS", m_files.filePath(QStringLiteral("taken.eps")), false, true, EISDIR},
            {"written", m_files.filePath(QStringLiteral("written.png")), false, false, 0},
        };
        for (const Case& c : cases) {
            // One answerer per case. The lambda below captures c by reference, which stays valid
            // while this answerer lives.
            ModalAnswerer answerer(c.path);
            answerer.typeWholeName = c.typedWhole;
            if (c.makeItAFolder)
                answerer.afterFileChosen = [&c] { QDir().mkpath(c.path); };
            QMetaObject::invokeMethod(&dialog, "onExport");
            // Gives a message shown after the export time to be answered and recorded.
            QTest::qWait(50);
            QCOMPARE(answerer.fileDialogs, 1);
            // In the written case nothing is said and the file exists.
            if (c.systemError == 0) {
                QVERIFY2(answerer.messages.isEmpty(), c.name);
                QVERIFY2(QFileInfo(c.path).isFile(), c.name);
                continue;
            }
            QVERIFY2(answerer.messages.size() == 1, c.name);
            // The message names the path and the system's text for the error, in the local
            // encoding as strerror gives it.
            const QString expected =
                QStringLiteral("Quarry Desk 4|The image could not be exported to %1: %2.|")
                    .arg(c.path, QString::fromLocal8Bit(std::strerror(c.systemError)));
            QVERIFY2(answerer.messages[0] == expected, qPrintable(c.name + (": " + answerer.messages[0])));
        }
    }

    void exportOfASizeThatCannotBeMadeSaysWhyAndKeepsTheFile() {
        // 20000 pixels per module: no BMP holds the symbol, and it is wider than libpng takes.
        WriteSettings("[options] \r\n\"PixelsPerModule\"=dword:00004e20\r\n");
        MainDialog dialog;
        Make(dialog, QStringLiteral("too large"));
        struct Case {
            const char* name;
            const char* reason;
        };
        const Case cases[] = {
            {"huge.bmp", "pixelsPerModule gives no image of whole pixels that fits"},
            {"huge.png", "libpng could not make or write the PNG image"},
        };
        for (const Case& c : cases) {
            const QString path = m_files.filePath(QString::fromLatin1(c.name));
            // The file to be replaced holds "keep" before the export.
            QFile existing(path);
            QVERIFY(existing.open(QIODevice::WriteOnly | QIODevice::Truncate));
            existing.write("keep");
            existing.close();
            ModalAnswerer answerer(path);
            QMetaObject::invokeMethod(&dialog, "onExport");
            QTest::qWait(50);
            QVERIFY2(
                answerer.messages ==
                    QStringList(QStringLiteral("Quarry Desk 4|The image could not be exported to %1: %2.|")
                                    .arg(path, QString::fromLatin1(c.reason))),
                qPrintable(c.name + (": " + answerer.messages.join(" / "))));
            // After the failed export the file still holds "keep", so the failure left the
            // existing file untouched.
            QVERIFY2(existing.open(QIODevice::ReadOnly) && existing.readAll() == "keep", c.name);
        }
    }

    void failedCopySaysTheClipboardIsHeld() {
        MainDialog dialog;
        Make(dialog, QStringLiteral("not copied"));
        // Another owner holds the clipboard open, with content of its own.
        const HWND otherOwner = reinterpret_cast<HWND>(0x4711);
        // The clipboard is opened under an owner other than the program and stays open through
        // both commands. The program's attempts to open it therefore fail.
        QVERIFY(OpenClipboard(otherOwner));
        EmptyClipboard();
        // Seven bytes: the six letters and the terminating zero.
        HGLOBAL theirs = GlobalAlloc(GMEM_MOVEABLE, 7);
        std::memcpy(GlobalLock(theirs), "theirs", 7);
        GlobalUnlock(theirs);
        // The SetClipboardData defined above hands CF_TEXT on, since no format is refused here.
        QVERIFY(SetClipboardData(CF_TEXT, theirs) != nullptr);
        struct Case {
            const char* command;
            const char* message;
        };
        // The picture's export has one status for a clipboard it could not open and one that did
        // not take the picture, so its message names both.
        const Case cases[] = {
            {"OnCopyEMF", "The picture could not be copied to the clipboard: the clipboard is in use by "
                          "another program or did not take the picture"},
            {"OnCopyRTF", "The barcode string could not be copied to the clipboard: the clipboard is in use "
                          "by another program"},
        };
        for (const Case& c : cases) {
            ModalAnswerer answerer;
            QMetaObject::invokeMethod(&dialog, c.command);
            QTest::qWait(50);
            QVERIFY2(
                answerer.messages ==
                    QStringList(QStringLiteral("Quarry Desk 4|%1.|").arg(QString::fromLatin1(c.message))),
                qPrintable(c.command + (": " + answerer.messages.join(" / "))));
        }
        // What the other owner placed is still there, alone.
        HANDLE held = GetClipboardData(CF_TEXT);
        QVERIFY(held != nullptr);
        QCOMPARE(QByteArray(static_cast<const char*>(GlobalLock(held))), QByteArray("theirs"));
        GlobalUnlock(held);
        // Neither command placed its EMF or its rich text.
        QVERIFY(!IsClipboardFormatAvailable(CF_ENHMETAFILE));
        QVERIFY(!IsClipboardFormatAvailable(RegisterClipboardFormatA("Rich Text Format")));
        // Closed so that later tests can open the clipboard.
        CloseClipboard();
    }

    void refusedClipboardDataIsSaidAndNotClaimed() {
        MainDialog dialog;
        Make(dialog, QStringLiteral("refused"));
        const UINT richText = RegisterClipboardFormatA("Rich Text Format");
        struct Case {
            UINT refused;
            const char* message;
            bool plainTextCopied;
        };
        const Case cases[] = {
            // Nothing is copied, and nothing claims the plain text was.
            {CF_TEXT,
             "Quarry Desk 4|The barcode string could not be copied to the clipboard: the clipboard did not "
             "take it.|",
             false},
            {richText,
             "Quarry Desk 4|The barcode string was copied as plain text, but not as rich text: the "
             "clipboard did not take it.|",
             true},
        };
        for (const Case& c : cases) {
            // Emptied first, so any text found afterwards comes from this case.
            OpenClipboard(nullptr);
            EmptyClipboard();
            CloseClipboard();
            ModalAnswerer answerer;
            // Set just around the command and cleared right after, so only this copy meets the
            // refusal.
            g_refusedClipboardFormat = c.refused;
            QMetaObject::invokeMethod(&dialog, "OnCopyRTF");
            g_refusedClipboardFormat = 0;
            QTest::qWait(50);
            QVERIFY2(answerer.messages == QStringList(QString::fromLatin1(c.message)),
                     qPrintable(answerer.messages.join(" / ")));
            // Refusing CF_TEXT leaves no text at all. Refusing rich text still leaves the plain
            // text, as the message says.
            QCOMPARE(bool(IsClipboardFormatAvailable(CF_TEXT)), c.plainTextCopied);
            // In neither case does rich text reach the clipboard.
            QVERIFY(!IsClipboardFormatAvailable(richText));
        }
    }

    void copyThatDidNotReachTheDesktopIsSaid() {
        MainDialog dialog;
        Make(dialog, QStringLiteral("not on the desktop"));
        struct Case {
            const char* command;
            const char* refused; // the form the desktop's clipboard does not take
            const char* message;
            bool desktopKeepsItsText; // false: the plain text reached it before the rich text failed
        };
        const Case cases[] = {
            {"OnCopyEMF", "image/emf",
             "The picture could not be copied to the clipboard: the clipboard is in use by another program "
             "or did not take the picture.",
             true},
            {"OnCopyRTF", "text/plain",
             "The barcode string could not be copied to the clipboard: the clipboard did not take it.", true},
            {"OnCopyRTF", "text/rtf",
             "The barcode string was copied as plain text, but not as rich text: the clipboard did not take "
             "it.",
             false},
        };
        const QString desktopText = QStringLiteral("the desktop's own");
        // The bridge carries the program's clipboard to Qt's, where the setMimeData above drops
        // data holding the refused form.
        InstallClipboardBridge();
        for (const Case& c : cases) {
            // The desktop's own text before each case. Whether it survives shows whether any part
            // of the copy reached the desktop.
            QGuiApplication::clipboard()->setText(desktopText);
            ModalAnswerer answerer;
            g_refusedDesktopForm = QString::fromLatin1(c.refused);
            QMetaObject::invokeMethod(&dialog, c.command);
            g_refusedDesktopForm.clear();
            QTest::qWait(50);
            QVERIFY2(answerer.messages ==
                         QStringList(QStringLiteral("Quarry Desk 4|%1|").arg(QString::fromLatin1(c.message))),
                     qPrintable(c.command + (": " + answerer.messages.join(" / "))));
            // desktopKeepsItsText is true exactly when nothing of the copy reached the desktop.
            QCOMPARE(QGuiApplication::clipboard()->text() == desktopText, c.desktopKeepsItsText);
        }
        // Removed so that later tests run without the bridge.
        RemoveClipboardBridge();
    }

    void commandsDoNothingWithoutAResult() {
        MainDialog dialog;
        // Emptied so that a copy made by either command would show.
        OpenClipboard(nullptr);
        EmptyClipboard();
        CloseClipboard();
        // Given a name so that a file dialog, had one opened, would be answered and never.png
        // written.
        ModalAnswerer answerer(m_files.filePath(QStringLiteral("never.png")));
        QMetaObject::invokeMethod(&dialog, "onExport");
        QMetaObject::invokeMethod(&dialog, "OnCopyRTF");
        QMetaObject::invokeMethod(&dialog, "OnCopyEMF");
        QTest::qWait(50);
        // No dialog opened, so the export stopped before asking for a name.
        QCOMPARE(answerer.fileDialogs, 0);
        QVERIFY(!QFile::exists(m_files.filePath(QStringLiteral("never.png"))));
        QVERIFY(!IsClipboardFormatAvailable(CF_TEXT));
        QVERIFY(!IsClipboardFormatAvailable(CF_ENHMETAFILE));
    }

    void copyPutsTextRichTextAndPicture() {
        MainDialog dialog;
        Make(dialog, QStringLiteral("copy me"));
        struct Case {
            int fontIndex;
            int sizeIndex;
            const char* fontName;
            const char* sizeControl;
        };
        // \fs counts half points, so 18 points is \fs36 and 8 points is \fs16.
        const Case cases[] = {
            {1, 5, "ZTK PDF417 N3", "\\fs36 "}, // 18 points in half points
            {3, 0, "ZTK PDF417 N6", "\\fs16 "}, // 8 points, another font, no new make
        };
        for (const Case& c : cases) {
            // The second case changes font and size without a new make. The copy uses the choices
            // current at copy time.
            Child<QComboBox>(&dialog, "cmbFontName")->setCurrentIndex(c.fontIndex);
            Child<QComboBox>(&dialog, "cmbFontSize")->setCurrentIndex(c.sizeIndex);
            QMetaObject::invokeMethod(&dialog, "OnCopyRTF");
            const std::string text = ClipboardText(CF_TEXT);
            const std::string rtf = ClipboardText(RegisterClipboardFormatA("Rich Text Format"));
            QVERIFY(!text.empty());
            // The text uses bare line feeds and has none after its last line.
            QVERIFY(text.find('\r') == std::string::npos);
            QVERIFY(text.back() != '\n');
            QCOMPARE(QByteArray::fromStdString(rtf),
                     QByteArray::fromStdString(BarcodeRichText(c.fontName, c.sizeIndex == 5 ? 18 : 8, text)));
            QVERIFY(rtf.find(std::string("{\\fonttbl{\\f0\\fnil\\fcharset0 ") + c.fontName + ";}}") !=
                    std::string::npos);
            QVERIFY(rtf.find(c.sizeControl) != std::string::npos);
            // There is one more line than line feeds: "a\nb" has one line feed and two lines.
            const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
            size_t paragraphs = 0;
            // Searching again from one past each match counts every "\par\r\n". Each line must end
            // in one.
            for (size_t at = rtf.find("\\par\r\n"); at != std::string::npos;
                 at = rtf.find("\\par\r\n", at + 1))
                ++paragraphs;
            QCOMPARE(static_cast<int>(paragraphs), lines);
        }
        // The picture copy adds an EMF form.
        QMetaObject::invokeMethod(&dialog, "OnCopyEMF");
        QVERIFY(IsClipboardFormatAvailable(CF_ENHMETAFILE));
    }

    void helpWithoutAFileSaysWhereItLooked() {
        // The help file is looked for beside the program, and this test needs it to be absent.
        const QString helpFile = QCoreApplication::applicationDirPath() + "/PDF417Typerune.chm";
        QVERIFY(!QFile::exists(helpFile));
        MainDialog dialog;
        ModalAnswerer answerer;
        QMetaObject::invokeMethod(&dialog, "OnBtnHelp");
        // Three ticks of the answerer, enough for the message box to be seen.
        QTest::qWait(30);
        QCOMPARE(answerer.messages,
                 QStringList(QStringLiteral("Quarry Desk 4|The help could not be shown: no help file is "
                                            "installed at %1.|")
                                 .arg(helpFile)));
    }

    void optionsDialogShowsTheDefaults() {
        // With no settings file, every field shows its built-in default.
        AppSettings settings;
        OptionsDialog dialog(&settings, nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Program Options"));
        QCOMPARE(Child<QLineEdit>(&dialog, "leYHeight")->text(), QStringLiteral("3.10"));
        QVERIFY(Child<QCheckBox>(&dialog, "cbYHeight")->isChecked());
        QCOMPARE(Child<QLineEdit>(&dialog, "leForeColor")->text(), QStringLiteral("000000"));
        QCOMPARE(Child<QLineEdit>(&dialog, "leBackColor")->text(), QStringLiteral("ffffff"));
        QCOMPARE(Child<QLineEdit>(&dialog, "leXDim")->text(), QStringLiteral("20 mils"));
        QVERIFY(Child<QCheckBox>(&dialog, "cbXDim")->isChecked());
        QCOMPARE(Child<QLineEdit>(&dialog, "leResolution")->text(), QStringLiteral("600"));
        QCOMPARE(Child<QLineEdit>(&dialog, "lePixelsPerModule")->text(), QStringLiteral("2"));
        auto* resolution =
            qobject_cast<const QIntValidator*>(Child<QLineEdit>(&dialog, "leResolution")->validator());
        QVERIFY(resolution != nullptr);
        // The resolution field's validator spans 50 to 5000.
        QCOMPARE(resolution->bottom(), 50);
        QCOMPARE(resolution->top(), 5000);
    }

    void optionsDialogOkWritesAndSaves() {
        struct Case {
            const char* name;
            std::function<void(OptionsDialog&)> edit;
            std::function<void(const AppSettings&)> check;
        };
        // The edits use setText, which the field's validator does not check. Values a user could
        // not type, such as a resolution of 5 below the bottom of 50, therefore reach OK, and the
        // cases show how OK stores them.
        const Case cases[] = {
            {"colour with 0x",
             [](OptionsDialog& d) { Child<QLineEdit>(&d, "leForeColor")->setText("0x00ff00"); },
             [](const AppSettings& s) { QCOMPARE(s.getForeColor(), 0x00FF00u); }},
            {"resolution below the validator's bottom",
             [](OptionsDialog& d) { Child<QLineEdit>(&d, "leResolution")->setText("5"); },
             [](const AppSettings& s) { QCOMPARE(s.getResolution(), 5u); }},
            {"y height truncated",
             [](OptionsDialog& d) { Child<QLineEdit>(&d, "leYHeight")->setText("2.01"); },
             [](const AppSettings& s) { QCOMPARE(s.getYHeight(), 2.0); }},
            {"y height with decimals",
             [](OptionsDialog& d) { Child<QLineEdit>(&d, "leYHeight")->setText("4.75"); },
             [](const AppSettings& s) { QCOMPARE(s.getYHeight(), 4.75); }},
            {"y height typed with a decimal comma",
             [](OptionsDialog& d) {
                 auto* field = Child<QLineEdit>(&d, "leYHeight");
                 field->clear();
                 // Typed key by key, so the field handles the comma as it does for a user.
                 QTest::keyClicks(field, QStringLiteral("3,25"));
                 QCOMPARE(field->text(), QStringLiteral("3.25")); // shown as it is stored
             },
             [](const AppSettings& s) { QCOMPARE(s.getYHeight(), 3.25); }},
            {"y height at the top of its range",
             [](OptionsDialog& d) { Child<QLineEdit>(&d, "leYHeight")->setText("100"); },
             [](const AppSettings& s) { QCOMPARE(s.getYHeight(), 100.0); }},
            {"pixels per module at the top of their range",
             [](OptionsDialog& d) { Child<QLineEdit>(&d, "lePixelsPerModule")->setText("100"); },
             [](const AppSettings& s) { QCOMPARE(s.getPixelsPerModule(), 100u); }},
            {"empty back colour is black",
             [](OptionsDialog& d) { Child<QLineEdit>(&d, "leBackColor")->setText(""); },
             [](const AppSettings& s) { QCOMPARE(s.getBackColor(), 0u); }},
            {"empty y height keeps the stored one",
             [](OptionsDialog& d) { Child<QLineEdit>(&d, "leYHeight")->setText(""); },
             [](const AppSettings& s) { QCOMPARE(s.getYHeight(), 3.1); }},
            {"module width text",
             [](OptionsDialog& d) {
                 // With cbXDim unchecked, the typed text becomes the module width and is stored as
                 // it stands.
                 Child<QCheckBox>(&d, "cbXDim")->setChecked(false);
                 Child<QLineEdit>(&d, "leXDim")->setText("0.5 mm");
             },
             [](const AppSettings& s) {
                 QCOMPARE(s.getXDim(), std::string("0.5 mm"));
                 QVERIFY(!s.getXDimValueFromFontSize());
             }},
        };
        for (const Case& c : cases) {
            RemoveSettings();
            AppSettings settings;
            {
                OptionsDialog dialog(&settings, nullptr);
                c.edit(dialog);
                // exec runs its own event loop, and the zero-time shot clicks OK once that loop is
                // running.
                QTimer::singleShot(0, [&dialog] {
                    QTest::mouseClick(
                        Child<QDialogButtonBox>(&dialog, "okButtonGroup")->button(QDialogButtonBox::Ok),
                        Qt::LeftButton);
                });
                // The dialog is destroyed at the end of this block, before the file is checked.
                QCOMPARE(dialog.exec(), int(QDialog::Accepted));
            }
            QVERIFY2(QFile::exists(SettingsFile()), c.name); // saved at once
            // A second AppSettings reads the file, so the check sees what was saved and not what
            // the first one holds.
            AppSettings reloaded;
            c.check(reloaded);
            // A QCOMPARE inside the check returns only from the lambda, so the loop goes on. The
            // case's name is printed so the failing one can be told apart.
            if (QTest::currentTestFailed())
                qWarning("case: %s", c.name);
        }
    }

    void optionsAboveTheirRangeAreRefused() {
        // The validators let a field hold a number above its top while it has no more digits than
        // the top: OK then names the field and its range, stores nothing and stays on the field.
        struct Case {
            const char* field;
            const char* typed;
            const char* held; // what the field holds after the typing
            const char* message;
        };
        const Case cases[] = {
            {"lePixelsPerModule", "99999999", "999",
             "Number of Pixels Per Module takes a number from 1 to 100."},
            {"leResolution", "99999999", "9999", "Target Resolution takes a number from 50 to 5000."},
            {"leYHeight", "999", "999", "Y Height takes a number from 2 to 100."},
            {"leYHeight", "100.5", "100.5", "Y Height takes a number from 2 to 100."},
        };
        for (const Case& c : cases) {
            RemoveSettings();
            AppSettings settings;
            OptionsDialog dialog(&settings, nullptr);
            auto* field = Child<QLineEdit>(&dialog, c.field);
            field->clear();
            QTest::keyClicks(field, QString::fromLatin1(c.typed));
            // A field whose top is 100 keeps only three digits, "999", of "99999999", and one
            // whose top is 5000 keeps four, "9999".
            QCOMPARE(field->text(), QString::fromLatin1(c.held));
            ModalAnswerer answerer;
            bool openAfterOk = false;
            QWidget* focusAfterOk = nullptr;
            // Runs inside exec: it clicks OK, records whether the dialog is still open and which
            // widget has focus, then rejects so that exec returns.
            QTimer::singleShot(0, [&] {
                QTest::mouseClick(
                    Child<QDialogButtonBox>(&dialog, "okButtonGroup")->button(QDialogButtonBox::Ok),
                    Qt::LeftButton);
                openAfterOk = dialog.isVisible();
                focusAfterOk = dialog.focusWidget();
                dialog.reject();
            });
            // Rejected shows that the OK press did not accept the dialog.
            QCOMPARE(dialog.exec(), int(QDialog::Rejected));
            QVERIFY2(openAfterOk, c.typed);
            QVERIFY2(focusAfterOk == field, c.typed);
            QVERIFY2(answerer.messages ==
                         QStringList(QStringLiteral("Program Options|%1\nNothing has been stored.|")
                                         .arg(QString::fromLatin1(c.message))),
                     qPrintable(answerer.messages.join(" / ")));
            // No file was written, and the in-memory settings keep their defaults.
            QVERIFY2(!QFile::exists(SettingsFile()), c.typed);
            QCOMPARE(settings.getPixelsPerModule(), 2u);
            QCOMPARE(settings.getResolution(), 600u);
            QCOMPARE(settings.getYHeight(), 3.1);
        }
    }

    void optionsDialogCancelWritesNothing() {
        AppSettings settings;
        {
            OptionsDialog dialog(&settings, nullptr);
            Child<QLineEdit>(&dialog, "leForeColor")->setText("ff0000");
            // Clicks Cancel once exec's event loop runs.
            QTimer::singleShot(0, [&dialog] {
                QTest::mouseClick(
                    Child<QDialogButtonBox>(&dialog, "okButtonGroup")->button(QDialogButtonBox::Cancel),
                    Qt::LeftButton);
            });
            QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        }
        // Cancel left no file, and the ff0000 typed into the field did not reach the settings.
        QVERIFY(!QFile::exists(SettingsFile()));
        QCOMPARE(settings.getForeColor(), 0u);
    }

    void optionsDialogSaysWhenItCannotStore() {
        // A read-only settings file: OK keeps the file and the settings as they were, and says so.
        const QByteArray stored = "[options] \r\n\"ForeColor\"=dword:00123456\r\n";
        WriteSettings(stored);
        // Made read-only for everyone, so the save on OK fails.
        QVERIFY(QFile::setPermissions(SettingsFile(), QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                          QFileDevice::ReadOther));
        AppSettings settings;
        {
            OptionsDialog dialog(&settings, nullptr);
            Child<QLineEdit>(&dialog, "leForeColor")->setText("ff0000");
            ModalAnswerer answerer;
            QTimer::singleShot(0, [&dialog] {
                QTest::mouseClick(
                    Child<QDialogButtonBox>(&dialog, "okButtonGroup")->button(QDialogButtonBox::Ok),
                    Qt::LeftButton);
            });
            // OK still accepts the dialog. The failure is only reported in a message.
            QCOMPARE(dialog.exec(), int(QDialog::Accepted));
            QCOMPARE(answerer.messages.size(), 1);
            QVERIFY2(answerer.messages[0].contains(QStringLiteral("could not be stored")),
                     qPrintable(answerer.messages[0]));
        }
        // The settings go back to the stored colour and not the ff0000 typed.
        QCOMPARE(settings.getForeColor(), 0x123456u);
        // The file's bytes are unchanged.
        QCOMPARE(FileStart(SettingsFile(), 1000), stored);
    }

    void everyTextShowsWhole() {
        AppSettings settings;
        MainDialog main;
        OptionsDialog options(&settings, nullptr);
        AboutDialog about(nullptr);
        QStringList faults;
        // Faults from all three dialogs are gathered first and each one printed before the
        // verdict, so one run lists every text that does not fit.
        for (QDialog* dialog :
             {static_cast<QDialog*>(&main), static_cast<QDialog*>(&options), static_cast<QDialog*>(&about)})
            faults << TextsThatDoNotShowWhole(*dialog);
        for (const QString& fault : faults)
            qWarning("%s", qPrintable(fault));
        QVERIFY(faults.isEmpty());
    }

    void dialogsOpenAtTheirFormsSizes() {
        AppSettings settings;
        MainDialog main;
        OptionsDialog options(&settings, nullptr);
        AboutDialog about(nullptr);
        struct Case {
            QDialog* dialog;
            QSize size;
        };
        const Case cases[] = {
            {&main, QSize(494, 435)},    // the main form's size
            {&options, QSize(430, 247)}, // what the options form asks for, not a pixel more
            {&about, QSize(392, 323)},   // the about form's size
        };
        for (const Case& c : cases) {
            // Shown and given one pass of the event loop, so the size checked is the one the
            // window gets on screen.
            c.dialog->show();
            QApplication::processEvents();
            QVERIFY2(c.dialog->size() == c.size, qPrintable(c.dialog->objectName()));
            c.dialog->hide();
            // No window can change its size, so window managers offer none a maximise button.
            QVERIFY2(c.dialog->minimumSize() == c.size, qPrintable(c.dialog->objectName()));
            QVERIFY2(c.dialog->maximumSize() == c.size, qPrintable(c.dialog->objectName()));
            QVERIFY2(!(c.dialog->windowFlags() & Qt::WindowMaximizeButtonHint),
                     qPrintable(c.dialog->objectName()));
        }
    }

    void aboutDialogTitleAndPress() {
        AboutDialog dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("About PDF417 Typerune"));
        QCOMPARE(Child<QLabel>(&dialog, "lblProductTitle")->text(),
                 QStringLiteral("PDF417 Typerune 4.1a (build 3826)"));
        // These two labels' texts are checked by their lengths alone.
        QCOMPARE(Child<QLabel>(&dialog, "label_4")->text().size(), 56);
        QCOMPARE(Child<QLabel>(&dialog, "label")->text().size(), 289);
        QVERIFY(!Child<QLabel>(&dialog, "lblPicture")->pixmap().isNull());
        QCOMPARE(Child<QLabel>(&dialog, "lblPicture")->pixmap().size(), QSize(124, 195));
        // Fired once exec's event loop runs.
        QTimer::singleShot(0, [&dialog] {
            // The press alone closes it: no release follows.
            QTest::mousePress(Child<QPushButton>(&dialog, "btnOK"), Qt::LeftButton);
        });
        // Accepted without any release.
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    }
};

// QTEST_MAIN makes the QApplication and runs the private slots. The moc include is needed because
// DialogTest declares Q_OBJECT in this file.
QTEST_MAIN(DialogTest)
#include "DialogTest.moc"
