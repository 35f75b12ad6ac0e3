/*
 * Builds and runs the modal dialog that edits the base file name scheme. execute copies the
 * settings into the fields and keeps a pointer to them and to the data folder while exec runs.
 * onOkClicked writes the fields back and saves them to disk. Every edit of a field reruns
 * updatePreview. Cancel goes straight to reject, so nothing is stored or written.
 */
#include "BaseNameDialog.h"

#include "FlatButton.h"
#include "core/EngineHost.h"
#include "core/SettingsStore.h"
#include "output/BaseFileName.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tilvane::ui {

namespace {

QLabel* MakeLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QSpinBox* MakeSpinBox(const QString& name, int minimum, int maximum, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(minimum, maximum);
    return spin;
}

} // namespace

// The spin box ranges come from the class constants. Every widget is parented to the dialog, so Qt
// deletes them together with it.
BaseNameDialog::BaseNameDialog(core::EngineHost& host, QWidget* parent)
    : QDialog(parent), host_(host), baseTextEdit_(new QLineEdit(this)),
      digitsSpin_(MakeSpinBox(QStringLiteral("digitsSpin"), kMinValueSize, kMaxValueSize, this)),
      nextValueSpin_(
          MakeSpinBox(QStringLiteral("nextValueSpin"), kMinNextValue, kMaxNextValue, this)),
      previewEdit_(new QLineEdit(this)),
      okButton_(MakeFlatButton(QStringLiteral("okButton"), QStringLiteral("OK"), this)),
      cancelButton_(
          MakeFlatButton(QStringLiteral("cancelButton"), QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("baseNameDialog"));
    setWindowTitle(QStringLiteral("Base Filename settings"));
    setModal(true);

    QLabel* heading =
        MakeLabel(QStringLiteral("headingLabel"), QStringLiteral("Base filename settings"), this);
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px; color: #2B579A;"));
    QLabel* explanation = MakeLabel(
        QStringLiteral("explanationLabel"),
        QStringLiteral("Whenever a new image is scanned, Tilvane generates a \"base filename\" "
                       "for the scan. Detected stamps will inherit this base name. You can "
                       "change the base name settings here."),
        this);
    explanation->setWordWrap(true);

    baseTextEdit_->setObjectName(QStringLiteral("baseTextEdit"));
    previewEdit_->setObjectName(QStringLiteral("previewEdit"));
    previewEdit_->setReadOnly(true);
    // The preview is read-only and takes no focus, so Tab moves only between the editable fields.
    previewEdit_->setFocusPolicy(Qt::NoFocus);

    auto* fields = new QFormLayout;
    fields->addRow(MakeLabel(QStringLiteral("baseTextLabel"), QStringLiteral("Base name:"), this),
                   baseTextEdit_);
    fields->addRow(MakeLabel(QStringLiteral("digitsLabel"), QStringLiteral("Digits:"), this),
                   digitsSpin_);
    fields->addRow(MakeLabel(QStringLiteral("nextValueLabel"), QStringLiteral("Next value:"), this),
                   nextValueSpin_);
    fields->addRow(
        MakeLabel(QStringLiteral("previewLabel"), QStringLiteral("Base filename preview:"), this),
        previewEdit_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);

    auto* column = new QVBoxLayout(this);
    column->addWidget(heading);
    column->addWidget(explanation);
    column->addLayout(fields);
    column->addLayout(buttons);
    setMinimumWidth(420);

    // As the default button, OK is triggered by Enter pressed in the line edit.
    okButton_->setDefault(true);
    connect(baseTextEdit_, &QLineEdit::textChanged, this, &BaseNameDialog::updatePreview);
    connect(digitsSpin_, &QSpinBox::valueChanged, this, &BaseNameDialog::updatePreview);
    connect(nextValueSpin_, &QSpinBox::valueChanged, this, &BaseNameDialog::updatePreview);
    connect(okButton_, &QPushButton::clicked, this, &BaseNameDialog::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

bool BaseNameDialog::execute(core::BaseNameSettings& names, const QString& dataFolder) {
    names_ = &names;
    dataFolder_ = dataFolder;
    // The comparison on OK is against the stored value, even one the spin box cannot show.
    oldNextValue_ = names.NextValue;
    baseTextEdit_->setText(names.NameBase.trimmed());
    // QSpinBox::setValue clamps to the range set in the constructor, so a stored digit count of 12
    // shows as 9.
    digitsSpin_->setValue(names.ValueSize);
    nextValueSpin_->setValue(names.NextValue);
    // The preview is refreshed explicitly because setting the fields may emit no change signal
    // when their values did not change.
    updatePreview();
    baseTextEdit_->setFocus();
    const bool accepted = exec() == QDialog::Accepted;
    // The pointer is cleared so that onOkClicked does nothing outside execute.
    names_ = nullptr;
    return accepted;
}

void BaseNameDialog::updatePreview() {
    // The text is trimmed here just as it is when stored, so "  Album " previews as "Album"
    // followed by the padded number.
    previewEdit_->setText(baseTextEdit_->text().trimmed() +
                          output::PadLeft(QString::number(nextValueSpin_->value()),
                                          digitsSpin_->value(), QLatin1Char('0')));
}

void BaseNameDialog::onOkClicked() {
    if (!names_)
        return;
    // Only a decrease asks for confirmation, and it is measured against the stored value. For
    // example, with a stored 5 and the spin set to 3, the user is asked; answering No keeps the
    // dialog open and leaves the settings unchanged.
    if (nextValueSpin_->value() < oldNextValue_ &&
        !host_.confirm(QStringLiteral("Are you sure you want to decrease the next value? It may "
                                      "cause filename conflicts overwriting previously scanned "
                                      "photos.")))
        return;
    names_->NextValue = nextValueSpin_->value();
    names_->ValueSize = digitsSpin_->value();
    names_->NameBase = baseTextEdit_->text().trimmed();
    // The settings are updated in memory before the write. If the save fails, the new values stay
    // in `names`, the dialog still closes with OK, and the failure is only logged.
    if (!core::SaveBaseNameSettings(*names_, dataFolder_))
        host_.log(QStringLiteral("Base filename settings could not be written to ") + dataFolder_);
    accept();
}

} // namespace tilvane::ui
