/*
 * Keeps one process-wide message handler, which can be swapped while other threads send through
 * it.
 */
#include "frame/message_handler.h"

#include <atomic>
#include <cstdio>

#include "zevxmlul/types.h"

namespace zevxmlul {

namespace {

void WriteToStandardError(const char* text) { std::fprintf(stderr, "%s\n", text); }

std::atomic<MessageHandler> g_handler{&WriteToStandardError};

}  // namespace

MessageHandler SetMessageHandler(MessageHandler handler) {
    // Null puts standard error back, so the stored pointer is callable without a check.
    return g_handler.exchange(handler != nullptr ? handler : &WriteToStandardError);
}

namespace frame {

void PassToMessageHandler(const char* text) { g_handler.load()(text); }

}  // namespace frame

}  // namespace zevxmlul
