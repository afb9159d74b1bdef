#pragma once

namespace zevxmlul::frame {

// Shows a message to the user through the installed handler; stands in for
// the platform's modal message box.
void ShowMessage(const char* text);

}  // namespace zevxmlul::frame
