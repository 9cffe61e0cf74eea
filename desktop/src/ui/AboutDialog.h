// The modal about box: picture, product title with version and build, copyright, web-site
// sentence, rule, legal notice and an OK button that closes it as soon as it is pressed.
#pragma once

#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

class Ui_AboutDialog {
public:
    QVBoxLayout* verticalLayout_3;
    QHBoxLayout* horizontalLayout_2;
    QLabel* lblPicture;
    QVBoxLayout* verticalLayout_2;
    QLabel* lblProductTitle;
    QLabel* label_4;
    QLabel* label_2;
    QSpacerItem* verticalSpacer;
    QFrame* frame;
    QHBoxLayout* horizontalLayout;
    QLabel* label;
    QSpacerItem* horizontalSpacer;
    QVBoxLayout* verticalLayout;
    QPushButton* btnOK;
    QSpacerItem* verticalSpacer_2;

    void setupUi(QDialog* AboutDialog);
    void retranslateUi(QDialog* AboutDialog);
};

class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent);

    // The product title line, "PDF417 Typerune 4.1a (build 3826)".
    static QString TitleLine();

private:
    Ui_AboutDialog ui;
};
