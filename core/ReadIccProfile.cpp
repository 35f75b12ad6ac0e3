/*
 * Extracts the embedded ICC profile of a page file by walking only its container structure: JPEG
 * markers, PNG chunks or the first TIFF image directory. Each reader returns an empty result when
 * there is no profile and a result from Dropped with a reason when one is found but refused. A
 * found profile goes through Kept, which applies IccProfileUsable. Sizes are checked against
 * kMaxIccProfileBytes before bytes are read or inflated. ReadIccProfile picks the reader from the
 * page loader.
 */
#include "ReadIccProfile.h"

#include <zlib.h>

#include <cstring>
#include <vector>

namespace tilvane::core {

namespace {

// JPEG, PNG and ICC header fields are all stored big-endian.
std::uint32_t BigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

/// Reads exactly `count` bytes at `offset` into a new array; false at the end of the data.
bool ReadBytes(ByteSource& in, std::int64_t offset, std::int64_t count, QByteArray* out) {
    // Writing the bound as size − offset keeps offset + count from overflowing: size 100, offset
    // 90, count 20 fails because 20 > 10.
    if (offset < 0 || count < 0 || count > in.size() - offset)
        return false;
    out->resize(static_cast<qsizetype>(count));
    return in.readAt(offset, out->data(), count) == count;
}

IccProfileRead Dropped(const QString& why) {
    return {QByteArray(), why};
}

// Every profile a reader finds passes through here, so the readers themselves check only their
// container's structure.
IccProfileRead Kept(QByteArray profile) {
    QString why;
    if (!IccProfileUsable(profile, &why))
        return Dropped(why);
    return {std::move(profile), QString()};
}

const QString kTooLarge = QStringLiteral("the profile is larger than 4 MiB");

// A stream of nothing but tiny markers would keep the walk going through the whole file; real
// files have a few dozen before the first scan.
constexpr int kMaxJpegSegments = 100000;

IccProfileRead ReadJpegProfile(ByteSource& in) {
    struct Chunk {
        int sequence;
        int count;
        QByteArray data;
    };
    std::vector<Chunk> chunks;
    qsizetype total = 0;
    // Starts after the 2-byte start-of-image marker, which is not checked here.
    std::int64_t pos = 2;
    for (int segment = 0; segment < kMaxJpegSegments; ++segment) {
        unsigned char head[4];
        // A position without a marker byte ends the walk; the chunks gathered so far are still
        // used.
        if (in.readAt(pos, head, 2) != 2 || head[0] != 0xFF)
            break;
        // Fill bytes may stand before a marker.
        while (head[1] == 0xFF) {
            // A failed read leaves the marker at 0xFF, and the length read below then fails and
            // ends the walk.
            ++pos;
            if (in.readAt(pos, head, 2) != 2)
                break;
        }
        const unsigned marker = head[1];
        if (marker == 0xDA || marker == 0xD9)
            break; // the image data begins (or ends): profiles stand before it
        // These markers carry no length field, so only the two marker bytes are skipped.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        if (in.readAt(pos + 2, head + 2, 2) != 2)
            break;
        // The length counts its own two bytes but not the marker, so the next marker stands at pos
        // + 2 + length; a length of 16 at position 2 leads to position 20.
        const int length = (head[2] << 8) | head[3];
        if (length < 2)
            break;
        constexpr int kIdentifier = 14; // "ICC_PROFILE\0", sequence, count
        // APP2 segments qualify only when long enough to hold the 14 identifier bytes: the 12-byte
        // name with its zero, the sequence number and the count.
        if (marker == 0xE2 && length >= 2 + kIdentifier) {
            unsigned char id[kIdentifier];
            if (in.readAt(pos + 4, id, kIdentifier) == kIdentifier &&
                std::memcmp(id, "ICC_PROFILE", 12) == 0) {
                // The segment's length minus its own 2 bytes and the identifier; the largest
                // segment, 65535, carries 65519 profile bytes.
                const int dataLength = length - 2 - kIdentifier;
                // The running total is checked before each chunk is read, so memory never grows
                // past the limit.
                total += dataLength;
                if (total > kMaxIccProfileBytes)
                    return Dropped(kTooLarge);
                Chunk chunk{id[12], id[13], QByteArray()};
                if (!ReadBytes(in, pos + 4 + kIdentifier, dataLength, &chunk.data))
                    return Dropped(QStringLiteral("the file ends inside the profile"));
                chunks.push_back(std::move(chunk));
            }
        }
        pos += 2 + length;
    }
    if (chunks.empty())
        return {};
    // The chunks must be numbered 1..count in the order they stand in the file.
    const int count = chunks.front().count;
    // Every chunk must state the same count as the number of chunks found: three chunks that say 2
    // are dropped, and a repeated chunk fails the order check below.
    if (count != static_cast<int>(chunks.size()))
        return Dropped(QStringLiteral("the profile has %1 of its %2 chunks")
                           .arg(chunks.size())
                           .arg(count));
    QByteArray profile;
    profile.reserve(total);
    for (int i = 0; i < count; ++i) {
        // The chunk at index i must carry sequence number i + 1, so the pieces are joined in file
        // order.
        if (chunks[i].count != count || chunks[i].sequence != i + 1)
            return Dropped(QStringLiteral("the profile's chunks are out of order"));
        profile += chunks[i].data;
    }
    return Kept(std::move(profile));
}

/// Inflates a zlib stream to at most kMaxIccProfileBytes; false when it is damaged, ends
/// early or is larger (`tooLarge` then set).
bool InflateBounded(const unsigned char* data, std::size_t size, QByteArray* out,
                    bool* tooLarge) {
    // Inflates through a 64 KiB buffer and checks each piece before appending it, so `out` never
    // exceeds the limit.
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    std::vector<unsigned char> buffer(64 * 1024);
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = buffer.data();
        z.avail_out = static_cast<uInt>(buffer.size());
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        const auto produced = static_cast<qsizetype>(buffer.size() - z.avail_out);
        if (out->size() + produced > kMaxIccProfileBytes) {
            *tooLarge = true;
            status = Z_BUF_ERROR;
            break;
        }
        out->append(reinterpret_cast<const char*>(buffer.data()), produced);
        // Z_OK with no output and no input left means the stream stopped before its end.
        if (status == Z_OK && produced == 0 && z.avail_in == 0) {
            status = Z_BUF_ERROR; // the stream ends early
            break;
        }
    }
    inflateEnd(&z);
    // Only a complete stream counts; `tooLarge` tells an oversized profile apart from a damaged
    // one.
    return status == Z_STREAM_END;
}

IccProfileRead ReadPngProfile(ByteSource& in) {
    // Starts after the 8-byte PNG signature.
    std::int64_t pos = 8;
    QByteArray found;
    bool seen = false;
    for (;;) {
        unsigned char head[8];
        if (in.readAt(pos, head, 8) != 8)
            break;
        const std::uint32_t length = BigEndian32(head);
        // PNG chunk lengths never exceed 2^31 − 1; a larger value ends the walk.
        if (length > 0x7FFFFFFFu)
            break;
        if (std::memcmp(head + 4, "IDAT", 4) == 0 || std::memcmp(head + 4, "IEND", 4) == 0)
            break;
        if (std::memcmp(head + 4, "iCCP", 4) == 0) {
            if (seen)
                return Dropped(QStringLiteral("the file holds more than one profile"));
            seen = true;
            // Compressed, a profile within the limit is hardly longer than the limit.
            if (length > static_cast<std::uint32_t>(kMaxIccProfileBytes) + 1024)
                return Dropped(kTooLarge);
            QByteArray chunk;
            // Reads the type, the data and the CRC (length + 8 bytes) from the type field on; the
            // CRC covers the type and the data, length + 4 bytes.
            if (!ReadBytes(in, pos + 4, std::int64_t{length} + 8, &chunk))
                return Dropped(QStringLiteral("the file ends inside the profile"));
            const auto* bytes = reinterpret_cast<const unsigned char*>(chunk.constData());
            const uLong crc = crc32(crc32(0, nullptr, 0), bytes, length + 4);
            if (crc != BigEndian32(bytes + 4 + length))
                return Dropped(QStringLiteral("the profile's chunk is damaged (CRC)"));
            // Name (1 to 79 bytes), its terminating zero, the compression method 0.
            const unsigned char* data = bytes + 4;
            // The zero must fall within the first 80 bytes; an empty name, no room for the method
            // byte or a method other than 0 is damage. The compressed stream starts at nul + 2.
            const auto* nul = static_cast<const unsigned char*>(
                std::memchr(data, 0, std::min<std::uint32_t>(length, 80)));
            if (!nul || nul == data || nul + 2 > data + length || nul[1] != 0)
                return Dropped(QStringLiteral("the profile's chunk is damaged"));
            bool tooLarge = false;
            if (!InflateBounded(nul + 2, static_cast<std::size_t>(data + length - (nul + 2)),
                                &found, &tooLarge))
                return Dropped(tooLarge ? kTooLarge
                                        : QStringLiteral("the profile does not inflate"));
        }
        // 12 bytes are taken by the length, type and CRC fields around the data.
        pos += std::int64_t{length} + 12;
    }
    if (!seen)
        return {};
    return Kept(std::move(found));
}

IccProfileRead ReadTiffProfile(ByteSource& in) {
    unsigned char header[16];
    const std::int64_t got = in.readAt(0, header, sizeof header);
    if (got < 8)
        return {};
    // Byte order "II" is little-endian; anything else is read as big-endian.
    const bool little = header[0] == 'I';
    auto u16 = [little](const unsigned char* p) -> std::uint64_t {
        return little ? (p[0] | (p[1] << 8)) : ((p[0] << 8) | p[1]);
    };
    auto u32 = [little](const unsigned char* p) -> std::uint64_t {
        return little ? (std::uint64_t{p[0]} | (std::uint64_t{p[1]} << 8) |
                         (std::uint64_t{p[2]} << 16) | (std::uint64_t{p[3]} << 24))
                      : BigEndian32(p);
    };
    auto u64 = [little, &u32](const unsigned char* p) -> std::uint64_t {
        return little ? (u32(p) | (u32(p + 4) << 32)) : ((u32(p) << 32) | u32(p + 4));
    };
    // Version 43 marks BigTIFF, whose header is 16 bytes and whose offsets and counts are 8 bytes.
    const bool big = u16(header + 2) == 43;
    if (big && got < 16)
        return {};
    const std::uint64_t ifd = big ? u64(header + 8) : u32(header + 4);
    const int countBytes = big ? 8 : 2;
    const int entryBytes = big ? 20 : 12;
    unsigned char countField[8];
    if (ifd > static_cast<std::uint64_t>(in.size()) ||
        in.readAt(static_cast<std::int64_t>(ifd), countField, countBytes) != countBytes)
        return {};
    const std::uint64_t entries = big ? u64(countField) : u16(countField);
    // A directory claiming more entries than a 16-bit count allows is not walked.
    if (entries > 65535)
        return {};
    for (std::uint64_t e = 0; e < entries; ++e) {
        unsigned char entry[20];
        // For a classic file whose directory is at 8, entry e starts at 8 + 2 + 12e.
        const auto at = static_cast<std::int64_t>(ifd + countBytes + e * entryBytes);
        if (in.readAt(at, entry, entryBytes) != entryBytes)
            return {};
        if (u16(entry) != 34675)
            continue;
        const std::uint64_t type = u16(entry + 2);
        // Only types 1 and 7 are accepted: both have one-byte elements, so `count` is the
        // profile's length in bytes.
        if (type != 1 && type != 7)
            return Dropped(QStringLiteral("the profile's tag has the wrong type"));
        const std::uint64_t count = big ? u64(entry + 4) : u32(entry + 4);
        if (count > static_cast<std::uint64_t>(kMaxIccProfileBytes))
            return Dropped(kTooLarge);
        const int inlineBytes = big ? 8 : 4;
        // A value of up to 4 bytes (8 in BigTIFF) is stored inside the entry itself. A larger
        // value lies at the stored offset, which is clamped to keep the arithmetic within int64;
        // an offset that large then fails ReadBytes.
        const std::int64_t offset =
            count <= static_cast<std::uint64_t>(inlineBytes)
                ? at + (big ? 12 : 8)
                : static_cast<std::int64_t>(std::min<std::uint64_t>(
                      big ? u64(entry + 12) : u32(entry + 8), std::uint64_t{INT64_MAX} / 2));
        QByteArray profile;
        if (!ReadBytes(in, offset, static_cast<std::int64_t>(count), &profile))
            return Dropped(QStringLiteral("the profile lies beyond the end of the file"));
        // Only the first ICC tag of the first directory is used.
        return Kept(std::move(profile));
    }
    return {};
}

} // namespace

