// Integer rectangle in window pixels; right and bottom are exclusive, all zero means empty.
#pragma once

struct IRECT {
    int L = 0;
    int T = 0;
    int R = 0;
    int B = 0;

    IRECT() = default;
    IRECT(int left, int top, int right, int bottom) : L(left), T(top), R(right), B(bottom) {}

    bool Empty() const { return L == 0 && T == 0 && R == 0 && B == 0; }
    bool Contains(int x, int y) const { return !Empty() && x >= L && x < R && y >= T && y < B; }
    int W() const { return R - L; }
    int H() const { return B - T; }
    bool operator==(const IRECT& other) const = default;
};
