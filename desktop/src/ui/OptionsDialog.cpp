/*
 * Builds the "Program Options" form with nested box layouts, and runs the dialog that edits the
 * image settings of an AppSettings store. The constructor builds the form, fixes the window size,
 * attaches range validators and fills each field from the store. OK calls RangesHold; if that
 * passes, it calls SaveChange with WriteFields as the change, warns if the save failed, and closes
 * the dialog either way. setupUi wires Cancel straight to reject, so Cancel writes nothing. The
 * limits in NumberRange feed both the validators and RangesHold.
 */
#include "OptionsDialog.h"

#include "ClassicNumberLocale.h"
#include "DecimalFieldValidator.h"

#include <quarry/lengthunits/ClassicNumbers.h>

#include <QtCore/QMetaObject>
#include <QtGui/QIntValidator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <cstdlib>

namespace {

// The ranges of the numeric fields: their validators and the check before OK stores anything.
struct NumberRange {
    int bottom;
    int top;
};
// Each range is used twice, by the field's validator in the constructor and by RangesHold, so
// changing a pair here changes both checks. The Y height takes up to two decimals, as in 3.25.
const NumberRange kYHeightRange = {2, 100};
const int kYHeightDecimals = 2;
const NumberRange kResolutionRange = {50, 5000};
const NumberRange kPixelsPerModuleRange = {1, 100};

// The numbers as OK reads them: the module height ratio with its decimals, the others whole.
double YHeightOf(const QLineEdit* field) {
    // The text is turned into Latin-1 bytes for the C-string parser, and is re-read each time it
    // is needed rather than cached.
    return ParseClassicDouble(field->text().toLatin1().constData());
}

int WholeNumberOf(const QLineEdit* field) {
    // std::atoi stops at the first non-digit and gives 0 for empty or non-numeric text: "12x"
    // reads as 12 and "" as 0. WriteFields skips values not above 0 for this reason.
    return std::atoi(field->text().toLatin1().constData());
}

// Returns the same pointer, so a widget can be created, named and stored in one assignment.
template <typename Widget> Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

void SetPolicy(QWidget* widget, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical) {
    QSizePolicy policy(horizontal, vertical);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    policy.setHeightForWidth(widget->sizePolicy().hasHeightForWidth());
    widget->setSizePolicy(policy);
}

// The overload picks which FormatClassic is called, so "%0.2f" is paired with a double and
// "%d"/"%06x" with the unsigned values from the settings getters.
QString Formatted(const char* format, double value) {
    return QString::fromStdString(FormatClassic(format, value));
}

QString Formatted(const char* format, unsigned int value) {
    return QString::fromStdString(FormatClassic(format, value));
}

} // namespace

