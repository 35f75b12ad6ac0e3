/*
 * Builds and runs the modal dialog that chooses the file format of saved stamps, the JPEG quality,
 * and whether saved stamps are added to stamps.csv. execute loads the current settings into the
 * controls. On OK it returns the choices as a FileFormatChoice without touching the settings,
 * leaving storage to the caller; Cancel returns nullopt. validateControls keeps the quality number
 * in step with the slider and shows the quality row only while JPEG is selected.
 */
#include "FileFormatDialog.h"

#include "FlatButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace tilvane::ui {

namespace {

QLabel* MakeLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// Combo rows are numbered by the StampFileFormat values, so this constant is the JPEG row of the
// combo.
constexpr int kJpegIndex = static_cast<int>(core::StampFileFormat::sffJPEG);

} // namespace

FileFormatDialog::FileFormatDialog(QWidget* parent)
    : QDialog(parent), formatCombo_(new QComboBox(this)), qualityPanel_(new QWidget(this)),
      qualitySlider_(new QSlider(Qt::Horizontal, qualityPanel_)),
      qualityLabel_(MakeLabel(QStringLiteral("qualityLabel"), QString(), qualityPanel_)),
      manifestCheck_(new QCheckBox(QStringLiteral("Add the saved stamps to the list stamps.csv "
                                                  "in the output folder"),
                                   this)),
      okButton_(MakeFlatButton(QStringLiteral("okButton"), QStringLiteral("OK"), this)),
      cancelButton_(MakeFlatButton(QStringLiteral("cancelButton"), QStringLiteral("Cancel"), this)),
      defaultsButton_(
          MakeFlatButton(QStringLiteral("defaultsButton"), QStringLiteral("Defaults"), this)) {
    setObjectName(QStringLiteral("fileFormatDialog"));
    setWindowTitle(QStringLiteral("Set file format of saved stamps"));
    setModal(true);

    QLabel* heading =
        MakeLabel(QStringLiteral("headingLabel"), QStringLiteral("File format parameters"), this);
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px; color: #2B579A;"));

    // The list index is the stored FileFormat value.
    formatCombo_->setObjectName(QStringLiteral("formatCombo"));
    // The order of these items must follow the StampFileFormat values, because the row index is
    // read and returned as the format unchanged.
    formatCombo_->addItems({QStringLiteral("JPEG"), QStringLiteral("TIFF"), QStringLiteral("PNG"),
                            QStringLiteral("GIF")});
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(
        MakeLabel(QStringLiteral("formatLabel"), QStringLiteral("Save in file format:"), this));
    formatRow->addWidget(formatCombo_, 1);

    qualityPanel_->setObjectName(QStringLiteral("qualityPanel"));
    qualitySlider_->setObjectName(QStringLiteral("qualitySlider"));
    qualitySlider_->setRange(kMinQuality, kMaxQuality);
    qualitySlider_->setPageStep(10);
    // The number label is reserved three digits of width, so the row does not shift as the value
    // gains or loses digits.
    qualityLabel_->setMinimumWidth(
        qualityLabel_->fontMetrics().horizontalAdvance(QStringLiteral("000")));
    auto* qualityRow = new QHBoxLayout(qualityPanel_);
    qualityRow->setContentsMargins(0, 0, 0, 0);
    qualityRow->addWidget(MakeLabel(QStringLiteral("qualityCaptionLabel"),
                                    QStringLiteral("Output quality:"), qualityPanel_));
    qualityRow->addWidget(qualitySlider_, 1);
    qualityRow->addWidget(qualityLabel_);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(defaultsButton_);
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);

    auto* column = new QVBoxLayout(this);
    column->addWidget(heading);
    column->addLayout(formatRow);
    column->addWidget(qualityPanel_);
    manifestCheck_->setObjectName(QStringLiteral("manifestCheck"));
    column->addWidget(manifestCheck_);
    column->addStretch();
    column->addLayout(buttons);
    setMinimumWidth(400);

    okButton_->setDefault(true);
    connect(formatCombo_, &QComboBox::currentIndexChanged, this,
            &FileFormatDialog::validateControls);
    connect(qualitySlider_, &QSlider::valueChanged, this, &FileFormatDialog::validateControls);
    connect(defaultsButton_, &QPushButton::clicked, this, &FileFormatDialog::onDefaultsClicked);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    // Runs once so the label and the panel match the initial state of the controls even before
    // execute.
    validateControls();
}

std::optional<FileFormatChoice> FileFormatDialog::execute(const core::Settings& current) {
    // A stored quality outside the slider's range is clamped, and pressing OK then returns the
    // clamped value rather than the stored one.
    qualitySlider_->setValue(std::clamp(current.JPGQuality, kMinQuality, kMaxQuality));
    // A stored format outside the combo's rows, such as -1 or 4, falls back to JPEG.
    const bool known = current.FileFormat >= 0 && current.FileFormat < formatCombo_->count();
    formatCombo_->setCurrentIndex(known ? current.FileFormat : kJpegIndex);
    manifestCheck_->setChecked(current.WriteManifest);
    // Called explicitly because setValue and setCurrentIndex emit no signal when the value is
    // unchanged.
    validateControls();
    formatCombo_->setFocus();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    // The row index is returned as the format value, together with the slider value and the check
    // state.
    return FileFormatChoice{formatCombo_->currentIndex(), qualitySlider_->value(),
                            manifestCheck_->isChecked()};
}

void FileFormatDialog::validateControls() {
    qualityLabel_->setText(QString::number(qualitySlider_->value()));
    qualityPanel_->setVisible(formatCombo_->currentIndex() == kJpegIndex);
}

void FileFormatDialog::onDefaultsClicked() {
    // Defaults changes only the controls, and their change signals run validateControls. Nothing
    // is kept unless OK is pressed afterwards.
    formatCombo_->setCurrentIndex(kJpegIndex);
    qualitySlider_->setValue(kDefaultQuality);
    manifestCheck_->setChecked(true);
}

} // namespace tilvane::ui
