/*
 * Checks the page-file helpers: which names count as pages, how a folder's page files are listed
 * and sorted, how paths expand into page references and how a reference is labelled. Each folder
 * test builds its files in a temporary folder and compares the helper's result with a list written
 * out in full.
 */
#include "core/FileName.h"
#include "pages/ExpandPages.h"
#include "pages/PageFiles.h"
#include "pages/PageRef.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace tilvane::pages;

// A failed open marks the test failed and returns from this helper only.
void Touch(const QString& path, const QByteArray& bytes = "x") {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

} // namespace

TEST(PageFiles, PageFileNamesByTheirExtensionInAnyCase) {
    struct Case {
        const char* name;
        bool page;
    };
    // Only the last extension counts (a.jpg.txt), it must match whole (a.jpgx), a name without a
    // dot is no page, and a dot in a folder name does not make the file a page.
    const Case cases[] = {
        {"a.jpg", true},   {"a.JPEG", true},      {"a.jpe", true},          {"a.Bmp", true},
        {"a.png", true},   {"a.gif", true},       {"a.tif", true},          {"a.TIFF", true},
        {"a.pdf", true},   {"/x/y.v2.PDF", true}, {"a.txt", false},         {"a.jpg.txt", false},
        {"jpg", false},    {"a.", false},         {"/x.jpg/readme", false}, {"a.jpgx", false},
        {"a.pdfa", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPageFileName(QString::fromUtf8(c.name)), c.page) << c.name;
}

TEST(PageFiles, AFolderListsItsOwnPageFilesInNaturalOrderWithFullPaths) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path();
    // Besides five pages of mixed case and type, a text file, a hidden page and a backup name;
    // none of the last three may be listed.
    for (const char* name : {"page10.jpg", "page2.JPG", "Page1.png", "page3.pdf", "page4.tiff",
                             "notes.txt", ".hidden.jpg", "page11.jpg.bak"})
        Touch(d + QLatin1Char('/') + QLatin1String(name));
    ASSERT_TRUE(QDir(d).mkdir(QStringLiteral("sub.jpg"))); // a folder, not a page
    Touch(d + QStringLiteral("/sub.jpg/inside.jpg"));      // not looked into
    ASSERT_TRUE(QFile::link(d + QStringLiteral("/page10.jpg"), d + QStringLiteral("/link5.jpg")));
    // A link to a missing target, which must not be listed, while link5.jpg, pointing at a real
    // page, is.
    ASSERT_TRUE(QFile::link(d + QStringLiteral("/nowhere"), d + QStringLiteral("/dangling.jpg")));
    // A name that is not UTF-8 keeps its bytes.
    const QByteArray latin1 = QFile::encodeName(d) + "/p\xe9ge6.jpg";
    {
        // Created with raw bytes through the C library, so no text encoding alters the name.
        FILE* f = std::fopen(latin1.constData(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }

    const QStringList files = PageFilesInFolder(d);
    QStringList names;
    for (const QString& f : files)
        names << f.mid(d.size() + 1);
    const QString nonUtf8 = tilvane::core::DecodeFileName("p\xe9ge6.jpg");
    // Numbers compare as numbers (page2 before page10) and case is ignored (Page1 before page2);
    // the name made from raw bytes comes last.
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("link5.jpg"), QStringLiteral("Page1.png"),
                           QStringLiteral("page2.JPG"), QStringLiteral("page3.pdf"),
                           QStringLiteral("page4.tiff"), QStringLiteral("page10.jpg"), nonUtf8}));
    EXPECT_TRUE(files.front().startsWith(d + QLatin1Char('/')));
    // Encoding the listed path gives back exactly the bytes the file was created with.
    EXPECT_EQ(tilvane::core::EncodeFileName(files.back()), latin1);
    // A trailing slash changes nothing; a missing folder has no pages.
    EXPECT_EQ(PageFilesInFolder(d + QLatin1Char('/')), files);
    EXPECT_TRUE(PageFilesInFolder(d + QStringLiteral("/missing")).isEmpty());
}

TEST(PageFiles, ExpandingKeepsThePathsOrderAndNeverFails) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path();
    ASSERT_TRUE(QDir(d).mkdir(QStringLiteral("folder")));
    Touch(d + QStringLiteral("/folder/b10.jpg"));
    Touch(d + QStringLiteral("/folder/b9.jpg"));
    Touch(d + QStringLiteral("/broken.pdf"), "%PDF-1.4 and then nothing of use");
    Touch(d + QStringLiteral("/broken.tif"), "II*\0garbage");
    Touch(d + QStringLiteral("/single.jpg"));
    const QString missing = d + QStringLiteral("/missing.tif");
    const QString missingPdf = d + QStringLiteral("/missing.pdf");
    ASSERT_TRUE(QDir(d).mkdir(QStringLiteral("empty")));

    // Folders give their pages in natural order and an empty folder gives nothing; every other
    // path, missing or unreadable, gives one reference of page 0 of 1.
    const std::vector<PageRef> refs =
        ExpandPagePaths({d + QStringLiteral("/single.jpg"), missing, d + QStringLiteral("/folder"),
                         d + QStringLiteral("/empty"), d + QStringLiteral("/broken.pdf"),
                         missingPdf, d + QStringLiteral("/broken.tif")});
    const std::vector<PageRef> expected = {
        {d + QStringLiteral("/single.jpg"), 0, 1},    {missing, 0, 1},
        {d + QStringLiteral("/folder/b9.jpg"), 0, 1}, {d + QStringLiteral("/folder/b10.jpg"), 0, 1},
        {d + QStringLiteral("/broken.pdf"), 0, 1},    {missingPdf, 0, 1},
        {d + QStringLiteral("/broken.tif"), 0, 1},
    };
    // Asserted, so the loop never indexes past either vector.
    ASSERT_EQ(refs.size(), expected.size());
    for (std::size_t i = 0; i < refs.size(); ++i)
        EXPECT_TRUE(refs[i] == expected[i]) << i << ": " << refs[i].path.toStdString() << " "
                                            << refs[i].index << "/" << refs[i].count;
}

TEST(PageFiles, LabelsNameTheFileAndForFilesOfSeveralPagesThePage) {
    // The index counts from 0 and the label from 1 (index 2 of 12 reads "page 3"); a count of 1
    // gives the bare file name.
    EXPECT_EQ(PageLabel({QStringLiteral("/scans/stamps1.jpg"), 0, 1}),
              QStringLiteral("stamps1.jpg"));
    EXPECT_EQ(PageLabel({QStringLiteral("/scans/album.pdf"), 2, 12}),
              QStringLiteral("page 3 of album.pdf"));
    EXPECT_EQ(PageLabel({QStringLiteral("album.tif"), 0, 2}),
              QStringLiteral("page 1 of album.tif"));
}
