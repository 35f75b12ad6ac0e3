// The single-instance message framing. Read in pieces of any size the message gives the same
// result as read at once, the reader never holds more than one message can be, a complete
// message framed again gives the same bytes, and any path framed and read gives that path,
// whatever its bytes.
#include "core/FileName.h"
#include "core/HandOverMessage.h"
#include "fuzz/FuzzCheck.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tilvane::core;
    if (size < 1)
        return 0;
    // The first byte sets the size of the pieces the rest arrives in.
    const int piece = data[0] % 16 + 1;
    const QByteArrayView stream(data + 1, static_cast<qsizetype>(size - 1));

    HandOverReader whole;
    whole.take(stream);
    HandOverReader pieces;
    for (qsizetype at = 0; at < stream.size(); at += piece) {
        pieces.take(stream.sliced(at, std::min<qsizetype>(piece, stream.size() - at)));
        FUZZ_CHECK(pieces.held() <= kHandOverHeaderBytes + kMaxHandOverBytes,
                   "the reader holds at most one message");
    }
    FUZZ_CHECK(whole.state() == pieces.state() && whole.paths() == pieces.paths(),
               "pieces give what the whole gives");
    if (whole.state() == HandOverReader::State::Complete) {
        const QList<QByteArray> frames = FrameHandOvers(whole.paths());
        const QByteArray again = frames.isEmpty() ? FrameHandOver(QString()) : frames.front();
        FUZZ_CHECK(frames.size() <= 1, "a message read fits one message again");
        FUZZ_CHECK(again == stream.first(again.size()).toByteArray(),
                   "a message read and framed again is the same bytes");
    }

    // Any bytes but NUL can be a path, UTF-8 or not.
    const QString path = DecodeFileName(stream.toByteArray().replace('\0', QByteArray()));
    HandOverReader back;
    back.take(FrameHandOver(path));
    const bool fits = EncodeFileName(path).size() <= kMaxHandOverBytes;
    FUZZ_CHECK(back.state() == HandOverReader::State::Complete, "a framed path is complete");
    FUZZ_CHECK(back.path() == (fits ? path : QString()), "a framed path reads back");
    return 0;
}
