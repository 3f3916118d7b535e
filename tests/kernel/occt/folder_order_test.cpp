// The kernel's folders read bottom-up: a source or header in kernel/src/<folder>/ includes
// private headers only from its own folder and from folders below it, so that every folder
// can be read, and tested, knowing only what lies under it:
//
//   base        value types, tolerances, properties, streams, error records
//   geometry    curves and surfaces, their fitting and the plane fitted to points
//   exact       closed-form views of lines, arcs and planes; nearest points on curves and
//               surfaces (shared by the intersectors, the distance enquiries and the classifier)
//   intersect   curve/curve, curve/surface, surface/surface and face/face intersections, and
//               the regions bounded by loops, which cut curves at their boundary crossings
//   distance    distance enquiries and extremal points
//   topology    planar polygons, faces, loops, edges and bodies, their validity and mass
//   classify, offset, track
//               point and curve classification, planar offsets, tracking records (one rank:
//               none of the three includes another)
//   occt        the Open CASCADE bridge: converts bodies and geometry, which it must know
//   boolean     Booleans and splits, run through the bridge
//   construct   builders of bodies, which may split and unite
//
// Folders of one rank include none of each other. The rule concerns the private headers (the
// kernel's public headers under kernel/include/ are the interface every folder may use). A new
// folder fails the test until it is given its place here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::map<std::string, int>& FolderRanks() {
  static const std::map<std::string, int> ranks = {
      {"base", 0},     {"geometry", 1}, {"exact", 2},    {"intersect", 3},
      {"distance", 4}, {"topology", 5}, {"classify", 6}, {"offset", 6},
      {"track", 6},    {"occt", 7},     {"boolean", 8},  {"construct", 9}};
  return ranks;
}

fs::path KernelSources() { return fs::path(ORMO_SOURCE_DIR) / "kernel" / "src"; }

TEST(KernelFolderOrder, EveryFolderHasItsPlace) {
  fs::path src = KernelSources();
  ASSERT_TRUE(fs::exists(src)) << src;
  int folders = 0;
  for (const auto& entry : fs::directory_iterator(src)) {
    if (!entry.is_directory()) continue;
    ++folders;
    std::string name = entry.path().filename().string();
    EXPECT_TRUE(FolderRanks().count(name)) << "kernel/src/" << name << " has no place in the order";
  }
  EXPECT_GE(folders, 10);
}

TEST(KernelFolderOrder, NoFolderIncludesOneAboveIt) {
  fs::path src = KernelSources();
  ASSERT_TRUE(fs::exists(src)) << src;
  std::set<std::string> folders;
  for (const auto& entry : fs::directory_iterator(src))
    if (entry.is_directory()) folders.insert(entry.path().filename().string());

  std::regex include(R"(^\s*#\s*include\s*"([^/"]+)/[^"]+")");
  int scanned = 0, crossings = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    std::string rel = fs::relative(entry.path(), src).generic_string();
    std::string own = rel.substr(0, rel.find('/'));
    auto ownRank = FolderRanks().find(own);
    if (ownRank == FolderRanks().end()) continue;  // reported by EveryFolderHasItsPlace
    ++scanned;
    std::ifstream in(entry.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      std::string target = m[1].str();
      if (target == own || !folders.count(target)) continue;  // own folder, or a public header
      ++crossings;
      auto targetRank = FolderRanks().find(target);
      if (targetRank == FolderRanks().end()) continue;
      if (targetRank->second >= ownRank->second)
        ADD_FAILURE() << "kernel/src/" << rel << ":" << n << " includes " << m[0].str() << ": "
                      << own << " may include only folders below it";
    }
  }
  EXPECT_GT(scanned, 100);
  EXPECT_GT(crossings, 20);  // the scan does see the includes between folders
}

}  // namespace
