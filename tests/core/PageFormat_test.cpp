#include "core/PageFormat.h"

#include <gtest/gtest.h>

using namespace tilvane::core;

TEST(PageFormat, UpperExtension) {
    EXPECT_EQ(UpperExtension(QStringLiteral("C:/Scans/album.2.jpeg")), QStringLiteral("JPEG"));
    EXPECT_EQ(UpperExtension(QStringLiteral("page")), QString());
    EXPECT_EQ(UpperExtension(QStringLiteral("page.")), QString());
    EXPECT_EQ(UpperExtension(QStringLiteral("/a.b/page")), QStringLiteral("B/PAGE"));
    EXPECT_EQ(UpperExtension(QStringLiteral("x.") + QString(150, QLatin1Char('t'))),
              QString(100, QLatin1Char('T')));
}

TEST(PageFormat, LoaderChoiceByExtension) {
    struct Case {
        const char* path;
        TPageLoader loader;
    };
    const Case cases[] = {
        {"page.jpg", TPageLoader::LoadJPG},
        {"page.JPEG", TPageLoader::LoadJPG},
        {"page.jpe", TPageLoader::LoadJPG},
        {"page", TPageLoader::LoadJPG},
        {"page.webp", TPageLoader::LoadJPG},
        {"page.tiff", TPageLoader::LoadTIF},
        {"page.TIF", TPageLoader::LoadTIF},
        {"page.png", TPageLoader::LoadPNG},
        {"page.Gif", TPageLoader::LoadGIF},
        {"page.bmp", TPageLoader::LoadBMPFile},
        {"/home/u/my.scans/v1.2/page.png", TPageLoader::LoadPNG},
        {"/home/u/my.scans/page", TPageLoader::LoadJPG},
        {"page.png.bak", TPageLoader::LoadJPG},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoaderFor(QString::fromUtf8(c.path)), c.loader) << c.path;
}

TEST(PageFormat, FirstProgressTexts) {
    EXPECT_EQ(FirstProgressText(TPageLoader::LoadJPG), QStringLiteral("Loading JPG file..."));
    EXPECT_EQ(FirstProgressText(TPageLoader::LoadPNG), QStringLiteral("Loading PNG file..."));
    EXPECT_EQ(FirstProgressText(TPageLoader::LoadTIF), QStringLiteral("Loading TIF file..."));
    EXPECT_EQ(FirstProgressText(TPageLoader::LoadGIF), QStringLiteral("Loading GIF file..."));
    EXPECT_EQ(FirstProgressText(TPageLoader::LoadBMPFile), QStringLiteral("Loading BMP file..."));
}
