#pragma once

#include <sane/sane.h>

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace tilvane::scan {

/// The options of one open device, reached by their well-known names. Every setter first
/// brings the value into the option's own constraint (the nearest entry of a list, a range
/// clamped and quantised), so that a device that refuses inexact values still takes it, and
/// every setter quietly does nothing when the device lacks the option, has it inactive or
/// does not let software set it. Descriptors are looked up again on every call, because
/// setting one option may change the others.
class SaneDeviceOptions {
  public:
    explicit SaneDeviceOptions(SANE_Handle handle) : handle_(handle) {}

    /// Sets a numeric option (integer or fixed point) to `value` in the option's unit.
    bool setNumber(const char* name, double value);
    /// Sets a numeric option to the lower or upper end of its range.
    bool setToRangeEnd(const char* name, bool upper);
    /// Sets a string option when `value` is one of the words it offers (or it offers no list).
    bool setString(const char* name, const QByteArray& value);
    /// Sets an option from text as a preset gives it: "yes"/"no" (or "true"/"false") for a
    /// switch, a number for an integer or fixed-point option, the word for a string option.
    bool setFromText(const QByteArray& name, const QByteArray& text);
    /// The words a string option offers (its list), when the device has it active with one.
    QStringList words(const char* name) const;
    /// The value of a numeric option in its unit, when the device has it active.
    std::optional<double> number(const char* name) const;

  private:
    /// Index and descriptor of an active option of one value; -1 when there is none.
    int find(const char* name, const SANE_Option_Descriptor** descriptor) const;
    bool setWord(int index, const SANE_Option_Descriptor* d, SANE_Word word);

    SANE_Handle handle_;
};

} // namespace tilvane::scan
