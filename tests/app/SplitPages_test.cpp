// tilvane-split as a real process on a folder and on a PDF: each page of the PDF is a page of
// the run, named and numbered as a page of its file.

#include "output/JpegEncoder.h"
#include "tests/support/MakePdf.h"
#include "tests/support/pagegen/AlbumPageGenerator.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace tilvane;

constexpr int kWaitMs = 120000;
constexpr int kStamps = 3;
constexpr int kDpi = 150;

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

pagegen::AlbumPage SmallPage(std::uint32_t seed) {
    pagegen::AlbumPageOptions o;
    o.width = 900;
    o.height = 700;
    o.dpi = kDpi;
    o.stampCount = kStamps;
    o.seed = seed;
    return pagegen::GenerateAlbumPage(o);
}

struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

class SplitPagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(work_.isValid());
    }
    QString work(const QString& name) const { return work_.filePath(name); }

    Outcome run(const QStringList& args) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(work_.path());
        p.start(QStringLiteral(TILVANE_SPLIT_PROGRAM), args);
        Outcome r;
        if (!p.waitForStarted(kWaitMs) || !p.waitForFinished(kWaitMs)) {
            p.kill();
            p.waitForFinished(kWaitMs);
            ADD_FAILURE() << "tilvane-split did not run to its end";
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    QTemporaryDir home_;
    QTemporaryDir work_;
};

std::vector<QJsonObject> JsonPages(const QByteArray& out) {
    std::vector<QJsonObject> pages;
    for (const QByteArray& line : out.split('\n'))
        if (!line.isEmpty())
            pages.push_back(QJsonDocument::fromJson(line).object());
    return pages;
}

TEST_F(SplitPagesTest, AFolderWithAPdfGivesEveryPageItsStampsAndItsNumberInTheFile) {
    const QString folder = work(QStringLiteral("album"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QByteArray jpeg;
    QString reason;
    ASSERT_TRUE(output::EncodeJpeg(SmallPage(3).bitmap, 90, kDpi, &jpeg, &reason));
    ASSERT_TRUE(WriteFile(folder + QStringLiteral("/loose.jpg"), jpeg));
    ASSERT_TRUE(tilvane::testing::WritePdf(
        folder + QStringLiteral("/bound.pdf"),
        {tilvane::testing::ImagePage(tilvane::testing::ToQImage(SmallPage(4).bitmap), kDpi),
         tilvane::testing::ImagePage(tilvane::testing::ToQImage(SmallPage(5).bitmap), kDpi)}));
    ASSERT_TRUE(WriteFile(folder + QStringLiteral("/notes.txt"), "not a page"));
    const QString out = work(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));

    const Outcome r = run({QStringLiteral("--json"), QStringLiteral("--output"), out, folder});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const std::vector<QJsonObject> json = JsonPages(r.out);
    ASSERT_EQ(json.size(), 3u);
    const QString pdf = folder + QStringLiteral("/bound.pdf");
    // Natural order: bound.pdf before loose.jpg; the PDF's pages drawn at 300 DPI.
    EXPECT_EQ(json[0][QStringLiteral("page")].toString(), pdf);
    EXPECT_EQ(json[0][QStringLiteral("pageInFile")].toInt(), 1);
    EXPECT_EQ(json[0][QStringLiteral("pagesInFile")].toInt(), 2);
    EXPECT_EQ(json[0][QStringLiteral("dpi")].toInt(), 300);
    EXPECT_EQ(json[0][QStringLiteral("width")].toInt(), 1800);
    EXPECT_EQ(json[1][QStringLiteral("page")].toString(), pdf);
    EXPECT_EQ(json[1][QStringLiteral("pageInFile")].toInt(), 2);
    EXPECT_EQ(json[2][QStringLiteral("page")].toString(), folder + QStringLiteral("/loose.jpg"));
    EXPECT_FALSE(json[2].contains(QStringLiteral("pageInFile")));
    EXPECT_EQ(json[2][QStringLiteral("dpi")].toInt(), kDpi);
    for (const QJsonObject& page : json)
        EXPECT_EQ(page[QStringLiteral("splits")].toArray().size(), kStamps);

    QStringList expected;
    for (const char* base : {"bound_p1", "bound_p2", "loose"})
        for (int k = 1; k <= kStamps; ++k)
            expected << QStringLiteral("%1_%2.jpg").arg(QLatin1String(base)).arg(k);
    QStringList written = QDir(out).entryList(QDir::Files, QDir::Name);
    expected.sort();
    EXPECT_EQ(written, expected);
}

TEST_F(SplitPagesTest, APageOfAFileOfSeveralIsNamedByItsNumberInMessages) {
    // A PDF whose second page is too large to draw: the first page is still written.
    const QByteArray pdf = "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                           "2 0 obj<</Type/Pages/Kids[3 0 R 4 0 R]/Count 2>>endobj\n"
                           "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 72 72]>>endobj\n"
                           "4 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 14400 14400]>>endobj\n"
                           "trailer<</Root 1 0 R>>\n%%EOF\n";
    const QString path = work(QStringLiteral("two.pdf"));
    ASSERT_TRUE(WriteFile(path, pdf));
    const QString empty = work(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(empty));
    const Outcome r = run({QStringLiteral("--json"), QStringLiteral("--detect-only"), path, empty});
    EXPECT_EQ(r.exitCode, 1);
    const QString err = QString::fromLocal8Bit(r.err);
    EXPECT_TRUE(err.contains(QStringLiteral("page 2 of ") + path +
                             QStringLiteral(": Error during load, cannot open file! (the image "
                                            "is larger than 150 million pixels at 300 DPI)")))
        << err.toStdString();
    EXPECT_TRUE(err.contains(empty + QStringLiteral(": no page files in the folder")))
        << err.toStdString();
    const std::vector<QJsonObject> json = JsonPages(r.out);
    ASSERT_EQ(json.size(), 2u);
    EXPECT_FALSE(json[0].contains(QStringLiteral("error")));
    EXPECT_EQ(json[0][QStringLiteral("width")].toInt(), 300);
    EXPECT_EQ(json[1][QStringLiteral("error")].toString(), QStringLiteral("cannot read the page"));
    EXPECT_EQ(json[1][QStringLiteral("pageInFile")].toInt(), 2);
    EXPECT_EQ(json[1][QStringLiteral("pagesInFile")].toInt(), 2);
}

} // namespace
