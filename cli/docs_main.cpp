// zevxmlul_docs: writes the tool's manual page or bash completion at build
// time, from the tool's own tables.
//   zevxmlul_docs man OUTPUT | zevxmlul_docs bash-completion OUTPUT

#include <fstream>
#include <iostream>
#include <string>

#include "completion.h"
#include "manual.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: zevxmlul_docs man|bash-completion OUTPUT\n";
        return 2;
    }
    const std::string what = argv[1];
    if (what != "man" && what != "bash-completion") {
        std::cerr << "zevxmlul_docs: unknown document \"" << what << "\"\n";
        return 2;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << (what == "man" ? zevxmlul::tool::ManualPage() : zevxmlul::tool::BashCompletion());
    out.close();
    if (!out) {
        std::cerr << "zevxmlul_docs: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
