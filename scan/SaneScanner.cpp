#include "SaneScanner.h"

#include "scan/SaneSession.h"

namespace tilvane::scan {

SaneScanner::SaneScanner(QList<TOptionPreset> presets, QObject* parent)
    : QObject(parent), session_(new SaneSession), presets_(std::move(presets)) {
    thread_.setObjectName(QStringLiteral("scanner"));
    session_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, session_, &QObject::deleteLater);
    connect(session_, &SaneSession::devicesListed, this, &SaneScanner::devicesListed);
    connect(session_, &SaneSession::scanProgress, this, &SaneScanner::scanProgress);
    connect(session_, &SaneSession::scanEnded, this, &SaneScanner::scanEnded);
    thread_.start();
}

SaneScanner::~SaneScanner() {
    session_->cancel(lastRequest_);
    QMetaObject::invokeMethod(session_, &SaneSession::shutdown, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

quint64 SaneScanner::listDevices() {
    const quint64 request = ++lastRequest_;
    QMetaObject::invokeMethod(
        session_, [s = session_, request] { s->listDevices(request); }, Qt::QueuedConnection);
    return request;
}

quint64 SaneScanner::startScan(const QByteArray& device, int dpi) {
    const quint64 job = ++lastRequest_;
    ScanRequest request;
    request.device = device;
    request.dpi = dpi;
    request.presets = presets_;
    QMetaObject::invokeMethod(
        session_, [s = session_, job, request] { s->scan(job, request); }, Qt::QueuedConnection);
    return job;
}

void SaneScanner::cancel(quint64 job) {
    session_->cancel(job);
}

} // namespace tilvane::scan
