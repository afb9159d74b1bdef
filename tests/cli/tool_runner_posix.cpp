/*
 * Runs the tool as a child process with its standard streams redirected to files, waits for it to
 * end, then returns its status and output.
 */
#include "tool_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

extern char** environ;

namespace zevxmlul::test {

ToolRun Tool::start(const std::vector<std::string>& launcher,
                    const std::vector<std::string>& arguments, const std::string& input) const {
    const std::string inPath = m_streams.file("stdin");
    const std::string outPath = m_streams.file("stdout");
    const std::string errPath = m_streams.file("stderr");
    writeFile(inPath, input);

    // With a launcher, argv[0] is the launcher's first word and the tool becomes one of its
    // arguments.
    std::vector<std::string> words = launcher;
    words.emplace_back(ZEVXMLUL_TOOL);
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers borrow from words, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);

    ToolRun result;
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << ZEVXMLUL_TOOL;
        return result;
    }
    int wait = 0;
    // Files, unlike pipes, cannot fill up and block the child while nobody reads.
    waitpid(pid, &wait, 0);
    // A death by signal is reported as shells do: SIGSEGV, 11, gives 139.
    result.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : 128 + WTERMSIG(wait);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

}  // namespace zevxmlul::test
