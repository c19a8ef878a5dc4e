// The definition of every parameter as data: names, kinds, ranges, defaults, units, texts and shapes.
#pragma once

#include <span>

#include "core/ValPair.h"

class IParam;
class ICustomShape;

class ParameterTable {
public:
    enum class Kind { Enum, Int, Double };
    enum class Shape { Linear, Decade, VolumeFader };

    struct Text {
        int value;
        const char* text;
    };

    // One parameter, or one setting that both instances of a module pair share; the arrays hold
    // the first and the second instance (entry 1 unused for a single parameter).
    struct Row {
        int count;
        int index[2];
        const char* id[2];
        const char* name[2];
        Kind kind[2];
        double min;
        double max;
        double step;
        double defaultValue[2];
        const char* unit;
        std::span<const Text> texts;
        Shape shape;
        bool preset;
    };

    // A parameter index resolved to its row and instance; row is null for an unknown index.
    struct Entry {
        const Row* row = nullptr;
        int instance = 0;
    };

    static std::span<const Row> Rows();
    static Entry Find(int index);

    // Defines one parameter from its row: the Define operation, the display texts in row order, then
    // the shape. The default comes from the caller, which reads it from the parameter's mirror.
    static void Define(IParam& param, const Row& row, int instance, double defaultValue);

    static std::span<const ValPair> VolumeFaderPoints();
    static std::span<const ValPair> MeterNeedlePoints();
    // Replaces the shape's points by the meter needle's.
    static void FillMeterNeedleShape(ICustomShape& shape);
};
