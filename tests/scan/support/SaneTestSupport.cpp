/*
 * Test helpers around the scanner layer: a PPM writer for page files, presets that reset the
 * virtual test device, and two calls that start an asynchronous request and spin the event loop
 * until the matching signal arrives or time runs out. The waiting helpers connect before starting
 * the request, keep only signals carrying the id it returns, and disconnect before returning.
 */
#include "SaneTestSupport.h"

#include <QFile>
#include <QTest>

namespace tilvane::testing {

bool WritePpm(const detect::Bitmap24& bitmap, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The header holds the magic, the width and height, and a maximum sample of 255, so each
    // sample is one byte; a 4 x 2 bitmap gives "P6\n4 2\n255\n" followed by 24 bytes.
    file.write(QByteArray("P6\n") + QByteArray::number(bitmap.width()) + ' ' +
               QByteArray::number(bitmap.height()) + "\n255\n");
    // The buffer is reused for every row, since each row fills all of its width * 3 bytes.
    QByteArray row(bitmap.width() * 3, Qt::Uninitialized);
    for (int y = 0; y < bitmap.height(); ++y) {
        const detect::RGB32* p = bitmap.row(y);
        for (int x = 0; x < bitmap.width(); ++x) {
            row[3 * x] = static_cast<char>(p[x].R);
            row[3 * x + 1] = static_cast<char>(p[x].G);
            row[3 * x + 2] = static_cast<char>(p[x].B);
        }
        file.write(row);
    }
    return file.flush();
}

scan::OptionPreset Preset(const char* device, const char* option, const QByteArray& value) {
    return scan::OptionPreset{QByteArray(device), QByteArray(option), value};
}

QList<scan::OptionPreset> TestDevice(const QByteArray& picture,
                                     QList<std::pair<const char*, QByteArray>> extra) {
    // Only options that are active in colour mode, which the scanner layer sets first.
    QList<scan::OptionPreset> presets = {
        Preset("test:0", "depth", "8"),
        Preset("test:0", "three-pass", "no"),
        Preset("test:0", "hand-scanner", "no"),
        Preset("test:0", "ppl-loss", "0"),
        Preset("test:0", "read-limit", "no"),
        Preset("test:0", "read-delay", "no"),
        Preset("test:0", "read-return-value", "Default"),
        Preset("test:0", "test-picture", picture),
    };
    for (const auto& [option, value] : extra)
        presets << Preset("test:0", option, value);
    return presets;
}

LayerScan ScanAndWait(scan::SaneScanner& scanner, const QByteArray& device, int dpi,
                      int timeoutMs) {
    LayerScan run;
    // This stays 0 until startScan returns, and the lambdas capture it by reference, so only
    // signals for the returned job are kept.
    quint64 job = 0;
    const auto progress =
        QObject::connect(&scanner, &scan::SaneScanner::scanProgress, [&](quint64 j, int percent) {
            if (j == job)
                run.progress << percent;
        });
    const auto ended = QObject::connect(&scanner, &scan::SaneScanner::scanEnded,
                                        [&](quint64 j, std::shared_ptr<scan::ScanOutcome> outcome) {
                                            if (j == job)
                                                run.outcome = std::move(outcome);
                                        });
    job = scanner.startScan(device, dpi);
    (void)QTest::qWaitFor([&] { return run.outcome != nullptr; }, timeoutMs);
    // Both connections are removed before returning, as their lambdas refer to locals of this
    // call.
    QObject::disconnect(progress);
    QObject::disconnect(ended);
    return run;
}

QList<scan::SaneDeviceInfo> ListAndWait(scan::SaneScanner& scanner, int timeoutMs) {
    QList<scan::SaneDeviceInfo> devices;
    // The answered flag, not the list, marks the reply, so an empty device list still ends the
    // wait early.
    bool answered = false;
    quint64 request = 0;
    const auto c = QObject::connect(&scanner, &scan::SaneScanner::devicesListed,
                                    [&](quint64 r, QList<scan::SaneDeviceInfo> list) {
                                        if (r == request) {
                                            devices = list;
                                            answered = true;
                                        }
                                    });
    request = scanner.listDevices();
    (void)QTest::qWaitFor([&] { return answered; }, timeoutMs);
    QObject::disconnect(c);
    return devices;
}

} // namespace tilvane::testing
