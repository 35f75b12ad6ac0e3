#include "FileFormatDialog.h"

#include "FlatButton.h"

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

constexpr int kJpegIndex = static_cast<int>(core::StampFileFormat::sffJPEG);

} // namespace

FileFormatDialog::FileFormatDialog(QWidget* parent)
    : QDialog(parent), cbFormat_(new QComboBox(this)), pnQuality_(new QWidget(this)),
      tbQuality_(new QSlider(Qt::Horizontal, pnQuality_)),
      lbQuality_(MakeLabel(QStringLiteral("lbQuality"), QString(), pnQuality_)),
      btnOK_(MakeFlatButton(QStringLiteral("btnOK"), QStringLiteral("OK"), this)),
      btnCancel_(MakeFlatButton(QStringLiteral("btnCancel"), QStringLiteral("Cancel"), this)),
      btnDefaults_(
          MakeFlatButton(QStringLiteral("btnDefaults"), QStringLiteral("Defaults"), this)) {
    setObjectName(QStringLiteral("fileFormatDialog"));
    setWindowTitle(QStringLiteral("Set file format of saved stamps"));
    setModal(true);

    QLabel* heading =
        MakeLabel(QStringLiteral("lbHeading"), QStringLiteral("File format parameters"), this);
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px; color: #2B579A;"));

    // The list index is the stored FileFormat value.
    cbFormat_->setObjectName(QStringLiteral("cbFormat"));
    cbFormat_->addItems({QStringLiteral("JPEG"), QStringLiteral("TIFF"), QStringLiteral("PNG"),
                         QStringLiteral("GIF")});
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(
        MakeLabel(QStringLiteral("lbFormat"), QStringLiteral("Save in file format:"), this));
    formatRow->addWidget(cbFormat_, 1);

    pnQuality_->setObjectName(QStringLiteral("pnQuality"));
    tbQuality_->setObjectName(QStringLiteral("tbQuality"));
    tbQuality_->setRange(kMinQuality, kMaxQuality);
    tbQuality_->setPageStep(10);
    lbQuality_->setMinimumWidth(lbQuality_->fontMetrics().horizontalAdvance(QStringLiteral("000")));
    auto* qualityRow = new QHBoxLayout(pnQuality_);
    qualityRow->setContentsMargins(0, 0, 0, 0);
    qualityRow->addWidget(MakeLabel(QStringLiteral("lbQualityCaption"),
                                    QStringLiteral("Output quality:"), pnQuality_));
    qualityRow->addWidget(tbQuality_, 1);
    qualityRow->addWidget(lbQuality_);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDefaults_);
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);

    auto* column = new QVBoxLayout(this);
    column->addWidget(heading);
    column->addLayout(formatRow);
    column->addWidget(pnQuality_);
    column->addStretch();
    column->addLayout(buttons);
    setMinimumWidth(400);

    btnOK_->setDefault(true);
    connect(cbFormat_, &QComboBox::currentIndexChanged, this, &FileFormatDialog::ValidateControls);
    connect(tbQuality_, &QSlider::valueChanged, this, &FileFormatDialog::ValidateControls);
    connect(btnDefaults_, &QPushButton::clicked, this, &FileFormatDialog::btnDefaultsClick);
    connect(btnOK_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    ValidateControls();
}

std::optional<FileFormatChoice> FileFormatDialog::Execute(const core::Settings& current) {
    tbQuality_->setValue(std::clamp(current.JPGQuality, kMinQuality, kMaxQuality));
    const bool known = current.FileFormat >= 0 && current.FileFormat < cbFormat_->count();
    cbFormat_->setCurrentIndex(known ? current.FileFormat : kJpegIndex);
    ValidateControls();
    cbFormat_->setFocus();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return FileFormatChoice{cbFormat_->currentIndex(), tbQuality_->value()};
}

void FileFormatDialog::ValidateControls() {
    lbQuality_->setText(QString::number(tbQuality_->value()));
    pnQuality_->setVisible(cbFormat_->currentIndex() == kJpegIndex);
}

void FileFormatDialog::btnDefaultsClick() {
    cbFormat_->setCurrentIndex(kJpegIndex);
    tbQuality_->setValue(kDefaultQuality);
}

} // namespace tilvane::ui
