/*
 * Plays the WIA automation interface in memory for tests. Properties live in maps keyed by the
 * decimal text of their id. The device info, device and item objects share one ScriptedWiaDevice
 * through shared_ptr, while the manager, common dialog and image file keep a reference to the
 * ScriptedWia, which must outlive them. Failures are acted out by throwing WiaError, chosen by
 * present, readOnly, failRead, failWrite and transfer.
 */
#include "ScriptedWia.h"

#include <QFile>

namespace tilvane::testing {

using namespace scan::wia;

void ScriptedProperties::set(int id, const QVariant& value, bool readOnly) {
    // Both failure flags are reset here; a test sets them afterwards through properties. The id
    // 3090 becomes the key "3090", the same text form the interface passes in.
    properties[QString::number(id)] = ScriptedProperty{value, readOnly, false, false};
}

bool ScriptedProperties::Exists(const QString& id) {
    return properties.contains(id);
}

QVariant ScriptedProperties::Value(const QString& id) {
    const auto it = properties.find(id);
    if (it == properties.end())
        throw WiaError("Property not found.");
    // Presence is checked first, so an absent id reports not found even when a read would fail.
    if (it->failRead)
        throw WiaError("The device is not responding.");
    return it->value;
}

void ScriptedProperties::SetValue(const QString& id, const QVariant& value) {
    const auto it = properties.find(id);
    if (it == properties.end())
        throw WiaError("Property not found.");
    // A rejected write leaves both the value and writes unchanged; only accepted writes are
    // logged, as "6147=300".
    if (it->readOnly || it->failWrite)
        throw WiaError("The parameter is incorrect.");
    it->value = value;
    writes << id + QLatin1Char('=') + value.toString();
}

bool ScriptedProperties::IsReadOnly(const QString& id) {
    const auto it = properties.find(id);
    if (it == properties.end())
        throw WiaError("Property not found.");
    return it->readOnly;
}

namespace {

class Item : public IWiaItem {
  public:
    explicit Item(std::shared_ptr<ScriptedWiaDevice> d) : d_(std::move(d)) {}
    IWiaProperties& Properties() override { return d_->item; }

  private:
    std::shared_ptr<ScriptedWiaDevice> d_;
};

class Device : public IWiaDevice {
  public:
    explicit Device(std::shared_ptr<ScriptedWiaDevice> d) : d_(std::move(d)) {}
    IWiaProperties& Properties() override { return d_->device; }
    std::shared_ptr<IWiaItem> Item(int index) override {
        // Only index 1 exists, and each call makes a new Item over the same shared device, so item
        // properties persist from call to call.
        if (index != 1)
            throw WiaError("No such item.");
        return std::make_shared<testing::Item>(d_);
    }

  private:
    std::shared_ptr<ScriptedWiaDevice> d_;
};

class DeviceInfo : public IWiaDeviceInfo {
  public:
    explicit DeviceInfo(std::shared_ptr<ScriptedWiaDevice> d) : d_(std::move(d)) {}
    int Type() override { return d_->type; }
    IWiaProperties& Properties() override { return d_->info; }
    std::shared_ptr<IWiaDevice> Connect() override {
        // Every connect is counted, so a test can see how often the device was opened.
        ++d_->connects;
        return std::make_shared<Device>(d_);
    }

  private:
    std::shared_ptr<ScriptedWiaDevice> d_;
};

class Manager : public IWiaDeviceManager {
  public:
    explicit Manager(ScriptedWia& wia) : wia_(wia) {}
    int DeviceInfoCount() override { return static_cast<int>(wia_.devices.size()); }
    std::shared_ptr<IWiaDeviceInfo> DeviceInfo(int index) override {
        // Indices are 1-based: index 1 maps to devices[0].
        if (index < 1 || index > wia_.devices.size())
            throw WiaError("Index out of range.");
        return std::make_shared<testing::DeviceInfo>(wia_.devices[index - 1]);
    }

  private:
    ScriptedWia& wia_;
};

class ImageFile : public IWiaImageFile {
  public:
    ImageFile(ScriptedWia& wia) : wia_(wia) {}
    QString FormatID() override { return wia_.imageFormat; }
    QByteArray FileData() override { return wia_.imageData; }
    void SaveFile(const QString& path) override {
        QFile file(path);
        // A short write counts as failure, and only a fully written path is recorded in
        // savedFiles.
        if (!file.open(QIODevice::WriteOnly) || file.write(wia_.imageData) != wia_.imageData.size())
            throw WiaError("The file cannot be written.");
        wia_.savedFiles << path;
    }

  private:
    ScriptedWia& wia_;
};

class CommonDialog : public IWiaCommonDialog {
  public:
    explicit CommonDialog(ScriptedWia& wia) : wia_(wia) {}
    std::shared_ptr<IWiaImageFile> ShowTransfer(IWiaItem&, const QString& formatId, bool) override {
        // The call is counted and its format recorded before the outcome is chosen, so cancelled
        // and failed transfers show up too.
        ++wia_.transfers;
        wia_.requestedFormat = formatId;
        switch (wia_.transfer) {
        case ScriptedTransfer::Image:
            return std::make_shared<ImageFile>(wia_);
        case ScriptedTransfer::Cancel:
            return nullptr;
        case ScriptedTransfer::Fail:
            break;
        }
        throw WiaError("The scanner is out of paper.");
    }

  private:
    ScriptedWia& wia_;
};

} // namespace

std::shared_ptr<ScriptedWiaDevice> ScriptedWia::addScanner(const QString& name, int opticalDpi) {
    auto d = std::make_shared<ScriptedWiaDevice>();
    // The name goes on both the info record and the device; device properties are read-only except
    // 3096 and 3097, and every listed item property starts at 0 and writeable.
    d->info.set(7, name, true);
    d->device.set(7, name, true);
    d->device.set(3074, 8500, true);
    d->device.set(3075, 11700, true);
    d->device.set(3090, opticalDpi, true);
    d->device.set(3091, opticalDpi, true);
    d->device.set(3096, 0);
    d->device.set(3097, 0);
    for (int id : {4103, 4104, 4106, 6146, 6147, 6148, 6149, 6150, 6151, 6152, 6154, 6155})
        d->item.set(id, 0);
    devices << d;
    return d;
}

std::unique_ptr<IWiaDeviceManager> ScriptedWia::CreateDeviceManager() {
    // With present false, both factories throw as if the interface were unavailable.
    if (!present)
        throw WiaError("Class not registered.");
    return std::make_unique<Manager>(*this);
}

std::unique_ptr<IWiaCommonDialog> ScriptedWia::CreateCommonDialog() {
    if (!present)
        throw WiaError("Class not registered.");
    return std::make_unique<CommonDialog>(*this);
}

} // namespace tilvane::testing
