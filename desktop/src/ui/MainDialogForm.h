// The main dialog's form: the widget tree, places, policies and texts of the dialog, built on the
// dialog once by setupUi. It holds non-owning pointers only; Qt destroys the widgets with the
// dialog. The top level has no layout: widgets keep their absolute places.
#pragma once

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QWidget>

class Ui_MainDialog {
public:
    QLabel* labelTitle;
    QLabel* label;
    QPushButton* btnMake;
    QTextEdit* edtData;
    QPushButton* btnCopyEMF;
    QPushButton* btnCopyRTF;
    QLabel* label_2;
    QGroupBox* groupBox;
    QLabel* label_3;
    QComboBox* cmbSecurityLevel;
    QCheckBox* cbCompactPDF;
    QLabel* label_4;
    QComboBox* cmbRows;
    QLabel* label_5;
    QComboBox* cmbCols;
    QLabel* label_7;
    QLineEdit* leAspectRatio;
    QGroupBox* groupBox_3;
    QLabel* label_18;
    QComboBox* cmbFontSize;
    QComboBox* cmbFontName;
    QLabel* label_17;
    QGroupBox* groupBox_4;
    QLabel* lblDllVer;
    QLabel* label_19;
    QLabel* label_20;
    QTextEdit* lblDllPath;
    QWidget* layoutWidget;
    QGridLayout* gridLayout_4;
    QLabel* label_13;
    QSplitter* splitter_2;
    QLabel* lblXDimMils;
    QPushButton* btnHelp;
    QPushButton* btnExport;
    QPushButton* btnOptions;
    QPushButton* btnAbout;
    QLabel* lblXDimMM;
    QLabel* lblBarcode;
    QGroupBox* groupBox_2;
    QLabel* lblResultText;

    // Builds the tree on the dialog, sets the texts and connects slots by name (none match).
    void setupUi(QDialog* MainDialog);
    // Sets the window title and the texts of the widgets.
    void retranslateUi(QDialog* MainDialog);
};

namespace Ui {
class MainDialog : public Ui_MainDialog {};
} // namespace Ui
