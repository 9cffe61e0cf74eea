// The desktop program's one window: data entry, encoding and font choices, the result summary,
// the module width of the chosen font and a preview of the barcode string set in that font. It
// owns the encoder binding, the current encoder result and the settings store.
#pragma once

#include "AppSettings.h"
#include "EncoderLibrary.h"
#include "MainDialogForm.h"

#include <QtWidgets/QDialog>

#include <string>
#include <vector>

class QPainter;

class MainDialog : public QDialog {
    Q_OBJECT

public:
    // Builds the dialog; ends the process with exit code 1 when no encoder library loads.
    MainDialog();
    // Destroys the current result and stores the dialog's choices in the settings store.
    ~MainDialog() override;

private slots:
    void onMakeBarcode();
    void OnAbouttDlg();
    void onExport();
    void OnOptions();
    void OnCopyRTF();
    void OnCopyEMF();
    void OnBtnHelp();

private:
    // The barcode string buffer of the make step and the text copy: more than the longest barcode
    // string needs (10 columns of 90 rows take 5,520 bytes).
    static constexpr int kBarcodeBufferSize = 9216;

    void FillLists();
    void DrawPreview(const char* barcodeString, const QString& fontName, int pointSize);
    void ShowEncodeError(int status);
    // Tells the user in a warning box what failed (a sentence without its full stop) and why.
    void ShowCommandFailure(const QString& what, const QString& reason);
    void ShowCommandFailure(const QString& what, const std::string& reason);
    // Asks for the name of an image file to export to; a name without an extension gets that of
    // the type selected in the dialog. Empty when the user cancels.
    QString ChooseExportFileName();
    // The module width of exports and clipboard pictures at a resolution, in hundredths of a
    // millimetre.
    int ModuleWidthHimetric(int resolution);

    Ui_MainDialog ui;
    EncoderLibrary m_encoder;
    EncoderResult m_result = nullptr;
    AppSettings m_settings;
};

// Draws the lines of a barcode string (line feeds between lines) from the top left corner, each
// baseline lineHeight - 1 pixels below the one before, the first at lineHeight. Returns the
// baselines drawn.
std::vector<int> PaintBarcodeLines(QPainter& painter, const char* barcodeString, int lineHeight);

// The data as the encoder takes it, or the characters that keep it from being taken.
struct Latin1Data {
    std::string bytes;             // Latin-1 bytes, line breaks as single line feeds
    std::vector<char32_t> outside; // characters Latin-1 has not, each once, in the order of their
                                   // first appearance; when there are any, `bytes` lacks them
};
Latin1Data DataToLatin1(const QString& text);

// Names characters for the user, each as itself followed by its code point (the euro sign with
// "(U+20AC)"), the last joined with "and"; past the first ten, the rest are counted ("and 2 more").
QString CharacterList(const std::vector<char32_t>& characters);
