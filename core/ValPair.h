// One point of a piecewise-linear shape: a plain value and its normalized position.
#pragma once

struct ValPair {
    double value = 0.0;
    double normalized = 0.0;
};
