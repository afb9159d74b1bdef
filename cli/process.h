#pragma once

// What the tool does about signals and about its own output, beside the
// library calls it makes.

#include <memory>

namespace zevxmlul::tool {

// SIGINT and SIGTERM end the tool with status 128 + the signal's number
// (130, 143) and a line on stderr; SIGXFSZ is ignored, so that a write past
// a file-size limit fails with its message instead of killing the tool. On
// Windows, Ctrl+C and Ctrl+Break (and closing the console) end it with 130.
void SetUpSignals();

// While one exists, SIGINT and SIGTERM are held back: the library call in
// progress finishes, or fails, and leaves its file whole before the tool
// stops; a call waiting for a file's lock stops waiting at once (the
// library's CancelLockWaits). A signal that came meanwhile ends the tool
// when the object goes.
class HeldSignals {
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    struct Previous;
    std::unique_ptr<Previous> m_previous;
};

// Flushes stdout and checks that everything printed reached it. Returns
// status, or kExitInternal after a message on stderr when the output was
// lost (a full disk, a closed pipe); a failing status is kept.
int FinishOutput(int status);

}  // namespace zevxmlul::tool
