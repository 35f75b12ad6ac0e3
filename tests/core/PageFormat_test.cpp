/*
 * Tests how a page path chooses its loader from the upper-cased text after the last dot, and the
 * first progress message shown for each loader.
 */
#include "core/PageFormat.h"

#include <gtest/gtest.h>

using namespace tilvane::core;

TEST(PageFormat, UpperExtension) {
    EXPECT_EQ(UpperExtension(QStringLiteral("C:/Scans/album.2.jpeg")), QStringLiteral("JPEG"));
    // A path with no dot, or with a dot at the end, gives an empty extension.
    EXPECT_EQ(UpperExtension(QStringLiteral("page")), QString());
    EXPECT_EQ(UpperExtension(QStringLiteral("page.")), QString());
    // The last dot counts even when it lies in a folder name, so the extension here is "B/PAGE".
    EXPECT_EQ(UpperExtension(QStringLiteral("/a.b/page")), QStringLiteral("B/PAGE"));
    // An extension longer than 100 characters is cut to 100.
    EXPECT_EQ(UpperExtension(QStringLiteral("x.") + QString(150, QLatin1Char('t'))),
              QString(100, QLatin1Char('T')));
}

TEST(PageFormat, LoaderChoiceByExtension) {
    struct Case {
        const char* path;
        PageLoader loader;
    };
    // An unknown extension, a missing one, or one made unknown by a folder dot or a trailing .bak
    // falls back to the JPG loader.
    const Case cases[] = {
        {"page.jpg", PageLoader::LoadJPG},
        {"page.JPEG", PageLoader::LoadJPG},
        {"page.jpe", PageLoader::LoadJPG},
        {"page", PageLoader::LoadJPG},
        {"page.webp", PageLoader::LoadJPG},
        {"page.tiff", PageLoader::LoadTIF},
        {"page.TIF", PageLoader::LoadTIF},
        {"page.png", PageLoader::LoadPNG},
        {"page.Gif", PageLoader::LoadGIF},
        {"page.bmp", PageLoader::LoadBMPFile},
        {"/home/u/my.scans/v1.2/page.png", PageLoader::LoadPNG},
        {"/home/u/my.scans/page", PageLoader::LoadJPG},
        {"page.png.bak", PageLoader::LoadJPG},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoaderFor(QString::fromUtf8(c.path)), c.loader) << c.path;
}

TEST(PageFormat, FirstProgressTexts) {
    EXPECT_EQ(FirstProgressText(PageLoader::LoadJPG), QStringLiteral("Loading JPG file..."));
    EXPECT_EQ(FirstProgressText(PageLoader::LoadPNG), QStringLiteral("Loading PNG file..."));
    EXPECT_EQ(FirstProgressText(PageLoader::LoadTIF), QStringLiteral("Loading TIF file..."));
    EXPECT_EQ(FirstProgressText(PageLoader::LoadGIF), QStringLiteral("Loading GIF file..."));
    EXPECT_EQ(FirstProgressText(PageLoader::LoadBMPFile), QStringLiteral("Loading BMP file..."));
}