// Everything hangs off verticalLayout_3, the dialog's own layout. It holds, top to bottom, the row
// with the Y height and the two colours, the row with the two group boxes, a stretching spacer and
// the OK/Cancel box. The inner layouts are created without a parent and adopted through addLayout.
void Ui_OptionsDialog::setupUi(QDialog* OptionsDialog) {
    if (OptionsDialog->objectName().isEmpty())
        OptionsDialog->setObjectName(QString::fromUtf8("OptionsDialog"));
    OptionsDialog->resize(430, 247);
    // Building a QVBoxLayout on the dialog installs it as the dialog's top-level layout.
    verticalLayout_3 = Named(new QVBoxLayout(OptionsDialog), "verticalLayout_3");
    horizontalLayout_4 = Named(new QHBoxLayout(), "horizontalLayout_4");
    verticalLayout = Named(new QVBoxLayout(), "verticalLayout");
    horizontalLayout_3 = Named(new QHBoxLayout(), "horizontalLayout_3");
    label_2 = Named(new QLabel(OptionsDialog), "label_2");
    horizontalLayout_3->addWidget(label_2);
    leYHeight = Named(new QLineEdit(OptionsDialog), "leYHeight");
    horizontalLayout_3->addWidget(leYHeight);
    verticalLayout->addLayout(horizontalLayout_3);
    cbYHeight = Named(new QCheckBox(OptionsDialog), "cbYHeight");
    verticalLayout->addWidget(cbYHeight);
    horizontalLayout_4->addLayout(verticalLayout);

    verticalLayout_2 = Named(new QVBoxLayout(), "verticalLayout_2");
    horizontalLayout = Named(new QHBoxLayout(), "horizontalLayout");
    label_5 = Named(new QLabel(OptionsDialog), "label_5");
    horizontalLayout->addWidget(label_5);
    leForeColor = Named(new QLineEdit(OptionsDialog), "leForeColor");
    horizontalLayout->addWidget(leForeColor);
    verticalLayout_2->addLayout(horizontalLayout);
    horizontalLayout_2 = Named(new QHBoxLayout(), "horizontalLayout_2");
    label_6 = Named(new QLabel(OptionsDialog), "label_6");
    horizontalLayout_2->addWidget(label_6);
    leBackColor = Named(new QLineEdit(OptionsDialog), "leBackColor");
    horizontalLayout_2->addWidget(leBackColor);
    verticalLayout_2->addLayout(horizontalLayout_2);
    horizontalLayout_4->addLayout(verticalLayout_2);
    verticalLayout_3->addLayout(horizontalLayout_4);

    horizontalLayout_6 = Named(new QHBoxLayout(), "horizontalLayout_6");
    // Five pixels between the group boxes: with the style's six, their minimum widths and the
    // dialog's margins come to 431, one pixel past the form's width of 430.
    horizontalLayout_6->setSpacing(5);
    groupBox = Named(new QGroupBox(OptionsDialog), "groupBox");
    SetPolicy(groupBox, QSizePolicy::Expanding, QSizePolicy::Fixed);
    groupBox->setMinimumSize(QSize(201, 130));
    groupBox->setBaseSize(QSize(202, 130));
    // The group box has no layout of its own, so this grid widget keeps its fixed 181×91 rectangle
    // inside the box and does not resize with it.
    layoutWidget = Named(new QWidget(groupBox), "layoutWidget");
    layoutWidget->setGeometry(QRect(10, 20, 181, 91));
    gridLayout = Named(new QGridLayout(layoutWidget), "gridLayout");
    gridLayout->setContentsMargins(0, 0, 0, 0);
    label = Named(new QLabel(layoutWidget), "label");
    gridLayout->addWidget(label, 0, 0, 1, 1);
    leXDim = Named(new QLineEdit(layoutWidget), "leXDim");
    gridLayout->addWidget(leXDim, 0, 1, 1, 1);
    cbXDim = Named(new QCheckBox(layoutWidget), "cbXDim");
    // The check box spans both columns, under the X dimension label and field.
    gridLayout->addWidget(cbXDim, 1, 0, 1, 2);
    label_3 = Named(new QLabel(layoutWidget), "label_3");
    label_3->setWordWrap(true);
    gridLayout->addWidget(label_3, 2, 0, 1, 1);
    leResolution = Named(new QLineEdit(layoutWidget), "leResolution");
    gridLayout->addWidget(leResolution, 2, 1, 1, 1);
    horizontalLayout_6->addWidget(groupBox);

    groupBox_2 = Named(new QGroupBox(OptionsDialog), "groupBox_2");
    SetPolicy(groupBox_2, QSizePolicy::Preferred, QSizePolicy::Fixed);
    groupBox_2->setMinimumSize(QSize(202, 130));
    layoutWidget1 = Named(new QWidget(groupBox_2), "layoutWidget1");
    layoutWidget1->setGeometry(QRect(10, 20, 171, 30));
    horizontalLayout_5 = Named(new QHBoxLayout(layoutWidget1), "horizontalLayout_5");
    horizontalLayout_5->setContentsMargins(0, 0, 0, 0);
    label_4 = Named(new QLabel(layoutWidget1), "label_4");
    // Fixed policy plus word wrap keep the long label at its hinted size and break its text over
    // two lines, leaving the rest of the 171-pixel row to the field.
    SetPolicy(label_4, QSizePolicy::Fixed, QSizePolicy::Fixed);
    label_4->setBaseSize(QSize(81, 28));
    label_4->setWordWrap(true);
    horizontalLayout_5->addWidget(label_4);
    lePixelsPerModule = Named(new QLineEdit(layoutWidget1), "lePixelsPerModule");
    horizontalLayout_5->addWidget(lePixelsPerModule);
    horizontalLayout_6->addWidget(groupBox_2);
    verticalLayout_3->addLayout(horizontalLayout_6);

    // The expanding spacer takes any spare height, which keeps the button box at the bottom.
    verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout_3->addItem(verticalSpacer);
    okButtonGroup = Named(new QDialogButtonBox(OptionsDialog), "okButtonGroup");
    okButtonGroup->setOrientation(Qt::Horizontal);
    okButtonGroup->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    verticalLayout_3->addWidget(okButtonGroup);

    // A buddy lets a shortcut in the label's text move focus to its field.
    label_2->setBuddy(leYHeight);
    label_5->setBuddy(leForeColor);
    label_6->setBuddy(leBackColor);
    label->setBuddy(leXDim);
    label_3->setBuddy(leResolution);
    label_4->setBuddy(lePixelsPerModule);
    // Tab runs through the top row, then the vector box, then the raster field, then the buttons.
    QWidget::setTabOrder(leYHeight, cbYHeight);
    QWidget::setTabOrder(cbYHeight, leForeColor);
    QWidget::setTabOrder(leForeColor, leBackColor);
    QWidget::setTabOrder(leBackColor, leXDim);
    QWidget::setTabOrder(leXDim, cbXDim);
    QWidget::setTabOrder(cbXDim, leResolution);
    QWidget::setTabOrder(leResolution, lePixelsPerModule);
    QWidget::setTabOrder(lePixelsPerModule, okButtonGroup);

    retranslateUi(OptionsDialog);
    // OK is connected by the dialog, which accepts only once the fields are stored.
    QObject::connect(okButtonGroup, &QDialogButtonBox::rejected, OptionsDialog, &QDialog::reject);
    QMetaObject::connectSlotsByName(OptionsDialog);
}

