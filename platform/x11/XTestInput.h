// Synthetic pointer and key input through the X server's test extension, so that events take the
// same path as a user's: used by the offline host's scripts and by window tests. Each operation holds
// SIGPIPE for its length, as the connection's do.
#pragma once

#include <cstdint>
#include <string>

class X11Connection;

class XTestInput {
public:
    struct Mods {
        bool shift = false;
        bool control = false;
        bool alt = false;
        bool super = false;
    };

    explicit XTestInput(X11Connection& connection) : mConnection(connection) {}

    // False when the server has no test extension.
    bool Available() const;
    // Screen coordinates.
    void MoveTo(int x, int y);
    // Presses and releases button (1 left, 3 right, 4/5 wheel) at (x, y) with the modifier keys held.
    void Click(int x, int y, unsigned button, const Mods& mods);
    void Press(unsigned button, const Mods& mods);
    void Release(unsigned button, const Mods& mods);
    // A key by its X key-symbol name ("Return", "Escape", "a", "Up"); false for an unknown name or a
    // symbol the keyboard map lacks.
    bool Key(const std::string& name, const Mods& mods);
    // Types each character of an ASCII text as its key (shift where the keyboard map needs it);
    // false at the first character it cannot type.
    bool Type(const std::string& text);

private:
    void Modifiers(const Mods& mods, bool down);
    bool PressSym(std::uint32_t sym, const Mods& mods);

    X11Connection& mConnection;
};
