#pragma once

namespace zevxmlul::frame {

// Hands a message meant for the user to the handler the host installed with
// SetMessageHandler (standard error by default), where a desktop build would
// show a modal message box.
void PassToMessageHandler(const char* text);

}  // namespace zevxmlul::frame
