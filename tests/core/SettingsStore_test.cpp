/*
 * Exercises the INI settings store: LoadSettings and SaveSettings for Tilvane.ini, their base-name
 * pair for Tilvane_BaseName.ini, and LoadSettingsKeepingDamaged, which also moves an unreadable
 * file aside. Every test runs in the data folder under a temporary home and inspects raw file
 * bytes, so text layout, section order, escapes and rounding are all part of what is checked.
 * Loading gives each field its file value or its default, with out-of-range values falling back to
 * the default. Saving replaces only the store's own keys, keeps foreign lines and leaves the old
 * file whole when writing fails. In the cases shown, a damaged file is reported and kept aside as
 * Tilvane.ini.damaged rather than written over.
 */
#include "core/SettingsStore.h"

#include "core/FileName.h"
#include "core/Folders.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>

using namespace tilvane::core;

namespace {

// Gives each test its own data folder; home_ is constructed before SetUp runs, so DataFolder() is
// taken while the temporary home exists.
class SettingsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { folder_ = DataFolder(); }

    // Both paths append a name directly to folder_, which relies on DataFolder() ending in a
    // separator; the tests build other names the same way.
    QString iniPath() const { return folder_ + QStringLiteral("Tilvane.ini"); }
    QString baseNamePath() const { return folder_ + QStringLiteral("Tilvane_BaseName.ini"); }

