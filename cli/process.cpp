/*
 * Makes a lost write visible in the exit status, by flushing the C++ stream before the C one and
 * then checking both.
 */
#include "process.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "errors.h"

namespace zevxmlul::tool {

int FinishOutput(int status) {
    errno = 0;
    std::cout.flush();
    const bool flushed = std::fflush(stdout) == 0;
    // Saved before the message is written, since that output may change errno.
    const int error = errno;
    if (flushed && std::cout && !std::ferror(stdout)) return status;
    std::cerr << "zevxmlul: cannot write the output"
              << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << "\n";
    return status != kExitSuccess ? status : kExitInternal;
}

}  // namespace zevxmlul::tool
