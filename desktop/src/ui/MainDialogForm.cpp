/*
 * Builds the main dialog's fixed-size widget tree, placing each widget at an absolute rectangle,
 * and sets its texts. setupUi creates every widget with the dialog, a group box or layoutWidget as
 * its parent, using three local helpers for size policies, bold fonts and named, placed widgets.
 * It then calls retranslateUi and connectSlotsByName. retranslateUi reads the pointers that
 * setupUi stored, so it can only run after setupUi. Only the lower-right button block sits in a
 * layout; every other widget keeps the rectangle it was given.
 */
#include "MainDialogForm.h"

#include <QtCore/QMetaObject>
#include <QtGui/QFont>
#include <QtWidgets/QApplication>

namespace {

// A size policy with both stretches 0 and the height-for-width flag of the widget's own policy.
void ApplyPolicy(QWidget* widget, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical) {
    QSizePolicy policy(horizontal, vertical);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    // Read before setSizePolicy below, because after that call the widget already reports the new
    // policy and the flag would be lost.
    policy.setHeightForWidth(widget->sizePolicy().hasHeightForWidth());
    widget->setSizePolicy(policy);
}

// Starts from a default QFont, so the family is the application's default; only the point size and
// the weight are changed.
QFont BoldFont(int pointSize) {
    QFont font;
    font.setPointSize(pointSize);
    font.setBold(true);
    font.setWeight(QFont::Bold); // weight 75 in the old scale
    return font;
}

// Creates a Widget owned by parent, gives it a Latin-1 object name for connectSlotsByName and
// lookups, and places it in parent's coordinates. For example, Make<QPushButton>(MainDialog,
// "btnMake", 170, 40, 99, 26) covers x 170 to 268 and y 40 to 65 of the dialog.
template <typename Widget>
Widget* Make(QWidget* parent, const char* name, int x, int y, int width, int height) {
    Widget* widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(QRect(x, y, width, height));
    return widget;
}

} // namespace

