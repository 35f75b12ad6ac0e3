// tilvane-split run as a real process on real page files, with HOME and XDG_CONFIG_HOME in a
// temporary folder of the test.

#include "core/DecodePage.h"
#include "core/FileName.h"
#include "core/JpegDecoder.h"
#include "core/PageFormat.h"
#include "core/PageLoader.h"
#include "core/Workspace.h"
#include "detect/BuildMaps.h"
#include "detect/DetectionState.h"
#include "output/JpegEncoder.h"
#include "output/PngEncoder.h"
#include "output/ProcessPage.h"
#include "tests/support/SamplePages.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/pagegen/AlbumPageGenerator.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <ctime>
#include <functional>
#include <numbers>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tilvane::testing::SamplePage;

// Ends a run that would otherwise hang; a normal run takes well under a second.
constexpr int kWaitMs = 60000;

// Holds what one child run left behind. exitCode stays at -1 when the program did not finish
// within kWaitMs or was ended by a signal, so neither case can match an expected 0, 1 or 2.
struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

/// Every file below `folder` (relative path → bytes).
QMap<QString, QByteArray> FilesBelow(const QString& folder) {
    // Keys are paths relative to `folder`, so two output folders with the same names and bytes
    // compare equal with QMap's ==. A file that cannot be opened still appears, mapped to empty
    // bytes, so it counts toward the size checks.
    QMap<QString, QByteArray> files;
    // Hidden brings in the dot-named temporary files and System brings in pipes, sockets and
    // device files. Only files are listed, so an empty subfolder adds nothing: a home folder
    // holding only the created config folder still maps to an empty QMap.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        files.insert(QDir(folder).relativeFilePath(path),
                     f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
    return files;
}

// An unreadable or missing file gives empty bytes, so callers cannot tell it from an empty file.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the open succeeds and every byte went out. WriteOnly truncates a file that is
// already there.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

/// Small synthetic album pages written as JPEG at 150 DPI, made once for all tests.
class SmallPages {
  public:
    // The generator is asked for kStampsPerPage stamps on each of kCount pages. Many tests expect
    // detection to find exactly that many per page, so the two numbers must stay in step with what
    // the detectors find.
    static constexpr int kCount = 4;
    static constexpr int kStampsPerPage = 4;
    // Written into each JPEG, then expected back as the JFIF density of the stamps and as the
    // "dpi" of the JSON.
    static constexpr int kDpi = 150;

    // The function-local static is built on the first call and shared by every test of the
    // process. Its QTemporaryDir, with the pages in it, is removed when the static is destroyed at
    // exit.
    static const SmallPages& get() {
        static const SmallPages pages;
        return pages;
    }
    // `i` counts from 0 while file names count from 1: path(0) is small1.jpg, whose stamps the
    // tests expect as small1_1.jpg, small1_2.jpg and so on.
    QString path(int i) const { return dir_.path() + QStringLiteral("/small%1.jpg").arg(i + 1); }

  private:
    // dir_ is constructed before this body runs, so path() already names a valid folder. A failure
    // cannot abort from a constructor, so it is only recorded; the tests using that page then fail
    // on their own checks.
    SmallPages() {
        for (int i = 0; i < kCount; ++i) {
            tilvane::pagegen::AlbumPageOptions o;
            o.width = 1240;
            o.height = 1754;
            o.dpi = kDpi;
            o.stampCount = kStampsPerPage;
            // Seeds 11 to 14 give each page its own layout, and the same layout on every run,
            // which keeps stamp counts and names stable.
            o.seed = 11 + static_cast<std::uint32_t>(i);
            const tilvane::pagegen::AlbumPage page = tilvane::pagegen::GenerateAlbumPage(o);
            QByteArray bytes;
            QString reason;
            // Quality 90 with kDpi in the header, so the page carries its resolution into the
            // program.
            if (!tilvane::output::EncodeJpeg(page.bitmap, 90, kDpi, &bytes, &reason) ||
                !WriteFile(path(i), bytes))
                ADD_FAILURE() << "cannot make " << path(i).toStdString() << ": "
                              << reason.toStdString();
        }
    }
    QTemporaryDir dir_;
};

// Each test gets a fresh home folder and work folder. The program runs with the work folder as its
// current directory and with HOME and XDG_CONFIG_HOME pointing into the home folder.
class SplitCliTest : public ::testing::Test {
  protected:
    // The config folder is created so XDG_CONFIG_HOME names a folder that exists. It holds no
    // file, so the empty homeFiles_ still describes this home.
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(work_.isValid());
        QDir().mkpath(config());
    }

    // homeFiles_ is empty unless writeSettings() took a snapshot. So any file the program creates
    // or changes below HOME fails the test, even in a test that never touches the settings.
    void TearDown() override {
        // The command line reads the user's settings but never writes them.
        EXPECT_EQ(FilesBelow(home_.path()), homeFiles_)
            << "a file appeared or changed in the home folder";
    }

    // Inside home_, so whatever the program writes to its configuration is caught by the
    // tear-down.
    QString config() const { return home_.path() + QStringLiteral("/config"); }
    // The folder is created on every call, and a second call with the same name returns the same
    // folder. The format test relies on this to read back folders written earlier.
    QString out(const QString& name = QStringLiteral("out")) const {
        const QString folder = work_.path() + QLatin1Char('/') + name;
        QDir().mkpath(folder);
        return folder;
    }

    /// Stores the user's settings file, which the tear-down then expects unchanged.
    void writeSettings(const QByteArray& ini) {
        // This is the folder and file under XDG_CONFIG_HOME where the tests that store settings
        // expect the program to find them, as their effect on format, quality and detector shows.
        const QString folder = config() + QStringLiteral("/Vantrel/Tilvane");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(WriteFile(folder + QStringLiteral("/Tilvane.ini"), ini));
        // The snapshot is taken after the write, so the tear-down demands the settings file byte
        // for byte as stored here.
        homeFiles_ = FilesBelow(home_.path());
    }

    // TILVANE_SPLIT_PROGRAM is the program's path, given at build time.
    Outcome run(const QStringList& args) const {
        return start(QStringLiteral(TILVANE_SPLIT_PROGRAM), args);
    }

    /// Runs a shell script in the work folder; "$TILVANE_SPLIT" names the program. For limits
    /// set with ulimit and for names that are not UTF-8 (printf '\351').
    Outcome runShell(const QString& script) const {
        // The script gets the same environment as run(), including $TILVANE_SPLIT. Scripts use
        // exec, so the exit code or signal seen is the program's and not the shell's.
        return start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    }

    // `inChild` is passed to setChildProcessModifier, so it runs in the child after fork and
    // before exec. A test uses it there to drop privileges.
    Outcome start(const QString& program, const QStringList& args,
                  const std::function<void()>& inChild = {}) const {
        QProcess p;
        // Starts from the test's own environment and overrides only the variables that must point
        // into the test's folders.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        // Lets runShell() scripts name the program without quoting a build path into the script
        // text.
        env.insert(QStringLiteral("TILVANE_SPLIT"), QStringLiteral(TILVANE_SPLIT_PROGRAM));
        // Stamps carry the time they were written; runs compared byte for byte share one.
        env.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1700000000"));
        p.setProcessEnvironment(env);
        // Relative names in shell scripts resolve inside work_. Anything a run leaves in its
        // current folder also shows in FilesBelow(work_).
        p.setWorkingDirectory(work_.path());
        if (inChild)
            p.setChildProcessModifier(inChild);
        p.start(program, args);
        Outcome r;
        // Each wait may take up to kWaitMs. On a timeout the process is killed and then reaped
        // before `r` is returned with its defaults.
        if (!p.waitForStarted(kWaitMs) || !p.waitForFinished(kWaitMs)) {
            p.kill();
            p.waitForFinished(kWaitMs);
            ADD_FAILURE() << "tilvane-split did not run to its end";
            return r;
        }
        // A signal death is reported as -1 instead of QProcess's exit code, so no expected exit
        // code matches it.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    QTemporaryDir home_;
    QTemporaryDir work_;
    QMap<QString, QByteArray> homeFiles_;
};

