#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>

namespace tilvane::scan::wia {

/// The operations of the Windows Image Acquisition automation layer that the WIA component
/// uses, and nothing more. A Windows build backs them with the automation objects; this system
/// has none (NoWiaAutomation.h); the tests drive them with a scripted device model. Every
/// operation may throw a std::exception whose text is the layer's own explanation.

/// A failure of the automation layer.
class WiaError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// The property collection of a device, a device's information record or an item. Property
/// IDs are passed as decimal text ("3074"), as the automation layer accepts them.
class IWiaProperties {
  public:
    virtual ~IWiaProperties() = default;
    virtual bool Exists(const QString& id) = 0;
    /// An integer (int) or a text (QString).
    virtual QVariant Value(const QString& id) = 0;
    virtual void SetValue(const QString& id, const QVariant& value) = 0;
    virtual bool IsReadOnly(const QString& id) = 0;
};

/// An item of a device: its first item is the flatbed of an ordinary scanner.
class IWiaItem {
  public:
    virtual ~IWiaItem() = default;
    virtual IWiaProperties& Properties() = 0;
};

/// A connected device.
class IWiaDevice {
  public:
    virtual ~IWiaDevice() = default;
    virtual IWiaProperties& Properties() = 0;
    /// The item at `index`, counted from 1.
    virtual std::shared_ptr<IWiaItem> Item(int index) = 0;
};

/// What the device manager knows of a device before connecting to it.
class IWiaDeviceInfo {
  public:
    virtual ~IWiaDeviceInfo() = default;
    /// 1 for a scanner; cameras and video devices have other types.
    virtual int Type() = 0;
    virtual IWiaProperties& Properties() = 0;
    virtual std::shared_ptr<IWiaDevice> Connect() = 0;
};

class IWiaDeviceManager {
  public:
    virtual ~IWiaDeviceManager() = default;
    virtual int DeviceInfoCount() = 0;
    /// The device information at `index`, counted from 1.
    virtual std::shared_ptr<IWiaDeviceInfo> DeviceInfo(int index) = 0;
};

/// An image received from a transfer.
class IWiaImageFile {
  public:
    virtual ~IWiaImageFile() = default;
    virtual QString FormatID() = 0;
    virtual QByteArray FileData() = 0;
    virtual void SaveFile(const QString& path) = 0;
};

class IWiaCommonDialog {
  public:
    virtual ~IWiaCommonDialog() = default;
    /// Runs the transfer of `item` with the layer's own progress window. Returns the image,
    /// or nothing when the user cancelled (with `cancelError` false).
    virtual std::shared_ptr<IWiaImageFile> ShowTransfer(IWiaItem& item, const QString& formatId,
                                                        bool cancelError) = 0;
};

/// Creates the two top-level automation objects; throws when the layer is not available.
class IWiaAutomation {
  public:
    virtual ~IWiaAutomation() = default;
    virtual std::unique_ptr<IWiaDeviceManager> CreateDeviceManager() = 0;
    virtual std::unique_ptr<IWiaCommonDialog> CreateCommonDialog() = 0;
};

} // namespace tilvane::scan::wia