    // Replaces the file with exactly these bytes, so a test can plant hand-written or damaged
    // content that the store itself does not write.
    static void writeRaw(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A missing file and an empty one both read as an empty array, so an expectation of empty
    // bytes cannot tell them apart.
    static QByteArray readRaw(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    tilvane::testing::TempHome home_;
    QString folder_;
};

// Some fields are compared with a default-constructed Settings, the rest with literal values, and
// the output folder with MyPicturesFolder().
void ExpectDefaults(const Settings& s) {
    const Settings d;
    EXPECT_EQ(s.ScanDPI, d.ScanDPI);
    EXPECT_EQ(s.OutputFolder, MyPicturesFolder());
    EXPECT_EQ(s.DefaultScanner, d.DefaultScanner);
    EXPECT_EQ(s.ScanSource, QStringLiteral("Flatbed"));
    EXPECT_EQ(s.AutoSplit, d.AutoSplit);
    EXPECT_EQ(s.AutoExpand, 0.50);
    EXPECT_EQ(s.Corner, 0.75);
    EXPECT_EQ(s.NoCorner, 0.35);
    EXPECT_EQ(s.Angle, 8);
    EXPECT_EQ(s.JPGQuality, 80);
    EXPECT_TRUE(s.InfoPopup);
    EXPECT_TRUE(s.ShowNumber);
    EXPECT_TRUE(s.RecommendVideos);
    EXPECT_EQ(s.FileFormat, 0);
    EXPECT_TRUE(s.ShowHintsOnStartup);
    EXPECT_TRUE(s.ShowHints);
    EXPECT_FALSE(s.ExpertMode);
    EXPECT_EQ(s.ProcessCount, 0);
    EXPECT_EQ(s.ShrinkExpandRatio, 10);
    EXPECT_FALSE(s.PresPanelShown);
    EXPECT_FALSE(s.ClipEdges);
    EXPECT_FALSE(s.EnhancedDetection);
    EXPECT_TRUE(s.WriteManifest);
}

TEST_F(SettingsStoreTest, MissingFileGivesTheDefaults) {
    // These fields are set to non-default values first, so the test shows that a load resets
    // fields whose keys are absent instead of keeping the caller's values.
    Settings s;
    s.ScanDPI = 600;
    s.ShowNumber = false;
    LoadSettings(s, folder_);
    ExpectDefaults(s);
}

TEST_F(SettingsStoreTest, NewFileHoldsTheSectionsAndKeysInSaveOrder) {
    Settings s;
    s.OutputFolder = QStringLiteral("/out/");
    s.DefaultScanner = QStringLiteral("Flatbed 1");
    ASSERT_TRUE(SaveSettings(s, folder_));
    // A default Settings writes ScanDPI as -1, booleans as 1 or 0, and the Calibration fractions
    // as whole hundredths (0.75 becomes 75). Sections come in the order Parameters, Calibration,
    // Options, each listing its keys in save order.
    EXPECT_EQ(readRaw(iniPath()), QByteArray("[Parameters]\n"
                                             "ScanDPI=-1\n"
                                             "OutputFolder=/out/\n"
                                             "DefaultScanner=Flatbed 1\n"
                                             "ScanSource=Flatbed\n"
                                             "AutoSplit=1\n"
                                             "FileFormat=0\n"
                                             "ShowHintsOnStartup=1\n"
                                             "ShowHints=1\n"
                                             "ExpertMode=0\n"
                                             "ProcessCount=0\n"
                                             "ShrinkExpandRatio=10\n"
                                             "[Calibration]\n"
                                             "AutoExpand=50\n"
                                             "Corner=75\n"
                                             "NoCorner=35\n"
                                             "Angle=8\n"
                                             "JPGQuality=80\n"
                                             "[Options]\n"
                                             "InfoPopup=1\n"
                                             "ShowNumber=1\n"
                                             "RecommendVideos=1\n"
                                             "PresPanelShown=0\n"
                                             "ClipEdges=0\n"
                                             "EnhancedDetection=0\n"
                                             "WriteManifest=1\n"));
}

TEST_F(SettingsStoreTest, EveryKeySurvivesARoundTrip) {
    // Every field gets a value different from what ExpectDefaults checks, so a key the loader
    // skipped or misread would show up below.
    Settings s;
    s.ScanDPI = 1200;
    s.OutputFolder = QStringLiteral("/stamps/");
    s.DefaultScanner = QStringLiteral("sane:test:0");
    s.ScanSource = QStringLiteral("Document feeder");
    s.AutoSplit = false;
    s.AutoExpand = 0.12;
    s.Corner = 0.40;
    s.NoCorner = 0.01;
    s.Angle = -3;
    s.JPGQuality = 95;
    s.InfoPopup = false;
    s.ShowNumber = false;
    s.RecommendVideos = false;
    s.FileFormat = 3;
    s.ShowHintsOnStartup = false;
    s.ShowHints = false;
    s.ExpertMode = true;
    s.ProcessCount = 41;
    s.ShrinkExpandRatio = 15;
    s.PresPanelShown = true;
    s.ClipEdges = true;
    s.EnhancedDetection = true;
    s.WriteManifest = false;
    ASSERT_TRUE(SaveSettings(s, folder_));
    Settings r;
    LoadSettings(r, folder_);
    EXPECT_EQ(r.ScanDPI, 1200);
    EXPECT_EQ(r.OutputFolder, s.OutputFolder);
    EXPECT_EQ(r.DefaultScanner, s.DefaultScanner);
    EXPECT_EQ(r.ScanSource, QStringLiteral("Document feeder"));
    EXPECT_FALSE(r.AutoSplit);
    // The fraction passes through the hundredths on disk, 0.12 as 12, and still compares equal as
    // a double after reading back.
    EXPECT_EQ(r.AutoExpand, 0.12);
    EXPECT_EQ(r.Corner, 0.40);
    EXPECT_EQ(r.NoCorner, 0.01);
    EXPECT_EQ(r.Angle, -3);
    EXPECT_EQ(r.JPGQuality, 95);
    EXPECT_FALSE(r.InfoPopup);
    EXPECT_FALSE(r.ShowNumber);
    EXPECT_FALSE(r.RecommendVideos);
    EXPECT_EQ(r.FileFormat, 3);
    EXPECT_FALSE(r.ShowHintsOnStartup);
    EXPECT_FALSE(r.ShowHints);
    EXPECT_TRUE(r.ExpertMode);
    EXPECT_EQ(r.ProcessCount, 41);
    EXPECT_EQ(r.ShrinkExpandRatio, 15);
    EXPECT_TRUE(r.PresPanelShown);
    EXPECT_TRUE(r.ClipEdges);
    EXPECT_TRUE(r.EnhancedDetection);
    EXPECT_FALSE(r.WriteManifest);
}

TEST_F(SettingsStoreTest, HundredthsAreReadAsFractionsAndWrittenBackRounded) {
    // Only two keys are written. LoadSettings divides them by 100, and the save below writes them
    // back unchanged as 40 and 35.
    writeRaw(iniPath(), "[Calibration]\nCorner=40\nNoCorner=35\n");
    Settings s;
    LoadSettings(s, folder_);
    EXPECT_EQ(s.Corner, 0.40);
    EXPECT_EQ(s.NoCorner, 0.35);
    // 0.125 times 100 is exactly 12.5, and the saved 12 shows that halves round to the even
    // neighbour; the 37.5 below goes up to 38 for the same reason.
    s.AutoExpand = 0.125; // 12.5: ties go to the even neighbour
    ASSERT_TRUE(SaveSettings(s, folder_));
    const QByteArray file = readRaw(iniPath());
    EXPECT_TRUE(file.contains("\nCorner=40\n"));
    EXPECT_TRUE(file.contains("\nNoCorner=35\n"));
    EXPECT_TRUE(file.contains("\nAutoExpand=12\n"));
    s.AutoExpand = 0.375; // 37.5 -> 38
    ASSERT_TRUE(SaveSettings(s, folder_));
    EXPECT_TRUE(readRaw(iniPath()).contains("\nAutoExpand=38\n"));
}

TEST_F(SettingsStoreTest, OutputFolderIsEscapedAndEndsWithASeparator) {
    Settings s;
    // QChar(1041) is expected as the escape *1041*, while QChar(233) appears as its two UTF-8
    // bytes, so only some characters are escaped; reading back restores the same string.
    s.OutputFolder =
        QStringLiteral("/home/u/") + QChar(1041) + QString(QChar(233)) + QStringLiteral("/");
    ASSERT_TRUE(SaveSettings(s, folder_));
    EXPECT_TRUE(readRaw(iniPath()).contains(QByteArray("\nOutputFolder=/home/u/*1041*") +
                                            "\xC3\xA9" + "/\n"));
    Settings r;
    LoadSettings(r, folder_);
    EXPECT_EQ(r.OutputFolder, s.OutputFolder);

    // Stars that look like escapes once read back as a form feed and a NUL, and the damaged
    // path was written back on closing.
    s.OutputFolder = QStringLiteral("/home/u/*12*/*0*/");
    // This folder holds stars around numbers. It survives one save and load, then a second save
    // and load, so literal stars are stored in a form the reader does not turn into other
    // characters.
    ASSERT_TRUE(SaveSettings(s, folder_));
    LoadSettings(r, folder_);
    EXPECT_EQ(r.OutputFolder, s.OutputFolder);
    ASSERT_TRUE(SaveSettings(r, folder_));
    LoadSettings(r, folder_);
    EXPECT_EQ(r.OutputFolder, s.OutputFolder);

    // A value without a trailing separator gains one on reading; an empty value falls back to
    // MyPicturesFolder().
    writeRaw(iniPath(), "[Parameters]\nOutputFolder=/no/separator\n");
    LoadSettings(r, folder_);
    EXPECT_EQ(r.OutputFolder, QStringLiteral("/no/separator/"));
    writeRaw(iniPath(), "[Parameters]\nOutputFolder=\n");
    LoadSettings(r, folder_);
    EXPECT_EQ(r.OutputFolder, MyPicturesFolder());
}

TEST_F(SettingsStoreTest, TutorialScannerLeavesTheStoredScannerAlone) {
    Settings s;
    s.DefaultScanner = QStringLiteral("My Scanner");
    ASSERT_TRUE(SaveSettings(s, folder_));
    // Saving with this scanner name keeps whatever DefaultScanner the file already held, so the
    // user's stored choice is not replaced.
    s.DefaultScanner = QStringLiteral("TUTORIAL VIRTUAL SCANNER");
    ASSERT_TRUE(SaveSettings(s, folder_));
    Settings r;
    LoadSettings(r, folder_);
    EXPECT_EQ(r.DefaultScanner, QStringLiteral("My Scanner"));

    // Without an earlier value the key is simply absent.
    QFile::remove(iniPath());
    // With the file removed there is no earlier value to keep, and the saved file leaves the key
    // out entirely.
    ASSERT_TRUE(SaveSettings(s, folder_));
    EXPECT_FALSE(readRaw(iniPath()).contains("DefaultScanner"));
}

TEST_F(SettingsStoreTest, SavingIntoAnExistingFileKeepsForeignLinesAndReplacesOnlyItsKeys) {
    // The planted file mixes a comment, an unknown key and a blank line into two of the store's
    // sections, and has no Calibration section.
    writeRaw(iniPath(), "; kept comment\n"
                        "[Options]\n"
                        "ShowNumber=0\n"
                        "Custom=keep me\n"
                        "\n"
                        "[Parameters]\n"
                        "ProcessCount=7\n"
                        "Other=1\n");
    Settings s;
    LoadSettings(s, folder_);
    EXPECT_FALSE(s.ShowNumber);
    EXPECT_EQ(s.ProcessCount, 7);
    s.ProcessCount = 8;
    ASSERT_TRUE(SaveSettings(s, folder_));
    // Existing lines keep their place and ProcessCount is replaced where it stands. The Options
    // keys the file lacked go after that section's last line, before the blank line, in save
    // order.
    const QList<QByteArray> lines = readRaw(iniPath()).split('\n');
    ASSERT_GE(lines.size(), 15);
    EXPECT_EQ(lines[0], "; kept comment");
    EXPECT_EQ(lines[1], "[Options]");
    EXPECT_EQ(lines[2], "ShowNumber=0");
    EXPECT_EQ(lines[3], "Custom=keep me");
    EXPECT_EQ(lines[4], "InfoPopup=1"); // missing keys go to the end of their section
    EXPECT_EQ(lines[5], "RecommendVideos=1");
    EXPECT_EQ(lines[6], "PresPanelShown=0");
    EXPECT_EQ(lines[7], "ClipEdges=0");
    EXPECT_EQ(lines[8], "EnhancedDetection=0");
    EXPECT_EQ(lines[9], "WriteManifest=1");
    EXPECT_EQ(lines[10], "");
    EXPECT_EQ(lines[11], "[Parameters]");
    EXPECT_EQ(lines[12], "ProcessCount=8");
    EXPECT_EQ(lines[13], "Other=1");
    // The Parameters keys missing from the file follow Other=1, beginning with ScanDPI.
    EXPECT_EQ(lines[14], "ScanDPI=-1");
    // The missing section comes last.
    EXPECT_TRUE(readRaw(iniPath()).endsWith(
        "[Calibration]\nAutoExpand=50\nCorner=75\nNoCorner=35\nAngle=8\nJPGQuality=80\n"));
}

TEST_F(SettingsStoreTest, CorruptValuesReadAsTheirDefaults) {
    // Every line is a setting; only the values are bad (damaged lines: DamagedFiles...).
    writeRaw(iniPath(), "[Parameters]\n"
                        "ScanDPI=99999999999999999999\n"
                        "OutputFolder=/x/*1041\n"
                        "ProcessCount=many\n"
                        "ShrinkExpandRatio=-99999999999\n"
                        "AutoSplit=false\n"
                        "FileFormat=0x2\n"
                        "[Calibration]\n"
                        "Corner=4e1\n"
                        "NoCorner=\n"
                        "JPGQuality=85.5\n"
                        "[Options]\n"
                        "ShowNumber=\xFF\xFE\n");
    Settings s;
    LoadSettings(s, folder_);
    const Settings d;
    EXPECT_EQ(s.ScanDPI, d.ScanDPI);
    // The star escape with no closing star is not decoded; the path is kept as written and only
    // gains the trailing separator.
    EXPECT_EQ(s.OutputFolder, QStringLiteral("/x/*1041/")); // kept as it stands
    EXPECT_EQ(s.ProcessCount, d.ProcessCount);
    EXPECT_EQ(s.ShrinkExpandRatio, d.ShrinkExpandRatio);
    EXPECT_EQ(s.AutoSplit, d.AutoSplit);
    EXPECT_EQ(s.FileFormat, d.FileFormat);
    EXPECT_EQ(s.Corner, 0.75);
    EXPECT_EQ(s.NoCorner, 0.35);
    EXPECT_EQ(s.JPGQuality, d.JPGQuality);
    EXPECT_EQ(s.ShowNumber, d.ShowNumber);
}

TEST_F(SettingsStoreTest, FailedSaveLeavesTheOldFileIntact) {
    Settings s;
    s.ProcessCount = 5;
    ASSERT_TRUE(SaveSettings(s, folder_));
    const QByteArray before = readRaw(iniPath());

    // The folder is made read-only and a probe write tells whether permissions bind this user. A
    // user who can still write cannot exercise the failure, so the test restores access and skips.
    QFile::setPermissions(folder_, QFile::ReadOwner | QFile::ExeOwner);
    QFile probe(folder_ + QStringLiteral("probe"));
    const bool enforced = !probe.open(QIODevice::WriteOnly);
    if (!enforced) {
        probe.remove();
        QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "folder permissions are not enforced for this user (running as root)";
    }
    s.ProcessCount = 6;
    const bool saved = SaveSettings(s, folder_);
    // Access is restored before any expectation, so the folder is writable again for later reads
    // and cleanup whatever the outcome.
    QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(saved);
    EXPECT_EQ(readRaw(iniPath()), before);
    // Afterwards the folder holds only Tilvane.ini, so a failed save leaves no partial or
    // temporary file beside it.
    EXPECT_EQ(QDir(folder_).entryList(QDir::Files), QStringList{QStringLiteral("Tilvane.ini")});
}

// A write that fails half-way (here: the file-size limit, which binds root as well) must not
// leave a shortened settings file behind.
TEST_F(SettingsStoreTest, WriteFailingHalfWayLeavesTheOldFileIntact) {
    Settings s;
    ASSERT_TRUE(SaveSettings(s, folder_));
    const QByteArray before = readRaw(iniPath());

    // The file-size limit drops to 64 bytes, far below the default file's length (see the layout
    // checked above), so the write stops part-way even for root.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ's default action ends the process. With the signal ignored, the oversized write
    // fails with an error that SaveSettings can see instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    s.ProcessCount = 6;
    const bool saved = SaveSettings(s, folder_);
    // The limit and the handler go back before any check, so later writes in the test run are not
    // cut short.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(readRaw(iniPath()), before);
    EXPECT_EQ(QDir(folder_).entryList(QDir::Files), QStringList{QStringLiteral("Tilvane.ini")});
}

TEST_F(SettingsStoreTest, EmptyDataFolderKeepsNoSettings) {
    Settings s;
    s.ProcessCount = 3;
    // An empty data folder means no settings are kept: the save reports success without writing a
    // file, and the load gives the defaults.
    EXPECT_TRUE(SaveSettings(s, QString()));
    LoadSettings(s, QString());
    ExpectDefaults(s);
    EXPECT_TRUE(QDir(folder_).entryList(QDir::Files).isEmpty());
}

TEST_F(SettingsStoreTest, BaseNameSettings) {
    BaseNameSettings n;
    n.NextValue = 99;
    LoadBaseNameSettings(n, folder_);
    // With no file, the defaults are ST, 1 and 5; the NextValue of 99 set just before is replaced.
    EXPECT_EQ(n.NameBase, QStringLiteral("ST"));
    EXPECT_EQ(n.NextValue, 1);
    EXPECT_EQ(n.ValueSize, 5);

    n.NameBase = QStringLiteral(" Album ") + QChar(1041);
    n.NextValue = 12;
    n.ValueSize = 3;
    ASSERT_TRUE(SaveBaseNameSettings(n, folder_));
    // NameBase is escaped like OutputFolder and keeps its leading blank on disk, so the blank is
    // lost on reading, not on saving.
    EXPECT_EQ(readRaw(baseNamePath()),
              QByteArray("[Parameters]\nNameBase= Album *1041*\nNextValue=12\nValueSize=3\n"));
    BaseNameSettings r;
    LoadBaseNameSettings(r, folder_);
    // Blanks around an INI value are not kept; the name is trimmed wherever it is used anyway.
    EXPECT_EQ(r.NameBase, QStringLiteral("Album ") + QChar(1041));
    EXPECT_EQ(r.NextValue, 12);
    EXPECT_EQ(r.ValueSize, 3);

    // Values the dialog's fields could not hold read as the defaults.
    writeRaw(baseNamePath(), "[Parameters]\nValueSize=100000000\nNextValue=x\n");
    LoadBaseNameSettings(r, folder_);
    EXPECT_EQ(r.ValueSize, 5);
    EXPECT_EQ(r.NextValue, 1);
    writeRaw(baseNamePath(), "[Parameters]\nValueSize=-4\nNextValue=0\n");
    LoadBaseNameSettings(r, folder_);
    EXPECT_EQ(r.ValueSize, 5);
    EXPECT_EQ(r.NextValue, 1);
    writeRaw(baseNamePath(), "[Parameters]\nValueSize=9\nNextValue=999999999\n");
    LoadBaseNameSettings(r, folder_);
    EXPECT_EQ(r.ValueSize, 9);
    EXPECT_EQ(r.NextValue, 999999999);
}

TEST_F(SettingsStoreTest, ValuesOutsideWhatTheirDialogAllowsReadAsTheDefault) {
    // Key, stored value, value read. A quality below 20 once gave stamps at quality 1.
    const struct {
        const char* section;
        const char* key;
        const char* stored;
        int expected;
    } cases[] = {
        {"Calibration", "JPGQuality", "0", 80},
        {"Calibration", "JPGQuality", "-2147483648", 80},
        {"Calibration", "JPGQuality", "19", 80},
        {"Calibration", "JPGQuality", "101", 80},
        {"Calibration", "JPGQuality", "20", 20},
        {"Calibration", "JPGQuality", "100", 100},
        {"Parameters", "FileFormat", "-1", 0},
        {"Parameters", "FileFormat", "4", 0},
        {"Parameters", "FileFormat", "3", 3},
        {"Parameters", "ShrinkExpandRatio", "0", 10},
        {"Parameters", "ShrinkExpandRatio", "7", 10},
        {"Parameters", "ShrinkExpandRatio", "2", 2},
        {"Parameters", "ShrinkExpandRatio", "15", 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
        writeRaw(iniPath(), QByteArray("[") + c.section + "]\n" + c.key + "=" + c.stored + "\n");
        Settings s;
        LoadSettings(s, folder_);
        // The key name picks which field to read; any key other than the first two is taken as
        // ShrinkExpandRatio.
        const int read = QByteArray(c.key) == "JPGQuality"   ? s.JPGQuality
                         : QByteArray(c.key) == "FileFormat" ? s.FileFormat
                                                             : s.ShrinkExpandRatio;
        EXPECT_EQ(read, c.expected);
    }
}

} // namespace

TEST_F(SettingsStoreTest, AFileWrittenByTheProgramIsReadWholeAndWrittenBackUnchanged) {
    Settings s;
    // The star, brackets and equals sign could be mistaken for escapes, headers or key separators;
    // the test expects them to read back intact and to be written back byte for byte.
    s.OutputFolder = QStringLiteral("/home/u/Stamps ") + QChar(0x0411) + QStringLiteral("*/");
    s.DefaultScanner = QStringLiteral("Flatbed [2] = left");
    s.ProcessCount = 12;
    ASSERT_TRUE(SaveSettings(s, folder_));
    const QByteArray written = readRaw(iniPath());

    Settings loaded;
    // For a whole file, reset stays false and message stays empty; damage is printed only to
    // explain an unexpected reset.
    const SettingsReading reading = LoadSettingsKeepingDamaged(loaded, folder_);
    EXPECT_FALSE(reading.reset) << reading.damage.toStdString();
    EXPECT_TRUE(reading.message.isEmpty());
    EXPECT_EQ(loaded.OutputFolder, s.OutputFolder);
    EXPECT_EQ(loaded.DefaultScanner, s.DefaultScanner);
    ASSERT_TRUE(SaveSettings(loaded, folder_));
    // Saving what was just loaded gives identical bytes, so loading loses nothing the program
    // itself writes.
    EXPECT_EQ(readRaw(iniPath()), written);
    EXPECT_EQ(QDir(folder_).entryList(QDir::Files), QStringList{QStringLiteral("Tilvane.ini")});

    // No file at all is the first start: defaults and not a word.
    QFile::remove(iniPath());
    EXPECT_TRUE(LoadSettingsKeepingDamaged(loaded, folder_).message.isEmpty());
}

TEST_F(SettingsStoreTest, DamagedFilesAreKeptAsideAndAForeignFolderNameKeepsItsBytes) {
    // A folder name with a byte that is not valid UTF-8 must come back unchanged after reading and
    // saving.
    const QByteArray folder = "/home/u/\xDC"
                              "bersicht/"; // Latin-1, not UTF-8
    const QByteArray entries = "OutputFolder=" + folder + "\nProcessCount=40\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* damage; // empty: read whole
    };
    const Case cases[] = {
        {"a folder of Latin-1 bytes", "[Parameters]\n" + entries, ""},
        {"over 1 MiB",
         "[Parameters]\n" + entries + "[Options]\n" + QByteArray(IniFile::kMaxFileBytes, ';') +
             "\n",
         "it is larger than 1 MiB"},
        {"header cut short", "[Parameters\n" + entries, "line 1 is a damaged section header"},
        {"header run into text", "[Parameters]x\n" + entries, "line 1 is a damaged section header"},
        {"header misspelt", "[Parametres]\n" + entries, "unknown section [Parametres]"},
        {"keys above every header", entries + "[Parameters]\nScanDPI=300\n",
         "line 1 stands before any section"},
        {"section twice", "[Parameters]\n" + entries + "[parameters]\nScanDPI=1\n",
         "the section [parameters] twice"},
        {"cut off while written", "[Parameters]\n" + entries + "ShowHi", "line 4 is not a setting"},
        {"zeros after a crash", QByteArray(64, '\0'), "line 1 is not a setting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool damaged = *c.damage != 0;
        // An older .damaged copy is planted each round. A damaged file replaces it and a whole
        // file leaves it alone, as the final check shows.
        writeRaw(folder_ + QStringLiteral("Tilvane.ini.damaged"), "an older copy");
        writeRaw(iniPath(), c.bytes);

        // Only reading (the command line) moves nothing.
        Settings s;
        // Plain LoadSettings reports the same reset but leaves the file where it is.
        EXPECT_EQ(LoadSettings(s, folder_).reset, damaged);
        EXPECT_EQ(readRaw(iniPath()), c.bytes);

        const SettingsReading reading = LoadSettingsKeepingDamaged(s, folder_);
        EXPECT_EQ(reading.reset, damaged);
        if (damaged) {
            EXPECT_TRUE(reading.damage.contains(QLatin1String(c.damage)))
                << reading.damage.toStdString();
            ExpectDefaults(s);
            // The kept copy is Tilvane.ini.damaged beside the original, which is gone afterwards.
            // The message starts with the damage text and names this path.
            EXPECT_EQ(reading.keptCopy, iniPath() + QStringLiteral(".damaged"));
            EXPECT_TRUE(reading.message.startsWith(
                QStringLiteral("The settings could not be read (") + reading.damage))
                << reading.message.toStdString();
            EXPECT_TRUE(reading.message.contains(reading.keptCopy));
            EXPECT_EQ(readRaw(reading.keptCopy), c.bytes) << "kept byte for byte";
            EXPECT_FALSE(QFile::exists(iniPath()));
        } else {
            EXPECT_TRUE(reading.message.isEmpty());
            // EncodeFileName of the loaded folder gives back the original bytes, so the string
            // holds them in a form that maps back exactly.
            EXPECT_EQ(EncodeFileName(s.OutputFolder), folder);
            EXPECT_EQ(s.ProcessCount, 40);
        }
        // After a damaged load this writes a fresh file of defaults; after a whole load it writes
        // the loaded values.
        ASSERT_TRUE(SaveSettings(s, folder_));
        EXPECT_FALSE(readRaw(iniPath()).contains("65533"));

        // The new file is read whole, once more nothing is said, and a folder keeps its bytes.
        Settings again;
        const SettingsReading next = LoadSettingsKeepingDamaged(again, folder_);
        EXPECT_FALSE(next.reset) << next.damage.toStdString();
        EXPECT_TRUE(next.message.isEmpty());
        EXPECT_EQ(again.OutputFolder, s.OutputFolder);
        EXPECT_EQ(readRaw(folder_ + QStringLiteral("Tilvane.ini.damaged")),
                  damaged ? c.bytes : QByteArray("an older copy"));
    }
}

TEST_F(SettingsStoreTest, SavingNeverWritesOverADamagedFile) {
    // The header lacks its closing bracket, so the file is damaged; SaveSettings first moves it to
    // .damaged and then writes a new Tilvane.ini.
    const QByteArray damaged = "[Parameters\nOutputFolder=/home/u/Stamps/\n";
    writeRaw(iniPath(), damaged);
    Settings s;
    s.ProcessCount = 3;
    ASSERT_TRUE(SaveSettings(s, folder_));
    EXPECT_EQ(readRaw(iniPath() + QStringLiteral(".damaged")), damaged);
    Settings loaded;
    EXPECT_FALSE(LoadSettings(loaded, folder_).reset);
    EXPECT_EQ(loaded.ProcessCount, 3);

    // A damaged file that cannot be moved aside is not written over either.
    writeRaw(iniPath(), damaged);
    QFile::remove(iniPath() + QStringLiteral(".damaged"));
    // A non-empty directory named Tilvane.ini.damaged blocks the move, so the save fails and the
    // damaged file stays as it was.
    ASSERT_TRUE(QDir().mkpath(iniPath() + QStringLiteral(".damaged/inside")));
    EXPECT_FALSE(SaveSettings(s, folder_));
    EXPECT_EQ(readRaw(iniPath()), damaged);
    // In this state the load keeps no copy, leaves the file in place, and says in its message that
    // the file will not be written over.
    const SettingsReading reading = LoadSettingsKeepingDamaged(loaded, folder_);
    EXPECT_TRUE(reading.keptCopy.isEmpty());
    EXPECT_TRUE(reading.message.contains(QStringLiteral("will not be written over")))
        << reading.message.toStdString();
    EXPECT_EQ(readRaw(iniPath()), damaged);
}
