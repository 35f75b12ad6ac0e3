#pragma once

#include "core/PageLoader.h"
#include "core/RecoveryRecord.h"
#include "core/Workspace.h"
#include "detect/DetectionState.h"
#include "output/Splitter.h"
#include "ui/commands/KeyDelivery.h"
#include "ui/commands/SplitHistory.h"
#include "ui/finetune/FineTuneHost.h"
#include "ui/pageview/PageViewHost.h"
#include "ui/preview/PreviewPanelHost.h"
#include "ui/queue/PageQueue.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QToolButton;
class QUndoStack;
class QWidget;

namespace tilvane::ui {

class HintsPanel;
class MainWindowHost;
class PageView;
class SavedNotice;
class StatusLine;
class PreviewPanel;
class BaseNameDialog;
class CrashRecovery;
class PagePrefetcher;
class PageStrip;
class SheetKeeper;
struct PreparedPage;
class FileFormatDialog;
class FineTuneDialog;
class ZoomWindow;
class ScanService;
class ProgressWindow;
class TroubleBar;
class TroubleShootPanel;
struct TutorialsMenu;
struct ControlState;
struct MainMenus;

/// The main window: toolbar, page panel on the left, stamps panel on the right. It owns the
/// process's workspace (settings, base-name scheme, page document) and the detection state.
///
/// Its handlers are spread over files by area: creation and pages (MainWindow.cpp), widgets
/// (MainWindowLayout.cpp), menus and hotkeys (MainWindowCommands.cpp), editing of splits
/// (MainWindowEditing.cpp), saving (MainWindowSaving.cpp), the stamps panel's requests
/// (MainWindowPreview.cpp), hints and the troubleshooter (MainWindowHelp.cpp), undo and redo
/// (MainWindowHistory.cpp), the debug map viewer (MainWindowDebug.cpp).
class MainWindow : public QMainWindow,
                   private PageViewHost,
                   private PreviewPanelHost,
                   private SplitHistoryTarget,
                   private FineTuneHost {
    Q_OBJECT
  public:
    /// Runs the creation sequence: defaults, settings folder, both settings files.
    /// `arguments` are the program's arguments as QCoreApplication gives them (program first).
    explicit MainWindow(const QStringList& arguments, QWidget* parent = nullptr);
    ~MainWindow() override;

    /// Creates the base file name and file format dialogs. The program calls this in its
    /// order of creating windows; the first showing creates them when nobody did.
    void createSettingsDialogs();
    /// The progress window is created after the main window; it is handed over here.
    void attachProgressWindow(ProgressWindow* progressWindow);
    /// The scanner module; without one, scanning reports that no scanner support is present.
    void setScanService(ScanService* scanner) { scanner_ = scanner; }

    /// Opens a page file. `fromOpenCommand` selects how a file that cannot be opened at all
    /// is reported (the help question of the open command, or a plain error box).
    core::LoadResult openImageFile(const QString& path, bool fromOpenCommand = false);
    /// Takes a scanned page (the scanning module calls this): PageDPI = `dpi`, the page named
    /// by the base-name scheme, detected and shown.
    void acceptScannedPage(detect::Bitmap24 bitmap, int dpi);
    /// Opens page files and folders: one page file as openImageFile does; anything more
    /// (several files, a folder, a file of several pages) as a stack of pages to go through.
    /// While pages of a stack are left, new ones join its end.
    void openPages(const QStringList& paths, bool fromOpenCommand = false);
    /// "Save all and next page": saves the open page's stamps as "Save all" does and, when
    /// every one was written, opens the next waiting page.
    void saveAllAndNextPage();
    /// "Skip page": opens the next waiting page without saving.
    void skipPage();
    /// Opens page `i` of the stack (asking before unsaved stamps are dropped).
    void openQueuedPage(int i);
    /// Puts back a stack kept by the recovery record and opens its open page (or the next
    /// waiting one); the record's frames are filled in by the crash recovery.
    core::LoadResult restoreQueue(const core::RecordedQueue& queue);
    const PageQueue& pageQueue() const { return queue_; }
    PageStrip* pageStrip() const { return pageStrip_; }
    PagePrefetcher* prefetcher() const { return prefetcher_; }

    /// A sheet of a document feeder (the scanning module calls this for every sheet of a feeder
    /// scan, in order, as it arrives): kept as a PNG file in the state folder and added to the
    /// stack of pages; the first sheet of a scan starts a new stack and opens. PageDPI = `dpi`,
    /// named by the base-name scheme like any scanned page.
    void acceptFeederSheet(detect::Bitmap24 sheet, int dpi);

    /// Opens the sample page 1 or 2 from the program's samples folder.
    void loadSample(int number);
    /// Brings every control up to date with the document and the settings.
    void validateControls() override;
    /// Redraws the page view and the labels around it.
    void drawGui();
    /// Lays the stamps panel out again and repaints it.
    void drawPreview();
    /// Commits a stamp name being typed in the stamps panel (nothing while none is typed).
    void commitFileNameEdit();
    /// Detection again on the open page (only while automatic detection is on).
    void redetect();
    /// Sets the width of the page panel from the page's shape.
    void autoSetSplitter();
    /// Shows or hides a floating panel, centred in its parent.
    static void showPanel(QWidget* panel, bool show);
    /// Deletes the selected split after asking.
    void deleteSelectedSplit();
    /// Selects the next split that needs a look (after the selected one, wrapping round) and
    /// scrolls its preview into view; nothing when none does.
    void selectNextToCheck();
    /// Clears the selected split's mark without changing it (undoable).
    void markSelectedChecked();
    /// Appends a time-stamped line to the activity log.
    void log(const QString& text);

    /// True when the base-name box has the keyboard focus.
    bool inEditor() const;
    /// Handles a released key as the window's hotkeys do.
    void handleKeyRelease(int key, Qt::KeyboardModifiers modifiers);

    core::Workspace& workspace() { return ws_; }
    detect::DetectionState& detection() { return detection_; }
    core::EngineHost& host();
    PageView* pageView() const { return pageView_; }
    PreviewPanel* previewPanel() const { return previewPanel_; }
    QPlainTextEdit* activityLog() const { return activityLog_; }
    MainMenus& menus() { return *menus_; }
    FineTuneDialog* fineTuneDialog() const { return fineTuneDialog_; }
    ZoomWindow* zoomWindow() const { return zoomWindow_; }
    TutorialsMenu& tutorialsMenu() { return *tutorials_; }
    HintsPanel* hintsPanel() const { return hintsPanel_; }
    TroubleBar* troubleBar() const { return troubleBar_; }
    TroubleShootPanel* troubleShootPanel() const { return troubleShootPanel_; }
    QWidget* troubleOffer() const { return troubleOffer_; }
    QUndoStack& undoStack() { return *undoStack_; }

  signals:
    /// Emitted once, at the end of the first showing: from now on the window can receive
    /// paths forwarded by a second start.
    void firstShown();

  public slots:
    void onOpenClicked();
    /// A path handed over by a second start of the program. Held while a modal box is open
    /// and dropped while the window closes.
    void openForwardedFile(const QString& path);
    /// Paths handed over by a second start: one page opens as today, more join the stack.
    void openForwardedFiles(const QStringList& paths);

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Creation and pages.
    /// The settings and base names from the data folder, and the command line's switches.
    void loadSettings();
    void createWindow();
    void firstShow();
    void openCommandLineFile();
    /// Starts reading and detecting the page file named on the command line while the window
    /// is still being built; opening it then takes the result.
    void prepareCommandLinePage();
    /// The page `path` read and detected ahead of time, when it was and is still of use.
    std::optional<PreparedPage> takePreparedFile(const QString& path);
    void processPage();
    void afterPageArrived();
    void prepareViewOfNewPage();
    void deliverHeldForwards();
    void applyControlState(const ControlState& s);
    void placePlaceholders();
    void onEnableDetectionClicked();
    void renameAndReorder(bool fromBox);

    // Widgets.
    void buildLayout();
    QWidget* buildToolbar();
    QWidget* buildPagePanel();
    QWidget* buildStampsPanel();
    void buildMenus();
    void layOutToolbar();

    // The stack of pages (MainWindowQueue.cpp).
    void buildQueue();
    /// True while a stack of several pages is worked through.
    bool queueActive() const;
    /// Loads page `i` now (the prepared one when it is ready): true when it opened. A page
    /// that cannot be loaded is marked failed.
    bool loadQueuedPage(int i);
    void adoptPreparedPage(PreparedPage&& page);
    /// Opens the first waiting page after `from`, skipping pages that fail; says the summary
    /// when none is left.
    void moveOnFrom(int from);
    /// Starts reading and detecting the page after the open one.
    void prefetchNext();
    void queueChanged(int page);
    std::optional<core::RecordedQueue> recordedQueue() const;
    /// Asks on a clean close with pages left whether to keep them for the next start; true
    /// when they are kept.
    bool offerToKeepQueue();
    /// A feeder sheet is on disk (or could not be written: empty `path`).
    void feederSheetKept(const QString& path, int dpi, const QString& reason);
    /// Names the open page and its stamps by the base-name scheme, as a scanned page is named.
    void nameAsScannedPage();
    /// Removes the kept sheet files of the stack.
    void removeSheetFiles();
    /// Saves every stamp as "Save all" does; true when each was written.
    bool saveAllStamps();

    // Hints, tutorials and the troubleshooter (MainWindowHelp.cpp).
    void buildHelp();
    void showHintsAtFirstShowing();
    void showHintsAfterFirstPage();
    void showHint(int page);
    void slideTroubleBar(bool open);
    void onSeeAdviceClicked(int trouble);
    void tellWhereTroubleshooterIs();
    void onShowHintsTriggered(bool checked);
    void placeFloatingPanels();

    // Commands.
    void onScanClicked();
    void onChooseScannerTriggered();
    void onDefaultScanTriggered();
    void startScan(int trigger);
    void onScanMenuAboutToShow();
    void onExpertTriggered();
    void setInfoPopup(bool on);
    void setShowNumber(bool on);
    void onEnhancedDetectionTriggered();
    void tryEnhancedDetection();
    // Saving (MainWindowSaving.cpp).
    void onSaveAllClicked();
    void onSaveSeparatelyTriggered();
    void onSaveScanTriggered();
    void onBrowseClicked();
    void refreshAfterSave();
    void onSaveFormatTriggered();
    void onBaseNameTriggered();
    void popupAtCursor(QMenu* menu);

    // Editing (PageViewHost and the split menu).
    void splitEditFinished(int frame, bool changed) override;
    void splitDrawn(const detect::SplitShape& shape) override;
    bool frameAtRequested(const detect::PointF& at) override;
    /// Adds a split of `shape`'s geometry (turned as it is), selected and extracted, as one
    /// undoable edit.
    void addSplit(const detect::SplitShape& shape, const QString& logText);
    void splitClicked(int frame) override;
    void splitRightPressed(int frame) override;
    void fineTuneRequested() override;
    void openFineTune();
    void onZoomTriggered();
    /// Extracts split `i` at full size with `antiAlias` and shows it in the zoom window.
    void zoomInto(int i, output::AntiAlias antiAlias);
    void splitMenuRequested(const QPoint& globalPos) override;
    void onSplitMenuAboutToShow();
    void changeSelectedImage(const std::function<void(core::StampFrame&)>& change,
                             const QString& undoText);
    void setQuarterTurn(core::Rotations turn, bool clearFlips);
    void toggleFlip(bool horizontal);
    void setShrinkExpandRatio(int ratio);
    void shrinkOrExpand(bool expand);
    void onDuplicateTriggered();
    void extractWithProgress(int frame, const QString& text);
    /// An edit of split `i` answers the question its mark asked (MainWindowChecks.cpp).
    void clearCheckMark(int i);

    // The stamps panel (PreviewPanelHost, MainWindowPreview.cpp).
    void previewStampReleased(int i) override;
    void previewNameCommitted(int i, const QString& typed) override;
    void previewTurnStamp(int i, core::Rotations newTurn) override;
    void previewDoubleClicked(int i) override;
    void previewMenuRequested(int i, const QPoint& globalPos) override;
    bool previewInfoAllowed() const override;
    void previewDescriptionCommitted(int i, const QString& typed) override;

    // Descriptions and true sizes (MainWindowDescribing.cpp).
    /// Stores `text` (trimmed, cut to its limit) as stamp `i`'s description, one undoable edit.
    void setStampDescription(int i, const QString& text);
    /// The key on the selected stamp: its popup with the keyboard in the description field,
    /// or a small text box when the popup is switched off.
    void describeSelectedStamp();
    void splitDragged(int frame) override;
    /// The status line's standing text: the selected frame's true size, or nothing.
    void showSelectedSize();

    // Printing at true size (MainWindowPrinting.cpp).
    void onPrintTriggered();

    // Undo and redo of split edits (MainWindowHistory.cpp).
    SplitSnapshot takeSnapshot() const;
    void beginEdit();
    void recordEdit(const QString& text);
    void restoreSnapshot(const SplitSnapshot& snapshot) override;
    void splitEditStarted() override;
    // The fine-tune dialog's changes (FineTuneHost, MainWindowEditing.cpp).
    void fineTuneEditStarted() override;
    void applyFineTune(int frame, const QString& undoText) override;

    // Debug map viewer.
    void buildDebugControls(QWidget* toolbar);
    void onDebugMapChanged(int index);
    void onClusterClicked();
    void onDebugBackgroundTriggered();

    QStringList arguments_;
    core::Workspace ws_;
    detect::DetectionState detection_;
    std::unique_ptr<MainWindowHost> host_;
    std::unique_ptr<MainMenus> menus_;
    BaseNameDialog* baseNameDialog_ = nullptr;
    FileFormatDialog* fileFormatDialog_ = nullptr;
    ZoomWindow* zoomWindow_ = nullptr;
    FineTuneDialog* fineTuneDialog_ = nullptr;
    ScanService* scanner_ = nullptr;
    bool shownOnce_ = false;
    /// Said once when the window is first shown: the settings file was damaged and reset.
    QString settingsResetMessage_;
    /// Until the user moves the splitter, the page panel is sized again at each resize of the
    /// window: the window manager maximises the window only after its first showing, and a
    /// page opened from the command line should get the width of the maximised window.
    bool splitterFollowsWindow_ = false;
    /// The modifiers held when each key now down was pressed: the hotkeys act on release, and
    /// Ctrl is often let go a moment before the S of Ctrl+S.
    std::map<int, Qt::KeyboardModifiers> pressModifiers_;
    KeyDelivery keyDelivery_; ///< a hotkey acts once, however far its event climbs
    bool closing_ = false;
    bool pageMenuAttached_ = false; ///< the split menu opens on the page view once a page came
    QList<QStringList> heldForwards_; ///< hand-overs that arrived while a modal box was open
    int busy_ = 0;                  ///< a page is being loaded or detected
    QUndoStack* undoStack_ = nullptr;
    SplitSnapshot editStart_;   ///< the splits as the edit under way found them
    int saveGeneration_ = 0;    ///< counts the saves of stamps from the window
    bool renaming_ = false;     ///< the rename question is open
    QString singlePhotoFilter_; ///< the save dialog filter of "Save single photo as..."

    // Controls, top to bottom and left to right.
    QWidget* toolbar_ = nullptr;
    QToolButton* scanButton_ = nullptr;
    QToolButton* scanOptionsButton_ = nullptr;
    QToolButton* openButton_ = nullptr;
    QFrame* bevel_ = nullptr;
    QToolButton* addStampButton_ = nullptr;
    QToolButton* addStampActiveButton_ = nullptr;
    QToolButton* deleteStampButton_ = nullptr;
    QToolButton* saveAllButton_ = nullptr;
    QToolButton* saveOptionsButton_ = nullptr;
    QWidget* shareBlock_ = nullptr;
    QToolButton* tutorialsButton_ = nullptr;
    QToolButton* optionsButton_ = nullptr;
    QMenu* tutorialsMenu_ = nullptr;
    QComboBox* debugMapCombo_ = nullptr;
    QPushButton* clusterButton_ = nullptr;
    std::unique_ptr<TutorialsMenu> tutorials_;
    HintsPanel* hintsPanel_ = nullptr;
    TroubleShootPanel* troubleShootPanel_ = nullptr;
    TroubleBar* troubleBar_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QWidget* pagePanel_ = nullptr;
    QWidget* troubleOffer_ = nullptr;
    QPushButton* tryEnhancedOfferButton_ = nullptr;
    QWidget* pageArea_ = nullptr;
    PageView* pageView_ = nullptr;
    QLabel* howToStartLabel_ = nullptr;
    QLabel* pageAreaInfo_ = nullptr;
    QWidget* detectionOffBar_ = nullptr;
    QPushButton* enableDetectionButton_ = nullptr;
    QLabel* pageSizeLabel_ = nullptr;
    QLabel* baseNameLabel_ = nullptr;
    QLineEdit* baseNameEdit_ = nullptr;
    QPushButton* renameButton_ = nullptr;
    QPushButton* baseNameButton_ = nullptr;
    QWidget* stampsArea_ = nullptr;
    PreviewPanel* previewPanel_ = nullptr;
    std::size_t previewCount_ = 0; ///< splits the stamps panel's controls were made for
    QLabel* stampsAreaInfo_ = nullptr;
    QWidget* noStampsPanel_ = nullptr;
    QLabel* stampCountLabel_ = nullptr;
    SavedNotice* savedNotice_ = nullptr; ///< "12 stamps saved to ..." after Save all
    StatusLine* statusLine_ = nullptr;   ///< a passing message along the bottom of the page
    QLabel* outputFolderLabel_ = nullptr;
    QLineEdit* outputFolderEdit_ = nullptr;
    QPushButton* browseButton_ = nullptr;
    QPlainTextEdit* activityLog_ = nullptr;
    QPlainTextEdit* debugLog_ = nullptr;
    PageQueue queue_;
    PageStrip* pageStrip_ = nullptr;
    PagePrefetcher* prefetcher_ = nullptr;
    SheetKeeper* sheetKeeper_ = nullptr;
    int feederSheetsKept_ = 0; ///< sheets of the scan under way on disk so far
    QToolButton* saveNextButton_ = nullptr;
    /// Last, so that it goes first: the record is removed while the window still stands.
    std::unique_ptr<CrashRecovery> crashRecovery_;
};

} // namespace tilvane::ui