void Ui_OptionsDialog::retranslateUi(QDialog* OptionsDialog) {
    // Same translation context scheme as the form's widgets, here with "OptionsDialog" as the
    // context.
    auto tr = [](const char* text) { return QApplication::translate("OptionsDialog", text, nullptr); };
    OptionsDialog->setWindowTitle(tr("Program Options"));
    label_2->setText(tr("Y Height:"));
    cbYHeight->setText(tr("Use value from font"));
    label_5->setText(tr("ForeColor:"));
    label_6->setText(tr("BackColor:"));
    groupBox->setTitle(tr("Vector Graphics Only"));
    label->setText(tr("X Dimension:"));
    cbXDim->setText(tr("Use value from font size"));
    label_3->setText(tr("Target Resolution:"));
    groupBox_2->setTitle(tr("Raster Graphics Only"));
    label_4->setText(tr("Number of Pixels Per Module:"));
}

// The window hints ask for a title bar and a system menu only.
OptionsDialog::OptionsDialog(AppSettings* settings, QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint), m_settings(settings) {
    // setupUi must run first: it resizes the dialog to 430×247, which setFixedSize then locks, and
    // it creates every ui pointer used below.
    ui.setupUi(this);
    // A window that may grow gets a maximise button from window managers whatever its hints say;
    // the form's size is the only one its group boxes are laid out for.
    setFixedSize(size());

    // Each validator is parented to its field, so the field deletes it.
    ui.leYHeight->setValidator(
        new DecimalFieldValidator(kYHeightRange.bottom, kYHeightRange.top, kYHeightDecimals, ui.leYHeight));
    QIntValidator* pixels =
        new QIntValidator(kPixelsPerModuleRange.bottom, kPixelsPerModuleRange.top, ui.lePixelsPerModule);
    QIntValidator* resolution =
        new QIntValidator(kResolutionRange.bottom, kResolutionRange.top, ui.leResolution);
    // Both integer validators get the same locale, so they accept and reject digits the same way.
    for (QIntValidator* validator : {pixels, resolution})
        validator->setLocale(ClassicNumberLocale());
    ui.lePixelsPerModule->setValidator(pixels);
    ui.leResolution->setValidator(resolution);

    // The fields are filled after the validators are attached. setText does not pass through a
    // validator, so a stored value outside a range still shows, and RangesHold catches it at OK.
    ui.leYHeight->setText(Formatted("%0.2f", m_settings->getYHeight()));
    ui.cbYHeight->setChecked(m_settings->getYHeightValueFromFont());
    // XDim is free text with no validator; it is shown and later stored exactly as typed, through
    // Latin-1.
    ui.leXDim->setText(QString::fromLatin1(m_settings->getXDim().c_str()));
    ui.cbXDim->setChecked(m_settings->getXDimValueFromFontSize());
    ui.leResolution->setText(Formatted("%d", m_settings->getResolution()));
    // Colours are shown in hex, which WriteFields reads back with base 16.
    ui.leForeColor->setText(Formatted("%06x", m_settings->getForeColor()));
    ui.leBackColor->setText(Formatted("%06x", m_settings->getBackColor()));
    ui.lePixelsPerModule->setText(Formatted("%d", m_settings->getPixelsPerModule()));

    connect(ui.okButtonGroup, &QDialogButtonBox::accepted, this, &OptionsDialog::onClickedOK);
}

