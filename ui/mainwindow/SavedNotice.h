#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace tilvane::ui {

/// "12 stamps saved to <folder>" under the stamps for a few seconds after a "Save all", with
/// a button that opens the folder in the file manager.
class SavedNotice : public QWidget {
    Q_OBJECT
  public:
    explicit SavedNotice(QWidget* parent);

    /// Shows the line for `count` stamps written into `folder`.
    void showSaved(int count, const QString& folder);

    /// How long the line stays.
    static constexpr int kShownMs = 8000;

    /// The text of the line.
    static QString text(int count, const QString& folder);

    QLabel* label() const { return label_; }
    QPushButton* openFolderButton() const { return openButton_; }

  private:
    QLabel* label_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QString folder_;
    QTimer hideTimer_;
};

} // namespace tilvane::ui