bool IccProfileUsable(const QByteArray& profile, QString* why) {
    auto fail = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    // The fixed 128-byte header is followed by a 4-byte tag count and then 12-byte tag entries.
    constexpr qsizetype kHeader = 128;
    if (profile.size() > kMaxIccProfileBytes)
        return fail(kTooLarge);
    if (profile.size() < kHeader + 4)
        return fail(QStringLiteral("the profile is too short"));
    const auto* p = reinterpret_cast<const unsigned char*>(profile.constData());
    // The header's size field at byte 0 must equal the actual length.
    if (BigEndian32(p) != static_cast<std::uint32_t>(profile.size()))
        return fail(QStringLiteral("the profile's length does not match its header"));
    if (std::memcmp(p + 36, "acsp", 4) != 0)
        return fail(QStringLiteral("the profile has no ICC signature"));
    if (std::memcmp(p + 16, "RGB ", 4) != 0)
        return fail(QStringLiteral("the profile is for %1 data; the stamps are RGB")
                        .arg(QString::fromLatin1(profile.mid(16, 4)).trimmed()));
    const std::uint64_t tags = BigEndian32(p + kHeader);
    // Computed in 64 bits so a huge count cannot overflow; 10 tags need 128 + 4 + 120 = 252 bytes.
    if (kHeader + 4 + tags * 12 > static_cast<std::uint64_t>(profile.size()))
        return fail(QStringLiteral("the profile's tag table is longer than the profile"));
    for (std::uint64_t t = 0; t < tags; ++t) {
        const unsigned char* tag = p + kHeader + 4 + t * 12;
        // Each tag's offset and size, added in 64 bits, must stay within the profile.
        if (std::uint64_t{BigEndian32(tag + 4)} + BigEndian32(tag + 8) >
            static_cast<std::uint64_t>(profile.size()))
            return fail(QStringLiteral("a tag of the profile lies outside it"));
    }
    return true;
}

IccProfileRead ReadIccProfile(ByteSource& in, PageLoader loader) {
    // GIF and BMP pages return the empty result: no profile and no reason.
    switch (loader) {
    case PageLoader::LoadJPG:
        return ReadJpegProfile(in);
    case PageLoader::LoadPNG:
        return ReadPngProfile(in);
    case PageLoader::LoadTIF:
        return ReadTiffProfile(in);
    case PageLoader::LoadGIF:
    case PageLoader::LoadBMPFile:
        break;
    }
    return {};
}

} // namespace tilvane::core
