#include "frame/message_handler.h"

#include <atomic>
#include <cstdio>

#include "zevxmlul/types.h"

namespace zevxmlul {

namespace {

void writeToStandardError(const char* text) { std::fprintf(stderr, "%s\n", text); }

std::atomic<MessageHandler> g_handler{&writeToStandardError};

}  // namespace

MessageHandler SetMessageHandler(MessageHandler handler) {
    return g_handler.exchange(handler != nullptr ? handler : &writeToStandardError);
}

namespace frame {

void PassToMessageHandler(const char* text) { g_handler.load()(text); }

}  // namespace frame

}  // namespace zevxmlul
