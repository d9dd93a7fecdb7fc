// The trees the installer reads whole: the package's in the work area (what
// a tree copy writes) and the installed one (what the record describes). A
// tree is read in the order of its paths, the order of the record's lines;
// a large one is read by more than one thread.
#pragma once

#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

// An entry of a tree and what lstat says of it (all zero when it does not
// stand).
struct TreeEntry {
    std::string path;
    struct stat st;
};

// The tree at root: root first, then every entry below it in the order of
// their paths, each with what lstat says of it; links are not followed.
// When nothing stands at root, its entry alone, all zero.
std::vector<TreeEntry> ReadTree(const std::string& root);
// The same with only the type of each entry below root known (from the
// directory, or lstat where the file system does not say); the rest of
// their st is zero.
std::vector<TreeEntry> ReadTreeTypes(const std::string& root);
// ReadTree's entries given to take one by one, in the same order (each
// valid for the call); false, and nothing taken, when nothing stands at
// root.
bool ForEachInTree(const std::string& root, const std::function<void(TreeEntry&)>& take);

// A thread for reading while the installer goes on, started with every
// signal blocked: the installer's handling of signals stays with its own
// thread. False, and thread left as it is, when none can be had.
bool StartQuietThread(std::thread& thread, std::function<void()> work);
