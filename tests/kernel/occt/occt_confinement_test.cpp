// Open CASCADE stays inside the bridge: no source or header outside kernel/src/occt/ (and the
// bridge's own tests in tests/kernel/occt/) includes one of its headers, directly or through a
// bridge header.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The build passes the source tree's root; __FILE__ is not relied on, since a compiler cache
// may rewrite it relative to the build folder.
fs::path RepositoryRoot() { return fs::path(ORMO_SOURCE_DIR); }

// Calls visit(relative path, line number, included name) for every #include of every source
// and header outside the bridge; returns the number of files read.
int ForEachIncludeOutsideTheBridge(
    const fs::path& root,
    const std::function<void(const std::string&, int, const std::string&)>& visit) {
  std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
  int scanned = 0;
  for (const char* top : {"kernel", "src", "include", "tests", "bench", "examples"}) {
    if (!fs::exists(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      if (!entry.is_regular_file()) continue;
      std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp" && ext != ".hpp" && ext != ".cc") continue;
      std::string rel = fs::relative(entry.path(), root).generic_string();
      if (rel.rfind("kernel/src/occt/", 0) == 0 || rel.rfind("tests/kernel/occt/", 0) == 0)
        continue;
      ++scanned;
      std::ifstream in(entry.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        std::smatch m;
        if (std::regex_search(line, m, include)) visit(rel, n, m[1].str());
      }
    }
  }
  return scanned;
}

TEST(OcctConfinement, NoOcctHeaderOutsideTheBridge) {
  fs::path root = RepositoryRoot();
  ASSERT_TRUE(fs::exists(root / "kernel" / "src" / "occt")) << root;
  // OCCT headers end in .hxx; also catch the package prefixes written without it.
  std::regex occt(R"((\.hxx$)|(^opencascade/))");
  int scanned = ForEachIncludeOutsideTheBridge(
      root, [&](const std::string& file, int line, const std::string& name) {
        if (std::regex_search(name, occt)) ADD_FAILURE() << file << ":" << line << ": " << name;
      });
  EXPECT_GT(scanned, 10);
}

// True when the bridge header includes Open CASCADE, itself or through other bridge headers.
bool ReachesOcct(const fs::path& root, const std::string& header,
                 std::map<std::string, int>& seen) {
  auto known = seen.find(header);
  if (known != seen.end()) return known->second == 1;
  seen[header] = 0;  // a cycle counts as clean until shown otherwise
  std::ifstream in(root / "kernel" / "src" / header);
  std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
  std::string line;
  bool reaches = false;
  while (!reaches && std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, include)) continue;
    std::string name = m[1].str();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".hxx") == 0) reaches = true;
    if (name.rfind("occt/", 0) == 0 && ReachesOcct(root, name, seen)) reaches = true;
  }
  seen[header] = reaches ? 1 : 0;
  return reaches;
}

TEST(OcctConfinement, BridgeHeadersSeenOutsideTheBridgeAreFreeOfOcct) {
  // A source outside the bridge may use the bridge only through headers that declare their
  // entries without Open CASCADE types (and so include none of its headers).
  fs::path root = RepositoryRoot();
  std::map<std::string, int> seen;
  int uses = 0;
  ForEachIncludeOutsideTheBridge(
      root, [&](const std::string& file, int line, const std::string& name) {
        if (name.rfind("occt/", 0) != 0) return;
        ++uses;
        if (ReachesOcct(root, name, seen))
          ADD_FAILURE() << file << ":" << line << ": " << name << " includes Open CASCADE";
      });
  EXPECT_GT(uses, 0);
}

}  // namespace
