// A host control as the host library holds it: code, name, default and the current encoded value.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/rtas/FourCharCode.h"

enum class ControlKind { OnOff, List, Discrete, Linear };

class CPluginControl {
public:
    CPluginControl(FourCC code, std::string name, bool automatable);
    virtual ~CPluginControl() = default;
    CPluginControl(const CPluginControl&) = delete;
    CPluginControl& operator=(const CPluginControl&) = delete;

    virtual ControlKind Kind() const = 0;
    // The control's range, step and default in plain numbers (list and switch: entry indices).
    virtual double PlainMin() const = 0;
    virtual double PlainMax() const = 0;
    virtual double PlainStep() const = 0;
    virtual double PlainDefault() const = 0;
    // The plain number an encoded value stands for, and the nearest encoded value of a plain number.
    virtual double ToPlain(std::int32_t value) const = 0;
    virtual std::int32_t FromPlain(double plain) const = 0;
    // Text the host shows for an encoded value.
    virtual std::string ValueText(std::int32_t value) const;

    FourCC Code() const { return mCode; }
    const std::string& Name() const { return mName; }
    // The unit of the plain value ("dB"), for the host to show beside a number; "" for none.
    const std::string& Unit() const { return mUnit; }
    void SetUnit(std::string unit) { mUnit = std::move(unit); }
    // The plug-in's own default of the parameter behind the control, in plain numbers, where the
    // control's default is another (the value at publication, which a saved user default sets);
    // PlainDefault() when none was given.
    double ParameterDefault() const { return mParameterDefault.value_or(PlainDefault()); }
    void SetParameterDefault(double plain) { mParameterDefault = plain; }
    bool IsAutomatable() const { return mAutomatable; }

    // The encoded value; written on host threads and read by the render thread (the bypass).
    std::int32_t Value() const { return mValue.load(std::memory_order_acquire); }
    void StoreValue(std::int32_t value) { mValue.store(Limit(value), std::memory_order_release); }
    std::int32_t DefaultValue() const { return FromPlain(PlainDefault()); }

    // Between the host's touch and release of the control (a user gesture).
    bool IsTouched() const { return mTouched.load(std::memory_order_acquire); }
    void SetTouched(bool touched) { mTouched.store(touched, std::memory_order_release); }

protected:
    // Keeps an encoded value inside what this control can hold.
    virtual std::int32_t Limit(std::int32_t value) const = 0;
    // Derived constructors set the starting value once their range exists.
    void InitValue(std::int32_t value) { mValue.store(value, std::memory_order_relaxed); }

private:
    FourCC mCode;
    std::string mName;
    std::string mUnit;
    std::optional<double> mParameterDefault;
    bool mAutomatable;
    std::atomic<std::int32_t> mValue{0};
    std::atomic<bool> mTouched{false};
};
