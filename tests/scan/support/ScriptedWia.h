#pragma once

#include "scan/wia/WiaAutomation.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace tilvane::testing {

/// One scripted property: its value, whether it is read-only, and failures to act out.
struct ScriptedProperty {
    QVariant value;
    bool readOnly = false;
    bool failRead = false;
    bool failWrite = false;
};

/// A property collection that plays a device's or an item's properties and records every
/// write as "id=value".
class ScriptedProperties : public scan::wia::IWiaProperties {
  public:
    QMap<QString, ScriptedProperty> properties;
    QStringList writes;

    void set(int id, const QVariant& value, bool readOnly = false);
    bool Exists(const QString& id) override;
    QVariant Value(const QString& id) override;
    void SetValue(const QString& id, const QVariant& value) override;
    bool IsReadOnly(const QString& id) override;
};

/// A device of the scripted WIA layer: its information record, device and flatbed item.
struct ScriptedWiaDevice {
    int type = 1;              ///< 1 scanner, 2 camera, 3 video
    ScriptedProperties info;   ///< the device information's properties ("7": the name)
    ScriptedProperties device; ///< the connected device's properties
    ScriptedProperties item;   ///< the first item's properties
    int connects = 0;
};

/// How the scripted transfer ends.
enum class ScriptedTransfer { Image, Cancel, Fail };

/// A scripted WIA layer: devices, a transfer result, and counts of what was asked of it.
class ScriptedWia : public scan::wia::IWiaAutomation {
  public:
    bool present = true;
    QList<std::shared_ptr<ScriptedWiaDevice>> devices;
    ScriptedTransfer transfer = ScriptedTransfer::Image;
    QString imageFormat; ///< format ID of the delivered image
    QByteArray imageData;
    int transfers = 0;
    QString requestedFormat; ///< the format the last transfer asked for
    QStringList savedFiles;

    /// A scanner named `name` with the usual properties: bed 8500 x 11700 thousandths of an
    /// inch, optical resolution `opticalDpi`, every item property writeable.
    std::shared_ptr<ScriptedWiaDevice> addScanner(const QString& name, int opticalDpi = 1200);

    std::unique_ptr<scan::wia::IWiaDeviceManager> CreateDeviceManager() override;
    std::unique_ptr<scan::wia::IWiaCommonDialog> CreateCommonDialog() override;
};

} // namespace tilvane::testing
