/*
 * Sets and reads options of an open SANE device by their names. Every public method first calls
 * find, which looks the option up again by walking the descriptors and accepts only an active one
 * that holds a value. Numbers are turned into the option's word (scaled for fixed point), brought
 * into its range or word list by Constrain, and set through setWord. Strings must fit the option's
 * buffer and appear in its list, if it has one. The readers return a string option's list or a
 * numeric value converted back to its unit.
 */
#include "SaneDeviceOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tilvane::scan {

namespace {

// Only a single word counts, so integer or fixed-point arrays are refused.
bool IsNumber(const SANE_Option_Descriptor* d) {
    return (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED) &&
           d->size == static_cast<SANE_Int>(sizeof(SANE_Word));
}

/// Brings a value into the option's constraint, in the option's own word representation.
SANE_Word Constrain(const SANE_Option_Descriptor* d, SANE_Word word) {
    if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
        const SANE_Range& r = *d->constraint.range;
        // The value is clamped in 64 bits so that the step arithmetic below cannot overflow a
        // SANE_Word.
        std::int64_t v = std::clamp<std::int64_t>(word, r.min, r.max);
        if (r.quant > 0) {
            // Rounds to the nearest step, with halves going up. With min 0, max 100 and quant 40,
            // a word of 100 gives 3 steps, which is 120. That is above max, so it drops back to
            // 80.
            const std::int64_t steps = (v - r.min + r.quant / 2) / r.quant;
            v = r.min + steps * r.quant;
            if (v > r.max)
                v -= r.quant;
        }
        return static_cast<SANE_Word>(v);
    }
    if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list &&
        d->constraint.word_list[0] > 0) {
        const SANE_Word* list = d->constraint.word_list;
        SANE_Word best = list[1];
        for (SANE_Word i = 2; i <= list[0]; ++i) {
            // Picks the nearest entry, keeping the earlier one on a tie. For the list 75, 150, 300
            // and a word of 200, the result is 150.
            if (std::llabs(std::int64_t{list[i]} - word) < std::llabs(std::int64_t{best} - word))
                best = list[i];
        }
        return best;
    }
    return word;
}

SANE_Word ToWord(const SANE_Option_Descriptor* d, double value) {
    // A fixed-point value is scaled by 2^SANE_FIXED_SCALE_SHIFT, so 1.5 becomes 98304.
    const double scaled =
        d->type == SANE_TYPE_FIXED ? value * (1 << SANE_FIXED_SCALE_SHIFT) : value;
    // The rounded value is clamped to the 32-bit range before the cast, so large values saturate
    // instead of wrapping.
    return static_cast<SANE_Word>(
        std::clamp<long long>(std::llround(scaled), INT32_MIN, INT32_MAX));
}

} // namespace

int SaneDeviceOptions::find(const char* name, const SANE_Option_Descriptor** descriptor) const {
    SANE_Int count = 0;
    // Option 0 holds the number of options, and the real options start at index 1.
    if (sane_control_option(handle_, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return -1;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, i);
        if (!d || !d->name || std::strcmp(d->name, name) != 0)
            continue;
        // A match by name that is a group, a button or inactive ends the search with -1; later
        // options are not looked at.
        if (d->type == SANE_TYPE_GROUP || d->type == SANE_TYPE_BUTTON ||
            !SANE_OPTION_IS_ACTIVE(d->cap))
            return -1;
        *descriptor = d;
        return i;
    }
    return -1;
}

bool SaneDeviceOptions::setWord(int index, const SANE_Option_Descriptor* d, SANE_Word word) {
    // Options that software may not set are refused before any constraint is applied.
    if (!SANE_OPTION_IS_SETTABLE(d->cap))
        return false;
    SANE_Word value = Constrain(d, word);
    SANE_Int info = 0;
    return sane_control_option(handle_, index, SANE_ACTION_SET_VALUE, &value, &info) ==
           SANE_STATUS_GOOD;
}

bool SaneDeviceOptions::setNumber(const char* name, double value) {
    const SANE_Option_Descriptor* d = nullptr;
    const int index = find(name, &d);
    if (index < 0 || !IsNumber(d))
        return false;
    return setWord(index, d, ToWord(d, value));
}

