// Where the engine copy of one parameter lives, and how a plain value is stored there.
#pragma once

// An int for switches, enumerations and integer parameters, a double for continuous ones; neither for a
// parameter without an engine copy (or one its binder does not hold).
struct EngineCopy {
    int* i = nullptr;
    double* d = nullptr;

    static EngineCopy Of(int& copy) { return {&copy, nullptr}; }
    static EngineCopy Of(double& copy) { return {nullptr, &copy}; }

    explicit operator bool() const { return i != nullptr || d != nullptr; }
    double Get() const { return i != nullptr ? double(*i) : *d; }
    // Stores a plain value (truncated toward zero for int copies); answers whether it changed.
    bool Store(double value) const
    {
        if (i != nullptr) {
            const int v = int(value);
            const bool changed = *i != v;
            *i = v;
            return changed;
        }
        if (d != nullptr) {
            const bool changed = *d != value;
            *d = value;
            return changed;
        }
        return false;
    }
};
