#pragma once

#include "core/PageLoader.h"
#include "core/Workspace.h"
#include "detect/DetectionState.h"

#include <QMainWindow>
#include <QStringList>

#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QWidget;

namespace tilvane::ui {

class MainWindowHost;
class PageView;
class TfrmSplash;

/// The main window: toolbar, page panel on the left, stamps panel on the right. It owns the
/// process's workspace (settings, base-name scheme, page document) and the detection state.
class TfrmTilvane : public QMainWindow {
    Q_OBJECT
  public:
    /// Runs the creation sequence: defaults, settings folder, both settings files.
    /// `arguments` are the program's arguments as QCoreApplication gives them (program first).
    explicit TfrmTilvane(const QStringList& arguments, QWidget* parent = nullptr);
    ~TfrmTilvane() override;

    /// The progress window is created after the main window; it is handed over here.
    void attachProgressWindow(TfrmSplash* splash);

    /// Opens a page file. `fromOpenCommand` selects how a file that cannot be opened at all
    /// is reported (the help question of the open command, or a plain error box).
    core::TLoadResult OpenImageFile(const QString& path, bool fromOpenCommand = false);
    /// Opens the sample page 1 or 2 from the program's samples folder.
    void LoadSample(int number);
    /// Brings every control up to date with the document and the settings.
    void ValidateControls();
    /// Appends a time-stamped line to the activity log.
    void Log(const QString& text);

    core::Workspace& workspace() { return ws_; }
    core::EngineHost& host();
    PageView* pageView() const { return imUser_; }
    QPlainTextEdit* activityLog() const { return mLog_; }

  signals:
    /// Emitted once, at the end of the first showing: from now on the window can receive
    /// paths forwarded by a second start.
    void firstShown();

  public slots:
    void btnOpenClick();
    /// A path handed over by a second start of the program.
    void openForwardedFile(const QString& path);

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void FormCreate();
    void FormShow();
    void OpenCommandLineFile();
    void ProcessPage();
    void AutoSetSplitter();
    void buildLayout();
    QWidget* buildToolbar();
    QWidget* buildPagePanel();
    QWidget* buildStampsPanel();

    QStringList arguments_;
    core::Workspace ws_;
    detect::TDetectionState detection_;
    std::unique_ptr<MainWindowHost> host_;
    bool shownOnce_ = false;

    // Controls, named as in the window's design.
    QWidget* pnMenu_ = nullptr;
    QPushButton* btnOpen_ = nullptr;
    QPushButton* btnTutorials_ = nullptr;
    QMenu* pmTutorials_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QWidget* pnLeft_ = nullptr;
    QWidget* pnSrc_ = nullptr;
    PageView* imUser_ = nullptr;
    QLabel* lbStart_ = nullptr;
    QLabel* lbInfo1_ = nullptr;
    QLabel* lbDims_ = nullptr;
    QLabel* lbBaseName_ = nullptr;
    QLineEdit* edFileName_ = nullptr;
    QWidget* pnWarning_ = nullptr;
    QWidget* pnOut_ = nullptr;
    QLabel* lbInfo2_ = nullptr;
    QWidget* pnZero_ = nullptr;
    QLineEdit* edTargetFolder_ = nullptr;
    QPlainTextEdit* mLog_ = nullptr;
    QPlainTextEdit* mDebugLog_ = nullptr;
};

} // namespace tilvane::ui