bool SaneDeviceOptions::setToRangeEnd(const char* name, bool upper) {
    const SANE_Option_Descriptor* d = nullptr;
    const int index = find(name, &d);
    if (index < 0 || !IsNumber(d) || d->constraint_type != SANE_CONSTRAINT_RANGE ||
        !d->constraint.range)
        return false;
    // Even the range ends go through Constrain in setWord, so a max that is not on a quant step is
    // moved onto one.
    return setWord(index, d, upper ? d->constraint.range->max : d->constraint.range->min);
}

bool SaneDeviceOptions::setString(const char* name, const QByteArray& value) {
    const SANE_Option_Descriptor* d = nullptr;
    const int index = find(name, &d);
    // The value plus its terminating NUL must fit within the option's declared size.
    if (index < 0 || d->type != SANE_TYPE_STRING || !SANE_OPTION_IS_SETTABLE(d->cap) ||
        value.size() + 1 > d->size)
        return false;
    if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list) {
        bool offered = false;
        // The list ends at a null pointer, and the comparison is of contents, not pointers.
        for (const SANE_String_Const* s = d->constraint.string_list; *s && !offered; ++s)
            offered = value == *s;
        if (!offered)
            return false;
    }
    // The buffer is the option's full size and zero-filled, so the copied text is always
    // terminated.
    std::vector<char> buffer(static_cast<std::size_t>(d->size), '\0');
    std::memcpy(buffer.data(), value.constData(), static_cast<std::size_t>(value.size()));
    SANE_Int info = 0;
    return sane_control_option(handle_, index, SANE_ACTION_SET_VALUE, buffer.data(), &info) ==
           SANE_STATUS_GOOD;
}

bool SaneDeviceOptions::setFromText(const QByteArray& name, const QByteArray& text) {
    const SANE_Option_Descriptor* d = nullptr;
    const int index = find(name.constData(), &d);
    if (index < 0)
        return false;
    switch (d->type) {
    case SANE_TYPE_BOOL: {
        const QByteArray t = text.toLower();
        // The text is lower-cased first, so "Yes" and "TRUE" are accepted; any other text is
        // refused.
        if (t != "yes" && t != "no" && t != "true" && t != "false")
            return false;
        if (!SANE_OPTION_IS_SETTABLE(d->cap))
            return false;
        SANE_Bool on = (t == "yes" || t == "true") ? SANE_TRUE : SANE_FALSE;
        return sane_control_option(handle_, index, SANE_ACTION_SET_VALUE, &on, nullptr) ==
               SANE_STATUS_GOOD;
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
        bool ok = false;
        const double value = text.toDouble(&ok);
        // Both the number parse and the single-word check must pass before anything is set.
        return ok && IsNumber(d) && setWord(index, d, ToWord(d, value));
    }
    case SANE_TYPE_STRING:
        // setString looks the option up again by name and applies its own size and list checks.
        return setString(name.constData(), text);
    default:
        return false;
    }
}

QStringList SaneDeviceOptions::words(const char* name) const {
    QStringList words;
    const SANE_Option_Descriptor* d = nullptr;
    if (find(name, &d) < 0 || d->type != SANE_TYPE_STRING ||
        d->constraint_type != SANE_CONSTRAINT_STRING_LIST || !d->constraint.string_list)
        return words;
    for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
        words << QString::fromUtf8(*s);
    return words;
}

std::optional<double> SaneDeviceOptions::number(const char* name) const {
    const SANE_Option_Descriptor* d = nullptr;
    const int index = find(name, &d);
    if (index < 0 || !IsNumber(d))
        return std::nullopt;
    SANE_Word word = 0;
    if (sane_control_option(handle_, index, SANE_ACTION_GET_VALUE, &word, nullptr) !=
        SANE_STATUS_GOOD)
        return std::nullopt;
    // SANE_UNFIX divides by 65536, so 98304 reads back as 1.5.
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : static_cast<double>(word);
}

} // namespace tilvane::scan
