// How a control's images and fills are blended into the back buffer.
#pragma once

struct IChannelBlend {
    enum Mode { kBlendNone = 0, kBlendClobber = 1, kBlendAdd = 2, kBlendColorDodge = 3 };
    // Weight of greyed or dimmed controls.
    static constexpr float kDimmedWeight = 0.25f;

    int mMethod = kBlendNone;
    float mWeight = 1.0f;

    IChannelBlend() = default;
    IChannelBlend(int method, float weight = 1.0f) : mMethod(method), mWeight(weight) {}
};