/// The JSON lines of a --json run, parsed.
std::vector<QJsonObject> JsonPages(const QByteArray& out) {
    // The output is read as one JSON object per line. The final newline leaves an empty last
    // piece, which is skipped. A line that does not parse is reported and still pushed, as an
    // empty object, so the page counts stay aligned with the arguments.
    std::vector<QJsonObject> pages;
    for (const QByteArray& line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        EXPECT_TRUE(doc.isObject());
        pages.push_back(doc.object());
    }
    return pages;
}

/// JFIF density unit and X, Y density of a JPEG file, or -1s when there is no JFIF header.
std::array<int, 3> JfifDensity(const QByteArray& jpeg) {
    // Checks the "JFIF\0" identifier of an APP0 segment right after the start marker, so a JPEG
    // whose first segment is something else reads as having no JFIF header. Byte 13 is the unit (1
    // means dots per inch), and bytes 14–15 and 16–17 are big-endian X and Y density. For example,
    // 0x01, 0x2C gives 300, so a 300 DPI stamp yields {1, 300, 300}.
    if (jpeg.size() < 18 || jpeg.mid(6, 5) != QByteArray("JFIF\0", 5))
        return {-1, -1, -1};
    const auto* b = reinterpret_cast<const unsigned char*>(jpeg.constData());
    return {b[13], b[14] << 8 | b[15], b[16] << 8 | b[17]};
}

