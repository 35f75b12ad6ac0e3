/*
 * Converts a recovery record to compact JSON and back, and copies a page between a PageDocument
 * and its recorded form. Writing goes through SplitObject and QueueObject, which store long
 * doubles as shortest round-trip decimal strings and store texts that are not well-formed UTF-16
 * as base64 of their encoded bytes. Reading checks format and version first. ReadPage, ReadSplit
 * and ReadQueue then walk the tree through small readers that throw Damaged at the first bad
 * member, and ParseRecoveryRecord turns that into an empty result with the reason. Lists are read
 * before the indexes that point into them, because those indexes take their upper bounds from the
 * list sizes.
 */
#include "RecoveryRecord.h"

#include "core/FileName.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace tilvane::core {

namespace {

// Written into every record and compared on reading; a record with any other value here is refused
// before any of its fields are looked at.
const QString kFormat = QStringLiteral("tilvane-recovery");
/// Far more splits than any page holds; a record claiming more is damaged.
constexpr qsizetype kMaxSplits = 100000;

/// Thrown inside the parser only, caught by ParseRecoveryRecord.
struct Damaged {
    // The short reason handed to the caller's `why`, naming the member that was wrong.
    QString what;
};

// Every reader reports damage through this, so a bad member deep inside a split unwinds straight
// to the catch in ParseRecoveryRecord instead of each reader passing an error back up.
[[noreturn]] void Fail(const QString& what) {
    throw Damaged{what};
}

bool WellFormedUtf16(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A valid pair is taken in one step by skipping its low half, so that half is never seen
        // as a lone surrogate.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}

// Well-formed text becomes a plain JSON string. Any other text becomes an object whose "bytes"
// holds the base64 of EncodeFileName's output, which ReadText reverses with DecodeFileName.
QJsonValue TextValue(const QString& text) {
    if (WellFormedUtf16(text))
        return text;
    return QJsonObject{
        {QStringLiteral("bytes"), QString::fromLatin1(EncodeFileName(text).toBase64())}};
}

// std::to_chars without a precision writes the shortest decimal that from_chars reads back as the
// same long double. The result is kept as a string because a JSON number is a double, which has
// less precision.
QJsonValue NumberValue(long double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    // result.ptr marks the end of the written characters; the buffer has no terminator, so the
    // length is passed explicitly.
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// A point is the two-element array [X, Y] of number strings, the exact shape ReadPoint requires.
QJsonArray PointValue(PointF p) {
    return QJsonArray{NumberValue(p.X), NumberValue(p.Y)};
}

// The keys must match those ReadSplit asks for. "check" and "description" are always written here
// even though ReadSplit also accepts records without them. Area, order, dpi and method go out as
// plain JSON numbers, because they are integers that a double holds exactly.
QJsonObject SplitObject(const StampFrame& f) {
    QJsonArray corners;
    for (const PointF& p : f.rotpts)
        corners.append(PointValue(p));
    return QJsonObject{
        {QStringLiteral("corners"), corners},
        {QStringLiteral("area"), QJsonArray{f.area.Left, f.area.Top, f.area.Right, f.area.Bottom}},
        {QStringLiteral("order"), f.order},
        {QStringLiteral("center"), PointValue(f.centerpt)},
        {QStringLiteral("height"), NumberValue(f.height)},
        {QStringLiteral("width"), NumberValue(f.width)},
        {QStringLiteral("angle"), NumberValue(f.rotangle)},
        {QStringLiteral("turn"), static_cast<int>(f.rotate)},
        {QStringLiteral("flipHorizontal"), f.fliphorz},
        {QStringLiteral("flipVertical"), f.flipvert},
        {QStringLiteral("name"), TextValue(f.filename)},
        {QStringLiteral("folder"), TextValue(f.directory)},
        {QStringLiteral("changed"), f.changed},
        {QStringLiteral("nameState"), static_cast<int>(f.nameinfo)},
        {QStringLiteral("dpi"), f.ScanDPI},
        {QStringLiteral("method"), f.method},
        {QStringLiteral("check"), static_cast<int>(f.check)},
        {QStringLiteral("description"), TextValue(f.description)},
    };
}

// Readers: each fails with the member's name when it is missing or of the wrong kind.

QJsonValue Member(const QJsonObject& o, const QString& key) {
    // Only an absent member counts as missing; a member present with null is returned and left for
    // the typed reader to refuse.
    const QJsonValue v = o.value(key);
    if (v.isUndefined())
        Fail(QStringLiteral("\"%1\" missing").arg(key));
    return v;
}

// Accepts only a JSON number that is whole and lies within [low, high] inclusive. For a range of
// 0..3, both 2.5 and 4 fail. The bounds are long long so that callers can pass -1 or a list size
// minus one without wrapping.
int ReadInt(const QJsonObject& o, const QString& key, long long low, long long high) {
    const QJsonValue v = Member(o, key);
    // A non-number gets NaN here, and it is refused both by the isDouble test and because NaN
    // never equals its own floor.
    const double d = v.toDouble(std::numeric_limits<double>::quiet_NaN());
    if (!v.isDouble() || d != std::floor(d) || d < static_cast<double>(low) ||
        d > static_cast<double>(high))
        Fail(QStringLiteral("\"%1\" out of range").arg(key));
    // `d` is whole and within the caller's bounds, and every caller's bounds fit an int, so the
    // conversion keeps the value.
    return static_cast<int>(d);
}

bool ReadBool(const QJsonObject& o, const QString& key) {
    const QJsonValue v = Member(o, key);
    if (!v.isBool())
        Fail(QStringLiteral("\"%1\" is not true or false").arg(key));
    return v.toBool();
}

// Accepts either form TextValue writes: a plain string, or an object whose "bytes" string is
// strictly base64-decoded. Any invalid base64 character aborts the decoding.
QString ReadText(const QJsonValue& v, const QString& key) {
    if (v.isString())
        return v.toString();
    if (v.isObject() && v.toObject().value(QStringLiteral("bytes")).isString()) {
        const QByteArray encoded =
            v.toObject().value(QStringLiteral("bytes")).toString().toLatin1();
        const auto decoded =
            QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            return DecodeFileName(decoded.decoded);
    }
    // Reached for values of any other kind, for a "bytes" member that is not a string, and for
    // base64 that does not decode. Fail never returns.
    Fail(QStringLiteral("\"%1\" is not a text").arg(key));
}

QString ReadText(const QJsonObject& o, const QString& key) {
    return ReadText(Member(o, key), key);
}

// Reads the string NumberValue wrote and requires from_chars to consume all of it. "1.5x" stops
// early and fails, "" fails, and "inf" or an overflowing value is refused by the isfinite or error
// check. A bare JSON number fails as well, since only strings are accepted.
long double ReadNumber(const QJsonValue& v, const QString& key) {
    // toString gives an empty string for non-strings, so parsing before the isString test is
    // harmless; the test then refuses them.
    const QByteArray text = v.toString().toLatin1();
    long double value = 0;
    const char* end = text.constData() + text.size();
    const auto result = std::from_chars(text.constData(), end, value);
    if (!v.isString() || text.isEmpty() || result.ec != std::errc() || result.ptr != end ||
        !std::isfinite(value))
        Fail(QStringLiteral("\"%1\" is not a number").arg(key));
    return value;
}

long double ReadNumber(const QJsonObject& o, const QString& key) {
    return ReadNumber(Member(o, key), key);
}

// Anything but a two-element array fails, and both elements are reported under the caller's key.
PointF ReadPoint(const QJsonValue& v, const QString& key) {
    const QJsonArray a = v.toArray();
    if (!v.isArray() || a.size() != 2)
        Fail(QStringLiteral("\"%1\" is not a point").arg(key));
    return PointF{ReadNumber(a.at(0), key), ReadNumber(a.at(1), key)};
}

// Fields are read in a fixed order, and the first bad one throws, so the reason names that member.
StampFrame ReadSplit(const QJsonValue& v) {
    if (!v.isObject())
        Fail(QStringLiteral("a split is not an object"));
    const QJsonObject o = v.toObject();
    StampFrame f;
    // toArray on a non-array gives an empty array, and the size test below then refuses it.
    const QJsonArray corners = Member(o, QStringLiteral("corners")).toArray();
    if (corners.size() != 4)
        Fail(QStringLiteral("\"corners\" are not four points"));
    for (int i = 0; i < 4; ++i)
        f.rotpts[i] = ReadPoint(corners.at(i), QStringLiteral("corners"));
    const QJsonArray area = Member(o, QStringLiteral("area")).toArray();
    if (area.size() != 4)
        Fail(QStringLiteral("\"area\" is not four numbers"));
    // Pointers to the four sides let one loop fill them in the order the array was written.
    std::int32_t* sides[] = {&f.area.Left, &f.area.Top, &f.area.Right, &f.area.Bottom};
    for (int i = 0; i < 4; ++i) {
        // Each element is wrapped in a one-member object so that ReadInt's whole-number and int32
        // checks, and its "area" message, apply to bare array elements.
        const QJsonObject side{{QStringLiteral("area"), area.at(i)}};
        *sides[i] = ReadInt(side, QStringLiteral("area"), std::numeric_limits<std::int32_t>::min(),
                            std::numeric_limits<std::int32_t>::max());
    }
    f.order = ReadInt(o, QStringLiteral("order"), std::numeric_limits<std::int32_t>::min(),
                      std::numeric_limits<std::int32_t>::max());
    f.centerpt = ReadPoint(Member(o, QStringLiteral("center")), QStringLiteral("center"));
    f.height = ReadNumber(o, QStringLiteral("height"));
    f.width = ReadNumber(o, QStringLiteral("width"));
    f.rotangle = ReadNumber(o, QStringLiteral("angle"));
    // Only 0 to 3 passes before the cast, so the enum never receives a number outside that span;
    // "nameState" is limited to 0..5 the same way.
    f.rotate = static_cast<Rotations>(ReadInt(o, QStringLiteral("turn"), 0, 3));
    f.fliphorz = ReadBool(o, QStringLiteral("flipHorizontal"));
    f.flipvert = ReadBool(o, QStringLiteral("flipVertical"));
    f.filename = ReadText(o, QStringLiteral("name"));
    f.directory = ReadText(o, QStringLiteral("folder"));
    f.changed = ReadBool(o, QStringLiteral("changed"));
    f.nameinfo = static_cast<FileNameResult>(ReadInt(o, QStringLiteral("nameState"), 0, 5));
    f.ScanDPI = ReadInt(o, QStringLiteral("dpi"), std::numeric_limits<std::int32_t>::min(),
                        std::numeric_limits<std::int32_t>::max());
    f.method = ReadInt(o, QStringLiteral("method"), std::numeric_limits<std::int32_t>::min(),
                       std::numeric_limits<std::int32_t>::max());
    // Records written before frames were marked for a look have no marks.
    if (o.contains(QStringLiteral("check")))
        f.check = static_cast<CheckReason>(ReadInt(o, QStringLiteral("check"), 0, 255));
    // Nor had those written before stamps could carry a description.
    if (o.contains(QStringLiteral("description")))
        f.description =
            ReadText(o, QStringLiteral("description")).left(kMaxDescriptionLength);
    // Optional members that were absent keep StampFrame's defaults.
    return f;
}

// "source" and "copy" are each optional here, but an empty text counts the same as an absent one
// in the single-origin check below.
RecordedPage ReadPage(const QJsonObject& o) {
    RecordedPage page;
    if (o.contains(QStringLiteral("source")))
        page.sourcePath = ReadText(o, QStringLiteral("source"));
    if (o.contains(QStringLiteral("copy")))
        page.keptCopy = ReadText(o, QStringLiteral("copy"));
    // Exactly one of the two; a copy is a plain name inside the state folder.
    if (page.sourcePath.isEmpty() == page.keptCopy.isEmpty())
        Fail(QStringLiteral("the page has no single origin"));
    // A name such as "page-1.png" passes. "a/b" and "../x" fail, so the copy name always stays a
    // single entry inside the state folder and is never a dot-name.
    if (page.keptCopy.contains(QLatin1Char('/')) || page.keptCopy.startsWith(QLatin1Char('.')))
        Fail(QStringLiteral("\"copy\" is not a plain file name"));
    page.pageName = ReadText(o, QStringLiteral("name"));
    page.pageDPI = ReadInt(o, QStringLiteral("dpi"), std::numeric_limits<std::int32_t>::min(),
                           std::numeric_limits<std::int32_t>::max());
    // Width and height must be at least 1, while dpi may be any int32 value.
    page.pageWidth =
        ReadInt(o, QStringLiteral("width"), 1, std::numeric_limits<std::int32_t>::max());
    page.pageHeight =
        ReadInt(o, QStringLiteral("height"), 1, std::numeric_limits<std::int32_t>::max());
    page.layoutChanged = ReadBool(o, QStringLiteral("layoutChanged"));
    page.counterAdvanced = ReadBool(o, QStringLiteral("counterAdvanced"));
    // The split count is bounded before any split is read, so an oversized list is refused at
    // once.
    const QJsonValue splits = Member(o, QStringLiteral("splits"));
    if (!splits.isArray() || splits.toArray().size() > kMaxSplits)
        Fail(QStringLiteral("\"splits\" is not a list of splits"));
    for (const QJsonValue& v : splits.toArray())
        page.splits.push_back(ReadSplit(v));
    // `selected` is -1 for none or an index into the splits just read. With 3 splits the range is
    // -1..2, and with none it is only -1. The cast happens before the subtraction so that an empty
    // list gives -1 rather than a wrapped size.
    page.selected =
        ReadInt(o, QStringLiteral("selected"), -1, static_cast<long long>(page.splits.size()) - 1);
    return page;
}

// Writes the same keys ReadQueue reads. Path and reason go through TextValue like every other
// text.
QJsonObject QueueObject(const RecordedQueue& queue) {
    QJsonArray pages;
    for (const RecordedQueuePage& p : queue.pages)
        pages.append(QJsonObject{
            {QStringLiteral("path"), TextValue(p.path)},
            {QStringLiteral("index"), p.index},
            {QStringLiteral("count"), p.count},
            {QStringLiteral("state"), p.state},
            {QStringLiteral("reason"), TextValue(p.reason)},
            {QStringLiteral("stamps"), p.stamps},
            {QStringLiteral("sheetDpi"), p.sheetDpi},
        });
    return QJsonObject{
        {QStringLiteral("pages"), pages},
        {QStringLiteral("current"), queue.current},
        {QStringLiteral("keptAtClose"), queue.keptAtClose},
    };
}

RecordedQueue ReadQueue(const QJsonValue& v) {
    if (!v.isObject())
        Fail(QStringLiteral("\"queue\" is not an object"));
    const QJsonObject o = v.toObject();
    const QJsonValue pages = Member(o, QStringLiteral("pages"));
    // The page count is bounded before any page is read.
    if (!pages.isArray() || pages.toArray().size() > kMaxRecordedQueuePages)
        Fail(QStringLiteral("\"pages\" is not a list of pages"));
    RecordedQueue queue;
    constexpr int kMaxInt = std::numeric_limits<std::int32_t>::max();
    for (const QJsonValue& entry : pages.toArray()) {
        if (!entry.isObject())
            Fail(QStringLiteral("a queued page is not an object"));
        const QJsonObject p = entry.toObject();
        RecordedQueuePage page;
        page.path = ReadText(p, QStringLiteral("path"));
        // An empty path is refused even though the text itself is valid.
        if (page.path.isEmpty())
            Fail(QStringLiteral("a queued page has no path"));
        page.count = ReadInt(p, QStringLiteral("count"), 1, kMaxInt);
        // Read after "count" because its upper bound is count - 1: a count of 3 allows 0..2.
        page.index = ReadInt(p, QStringLiteral("index"), 0, page.count - 1);
        page.state = ReadInt(p, QStringLiteral("state"), 0, kMaxRecordedQueueState);
        page.reason = ReadText(p, QStringLiteral("reason"));
        page.stamps = ReadInt(p, QStringLiteral("stamps"), 0, kMaxInt);
        // An absent "sheetDpi" leaves the default 0.
        if (p.contains(QStringLiteral("sheetDpi")))
            page.sheetDpi = ReadInt(p, QStringLiteral("sheetDpi"), 0, kMaxInt);
        queue.pages.push_back(std::move(page));
    }
    // Read after the pages, so -1 (no open page) or any index of a page just read is accepted.
    queue.current = ReadInt(o, QStringLiteral("current"), -1,
                            static_cast<long long>(queue.pages.size()) - 1);
    queue.keptAtClose = ReadBool(o, QStringLiteral("keptAtClose"));
    return queue;
}

} // namespace

// Copies the page fields out of the document along with its origin; the page bitmap is not part of
// the record.
RecordedPage CaptureRecordedPage(const PageDocument& doc, const QString& sourcePath,
                                 const QString& keptCopy) {
    RecordedPage page;
    page.sourcePath = sourcePath;
    page.keptCopy = keptCopy;
    page.pageName = doc.PageName;
    page.pageDPI = doc.PageDPI;
    page.pageWidth = doc.PageWidth;
    page.pageHeight = doc.PageHeight;
    page.selected = doc.selected;
    page.layoutChanged = doc.LayoutChanged;
    page.counterAdvanced = doc.CounterAdvanced;
    // The vector is copied, so later edits to `doc` leave the captured record as it was.
    page.splits = doc.Splits;
    return page;
}

// The reverse of CaptureRecordedPage for the document's own fields. The source path and kept copy
// stay in the record and are not written into `doc`.
void ApplyRecordedPage(const RecordedPage& page, PageDocument& doc) {
    doc.PageName = page.pageName;
    doc.PageDPI = page.pageDPI;
    doc.PageWidth = page.pageWidth;
    doc.PageHeight = page.pageHeight;
    doc.selected = page.selected;
    doc.LayoutChanged = page.layoutChanged;
    doc.CounterAdvanced = page.counterAdvanced;
    doc.fnamechanged = false;
    doc.Splits = page.splits;
}

// The page object gets "source" and "copy" only when they are non-empty, which keeps the rule
// ReadPage enforces that exactly one origin is present. "queue" is added only when the record
// carries one.
QByteArray SerializeRecoveryRecord(const RecoveryRecord& record) {
    const RecordedPage& p = record.page;
    QJsonArray splits;
    for (const StampFrame& f : p.splits)
        splits.append(SplitObject(f));
    QJsonObject page{
        {QStringLiteral("name"), TextValue(p.pageName)},
        {QStringLiteral("dpi"), p.pageDPI},
        {QStringLiteral("width"), p.pageWidth},
        {QStringLiteral("height"), p.pageHeight},
        {QStringLiteral("selected"), p.selected},
        {QStringLiteral("layoutChanged"), p.layoutChanged},
        {QStringLiteral("counterAdvanced"), p.counterAdvanced},
        {QStringLiteral("splits"), splits},
    };
    if (!p.sourcePath.isEmpty())
        page.insert(QStringLiteral("source"), TextValue(p.sourcePath));
    if (!p.keptCopy.isEmpty())
        page.insert(QStringLiteral("copy"), TextValue(p.keptCopy));
    QJsonObject root{
        {QStringLiteral("format"), kFormat},
        {QStringLiteral("version"), kRecoveryRecordVersion},
        {QStringLiteral("page"), page},
    };
    if (record.queue)
        root.insert(QStringLiteral("queue"), QueueObject(*record.queue));
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Checks run from the outside in: valid JSON, then the format marker, then the exact version, and
// only then the fields.
std::optional<RecoveryRecord> ParseRecoveryRecord(const QByteArray& bytes, QString* why) {
    auto refuse = [why](const QString& what) -> std::optional<RecoveryRecord> {
        if (why)
            *why = what;
        return std::nullopt;
    };
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return refuse(QStringLiteral("not JSON: ") + error.errorString());
    // For a document that is not an object, this gives an empty object, so its lookups find
    // nothing; the isObject test reports it instead.
    const QJsonObject root = document.object();
    if (!document.isObject() || root.value(QStringLiteral("format")).toString() != kFormat)
        return refuse(QStringLiteral("not a recovery record"));
    const QJsonValue version = root.value(QStringLiteral("version"));
    // A missing or non-numeric version, or any number other than kRecoveryRecordVersion, is
    // refused. The message shows the value found.
    if (!version.isDouble() || version.toDouble() != kRecoveryRecordVersion)
        return refuse(QStringLiteral("unknown version %1").arg(version.toVariant().toString()));
    // From here on every fault throws Damaged and lands in the catch below, so no partly read
    // record is ever returned.
    try {
        const QJsonValue page = Member(root, QStringLiteral("page"));
        if (!page.isObject())
            Fail(QStringLiteral("\"page\" is not an object"));
        RecoveryRecord record{ReadPage(page.toObject()), std::nullopt};
        // A record without "queue" keeps std::nullopt in that field.
        if (root.contains(QStringLiteral("queue")))
            record.queue = ReadQueue(root.value(QStringLiteral("queue")));
        return record;
    } catch (const Damaged& damaged) {
        return refuse(damaged.what);
    }
}

} // namespace tilvane::core
