// A page's colour profile travels unchanged into every stamp cut from it, and a profile that
// cannot be trusted is dropped without losing the page.
#include "core/DecodePage.h"
#include "core/PageLoader.h"
#include "core/ReadIccProfile.h"
#include "output/EncodeImage.h"
#include "output/SaveStamps.h"
#include "tests/output/StampFiles.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <vector>

using namespace tilvane;
using core::StampFileFormat;
namespace tt = tilvane::testing;
using tt::ScriptedHost;

namespace {

struct FormatCase {
    StampFileFormat format;
    const char* extension;
    core::PageLoader loader;
};

const FormatCase kProfileFormats[] = {
    {StampFileFormat::sffJPEG, "jpg", core::PageLoader::LoadJPG},
    {StampFileFormat::sffPNG, "png", core::PageLoader::LoadPNG},
    {StampFileFormat::sffTIFF, "tif", core::PageLoader::LoadTIF},
};

QByteArray ProfileOf(const QString& path, StampFileFormat format) {
    switch (format) {
    case StampFileFormat::sffPNG:
        return tt::PngProfile(path);
    case StampFileFormat::sffTIFF:
        return tt::TiffProfile(path);
    default:
        return tt::JpegProfile(path);
    }
}

/// A small page encoded in `format` with `profile` embedded.
QByteArray PageWithProfile(StampFileFormat format, const QByteArray& profile) {
    detect::Bitmap24 page(40, 30, {200, 120, 40});
    QByteArray bytes;
    QString reason;
    output::EmbeddedMetadata meta;
    meta.iccProfile = profile;
    EXPECT_TRUE(output::EncodeImage(page, format, 90, 150, &bytes, &reason, meta)) << reason.toStdString();
    return bytes;
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

/// The APP2 "ICC_PROFILE" segments of a JPEG in file order: (sequence, count, data length).
struct JpegChunk {
    int sequence, count, length;
};
std::vector<JpegChunk> JpegIccChunks(const QByteArray& jpeg) {
    std::vector<JpegChunk> chunks;
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[pos]) == 0xFF) {
        const int marker = static_cast<unsigned char>(jpeg[pos + 1]);
        if (marker == 0xDA)
            break;
        const int length = (static_cast<unsigned char>(jpeg[pos + 2]) << 8) |
                           static_cast<unsigned char>(jpeg[pos + 3]);
        if (marker == 0xE2 && jpeg.mid(pos + 4, 12) == QByteArray("ICC_PROFILE\0", 12))
            chunks.push_back({static_cast<unsigned char>(jpeg[pos + 16]),
                              static_cast<unsigned char>(jpeg[pos + 17]), length - 16});
        pos += 2 + length;
    }
    return chunks;
}

} // namespace

// Every input format with a profile, saved in every output format with a place for one: the
// profile read back by the codec library equals the page's byte for byte.
TEST(IccProfile, APageProfileReachesEveryStampInEveryFormat) {
    tt::TempHome home;
    QTemporaryDir dir;
    const QByteArray profile = tt::RgbProfile(3000);
    for (const FormatCase& in : kProfileFormats) {
        SCOPED_TRACE(in.extension);
        const QString pagePath = dir.filePath(QStringLiteral("page.") + in.extension);
        ASSERT_TRUE(WriteBytes(pagePath, PageWithProfile(in.format, profile)));
        core::Workspace ws;
        ScriptedHost host;
        ASSERT_EQ(core::LoadPageFile(ws, host, pagePath, {}), core::LoadResult::Loaded);
        EXPECT_EQ(ws.doc.PageIccProfile, profile);

        const QString outFolder = dir.filePath(QStringLiteral("out-") + in.extension);
        ASSERT_TRUE(QDir().mkpath(outFolder));
        ws.settings.OutputFolder = outFolder + QLatin1Char('/');
        const QByteArray kept = ws.doc.PageIccProfile;
        tt::MakeStampPage(ws, host, 2, pagePath);
        ws.doc.PageIccProfile = kept;
        for (const FormatCase& out : kProfileFormats) {
            SCOPED_TRACE(out.extension);
            output::SetFileFormat(ws, static_cast<int>(out.format), 90);
            ASSERT_EQ(output::SaveAll(ws, host), output::SaveAllResult::Saved);
            const QString stamp = outFolder + QStringLiteral("/page_2.") + out.extension;
            EXPECT_EQ(ProfileOf(stamp, out.format), profile);
        }
        // A GIF has no place for a profile and is written all the same.
        output::SetFileFormat(ws, static_cast<int>(StampFileFormat::sffGIF), 90);
        EXPECT_EQ(output::SaveAll(ws, host), output::SaveAllResult::Saved);
    }
}

