// Where a module works in the stereo image: both channels, one of them, the mid or the side signal.
#pragma once

class StereoPlacement {
public:
    enum Mode : int { kStereo = 0, kLeft = 1, kRight = 2, kMid = 3, kSide = 4 };

    // Any value outside Left..Side works as Stereo, so a stored out-of-range value stays audible.
    static bool IsStereo(int mode) { return mode < kLeft || mode > kSide; }

    // The module's pair (x, y) from the channel pair; single-channel placements process x alone.
    static void Split(int mode, double left, double right, double* x, double* y)
    {
        switch (mode) {
        case kRight:
            *x = right;
            *y = left;
            break;
        case kMid:
            *x = (left + right) * 0.5;
            *y = (left - right) * 0.5;
            break;
        case kSide:
            *x = (left - right) * 0.5;
            *y = (left + right) * 0.5;
            break;
        default:
            *x = left;
            *y = right;
            break;
        }
    }

    // The channel pair back from the module's pair.
    static void Join(int mode, double x, double y, double* left, double* right)
    {
        switch (mode) {
        case kRight:
            *left = y;
            *right = x;
            break;
        case kMid:
            *left = x + y;
            *right = x - y;
            break;
        case kSide:
            *left = x + y;
            *right = y - x;
            break;
        default:
            *left = x;
            *right = y;
            break;
        }
    }
};
