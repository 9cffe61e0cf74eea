/*
 * Builds and shows the about box. Ui_AboutDialog::setupUi creates the widgets and layouts under
 * the dialog, and retranslateUi then fills in their texts through the translation lookup. The
 * AboutDialog constructor runs setupUi, fixes the size, loads the picture and replaces the title
 * text with TitleLine.
 */
#include "AboutDialog.h"

#include "EncoderLibrary.h"

#include <QtCore/QMetaObject>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>

#include <cstdio>

namespace {

// These constants feed only TitleLine, which gives "PDF417 Typerune 4.1" followed by the
// VersionSuffix text and " (build 3826)".
const char kProductTitle[] = "PDF417 Typerune";
const int kVersionMajor = 4;
const int kVersionMinor = 1;
const short kVersionSuffixNumber = 1;
const int kBuildNumber = 3826;

} // namespace

void Ui_AboutDialog::setupUi(QDialog* AboutDialog) {
    // The name is set only when it is empty, so a name the caller has already given the dialog
    // survives.
    if (AboutDialog->objectName().isEmpty())
        AboutDialog->setObjectName(QString::fromUtf8("AboutDialog"));
    // The constructor freezes this starting size with setFixedSize once the layouts have been
    // built.
    AboutDialog->resize(392, 323);
    QSizePolicy dialogPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    dialogPolicy.setHorizontalStretch(0);
    dialogPolicy.setVerticalStretch(0);
    // The height-for-width flag is copied from the current policy, so replacing the policy does
    // not drop it.
    dialogPolicy.setHeightForWidth(AboutDialog->sizePolicy().hasHeightForWidth());
    AboutDialog->setSizePolicy(dialogPolicy);

    // This layout gets the dialog as its parent, so it becomes the dialog's top-level layout. The
    // nested layouts below have no parent until addLayout hands them over.
    verticalLayout_3 = new QVBoxLayout(AboutDialog);
    verticalLayout_3->setObjectName(QString::fromUtf8("verticalLayout_3"));
    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QString::fromUtf8("horizontalLayout_2"));
    lblPicture = new QLabel(AboutDialog);
    lblPicture->setObjectName(QString::fromUtf8("lblPicture"));
    QSizePolicy fixed(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fixed.setHorizontalStretch(0);
    fixed.setVerticalStretch(0);
    fixed.setHeightForWidth(lblPicture->sizePolicy().hasHeightForWidth());
    lblPicture->setSizePolicy(fixed);
    // The minimum size reserves room for the picture that the constructor sets, and the fixed
    // policy stops the label from stretching.
    lblPicture->setMinimumSize(QSize(91, 170));
    lblPicture->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    horizontalLayout_2->addWidget(lblPicture);

    verticalLayout_2 = new QVBoxLayout();
    verticalLayout_2->setObjectName(QString::fromUtf8("verticalLayout_2"));
    lblProductTitle = new QLabel(AboutDialog);
    lblProductTitle->setObjectName(QString::fromUtf8("lblProductTitle"));
    QFont titleFont;
    titleFont.setPointSize(11);
    titleFont.setBold(true);
    lblProductTitle->setFont(titleFont);
    lblProductTitle->setWordWrap(true);
    verticalLayout_2->addWidget(lblProductTitle);
    label_4 = new QLabel(AboutDialog);
    label_4->setObjectName(QString::fromUtf8("label_4"));
    verticalLayout_2->addWidget(label_4);
    label_2 = new QLabel(AboutDialog);
    label_2->setObjectName(QString::fromUtf8("label_2"));
    label_2->setWordWrap(true);
    verticalLayout_2->addWidget(label_2);
    horizontalLayout_2->addLayout(verticalLayout_2);
    verticalLayout_3->addLayout(horizontalLayout_2);

    // The expanding spacer takes up any spare height, which keeps the rule, the notice and the
    // button at the bottom.
    verticalSpacer = new QSpacerItem(20, 13, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout_3->addItem(verticalSpacer);
    frame = new QFrame(AboutDialog);
    frame->setObjectName(QString::fromUtf8("frame"));
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Plain);
    verticalLayout_3->addWidget(frame);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
    label = new QLabel(AboutDialog);
    label->setObjectName(QString::fromUtf8("label"));
    label->setWordWrap(true);
    horizontalLayout->addWidget(label);
    // The expanding spacer pushes the column that holds OK to the right-hand edge.
    horizontalSpacer = new QSpacerItem(18, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer);
    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
    btnOK = new QPushButton(AboutDialog);
    btnOK->setObjectName(QString::fromUtf8("btnOK"));
    verticalLayout->addWidget(btnOK);
    // The spacer under the button holds OK at the top of its column.
    verticalSpacer_2 = new QSpacerItem(20, 28, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout->addItem(verticalSpacer_2);
    horizontalLayout->addLayout(verticalLayout);
    verticalLayout_3->addLayout(horizontalLayout);

    retranslateUi(AboutDialog);
    QMetaObject::connectSlotsByName(AboutDialog);
}

void Ui_AboutDialog::retranslateUi(QDialog* AboutDialog) {
    // Looks the text up in the "AboutDialog" context. With no translator installed, the text comes
    // back unchanged.
    auto tr = [](const char* text) { return QApplication::translate("AboutDialog", text, nullptr); };
    // The shared rich-text head is joined with each body in a temporary std::string. Its c_str
    // stays valid until the end of the full expression, which includes the translate call.
    const char* richHead =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
        "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
        "p, li { white-space: pre-wrap; }\n"
        "</style></head>";
    AboutDialog->setWindowTitle(tr("About PDF417 Typerune"));
    // This placeholder text disappears when the constructor calls setPixmap, since setting a
    // pixmap clears the label's text.
    lblPicture->setText(tr("TextLabel"));
    // The constructor overwrites this text with TitleLine.
    lblProductTitle->setText(
        tr((std::string(richHead) +
            "<body style=\" font-family:'MS Shell Dlg 2'; font-size:11pt; font-weight:600; "
            "font-style:normal;\">\n<p style=\" margin-top:0px; margin-bottom:0px; "
            "margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;\">"
            "PDF417 Typerune 4.0 (build 3500)</p></body></html>")
               .c_str()));
    label_4->setText(tr("Copyright (C) 2009 Zentrik Software. All rights reserved"));
    label_2->setText(
        tr((std::string(richHead) +
            "<body style=\" font-family:'MS Shell Dlg 2'; font-size:8.25pt; font-weight:400; "
            "font-style:normal;\">\n<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; "
            "margin-right:0px; -qt-block-indent:0; text-indent:0px;\"><span style=\" font-size:8pt;\">"
            "For more information about Zentrik products, please visit our web site at </span>"
            "<a href=\"http://www.zentrik.example\"><span style=\" text-decoration: underline; "
            "color:#0000ff;\">www.zentrik.example</span></a><span style=\" font-size:8pt;\">."
            "</span></p></body></html>")
               .c_str()));
    label->setText(
        tr("Warning: this computer program is protected by copyright law and international treaties. "
           "Unauthorized reproduction or distribution of this program, or any portion of it, may result "
           "in severe civil and criminal penalties, and will be prosecuted to the maximum extent possible "
           "under the law."));
    // The ampersand makes O the button's keyboard mnemonic.
    btnOK->setText(tr("&OK"));
}

QString AboutDialog::TitleLine() {
    // snprintf cuts any longer title to 127 characters and a NUL.
    char title[128];
    std::snprintf(title, sizeof(title), "%s %d.%d%s (build %d)", kProductTitle, kVersionMajor, kVersionMinor,
                  VersionSuffix(kVersionSuffixNumber).c_str(), kBuildNumber);
    return QString::fromLatin1(title);
}

// Only a title bar and a system menu are requested, with no minimise or maximise hints.
AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint) {
    ui.setupUi(this);
    // A window that may grow gets a maximise button from window managers whatever its hints say.
    setFixedSize(size());
    // The ":/" path names a Qt resource. If that resource is missing, the pixmap is null and the
    // label stays empty.
    ui.lblPicture->setPixmap(QPixmap(QString::fromLatin1(":/images/about-dlg-picture.png")));
    ui.lblProductTitle->setText(TitleLine());
    // The dialog is wired to pressed rather than clicked, so it accepts on the press of the
    // button, before its release.
    connect(ui.btnOK, &QPushButton::pressed, this, &QDialog::accept);
}
