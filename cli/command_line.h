#pragma once

// The command line, parsed by CLI11 into one subcommand per export plus the
// tool's own commands (help, show, walk), with the options every command
// takes.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "call.h"
#include "export_table.h"
#include "help.h"
#include "output_format.h"

namespace zevxmlul::tool {

class CommandLine {
public:
    CommandLine();

    // words: the program's name, then the words to parse. Raises CLI11's
    // CallForHelp or ParseError.
    void parse(const std::vector<std::string>& words);

    // The --lock-timeout value in milliseconds, or -1 when none was given;
    // raises UsageError when it is not a number of seconds in range.
    int lockTimeoutMilliseconds() const;
    // The --code-page value, or null when none was given.
    const char* codePage() const;
    // The --cache-limit value in bytes, or nothing when none was given;
    // raises UsageError when it is not a number of megabytes in range.
    std::optional<std::size_t> cacheLimitBytes() const;
    CLI::App* chosen() const {
        auto parsed = m_app.get_subcommands();
        return parsed.empty() ? nullptr : parsed.front();
    }
    bool isHelp(const CLI::App* sub) const { return sub == m_help; }
    bool isShow(const CLI::App* sub) const { return sub == m_show; }
    bool isWalk(const CLI::App* sub) const { return sub == m_walk; }
    const std::string& helpTopic() const { return m_helpTopic; }
    const std::string& file() const { return m_file; }
    const std::string& key() const { return m_key; }
    bool keyGiven() const { return m_walk->count("KEY") > 0; }

    Arguments& argumentsOf(const Export& exported) {
        return m_arguments[static_cast<std::size_t>(&exported - AllExports().data())];
    }

private:
    void addExport(const Export& exported, Arguments& arguments);
    static void addParam(CLI::App& sub, const Param& param, Arguments& arguments, std::size_t p);
    // The options that fill a record or name the records' source.
    static void addRecordOption(CLI::App& sub, const ToolOption& option, Arguments& arguments);

    CLI::App m_app{"calls the exports of libzevxmlul", "zevxmlul"};
    std::vector<Arguments> m_arguments;
    Format m_format;
    std::string m_lockTimeoutText;
    std::string m_codePage;
    std::string m_cacheLimitText;
    CLI::App* m_help = nullptr;
    CLI::App* m_show = nullptr;
    CLI::App* m_walk = nullptr;
    std::string m_helpTopic;
    std::string m_file;
    std::string m_key;
};

}  // namespace zevxmlul::tool
