#pragma once

#include <QFrame>

class QCheckBox;
class QPushButton;
class QStackedWidget;

namespace tilvane::ui {

/// The floating hints panel of the main window (hintsPanel): seven illustrated pages,
/// "Next hint", "Close", and the check box "Show hints on startup".
class HintsPanel : public QFrame {
    Q_OBJECT
  public:
    explicit HintsPanel(QWidget* parent);

    int page() const;
    void setPage(int page);
    /// The heading of the page shown.
    QString pageHeading() const;

    bool showOnStartup() const;
    void setShowOnStartup(bool on);

  signals:
    /// The check box was changed, by the user or through setShowOnStartup.
    void showOnStartupChanged(bool on);

  private:
    QStackedWidget* hintPages_ = nullptr;
    QCheckBox* showOnStartupCheck_ = nullptr;
    QPushButton* nextHintButton_ = nullptr;
    QPushButton* closeHintsButton_ = nullptr;
};

} // namespace tilvane::ui