// Covers one run over both sample pages: the files, the JSON geometry checked against the engine's
// own numbers, a second run that must refuse every name, and a third run with --overwrite.
TEST_F(SplitCliTest, WritesEveryStampOfBothSamplesWithTheirJsonAndKeepsThemWithoutOverwrite) {
    const QString folder = out();
    const QStringList pages{SamplePage(1), SamplePage(2)};
    const Outcome first =
        run(QStringList{QStringLiteral("--json"), QStringLiteral("--format"), QStringLiteral("jpg"),
                        QStringLiteral("--output"), folder} +
            pages);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    // A clean run prints nothing on standard error; warnings would fail here.
    EXPECT_TRUE(first.err.isEmpty()) << first.err.toStdString();

    // Files: 12 + 15 JPEGs, named after the page in reading order, each decodable, 300 DPI.
    const QMap<QString, QByteArray> written = FilesBelow(folder);
    // 12 + 15 stamps and nothing else, so the folder also holds no manifest and no leftover
    // temporary file.
    ASSERT_EQ(written.size(), 27);
    const int counts[] = {12, 15};
    for (int p = 0; p < 2; ++p)
        for (int i = 1; i <= counts[p]; ++i) {
            // A stamp's name is its page's base name, an underscore and its 1-based position in
            // reading order, as small1.jpg giving small1_1.png further down also shows.
            const QString name = QStringLiteral("stamps%1_%2.jpg").arg(p + 1).arg(i);
            ASSERT_TRUE(written.contains(name)) << name.toStdString();
            tilvane::detect::Bitmap24 stamp;
            QString reason;
            EXPECT_TRUE(tilvane::core::DecodeJpeg(written[name], &stamp, &reason))
                << name.toStdString();
            EXPECT_GT(stamp.width(), 100);
            EXPECT_GT(stamp.height(), 100);
            EXPECT_EQ(JfifDensity(written[name]), (std::array<int, 3>{1, 300, 300}))
                << name.toStdString();
        }

    // JSON: one object per page, in the order given, with the fields of every split.
    const std::vector<QJsonObject> json = JsonPages(first.out);
    ASSERT_EQ(json.size(), 2u);
    for (int p = 0; p < 2; ++p) {
        const QJsonObject& page = json[p];
        EXPECT_EQ(page[QStringLiteral("page")].toString(), pages[p]);
        // The two samples are 2480 × 3508 pixels at 300 DPI. The stamps above inherit that 300 as
        // their JFIF density.
        EXPECT_EQ(page[QStringLiteral("width")].toInt(), 2480);
        EXPECT_EQ(page[QStringLiteral("height")].toInt(), 3508);
        EXPECT_EQ(page[QStringLiteral("dpi")].toInt(), 300);
        EXPECT_FALSE(page.contains(QStringLiteral("error")));
        const QJsonArray splits = page[QStringLiteral("splits")].toArray();
        ASSERT_EQ(splits.size(), counts[p]);
        for (int i = 0; i < splits.size(); ++i) {
            const QJsonObject s = splits[i].toObject();
            EXPECT_EQ(s[QStringLiteral("name")].toString(),
                      QStringLiteral("stamps%1_%2.jpg").arg(p + 1).arg(i + 1));
            const QJsonArray c = s[QStringLiteral("center")].toArray();
            ASSERT_EQ(c.size(), 2);
            const double cx = c[0].toDouble(), cy = c[1].toDouble();
            const double w = s[QStringLiteral("width")].toDouble(),
                         h = s[QStringLiteral("height")].toDouble();
            ASSERT_TRUE(s[QStringLiteral("angle")].isDouble());
            // The JSON gives the angle in degrees. It must be a JSON number and not a string, and
            // it is turned into radians for cos and sin.
            const double a = s[QStringLiteral("angle")].toDouble() * std::numbers::pi / 180.0;
            EXPECT_GT(w, 100.0);
            EXPECT_GT(h, 100.0);
            // Corners top-left, top-right, bottom-left, bottom-right of the rectangle turned
            // clockwise by its angle about its centre.
            const QJsonArray corners = s[QStringLiteral("corners")].toArray();
            ASSERT_EQ(corners.size(), 4);
            // In the same order as the JSON corners: top-left, top-right, bottom-left,
            // bottom-right, as signs of the half-width and half-height. For example, with angle 0,
            // centre (500, 400), width 200 and height 100, the first corner is (400, 350).
            const int sides[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
            for (int k = 0; k < 4; ++k) {
                const QJsonArray pt = corners[k].toArray();
                ASSERT_EQ(pt.size(), 2);
                const double dx = sides[k][0] * w / 2, dy = sides[k][1] * h / 2;
                // Standard rotation of the offset (dx, dy) by `a`. With y growing downward, as in
                // images, a positive angle turns clockwise on screen.
                EXPECT_NEAR(pt[0].toDouble(), cx + dx * std::cos(a) - dy * std::sin(a), 1e-6);
                EXPECT_NEAR(pt[1].toDouble(), cy + dx * std::sin(a) + dy * std::cos(a), 1e-6);
            }
        }
    }

    // The numbers read back exactly as the engine's own doubles for the same page.
    {
        // Rebuilds the same detection inside this process: the page is loaded, and the callback
        // runs ProcessPage on it with previews skipped, leaving the result in ws.doc.Splits.
        tilvane::core::Workspace ws;
        ws.settings.AutoSplit = true;
        tilvane::testing::ScriptedHost host;
        tilvane::detect::DetectionState state;
        ASSERT_EQ(tilvane::core::LoadPageFile(ws, host, SamplePage(1),
                                              [&] {
                                                  tilvane::output::ProcessPage(
                                                      ws, state, host,
                                                      tilvane::output::Previews::Skip);
                                              }),
                  tilvane::core::LoadResult::Loaded);
        const QJsonArray splits = json[0][QStringLiteral("splits")].toArray();
        // The command line must find exactly the splits the engine finds, in the same order.
        ASSERT_EQ(splits.size(), static_cast<qsizetype>(ws.doc.Splits.size()));
        for (int i = 0; i < splits.size(); ++i) {
            const auto& f = ws.doc.Splits[i];
            const QJsonObject s = splits[i].toObject();
            // Exact equality after widening the engine's values to double means the JSON text
            // keeps every digit: nothing is rounded when it is printed.
            EXPECT_EQ(s[QStringLiteral("center")].toArray()[0].toDouble(),
                      static_cast<double>(f.centerpt.X));
            EXPECT_EQ(s[QStringLiteral("center")].toArray()[1].toDouble(),
                      static_cast<double>(f.centerpt.Y));
            EXPECT_EQ(s[QStringLiteral("width")].toDouble(), static_cast<double>(f.width));
            EXPECT_EQ(s[QStringLiteral("height")].toDouble(), static_cast<double>(f.height));
            EXPECT_EQ(s[QStringLiteral("angle")].toDouble(), static_cast<double>(f.rotangle));
            for (int k = 0; k < 4; ++k) {
                const QJsonArray pt = s[QStringLiteral("corners")].toArray()[k].toArray();
                EXPECT_EQ(pt[0].toDouble(), static_cast<double>(f.rotpts[k].X));
                EXPECT_EQ(pt[1].toDouble(), static_cast<double>(f.rotpts[k].Y));
            }
        }
    }

    // A second run finds every name taken: nothing is touched, each stamp is named.
    struct stat before {};
    // Modification time and inode are taken now so that the next run can be shown not to have
    // rewritten or replaced the file.
    ASSERT_EQ(
        ::stat(QFile::encodeName(folder + QStringLiteral("/stamps1_1.jpg")).constData(), &before),
        0);
    // The other spellings of the options: "--jobs 1" and "--format=jpg". Exit code 1 means some
    // stamps could not be written.
    const Outcome again =
        run({QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("--format=jpg"),
             QStringLiteral("--output"), folder, pages[0]});
    EXPECT_EQ(again.exitCode, 1);
    // The folder must be byte for byte what the first run left behind.
    EXPECT_EQ(FilesBelow(folder), written);
    struct stat after {};
    ASSERT_EQ(
        ::stat(QFile::encodeName(folder + QStringLiteral("/stamps1_1.jpg")).constData(), &after),
        0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_ino, before.st_ino);
    const QString err = QString::fromLocal8Bit(again.err);
    // Each of the 12 taken names must be reported on its own, not just the first one.
    for (int i = 1; i <= counts[0]; ++i)
        EXPECT_TRUE(err.contains(QStringLiteral("/stamps1_%1.jpg: file exists").arg(i)))
            << err.toStdString();

    // With --overwrite they are replaced (same stamps, same bytes).
    const Outcome replace = run({QStringLiteral("--overwrite"), QStringLiteral("--format=jpg"),
                                 QStringLiteral("--output"), folder, pages[0]});
    // The bytes match the first run because encoding is repeatable (see SOURCE_DATE_EPOCH in
    // start()). The new inode below is what shows the file was put there again.
    EXPECT_EQ(replace.exitCode, 0) << replace.err.toStdString();
    EXPECT_EQ(FilesBelow(folder), written);
    ASSERT_EQ(
        ::stat(QFile::encodeName(folder + QStringLiteral("/stamps1_1.jpg")).constData(), &after),
        0);
    EXPECT_NE(after.st_ino, before.st_ino) << "the file was not written again";
}

TEST_F(SplitCliTest, FormatAndQualityComeFromTheOptionsOrElseFromTheUserSettings) {
    // The user chose GIF at quality 30.
    writeSettings("[Parameters]\nFileFormat=3\n[Calibration]\nJPGQuality=30\n");
    // Each case writes into its own folder, so the final checks can compare whole folders between
    // cases.
    const QString page = SmallPages::get().path(0);
    struct Case {
        QStringList options;
        QString folder;
        QString extension;
        QByteArray magic;
        // The decoder used to read each written stamp back, matching the expected format.
        tilvane::core::PageLoader loader;
    };
    // The case with no options must take format and quality from the settings file. "jpg30" sets
    // only the format, so its quality still comes from the settings.
    const Case cases[] = {
        {{},
         QStringLiteral("settings"),
         QStringLiteral("gif"),
         "GIF8",
         tilvane::core::PageLoader::LoadGIF},
        {{QStringLiteral("--format"), QStringLiteral("png")},
         QStringLiteral("png"),
         QStringLiteral("png"),
         "\x89PNG\r\n\x1a\n",
         tilvane::core::PageLoader::LoadPNG},
        {{QStringLiteral("--format=TIF")},
         QStringLiteral("tif"),
         QStringLiteral("tif"),
         "II*",
         tilvane::core::PageLoader::LoadTIF},
        {{QStringLiteral("--format=jpg")},
         QStringLiteral("jpg30"),
         QStringLiteral("jpg"),
         "\xff\xd8\xff",
         tilvane::core::PageLoader::LoadJPG},
        {{QStringLiteral("--format=jpg"), QStringLiteral("--quality=30")},
         QStringLiteral("q30"),
         QStringLiteral("jpg"),
         "\xff\xd8\xff",
         tilvane::core::PageLoader::LoadJPG},
        {{QStringLiteral("--format=jpg"), QStringLiteral("--quality=80")},
         QStringLiteral("q80"),
         QStringLiteral("jpg"),
         "\xff\xd8\xff",
         tilvane::core::PageLoader::LoadJPG},
    };
    // Stays empty through the first case's checks. It then holds the pixel size of each stamp in
    // name order, which every later format must reproduce.
    std::vector<std::pair<int, int>> sizes; // of the first format, for the others to match
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        const QString folder = out(c.folder);
        const Outcome r = run(c.options + QStringList{QStringLiteral("--output"), folder, page});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QMap<QString, QByteArray> files = FilesBelow(folder);
        ASSERT_EQ(files.size(), SmallPages::kStampsPerPage);
        int i = 0;
        // QMap iterates in key order. Every case names its stamps small1_1 to small1_4 with only
        // the extension changing, so index i pairs the same stamp across cases.
        for (auto it = files.begin(); it != files.end(); ++it, ++i) {
            EXPECT_EQ(QFileInfo(it.key()).suffix(), c.extension);
            EXPECT_TRUE(it.value().startsWith(c.magic)) << it.key().toStdString();
            const tilvane::core::DecodedPage decoded =
                tilvane::core::DecodePageBytes(it.value(), c.loader);
            ASSERT_EQ(decoded.status, tilvane::core::DecodeStatus::Ok)
                << decoded.reason.toStdString();
            const std::pair<int, int> size{decoded.bitmap.width(), decoded.bitmap.height()};
            // True only during the first case, until its 4 sizes are stored.
            if (sizes.size() < static_cast<size_t>(files.size())) {
                sizes.push_back(size);
            } else {
                EXPECT_EQ(size, sizes[i]) << it.key().toStdString();
            }
            // Only JPEG is checked for density. It must carry the page's 150 DPI, not the 300 of
            // the samples.
            if (c.extension == QLatin1String("jpg")) {
                EXPECT_EQ(JfifDensity(it.value()),
                          (std::array<int, 3>{1, SmallPages::kDpi, SmallPages::kDpi}));
            }
        }
    }
    // The settings' quality is the one used when the option is not given.
    EXPECT_EQ(FilesBelow(out(QStringLiteral("jpg30"))), FilesBelow(out(QStringLiteral("q30"))));
    // The two quality-30 folders must be identical while quality 80 differs, which shows that
    // quality changes the bytes and that the settings' 30 really applied.
    EXPECT_NE(FilesBelow(out(QStringLiteral("jpg30"))), FilesBelow(out(QStringLiteral("q80"))));
}

