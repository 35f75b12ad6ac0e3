/*
 * Runs a ScannerClient on a thread of its own and relays its signals, so listing and scanning run
 * off the caller's thread. Each request takes the next number from lastRequest_, queues the work
 * to the client's thread and returns that number at once. Results come back through the relayed
 * signals.
 */
#include "SaneScanner.h"

#include "scan/ScannerClient.h"

namespace tilvane::scan {

SaneScanner::SaneScanner(QList<OptionPreset> presets, ScannerLaunch launch, QObject* parent)
    : QObject(parent), client_(new ScannerClient(std::move(launch))),
      presets_(std::move(presets)) {
    thread_.setObjectName(QStringLiteral("scanner"));
    client_->moveToThread(&thread_);
    // The client was moved to this thread, so it is deleted there once the thread's event loop has
    // finished.
    connect(&thread_, &QThread::finished, client_, &QObject::deleteLater);
    connect(client_, &ScannerClient::devicesListed, this, &SaneScanner::devicesListed);
    connect(client_, &ScannerClient::sourcesListed, this, &SaneScanner::sourcesListed);
    connect(client_, &ScannerClient::scanProgress, this, &SaneScanner::scanProgress);
    connect(client_, &ScannerClient::sheetScanned, this, &SaneScanner::sheetScanned);
    connect(client_, &ScannerClient::scanEnded, this, &SaneScanner::scanEnded);
    connect(client_, &ScannerClient::notice, this, &SaneScanner::notice);
    thread_.start();
}

SaneScanner::~SaneScanner() {
    // cancel and stop are called directly, not queued, so they are not held behind work already
    // queued to the client. shutdown then runs on the client's thread, and
    // BlockingQueuedConnection makes this wait for it before the loop is quit and joined.
    client_->cancel(lastRequest_);
    client_->stop();
    QMetaObject::invokeMethod(client_, &ScannerClient::shutdown, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

quint64 SaneScanner::listDevices() {
    const quint64 request = ++lastRequest_;
    // The lambda captures the client pointer and request number by value, so nothing of this
    // object is read on the client's thread.
    QMetaObject::invokeMethod(
        client_, [c = client_, request] { c->listDevices(request); }, Qt::QueuedConnection);
    return request;
}

quint64 SaneScanner::listSources(const QByteArray& device) {
    const quint64 request = ++lastRequest_;
    QMetaObject::invokeMethod(
        client_, [c = client_, request, device] { c->listSources(request, device); },
        Qt::QueuedConnection);
    return request;
}

quint64 SaneScanner::startScan(const QByteArray& device, int dpi, ScanSource source) {
    const quint64 job = ++lastRequest_;
    ScanRequest request;
    request.device = device;
    request.dpi = dpi;
    request.source = source;
    // The presets given at construction are copied into every scan request.
    request.presets = presets_;
    QMetaObject::invokeMethod(
        client_, [c = client_, job, request] { c->scan(job, request); }, Qt::QueuedConnection);
    return job;
}

void SaneScanner::cancel(quint64 job) {
    client_->cancel(job);
}

} // namespace tilvane::scan
