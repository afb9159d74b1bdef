#pragma once

// The form the tool prints its results in, chosen by --json and --compact.

#include <iostream>
#include <string>
#include <utility>

#include "export_table.h"

namespace zevxmlul::tool {

// How results are printed: lines, or one JSON object, indented or compact.
struct Format {
    bool json = false;
    bool compact = false;

    std::string dump(const Json& value) const {
        constexpr int kIndent = 2;
        return value.dump(compact ? -1 : kIndent, ' ', false, Json::error_handler_t::replace) +
               "\n";
    }

    // With --json, prints the object of one outcome, its exit status last;
    // returns the status.
    int finish(Json object, int status) const {
        if (json) {
            object["exitStatus"] = status;
            std::cout << dump(object);
        }
        return status;
    }
};

}  // namespace zevxmlul::tool
