// The modal "Program Options" dialog: edits the eight image options of the settings store. OK
// writes every field and saves the settings file at once; Cancel writes nothing. A number above
// its field's range is never stored: OK then says so and the dialog stays open.
#pragma once

#include "AppSettings.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

class Ui_OptionsDialog {
public:
    QVBoxLayout* verticalLayout_3;
    QHBoxLayout* horizontalLayout_4;
    QVBoxLayout* verticalLayout;
    QHBoxLayout* horizontalLayout_3;
    QLabel* label_2;
    QLineEdit* leYHeight;
    QCheckBox* cbYHeight;
    QVBoxLayout* verticalLayout_2;
    QHBoxLayout* horizontalLayout;
    QLabel* label_5;
    QLineEdit* leForeColor;
    QHBoxLayout* horizontalLayout_2;
    QLabel* label_6;
    QLineEdit* leBackColor;
    QHBoxLayout* horizontalLayout_6;
    QGroupBox* groupBox;
    QWidget* layoutWidget;
    QGridLayout* gridLayout;
    QLabel* label;
    QLineEdit* leXDim;
    QCheckBox* cbXDim;
    QLabel* label_3;
    QLineEdit* leResolution;
    QGroupBox* groupBox_2;
    QWidget* layoutWidget1;
    QHBoxLayout* horizontalLayout_5;
    QLabel* label_4;
    QLineEdit* lePixelsPerModule;
    QSpacerItem* verticalSpacer;
    QDialogButtonBox* okButtonGroup;

    void setupUi(QDialog* OptionsDialog);
    void retranslateUi(QDialog* OptionsDialog);
};

class OptionsDialog : public QDialog {
    Q_OBJECT

public:
    // Builds the dialog on the settings store (not owned) and fills the fields from it.
    OptionsDialog(AppSettings* settings, QWidget* parent);

private slots:
    // OK: stores every field, saves the settings file and accepts; while a field holds a number
    // above its range, says so and stays open with nothing stored.
    void onClickedOK();

private:
    // False, after telling the user which field takes which range, when a numeric field holds a
    // number above the top of its range.
    bool RangesHold();
    // Writes every field into its key of the settings in memory.
    void WriteFields(AppSettings& settings) const;

    Ui_OptionsDialog ui;
    AppSettings* m_settings;
};
