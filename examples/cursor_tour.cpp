// Builds a small document through the cursor, edits it and prints it.
#include <cstdio>

#include "zevxmlul/zevxmlul.h"

int main() {
    using zevxmlul::CXmlCursor;
    try {
        CXmlCursor cursor;
        cursor.InsertElementAfter("DEVICES", nullptr);
        cursor.InsertChildElementAfter("DEVICE", nullptr);
        // The attribute goes on DEVICE, the child position, while DEVICES is still the current
        // element. DescendIntoChild then makes DEVICE current, so that the next two children land
        // inside it.
        cursor.AssignChildAttribute("deviceType", "printer");
        cursor.DescendIntoChild();
        cursor.InsertChildElementAfter("DEVICEID", "D1");
        cursor.InsertChildElementAfter("NAME", "Front desk & lobby");
        std::printf("%s", cursor.DocumentText().c_str());

        // The child position rests on the NAME just inserted and a seek goes on from there, so it
        // is cleared to search from the first child again.
        cursor.ClearChildPosition();
        cursor.SeekChildElement("NAME");
        cursor.ReplaceChildElementText("Back office");
        std::printf("\nAfter renaming the device:\n%s", cursor.DocumentText().c_str());
    } catch (const zevxmlul::_com_error& error) {
        std::fprintf(stderr, "cursor_tour: %s\n", error.what());
        return 3;
    }
    return 0;
}