// With --detect-only the page is examined but nothing is written, not even into the folder given
// with --output.
TEST_F(SplitCliTest, DetectOnlyWritesNothing) {
    const QString folder = out();
    const Outcome r = run({QStringLiteral("--detect-only"), QStringLiteral("--json"),
                           QStringLiteral("--output"), folder, SmallPages::get().path(1)});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // All of work_ is checked, not only the output folder, so no file may appear next to it
    // either. The created empty "out" folder does not count, since only files are listed.
    EXPECT_TRUE(FilesBelow(work_.path()).isEmpty());
    const std::vector<QJsonObject> json = JsonPages(r.out);
    ASSERT_EQ(json.size(), 1u);
    // The page's own DPI is reported in the JSON.
    EXPECT_EQ(json[0][QStringLiteral("dpi")].toInt(), SmallPages::kDpi);
    EXPECT_EQ(json[0][QStringLiteral("splits")].toArray().size(), SmallPages::kStampsPerPage);
}

TEST_F(SplitCliTest, ManifestListsTheWrittenStampsOnlyWhenAskedFor) {
    const QString plain = out();
    Outcome r = run({QStringLiteral("--output"), plain, SmallPages::get().path(0)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Without --manifest no stamps.csv is written.
    EXPECT_FALSE(QFile::exists(plain + QStringLiteral("/stamps.csv")));

    const QString listed = out(QStringLiteral("listed"));
    // Two runs into the same folder: the second adds its rows to the same stamps.csv.
    for (int page : {0, 1}) {
        r = run({QStringLiteral("--manifest"), QStringLiteral("--output"), listed,
                 SmallPages::get().path(page)});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    QFile csv(listed + QStringLiteral("/stamps.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = csv.readAll().split('\n');
    // The header once, a row per stamp of both pages, each naming a file that is there.
    ASSERT_EQ(rows.size(), 2 + 2 * SmallPages::kStampsPerPage);
    // With 4 stamps per page the split gives 1 header row, 8 stamp rows and the empty piece after
    // the final line break, so 10. A second header would make 11.
    EXPECT_TRUE(rows[0].startsWith("file,page,page number,"));
    for (int i = 1; i <= 2 * SmallPages::kStampsPerPage; ++i) {
        const QList<QByteArray> fields = rows[i].split(',');
        // Splitting on plain commas works only because these stamp names contain no comma. Each
        // row has 13 columns, the 11th being the DPI and the 13th the time stamp.
        ASSERT_EQ(fields.size(), 13) << rows[i].toStdString();
        EXPECT_TRUE(QFile::exists(listed + QLatin1Char('/') + QString::fromUtf8(fields[0])));
        // The rows end in "\r\n", which is why the last field compared below still carries the
        // "\r" after splitting on '\n'.
        EXPECT_EQ(fields[10].toInt(), SmallPages::kDpi);
        EXPECT_EQ(fields[12], "2023-11-14T22:13:20Z\r"); // SOURCE_DATE_EPOCH
    }
    EXPECT_TRUE(rows.last().isEmpty());
}

TEST_F(SplitCliTest, TheDetectorOptionChoosesTheDetectorAndKeepsTheJsonShape) {
    // The user's setting does not choose the detector of the command line.
    writeSettings("[Options]\nEnhancedDetection=1\n");
    // The settings ask for the enhanced detector, yet the default run must equal the explicit
    // standard one.
    const QString page = SmallPages::get().path(1);
    // Returns an empty array unless exactly one page object came back, so the size assertions
    // below catch a failed run.
    auto splits = [&](const QStringList& extra) {
        const Outcome r = run(QStringList{QStringLiteral("--detect-only"), QStringLiteral("--json")} + extra +
                              QStringList{page});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const std::vector<QJsonObject> json = JsonPages(r.out);
        return json.size() == 1 ? json[0][QStringLiteral("splits")].toArray() : QJsonArray();
    };
    const QJsonArray byDefault = splits({});
    const QJsonArray standard = splits({QStringLiteral("--detector=standard")});
    const QJsonArray enhanced = splits({QStringLiteral("--detector"), QStringLiteral("enhanced")});
    EXPECT_EQ(byDefault, standard);
    ASSERT_EQ(standard.size(), SmallPages::kStampsPerPage);
    ASSERT_EQ(enhanced.size(), SmallPages::kStampsPerPage);
    for (int i = 0; i < enhanced.size(); ++i) {
        const QJsonObject e = enhanced[i].toObject(), s = standard[i].toObject();
        // Both detectors print the same keys and names, so JSON consumers need no change. The
        // enhanced boxes must be strictly smaller in both width and height.
        EXPECT_EQ(e.keys(), s.keys());
        EXPECT_EQ(e[QStringLiteral("name")], s[QStringLiteral("name")]);
        EXPECT_EQ(e[QStringLiteral("corners")].toArray().size(), 4);
        // Tight around the stamp instead of grown by a share of the page.
        EXPECT_LT(e[QStringLiteral("width")].toDouble(), s[QStringLiteral("width")].toDouble());
        EXPECT_LT(e[QStringLiteral("height")].toDouble(), s[QStringLiteral("height")].toDouble());
    }
}

TEST_F(SplitCliTest, FrameAtFramesTheStampAroundEachPointAndNamesThePointsWithNone) {
    // The enhanced detector's stamps on the third page are the reference that --frame-at must
    // reproduce.
    const QString page = SmallPages::get().path(2);
    const Outcome detected = run({QStringLiteral("--detect-only"), QStringLiteral("--json"),
                                  QStringLiteral("--detector=enhanced"), page});
    ASSERT_EQ(detected.exitCode, 0) << detected.err.toStdString();
    const std::vector<QJsonObject> whole = JsonPages(detected.out);
    ASSERT_EQ(whole.size(), 1u);
    const QJsonArray stamps = whole[0][QStringLiteral("splits")].toArray();
    ASSERT_EQ(stamps.size(), SmallPages::kStampsPerPage);

    // A point inside each stamp, off its centre, and one on the empty paper at the top.
    QStringList args{QStringLiteral("--output"), out()};
    // One point per detected stamp, moved 17 right and 11 up from its centre and rounded to whole
    // pixels. The JSON echoes them as numbers, so they must print as integers.
    std::vector<std::pair<double, double>> points;
    for (const QJsonValue& v : stamps) {
        const QJsonArray centre = v[QStringLiteral("center")].toArray();
        points.emplace_back(std::round(centre[0].toDouble() + 17), std::round(centre[1].toDouble() - 11));
    }
    // Near the top edge of the 1240-pixel-wide page, where the test expects bare paper, so nothing
    // is framed there.
    points.emplace_back(620, 40);
    // Each point becomes its own "--frame-at X,Y" option, in the same order as the stamps.
    for (const auto& [x, y] : points)
        args << QStringLiteral("--frame-at") << QStringLiteral("%1,%2").arg(x).arg(y);
    // Neither --json nor --detect-only is given, yet the run must print JSON and write nothing
    // into the output folder.
    const Outcome r = run(args + QStringList{page});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(FilesBelow(work_.path() + QStringLiteral("/out")).isEmpty());
    const std::vector<QJsonObject> json = JsonPages(r.out);
    ASSERT_EQ(json.size(), 1u);
    const QJsonArray framed = json[0][QStringLiteral("splits")].toArray();
    ASSERT_EQ(framed.size(), stamps.size());
    // The i-th framed split answers the i-th point, and its "at" echoes that point.
    for (int i = 0; i < framed.size(); ++i) {
        const QJsonObject f = framed[i].toObject(), e = stamps[i].toObject();
        EXPECT_EQ(f[QStringLiteral("at")].toArray(),
                  (QJsonArray{points[static_cast<std::size_t>(i)].first,
                              points[static_cast<std::size_t>(i)].second}));
        // Angles are compared on a circle. For example, 359.8° against 0.1° gives 359.7, and
        // min(359.7, 0.3) = 0.3, which is within 0.5.
        double turn = std::fabs(f[QStringLiteral("angle")].toDouble() - e[QStringLiteral("angle")].toDouble());
        turn = std::min(turn, 360 - turn);
        EXPECT_LE(turn, 0.5) << i;
        const QJsonArray fc = f[QStringLiteral("corners")].toArray(), ec = e[QStringLiteral("corners")].toArray();
        ASSERT_EQ(fc.size(), 4);
        // Each corner of each framed stamp must lie within 2 pixels of the detected one, on both
        // axes.
        for (int c = 0; c < 4; ++c)
            for (int axis = 0; axis < 2; ++axis)
                EXPECT_NEAR(fc[c].toArray()[axis].toDouble(), ec[c].toArray()[axis].toDouble(), 2.0)
                    << "stamp " << i << ", corner " << c;
    }
    // Only the point on bare paper is listed as not found, as an [x, y] pair.
    EXPECT_EQ(json[0][QStringLiteral("notFound")].toArray(),
              (QJsonArray{QJsonArray{620, 40}}));

    // One number, non-numbers, a negative coordinate and three numbers are each a usage error:
    // exit code 2 and the hint in the message.
    for (const QString& bad : {QStringLiteral("12"), QStringLiteral("a,b"), QStringLiteral("-1,5"),
                               QStringLiteral("1,2,3")}) {
        const Outcome wrong = run({QStringLiteral("--frame-at"), bad, page});
        EXPECT_EQ(wrong.exitCode, 2) << bad.toStdString();
        EXPECT_TRUE(wrong.err.contains("--frame-at needs X,Y")) << wrong.err.toStdString();
    }
}

TEST_F(SplitCliTest, ABrokenPageIsNamedAndTheOtherPagesAreStillWritten) {
    const QByteArray good = ReadFile(SmallPages::get().path(2));
    const QString truncated = work_.path() + QStringLiteral("/truncated.jpg");
    const QString garbage = work_.path() + QStringLiteral("/garbage.png");
    const QString missing = work_.path() + QStringLiteral("/missing.jpg");
    // The first third of a valid JPEG: its header is intact but its data ends early.
    ASSERT_TRUE(WriteFile(truncated, good.left(good.size() / 3)));
    ASSERT_TRUE(WriteFile(garbage, "not an image at all"));
    const QString folder = out();
    const Outcome r = run({QStringLiteral("--json"), QStringLiteral("--format=png"),
                           QStringLiteral("--output"), folder, truncated, SmallPages::get().path(0),
                           garbage, missing, SmallPages::get().path(1)});
    // Exit code 1 because some pages failed, yet the two good pages still give all 4 stamps each.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(FilesBelow(folder).size(), 2 * SmallPages::kStampsPerPage);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/small1_1.png")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/small2_1.png")));
    const QString err = QString::fromLocal8Bit(r.err);
    // Each broken page is named on standard error, followed by ": " and its reason.
    for (const QString& bad : {truncated, garbage, missing})
        EXPECT_TRUE(err.contains(bad + QStringLiteral(": "))) << err.toStdString();
    // The JSON keeps one object per page in the order given; the broken ones say so.
    const std::vector<QJsonObject> json = JsonPages(r.out);
    ASSERT_EQ(json.size(), 5u);
    // Follows the argument order: truncated, small1, garbage, missing, small2.
    const bool broken[] = {true, false, true, true, false};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(json[i].contains(QStringLiteral("error")), broken[i]) << i;
}

TEST_F(SplitCliTest, AFolderThatCannotTakeTheStampsStopsTheRunBeforeAnyPageIsRead) {
    const QString missing = work_.path() + QStringLiteral("/no/such/folder");
    const QString file = work_.path() + QStringLiteral("/a-file");
    ASSERT_TRUE(WriteFile(file, "x"));
    // A path that does not exist and a path that is a regular file, each with the words its
    // message must contain.
    const struct {
        QString folder;
        const char* says;
    } cases[] = {{missing, "does not exist"}, {file, "is not a folder"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        const Outcome r = run({QStringLiteral("--json"), QStringLiteral("--output"), c.folder,
                               SmallPages::get().path(0)});
        // The run stops before any page is read, so standard output stays empty and no JSON object
        // is printed.
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.out.isEmpty()) << "no page was examined";
        // The whole message is fixed: the program name, the folder with a trailing slash, then the
        // reason.
        EXPECT_EQ(r.err, QByteArray("tilvane-split: the output folder ") +
                             QFile::encodeName(c.folder + QLatin1Char('/')) + ' ' + c.says + '\n');
    }
    // The program must not create the missing folder.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(SplitCliTest, AReadOnlyOutputFolderStopsTheRunBeforeAnyPageIsRead) {
    // Permissions do not bind root; as root the program runs as the unprivileged user 65534,
    // from a copy that user can reach.
    const bool root = ::geteuid() == 0;
    // A world-searchable folder, 0755, so the unprivileged user can reach both the copied program
    // and the locked folder.
    QTemporaryDir reachable;
    ASSERT_TRUE(reachable.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(reachable.path()).constData(), 0755), 0);
    const QString program = reachable.filePath(QStringLiteral("tilvane-split"));
    // The program is copied because its build location need not be reachable by that user.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TILVANE_SPLIT_PROGRAM), program));
    const QString folder = reachable.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // 0555: the folder can be listed and entered but not written, not even by its owner.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    const Outcome r = start(
        program,
        {QStringLiteral("--json"), QStringLiteral("--output"), folder, SmallPages::get().path(0)},
        [root] {
            // Runs between fork and exec. Groups and group id are dropped before the user id,
            // because once the user id is unprivileged the other two could no longer be changed.
            // Exit code 77 tells the test that the drop failed.
            if (root &&
                (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(77);
        });
    if (r.exitCode == 77)
        GTEST_SKIP() << "cannot run as an unprivileged user here";
    // The folder's writability is checked up front, so the page is never read and the message
    // carries the system's reason.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty()) << "no page was examined";
    EXPECT_EQ(r.err, QByteArray("tilvane-split: cannot write into the output folder ") +
                         QFile::encodeName(folder) + "/: Permission denied\n");
    // Not even a temporary file may be left in the locked folder.
    EXPECT_TRUE(QDir(folder).isEmpty());
}

TEST_F(SplitCliTest, LinksInTheOutputFolderAreTakenNamesAndAreNeverWrittenThrough) {
    const QString folder = out(), outside = out(QStringLiteral("outside"));
    const QString victim = outside + QStringLiteral("/victim.jpg");
    const QString escaped = outside + QStringLiteral("/escaped.jpg");
    // Named like the page's first stamp, this link points at a file that does not exist; following
    // it would create `escaped` outside the output folder.
    const QString dangling = folder + QStringLiteral("/small1_1.jpg");
    // Named like the second stamp, this link points at an existing file outside, whose content
    // must survive.
    const QString live = folder + QStringLiteral("/small1_2.jpg");
    ASSERT_TRUE(WriteFile(victim, "keep me"));
    ASSERT_TRUE(QFile::link(escaped, dangling));
    ASSERT_TRUE(QFile::link(victim, live));

    // Without --overwrite both names are taken: nothing appears outside, nothing is replaced.
    const Outcome kept = run({QStringLiteral("--output"), folder, SmallPages::get().path(0)});
    // Both links count as taken names even though one of them points nowhere. Each is reported
    // with "(taken)" and remains a link.
    EXPECT_EQ(kept.exitCode, 1);
    for (const QString& link : {dangling, live}) {
        EXPECT_TRUE(kept.err.contains(QFile::encodeName(link) + ": file exists (taken)"))
            << kept.err.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
    // Neither the dangling target appeared nor the live target changed.
    EXPECT_FALSE(QFileInfo::exists(escaped));
    EXPECT_EQ(ReadFile(victim), QByteArray("keep me"));

    // With it the links themselves are replaced by the stamps, and their targets left alone.
    const Outcome replaced = run({QStringLiteral("--overwrite"), QStringLiteral("--output"), folder,
                                  SmallPages::get().path(0)});
    // With --overwrite each link is replaced by a regular JPEG file, starting with the FF D8 start
    // marker, while the targets stay as they were.
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err.toStdString();
    for (const QString& link : {dangling, live}) {
        EXPECT_FALSE(QFileInfo(link).isSymLink());
        EXPECT_TRUE(ReadFile(link).startsWith("\xFF\xD8"));
    }
    EXPECT_FALSE(QFileInfo::exists(escaped));
    EXPECT_EQ(ReadFile(victim), QByteArray("keep me"));
}

TEST_F(SplitCliTest, PageAndFolderNamesThatAreNotUtf8ReachTheirFiles) {
    // Names with a Latin-1 byte, legal on Linux and common on old disks: "albém/päge.jpg"
    // into "stämps".
    const QByteArray work = QFile::encodeName(work_.path());
    // Made with raw system calls, so the bytes of the name stay exactly as written.
    ASSERT_EQ(::mkdir((work + "/alb\xE9m").constData(), 0755), 0);
    ASSERT_EQ(::mkdir((work + "/st\xE4mps").constData(), 0755), 0);
    const QByteArray page = work + "/alb\xE9m/p\xE4ge.jpg";
    const QByteArray bytes = ReadFile(SmallPages::get().path(0));
    // O_EXCL: the page must be a new file of that exact byte name.
    const int fd = ::open(page.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())), bytes.size());
    ::close(fd);
    // The octal escapes in printf give the same bytes as the names made above. The shell passes
    // them unchanged, which QProcess, encoding a QString, would not.
    const Outcome r =
        runShell(QStringLiteral("exec \"$TILVANE_SPLIT\" --output \"$(printf 'st\\344mps')\" "
                                "\"$(printf 'alb\\351m/p\\344ge.jpg')\""));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (int i = 1; i <= SmallPages::kStampsPerPage; ++i) {
        // The stamps keep the page's non-UTF-8 base name byte for byte and land in the non-UTF-8
        // folder.
        const QByteArray stamp = work + "/st\xE4mps/p\xE4ge_" + QByteArray::number(i) + ".jpg";
        EXPECT_EQ(::access(stamp.constData(), R_OK), 0) << stamp.toStdString();
        ::unlink(stamp.constData());
    }
    // Qt cannot name these for the temporary folder's own clean-up.
    ::unlink(page.constData());
    ::rmdir((work + "/alb\xE9m").constData());
    ::rmdir((work + "/st\xE4mps").constData());
}

TEST_F(SplitCliTest, TheLongestStampNameAFolderTakesIsWritten) {
    // 247 + "_1.jpg": 253 bytes, within the 255 a name may have.
    const QString page =
        work_.path() + QLatin1Char('/') + QString(247, QLatin1Char('a')) + QStringLiteral(".jpg");
    // A copy of the first small page under a 251-byte name (247 a's plus ".jpg").
    ASSERT_TRUE(QFile::copy(SmallPages::get().path(0), page));
    const QString folder = out();
    const Outcome r = run({QStringLiteral("--output"), folder, page});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + QString(247, QLatin1Char('a')) +
                                  QStringLiteral("_1.jpg")));
    // Exactly 4 files: no name was shortened into a second file and no temporary file was left.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(),
              SmallPages::kStampsPerPage);
}

// A named pipe and a character device are refused by type. Reading either would never end: the
// pipe would block and /dev/zero never runs out.
TEST_F(SplitCliTest, PipesAndDevicesAsPagesAreRefusedAtOnce) {
    const QString pipe = work_.path() + QStringLiteral("/pipe.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = out();
    const Outcome r = run({QStringLiteral("--output"), folder, pipe, QStringLiteral("/dev/zero"),
                           SmallPages::get().path(0)});
    // Exit code 1 for the two refusals, while the regular page after them is still split in full.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QFile::encodeName(pipe) + ": not a regular file (a named pipe)"))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("/dev/zero: not a regular file (a device)")) << r.err.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), SmallPages::kStampsPerPage);
}

TEST_F(SplitCliTest, TheFileSizeLimitFailsTheWritesWithTheirReasonAndLeavesNothing) {
    // 2 blocks of 512 bytes: every stamp is larger. The process once died of SIGXFSZ (153).
    const QString folder = out();
    // "ulimit -f 2" limits every file the program writes to 1024 bytes. --jobs 1 keeps the writes
    // one after another.
    const Outcome r = runShell(QStringLiteral("ulimit -f 2; exec \"$TILVANE_SPLIT\" --format png "
                                              "--jobs 1 --output '%1' '%2'")
                                   .arg(folder, SmallPages::get().path(0)));
    EXPECT_EQ(r.exitCode, 1);
    // Each of the 4 stamps fails on its own with the system's "File too large".
    EXPECT_EQ(r.err.count("File too large"), SmallPages::kStampsPerPage) << r.err.toStdString();
    // Each failure is one line naming the stamp's file and the system's reason.
    EXPECT_TRUE(r.err.contains("\nCould not save the stamp " + QFile::encodeName(folder) +
                               "/small1_2.png (File too large)!\n"))
        << r.err.toStdString();
    // No stamp, partial file or temporary file is left: every failed write was removed.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
}

TEST_F(SplitCliTest, EngineMessagesSayInPlainWordsWhatHappened) {
    // Pages far longer than wide: the map builder cannot lay its grid over them.
    const QString thinGif = work_.path() + QStringLiteral("/thin.gif");
    // A 35-byte GIF built by hand, for the first of two page shapes the comment above describes.
    QByteArray gif("GIF89a\x01\x00\x88\x13\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF"
                   "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
                   35);
    ASSERT_TRUE(WriteFile(thinGif, gif));
    const QString thinPng = work_.path() + QStringLiteral("/strip.png");
    QByteArray png;
    QString reason;
    // A 65535 × 1 grey strip encoded at 300 DPI.
    ASSERT_TRUE(tilvane::output::EncodePng(tilvane::detect::Bitmap24(65535, 1, {200, 200, 200}),
                                           300, &png, &reason))
        << reason.toStdString();
    ASSERT_TRUE(WriteFile(thinPng, png));
    for (const QString& page : {thinGif, thinPng}) {
        SCOPED_TRACE(page.toStdString());
        const Outcome r = run({QStringLiteral("--json"), QStringLiteral("--output"), out(), page});
        // Standard error holds exactly one line: the page path, a colon and kThinPageText.
        EXPECT_EQ(r.err, QFile::encodeName(page) + ": " + tilvane::detect::kThinPageText + "\n");
        const std::vector<QJsonObject> json = JsonPages(r.out);
        ASSERT_EQ(json.size(), 1u);
        // The page still gets its JSON object, with an empty list of splits.
        EXPECT_EQ(json[0][QStringLiteral("splits")].toArray().size(), 0);
    }
}

/// The hidden temporary files of stamp writes below `folder`.
QStringList TemporaryFilesIn(const QString& folder) {
    // Only names starting ".tlv", the prefix of the program's temporary files, and whatever kind
    // of file they are.
    return QDir(folder).entryList({QStringLiteral(".tlv*")},
                                  QDir::Files | QDir::Hidden | QDir::System);
}

TEST_F(SplitCliTest, AStoppedRunLeavesNoTemporaryFile) {
    // Many pages of stamps; the signal is sent the moment the first temporary file appears,
    // while that stamp is being written.
    QStringList args{QStringLiteral("--format=tif"), QStringLiteral("--jobs"), QStringLiteral("2"),
                     QStringLiteral("--output")};
    const QString folder = out();
    args << folder;
    // Three copies of the four pages, 12 pages in all, so the run is still busy when the signal
    // comes.
    for (int copy = 0; copy < 3; ++copy)
        for (int i = 0; i < SmallPages::kCount; ++i) {
            const QString page = work_.path() + QStringLiteral("/page%1_%2.jpg").arg(copy).arg(i);
            ASSERT_TRUE(QFile::copy(SmallPages::get().path(i), page));
            args << page;
        }
    // The same check runs for SIGTERM and then SIGINT, in the same folder.
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        // The folder is emptied first so each round writes from scratch, and the watch sees the
        // creation of the first temporary file.
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(folder + QLatin1Char('/') + name);
        // The watch is set up before the program starts, so the first creation cannot slip by
        // unseen.
        const int watch = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CREATE), 0);

        // Started here rather than through start(), because this test must send a signal while the
        // program runs.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        p.setProcessEnvironment(env);
        // As started from a terminal: a test run in the background may ignore SIGINT.
        p.setChildProcessModifier([] {
            std::signal(SIGINT, SIG_DFL);
            std::signal(SIGTERM, SIG_DFL);
        });
        p.start(QStringLiteral(TILVANE_SPLIT_PROGRAM), args);
        ASSERT_TRUE(p.waitForStarted(kWaitMs));
        bool sent = false;
        // Aligned so that each event can be read in place through an inotify_event pointer.
        alignas(inotify_event) char events[4096];
        while (!sent) {
            pollfd ready{watch, POLLIN, 0};
            // Gives up after kWaitMs, or on an error; `sent` then stays false and the assertion
            // below fails.
            if (::poll(&ready, 1, kWaitMs) <= 0)
                break;
            const ssize_t n = ::read(watch, events, sizeof events);
            // One read may hold several events. Each takes the header plus `len` bytes of name, so
            // `at` moves by both.
            for (ssize_t at = 0; at < n && !sent;) {
                const auto* e = reinterpret_cast<const inotify_event*>(events + at);
                // `len` is 0 for events without a name; only named entries can be the program's
                // temporary files.
                if (e->len > 0 && QByteArray(e->name).startsWith(".tlv")) {
                    ::kill(static_cast<pid_t>(p.processId()), sig);
                    sent = true;
                }
                // Moves past the whole event, name padding included, to the start of the next
                // header.
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        ::close(watch);
        // Fails when no temporary file appeared in time, for instance because the run wrote
        // nothing.
        ASSERT_TRUE(sent) << "no stamp was written";
        ASSERT_TRUE(p.waitForFinished(kWaitMs));
        // Ended by the signal, as a stopped program is, and without a trace of the stamp
        // that was being written.
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        // The test expects QProcess to report the signal's number for a process killed by it. So
        // the program must remove its temporary file and still die of the signal, not exit
        // normally.
        EXPECT_EQ(p.exitCode(), sig);
        EXPECT_EQ(TemporaryFilesIn(folder), QStringList());
    }
}

TEST_F(SplitCliTest, TemporaryFilesOfAnEarlierRunAreRemovedOnceADayOld) {
    const QString folder = out();
    const QString elsewhere = out(QStringLiteral("elsewhere"));
    // Two days back, safely past the one-day limit whatever the clock does during the test.
    const std::time_t twoDaysAgo = std::time(nullptr) - 2 * 24 * 60 * 60;
    // Sets both access and modification time to `changed`.
    auto make = [](const QString& path, std::time_t changed) {
        ASSERT_TRUE(WriteFile(path, "partial stamp"));
        const timespec times[2] = {{changed, 0}, {changed, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    };
    // The cases pin the rule: only a ".tlv" name of the exact length and characters of the first
    // entry, older than a day and inside the output folder, is removed. An hour-old file, a
    // shorter or longer name, a dash, another hidden file and the same name in another folder all
    // stay.
    const struct {
        QString path;
        std::time_t changed;
        bool kept;
    } files[] = {
        {folder + QStringLiteral("/.tlvAb3dEf7h"), twoDaysAgo, false},
        {folder + QStringLiteral("/.tlvZZ00zz11"), std::time(nullptr) - 60 * 60, true}, // fresh
        {folder + QStringLiteral("/.tlvShort1"), twoDaysAgo, true},      // not our name
        {folder + QStringLiteral("/.tlvAb3dEf7h9"), twoDaysAgo, true},   // not our name
        {folder + QStringLiteral("/.tlvAb3d-f7h"), twoDaysAgo, true},    // not our name
        {folder + QStringLiteral("/.hiddenfile1"), twoDaysAgo, true},    // someone else's
        {elsewhere + QStringLiteral("/.tlvAb3dEf7h"), twoDaysAgo, true}, // not written to
    };
    // Each file is written and then aged. The symbolic link made after it must stay as well.
    for (const auto& f : files)
        make(f.path, f.changed);
    // A link of our name is not ours either.
    ASSERT_EQ(::symlink("/nonexistent", QFile::encodeName(folder + "/.tlvLink0000").constData()), 0);

    const Outcome r = run({QStringLiteral("--output"), folder, SmallPages::get().path(0)});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const auto& f : files)
        EXPECT_EQ(QFileInfo::exists(f.path), f.kept) << f.path.toStdString();
    // The link keeps its ".tlv" name yet is not removed, so only regular files are cleaned away.
    EXPECT_TRUE(QFileInfo(folder + "/.tlvLink0000").isSymLink());
    // Cleaning does not stop the run from writing its stamps.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/small1_1.jpg")));
}

#if !defined(__SANITIZE_ADDRESS__)
// Memory limits and AddressSanitizer's shadow memory do not mix; these run in the plain build.

/// A 35-byte GIF whose screen claims `side` x `side` pixels around a frame of one.
QByteArray BombGif(int side) {
    // The logical screen size is written little-endian, width then height, so `side` must fit in
    // 16 bits. The 25 bytes after it are the same in every bomb.
    QByteArray gif("GIF89a", 6);
    gif += static_cast<char>(side & 0xFF);
    gif += static_cast<char>(side >> 8);
    gif += static_cast<char>(side & 0xFF);
    gif += static_cast<char>(side >> 8);
    gif += QByteArray("\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF\x2C\x00\x00\x00\x00\x01\x00\x01\x00"
                      "\x00\x02\x02\x44\x01\x00\x3B",
                      25);
    return gif;
}

TEST_F(SplitCliTest, ParallelBombPagesWaitForTheMemoryBudget) {
    // Four pages of 64 megapixels (192 MB each) with four jobs under a 500 MB data limit: all
    // at once they cannot fit; admitted one at a time by a budget of 600 MiB they all do.
    const QString bomb = work_.path() + QStringLiteral("/bomb.gif");
    // 8000 × 8000 is 64 megapixels, 192 MB at 3 bytes per pixel. The file itself stays at 35
    // bytes.
    ASSERT_TRUE(WriteFile(bomb, BombGif(8000)));
    ASSERT_EQ(BombGif(8000).size(), 35);
    // "ulimit -d 500000" limits the data segment to 500000 KB. Four pages at 192 MB, 768 MB in
    // all, cannot fit at once. The budget of --memory 600 lets only one in at a time, so the jobs
    // queue instead of failing.
    const Outcome r = runShell(QStringLiteral("ulimit -d 500000; exec \"$TILVANE_SPLIT\" "
                                              "--detect-only --json --jobs 4 --memory 600 "
                                              "'%1' '%1' '%1' '%1'")
                                   .arg(bomb));
    // The run must succeed with no message: waiting for the budget is not an error.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const std::vector<QJsonObject> json = JsonPages(r.out);
    ASSERT_EQ(json.size(), 4u);
    for (const QJsonObject& page : json)
        EXPECT_EQ(page[QStringLiteral("width")].toInt(), 8000);
}

TEST_F(SplitCliTest, HugeFilesAreReadNoFurtherThanTheirImage) {
    // Sparse files of 1.9 GiB under a 1 GiB address-space limit: one that is no JPEG is
    // refused after its first bytes (it was once read whole), and a small BMP at the start of
    // one is read as far as its rows go.
    const qint64 size = (qint64{19} << 30) / 10;
    // (19 << 30) / 10 bytes is about 1.9 GiB, more than the 1 GiB of address space the run gets
    // below.
    const QString zeros = work_.path() + QStringLiteral("/zeros.jpg");
    const QString bmp = work_.path() + QStringLiteral("/tail.bmp");
    // Starts empty; the resize below makes the rest holes that read as zeros.
    ASSERT_TRUE(WriteFile(zeros, QByteArray()));
    QByteArray header("BM", 2);
    header += QByteArray("\x00\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00"
                         "\x28\x00\x00\x00\x0C\x00\x00\x00\x09\x00\x00\x00\x01\x00\x18\x00",
                         28);
    // A small BMP header followed by its first bytes of pixel rows. The rest of the 1.9 GiB after
    // it is holes.
    header += QByteArray(24, '\0');
    ASSERT_TRUE(WriteFile(bmp, header));
    for (const QString& path : {zeros, bmp}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Skips the test where resize fails.
        if (!f.resize(size))
            GTEST_SKIP() << "no sparse files here";
    }
    // "ulimit -v 1048576" allows 1 GiB of address space, so reading either file whole would fail.
    const Outcome r = runShell(QStringLiteral("ulimit -v 1048576; exec \"$TILVANE_SPLIT\" "
                                              "--detect-only --json --jobs 1 '%1' '%2'")
                                   .arg(zeros, bmp));
    EXPECT_EQ(r.exitCode, 1);
    // The all-zeros file is refused with the exact "not a JPEG, PNG, TIFF, GIF or BMP file"
    // message.
    EXPECT_EQ(r.err, QFile::encodeName(zeros) + ": Error during load, cannot open file! (not a "
                                                 "JPEG, PNG, TIFF, GIF or BMP file)\n");
    const std::vector<QJsonObject> json = JsonPages(r.out);
    ASSERT_EQ(json.size(), 2u);
    // The BMP's second JSON object reports its 12 × 9 pixels, so only its header and rows were
    // read.
    EXPECT_EQ(json[1][QStringLiteral("width")].toInt(), 12);
    EXPECT_EQ(json[1][QStringLiteral("height")].toInt(), 9);
}
#endif
TEST_F(SplitCliTest, WrongUsageExitsWithTwoAndHelpWithZero) {
    const QString page = SmallPages::get().path(0);
    // No arguments, no page, an unknown long option, an unknown short option, an unsupported
    // format, qualities out of range, a zero or non-numeric job count, an option missing its value
    // at the end, a value given to a flag, and an unknown detector.
    const QStringList wrong[] = {
        {},
        {QStringLiteral("--output"), out()},
        {QStringLiteral("--frobnicate"), page},
        {QStringLiteral("-x"), page},
        {QStringLiteral("--format"), QStringLiteral("bmp"), page},
        {QStringLiteral("--quality"), QStringLiteral("5"), page},
        {QStringLiteral("--quality=101"), page},
        {QStringLiteral("--jobs"), QStringLiteral("0"), page},
        {QStringLiteral("--jobs=two"), page},
        {page, QStringLiteral("--output")},
        {QStringLiteral("--json=yes"), page},
        {QStringLiteral("--detector"), QStringLiteral("fancy"), page},
        {page, QStringLiteral("--detector")},
    };
    // Each case must end with exit code 2, print nothing on standard output and mention --help on
    // standard error.
    for (const QStringList& args : wrong) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const Outcome r = run(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains("--help")) << r.err.toStdString();
    }
    // None of the wrong calls wrote anything into the work folder.
    EXPECT_TRUE(FilesBelow(work_.path()).isEmpty());

    // --help alone succeeds and prints its usage on standard output, naming each main option.
    const Outcome help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: tilvane-split [options] PAGE..."))
        << help.out.toStdString();
    for (const char* option :
         {"--output", "--format", "--quality", "--detector", "--detect-only", "--json", "--jobs", "--overwrite"})
        EXPECT_TRUE(help.out.contains(option)) << option;
}

TEST_F(SplitCliTest, ParallelPagesGiveTheSameFilesAndJsonOrderAsOneAtATime) {
    QStringList pages;
    for (int i = 0; i < SmallPages::kCount; ++i)
        pages << SmallPages::get().path(i);
    const QString one = out(QStringLiteral("one")), two = out(QStringLiteral("two"));
    // The same four pages, once with one job and once with two.
    const Outcome serial = run(QStringList{QStringLiteral("--json"), QStringLiteral("--jobs"),
                                           QStringLiteral("1"), QStringLiteral("--output"), one} +
                               pages);
    const Outcome parallel = run(QStringList{QStringLiteral("--json"), QStringLiteral("--jobs=2"),
                                             QStringLiteral("--output"), two} +
                                 pages);
    ASSERT_EQ(serial.exitCode, 0) << serial.err.toStdString();
    ASSERT_EQ(parallel.exitCode, 0) << parallel.err.toStdString();
    EXPECT_EQ(FilesBelow(one).size(), SmallPages::kCount * SmallPages::kStampsPerPage);
    // Two jobs give the same files, byte for byte, and the same standard output.
    EXPECT_EQ(FilesBelow(one), FilesBelow(two));
    EXPECT_EQ(serial.out, parallel.out);
    const std::vector<QJsonObject> json = JsonPages(parallel.out);
    ASSERT_EQ(json.size(), static_cast<size_t>(SmallPages::kCount));
    // The JSON objects follow the order the pages were given in, whichever finished first.
    for (int i = 0; i < SmallPages::kCount; ++i)
        EXPECT_EQ(json[i][QStringLiteral("page")].toString(), pages[i]);
}

TEST_F(SplitCliTest, PagesOfTheSameNameKeepTheOrderGivenAndNeverWriteOverEachOther) {
    // page.jpg from two folders gives the same stamp names; the first page given keeps them
    // even when the second, a much smaller page, is detected first.
    const QString a = work_.path() + QStringLiteral("/a"), b = work_.path() + QStringLiteral("/b");
    // Two folders each holding a "page.jpg", so both pages give stamp names page_1.jpg, page_2.jpg
    // and so on.
    ASSERT_TRUE(QDir().mkpath(a) && QDir().mkpath(b));
    ASSERT_TRUE(QFile::copy(SamplePage(1), a + QStringLiteral("/page.jpg")));
    ASSERT_TRUE(QFile::copy(SmallPages::get().path(0), b + QStringLiteral("/page.jpg")));
    const QString both = out(QStringLiteral("both")), alone = out(QStringLiteral("alone"));
    // Even with --overwrite and two jobs, the first page given keeps the shared names.
    const Outcome r =
        run({QStringLiteral("--overwrite"), QStringLiteral("--jobs=2"), QStringLiteral("--output"),
             both, a + QStringLiteral("/page.jpg"), b + QStringLiteral("/page.jpg")});
    // The smaller second page's 4 names all clash with the first page's, so each is refused and
    // the run ends with exit code 1.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.count("another page of this run has a stamp of the same name"),
              SmallPages::kStampsPerPage)
        << r.err.toStdString();
    const Outcome first = run({QStringLiteral("--output"), alone, a + QStringLiteral("/page.jpg")});
    EXPECT_EQ(first.exitCode, 0);
    const QMap<QString, QByteArray> files = FilesBelow(both);
    // All 12 stamps of the first page, identical to a run of that page alone: the second page
    // wrote over none of them.
    EXPECT_EQ(files.size(), 12);
    EXPECT_EQ(files, FilesBelow(alone));
}

} // namespace
