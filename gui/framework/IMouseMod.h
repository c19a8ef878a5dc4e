// Modifier state of a mouse call. Aligned to eight bytes so that std::atomic<IMouseMod> is
// lock-free: the parameter-change handler reads the last modifiers on other threads.
#pragma once

struct alignas(8) IMouseMod {
    bool L = false; // left button
    bool R = false; // right button
    bool S = false; // shift
    bool C = false; // control or command
    bool A = false; // option
    bool W = false; // wheel

    IMouseMod() = default;
    IMouseMod(bool left, bool right = false, bool shift = false, bool control = false, bool option = false,
              bool wheel = false)
        : L(left), R(right), S(shift), C(control), A(option), W(wheel)
    {
    }
};
