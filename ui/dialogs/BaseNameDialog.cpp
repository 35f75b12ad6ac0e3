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

BaseNameDialog::BaseNameDialog(core::EngineHost& host, QWidget* parent)
    : QDialog(parent), host_(host), edNameBase_(new QLineEdit(this)),
      seValueSize_(MakeSpinBox(QStringLiteral("seValueSize"), kMinValueSize, kMaxValueSize, this)),
      seNextValue_(MakeSpinBox(QStringLiteral("seNextValue"), kMinNextValue, kMaxNextValue, this)),
      edNextBase_(new QLineEdit(this)),
      btnOK_(MakeFlatButton(QStringLiteral("btnOK"), QStringLiteral("OK"), this)),
      btnCancel_(MakeFlatButton(QStringLiteral("btnCancel"), QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("baseNameDialog"));
    setWindowTitle(QStringLiteral("Base Filename settings"));
    setModal(true);

    QLabel* heading =
        MakeLabel(QStringLiteral("lbHeading"), QStringLiteral("Base filename settings"), this);
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px; color: #2B579A;"));
    QLabel* explanation = MakeLabel(
        QStringLiteral("lbExplanation"),
        QStringLiteral("Whenever a new image is scanned, Tilvane generates a \"base filename\" "
                       "for the scan. Detected stamps will inherit this base name. You can "
                       "change the base name settings here."),
        this);
    explanation->setWordWrap(true);

    edNameBase_->setObjectName(QStringLiteral("edNameBase"));
    edNextBase_->setObjectName(QStringLiteral("edNextBase"));
    edNextBase_->setReadOnly(true);
    edNextBase_->setFocusPolicy(Qt::NoFocus);

    auto* fields = new QFormLayout;
    fields->addRow(MakeLabel(QStringLiteral("lbNameBase"), QStringLiteral("Base name:"), this),
                   edNameBase_);
    fields->addRow(MakeLabel(QStringLiteral("lbValueSize"), QStringLiteral("Digits:"), this),
                   seValueSize_);
    fields->addRow(MakeLabel(QStringLiteral("lbNextValue"), QStringLiteral("Next value:"), this),
                   seNextValue_);
    fields->addRow(
        MakeLabel(QStringLiteral("lbNextBase"), QStringLiteral("Base filename preview:"), this),
        edNextBase_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);

    auto* column = new QVBoxLayout(this);
    column->addWidget(heading);
    column->addWidget(explanation);
    column->addLayout(fields);
    column->addLayout(buttons);
    setMinimumWidth(420);

    btnOK_->setDefault(true);
    connect(edNameBase_, &QLineEdit::textChanged, this, &BaseNameDialog::UpdatePreview);
    connect(seValueSize_, &QSpinBox::valueChanged, this, &BaseNameDialog::UpdatePreview);
    connect(seNextValue_, &QSpinBox::valueChanged, this, &BaseNameDialog::UpdatePreview);
    connect(btnOK_, &QPushButton::clicked, this, &BaseNameDialog::btnOKClick);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

bool BaseNameDialog::Execute(core::BaseNameSettings& names, const QString& dataFolder) {
    names_ = &names;
    dataFolder_ = dataFolder;
    // The comparison on OK is against the stored value, even one the spin box cannot show.
    oldNextValue_ = names.NextValue;
    edNameBase_->setText(names.NameBase.trimmed());
    seValueSize_->setValue(names.ValueSize);
    seNextValue_->setValue(names.NextValue);
    UpdatePreview();
    edNameBase_->setFocus();
    const bool accepted = exec() == QDialog::Accepted;
    names_ = nullptr;
    return accepted;
}

void BaseNameDialog::UpdatePreview() {
    edNextBase_->setText(edNameBase_->text().trimmed() +
                         output::PadLeft(QString::number(seNextValue_->value()),
                                         seValueSize_->value(), QLatin1Char('0')));
}

void BaseNameDialog::btnOKClick() {
    if (!names_)
        return;
    if (seNextValue_->value() < oldNextValue_ &&
        !host_.confirm(QStringLiteral("Are you sure you want to decrease the next value? It may "
                                      "cause filename conflicts overwriting previously scanned "
                                      "photos.")))
        return;
    names_->NextValue = seNextValue_->value();
    names_->ValueSize = seValueSize_->value();
    names_->NameBase = edNameBase_->text().trimmed();
    if (!core::SaveBaseNameSettings(*names_, dataFolder_))
        host_.log(QStringLiteral("Base filename settings could not be written to ") + dataFolder_);
    accept();
}

} // namespace tilvane::ui