// A profile larger than one JPEG segment goes into numbered chunks of at most 65519 bytes, in
// order, which libjpeg and the page reader both join back into the same bytes.
TEST(IccProfile, ALargeProfileIsSplitOverSeveralJpegChunksAndJoinedBack) {
    const QByteArray profile = tt::RgbProfile(200 * 1024);
    const QByteArray jpeg = PageWithProfile(StampFileFormat::sffJPEG, profile);
    const std::vector<JpegChunk> chunks = JpegIccChunks(jpeg);
    ASSERT_EQ(chunks.size(), 4u);
    int total = 0;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i].sequence, static_cast<int>(i) + 1);
        EXPECT_EQ(chunks[i].count, 4);
        EXPECT_LE(chunks[i].length, 65519);
        total += chunks[i].length;
    }
    EXPECT_EQ(total, profile.size());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.jpg"));
    ASSERT_TRUE(WriteBytes(path, jpeg));
    EXPECT_EQ(tt::JpegProfile(path), profile);
    const core::DecodedPage page = core::DecodePageBytes(jpeg, core::PageLoader::LoadJPG);
    ASSERT_EQ(page.status, core::DecodeStatus::Ok);
    EXPECT_EQ(page.iccProfile, profile);
    EXPECT_TRUE(page.iccDropped.isEmpty());
}

namespace {

/// Finds the n-th (from 0) JPEG ICC chunk header and returns the offset of its sequence byte.
qsizetype ChunkSequenceAt(const QByteArray& jpeg, int n) {
    qsizetype at = -1;
    for (int i = 0; i <= n; ++i)
        at = jpeg.indexOf(QByteArray("ICC_PROFILE\0", 12), at + 1);
    return at < 0 ? -1 : at + 12;
}

QByteArray SwapFirstTwoChunks(QByteArray jpeg) {
    jpeg[ChunkSequenceAt(jpeg, 0)] = 2;
    jpeg[ChunkSequenceAt(jpeg, 1)] = 1;
    return jpeg;
}

QByteArray ClaimOneChunkMore(QByteArray jpeg) {
    for (int i = 0; i < 4; ++i)
        jpeg[ChunkSequenceAt(jpeg, i) + 1] = 5;
    return jpeg;
}

QByteArray DamagePngProfileChunk(QByteArray png) {
    const qsizetype at = png.indexOf("iCCP");
    png[at + 40] = static_cast<char>(png[at + 40] ^ 0x55);
    return png;
}

QByteArray WrongLengthInHeader(QByteArray profile) {
    profile[3] = static_cast<char>(profile[3] + 1);
    return profile;
}

} // namespace

// Each damaged or unusable profile is dropped with its reason, and the page decodes as
// without it.
TEST(IccProfile, AProfileThatCannotBeTrustedIsDroppedAndThePageStillLoads) {
    const QByteArray large = tt::RgbProfile(200 * 1024);
    const QByteArray small = tt::RgbProfile(1000);
    struct Case {
        const char* name;
        QByteArray file;
        core::PageLoader loader;
        const char* why;
    } cases[] = {
        {"JPEG chunks out of order",
         SwapFirstTwoChunks(PageWithProfile(StampFileFormat::sffJPEG, large)),
         core::PageLoader::LoadJPG, "out of order"},
        {"JPEG chunk missing", ClaimOneChunkMore(PageWithProfile(StampFileFormat::sffJPEG, large)),
         core::PageLoader::LoadJPG, "4 of its 5 chunks"},
        {"JPEG profile over 4 MiB",
         PageWithProfile(StampFileFormat::sffJPEG, tt::RgbProfile(4 * 1024 * 1024 + 1)),
         core::PageLoader::LoadJPG, "larger than 4 MiB"},
        {"PNG chunk damaged",
         DamagePngProfileChunk(PageWithProfile(StampFileFormat::sffPNG, small)),
         core::PageLoader::LoadPNG, "CRC"},
        {"TIFF profile length disagrees with its header",
         PageWithProfile(StampFileFormat::sffTIFF, WrongLengthInHeader(small)),
         core::PageLoader::LoadTIF, "length does not match"},
        {"CMYK profile on a page decoded to RGB",
         PageWithProfile(StampFileFormat::sffTIFF, tt::RgbProfile(1000, "CMYK")),
         core::PageLoader::LoadTIF, "CMYK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const core::DecodedPage page = core::DecodePageBytes(c.file, c.loader);
        ASSERT_EQ(page.status, core::DecodeStatus::Ok);
        EXPECT_EQ(page.bitmap.width(), 40);
        EXPECT_TRUE(page.iccProfile.isEmpty());
        EXPECT_TRUE(page.iccDropped.contains(QLatin1String(c.why))) << page.iccDropped.toStdString();
    }

    // Through the loader the page opens, and the activity log says what became of the profile.
    tt::TempHome home;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scan.jpg"));
    ASSERT_TRUE(WriteBytes(path, cases[0].file));
    core::Workspace ws;
    ScriptedHost host;
    ASSERT_EQ(core::LoadPageFile(ws, host, path, {}), core::LoadResult::Loaded);
    EXPECT_FALSE(ws.doc.PageBitmap.isEmpty());
    EXPECT_TRUE(ws.doc.PageIccProfile.isEmpty());
    EXPECT_TRUE(host.logLines.filter(QStringLiteral("Colour profile of ")).size() == 1)
        << host.logLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(host.messages.isEmpty());
}
