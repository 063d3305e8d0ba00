// Scratch folders for tests that write files, on POSIX and on Windows.
#pragma once
#include <string>
#include <vector>

namespace zvtest {

// A new empty folder in the system's temporary folder, its name beginning with `prefix`;
// empty when none can be made.
std::string MakeTempFolder(const std::string& prefix);
// `name` in `folder`, joined with the system's separator.
std::string InFolder(const std::string& folder, const std::string& name);
bool IsFolder(const std::string& path);
bool RemoveFolder(const std::string& path);  // an empty one
// A second name for an existing file (a hard link).
bool MakeSecondName(const std::string& existing, const std::string& name);
// The names in a folder, in byte order, without "." and "..".
std::vector<std::string> FolderEntries(const std::string& folder);

}  // namespace zvtest