void Ui_MainDialog::setupUi(QDialog* MainDialog) {
    // A name the caller has already given the dialog is kept; only an unnamed dialog gets the
    // default.
    if (MainDialog->objectName().isEmpty())
        MainDialog->setObjectName(QString::fromUtf8("MainDialog"));
    // The fixed 494×435 size holds the absolute rectangles below: the right column ends at 280 +
    // 201 = 481, and the lowest label ends at 410 + 14 = 424.
    MainDialog->resize(494, 435);
    ApplyPolicy(MainDialog, QSizePolicy::Fixed, QSizePolicy::Fixed);

    labelTitle = Make<QLabel>(MainDialog, "labelTitle", 0, 10, 259, 20);
    labelTitle->setFont(BoldFont(12));
    labelTitle->setAlignment(Qt::AlignCenter);
    // Word wrap and a 28-pixel height let the prompt take two lines beside btnMake.
    label = Make<QLabel>(MainDialog, "label", 10, 40, 154, 28);
    label->setWordWrap(true);
    btnMake = Make<QPushButton>(MainDialog, "btnMake", 170, 40, 99, 26);
    // A minimum width equal to the given width stops any later layout from narrowing the button; a
    // minimum height of 0 leaves the height to the geometry.
    btnMake->setMinimumSize(QSize(99, 0));
    // Push buttons in a QDialog are auto-default unless told otherwise. With false, this button
    // does not become the default button when it takes focus, so Return does not click it by that
    // route.
    btnMake->setAutoDefault(false);
    edtData = Make<QTextEdit>(MainDialog, "edtData", 10, 70, 259, 91);
    // Size policies only matter to a layout; while the dialog has none, the rectangle passed to
    // Make sets the size.
    ApplyPolicy(edtData, QSizePolicy::Expanding, QSizePolicy::Expanding);
    edtData->setBaseSize(QSize(256, 80));
    btnCopyEMF = Make<QPushButton>(MainDialog, "btnCopyEMF", 170, 170, 99, 26);
    btnCopyEMF->setMinimumSize(QSize(99, 0));
    btnCopyEMF->setAutoDefault(false);
    btnCopyRTF = Make<QPushButton>(MainDialog, "btnCopyRTF", 20, 170, 101, 26);
    btnCopyRTF->setAutoDefault(false);
    label_2 = Make<QLabel>(MainDialog, "label_2", 10, 410, 239, 14);
    ApplyPolicy(label_2, QSizePolicy::Fixed, QSizePolicy::Fixed);

    // Children of a group box are placed in the box's coordinates, so cmbSecurityLevel at 90,30
    // appears at 370,40 on the dialog.
    groupBox = Make<QGroupBox>(MainDialog, "groupBox", 280, 10, 201, 131);
    label_3 = Make<QLabel>(groupBox, "label_3", 10, 20, 71, 31);
    ApplyPolicy(label_3, QSizePolicy::Preferred, QSizePolicy::Fixed);
    cmbSecurityLevel = Make<QComboBox>(groupBox, "cmbSecurityLevel", 90, 30, 111, 21);
    ApplyPolicy(cmbSecurityLevel, QSizePolicy::Fixed, QSizePolicy::Fixed);
    // NoInsert stops text typed into the box, if it is ever made editable, from being added to its
    // items.
    cmbSecurityLevel->setInsertPolicy(QComboBox::NoInsert);
    cbCompactPDF = Make<QCheckBox>(groupBox, "cbCompactPDF", 10, 50, 101, 21);
    label_4 = Make<QLabel>(groupBox, "label_4", 10, 70, 31, 21);
    ApplyPolicy(label_4, QSizePolicy::Preferred, QSizePolicy::Fixed);
    cmbRows = Make<QComboBox>(groupBox, "cmbRows", 40, 70, 71, 21);
    cmbRows->setInsertPolicy(QComboBox::NoInsert);
    label_5 = Make<QLabel>(groupBox, "label_5", 110, 70, 31, 21);
    ApplyPolicy(label_5, QSizePolicy::Preferred, QSizePolicy::Fixed);
    cmbCols = Make<QComboBox>(groupBox, "cmbCols", 140, 70, 61, 21);
    cmbCols->setInsertPolicy(QComboBox::NoInsert);
    label_7 = Make<QLabel>(groupBox, "label_7", 10, 100, 71, 21);
    ApplyPolicy(label_7, QSizePolicy::Preferred, QSizePolicy::Fixed);
    leAspectRatio = Make<QLineEdit>(groupBox, "leAspectRatio", 80, 100, 61, 20);

    groupBox_3 = Make<QGroupBox>(MainDialog, "groupBox_3", 280, 140, 201, 61);
    ApplyPolicy(groupBox_3, QSizePolicy::Preferred, QSizePolicy::Fixed);
    groupBox_3->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    label_18 = Make<QLabel>(groupBox_3, "label_18", 12, 42, 44, 16);
    ApplyPolicy(label_18, QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Right alignment puts each label's text against the combo box to its right.
    label_18->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    cmbFontSize = Make<QComboBox>(groupBox_3, "cmbFontSize", 70, 40, 111, 19);
    ApplyPolicy(cmbFontSize, QSizePolicy::Fixed, QSizePolicy::Fixed);
    cmbFontName = Make<QComboBox>(groupBox_3, "cmbFontName", 68, 17, 111, 20);
    ApplyPolicy(cmbFontName, QSizePolicy::Fixed, QSizePolicy::Fixed);
    cmbFontName->setInsertPolicy(QComboBox::NoInsert);
    label_17 = Make<QLabel>(groupBox_3, "label_17", 10, 20, 52, 16);
    ApplyPolicy(label_17, QSizePolicy::Fixed, QSizePolicy::Fixed);
    label_17->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);

    groupBox_4 = Make<QGroupBox>(MainDialog, "groupBox_4", 280, 270, 201, 61);
    ApplyPolicy(groupBox_4, QSizePolicy::Preferred, QSizePolicy::Fixed);
    groupBox_4->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    lblDllVer = Make<QLabel>(groupBox_4, "lblDllVer", 50, 40, 131, 16);
    label_19 = Make<QLabel>(groupBox_4, "label_19", 10, 20, 22, 16);
    ApplyPolicy(label_19, QSizePolicy::Fixed, QSizePolicy::Fixed);
    label_19->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    label_20 = Make<QLabel>(groupBox_4, "label_20", 10, 40, 34, 16);
    ApplyPolicy(label_20, QSizePolicy::Fixed, QSizePolicy::Fixed);
    label_20->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    // A read-only QTextEdit is made to look like a label: no frame, no scroll bars and no
    // wrapping. A long path therefore stays on one line and runs past the right edge instead of
    // wrapping, and the text can still be selected.
    lblDllPath = Make<QTextEdit>(groupBox_4, "lblDllPath", 50, 20, 151, 21);
    ApplyPolicy(lblDllPath, QSizePolicy::Expanding, QSizePolicy::Fixed);
    lblDllPath->setFrameShape(QFrame::NoFrame);
    lblDllPath->setFrameShadow(QFrame::Plain);
    lblDllPath->setLineWidth(0);
    lblDllPath->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lblDllPath->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lblDllPath->setLineWrapMode(QTextEdit::NoWrap);
    lblDllPath->setReadOnly(true);

    // The bottom-right block is the only part under a layout. gridLayout_4 places its children
    // inside layoutWidget's 201×100 rectangle, so they get no geometry of their own.
    layoutWidget = Make<QWidget>(MainDialog, "layoutWidget", 280, 330, 201, 100);
    gridLayout_4 = new QGridLayout(layoutWidget);
    gridLayout_4->setObjectName(QString::fromUtf8("gridLayout_4"));
    // With zero margins, the grid fills layoutWidget edge to edge.
    gridLayout_4->setContentsMargins(0, 0, 0, 0);
    label_13 = new QLabel(layoutWidget);
    label_13->setObjectName(QString::fromUtf8("label_13"));
    ApplyPolicy(label_13, QSizePolicy::Preferred, QSizePolicy::Fixed);
    label_13->setFont(BoldFont(10));
    label_13->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    // label_13 spans rows 0 and 1 of column 0, so it stands beside both lblXDimMils (row 0, inside
    // the splitter) and lblXDimMM (row 1).
    gridLayout_4->addWidget(label_13, 0, 0, 2, 1);
    splitter_2 = new QSplitter(layoutWidget);
    splitter_2->setObjectName(QString::fromUtf8("splitter_2"));
    // The vertical splitter holds a single label, which fills the grid cell at row 0, column 1.
    splitter_2->setOrientation(Qt::Vertical);
    lblXDimMils = new QLabel(splitter_2);
    lblXDimMils->setObjectName(QString::fromUtf8("lblXDimMils"));
    splitter_2->addWidget(lblXDimMils);
    gridLayout_4->addWidget(splitter_2, 0, 1, 1, 1);
    btnHelp = new QPushButton(layoutWidget);
    btnHelp->setObjectName(QString::fromUtf8("btnHelp"));
    // The four buttons form a two-by-two block in rows 2 and 3, under the X dimension rows.
    gridLayout_4->addWidget(btnHelp, 2, 0, 1, 1);
    btnExport = new QPushButton(layoutWidget);
    btnExport->setObjectName(QString::fromUtf8("btnExport"));
    gridLayout_4->addWidget(btnExport, 2, 1, 1, 1);
    btnOptions = new QPushButton(layoutWidget);
    btnOptions->setObjectName(QString::fromUtf8("btnOptions"));
    gridLayout_4->addWidget(btnOptions, 3, 0, 1, 1);
    btnAbout = new QPushButton(layoutWidget);
    btnAbout->setObjectName(QString::fromUtf8("btnAbout"));
    gridLayout_4->addWidget(btnAbout, 3, 1, 1, 1);
    lblXDimMM = new QLabel(layoutWidget);
    lblXDimMM->setObjectName(QString::fromUtf8("lblXDimMM"));
    gridLayout_4->addWidget(lblXDimMM, 1, 1, 1, 1);

    lblBarcode = Make<QLabel>(MainDialog, "lblBarcode", 10, 210, 251, 191);
    // retranslateUi sets this label's text to an empty string.
    ApplyPolicy(lblBarcode, QSizePolicy::Expanding, QSizePolicy::Preferred);
    groupBox_2 = Make<QGroupBox>(MainDialog, "groupBox_2", 280, 200, 201, 71);
    lblResultText = Make<QLabel>(groupBox_2, "lblResultText", 10, 20, 171, 41);
    // Top alignment with word wrap lets the result line take up to the box's 41-pixel height.
    lblResultText->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    lblResultText->setWordWrap(true);

    // retranslateUi needs every pointer above to be set. connectSlotsByName links slots named
    // on_<objectName>_<signal>() on the dialog to its children, so it must come after every
    // setObjectName.
    retranslateUi(MainDialog);
    QMetaObject::connectSlotsByName(MainDialog);
}

