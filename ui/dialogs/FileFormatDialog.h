#pragma once

#include "core/Settings.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QWidget;

namespace tilvane::ui {

/// What the output format dialog was confirmed with.
struct FileFormatChoice {
    int FileFormat = 0; ///< core::StampFileFormat as stored: 0 JPEG, 1 TIFF, 2 PNG, 3 GIF
    int JPGQuality = 80;
    bool WriteManifest = true; ///< "Save all" keeps the stamps.csv list of the output folder
};

/// The output format dialog: file format of saved stamps and, for JPEG, the quality. It only
/// reports the choice; storing it, the names' extension change and writing the settings are
/// the window's work (output::SetFileFormat, core::SaveSettings).
class FileFormatDialog : public QDialog {
    Q_OBJECT
  public:
    explicit FileFormatDialog(QWidget* parent = nullptr);

    /// Shows the dialog modally with the list at `current.FileFormat` (a value outside 0..3
    /// shows JPEG, the format such a value is written in) and the slider at
    /// `current.JPGQuality` (brought into 20..100), the list box ticked as
    /// `current.WriteManifest`. The choice on OK; nothing on Cancel.
    std::optional<FileFormatChoice> execute(const core::Settings& current);

    QComboBox* formatCombo() const { return formatCombo_; }
    QWidget* qualityPanel() const { return qualityPanel_; }
    QSlider* qualitySlider() const { return qualitySlider_; }
    QLabel* qualityLabel() const { return qualityLabel_; }
    QCheckBox* manifestCheck() const { return manifestCheck_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* defaultsButton() const { return defaultsButton_; }

    static constexpr int kMinQuality = 20;
    static constexpr int kMaxQuality = 100;
    static constexpr int kDefaultQuality = 80;

  private:
    void validateControls();
    void onDefaultsClicked();

    QComboBox* formatCombo_;
    QWidget* qualityPanel_;
    QSlider* qualitySlider_;
    QLabel* qualityLabel_;
    QCheckBox* manifestCheck_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    QPushButton* defaultsButton_;
};

} // namespace tilvane::ui