void OptionsDialog::onClickedOK() {
    if (!RangesHold())
        return;
    // SaveChange runs WriteFields on the store's own object and writes the file. When it returns
    // false, the settings tests show that the values in memory are put back as well.
    const bool stored = m_settings->SaveChange([this](AppSettings& settings) { WriteFields(settings); });
    if (!stored) {
        // Nothing was kept: the file, and the settings in memory, are as they were.
        const QString path = QString::fromLocal8Bit(m_settings->getFilePath().c_str());
        // The path is added only when the store reports one: a path P gives "could not be stored
        // in P.", and an empty path leaves the phrase out.
        const QString where = path.isEmpty() ? QString() : QString::fromLatin1(" in ") + path;
        QMessageBox::warning(
            this, QString::fromLatin1("Program Options"),
            QString::fromLatin1("The options could not be stored%1. Nothing has been changed.").arg(where));
    }
    // The dialog closes even after a failed save, since nothing is left changed to keep editing
    // against.
    accept();
}

bool OptionsDialog::RangesHold() {
    // The validators let a field hold a number above the top of its range as long as it has no
    // more digits than the top (999 in a field of 1 to 100): such a number is never stored. One
    // below the bottom but above 0 still is (5 as the resolution).
    struct RangedField {
        QLineEdit* field;
        const QLabel* label;
        double value;
        NumberRange range;
    };
    // Each value is parsed once, here. Whole numbers are cast to double, so one comparison serves
    // all three fields.
    const RangedField fields[] = {
        {ui.leYHeight, ui.label_2, YHeightOf(ui.leYHeight), kYHeightRange},
        {ui.leResolution, ui.label_3, static_cast<double>(WholeNumberOf(ui.leResolution)), kResolutionRange},
        {ui.lePixelsPerModule, ui.label_4, static_cast<double>(WholeNumberOf(ui.lePixelsPerModule)),
         kPixelsPerModuleRange},
    };
    QStringList faults;
    QLineEdit* first = nullptr;
    for (const RangedField& ranged : fields) {
        // A value equal to the top passes, so 100 pixels per module is stored; values at or below
        // the bottom are not checked here.
        if (ranged.value <= ranged.range.top)
            continue;
        // The field's name comes from its label as currently translated, minus a trailing colon.
        // "Y Height:" gives "Y Height takes a number from 2 to 100."
        QString name = ranged.label->text();
        if (name.endsWith(QLatin1Char(':')))
            name.chop(1);
        faults << QString::fromLatin1("%1 takes a number from %2 to %3.")
                      .arg(name)
                      .arg(ranged.range.bottom)
                      .arg(ranged.range.top);
        // When several fields fail, the first one in the array order above gets the focus.
        if (first == nullptr)
            first = ranged.field;
    }
    if (first == nullptr)
        return true;
    // All faults go into one box, one per line.
    QMessageBox::warning(this, windowTitle(),
                         faults.join(QLatin1Char('\n')) + QString::fromLatin1("\nNothing has been stored."));
    first->setFocus();
    // Selecting the whole text lets the user type a new number straight over the bad one.
    first->selectAll();
    return false;
}

// Runs inside SaveChange, against the store it passes in, never directly against m_settings.
void OptionsDialog::WriteFields(AppSettings& settings) const {
    const double yHeight = YHeightOf(ui.leYHeight);
    // A height that is not above 0, such as the 0 from an empty field, leaves the stored height as
    // it was.
    if (yHeight > 0.0)
        settings.setYHeight(yHeight);
    settings.setYHeightValueFromFont(ui.cbYHeight->isChecked());
    settings.setXDim(ui.leXDim->text().toLatin1().constData());
    settings.setXDimValueFromFontSize(ui.cbXDim->isChecked());
    const int resolution = WholeNumberOf(ui.leResolution);
    if (resolution > 0)
        settings.setResolution(static_cast<unsigned int>(resolution));
    // strtol with base 16 reads "00ff00" as 0x00FF00 and stops at the first character that is not
    // a hex digit; text with no hex digits at all gives 0.
    settings.setForeColor(
        static_cast<unsigned int>(std::strtol(ui.leForeColor->text().toLatin1().constData(), nullptr, 16)));
    settings.setBackColor(
        static_cast<unsigned int>(std::strtol(ui.leBackColor->text().toLatin1().constData(), nullptr, 16)));
    // As with the resolution, a count not above 0 leaves the stored value unchanged.
    const int pixels = WholeNumberOf(ui.lePixelsPerModule);
    if (pixels > 0)
        settings.setPixelsPerModule(static_cast<unsigned int>(pixels));
}
