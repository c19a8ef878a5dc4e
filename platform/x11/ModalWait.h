// A wait that is modal to the whole application (an alert, a file or colour chooser): while one
// runs, the editor's windows refuse pointer, wheel and key input, as the system's own modal alerts
// refuse it to every other window of the process; drawing, exposure and timers go on. Menus take
// their input by a grab instead and need none.
#pragma once

class ModalWait {
public:
    // The wait runs from construction to destruction; waits nest. Main thread only.
    ModalWait();
    ~ModalWait();
    ModalWait(const ModalWait&) = delete;
    ModalWait& operator=(const ModalWait&) = delete;

    // Whether a modal wait runs in this process.
    static bool Running();
};
