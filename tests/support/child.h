// Helpers of the test programs: running code in a child process with its
// output captured, scratch directories inside the build tree (the tests
// never write /tmp of the host), and files and texts.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

struct ChildResult {
    int status = -1; // exit status, or 128 + signal number
    std::string out; // what the child wrote on standard output
    std::string err; // what the child wrote on standard error
};

// Runs fn in a forked child whose standard input holds `input` and whose
// standard output and error are captured. A child that returns from fn ends
// with status 0.
ChildResult RunInChild(const std::function<void()>& fn, std::string_view input = {});

// A fresh directory below the build tree, removed with its contents at the end
// of its scope.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string operator/(std::string_view name) const;
    // Writes a file below the directory and returns its path.
    std::string Write(std::string_view name, std::string_view content) const;

private:
    std::string path_;
};

std::string ReadFileText(const std::string& path);

// The lines of text, without their line feeds.
std::vector<std::string> Lines(const std::string& text);

// printf's formatting of fmt with the arguments, of any length.
template <typename... A> std::string Format(const char* fmt, A... args) {
    const int size = std::snprintf(nullptr, 0, fmt, args...);
    if (size <= 0)
        return "";
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), fmt, args...);
    text.resize(static_cast<std::size_t>(size));
    return text;
}

// Writes text as the whole content of the file at path, with its directories
// made when missing, and gives it mode; a failure is a failure of the test.
void WriteFileText(const std::string& path, std::string_view text, mode_t mode = 0644);

// Starts a copy of sleep at path (made, with its directory, when missing), running
// for the given seconds under the last name of path, and returns its process
// id once the process table shows it under that name (at most 5 seconds).
// For tests inside the sandbox, where processes may take any name.
pid_t StartNamedSleep(const std::string& path, const std::string& seconds);

// The project's source and build trees.
inline std::string SourceDir() {
    return ZORVO_SOURCE_DIR;
}
inline std::string BinaryDir() {
    return ZORVO_BINARY_DIR;
}

// Makes the calling process (a child of a test) subject to file permissions
// as an ordinary user is: as root it keeps its user id, so that the scratch
// directory stays reachable wherever the clone lies (below a directory only
// root may enter, for example), but gives up the capabilities that pass over
// permission checks (reading, searching and writing others' files and
// directories, acting as any file's owner). Ends the process with status 99
// when that fails.
void DropFilePrivileges();