// Every visible text goes through QApplication::translate with the context "MainDialog", so
// calling this again after a translator is installed refreshes every text. It also puts back the
// starting texts of lblDllVer, lblXDimMils, lblXDimMM and lblResultText, undoing any setText made
// on them since.
void Ui_MainDialog::retranslateUi(QDialog* MainDialog) {
    auto tr = [](const char* text) { return QApplication::translate("MainDialog", text, nullptr); };
    MainDialog->setWindowTitle(tr("Quarry Desk 4"));
    labelTitle->setText(tr("Zentrik PDF417 Typerune 4"));
    label->setText(tr("Enter data to be encoded below:"));
    btnMake->setText(tr("Make Barcode"));
    btnCopyEMF->setText(tr("Copy (EMF)"));
    btnCopyRTF->setText(tr("Copy (RTF)"));
    label_2->setText(tr("Copyright (C) 2009 Zentrik. All rights reserved."));
    groupBox->setTitle(tr("Encoding &Options"));
    // The embedded newline splits the label into two lines within its 71×31 rectangle.
    label_3->setText(tr("Security Level \n(0-9, 9 auto)"));
    cbCompactPDF->setText(tr("Compact PDF417"));
    label_4->setText(tr("Rows:"));
    label_5->setText(tr("Cols:"));
    label_7->setText(tr("Aspect Ratio:"));
    groupBox_3->setTitle(tr("&Font Options"));
    label_18->setText(tr("Font Size"));
    label_17->setText(tr("Font Name"));
    groupBox_4->setTitle(tr("Encoder DLL Info"));
    lblDllVer->setText(tr("TextLabel"));
    label_19->setText(tr("Path"));
    label_20->setText(tr("Version"));
    label_13->setText(tr("X Dimension:"));
    lblXDimMils->setText(tr("12.51mils"));
    btnHelp->setToolTip(tr("Launch Help File"));
    // The & marks the next letter as the button's Alt shortcut and is not shown.
    btnHelp->setText(tr("&Launch Help"));
    btnExport->setText(tr("&Export Image..."));
    btnOptions->setText(tr("&Options"));
    btnAbout->setText(tr("&About..."));
    lblXDimMM->setText(tr("0.3087mm"));
    lblBarcode->setText(QString());
    groupBox_2->setTitle(tr("Barcode Info"));
    lblResultText->setText(tr("Actual result: SL (8), Rows(10), Cols(3)"));
}
